#include "poll/statuspoller.h"

#include <QElapsedTimer>
#include <QTimer>

#include "link/devicelink.h"
#include "link/exchanges.h"
#include "platform/errorguard.h"
#include "platform/wait.h"

namespace luva {

StatusPoller::StatusPoller(const Profile& profile, DeviceLink& link, QObject* parent)
    : QObject(parent), replyBuffer(profile.statusSize, '\0'), profile_(profile), link_(link)
{
    pollTimer_ = new QTimer(this);
    pollTimer_->setObjectName(QStringLiteral("Timer1"));
    decodeTimer_ = new QTimer(this);
    decodeTimer_->setObjectName(QStringLiteral("Timer2"));
    // the decode must follow the poll 5 ms later
    pollTimer_->setTimerType(Qt::PreciseTimer);
    decodeTimer_->setTimerType(Qt::PreciseTimer);
    connect(pollTimer_, &QTimer::timeout, this, guard([this] { pollOnce(); }));
    connect(decodeTimer_, &QTimer::timeout, this, guard([this] { decodeOnce(); }));
}

void StatusPoller::setPolling(bool on, int intervalMs)
{
    pollTimer_->setInterval(intervalMs);
    decodeTimer_->setInterval(intervalMs + 5);
    polling_ = on;
    if (on) {
        pauses_ = 0;
        if (!pollTimer_->isActive())
            pollTimer_->start();
        if (!decodeTimer_->isActive())
            decodeTimer_->start();
    } else {
        pollTimer_->stop();
        decodeTimer_->stop();
        if (busy_)
            stoppedDuringPoll_ = true;
    }
}

bool StatusPoller::pause()
{
    ++pauses_;
    pollTimer_->stop();
    if (busy_) {
        stoppedDuringPoll_ = true;
        // A poll runs its exchange to the end within one tick; only a handler run by
        // that exchange's own waits finds it running, and the poll goes on only
        // after that handler returns.
        QElapsedTimer waited;
        waited.start();
        const int bound = 2 * link_.readTimeout();
        while (busy_ && waited.elapsed() < bound)
            delay(5);
    }
    emit paused();
    return !busy_;
}

void StatusPoller::resume()
{
    if (pauses_ > 0)
        --pauses_;
    if (pauses_ > 0 || !polling_)
        return;
    if (!pollTimer_->isActive())
        pollTimer_->start();
    emit resumed();
}

QByteArray StatusPoller::requestStatus(std::uint8_t statusByte, int size)
{
    return statusPoll(link_, statusByte, size);
}

void StatusPoller::stopPollTimer()
{
    pollTimer_->stop();
}

void StatusPoller::pollOnce()
{
    if (!pollTimer_->isActive())
        return; // a tick queued before the timer was switched off
    if (link_.busy())
        return; // another window's exchange is on the wire: the next tick polls
    pollTimer_->stop();
    busy_ = true;
    stoppedDuringPoll_ = false;
    struct End {
        StatusPoller* p;
        ~End()
        {
            p->busy_ = false;
            if (!p->stoppedDuringPoll_)
                p->pollTimer_->start();
            p->stoppedDuringPoll_ = false;
        }
    } end{this};

    const int size = profile_.statusSize;
    if (replyBuffer.size() != size)
        replyBuffer = replyBuffer.leftJustified(size, '\0', true);
    if (!profile_.hasLinkError)
        replyBuffer.fill('\0');
    try {
        const QByteArray record = statusPoll(link_, kStatusByte, size);
        if (profile_.hasLinkError)
            replyBuffer.fill('\0');
        replyBuffer.replace(0, record.size(), record);
        lastPollFailed = false;
    } catch (const LinkError&) {
        lastPollFailed = true;
    }
}

void StatusPoller::decodeOnce()
{
    StatusReading reading;
    // other windows write the area too; the record is read at its own size
    reading.status =
        decodeStatus(monitorLayout(profile_), replyBuffer.leftJustified(profile_.statusSize, '\0', true));
    reading.pollFailed = lastPollFailed;
    const bool running = decodeTimer_->isActive();
    decodeTimer_->stop();
    // a view that fails must not leave the decode stopped
    struct Restart {
        StatusPoller* p;
        bool running;
        ~Restart()
        {
            if (running && p->polling_)
                p->decodeTimer_->start();
        }
    } restart{this, running};
    emit decoded(reading);
}

} // namespace luva
