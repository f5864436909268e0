#include "chartrender.h"

#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace luva {

namespace {

constexpr int kMargin = 8;
const TextStyle kTitleStyle{13, true};
const TextStyle kAxisStyle{11, false};
const TextStyle kLegendStyle{11, false};
const QColor kBlack(0, 0, 0);
const QColor kGrid(220, 220, 220);
const QColor kFrame(128, 128, 128);

const QFontMetrics& metrics(const TextStyle& style)
{
    static const QFontMetrics plain(chartFont(kAxisStyle));
    static const QFontMetrics title(chartFont(kTitleStyle));
    return style.bold ? title : plain;
}

int textWidth(const QString& s, const TextStyle& style) { return metrics(style).horizontalAdvance(s); }

int textHeight(const TextStyle& style) { return metrics(style).height(); }

QString axisText(double v)
{
    // whole numbers with the locale's grouping
    return QLocale().toString(v, 'g', 15);
}

struct LegendEntry {
    int series;
    int width;
};

std::vector<LegendEntry> legendEntries(const ChartModel& model)
{
    std::vector<LegendEntry> entries;
    for (int i = 0; i < model.seriesCount(); ++i) {
        const ChartSeries& s = model.series(i);
        if (s.visible)
            entries.push_back({i, 22 + textWidth(s.style.title, kLegendStyle)});
    }
    return entries;
}

constexpr int kLegendGap = 14;
// room at either side for the glyph buttons in the chart's lower corners
constexpr int kCornerRoom = 30;

// The entries in rows that fit the width, each row with its width.
struct LegendRow {
    std::vector<LegendEntry> entries;
    int width = 0;
};

std::vector<LegendRow> legendRows(const ChartModel& model, int width)
{
    std::vector<LegendRow> rows;
    const int room = std::max(60, width - 2 * kCornerRoom);
    for (const LegendEntry& e : legendEntries(model)) {
        if (rows.empty() || (rows.back().width + kLegendGap + e.width > room && !rows.back().entries.empty()))
            rows.emplace_back();
        LegendRow& r = rows.back();
        r.width += (r.entries.empty() ? 0 : kLegendGap) + e.width;
        r.entries.push_back(e);
    }
    return rows;
}

int legendRowHeight() { return textHeight(kLegendStyle) + 4; }

// Liang-Barsky: clips the segment to the rectangle; false when nothing is left.
bool clipSegment(PointF& a, PointF& b, const QRectF& r)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.left(), r.right() - a.x, a.y - r.top(), r.bottom() - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    const PointF a0 = a;
    if (t1 < 1)
        b = {a0.x + t1 * dx, a0.y + t1 * dy};
    if (t0 > 0)
        a = {a0.x + t0 * dx, a0.y + t0 * dy};
    return true;
}

QPoint toPixel(const PointF& p) { return QPoint(int(std::lround(p.x)), int(std::lround(p.y))); }

// Emits the part of the polyline inside the rectangle.
void emitClippedPolyline(const std::vector<PointF>& pts, const QRectF& clip, const QColor& colour,
                         int width, bool dense, ChartCanvas& canvas)
{
    std::vector<QPoint> out;
    auto flush = [&] {
        if (out.size() >= 2) {
            if (dense)
                canvas.denseLine(out, colour, width);
            else
                canvas.polyline(out, colour, width);
        }
        out.clear();
    };
    for (std::size_t i = 1; i < pts.size(); ++i) {
        PointF a = pts[i - 1], b = pts[i];
        if (!clipSegment(a, b, clip)) {
            flush();
            continue;
        }
        const bool aCut = a.x != pts[i - 1].x || a.y != pts[i - 1].y;
        const bool bCut = b.x != pts[i].x || b.y != pts[i].y;
        const QPoint pa = toPixel(a), pb = toPixel(b);
        if (aCut || out.empty()) {
            flush();
            out.push_back(pa);
        }
        if (pb != out.back())
            out.push_back(pb);
        if (bCut)
            flush();
    }
    flush();
}

// Sutherland-Hodgman against the horizontal edges (x always lies inside the plot).
std::vector<PointF> clipPolygonY(const std::vector<PointF>& poly, double top, double bottom)
{
    auto clipEdge = [](const std::vector<PointF>& in, double edge, bool keepBelow) {
        std::vector<PointF> out;
        if (in.empty())
            return out;
        auto inside = [&](const PointF& p) { return keepBelow ? p.y >= edge : p.y <= edge; };
        PointF prev = in.back();
        for (const PointF& cur : in) {
            const bool ci = inside(cur), pi = inside(prev);
            if (ci != pi) {
                const double t = (edge - prev.y) / (cur.y - prev.y);
                out.push_back({prev.x + t * (cur.x - prev.x), edge});
            }
            if (ci)
                out.push_back(cur);
            prev = cur;
        }
        return out;
    };
    return clipEdge(clipEdge(poly, top, true), bottom, false);
}

// All on one horizontal line: what is left of an area that lies wholly below the plot.
bool flat(const std::vector<PointF>& poly)
{
    return std::all_of(poly.begin(), poly.end(), [&](const PointF& p) { return p.y == poly.front().y; });
}

void drawSeries(const ChartSeries& s, const PlotMapping& m, int columns, ChartCanvas& canvas)
{
    if (s.data.size() < 2)
        return;
    const std::vector<SeriesRun> runs = seriesRuns(s.data, m, columns);
    const bool dense = s.data.size() > 2 * columns;
    const QRectF clip = m.plot;
    const int width = s.style.kind == SeriesKind::Line ? 2 : 1;
    for (const SeriesRun& r : runs) {
        const QColor line = r.black ? kBlack : s.style.colour;
        if (s.style.kind == SeriesKind::Area && r.top.size() >= 2) {
            std::vector<PointF> poly = r.top;
            poly.push_back({r.top.back().x, clip.bottom()});
            poly.push_back({r.top.front().x, clip.bottom()});
            const std::vector<PointF> clipped = clipPolygonY(poly, clip.top(), clip.bottom());
            if (clipped.size() >= 3 && !flat(clipped)) {
                std::vector<QPoint> px;
                px.reserve(clipped.size());
                for (const PointF& p : clipped)
                    px.push_back(toPixel(p));
                canvas.polygon(px, r.black ? kBlack : s.style.fill);
            }
            emitClippedPolyline(r.top, clip, line, width, dense, canvas);
        } else if (s.style.kind != SeriesKind::Area) {
            emitClippedPolyline(r.line, clip, line, width, dense, canvas);
        }
    }
}

} // namespace

std::vector<SeriesRun> seriesRuns(const SeriesData& data, const PlotMapping& m, int columns)
{
    std::vector<SeriesRun> runs;
    const int n = data.size();
    auto runFor = [&](bool black) -> SeriesRun& {
        if (runs.empty() || runs.back().black != black) {
            SeriesRun r;
            r.black = black;
            if (!runs.empty()) {
                // join the new run to where the last one ended
                r.line.push_back(runs.back().line.back());
                r.top.push_back(runs.back().top.back());
            }
            runs.push_back(std::move(r));
        }
        return runs.back();
    };
    if (n <= 2 * columns) {
        for (int i = 0; i < n; ++i) {
            const PointF p{m.x(i), m.y(data.value(i))};
            SeriesRun& r = runFor(data.black(i));
            r.line.push_back(p);
            r.top.push_back(p);
        }
        return runs;
    }
    // One column per pixel: points whose x falls into [c, c + 1).
    const long long span = n - 1;
    auto firstIndex = [&](long long c) { return int((c * span + columns - 1) / columns); };
    for (int c = 0; c <= columns; ++c) {
        const int from = firstIndex(c);
        const int to = c == columns ? n : std::min(n, firstIndex(c + 1));
        if (from >= to)
            continue;
        const SeriesData::Extremes e = data.extremes(from, to);
        const double px = m.plot.left() + c;
        SeriesRun& r = runFor(e.anyBlack);
        r.line.push_back({px, m.y(data.value(from))});
        r.line.push_back({px, m.y(e.min)});
        r.line.push_back({px, m.y(e.max)});
        r.line.push_back({px, m.y(data.value(to - 1))});
        r.top.push_back({px, m.y(e.max)});
    }
    return runs;
}

static QFont makeFont(const TextStyle& style)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(style.pixelSize);
    f.setBold(style.bold);
    return f;
}

QFont chartFont(const TextStyle& style)
{
    static const QFont plain = makeFont(kAxisStyle);
    static const QFont title = makeFont(kTitleStyle);
    if (style.pixelSize == kAxisStyle.pixelSize && style.bold == kAxisStyle.bold)
        return plain;
    if (style.pixelSize == kTitleStyle.pixelSize && style.bold == kTitleStyle.bold)
        return title;
    return makeFont(style);
}

void PainterCanvas::fillRect(const QRect& rect, const QColor& colour) { p_.fillRect(rect, colour); }

void PainterCanvas::frameRect(const QRect& rect, const QColor& colour)
{
    p_.setPen(QPen(colour, 1));
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(rect.adjusted(0, 0, -1, -1));
}

void PainterCanvas::polyline(const std::vector<QPoint>& points, const QColor& colour, int width)
{
    // Thin lines take the raster engine's fast path; a wider pen is laid down as
    // one-pixel lines side by side, which costs a fraction of stroking it.
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    const int n = int(points.size());
    p_.drawPolyline(points.data(), n);
    if (width >= 2) {
        const QTransform saved = p_.transform();
        p_.translate(1, 0);
        p_.drawPolyline(points.data(), n);
        p_.setTransform(saved);
        p_.translate(0, 1);
        p_.drawPolyline(points.data(), n);
        p_.setTransform(saved);
    }
}

void PainterCanvas::denseLine(const std::vector<QPoint>& points, const QColor& colour, int width)
{
    // Each column's vertical extent, joined to where the previous column ended, as one
    // span: the same pixels as the polyline, without stroking it.
    if (points.size() < 2)
        return;
    std::vector<Span>& spans = scratch_.spans;
    spans.clear();
    int x = points[0].x(), lo = points[0].y(), hi = lo;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPoint& p = points[i];
        if (p.x() != x) {
            spans.push_back({x, lo, hi});
            const int prev = points[i - 1].y();
            x = p.x();
            lo = std::min(prev, p.y());
            hi = std::max(prev, p.y());
        } else {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
    }
    spans.push_back({x, lo, hi});

    QImage* image = p_.device() && p_.device()->devType() == QInternal::Image
        ? static_cast<QImage*>(p_.device())
        : nullptr;
    const bool direct = image
        && (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32
            || image->format() == QImage::Format_ARGB32_Premultiplied)
        && image->devicePixelRatio() == 1.0 && p_.transform().isIdentity() && !p_.hasClipping()
        && p_.compositionMode() == QPainter::CompositionMode_SourceOver && colour.alpha() == 255;
    if (!direct) {
        for (const Span& s : spans)
            p_.fillRect(QRect(s.x, s.lo, width, s.hi - s.lo + 1), colour);
        return;
    }
    fillSpans(*image, spans, colour.rgba(), width);
}

void PainterCanvas::fillSpans(QImage& image, const std::vector<Span>& spans, QRgb rgb, int width)
{
    // On a plain 32-bit image the spans are written straight into its rows. A few short
    // spans go down their columns; otherwise a sweep down the rows keeps the pixels of
    // the row that some span covers (a count per pixel, a bit per covered pixel), and
    // each row is filled in runs of covered pixels: the cost goes with the rows and the
    // runs, hardly with how tall the spans are.
    const int w = image.width(), h = image.height();
    auto clipped = [&](const Span& s, int& x0, int& x1, int& y0, int& y1) {
        x0 = std::max(s.x, 0);
        x1 = std::min(s.x + width, w);
        y0 = std::max(s.lo, 0);
        y1 = std::min(s.hi, h - 1);
        return x0 < x1 && y0 <= y1;
    };
    int x0, x1, y0, y1;
    int xBegin = w, xEnd = 0, yBegin = h, yEnd = -1;
    qint64 area = 0;
    for (const Span& s : spans) {
        if (!clipped(s, x0, x1, y0, y1))
            continue;
        xBegin = std::min(xBegin, x0);
        xEnd = std::max(xEnd, x1);
        yBegin = std::min(yBegin, y0);
        yEnd = std::max(yEnd, y1);
        area += qint64(x1 - x0) * (y1 - y0 + 1);
    }
    if (xBegin >= xEnd || yBegin > yEnd)
        return;
    uchar* data = image.bits();
    const qsizetype stride = image.bytesPerLine();

    // a pixel down a column costs about what a row of the sweep costs over 32 pixels
    if (area <= 32 * qint64(yEnd - yBegin + 1)) {
        for (const Span& s : spans) {
            if (!clipped(s, x0, x1, y0, y1))
                continue;
            uchar* line = data + y0 * stride;
            for (int y = y0; y <= y1; ++y, line += stride) {
                auto* row = reinterpret_cast<QRgb*>(line);
                for (int c = x0; c < x1; ++c)
                    row[c] = rgb;
            }
        }
        return;
    }

    // The spans' starts and ends by row: a span enters at its top row and leaves after
    // its bottom one, its index or its complement.
    const int rows = yEnd - yBegin + 2;
    std::vector<int>& first = scratch_.firstEvent;
    std::vector<int>& events = scratch_.events;
    first.assign(std::size_t(rows) + 1, 0);
    for (const Span& s : spans) {
        if (!clipped(s, x0, x1, y0, y1))
            continue;
        ++first[std::size_t(y0 - yBegin) + 1];
        ++first[std::size_t(y1 + 1 - yBegin) + 1];
    }
    for (int r = 0; r < rows; ++r)
        first[std::size_t(r) + 1] += first[std::size_t(r)];
    events.resize(std::size_t(first[std::size_t(rows)]));
    {
        std::vector<int>& next = scratch_.nextEvent;
        next.assign(first.begin(), first.end() - 1);
        for (int i = 0; i < int(spans.size()); ++i) {
            if (!clipped(spans[std::size_t(i)], x0, x1, y0, y1))
                continue;
            events[std::size_t(next[std::size_t(y0 - yBegin)]++)] = i;
            events[std::size_t(next[std::size_t(y1 + 1 - yBegin)]++)] = ~i;
        }
    }

    const int pixels = xEnd - xBegin;
    std::vector<int>& cover = scratch_.cover;
    std::vector<std::uint64_t>& bits = scratch_.bits;
    cover.assign(std::size_t(pixels), 0);
    bits.assign(std::size_t(pixels + 63) / 64, 0);
    int covered = 0;
    // the first pixel at or after pos whose bit is set (or clear), at most pixels
    auto nextBit = [&](int pos, bool set) {
        std::size_t word = std::size_t(pos) >> 6;
        std::uint64_t b = (set ? bits[word] : ~bits[word]) >> (pos & 63);
        if (b)
            return std::min(pixels, pos + std::countr_zero(b));
        for (++word; word < bits.size(); ++word) {
            b = set ? bits[word] : ~bits[word];
            if (b)
                return std::min(pixels, int(word * 64) + std::countr_zero(b));
        }
        return pixels;
    };
    // a row of the colour, copied into the runs
    std::vector<QRgb>& colourRow = scratch_.colourRow;
    colourRow.assign(std::size_t(pixels), rgb);
    for (int y = yBegin; y <= yEnd; ++y) {
        const std::size_t r = std::size_t(y - yBegin);
        for (int e = first[r]; e < first[r + 1]; ++e) {
            const int i = events[std::size_t(e)];
            const bool enters = i >= 0;
            clipped(spans[std::size_t(enters ? i : ~i)], x0, x1, y0, y1);
            for (int px = x0 - xBegin; px < x1 - xBegin; ++px) {
                int& c = cover[std::size_t(px)];
                const std::uint64_t bit = std::uint64_t(1) << (px & 63);
                if (enters) {
                    if (c++ == 0) {
                        bits[std::size_t(px) >> 6] |= bit;
                        ++covered;
                    }
                } else if (--c == 0) {
                    bits[std::size_t(px) >> 6] &= ~bit;
                    --covered;
                }
            }
        }
        if (covered == 0)
            continue;
        auto* row = reinterpret_cast<QRgb*>(data + y * stride) + xBegin;
        for (int pos = nextBit(0, true); pos < pixels;) {
            const int end = nextBit(pos, false);
            std::memcpy(row + pos, colourRow.data(), std::size_t(end - pos) * sizeof(QRgb));
            pos = end < pixels ? nextBit(end, true) : pixels;
        }
    }
}

void PainterCanvas::polygon(const std::vector<QPoint>& points, const QColor& fill)
{
    p_.setPen(Qt::NoPen);
    p_.setBrush(fill);
    p_.drawPolygon(points.data(), int(points.size()));
}

void PainterCanvas::text(int x, int top, HAlign align, const QString& text, const QColor& colour,
                         const TextStyle& style)
{
    const QFontMetrics& fm = metrics(style);
    const int w = fm.horizontalAdvance(text);
    int left = x;
    if (align == HAlign::Center)
        left = x - w / 2;
    else if (align == HAlign::Right)
        left = x - w;
    p_.setFont(chartFont(style));
    p_.setPen(colour);
    p_.drawText(QPoint(left, top + fm.ascent()), text);
}

std::vector<double> axisTicks(double min, double max, int pixels, int minPixels)
{
    std::vector<double> ticks;
    const double lo = std::min(min, max), hi = std::max(min, max);
    const double range = hi - lo;
    if (!(range > 0) || pixels <= 0 || !std::isfinite(range))
        return ticks;
    const double wanted = range * std::max(1, minPixels) / pixels;
    const double magnitude = std::pow(10.0, std::floor(std::log10(wanted)));
    double step = magnitude;
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
        step = f * magnitude;
        if (step >= wanted)
            break;
    }
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step)
        ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return ticks;
}

ChartGeometry chartGeometry(const ChartModel& model, const QSize& size)
{
    ChartGeometry g;
    const int titleH = textHeight(kTitleStyle);
    const int axisH = textHeight(kAxisStyle);
    int bottom = size.height() - kMargin;
    if (model.legendVisible) {
        const auto rows = legendRows(model, size.width());
        if (!rows.empty()) {
            int w = 0;
            for (const auto& r : rows)
                w = std::max(w, r.width);
            const int h = int(rows.size()) * legendRowHeight() + 2;
            g.legend = QRect((size.width() - w) / 2, bottom - h, w, h);
            bottom -= h + 4;
        }
    }
    bottom -= axisH + 6;
    int labelW = 0;
    for (double v : {model.left.min, model.left.max})
        labelW = std::max(labelW, textWidth(axisText(v), kAxisStyle));
    const int left = kMargin + labelW + 8;
    const int top = kMargin + titleH + 6;
    const int right = size.width() - kMargin - 12;
    g.plot = QRect(QPoint(left, top), QPoint(std::max(left + 1, right), std::max(top + 1, bottom)));
    return g;
}

PlotMapping plotMapping(const ChartModel& model, const QRect& plot)
{
    const int n = model.pointCount();
    PlotMapping m;
    m.plot = QRectF(plot.left(), plot.top(), plot.width() - 1, plot.height() - 1);
    m.xmin = 0;
    m.xspan = n > 1 ? n - 1 : 1;
    m.ymin = model.left.min;
    m.yspan = model.left.max - model.left.min;
    if (m.yspan == 0)
        m.yspan = 1;
    return m;
}

int plotColumns(const QRect& plot) { return std::max(1, plot.width() - 1); }

void renderChart(const ChartModel& model, const QSize& size, ChartCanvas& canvas)
{
    const ChartGeometry g = chartGeometry(model, size);
    const QRect plot = g.plot;
    canvas.fillRect(QRect(QPoint(0, 0), size), QColor(255, 255, 255));
    canvas.text(size.width() / 2, kMargin, HAlign::Center, model.title, kBlack, kTitleStyle);

    const int axisH = textHeight(kAxisStyle);
    const int n = model.pointCount();
    const PlotMapping m = plotMapping(model, plot);

    // left axis: grid and labels
    for (double v : axisTicks(model.left.min, model.left.max, plot.height(), axisH * 2)) {
        const int y = int(std::lround(m.y(v)));
        canvas.polyline({QPoint(plot.left(), y), QPoint(plot.right(), y)}, kGrid, 1);
        canvas.polyline({QPoint(plot.left() - 4, y), QPoint(plot.left(), y)}, kBlack, 1);
        canvas.text(plot.left() - 6, y - axisH / 2, HAlign::Right, axisText(v), kBlack, kAxisStyle);
    }
    // bottom axis: the labels of the points under the ticks
    if (n > 0) {
        const int labelW = textWidth(model.label(n - 1), kAxisStyle) + 12;
        std::vector<double> ticks = n > 1 ? axisTicks(0, n - 1, plot.width(), labelW)
                                          : std::vector<double>{0.0};
        for (double t : ticks) {
            const int i = int(std::lround(t));
            if (i < 0 || i >= n || std::abs(t - i) > 1e-6)
                continue;
            const int x = n > 1 ? int(std::lround(m.x(i))) : plot.left() + plot.width() / 2;
            canvas.polyline({QPoint(x, plot.top()), QPoint(x, plot.bottom())}, kGrid, 1);
            canvas.polyline({QPoint(x, plot.bottom()), QPoint(x, plot.bottom() + 4)}, kBlack, 1);
            canvas.text(x, plot.bottom() + 6, HAlign::Center, model.label(i), kBlack, kAxisStyle);
        }
    }

    const int columns = plotColumns(plot);
    for (int i = 0; i < model.seriesCount(); ++i) {
        const ChartSeries& s = model.series(i);
        if (s.visible)
            drawSeries(s, m, columns, canvas);
    }
    canvas.frameRect(plot, kFrame);

    if (!g.legend.isEmpty()) {
        canvas.frameRect(g.legend.adjusted(-4, 0, 4, 0), kFrame);
        const int th = textHeight(kLegendStyle);
        int rowTop = g.legend.top() + 1;
        for (const LegendRow& row : legendRows(model, size.width())) {
            int x = (size.width() - row.width) / 2;
            const int cy = rowTop + legendRowHeight() / 2;
            for (const LegendEntry& e : row.entries) {
                const ChartSeries& s = model.series(e.series);
                if (s.style.kind == SeriesKind::Area) {
                    const QRect box(x + 2, cy - 5, 14, 10);
                    canvas.fillRect(box, s.style.fill);
                    canvas.frameRect(box, s.style.colour);
                } else {
                    canvas.polyline({QPoint(x, cy), QPoint(x + 18, cy)}, s.style.colour,
                                    s.style.kind == SeriesKind::Line ? 2 : 1);
                }
                canvas.text(x + 22, cy - th / 2, HAlign::Left, s.style.title, kBlack, kLegendStyle);
                x += e.width + kLegendGap;
            }
            rowTop += legendRowHeight();
        }
    }
}

} // namespace luva
