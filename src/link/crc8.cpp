#include "link/crc8.h"

#include <array>

namespace luva {

namespace {

// The register after shifting each byte value through it: one lookup per byte instead
// of eight shifts (a block reply is 528 bytes).
constexpr std::array<std::uint8_t, 256> makeTable()
{
    std::array<std::uint8_t, 256> table {};
    for (int value = 0; value < 256; ++value) {
        auto reg = static_cast<std::uint8_t>(value);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x80) ? static_cast<std::uint8_t>((reg << 1) ^ 0x31)
                               : static_cast<std::uint8_t>(reg << 1);
        table[std::size_t(value)] = reg;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kTable = makeTable();

} // namespace

std::uint8_t crc8(const std::uint8_t* data, std::size_t length)
{
    std::uint8_t reg = 0xFF;
    for (std::size_t i = 0; i < length; ++i)
        reg = kTable[reg ^ data[i]];
    return reg;
}

} // namespace luva
