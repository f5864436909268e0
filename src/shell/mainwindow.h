#pragma once
// The main window: connect and login, the options panel and settings file, the
// buttons that open the other windows, the keep-alive, the recorder transfers.
#include <QMainWindow>
#include <QString>

#include "deployment.h"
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
struct Profile;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // exePath decides the settings file (extension replaced by ".INI").
    TForm1(Session& session, const QString& exePath, QWidget* parent = nullptr);
    ~TForm1() override;

    Session& session() { return session_; }
    const Profile& profile() const;

    // Main panel
    QWidget* sPanel2;
    QPushButton* sBitBtn10;  // connect / disconnect
    QToolButton* bOptions;
    QPushButton* sBitBtn12;  // monitoring
    QPushButton* sBitBtn5;   // board
    QPushButton* sBitBtn13;  // settings
    QPushButton* sBitBtn3;   // calibration
    QPushButton* sBitBtn2;   // load or reach setting
    QPushButton* sBitBtn6;   // restart
    QPushButton* sBitBtn1;   // recorder download
    QPushButton* sSpeedButton1; // recorder upload, hidden
    QProgressBar* sProgressBar1;
    QPushButton* bStopTransfer; // stops a running recorder transfer
    QStatusBar* sStatusBar1;
    QLabel* statusPanel0;
    QLabel* statusPanel1;

    // Options panel
    QWidget* sPanel0;
    QLineEdit* eNaladchik;
    QLineEdit* eIP;
    QPushButton* sButton1;   // "Сброс"
    QSpinBox* ePort;
    QSpinBox* sSpinEdit1;    // poll interval
    QCheckBox* cbCheck;
    QCheckBox* cbOnMemo;
    QCheckBox* chbSkin;
    QPushButton* sBitBtn4;   // "Переодеть"
    QToolButton* sSpeedButton2; // closes the panel
    QLabel* lVersion;

    QTimer* Timer1; // 10-s lock of the main panel
    QTimer* Timer2; // keep-alive

    int SkinIndex = 0;
    int SavedHeight = 0;
    int IdleTicks = 0;
    QString AccessCode;
    bool recorderRunning_ = false; // a recorder transfer is running

    // Handlers
    void FormShow();
    void FormCloseQuery();
    void bOptionsClick();
    void sSpeedButton2Click();
    void cbCheckClick();
    void chbSkinClick();
    void sBitBtn4Click();
    void sButton1Click();
    void eNaladchikChange();
    void eIPExit();
    void sBitBtn10Click();
    void sBitBtn12Click();
    void sBitBtn13Click();
    void sBitBtn2Click();
    void sBitBtn3Click();
    void sBitBtn5Click();
    void sBitBtn6Click();
    void Timer1Timer();
    void Timer2Timer();
    void ApplicationEvents1ShortCut(int key, Qt::KeyboardModifiers modifiers);
    void IdConnectionIntercept1Connect();
    void IdTCPClient1Connected();
    void IdConnectionIntercept1Disconnect();
    void IdTCPClient1Disconnected();
    void IdConnectionIntercept1Send();
    void IdConnectionIntercept1Receive();

    // Recorder transfers (the download button and the hidden upload button).
    void sBitBtn1Click();
    void sSpeedButton1Click();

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
    void FormCreate();
    void applySkin();
    void disconnectPath();
    void openModal(int kind);
    void announce(const QString& word);

    Session& session_;
    QString exePath_;
    QString settingsPath_;
    Deployment deployment_;
    bool accessPreset_ = false;
    bool shownOnce_ = false;
    bool disconnecting_ = false;
};

// The built-in looks, by name; the first three are the delivered ones.
QStringList skinNames();
void applySkinByIndex(int index, bool active);

} // namespace luva
