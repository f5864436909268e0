#pragma once
// Test fixtures: a simulated limiter on 127.0.0.1 and a link pointed at it. Every
// test that touches the wire sets the host to loopback before any connect.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "devicelink.h"
#include "qtprint.h"
#include "devsim.h"

namespace luva::test {

inline const QString kLoopback = QStringLiteral("127.0.0.1");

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
