#pragma once
// The boom-angle sensor of the pipelayer: the code it is set to from the reach at
// which the boom stands. The code is 19084 plus the boom angle above the horizontal in
// tenths of a degree, rounded half up: 19084 horizontal, 19984 vertical, 20884 at the
// far side. Plain code: no widgets.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace luva {

class DeviceLink;

inline constexpr std::uint16_t kReachCodeHorizontal = 19084;
inline constexpr std::uint16_t kReachCodeHighest = 20884;
// The shortest boom a code can be computed for, in metres.
inline constexpr double kShortestBoom = 0.1;

enum class ReachRefusal {
    None,
    ShortBoom,  // boom length below 0,1 m, or not a number
    BadReach,   // the reach is no number
    OutOfRange, // the reach lies beyond what the boom can reach
};

struct ReachCode {
    std::optional<std::uint16_t> code;
    ReachRefusal refusal = ReachRefusal::None;
    bool ok() const { return code.has_value(); }
};

// The code for a boom of length boomLength pivoting axisOffset from the crane's axis,
// standing at the given reach (all in metres): trunc(acos((R - r0) / L) * 1800 / pi +
// 19084.5). A boom length that is not finite or below 0,1, a reach that is not a
// number and a reach whose |(R - r0) / L| exceeds 1 are refused.
ReachCode reachCode(double boomLength, double axisOffset, std::optional<double> reach);

// The reach as typed, in the current locale; nullopt when it is no number.
std::optional<double> reachFromText(const QString& text);

// What the technician is told for a refusal; empty for None.
QString reachRefusalMessage(ReachRefusal refusal);

// ReachCodeSet: 0B 05 02 00 00, the code low and high byte, CRC, 0D 0A; the three bytes
// of the answer are read and not examined, the input is not cleared. Throws LinkError.
QByteArray sendReachCode(DeviceLink& link, std::uint16_t code);

} // namespace luva
