// Connect, login and the firmware version against the simulated limiter.
#include "mainwindow_fixture.h"

#include <QTcpServer>

#include "exchanges.h"
#include "frame.h"
#include "monitoring.h"

namespace luva::test {
namespace {

class LoginTest : public MainWindowTest {};

struct LoginCase {
    const char* label;
    const char* settingsName;  // name in the settings file (nullptr: none)
    bool codeSet;
    const char* nameAnswer;    // answer to the name box (nullptr: not shown; "" cancel)
    const char* codeAnswer;    // answer to the code box (nullptr: not shown; "" cancel)
    bool wrongMessage;
    bool granted;
};

TEST_F(LoginTest, TableOfLogins)
{
    const LoginCase cases[] = {
        {"name box cancelled", nullptr, true, "", nullptr, false, false},
        {"code box cancelled", "Иванов", true, nullptr, "", false, false},
        {"wrong code", "Иванов", true, nullptr, "*wrong1*", true, false},
        {"right code", "Иванов", true, nullptr, "*abcdef*", false, true},
        {"name asked, then code", nullptr, true, "Петров П.П.", "*abcdef*", false, true},
        {"preset surname anywhere in the name", "Инж. Лапкин А.", true, nullptr, nullptr, false, true},
        {"surname in other letter case is no preset", "лапкин", true, nullptr, "*abcdef*", false, true},
        {"preset surname without a code set", "Лапкин", false, nullptr, "*abcdef*", true, false},
        {"no code set refuses every code", "Иванов", false, nullptr, "*abcdef*", true, false},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.label);
        freshFolder();
        writeSettings(c.settingsName ? QString::fromUtf8(c.settingsName) : QString());
        if (c.codeSet)
            setAccessCode();
        MainWindow& f = open(Build::Zudu4);
        f.show();
        if (c.nameAnswer)
            ui.expectInput(QStringLiteral("Введите ФИО наладчика"),
                           *c.nameAnswer ? std::optional<QString>(QString::fromUtf8(c.nameAnswer))
                                         : std::nullopt);
        if (c.codeAnswer)
            ui.expectInput(QStringLiteral("Введите код доступа"),
                           *c.codeAnswer ? std::optional<QString>(QString::fromUtf8(c.codeAnswer))
                                         : std::nullopt);
        if (c.wrongMessage)
            ui.expectMessage(QStringLiteral("Введите правильный код доступа!"));
        f.onConnectClicked();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(session().accessGranted, c.granted);
        // The link stays up either way; only a login unlocks the panel.
        EXPECT_TRUE(session().link.isOpen());
        EXPECT_EQ(f.connectButton->text(), QStringLiteral("ОТКЛЮЧИТЬСЯ"));
        EXPECT_EQ(f.height(), c.granted ? 260 : 87);
        for (const auto& shown : ui.shown())
            if (shown.title == QStringLiteral("Введите код доступа"))
                EXPECT_TRUE(shown.masked);

        // The same button disconnects.
        f.onConnectClicked();
        EXPECT_FALSE(session().link.isOpen());
        EXPECT_FALSE(session().accessGranted);
        EXPECT_EQ(f.connectButton->text(), QStringLiteral("ПОДКЛЮЧИТЬСЯ К 127.0.0.1"));
        EXPECT_EQ(f.height(), 87);
    }
}

TEST_F(LoginTest, WrongCodeIsPrefilledAtTheNextConnectAndNeverStored)
{
    writeSettings(QStringLiteral("Иванов"));
    setAccessCode();
    MainWindow& f = open(Build::Zudu4);
    f.show();
    ui.expectInput(QStringLiteral("Введите код доступа"), QStringLiteral("*wrong1*"));
    ui.expectMessage(QStringLiteral("Введите правильный код доступа!"));
    f.onConnectClicked();
    f.onConnectClicked(); // disconnect

    login(kCode);
    ASSERT_TRUE(session().accessGranted);
    const auto& shown = ui.shown();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.back().title, QStringLiteral("Введите код доступа"));
    EXPECT_EQ(shown.back().prefilled, QStringLiteral("*wrong1*"));

    // A logged-in session needs no code box again on the next connect.
    f.onConnectClicked();
    f.onConnectClicked();
    EXPECT_TRUE(session().accessGranted);

    f.close();
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    EXPECT_FALSE(bytes.contains("abcdef"));
    QFile dep(Deployment::fileIn(dirPath()));
    ASSERT_TRUE(dep.open(QIODevice::ReadOnly));
    EXPECT_FALSE(dep.readAll().contains("abcdef"));
}

TEST_F(LoginTest, AddressWithBlanksConnectsTrimmedAndKeepsTheBlanks)
{
    writeSettings(QStringLiteral("Иванов"));
    setAccessCode();
    MainWindow& f = open(Build::Zudu4);
    f.hostEdit->setText(QStringLiteral("  127.0.0.1 "));
    f.show();
    EXPECT_EQ(f.connectButton->text(), QStringLiteral("ПОДКЛЮЧИТЬСЯ К   127.0.0.1 "));
    login();
    EXPECT_TRUE(session().accessGranted);
    EXPECT_EQ(session().link.host(), kLoopback);
    f.close();
    IniFile ini(iniPath());
    EXPECT_EQ(ini.readString("Main", "Host", ""), QStringLiteral("  127.0.0.1 "));
    QFile raw(iniPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains("Host=  127.0.0.1 \r\n"));
}

TEST_F(LoginTest, ConnectRefusedOnAClosedLoopbackPort)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    writeSettings(QStringLiteral("Иванов"), closedPort);
    setAccessCode();
    MainWindow& f = open(Build::Zudu4);
    f.show();
    ui.expectMessage(QStringLiteral("Невозможно подключиться к 127.0.0.1 на порт %1").arg(closedPort));
    f.onConnectClicked();
    EXPECT_FALSE(session().link.isOpen());
    EXPECT_FALSE(session().accessGranted);
    EXPECT_EQ(f.connectButton->text(), QStringLiteral("ПОДКЛЮЧИТЬСЯ К 127.0.0.1"));
}

inline QByteArray deviceInfo(const char* name, std::initializer_list<int> parts)
{
    QByteArray info(name, 8);
    for (int p : parts)
        info += char(p);
    info += QByteArray(3, '\0');
    return info;
}

TEST_F(LoginTest, FirmwareVersionShownWithSignedParts)
{
    writeSettings(QStringLiteral("Иванов"));
    setAccessCode();
    sim->setDeviceInfo(deviceInfo("LUVA-41 ", {4, 0xFF, 1, 2}));
    MainWindow& f = open(Build::Zudu4);
    f.show();
    login();
    EXPECT_EQ(f.linkStateLabel->text(), QStringLiteral("Статус: ПОДКЛЮЧЕНО"));
    EXPECT_EQ(f.firmwareLabel->text(), QStringLiteral("Версия прошивки прибора: LUVA-41  (4.-1.1.2)"));
    EXPECT_EQ(session().replyBuffer.left(15), deviceInfo("LUVA-41 ", {4, 0xFF, 1, 2}));
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 2), 1);

    // A reply with a bad CRC leaves the panel as it was; no answer beeps; the login goes on.
    f.onConnectClicked();
    EXPECT_EQ(f.firmwareLabel->text(), QString());
    f.firmwareLabel->setText(QStringLiteral("старое"));
    sim->addFault({CMD_READ_BLOCK, 0, 2}, {sim::FaultKind::WrongCrc});
    f.onConnectClicked();
    EXPECT_EQ(f.firmwareLabel->text(), QStringLiteral("старое"));
    EXPECT_TRUE(session().accessGranted);
    EXPECT_EQ(ui.beeps(), 0);
    f.onConnectClicked();

    sim->addFault({CMD_READ_BLOCK, 0, 2}, {sim::FaultKind::NoReply});
    f.onConnectClicked();
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(session().accessGranted);
}

TEST_F(LoginTest, BuildsWithoutTheFirmwareQuerySendNoneAndShowNoStatusBar)
{
    for (Build b : kAllBuilds) {
        SCOPED_TRACE(profileFor(b).id.toStdString());
        writeSettings(QStringLiteral("Иванов"));
        setAccessCode();
        sim->clearRecord();
        MainWindow& f = open(b);
        f.show();
        login();
        EXPECT_TRUE(session().accessGranted);
        EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 2), profileFor(b).hasDeviceInfo ? 1 : 0);
        EXPECT_EQ(f.linkStatusBar->isVisibleTo(&f), profileFor(b).hasStatusBar);
        EXPECT_EQ(f.connectButton->text(), profileFor(b).disconnectCaption);
        EXPECT_EQ(f.height(), profileFor(b).heightLoggedIn);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Наладчик: Иванов"));
        f.onConnectClicked();
        EXPECT_EQ(f.height(), profileFor(b).heightCollapsed);
        freshFolder();
    }
}

} // namespace
} // namespace luva::test

namespace luva::test {
namespace {

class MonitoringFromMainWindowTest : public MainWindowTest {};

TEST_F(MonitoringFromMainWindowTest, ButtonOpensItModallyAndTheDisconnectClosesIt)
{
    writeSettings(QStringLiteral("Иванов"));
    setAccessCode();
    sim->setDeviceInfo(deviceInfo("LUVA-41 ", {4, 4, 1, 2}));
    MainWindow& f = open(Build::Zudu4);
    f.show();
    login();
    auto* monitoring = static_cast<MonitoringWindow*>(session().window(WindowKind::Monitoring));
    ASSERT_NE(monitoring, nullptr);
    // Until the first poll the reply area holds the device information.
    EXPECT_EQ(session().replyBuffer.left(15), deviceInfo("LUVA-41 ", {4, 4, 1, 2}));
    // The link's traffic painted the lamps: sent blue, received dark green.
    EXPECT_EQ(monitoring->sendLamp->colour(), QColor(0, 0, 255));
    EXPECT_EQ(monitoring->receiveLamp->colour(), QColor(0, 128, 0));
    f.idleTicks = 42;
    statusPoll(session().link, 0x00, 64);
    EXPECT_EQ(f.idleTicks, 0);

    bool wasModal = false;
    int polls = 0;
    QTimer::singleShot(0, [&] {
        wasModal = monitoring->isVisible() && monitoring->isModal();
        monitoring->pollingCheck->click(); // polling on
        ASSERT_TRUE(waitUntil([&] { return sim->requestCount(CMD_READ_STATUS) >= 2; }, 5000));
        polls = sim->requestCount(CMD_READ_STATUS);
        f.onConnectClicked(); // the technician disconnects (a keep-alive failure does the same)
    });
    f.onMonitoringClicked(); // returns when the window has closed
    EXPECT_TRUE(wasModal);
    EXPECT_GE(polls, 2);
    EXPECT_FALSE(monitoring->isVisible());
    EXPECT_FALSE(monitoring->pollingCheck->isChecked());
    EXPECT_FALSE(session().poller.pollTimer()->isActive());
    EXPECT_FALSE(session().accessGranted);
    EXPECT_FALSE(session().link.isOpen());
}

} // namespace
} // namespace luva::test
