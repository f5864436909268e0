/*
 * Keeps each chart series as one 16-bit code and one black flag per point, plus a pyramid of
 * min/max cells that append keeps current, so that extremes can answer any index range from a few
 * cells. Values pass through encode on the way in and decode on the way out. ChartModel owns one
 * SeriesData per style, picks the code by series kind, and keeps one label per x position.
 * ChartFeed decides what each decode tick appends.
 */
#include "service/chartmodel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace luva {

std::uint16_t SeriesData::encode(double value) const
{
    // NaN has no place in the order of codes, so it is kept as zero.
    if (std::isnan(value))
        value = 0;
    if (code_ == Code::Unsigned)
        return std::uint16_t(std::lround(std::clamp(value, 0.0, 65535.0)));
    // Hundredths are offset by 0x8000 so that the unsigned order of codes follows the signed
    // values: -1.5 gives -150 and code 32618, while 2.5 gives 250 and code 33018.
    const long code = std::lround(std::clamp(value * 100.0, -32768.0, 32767.0));
    return std::uint16_t(code + 0x8000);
}

double SeriesData::decode(std::uint16_t stored) const
{
    if (code_ == Code::Unsigned)
        return stored;
    return (int(stored) - 0x8000) * 0.01;
}

void SeriesData::append(double value, bool black)
{
    const std::size_t n = codes_.size();
    const std::uint16_t v = encode(value);
    codes_.push_back(v);
    black_.push_back(black);
    // A cell begun here is new on every level below too; a cell that already held the
    // value (and the black) leaves every larger cell as it was.
    for (int k = 0; k < kLevels; ++k) {
        // Points arrive in index order, so this index equals the level's cell count only for the
        // first point of a cell. For n = 32, levels 0 and 1 start their cells 2 and 1, and level 2
        // tests its cell 0.
        const std::size_t index = n >> (k + kFirstCellShift);
        Level& level = levels_[k];
        if (index == level.cells.size()) {
            level.cells.push_back({v, v});
            level.anyBlack.push_back(black);
            continue;
        }
        Cell& c = level.cells[index];
        const bool grows = v < c.min || v > c.max || (black && !level.anyBlack[index]);
        if (!grows)
            break;
        c.min = std::min(c.min, v);
        c.max = std::max(c.max, v);
        if (black)
            level.anyBlack[index] = true;
    }
}

void SeriesData::clear()
{
    codes_.clear();
    black_.clear();
    // The code stays, so a refilled series reads back in the same scale.
    for (Level& level : levels_) {
        level.cells.clear();
        level.anyBlack.clear();
    }
}

SeriesData::Extremes SeriesData::extremes(int from, int to) const
{
    std::uint16_t lo = 0xFFFF, hi = 0;
    bool anyBlack = false;
    auto points = [&](unsigned a, unsigned b) {
        for (; a < b; ++a) {
            lo = std::min(lo, codes_[a]);
            hi = std::max(hi, codes_[a]);
            anyBlack = anyBlack || black_[a];
        }
    };
    constexpr unsigned kCell = 1u << kFirstCellShift;
    const auto a = unsigned(from), b = unsigned(to);
    // whole smallest cells from cellA to cellB, single points either side
    unsigned cellA = (a + kCell - 1) >> kFirstCellShift;
    const unsigned cellB = b >> kFirstCellShift;
    if (cellA >= cellB) {
        points(a, b);
        return {decode(lo), decode(hi), anyBlack};
    }
    for (unsigned cell = cellA; cell < cellB;) {
        // the largest cell that starts here and ends inside the range
        const int align = cell == 0 ? 31 : std::countr_zero(cell);
        const int fits = std::bit_width(cellB - cell) - 1;
        const int k = std::min({align, fits, kLevels - 1});
        const Level& level = levels_[k];
        const unsigned index = cell >> k;
        lo = std::min(lo, level.cells[index].min);
        hi = std::max(hi, level.cells[index].max);
        anyBlack = anyBlack || level.anyBlack[index];
        cell += 1u << k;
    }
    // The single points lie in the smallest cells either side: they are looked at only
    // where that cell reaches beyond what the whole cells gave.
    auto partial = [&](unsigned cell, unsigned pa, unsigned pb) {
        // The empty check comes first, so when a starts a cell, cellA - 1 is never used as an
        // index.
        if (pa >= pb)
            return;
        const Level& level = levels_[0];
        const Cell& c = level.cells[cell];
        if (c.min >= lo && c.max <= hi && (anyBlack || !level.anyBlack[cell]))
            return;
        points(pa, pb);
    };
    partial(cellA - 1, a, cellA << kFirstCellShift);
    partial(cellB, cellB << kFirstCellShift, b);
    return {decode(lo), decode(hi), anyBlack};
}

ChartModel::ChartModel(const std::vector<SeriesStyle>& styles)
{
    series_.reserve(styles.size());
    for (const SeriesStyle& s : styles) {
        ChartSeries cs;
        cs.style = s;
        cs.data = SeriesData(s.kind == SeriesKind::Area ? SeriesData::Code::Hundredths
                                                        : SeriesData::Code::Unsigned);
        series_.push_back(std::move(cs));
    }
}

void ChartModel::appendPoints(const std::vector<double>& values, bool black, std::uint32_t label)
{
    // Values beyond the series are ignored and series beyond the values get no point, so series
    // lengths can differ. The label is added either way.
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
    // Labels only shrink here, down to the longest series left.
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
    // This is kept before the graphOn check, so the held record stays current while the chart is
    // off.
    if (crcOk && !pollFailed)
        lastIntact_ = points;
    Step step;
    if (!graphOn)
        return step;
    if (pollFailed) {
        // Without a kept reply and before any intact record, the values are empty and the action
        // stays None.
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
