/*
 * Builds one program's windows from its build profile, links them to each other and runs the Qt
 * event loop. createWindows makes the Session first, because every window takes it by reference,
 * then one window per kind the profile lists. After that the jib or pipelayer installer adds the
 * mode's own windows, and each window gets the others it uses. Any window may be absent, so every
 * link is checked for null. runApp shows the main window and, once exec returns, destroys the
 * windows before the session.
 */
#include "builds/app.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/accessibility.h"
#include "service/boardwindow.h"
#include "service/calibrationwindow.h"
#include "jib/jibwindows.h"
#include "service/loadsetting.h"
#include "shell/mainwindow.h"
#include "service/monitoring.h"
#include "pipelayer/pipelayerwindows.h"
#include "shell/session.h"
#include "settings/settingswindow.h"
#include "shell/textlog.h"
#include "pipelayer/versioncopy.h"

namespace luva {

AppWindows createWindows(const Profile& profile, const QString& exePath)
{
    installScrollAreaAccessibility();
    AppWindows w;
    // The session gets the folder that holds the executable, not the executable's path:
    // "/opt/luva/app" gives "/opt/luva".
    w.session = std::make_unique<Session>(profile, QFileInfo(exePath).absolutePath());
    Session& s = *w.session;
    WindowSet& set = w.others;
    // Windows are built in the profile's order; Main goes into w.main, the rest into the set under
    // their kind.
    for (WindowKind kind : profile.windows) {
        switch (kind) {
        case WindowKind::Main:
            w.main = std::make_unique<MainWindow>(s, exePath);
            break;
        case WindowKind::Monitoring:
            set.add(kind, std::make_unique<MonitoringWindow>(s));
            break;
        case WindowKind::Settings:
            set.add(kind, std::make_unique<SettingsWindow>(s));
            break;
        case WindowKind::TextLog:
            set.add(kind, std::make_unique<TextLogWindow>(s));
            break;
        case WindowKind::Calibration:
            set.add(kind, std::make_unique<CalibrationWindow>(s));
            break;
        case WindowKind::LoadSetting:
            set.add(kind, std::make_unique<LoadSettingWindow>(s));
            break;
        case WindowKind::Board:
            set.add(kind, std::make_unique<BoardWindow>(s));
            break;
        default:
            break; // not part of this program yet
        }
    }
    // Either pointer is null when the profile lacks that window, and it is passed on as null.
    MainWindow* main = w.main.get();
    auto* settings = set.find<SettingsWindow>(WindowKind::Settings);
    // Both tests compare the same layout value, so at most one installer runs. Both run after the
    // common windows exist, so they can reach the settings and calibration windows.
    if (profile.layouts.mode == ModeLayout::Jib)
        installJibWindows(s, main, settings, set);
    if (profile.layouts.mode == ModeLayout::Pipelayer)
        installPipelayerWindows(s, main, settings, set.find<CalibrationWindow>(WindowKind::Calibration),
                                set);

    // What each window uses of the others.
    auto* textLog = set.find<TextLogWindow>(WindowKind::TextLog);
    // The monitoring window writes to the text log, which may be null, and drives the main
    // window's link lamps.
    if (auto* monitoring = set.find<MonitoringWindow>(WindowKind::Monitoring)) {
        monitoring->setTextLog(textLog);
        if (main)
            main->setLinkLamps(monitoring);
    }
    if (auto* load = set.find<LoadSettingWindow>(WindowKind::LoadSetting))
        load->setCalibrationTable(settings);
    if (auto* calibration = set.find<CalibrationWindow>(WindowKind::Calibration)) {
        calibration->setMainPanelLock(main);
        if (main)
            main->setServiceMode(calibration);
    }
    if (settings)
        settings->setMainWindow(main);
    if (textLog)
        textLog->setMainWindow(main);
    // Runs last so that windows added by the mode installers are also registered with the main
    // window.
    if (main)
        set.forEach([main](WindowKind kind, QDialog* window) { main->addWindow(kind, window); });
    return w;
}

QTranslator* installQtTranslations(QCoreApplication& app)
{
    // Parented to app, so on success the application owns it; on failure it is deleted here and
    // nullptr returned.
    auto* translator = new QTranslator(&app);
    // Installation is tried only after the file has loaded, because || stops at the first failure.
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

int runApp(Build build, int argc, char** argv)
{
    QApplication app(argc, argv);
    installQtTranslations(app); // without the file the standard texts stay English
    const Profile& profile = profileFor(build);
    QApplication::setApplicationName(QStringLiteral("LUVA_ZUDU"));
    QApplication::setApplicationVersion(profile.version);
    // Closing dialogs never ends the program; only the main window's closed signal quits.
    QApplication::setQuitOnLastWindowClosed(false);

    AppWindows windows = createWindows(profile, QApplication::applicationFilePath());
    // Queued, so quit is posted and runs after the closed signal's handlers have returned.
    QObject::connect(windows.main.get(), &MainWindow::closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    windows.main->show();
    if (profile.copiesUnderVersionName)
        copyUnderVersionName(QApplication::applicationFilePath(), profile.version);
    const int rc = app.exec();
    // Windows go before the session they use.
    windows.others.clear();
    // The session is destroyed later, when windows goes out of scope on return.
    windows.main.reset();
    return rc;
}

} // namespace luva
