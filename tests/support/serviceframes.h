#pragma once
// The literal request frames of the service cycle, as the calibration tests expect them
// on the wire.
#include <QByteArray>

#include "bytes.h"

namespace luva::test {

inline const QByteArray kStatusRequest = QByteArray::fromHex("0B0300000000004C0D0A");
inline const QByteArray kModeRead = QByteArray::fromHex("0B010100000000310D0A");
inline const QByteArray kTableRead = QByteArray::fromHex("0B010000000000E20D0A");
inline const QByteArray kLeave = QByteArray::fromHex("0B0501000000005C0D0A");

inline QByteArray serviceControl(int sensor, int action, int relays)
{
    return referenceFrame({0x0B, 0x05, 0x00, 0x00, sensor, action, relays});
}

} // namespace luva::test
