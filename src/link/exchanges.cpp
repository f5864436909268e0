/*
 * Runs the device's request/reply exchanges on a DeviceLink. Each function holds an Exchange for
 * its whole run, writes one request, reads a reply of fixed size and drops any input beyond it. It
 * then marks a complete reply that fails its CRC or ack check as rejected, so the next exchange
 * only clears stray input. Any LinkError thrown leaves the Exchange through an exception, and the
 * next exchange then starts on a fresh connection. The service commands also keep the link's
 * record of whether the device may be in service mode.
 */
#include "link/exchanges.h"

#include "platform/cp1251.h"
#include "link/crc8.h"
#include "platform/wait.h"

#include <stdexcept>
#include <string>

namespace luva {

namespace {

// The packet of a block write must carry exactly what its OpByte announces: the
// byte count on the wire follows from the op, so anything else would be a lie to
// the device.
void checkWriteInputs(std::uint8_t op, const QByteArray& data, const QByteArray* technicianName)
{
    // Op values above Op::Clock are refused.
    if (op > std::uint8_t(Op::Clock))
        throw std::invalid_argument("block write: unknown OpByte " + std::to_string(op));
    // Op::Clock carries kClockSize data bytes, and every other op carries kBlockSize.
    const int dataSize = op == std::uint8_t(Op::Clock) ? kClockSize : kBlockSize;
    if (data.size() != dataSize)
        throw std::invalid_argument("block write: OpByte " + std::to_string(op) + " carries "
                                    + std::to_string(dataSize) + " data bytes, not "
                                    + std::to_string(data.size()));
    // Only Op::Block goes without a technician's name; every other op needs one of exactly
    // kNameSize bytes.
    const bool named = op != std::uint8_t(Op::Block);
    if (named && !technicianName)
        throw std::invalid_argument("block write: OpByte " + std::to_string(op)
                                    + " carries the technician's name");
    if (!named && technicianName)
        throw std::invalid_argument("block write: a raw block carries no technician's name");
    if (technicianName && technicianName->size() != kNameSize)
        throw std::invalid_argument("block write: the technician's name is "
                                    + std::to_string(kNameSize) + " bytes, not "
                                    + std::to_string(technicianName->size()));
}

} // namespace

WriteRefused::WriteRefused(const QByteArray& ack)
    : std::runtime_error(QStringLiteral("Прибор не принял запись (ответ %1).")
                             .arg(QString::fromLatin1(hexBytes(ack)))
                             .toStdString()),
      ack_(ack)
{
}

BlockReply blockRead(DeviceLink& link, std::uint16_t block, std::uint16_t byteCount)
{
    // Constructed before the write, so a busy or closed link throws before anything is sent.
    Exchange ex(link);
    link.write(makeBlockRequest(CMD_READ_BLOCK, block, std::uint8_t(Op::Block), byteCount));
    BlockReply reply;
    reply.data = link.read(kBlockSize);
    reply.crc = std::uint8_t(link.read(1)[0]);
    // Bytes beyond the CRC byte are dropped here, so they cannot be taken as the start of the next
    // reply.
    link.clearInput();
    reply.computed = crc8(reply.data);
    // The reply came in full, so nothing is owed: the next exchange drops stray input instead of
    // reconnecting.
    if (!reply.crcOk())
        ex.replyRejected();
    return reply;
}

bool blockReadInto(DeviceLink& link, std::uint16_t block, std::uint16_t byteCount, char* data)
{
    Exchange ex(link);
    // The byte count goes low byte first, so 528 becomes 0x10, 0x02.
    const RequestBytes request
        = requestBytes(CMD_READ_BLOCK, block, std::uint8_t(Op::Block), std::uint8_t(byteCount & 0xFF),
                       std::uint8_t(byteCount >> 8));
    // fromRawData wraps the request array without copying it; request outlives the write.
    link.write(QByteArray::fromRawData(request.data(), kRequestSize));
    link.readInto(data, kBlockSize);
    char crc = 0;
    link.readInto(&crc, 1);
    link.clearInput();
    const bool ok = std::uint8_t(crc) == crc8(reinterpret_cast<const std::uint8_t*>(data), kBlockSize);
    if (!ok)
        ex.replyRejected();
    return ok;
}

QByteArray blockWrite(DeviceLink& link, std::uint16_t block, std::uint8_t op,
                      const QByteArray& data, const QByteArray* technicianName,
                      const WriteTiming& timing)
{
    // Checked before the Exchange is made, so a bad call sends nothing and leaves no pending state
    // for the next exchange.
    checkWriteInputs(op, data, technicianName);
    Exchange ex(link);
    const QByteArray packet = makePacket(data, technicianName);
    // The announced length is the packet size minus 2.
    link.write(makeBlockRequest(CMD_WRITE_BLOCK, block, op, std::uint16_t(packet.size() - 2)));
    if (timing.clearBefore)
        link.clearInput();
    delay(timing.beforeMs);
    link.write(packet);
    delay(timing.afterMs);
    QByteArray ack;
    // A failure of the header or packet write propagates as a plain LinkError. Only a failure
    // while waiting for the ack becomes AckLost, with the same kind, and it still unwinds the
    // Exchange, so the next exchange reconnects.
    try {
        ack = link.read(kAckSize);
    } catch (const LinkError& e) {
        // The device has the whole packet: whether it stored it is not known.
        throw AckLost(e.kind());
    }
    link.clearInput();
    if (!ackAccepted(ack))
        ex.replyRejected();
    return ack;
}

void blockWriteChecked(DeviceLink& link, std::uint16_t block, std::uint8_t op,
                       const QByteArray& data, const QByteArray* technicianName,
                       const WriteTiming& timing)
{
    // blockWrite has already marked a refused ack as rejected; here the refusal becomes a
    // WriteRefused carrying the ack bytes.
    const QByteArray ack = blockWrite(link, block, op, data, technicianName, timing);
    if (!ackAccepted(ack))
        throw WriteRefused(ack);
}

bool readyCheck(DeviceLink& link)
{
    Exchange ex(link);
    link.write(makeBlockRequest(CMD_READ_BLOCK, 0, std::uint8_t(Op::Ready), 0));
    const QByteArray answer = link.read(kAckSize);
    link.clearInput();
    const bool accepted = ackAccepted(answer);
    if (!accepted)
        ex.replyRejected();
    return accepted;
}

// The size is checked first, so a short raw fails even when its CRC would match.
bool DeviceInfo::crcOk() const { return raw.size() == kDeviceInfoSize && crc8(raw) == crc; }

QString DeviceInfo::firmwareName() const { return cp1251::decode(raw.left(8)); }

std::array<int, 4> DeviceInfo::versionParts() const
{
    std::array<int, 4> parts{};
    // Bytes 8 to 11 are read as signed; parts whose byte is missing stay 0.
    for (int i = 0; i < 4 && 8 + i < raw.size(); ++i)
        parts[std::size_t(i)] = static_cast<std::int8_t>(raw[8 + i]);
    return parts;
}

QString DeviceInfo::versionText() const
{
    const auto v = versionParts();
    return QStringLiteral("Версия прошивки прибора: %1 (%2.%3.%4.%5)")
        .arg(firmwareName())
        .arg(v[0])
        .arg(v[1])
        .arg(v[2])
        .arg(v[3]);
}

DeviceInfo deviceInfoQuery(DeviceLink& link)
{
    Exchange ex(link);
    link.write(makeBlockRequest(CMD_READ_BLOCK, 0, std::uint8_t(Op::DeviceInfo), 0));
    DeviceInfo info;
    info.raw = link.read(kDeviceInfoSize);
    info.crc = std::uint8_t(link.read(1)[0]);
    link.clearInput();
    if (!info.crcOk())
        ex.replyRejected();
    return info;
}

void keepAlive(DeviceLink& link, bool readReply)
{
    Exchange ex(link);
    link.write(makeRequest(CMD_KEEP_ALIVE, 0, 0, 0, 0));
    // A reply that is read is not checked. One left unread is counted, and the next exchange drops
    // it if it has fully arrived, else it reconnects.
    if (readReply)
        link.read(kAckSize);
    else
        ex.replyLeftUnread(kAckSize); // the next exchange drops it once it is in
}

bool recordCrcOk(const QByteArray& record)
{
    // The last byte is the CRC of all bytes before it; an empty record fails.
    if (record.isEmpty())
        return false;
    return crc8(reinterpret_cast<const std::uint8_t*>(record.constData()),
                std::size_t(record.size() - 1))
        == std::uint8_t(record.back());
}

QByteArray statusPoll(DeviceLink& link, std::uint8_t statusByte, int size)
{
    Exchange ex(link);
    link.write(makeRequest(CMD_READ_STATUS, 0, 0, 0, statusByte));
    QByteArray record = link.read(size);
    link.clearInput();
    // A record with a wrong CRC is still returned, so the caller must check it with recordCrcOk.
    if (!recordCrcOk(record))
        ex.replyRejected();
    return record;
}

QByteArray serviceCommand(DeviceLink& link, std::uint16_t sub, std::uint8_t b4,
                          std::uint8_t b5, std::uint8_t b6, bool clearInput)
{
    Exchange ex(link);
    // This is set before the write, so a failed write still counts as possibly in service mode.
    if (sub == kServiceControlSub)
        link.serviceEntrySent(); // the device may be in service mode from this frame on
    link.write(makeRequest(CMD_SERVICE, sub, b4, b5, b6));
    QByteArray reply = link.read(kAckSize);
    if (clearInput)
        link.clearInput();
    // This is reached only after the ack was read; a thrown read leaves service mode set.
    if (sub == kServiceLeaveSub)
        link.serviceLeaveAnswered();
    return reply;
}

QByteArray serviceLeave(DeviceLink& link)
{
    // The stray input is not cleared here.
    return serviceCommand(link, kServiceLeaveSub, 0, 0, 0, false);
}

} // namespace luva
