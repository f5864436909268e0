// The chart's data and drawing: the values kept as the device gives them, the min/max
// summary against a plain scan, the drawing per pixel column against the plain way
// (extremes kept, black kept, bounded work), clipping to the plot.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "service/chartmodel.h"
#include "service/chartrender.h"
#include "poll/devicestatus.h"

namespace luva {
namespace {

TEST(SeriesData, ExtremesMatchAPlainScan)
{
    // the ADC's codes and the loads' hundredths, each over its whole range
    struct Case {
        SeriesData::Code code;
        int lowest, highest; // the device's codes
        double scale;
    };
    for (const Case& c : {Case{SeriesData::Code::Unsigned, 0, 65535, 1.0},
                          Case{SeriesData::Code::Hundredths, -32768, 32767, 0.01}}) {
        QRandomGenerator rng(7);
        SeriesData s(c.code);
        std::vector<double> v;
        std::vector<bool> black;
        for (int i = 0; i < 5000; ++i) {
            const int code = c.lowest + int(rng.bounded(c.highest - c.lowest + 1));
            const double x = c.scale == 1.0 ? code : code * c.scale;
            const bool b = rng.bounded(97) == 0;
            s.append(x, b);
            v.push_back(x);
            black.push_back(b);
        }
        for (int t = 0; t < 3000; ++t) {
            const int from = int(rng.bounded(int(v.size())));
            const int to = from + 1 + int(rng.bounded(int(v.size()) - from));
            const auto e = s.extremes(from, to);
            EXPECT_EQ(e.min, *std::min_element(v.begin() + from, v.begin() + to)) << from << ".." << to;
            EXPECT_EQ(e.max, *std::max_element(v.begin() + from, v.begin() + to)) << from << ".." << to;
            EXPECT_EQ(e.anyBlack, std::any_of(black.begin() + from, black.begin() + to, [](bool b) { return b; }))
                << from << ".." << to;
        }
        // whole range and single points
        EXPECT_EQ(s.extremes(0, 5000).max, *std::max_element(v.begin(), v.end()));
        EXPECT_EQ(s.extremes(4999, 5000).min, v.back());
        for (int i = 0; i < 5000; i += 7) {
            EXPECT_EQ(s.value(i), v[std::size_t(i)]);
            EXPECT_EQ(s.black(i), black[std::size_t(i)]);
        }
    }
}

// Every value the device can give reads back as the very double the decode made of it;
// what lies between or beyond the codes keeps the nearest one.
TEST(SeriesData, KeepsTheDevicesValuesExactly)
{
    SeriesData adc(SeriesData::Code::Unsigned);
    SeriesData load(SeriesData::Code::Hundredths);
    for (int code = 0; code <= 65535; ++code) {
        adc.append(std::uint16_t(code), false);
        load.append(std::int16_t(code - 32768) * 0.01, false);
    }
    for (int code = 0; code <= 65535; ++code) {
        ASSERT_EQ(adc.value(code), double(std::uint16_t(code))) << code;
        ASSERT_EQ(load.value(code), std::int16_t(code - 32768) * 0.01) << code;
    }
    struct Outside {
        SeriesData::Code code;
        double given, kept;
    };
    const Outside cases[] = {
        {SeriesData::Code::Unsigned, 16000.4, 16000}, {SeriesData::Code::Unsigned, -3, 0},
        {SeriesData::Code::Unsigned, 70000, 65535},    {SeriesData::Code::Hundredths, 12.344, 12.34},
        {SeriesData::Code::Hundredths, 400, 327.67},   {SeriesData::Code::Hundredths, -400, -327.68},
    };
    for (const Outside& c : cases) {
        SeriesData s(c.code);
        s.append(c.given, false);
        EXPECT_DOUBLE_EQ(s.value(0), c.kept) << c.given;
    }
}

TEST(SeriesData, ClearStartsOver)
{
    SeriesData s;
    for (int i = 0; i < 100; ++i)
        s.append(i, true);
    s.clear();
    EXPECT_EQ(s.size(), 0);
    s.append(5, false);
    s.append(3, false);
    const auto e = s.extremes(0, 2);
    EXPECT_EQ(e.min, 3);
    EXPECT_EQ(e.max, 5);
    EXPECT_FALSE(e.anyBlack);
}

TEST(ChartModel, LabelsFollowThePointsAndClearingKeepsTheRest)
{
    ChartModel m(monitorLayout(profileFor(Build::Norda)).series);
    m.appendPoints({1, 2, 3, 4}, false, 7);
    m.appendPoints({1, 2, 3, 4}, true, 8);
    EXPECT_EQ(m.pointCount(), 2);
    EXPECT_EQ(m.label(0), "7");
    EXPECT_EQ(m.label(1), "8");
    EXPECT_EQ(m.series(4).data.size(), 0); // "Фильтр" is never filled
    EXPECT_TRUE(m.series(2).data.black(1));
    m.clearSeries(4);
    EXPECT_EQ(m.pointCount(), 0);
    m.appendPoints({1, 2, 3, 4}, false, 1);
    EXPECT_EQ(m.label(0), "1");
}

// What a run of decode ticks adds to the chart, for a reply area that keeps the last
// record on a failed poll (the crane builds) and one that is zeroed (the jib builds).
TEST(ChartFeed, FailedPollsShowInBlackAtTheLastValuesTheDeviceGave)
{
    const std::vector<double> good{16000, 16001, 16002, 16003};
    const std::vector<double> other{17000, 17001, 17002, 17003};
    const std::vector<double> zeros{0, 0, 0, 0};
    struct Tick {
        bool graphOn, pollFailed, crcOk;
        std::vector<double> points; // decoded from the reply area
        PlotAction action;
        std::vector<double> values;
    };
    struct Case {
        const char* name;
        bool replyKept;
        std::vector<Tick> ticks;
    };
    const Case cases[] = {
        {"kept",
         true,
         {
             {true, true, false, zeros, PlotAction::Black, zeros}, // held, whatever it is
             {true, false, true, good, PlotAction::OwnColour, good},
             {true, false, false, other, PlotAction::None, {}}, // a CRC mismatch
             {true, true, true, good, PlotAction::Black, good},
             {false, true, true, good, PlotAction::None, {}}, // graph switch off
         }},
        {"zeroed",
         false,
         {
             {true, true, false, zeros, PlotAction::None, {}}, // nothing to hold yet
             {false, false, true, other, PlotAction::None, {}}, // remembered, not drawn
             {true, true, false, zeros, PlotAction::Black, other},
             {true, false, true, good, PlotAction::OwnColour, good},
             {true, true, false, zeros, PlotAction::Black, good},
             {true, true, false, zeros, PlotAction::Black, good},
             {true, false, false, other, PlotAction::None, {}}, // a CRC mismatch
             {true, true, false, zeros, PlotAction::Black, good},
         }},
    };
    for (const Case& c : cases) {
        ChartFeed feed(c.replyKept);
        int n = 0;
        for (const Tick& t : c.ticks) {
            const ChartFeed::Step step = feed.next(t.graphOn, t.pollFailed, t.crcOk, t.points);
            EXPECT_EQ(int(step.action), int(t.action)) << c.name << " tick " << n;
            if (t.action != PlotAction::None)
                EXPECT_EQ(step.values, t.values) << c.name << " tick " << n;
            ++n;
        }
    }
}

// Records what the renderer draws.
struct RecordingCanvas : ChartCanvas {
    struct Line {
        std::vector<QPoint> points;
        QColor colour;
        int width;
    };
    std::vector<Line> lines;
    std::vector<std::pair<std::vector<QPoint>, QColor>> polygons;
    QStringList texts;

    void fillRect(const QRect&, const QColor&) override {}
    void frameRect(const QRect&, const QColor&) override {}
    void polyline(const std::vector<QPoint>& p, const QColor& c, int w) override { lines.push_back({p, c, w}); }
    void polygon(const std::vector<QPoint>& p, const QColor& c) override { polygons.push_back({p, c}); }
    void text(int, int, HAlign, const QString& t, const QColor&, const TextStyle&) override { texts << t; }

    std::vector<Line> linesOf(const QColor& c) const
    {
        std::vector<Line> out;
        for (const auto& l : lines)
            if (l.colour == c)
                out.push_back(l);
        return out;
    }
};

const QSize kSize(640, 360);
const QColor kSensor1(255, 0, 0);

// A chart with only "Датчик 1" shown, filled with n points at 16000 and a spike.
ChartModel spikeChart(int n, int spikeAt, double spike, bool blackSpike)
{
    ChartModel m(monitorLayout(profileFor(Build::Zudu5)).series);
    for (int i = 1; i < m.seriesCount(); ++i)
        m.series(i).visible = false;
    for (int i = 0; i < n; ++i) {
        const double v = i == spikeAt ? spike : 16000;
        m.appendPoints({v, 0, 0, 0}, blackSpike && i == spikeAt, std::uint32_t(i + 1));
    }
    return m;
}

int pointsDrawn(const RecordingCanvas& c, const QColor& colour)
{
    int n = 0;
    for (const auto& l : c.linesOf(colour))
        n += int(l.points.size());
    return n;
}

// The series' drawing the plain way: every point put into the pixel column its x falls
// into, and each column's first, lowest, highest and last value found by looking at all
// of them.
std::vector<SeriesRun> plainRuns(const std::vector<double>& v, const std::vector<bool>& black,
                                 const PlotMapping& m, int columns)
{
    std::vector<SeriesRun> runs;
    auto add = [&](bool b, std::vector<PointF> line, PointF top) {
        if (runs.empty() || runs.back().black != b) {
            SeriesRun r{{}, {}, b};
            if (!runs.empty()) {
                r.line.push_back(runs.back().line.back());
                r.top.push_back(runs.back().top.back());
            }
            runs.push_back(r);
        }
        runs.back().line.insert(runs.back().line.end(), line.begin(), line.end());
        runs.back().top.push_back(top);
    };
    const long long n = static_cast<long long>(v.size());
    if (n <= 2 * columns) {
        for (long long i = 0; i < n; ++i) {
            const PointF p{m.x(double(i)), m.y(v[std::size_t(i)])};
            add(black[std::size_t(i)], {p}, p);
        }
        return runs;
    }
    for (long long from = 0; from < n;) {
        const long long column = from * columns / (n - 1);
        long long to = from;
        while (to < n && to * columns / (n - 1) == column)
            ++to;
        const auto first = v.begin() + from, last = v.begin() + to;
        const double lo = *std::min_element(first, last), hi = *std::max_element(first, last);
        const bool anyBlack = std::find(black.begin() + from, black.begin() + to, true) != black.begin() + to;
        const double x = m.plot.left() + double(column);
        add(anyBlack, {{x, m.y(*first)}, {x, m.y(lo)}, {x, m.y(hi)}, {x, m.y(*(last - 1))}}, {x, m.y(hi)});
        from = to;
    }
    return runs;
}

bool samePoints(const std::vector<PointF>& a, const std::vector<PointF>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const PointF& p, const PointF& q) { return p.x == q.x && p.y == q.y; });
}

// What the chart draws through, with its min/max summary, against the plain way, for
// histories of every kind of length, at every zoom the track bar and the load view
// give and at window sizes from the smallest to a large screen; failed polls in
// stretches and as single points. Both kinds of series: the ADC lines, the load areas.
TEST(ChartDrawing, SummarisedSeriesDrawThroughThePointsOfAPlainScan)
{
    const int lengths[] = {2, 3, 17, 600, 1201, 1202, 4096, 4097, 65537, 100003, 1000003};
    const AxisRange zooms[] = {trackBarRange(100), trackBarRange(1000), trackBarRange(17000),
                               kAdcRange, kLoadRange};
    const QSize sizes[] = {QSize(200, 150), QSize(640, 360), QSize(899, 548), QSize(1920, 1080)};
    for (const int length : lengths) {
        ChartModel model(monitorLayout(profileFor(Build::Zudu4)).series);
        const int count = model.seriesCount();
        std::vector<std::vector<double>> values{std::size_t(count)};
        std::vector<bool> black;
        QRandomGenerator rng{std::uint32_t(length)};
        std::vector<int> walk(static_cast<std::size_t>(count), 16000);
        std::vector<double> record(static_cast<std::size_t>(count));
        for (int i = 0; i < length; ++i) {
            for (int k = 0; k < count; ++k) {
                int& w = walk[std::size_t(k)];
                w += int(rng.bounded(401)) - 200;
                if (rng.bounded(5000) == 0) // a spike to the ends of the range
                    w = rng.bounded(2) ? 65535 : 0;
                w = std::clamp(w, 0, 65535);
                // ADC codes on the lines, loads (signed hundredths) on the areas
                record[std::size_t(k)] = k < 4 ? double(w) : std::int16_t(w - 32768) * 0.01;
                values[std::size_t(k)].push_back(record[std::size_t(k)]);
            }
            const bool b = i % 7000 < 30 || rng.bounded(3000) == 0;
            black.push_back(b);
            model.appendPoints(record, b, std::uint32_t(i + 1));
        }
        for (const AxisRange& zoom : zooms) {
            model.left = zoom;
            for (const QSize& size : sizes) {
                const QRect plot = chartGeometry(model, size).plot;
                const PlotMapping m = plotMapping(model, plot);
                const int columns = plotColumns(plot);
                for (int k = 0; k < count; ++k) {
                    const auto got = seriesRuns(model.series(k).data, m, columns);
                    const auto want = plainRuns(values[std::size_t(k)], black, m, columns);
                    ASSERT_EQ(got.size(), want.size())
                        << length << " points, series " << k << ", " << size.width() << " wide";
                    for (std::size_t r = 0; r < got.size(); ++r) {
                        EXPECT_EQ(got[r].black, want[r].black) << length << " run " << r;
                        EXPECT_TRUE(samePoints(got[r].line, want[r].line))
                            << length << " points, series " << k << ", zoom " << zoom.min << ".."
                            << zoom.max << ", " << size.width() << " wide, run " << r;
                        EXPECT_TRUE(samePoints(got[r].top, want[r].top)) << length << " run " << r;
                    }
                }
            }
        }
    }
}

TEST(ChartDrawing, DecimationKeepsTheExtremesAndBoundsTheWork)
{
    const QRect plot = chartGeometry(spikeChart(2, -1, 0, false), kSize).plot;
    for (int n : {1000, 10000, 100000}) {
        const ChartModel m = spikeChart(n, n / 3, 20000, false);
        RecordingCanvas c;
        renderChart(m, kSize, c);
        int top = plot.bottom();
        for (const auto& l : c.linesOf(kSensor1))
            for (const QPoint& p : l.points)
                top = std::min(top, p.y());
        // the spike reaches 20000 whatever the count: 16000..20000 of 8000..24000
        const int expected = plot.top() + int(std::lround((plot.height() - 1) * 0.25));
        EXPECT_NEAR(top, expected, 1) << n;
        // at most four points per pixel column, however long the series
        EXPECT_LE(pointsDrawn(c, kSensor1), 4 * (plot.width() + 1) + 8) << n;
    }
}

TEST(ChartDrawing, OneBlackPointAmongManyStaysVisible)
{
    const ChartModel m = spikeChart(100000, 54321, 16000, true);
    RecordingCanvas c;
    renderChart(m, kSize, c);
    EXPECT_FALSE(c.linesOf(QColor(0, 0, 0)).empty());
    EXPECT_GE(c.linesOf(kSensor1).size(), 2u); // the line goes on in colour either side
}

TEST(ChartDrawing, EverythingDrawnStaysInsideThePlot)
{
    // the load areas lie far below the ADC range; the ADC lines cross both edges
    ChartModel m(monitorLayout(profileFor(Build::Zudu4)).series);
    for (int i = 0; i < 300; ++i) {
        const double adc = i % 2 ? 30000 : 2000;
        m.appendPoints({adc, adc, 16000, adc, 50, 100, 150, -20}, i % 7 == 0, std::uint32_t(i));
    }
    m.legendVisible = false; // its colour samples lie outside the plot
    const QRect plot = chartGeometry(m, kSize).plot;
    RecordingCanvas c;
    renderChart(m, kSize, c);
    const std::vector<QColor> seriesColours{QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255)};
    int checked = 0;
    for (const auto& l : c.lines) {
        if (std::find(seriesColours.begin(), seriesColours.end(), l.colour) == seriesColours.end())
            continue;
        for (const QPoint& p : l.points) {
            EXPECT_TRUE(plot.contains(p)) << p.x() << "," << p.y();
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    // the areas below the axis are clipped away entirely
    EXPECT_TRUE(c.polygons.empty());
    // in the load view the areas show and stay inside
    m.left = kLoadRange;
    const QRect loadPlot = chartGeometry(m, kSize).plot;
    RecordingCanvas loads;
    renderChart(m, kSize, loads);
    ASSERT_FALSE(loads.polygons.empty());
    for (const auto& [points, colour] : loads.polygons)
        for (const QPoint& p : points)
            EXPECT_TRUE(loadPlot.contains(p)) << p.x() << "," << p.y();
}

TEST(ChartDrawing, LegendListsTheShownSeriesAndAxisLabelsAreThePointLabels)
{
    ChartModel m(monitorLayout(profileFor(Build::Zudu5)).series);
    m.title = "АЦП датчиков во времени";
    for (int i = 0; i < 10; ++i)
        m.appendPoints({1, 2, 3, 4}, false, std::uint32_t(i + 41));
    m.series(2).visible = false;
    RecordingCanvas c;
    renderChart(m, kSize, c);
    EXPECT_TRUE(c.texts.contains("АЦП датчиков во времени"));
    EXPECT_TRUE(c.texts.contains("Датчик 1"));
    EXPECT_FALSE(c.texts.contains("Датчик 3"));
    EXPECT_TRUE(c.texts.contains("41")); // the first point's label under the first tick
    EXPECT_FALSE(c.texts.contains("0"));
    m.legendVisible = false;
    RecordingCanvas hidden;
    renderChart(m, kSize, hidden);
    EXPECT_FALSE(hidden.texts.contains("Датчик 1"));
}

// Short and long histories (at the longest each column spans most of the swing, and the
// lines cross each other in every column), at the full range, zoomed in so that the
// lines cross the plot's edges, and in the load view; failed polls in stretches, as
// single points between good ones (a black run every few columns) and every other poll.
TEST(ChartDrawing, SpansWrittenIntoTheImageMatchThePaintedOnes)
{
    enum class Failures { Stretches, Single, EveryOther };
    struct Case {
        int points;
        AxisRange zoom;
        Failures failures;
    };
    const Case cases[] = {{20000, kAdcRange, Failures::Stretches},
                          {20000, trackBarRange(1000), Failures::Stretches},
                          {300001, kAdcRange, Failures::Stretches},
                          {300001, trackBarRange(100), Failures::Stretches},
                          {300001, trackBarRange(17000), Failures::Stretches},
                          {300001, kLoadRange, Failures::Stretches},
                          {300001, kAdcRange, Failures::Single},
                          {300001, trackBarRange(1000), Failures::Single},
                          {300001, kLoadRange, Failures::Single},
                          {20000, kAdcRange, Failures::EveryOther}};
    for (const Case& c : cases) {
        ChartModel m(monitorLayout(profileFor(Build::Zudu4)).series);
        for (int i = 0; i < c.points; ++i) {
            const double adc = 16000 + 9000 * std::sin(i * 0.002) + (std::int64_t(i) * 7919 % 700);
            const double load = std::lround(4000 * std::sin(i * 0.0005)) * 0.01;
            bool black = i % 3000 < 40;
            if (c.failures == Failures::Single)
                black = i % 1700 == 0;
            else if (c.failures == Failures::EveryOther)
                black = i % 2 == 0;
            m.appendPoints({adc, adc - 3000, adc + 2000, 12000, load, load + 30, 0, -load}, black,
                           std::uint32_t(i));
        }
        m.left = c.zoom;
        auto draw = [&](QImage::Format format) {
            QImage image(kSize, format);
            QPainter p(&image);
            PainterCanvas canvas(p);
            renderChart(m, kSize, canvas);
            p.end();
            return image.convertToFormat(QImage::Format_RGB32);
        };
        // RGB32 takes the direct path, RGB888 the painter's
        EXPECT_EQ(draw(QImage::Format_RGB32), draw(QImage::Format_RGB888))
            << c.points << " points, zoom " << c.zoom.min << ".." << c.zoom.max << ", failures "
            << int(c.failures);
    }
}

// A line wholly above or below the plot draws nothing; an area below it neither, an
// area above it fills the plot from top to bottom. Short and long histories.
TEST(ChartDrawing, SeriesWhollyOutsideThePlot)
{
    const QColor grey(192, 192, 192), yellow(255, 255, 0), green(0, 128, 0);
    for (const int n : {50, 5000}) {
        ChartModel m(monitorLayout(profileFor(Build::Zudu4)).series);
        m.legendVisible = false;
        for (int i = 0; i < n; ++i) {
            const double wave = 20 * std::sin(i * 0.1);
            // lines: above the ADC range, below it, inside; areas: above, below, inside
            m.appendPoints({30000 + wave, 4000 + wave, 16000 + wave, 16000, 200 + wave, -20 + wave, 0, 0},
                           i == n / 2, std::uint32_t(i));
        }
        m.series(3).visible = false;
        m.series(6).visible = false;
        m.series(7).visible = false;
        const QRect plot = chartGeometry(m, kSize).plot;
        RecordingCanvas adc;
        renderChart(m, kSize, adc);
        EXPECT_TRUE(adc.linesOf(kSensor1).empty()) << n;
        EXPECT_TRUE(adc.linesOf(green).empty()) << n;
        EXPECT_FALSE(adc.linesOf(QColor(255, 128, 64)).empty()) << n;
        EXPECT_TRUE(adc.polygons.empty()) << n;

        m.left = kLoadRange;
        RecordingCanvas loads;
        renderChart(m, kSize, loads);
        QRect filled;
        for (const auto& [points, colour] : loads.polygons) {
            EXPECT_NE(colour, yellow) << n;
            for (const QPoint& p : points)
                if (colour == grey || colour == QColor(0, 0, 0))
                    filled |= QRect(p, QSize(1, 1));
        }
        EXPECT_EQ(filled.top(), plot.top()) << n;
        EXPECT_EQ(filled.bottom(), plot.bottom()) << n;
        EXPECT_TRUE(loads.linesOf(QColor(255, 128, 64)).empty()) << n; // now above the plot
    }
}

TEST(ChartDrawing, AxisTicksAreRoundNumbers)
{
    EXPECT_EQ(axisTicks(8000, 24000, 320, 40), (std::vector<double>{8000, 10000, 12000, 14000, 16000,
                                                                    18000, 20000, 22000, 24000}));
    EXPECT_EQ(axisTicks(0, 150, 300, 60), (std::vector<double>{0, 50, 100, 150}));
    EXPECT_TRUE(axisTicks(5, 5, 300, 30).empty());
}

} // namespace
} // namespace luva
