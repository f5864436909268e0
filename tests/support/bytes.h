#pragma once
#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

#include <cstdint>
#include <initializer_list>

namespace luva::test {

// The bytes with "offset:hex" chunks (separated by blanks) written over them.
inline QByteArray overlaid(QByteArray bytes, const char* chunks)
{
    for (const QByteArray& chunk : QByteArray(chunks).split(' ')) {
        if (chunk.isEmpty())
            continue;
        const QList<QByteArray> parts = chunk.split(':');
        const QByteArray piece = QByteArray::fromHex(parts[1]);
        bytes.replace(parts[0].toInt(), piece.size(), piece);
    }
    return bytes;
}

// Bytes of no pattern, for images that must come back exactly.
inline QByteArray randomBytes(int size)
{
    QByteArray b(size, '\0');
    auto* g = QRandomGenerator::global();
    for (char& c : b)
        c = char(g->bounded(256));
    return b;
}

// CRC-8 over the bytes, bit by bit (polynomial 0x31, initial 0xFF, no reflection, no
// final XOR; 0xF7 over "123456789"): the tests' own reference, apart from the link's table.
inline std::uint8_t referenceCrc8(const QByteArray& bytes)
{
    std::uint8_t crc = 0xFF;
    for (char c : bytes) {
        crc ^= std::uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = std::uint8_t((crc & 0x80) ? (crc << 1) ^ 0x31 : crc << 1);
    }
    return crc;
}

// A request frame from its seven leading bytes: their CRC and CR LF appended.
inline QByteArray referenceFrame(std::initializer_list<int> seven)
{
    QByteArray f;
    for (int b : seven)
        f.append(char(b));
    f.append(char(referenceCrc8(f)));
    f.append("\r\n", 2);
    return f;
}

} // namespace luva::test
