#pragma once
#include <QString>

namespace luva {

// The Windows trim: drops characters up to 0x20 at both ends. Unlike
// QString::trimmed it keeps U+00A0, a character of code page 1251.
inline QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

} // namespace luva
