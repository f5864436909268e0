#pragma once
// CRC-8 of the device link: init 0xFF, polynomial 0x31, MSB first, no reflection,
// no final XOR (the catalogue's CRC-8/NRSC-5, check 0xF7 over "123456789").
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace luva {

std::uint8_t crc8(const std::uint8_t* data, std::size_t length);
inline std::uint8_t crc8(const QByteArray& bytes)
{
    return crc8(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                static_cast<std::size_t>(bytes.size()));
}

} // namespace luva
