#pragma once
// Test fixtures: a simulated limiter on 127.0.0.1 and a link pointed at it. Every
// test that touches the wire sets the host to loopback before any connect.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "link/devicelink.h"
#include "qtprint.h"
#include "devsim.h"
#include "profile/profile.h"

namespace luva::test {

inline const QString kLoopback = QStringLiteral("127.0.0.1");

// The simulator's mode blocks for the limiter line of a build.
inline sim::ModeContent simulatedModesOf(Build build)
{
    switch (build) {
    case Build::Zudu2w:
        return sim::ModeContent::TwoWinch;
    case Build::Zudu5:
        return sim::ModeContent::JibZones6;
    case Build::Zudu1a:
    case Build::Zudu1b:
        return sim::ModeContent::JibZones5;
    case Build::Norda:
        return sim::ModeContent::Pipelayer;
    case Build::Zudu4:
        break;
    }
    return sim::ModeContent::Crane;
}

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Restarts the simulator with other options (status size, block count).
    void restartSimulator(const sim::DeviceSimulator::Options& options);
    void connectLink();

    std::unique_ptr<sim::DeviceSimulator> sim;
    DeviceLink link;
};

// Waits, processing events, until pred() holds or timeoutMs passes.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 3000);

} // namespace luva::test
