#pragma once
#include <QByteArray>
#include <QRandomGenerator>

namespace luva::test {

// Bytes of no pattern, for images that must come back exactly.
inline QByteArray randomBytes(int size)
{
    QByteArray b(size, '\0');
    auto* g = QRandomGenerator::global();
    for (char& c : b)
        c = char(g->bounded(256));
    return b;
}

} // namespace luva::test
