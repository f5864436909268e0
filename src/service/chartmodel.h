#pragma once
// The monitoring chart's data: series of points appended at the next x position, each
// point in its series' colour or in black, one text label per x position. Points are
// never dropped, so each series keeps a min/max summary in power-of-two buckets: the
// extremes of any index range come from O(log n) buckets, and drawing costs the
// same for a thousand points as for a hundred thousand.
#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

#include "devicestatus.h"

namespace luva {

class SeriesData {
public:
    struct Extremes {
        double min;
        double max;
        bool anyBlack;
    };

    void append(double value, bool black);
    void clear();
    int size() const { return int(values_.size()); }
    double value(int i) const { return values_[std::size_t(i)]; }
    bool black(int i) const { return black_[std::size_t(i)] != 0; }
    // Over [from, to), which must be non-empty and inside the series.
    Extremes extremes(int from, int to) const;

private:
    struct Bucket {
        float min;
        float max;
        bool anyBlack;
    };
    static constexpr int kLevels = 22; // buckets of 2 .. 2^22 points
    std::vector<double> values_;
    std::vector<std::uint8_t> black_;
    std::vector<Bucket> levels_[kLevels]; // levels_[k]: buckets of 2^(k+1) points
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

    // One point to each of the first values.size() series, at the next x position.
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
