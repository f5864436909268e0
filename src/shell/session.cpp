#include "session.h"

#include <QDialog>

namespace luva {

Session::Session(const Profile& p, const QString& dir)
    : profile(p), notifier(p), exeDir(dir.endsWith('/') ? dir : dir + '/'), poller(p, link),
      replyBuffer(poller.replyBuffer)
{
    dataPath = exeDir + QStringLiteral("data/");
}

QDialog* Session::window(WindowKind kind) const
{
    auto it = windows.find(kind);
    return it == windows.end() ? nullptr : it->second;
}

} // namespace luva
