#include "link/crc8.h"

namespace luva {

std::uint8_t crc8(const std::uint8_t* data, std::size_t length)
{
    std::uint8_t reg = 0xFF;
    for (std::size_t i = 0; i < length; ++i) {
        reg ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x80) ? static_cast<std::uint8_t>((reg << 1) ^ 0x31)
                               : static_cast<std::uint8_t>(reg << 1);
    }
    return reg;
}

} // namespace luva
