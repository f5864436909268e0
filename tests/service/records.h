#pragma once
// Status records for the monitoring tests: fields set by offset, the CRC made right
// (or left as given).
#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "link/crc8.h"

namespace luva::test {

class RecordBuilder {
public:
    explicit RecordBuilder(int size = 64) : bytes_(size, '\0') {}
    RecordBuilder& u8(int offset, std::uint8_t v)
    {
        bytes_[offset] = char(v);
        return *this;
    }
    RecordBuilder& u16(int offset, std::uint16_t v)
    {
        bytes_[offset] = char(v & 0xFF);
        bytes_[offset + 1] = char(v >> 8);
        return *this;
    }
    RecordBuilder& s16(int offset, std::int16_t v) { return u16(offset, std::uint16_t(v)); }
    // The record with its last byte the CRC-8 of the others.
    QByteArray sealed() const
    {
        QByteArray r = bytes_;
        r[r.size() - 1] = char(crc8(reinterpret_cast<const std::uint8_t*>(r.constData()),
                                    std::size_t(r.size() - 1)));
        return r;
    }
    // The record with a CRC byte that does not match.
    QByteArray broken() const
    {
        QByteArray r = sealed();
        r[r.size() - 1] = char(std::uint8_t(r.back()) ^ 0x5A);
        return r;
    }

private:
    QByteArray bytes_;
};

} // namespace luva::test
