#pragma once
// The tail of a jib crane's ModeBlock: twelve reach zones from byte 91 and, in two of
// the builds, the reach and speed limits after them. Every byte the build's tail does
// not name keeps what the device sent.
//
//   luva-zudu-5:  zones of 6 bytes (code, load in 0.1 t, reach in 0.1 m), 91..162;
//                 Q1, Q2, QL1, QL2 at 163..178; ePVM1 x 100, ePVM2 x 100 at 179..186
//   luva-zudu-1b: zones of 5 bytes (code, load in percent, reach in 0.1 m), 91..150;
//                 Q1, Q2, QL1, QL2 at 151..166
//   luva-zudu-1a: zones of 5 bytes as luva-zudu-1b, no limits
#include <QByteArray>
#include <QString>

#include "blocks/blockview.h"
#include "profile/profile.h"

namespace luva {

inline constexpr int kReachZones = 12;
inline constexpr int kFirstZoneByte = 91;

enum class ZoneLoad { Tenths, Percent }; // 0.1 t in a U16, or percent of a capacity in a U8

// The limits' spin edits, in the order they sit in the block.
enum class JibLimit { Q1, Q2, QL1, QL2, HoistLoad1, HoistLoad2 };
inline constexpr JibLimit kAllJibLimits[] = {JibLimit::Q1,  JibLimit::Q2,         JibLimit::QL1,
                                             JibLimit::QL2, JibLimit::HoistLoad1, JibLimit::HoistLoad2};

struct JibTail {
    int entrySize;  // 6 or 5
    ZoneLoad load;
    int loadOffset; // within an entry
    int reachOffset;
    bool reachLimits; // Q1, Q2, QL1, QL2
    bool hoistLimits; // ePVM1, ePVM2
    int limitsOffset; // Q1's byte
};

// nullptr for a build without reach zones.
const JibTail* jibTail(ReachZones zones);
const JibTail* jibTailOf(const Profile& profile);
// The tail's fields: "zone<k>.code", "zone<k>.load", "zone<k>.reach" (k = 1..12) and the
// limits by their control names ("Q1", "Q2", "QL1", "QL2", "ePVM1", "ePVM2"). Throws
// std::invalid_argument for a build without zones.
const BlockLayout& jibZonesLayout(ReachZones zones);
const BlockLayout& jibZonesLayout(const Profile& profile);
// The control that shows a limit.
const char* limitControl(JibLimit limit);

// One zone as stored: whole numbers of the block's units.
struct ReachZone {
    qint64 code = 0;  // reach sensor code
    qint64 load = 0;  // 0.1 t or percent
    qint64 reach = 0; // 0.1 m
    friend bool operator==(const ReachZone&, const ReachZone&) = default;
};

// The zones and limits of a mode block. Zones count from 1.
class JibZonesView : public BlockView {
public:
    JibZonesView(QByteArray& bytes, const Profile& profile);

    const JibTail& tail() const { return *tail_; }
    const BlockLayout& layout() const { return *layout_; }
    bool hasLimit(JibLimit limit) const;

    ReachZone zone(int k) const;
    // Each value within its field (0..65535, a percent 0..255), or nothing is stored.
    SetResult setZone(int k, const ReachZone& zone);
    SetResult setReach(int k, qint64 tenths);
    SetResult setCode(int k, qint64 code);
    const Field& zoneField(int k, const char* what) const; // "code", "load", "reach"

    // In tonnes or metres; ePVM1 and ePVM2 are stored times 100 and given here divided.
    double limit(JibLimit which) const;
    SetResult setLimit(JibLimit which, double value);
    const Field& limitField(JibLimit which) const;

private:
    const JibTail* tail_;
    const BlockLayout* layout_;
};

} // namespace luva
