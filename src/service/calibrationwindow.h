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
// нормировки". The cycle itself (state, requests, token, poll pause, the shared
// exchanges) is a CalibrationCycle without widgets that the window's timer drives; the
// window shows what it finds. A variant is installed with setVariant() (the crane
// builds get theirs at construction).
#include <QDialog>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "shell/mainpanellock.h"
#include "service/servicecycle.h"
#include "shell/servicemode.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace luva {

class CalibrationWindow;
class Session;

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

// What one build does differently. The window's cycle calls enter() for the entry and
// cycle() once per tick after the timer checks (window showing, timer not already
// stopped, timer stopped for the tick) and counts its errors; buildCorrectionGroup()
// once when the variant is set.
class CalibrationVariant {
public:
    virtual ~CalibrationVariant() = default;

    // The service-mode entry. Link errors propagate (the cycle sets entryFailed, sends a
    // best-effort leave and shows the message); returns normally in every other
    // outcome, having started the cycle (w.cycle().startCycle()) or not.
    virtual void enter(CalibrationWindow& w) = 0;
    // One tick. Restarts the timer itself where the tick goes on, and calls
    // cycleSucceeded() at its good end. A link error propagates and is counted.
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
    bool entryFailed() const override { return cycle_->state().entryFailed; }

    Session& session() const { return session_; }
    // The cycle the window's timer drives.
    CalibrationCycle& cycle() const { return *cycle_; }
    CalibrationState& state() { return cycle_->state(); }
    CalibrationRequests& requests() { return cycle_->requests(); }

    // Label1.
    void showLive(const QString& text);

    // Timer1, the cycle: 1000 ms, single steps stopped and restarted by the tick.
    QTimer* cycleTimer() const { return cycleTimer_; }

    // Connects bPeres4et and eFakt, once the variant has made them: the recount
    // request on release, the click's word, eFakt's change enabling the button.
    void wireRecountControls();

    // The cycle's limit of consecutive failed ticks.
    static constexpr int kErrorLimit = CalibrationCycle::kErrorLimit;

    // Texts.
    static QString entryFailedText() { return CalibrationCycle::entryFailedText(); }
    static QString restartEntryFailedText() { return CalibrationCycle::restartEntryFailedText(); }
    static QString exchangeFailedText() { return CalibrationCycle::exchangeFailedText(); }

protected:
    void showEvent(QShowEvent* event) override;
    // Every way the window goes (close(), Esc, done()) runs the closing rules here.
    void done(int result) override;

private:
    class Display;
    class VariantSteps;

    // Controls by object name ("eNol", "sCheckBox3", "pD1"); nullptr when absent.
    template <class T = QWidget> T* control(const QString& objectName) const
    {
        return findChild<T*>(objectName);
    }
    template <class T = QWidget> T* control(const char* objectName) const
    {
        return control<T>(QString::fromLatin1(objectName));
    }

    void buildWindow();
    void onRelayClicked();
    void onSpeedButtonReleased(QToolButton* button);
    void onRecountReleased();
    void onClosed();

    Session& session_;
    MainPanelLock* mainPanelLock_ = nullptr;
    std::unique_ptr<CalibrationVariant> variant_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<VariantSteps> steps_;
    std::unique_ptr<CalibrationCycle> cycle_;
    bool closing_ = false;

    QTimer* cycleTimer_ = nullptr;
    QLabel* liveLabel_ = nullptr;
    QGroupBox* correctionGroup_ = nullptr;
};

} // namespace luva
