// The device restart from the main window: the confirmation, the panel's 10-s lock,
// the service-mode entry, the wait and the leave, per build.
#include "../shell/mainwindow_fixture.h"
#include "service_fixture.h"

#include "bytes.h"
#include "platform/wait.h"

namespace luva::test {
namespace {

// Expected request frame, compared byte for byte against what the simulator recorded; it comes
// first in the Zudu4 restart and third in the Zudu5 one.
const QByteArray kControl = QByteArray::fromHex("0B050000000000" "8F" "0D0A");
// Another expected frame; in both four-frame restarts it follows kStatusZero.
const QByteArray kBlock1 = QByteArray::fromHex("0B010100000000" "31" "0D0A");

// Main-window fixture whose long waiter records each requested duration instead of waiting, so a
// restart's waits cost no time and can be compared per build.
class RestartTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        setLongWaiter([this](int ms) { longWaits.push_back(ms); });
    }
    void TearDown() override
    {
        // Cleared before the base teardown so that a waiter capturing this fixture is not left
        // installed once the fixture is gone.
        setLongWaiter({});
        MainWindowTest::TearDown();
    }
    void deviceInMode1() { luva::test::deviceInMode1(*sim); }
    // Raw bytes of each recorded request, in the order sim->requests() returns them, for a direct
    // comparison with a case's frame list.
    std::vector<QByteArray> frames() const
    {
        std::vector<QByteArray> out;
        for (const auto& r : sim->requests())
            out.push_back(r.bytes);
        return out;
    }
    std::vector<int> longWaits;
};

// Per build: the exact frames the restart must send after the confirmation, and the durations it
// must hand to the long waiter.
struct RestartCase {
    Build build;
    std::vector<QByteArray> frames;
    std::vector<int> waits;
};

TEST_F(RestartTest, ConfirmedRestartLocksThePanelAndRunsItsSteps)
{
    // Zudu4 and Zudu5 send the same four frames in a different order, each with two 2000-ms waits;
    // Zudu2w sends only the leave and waits for nothing.
    const RestartCase cases[] = {
        {Build::Zudu4, {kControl, kStatusZero, kBlock1, kServiceLeave}, {2000, 2000}},
        {Build::Zudu5, {kStatusZero, kBlock1, kControl, kServiceLeave}, {2000, 2000}},
        {Build::Zudu2w, {kServiceLeave}, {}}, // the leave alone
    };
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        // Each case logs in afresh from a fresh folder, so nothing from the previous build's run
        // carries over.
        freshFolder();
        MainWindow& f = loggedIn(c.build);
        deviceInMode1();
        // Cleared after login and the mode setup so that frames() and longWaits hold only what the
        // restart itself produced.
        sim->clearRecord();
        longWaits.clear();
        // Queued before the click, which shows the box while click() runs; pending() being 0
        // afterwards proves the box was shown and answered.
        ui.expectYesNo(true, QStringLiteral("Внимание!"));
        controlsOf(f).restartButton->click();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(ui.shown().back().text, QStringLiteral("Произойдёт перезапуск прибора. Подтверждаете? "));
        EXPECT_EQ(frames(), c.frames);
        EXPECT_EQ(longWaits, c.waits);
        EXPECT_FALSE(sim->serviceMode());
        // After a confirmed restart the main panel stays disabled while the lock timer runs with
        // its 10000-ms interval.
        EXPECT_FALSE(controlsOf(f).mainPanel->isEnabled());
        EXPECT_TRUE(controlsOf(f).panelLockTimer->isActive());
        EXPECT_EQ(controlsOf(f).panelLockTimer->interval(), 10000);
        // Nothing of the service mode runs on after the leave.
        delay(1100);
        EXPECT_EQ(frames().size(), c.frames.size());
    }
}

// A "no" answer must leave the device untouched: no request at all, the panel enabled and the lock
// timer idle.
TEST_F(RestartTest, DeclinedRestartSendsNothing)
{
    MainWindow& f = loggedIn(Build::Zudu4);
    ui.expectYesNo(false, QStringLiteral("Внимание!"));
    controlsOf(f).restartButton->click();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(sim->requests().size(), 0u);
    EXPECT_TRUE(controlsOf(f).mainPanel->isEnabled());
    EXPECT_FALSE(controlsOf(f).panelLockTimer->isActive());
}

TEST_F(RestartTest, LeaveErrorReachesTheErrorBox)
{
    MainWindow& f = loggedIn(Build::Zudu2w);
    // Zudu2w's restart sends only the leave, so this unanswered request is the leave, and its
    // failure must reach the queued error box.
    sim->addFault(sim::Match{0x05, 1}, sim::Fault{sim::FaultKind::NoReply});
    ui.expectYesNo(true, QStringLiteral("Внимание!"));
    ui.expectError();
    controlsOf(f).restartButton->click();
    EXPECT_EQ(ui.pending(), 0);
    // The panel is locked even though the leave failed.
    EXPECT_FALSE(controlsOf(f).mainPanel->isEnabled());
}

} // namespace
} // namespace luva::test
