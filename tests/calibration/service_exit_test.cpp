// The program ends while the calibration window is open and its cycle is inside one of
// its waits.
#include <QApplication>
#include <QTest>

#include "service_fixture.h"

namespace luva::test {
namespace {

class ServiceExit : public ServiceTest {};

TEST_F(ServiceExit, QuitInsideATicksWaitEndsTheLoopsAndTheWindowGoesCleanly)
{
    open(Build::Zudu4);
    setModeBlock(1, {0.0f, 10.0f, 0.0f, 0.0f});
    sim->setStatus(statusRecord(0, {0, 1000, 0, 0}));
    window->enterServiceMode();
    ASSERT_FALSE(window->entryFailed());
    window->cycleTimer()->setInterval(1000);
    // The capture's long wait runs the real delay, so the quit lands inside it.
    bool quitSent = false;
    onLongWait = [&](int) {
        if (!quitSent) {
            quitSent = true;
            QTimer::singleShot(20, qApp, [] { QCoreApplication::quit(); });
            delay(200);
        }
    };
    QTimer::singleShot(0, window.get(), [&] {
        window->requests().zero = true;
        window->exec();
    });
    QCoreApplication::exec();
    ASSERT_TRUE(quitSent);
    // The tick ran to its end before the loops unwound; the window goes with its timer.
    const int sent = int(sim->requests().size());
    delay(100);
    EXPECT_EQ(int(sim->requests().size()), sent);
    window.reset();
    EXPECT_EQ(int(sim->requests().size()), sent);
}

} // namespace
} // namespace luva::test
