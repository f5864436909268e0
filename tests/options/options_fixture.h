#pragma once
// A global settings block as a device may hold it, and a readable byte comparison.
#include <QByteArray>

#include <algorithm>
#include <string>

namespace luva::test {

inline QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Bytes 31..118 of a block as a device may hold them, every field in its range and
// some bits no control owns; the rest of the block is noise to be kept.
inline QByteArray fixture()
{
    QByteArray b(528, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 53 + 7) & 0xFF);
    const QByteArray middle = hex("2C 01"                          // 31 poll 300 ms
                                  "85"                             // 33 RS-232 on, 19200, bit 7
                                  "AD"                             // 34 mechanisms 1, 3, 4; winches 2, 4
                                  "FF"                             // 35 every bit
                                  "00 00 C0 3F 00 00 00 00 00 00 00 00 00 00 00 00" // 36 weights 1.5
                                  "00 00 A0 40 00 00 00 00 00 00 00 00 00 00 00 00" // 52 capacities 5
                                  "E3 00 00 00"                    // 68 crane, winch 1, bits 5..7
                                  "C8"                             // 72 pre-stop 200 s
                                  "41 42 00 43 44 00 00 00"        // 73 "AB", 0, "CD"
                                  "20 CC E5 F5 31 20 00 00"        // 81 " Мех1 "
                                  "41 42 43 44 45 46 47 48"        // 89 "ABCDEFGH", no zero
                                  "00 00 00 00 00 00 00 00"        // 97
                                  "05 01"                          // 105 500 ms, КЕДАН
                                  "49 07"                          // 107 RTU on, 19200, bit 6; address 7
                                  "10 40"                          // 109 filters 16, 64
                                  "0A 02 03 83"                    // 111 COM 1000 ms, ModBus, 3, on 4800 bit 7
                                  "14 01 09 10");                  // 115 LIN 2000 ms, КЕДАН, 9, off 38400
    b.replace(31, middle.size(), middle);
    return b;
}

inline std::string differences(const QByteArray& got, const QByteArray& want)
{
    std::string out;
    for (int i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i])
            out += " byte " + std::to_string(i) + ": " + QByteArray(1, got[i]).toHex().toStdString()
                   + " instead of " + QByteArray(1, want[i]).toHex().toStdString();
    return out.empty() ? "same" : out;
}

} // namespace luva::test
