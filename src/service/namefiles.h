#pragma once
// The item-name lists of the monitoring window's bit lists, "Box1" to "Box8" in the
// data folder: one name per line, each line ended by CR LF, code page 1251 without a
// signature. A file that starts with a Unicode signature and reads in that encoding is
// read in it.
//
// A list shows one name per status bit, so a file is read only as far as a list can
// show: the first kNamesPerFile names of at most kNameLength characters each, from the
// file's first bytes only, however long the file is. A file with more than that is
// "cut": the list shows its beginning, and the file is never replaced, since its unread
// part could not be written back without splicing it into the names the list holds.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace luva {

inline constexpr int kNamesPerFile = 8;
inline constexpr int kNameLength = 255;

struct NameList {
    QStringList names;
    bool cut = false; // the file holds more than the names read
};

// The names in the file's bytes (or in its beginning, with whole false), within the
// bounds above.
NameList decodeNameFile(const QByteArray& bytes, bool whole = true);
QByteArray encodeNameFile(const QStringList& names);

// nullopt when the file cannot be read; *cut, when given, tells whether the file holds
// more than was read.
std::optional<QStringList> readNameFile(const QString& path, bool* cut = nullptr);
// Replaces the file; false when it cannot be written. A file there that is cut on
// reading is left as it is (true, with *kept set).
bool writeNameFile(const QString& path, const QStringList& names, bool* kept = nullptr);

// The one line the monitoring window shows for the files that were cut on reading.
QString cutNameFilesMessage(const QStringList& paths);

QString nameFilePath(const QString& dataPath, int list);

} // namespace luva
