#include "chartmodel.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace luva {

void SeriesData::append(double value, bool black)
{
    const std::size_t n = values_.size();
    values_.push_back(value);
    black_.push_back(black ? 1 : 0);
    const float v = float(value);
    for (int k = 0; k < kLevels; ++k) {
        const std::size_t index = n >> (k + 1);
        auto& level = levels_[k];
        if (index == level.size()) {
            level.push_back({v, v, black});
        } else {
            Bucket& b = level[index];
            b.min = std::min(b.min, v);
            b.max = std::max(b.max, v);
            b.anyBlack = b.anyBlack || black;
        }
    }
}

void SeriesData::clear()
{
    values_.clear();
    black_.clear();
    for (auto& level : levels_)
        level.clear();
}

SeriesData::Extremes SeriesData::extremes(int from, int to) const
{
    Extremes e{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
               false};
    auto a = unsigned(from);
    const auto b = unsigned(to);
    while (a < b) {
        // the largest bucket that starts at a and ends inside the range
        const int align = a == 0 ? 31 : std::countr_zero(a);
        const int fits = std::bit_width(b - a) - 1;
        const int k = std::min({align, fits, kLevels});
        if (k == 0) {
            const double v = values_[a];
            e.min = std::min(e.min, v);
            e.max = std::max(e.max, v);
            e.anyBlack = e.anyBlack || black_[a];
            a += 1;
        } else {
            const Bucket& bucket = levels_[k - 1][a >> k];
            e.min = std::min(e.min, double(bucket.min));
            e.max = std::max(e.max, double(bucket.max));
            e.anyBlack = e.anyBlack || bucket.anyBlack;
            a += 1u << k;
        }
    }
    return e;
}

ChartModel::ChartModel(const std::vector<SeriesStyle>& styles)
{
    series_.reserve(styles.size());
    for (const SeriesStyle& s : styles) {
        ChartSeries cs;
        cs.style = s;
        series_.push_back(std::move(cs));
    }
}

void ChartModel::appendPoints(const std::vector<double>& values, bool black, std::uint32_t label)
{
    const std::size_t n = std::min(values.size(), series_.size());
    for (std::size_t i = 0; i < n; ++i)
        series_[i].data.append(values[i], black);
    labels_.push_back(label);
}

void ChartModel::clearSeries(int count)
{
    const int n = count < 0 ? seriesCount() : std::min(count, seriesCount());
    for (int i = 0; i < n; ++i)
        series_[std::size_t(i)].data.clear();
    const int remaining = pointCount();
    if (int(labels_.size()) > remaining)
        labels_.resize(std::size_t(remaining));
}

int ChartModel::pointCount() const
{
    int n = 0;
    for (const auto& s : series_)
        n = std::max(n, s.data.size());
    return n;
}

QString ChartModel::label(int x) const
{
    return x >= 0 && x < int(labels_.size()) ? QString::number(labels_[std::size_t(x)]) : QString();
}

ChartFeed::Step ChartFeed::next(bool graphOn, bool pollFailed, bool crcOk,
                                const std::vector<double>& points)
{
    if (crcOk && !pollFailed)
        lastIntact_ = points;
    Step step;
    if (!graphOn)
        return step;
    if (pollFailed) {
        step.values = replyKept_ ? points : lastIntact_;
        if (!step.values.empty())
            step.action = PlotAction::Black;
    } else if (crcOk) {
        step.action = PlotAction::OwnColour;
        step.values = points;
    }
    return step;
}

} // namespace luva
