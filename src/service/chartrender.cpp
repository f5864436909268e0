/*
 * Draws a ChartModel onto a ChartCanvas. chartGeometry lays out the title, plot and legend rows,
 * plotMapping places indices and values on the plot, and axisTicks picks the grid. Each visible
 * series is turned by seriesRuns into runs split wherever the black flag changes, then clipped and
 * drawn as lines or filled areas. Long series are thinned to four points per pixel column taken
 * from SeriesData::extremes. PainterCanvas buffers those columns as spans and flushes them before
 * any other drawing call and on destruction, writing straight into a plain 32-bit image where the
 * painter state allows.
 */
#include "service/chartrender.h"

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

// Only two metrics are kept: any bold style measures with the title font, and any other style with
// the axis font, which the legend shares.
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

// The 22 pixels cover the swatch and the gap before the title. Hidden series get no entry, and
// each entry keeps its model index.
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
    // The room is at least 60 pixels, and an entry wider than the room sits alone in its row. With
    // room 200, a row 150 wide and an entry 40 wide, 150 + 14 + 40 = 204, so a new row starts.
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
    // t runs from a (0) to b (1), p is the direction along each edge's normal, and q is how far
    // inside a lies. p < 0 enters, so t0 rises; p > 0 leaves, so t1 falls. Parallel and outside
    // drops the segment. With a = (-10, 5), b = (10, 5) and left 0, t0 becomes 0.5 and a moves to
    // (0, 5).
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

// std::lround (halves away from zero) for what lies on or near the plot, without the call.
int roundToPixel(double v)
{
    // int() truncates toward zero, so rest has the sign of v: 2.5 gives 3 and -2.5 gives -3.
    int i = int(v);
    const double rest = v - i; // exact for such values
    if (rest >= 0.5)
        ++i;
    else if (rest <= -0.5)
        --i;
    return i;
}

QPoint toPixel(const PointF& p)
{
    // Below 2^30 the truncation in roundToPixel cannot overflow int; points farther out go through
    // std::lround.
    constexpr double kNear = 1 << 30;
    if (std::abs(p.x) < kNear && std::abs(p.y) < kNear)
        return QPoint(roundToPixel(p.x), roundToPixel(p.y));
    return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
}

// What the series of one chart are drawn through, reused from series to series.
struct DrawScratch {
    RunList runs;
    std::vector<QPoint> out;
    std::vector<PointF> poly, clipTop, clipped;
    std::vector<QPoint> pixels;
};

// Emits the part of the polyline inside the rectangle.
void emitClippedPolyline(const PointF* pts, std::size_t count, const QRectF& clip, const QColor& colour,
                         int width, bool dense, ChartCanvas& canvas, std::vector<QPoint>& out)
{
    // out holds the pixels of the piece being built. flush draws it once it has two points,
    // through denseLine when the series is thinned, and then starts over.
    out.clear();
    auto flush = [&] {
        if (out.size() >= 2) {
            if (dense)
                canvas.denseLine(out, colour, width);
            else
                canvas.polyline(out, colour, width);
        }
        out.clear();
    };
    for (std::size_t i = 1; i < count; ++i) {
        PointF a = pts[i - 1], b = pts[i];
        const bool inside = clip.left() <= std::min(a.x, b.x) && std::max(a.x, b.x) <= clip.right()
            && clip.top() <= std::min(a.y, b.y) && std::max(a.y, b.y) <= clip.bottom();
        if (inside) {
            // nothing to cut
            const QPoint pb = toPixel(b);
            // A piece begins at the pixel of a, and repeated pixels are left out, so points that
            // fall within one pixel add nothing.
            if (out.empty())
                out.push_back(toPixel(a));
            if (pb != out.back())
                out.push_back(pb);
            continue;
        }
        if (!clipSegment(a, b, clip)) {
            flush();
            continue;
        }
        const bool aCut = a.x != pts[i - 1].x || a.y != pts[i - 1].y;
        const bool bCut = b.x != pts[i].x || b.y != pts[i].y;
        const QPoint pa = toPixel(a), pb = toPixel(b);
        // A cut start means the line re-enters from outside, so a new piece starts at the cut
        // point. A cut end means the line leaves, so the piece is drawn after this segment.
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
void clipPolygonY(const std::vector<PointF>& poly, double top, double bottom, std::vector<PointF>& between,
                  std::vector<PointF>& out)
{
    // One pass keeps one side of a single edge and adds the crossing wherever consecutive vertices
    // lie on opposite sides. prev starts at the last vertex, so the closing edge is clipped too.
    auto clipEdge = [](const std::vector<PointF>& in, double edge, bool keepBelow, std::vector<PointF>& result) {
        result.clear();
        if (in.empty())
            return;
        auto inside = [&](const PointF& p) { return keepBelow ? p.y >= edge : p.y <= edge; };
        PointF prev = in.back();
        for (const PointF& cur : in) {
            const bool ci = inside(cur), pi = inside(prev);
            if (ci != pi) {
                const double t = (edge - prev.y) / (cur.y - prev.y);
                result.push_back({prev.x + t * (cur.x - prev.x), edge});
            }
            if (ci)
                result.push_back(cur);
            prev = cur;
        }
    };
    // First keep y at least top, then y at most bottom; between holds the first pass's result.
    clipEdge(poly, top, true, between);
    clipEdge(between, bottom, false, out);
}

// All on one horizontal line: what is left of an area that lies wholly below the plot.
bool flat(const std::vector<PointF>& poly)
{
    return std::all_of(poly.begin(), poly.end(), [&](const PointF& p) { return p.y == poly.front().y; });
}

void drawSeries(const ChartSeries& s, const PlotMapping& m, int columns, ChartCanvas& canvas, DrawScratch& scratch)
{
    // A single point makes no segment, so nothing is drawn.
    const int n = s.data.size();
    if (n < 2)
        return;
    const QRectF clip = m.plot;
    // A series wholly below the plot leaves nothing inside it: every segment is clipped
    // away, and so is an area down from it; a line wholly above it neither.
    const SeriesData::Extremes all = s.data.extremes(0, n);
    if (m.y(all.max) > clip.bottom() || (s.style.kind != SeriesKind::Area && m.y(all.min) < clip.top()))
        return;
    RunList& runs = scratch.runs;
    seriesRuns(s.data, m, columns, runs);
    // This is the same test seriesRuns uses to thin the series, so dense means the pixels come in
    // columns.
    const bool dense = n > 2 * columns;
    // Line series are two pixels wide; area outlines and other kinds are one.
    const int width = s.style.kind == SeriesKind::Line ? 2 : 1;
    for (std::size_t r = 0; r < runs.runs.size(); ++r) {
        const bool black = runs.runs[r].black;
        const QColor line = black ? kBlack : s.style.colour;
        const std::size_t topBegin = runs.runs[r].topBegin, topCount = runs.topEnd(r) - topBegin;
        // An area run is closed down to the plot bottom under its last and first x, clipped to the
        // plot's height and filled, then outlined along its top. A run with a single top point
        // draws nothing.
        if (s.style.kind == SeriesKind::Area && topCount >= 2) {
            const PointF* top = runs.top.data() + topBegin;
            std::vector<PointF>& poly = scratch.poly;
            poly.assign(top, top + topCount);
            poly.push_back({top[topCount - 1].x, clip.bottom()});
            poly.push_back({top[0].x, clip.bottom()});
            std::vector<PointF>& clipped = scratch.clipped;
            clipPolygonY(poly, clip.top(), clip.bottom(), scratch.clipTop, clipped);
            // Fewer than three vertices, or a flat remainder, encloses nothing to fill.
            if (clipped.size() >= 3 && !flat(clipped)) {
                std::vector<QPoint>& px = scratch.pixels;
                px.clear();
                for (const PointF& p : clipped)
                    px.push_back(toPixel(p));
                canvas.polygon(px, black ? kBlack : s.style.fill);
            }
            emitClippedPolyline(top, topCount, clip, line, width, dense, canvas, scratch.out);
        } else if (s.style.kind != SeriesKind::Area) {
            const std::size_t begin = runs.runs[r].lineBegin;
            emitClippedPolyline(runs.line.data() + begin, runs.lineEnd(r) - begin, clip, line, width, dense,
                                canvas, scratch.out);
        }
    }
}

} // namespace

void seriesRuns(const SeriesData& data, const PlotMapping& m, int columns, RunList& out)
{
    out.clear();
    const int n = data.size();
    // Runs are offsets into the shared line and top arrays. A new run starts when the black flag
    // changes and repeats the last point of the previous run, so the line stays joined across the
    // change of colour.
    auto runFor = [&](bool black) {
        if (out.runs.empty() || out.runs.back().black != black) {
            out.runs.push_back({out.line.size(), out.top.size(), black});
            if (out.runs.size() > 1) {
                // join the new run to where the last one ended
                const PointF line = out.line.back(), top = out.top.back();
                out.line.push_back(line);
                out.top.push_back(top);
            }
        }
    };
    // At up to two points per pixel column, every point is drawn as it is, and line and top are
    // the same.
    if (n <= 2 * columns) {
        for (int i = 0; i < n; ++i) {
            const PointF p{m.x(i), m.y(data.value(i))};
            runFor(data.black(i));
            out.line.push_back(p);
            out.top.push_back(p);
        }
        return;
    }
    // One column per pixel: points whose x falls into [c, c + 1).
    const long long span = n - 1;
    // This is the first index whose x reaches column c: ceil(c * span / columns), in 64 bits. With
    // n = 1001 and 300 columns, column 0 takes indices 0..3 and column 1 starts at 4. The last
    // column, c == columns, takes only the last point.
    auto firstIndex = [&](long long c) { return int((c * span + columns - 1) / columns); };
    for (int c = 0; c <= columns; ++c) {
        const int from = firstIndex(c);
        const int to = c == columns ? n : std::min(n, firstIndex(c + 1));
        if (from >= to)
            continue;
        const SeriesData::Extremes e = data.extremes(from, to);
        // plotColumns and plotMapping both use width - 1, so column c lies c pixels right of the
        // plot's left edge, and the last column lies on its right edge.
        const double px = m.plot.left() + c;
        runFor(e.anyBlack);
        const double yMax = m.y(e.max);
        // The line enters the column at its first value, spans its min and max, and leaves at its
        // last value, so the joins to neighbouring columns follow the data. The area's top keeps
        // only the max.
        out.line.push_back({px, m.y(data.value(from))});
        out.line.push_back({px, m.y(e.min)});
        out.line.push_back({px, yMax});
        out.line.push_back({px, m.y(data.value(to - 1))});
        out.top.push_back({px, yMax});
    }
}

// The same runs, each copied out into vectors of its own.
std::vector<SeriesRun> seriesRuns(const SeriesData& data, const PlotMapping& m, int columns)
{
    RunList list;
    seriesRuns(data, m, columns, list);
    std::vector<SeriesRun> runs;
    for (std::size_t r = 0; r < list.runs.size(); ++r) {
        const auto line = list.line.begin(), top = list.top.begin();
        runs.push_back({{line + std::ptrdiff_t(list.runs[r].lineBegin), line + std::ptrdiff_t(list.lineEnd(r))},
                        {top + std::ptrdiff_t(list.runs[r].topBegin), top + std::ptrdiff_t(list.topEnd(r))},
                        list.runs[r].black});
    }
    return runs;
}

static QFont makeFont(const TextStyle& style)
{
    // The style hint lets a sans-serif font stand in where Arial is missing; sizes are in pixels,
    // like the rest of the layout.
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(style.pixelSize);
    f.setBold(style.bold);
    return f;
}

QFont chartFont(const TextStyle& style)
{
    // The axis and title fonts are built once; any other style builds a new font on each call.
    static const QFont plain = makeFont(kAxisStyle);
    static const QFont title = makeFont(kTitleStyle);
    if (style.pixelSize == kAxisStyle.pixelSize && style.bold == kAxisStyle.bold)
        return plain;
    if (style.pixelSize == kTitleStyle.pixelSize && style.bold == kTitleStyle.bold)
        return title;
    return makeFont(style);
}

PainterCanvas::~PainterCanvas() { flushDense(); }

void PainterCanvas::fillRect(const QRect& rect, const QColor& colour)
{
    // Every drawing call first flushes the buffered spans, so they land beneath whatever is drawn
    // after them, as in call order.
    flushDense();
    p_.fillRect(rect, colour);
}

void PainterCanvas::frameRect(const QRect& rect, const QColor& colour)
{
    flushDense();
    p_.setPen(QPen(colour, 1));
    p_.setBrush(Qt::NoBrush);
    // QPainter's 1-pixel outline of a rectangle reaches one pixel past its right and bottom, so
    // shrinking by one keeps the frame on the rectangle's own edge pixels.
    p_.drawRect(rect.adjusted(0, 0, -1, -1));
}

void PainterCanvas::polyline(const std::vector<QPoint>& points, const QColor& colour, int width)
{
    flushDense();
    // Thin lines take the raster engine's fast path; a wider pen is laid down as
    // one-pixel lines side by side, which costs a fraction of stroking it.
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    const int n = int(points.size());
    p_.drawPolyline(points.data(), n);
    // Width 2 adds copies one pixel right and one pixel down. The transform is restored between
    // them, so the second copy is not shifted diagonally.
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
    std::vector<QColor>& colours = scratch_.colours;
    // A colour is stored once per change, and each span keeps an index into the list.
    if (colours.empty() || colours.back() != colour)
        colours.push_back(colour);
    const int c = int(colours.size()) - 1;
    std::vector<Span>& spans = scratch_.spans;
    int x = points[0].x(), lo = points[0].y(), hi = lo;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPoint& p = points[i];
        // A new column's span starts from the previous point's y, so it joins the column before
        // it. Points (5, 10), (5, 20), (6, 15) give x 5 from 10 to 20, and x 6 from 15 to 20.
        if (p.x() != x) {
            spans.push_back({x, lo, hi, width, c});
            const int prev = points[i - 1].y();
            x = p.x();
            lo = std::min(prev, p.y());
            hi = std::max(prev, p.y());
        } else {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
    }
    spans.push_back({x, lo, hi, width, c});
}

void PainterCanvas::flushDense()
{
    std::vector<Span>& spans = scratch_.spans;
    std::vector<QColor>& colours = scratch_.colours;
    if (spans.empty())
        return;
    // With no active painter the spans are dropped.
    if (p_.isActive()) {
        QImage* image = p_.device() && p_.device()->devType() == QInternal::Image
            ? static_cast<QImage*>(p_.device())
            : nullptr;
        // Under these conditions an opaque colour painted with SourceOver just replaces the pixel,
        // so writing its rgba value gives the same pixels as fillRect.
        const bool direct = image
            && (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32
                || image->format() == QImage::Format_ARGB32_Premultiplied)
            && image->devicePixelRatio() == 1.0 && p_.transform().isIdentity() && !p_.hasClipping()
            && p_.compositionMode() == QPainter::CompositionMode_SourceOver
            && std::all_of(colours.begin(), colours.end(), [](const QColor& c) { return c.alpha() == 255; });
        if (direct) {
            writeSpans(*image);
        } else {
            for (const Span& s : spans)
                p_.fillRect(QRect(s.x, s.lo, s.width, s.hi - s.lo + 1), colours[std::size_t(s.colour)]);
        }
    }
    spans.clear();
    colours.clear();
}

void PainterCanvas::writeSpans(QImage& image)
{
    // On a plain 32-bit image the spans are written straight into its pixels. Short
    // spans go down their columns one after the other. Tall ones are cheaper by rows:
    // first each pixel column gets what shows of the spans over it (the later over the
    // earlier), then the pieces are written row by row.
    const int w = image.width(), h = image.height();
    const std::vector<Span>& spans = scratch_.spans;
    // Cuts a span to the image. x1 is exclusive and y1 inclusive, and false means nothing is left.
    auto clipped = [&](const Span& s, int& x0, int& x1, int& y0, int& y1) {
        x0 = std::max(s.x, 0);
        x1 = std::min(s.x + s.width, w);
        y0 = std::max(s.lo, 0);
        y1 = std::min(s.hi, h - 1);
        return x0 < x1 && y0 <= y1;
    };
    int x0, x1, y0, y1;
    std::vector<QRgb>& rgbs = scratch_.rgbs;
    rgbs.clear();
    for (const QColor& c : scratch_.colours)
        rgbs.push_back(c.rgba());
    {
        int yBegin = h, yEnd = -1;
        qint64 area = 0;
        for (const Span& s : spans) {
            if (!clipped(s, x0, x1, y0, y1))
                continue;
            yBegin = std::min(yBegin, y0);
            yEnd = std::max(yEnd, y1);
            area += qint64(x1 - x0) * (y1 - y0 + 1);
        }
        if (yEnd < yBegin)
            return;
        // a pixel down a column costs about what a row of the sweep costs over 32
        // pixels, and sorting out a span's overlaps about 64 such pixels
        if (area <= 32 * qint64(yEnd - yBegin + 1) + 64 * qint64(spans.size())) {
            uchar* data = image.bits();
            const qsizetype stride = image.bytesPerLine();
            // Spans are written in drawing order, so a later span overwrites an earlier one, just
            // as painting would.
            for (const Span& s : spans) {
                if (!clipped(s, x0, x1, y0, y1))
                    continue;
                const QRgb rgb = rgbs[std::size_t(s.colour)];
                uchar* line = data + y0 * stride;
                for (int y = y0; y <= y1; ++y, line += stride) {
                    auto* row = reinterpret_cast<QRgb*>(line);
                    for (int c = x0; c < x1; ++c)
                        row[c] = rgb;
                }
            }
            return;
        }
    }
    // the spans over each column, in the order they were drawn
    std::vector<int>& start = scratch_.columnStart;
    // A counting sort by column. start[x + 1] first counts the spans over x, the prefix sums turn
    // the counts into where column x's list begins, and cursor fills each list in span order.
    start.assign(std::size_t(w) + 1, 0);
    for (const Span& s : spans) {
        if (clipped(s, x0, x1, y0, y1))
            for (int x = x0; x < x1; ++x)
                ++start[std::size_t(x) + 1];
    }
    for (int x = 0; x < w; ++x)
        start[std::size_t(x) + 1] += start[std::size_t(x)];
    std::vector<int>& over = scratch_.columnSpans;
    std::vector<int>& cursor = scratch_.cursor;
    over.resize(std::size_t(start[std::size_t(w)]));
    cursor.assign(start.begin(), start.end() - 1);
    for (int i = 0; i < int(spans.size()); ++i) {
        if (clipped(spans[std::size_t(i)], x0, x1, y0, y1))
            for (int x = x0; x < x1; ++x)
                over[std::size_t(cursor[std::size_t(x)]++)] = i;
    }

    std::vector<Piece>& pieces = scratch_.pieces;
    std::vector<std::pair<int, int>>& covered = scratch_.covered; // sorted, apart
    pieces.clear();
    for (int x = 0; x < w; ++x) {
        const int first = start[std::size_t(x)], end = start[std::size_t(x) + 1];
        covered.clear();
        // from the last drawn to the first: each shows where no later one lies
        for (int k = end - 1; k >= first; --k) {
            const Span& s = spans[std::size_t(over[std::size_t(k)])];
            clipped(s, x0, x1, y0, y1);
            const QRgb rgb = rgbs[std::size_t(s.colour)];
            int y = y0;
            std::size_t at = 0;
            for (; at < covered.size() && y <= y1; ++at) {
                const auto [a, b] = covered[at];
                if (b < y)
                    continue;
                if (a > y1)
                    break;
                if (a > y)
                    pieces.push_back({x, y, a - 1, rgb});
                y = b + 1;
            }
            if (y <= y1)
                pieces.push_back({x, y, y1, rgb});
            // The earliest span is looked at last, so its rows need not be added.
            if (k == first)
                break;
            // add y0..y1 to what is covered, joining what it touches
            std::size_t i = 0;
            // Intervals that touch y0..y1, one row apart included, are merged with it: with (0, 2)
            // and (8, 9) covered, rows 3..5 make (0, 5) and leave (8, 9). When none touches, the
            // new interval is inserted at i.
            while (i < covered.size() && covered[i].second < y0 - 1)
                ++i;
            int lo = y0, hi = y1;
            std::size_t j = i;
            for (; j < covered.size() && covered[j].first <= y1 + 1; ++j) {
                lo = std::min(lo, covered[j].first);
                hi = std::max(hi, covered[j].second);
            }
            if (j == i + 1) {
                covered[i] = {lo, hi};
            } else {
                covered.erase(covered.begin() + std::ptrdiff_t(i), covered.begin() + std::ptrdiff_t(j));
                covered.insert(covered.begin() + std::ptrdiff_t(i), {lo, hi});
            }
        }
    }
    writePieces(image);
}

void PainterCanvas::writePieces(QImage& image)
{
    // No two pieces overlap, so their order no longer matters. A few short ones go down
    // their columns; otherwise a sweep down the rows keeps the colour of the piece each
    // pixel of the row is in (and a bit for whether it is in one), and each row is filled
    // in runs of such pixels: the cost goes with the rows and the runs, hardly with how
    // tall the pieces are.
    const std::vector<Piece>& pieces = scratch_.pieces;
    if (pieces.empty())
        return;
    int xBegin = image.width(), xEnd = 0, yBegin = image.height(), yEnd = -1;
    qint64 area = 0;
    for (const Piece& piece : pieces) {
        xBegin = std::min(xBegin, piece.x);
        xEnd = std::max(xEnd, piece.x + 1);
        yBegin = std::min(yBegin, piece.lo);
        yEnd = std::max(yEnd, piece.hi);
        area += piece.hi - piece.lo + 1;
    }
    uchar* data = image.bits();
    const qsizetype stride = image.bytesPerLine();

    // a pixel down a column costs about what a row of the sweep costs over 32 pixels
    if (area <= 32 * qint64(yEnd - yBegin + 1)) {
        for (const Piece& piece : pieces) {
            uchar* line = data + piece.lo * stride;
            for (int y = piece.lo; y <= piece.hi; ++y, line += stride)
                reinterpret_cast<QRgb*>(line)[piece.x] = piece.rgb;
        }
        return;
    }

    // The pieces' starts and ends by row: a piece leaves after its bottom row, its
    // complement, before the pieces that begin in that row enter, its index.
    const int rows = yEnd - yBegin + 2;
    std::vector<int>& first = scratch_.firstEvent;
    std::vector<int>& events = scratch_.events;
    std::vector<int>& next = scratch_.cursor;
    first.assign(std::size_t(rows) + 1, 0);
    for (const Piece& piece : pieces) {
        ++first[std::size_t(piece.lo - yBegin) + 1];
        ++first[std::size_t(piece.hi + 1 - yBegin) + 1];
    }
    for (int r = 0; r < rows; ++r)
        first[std::size_t(r) + 1] += first[std::size_t(r)];
    events.resize(std::size_t(first[std::size_t(rows)]));
    next.assign(first.begin(), first.end() - 1);
    // Every exit is bucketed before any entry, so within a row exits come first. A piece that
    // ended on the row above, in some column, clears its bit before a piece starting in that
    // column sets it.
    for (int i = 0; i < int(pieces.size()); ++i)
        events[std::size_t(next[std::size_t(pieces[std::size_t(i)].hi + 1 - yBegin)]++)] = ~i;
    for (int i = 0; i < int(pieces.size()); ++i)
        events[std::size_t(next[std::size_t(pieces[std::size_t(i)].lo - yBegin)]++)] = i;

    const int pixels = xEnd - xBegin;
    std::vector<std::uint64_t>& bits = scratch_.bits;
    std::vector<QRgb>& colourRow = scratch_.colourRow;
    // There is one bit per column from xBegin to xEnd, and colourRow holds the colour of the piece
    // a set column is in. Pieces do not overlap, so no column holds two at once.
    bits.assign(std::size_t(pixels + 63) / 64, 0);
    colourRow.resize(std::size_t(pixels));
    int inside = 0;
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
    for (int y = yBegin; y <= yEnd; ++y) {
        const std::size_t r = std::size_t(y - yBegin);
        for (int e = first[r]; e < first[r + 1]; ++e) {
            const int i = events[std::size_t(e)];
            const Piece& piece = pieces[std::size_t(i >= 0 ? i : ~i)];
            const int px = piece.x - xBegin;
            const std::uint64_t bit = std::uint64_t(1) << (px & 63);
            if (i >= 0) {
                bits[std::size_t(px) >> 6] |= bit;
                colourRow[std::size_t(px)] = piece.rgb;
                ++inside;
            } else {
                bits[std::size_t(px) >> 6] &= ~bit;
                --inside;
            }
        }
        if (inside == 0)
            continue;
        auto* row = reinterpret_cast<QRgb*>(data + y * stride) + xBegin;
        // Each run of set bits is copied from colourRow in one memcpy.
        for (int pos = nextBit(0, true); pos < pixels;) {
            const int end = nextBit(pos, false);
            std::memcpy(row + pos, colourRow.data() + pos, std::size_t(end - pos) * sizeof(QRgb));
            pos = end < pixels ? nextBit(end, true) : pixels;
        }
    }
}

void PainterCanvas::polygon(const std::vector<QPoint>& points, const QColor& fill)
{
    flushDense();
    p_.setPen(Qt::NoPen);
    p_.setBrush(fill);
    p_.drawPolygon(points.data(), int(points.size()));
}

void PainterCanvas::text(int x, int top, HAlign align, const QString& text, const QColor& colour,
                         const TextStyle& style)
{
    flushDense();
    const QFontMetrics& fm = metrics(style);
    const int w = fm.horizontalAdvance(text);
    int left = x;
    if (align == HAlign::Center)
        left = x - w / 2;
    else if (align == HAlign::Right)
        left = x - w;
    p_.setFont(chartFont(style));
    p_.setPen(colour);
    // top is the top of the text, and the baseline sits ascent below it. The horizontal position
    // comes from the text's advance width.
    p_.drawText(QPoint(left, top + fm.ascent()), text);
}

std::vector<double> axisTicks(double min, double max, int pixels, int minPixels)
{
    std::vector<double> ticks;
    const double lo = std::min(min, max), hi = std::max(min, max);
    const double range = hi - lo;
    if (!(range > 0) || pixels <= 0 || !std::isfinite(range))
        return ticks;
    // wanted is the value step that gives minPixels pixels between ticks, and the step is the
    // first of 1, 2, 5 and 10 times its power of ten that reaches it. For 0..4095 over 300 pixels
    // with 30 pixels minimum: wanted 409.5, magnitude 100, step 500, ticks 0, 500 .. 4000.
    const double wanted = range * std::max(1, minPixels) / pixels;
    const double magnitude = std::pow(10.0, std::floor(std::log10(wanted)));
    double step = magnitude;
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
        step = f * magnitude;
        if (step >= wanted)
            break;
    }
    // The tolerance keeps a tick that lands on hi despite rounding, and a value that close to zero
    // is written as exactly 0.
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step)
        ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return ticks;
}

ChartGeometry chartGeometry(const ChartModel& model, const QSize& size)
{
    ChartGeometry g;
    const int titleH = textHeight(kTitleStyle);
    const int axisH = textHeight(kAxisStyle);
    // The layout goes from the bottom up: margin, legend, a 4-pixel gap, a row for the bottom axis
    // labels, then the plot.
    int bottom = size.height() - kMargin;
    if (model.legendVisible) {
        const auto rows = legendRows(model, size.width());
        if (!rows.empty()) {
            int w = 0;
            for (const auto& r : rows)
                w = std::max(w, r.width);
            const int h = int(rows.size()) * legendRowHeight() + 2;
            // The legend box is as wide as its widest row and centred, with one spare pixel above
            // and below its rows.
            g.legend = QRect((size.width() - w) / 2, bottom - h, w, h);
            bottom -= h + 4;
        }
    }
    bottom -= axisH + 6;
    int labelW = 0;
    // The left margin fits the wider of the labels of the two axis ends.
    for (double v : {model.left.min, model.left.max})
        labelW = std::max(labelW, textWidth(axisText(v), kAxisStyle));
    const int left = kMargin + labelW + 8;
    const int top = kMargin + titleH + 6;
    const int right = size.width() - kMargin - 12;
    // QRect's corners are inclusive, so the plot is at least two pixels each way.
    g.plot = QRect(QPoint(left, top), QPoint(std::max(left + 1, right), std::max(top + 1, bottom)));
    return g;
}

PlotMapping plotMapping(const ChartModel& model, const QRect& plot)
{
    const int n = model.pointCount();
    PlotMapping m;
    // One pixel less of width puts the mapped right edge on the plot's last pixel column, its
    // right(); the same holds for the bottom.
    m.plot = QRectF(plot.left(), plot.top(), plot.width() - 1, plot.height() - 1);
    m.xmin = 0;
    // Index 0 lands on the left edge and the last index on the right. With one point or none the
    // span is 1 instead of 0.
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
    // Drawing order: background, title, grid and labels, series, then the frame over them, then
    // the legend.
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
        // Ticks are spaced for the last label's width plus 12 pixels. With one point, a single
        // tick at 0 goes in the middle.
        const int labelW = textWidth(model.label(n - 1), kAxisStyle) + 12;
        std::vector<double> ticks = n > 1 ? axisTicks(0, n - 1, plot.width(), labelW)
                                          : std::vector<double>{0.0};
        for (double t : ticks) {
            const int i = int(std::lround(t));
            // Only ticks on whole indices are labelled, since with few points in a wide plot the
            // step can fall below 1.
            if (i < 0 || i >= n || std::abs(t - i) > 1e-6)
                continue;
            const int x = n > 1 ? int(std::lround(m.x(i))) : plot.left() + plot.width() / 2;
            canvas.polyline({QPoint(x, plot.top()), QPoint(x, plot.bottom())}, kGrid, 1);
            canvas.polyline({QPoint(x, plot.bottom()), QPoint(x, plot.bottom() + 4)}, kBlack, 1);
            canvas.text(x, plot.bottom() + 6, HAlign::Center, model.label(i), kBlack, kAxisStyle);
        }
    }

    const int columns = plotColumns(plot);
    // One scratch set serves all series, so its buffers keep their capacity.
    DrawScratch scratch;
    for (int i = 0; i < model.seriesCount(); ++i) {
        const ChartSeries& s = model.series(i);
        if (s.visible)
            drawSeries(s, m, columns, canvas, scratch);
    }
    canvas.frameRect(plot, kFrame);

    if (!g.legend.isEmpty()) {
        // The frame stands 4 pixels out on either side, and each row is centred on its own width.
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
                // Titles start 22 pixels in, past the swatch, as legendEntries counted them.
                canvas.text(x + 22, cy - th / 2, HAlign::Left, s.style.title, kBlack, kLegendStyle);
                x += e.width + kLegendGap;
            }
            rowTop += legendRowHeight();
        }
    }
}

} // namespace luva
