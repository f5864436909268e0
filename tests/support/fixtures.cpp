/*
 * Gives each test a freshly started simulator and a link to connect to it, and lets tests wait on
 * a condition while Qt events keep flowing.
 */
#include "fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace luva::test {

void SimulatorTest::SetUp()
{
    sim = std::make_unique<sim::DeviceSimulator>();
    ASSERT_TRUE(sim->start());
}

void SimulatorTest::TearDown()
{
    link.disconnect();
    sim.reset();
}

void SimulatorTest::restartSimulator(const sim::DeviceSimulator::Options& options)
{
    // The link is dropped before the old simulator is replaced, so it is not left on the old
    // simulator's port.
    link.disconnect();
    sim = std::make_unique<sim::DeviceSimulator>(options);
    ASSERT_TRUE(sim->start());
}

void SimulatorTest::connectLink()
{
    link.connectTo(kLoopback, sim->port());
    ASSERT_TRUE(link.isOpen());
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // The predicate is checked before the clock, so one that already holds returns true even with
    // a zero timeout.
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace luva::test
