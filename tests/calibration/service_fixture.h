#pragma once
// The calibration window of one build on a session connected to the simulated
// limiter on 127.0.0.1: the status record and mode blocks set per test, the cycle on a
// short interval and the long waits recorded instead of waited.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bytes.h"
#include "controls.h"
#include "service/calibrationwindow.h"
#include "fixtures.h"
#include "profile/profile.h"
#include "scriptedui.h"
#include "shell/session.h"
#include "platform/wait.h"

namespace luva::test {

// The 64-byte status record: relay bits (byte 2), error word (6-7), mode (8), the four
// ADC codes (9 + 2s), error code (29); the simulator makes its CRC.
inline QByteArray statusRecord(int mode, std::array<int, 4> adc, int errorWord = 0, int errorCode = 0,
                               int relays = 0)
{
    QByteArray r(64, '\0');
    r[2] = char(relays);
    r[6] = char(errorWord & 0xFF);
    r[7] = char(errorWord >> 8);
    r[8] = char(mode);
    for (int s = 0; s < 4; ++s) {
        r[9 + 2 * s] = char(adc[std::size_t(s)] & 0xFF);
        r[10 + 2 * s] = char((adc[std::size_t(s)] >> 8) & 0xFF);
    }
    r[29] = char(errorCode);
    return r;
}

inline void putFloat(QByteArray& b, int at, float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((u >> (8 * i)) & 0xFF);
}

inline int u16At(const QByteArray& b, int at)
{
    return std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8);
}

inline void putU16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

// Mode block 1 configured with channel 1 of 5 t, and a status record of zeros (mode 0).
inline void deviceInMode1(sim::DeviceSimulator& sim)
{
    QByteArray block = sim.block(1);
    putFloat(block, 6, 5.0f);
    block[51] = char(std::uint8_t(block[51]) | 0x80);
    sim.setBlock(1, block);
    sim.setStatus(QByteArray(64, '\0'));
}

inline const QByteArray kServiceLeave = QByteArray::fromHex("0B0501000000005C0D0A");
inline const QByteArray kStatusZero = QByteArray::fromHex("0B0300000000004C0D0A");
inline const QByteArray kTableRead = QByteArray::fromHex("0B010000000000E20D0A");

class ServiceTest : public SimulatorTest {
protected:
    void TearDown() override
    {
        setLongWaiter({});
        window.reset();
        if (session)
            session->link.disconnect();
        session.reset();
        SimulatorTest::TearDown();
    }

    void open(Build build)
    {
        window.reset();
        session = std::make_unique<Session>(profileFor(build), dir.path());
        session->link.setReadTimeout(200);
        session->link.connectTo(kLoopback, sim->port());
        ASSERT_TRUE(session->link.isOpen());
        window = std::make_unique<CalibrationWindow>(*session);
        window->cycleTimer()->setInterval(20);
        longWaits.clear();
        setLongWaiter([this](int ms) {
            longWaits.push_back(ms);
            if (onLongWait)
                onLongWait(ms);
            delay(1);
        });
    }

    // Mode block `mode` (1..4): the channel capacities and the configured bit.
    void setModeBlock(int mode, std::array<float, 4> capacities, bool configured = true)
    {
        QByteArray b = sim->block(mode);
        for (int s = 0; s < 4; ++s)
            putFloat(b, 6 + 4 * s, capacities[std::size_t(s)]);
        b[51] = char(configured ? (std::uint8_t(b[51]) | 0x80) : (std::uint8_t(b[51]) & 0x7F));
        sim->setBlock(mode, b);
    }

    // The 10 request bytes of every request since the record was cleared.
    std::vector<QByteArray> frames() const
    {
        std::vector<QByteArray> out;
        for (const auto& r : sim->requests())
            out.push_back(r.bytes);
        return out;
    }

    // Runs the cycle until `count` ticks' worth of requests have come in.
    bool waitForRequests(int count, int timeoutMs = 3000)
    {
        return waitUntil([&] { return int(sim->requests().size()) >= count; }, timeoutMs);
    }

    // The window's controls by their object names; nullptr when absent.
    template <class T = QWidget> T* control(const QString& name) const
    {
        const QList<T*> own = ownChildren<T>(*window, name);
        return own.isEmpty() ? nullptr : own.front();
    }
    template <class T = QWidget> T* control(const char* name) const { return control<T>(QString::fromLatin1(name)); }
    QDoubleSpinBox* spin(const char* name) const { return control<QDoubleSpinBox>(name); }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
    QToolButton* button(const char* name) const { return control<QToolButton>(name); }
    QCheckBox* relayBox(int k) const
    {
        return control<QCheckBox>(QStringLiteral("sCheckBox%1").arg(k));
    }

    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    std::unique_ptr<CalibrationWindow> window;
    std::vector<int> longWaits;
    std::function<void(int)> onLongWait;
    ScriptedUi ui;
};

// The ways a technician presses a speed button.
enum class Press { Mouse, Space, Accessibility };

inline const char* pressName(Press way)
{
    switch (way) {
    case Press::Mouse:
        return "mouse click";
    case Press::Space:
        return "Space";
    case Press::Accessibility:
        return "accessibility press";
    }
    return "";
}

// Presses the button and returns once its click has come.
inline void press(QAbstractButton* button, Press way)
{
    ASSERT_NE(button, nullptr);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    switch (way) {
    case Press::Mouse:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case Press::Space:
        QTest::keyClick(button, Qt::Key_Space);
        break;
    case Press::Accessibility: {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(item && item->actionInterface());
        ASSERT_TRUE(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        break;
    }
    }
    if (clicks.isEmpty())
        clicks.wait(1000);
    EXPECT_EQ(clicks.size(), 1) << pressName(way);
}

// A request frame from its first seven bytes.
inline QByteArray frame(std::initializer_list<int> seven)
{
    return referenceFrame(seven);
}

} // namespace luva::test
