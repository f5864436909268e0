#pragma once
// Draws the monitoring chart (title, left axis with its fixed range, bottom axis with
// the point labels, grid, series, legend) onto a canvas. The same drawing goes to the
// screen, to images and to the saved Windows metafile, so the picture is the chart as
// shown. Series with more points than twice the plot width are drawn per pixel
// column (first, lowest, highest and last value of the column), in black where any
// point of the column is black.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

#include "service/chartmodel.h"

class QImage;
class QPainter;

namespace luva {

struct TextStyle {
    int pixelSize = 11;
    bool bold = false;
};
QFont chartFont(const TextStyle& style);

enum class HAlign { Left, Center, Right };

class ChartCanvas {
public:
    virtual ~ChartCanvas() = default;
    virtual void fillRect(const QRect& rect, const QColor& colour) = 0;
    // 1-pixel outline of rect (right and bottom edges at rect.right(), rect.bottom()).
    virtual void frameRect(const QRect& rect, const QColor& colour) = 0;
    virtual void polyline(const std::vector<QPoint>& points, const QColor& colour, int width) = 0;
    // A line with several points per pixel column (a decimated series): by default a
    // polyline; a raster canvas may lay it down column by column.
    virtual void denseLine(const std::vector<QPoint>& points, const QColor& colour, int width)
    {
        polyline(points, colour, width);
    }
    virtual void polygon(const std::vector<QPoint>& points, const QColor& fill) = 0;
    // top: the top edge of the text; x: its left edge, centre or right edge.
    virtual void text(int x, int top, HAlign align, const QString& text, const QColor& colour,
                      const TextStyle& style) = 0;
};

class PainterCanvas : public ChartCanvas {
public:
    explicit PainterCanvas(QPainter& painter) : p_(painter) {}
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    void fillRect(const QRect& rect, const QColor& colour) override;
    void frameRect(const QRect& rect, const QColor& colour) override;
    void polyline(const std::vector<QPoint>& points, const QColor& colour, int width) override;
    // Kept until the next other drawing, then the dense lines since the last one are
    // laid down together, each pixel in the colour of the last line over it.
    void denseLine(const std::vector<QPoint>& points, const QColor& colour, int width) override;
    void polygon(const std::vector<QPoint>& points, const QColor& fill) override;
    void text(int x, int top, HAlign align, const QString& text, const QColor& colour,
              const TextStyle& style) override;

private:
    // A column's vertical extent: pixels x .. x + width - 1 from lo to hi.
    struct Span {
        int x, lo, hi, width;
        int colour; // into the batch's colours
    };
    // What is left of the spans in one pixel column once the later ones are laid over
    // the earlier ones; no two of a column overlap.
    struct Piece {
        int x, lo, hi;
        QRgb rgb;
    };
    void flushDense();
    void writeSpans(QImage& image);
    void writePieces(QImage& image);

    QPainter& p_;
    // reused from one batch to the next
    struct Scratch {
        std::vector<Span> spans;
        std::vector<QColor> colours;
        std::vector<QRgb> rgbs;
        std::vector<int> columnStart, columnSpans, cursor;
        std::vector<std::pair<int, int>> covered;
        std::vector<Piece> pieces;
        std::vector<int> firstEvent, events;
        std::vector<std::uint64_t> bits;
        std::vector<QRgb> colourRow;
    } scratch_;
};

struct ChartGeometry {
    QRect plot;
    QRect legend; // empty when the legend is not drawn
};
ChartGeometry chartGeometry(const ChartModel& model, const QSize& size);

void renderChart(const ChartModel& model, const QSize& size, ChartCanvas& canvas);

// Maps point indices and values to pixels of the plot rectangle.
struct PlotMapping {
    QRectF plot;
    double xmin, xspan, ymin, yspan;
    double x(double i) const { return plot.left() + (i - xmin) * plot.width() / xspan; }
    double y(double v) const { return plot.bottom() - (v - ymin) * plot.height() / yspan; }
};
PlotMapping plotMapping(const ChartModel& model, const QRect& plot);
// The pixel columns a long series is summarised into.
int plotColumns(const QRect& plot);

struct PointF {
    double x, y;
};

// A run of consecutive points in one colour, before clipping.
struct SeriesRun {
    std::vector<PointF> line; // the line through the run (joined to the previous run)
    std::vector<PointF> top;  // the upper contour for area series
    bool black;
};
// The same runs kept one after the other in two arrays, reused from series to series:
// run r's line is line[runs[r].lineBegin, lineEnd(r)), its first point repeating the
// last of run r - 1 (and the same for top).
struct RunList {
    struct Run {
        std::size_t lineBegin, topBegin;
        bool black;
    };
    std::vector<Run> runs;
    std::vector<PointF> line, top;

    std::size_t lineEnd(std::size_t r) const { return r + 1 < runs.size() ? runs[r + 1].lineBegin : line.size(); }
    std::size_t topEnd(std::size_t r) const { return r + 1 < runs.size() ? runs[r + 1].topBegin : top.size(); }
    void clear()
    {
        runs.clear();
        line.clear();
        top.clear();
    }
};
// What a series is drawn through: every point, or, for more than 2 x columns points,
// per pixel column the first, lowest, highest and last value of the points whose x
// falls into it (the highest alone on the area's contour), black where any is black.
void seriesRuns(const SeriesData& data, const PlotMapping& m, int columns, RunList& out);
std::vector<SeriesRun> seriesRuns(const SeriesData& data, const PlotMapping& m, int columns);

// Tick values of an axis from min to max, about one per minPixels.
std::vector<double> axisTicks(double min, double max, int pixels, int minPixels);

} // namespace luva
