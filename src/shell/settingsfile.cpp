/*
 * Reads and writes the settings file as one AppSettings value. read() starts from the struct's
 * defaults and replaces each key that is found. write() loads the existing file so that keys it
 * does not know are kept, overwrites its own ten keys, and saves the file.
 */
#include "shell/settingsfile.h"

#include <QFileInfo>

#include "platform/inifile.h"

namespace luva {

namespace {
const QString kMain = QStringLiteral("Main");
const QString kSkin = QStringLiteral("Skin");
} // namespace

AppSettings AppSettings::read(const QString& path)
{
    const IniFile ini(path);
    AppSettings s;
    // The key Skin is in section Main, and only NumSkin is in section Skin.
    s.OnMemo = ini.readBool(kMain, QStringLiteral("OnMemo"), s.OnMemo);
    s.Top = ini.readInteger(kMain, QStringLiteral("Top"), s.Top);
    s.Left = ini.readInteger(kMain, QStringLiteral("Left"), s.Left);
    s.Skin = ini.readBool(kMain, QStringLiteral("Skin"), s.Skin);
    s.NumSkin = ini.readInteger(kSkin, QStringLiteral("NumSkin"), s.NumSkin);
    s.NName = ini.readString(kMain, QStringLiteral("NName"), s.NName);
    s.Check = ini.readBool(kMain, QStringLiteral("Check"), s.Check);
    s.Interval = ini.readInteger(kMain, QStringLiteral("Interval"), s.Interval);
    s.Host = ini.readString(kMain, QStringLiteral("Host"), s.Host);
    s.Port = ini.readInteger(kMain, QStringLiteral("Port"), s.Port);
    return s;
}

bool AppSettings::write(const QString& path) const
{
    // Keys of other programs and builds stay; a file that cannot be read is never replaced.
    IniFile ini(path);
    // The file is left as it is when it cannot be read, so that keys of other programs and builds
    // are not lost.
    if (!ini.readWell())
        return false;
    ini.writeInteger(kMain, QStringLiteral("Top"), Top);
    ini.writeInteger(kMain, QStringLiteral("Left"), Left);
    ini.writeBool(kMain, QStringLiteral("Skin"), Skin);
    ini.writeInteger(kMain, QStringLiteral("Interval"), Interval);
    ini.writeBool(kMain, QStringLiteral("Check"), Check);
    ini.writeBool(kMain, QStringLiteral("OnMemo"), OnMemo);
    ini.writeString(kMain, QStringLiteral("NName"), NName);
    ini.writeString(kMain, QStringLiteral("Host"), Host);
    ini.writeInteger(kMain, QStringLiteral("Port"), Port);
    ini.writeInteger(kSkin, QStringLiteral("NumSkin"), NumSkin);
    // The result of the save is the result of write().
    return ini.saveAs(path);
}

QString settingsFilePath(const QString& exePath)
{
    const QFileInfo fi(exePath);
    // completeBaseName() drops only the last suffix: "C:/prog/luva.exe" gives "C:/prog/luva.INI",
    // and "a.b.exe" gives "a.b.INI".
    return fi.absolutePath() + '/' + fi.completeBaseName() + QStringLiteral(".INI");
}

} // namespace luva
