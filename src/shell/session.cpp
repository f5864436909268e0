#include "session.h"

#include <QDialog>

namespace luva {

Session::Session(const Profile& p, const QString& dir)
    : profile(p), notifier(p), exeDir(dir.endsWith('/') ? dir : dir + '/')
{
    dataPath = exeDir + QStringLiteral("data/");
    replyBuffer = QByteArray(p.statusSize, '\0');
}

QDialog* Session::window(WindowKind kind) const
{
    auto it = windows.find(kind);
    return it == windows.end() ? nullptr : it->second;
}

} // namespace luva
