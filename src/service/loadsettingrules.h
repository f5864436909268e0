#pragma once
// The load-setting window's plain rules: the winch list of a mode block, the text of
// its items and the recount of a full-scale code from the real load.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "profile/profile.h"

namespace luva {

// The bit of sensor s (from 1) in WinchEntry::sensors.
constexpr unsigned sensorBit(int sensor) { return 1u << (sensor - 1); }

// One item of the winch list.
struct WinchEntry {
    int number = 0;        // the winch number shown
    float nominal = 0.0f;  // tonnes
    unsigned sensors = 0;  // sensorBit() of each sensor
    bool operator==(const WinchEntry&) const = default;
};

// The winches of a mode block, in list order, by bits 5 and 6 of byte 51 and the
// channels in use (bytes 54..57). Sensors beyond the build's table (sensorCount) are
// left out of their winch.
std::vector<WinchEntry> winchList(const QByteArray& modeBlock, const Profile& profile);
// "Лебёдка 2 - 12,5т": the nominal load with at most one decimal in the user's locale.
QString winchItemText(const WinchEntry& winch);

// The recount's new difference of full-scale and zero code: floor(delta * nominal / real
// + 0.5) in extended precision, halves going up. nullopt when real is 0 or a value is
// not finite.
std::optional<long long> recountedDelta(long long delta, double nominal, double real);

} // namespace luva
