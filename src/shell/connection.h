#pragma once
// Connect, login, disconnect and the keep-alive of the main window, without widgets:
// the exchanges go over the session's link, the boxes through ui(), and what the
// technician sees through the ConnectionView the main window provides.
#include <QObject>
#include <QString>

#include "shell/deployment.h"

namespace luva {

class Session;
struct Profile;

// What the connection shows and reads on the main window.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;
    virtual QString hostText() const = 0; // the device's address as typed (eIP)
    virtual QString portText() const = 0; // the port as shown (ePort)
    virtual quint16 port() const = 0;
    // The connect button has the disconnect caption.
    virtual bool linkShownUp() const = 0;
    // False while the main panel is locked.
    virtual bool panelEnabled() const = 0;
    // The connect button gets the disconnect caption.
    virtual void showLinkUp() = 0;
    // The connect button gets the connect caption with the address, the window its
    // collapsed height, the upload button goes.
    virtual void showLinkDown() = 0;
    // The status bar: connected, no firmware version (until one is read).
    virtual void showConnected() = 0;
    virtual void showFirmware(const QString& version) = 0;
    // The status bar: not connected, no firmware version.
    virtual void showNotConnected() = 0;
    // The technician's name in its edit.
    virtual void showTechnician(const QString& name) = 0;
    // The caption with the technician's name, in the builds that set it at the login.
    virtual void showLoginCaption() = 0;
    // The login is through: the window gets its logged-in height.
    virtual void showLoggedIn() = 0;
    // The windows that live on the link (monitoring, settings) close.
    virtual void closeLinkWindows() = 0;
};

class ConnectionController : public QObject {
    Q_OBJECT
public:
    ConnectionController(Session& session, ConnectionView& view, QObject* parent = nullptr);

    // The deployment settings in use (access code, preset surnames); whether the access
    // code is preset follows from the technician's name the session holds now.
    void setDeployment(Deployment deployment);
    Deployment& deployment() { return deployment_; }
    bool accessPreset() const { return accessPreset_; }

    // The connect button: connects and logs in, or disconnects while the link is up.
    void onConnectClicked();
    // One tick of the keep-alive timer.
    void onKeepAliveTick();
    // Ticks without traffic on the link since the last exchange.
    int idleTicks() const { return idleTicks_; }
    // Starts the count elsewhere (a test that needs the keep-alive due).
    void setIdleTicks(int ticks) { idleTicks_ = ticks; }

    // Texts of the leave after a lost link.
    static QString serviceModeLeftOpenText(); // the device may have stayed in service mode
    static QString serviceLeaveQuestion();    // asked at the next connect
    static QString serviceLeftText();         // the leave was answered
    static QString serviceLeaveFailedText();  // followed by the link error's text

private:
    const Profile& profile() const;
    void disconnectPath();
    void queryDeviceInfo();
    // After the firmware query: the question whether a device lost in service mode
    // leaves it, and on Yes the ServiceLeave with its outcome said.
    void offerServiceLeave();
    void logIn();
    void resetLinkStatus();
    void onLinkDown();
    // The connection has gone (peer closed, failed reconnect, disconnect()).
    void onLinkLost();
    void onTraffic() { idleTicks_ = 0; }

    Session& session_;
    ConnectionView& view_;
    Deployment deployment_;
    bool accessPreset_ = false;
    QString accessCode_;
    int idleTicks_ = 0;
    bool disconnecting_ = false;
    bool connecting_ = false; // inside the connect path: a lost link is dealt with at its end
};

} // namespace luva
