// The calibration cycle as a state object, without its window: a display that records
// what the cycle shows and a timer of its own, against the simulated limiter.
#include "service_fixture.h"

#include "blocks/blockstore.h"
#include "service/servicecycle.h"

namespace luva::test {
namespace {

// What the cycle showed, and the timer that drives it.
class RecordingDisplay : public CalibrationDisplay {
public:
    // The 20 ms interval keeps the waits below short; the timer runs only after the cycle calls
    // startTimer.
    RecordingDisplay() { timer.setInterval(20); }

    void startTimer() override { timer.start(); }
    void stopTimer() override { timer.stop(); }
    bool timerActive() const override { return timer.isActive(); }
    bool showing() const override { return shown; }
    void setCaption(const QString& text) override { caption = text; }
    void showLive(const QString& text) override { live = text; }
    void showCodes(const ShownCodes& c) override { codes = c; }
    void tickRelays(std::uint8_t bits) override { relays = bits; }
    void showMessage(const QString& text) override { messages.push_back(text); }
    std::optional<double> neededLoad() const override { return need; }
    std::optional<double> actualLoad() const override { return fact; }
    void closeWindow() override { closed = true; }

    QTimer timer;
    // Starts true, so the cycle treats the display as on screen from the first tick.
    bool shown = true;
    QString caption;
    QString live;
    ShownCodes codes;
    // -1 marks that tickRelays was never called, because any bits it receives lie in 0..255.
    int relays = -1;
    std::vector<QString> messages;
    // Both stay empty until a test sets them; the recount test supplies them as the needed and the
    // actual load.
    std::optional<double> need, fact;
    bool closed = false;
};

class CalibrationCycleTest : public ServiceTest {
protected:
    void start(Build build)
    {
        // The old cycle holds references into the session and the display, so it is destroyed
        // before open replaces them.
        cycle.reset();
        open(build);
        window.reset(); // the cycle runs on the session alone
        steps = std::make_unique<CraneCycleSteps>(profileFor(build));
        // The steps and the display are built before the cycle, which keeps references to both.
        display = std::make_unique<RecordingDisplay>();
        cycle = std::make_unique<CalibrationCycle>(session->profile, session->link, *session->store,
                                                   session->poller, *display, *steps);
        // Each timeout of the display's own timer drives one tick, so the cycle ticks only while
        // it keeps that timer started.
        QObject::connect(&display->timer, &QTimer::timeout, [this] { cycle->tick(); });
    }

    // Entered in mode 1 with sensor 2 present (5 t) and relay bits 05; records cleared.
    void entered(Build build)
    {
        start(build);
        // Mode byte 0 is mode 1, and the second of the four codes, 16100, is the one later shown
        // for sensor 2.
        sim->setStatus(statusRecord(0, {16000, 16100, 16200, 16300}, 0, 0, 0x05));
        // The first nonzero load is the second, so the cycle starts on sensor index 1 with a need
        // of 5.0.
        setModeBlock(1, {0.0f, 5.0f, 0.0f, 7.5f});
        cycle->enter();
        ASSERT_FALSE(cycle->state().entryFailed);
        // The records are cleared after entry so each test sees only the frames and long waits of
        // its own steps.
        sim->clearRecord();
        longWaits.clear();
    }

    void TearDown() override
    {
        // The cycle goes first because it refers to the display, and both go before the base
        // fixture tears down the session.
        cycle.reset();
        display.reset();
        ServiceTest::TearDown();
    }

    std::unique_ptr<CraneCycleSteps> steps;
    std::unique_ptr<RecordingDisplay> display;
    std::unique_ptr<CalibrationCycle> cycle;
};

// These are whole frames, compared byte for byte with what the simulator recorded.
const QByteArray kControlFirst = QByteArray::fromHex("0B050000000000" "8F" "0D0A");
const QByteArray kSensor2 = QByteArray::fromHex("0B050000010000" "C9" "0D0A");
const QByteArray kSensor2Relays5 = QByteArray::fromHex("0B050000010005" "3C" "0D0A");
const QByteArray kBlock1 = QByteArray::fromHex("0B010100000000" "31" "0D0A");

struct EntryCase {
    Build build;
    std::vector<QByteArray> entry;
    std::vector<QByteArray> firstTick;
    double need;  // eNeed of sensor 2
    int relays;   // the relay bits the entry ticks (the status record's, as the build reads them)
};

// Both entry orders: the ServiceControl first, or after the status and the mode block.
TEST_F(CalibrationCycleTest, EntryTickAndLeaveWithoutTheWindow)
{
    // Each build has its own entry order and reads the relay bits its own way, so the expected
    // frames and ticked bits differ per case.
    const EntryCase cases[] = {
        {Build::Zudu4, {kControlFirst, kStatusZero, kBlock1}, {kTableRead, kSensor2, kStatusZero}, 5.0, 0x00},
        {Build::Zudu5, {kStatusZero, kBlock1, kSensor2Relays5}, {kTableRead, kSensor2Relays5, kStatusZero}, 5.0, 0x05},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        start(c.build);
        sim->setStatus(statusRecord(0, {16000, 16100, 16200, 16300}, 0, 0, 0x05));
        setModeBlock(1, {0.0f, 5.0f, 0.0f, 7.5f});
        sim->clearRecord();

        cycle->enter();
        EXPECT_FALSE(cycle->state().entryFailed);
        EXPECT_EQ(frames(), c.entry);
        // Entry makes exactly one long wait, of kServiceEntryWaitMs.
        EXPECT_EQ(longWaits, std::vector<int>{kServiceEntryWaitMs});
        EXPECT_TRUE(sim->serviceMode());
        EXPECT_TRUE(display->timerActive());
        EXPECT_EQ(cycle->state().sensorIdx, 1);
        EXPECT_EQ(display->relays, c.relays);

        sim->clearRecord();
        // The timer keeps ticking, so the test waits for the first tick's requests and its live
        // text, then stops the timer; only the first firstTick.size() frames are compared because
        // a second tick may already have started.
        ASSERT_TRUE(waitForRequests(int(c.firstTick.size())));
        ASSERT_TRUE(waitUntil([&] { return !display->live.isEmpty(); }));
        display->stopTimer();
        std::vector<QByteArray> got = frames();
        got.resize(c.firstTick.size());
        EXPECT_EQ(got, c.firstTick);
        // Sensor index 1 appears as Д2 with the record's second code, 16100.
        EXPECT_EQ(display->live, QStringLiteral("1  Д2:16100"));
        EXPECT_EQ(display->codes.mode, 1);
        EXPECT_EQ(display->codes.need, c.need);
        EXPECT_EQ(cycle->state().exchangeErrors, 0);

        // Waiting for the link to go idle keeps a tick's exchange from mixing with the leave
        // frame; the result is not asserted.
        waitUntil([&] { return !session->link.busy(); }, 1000);
        sim->clearRecord();
        cycle->cancel();
        cycle->leaveOnClose();
        EXPECT_EQ(frames(), std::vector<QByteArray>{kServiceLeave});
        EXPECT_FALSE(sim->serviceMode());
    }
}

TEST_F(CalibrationCycleTest, CaptureGoesOutOnceThenTheTableIsReadAgain)
{
    entered(Build::Zudu4);
    // Setting the request flag is enough: the next tick sends the capture and makes one long wait
    // of kCaptureWaitMs.
    cycle->requests().zero = true;
    ASSERT_TRUE(waitUntil([&] { return !longWaits.empty(); }));
    EXPECT_EQ(longWaits, std::vector<int>{kCaptureWaitMs});
    const std::vector<QByteArray> capture = frames();
    ASSERT_EQ(capture.size(), 2u);
    EXPECT_EQ(capture[0], kTableRead);
    // Only the first seven bytes are fixed; the tail is copied from the frame itself, so only the
    // head of the capture request is checked.
    EXPECT_EQ(capture[1], QByteArray::fromHex("0B050000010100") + capture[1].mid(7));
    EXPECT_FALSE(cycle->requests().zero);
    // The flag is cleared after a single send, and reloadTable makes the next tick start with a
    // table read, as checked below.
    EXPECT_TRUE(cycle->state().reloadTable);

    sim->clearRecord();
    ASSERT_TRUE(waitForRequests(1));
    display->stopTimer();
    EXPECT_EQ(frames().front(), kTableRead);
}

TEST_F(CalibrationCycleTest, FailedTicksCountToTheLimitThenStop)
{
    entered(Build::Zudu4);
    // A 40 ms read timeout keeps each missed reply short, so the fault runs end within the waits.
    session->link.setReadTimeout(40);
    // Three missed status replies stay below the limit; after them a good tick brings
    // exchangeErrors back to 0 and no message is shown.
    sim->addFault(sim::Match{0x03}, sim::Fault{sim::FaultKind::NoReply}, 3);
    ASSERT_TRUE(waitUntil([&] { return sim->pendingFaults() == 0; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return cycle->state().exchangeErrors == 0 && !display->live.isEmpty(); }, 5000));
    EXPECT_TRUE(display->messages.empty());

    // Twelve missed replies in a row are enough to reach kErrorLimit, where the cycle reports once
    // and stops its timer.
    sim->addFault(sim::Match{0x03}, sim::Fault{sim::FaultKind::NoReply}, 12);
    ASSERT_TRUE(waitUntil([&] { return !display->messages.empty(); }, 8000));
    EXPECT_EQ(display->messages, std::vector<QString>{CalibrationCycle::exchangeFailedText()});
    EXPECT_EQ(cycle->state().exchangeErrors, CalibrationCycle::kErrorLimit);
    EXPECT_FALSE(display->timerActive());
    // The faults are cleared so the leave exchange gets a reply.
    sim->clearFaults();
    cycle->cancel();
    cycle->leaveOnClose();
    EXPECT_FALSE(sim->serviceMode());
}

TEST_F(CalibrationCycleTest, LostLinkInAWaitSendsNothingMore)
{
    entered(Build::Zudu4);
    // The cycle learns of the closed socket only through this connection.
    QObject::connect(&session->link, &DeviceLink::socketClosed, [this] { cycle->linkLost(); });
    // The link is dropped inside the long wait of the full-scale request, so the loss happens in
    // the middle of a request.
    onLongWait = [&](int) { session->link.disconnect(); };
    cycle->requests().fullScale = true;
    ASSERT_TRUE(waitUntil([&] { return !display->messages.empty(); }));
    EXPECT_EQ(display->messages, std::vector<QString>{CalibrationCycle::exchangeFailedText()});
    const std::size_t sent = sim->requests().size();
    // The request count does not change over 150 ms, which shows that nothing is sent after the
    // loss.
    delay(150);
    EXPECT_EQ(sim->requests().size(), sent);
    EXPECT_FALSE(display->timerActive());
}

TEST_F(CalibrationCycleTest, EntryWithAModeByteOutsideTheModesFailsAndLeaves)
{
    start(Build::Zudu4);
    // Mode byte 7 lies outside this build's modes, so entry cannot find a mode.
    sim->setStatus(statusRecord(7, {0, 0, 0, 0}));
    setModeBlock(1, {5.0f, 0.0f, 0.0f, 0.0f});
    sim->clearRecord();
    cycle->enter();
    EXPECT_TRUE(cycle->state().entryFailed);
    EXPECT_EQ(display->messages, std::vector<QString>{CalibrationCycle::entryFailedText()});
    EXPECT_TRUE(display->closed);
    // A failed entry still leaves service mode, and the leave frame is the last one sent.
    EXPECT_EQ(frames().back(), kServiceLeave);
    EXPECT_FALSE(sim->serviceMode());

    display->messages.clear();
    // A restart after the failure reports its own text rather than the first entry's.
    cycle->enterToRestart();
    EXPECT_EQ(display->messages, std::vector<QString>{CalibrationCycle::restartEntryFailedText()});
}

TEST_F(CalibrationCycleTest, RecountWritesTheFullScaleCodeFromTheRealLoad)
{
    entered(Build::Zudu4);
    ASSERT_TRUE(waitUntil([&] { return !display->live.isEmpty(); }));
    const ShownCodes before = display->codes;
    // need / fact = 10 / 8 = 1.25, the factor applied to the span between the codes.
    display->need = 10.0;
    display->fact = 8.0;
    // For example, zero 1000 and full scale 17000 give 1000 + 16000 × 1.25 = 21000, computed in
    // float.
    const int expected = int(float(before.zero) + float(before.fullScale - before.zero) * 1.25f);
    cycle->requests().recount = true;
    ASSERT_TRUE(waitUntil([&] { return display->codes.fullScale != before.fullScale; }, 5000));
    display->stopTimer();
    EXPECT_EQ(display->codes.fullScale, expected);
    EXPECT_TRUE(display->messages.empty());
}

} // namespace
} // namespace luva::test
