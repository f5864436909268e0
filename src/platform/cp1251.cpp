/*
 * Converts between QString and single-byte code page 1251 text. Bytes below 0x80 map to the same
 * code unit. Upper bytes decode through kUpper, and encoding searches a sorted reverse table built
 * from kUpper once, on first use. A character with no byte, and each surrogate pair, becomes one
 * '?'.
 */
#include "platform/cp1251.h"

#include <algorithm>
#include <array>
#include <utility>

namespace luva::cp1251 {

namespace {

// The undefined byte 0x98 reads as the replacement character.
constexpr char16_t kUndefined = 0xFFFD;
constexpr char kUnmappable = '?';

// Bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kUpper = {
    // 0x80
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    // 0x90
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    kUndefined, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    // 0xA0
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    // 0xB0
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    // 0xD0
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xE0
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xF0
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

using Reverse = std::array<std::pair<char16_t, unsigned char>, 127>;

// Code point -> byte, sorted by code point; the undefined byte has no entry.
const Reverse& reverseTable()
{
    // This function-local static is built on the first call, which C++ makes thread-safe, and is
    // shared by every later call.
    static const Reverse table = [] {
        // The table has 127 slots: kUpper's 128 entries less its single undefined entry, so the
        // loop fills every slot and the sort leaves no empty pairs.
        Reverse t{};
        std::size_t n = 0;
        for (std::size_t i = 0; i < kUpper.size(); ++i) {
            if (kUpper[i] != kUndefined)
                t[n++] = {kUpper[i], static_cast<unsigned char>(0x80 + i)};
        }
        // Pairs sort by code point first, which is the order the lower_bound in encodeUnit relies
        // on.
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

char encodeUnit(char16_t c)
{
    // The ASCII range, control characters and NUL included, passes through as the same byte.
    if (c < 0x80)
        return static_cast<char>(c);
    const Reverse& table = reverseTable();
    auto it = std::lower_bound(table.begin(), table.end(), c,
                               [](const auto& entry, char16_t v) { return entry.first < v; });
    if (it != table.end() && it->first == c)
        return static_cast<char>(it->second);
    // Any code point missing from the reverse table lands here, including U+FFFD (its byte was
    // left out) and a lone surrogate.
    return kUnmappable;
}

} // namespace

QByteArray encode(const QString& text)
{
    QByteArray out;
    // One byte per UTF-16 unit is an upper bound, since a surrogate pair yields a single byte.
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // A high surrogate not followed by a low one falls through to encodeUnit on its own and
        // becomes '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            // One character outside the BMP: one '?'.
            ++i;
            out.append(kUnmappable);
            continue;
        }
        out.append(encodeUnit(c));
    }
    return out;
}

QString decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

QString decode(const char* bytes, qsizetype size)
{
    // The result holds one character per byte. Every slot is written in the loop before the
    // return, as Qt::Uninitialized requires.
    QString out(size, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Example: byte 0xC0 is read from kUpper[0x40].
        dst[i] = QChar(b < 0x80 ? char16_t(b) : kUpper[b - 0x80]);
    }
    return out;
}

} // namespace luva::cp1251
