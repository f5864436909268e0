#pragma once
// The status poll: one exchange per poll tick into the reply area while polling is
// switched on, and a decode of the reply area on its own timer 5 ms behind, published
// as one reading per decode tick. No widgets: the monitoring window and the text log
// are views of it, and windows whose exchanges the poll must not cut into pause it.
#include <QByteArray>
#include <QObject>

#include <cstdint>

#include "poll/devicestatus.h"
#include "profile/profile.h"

class QTimer;

namespace luva {

class DeviceLink;

// What one decode tick found.
struct StatusReading {
    // The reply area, read at the record's size.
    DecodedStatus status;
    // The last poll ended with an error (time-out, dropped link, no connection).
    bool pollFailed = false;
};

class StatusPoller : public QObject {
    Q_OBJECT
public:
    // Byte 6 of a status request: the poll's and the board's, and the service windows'
    // (calibration, load setting, reach setting).
    static constexpr std::uint8_t kStatusByte = 0xA2;
    static constexpr std::uint8_t kServiceStatusByte = 0x00;

    StatusPoller(const Profile& profile, DeviceLink& link, QObject* parent = nullptr);

    // The reply area of every status request of the program (64 bytes, 32 in the
    // pipelayer build); after a connect bytes 0..14 hold the device information.
    QByteArray replyBuffer;
    // The last poll ended with an error. The builds that keep the reply area on a
    // failure show it as a lost link; the others zero the area before each poll.
    bool lastPollFailed = false;

    // A poll exchange is running.
    bool busy() const { return busy_; }
    // The polling switch.
    bool polling() const { return polling_; }

    // Switched on: a poll every intervalMs, a decode every intervalMs + 5 on its own
    // timer; switched off: both timers stop. A pause ends here too.
    void setPolling(bool on, int intervalMs);

    // Stops the poll timer (the decode goes on showing the last record) and waits,
    // processing events, until no poll is running. Returns false when the wait ended
    // with a poll still running: a pause asked from inside the poll's own exchange
    // (a handler run by its waits) cannot outwait it, so the wait is bounded.
    bool pause();
    // Restarts the poll timer when the last pause ends and polling is switched on.
    void resume();

    // Pauses for its lifetime; resumes at its end unless keepPaused() was called
    // (after a read whose CRC did not match the poll stays stopped until the switch
    // is clicked).
    class ScopedPause {
    public:
        explicit ScopedPause(StatusPoller& poller) : poller_(poller), idle_(poller.pause()) {}
        ~ScopedPause()
        {
            if (resume_)
                poller_.resume();
        }
        ScopedPause(const ScopedPause&) = delete;
        ScopedPause& operator=(const ScopedPause&) = delete;
        // No poll was running when the pause began.
        bool pollIdle() const { return idle_; }
        void keepPaused() { resume_ = false; }

    private:
        StatusPoller& poller_;
        bool idle_;
        bool resume_ = true;
    };

    // A window's own status request, outside the poll timer: byte 6 = statusByte, exactly
    // `size` bytes, the record returned (its CRC is the caller's to compare). The reply
    // area is left as it is: the window stores the record with keepReply() where its
    // rule puts it. A failed exchange throws its LinkError.
    QByteArray requestStatus(std::uint8_t statusByte, int size);
    // The record of a window's request into the reply area.
    void keepReply(const QByteArray& record) { replyBuffer = record; }
    // The reply area zeroed before a window's request: at its size, or at `size` bytes.
    void zeroReply() { replyBuffer.fill('\0'); }
    void zeroReply(int size) { replyBuffer.fill('\0', size); }
    // The reply area as the last request left it.
    const QByteArray& reply() const { return replyBuffer; }

    // A service window's close: the poll timer stops (the switch and the decode stay as
    // they are), until polling is switched on again or a pause ends.
    void stopPollTimer();

    // "Timer1" and "Timer2".
    QTimer* pollTimer() const { return pollTimer_; }
    QTimer* decodeTimer() const { return decodeTimer_; }

    // The poll tick: one status exchange into the reply area.
    void pollOnce();
    // The decode tick: the reply area as a reading, published by decoded().
    void decodeOnce();

signals:
    void decoded(const luva::StatusReading& reading);
    // The poll timer was stopped by a pause, or restarted by the end of one.
    void paused();
    void resumed();

private:
    const Profile& profile_;
    DeviceLink& link_;
    QTimer* pollTimer_;
    QTimer* decodeTimer_;
    bool busy_ = false;
    bool polling_ = false;
    int pauses_ = 0;
    // The running poll must not restart its timer when it ends.
    bool stoppedDuringPoll_ = false;
};

} // namespace luva
