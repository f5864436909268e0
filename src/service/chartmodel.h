#pragma once
// The monitoring chart's data: series of points appended at the next x position, each
// point in its series' colour or in black, one text label per x position. Points are
// never dropped, so a series keeps them as the device gives them, one 16-bit code
// each (the ADC codes; the loads in hundredths), a bit for black, and a min/max
// summary in cells of 16, 32, 64 ... points: the extremes of any index range come from
// a few cells and at most 30 points, however long the series.
#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

#include "poll/devicestatus.h"

namespace luva {

class SeriesData {
public:
    // How the values are kept: the unsigned 16-bit codes of the ADC, or the signed
    // 16-bit hundredths of the loads (a value reads back as code * 0.01, exactly the
    // double the decode made of it). A value between codes keeps the nearest one, a
    // value outside the range the nearest end.
    enum class Code { Unsigned, Hundredths };

    struct Extremes {
        double min;
        double max;
        bool anyBlack;
    };

    explicit SeriesData(Code code = Code::Unsigned) : code_(code) {}

    void append(double value, bool black);
    void clear();
    int size() const { return int(codes_.size()); }
    double value(int i) const { return decode(codes_[std::size_t(i)]); }
    bool black(int i) const { return black_[std::size_t(i)]; }
    // Over [from, to), which must be non-empty and inside the series.
    Extremes extremes(int from, int to) const;
    Code code() const { return code_; }

private:
    // Codes are kept so that their unsigned order is the order of the values.
    std::uint16_t encode(double value) const;
    double decode(std::uint16_t stored) const;

    struct Cell {
        std::uint16_t min;
        std::uint16_t max;
    };
    struct Level {
        std::vector<Cell> cells;
        std::vector<bool> anyBlack;
    };
    static constexpr int kFirstCellShift = 4; // the smallest cells: 16 points
    static constexpr int kLevels = 27;        // cells of 2^4 .. 2^30 points

    Code code_;
    std::vector<std::uint16_t> codes_;
    std::vector<bool> black_;
    Level levels_[kLevels]; // levels_[k]: cells of 2^(k + 4) points
};

struct ChartSeries {
    SeriesStyle style;
    bool visible = true;
    SeriesData data;
};

class ChartModel {
public:
    explicit ChartModel(const std::vector<SeriesStyle>& styles);

    int seriesCount() const { return int(series_.size()); }
    ChartSeries& series(int i) { return series_[std::size_t(i)]; }
    const ChartSeries& series(int i) const { return series_[std::size_t(i)]; }

    // One point to each of the first values.size() series, at the next x position:
    // line series keep ADC codes, area series loads.
    void appendPoints(const std::vector<double>& values, bool black, std::uint32_t label);
    // Empties the first count series (all when -1).
    void clearSeries(int count = -1);
    // The number of x positions (the longest series).
    int pointCount() const;
    QString label(int x) const;

    QString title;
    AxisRange left = kAdcRange;
    bool legendVisible = true;

private:
    std::vector<ChartSeries> series_;
    std::vector<std::uint32_t> labels_; // the tick counter, shown in decimal
};

// What each decode tick adds to the chart. A record whose CRC matched: its points in
// the series' colours. A failed poll: black points at the last values the device
// gave, so the time axis goes on and the failure shows: the held record where the
// reply area keeps it, else (the area is zeroed before each poll, and zeros are no
// reading) the last intact record; nothing before any. A CRC mismatch: nothing.
class ChartFeed {
public:
    // replyKept: a failed poll leaves the last record in the reply area.
    explicit ChartFeed(bool replyKept) : replyKept_(replyKept) {}

    struct Step {
        PlotAction action = PlotAction::None;
        std::vector<double> values;
    };
    // points: the record's values, one per plotted series.
    Step next(bool graphOn, bool pollFailed, bool crcOk, const std::vector<double>& points);

private:
    bool replyKept_;
    std::vector<double> lastIntact_;
};

} // namespace luva
