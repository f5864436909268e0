// The main window's calibration button: the entry first, the window only after a good
// one; its close locks the main panel and leaves service mode.
#include <QTimer>

#include "../shell/mainwindow_fixture.h"
#include "service_fixture.h"

#include "service/calibrationwindow.h"
#include "platform/wait.h"

namespace luva::test {
namespace {


// Main-window fixture whose long waiter only delays 1 ms, so the service-mode entry and leave pass
// quickly.
class CalibrationButton : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        setLongWaiter([](int) { delay(1); });
    }
    void TearDown() override
    {
        setLongWaiter({});
        MainWindowTest::TearDown();
    }
    void deviceInMode1() { luva::test::deviceInMode1(*sim); }
    // The window registered under WindowKind::Calibration; dynamic_cast makes this null if that
    // window is not a CalibrationWindow.
    CalibrationWindow* calibration()
    {
        return dynamic_cast<CalibrationWindow*>(window(WindowKind::Calibration));
    }
};

TEST_F(CalibrationButton, OpensAfterTheEntryAndItsCloseLocksThePanel)
{
    MainWindow& f = loggedIn(Build::Zudu4);
    deviceInMode1();
    // Asserted first because every later step dereferences calibration(); the main window must
    // report this same object as its service mode.
    ASSERT_NE(calibration(), nullptr);
    EXPECT_EQ(f.serviceMode(), calibration());
    // A 20-ms cycle lets the three status requests (command 0x03) the closer waits for go out
    // quickly.
    calibration()->cycleTimer()->setInterval(20);
    bool shown = false;
    // Closed from inside its modal loop once a few ticks went by.
    QTimer closer;
    // click() does not return while the window is open, so the check and the close run from this
    // timer inside the window's loop; shown proves the window was visible and had cycled at least
    // three times.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (calibration()->isVisible() && sim->requestCount(0x03) >= 3) {
            shown = true;
            calibration()->close();
        }
    });
    closer.start(10);
    controlsOf(f).calibrationButton->click();
    // Stopped as soon as click() returns, so the closer cannot fire during the checks below.
    closer.stop();
    EXPECT_TRUE(shown);
    EXPECT_EQ(calibration()->objectName(), QStringLiteral("FormNormir"));
    // Closing the window sent the leave as the very last request, and, as after a restart, the
    // panel is locked and its timer is running.
    EXPECT_EQ(sim->requests().back().bytes, kServiceLeave);
    EXPECT_FALSE(sim->serviceMode());
    EXPECT_FALSE(controlsOf(f).mainPanel->isEnabled());
    EXPECT_TRUE(controlsOf(f).panelLockTimer->isActive());
}

TEST_F(CalibrationButton, FailedEntryOpensNothing)
{
    MainWindow& f = loggedIn(Build::Zudu4);
    deviceInMode1();
    // A 100-ms read timeout makes the unanswered status requests fail quickly instead of at the
    // default timeout.
    session().link.setReadTimeout(100);
    // No count is given, so every request matching command 0x03 goes unanswered and the entry
    // cannot succeed.
    sim->addFault(sim::Match{0x03}, sim::Fault{sim::FaultKind::NoReply});
    ui.expectMessage(CalibrationWindow::entryFailedText());
    controlsOf(f).calibrationButton->click();
    EXPECT_EQ(ui.pending(), 0);
    // A failed entry shows no window and marks entryFailed, yet still sends the leave; unlike a
    // close, it leaves the panel enabled.
    EXPECT_FALSE(calibration()->isVisible());
    EXPECT_TRUE(calibration()->entryFailed());
    EXPECT_EQ(sim->requests().back().bytes, kServiceLeave);
    EXPECT_FALSE(sim->serviceMode());
    EXPECT_TRUE(controlsOf(f).mainPanel->isEnabled());
}

// The first click fails and sets entryFailed; the second must clear it, open the window and still
// send the leave when the window closes, even though its status reply fails the checksum.
TEST_F(CalibrationButton, EntryEndingOnACrcMismatchAfterAFailedOneStillLeavesAtTheClose)
{
    MainWindow& f = loggedIn(Build::Zudu4);
    deviceInMode1();
    session().link.setReadTimeout(100);
    sim->addFault(sim::Match{0x03}, sim::Fault{sim::FaultKind::NoReply});
    ui.expectMessage(CalibrationWindow::entryFailedText());
    controlsOf(f).calibrationButton->click();
    ASSERT_TRUE(calibration()->entryFailed());
    // This time the device is put into service mode and its status comes back spoilt.
    sim->addFault(sim::Match{0x03}, sim::Fault{sim::FaultKind::WrongCrc});
    bool shown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (calibration()->isVisible()) {
            shown = true;
            // With a checksum-failed status the window is shown with this title and with its cycle
            // stopped.
            EXPECT_EQ(calibration()->windowTitle(), QStringLiteral("Ошибка CRC!"));
            EXPECT_FALSE(calibration()->cycleTimer()->isActive());
            calibration()->close();
        }
    });
    closer.start(10);
    // Cleared so that requests().back() below comes from the second click alone.
    sim->clearRecord();
    controlsOf(f).calibrationButton->click();
    closer.stop();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(calibration()->entryFailed());
    EXPECT_EQ(sim->requests().back().bytes, kServiceLeave);
    EXPECT_FALSE(sim->serviceMode());
}

// A mode change inside the open window runs the entry again; if that entry fails, it closes the
// window itself and sends its own leave, and the close adds no second one.
TEST_F(CalibrationButton, ReentryThatFailsClosesTheWindowWithoutASecondLeave)
{
    MainWindow& f = loggedIn(Build::Zudu4);
    deviceInMode1();
    session().link.setReadTimeout(100);
    calibration()->cycleTimer()->setInterval(20);
    bool changed = false;
    QTimer changer;
    QObject::connect(&changer, &QTimer::timeout, [&] {
        // The changed flag makes the change happen only once, after the window has cycled at least
        // three times.
        if (!changed && calibration()->isVisible() && sim->requestCount(0x03) >= 3) {
            changed = true;
            // The operator switches to mode 2; the entry's read of its block goes unanswered.
            sim->addFault(sim::Match{0x01, 2}, sim::Fault{sim::FaultKind::NoReply}, 1);
            // Byte 8 of the status record carries the mode byte; setting it to 1 turns the device
            // to mode 2, which the cycle answers with a new entry.
            QByteArray status(64, '\0');
            status[8] = 1;
            sim->setStatus(status);
            // Queued from inside the loop, before the failing entry shows its message.
            ui.expectMessage(CalibrationWindow::entryFailedText());
        }
    });
    changer.start(10);
    sim->clearRecord();
    controlsOf(f).calibrationButton->click(); // returns when the failed entry has closed the window
    changer.stop();
    EXPECT_TRUE(changed);
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_FALSE(calibration()->isVisible());
    // The close caused by the failed entry still locks the panel.
    EXPECT_FALSE(controlsOf(f).mainPanel->isEnabled());
    // Counts the leave frames since clearRecord; exactly one is expected.
    int leaves = 0;
    for (const auto& r : sim->requests())
        leaves += r.bytes == kServiceLeave;
    EXPECT_EQ(leaves, 1); // the failed entry's own
    EXPECT_EQ(sim->requests().back().bytes, kServiceLeave);
    EXPECT_FALSE(sim->serviceMode());
}

} // namespace
} // namespace luva::test
