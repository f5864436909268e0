/*
 * Builds the bytes sent on the link: the 10-byte request with its CRC-8, block requests built on
 * it and write packets, plus the acceptance test for acknowledgements and a hex form for messages.
 */
#include "link/frame.h"

#include "link/crc8.h"

namespace luva {

RequestBytes requestBytes(std::uint8_t command, std::uint16_t word, std::uint8_t b4,
                          std::uint8_t b5, std::uint8_t b6)
{
    RequestBytes f{};
    f[0] = char(kFrameStart);
    f[1] = char(command);
    // The word goes out low byte first: block 0x0102 gives byte 2 = 0x02 and byte 3 = 0x01.
    f[2] = char(word & 0xFF);
    f[3] = char(word >> 8);
    f[4] = char(b4);
    f[5] = char(b5);
    f[6] = char(b6);
    // The CRC covers bytes 0..6, so it is taken only after all seven are set and before CR LF is
    // added.
    f[7] = char(crc8(reinterpret_cast<const std::uint8_t*>(f.data()), 7));
    f[8] = '\r';
    f[9] = '\n';
    return f;
}

QByteArray makeRequest(std::uint8_t command, std::uint16_t word, std::uint8_t b4,
                       std::uint8_t b5, std::uint8_t b6)
{
    const RequestBytes f = requestBytes(command, word, b4, b5, b6);
    return QByteArray(f.data(), kRequestSize);
}

QByteArray makeBlockRequest(std::uint8_t command, std::uint16_t block, std::uint8_t op,
                            std::uint16_t byteCount)
{
    // ByteCount is split little-endian into b5 and b6: 529 (0x0211) gives 0x11 then 0x02.
    return makeRequest(command, block, op, std::uint8_t(byteCount & 0xFF),
                       std::uint8_t(byteCount >> 8));
}

QByteArray makePacket(const QByteArray& data, const QByteArray* technicianName)
{
    QByteArray p = data;
    if (technicianName)
        p += *technicianName;
    // The CRC covers the data and the name together, so the name must be appended first.
    p += char(crc8(p));
    p += "\r\n";
    return p;
}

bool ackAccepted(const QByteArray& ack)
{
    // A reply shorter than two bytes is refused before its bytes are read.
    return ack.size() >= 2 && std::uint8_t(ack[0]) == 0xAA && std::uint8_t(ack[1]) == 0xBB;
}

QByteArray hexBytes(const QByteArray& bytes) { return bytes.toHex(' ').toUpper(); }

} // namespace luva
