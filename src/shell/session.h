#pragma once
// What the windows of one program share: its profile, the one link to the device,
// the notifier, the login state and the technician's name, the program's folders,
// the block store and the status poller. No window is held here: a window that needs
// another is given the small interface it uses (src/builds/app.cpp wires them).
#include <QString>

#include <functional>
#include <memory>

#include "blocks/blockstore.h"
#include "link/devicelink.h"
#include "shell/notifier.h"
#include "profile/profile.h"
#include "poll/statuspoller.h"

namespace luva {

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

    void announce(const QString& word) { notifier.announce(word); }
};

// The yes/no box before every write to the device; true for Yes.
bool confirmDeviceWrite();

} // namespace luva
