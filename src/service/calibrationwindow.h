#pragma once
// The sensor calibration window (FormNormir) and the device's service mode. The
// entry puts the device into service mode and starts a one-second cycle that keeps
// it there: each tick serves the technician's requests (sensor choice, zero and
// full-scale captures, the recount of a full-scale code), shows the stored codes and
// the live ADC code, and reads the status. Closing the window takes the device out of
// service mode.
//
// What differs between the crane builds and the pipelayer build is a
// CalibrationVariant: its entry, its tick and the group "Коррекция значений
// нормировки". The window owns the state, the timer, the request flags, the cycle
// token and the exchanges the variants share; a variant is installed with
// setVariant() (the crane builds get theirs at construction).
//
// The cycle token: every close, lost link or failed entry moves it on. A tick or an
// entry waits through wait(), which throws CycleCancelled once the token has moved,
// so nothing it started sends another byte or restarts the timer after the leave.
#include <QDialog>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "mainpanellock.h"
#include "servicemode.h"
#include "statuspoller.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace luva {

class CalibrationWindow;
class Session;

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

// Thrown by CalibrationWindow::wait() and the window's exchanges once the cycle token
// has moved (window closed, link lost): the tick or entry ends at once.
class CycleCancelled : public std::runtime_error {
public:
    CycleCancelled() : std::runtime_error("calibration cycle cancelled") {}
};

// A speed button that asks for its action when any mouse button pressed on it is
// released over it, and when it is clicked without the mouse (Space, the accessibility
// press): once per press, before its click.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);
signals:
    void requested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
    bool releasingMouse_ = false; // the click that follows a mouse release asks nothing more
};

// What one build does differently. The window calls enter() from enterServiceMode()
// and turns its errors into the failed entry; it calls cycle() once per tick after
// the timer checks (window showing, timer not already stopped, timer stopped for the
// tick) and counts its errors; buildCorrectionGroup() once when the variant is set.
class CalibrationVariant {
public:
    virtual ~CalibrationVariant() = default;

    // The service-mode entry. Link errors propagate (the window sets entryFailed, sends
    // a best-effort leave and shows the message); returns normally in every other
    // outcome, having started the cycle (w.startCycle()) or not.
    virtual void enter(CalibrationWindow& w) = 0;
    // One tick. Restarts the timer itself (w.startCycle()) where the tick goes on, and
    // calls w.cycleSucceeded() at its good end. A link error propagates and is counted.
    virtual void cycle(CalibrationWindow& w) = 0;
    // The pending recount, served by cycle(): shows its refusal or writes.
    virtual void recount(CalibrationWindow& w) = 0;
    // Fills the group "Коррекция значений нормировки" with the variant's controls.
    virtual void buildCorrectionGroup(CalibrationWindow& w, QGroupBox* group) = 0;

    // The error word of the last status in the reply area: while it is not 0 zero and
    // full-scale captures are not accepted.
    virtual std::uint16_t statusErrorWord(const QByteArray& replyArea) const;
    // A relay box was released: the exchange of the new relay bits.
    virtual void relaysChanged(CalibrationWindow& w);
    // bPeres4et's click disables it (until eFakt changes to a value other than 0).
    virtual bool recountClickDisables() const { return true; }
};

// The crane builds' variant (luva-zudu-4, -2w, -5, -1a, -1b).
std::unique_ptr<CalibrationVariant> craneCalibrationVariant(const Profile& profile);

class CalibrationWindow : public QDialog, public ServiceModeControl {
    Q_OBJECT
public:
    explicit CalibrationWindow(Session& session, QWidget* parent = nullptr);
    ~CalibrationWindow() override;

    // Replaces the variant and rebuilds the correction group from it.
    void setVariant(std::unique_ptr<CalibrationVariant> variant);
    // The main panel it locks when it closes (the leave takes the device out of service).
    void setMainPanelLock(MainPanelLock* lock) { mainPanelLock_ = lock; }
    CalibrationVariant& variant() const { return *variant_; }

    // ServiceModeControl
    void enterServiceMode() override;
    void enterServiceModeToRestart() override;
    void leaveServiceMode() override; // ServiceLeave; a link error reaches the caller
    bool entryFailed() const override { return state_.entryFailed; }

    Session& session() const { return session_; }
    CalibrationState& state() { return state_; }
    CalibrationRequests& requests() { return requests_; }

    // Controls by object name ("eNol", "sCheckBox3", "pD1"); nullptr when absent.
    template <class T = QWidget> T* control(const QString& objectName) const
    {
        return findChild<T*>(objectName);
    }
    template <class T = QWidget> T* control(const char* objectName) const
    {
        return control<T>(QString::fromLatin1(objectName));
    }
    QGroupBox* correctionGroup() const { return correctionGroup_; }
    QLabel* liveLabel() const { return liveLabel_; } // Label1

    // Timer1, the cycle: 1000 ms, single steps stopped and restarted by the tick.
    QTimer* cycleTimer() const { return cycleTimer_; }
    // Restarts the cycle's timer unless the token has moved.
    void startCycle();
    void stopCycle();
    // The tick's good end: the error count back to 0.
    void cycleSucceeded() { state_.exchangeErrors = 0; }

    // The cycle token: the value now, and whether it has moved since.
    int cycleToken() const { return token_; }
    bool tokenMoved(int since) const { return token_ != since; }
    // Waits (short waits processing events, long ones through the replaceable long
    // waiter), then throws CycleCancelled when the token moved meanwhile.
    void wait(int ms);
    // Throws CycleCancelled when the token moved since `since`.
    void checkToken(int since) const;

    // The exchanges the variants share. Each throws CycleCancelled first when the
    // token has moved, and LinkError when the exchange fails.
    // ServiceControl: sensor state().sensorIdx, the action (0 stay, 1 zero, 2 full
    // scale) and the relay bits; its 3-byte reply, the input cleared when asked.
    void serviceControl(std::uint8_t action, std::uint8_t relays, bool clearInput);
    // The status request with byte 6 = 0 into the zeroed reply area (the build's record
    // size); true when its CRC matched. Sets the caption: empty, or "Ошибка CRC!".
    bool readStatus();
    // The session's reply area.
    QByteArray& replyArea() const;
    // A block read into the session's store (no poll pause: the window holds one);
    // true when its CRC matched; a failed read throws its LinkError.
    bool readBlock(int block);

    // After an exchange of the variant's own (a block write): sends what a click or the
    // close asked for while it ran (the leave, the relay bits), then throws
    // CycleCancelled when the token moved since `since`. The helpers above do this
    // themselves.
    void afterExchange(int since);

    // Connects bPeres4et and eFakt, once the variant has made them: the recount
    // request on release, the click's word, eFakt's change enabling the button.
    void wireRecountControls();

    // The cycle's limit of consecutive failed ticks.
    static constexpr int kErrorLimit = 10;

    // Texts.
    static QString entryFailedText();    // "Ошибка при входе служебный режим! ..."
    static QString restartEntryFailedText(); // the same for the restart, without the form
    static QString exchangeFailedText(); // "Ошибка при обмене данными, перезапустите форму."

protected:
    void showEvent(QShowEvent* event) override;
    // Every way the window goes (close(), Esc, done()) runs the closing rules here.
    void done(int result) override;

private:
    void buildWindow();
    void onTick();
    void onRelayClicked();
    void onSpeedButtonReleased(QToolButton* button);
    void onRecountReleased();
    void onLinkLost();
    void onClosed();
    void moveToken();
    void failEntry();
    void sendPendingLeave();

    Session& session_;
    MainPanelLock* mainPanelLock_ = nullptr;
    std::unique_ptr<CalibrationVariant> variant_;
    CalibrationState state_;
    CalibrationRequests requests_;
    int token_ = 0;
    bool relaysPending_ = false;
    bool leavePending_ = false;
    bool closing_ = false;
    bool running_ = false; // a tick or an entry is under way
    bool restarting_ = false; // the entry runs for the device restart
    std::optional<StatusPoller::ScopedPause> pollPause_;

    QTimer* cycleTimer_ = nullptr;
    QLabel* liveLabel_ = nullptr;
    QGroupBox* correctionGroup_ = nullptr;
};

} // namespace luva
