// The connection controller on its own: a recording view instead of the main window,
// the simulated limiter on loopback. The frames it sends, in order, what it shows, and
// the ways a connect, a login and a keep-alive fail.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTemporaryDir>

#include "shell/connection.h"
#include "devsim.h"
#include "link/exchanges.h"
#include "fixtures.h"
#include "link/frame.h"
#include "scriptedui.h"
#include "shell/session.h"

namespace luva::test {
namespace {

// open() stores this as the access code, and logIn() types it back, so it is both the stored code
// and the right answer.
const QString kCode = QStringLiteral("*abcdef*");
// The exact bytes the simulator must record for each request. They are compared whole, so any
// change in frame layout fails the tests that use them.
const QByteArray kDeviceInfoFrame = QByteArray::fromHex("0B0100000200006E0D0A");
const QByteArray kKeepAliveFrame = QByteArray::fromHex("0BAA0000000000160D0A");
const QByteArray kServiceLeaveFrame = QByteArray::fromHex("0B0501000000005C0D0A");

// The main window as the controller sees it; every call written down.
class RecordingView : public ConnectionView {
public:
    // The controller connects to whatever host and port this view reports. open() sets the port to
    // the simulator's.
    QString host = kLoopback;
    quint16 portNumber = 0;
    // Mirrors what the controller last showed. linkShownUp returns it, so the controller reads
    // back its own display state through the view.
    bool up = false;
    // Returned by panelEnabled. The keep-alive test clears it to stand for a locked panel.
    bool enabled = true;
    // Each show call appends one entry in call order. Tests compare whole lists, so both the order
    // and any repeated call matter.
    QStringList calls;

    QString hostText() const override { return host; }
    QString portText() const override { return QString::number(portNumber); }
    quint16 port() const override { return portNumber; }
    bool linkShownUp() const override { return up; }
    bool panelEnabled() const override { return enabled; }
    void showLinkUp() override { up = true; calls << "link up"; }
    void showLinkDown() override { up = false; calls << "link down"; }
    void showConnected() override { calls << "connected"; }
    // The version text is recorded as passed, so the expected entries carry the full label text.
    void showFirmware(const QString& version) override { calls << "firmware " + version; }
    void showNotConnected() override { calls << "not connected"; }
    void showTechnician(const QString& name) override { calls << "technician " + name; }
    void showLoginCaption() override { calls << "caption"; }
    void showLoggedIn() override { calls << "logged in"; }
    void closeLinkWindows() override { calls << "close windows"; }
};

class ConnectionTest : public SimulatorTest {
protected:
    // controller.reset() comes first: the controller was built from *session, so it is destroyed
    // before that session is replaced.
    void open(Build build, const QString& name = QStringLiteral("Иванов"), bool codeSet = true)
    {
        controller.reset();
        session = std::make_unique<Session>(profileFor(build), dir.path());
        // A short read timeout keeps the no-reply and closed-link cases quick.
        session->link.setReadTimeout(300);
        session->technicianName = name;
        view.portNumber = sim->port();
        controller = std::make_unique<ConnectionController>(*session, view);
        Deployment deployment;
        // Only with codeSet is an access code stored in the deployment, at
        // Deployment::kMinIterations. The deployment is then handed to the controller.
        if (codeSet)
            deployment.setAccessCode(kCode, Deployment::kMinIterations);
        controller->setDeployment(deployment);
    }
    // Teardown order: controller, then the link is closed, then the session, and the base class's
    // teardown runs last.
    void TearDown() override
    {
        controller.reset();
        if (session)
            session->link.disconnect();
        session.reset();
        SimulatorTest::TearDown();
    }
    // The raw bytes of every request the simulator recorded, in arrival order.
    QList<QByteArray> frames() const
    {
        QList<QByteArray> list;
        for (const auto& r : sim->requests())
            list << r.bytes;
        return list;
    }
    // Connects and logs in with the code.
    void logIn()
    {
        // The code answer is queued before the click, because the click's prompt is answered from
        // the ScriptedUi queue. pending() == 0 afterwards proves the prompt was asked.
        ui.expectInput(QStringLiteral("Введите код доступа"), kCode);
        controller->onConnectClicked();
        ASSERT_EQ(ui.pending(), 0);
        ASSERT_TRUE(session->accessGranted);
    }

    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    RecordingView view;
    std::unique_ptr<ConnectionController> controller;
    ScriptedUi ui;
};

TEST_F(ConnectionTest, ConnectAndLoginSendTheirFramesAndShowTheirStepsInOrder)
{
    // Builds differ in two ways: whether the firmware query goes out before the login, and whether
    // the caption step appears.
    const struct {
        Build build;
        QList<QByteArray> frames;
        QStringList calls;
    } cases[] = {
        {Build::Zudu4, {kDeviceInfoFrame},
         {"connected", "firmware Версия прошивки прибора: LUVA-41  (4.4.1.2)", "link up",
          "technician Иванов", "logged in"}},
        {Build::Zudu2w, {kDeviceInfoFrame},
         {"connected", "firmware Версия прошивки прибора: LUVA-41  (4.4.1.2)", "link up",
          "technician Иванов", "caption", "logged in"}},
        // no firmware query: nothing goes out before the login
        {Build::Zudu1a, {}, {"link up", "technician Иванов", "caption", "logged in"}},
        {Build::Norda, {}, {"link up", "technician Иванов", "caption", "logged in"}},
    };
    QByteArray info("LUVA-41 ", 8);
    info += QByteArray::fromHex("04040102000000");
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        sim->setDeviceInfo(info);
        sim->clearRecord();
        // The view is reset per case, so its call list and up flag start fresh. open() then sets
        // its port again.
        view = RecordingView();
        open(c.build);
        logIn();
        EXPECT_TRUE(session->link.isOpen());
        EXPECT_EQ(frames(), c.frames);
        EXPECT_EQ(view.calls, c.calls);

        // The same button disconnects: the link's windows close, nothing is sent.
        view.calls.clear();
        controller->onConnectClicked();
        EXPECT_FALSE(session->link.isOpen());
        EXPECT_FALSE(session->accessGranted);
        // The recorded frames are unchanged, so the disconnect sent nothing.
        EXPECT_EQ(frames(), c.frames);
        // This build flag decides whether "not connected" is shown between closing the windows and
        // showing the link down.
        const bool resets = profileFor(c.build).resetsStatusOnDisconnect;
        EXPECT_EQ(view.calls, resets ? QStringList({"close windows", "not connected", "link down"})
                                     : QStringList({"close windows", "link down"}));
    }
}

TEST_F(ConnectionTest, ARefusedConnectSaysWhereAndLogsNobodyIn)
{
    // Listening on port 0 takes a free port, and closing the server right away leaves a port where
    // connects are refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    open(Build::Zudu4);
    // Set after open(), so the controller dials the closed port instead of the simulator.
    view.portNumber = closedPort;
    ui.expectMessage(QStringLiteral("Невозможно подключиться к 127.0.0.1 на порт %1").arg(closedPort));
    controller->onConnectClicked();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_FALSE(session->link.isOpen());
    EXPECT_FALSE(session->accessGranted);
    EXPECT_FALSE(view.up);
    // The simulator saw nothing, which shows the refused connect went nowhere.
    EXPECT_EQ(sim->requestCount(), 0);
}

TEST_F(ConnectionTest, ADeviceThatClosesInsteadOfAnsweringGetsNoLogin)
{
    open(Build::Zudu4);
    // The fault targets the block read with arguments 0 and 2. Here that is the firmware query, as
    // the frames check below shows. CloseBefore makes the simulator close the connection instead
    // of replying.
    sim->addFault({CMD_READ_BLOCK, 0, 2}, {sim::FaultKind::CloseBefore});
    ui.expectMessage(QStringLiteral("Невозможно подключиться к 127.0.0.1 на порт %1").arg(sim->port()));
    controller->onConnectClicked();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_FALSE(session->accessGranted);
    EXPECT_FALSE(view.up);
    EXPECT_EQ(frames(), QList<QByteArray>({kDeviceInfoFrame}));
    // The link was shown connected first, then not connected, and never up.
    EXPECT_EQ(view.calls.first(), "connected");
    EXPECT_TRUE(view.calls.contains("not connected"));
    EXPECT_FALSE(view.calls.contains("link up"));
}

TEST_F(ConnectionTest, LoginFailuresKeepTheLinkAndTheLock)
{
    // The wrong code: said, the link stays up, the panel locked; the code is offered
    // again, prefilled, at the next connect.
    open(Build::Zudu4);
    // A wrong code is answered, then the wrong-code message is expected.
    ui.expectInput(QStringLiteral("Введите код доступа"), QStringLiteral("*wrong1*"));
    ui.expectMessage(QStringLiteral("Введите правильный код доступа!"));
    controller->onConnectClicked();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_TRUE(session->link.isOpen());
    EXPECT_FALSE(session->accessGranted);
    EXPECT_TRUE(view.up);
    EXPECT_FALSE(view.calls.contains("logged in"));
    // The disconnect keeps the typed code. The third item shown is the next code prompt, after the
    // first prompt and the message, and it is prefilled with that code.
    controller->onConnectClicked(); // disconnects
    ui.expectInput(QStringLiteral("Введите код доступа"), kCode);
    controller->onConnectClicked();
    ASSERT_EQ(ui.shown().size(), 3u);
    EXPECT_EQ(ui.shown()[2].prefilled, QStringLiteral("*wrong1*"));
    EXPECT_TRUE(session->accessGranted);

    // No name and the name box cancelled: no code asked.
    session->link.disconnect();
    view = RecordingView();
    open(Build::Zudu4, QString());
    // std::nullopt answers the name prompt as cancelled.
    ui.expectInput(QStringLiteral("Введите ФИО наладчика"), std::nullopt);
    controller->onConnectClicked();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_FALSE(session->accessGranted);
    // QStringList::contains matches whole entries. This checks that no technician call with an
    // empty name was made.
    EXPECT_FALSE(view.calls.contains(QStringLiteral("technician ")));
}

TEST_F(ConnectionTest, ADeviceLeftInServiceModeIsOfferedTheLeaveBeforeTheLogin)
{
    // Runs once answering Yes to the leave question and once answering No.
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "left" : "kept");
        open(Build::Zudu4);
        // Connecting, recording a service entry and then dropping the link leaves the link marked
        // as left in service mode for this host and port.
        session->link.connectTo(kLoopback, sim->port());
        session->link.serviceEntrySent();
        session->link.disconnect(); // lost while in service mode
        ASSERT_TRUE(session->link.leftInServiceMode(kLoopback, sim->port()));
        // Clears the record, so only the frames of the connect below are compared.
        sim->clearRecord();
        view = RecordingView();
        view.portNumber = sim->port();
        // Answers are queued in the order they are asked: the Yes/No question, on Yes the notice
        // that service mode was left, then the code prompt.
        ui.expectYesNo(yes, QStringLiteral("Внимание!"));
        if (yes)
            ui.expectMessage(ConnectionController::serviceLeftText());
        ui.expectInput(QStringLiteral("Введите код доступа"), kCode);
        controller->onConnectClicked();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(ui.shown().front().text, ConnectionController::serviceLeaveQuestion());
        EXPECT_TRUE(session->accessGranted);
        // The firmware query, then the leave on Yes, before anything else.
        const QList<QByteArray> expected = yes ? QList<QByteArray>{kDeviceInfoFrame, kServiceLeaveFrame}
                                               : QList<QByteArray>{kDeviceInfoFrame};
        EXPECT_EQ(frames(), expected);
        // The mark stays only when the leave was declined.
        EXPECT_EQ(session->link.leftInServiceMode(kLoopback, sim->port()), !yes);
        // Disconnects, so the next pass starts from a closed link.
        controller->onConnectClicked();
    }
}

TEST_F(ConnectionTest, KeepAliveGoesOutAfterTheIdleTicksAndAFailedOneDropsTheLink)
{
    open(Build::Zudu4);
    logIn();
    sim->clearRecord();
    // 89 idle ticks send nothing. The 90th sends the keep-alive and sets the count back to 0.
    for (int i = 0; i < 89; ++i)
        controller->onKeepAliveTick();
    EXPECT_EQ(sim->requestCount(), 0);
    EXPECT_EQ(controller->idleTicks(), 89);
    controller->onKeepAliveTick();
    // The simulator records on its own side, so the test waits for the request rather than reading
    // it at once.
    ASSERT_TRUE(sim->waitForRequests(1, 2000));
    EXPECT_EQ(frames(), QList<QByteArray>({kKeepAliveFrame}));
    EXPECT_EQ(controller->idleTicks(), 0);

    // Traffic of any window starts the count again; a locked panel stops it.
    for (int i = 0; i < 50; ++i)
        controller->onKeepAliveTick();
    // Any exchange on the link sets the idle count back to 0, here from 50.
    statusPoll(session->link, 0x00, 64);
    EXPECT_EQ(controller->idleTicks(), 0);
    // With the panel disabled, 200 ticks leave the count at 0: counting stops, not only sending.
    view.enabled = false;
    for (int i = 0; i < 200; ++i)
        controller->onKeepAliveTick();
    EXPECT_EQ(controller->idleTicks(), 0);
    view.enabled = true;

    // No answer: the link goes, the login with it.
    sim->addFault({CMD_KEEP_ALIVE}, {sim::FaultKind::NoReply});
    view.calls.clear();
    // Jumps straight to the tick before the threshold, so the next tick sends.
    controller->setIdleTicks(89);
    controller->onKeepAliveTick();
    EXPECT_FALSE(session->accessGranted);
    EXPECT_FALSE(session->link.isOpen());
    EXPECT_FALSE(view.up);
    EXPECT_TRUE(view.calls.contains("close windows"));
    // Showing the link down is the last step of the drop.
    EXPECT_EQ(view.calls.back(), "link down");
}

// This build sends a frame on every tick with no idle count: three ticks give three frames. No
// reply is read, so nothing waits on the simulator.
TEST_F(ConnectionTest, EveryTickBuildSendsOnEachTickWithoutReadingAReply)
{
    open(Build::Zudu1a);
    logIn();
    sim->clearRecord();
    for (int i = 0; i < 3; ++i)
        controller->onKeepAliveTick();
    ASSERT_TRUE(sim->waitForRequests(3, 2000));
    EXPECT_EQ(frames(), QList<QByteArray>({kKeepAliveFrame, kKeepAliveFrame, kKeepAliveFrame}));
}

TEST_F(ConnectionTest, ALinkLostBetweenExchangesShowsTheLinkDown)
{
    open(Build::Zudu4);
    logIn();
    view.calls.clear();
    // The simulator closes from its side. The controller notices this without any exchange, so the
    // test spins the loop until the view shows the link down.
    sim->closeConnections();
    ASSERT_TRUE(waitUntil([&] { return !view.up; }, 3000));
    EXPECT_FALSE(session->accessGranted);
    // The order differs from a button disconnect: "not connected" comes before the windows are
    // closed.
    EXPECT_EQ(view.calls, QStringList({"not connected", "close windows", "link down"}));
}

} // namespace
} // namespace luva::test
