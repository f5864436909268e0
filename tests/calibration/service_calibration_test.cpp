// A whole calibration against the simulated limiter: zero and full-scale captures, the
// recount written into the table, the relays, the leave; and the device's error.
#include <QSignalSpy>
#include <QTest>

#include "service_fixture.h"

namespace luva::test {
namespace {

// Per build: the mode the status reports and where the zero and full-scale codes of that mode's
// sensor 2 lie in block 0.
struct CalibrationCase {
    Build build;
    int modeByte;     // status byte 8
    int zeroAt;       // table byte of the zero code of (mode, sensor 2)
    int fullAt;       // and of its full-scale code
    bool clickDisables; // bPeres4et's click disables it
};

// Zero codes lie at 16 x mode byte + 2 x sensor index and full-scale codes 8 bytes further on:
// mode byte 2 gives 32 + 2 = 34 and 42; the Zudu4 tests below at mode byte 0 use 2 and 10.
const CalibrationCase kCalibrationCases[] = {
    {Build::Zudu4, 2, 34, 42, true},  // mode 3: bytes 32 + 2s and 40 + 2s
    {Build::Zudu2w, 1, 18, 26, true}, // mode 2 of two
    {Build::Zudu1b, 2, 34, 42, false},
};

// Calibration-window fixture that adds an entry bypassing the main window's button and a poll of
// the simulator's table.
class ServiceCalibration : public ServiceTest {
protected:
    // Sets the status the entry reads, runs the entry directly, asserts that it succeeded and
    // shows the window without a modal loop, so the test keeps control while the cycle runs.
    void enterAndShow(int modeByte, std::array<int, 4> adc, int errorWord = 0, int errorCode = 0)
    {
        sim->setStatus(statusRecord(modeByte, adc, errorWord, errorCode));
        window->enterServiceMode();
        ASSERT_FALSE(window->entryFailed());
        window->show();
    }
    // Polls until the 16-bit value at offset at in the simulator's block 0 equals code; it returns
    // false if waitUntil gives up.
    bool tableAt(int at, int code)
    {
        return waitUntil([&] { return u16At(sim->block(0), at) == code; });
    }
};

TEST_F(ServiceCalibration, ZeroFullScaleRecountAndLeave)
{
    for (const CalibrationCase& c : kCalibrationCases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        open(c.build);
        // The table is seeded with 5555 and 6666 so that the fields below prove they were read
        // from it; eDelta is their difference, 1111.
        QByteArray table = sim->block(0);
        putU16(table, c.zeroAt, 5555);
        putU16(table, c.fullAt, 6666);
        sim->setBlock(0, table);
        // Mode blocks are numbered from 1, so mode byte 2 fills block 3; only sensor 2 gets a
        // capacity of 10, which eNeed then shows.
        setModeBlock(c.modeByte + 1, {0.0f, 10.0f, 0.0f, 0.0f});
        enterAndShow(c.modeByte, {0, 1000, 0, 0});
        ASSERT_TRUE(waitUntil([&] { return edit("eNol")->text() == QStringLiteral("5555"); }));
        EXPECT_EQ(edit("eNominal")->text(), QStringLiteral("6666"));
        EXPECT_EQ(edit("eDelta")->text(), QStringLiteral("1111"));
        EXPECT_EQ(control<QLabel>("lRegim")->text(), QString::number(c.modeByte + 1));
        EXPECT_EQ(spin("eNeed")->value(), 10.0);

        // The device takes its current code as the sensor's zero, then its full scale.
        QTest::mouseClick(button("bNol"), Qt::LeftButton);
        // The zero capture stores the current code of sensor 2, 1000, at the zero offset.
        ASSERT_TRUE(tableAt(c.zeroAt, 1000));
        // Sensor 2's reading is raised to 21000 before the full-scale capture, so the two stored
        // codes differ.
        sim->setStatus(statusRecord(c.modeByte, {0, 21000, 0, 0}));
        QTest::mouseClick(button("bNominal"), Qt::LeftButton);
        ASSERT_TRUE(tableAt(c.fullAt, 21000));
        ASSERT_TRUE(waitUntil([&] { return edit("eNominal")->text() == QStringLiteral("21000"); }));
        EXPECT_EQ(edit("eNol")->text(), QStringLiteral("1000"));
        EXPECT_EQ(std::count(longWaits.begin(), longWaits.end(), 2000), 3); // entry, two captures

        // 8 t really on a 10 t sensor: 1000 + 20000 x 1.25.
        EXPECT_FALSE(button("bPeres4et")->isEnabled());
        // bPeres4et becomes enabled only once eFakt holds a value.
        spin("eFakt")->setValue(8.0);
        EXPECT_TRUE(button("bPeres4et")->isEnabled());
        sim->clearRecord();
        QTest::mouseClick(button("bPeres4et"), Qt::LeftButton);
        // Whether the click disables the button depends on the build, as the case table states.
        EXPECT_EQ(button("bPeres4et")->isEnabled(), !c.clickDisables);
        ASSERT_TRUE(tableAt(c.fullAt, 26000));
        // Besides the recomputed code, the three bytes at offset 72 change and the zero code stays
        // 1000.
        const QByteArray stored = sim->block(0);
        EXPECT_EQ(stored.mid(72, 3), QByteArray::fromHex("020000"));
        EXPECT_EQ(u16At(stored, c.zeroAt), 1000);
        // The table goes out as a packet whose header frame equals these bytes, and the whole
        // packet is 563 bytes long.
        bool headerSeen = false;
        for (const auto& r : sim->requests())
            if (r.bytes == QByteArray::fromHex("0B0200000131" "0279" "0D0A")) {
                headerSeen = true;
                EXPECT_EQ(r.packet.size(), 563);
            }
        EXPECT_TRUE(headerSeen);
        // The next tick reads the table back.
        ASSERT_TRUE(waitUntil([&] { return edit("eNominal")->text() == QStringLiteral("26000"); }));

        // Cleared so that the close is shown to send exactly one frame, the leave.
        sim->clearRecord();
        window->close();
        EXPECT_FALSE(sim->serviceMode());
        EXPECT_EQ(frames(), std::vector<QByteArray>{kServiceLeave});
    }
}

// Zero 1000 and full scale 30000 with 8 t real on 10 t: 1000 + 29000 x 1.25 = 37250, above 32767,
// so the recount is refused with a message naming 37250, no command 0x02 request goes out and
// offset 10 keeps 30000.
TEST_F(ServiceCalibration, RecountOutsideTheCodesIsRefusedAndNothingWritten)
{
    open(Build::Zudu4);
    QByteArray table = sim->block(0);
    putU16(table, 2, 1000);
    putU16(table, 10, 30000);
    sim->setBlock(0, table);
    setModeBlock(1, {0.0f, 10.0f, 0.0f, 0.0f});
    enterAndShow(0, {0, 1000, 0, 0});
    ASSERT_TRUE(waitUntil([&] { return edit("eNominal")->text() == QStringLiteral("30000"); }));
    spin("eFakt")->setValue(8.0);
    ui.expectMessage(); // 37250 does not fit a signed code
    QTest::mouseClick(button("bPeres4et"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ui.pending() == 0; }));
    window->close();
    EXPECT_EQ(sim->requestCount(0x02), 0);
    EXPECT_EQ(u16At(sim->block(0), 10), 30000);
    EXPECT_TRUE(ui.shown().back().text.contains(QStringLiteral("37250")))
        << ui.shown().back().text.toStdString();
}

// The device refuses the write; after the message the table stays at 21000, and a fresh read
// (command 0x01) brings the field back to 21000 rather than the recomputed 26000.
TEST_F(ServiceCalibration, RefusedRecountWriteSaysSoAndTheTableIsReadAgain)
{
    open(Build::Zudu4);
    QByteArray table = sim->block(0);
    putU16(table, 2, 1000);
    putU16(table, 10, 21000);
    sim->setBlock(0, table);
    setModeBlock(1, {0.0f, 10.0f, 0.0f, 0.0f});
    enterAndShow(0, {0, 1000, 0, 0});
    ASSERT_TRUE(waitUntil([&] { return edit("eNominal")->text() == QStringLiteral("21000"); }));
    sim->addFault(sim::Match{0x02}, sim::Fault{sim::FaultKind::RefuseAck});
    spin("eFakt")->setValue(8.0);
    ui.expectMessage();
    QTest::mouseClick(button("bPeres4et"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ui.pending() == 0; }));
    EXPECT_EQ(u16At(sim->block(0), 10), 21000);
    // The device's table is shown again, not the code it refused.
    const int reads = sim->requestCount(0x01);
    ASSERT_TRUE(waitUntil([&] { return sim->requestCount(0x01) > reads; }));
    ASSERT_TRUE(waitUntil([&] { return edit("eNominal")->text() == QStringLiteral("21000"); }));
    window->close();
}

TEST_F(ServiceCalibration, EmptyOrZeroRealLoadRequestsNoRecount)
{
    open(Build::Zudu4);
    setModeBlock(1, {0.0f, 10.0f, 0.0f, 0.0f});
    enterAndShow(0, {0, 1000, 0, 0});
    // Setting eFakt and then clearing it leaves bPeres4et enabled with an empty field, so the
    // empty-field refusal can be reached.
    spin("eFakt")->setValue(8.0); // enables the button
    spin("eFakt")->clear();
    ui.expectMessage(QStringLiteral("Значение в поле \"Реально нагружено\" отсутствует или равно нулю! "
                                    "Пересчёт не будет произведён."));
    QTest::mouseClick(button("bPeres4et"), Qt::LeftButton);
    EXPECT_EQ(ui.pending(), 0);
    // The refusal leaves requests().recount unset, so no recount reaches the cycle.
    EXPECT_FALSE(window->requests().recount);
}

TEST_F(ServiceCalibration, RelaysGoOutAtOnceAndShowInTheStatus)
{
    open(Build::Zudu4);
    setModeBlock(1, {5.0f, 0.0f, 0.0f, 0.0f});
    enterAndShow(0, {1000, 0, 0, 0});
    // Lets the cycle run for five requests first, so the relay frame can be told apart from the
    // tick traffic.
    ASSERT_TRUE(waitForRequests(5));
    sim->clearRecord();
    // Relays 1 and 3 set bits 0 and 2, giving the mask 1 + 4 = 0x05 that both the frame and
    // state().relays carry.
    QTest::mouseClick(relayBox(1), Qt::LeftButton);
    QTest::mouseClick(relayBox(3), Qt::LeftButton);
    ASSERT_GE(frames().size(), 2u);
    const auto relayFrame = QByteArray::fromHex("0B050000000005" "7A" "0D0A");
    EXPECT_TRUE(std::find(frames().begin(), frames().end(), relayFrame) != frames().end());
    EXPECT_EQ(window->state().relays, 0x05);
    // The device's outputs follow, and the cycle keeps sending them.
    ASSERT_TRUE(waitUntil([&] { return std::uint8_t(sim->lastStatusSent()[2]) == 0x05; }));
    window->close();
}

TEST_F(ServiceCalibration, DeviceErrorShownAndCapturesRefused)
{
    open(Build::Zudu4);
    setModeBlock(1, {5.0f, 0.0f, 0.0f, 0.0f});
    // Error word 1 with code 5 shows as E-5, and while the device reports it the zero and
    // full-scale presses set no request.
    enterAndShow(0, {1000, 0, 0, 0}, 1, 5);
    ASSERT_TRUE(waitUntil([&] { return control<QLabel>("Label1")->text() == QStringLiteral("E-5"); }));
    QTest::mouseClick(button("bNol"), Qt::LeftButton);
    QTest::mouseClick(button("bNominal"), Qt::LeftButton);
    EXPECT_FALSE(window->requests().zero);
    EXPECT_FALSE(window->requests().fullScale);
    sim->clearRecord();
    ASSERT_TRUE(waitForRequests(6));
    // Over six cycle requests, no 0x05 request carries a nonzero byte 5.
    for (const auto& r : sim->requests())
        if (r.command == 0x05)
            EXPECT_EQ(std::uint8_t(r.bytes[5]), 0) << "a capture went out";
    window->close();
}

TEST_F(ServiceCalibration, ChoiceAlternatesBetweenThePresentSensors)
{
    open(Build::Zudu4);
    setModeBlock(1, {0.0f, 5.0f, 0.0f, 7.5f});
    // Only sensors 2 and 4 have a capacity, so the choice starts at sensor 2 and each press
    // alternates between 2 and 4, skipping 1 and 3.
    enterAndShow(0, {100, 200, 300, 400});
    // The label reads mode number, two spaces, Д with the sensor number, a colon and that sensor's
    // code.
    ASSERT_TRUE(waitUntil([&] { return control<QLabel>("Label1")->text() == QStringLiteral("1  Д2:200"); }));
    const char* expected[] = {"1  Д4:400", "1  Д2:200", "1  Д4:400"};
    for (const char* text : expected) {
        QTest::mouseClick(button("bVibor"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return control<QLabel>("Label1")->text() == QString::fromUtf8(text); }))
            << text;
    }
    window->close();
}

// The sensor byte of every ServiceControl that keeps the device in service mode.
std::vector<int> controlledSensors(const sim::DeviceSimulator& sim)
{
    std::vector<int> sensors;
    for (const auto& r : sim.requests())
        if (r.bytes.size() >= 7 && std::uint8_t(r.bytes[1]) == 0x05 && r.bytes[2] == 0 && r.bytes[5] == 0)
            sensors.push_back(std::uint8_t(r.bytes[4]));
    return sensors;
}

TEST_F(ServiceCalibration, ChoiceGoesRoundFromSensor4To1InEveryBuild)
{
    const std::array<float, 4> all{5.0f, 5.0f, 5.0f, 5.0f};
    const std::array<float, 4> no4{5.0f, 5.0f, 5.0f, 0.0f};
    const struct {
        Build build;
        std::array<float, 4> capacities;
        std::vector<int> sensors; // sensor numbers sent, the entry's first, one more per press
    } cases[] = {
        {Build::Zudu4, all, {1, 2, 3, 4, 1, 2}},
        {Build::Zudu2w, all, {1, 2, 1, 2}}, // two sensors
        {Build::Zudu5, all, {1, 2, 3, 4, 1, 2}},
        {Build::Zudu1a, all, {1, 2, 3, 4, 1, 2}},
        {Build::Zudu1b, all, {1, 2, 3, 4, 1, 2}},
        // An absent sensor 4: the search skips it here, and stops at it in the jib builds.
        {Build::Zudu4, no4, {1, 2, 3, 1}},
        {Build::Zudu5, no4, {1, 2, 3, 4, 1}},
        {Build::Zudu1a, no4, {1, 2, 3, 4, 1}},
        {Build::Zudu1b, no4, {1, 2, 3, 4, 1}},
    };
    // Press i uses ways[(i - 1) % 3], so mouse, space and the accessibility press take turns.
    const Press ways[] = {Press::Mouse, Press::Space, Press::Accessibility};
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        open(c.build);
        setModeBlock(1, c.capacities);
        sim->clearRecord();
        enterAndShow(0, {100, 200, 300, 400});
        // Waits until at least two matching frames went out and the last one names the given
        // sensor, sent zero-based.
        auto lastSensorIs = [&](int sensor) {
            return waitUntil([&] {
                const std::vector<int> sent = controlledSensors(*sim);
                return sent.size() >= 2 && sent.back() == sensor - 1;
            });
        };
        ASSERT_TRUE(lastSensorIs(c.sensors[0]));
        for (std::size_t i = 1; i < c.sensors.size(); ++i) {
            const Press way = ways[(i - 1) % std::size(ways)];
            press(button("bVibor"), way);
            ASSERT_TRUE(lastSensorIs(c.sensors[i])) << "press " << i << " by " << pressName(way);
        }
        // Each press moved exactly one sensor on.
        std::vector<int> sent = controlledSensors(*sim);
        // The cycle repeats the current sensor on each tick; collapsing the runs leaves one entry
        // per step, so any skipped or extra step breaks the equality.
        sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
        std::vector<int> expected;
        for (int sensor : c.sensors)
            expected.push_back(sensor - 1);
        EXPECT_EQ(sent, expected);
        window->close();
    }
}

// The cycle is stopped so that the flags a press sets stay unconsumed and can be compared right
// after the press, for each way of pressing.
TEST_F(ServiceCalibration, SpaceAndTheAccessibilityPressRequestWhatTheMouseDoes)
{
    const QString noRealLoad = QStringLiteral(
        "Значение в поле \"Реально нагружено\" отсутствует или равно нулю! Пересчёт не будет произведён.");
    for (const Press way : {Press::Mouse, Press::Space, Press::Accessibility}) {
        SCOPED_TRACE(pressName(way));
        open(Build::Zudu4);
        setModeBlock(1, {5.0f, 0.0f, 0.0f, 0.0f});
        enterAndShow(0, {1000, 0, 0, 0});
        window->cycleTimer()->stop(); // the requests stay pending
        const struct {
            const char* name;
            CalibrationRequests requested;
        } buttons[] = {
            {"bVibor", {true, false, false, false}},
            {"bNol", {false, true, false, false}},
            {"bNominal", {false, false, true, false}},
        };
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.name);
            // Reset before each press so that only that press's flags are seen.
            window->requests() = {};
            press(button(b.name), way);
            const CalibrationRequests& r = window->requests();
            EXPECT_EQ(r.chooseSensor, b.requested.chooseSensor);
            EXPECT_EQ(r.zero, b.requested.zero);
            EXPECT_EQ(r.fullScale, b.requested.fullScale);
            EXPECT_FALSE(r.recount);
        }

        // The recount: refused once without a real load, then requested; its click disables it.
        window->requests() = {};
        spin("eFakt")->setValue(8.0);
        spin("eFakt")->clear();
        ASSERT_TRUE(button("bPeres4et")->isEnabled());
        // Counts the boxes shown so far, so that exactly one more, the refusal, is expected by the
        // end.
        const std::size_t boxes = ui.shown().size();
        ui.expectMessage(noRealLoad);
        press(button("bPeres4et"), way);
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_FALSE(window->requests().recount);
        // With 7 t the press sets recount and disables the button without showing a further box.
        spin("eFakt")->setValue(7.0);
        ASSERT_TRUE(button("bPeres4et")->isEnabled());
        press(button("bPeres4et"), way);
        EXPECT_TRUE(window->requests().recount);
        EXPECT_FALSE(button("bPeres4et")->isEnabled());
        EXPECT_EQ(ui.shown().size(), boxes + 1);
        window->requests() = {};
        window->close();
    }
}

TEST_F(ServiceCalibration, ModeNotConfiguredShowsE13AndTheCycleRuns)
{
    open(Build::Zudu4);
    // The false argument leaves mode 1 unconfigured; the entry still succeeds, shows E - 13 and
    // keeps the cycle running.
    setModeBlock(1, {5.0f, 0.0f, 0.0f, 0.0f}, false);
    sim->setStatus(statusRecord(0, {1000, 0, 0, 0}));
    window->enterServiceMode();
    EXPECT_FALSE(window->entryFailed());
    EXPECT_EQ(control<QLabel>("Label1")->text(), QStringLiteral("E - 13"));
    EXPECT_TRUE(window->cycleTimer()->isActive());
    window->close();
}

TEST_F(ServiceCalibration, ChangedModeRunsTheEntryAgain)
{
    open(Build::Zudu4);
    setModeBlock(1, {5.0f, 0.0f, 0.0f, 0.0f});
    setModeBlock(2, {0.0f, 6.0f, 0.0f, 0.0f});
    // Mode byte 0 shows mode 1 with sensor 1; switching the status to mode byte 1 makes the cycle
    // enter again, after which mode 2's sensor 2 shows.
    enterAndShow(0, {1000, 2000, 0, 0});
    ASSERT_TRUE(waitUntil([&] { return control<QLabel>("Label1")->text() == QStringLiteral("1  Д1:1000"); }));
    sim->setStatus(statusRecord(1, {1000, 2000, 0, 0}));
    ASSERT_TRUE(waitUntil([&] { return control<QLabel>("Label1")->text() == QStringLiteral("2  Д2:2000"); }));
    // activeMode is zero-based, while lRegim shows the mode number from 1.
    EXPECT_EQ(window->state().activeMode, 1);
    EXPECT_EQ(control<QLabel>("lRegim")->text(), QStringLiteral("2"));
    // The new entry must have requested this block frame, compared whole against the recorded
    // frames.
    const auto block2 = QByteArray::fromHex("0B010200000000" "75" "0D0A");
    const auto f = frames();
    EXPECT_TRUE(std::find(f.begin(), f.end(), block2) != f.end());
    window->close();
}

} // namespace
} // namespace luva::test
