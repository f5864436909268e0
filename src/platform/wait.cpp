#include "platform/wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>

#include <cerrno>
#include <ctime>
#endif

namespace luva {

namespace {

using Clock = std::chrono::steady_clock;

// The event loop's timers wake in whole milliseconds and often late: the last stretch
// of a wait is one sleep to the deadline.
constexpr auto kFinalSleep = std::chrono::microseconds(1500);
// the end of the final stretch, passed in short yields instead of asleep
constexpr auto kYieldStretch = std::chrono::microseconds(200);

void sleepUntil(Clock::time_point deadline)
{
#ifdef __linux__
    // The thread's timer slack (50 us by default) would be added to the sleep.
    static thread_local const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    prctl(PR_SET_TIMERSLACK, 1, 0, 0, 0);
#endif
    // Woken a little early, the rest passes giving the core away between looks at the
    // clock: a wake-up late by the scheduler's latency falls inside that stretch.
    if (deadline - Clock::now() > kYieldStretch) {
#ifdef __linux__
        // one sleep to an absolute time on the monotonic clock (steady_clock's)
        const auto at = std::chrono::duration_cast<std::chrono::nanoseconds>(
            (deadline - kYieldStretch).time_since_epoch());
        const timespec ts {time_t(at.count() / 1000000000), long(at.count() % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
#else
        std::this_thread::sleep_until(deadline - kYieldStretch);
#endif
    }
    while (Clock::now() < deadline)
        std::this_thread::yield();
#ifdef __linux__
    if (slack > 0)
        prctl(PR_SET_TIMERSLACK, slack, 0, 0, 0);
#endif
}

} // namespace

void delay(int ms) { delaySince(Clock::now(), ms); }

void delaySince(std::chrono::steady_clock::time_point start, int ms)
{
    if (ms <= 0)
        return;
    const Clock::time_point deadline = start + std::chrono::milliseconds(ms);
    QCoreApplication::processEvents();
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return;
        const auto wake = std::chrono::duration_cast<std::chrono::milliseconds>(left - kFinalSleep);
        if (wake.count() < 1) {
            sleepUntil(deadline);
            return;
        }
        // events as they come, on a precise timer, until the final stretch
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(wake.count()));
        loop.exec();
        if (timer.isActive())
            return; // the loops are being left (the application quits)
    }
}

namespace {
LongWaiter& longWaiter()
{
    static LongWaiter waiter;
    return waiter;
}
} // namespace

void longDelay(int ms)
{
    if (longWaiter())
        longWaiter()(ms);
    else
        delay(ms);
}

void setLongWaiter(LongWaiter waiter) { longWaiter() = std::move(waiter); }

} // namespace luva
