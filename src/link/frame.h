#pragma once
// The 10-byte request: 0x0B, command, five parameter bytes, CRC-8 of bytes 0..6, CR LF.
// Multi-byte numbers on the link are little-endian.
#include <QByteArray>

#include <array>
#include <cstdint>

namespace luva {

inline constexpr std::uint8_t kFrameStart = 0x0B;
inline constexpr std::uint8_t CMD_READ_BLOCK = 0x01;
inline constexpr std::uint8_t CMD_WRITE_BLOCK = 0x02;
inline constexpr std::uint8_t CMD_READ_STATUS = 0x03;
inline constexpr std::uint8_t CMD_SERVICE = 0x05;
inline constexpr std::uint8_t CMD_KEEP_ALIVE = 0xAA;

inline constexpr int kRequestSize = 10;
inline constexpr int kBlockSize = 528;
inline constexpr int kNameSize = 32; // TechnicianName
inline constexpr int kAckSize = 3;
inline constexpr int kDeviceInfoSize = 15;
inline constexpr int kClockSize = 7;

// OpByte of block commands
enum class Op : std::uint8_t { Block = 0, Ready = 1, DeviceInfo = 2, NormTable = 1, Mode = 2,
                               Options = 2, Ident = 3, Clock = 4 };

// Bytes 2-3 as a word, 4, 5 and 6 as given.
using RequestBytes = std::array<char, kRequestSize>;
RequestBytes requestBytes(std::uint8_t command, std::uint16_t word, std::uint8_t b4,
                          std::uint8_t b5, std::uint8_t b6);
QByteArray makeRequest(std::uint8_t command, std::uint16_t word, std::uint8_t b4,
                       std::uint8_t b5, std::uint8_t b6);
// Block commands: block number (2-3), OpByte (4), ByteCount (5-6).
QByteArray makeBlockRequest(std::uint8_t command, std::uint16_t block, std::uint8_t op,
                            std::uint16_t byteCount);

// A write's data packet: data, the name when given, CRC-8 over both, CR LF.
QByteArray makePacket(const QByteArray& data, const QByteArray* technicianName = nullptr);

// An acknowledgement is accepted when it begins AA BB; the third byte means nothing.
bool ackAccepted(const QByteArray& ack);

// The bytes as "0B 01 ..." for messages and test output.
QByteArray hexBytes(const QByteArray& bytes);

} // namespace luva
