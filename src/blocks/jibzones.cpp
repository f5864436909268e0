/*
 * Describes the reach-zone tail of a jib mode block for each build and gives typed access to it.
 * Each of the three JibTail constants is turned once into a BlockLayout. Its fields are named
 * "zone<k>.<part>" or after the limits' control names. JibZonesView picks the tail and layout from
 * the profile and reads and writes only through those names. The hoist limits ePVM1 and ePVM2 are
 * scaled by 100 on the way in and out.
 */
#include "blocks/jibzones.h"

#include <array>
#include <stdexcept>
#include <string>

#include "link/frame.h"

namespace luva {

namespace {

// Six-byte entries hold a U16 load at offset 2 and the reach at offset 4. Twelve of them fill
// bytes 91..162, so the limits start at 91 + 6*12 = 163.
constexpr JibTail kSixByte{6, ZoneLoad::Tenths, 2, 4, true, true, 163};
// Five-byte entries (U8 load at offset 2, reach at offset 3) end at byte 91 + 5*12 - 1 = 150, so
// the limits start at 151. This tail has only the four reach limits.
constexpr JibTail kFiveByteWithLimits{5, ZoneLoad::Percent, 2, 3, true, false, 151};
constexpr JibTail kFiveByte{5, ZoneLoad::Percent, 2, 3, false, false, 151};

constexpr const char* kZoneParts[] = {"code", "load", "reach"};

// Field names live as long as the program: the layouts keep pointers to them.
const char* zoneFieldName(int k, const char* what)
{
    // Built once on the first call: 12 zones times 3 parts gives 36 strings. For example, zone 3
    // gives "zone3.code", "zone3.load" and "zone3.reach".
    static const std::array<std::array<std::string, 3>, kReachZones> names = [] {
        std::array<std::array<std::string, 3>, kReachZones> n;
        for (int z = 0; z < kReachZones; ++z)
            for (int p = 0; p < 3; ++p)
                n[std::size_t(z)][std::size_t(p)] = "zone" + std::to_string(z + 1) + "." + kZoneParts[p];
        return n;
    }();
    // k must be 1..12, which zoneField checks before calling. A part other than code, load or
    // reach throws.
    for (int p = 0; p < 3; ++p)
        if (std::string_view(what) == kZoneParts[p])
            return names[std::size_t(k - 1)][std::size_t(p)].c_str();
    throw std::invalid_argument("no such zone field");
}

BlockLayout makeLayout(const JibTail& t)
{
    using T = FieldType;
    std::vector<Field> f;
    for (int k = 1; k <= kReachZones; ++k) {
        // Zone k starts at 91 + entrySize*(k-1). In the six-byte tail, zone 3 sits at 103 with its
        // load at 105 and its reach at 107. In a five-byte tail it sits at 101, 103 and 104.
        const int at = kFirstZoneByte + t.entrySize * (k - 1);
        f.push_back(numberField(zoneFieldName(k, "code"), nullptr, at, T::U16));
        f.push_back(numberField(zoneFieldName(k, "load"), nullptr, at + t.loadOffset,
                                t.load == ZoneLoad::Tenths ? T::U16 : T::U8));
        f.push_back(numberField(zoneFieldName(k, "reach"), nullptr, at + t.reachOffset, T::U16));
    }
    if (t.reachLimits)
        for (int i = 0; i < 4; ++i)
            f.push_back(numberField(limitControl(kAllJibLimits[i]), limitControl(kAllJibLimits[i]),
                                    t.limitsOffset + 4 * i, T::F32));
    if (t.hoistLimits)
        for (int i = 4; i < 6; ++i)
            f.push_back(numberField(limitControl(kAllJibLimits[i]), limitControl(kAllJibLimits[i]),
                                    t.limitsOffset + 4 * i, T::F32));
    return BlockLayout(BlockKind::Mode, kBlockSize, std::move(f));
}

// Only the two hoist loads are stored times 100.
bool storedTimes100(JibLimit l) { return l == JibLimit::HoistLoad1 || l == JibLimit::HoistLoad2; }

} // namespace

const JibTail* jibTail(ReachZones zones)
{
    switch (zones) {
    case ReachZones::SixByte:
        return &kSixByte;
    case ReachZones::FiveByteWithLimits:
        return &kFiveByteWithLimits;
    case ReachZones::FiveByte:
        return &kFiveByte;
    case ReachZones::None:
        break;
    }
    // A build with no tail gets nullptr, which callers must test for.
    return nullptr;
}

const JibTail* jibTailOf(const Profile& profile) { return jibTail(profile.jib.zones); }

const BlockLayout& jibZonesLayout(ReachZones zones)
{
    // Built once; the returned reference stays valid for the program's life, which JibZonesView
    // relies on by keeping a pointer to it.
    static const BlockLayout six = makeLayout(kSixByte);
    static const BlockLayout fiveWithLimits = makeLayout(kFiveByteWithLimits);
    static const BlockLayout five = makeLayout(kFiveByte);
    switch (zones) {
    case ReachZones::SixByte:
        return six;
    case ReachZones::FiveByteWithLimits:
        return fiveWithLimits;
    case ReachZones::FiveByte:
        return five;
    case ReachZones::None:
        break;
    }
    throw std::invalid_argument("the build has no reach zones");
}

const BlockLayout& jibZonesLayout(const Profile& profile) { return jibZonesLayout(profile.jib.zones); }

const char* limitControl(JibLimit limit)
{
    switch (limit) {
    case JibLimit::Q1:
        return "Q1";
    case JibLimit::Q2:
        return "Q2";
    case JibLimit::QL1:
        return "QL1";
    case JibLimit::QL2:
        return "QL2";
    case JibLimit::HoistLoad1:
        return "ePVM1";
    case JibLimit::HoistLoad2:
        return "ePVM2";
    }
    // Reached only for a value outside the six enumerators.
    return "";
}

// tail_ is initialised before layout_, and jibZonesLayout throws for any build without zones, so a
// constructed view never holds a null tail_.
JibZonesView::JibZonesView(QByteArray& bytes, const Profile& profile)
    : BlockView(bytes), tail_(jibTailOf(profile)), layout_(&jibZonesLayout(profile))
{
}

// Returns false for all six limits in the five-byte tail without limits, and for ePVM1 and ePVM2
// in the five-byte tail with limits.
bool JibZonesView::hasLimit(JibLimit limit) const { return layout_->has(limitControl(limit)); }

const Field& JibZonesView::zoneField(int k, const char* what) const
{
    if (k < 1 || k > kReachZones)
        throw std::out_of_range("no such reach zone");
    return layout_->field(zoneFieldName(k, what));
}

ReachZone JibZonesView::zone(int k) const
{
    // Each part is read as a whole number of the field's type: code and reach are U16, and the
    // load is U16 or U8 depending on the tail.
    return {integer(zoneField(k, "code")), integer(zoneField(k, "load")), integer(zoneField(k, "reach"))};
}

SetResult JibZonesView::setZone(int k, const ReachZone& z)
{
    // Checked on a copy: a value that does not fit leaves the whole zone as it was.
    BlockEdit edit(bytes());
    // All three sets run even when an earlier one fails; the outcome comes from applyTo.
    edit.check(edit.view().setInteger(zoneField(k, "code"), z.code));
    edit.check(edit.view().setInteger(zoneField(k, "load"), z.load));
    edit.check(edit.view().setInteger(zoneField(k, "reach"), z.reach));
    return edit.applyTo(bytes());
}

// Unlike setZone, these change one field directly on the block, without a copy.
SetResult JibZonesView::setReach(int k, qint64 tenths) { return setInteger(zoneField(k, "reach"), tenths); }

SetResult JibZonesView::setCode(int k, qint64 code) { return setInteger(zoneField(k, "code"), code); }

const Field& JibZonesView::limitField(JibLimit which) const { return layout_->field(limitControl(which)); }

double JibZonesView::limit(JibLimit which) const
{
    const double stored = real(limitField(which));
    // For example, a stored ePVM1 of 250 reads as 2.5, while Q1 to QL2 come back exactly as
    // stored.
    return storedTimes100(which) ? stored / 100.0 : stored;
}

SetResult JibZonesView::setLimit(JibLimit which, double value)
{
    // The reverse scaling: setting ePVM2 to 2.5 stores 250.
    return setReal(limitField(which), storedTimes100(which) ? value * 100.0 : value);
}

} // namespace luva
