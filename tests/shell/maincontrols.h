/*
 * Looks up the main window's controls once, in the constructor, each by its object name and
 * expected type through ownChild. Tests call controlsOf whenever they need a control, so every
 * call searches the window anew and sees it as it stands, including a caption or visibility
 * changed since the last call. MainControls owns none of the controls; its pointers lead into the
 * window and serve only while that window lives. The two status-bar labels have no names, so they
 * are taken by position after the status bar itself is found.
 */
#pragma once
// The main window's controls as tests reach them: by their pinned object names, the
// way the test tool finds them (controls.h). A control of a window the main window
// parents (the pipelayer's fit editor) is never taken for one of its own.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "controls.h"
#include "shell/mainwindow.h"

namespace luva::test {

struct MainControls {
    // Every control is matched by both its type and its object name; the two status labels come
    // afterwards, once the bar is known.
    explicit MainControls(const MainWindow& w)
        : mainPanel(ownChild<QWidget>(w, "sPanel2")),
          connectButton(ownChild<QPushButton>(w, "sBitBtn10")),
          optionsButton(ownChild<QToolButton>(w, "bOptions")),
          monitoringButton(ownChild<QPushButton>(w, "sBitBtn12")),
          boardButton(ownChild<QPushButton>(w, "sBitBtn5")),
          settingsButton(ownChild<QPushButton>(w, "sBitBtn13")),
          calibrationButton(ownChild<QPushButton>(w, "sBitBtn3")),
          loadSettingButton(ownChild<QPushButton>(w, "sBitBtn2")),
          restartButton(ownChild<QPushButton>(w, "sBitBtn6")),
          downloadButton(ownChild<QPushButton>(w, "sBitBtn1")),
          uploadButton(ownChild<QPushButton>(w, "sSpeedButton1")),
          transferProgress(ownChild<QProgressBar>(w, "sProgressBar1")),
          stopTransferButton(ownChild<QPushButton>(w, "bStopTransfer")),
          linkStatusBar(ownChild<QStatusBar>(w, "sStatusBar1")),
          optionsPanel(ownChild<QWidget>(w, "sPanel0")),
          technicianEdit(ownChild<QLineEdit>(w, "eNaladchik")),
          hostEdit(ownChild<QLineEdit>(w, "eIP")),
          resetHostButton(ownChild<QPushButton>(w, "sButton1")),
          portSpin(ownChild<QSpinBox>(w, "ePort")),
          pollIntervalSpin(ownChild<QSpinBox>(w, "sSpinEdit1")),
          confirmWritesCheck(ownChild<QCheckBox>(w, "cbCheck")),
          rememberPositionCheck(ownChild<QCheckBox>(w, "cbOnMemo")),
          skinCheck(ownChild<QCheckBox>(w, "chbSkin")),
          nextSkinButton(ownChild<QPushButton>(w, "sBitBtn4")),
          closeOptionsButton(ownChild<QToolButton>(w, "sSpeedButton2")),
          versionLabel(ownChild<QLabel>(w, "lVersion")),
          panelLockTimer(ownChild<QTimer>(w, "Timer1")),
          keepAliveTimer(ownChild<QTimer>(w, "Timer2"))
    {
        // The status bar's two labels have no names: the state first, the firmware second.
        if (linkStatusBar) {
            // FindDirectChildrenOnly leaves out any label nested deeper in the bar; the list
            // follows the bar's child order, so the first label is the state.
            const QList<QLabel*> labels = linkStatusBar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
            // With fewer than two labels, or no status bar, both pointers stay nullptr from their
            // initialisers.
            if (labels.size() >= 2) {
                linkStateLabel = labels[0];
                firmwareLabel = labels[1];
            }
        }
    }

    QWidget* mainPanel;
    QPushButton* connectButton;
    QToolButton* optionsButton;
    QPushButton* monitoringButton;
    QPushButton* boardButton;
    QPushButton* settingsButton;
    QPushButton* calibrationButton;
    QPushButton* loadSettingButton;
    QPushButton* restartButton;
    QPushButton* downloadButton;
    QPushButton* uploadButton;
    QProgressBar* transferProgress;
    QPushButton* stopTransferButton;
    QStatusBar* linkStatusBar;
    QWidget* optionsPanel;
    QLineEdit* technicianEdit;
    QLineEdit* hostEdit;
    QPushButton* resetHostButton;
    QSpinBox* portSpin;
    QSpinBox* pollIntervalSpin;
    QCheckBox* confirmWritesCheck;
    QCheckBox* rememberPositionCheck;
    QCheckBox* skinCheck;
    QPushButton* nextSkinButton;
    QToolButton* closeOptionsButton;
    QLabel* versionLabel;
    // Timers are found by name like the widgets; the fixture stops keepAliveTimer through this
    // pointer.
    QTimer* panelLockTimer;
    QTimer* keepAliveTimer;
    QLabel* linkStateLabel = nullptr;
    QLabel* firmwareLabel = nullptr;
};

// Returns a fresh lookup by value each time; nothing is cached between calls.
inline MainControls controlsOf(const MainWindow& w) { return MainControls(w); }

} // namespace luva::test
