/*
 * Turns a boom length, pivot offset and reach into the boom-angle sensor's code, refusing inputs
 * that give no angle. It also names each refusal for the technician, reads a typed reach and sends
 * a code to the device as a service command.
 */
#include "pipelayer/reachcode.h"

#include <QLocale>

#include <cmath>
#include <numbers>

#include "link/exchanges.h"
#include "platform/numbers.h"

namespace luva {

namespace {
constexpr std::uint16_t kReachCodeSub = 2;
}

ReachCode reachCode(double boomLength, double axisOffset, std::optional<double> reach)
{
    ReachCode r;
    // a negative, NaN or tiny length would give a code for a boom that does not exist
    if (!std::isfinite(boomLength) || boomLength < kShortestBoom) {
        r.refusal = ReachRefusal::ShortBoom;
        return r;
    }
    if (!reach || std::isnan(*reach)) {
        r.refusal = ReachRefusal::BadReach;
        return r;
    }
    // This is the cosine of the boom's angle above the horizontal: the pivot-to-reach distance
    // divided by the boom length.
    const double c = (*reach - axisOffset) / boomLength;
    if (!(c >= -1.0 && c <= 1.0)) { // NaN fails both
        r.refusal = ReachRefusal::OutOfRange;
        return r;
    }
    // Example: a reach equal to the offset gives c = 0 and acos = pi/2, which is 900 tenths;
    // 19984.5 truncates to 19984. Adding 0.5 before trunc rounds half up because the sum is always
    // positive.
    const double code = std::trunc(std::acos(c) * 1800.0 * (1.0 / std::numbers::pi) + 19084.5);
    r.code = std::uint16_t(code);
    return r;
}

std::optional<double> reachFromText(const QString& text)
{
    return readDecimal(text, GroupsTyped::Accepted);
}

QString reachRefusalMessage(ReachRefusal refusal)
{
    switch (refusal) {
    case ReachRefusal::ShortBoom:
        return QStringLiteral("Длина стрелы задана менее 0,1 метра");
    case ReachRefusal::BadReach:
        return QStringLiteral("Вылет задан неверно");
    case ReachRefusal::OutOfRange:
        return QStringLiteral("Проверьте правильность введённых значений");
    case ReachRefusal::None:
        break;
    }
    return QString();
}

QByteArray sendReachCode(DeviceLink& link, std::uint16_t code)
{
    // The low byte goes first: code 19984 (0x4E10) is sent as 0x10 then 0x4E.
    return serviceCommand(link, kReachCodeSub, 0, std::uint8_t(code & 0xFF),
                          std::uint8_t(code >> 8), false);
}

} // namespace luva
