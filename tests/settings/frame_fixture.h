#pragma once
// A session of one build connected to the simulated limiter on 127.0.0.1, and the
// settings window made on it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "fixtures.h"
#include "profile/profile.h"
#include "shell/session.h"
#include "settings/settingswindow.h"

namespace luva::test {

class FrameTest : public SimulatorTest {
protected:
    void SetUp() override { SimulatorTest::SetUp(); }
    void TearDown() override
    {
        window.reset();
        if (session)
            session->link.disconnect();
        session.reset();
        SimulatorTest::TearDown();
    }

    // The session and the window of a build, the link open.
    void open(Build build)
    {
        window.reset();
        session = std::make_unique<Session>(profileFor(build), dir.path());
        session->link.setReadTimeout(150);
        session->link.connectTo(kLoopback, sim->port());
        ASSERT_TRUE(session->link.isOpen());
        window = std::make_unique<SettingsWindow>(*session);
    }

    // The poll switched on as the monitoring window's switch does it.
    void switchPollOn() { session->poller.setPolling(true, 300); }
    bool pollRunning() const { return session->poller.pollTimer()->isActive(); }

    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    std::unique_ptr<SettingsWindow> window;
};

} // namespace luva::test
