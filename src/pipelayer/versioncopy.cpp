/*
 * Builds the name of a versioned copy of the running program and writes that copy into the
 * program's folder. versionCopyName accepts only the exact shipped file name and strips the dots
 * from the version. copyUnderVersionName streams the executable into a new temporary file in the
 * same folder, gives it the source's permissions and renames it onto the target name, so the
 * target never holds a partly written copy.
 */
#include "pipelayer/versioncopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace luva {

QString executableSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

QString versionCopyName(const QString& exeFileName, const QString& version, const QString& suffix)
{
    // The comparison is case-sensitive, so a program under any other name, the versioned copy
    // included, gets an empty name and makes no copy.
    if (exeFileName != QStringLiteral("LUVA_ZUDU") + suffix || version.isEmpty())
        return QString();
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    return QStringLiteral("LUVA_ZUDU_NORDA Build_") + digits + suffix;
}

bool copyUnderVersionName(const QString& exePath, const QString& version, const QString& suffix)
{
    const QFileInfo exe(exePath);
    const QString name = versionCopyName(exe.fileName(), version, suffix);
    if (name.isEmpty())
        return false;
    const QString dir = exe.absolutePath();
    const QString target = QDir(dir).filePath(name);

    QFile source(exe.absoluteFilePath());
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // created new and exclusively: a link of that name cannot exist
    QTemporaryFile temp(QDir(dir).filePath(QStringLiteral(".LUVA_ZUDU_NORDA-XXXXXX")));
    if (!temp.open())
        return false;
    char buffer[64 * 1024];
    for (;;) {
        // The read goes in 64 KiB pieces; a short write or a read error abandons the copy, and the
        // temporary file is removed with the object.
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (temp.write(buffer, n) != n)
            return false;
    }
    if (!temp.flush())
        return false;
    temp.setPermissions(source.permissions());
    const QString tempPath = temp.fileName();
    temp.close();
    // replaces the name itself (a file or a link there), never what a link points at
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(tempPath.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        return false; // the temporary file removes itself
    // Auto-removal is turned off only after the rename has succeeded, so every earlier return
    // leaves no temporary file behind.
    temp.setAutoRemove(false);
    return true;
}

} // namespace luva
