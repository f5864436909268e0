#pragma once
// The program's settings file: named like the executable with ".INI", beside it,
// sections Main and Skin. Read once at start, written once at close.
#include <QString>

namespace luva {

struct AppSettings {
    bool OnMemo = true;
    int Top = 0;
    int Left = 0;
    bool Skin = true;
    int NumSkin = 0;
    QString NName;
    bool Check = true;
    int Interval = 300;
    QString Host = QStringLiteral("192.168.4.1");
    int Port = 8888;

    // Missing file or key, or an unreadable number: the defaults.
    static AppSettings read(const QString& path);
    // All ten keys, in the order the program has always written them, into the file as
    // it is now; false, the file untouched, when an existing file cannot be read.
    bool write(const QString& path) const;
};

// The settings file of the program at exePath: the extension replaced by ".INI".
QString settingsFilePath(const QString& exePath);

} // namespace luva
