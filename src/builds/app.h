#pragma once
#include <QCoreApplication>
#include <QDialog>
#include <QTranslator>

#include <memory>

#include "profile/profile.h"
#include "shell/windowset.h"

namespace luva {

class Session;
class MainWindow;

// The windows of one program, created in its build's order; the main window first.
struct AppWindows {
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> main;
    WindowSet others;

    QDialog* window(WindowKind kind) const { return others.find(kind); }
};

// Creates the windows that exist in this build and gives each what it uses of the
// others. exePath decides the program's folder.
AppWindows createWindows(const Profile& profile, const QString& exePath);

// Loads Qt's own Russian texts (standard buttons and dialogs) into the application.
// Returns the installed translator (owned by app; deleting it uninstalls it), or
// nullptr when the translation file is absent or unreadable.
QTranslator* installQtTranslations(QCoreApplication& app);

// The program's entry: creates every window once and runs until the main window closes.
int runApp(Build build, int argc, char** argv);

} // namespace luva
