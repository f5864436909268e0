// Connect, login and the firmware version against the simulated limiter.
#include "mainwindow_fixture.h"

#include <QTcpServer>

#include "link/exchanges.h"
#include "link/frame.h"
#include "monitoringcontrols.h"
#include "service/monitoring.h"

namespace luva::test {
namespace {

// The fixture's SetUp gives each test an empty program folder and a started simulator; TearDown
// closes the windows before the simulator goes.
class LoginTest : public MainWindowTest {};

// One row of the login table, played as one connect and one disconnect in a folder of its own.
struct LoginCase {
    const char* label;
    const char* settingsName;  // name in the settings file (nullptr: none)
    // True makes setAccessCode store kCode before the window opens; false leaves the folder with
    // no access code at all.
    bool codeSet;
    const char* nameAnswer;    // answer to the name box (nullptr: not shown; "" cancel)
    const char* codeAnswer;    // answer to the code box (nullptr: not shown; "" cancel)
    // WrongCode expects the fixed wrong-code text; NoCodeSet expects the instructions from
    // noCodeSetText for the current folder; None expects no message.
    enum { None, WrongCode, NoCodeSet } message;
    // The expected accessGranted after the connect; it also picks the expected window height.
    bool granted;
};

// What the login says when the deployment has no access code for this folder.
QString noCodeSetText(const QString& folder)
{
    // The text must match exactly, folder path included, and each fresh temporary folder has a new
    // path, so the expected text is built per row from dirPath().
    return QStringLiteral("Код доступа не задан, вход невозможен.\n"
                          "Код доступа задаётся при установке программы: инструмент "
                          "luva-access-code записывает его в файл deployment.ini в папке "
                          "программы, например:\n"
                          "printf '%s\\n' 'КОД' | build/bin/luva-access-code <папка программы>\n"
                          "Папка программы: ")
        + folder;
}

TEST_F(LoginTest, TableOfLogins)
{
    // Answers of "*abcdef*" equal kCode, which setAccessCode stores, so those rows are granted;
    // "*wrong1*" differs and is refused. A settings name holding "Лапкин" in that exact case skips
    // the code box, while "лапкин" still gets one.
    const LoginCase cases[] = {
        {"name box cancelled", nullptr, true, "", nullptr, LoginCase::None, false},
        {"code box cancelled", "Иванов", true, nullptr, "", LoginCase::None, false},
        {"wrong code", "Иванов", true, nullptr, "*wrong1*", LoginCase::WrongCode, false},
        {"right code", "Иванов", true, nullptr, "*abcdef*", LoginCase::None, true},
        {"name asked, then code", nullptr, true, "Петров П.П.", "*abcdef*", LoginCase::None, true},
        {"preset surname anywhere in the name", "Инж. Лапкин А.", true, nullptr, nullptr, LoginCase::None, true},
        {"surname in other letter case is no preset", "лапкин", true, nullptr, "*abcdef*", LoginCase::None, true},
        // With no code set nothing could be accepted: no code box, the way to set one instead.
        {"preset surname without a code set", "Лапкин", false, nullptr, nullptr, LoginCase::NoCodeSet, false},
        {"no code set", "Иванов", false, nullptr, nullptr, LoginCase::NoCodeSet, false},
        {"no code set, name asked first", nullptr, false, "Петров", nullptr, LoginCase::NoCodeSet, false},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.label);
        // freshFolder closes the previous row's windows and makes an empty folder, so no settings
        // or deployment file carries over between rows.
        freshFolder();
        // A null settingsName becomes a null QString, so writeSettings leaves out NName and the
        // window has to ask for the name.
        writeSettings(c.settingsName ? QString::fromUtf8(c.settingsName) : QString());
        if (c.codeSet)
            setAccessCode();
        // open stops the keep-alive timer and sets a 300 ms read timeout, so nothing fires between
        // the test's own clicks.
        MainWindow& f = open(Build::Zudu4);
        f.show();
        // Answers are queued before the click in the order the window asks: name box, code box,
        // then any message. An empty answer becomes std::nullopt, the cancelled box.
        if (c.nameAnswer)
            ui.expectInput(QStringLiteral("Введите ФИО наладчика"),
                           *c.nameAnswer ? std::optional<QString>(QString::fromUtf8(c.nameAnswer))
                                         : std::nullopt);
        if (c.codeAnswer)
            ui.expectInput(QStringLiteral("Введите код доступа"),
                           *c.codeAnswer ? std::optional<QString>(QString::fromUtf8(c.codeAnswer))
                                         : std::nullopt);
        if (c.message == LoginCase::WrongCode)
            ui.expectMessage(QStringLiteral("Введите правильный код доступа!"));
        if (c.message == LoginCase::NoCodeSet)
            ui.expectMessage(noCodeSetText(dirPath()));
        // The click connects to the simulator and plays the whole login against the queued answers
        // before it returns.
        f.onConnectClicked();
        // Zero left pending shows every queued box and message was actually shown.
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(session().accessGranted, c.granted);
        // The link stays up either way; only a login unlocks the panel.
        EXPECT_TRUE(session().link.isOpen());
        EXPECT_EQ(controlsOf(f).connectButton->text(), QStringLiteral("ОТКЛЮЧИТЬСЯ"));
        // The window grows to 260 only when a login unlocks the panel; a refused login stays at
        // 87, the same height as after the disconnect below.
        EXPECT_EQ(f.height(), c.granted ? 260 : 87);
        // Any code box shown must be masked, in every row that reaches one.
        for (const auto& shown : ui.shown())
            if (shown.title == QStringLiteral("Введите код доступа"))
                EXPECT_TRUE(shown.masked);

        // The same button disconnects.
        f.onConnectClicked();
        // A disconnect drops both the link and the granted access, whatever the row did.
        EXPECT_FALSE(session().link.isOpen());
        EXPECT_FALSE(session().accessGranted);
        EXPECT_EQ(controlsOf(f).connectButton->text(), QStringLiteral("ПОДКЛЮЧИТЬСЯ К 127.0.0.1"));
        EXPECT_EQ(f.height(), 87);
    }
}

TEST_F(LoginTest, WrongCodeIsPrefilledAtTheNextConnectAndNeverStored)
{
    MainWindow& f = shown(Build::Zudu4);
    ui.expectInput(QStringLiteral("Введите код доступа"), QStringLiteral("*wrong1*"));
    ui.expectMessage(QStringLiteral("Введите правильный код доступа!"));
    // The wrong code is refused, but the link stays open, so the next click disconnects.
    f.onConnectClicked();
    f.onConnectClicked(); // disconnect

    login(kCode);
    ASSERT_TRUE(session().accessGranted);
    const auto& shown = ui.shown();
    // At least three shown: the first code box, the wrong-code message and the second code box.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.back().title, QStringLiteral("Введите код доступа"));
    // The second code box opens holding the refused text from the first attempt.
    EXPECT_EQ(shown.back().prefilled, QStringLiteral("*wrong1*"));

    // A logged-in session needs no code box again on the next connect.
    f.onConnectClicked();
    // This reconnect has no code box queued, yet access is granted again.
    f.onConnectClicked();
    EXPECT_TRUE(session().accessGranted);

    // The files are read only after the window has closed, so they hold whatever it writes on
    // closing.
    f.close();
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    // The code's inner letters must appear in neither file, so the typed code is not written in
    // plain text.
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
    // The host is set before show, so the button caption is built from the text with its blanks.
    controlsOf(f).hostEdit->setText(QStringLiteral("  127.0.0.1 "));
    f.show();
    // The caption copies the host exactly as typed: three blanks before the address, one after.
    EXPECT_EQ(controlsOf(f).connectButton->text(), QStringLiteral("ПОДКЛЮЧИТЬСЯ К   127.0.0.1 "));
    login();
    EXPECT_TRUE(session().accessGranted);
    // The link itself connects to the trimmed address.
    EXPECT_EQ(session().link.host(), kLoopback);
    f.close();
    IniFile ini(iniPath());
    EXPECT_EQ(ini.readString("Main", "Host", ""), QStringLiteral("  127.0.0.1 "));
    QFile raw(iniPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The raw bytes show the blanks written unquoted and the line ended by CR LF.
    EXPECT_TRUE(raw.readAll().contains("Host=  127.0.0.1 \r\n"));
}

TEST_F(LoginTest, ConnectRefusedOnAClosedLoopbackPort)
{
    // Listening on port zero gets a free port; closing the server right away leaves a port where
    // nothing listens.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    // This port replaces the simulator's, so the connect is refused.
    writeSettings(QStringLiteral("Иванов"), closedPort);
    setAccessCode();
    MainWindow& f = open(Build::Zudu4);
    f.show();
    // The refusal message names the host and the closed port.
    ui.expectMessage(QStringLiteral("Невозможно подключиться к 127.0.0.1 на порт %1").arg(closedPort));
    f.onConnectClicked();
    EXPECT_FALSE(session().link.isOpen());
    EXPECT_FALSE(session().accessGranted);
    EXPECT_EQ(controlsOf(f).connectButton->text(), QStringLiteral("ПОДКЛЮЧИТЬСЯ К 127.0.0.1"));
}

// Builds the reply block as compared below: the first 8 bytes of name, one byte per part, then
// three zero bytes; four parts give 8 + 4 + 3 = 15 bytes, the length taken by left(15).
inline QByteArray deviceInfo(const char* name, std::initializer_list<int> parts)
{
    QByteArray info(name, 8);
    // char(p) keeps the low byte, so 0xFF becomes the byte shown as -1.
    for (int p : parts)
        info += char(p);
    info += QByteArray(3, '\0');
    return info;
}

TEST_F(LoginTest, FirmwareVersionShownWithSignedParts)
{
    writeSettings(QStringLiteral("Иванов"));
    setAccessCode();
    // The 0xFF part checks that the version parts are shown as signed bytes.
    sim->setDeviceInfo(deviceInfo("LUVA-41 ", {4, 0xFF, 1, 2}));
    MainWindow& f = open(Build::Zudu4);
    f.show();
    login();
    EXPECT_EQ(controlsOf(f).linkStateLabel->text(), QStringLiteral("Статус: ПОДКЛЮЧЕНО"));
    // The 8-byte name keeps its trailing blank and the label adds " (" after it, giving two
    // blanks; the parts 4, 0xFF, 1 and 2 read 4.-1.1.2.
    EXPECT_EQ(controlsOf(f).firmwareLabel->text(), QStringLiteral("Версия прошивки прибора: LUVA-41  (4.-1.1.2)"));
    EXPECT_EQ(session().replyBuffer.left(15), deviceInfo("LUVA-41 ", {4, 0xFF, 1, 2}));
    // Exactly one device-information request is made during this connect.
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 2), 1);

    // A reply with a bad CRC shows no version (never the last one); no answer beeps;
    // the login goes on either way.
    f.onConnectClicked();
    // The disconnect empties the firmware label.
    EXPECT_EQ(controlsOf(f).firmwareLabel->text(), QString());
    // A leftover text makes it visible if the bad-CRC reply leaves the label alone instead of
    // clearing it.
    controlsOf(f).firmwareLabel->setText(QStringLiteral("старое"));
    sim->addFault({CMD_READ_BLOCK, 0, 2}, {sim::FaultKind::WrongCrc});
    f.onConnectClicked();
    EXPECT_EQ(controlsOf(f).firmwareLabel->text(), QString());
    EXPECT_TRUE(session().accessGranted);
    // A bad CRC clears the version without a beep.
    EXPECT_EQ(ui.beeps(), 0);
    f.onConnectClicked();

    sim->addFault({CMD_READ_BLOCK, 0, 2}, {sim::FaultKind::NoReply});
    f.onConnectClicked();
    // A missing reply beeps once, and the login is granted all the same.
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(session().accessGranted);
}

TEST_F(LoginTest, BuildsWithoutTheFirmwareQuerySendNoneAndShowNoStatusBar)
{
    const struct {
        Build build;
        // Expected device-information requests for one connect; zero for the builds that do not
        // ask.
        int queries;       // device-information requests at connect
        bool statusBar;
        const char* disconnect;
        // Window heights after the login and after the disconnect.
        int loggedIn, collapsed;
    } cases[] = {
        {Build::Zudu4, 1, true, "ОТКЛЮЧИТЬСЯ", 260, 87},
        {Build::Zudu2w, 1, true, "Отключиться", 260, 87},
        {Build::Zudu5, 1, true, "ОТКЛЮЧИТЬСЯ", 260, 87},
        {Build::Zudu1a, 0, false, "Отключиться", 242, 67},
        {Build::Zudu1b, 0, false, "Отключиться", 242, 67},
        {Build::Norda, 0, false, "ОТКЛЮЧИТЬСЯ", 242, 67},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        writeSettings(QStringLiteral("Иванов"));
        setAccessCode();
        // Clearing the record makes the request count below this build's alone.
        sim->clearRecord();
        MainWindow& f = open(c.build);
        f.show();
        login();
        EXPECT_TRUE(session().accessGranted);
        EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 2), c.queries);
        // isVisibleTo(&f) judges the bar against the window itself.
        EXPECT_EQ(controlsOf(f).linkStatusBar->isVisibleTo(&f), c.statusBar);
        EXPECT_EQ(controlsOf(f).connectButton->text(), QString::fromUtf8(c.disconnect));
        EXPECT_EQ(f.height(), c.loggedIn);
        // The title names the technician from the settings file.
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Наладчик: Иванов"));
        f.onConnectClicked();
        EXPECT_EQ(f.height(), c.collapsed);
        // The next build starts from an empty folder; the first build uses the one SetUp made.
        freshFolder();
    }
}

TEST_F(LoginTest, RefusedDeploymentFileSaysNoValidCodeIsSet)
{
    writeSettings(QStringLiteral("Иванов"));
    IniFile dep(Deployment::fileIn(dirPath()));
    // A hash value the login does not accept as a valid code; setAccessCode is not called.
    dep.writeString(QStringLiteral("Deployment"), QStringLiteral("AccessCodeHash"),
                    QStringLiteral("pbkdf2-sha256$10000000$00$00"));
    ASSERT_TRUE(dep.save());
    MainWindow& f = open(Build::Zudu4);
    f.show();
    // The message is queued with no fixed text; its text is checked afterwards from ui.shown().
    ui.expectMessage();
    f.onConnectClicked();
    ASSERT_EQ(ui.pending(), 0);
    const QString text = ui.shown().back().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "В файле deployment.ini нет действующего кода доступа: вход по коду невозможен.\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("luva-access-code")));
    // The message must not repeat the stored value.
    EXPECT_FALSE(text.contains(QStringLiteral("10000000")));
    EXPECT_FALSE(session().accessGranted);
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
    // The cast is needed because window() returns a QDialog.
    auto* monitoring = static_cast<MonitoringWindow*>(window(WindowKind::Monitoring));
    ASSERT_NE(monitoring, nullptr);
    // Until the first poll the reply area holds the device information.
    EXPECT_EQ(session().replyBuffer.left(15), deviceInfo("LUVA-41 ", {4, 4, 1, 2}));
    // The link's traffic painted the lamps: sent blue, received dark green.
    EXPECT_EQ(controlsOf(*monitoring).sendLamp->colour(), QColor(0, 0, 255));
    // Lamp colours: sent is blue (0, 0, 255), received is dark green (0, 128, 0).
    EXPECT_EQ(controlsOf(*monitoring).receiveLamp->colour(), QColor(0, 128, 0));
    // Idle ticks set to 42 fall to 0 after a status poll, so link traffic counts as activity.
    f.connection().setIdleTicks(42);
    statusPoll(session().link, 0x00, 64);
    EXPECT_EQ(f.connection().idleTicks(), 0);

    bool wasModal = false;
    int polls = 0;
    // onMonitoringClicked does not return until the window closes, so this zero-delay timer runs
    // inside its modal loop and drives the window from there.
    QTimer::singleShot(0, [&] {
        wasModal = monitoring->isVisible() && monitoring->isModal();
        controlsOf(*monitoring).pollingCheck->click(); // polling on
        // Waits up to 5000 ms for at least two status polls.
        ASSERT_TRUE(waitUntil([&] { return sim->requestCount(CMD_READ_STATUS) >= 2; }, 5000));
        polls = sim->requestCount(CMD_READ_STATUS);
        // The disconnect inside the modal loop closes the monitoring window, so
        // onMonitoringClicked returns.
        f.onConnectClicked(); // the technician disconnects (a keep-alive failure does the same)
    });
    f.onMonitoringClicked(); // returns when the window has closed
    EXPECT_TRUE(wasModal);
    EXPECT_GE(polls, 2);
    EXPECT_FALSE(monitoring->isVisible());
    // The disconnect also unchecks polling and stops the poll timer.
    EXPECT_FALSE(controlsOf(*monitoring).pollingCheck->isChecked());
    EXPECT_FALSE(session().poller.pollTimer()->isActive());
    EXPECT_FALSE(session().accessGranted);
    EXPECT_FALSE(session().link.isOpen());
}

} // namespace
} // namespace luva::test
