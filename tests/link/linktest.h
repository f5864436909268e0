#pragma once
// A link already connected to the simulated limiter, with a short wait: a missing reply
// ends after 200 ms. linkLost counts the link's socketClosed(). Tests about the real
// 1000-ms time-out use SimulatorTest and the link's defaults instead.
#include <QByteArray>

#include "link/crc8.h"
#include "link/exchanges.h"
#include "fixtures.h"
#include "link/frame.h"

namespace luva::test {

class LinkTest : public SimulatorTest {
protected:
    static constexpr int kFastTimeoutMs = 200;

    void SetUp() override
    {
        SimulatorTest::SetUp();
        link.setReadTimeout(kFastTimeoutMs);
        connectLink();
        QObject::connect(&link, &DeviceLink::socketClosed, [this] { ++linkLost; });
    }

    int linkLost = 0;
};

inline QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// A 32-byte TechnicianName: the text, zero-padded.
inline QByteArray technicianName(const QByteArray& text)
{
    QByteArray name = text.left(kNameSize);
    name.append(QByteArray(kNameSize - name.size(), '\0'));
    return name;
}

// 528 bytes unlike anything the simulator holds.
inline QByteArray patternBlock(int seed)
{
    QByteArray b(kBlockSize, '\0');
    for (int i = 0; i < kBlockSize; ++i)
        b[i] = char((i * 7 + seed * 31 + 3) & 0xFF);
    return b;
}

} // namespace luva::test
