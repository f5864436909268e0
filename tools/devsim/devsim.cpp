/*
 * Simulates a limiter device on a localhost TCP port so that tests can drive the link code against
 * it. At construction it builds a memory image of fixed-size blocks: a norm table, four mode
 * blocks, options, identification, last operations, recorder noise and an on/off log. A QTcpServer
 * and one Session per client live on a private QThread that start creates. Each session parses
 * framed requests from its input, answers them from memory, from the device info, from a generated
 * or set status record or from the clock, and queues replies that pump sends in order. Everything
 * the test thread reads or sets sits under mutex m. The public methods reach the sockets only
 * through onThread, as a blocking queued call, so start must come before any network use, and stop
 * tears the sessions down before the thread quits.
 */
#include "devsim.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <numbers>
#include <optional>

#include "platform/cp1251.h"
#include "link/crc8.h"
#include "link/frame.h"

namespace luva::sim {

namespace {

// Index of the identification block. initialMemory fills it, and setSerial writes into it at
// kIdentSerialOffset.
constexpr int kIdentBlock = 6;
constexpr int kIdentSerialOffset = 32; // the serial number inside the IdentBlock
// First block of the on/off log. Blocks 8 up to this one hold recorder noise, and a memory of at
// most 746 blocks has no log at all.
constexpr int kOnOffFirst = 746;
// A valid write header whose count exceeds this is not held for a data packet. It goes to
// handleRequest instead, which has no write case, so it is recorded and gets no reply.
constexpr int kMaxPacket = 1024; // a write header announcing more is not followed
constexpr int kTurnaroundMs = 5;  // from one reply sent to the next request's reply
// The fixed three-byte replies: an accept for ready, service, keep-alive and accepted writes, a
// refusal for refused writes and RefuseAck, and a mangled accept that WrongCrc sends in place of
// an accept reply.
const QByteArray kAccepted("\xAA\xBB\x00", 3);
const QByteArray kRefused("\x00\x00\x00", 3);
const QByteArray kMangledAck("\xBB\xAA\x00", 3);

// Little-endian field writers on a block.
void putU8(QByteArray& b, int at, int v) { b[at] = char(std::uint8_t(v)); }
// Stores the low byte first, so 2019 (0x07E3) becomes E3 07. Bits above 16 are lost.
void putU16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
// The value is cast to unsigned first, so a negative value is written as its two's-complement
// bytes: -1 gives FF FF FF FF.
void putI32(QByteArray& b, int at, qint32 v)
{
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((u >> (8 * i)) & 0xFF);
}
// Copies the float's bit pattern into an integer and writes it low byte first. On the usual IEEE
// platforms 1.0f gives 00 00 80 3F.
void putFloat(QByteArray& b, int at, float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    putI32(b, at, qint32(u));
}
// Encodes the text as cp1251, cuts it to size bytes and pads with zero bytes. A text that fills
// the field exactly has no terminating zero.
void putText(QByteArray& b, int at, int size, const QString& text)
{
    const QByteArray t = cp1251::encode(text).left(size);
    for (int i = 0; i < size; ++i)
        b[at + i] = i < t.size() ? t[i] : '\0';
}
// Reads low byte first. getI16 reinterprets the result as signed, so FF FF reads as 65535 here and
// as -1 there.
int getU16(const QByteArray& b, int at)
{
    return std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8);
}
int getI16(const QByteArray& b, int at) { return std::int16_t(getU16(b, at)); }

// Days counted from 30 Dec 1899: 31 Dec 1899 gives 1 and 1 Jan 1900 gives 2.
int daysSince1899(const QDate& d) { return int(QDate(1899, 12, 30).daysTo(d)); }

// Seven bytes: second, minute, hour, day, month, year minus 2000, weekday. Qt numbers Monday 1 to
// Sunday 7, so %7+1 turns Sunday 7 into 1 and Monday 1 into 2.
void putClock(QByteArray& b, int at, const QDateTime& t)
{
    putU8(b, at, t.time().second());
    putU8(b, at + 1, t.time().minute());
    putU8(b, at + 2, t.time().hour());
    putU8(b, at + 3, t.date().day());
    putU8(b, at + 4, t.date().month());
    putU8(b, at + 5, t.date().year() - 2000);
    putU8(b, at + 6, t.date().dayOfWeek() % 7 + 1); // 1 = Sunday
}

// The five-byte stamp of the last-operations records. It has no seconds and no weekday.
void putStamp5(QByteArray& b, int at, const QDateTime& t)
{
    putU8(b, at, t.time().minute());
    putU8(b, at + 1, t.time().hour());
    putU8(b, at + 2, t.date().day());
    putU8(b, at + 3, t.date().month());
    putU8(b, at + 4, t.date().year() - 2000);
}

// Calibration codes of mode m, sensor s.
int zeroCode(int m, int s) { return 8000 + 120 * s + 15 * m; }
// Mode 0, sensor 1 gives zero 8120 and full 24250. generatedStatus also falls back on these when
// the memory is shorter than one block.
int fullCode(int m, int s) { return 24000 + 250 * s - 40 * m; }

// Block 0 holds one 16-byte row per mode at 16*m: four zero codes at bytes 0..7 and four
// full-scale codes at 8..15. serviceCommand writes calibrations into the same layout.
QByteArray normTable()
{
    QByteArray b(kBlockSize, '\0');
    for (int m = 0; m < 4; ++m)
        for (int s = 0; s < 4; ++s) {
            putU16(b, 16 * m + 2 * s, zeroCode(m, s));
            putU16(b, 16 * m + 8 + 2 * s, fullCode(m, s));
        }
    putU8(b, 72, 2);
    return b;
}

// The pipelayer's mode: a 40 t capacity, the two coefficient sets, thresholds at their
// usual values, the load chart of load(R) = 60 / R + 1.5 - 0.05 R from 1.5 m to 7 m
// after a first point at 1 m, its coefficients, the corrections of a boom axis 0.5 m
// off and 1.2 m high, and bytes no field owns in a pattern.
QByteArray pipelayerModeBlock()
{
    // The pattern goes in first so that bytes no field writes hold non-zero values. The fields
    // below then overwrite their own bytes.
    QByteArray b(kBlockSize, '\0');
    for (int i = 0; i < kBlockSize; ++i)
        putU8(b, i, (i * 29 + 7) & 0xFF);
    putU8(b, 0, 1);
    putU8(b, 1, 0);
    putFloat(b, 2, 40.0f);
    const float sets[8] = {1.0f, 0.95f, 0.9f, 0.85f, 1.1f, 1.0f, 0.97f, 0.92f};
    for (int i = 0; i < 8; ++i)
        putFloat(b, 6 + 4 * i, sets[i]);
    // Eleven one-byte thresholds at 38..48. Negative values are stored as their low byte, so -2
    // becomes 0xFE.
    const int thresholds[11] = {90, 80, 100, 90, 110, 120, -2, 3, 2, -4, 5};
    for (int i = 0; i < 11; ++i)
        putU8(b, 38 + i, thresholds[i]);
    putU8(b, 49, 0xFA); // upwards, pre-stop, no auto-correction, slack sound, apply marks
    putU8(b, 50, 0x24); // apply mark, spare bit 2
    const float a = 60.0f, c0 = 1.5f, c1 = -0.05f;
    putFloat(b, 51, a);
    putFloat(b, 55, c0);
    putFloat(b, 59, c1);
    const double offset = 0.5, height = 1.2;
    // Six corrections at 63.. for 0, 3, ..., 15 degrees. At 0 degrees the value is 0. At 3 degrees
    // it is 0.5*0.99863 + 1.2*0.05234 - 0.5 ≈ 0.0621.
    for (int i = 0; i < 6; ++i) {
        const double angle = 3 * i * std::numbers::pi / 180;
        putFloat(b, 63 + 4 * i, float(offset * std::cos(angle) + height * std::sin(angle) - offset));
    }
    putFloat(b, 87, 8.5f);
    putFloat(b, 91, float(offset));
    putFloat(b, 95, float(height));
    putFloat(b, 99, 1.0f);
    putFloat(b, 103, 7.5f);
    const float reaches[8] = {1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    // Sixteen chart points of reach and load, 8 bytes apart from 109. Point 0 stores the 40 t
    // capacity. Points 1..7 store the formula rounded to 0.1 t, so r = 2 gives 30 + 1.5 - 0.1 =
    // 31.4. Points 8..15 stay zero.
    for (int k = 0; k < 16; ++k) {
        const float r = k < 8 ? reaches[k] : 0.0f;
        const float load = k == 0 ? 40.0f : k < 8 ? std::round((a / r + c0 + c1 * r) * 10) / 10 : 0.0f;
        putFloat(b, 109 + 8 * k, r);
        putFloat(b, 113 + 8 * k, load);
    }
    putFloat(b, 257, 100.0f);
    return b;
}

// Only mode 1 of the pipelayer has content; its other modes are zero blocks. The crane capacity
// falls by 5 t per mode, from 25 t in mode 1 to 10 t in mode 4, and each channel gets half of it.
QByteArray modeBlock(int mode, ModeContent content)
{
    if (content == ModeContent::Pipelayer)
        return mode == 1 ? pipelayerModeBlock() : QByteArray(kBlockSize, '\0');
    QByteArray b(kBlockSize, '\0');
    const bool twoChannels = content == ModeContent::TwoWinch;
    const bool jib = content == ModeContent::JibZones6 || content == ModeContent::JibZones5;
    const float crane = 25.0f - 5.0f * float(mode - 1);
    const float channel = crane / 2.0f;
    // Channels 3 and 4 and winch 2: the four-channel crane in modes 1 and 2; the jib
    // crane's channel 3 beside winch 1 in mode 1; none with two channels.
    const bool second = !twoChannels && !jib && mode <= 2;
    // The jib crane's third channel is in use only in mode 1.
    const bool jibThird = jib && mode == 1;
    // Winch 1 of channels 1 and 2: all but the two-channel crane's mode 2.
    const bool paired = !(twoChannels && mode == 2);
    putU8(b, 0, 1); // hook
    putU8(b, 1, 0); // own relay
    // Floats at 2..29: capacity, four channel capacities, two winch capacities. The four-channel
    // crane in mode 2 gives 20, four times 10, then 20 and 20.
    putFloat(b, 2, crane);
    putFloat(b, 6, channel);
    putFloat(b, 10, channel);
    putFloat(b, 14, second || jibThird ? channel : 0.0f);
    putFloat(b, 18, second ? channel : 0.0f);
    putFloat(b, 22, paired ? crane : 0.0f);
    putFloat(b, 26, second ? crane : 0.0f);
    const int thresholds[] = {90, 105, 110, 95, 90, 90, 90, 90};
    for (int i = 0; i < 8; ++i)
        putU8(b, 30 + i, thresholds[i]);
    // -10 is stored as its low byte 0xF6 at 38..41.
    for (int i = 0; i < 4; ++i)
        putU8(b, 38 + i, -10);
    putU8(b, 42, 20);
    putU8(b, 43, 30);
    putU8(b, 44, 10);
    putU8(b, 45, 5);
    putU8(b, 46, -5);
    putU8(b, 47, 5);
    putU8(b, 48, 95);
    putU8(b, 49, 50);
    putU8(b, 50, 100);
    // Byte 51 carries fixed bits plus 0x20, which follows paired.
    putU8(b, 51, 0x80 | (paired ? 0x20 : 0) | 0x02 | 0x01);
    putU8(b, 52, 0x10);
    putU8(b, 53, 0x00);
    // The four-channel crane stores both channels of a winch in use; the others store
    // the channel boxes as they are.
    const bool channelsInUse[] = {!jib && (paired || twoChannels), !jib && (paired || twoChannels),
                                  second || jibThird, second};
    // One byte per channel at 54..57, holding 1 for in use and 0 otherwise.
    for (int c = 0; c < 4; ++c)
        putU8(b, 54 + c, channelsInUse[c] ? 1 : 0);
    const float hook = 0.5f;
    // Four hook values at 58..73, and at 75..90 the same hook as a percentage of capacity:
    // 0.5/25*100 = 2.0 in mode 1. Byte 74 sits between the two groups, and the zones begin at 91.
    for (int w = 0; w < 4; ++w) {
        putFloat(b, 58 + 4 * w, hook);
        putFloat(b, 75 + 4 * w, hook / crane * 100.0f);
    }
    putU8(b, 74, 0);
    switch (content) {
    case ModeContent::Crane:
        // Bytes the crane's page does not interpret, as a device may hold them.
        for (int i = 91; i < kBlockSize; ++i)
            putU8(b, i, (i * 29 + mode * 7) & 0xFF);
        break;
    case ModeContent::TwoWinch:
    case ModeContent::Pipelayer:
        break;
    case ModeContent::JibZones6:
    case ModeContent::JibZones5: {
        // Twelve zones from 3 m out, the permitted load falling with the reach.
        const int entry = content == ModeContent::JibZones6 ? 6 : 5;
        // A six-byte entry holds code, load in 0.1 t and reach in 0.1 m. A five-byte entry holds
        // code, a percent byte and reach. Mode 1 with JibZones6 and k = 2 puts code 1600, load
        // max(10, 250 - 30) = 220 and reach 70 at byte 103.
        for (int k = 0; k < 12; ++k) {
            const int at = 91 + entry * k;
            const int reach = 30 + 20 * k;  // 0.1 m
            putU16(b, at, 1000 + 300 * k); // sensor code
            if (entry == 6) {
                putU16(b, at + 2, std::max(10, int(crane * 10) - 15 * k)); // 0.1 t
                putU16(b, at + 4, reach);
            } else {
                putU8(b, at + 2, 100 - 6 * k); // percent
                putU16(b, at + 3, reach);
            }
        }
        // The limit floats follow the twelve entries: at 163 for six-byte entries and at 151 for
        // five-byte ones.
        const int limits = 91 + 12 * entry;
        putFloat(b, limits, crane * 0.8f);      // Q1
        putFloat(b, limits + 4, crane * 0.6f);  // Q2
        putFloat(b, limits + 8, 20.0f);         // QL1
        putFloat(b, limits + 12, 18.0f);        // QL2
        if (entry == 6) {
            putFloat(b, limits + 16, 250.0f);   // 2.5 t x 100
            putFloat(b, limits + 20, 1000.0f);  // 10 t x 100
        }
        break;
    }
    }
    return b;
}

// The global settings as a limiter of each line holds them: its inputs and outputs, the
// poll, the serial ports and, on the two-winch crane, two mechanisms in use.
QByteArray optionsBlock(ModeContent content)
{
    QByteArray b(kBlockSize, '\0');
    const bool twoWinch = content == ModeContent::TwoWinch;
    const bool crane = content == ModeContent::Crane;
    // The first six inputs are numbered 1..6 and the rest are 0. The two-winch crane keeps only
    // the first three.
    const int inputs[16] = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        putU8(b, i, twoWinch && i >= 3 ? 0 : inputs[i]);
    if (twoWinch) {
        // four relays: the lift stops and slack stops of winches 1 and 2
        for (const auto& [at, mask] : {std::pair{16, 0x01}, {17, 0x02}, {24, 0x04}, {25, 0x08}})
            putU8(b, at, mask);
    } else {
        // Fifteen output bytes at 16..30: the first eight are single bits 0x01..0x80 and the rest
        // are 0. The two-winch branch above writes only bytes 16, 17, 24 and 25.
        for (int i = 0; i < 15; ++i)
            putU8(b, 16 + i, i < 8 ? (1 << i) : 0);
    }
    putU16(b, 31, 50);            // sensor poll, ms
    putU8(b, 33, 0x01 | 0x02);    // RS-232 on, 9600
    putU8(b, 72, 3);              // pre-stop, s
    // Four eight-byte names at 73, 81, 89 and 97. On the two-winch crane the name at 81 is
    // overwritten below, and that name fills its eight bytes with no terminator.
    for (int m = 0; m < 4; ++m)
        putText(b, 73 + 8 * m, 8, QStringLiteral("Мех%1").arg(m + 1));
    if (twoWinch) {
        putU8(b, 34, 0x03);       // mechanisms 1 and 2
        putU8(b, 35, 0x01);       // mechanism control on
        putFloat(b, 36, 1.5f);
        putFloat(b, 40, 2.25f);
        putFloat(b, 52, 5.0f);
        putFloat(b, 56, 8.0f);
        putU8(b, 68, 0x01);       // mechanism 1 on the crane
        putU8(b, 69, 0x02);       // mechanism 2 on winch 1
        putText(b, 81, 8, QStringLiteral("Тележка1"));
    }
    putU8(b, 105, 5);
    putU8(b, 107, 0x04);
    putU8(b, 108, 1);
    putU8(b, 109, crane ? 4 : 16);   // filters: 1..32 and 1..128 on the crane, 1..255 elsewhere
    putU8(b, 110, crane ? 8 : 64);
    putU8(b, 111, 10);
    putU8(b, 113, 1);
    putU8(b, 114, 0x01 | 0x04);
    putU8(b, 115, 10);
    putU8(b, 116, content == ModeContent::Pipelayer ? 2 : 0);
    putU8(b, 117, 2);
    putU8(b, 118, 0x08);
    // Bytes the configurator does not interpret, as a device may hold them.
    for (int i = 119; i < kBlockSize; ++i)
        putU8(b, i, (i * 37 + 11) & 0xFF);
    return b;
}

// Text fields sit at fixed offsets, with the dates stored as day counts at 109 and 363 and the
// years as 16-bit values. The text at 32 is the serial that setSerial overwrites.
QByteArray identBlock()
{
    QByteArray b(kBlockSize, '\0');
    putText(b, 0, 32, QStringLiteral("РП ЛУВА-4"));
    putText(b, 32, 16, QStringLiteral("00012345"));
    putU16(b, 48, 2019);
    putText(b, 50, 59, QStringLiteral("ООО \"Завод ЛУВА\""));
    putI32(b, 109, daysSince1899(QDate(2020, 3, 5)));
    putText(b, 113, 59, QStringLiteral("ООО \"Кран-Сервис\""));
    putText(b, 172, 32, QStringLiteral("КС-45717"));
    putText(b, 204, 16, QStringLiteral("1734"));
    putU16(b, 220, 2015);
    putText(b, 222, 59, QStringLiteral("АО \"Автокран\""));
    putText(b, 281, 59, QStringLiteral("ООО \"Стройтранс\""));
    putText(b, 340, 3, QStringLiteral("A5"));
    putText(b, 343, 20, QStringLiteral("12.05.2016"));
    putI32(b, 363, daysSince1899(QDate(2019, 11, 20)));
    putText(b, 367, 32, QStringLiteral("Лапкин И. П."));
    putText(b, 399, 32, QStringLiteral("ООО \"Кран-Сервис\""));
    putText(b, 431, 45, QStringLiteral("№ 117, 14.02.2018, г. Тула"));
    putText(b, 476, 28, QStringLiteral("до 14.02.2028"));
    putFloat(b, 504, 20.0f);
    return b;
}

// Four records, 37 bytes apart from byte 5: a five-byte stamp, then a 32-byte name. Bytes 0..4 and
// everything past the last record stay zero.
QByteArray lastOpsBlock()
{
    QByteArray b(kBlockSize, '\0');
    const struct {
        int at;
        QDateTime when;
        const char* name;
    } records[] = {
        {5, QDateTime(QDate(2024, 4, 2), QTime(10, 15)), "Лапкин"},
        {42, QDateTime(QDate(2020, 3, 5), QTime(14, 40)), "Мирошкина"},
        {79, QDateTime(QDate(2023, 9, 18), QTime(9, 5)), "Тарасюк"},
        {116, QDateTime(QDate(2024, 4, 2), QTime(11, 30)), "Лапкин"},
    };
    for (const auto& r : records) {
        putStamp5(b, r.at, r.when);
        putText(b, r.at + 5, 32, QString::fromUtf8(r.name));
    }
    return b;
}

// The on/off log: blocks 746.. of 66 records, the first ones written, the rest erased.
void fillOnOffLog(QByteArray& mem, int blocks)
{
    // A memory that ends at or before block 746 gets no log.
    if (blocks <= kOnOffFirst)
        return;
    const int first = kOnOffFirst * kBlockSize;
    const int size = (blocks - kOnOffFirst) * kBlockSize;
    mem.replace(first, size, QByteArray(size, char(0xFF)));
    // The whole log area is set to 0xFF first, then records of 8 bytes each are written. There are
    // at most 240 of them, fewer if size/8 is smaller, and the rest of the area stays 0xFF.
    const int used = std::min(size / 8, 240);
    QDateTime t(QDate(2023, 3, 1), QTime(7, 30, 12));
    for (int i = 0; i < used; ++i) {
        QByteArray rec(8, '\0');
        putClock(rec, 0, t);
        // Even records are "on" (byte 7 = 1) and odd ones are "off" (2). An on step adds 8 h 17
        // min + 3i s and the following off step adds 15 h 41 min - 3(i+1) s, so each pair advances
        // 23 h 57 min 57 s.
        const bool on = i % 2 == 0;
        putU8(rec, 7, on ? 1 : 2);
        mem.replace(first + 8 * i, 8, rec);
        t = on ? t.addSecs(8 * 3600 + 17 * 60 + 3 * i) : t.addSecs(15 * 3600 + 41 * 60 - 3 * i);
    }
}

// Recorder data: deterministic noise per block.
QByteArray recorderBlock(int n)
{
    QByteArray b(kBlockSize, '\0');
    // An xorshift generator seeded from the block number, so the same block always gets the same
    // bytes in every run.
    std::uint32_t x = 0x9E3779B9u ^ std::uint32_t(n * 2654435761u);
    for (int i = 0; i < kBlockSize; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x & 0xFF);
    }
    return b;
}

// put skips blocks at or past the end of the memory, so a small memory keeps only the fixed blocks
// that fit. The recorder noise stops at block 746 or at the end of the memory, whichever comes
// first.
QByteArray initialMemory(int blocks, ModeContent modes)
{
    QByteArray mem(blocks * kBlockSize, '\0');
    auto put = [&](int n, const QByteArray& b) {
        if (n < blocks)
            mem.replace(n * kBlockSize, kBlockSize, b);
    };
    put(0, normTable());
    for (int m = 1; m <= 4; ++m)
        put(m, modeBlock(m, modes));
    put(5, optionsBlock(modes));
    put(kIdentBlock, identBlock());
    put(7, lastOpsBlock());
    for (int n = 8; n < std::min(blocks, kOnOffFirst); ++n)
        put(n, recorderBlock(n));
    fillOnOffLog(mem, blocks);
    return mem;
}

// Fifteen bytes: eight text bytes, four one-byte values and three zeros. The DeviceInfo reply
// appends a CRC to them.
QByteArray defaultDeviceInfo()
{
    QByteArray info("LUVA-41 ", 8);
    info += char(4);
    info += char(1);
    info += char(2);
    info += char(7);
    info += QByteArray(3, '\0');
    return info;
}

// A negative field in a Match matches any value. block is compared with the request's word.
bool matches(const Match& m, const ReceivedRequest& r)
{
    return (m.command < 0 || m.command == r.command) && (m.block < 0 || m.block == r.word)
        && (m.op < 0 || m.op == r.op);
}

// Where the fields sit in the two record layouts.
struct Layout {
    int outputs, mode, adc;
};
// A 32-byte record puts outputs at 1, mode at 6 and ADC codes from 7. Any other size uses 2, 8 and
// 9, as the two branches of generatedStatus do.
Layout layoutFor(int size) { return size == 32 ? Layout{1, 6, 7} : Layout{2, 8, 9}; }

// The pipelayer's boom angle, tenths of a degree, as the boom swings t seconds after start.
int swingingBoomAngle(double t)
{
    // Swings between 300 and 600 tenths with a 30 s period and a 1 rad phase. At t = 0 it reads
    // 450 + 150*sin 1 ≈ 576.
    return int(std::lround(450.0 + 150.0 * std::sin(2.0 * std::numbers::pi * t / 30.0 + 1.0)));
}
// serviceCommand subtracts this from a reach code before working out the boom-angle shift.
constexpr int kReachCodeHorizontal = 19084;

} // namespace

struct DeviceSimulator::Impl {
    // A negative block count gives an empty memory.
    explicit Impl(Options o) : opt(o), mem(initialMemory(std::max(o.blocks, 0), o.modes)) {}

    // --- state shared with the callers, under m ---------------------------------
    Options opt;
    // m guards this whole group. cv is signalled by record, and waitForRequests waits on it.
    mutable std::mutex m;
    mutable std::condition_variable cv;
    QByteArray mem;
    QByteArray deviceInfo = defaultDeviceInfo();
    // Once set by setStatus, this record replaces the generated ones until clearStatus.
    std::optional<QByteArray> status;
    // The last status reply, including a CRC corrupted by WrongCrc but without the changes made to
    // the sent bytes by faults such as Short or Split.
    QByteArray lastStatus;
    struct FaultEntry {
        Match match;
        Fault fault;
        // Uses left. The entry is erased when it reaches zero.
        int left;
    };
    std::deque<FaultEntry> faults;
    // Every parsed request, including those with a bad CRC, and each write together with its data
    // packet.
    std::vector<ReceivedRequest> requests;
    // Raw bytes as they were read and as they were written, each with its time in ms since start.
    std::vector<Chunk> chunks;
    std::vector<Chunk> sent;
    // connections counts every accepted client; openConnections is the number of live sessions.
    int connections = 0;
    int openConnections = 0;
    bool service = false;
    int relays = -1; // relay bits of the last service command, -1: none
    int reachSensorCode = -1; // the moving record's fourth ADC code, -1: moving
    int reachCode = -1; // the last code of a reach-code set, -1: none
    int boomAngleShift = 0; // what the reach-code set moved the boom angle by
    // The device clock is the host clock plus this offset. A written clock record sets it.
    qint64 clockOffsetMs = 0;
    quint16 port = 0;
    // Started by the first start and kept running across stop and start.
    QElapsedTimer since;

    // --- the simulator's thread -----------------------------------------------
    std::unique_ptr<QThread> thread;
    // Lives on the simulator thread and parents the server and the timers. While it is null,
    // onThread does nothing.
    QObject* ctx = nullptr;
    // Only touched on the simulator's thread.
    QTcpServer* server = nullptr;
    struct Out {
        // Earliest send time in ms since start. pump never sends an item before it.
        qint64 notBeforeMs;
        QByteArray bytes;
        // A close item drops the session once the items before it have gone out.
        bool close = false;
        int reply = 0; // the chunks of one reply share it
    };
    // One client connection: its own input, its own replies in order. A reply that
    // is due later goes out on the connection it was asked on, or not at all when
    // that connection has closed; other connections are served meanwhile.
    struct Session {
        QTcpSocket* socket = nullptr; // null once closed
        QTimer* outTimer = nullptr;
        QByteArray in;
        // Set while a write header waits for its data. pendingWrite holds that header.
        bool awaitingPacket = false;
        ReceivedRequest pendingWrite;
        std::deque<Out> out;
        int replies = 0;
    };
    // The signal handlers hold weak_ptrs to sessions, so a signal that arrives after a drop finds
    // nothing to act on.
    std::vector<std::shared_ptr<Session>> sessions; // the open ones, oldest first

    // Returns 0 before the first start.
    qint64 now() const { return since.isValid() ? since.elapsed() : 0; }

    // Runs fn on the simulator's thread and waits for it.
    template <typename F> void onThread(F fn)
    {
        // Not started: fn is skipped silently.
        if (!ctx)
            return;
        // A blocking queued call from the target thread to itself would deadlock, so fn runs
        // directly there.
        if (QThread::currentThread() == thread.get())
            fn();
        else
            QMetaObject::invokeMethod(ctx, fn, Qt::BlockingQueuedConnection);
    }

    // --- status records (m held) ----------------------------------------------
    QByteArray generatedStatus() const
    {
        // At least two bytes, so there is one data byte and a CRC. The last byte is CRC8 over all
        // the others.
        const int size = std::max(opt.statusSize, 2);
        const double t = double(now()) / 1000.0;
        constexpr double tau = 2.0 * std::numbers::pi;
        int adc[4];
        // Four codes around 16000 that swing by ±1500 with periods of 16, 19, 22 and 25 s, plus a
        // small ripple with a 1.7 s period.
        for (int s = 0; s < 4; ++s)
            adc[s] = int(std::lround(16000.0 + 1500.0 * std::sin(tau * t / (16.0 + 3.0 * s) + s)
                                     + 40.0 * std::sin(tau * t / 1.7 + 2.0 * s)));
        // A pinned reach-sensor code replaces the fourth channel's moving code.
        if (reachSensorCode >= 0)
            adc[3] = reachSensorCode;
        // Always mode 0, so the loads use row 0 of the norm table.
        const int mode = 0;
        int load[4];
        int maxLoad = 0;
        for (int s = 0; s < 4; ++s) {
            const int z = mem.size() >= kBlockSize ? getI16(mem, 16 * mode + 2 * s) : zeroCode(0, s);
            const int f = mem.size() >= kBlockSize ? getI16(mem, 16 * mode + 8 + 2 * s) : fullCode(0, s);
            // Load in hundredths of a percent of full scale. With zero 8000, full 24000 and code
            // 16000 the load is 5000. Equal zero and full codes give 0 instead of a division by
            // zero.
            load[s] = f == z ? 0 : int(std::lround(10000.0 * (adc[s] - z) / double(f - z)));
            load[s] = std::clamp(load[s], -32768, 32767);
            maxLoad = std::max(maxLoad, load[s]);
        }
        // cycle is set above 10%. Relay bits are the commanded ones in service mode, and otherwise
        // 0x01 above 90% and 0x02 above 105%.
        const bool cycle = maxLoad > 1000;
        const int relayBits = relays >= 0 && service
            ? relays
            : (maxLoad > 9000 ? 0x01 : 0) | (maxLoad > 10500 ? 0x02 : 0);
        // Input bit 0 is always set; bit 1 toggles every 5 s.
        const int inputs = 0x01 | ((int(t / 5.0) % 2) ? 0x02 : 0);
        QByteArray r(size, '\0');
        // Fields are written only before the CRC byte. A short record keeps only the fields that
        // fit, and the CRC byte is never overwritten.
        auto put8 = [&](int at, int v) { if (at < size - 1) putU8(r, at, v); };
        auto put16 = [&](int at, int v) { if (at + 1 < size - 1) putU16(r, at, v); };
        if (size == 32) {
            // Reach swings between 2 and 8 m over 30 s. Capacity is 200/reach, so 40 t at 5 m.
            // Values are sent in hundredths, so a 5 m reach is sent as 500.
            const double reach = 5.0 + 3.0 * std::sin(tau * t / 30.0);
            const double capacity = 40.0 * 5.0 / reach;
            const double weight = capacity * std::max(maxLoad, 0) / 10000.0;
            put8(0, inputs);
            put8(1, relayBits);
            put8(2, maxLoad > 9000 ? 0x01 : 0);
            put8(3, cycle ? 0x08 : 0);
            put8(6, mode);
            for (int s = 0; s < 4; ++s)
                put16(7 + 2 * s, adc[s]);
            put16(15, int(std::lround(weight * 100.0)));
            put16(17, std::max(maxLoad, 0));
            put16(20, int(std::lround(capacity * 100.0)));
            put16(22, int(std::lround(weight * 100.0)));
            put16(24, int(std::lround(reach * 100.0)));
            put16(26, swingingBoomAngle(t) + boomAngleShift);
            put16(28, int(std::lround(20.0 * std::sin(tau * t / 45.0))));
        } else {
            // The other layout uses a fixed 25 t crane. The per-sensor values run from 400 to
            // 2000: a load of 5000 gives 400 + 1600*0.5 = 1200.
            const double crane = 25.0;
            const double craneLoad = crane * std::max(maxLoad, 0) / 10000.0;
            put8(0, inputs);
            put8(2, relayBits);
            put8(3, maxLoad > 9000 ? 0x01 : 0);
            put8(5, cycle ? 0x08 : 0);
            put8(8, mode);
            for (int s = 0; s < 4; ++s) {
                put16(9 + 2 * s, adc[s]);
                const double frac = std::clamp(load[s] / 10000.0, 0.0, 1.0);
                put16(21 + 2 * s, int(std::lround(400.0 + 1600.0 * frac)));
                put16(30 + 2 * s, load[s]);
            }
            put16(17, int(std::lround(craneLoad * 100.0)));
            put16(19, std::max(maxLoad, 0));
            put16(38, int(std::lround(crane * 100.0)));
            put16(40, int(std::lround(craneLoad * 100.0)));
            // Half the crane times the load fraction of sensor 1 or sensor 3, clamped to 0..2. A
            // load of 5000 gives 12.5*0.5*100 = 625.
            put16(42, int(std::lround(crane / 2 * std::clamp(load[0] / 10000.0, 0.0, 2.0) * 100.0)));
            put16(44, int(std::lround(crane / 2 * std::clamp(load[2] / 10000.0, 0.0, 2.0) * 100.0)));
        }
        r[size - 1] = char(crc8(reinterpret_cast<const std::uint8_t*>(r.constData()),
                                std::size_t(size - 1)));
        return r;
    }

    QByteArray currentStatus() const
    {
        if (!status)
            return generatedStatus();
        // In service mode a set record, too, shows the relay bits last commanded; a
        // record set with a valid CRC keeps one.
        QByteArray r = *status;
        if (service && relays >= 0 && r.size() >= 2) {
            const Layout l = layoutFor(int(r.size()));
            const auto crcOf = [&r] {
                return char(crc8(reinterpret_cast<const std::uint8_t*>(r.constData()),
                                 std::size_t(r.size() - 1)));
            };
            // Checked before the outputs byte changes: only a record whose CRC was correct gets it
            // recomputed, so a record set with a bad CRC stays bad.
            const bool crcWasOk = r.back() == crcOf();
            // The outputs byte is written only if it lies before the CRC byte.
            if (l.outputs < r.size() - 1)
                r[l.outputs] = char(relays);
            if (crcWasOk)
                r[r.size() - 1] = crcOf();
        }
        return r;
    }

    QDateTime clockNow() const
    {
        return QDateTime::currentDateTime().addMSecs(clockOffsetMs);
    }

    // --- faults (m held) ------------------------------------------------------
    std::optional<Fault> takeFault(const ReceivedRequest& r)
    {
        // Scans in the order the faults were added, so an earlier matching entry is used first.
        // Each use takes one from left.
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (it->left > 0 && matches(it->match, r)) {
                const Fault f = it->fault;
                if (--it->left <= 0)
                    faults.erase(it);
                return f;
            }
        }
        return std::nullopt;
    }

    // --- the simulator's thread -------------------------------------------------
    void setUp()
    {
        // The server is parented to ctx and so lives on the simulator thread.
        server = new QTcpServer(ctx);
        QObject::connect(server, &QTcpServer::newConnection, ctx, [this] { onNewConnection(); });
    }

    void tearDown()
    {
        // Every session is aborted rather than closed gracefully.
        while (!sessions.empty())
            dropSession(sessions.front(), true);
        delete server;
        server = nullptr;
    }

    // Forgets a client; abort: reset rather than close gracefully.
    void dropSession(const std::shared_ptr<Session>& session, bool abort)
    {
        QTcpSocket* s = session->socket;
        if (!s)
            return;
        // The socket is nulled first, so the loops in process and pump stop and any later call
        // returns at once.
        session->socket = nullptr;
        // No further readyRead or disconnected handler runs for this socket, including the
        // disconnected signal that the close below may emit.
        QObject::disconnect(s, nullptr, ctx, nullptr);
        // A write header whose data never fully arrived is recorded with whatever input was left
        // as its packet.
        if (session->awaitingPacket)
            recordPartialWrite(*session);
        session->out.clear();
        session->outTimer->stop();
        // deleteLater, because a drop can happen inside pump while it runs from this timer's own
        // timeout.
        session->outTimer->deleteLater();
        session->outTimer = nullptr;
        if (abort)
            s->abort();
        else
            s->disconnectFromHost();
        // Also deleteLater: the drop may run inside one of this socket's own signal handlers.
        s->deleteLater();
        // The Session object itself lives on as long as a caller still holds it.
        std::erase(sessions, session);
        std::lock_guard lock(m);
        openConnections = int(sessions.size());
    }

    void onNewConnection()
    {
        // Takes in every pending connection, not only the first one.
        while (QTcpSocket* s = server->nextPendingConnection()) {
            auto session = std::make_shared<Session>();
            session->socket = s;
            session->outTimer = new QTimer(ctx);
            session->outTimer->setSingleShot(true);
            session->outTimer->setTimerType(Qt::PreciseTimer);
            const std::weak_ptr<Session> weak = session;
            QObject::connect(session->outTimer, &QTimer::timeout, ctx, [this, weak] {
                if (const auto live = weak.lock())
                    pump(live);
            });
            // Turns off send coalescing, so small replies leave at once rather than being held
            // back.
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            QObject::connect(s, &QTcpSocket::readyRead, ctx, [this, weak] {
                if (const auto live = weak.lock())
                    onReadyRead(live);
            });
            QObject::connect(s, &QTcpSocket::disconnected, ctx, [this, weak] {
                if (const auto live = weak.lock())
                    dropSession(live, false);
            });
            sessions.push_back(session);
            std::lock_guard lock(m);
            ++connections;
            openConnections = int(sessions.size());
        }
    }

    void onReadyRead(const std::shared_ptr<Session>& session)
    {
        if (!session->socket)
            return;
        const QByteArray bytes = session->socket->readAll();
        if (bytes.isEmpty())
            return;
        {
            std::lock_guard lock(m);
            // The chunk is logged before parsing, so received() shows bytes even when they never
            // form a request.
            chunks.push_back({now(), bytes});
        }
        session->in += bytes;
        process(session);
    }

    void record(ReceivedRequest r)
    {
        {
            std::lock_guard lock(m);
            requests.push_back(std::move(r));
        }
        // Waiters are woken after the lock is released.
        cv.notify_all();
    }

    void recordPartialWrite(Session& session)
    {
        session.pendingWrite.packet = session.in;
        session.awaitingPacket = false;
        record(session.pendingWrite);
    }

    // Handles every complete request in the session's input, in order; stops when the
    // session closes on the way.
    void process(const std::shared_ptr<Session>& session)
    {
        QByteArray& in = session->in;
        while (session->socket) {
            if (session->awaitingPacket) {
                ReceivedRequest& pendingWrite = session->pendingWrite;
                // The data plus CR LF. For op 0 the count is kBlockSize + 1 (the block and its
                // CRC), so kBlockSize + 3 bytes are needed.
                const int need = pendingWrite.count + 2;
                if (in.size() < need)
                    return;
                pendingWrite.packet = in.left(need);
                in.remove(0, need);
                session->awaitingPacket = false;
                handleWrite(session, pendingWrite);
                continue;
            }
            // Bytes before a frame start are discarded. With no frame start at all, the whole
            // input is dropped.
            const qsizetype start = in.indexOf(char(kFrameStart));
            if (start < 0) {
                in.clear();
                return;
            }
            in.remove(0, start);
            if (in.size() < kRequestSize)
                return;
            ReceivedRequest r;
            r.bytes = in.left(kRequestSize);
            in.remove(0, kRequestSize);
            r.atMs = now();
            // Byte 1 is the command, bytes 2–3 the word (little-endian), byte 4 the op, bytes 5–6
            // the count, byte 7 the CRC8 of the first seven bytes and bytes 8–9 CR LF. A bad CRC
            // or tail leaves crcOk false; such a request is recorded but not answered.
            const auto* p = reinterpret_cast<const std::uint8_t*>(r.bytes.constData());
            r.command = p[1];
            r.word = std::uint16_t(p[2] | (p[3] << 8));
            r.op = p[4];
            r.count = std::uint16_t(p[5] | (p[6] << 8));
            r.crcOk = crc8(p, 7) == p[7] && p[8] == 0x0D && p[9] == 0x0A;
            // Only a valid write header with a count of 1..kMaxPacket waits for data. Any other
            // write is recorded and gets no reply.
            if (r.crcOk && r.command == CMD_WRITE_BLOCK && r.count >= 1 && r.count <= kMaxPacket) {
                session->pendingWrite = r;
                session->awaitingPacket = true;
                continue;
            }
            handleRequest(session, r);
        }
    }

    void handleRequest(const std::shared_ptr<Session>& session, const ReceivedRequest& r)
    {
        QByteArray reply;
        bool ack = false;
        bool isStatus = false;
        std::optional<Fault> fault;
        {
            std::lock_guard lock(m);
            if (r.crcOk) {
                switch (r.command) {
                case CMD_READ_BLOCK:
                    if (r.op == std::uint8_t(Op::Block)) {
                        // A block number at or past opt.blocks leaves the reply empty, so no reply
                        // is sent.
                        if (r.word < opt.blocks) {
                            reply = mem.mid(int(r.word) * kBlockSize, kBlockSize);
                            reply += char(crc8(reply));
                        }
                    } else if (r.op == std::uint8_t(Op::Ready)) {
                        reply = kAccepted;
                        ack = true;
                    } else if (r.op == std::uint8_t(Op::DeviceInfo)) {
                        reply = deviceInfo;
                        reply += char(crc8(reply));
                    } else if (r.op == std::uint8_t(Op::Clock)) {
                        // The reply is kClockSize bytes; putClock fills the first seven and the
                        // rest stay zero.
                        reply = QByteArray(kClockSize, '\0');
                        putClock(reply, 0, clockNow());
                        reply += char(crc8(reply));
                    }
                    break;
                case CMD_READ_STATUS:
                    reply = currentStatus();
                    isStatus = true;
                    break;
                case CMD_SERVICE:
                    reply = kAccepted;
                    ack = true;
                    break;
                case CMD_KEEP_ALIVE:
                    reply = kAccepted;
                    ack = true;
                    break;
                default:
                    break;
                }
                // Faults are used up only by requests that get a reply. An unanswered request
                // never consumes one.
                if (!reply.isEmpty())
                    fault = takeFault(r);
                // A RefuseAck fault keeps the service command from taking effect. Under any other
                // fault the command is still applied.
                if (r.command == CMD_SERVICE && !(fault && fault->kind == FaultKind::RefuseAck))
                    serviceCommand(r);
                // WrongCrc is applied to a status here, so lastStatus holds the corrupted record.
                // The fault is then reset so that sendReply does not invert the CRC a second time.
                if (isStatus) {
                    if (fault && fault->kind == FaultKind::WrongCrc)
                        reply[reply.size() - 1] = char(~std::uint8_t(reply.back()));
                    lastStatus = reply;
                    if (fault && fault->kind == FaultKind::WrongCrc)
                        fault.reset(); // applied
                }
            }
        }
        // Recorded outside the lock and before the reply is queued, so waitForRequests can return
        // before the reply has gone out.
        record(r);
        if (!reply.isEmpty())
            sendReply(session, reply, ack, fault);
    }

    // A service command (m held): sub 0 enters or stays, and with action 1 or 2 takes
    // the sensor's current code as its zero or full-scale code; sub 1 leaves.
    void serviceCommand(const ReceivedRequest& r)
    {
        // word is the sub-command, p[4] the sensor, p[5] the action and p[6] the relay bits. Sub 0
        // with sensor 2 and action 2 stores sensor 2's current code as the full-scale code of the
        // current mode, at 16*mode + 8 + 4.
        const auto* p = reinterpret_cast<const std::uint8_t*>(r.bytes.constData());
        if (r.word == 0) {
            service = true;
            relays = p[6];
            const int sensor = p[4];
            const int action = p[5];
            if ((action == 1 || action == 2) && sensor < 4 && mem.size() >= kBlockSize) {
                const QByteArray st = currentStatus();
                const Layout l = layoutFor(int(st.size()));
                if (l.adc + 2 * sensor + 1 < st.size()) {
                    // The mode is read from the status record and masked to 0..3, so it always
                    // selects a row of the norm table.
                    const int mode = std::uint8_t(st[l.mode]) & 3;
                    const int code = getU16(st, l.adc + 2 * sensor);
                    putU16(mem, 16 * mode + (action == 2 ? 8 : 0) + 2 * sensor, code);
                }
            }
        } else if (r.word == 1) {
            service = false;
            relays = -1;
        } else if (r.word == 2) {
            // the boom-angle sensor is set: the angle now reads as the code says
            reachCode = p[5] | (p[6] << 8);
            // Makes the angle read reachCode minus kReachCodeHorizontal now, and swing on from
            // there. Code 19534 with a current swing of 576 gives a shift of 450 - 576 = -126.
            boomAngleShift = reachCode - kReachCodeHorizontal - swingingBoomAngle(double(now()) / 1000.0);
        }
    }

    // The data size a write of this OpByte carries, with its name.
    static int expectedCount(int op)
    {
        // Each count includes the trailing CRC. Any other op returns -1, so its writes are never
        // well-formed.
        if (op == 0)
            return kBlockSize + 1;
        if (op >= 1 && op <= 3)
            return kBlockSize + kNameSize + 1;
        if (op == 4)
            return kClockSize + kNameSize + 1;
        return -1;
    }

    void handleWrite(const std::shared_ptr<Session>& session, const ReceivedRequest& r)
    {
        const QByteArray& p = r.packet;
        const int n = r.count;
        // Well-formed means: the count fits the op, the packet is count + 2 bytes, byte n-1 is the
        // CRC8 of the bytes before it, and CR LF follows.
        const bool wellFormed = n == expectedCount(r.op) && p.size() == n + 2
            && crc8(reinterpret_cast<const std::uint8_t*>(p.constData()), std::size_t(n - 1))
                == std::uint8_t(p[n - 1])
            && p[n] == '\r' && p[n + 1] == '\n';
        std::optional<Fault> fault;
        bool accepted = false;
        {
            std::lock_guard lock(m);
            // Every write consumes a matching fault, whether or not it is accepted.
            fault = takeFault(r);
            // These faults act as if the device lost the write: the reply is still refused,
            // missing or cut off, and neither memory nor clock changes. Other faults keep the
            // write and only alter the reply.
            const bool dropped = fault
                && (fault->kind == FaultKind::RefuseAck || fault->kind == FaultKind::NoReply
                    || fault->kind == FaultKind::CloseBefore);
            // A clock write needs no block number. A block write needs a word below opt.blocks,
            // and only the block part of its data is stored; the name is not.
            if (wellFormed && r.op == 4) {
                accepted = true;
                if (!dropped)
                    setClock(p.left(kClockSize));
            } else if (wellFormed && r.word < opt.blocks) {
                accepted = true;
                if (!dropped)
                    mem.replace(int(r.word) * kBlockSize, kBlockSize, p.left(kBlockSize));
            }
        }
        record(r);
        sendReply(session, accepted ? kAccepted : kRefused, true, fault);
    }

    // A written clock record (m held); one that is not a valid date and time is ignored.
    void setClock(const QByteArray& c)
    {
        // The bytes follow putClock's order; the weekday byte is ignored.
        const auto u = [&](int i) { return int(std::uint8_t(c[i])); };
        const QDate date(2000 + u(5), u(4), u(3));
        const QTime time(u(2), u(1), u(0));
        if (!date.isValid() || !time.isValid())
            return;
        const QDateTime written(date, time);
        const QDateTime local = QDateTime::currentDateTime();
        clockOffsetMs = local.msecsTo(written);
    }

    void sendReply(const std::shared_ptr<Session>& session, QByteArray reply, bool ack,
                   const std::optional<Fault>& fault)
    {
        const qint64 t = now();
        // Every item queued for this reply shares the id, which pump uses to space consecutive
        // replies apart.
        const int id = ++session->replies;
        const auto enqueue = [&](Out o) {
            o.reply = id;
            session->out.push_back(std::move(o));
        };
        if (!fault) {
            enqueue({t, reply});
            pump(session);
            return;
        }
        const Fault f = *fault;
        switch (f.kind) {
        case FaultKind::WrongCrc:
            if (ack)
                reply = kMangledAck;
            else
                reply[reply.size() - 1] = char(~std::uint8_t(reply.back()));
            enqueue({t, reply});
            break;
        case FaultKind::Short:
            // Removes n bytes, at least 1 and at most all. Chopping everything leaves an empty
            // item, and pump sends nothing for it.
            reply.chop(std::clamp(f.n, 1, int(reply.size())));
            enqueue({t, reply});
            break;
        case FaultKind::Split: {
            // Between 2 and size parts of equal length, with the last part taking the remainder:
            // 10 bytes with n = 3 become 3, 3 and 4 bytes. Part i is due at t + i*pauseMs.
            const int parts = std::clamp(f.n, 2, int(reply.size()));
            const int base = int(reply.size()) / parts;
            int at = 0;
            for (int i = 0; i < parts; ++i) {
                const int len = i == parts - 1 ? int(reply.size()) - at : base;
                enqueue({t + qint64(i) * f.pauseMs, reply.mid(at, len)});
                at += len;
            }
            break;
        }
        case FaultKind::Late:
            enqueue({t + f.pauseMs, reply});
            break;
        case FaultKind::Extra:
            // Appends n filler bytes, at least one.
            enqueue({t, reply + QByteArray(std::max(f.n, 1), char(0x5A))});
            break;
        case FaultKind::NoReply:
            break;
        case FaultKind::RefuseAck:
            enqueue({t, kRefused});
            break;
        case FaultKind::CloseBefore:
            // Queues no data, only a graceful close.
            enqueue({t, QByteArray(), true});
            break;
        case FaultKind::CloseAfter:
            enqueue({t, reply});
            enqueue({t, QByteArray(), true});
            break;
        }
        pump(session);
    }

    // Sends what is due on the session, in order; a later item never overtakes an
    // earlier one. A request that came while the device still owed an earlier reply is
    // taken up only once that reply has gone out, and answered a moment later: the two
    // replies never go out in one burst.
    void pump(const std::shared_ptr<Session>& session)
    {
        auto& out = session->out;
        // Items go strictly from the front of the queue. One that is not yet due holds back all
        // later items.
        while (session->socket && !out.empty() && out.front().notBeforeMs <= now()) {
            Out o = std::move(out.front());
            out.pop_front();
            if (!o.bytes.isEmpty()) {
                {
                    std::lock_guard lock(m);
                    sent.push_back({now(), o.bytes});
                }
                session->socket->write(o.bytes);
                session->socket->flush();
            }
            if (o.close) {
                dropSession(session, false);
                return;
            }
            // When the next item belongs to another reply, that whole reply moves later so its
            // first item goes at least kTurnaroundMs after now, keeping the spacing of its parts.
            // An item due at 100 when now is 100 moves to 105. The shift only ever delays.
            if (!out.empty() && out.front().reply != o.reply) {
                const int next = out.front().reply;
                const qint64 shift = now() + kTurnaroundMs - out.front().notBeforeMs;
                for (Out& later : out)
                    if (later.reply == next && shift > 0)
                        later.notBeforeMs += shift;
            }
        }
        // Arms the single-shot timer for the next due item, at a delay of 0 if it is already due.
        if (session->socket && !out.empty())
            session->outTimer->start(int(std::max<qint64>(0, out.front().notBeforeMs - now())));
    }
};

DeviceSimulator::DeviceSimulator() : DeviceSimulator(Options{}) {}

DeviceSimulator::DeviceSimulator(Options options) : d(std::make_unique<Impl>(options)) {}

DeviceSimulator::~DeviceSimulator() { stop(); }

bool DeviceSimulator::start()
{
    // Starting an already running simulator changes nothing and reports success.
    if (d->thread)
        return true;
    if (!d->since.isValid())
        d->since.start();
    d->thread = std::make_unique<QThread>();
    d->thread->setObjectName(QStringLiteral("devsim"));
    // ctx has no parent. It moves to the thread and is deleted in stop after the thread has ended.
    d->ctx = new QObject;
    d->ctx->moveToThread(d->thread.get());
    d->thread->start();
    bool ok = false;
    quint16 port = 0;
    d->onThread([&] {
        d->setUp();
        // Listens on localhost only. A port of 0 in the options lets the system choose one, which
        // serverPort then reports.
        ok = d->server->listen(QHostAddress::LocalHost, d->opt.port);
        if (ok)
            port = d->server->serverPort();
    });
    // A failed listen tears everything down again, so start can be retried.
    if (!ok) {
        stop();
        return false;
    }
    std::lock_guard lock(d->m);
    d->port = port;
    return true;
}

void DeviceSimulator::stop()
{
    if (!d->thread)
        return;
    // The order matters: sessions and the server go first on their own thread, then the thread
    // ends, and only then is ctx deleted.
    d->onThread([&] { d->tearDown(); });
    d->thread->quit();
    d->thread->wait();
    delete d->ctx;
    d->ctx = nullptr;
    d->thread.reset();
    std::lock_guard lock(d->m);
    d->openConnections = 0;
}

quint16 DeviceSimulator::port() const
{
    std::lock_guard lock(d->m);
    return d->port;
}

const DeviceSimulator::Options& DeviceSimulator::options() const { return d->opt; }

QByteArray DeviceSimulator::block(int n) const
{
    std::lock_guard lock(d->m);
    // Out of range gives an empty array.
    if (n < 0 || n >= d->opt.blocks)
        return {};
    return d->mem.mid(n * kBlockSize, kBlockSize);
}

void DeviceSimulator::setBlock(int n, const QByteArray& bytes)
{
    std::lock_guard lock(d->m);
    if (n < 0 || n >= d->opt.blocks)
        return;
    // Input is cut or zero-padded to exactly one block.
    QByteArray b = bytes.left(kBlockSize);
    b.append(QByteArray(kBlockSize - b.size(), '\0'));
    d->mem.replace(n * kBlockSize, kBlockSize, b);
}

QByteArray DeviceSimulator::memory() const
{
    std::lock_guard lock(d->m);
    return d->mem;
}

void DeviceSimulator::setSerial(const QByteArray& eightBytes)
{
    std::lock_guard lock(d->m);
    // A memory without the identification block has no serial to set.
    if (d->opt.blocks <= kIdentBlock)
        return;
    QByteArray s = eightBytes.left(8);
    s.append(QByteArray(8 - s.size(), '\0'));
    d->mem.replace(kIdentBlock * kBlockSize + kIdentSerialOffset, 8, s);
}

void DeviceSimulator::setDeviceInfo(const QByteArray& fifteenBytes)
{
    std::lock_guard lock(d->m);
    QByteArray info = fifteenBytes.left(kDeviceInfoSize);
    info.append(QByteArray(kDeviceInfoSize - info.size(), '\0'));
    d->deviceInfo = info;
}

void DeviceSimulator::setStatus(const QByteArray& record, bool keepCrc)
{
    std::lock_guard lock(d->m);
    const int size = std::max(d->opt.statusSize, 2);
    QByteArray r = record.left(size);
    r.append(QByteArray(size - r.size(), '\0'));
    // Without keepCrc the last byte becomes a valid CRC. With it the given last byte stays, so a
    // test can serve a bad CRC.
    if (!keepCrc)
        r[size - 1] = char(crc8(reinterpret_cast<const std::uint8_t*>(r.constData()),
                                std::size_t(size - 1)));
    d->status = r;
}

void DeviceSimulator::clearStatus()
{
    std::lock_guard lock(d->m);
    d->status.reset();
}

void DeviceSimulator::setReachSensorCode(int code)
{
    std::lock_guard lock(d->m);
    // -1 restores the moving code.
    d->reachSensorCode = code;
}

QByteArray DeviceSimulator::lastStatusSent() const
{
    std::lock_guard lock(d->m);
    return d->lastStatus;
}

QDateTime DeviceSimulator::deviceClock() const
{
    std::lock_guard lock(d->m);
    return d->clockNow();
}

bool DeviceSimulator::serviceMode() const
{
    std::lock_guard lock(d->m);
    return d->service;
}

int DeviceSimulator::reachCode() const
{
    std::lock_guard lock(d->m);
    return d->reachCode;
}

void DeviceSimulator::addFault(const Match& match, const Fault& fault, int times)
{
    // A count of zero or less adds nothing. New faults queue behind the earlier ones.
    if (times <= 0)
        return;
    std::lock_guard lock(d->m);
    d->faults.push_back({match, fault, times});
}

void DeviceSimulator::clearFaults()
{
    std::lock_guard lock(d->m);
    d->faults.clear();
}

int DeviceSimulator::pendingFaults() const
{
    std::lock_guard lock(d->m);
    int n = 0;
    // The sum of the uses left across all entries.
    for (const auto& f : d->faults)
        n += f.left;
    return n;
}

std::vector<ReceivedRequest> DeviceSimulator::requests() const
{
    std::lock_guard lock(d->m);
    return d->requests;
}

int DeviceSimulator::requestCount(int command, int op) const
{
    std::lock_guard lock(d->m);
    return int(std::count_if(d->requests.begin(), d->requests.end(), [&](const ReceivedRequest& r) {
        // Only requests with a valid CRC count. -1 matches any command or op.
        return r.crcOk && (command < 0 || r.command == command) && (op < 0 || r.op == op);
    }));
}

QByteArray DeviceSimulator::received() const
{
    std::lock_guard lock(d->m);
    QByteArray all;
    for (const auto& c : d->chunks)
        all += c.bytes;
    return all;
}

std::vector<Chunk> DeviceSimulator::chunks() const
{
    std::lock_guard lock(d->m);
    return d->chunks;
}

std::vector<Chunk> DeviceSimulator::sentChunks() const
{
    std::lock_guard lock(d->m);
    return d->sent;
}

void DeviceSimulator::clearRecord()
{
    // Faults, connection counts and device state are kept.
    std::lock_guard lock(d->m);
    d->requests.clear();
    d->chunks.clear();
    d->sent.clear();
}

int DeviceSimulator::connectionCount() const
{
    std::lock_guard lock(d->m);
    return d->connections;
}

int DeviceSimulator::openConnectionCount() const
{
    std::lock_guard lock(d->m);
    return d->openConnections;
}

bool DeviceSimulator::clientConnected() const { return openConnectionCount() > 0; }

void DeviceSimulator::setRefuseConnections(bool refuse)
{
    // Read before the thread work, so relistening reuses the same port.
    const quint16 listenOn = port();
    d->onThread([&] {
        if (!d->server)
            return;
        if (refuse) {
            // A connect the system has already completed belongs to the device: it is
            // taken in and goes on, only later connects are refused.
            bool timedOut = false;
            // Polls without waiting and takes in every connect already completed before the
            // listener closes.
            while (d->server->waitForNewConnection(0, &timedOut) && !timedOut)
                d->onNewConnection();
            d->onNewConnection();
            d->server->close();
        }
        else if (!d->server->isListening())
            d->server->listen(QHostAddress::LocalHost, listenOn);
    });
}

void DeviceSimulator::closeConnections()
{
    d->onThread([&] {
        // Each session is closed gracefully rather than reset.
        while (!d->sessions.empty())
            d->dropSession(d->sessions.front(), false);
    });
}

bool DeviceSimulator::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock lock(d->m);
    // Counts every recorded request, including those with a bad CRC. A negative timeout is treated
    // as 0.
    return d->cv.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                          [&] { return int(d->requests.size()) >= count; });
}

} // namespace luva::sim
