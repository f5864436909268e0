// What the main window shows and does when the link goes away, when a connect fails or
// hangs, and what its buttons do where a window is not there yet.
#include "mainwindow_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/exchanges.h"
#include "link/frame.h"
#include "monitoringcontrols.h"
#include "service/monitoring.h"

namespace luva::test {
namespace {

// Eight bytes of name, one byte per part, then three zero bytes. Four parts give the same
// fifteen-byte length as the replies built from hex in the other tests.
QByteArray deviceInfo(std::initializer_list<int> parts)
{
    QByteArray info("LUVA-41 ", 8);
    for (int p : parts)
        info += char(p);
    return info + QByteArray(3, '\0');
}

class LinkStateTest : public MainWindowTest {
protected:
    // Hides the base overload, so every test here passes false as its second argument.
    MainWindow& loggedIn(Build build) { return MainWindowTest::loggedIn(build, false); }
    // The window shows the link down: caption, height, flag, status panels.
    void expectLinkDown(MainWindow& f, const char* connectPrefix, int collapsed)
    {
        EXPECT_FALSE(session().accessGranted);
        EXPECT_FALSE(session().link.isOpen());
        EXPECT_EQ(controlsOf(f).connectButton->text(), QString::fromUtf8(connectPrefix) + QStringLiteral("127.0.0.1"));
        EXPECT_EQ(f.height(), collapsed);
        EXPECT_EQ(controlsOf(f).linkStateLabel->text(), QStringLiteral("Статус: НЕ ПОДКЛЮЧЕНО"));
        EXPECT_EQ(controlsOf(f).firmwareLabel->text(), QString());
    }
};

// The three ways the device side ends the link in the test below.
enum class Drop { SimulatorStops, CloseAfterReply, CloseInsteadOfReply };

TEST_F(LinkStateTest, DeviceClosingTheLinkRunsTheDisconnectPath)
{
    const struct {
        Build build;
        Drop drop;
        const char* label;
        const char* connectPrefix;
        int collapsed;
    } cases[] = {
        {Build::Zudu4, Drop::SimulatorStops, "simulator stops", "ПОДКЛЮЧИТЬСЯ К ", 87},
        {Build::Zudu4, Drop::CloseAfterReply, "closed after a poll's reply", "ПОДКЛЮЧИТЬСЯ К ", 87},
        {Build::Zudu4, Drop::CloseInsteadOfReply, "closed instead of a reply", "ПОДКЛЮЧИТЬСЯ К ", 87},
        {Build::Zudu2w, Drop::SimulatorStops, "simulator stops", "Подключиться к ", 87},
        {Build::Zudu5, Drop::CloseAfterReply, "closed after a poll's reply", "ПОДКЛЮЧИТЬСЯ К ", 87},
        {Build::Zudu1b, Drop::CloseInsteadOfReply, "closed instead of a reply", "Подключиться к ", 67},
        {Build::Norda, Drop::SimulatorStops, "simulator stops", "ПОДКЛЮЧИТЬСЯ К ", 67},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString() + ": " + c.label);
        freshFolder();
        // A new simulator per case, since SimulatorStops leaves the previous one stopped.
        sim = std::make_unique<sim::DeviceSimulator>();
        ASSERT_TRUE(sim->start());
        sim->setDeviceInfo(deviceInfo({4, 4, 1, 2}));
        MainWindow& f = loggedIn(c.build);
        switch (c.drop) {
        case Drop::SimulatorStops:
            sim->stop();
            break;
        case Drop::CloseAfterReply:
            sim->addFault({CMD_READ_STATUS}, {sim::FaultKind::CloseAfter});
            // CloseAfter lets the poll get its reply and then closes, so the poll itself succeeds.
            statusPoll(session().link, 0x00, profileFor(c.build).statusSize);
            break;
        case Drop::CloseInsteadOfReply:
            sim->addFault({CMD_READ_STATUS}, {sim::FaultKind::CloseBefore});
            // CloseBefore closes instead of replying, so the poll must throw LinkError.
            EXPECT_THROW(statusPoll(session().link, 0x00, profileFor(c.build).statusSize), LinkError);
            break;
        }
        // The drop is noticed through the event loop, not inside the poll, so the test waits for
        // it.
        EXPECT_TRUE(waitUntil([&] { return !session().accessGranted; }, 3000));
        expectLinkDown(f, c.connectPrefix, c.collapsed);
    }
}

TEST_F(LinkStateTest, DeviceGoingAwayDuringMonitoringClosesTheWindow)
{
    MainWindow& f = loggedIn(Build::Zudu4);
    auto* monitoring = static_cast<MonitoringWindow*>(window(WindowKind::Monitoring));
    ASSERT_NE(monitoring, nullptr);
    bool closedByTheDrop = false;
    // The zero-delay timer runs these steps inside the event loop of onMonitoringClicked below.
    // That call does not come back until the monitoring window closes.
    QTimer::singleShot(0, [&] {
        controlsOf(*monitoring).pollingCheck->click(); // polling on
        ASSERT_TRUE(waitUntil([&] { return sim->requestCount(CMD_READ_STATUS) >= 2; }, 5000));
        sim->stop();
        closedByTheDrop = waitUntil([&] { return !monitoring->isVisible(); }, 5000);
        // Closes the window by hand if the drop did not, so onMonitoringClicked still returns and
        // the test can report the failure.
        if (!closedByTheDrop)
            monitoring->close();
    });
    f.onMonitoringClicked(); // returns when the window has closed
    EXPECT_TRUE(closedByTheDrop);
    // The poll timer must have stopped with the window.
    EXPECT_FALSE(session().poller.pollTimer()->isActive());
    expectLinkDown(f, "ПОДКЛЮЧИТЬСЯ К ", 87);
}

TEST_F(LinkStateTest, LaterConnectWithABadFirmwareReplyShowsNoEarlierVersion)
{
    for (Build b : {Build::Zudu4, Build::Zudu2w}) {
        SCOPED_TRACE(profileFor(b).id.toStdString());
        freshFolder();
        sim = std::make_unique<sim::DeviceSimulator>();
        ASSERT_TRUE(sim->start());
        sim->setDeviceInfo(deviceInfo({4, 4, 1, 2}));
        MainWindow& f = loggedIn(b);
        EXPECT_EQ(controlsOf(f).firmwareLabel->text(), QStringLiteral("Версия прошивки прибора: LUVA-41  (4.4.1.2)"));
        sim->stop(); // the first device goes away
        ASSERT_TRUE(waitUntil([&] { return !session().accessGranted; }, 3000));

        // Another device, whose information reply fails its CRC.
        sim = std::make_unique<sim::DeviceSimulator>();
        ASSERT_TRUE(sim->start());
        // The second device's reply to the firmware query fails its CRC check.
        sim->addFault({CMD_READ_BLOCK, 0, 2}, {sim::FaultKind::WrongCrc});
        controlsOf(f).portSpin->setValue(sim->port());
        f.onConnectClicked(); // the code typed before is still accepted
        EXPECT_TRUE(session().accessGranted);
        EXPECT_EQ(controlsOf(f).linkStateLabel->text(), QStringLiteral("Статус: ПОДКЛЮЧЕНО"));
        // The label is empty after the bad reply, not still showing the first device's version.
        EXPECT_EQ(controlsOf(f).firmwareLabel->text(), QString());
        // Disconnects, so the next build starts from a closed link.
        f.onConnectClicked();
    }
}

TEST_F(LinkStateTest, DeviceClosingInsteadOfTheFirmwareReplyEndsTheConnect)
{
    writeSettings(QStringLiteral("Иванов"));
    setAccessCode();
    sim->addFault({CMD_READ_BLOCK, 0, 2}, {sim::FaultKind::CloseBefore});
    MainWindow& f = open(Build::Zudu4);
    f.show();
    // A beep for the query, then the connect has failed: no code box on a closed link.
    ui.expectMessage(QStringLiteral("Невозможно подключиться к 127.0.0.1 на порт %1").arg(sim->port()));
    f.onConnectClicked();
    // Exactly one beep, for the failed firmware query.
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(ui.pending(), 0);
    // The predicate is never true, so this just runs the event loop for the given time, letting a
    // late close notice arrive.
    waitUntil([] { return false; }, 100); // a late close notice changes nothing
    expectLinkDown(f, "ПОДКЛЮЧИТЬСЯ К ", 87);
}

TEST_F(LinkStateTest, EveryButtonShownHasItsWindow)
{
    struct Press {
        // Pointer to a member of MainControls, read out of each window's controls with .* below.
        QPushButton* MainControls::*button;
        // For the restart button the expected window is Calibration, whose service-mode steps the
        // restart uses.
        WindowKind window; // the window the button opens (the restart: its service-mode steps)
    };
    using W = WindowKind;
    const struct {
        Build build;
        std::vector<Press> presses;
    } cases[] = {
        {Build::Zudu4, {{&MainControls::settingsButton, W::Settings}, {&MainControls::calibrationButton, W::Calibration},
                        {&MainControls::loadSettingButton, W::LoadSetting}, {&MainControls::boardButton, W::Board},
                        {&MainControls::restartButton, W::Calibration}}},
        {Build::Zudu2w, {{&MainControls::settingsButton, W::Settings}, {&MainControls::calibrationButton, W::Calibration},
                         {&MainControls::loadSettingButton, W::LoadSetting}, {&MainControls::boardButton, W::Board},
                         {&MainControls::restartButton, W::Calibration}}},
        {Build::Zudu5, {{&MainControls::settingsButton, W::Settings}, {&MainControls::calibrationButton, W::Calibration},
                        {&MainControls::loadSettingButton, W::ReachSetting}, {&MainControls::restartButton, W::Calibration}}},
        {Build::Zudu1a, {{&MainControls::settingsButton, W::Settings}, {&MainControls::calibrationButton, W::Calibration},
                         {&MainControls::loadSettingButton, W::ReachSetting}}},
        {Build::Zudu1b, {{&MainControls::settingsButton, W::Settings}, {&MainControls::calibrationButton, W::Calibration},
                         {&MainControls::loadSettingButton, W::LoadSetting}}},
        {Build::Norda, {{&MainControls::settingsButton, W::Settings}, {&MainControls::calibrationButton, W::Calibration}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        freshFolder();
        MainWindow& f = open(c.build);
        f.show();
        for (const Press& p : c.presses) {
            QPushButton* b = controlsOf(f).*p.button;
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_TRUE(b->isVisibleTo(&f));
            // Each window must already exist before any connect, so pressing a shown button always
            // finds its target.
            EXPECT_NE(window(p.window), nullptr);
        }
        // Every build is expected to have a service-mode object as well.
        EXPECT_NE(f.serviceMode(), nullptr);
    }
}

// A loopback listener that never accepts, with its one-place queue already taken:
// further connects get no answer at all.
class SilentListener {
public:
    // Binding to port 0 lets the system choose a free loopback port, and listen() is called with a
    // backlog of 0. Two non-blocking connects then occupy the queue without being accepted. If any
    // setup call fails, port_ stays 0 and the test's ASSERT catches it.
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 0) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        for (int i = 0; i < 2; ++i) { // fill the queue
            const int c = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(c, F_SETFL, O_NONBLOCK);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers_.push_back(c);
        }
        ::usleep(50000);
    }
    // Closes the filler sockets before the listener.
    ~SilentListener()
    {
        for (int c : fillers_)
            ::close(c);
        if (fd_ >= 0)
            ::close(fd_);
    }
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    std::vector<int> fillers_;
};

TEST_F(LinkStateTest, ConnectWithoutAnswerGivesUpAtTheBound)
{
    // Pins the default connect bound, which the test then shortens for itself.
    static_assert(DeviceLink::kConnectTimeoutMs == 21000);
    SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    writeSettings(QStringLiteral("Иванов"), silent.port());
    setAccessCode();
    MainWindow& f = open(Build::Zudu4);
    f.show();
    constexpr int kBound = 600; // the bound, short for the test
    session().link.setConnectTimeout(kBound);
    ui.expectMessage(QStringLiteral("Невозможно подключиться к 127.0.0.1 на порт %1").arg(silent.port()));
    QElapsedTimer t;
    t.start();
    f.onConnectClicked();
    const qint64 took = t.elapsed();
    // The connect must last at least the bound (minus a small tolerance) and give up within one
    // more second.
    EXPECT_GE(took, kBound - 20);
    EXPECT_LT(took, kBound + 1000);
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_FALSE(session().link.isOpen());
    EXPECT_EQ(controlsOf(f).connectButton->text(), QStringLiteral("ПОДКЛЮЧИТЬСЯ К 127.0.0.1"));
}

// In builds where clears is true, both the connect press and the disconnect press set
// clearSetupDate to false. In the other builds it stays true.
TEST_F(LinkStateTest, ConnectButtonClearsTheSetupDateFlagWhereTheBuildDoes)
{
    const struct {
        Build build;
        bool clears;
    } cases[] = {{Build::Zudu4, true},  {Build::Zudu2w, false}, {Build::Zudu5, false},
                 {Build::Zudu1a, true}, {Build::Zudu1b, true},  {Build::Norda, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        freshFolder();
        MainWindow& f = shown(c.build);
        session().clearSetupDate = true;
        login(); // the connect press
        EXPECT_EQ(session().clearSetupDate, !c.clears);
        session().clearSetupDate = true;
        f.onConnectClicked(); // the disconnect press
        EXPECT_EQ(session().clearSetupDate, !c.clears);
    }
}

TEST_F(LinkStateTest, LeavingTheAddressFieldSetsTheCaptionWhileDown)
{
    const struct {
        Build build;
        const char* down;
        const char* up;
    } cases[] = {{Build::Zudu4, "ПОДКЛЮЧИТЬСЯ К ", "ОТКЛЮЧИТЬСЯ"},
                 {Build::Zudu2w, "Подключиться к ", "Отключиться"},
                 {Build::Zudu1a, "Подключиться к ", "Отключиться"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        freshFolder();
        MainWindow& f = shown(c.build);
        auto leave = [&] {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(controlsOf(f).hostEdit, &out);
        };
        controlsOf(f).hostEdit->setText(QStringLiteral(" 127.0.0.1 "));
        // setText alone does not update the caption: it still shows the previous host.
        EXPECT_EQ(controlsOf(f).connectButton->text(), QString::fromUtf8(c.down) + QStringLiteral("127.0.0.1"));
        leave();
        // Leaving the field sets the caption to the text as typed, spaces included.
        EXPECT_EQ(controlsOf(f).connectButton->text(), QString::fromUtf8(c.down) + QStringLiteral(" 127.0.0.1 "));
        login();
        controlsOf(f).hostEdit->setText(QStringLiteral("127.0.0.1"));
        leave();
        // While connected, leaving the field keeps the disconnect caption whatever the host text
        // says.
        EXPECT_EQ(controlsOf(f).connectButton->text(), QString::fromUtf8(c.up));
        f.onConnectClicked();
    }
}

// A prompt that fails: an error raised inside the login.
class FailingPromptUi : public ScriptedUi {
public:
    // Every prompt throws, so the login fails partway after the link has opened.
    bool inputQuery(const QString&, const QString&, QString&, bool) override
    {
        throw std::runtime_error("prompt failed");
    }
};

TEST_F(LinkStateTest, FailedConnectDisconnectsOnlyWhereTheBuildDoes)
{
    const struct {
        Build build;
        bool disconnects;
        const char* caption; // afterwards
    } cases[] = {{Build::Zudu4, true, "ПОДКЛЮЧИТЬСЯ К 127.0.0.1"}, {Build::Zudu2w, false, "Отключиться"},
                 {Build::Zudu5, false, "ОТКЛЮЧИТЬСЯ"},              {Build::Zudu1a, false, "Отключиться"},
                 {Build::Zudu1b, false, "Отключиться"},             {Build::Norda, false, "ОТКЛЮЧИТЬСЯ"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        freshFolder();
        MainWindow& f = shown(c.build);
        {
            // The failing prompt exists only for this block, and the connect-failure message is
            // expected on it.
            FailingPromptUi failing;
            failing.expectMessage(QStringLiteral("Невозможно подключиться к 127.0.0.1 на порт %1").arg(sim->port()));
            f.onConnectClicked();
            EXPECT_EQ(failing.pending(), 0);
        }
        // Only builds that disconnect on a failed connect close the link. The others keep it open
        // but without access.
        EXPECT_EQ(session().link.isOpen(), !c.disconnects);
        // The simulator sees the client leave through its own event handling, so the test waits
        // for its side to agree.
        EXPECT_TRUE(waitUntil([&] { return sim->clientConnected() == !c.disconnects; }, 2000));
        EXPECT_EQ(controlsOf(f).connectButton->text(), QString::fromUtf8(c.caption));
        EXPECT_FALSE(session().accessGranted);
        if (!c.disconnects)
            f.onConnectClicked();
    }
}

} // namespace
} // namespace luva::test
