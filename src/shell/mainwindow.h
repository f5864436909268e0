#pragma once
// The main window: the connect button and the login's view (the connection itself is
// a ConnectionController), the options panel and settings file, the buttons that open
// the other windows, the recorder transfers. Its controls are its own; tests and the
// test tool find them by their object names.
#include <QList>
#include <QMainWindow>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>

#include <map>

#include "shell/connection.h"
#include "shell/deployment.h"
#include "shell/linklamps.h"
#include "shell/mainpanellock.h"
#include "profile/profile.h"
#include "shell/servicemode.h"
#include "shell/settingsfile.h"

class QCheckBox;
class QDialog;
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

class MainWindow : public QMainWindow, public MainPanelLock, private ConnectionView {
    Q_OBJECT
public:
    // exePath decides the settings file (extension replaced by ".INI").
    MainWindow(Session& session, const QString& exePath, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() { return session_; }
    const Profile& profile() const;

    // What the window is given once the other windows exist (src/builds/app.cpp):
    // the windows its buttons open, by kind; the calibration window's service-mode
    // steps; the monitoring window's lamps, painted on the link's events.
    void addWindow(WindowKind kind, QDialog* window);
    void setServiceMode(ServiceModeControl* control) { serviceMode_ = control; }
    ServiceModeControl* serviceMode() const { return serviceMode_; }
    void setLinkLamps(LinkLamps* lamps);
    LinkLamps* linkLamps() const;

    // MainPanelLock
    void lockMainPanel() override;

    // Connect, login, disconnect and the keep-alive.
    ConnectionController& connection() { return *connection_; }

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

    // Recorder transfers (the download button and the hidden upload button).
    void onDownloadClicked();
    void onUploadClicked();
    // A recorder transfer is running.
    bool recorderRunning() const { return recorderRunning_; }

    // The link is (or is being) up: the connect button shows the disconnect text.
    bool linkShownUp() const override;
    // The deployment settings in use (access code, preset surnames).
    Deployment& deployment();
    QString settingsPath() const { return settingsPath_; }
    // Sets the window height (fixed), as the states of the window have it.
    void setWindowHeight(int h);
    // True while the access code was preset by the technician's surname.
    bool accessPreset() const;
    // The built-in look in use (skinNames()).
    int skinIndex() const { return skinIndex_; }

signals:
    // The window has closed: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class RecorderUi; // the window for the time of one recorder transfer

    void buildUi();
    void loadSettings();
    void applySkin();
    void openModal(WindowKind kind);
    QDialog* window(WindowKind kind) const;
    void announce(const QString& word);
    void placeOnScreen();
    void showConnectCaption();
    void onLinkSent();
    void onLinkReceived();

    // ConnectionView
    QString hostText() const override;
    QString portText() const override;
    quint16 port() const override;
    bool panelEnabled() const override;
    void showLinkUp() override;
    void showLinkDown() override;
    void showConnected() override;
    void showFirmware(const QString& version) override;
    void showNotConnected() override;
    void showTechnician(const QString& name) override;
    void showLoginCaption() override;
    void showLoggedIn() override;
    void closeLinkWindows() override;

    Session& session_;
    QString exePath_;
    QString settingsPath_;
    bool shownOnce_ = false;
    int skinIndex_ = 0;
    int savedHeight_ = 0;
    bool recorderRunning_ = false;
    std::map<WindowKind, QPointer<QDialog>> windows_;
    ServiceModeControl* serviceMode_ = nullptr;
    LinkLamps* lamps_ = nullptr;
    QPointer<QObject> lampsOwner_; // the lamps' window, gone before the main window
    ConnectionController* connection_ = nullptr;

    // Main panel
    QWidget* mainPanel_;
    QPushButton* connectButton_;  // connect / disconnect
    QToolButton* optionsButton_;
    QPushButton* monitoringButton_;
    QPushButton* boardButton_;
    QPushButton* settingsButton_;
    QPushButton* calibrationButton_;
    QPushButton* loadSettingButton_;   // load or reach setting
    QPushButton* restartButton_;
    QPushButton* downloadButton_;   // recorder download
    QPushButton* uploadButton_; // recorder upload, hidden
    QProgressBar* transferProgress_;
    QPushButton* stopTransferButton_; // stops a running recorder transfer
    QStatusBar* linkStatusBar_;
    QLabel* linkStateLabel_;
    QLabel* firmwareLabel_;

    // Options panel
    QWidget* optionsPanel_;
    QLineEdit* technicianEdit_;
    QLineEdit* hostEdit_;
    QPushButton* resetHostButton_;   // "Сброс"
    QSpinBox* portSpin_;
    QSpinBox* pollIntervalSpin_;    // poll interval
    QCheckBox* confirmWritesCheck_;
    QCheckBox* rememberPositionCheck_;
    QCheckBox* skinCheck_;
    QPushButton* nextSkinButton_;   // "Переодеть"
    QToolButton* closeOptionsButton_; // closes the panel
    QLabel* versionLabel_;

    QTimer* panelLockTimer_; // 10-s lock of the main panel
    QTimer* keepAliveTimer_; // keep-alive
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
