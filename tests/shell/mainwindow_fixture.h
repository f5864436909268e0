#pragma once
// A main window of one build in a fresh program folder, with a simulated limiter on
// loopback and the settings file pointing at it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "builds/app.h"
#include "devsim.h"
#include "fixtures.h"
#include "platform/guard.h"
#include "platform/inifile.h"
#include "maincontrols.h"
#include "shell/mainwindow.h"
#include "profile/profile.h"
#include "scriptedui.h"
#include "shell/session.h"

namespace luva::test {

inline const QString kCode = QStringLiteral("*abcdef*");

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        freshFolder();
        sim = std::make_unique<sim::DeviceSimulator>();
        ASSERT_TRUE(sim->start());
    }
    void TearDown() override
    {
        closeWindows();
        sim.reset();
    }
    void closeWindows()
    {
        windows.others.clear();
        windows.main.reset();
        windows.session.reset();
    }
    // A new, empty program folder (the windows of the old one are gone).
    void freshFolder()
    {
        closeWindows();
        folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder->isValid());
    }

    QString dirPath() const { return folder->path(); }
    QString exePath() const { return dirPath() + QStringLiteral("/LUVA_ZUDU"); }
    QString iniPath() const { return dirPath() + QStringLiteral("/LUVA_ZUDU.INI"); }

    // The settings file: loopback host and the simulator's port, plus extra keys.
    void writeSettings(const QString& name = QString(), quint16 port = 0)
    {
        IniFile ini(iniPath());
        ini.writeString(QStringLiteral("Main"), QStringLiteral("Host"), kLoopback);
        ini.writeInteger(QStringLiteral("Main"), QStringLiteral("Port"), port ? port : sim->port());
        if (!name.isNull())
            ini.writeString(QStringLiteral("Main"), QStringLiteral("NName"), name);
        ASSERT_TRUE(ini.save());
    }
    void setAccessCode(const QString& code = kCode)
    {
        Deployment d = Deployment::read(Deployment::fileIn(dirPath()));
        d.setAccessCode(code, 1000);
        ASSERT_TRUE(d.write(Deployment::fileIn(dirPath())));
    }
    MainWindow& open(Build build)
    {
        windows = createWindows(profileFor(build), exePath());
        controlsOf(*windows.main).keepAliveTimer->stop(); // ticks are driven by the tests
        windows.session->link.setReadTimeout(300);
        return *windows.main;
    }
    MainWindow& form() { return *windows.main; }
    Session& session() { return *windows.session; }
    // A window of the program by its kind; nullptr when the build has none.
    QDialog* window(WindowKind kind) const { return windows.window(kind); }

    // A shown window of the build, its settings naming "Иванов", the access code set.
    MainWindow& shown(Build build)
    {
        writeSettings(QStringLiteral("Иванов"));
        setAccessCode();
        MainWindow& f = open(build);
        f.show();
        return f;
    }
    // A shown window of the build, connected and logged in as "Иванов" with the access
    // code; the simulator's record cleared unless told to keep it.
    MainWindow& loggedIn(Build build, bool clearRecord = true)
    {
        MainWindow& f = shown(build);
        login();
        EXPECT_TRUE(session().accessGranted);
        if (clearRecord)
            sim->clearRecord();
        return f;
    }
    // Connects and logs in with the name and code given (the boxes are answered).
    void login(const QString& code = kCode)
    {
        ui.expectInput(QStringLiteral("Введите код доступа"), code);
        form().onConnectClicked();
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<sim::DeviceSimulator> sim;
    ScriptedUi ui;
    AppWindows windows;
};

} // namespace luva::test
