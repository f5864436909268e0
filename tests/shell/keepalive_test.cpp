// The keep-alive: idle ticks, what resets them, and a failed keep-alive.
#include "mainwindow_fixture.h"

#include "link/exchanges.h"
#include "link/frame.h"

namespace luva::test {
namespace {

class KeepAliveTest : public MainWindowTest {
protected:
    // Each call is one timer tick, made directly without waiting for the timer.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            form().onKeepAliveTick();
    }
    // Counts only recorded keep-alive commands, so status polls and login traffic are ignored.
    int keepAlives() const { return sim->requestCount(CMD_KEEP_ALIVE); }
};

TEST_F(KeepAliveTest, SentOnTheThresholdTickOfEachBuild)
{
    struct Case {
        Build build;
        // Number of idle ticks up to and including the one that sends. With 60, the first 59 ticks
        // send nothing and the 60th sends one frame.
        int threshold;
    } cases[] = {{Build::Zudu4, 90}, {Build::Zudu2w, 90}, {Build::Zudu5, 60},
                 {Build::Zudu1b, 90}, {Build::Norda, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        // A fresh folder per build, so one case's saved settings do not carry into the next.
        freshFolder();
        loggedIn(c.build);
        ticks(c.threshold - 1);
        EXPECT_EQ(keepAlives(), 0);
        ticks(1);
        ASSERT_TRUE(sim->waitForRequests(1, 2000));
        ASSERT_EQ(keepAlives(), 1);
        EXPECT_EQ(sim->requests().back().bytes, QByteArray::fromHex("0BAA0000000000160D0A"));
        // The count starts again after the frame.
        ticks(c.threshold - 1);
        EXPECT_EQ(keepAlives(), 1);
    }
}

TEST_F(KeepAliveTest, TrafficRestartsTheCount)
{
    loggedIn(Build::Zudu4);
    ticks(50);
    statusPoll(session().link, 0x00, 64); // any exchange of any window
    EXPECT_EQ(form().connection().idleTicks(), 0);
    ticks(89);
    EXPECT_EQ(keepAlives(), 0);
    ticks(1);
    // Waits for two requests: the status poll is recorded first, the keep-alive second.
    ASSERT_TRUE(sim->waitForRequests(2, 2000));
    EXPECT_EQ(keepAlives(), 1);
}

TEST_F(KeepAliveTest, NoCountWhileThePanelIsLockedOrBeforeLogin)
{
    MainWindow& f = loggedIn(Build::Zudu4);
    controlsOf(f).mainPanel->setEnabled(false);
    ticks(200);
    // A locked panel keeps the count at 0 through 200 ticks.
    EXPECT_EQ(f.connection().idleTicks(), 0);
    controlsOf(f).mainPanel->setEnabled(true);
    session().accessGranted = false;
    ticks(200);
    // Without access granted, 200 ticks send nothing.
    EXPECT_EQ(keepAlives(), 0);
}

TEST_F(KeepAliveTest, FailedKeepAliveDropsTheLink)
{
    MainWindow& f = loggedIn(Build::Zudu4);
    sim->addFault({CMD_KEEP_ALIVE}, {sim::FaultKind::NoReply});
    ticks(90);
    EXPECT_FALSE(session().accessGranted);
    EXPECT_FALSE(session().link.isOpen());
    EXPECT_EQ(controlsOf(f).connectButton->text(), QStringLiteral("ПОДКЛЮЧИТЬСЯ К 127.0.0.1"));
    // The window is expected to collapse to this build's disconnected height.
    EXPECT_EQ(f.height(), 87);
    EXPECT_EQ(controlsOf(f).linkStateLabel->text(), QStringLiteral("Статус: НЕ ПОДКЛЮЧЕНО"));
}

TEST_F(KeepAliveTest, BuildsThatReadNoReplyKeepTheLinkOnASilentDevice)
{
    // This build does not read a keep-alive reply, so a device that never answers does not drop
    // the link.
    MainWindow& f = loggedIn(Build::Zudu1b);
    sim->addFault({CMD_KEEP_ALIVE}, {sim::FaultKind::NoReply});
    ticks(90);
    ASSERT_TRUE(sim->waitForRequests(1, 2000));
    EXPECT_EQ(keepAlives(), 1);
    EXPECT_TRUE(session().accessGranted);
    EXPECT_EQ(controlsOf(f).connectButton->text(), QStringLiteral("Отключиться"));
}

TEST_F(KeepAliveTest, EarlierBuildSendsOnEveryLongTick)
{
    MainWindow& f = loggedIn(Build::Zudu1a);
    // The timer's interval itself is checked for this build.
    EXPECT_EQ(controlsOf(f).keepAliveTimer->interval(), 59000);
    ticks(3);
    ASSERT_TRUE(sim->waitForRequests(3, 2000));
    EXPECT_EQ(keepAlives(), 3);
    // No handling of its own: a frame that cannot go out reaches the default error box.
    session().link.disconnect();
    session().accessGranted = true; // as if the drop had not been noticed yet
    ui.expectError();
    // guarded runs the tick with the expected error queued. The failed send must surface as the
    // default error box.
    guarded([&] { f.onKeepAliveTick(); });
}

TEST_F(KeepAliveTest, ATickDuringAnotherExchangeWaitsItsTurn)
{
    loggedIn(Build::Zudu4);
    form().connection().setIdleTicks(89);
    {
        Exchange running(session().link); // another window's exchange inside a wait
        form().onKeepAliveTick();
        // While another Exchange holds the link, the tick still counts (89 becomes 90) but sends
        // nothing.
        EXPECT_EQ(form().connection().idleTicks(), 90);
    }
    EXPECT_EQ(keepAlives(), 0);
    // Once the exchange has ended, the next tick is past the threshold and sends.
    form().onKeepAliveTick();
    ASSERT_TRUE(sim->waitForRequests(1, 2000));
    EXPECT_EQ(keepAlives(), 1);
}

} // namespace
} // namespace luva::test
