// The pipelayer's calibration steps on the service cycle, without a window: displays
// that record what the steps show and a timer of their own, against the simulated
// limiter: the entry and a tick with their frames, the sensor walk and its panels, the
// sensitivity written into block 1, the reach code, and the leave after a failure.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "blocks/blockstore.h"
#include "bytes.h"
#include "serviceframes.h"
#include "fixtures.h"
#include "link/frame.h"
#include "pipelayer/pipelayercycle.h"
#include "platform/wait.h"
#include "poll/statuspoller.h"

namespace luva::test {
namespace {

// Copies the float's four bytes in host byte order, so that block images can be patched at an
// offset and later compared byte for byte.
QByteArray floatBytes(float v)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}

// The 32-byte record: outputs (byte 1), error word (4-5), ADC codes (7 + 2s), error
// code (19); the simulator makes its CRC.
QByteArray pipelayerStatus(std::array<int, 4> adc, int outputs, int errorWord = 0, int errorCode = 0)
{
    // The record starts all zero, so every field not passed in reads as 0; byte 0 and the CRC area
    // are left for the simulator to fill.
    QByteArray r(32, '\0');
    r[1] = char(outputs);
    // Each 16-bit field is stored low byte first. For example, error word 0x0100 gives byte 4 =
    // 0x00 and byte 5 = 0x01.
    r[4] = char(errorWord & 0xFF);
    r[5] = char(errorWord >> 8);
    // Sensor s takes bytes 7+2s and 8+2s. For example, 12345 = 0x3039 for sensor 0 gives byte 7 =
    // 0x39 and byte 8 = 0x30, and sensor 3 lands on bytes 13–14.
    for (int s = 0; s < 4; ++s) {
        r[7 + 2 * s] = char(adc[std::size_t(s)] & 0xFF);
        r[8 + 2 * s] = char(adc[std::size_t(s)] >> 8);
    }
    r[19] = char(errorCode);
    return r;
}

// What the cycle's display was shown, and the timer that drives the cycle.
class RecordingDisplay : public CalibrationDisplay {
public:
    // The display owns the timer state. Tests read timerOn to see whether a step left the cycle
    // running or stopped it.
    void startTimer() override { timerOn = true; }
    void stopTimer() override { timerOn = false; }
    bool timerActive() const override { return timerOn; }
    // Reports the window as always showing.
    bool showing() const override { return true; }
    void setCaption(const QString& text) override { caption = text; }
    void showLive(const QString& text) override { live = text; }
    // Only records that a call happened; the pipelayer tests expect it never to be made.
    void showCodes(const ShownCodes&) override { crane = true; }
    void tickRelays(std::uint8_t bits) override { relays = bits; }
    void showMessage(const QString& text) override { messages.push_back(text); }
    // neededLoad is always empty. actualLoad returns fact, which the recount tests set to supply
    // the "really loaded" value.
    std::optional<double> neededLoad() const override { return std::nullopt; }
    std::optional<double> actualLoad() const override { return fact; }
    void closeWindow() override { closed = true; }

    bool timerOn = false;
    // Starts non-empty so that an empty caption set by a successful entry can be told apart from a
    // caption never set.
    QString caption = QStringLiteral("untouched");
    QString live;
    bool crane = false; // the crane's codes, never shown here
    // -1 until tickRelays is first called; real relay bits are 0–255.
    int relays = -1;
    std::vector<QString> messages;
    std::optional<double> fact;
    bool closed = false;
};

class RecordingPipelayerDisplay : public PipelayerCalibrationDisplay {
public:
    void showPanels(const PipelayerPanels& p) override { panels = p; }
    void showSensitivity(std::optional<double> v) override
    {
        // order logs the sequence of the two value calls. The entry test expects sensitivity to be
        // shown before capacity.
        order.push_back("eFakt");
        sensitivity = v;
    }
    void showCapacity(std::optional<double> v) override
    {
        order.push_back("eNeed");
        capacity = v;
    }
    void showTableCodes(int z, int f) override
    {
        zero = z;
        fullScale = f;
    }
    std::optional<QString> reachText() const override { return reach; }
    void showReachCode(int c) override { code = c; }
    void reachCodeSent() override { sent = true; }
    void showError(const QString& text) override { errors.push_back(text); }

    std::optional<PipelayerPanels> panels;
    std::vector<const char*> order;
    // Both start at -1.0, so "shown as empty" (nullopt) differs from "never shown".
    std::optional<double> sensitivity = -1.0, capacity = -1.0;
    int zero = -1, fullScale = -1;
    // The reach field's text as the user typed it; nullopt stands for a field that gives no text
    // at all.
    std::optional<QString> reach = QStringLiteral("2,0");
    int code = -1;
    bool sent = false;
    std::vector<QString> errors;
};

class PipelayerCycleTest : public SimulatorTest {
protected:
    void SetUp() override
    {
        SimulatorTest::SetUp();
        // A 32-byte status record and pipelayer mode content, matching the record that
        // pipelayerStatus builds.
        restartSimulator({.statusSize = 32, .modes = sim::ModeContent::Pipelayer});
        // block 1: capacity 40 t, boom 20 m on an axis 1 m off, sensitivity 2,5
        QByteArray b = sim->block(1);
        // Floats go at offsets 2, 87, 91 and 257. Later tests rewrite offsets 2 and 257 and
        // compare the rest of the block unchanged.
        b.replace(2, 4, floatBytes(40.0f));
        b.replace(87, 4, floatBytes(20.0f));
        b.replace(91, 4, floatBytes(1.0f));
        b.replace(257, 4, floatBytes(2.5f));
        sim->setBlock(1, b);
        // sensor 1: codes 1000 and 21000
        QByteArray table = sim->block(0);
        // Bytes 0–1 and 8–9 are read low byte first: 0x03E8 = 1000 and 0x5208 = 21000, which the
        // first tick must show as the zero and full-scale codes.
        table[0] = char(0xE8);
        table[1] = char(0x03);
        table[8] = char(0x08);
        table[9] = char(0x52);
        sim->setBlock(0, table);
        // Output byte 0x05 is what the entry reads back as its relay state; sensor 1 reads 12345
        // in the live text.
        sim->setStatus(pipelayerStatus({12345, 0, 15000, 19500}, 0x05));

        // Bounds how long a NoReply fault holds each failing exchange.
        link.setReadTimeout(200);
        connectLink();
        // Built in dependency order: the cycle takes references to the store, the poller, both
        // displays and the steps, so it comes last.
        store = std::make_unique<BlockStore>(link, profile, BlockStoreHooks{});
        poller = std::make_unique<StatusPoller>(profile, link);
        steps = std::make_unique<PipelayerCycleSteps>(shown);
        cycle = std::make_unique<CalibrationCycle>(profile, link, *store, *poller, display, *steps);
        // Every long wait's length goes into longWaits, where tests check which waits a step took.
        setLongWaiter([this](int ms) { longWaits.push_back(ms); });
    }
    void TearDown() override
    {
        // The waiter captures this, so it is cleared before the fixture goes away.
        setLongWaiter({});
        // Torn down in reverse: the cycle, which refers to the poller and store, is reset first,
        // and the link is closed only after its users are gone.
        cycle.reset();
        poller.reset();
        store.reset();
        link.disconnect();
        SimulatorTest::TearDown();
    }

    // After a checked successful entry, clears the simulator's request record and the recorded
    // waits, so the next step's frames and waits are seen on their own.
    void enterClean()
    {
        cycle->enter();
        ASSERT_FALSE(cycle->state().entryFailed);
        ASSERT_TRUE(display.timerOn);
        sim->clearRecord();
        longWaits.clear();
    }
    void tick()
    {
        // Ticks only while the display's timer runs, as a real timer would.
        ASSERT_TRUE(display.timerOn);
        cycle->tick();
    }
    std::vector<QByteArray> frames() const
    {
        // Raw bytes of each request the simulator recorded since the last clearRecord, in arrival
        // order.
        std::vector<QByteArray> out;
        for (const auto& r : sim->requests())
            out.push_back(r.bytes);
        return out;
    }

    const Profile& profile = profileFor(Build::Norda);
    std::unique_ptr<BlockStore> store;
    std::unique_ptr<StatusPoller> poller;
    RecordingDisplay display;
    RecordingPipelayerDisplay shown;
    std::unique_ptr<PipelayerCycleSteps> steps;
    std::unique_ptr<CalibrationCycle> cycle;
    std::vector<int> longWaits;
};

TEST_F(PipelayerCycleTest, EntryAndTickFramesAndWhatTheyShow)
{
    cycle->enter();
    // Entry sends a service control with zero relays, then a status request and a mode read, with
    // one entry-length wait.
    EXPECT_EQ(frames(), (std::vector<QByteArray>{serviceControl(0, 0, 0), kStatusRequest, kModeRead}));
    EXPECT_EQ(longWaits, std::vector<int>{kPipelayerEntryWaitMs});
    EXPECT_FALSE(cycle->state().entryFailed);
    EXPECT_TRUE(sim->serviceMode());
    EXPECT_TRUE(display.timerOn);
    EXPECT_EQ(display.caption, QString());
    EXPECT_EQ(shown.order, (std::vector<const char*>{"eFakt", "eNeed"}));
    EXPECT_EQ(shown.sensitivity, 2.5);
    EXPECT_EQ(shown.capacity, 40.0);
    // The relay byte comes from byte 1 of the status just sent (0x05 here); the display, the
    // current state and the state saved at entry all hold it.
    const int relays = std::uint8_t(sim->lastStatusSent()[1]);
    EXPECT_EQ(display.relays, relays);
    EXPECT_EQ(cycle->state().relays, relays);
    EXPECT_EQ(cycle->state().enterRelays, relays);
    EXPECT_EQ(cycle->state().sensorPresent, kPipelayerSensors);
    EXPECT_EQ(cycle->state().sensorIdx, 0);

    sim->clearRecord();
    longWaits.clear();
    tick();
    // The first tick reads the sensor table before the control frame with the current relays and
    // the status request; the relays are echoed from entry.
    EXPECT_EQ(frames(), (std::vector<QByteArray>{kTableRead, serviceControl(0, 0, relays), kStatusRequest}));
    EXPECT_TRUE(longWaits.empty());
    EXPECT_EQ(shown.panels, pipelayerPanels(0));
    EXPECT_EQ(shown.zero, 1000);
    EXPECT_EQ(shown.fullScale, 21000);
    EXPECT_FALSE(display.crane);
    EXPECT_EQ(display.live, "1  Д1:12345");
    EXPECT_TRUE(display.timerOn);

    // the table is read again only when asked; an error word shows its code
    sim->setStatus(pipelayerStatus({12345, 0, 15000, 19500}, 0x05, 0x0100, 7));
    sim->clearRecord();
    tick();
    // No kTableRead: the table was loaded on the first tick and nothing asked for it again.
    EXPECT_EQ(frames(), (std::vector<QByteArray>{serviceControl(0, 0, relays), kStatusRequest}));
    EXPECT_EQ(display.live, "E-7  Д1:12345");
    EXPECT_EQ(steps->statusErrorWord(cycle->replyArea()), 0x0100);
    // With this error word set, captures are refused.
    EXPECT_TRUE(cycle->capturesRefused());
}

TEST_F(PipelayerCycleTest, ErasedOrUnfitFloatsShowEmpty)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float sensitivity, capacity;
        std::optional<double> shownSensitivity, shownCapacity;
    };
    // Sensitivity shows from 0 up to 999999, and 1e7 or -0,5 go empty. Capacity 10000 goes empty
    // while 0 shows.
    const Case cases[] = {
        {nan, inf, std::nullopt, std::nullopt},
        {-0.5f, -inf, std::nullopt, std::nullopt},
        {1e7f, 10000.0f, std::nullopt, std::nullopt},
        {999999.0f, 0.0f, 999999.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensitivity);
        QByteArray b = sim->block(1);
        b.replace(2, 4, floatBytes(c.capacity));
        b.replace(257, 4, floatBytes(c.sensitivity));
        sim->setBlock(1, b);
        // Each case enters again, so the shown values come from the block 1 just written.
        cycle->enter();
        ASSERT_FALSE(cycle->state().entryFailed);
        EXPECT_EQ(shown.sensitivity, c.shownSensitivity);
        EXPECT_EQ(shown.capacity, c.shownCapacity);
    }
}

TEST_F(PipelayerCycleTest, SensorWalkShowsItsPanelsAndDropsCapturesItHasNone)
{
    enterClean();
    const int relays = cycle->state().relays;
    struct Step {
        int sensor;
        PipelayerPanels panels;
    };
    // sensor 2 is skipped; from sensor 4 the walk goes round
    const Step walk[] = {{2, {false, false, true, false}}, {3, {false, true, false, false}},
                         {0, {true, false, true, false}}};
    // The first tick reads the table, so the walk's frames below hold no table read.
    tick();
    for (const Step& s : walk) {
        SCOPED_TRACE(s.sensor);
        // Each step asks for the next sensor and for a zero capture at once. The zero request is
        // cleared whether or not the new sensor's panels allow it.
        cycle->requests().chooseSensor = true;
        cycle->requests().zero = true;
        sim->clearRecord();
        longWaits.clear();
        tick();
        EXPECT_EQ(cycle->state().sensorIdx, s.sensor);
        EXPECT_EQ(shown.panels, s.panels);
        EXPECT_FALSE(cycle->requests().zero);
        // Only a sensor whose panels allow a zero capture (index 0 here) sends the control frame
        // with capture flag 1, alone. That step takes the capture wait and marks the table for
        // reloading; others send flag 0 and a status request.
        if (s.panels.zeroCapture) {
            EXPECT_EQ(frames(), std::vector<QByteArray>{serviceControl(s.sensor, 1, relays)});
            EXPECT_EQ(longWaits, std::vector<int>{kCaptureWaitMs});
            EXPECT_TRUE(cycle->state().reloadTable);
        } else {
            EXPECT_EQ(frames(), (std::vector<QByteArray>{serviceControl(s.sensor, 0, relays), kStatusRequest}));
            EXPECT_TRUE(longWaits.empty());
        }
        tick(); // the table read again after a capture
    }
}

TEST_F(PipelayerCycleTest, SensitivityWrittenIntoBlock1ThenTheEntryAgain)
{
    enterClean();
    tick();
    const QByteArray before = sim->block(1);

    // no value, or 0: refused, nothing written
    for (std::optional<double> fact : {std::optional<double>(), std::optional<double>(0.0)}) {
        display.fact = fact;
        display.messages.clear();
        cycle->requests().recount = true;
        sim->clearRecord();
        tick();
        EXPECT_EQ(display.messages,
                  std::vector<QString>{QStringLiteral("Значение в поле \"Реально нагружено\" отсутствует или равно "
                                                      "нулю! Пересчёт не будет произведён.")});
        EXPECT_EQ(frames().size(), 2u); // the cycle's own two
        EXPECT_EQ(sim->block(1), before);
    }

    display.fact = 3.25;
    display.messages.clear();
    cycle->requests().recount = true;
    sim->clearRecord();
    longWaits.clear();
    tick();
    EXPECT_TRUE(display.messages.empty());
    const std::vector<QByteArray> f = frames();
    ASSERT_GE(f.size(), 4u);
    // Byte 1 of the first frame is the command and byte 2 is the block number. The write goes to
    // block 1 before the three entry frames.
    EXPECT_EQ(f[0][1], char(CMD_WRITE_BLOCK));
    EXPECT_EQ(f[0][2], char(1));
    // then the entry again
    EXPECT_EQ(f[f.size() - 3], serviceControl(0, 0, cycle->state().relays));
    EXPECT_EQ(f[f.size() - 2], kStatusRequest);
    EXPECT_EQ(f[f.size() - 1], kModeRead);
    EXPECT_EQ(longWaits, std::vector<int>{kPipelayerEntryWaitMs});
    // only the sensitivity's bytes changed
    QByteArray expected = before;
    // The written value is the given 3.25 itself, at offset 257; every other byte of block 1 is
    // kept.
    expected.replace(257, 4, floatBytes(3.25f));
    EXPECT_EQ(sim->block(1), expected);
    EXPECT_EQ(shown.sensitivity, 3.25);
    EXPECT_TRUE(display.timerOn);
}

TEST_F(PipelayerCycleTest, ReachCodeSentAndItsRefusals)
{
    enterClean();
    shown.reach = QStringLiteral("11,0");
    // "11,0" with boom 20 and axis offset 1 from block 1 yields code 19684. One frame and one
    // reach-code wait follow, and the table is marked for reloading.
    steps->setReachCode(*cycle);
    EXPECT_EQ(frames(), std::vector<QByteArray>{QByteArray::fromHex("0B05020000E44CAD0D0A")});
    EXPECT_EQ(sim->reachCode(), 19684);
    EXPECT_EQ(shown.code, 19684);
    EXPECT_EQ(longWaits, std::vector<int>{kReachCodeWaitMs});
    EXPECT_TRUE(shown.sent);
    EXPECT_TRUE(cycle->state().reloadTable);
    EXPECT_TRUE(display.timerOn);
    EXPECT_TRUE(display.messages.empty());

    struct Refusal {
        std::optional<QString> reach;
        const char* message;
    };
    // "21,1" is refused as a wrong value; an empty or absent field is refused as a wrong reach.
    // None sends a frame, and the timer keeps running.
    const Refusal refusals[] = {
        {QStringLiteral("21,1"), "Проверьте правильность введённых значений"},
        {QString(), "Вылет задан неверно"},
        {std::nullopt, "Вылет задан неверно"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        shown.reach = r.reach;
        shown.sent = false;
        display.messages.clear();
        sim->clearRecord();
        steps->setReachCode(*cycle);
        EXPECT_TRUE(frames().empty());
        EXPECT_EQ(display.messages, std::vector<QString>{QString::fromUtf8(r.message)});
        EXPECT_FALSE(shown.sent);
        EXPECT_TRUE(display.timerOn);
    }

    // a failed exchange: the error box, the cycle goes on
    shown.reach = QStringLiteral("11,0");
    // Only the service frame with byte 2 is made to fail. The failure goes to the error box rather
    // than to a message, and the code is not marked sent.
    sim->addFault({CMD_SERVICE, 2, -1}, {sim::FaultKind::NoReply});
    steps->setReachCode(*cycle);
    EXPECT_EQ(shown.errors.size(), 1u);
    EXPECT_FALSE(shown.sent);
    EXPECT_TRUE(display.timerOn);
}

TEST_F(PipelayerCycleTest, FailuresOfTheEntry)
{
    // a spoilt block 1: the caption with its blank, no cycle, and no reach code from it
    sim->addFault({CMD_READ_BLOCK, 1, -1}, {sim::FaultKind::WrongCrc});
    cycle->enter();
    EXPECT_EQ(display.caption, "Ошибка CRC! ");
    EXPECT_FALSE(display.timerOn);
    EXPECT_FALSE(cycle->state().entryFailed);
    sim->clearRecord();
    // Without a cleanly read boom length and axis offset, the reach code is refused before any
    // frame is sent.
    steps->setReachCode(*cycle);
    EXPECT_TRUE(frames().empty());
    EXPECT_EQ(display.messages,
              std::vector<QString>{
                  QStringLiteral("Длина стрелы и смещение оси не прочитаны из прибора без ошибок. Код не отправлен.")});

    // a silent device: failed, the message, the leave
    const int relays = std::uint8_t(sim->lastStatusSent()[1]);
    sim->addFault({CMD_READ_STATUS, -1, -1}, {sim::FaultKind::NoReply});
    display.messages.clear();
    sim->clearRecord();
    cycle->enter();
    EXPECT_TRUE(cycle->state().entryFailed);
    EXPECT_EQ(display.messages, std::vector<QString>{CalibrationCycle::entryFailedText()});
    EXPECT_TRUE(display.closed);
    // Waits up to 2000 ms for the third request, the leave, before comparing frames.
    ASSERT_TRUE(sim->waitForRequests(3, 2000));
    EXPECT_EQ(frames(), (std::vector<QByteArray>{serviceControl(0, 0, relays), kStatusRequest, kLeave}));
    EXPECT_FALSE(sim->serviceMode());
}

TEST(PipelayerCalibrationRules, PanelsAndLiveText)
{
    EXPECT_EQ(pipelayerPanels(0), (PipelayerPanels{true, false, true, false}));
    EXPECT_EQ(pipelayerPanels(2), (PipelayerPanels{false, false, true, false}));
    EXPECT_EQ(pipelayerPanels(3), (PipelayerPanels{false, true, false, false}));
    // The sensor label is index + 1: index 3 shows "Д4". A non-zero error word puts "E-" and the
    // error code first.
    EXPECT_EQ(pipelayerLiveText(0, 9, 0, 12345), "1  Д1:12345");
    EXPECT_EQ(pipelayerLiveText(0x0100, 7, 3, 65535), "E-7  Д4:65535");
    EXPECT_EQ(pipelayerLiveText(1, 255, 2, 0), "E-255  Д3:0");

    struct FloatCase {
        float value;
        bool shown;
    };
    // Both range ends, 0 and 999999, show; values outside them, NaN and negative infinity go
    // empty.
    for (const FloatCase c : {FloatCase{2.5f, true}, FloatCase{0.0f, true}, FloatCase{999999.0f, true},
                              FloatCase{1e7f, false}, FloatCase{-0.5f, false},
                              FloatCase{std::numeric_limits<float>::quiet_NaN(), false},
                              FloatCase{-std::numeric_limits<float>::infinity(), false}})
        EXPECT_EQ(shownFloat(c.value, 0.0, 999999.0).shown, c.shown) << c.value;
}

} // namespace
} // namespace luva::test
