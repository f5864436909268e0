#pragma once
// Windows code page 1251, the single-byte text of the device, the settings file and
// the name lists. Qt 6 core has no such codec; the upper 128 code points are a table.
#include <QByteArray>
#include <QString>

namespace luva::cp1251 {

// Characters with no place in the code page become '?'.
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
QString decode(const char* bytes, qsizetype size);

} // namespace luva::cp1251
