#pragma once
// The generic exchanges every window performs on the link. Each runs as one
// Exchange: a CRC mismatch or a refused acknowledgement marks its reply rejected,
// so the next request starts on a cleared input.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "link/devicelink.h"
#include "link/frame.h"

namespace luva {

// A write the device did not accept (acknowledgement not AA BB).
class WriteRefused : public std::runtime_error {
public:
    explicit WriteRefused(const QByteArray& ack);
    QByteArray ack() const { return ack_; }

private:
    QByteArray ack_;
};

struct BlockReply {
    QByteArray data;        // 528 bytes
    std::uint8_t crc = 0;   // as received
    std::uint8_t computed = 0;
    bool crcOk() const { return crc == computed; }
};

// BlockRead: request (OpByte 0, the given ByteCount), 528 bytes, the CRC byte, input clear.
BlockReply blockRead(DeviceLink& link, std::uint16_t block, std::uint16_t byteCount);

// The same into data (528 bytes), allocating nothing: true when the CRC matched.
bool blockReadInto(DeviceLink& link, std::uint16_t block, std::uint16_t byteCount, char* data);

struct WriteTiming {
    bool clearBefore = false; // the clock write clears the input first
    int beforeMs = 0;         // wait between the header and the packet
    int afterMs = 3;          // wait after the packet
};

// BlockWrite: header, packet (data, the name for OpByte 1..4, CRC, CR LF), the waits,
// the 3-byte acknowledgement, input clear. Returns the acknowledgement; a refused one
// marks the reply rejected. A link error while waiting for the acknowledgement, after
// the whole packet went out, is thrown as AckLost. Throws std::invalid_argument, before anything is sent,
// unless data is 528 bytes (7 for the clock, OpByte 4) and the name is given, of
// 32 bytes, exactly for OpByte 1..4.
QByteArray blockWrite(DeviceLink& link, std::uint16_t block, std::uint8_t op,
                      const QByteArray& data, const QByteArray* technicianName,
                      const WriteTiming& timing);
// As blockWrite, and throws WriteRefused unless the device accepted.
void blockWriteChecked(DeviceLink& link, std::uint16_t block, std::uint8_t op,
                       const QByteArray& data, const QByteArray* technicianName,
                       const WriteTiming& timing);

// ReadyCheck: true when the device answers AA BB.
bool readyCheck(DeviceLink& link);

struct DeviceInfo {
    QByteArray raw;         // the 15 bytes
    std::uint8_t crc = 0;   // as received
    bool crcOk() const;
    QString firmwareName() const;                 // 8 bytes, code page 1251
    std::array<int, 4> versionParts() const;      // signed bytes
    // "Версия прошивки прибора: NAME (a.b.c.d)"
    QString versionText() const;
};

// DeviceInfoQuery: 15 bytes and the CRC byte, input clear.
DeviceInfo deviceInfoQuery(DeviceLink& link);

// KeepAlive: the frame, then (when asked) a 3-byte reply read and not examined;
// never an input clear. An answer left unread is dropped by the next exchange.
void keepAlive(DeviceLink& link, bool readReply);

// StatusPoll: request with the status byte (0xA2 or 0x00), exactly size bytes,
// input clear. The record's CRC (its last byte) is the caller's to compare; a
// mismatch still makes the next exchange clear the input first.
QByteArray statusPoll(DeviceLink& link, std::uint8_t statusByte, int size);

// Sub-commands of CMD_SERVICE: enter or act in service mode, leave it.
inline constexpr std::uint16_t kServiceControlSub = 0;
inline constexpr std::uint16_t kServiceLeaveSub = 1;

// ServiceControl and its kin: a CMD_SERVICE request and its three bytes, never examined.
// A ServiceControl marks the link's device as possibly in service mode before it goes
// out; an answered ServiceLeave clears the mark.
QByteArray serviceCommand(DeviceLink& link, std::uint16_t sub, std::uint8_t b4,
                          std::uint8_t b5, std::uint8_t b6, bool clearInput);
// ServiceLeave: sub-command 1, its three bytes read, no input clear.
QByteArray serviceLeave(DeviceLink& link);

bool recordCrcOk(const QByteArray& record);

} // namespace luva
