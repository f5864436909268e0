#include "app.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include "accessibility.h"
#include "boardwindow.h"
#include "calibrationwindow.h"
#include "jibwindows.h"
#include "loadsetting.h"
#include "mainwindow.h"
#include "monitoring.h"
#include "pipelayerwindows.h"
#include "session.h"
#include "settingswindow.h"
#include "textlog.h"
#include "versioncopy.h"

namespace luva {

AppWindows createWindows(const Profile& profile, const QString& exePath)
{
    installScrollAreaAccessibility();
    AppWindows w;
    w.session = std::make_unique<Session>(profile, QFileInfo(exePath).absolutePath());
    Session& s = *w.session;
    for (WindowKind kind : profile.windows) {
        switch (kind) {
        case WindowKind::Main:
            w.main = std::make_unique<MainWindow>(s, exePath);
            s.mainWindow = w.main.get();
            break;
        case WindowKind::Monitoring: {
            auto form = std::make_unique<MonitoringWindow>(s);
            s.windows[kind] = form.get();
            w.others.push_back(std::move(form));
            break;
        }
        case WindowKind::Settings: {
            auto form = std::make_unique<SettingsWindow>(s);
            s.windows[kind] = form.get();
            w.others.push_back(std::move(form));
            break;
        }
        case WindowKind::TextLog: {
            auto form = std::make_unique<TextLogWindow>(s);
            s.textLog = form.get();
            s.windows[kind] = form.get();
            w.others.push_back(std::move(form));
            break;
        }
        case WindowKind::Calibration: {
            auto form = std::make_unique<CalibrationWindow>(s);
            s.serviceMode = form.get();
            s.windows[kind] = form.get();
            w.others.push_back(std::move(form));
            break;
        }
        case WindowKind::LoadSetting: {
            auto form = std::make_unique<LoadSettingWindow>(s);
            s.windows[kind] = form.get();
            w.others.push_back(std::move(form));
            break;
        }
        case WindowKind::Board: {
            auto form = std::make_unique<BoardWindow>(s);
            s.windows[kind] = form.get();
            w.others.push_back(std::move(form));
            break;
        }
        default:
            break; // not part of this program yet
        }
    }
    if (profile.layouts.mode == ModeLayout::Jib)
        installJibWindows(s, w.others);
    if (profile.layouts.mode == ModeLayout::Pipelayer)
        installPipelayerWindows(s, w.others);
    return w;
}

QTranslator* installQtTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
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
    QApplication::setQuitOnLastWindowClosed(false);

    AppWindows windows = createWindows(profile, QApplication::applicationFilePath());
    QObject::connect(windows.main.get(), &MainWindow::closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    windows.main->show();
    if (profile.copiesUnderVersionName)
        copyUnderVersionName(QApplication::applicationFilePath(), profile.version);
    const int rc = app.exec();
    // Windows go before the session they use.
    windows.others.clear();
    windows.main.reset();
    return rc;
}

} // namespace luva
