#pragma once
// The indicator board: a black, frameless, maximised window with the device's two
// indicators in large figures, the upper one coloured by the worst load zone, and a
// beep that repeats faster as the load rises. It reads the status record itself every
// 500 ms into the session's reply area. Values that did not come from the last read
// are shown dimmed.
#include <QDialog>
#include <QLabel>

#include <memory>

#include "service/beepplayer.h"
#include "service/boardmodel.h"
#include "shell/session.h"

class QSplitter;
class QTimer;
class QToolButton;

namespace luva {

// An indicator: reports the button of every press and a left click.
class IndicatorLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void pressed(Qt::MouseButton button);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Font size in points for an indicator of this size: the height less 100, at most a
// quarter of the width, at least 1.
int boardFontPoints(int width, int height);

class BoardWindow : public QDialog {
    Q_OBJECT
public:
    // player: the beep's output; the machine's sound output when null.
    explicit BoardWindow(Session& session, std::unique_ptr<BeepPlayer> player = nullptr,
                         QWidget* parent = nullptr);
    ~BoardWindow() override;

    const BoardModel& model() const { return model_; }
    QTimer* tickTimer() const { return tickTimer_; }

    // The 500-ms tick: one status read and what it shows.
    void onTick();
    void onMuteClicked();
    void onUpperPressed(Qt::MouseButton button);
    void onLowerPressed(Qt::MouseButton button);

protected:
    void showEvent(QShowEvent* event) override;
    void coverScreenIfMaximised();
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startTicks();
    void render();
    void fitFont(QLabel* label);
    void restoreNormal();

    QWidget* upperPanel_;       // sPanel1
    IndicatorLabel* upperIndicator_; // FirstInd
    QSplitter* splitter_;       // sSplitter1 (the two panels)
    QWidget* lowerPanel_;       // sPanel2
    IndicatorLabel* lowerIndicator_; // SecondInd
    QWidget* bottomStrip_;      // sPanel3
    QToolButton* muteButton_;   // bSound
    QToolButton* closeButton_;  // sSpeedButton1 "X"
    QLabel* stoppedLabel_;      // shown while updates have stopped after a failure

    Session& session_;
    std::unique_ptr<BeepPlayer> player_;
    BoardModel model_;
    QTimer* tickTimer_;
    // Manual drag of the window where the window system offers no move.
    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace luva
