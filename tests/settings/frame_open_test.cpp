// The main window's "ИЗМЕНЕНИЕ ПАРАМЕТРОВ" opens the settings window modally once the
// technician is logged in, on the journal just read; the disconnect closes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "../shell/mainwindow_fixture.h"
#include "link/frame.h"

namespace luva::test {
namespace {

using SettingsOpeningTest = MainWindowTest;

// Runs every build in turn, each with a fresh folder, saved settings naming the technician, and
// the access code set, so that login() grants access before the button is pressed.
TEST_F(SettingsOpeningTest, TheChangeButtonOpensItModallyAndTheDisconnectClosesIt)
{
    for (Build build : kAllBuilds) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        freshFolder();
        writeSettings(QStringLiteral("Иванов"));
        setAccessCode();
        MainWindow& f = open(build);
        f.show();
        login();
        ASSERT_TRUE(session().accessGranted);
        QDialog* settings = window(WindowKind::Settings);
        ASSERT_NE(settings, nullptr);
        sim->clearRecord();

        QString opened, clockSetBy;
        // click() below does not return until the modal window closes, so this zero-delay timer
        // fires inside the window's own event loop. It records the active modal widget and its
        // clock journal line, then disconnects. The disconnect closes the window and ends the
        // click; without it the test would never get past the click.
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = w->objectName();
                clockSetBy = w->findChild<QLineEdit*>(QStringLiteral("eChangeRTC"))->text();
                f.onConnectClicked(); // the disconnect
            }
        });
        controlsOf(f).settingsButton->click();
        EXPECT_EQ(opened, QStringLiteral("Form10"));
        EXPECT_EQ(clockSetBy, QStringLiteral("02.04.2024  10:15 Лапкин"));
        // After the disconnect the window is hidden again and access is withdrawn, as the two
        // checks here show.
        EXPECT_FALSE(settings->isVisible());
        EXPECT_FALSE(session().accessGranted);
        ASSERT_GE(sim->requests().size(), 1u);
        // clearRecord() ran before the click, so the first request recorded is the read of block 7
        // made by the opening.
        EXPECT_EQ(sim->requests()[0].command, CMD_READ_BLOCK);
        EXPECT_EQ(sim->requests()[0].word, 7);
    }
}

} // namespace
} // namespace luva::test
