#pragma once
// The calibration cycle's decisions without widgets (what each build does in its entry
// and cycle is its profile's CalibrationCycleRules): the recount of a full-scale code,
// the sensor search, the live text, the checks of what the device reports; and the
// cycle itself as a state object (CalibrationCycle) that the
// calibration window's timer drives and that shows what it finds through a
// CalibrationDisplay.
//
// The cycle token: every close, lost link or failed entry moves it on. A tick or an
// entry waits through wait(), which throws CycleCancelled once the token has moved,
// so nothing it started sends another byte or restarts the timer after the leave.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "profile/profile.h"
#include "poll/statuspoller.h"

namespace luva {

class BlockStore;
class DeviceLink;

// The entry's wait after its ServiceControl, and the capture's.
inline constexpr int kServiceEntryWaitMs = 2000;
inline constexpr int kCaptureWaitMs = 2000;

// The mode block (1..modeBlocks) for the status record's mode byte (0..modeBlocks-1);
// nothing for a byte outside that range.
std::optional<int> modeBlockForStatus(int modeByte, int modeBlocks);

// The sensor a tick uses: a pending choice moves one on, from the last sensor to the
// first; then absent sensors are skipped, examining each of `sensors` at most once.
// With wrap the search goes from the last sensor to the first; without it the search
// stops at the last sensor, present or not. When no sensor is present the start index
// is kept.
int chooseSensor(const std::array<bool, 4>& present, int sensors, int current, bool advance,
                 bool wrap);

// The first present sensor, or nothing.
std::optional<int> firstPresentSensor(const std::array<bool, 4>& present, int sensors);

// A sensor is present when its nominal load is above 0 (a value that is not a number
// is absent).
bool sensorPresent(float nominalLoad);

// The recount of a full-scale code from a load that differs from the nominal one:
// k = need / fact, code = zero + (full - zero) * k in float32, truncated toward zero.
// Refused (message, no code) for a zero or non-finite factor and for a code outside
// the build's 16-bit range.
struct RecountResult {
    std::optional<int> code;
    QString message; // for the technician when refused
};
RecountResult recountFullScale(float zero, float full, float need, float fact, bool signedCodes);

// Label1 while the device reports no error: mode + 1, two blanks, "Д", sensor + 1,
// ":", the ADC code; with an error word: "E-" and the error code.
QString liveText(std::uint16_t errorWord, std::uint8_t errorCode, int modeByte, int sensorIdx,
                 std::uint16_t adc);

// One more failed tick: the count, never past the limit.
int countFailedTick(int errors, int limit);

// Relay bits from the eight boxes (box k is bit k-1).
std::uint8_t relayBits(const std::array<bool, 8>& ticked);

// The calibration state, kept from one opening of the window to the next.
struct CalibrationState {
    int sensorIdx = 0;                         // 0..3, byte 4 of every ServiceControl
    std::array<bool, 4> sensorPresent{};       // nominal load of the channel above 0
    std::uint8_t relays = 0;                   // byte 6 of the cycle's ServiceControl
    std::uint8_t enterRelays = 0;              // byte 6 of the entry's ServiceControl
    int activeMode = 0;                        // 0..3, the mode whose codes are shown
    bool reloadTable = false;                  // the next tick reads the table
    int exchangeErrors = 0;                    // consecutive failed ticks, never past the limit
    bool entryFailed = false;                  // an exchange of the last entry failed
};

// The speed buttons' pending requests; buttons only set them, the cycle serves them.
struct CalibrationRequests {
    bool chooseSensor = false; // bVibor
    bool zero = false;         // bNol
    bool fullScale = false;    // bNominal
    bool recount = false;      // bPeres4et
};

// Thrown by CalibrationCycle::wait() and the cycle's exchanges once the cycle token has
// moved (window closed, link lost): the tick or entry ends at once.
class CycleCancelled : public std::runtime_error {
public:
    CycleCancelled() : std::runtime_error("calibration cycle cancelled") {}
};

// The codes a crane tick shows for the selected sensor of the active mode.
struct ShownCodes {
    int zero = 0;       // eNol
    int fullScale = 0;  // eNominal; eDelta shows fullScale - zero
    double need = 0.0;  // eNeed: the channel's nominal load
    int mode = 1;       // lRegim
};

// What the cycle shows and asks of the window it runs in.
class CalibrationDisplay {
public:
    virtual ~CalibrationDisplay() = default;
    // Timer1, the cycle: single steps, stopped and restarted by the tick.
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;
    virtual bool timerActive() const = 0;
    // The window is showing: a tick of a hidden window stops the timer.
    virtual bool showing() const = 0;
    virtual void setCaption(const QString& text) = 0;
    virtual void showLive(const QString& text) = 0;      // Label1
    virtual void showCodes(const ShownCodes& codes) = 0; // eNol, eNominal, eDelta, eNeed, lRegim
    // The relay boxes ticked from the bits, no exchange.
    virtual void tickRelays(std::uint8_t bits) = 0;
    virtual void showMessage(const QString& text) = 0;
    // eNeed and eFakt as their texts read; nothing when empty or unreadable.
    virtual std::optional<double> neededLoad() const = 0;
    virtual std::optional<double> actualLoad() const = 0;
    // A failed entry closes the showing window (through its close rules).
    virtual void closeWindow() = 0;
};

class CalibrationCycle;

// What one build does in the entry and in each tick.
class CycleSteps {
public:
    virtual ~CycleSteps() = default;
    // The service-mode entry. Link errors propagate (the cycle fails the entry); returns
    // normally in every other outcome, having started the timer (c.startCycle()) or not.
    virtual void enter(CalibrationCycle& c) = 0;
    // One tick. Restarts the timer itself where the tick goes on, and calls
    // c.cycleSucceeded() at its good end. A link error propagates and is counted.
    virtual void tick(CalibrationCycle& c) = 0;
    // A relay box was released: the exchange of the new relay bits.
    virtual void relaysChanged(CalibrationCycle& c);
    // The error word of the last status in the reply area: while it is not 0 zero and
    // full-scale captures are not accepted.
    virtual std::uint16_t statusErrorWord(const QByteArray& replyArea) const;
};

// The crane builds' entry and tick (luva-zudu-4, -2w, -5, -1a, -1b).
class CraneCycleSteps : public CycleSteps {
public:
    explicit CraneCycleSteps(const Profile& profile) : rules_(profile.calibration) {}
    const CalibrationCycleRules& rules() const { return rules_; }

    void enter(CalibrationCycle& c) override;
    void tick(CalibrationCycle& c) override;
    void relaysChanged(CalibrationCycle& c) override;
    // The pending recount, served by tick(): shows its refusal or writes the table.
    void recount(CalibrationCycle& c);

private:
    bool readEntryStatus(CalibrationCycle& c);
    bool readEntryBlock(CalibrationCycle& c, int modeByte);
    void showCodes(CalibrationCycle& c);
    int sensorCount(const CalibrationCycle& c) const;

    CalibrationCycleRules rules_;
    int entryBlock_ = 1; // the mode block the last entry read
};

// The service mode and its one-second cycle: the state, the requests, the token, the
// poll pause and the exchanges the builds' steps share. No widgets: the window's timer
// calls tick(), its buttons set requests(), and what the cycle finds goes to the display.
class CalibrationCycle {
public:
    CalibrationCycle(const Profile& profile, DeviceLink& link, BlockStore& store, StatusPoller& poller,
                     CalibrationDisplay& display, CycleSteps& steps);
    ~CalibrationCycle();
    CalibrationCycle(const CalibrationCycle&) = delete;
    CalibrationCycle& operator=(const CalibrationCycle&) = delete;

    const Profile& profile() const { return profile_; }
    BlockStore& store() const { return store_; }
    // The link, for an exchange of a build's own steps (the pipelayer's reach code).
    DeviceLink& link() const { return link_; }
    CalibrationDisplay& display() const { return display_; }
    CalibrationState& state() { return state_; }
    const CalibrationState& state() const { return state_; }
    CalibrationRequests& requests() { return requests_; }

    // The service-mode entry: the poll paused, the steps' entry; a link error fails the
    // entry (the leave, the message, the window closed).
    void enter();
    // The device restart's entry: a failure's message names no form.
    void enterToRestart();
    // One tick of the window's timer: nothing when the timer is off, the timer stopped
    // while the steps run, their errors counted up to the limit.
    void tick();
    // ServiceLeave (the timer stopped, the poll pause ended); a link error reaches the
    // caller.
    void leave();
    // The window's close: the token moved, nothing pending sent.
    void cancel();
    // The close's leave, after cancel(): none after a failed entry; inside another
    // exchange it follows that exchange's end; its error is swallowed.
    void leaveOnClose();
    // The link was lost: the token moved; the message when the cycle was running and
    // the window showing.
    void linkLost();
    // The relay bits from a released box: their exchange now, or when the exchange
    // running ends.
    void relaysClicked(std::uint8_t bits);
    // A capture asked now would not be accepted: the last status reports an error.
    bool capturesRefused() const;

    // Restarts the timer, and stops it.
    void startCycle() { display_.startTimer(); }
    void stopCycle() { display_.stopTimer(); }
    // The tick's good end: the error count back to 0.
    void cycleSucceeded() { state_.exchangeErrors = 0; }
    // A tick or an entry is under way.
    bool running() const { return running_; }

    // The cycle token: the value now, and whether it has moved since.
    int token() const { return token_; }
    bool tokenMoved(int since) const { return token_ != since; }
    // Waits (short waits processing events, long ones through the replaceable long
    // waiter), then throws CycleCancelled when the token moved meanwhile.
    void wait(int ms);
    // Throws CycleCancelled when the token moved since `since`.
    void checkToken(int since) const;

    // The shared exchanges. Each throws CycleCancelled first when the token has moved,
    // and LinkError when the exchange fails.
    // ServiceControl: sensor state().sensorIdx, the action (0 stay, 1 zero, 2 full
    // scale) and the relay bits; its 3-byte reply, the input cleared when asked.
    void serviceControl(std::uint8_t action, std::uint8_t relays, bool clearInput);
    // The status request with byte 6 = 0 into the zeroed reply area (the build's record
    // size); true when its CRC matched. Sets the caption: empty, or "Ошибка CRC!".
    bool readStatus();
    // The reply area, and its zeroing before an entry.
    const QByteArray& replyArea() const { return poller_.reply(); }
    void zeroReplyArea() { poller_.zeroReply(); }
    // A block read into the store (no poll pause: the cycle holds one); true when its
    // CRC matched; a failed read throws its LinkError.
    bool readBlock(int block);
    // The calibration table read again when the state asks for it (or always): false
    // after a read whose CRC failed, with "Ошибка CRC!" shown and the cycle started
    // over; the caption cleared after a good one.
    bool reloadTable(bool always = false);
    // After an exchange of the steps' own (a block write): sends what a click or the
    // close asked for while it ran (the leave, the relay bits), then throws
    // CycleCancelled when the token moved since `since`.
    void afterExchange(int since);

    // The limit of consecutive failed ticks.
    static constexpr int kErrorLimit = 10;

    static QString entryFailedText();        // "Ошибка при входе служебный режим! ..."
    static QString restartEntryFailedText(); // the same for the restart, without the form
    static QString exchangeFailedText();     // "Ошибка при обмене данными, перезапустите форму."

private:
    void moveToken();
    void failEntry();
    void sendPendingLeave();

    const Profile& profile_;
    DeviceLink& link_;
    BlockStore& store_;
    StatusPoller& poller_;
    CalibrationDisplay& display_;
    CycleSteps& steps_;
    CalibrationState state_;
    CalibrationRequests requests_;
    int token_ = 0;
    bool relaysPending_ = false;
    bool leavePending_ = false;
    bool running_ = false;
    bool restarting_ = false; // the entry runs for the device restart
    std::optional<StatusPoller::ScopedPause> pollPause_;
};

} // namespace luva
