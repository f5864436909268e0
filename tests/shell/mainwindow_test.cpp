// The main window: settings file, states, options panel and the differences of the builds.
#include "mainwindow_fixture.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>

#include <set>

#include "platform/cp1251.h"
#include "service/monitoring.h"
#include "shell/textlog.h"

namespace luva::test {
namespace {

// Adds nothing to MainWindowTest, so these tests are grouped under their own name; the helpers
// they use (open, shown, controlsOf, session, iniPath, freshFolder, login) all come from the base
// fixture.
class MainWindowStateTest : public MainWindowTest {};

// Returns the whole file, or an empty array when it cannot be opened, so a missing settings file
// fails the comparison instead of stopping the test.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// With no settings file, the window starts with its defaults, and closing it writes every key in a
// fixed order with CRLF line ends: the ticked skin box becomes Skin=1, and the skin index goes in
// a section of its own.
TEST_F(MainWindowStateTest, FirstStartWithoutSettingsFile)
{
    MainWindow& f = open(Build::Zudu4);
    f.show();
    EXPECT_EQ(f.pos(), QPoint(0, 0));
    EXPECT_EQ(f.skinIndex(), 0);
    EXPECT_TRUE(controlsOf(f).skinCheck->isChecked());
    EXPECT_TRUE(controlsOf(f).confirmWritesCheck->isChecked());
    EXPECT_TRUE(session().confirmWrites);
    EXPECT_EQ(controlsOf(f).pollIntervalSpin->value(), 300);
    EXPECT_EQ(controlsOf(f).hostEdit->text(), QStringLiteral("192.168.4.1"));
    EXPECT_EQ(controlsOf(f).portSpin->value(), 8888);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("LUVA-Online Wi-Fi"));
    EXPECT_EQ(controlsOf(f).connectButton->text(), QStringLiteral("ПОДКЛЮЧИТЬСЯ К 192.168.4.1"));
    // 87 is this build's collapsed height, the same value the build table below gives for Zudu4.
    EXPECT_EQ(f.height(), 87);
    // Both folders are created at start, so they exist even though nothing has been written into
    // them.
    EXPECT_TRUE(QDir(dirPath() + "/data").exists());
    EXPECT_TRUE(QDir(dirPath() + "/Data files").exists());

    // The settings are written on close, so the file is read only after this call.
    f.close();
    EXPECT_EQ(readFile(iniPath()),
              QByteArray("[Main]\r\nTop=0\r\nLeft=0\r\nSkin=1\r\nInterval=300\r\nCheck=1\r\n"
                         "OnMemo=1\r\nNName=\r\nHost=192.168.4.1\r\nPort=8888\r\n"
                         "[Skin]\r\nNumSkin=0\r\n"));
}

// Keys are read without regard to case ([MAIN], onmemo). A value that does not parse, such as
// Interval=abc, gives the default of 300, Port=99999 ends as 65535, and NumSkin=77, past the list,
// gives skin 0.
TEST_F(MainWindowStateTest, SettingsFileOfTheEarlierProgramReadsBack)
{
    // As the old program left it: other case, CRLF, code page 1251, a number that
    // does not read, a skin index past the list.
    QByteArray old = "[MAIN]\r\nonmemo=0\r\nTop=120\r\nLeft=300\r\nSkin=0\r\nNName=";
    // The name is stored in code page 1251, as the earlier program wrote it, and reading must
    // decode it back to the same QString.
    old += cp1251::encode(QStringLiteral("Пётр Ёлкин")) + "\r\nCheck=0\r\nInterval=abc\r\n";
    old += "Host=127.0.0.1\r\nPort=99999\r\n[skin]\r\nNumSkin=77\r\n";
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(old);
    ini.close();

    MainWindow& f = open(Build::Zudu4);
    f.show();
    EXPECT_FALSE(controlsOf(f).rememberPositionCheck->isChecked());
    // With onmemo=0, the stored Top and Left are not applied, so the window does not appear at
    // (300, 120).
    EXPECT_NE(f.pos(), QPoint(300, 120)); // the designed place: position ignored without OnMemo
    EXPECT_FALSE(controlsOf(f).skinCheck->isChecked());
    EXPECT_EQ(f.skinIndex(), 0);
    EXPECT_EQ(session().technicianName, QStringLiteral("Пётр Ёлкин"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Наладчик: Пётр Ёлкин"));
    EXPECT_FALSE(session().confirmWrites);
    EXPECT_EQ(controlsOf(f).pollIntervalSpin->value(), 300);
    EXPECT_EQ(controlsOf(f).portSpin->value(), 65535);

    // Setting the edit's text updates the session at once, with the blanks on both sides trimmed,
    // before anything is saved.
    controlsOf(f).technicianEdit->setText(QStringLiteral("  Сидоров Ё.  "));
    EXPECT_EQ(session().technicianName, QStringLiteral("Сидоров Ё."));
    f.close();
    const QByteArray saved = readFile(iniPath());
    EXPECT_TRUE(saved.contains("NName=" + cp1251::encode(QStringLiteral("Сидоров Ё.")) + "\r\n"));
    EXPECT_TRUE(saved.contains("Top=" + QByteArray::number(f.y()) + "\r\n")); // written even without OnMemo
    // Saving keeps the file's own section and key spelling and its order, so [MAIN] and the
    // lower-case onmemo still come first.
    EXPECT_TRUE(saved.startsWith("[MAIN]\r\nonmemo=0\r\n"));

    // And a new start reads it as written.
    closeWindows();
    // A new window on the same folder reads the file that was just saved, so the trimmed name and
    // the 65535 port must come back unchanged.
    MainWindow& again = open(Build::Zudu4);
    EXPECT_EQ(session().technicianName, QStringLiteral("Сидоров Ё."));
    EXPECT_EQ(controlsOf(again).portSpin->value(), 65535);
}

// A name made only of blanks trims to empty, and the title then falls back to the build's caption
// for an empty name, the same text the build table lists for Zudu4.
TEST_F(MainWindowStateTest, NameOfBlanksIsEmpty)
{
    writeSettings(QStringLiteral("   "));
    MainWindow& f = open(Build::Zudu4);
    f.show();
    EXPECT_EQ(session().technicianName, QString());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("LUVA Wi-Fi"));
}

// From index 0, names.size() - 1 clicks land on the last skin, and one more click wraps to 0. For
// example, with five names, four clicks give index 4 and the fifth gives 0.
TEST_F(MainWindowStateTest, SkinsWrapAndTheFirstThreeAreTheDeliveredOnes)
{
    const QStringList names = skinNames();
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.mid(0, 3), (QStringList{"Vista (internal)", "Graphite (internal)",
                                            "Office2010 Blue (internal)"}));
    MainWindow& f = open(Build::Zudu4);
    // The loop starts at 1 because a window with no settings file opens on skin 0.
    for (int i = 1; i < names.size(); ++i)
        f.onNextSkinClicked();
    EXPECT_EQ(f.skinIndex(), names.size() - 1);
    f.onNextSkinClicked();
    EXPECT_EQ(f.skinIndex(), 0);
}

// In each build, opening the panel gives a height of 245 and closing it restores the collapsed
// height. The connect caption after closing shows whether the edited host was taken: Zudu5 and
// Zudu1b keep the earlier host.
TEST_F(MainWindowStateTest, OptionsPanelReturnsToTheSavedHeight)
{
    const struct {
        Build build;
        int options, collapsed;
        const char* captionAfterClose; // the address was changed to 127.0.0.1 meanwhile
    } cases[] = {
        {Build::Zudu4, 245, 87, "ПОДКЛЮЧИТЬСЯ К 127.0.0.1"},
        {Build::Zudu2w, 245, 87, "Подключиться к 127.0.0.1"},
        {Build::Zudu5, 245, 87, "ПОДКЛЮЧИТЬСЯ К 192.168.4.1"}, // only hides the panel
        {Build::Zudu1a, 245, 67, "Подключиться к 127.0.0.1"},
        {Build::Zudu1b, 245, 67, "Подключиться к 192.168.4.1"}, // only hides the panel
        {Build::Norda, 245, 67, "ПОДКЛЮЧИТЬСЯ К 127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        // Each case starts in an empty folder, so the settings written when the previous case's
        // window closed cannot affect the next build.
        freshFolder();
        MainWindow& f = open(c.build);
        f.show();
        f.onOptionsClicked();
        EXPECT_TRUE(controlsOf(f).optionsPanel->isVisible());
        EXPECT_EQ(f.height(), c.options);
        controlsOf(f).hostEdit->setText(QStringLiteral("127.0.0.1"));
        f.onCloseOptionsClicked();
        EXPECT_FALSE(controlsOf(f).optionsPanel->isVisible());
        EXPECT_EQ(f.height(), c.collapsed);
        EXPECT_EQ(controlsOf(f).connectButton->text(), QString::fromUtf8(c.captionAfterClose));
    }
}

// One row per build: the heights when collapsed, after login and with options open; the case of
// the connect caption; which buttons are visible; the load-setting caption; and the title shown
// for an empty technician name.
TEST_F(MainWindowStateTest, DifferencesOfTheSixBuilds)
{
    struct Case {
        Build build;
        int collapsed, loggedIn, options;
        const char* connect;
        bool board, restart, load, reset, status;
        const char* loadCaption;
        const char* emptyCaption;
    } cases[] = {
        {Build::Zudu4, 87, 260, 245, "ПОДКЛЮЧИТЬСЯ К ", true, true, true, true, true,
         "НАСТРОЙКА ГРУЗА", "LUVA Wi-Fi"},
        {Build::Zudu2w, 87, 260, 245, "Подключиться к ", true, true, true, true, true,
         "Настройка груза", "LUVA-Online Wi-Fi"},
        {Build::Zudu5, 87, 260, 245, "ПОДКЛЮЧИТЬСЯ К ", false, true, true, false, true,
         "НАСТРОЙКА ВЫЛЕТА", "LUVA-Online Wi-Fi"},
        {Build::Zudu1a, 67, 242, 245, "Подключиться к ", false, false, true, false, false,
         "Настройка вылета", "LUVA-Online Wi-Fi"},
        {Build::Zudu1b, 67, 242, 245, "Подключиться к ", false, false, true, false, false,
         "Настройка груза", "LUVA-Online Wi-Fi"},
        {Build::Norda, 67, 242, 245, "ПОДКЛЮЧИТЬСЯ К ", false, false, false, true, false,
         "НАСТРОЙКА ГРУЗА", "LUVA-Online Wi-Fi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        freshFolder();
        MainWindow& f = shown(c.build);
        EXPECT_EQ(f.height(), c.collapsed);
        f.onOptionsClicked();
        EXPECT_EQ(f.height(), c.options);
        f.onCloseOptionsClicked();
        EXPECT_TRUE(controlsOf(f).connectButton->text().startsWith(QString::fromUtf8(c.connect)));
        // isVisibleTo judges visibility relative to the window, or to the options panel for the
        // reset button and version label, so the result reflects the build's layout rather than
        // whether the panel is open at the moment.
        EXPECT_EQ(controlsOf(f).boardButton->isVisibleTo(&f), c.board);
        EXPECT_EQ(controlsOf(f).restartButton->isVisibleTo(&f), c.restart);
        EXPECT_EQ(controlsOf(f).loadSettingButton->isVisibleTo(&f), c.load);
        EXPECT_EQ(controlsOf(f).resetHostButton->isVisibleTo(controlsOf(f).optionsPanel), c.reset);
        EXPECT_EQ(controlsOf(f).linkStatusBar->isVisibleTo(&f), c.status);
        if (c.load)
            EXPECT_EQ(controlsOf(f).loadSettingButton->text(), QString::fromUtf8(c.loadCaption));
        // The version label is shown in the options panel only in Zudu5.
        EXPECT_EQ(controlsOf(f).versionLabel->isVisibleTo(controlsOf(f).optionsPanel), c.build == Build::Zudu5);
        login();
        // Logging in grows the window to 260 in the three builds with a status bar and to 242 in
        // the others.
        EXPECT_EQ(f.height(), c.loggedIn);
        f.onConnectClicked();
        // A single blank trims to empty, so the title must show the build's empty-name caption.
        controlsOf(f).technicianEdit->setText(QStringLiteral(" "));
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.emptyCaption));
    }
}

// Before login, clicking any of these buttons must show no box, open no window and send no request
// to the simulated device.
TEST_F(MainWindowStateTest, ButtonsDoNothingBeforeLogin)
{
    MainWindow& f = open(Build::Zudu4);
    f.show();
    // No box, no exchange, no window opens.
    for (QPushButton* b : {controlsOf(f).monitoringButton, controlsOf(f).settingsButton, controlsOf(f).calibrationButton, controlsOf(f).loadSettingButton, controlsOf(f).restartButton, controlsOf(f).downloadButton})
        b->click();
    EXPECT_TRUE(ui.shown().empty());
    EXPECT_EQ(sim->requestCount(), 0);
}

// Ctrl+Alt+R shows the upload button only in Zudu1a and Zudu1b, and only after login; their height
// then goes from 242 to 262, while the other builds keep their logged-in height.
TEST_F(MainWindowStateTest, UploadShortcutOnlyInTheEarlierBuildsWhileLoggedIn)
{
    const struct {
        Build build;
        bool shows;
        int heightAfter; // after Ctrl+Alt+R while logged in
    } cases[] = {
        {Build::Zudu4, false, 260}, {Build::Zudu2w, false, 260}, {Build::Zudu5, false, 260},
        {Build::Zudu1a, true, 262}, {Build::Zudu1b, true, 262},  {Build::Norda, false, 242},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        freshFolder();
        MainWindow& f = shown(c.build);
        // The window is activated so that it is the active window when the key combination
        // arrives.
        f.activateWindow();
        QTest::keyClick(&f, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        // This first key press comes before login, so no build shows the button yet.
        EXPECT_FALSE(controlsOf(f).uploadButton->isVisibleTo(&f)); // not logged in
        login();
        QTest::keyClick(&f, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(controlsOf(f).uploadButton->isVisibleTo(&f), c.shows);
        EXPECT_EQ(f.height(), c.heightAfter);
        f.onConnectClicked();
    }
}

// An exception escaping a handler run through guarded must end as an error box with the
// exception's text, and the program goes on.
TEST_F(MainWindowStateTest, ErrorEscapingAHandlerReachesTheErrorBox)
{
    ui.expectError(QStringLiteral("Что-то сломалось"));
    guarded([] { throw std::runtime_error("Что-то сломалось"); });
    // And a connected handler through the guard: the program goes on.
    MainWindow& f = open(Build::Zudu1a);
    writeSettings(QStringLiteral("Иванов"));
    session().accessGranted = true; // logged in without a link: the keep-alive fails
    ui.expectError(QStringLiteral("Нет подключения к прибору."));
    // Made single shot with an interval of 0, the timer fires exactly one keep-alive tick. Because
    // accessGranted is set without a link, that tick fails, and its error must arrive in the box
    // through the connected, guarded slot.
    controlsOf(f).keepAliveTimer->setSingleShot(true); // one tick through the connected, guarded slot
    controlsOf(f).keepAliveTimer->start(0);
    // Runs the event loop for up to 2000 until every error the ui was told to expect has been
    // shown.
    EXPECT_TRUE(waitUntil([&] { return ui.pending() == 0; }, 2000));
}

} // namespace
} // namespace luva::test

namespace luva::test {
namespace {

class StartUpTest : public MainWindowTest {};

// For each build, this checks the profile's window order, that no window kind is created twice,
// how the text log, link lamps and monitoring window are shared, the reply buffer size (32 for
// Norda, 64 for the others) and the default poll interval.
TEST_F(StartUpTest, EachBuildCreatesItsWindowsOnce)
{
    using W = WindowKind;
    const struct {
        Build build;
        std::vector<WindowKind> order; // the windows of the build, in creation order
        int replySize;
    } cases[] = {
        {Build::Zudu4, {W::Main, W::LoadSetting, W::Calibration, W::Monitoring, W::Settings, W::TextLog, W::Board}, 64},
        {Build::Zudu2w, {W::Main, W::LoadSetting, W::Calibration, W::Monitoring, W::Settings, W::TextLog, W::Board}, 64},
        {Build::Zudu5, {W::Main, W::ReachSetting, W::Calibration, W::Monitoring, W::Settings, W::TextLog, W::LoadChart}, 64},
        {Build::Zudu1a, {W::Main, W::ReachSetting, W::Calibration, W::Monitoring, W::Settings, W::TextLog, W::LoadChart}, 64},
        {Build::Zudu1b, {W::Main, W::LoadSetting, W::Calibration, W::Monitoring, W::Settings, W::TextLog, W::LoadChart}, 64},
        {Build::Norda, {W::Main, W::Calibration, W::Monitoring, W::Settings, W::TextLog, W::Board, W::LoadChart}, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        freshFolder();
        open(c.build);
        EXPECT_EQ(profileFor(c.build).windows, c.order);
        // The main window first; the windows that exist so far, each once.
        ASSERT_TRUE(windows.main);
        std::set<WindowKind> kinds;
        // The kinds go into a set, so equal sizes mean no kind appears twice among the other
        // windows.
        windows.others.forEach([&](WindowKind kind, QDialog*) { kinds.insert(kind); });
        EXPECT_EQ(windows.others.size(), kinds.size());
        auto* monitoring = qobject_cast<MonitoringWindow*>(window(WindowKind::Monitoring));
        ASSERT_NE(monitoring, nullptr);
        // The text log registered as a window must be the same object the monitoring window holds.
        EXPECT_EQ(window(WindowKind::TextLog), static_cast<QDialog*>(monitoring->textLog()));
        // The form's link lamps are the monitoring window itself, seen through its LinkLamps base.
        EXPECT_EQ(form().linkLamps(), static_cast<LinkLamps*>(monitoring));
        EXPECT_EQ(session().replyBuffer.size(), c.replySize);
        EXPECT_EQ(session().pollInterval(), 300);
    }
}

} // namespace
} // namespace luva::test
