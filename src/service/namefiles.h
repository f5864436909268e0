#pragma once
// The item-name lists of the monitoring window's bit lists, "Box1" to "Box8" in the
// data folder: one name per line, each line ended by CR LF, code page 1251 without a
// signature. A file that starts with a Unicode signature is read in its encoding.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace luva {

// Lines as the platform's string lists split them: CR, LF or CR LF end a line, a
// last line without an end still counts, an empty text has no lines.
QStringList splitLines(const QString& text);

QStringList decodeNameFile(const QByteArray& bytes);
QByteArray encodeNameFile(const QStringList& names);

// nullopt when the file cannot be read.
std::optional<QStringList> readNameFile(const QString& path);
// Replaces the file; false when it cannot be written.
bool writeNameFile(const QString& path, const QStringList& names);

QString nameFilePath(const QString& dataPath, int list);

} // namespace luva
