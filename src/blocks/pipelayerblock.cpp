/*
 * Defines the pipelayer mode block's field list and converts between its bytes and a
 * PipelayerMode. PipelayerReading is compiled for both the read-only BlockReader and the writable
 * BlockView, so the same decode works on either kind of buffer. PipelayerBlockView::encode writes
 * the struct field by field in a fixed order and returns the first refusal. Sets made before that
 * refusal stay in the bytes. markApplied writes the fixed marks separately, and decode does not
 * read them back.
 */
#include "blocks/pipelayerblock.h"

#include <stdexcept>

#include "link/frame.h"

namespace luva {

using namespace pipelayer;

const BlockLayout& pipelayerModeLayout()
{
    // The lambda builds the layout once, on the first call. A function-local static's
    // initialisation is thread-safe in C++11 and later.
    static const BlockLayout layout = [] {
        std::vector<Field> f{kEquipment, kRelayControl, kCraneCapacity};
        for (const auto& set : kCoefficients)
            f.insert(f.end(), set.begin(), set.end());
        f.insert(f.end(), kThresholds.begin(), kThresholds.end());
        f.insert(f.end(), {kStrainAxleDown, kPreStopOn, kAutoCorrection, kAppliedMark3, kSlackSound,
                           kAppliedMarks5to7, kAppliedClear, kWinchesTogether, kAppliedMark50,
                           kMomentA, kMomentB, kMomentC});
        f.insert(f.end(), kReachCorrections.begin(), kReachCorrections.end());
        f.insert(f.end(), {kBoomLength, kAxisOffset, kAxisHeight, kLMin, kLMax});
        // Reach and load alternate per point, so point k's two fields sit next to each other in
        // the list.
        for (int k = 0; k < kChartPoints; ++k) {
            f.push_back(kPointReach[std::size_t(k)]);
            f.push_back(kPointLoad[std::size_t(k)]);
        }
        f.push_back(kSensitivity);
        return BlockLayout(BlockKind::Mode, kBlockSize, std::move(f));
    }();
    return layout;
}

template <class Base> float PipelayerReading<Base>::coefficient(int set, int which) const
{
    // Both the set and coefficient indices count from 0, unlike reach-correction rows and chart
    // points, which count from 1.
    if (set < 0 || set >= kCoefficientSets || which < 0 || which >= kSetCoefficients)
        throw std::out_of_range("no such coefficient");
    return floatOf(kCoefficients[std::size_t(set)][std::size_t(which)]);
}

template <class Base> float PipelayerReading<Base>::reachCorrection(int row) const
{
    // Rows count from 1, so row 1 reads kReachCorrections[0].
    if (row < 1 || row > kCorrections)
        throw std::out_of_range("no such reach correction");
    return floatOf(kReachCorrections[std::size_t(row - 1)]);
}

template <class Base> PipelayerMode::Point PipelayerReading<Base>::point(int k) const
{
    if (k < 1 || k > kChartPoints)
        throw std::out_of_range("no such load-chart point");
    return {floatOf(kPointReach[std::size_t(k - 1)]), floatOf(kPointLoad[std::size_t(k - 1)])};
}

// Reads every value encode writes, going through the range-checked accessors. Indices are
// therefore always within the arrays and no out_of_range can escape.
template <class Base> PipelayerMode PipelayerReading<Base>::decode() const
{
    PipelayerMode m;
    m.equipment = int(this->integer(kEquipment));
    m.relayControl = int(this->integer(kRelayControl));
    m.craneCapacity = craneCapacity();
    for (int t = 0; t < kCoefficientSets; ++t)
        for (int j = 0; j < kSetCoefficients; ++j)
            m.coefficients[std::size_t(t)][std::size_t(j)] = coefficient(t, j);
    for (int i = 0; i < kThresholdCount; ++i)
        m.thresholds[std::size_t(i)] = int(this->integer(kThresholds[std::size_t(i)]));
    m.strainAxleDown = this->isSet(kStrainAxleDown);
    m.preStopOn = this->isSet(kPreStopOn);
    m.autoCorrection = this->isSet(kAutoCorrection);
    m.slackSound = this->isSet(kSlackSound);
    m.winchesTogether = this->isSet(kWinchesTogether);
    m.momentA = floatOf(kMomentA);
    m.momentB = floatOf(kMomentB);
    m.momentC = floatOf(kMomentC);
    for (int r = 1; r <= kCorrections; ++r)
        m.reachCorrections[std::size_t(r - 1)] = reachCorrection(r);
    m.boomLength = boomLength();
    m.axisOffset = axisOffset();
    m.axisHeight = axisHeight();
    m.lMin = floatOf(kLMin);
    m.lMax = floatOf(kLMax);
    for (int k = 1; k <= kChartPoints; ++k)
        m.points[std::size_t(k - 1)] = point(k);
    m.sensitivity = sensitivity();
    return m;
}

// The member templates are defined in this file, so only these two Base types link. Any other Base
// needs its own explicit instantiation here.
template class PipelayerReading<BlockReader>;
template class PipelayerReading<BlockView>;

SetResult PipelayerBlockView::encode(const PipelayerMode& m)
{
    // The pairs hold references to the namespace-scope field constants, so no Field is copied.
    // setReal may refuse a value outside its field's range.
    const std::pair<const Field&, double> floats[] = {
        {kCraneCapacity, m.craneCapacity},
        {kMomentA, m.momentA},
        {kMomentB, m.momentB},
        {kMomentC, m.momentC},
        {kBoomLength, m.boomLength},
        {kAxisOffset, m.axisOffset},
        {kAxisHeight, m.axisHeight},
        {kLMin, m.lMin},
        {kLMax, m.lMax},
        {kSensitivity, m.sensitivity},
    };
    // The order of the sets decides which refusal is reported when several values are out of
    // range. The fields set before it stay written.
    if (SetResult r = setInteger(kEquipment, m.equipment); !r)
        return r;
    if (SetResult r = setInteger(kRelayControl, m.relayControl); !r)
        return r;
    for (const auto& [field, value] : floats)
        if (SetResult r = setReal(field, value); !r)
            return r;
    for (int t = 0; t < kCoefficientSets; ++t)
        for (int j = 0; j < kSetCoefficients; ++j)
            if (SetResult r = setReal(kCoefficients[std::size_t(t)][std::size_t(j)],
                                      m.coefficients[std::size_t(t)][std::size_t(j)]);
                !r)
                return r;
    for (int i = 0; i < kThresholdCount; ++i)
        if (SetResult r = setInteger(kThresholds[std::size_t(i)], m.thresholds[std::size_t(i)]); !r)
            return r;
    // The applied marks are absent here. markApplied writes them, so encode alone does not set
    // them.
    const std::pair<const Field&, bool> bits[] = {
        {kStrainAxleDown, m.strainAxleDown}, {kPreStopOn, m.preStopOn},
        {kAutoCorrection, m.autoCorrection}, {kSlackSound, m.slackSound},
        {kWinchesTogether, m.winchesTogether},
    };
    for (const auto& [field, on] : bits)
        if (SetResult r = setFlag(field, on); !r)
            return r;
    for (int i = 0; i < kCorrections; ++i)
        if (SetResult r = setReal(kReachCorrections[std::size_t(i)], m.reachCorrections[std::size_t(i)]); !r)
            return r;
    // For each point, reach is written before load. A refused load therefore leaves that point's
    // new reach in place.
    for (int k = 0; k < kChartPoints; ++k) {
        if (SetResult r = setReal(kPointReach[std::size_t(k)], m.points[std::size_t(k)].reach); !r)
            return r;
        if (SetResult r = setReal(kPointLoad[std::size_t(k)], m.points[std::size_t(k)].load); !r)
            return r;
    }
    return {};
}

// Writes the marks in a fixed order, for example 7 into kAppliedMarks5to7, independent of any
// PipelayerMode.
void PipelayerBlockView::markApplied()
{
    // Fixed values within their fields: these sets are never refused.
    (void)setFlag(kAppliedMark3, true);
    (void)setInteger(kAppliedMarks5to7, 7);
    (void)setFlag(kAppliedClear, false);
    (void)setFlag(kAppliedMark50, true);
}

} // namespace luva
