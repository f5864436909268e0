#include "shell/session.h"

#include "platform/ui.h"

namespace luva {

Session::Session(const Profile& p, const QString& dir)
    : profile(p), notifier(p), exeDir(dir.endsWith('/') ? dir : dir + '/'), poller(p, link),
      replyBuffer(poller.replyBuffer)
{
    dataPath = exeDir + QStringLiteral("data/");
    BlockStoreHooks hooks;
    hooks.confirmWrite = [this] { return !confirmWrites || confirmDeviceWrite(); };
    hooks.announce = [this](const QString& word) { announce(word); };
    hooks.technicianName = [this] { return technicianName; };
    // A read whose CRC did not match gives its pause up without resuming, so the poll
    // stays stopped; the next block exchange ends with the poll's restart as any other.
    auto held = std::make_shared<int>(0);
    hooks.pausePoll = [this, held] {
        // One block exchange at a time: a pause still held here was given up.
        for (; *held > 0; --*held)
            poller.resume();
        poller.pause();
        ++*held;
        return PollPause([this, held] {
            --*held;
            poller.resume();
        });
    };
    store = std::make_unique<BlockStore>(link, profile, std::move(hooks));
}

bool confirmDeviceWrite()
{
    return ui().askYesNo(QStringLiteral("Внимание!"),
                         QStringLiteral("Подтвердждаете запись данных в прибор? "));
}

} // namespace luva
