/*
 * Builds the application's windows for one build at a time against the simulated limiter, connects
 * the session's link over loopback, and keeps raw pointers to the settings window, its mode page,
 * the page's zone grid and the reach window. open closes any earlier windows first, restarts the
 * simulator with that build's mode blocks, then looks each widget up; a pointer stays null where
 * the build has no such widget. closeWindows disconnects the link before the windows are destroyed
 * and nulls every pointer, so none of them outlives its window into the next open or into
 * TearDown.
 */
#pragma once
// The windows of one build as the program creates them, the link pointed at the
// simulated limiter on 127.0.0.1 with the mode blocks of that build's kind.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

#include "builds/app.h"
#include "fixtures.h"
#include "shell/mainwindow.h"
#include "../shell/maincontrols.h"
#include "settings/modepage.h"
#include "profile/profile.h"
#include "jib/reachsetting.h"
#include "shell/session.h"
#include "settings/settingswindow.h"
#include "jib/zonegrid.h"

namespace luva::test {

class JibWindowsTest : public SimulatorTest {
protected:
    void TearDown() override
    {
        closeWindows();
        SimulatorTest::TearDown();
    }
    void closeWindows()
    {
        if (windows.session)
            windows.session->link.disconnect();
        windows.others.clear();
        windows.main.reset();
        windows.session.reset();
        session = nullptr;
        settings = nullptr;
        page = nullptr;
        zones = nullptr;
        reach = nullptr;
    }

    void open(Build build)
    {
        closeWindows();
        sim::DeviceSimulator::Options options;
        options.modes = simulatedModesOf(build);
        restartSimulator(options);
        windows = createWindows(profileFor(build), dir.path() + QStringLiteral("/LUVA_ZUDU"));
        // Stopping the keep-alive timer keeps periodic traffic out of the simulator's request
        // record, which the tests count after clearRecord.
        controlsOf(*windows.main).keepAliveTimer->stop();
        session = windows.session.get();
        session->technicianName = QStringLiteral("Лапкин");
        // Writes go out without a confirmation step, and a short read timeout keeps a failed read
        // from stalling the test.
        session->confirmWrites = false;
        session->link.setReadTimeout(150);
        session->link.connectTo(kLoopback, sim->port());
        ASSERT_TRUE(session->link.isOpen());
        settings = windows.others.find<SettingsWindow>(WindowKind::Settings);
        if (settings)
            if (QWidget* sheet = settings->sheet(QStringLiteral("tsRegim")))
                page = sheet->findChild<ModePage*>();
        if (page)
            zones = dynamic_cast<ZoneGrid*>(page->extension());
        reach = windows.others.find<ReachSettingWindow>(WindowKind::ReachSetting);
    }

    // The session store's copy of a mode block: apply packs into it, and the write button later
    // sends it.
    QByteArray cached(int mode) const { return session->store->bytes(modeBlockId(mode)); }

    QTemporaryDir dir;
    AppWindows windows;
    Session* session = nullptr;
    SettingsWindow* settings = nullptr;
    ModePage* page = nullptr;
    ZoneGrid* zones = nullptr;
    ReachSettingWindow* reach = nullptr;
};

} // namespace luva::test
