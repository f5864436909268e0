#include "link/crc8.h"

#include <array>

namespace luva {

namespace {

using Table = std::array<std::uint8_t, 256>;

// The register after shifting each byte value through it: one lookup per byte instead
// of eight shifts (a block reply is 528 bytes).
constexpr Table makeTable()
{
    Table table {};
    for (int value = 0; value < 256; ++value) {
        auto reg = static_cast<std::uint8_t>(value);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x80) ? static_cast<std::uint8_t>((reg << 1) ^ 0x31)
                               : static_cast<std::uint8_t>(reg << 1);
        table[std::size_t(value)] = reg;
    }
    return table;
}

// The shift is linear, so eight bytes go in at once: row k holds a byte value followed
// by k zero bytes. The eight lookups of a step do not wait for each other.
constexpr std::array<Table, 8> makeRows()
{
    std::array<Table, 8> rows {};
    rows[0] = makeTable();
    for (std::size_t k = 1; k < rows.size(); ++k)
        for (std::size_t value = 0; value < 256; ++value)
            rows[k][value] = rows[0][rows[k - 1][value]];
    return rows;
}

constexpr std::array<Table, 8> kRows = makeRows();

} // namespace

std::uint8_t crc8(const std::uint8_t* data, std::size_t length)
{
    std::uint8_t reg = 0xFF;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const std::uint8_t* b = data + i;
        reg = kRows[7][reg ^ b[0]] ^ kRows[6][b[1]] ^ kRows[5][b[2]] ^ kRows[4][b[3]]
            ^ kRows[3][b[4]] ^ kRows[2][b[5]] ^ kRows[1][b[6]] ^ kRows[0][b[7]];
    }
    for (; i < length; ++i)
        reg = kRows[0][reg ^ data[i]];
    return reg;
}

} // namespace luva
