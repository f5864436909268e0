#pragma once
// What the windows of one program share: its profile, the one link to the device,
// the notifier, the login state and the technician's name, the program's folders,
// and the windows created at start. The main window owns the values; other windows
// read them here instead of reaching into the main window.
#include <QColor>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include "blockstore.h"
#include "devicelink.h"
#include "notifier.h"
#include "profile.h"
#include "servicemode.h"
#include "statuspoller.h"

class QDialog;
class QWidget;

namespace luva {

class TextLogWindow;

// The monitoring window's two lamps, painted by the link's send and receive events.
class LinkLamps {
public:
    virtual ~LinkLamps() = default;
    virtual void paintSendLamp(const QColor& colour) = 0;    // Shape2
    virtual void paintReceiveLamp(const QColor& colour) = 0; // Shape1
};

class Session {
public:
    // exeDir: the folder of the executable (settings file, data folders, logs).
    Session(const Profile& profile, const QString& exeDir);

    const Profile& profile;
    DeviceLink link;
    Notifier notifier;

    bool accessGranted = false;
    bool confirmWrites = false;
    QString technicianName;

    QString exeDir;      // with a trailing '/'
    QString dataPath;    // exeDir + "data/"
    QString dataFilesDir() const { return exeDir + QStringLiteral("Data files"); }

    // The status poll, its timers and the reply area; the monitoring window and the
    // text log are its views.
    StatusPoller poller;
    // The poller's reply area: every status request and, after a connect, the device
    // information (bytes 0..14); 32 bytes in the pipelayer build, 64 elsewhere.
    QByteArray& replyBuffer;

    // The cached device blocks and their only way to and from the device: the
    // confirmation when confirmWrites is on, the words, the poll pause and the
    // technician's name come from here.
    std::unique_ptr<BlockStore> store;

    // Set by a short-cut of the settings window; cleared by the connect button.
    bool clearSetupDate = false;

    // The main window's poll interval option (sSpinEdit1).
    std::function<int()> pollInterval = [] { return 300; };

    // Set by the windows as they are created.
    QWidget* mainWindow = nullptr;
    LinkLamps* lamps = nullptr;
    TextLogWindow* textLog = nullptr;
    std::map<WindowKind, QDialog*> windows;
    // The calibration window's service-mode steps; nullptr until it exists.
    ServiceModeControl* serviceMode = nullptr;
    QDialog* window(WindowKind kind) const;

    void announce(const QString& word) { notifier.announce(word); }
};

// The yes/no box before every write to the device; true for Yes.
bool confirmDeviceWrite();

} // namespace luva
