#include "wait.h"

#include <QEventLoop>
#include <QTimer>

namespace luva {

void delay(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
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
