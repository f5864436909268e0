#pragma once
// The main window: connect and login, the options panel and settings file, the
// buttons that open the other windows, the keep-alive, the recorder transfers.
#include <QList>
#include <QMainWindow>
#include <QPalette>
#include <QRect>
#include <QString>

#include "deployment.h"
#include "profile.h"
#include "settingsfile.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTimer;
class QToolButton;
class QWidget;

namespace luva {

class Session;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // exePath decides the settings file (extension replaced by ".INI").
    MainWindow(Session& session, const QString& exePath, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() { return session_; }
    const Profile& profile() const;

    // Main panel
    QWidget* mainPanel;
    QPushButton* connectButton;  // connect / disconnect
    QToolButton* optionsButton;
    QPushButton* monitoringButton;  // monitoring
    QPushButton* boardButton;   // board
    QPushButton* settingsButton;  // settings
    QPushButton* calibrationButton;   // calibration
    QPushButton* loadSettingButton;   // load or reach setting
    QPushButton* restartButton;   // restart
    QPushButton* downloadButton;   // recorder download
    QPushButton* uploadButton; // recorder upload, hidden
    QProgressBar* transferProgress;
    QPushButton* stopTransferButton; // stops a running recorder transfer
    QStatusBar* linkStatusBar;
    QLabel* linkStateLabel;
    QLabel* firmwareLabel;

    // Options panel
    QWidget* optionsPanel;
    QLineEdit* technicianEdit;
    QLineEdit* hostEdit;
    QPushButton* resetHostButton;   // "Сброс"
    QSpinBox* portSpin;
    QSpinBox* pollIntervalSpin;    // poll interval
    QCheckBox* confirmWritesCheck;
    QCheckBox* rememberPositionCheck;
    QCheckBox* skinCheck;
    QPushButton* nextSkinButton;   // "Переодеть"
    QToolButton* closeOptionsButton; // closes the panel
    QLabel* versionLabel;

    QTimer* panelLockTimer; // 10-s lock of the main panel
    QTimer* keepAliveTimer; // keep-alive

    int skinIndex = 0;
    int savedHeight = 0;
    int idleTicks = 0;
    QString accessCode;
    bool recorderRunning_ = false; // a recorder transfer is running

    // Handlers
    void onFirstShow();
    void saveSettingsOnClose();
    void onOptionsClicked();
    void onCloseOptionsClicked();
    void onConfirmWritesToggled();
    void onSkinToggled();
    void onNextSkinClicked();
    void onResetHostClicked();
    void onTechnicianNameChanged();
    void onHostEditLeft();
    void onConnectClicked();
    void onMonitoringClicked();
    void onSettingsClicked();
    void onLoadSettingClicked();
    void onCalibrationClicked();
    void onBoardClicked();
    void onRestartClicked();
    void onPanelLockElapsed();
    void onKeepAliveTick();
    void onShortcut(int key, Qt::KeyboardModifiers modifiers);
    void queryDeviceInfo();
    // After the firmware query: the question whether a device lost in service mode
    // leaves it, and on Yes the ServiceLeave with its outcome said.
    void offerServiceLeave();
    // The device may have stayed in service mode after a lost link.
    void onServiceModeLeftOpen();
    // Texts of the leave after a lost link.
    static QString serviceModeLeftOpenText(); // the device may have stayed in service mode
    static QString serviceLeaveQuestion();    // asked at the next connect
    static QString serviceLeftText();         // the leave was answered
    static QString serviceLeaveFailedText();  // followed by the link error's text
    void logIn();
    void resetLinkStatus();
    void onLinkDown();
    // The connection has gone (peer closed, failed reconnect, disconnect()).
    void onLinkLost();
    void onLinkSent();
    void onLinkReceived();

    // Recorder transfers (the download button and the hidden upload button).
    void onDownloadClicked();
    void onUploadClicked();

    // The link is (or is being) up: the connect button shows the disconnect text.
    bool linkShownUp() const;
    // The deployment settings in use (access code, preset surnames).
    Deployment& deployment() { return deployment_; }
    QString settingsPath() const { return settingsPath_; }
    // Sets the window height (fixed), as the states of the window have it.
    void setWindowHeight(int h);
    // True while the access code was preset by the technician's surname.
    bool accessPreset() const { return accessPreset_; }

signals:
    // The window has closed: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void loadSettings();
    void applySkin();
    void disconnectPath();
    void openModal(int kind);
    void announce(const QString& word);
    void placeOnScreen();

    Session& session_;
    QString exePath_;
    QString settingsPath_;
    Deployment deployment_;
    bool accessPreset_ = false;
    bool shownOnce_ = false;
    bool disconnecting_ = false;
    bool connecting_ = false; // inside the connect path: a lost link is dealt with at its end
};

// The built-in looks, by name; the first three are the delivered ones.
QStringList skinNames();
// The palette of a built-in look; disabled controls get a dimmed text colour.
QPalette skinPalette(int index);
void applySkinByIndex(int index, bool active);

// Where a window of this frame goes: where it is wanted when it lies wholly on one of
// the screens' available areas, else moved (by the least) onto the area of the screen
// it is most on (the first one when it is on none). A frame larger than the area is
// kept at the area's top left corner.
QPoint placeOnScreen(const QRect& frame, const QList<QRect>& availableAreas);

} // namespace luva
