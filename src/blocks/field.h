#pragma once
// One field of a device block or record: where it sits, how its bytes are read, which
// control shows it and what values it may take. Field tables are plain constants; a
// BlockLayout is the list of fields one block kind has in one build.
#include <QString>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace luva {

enum class FieldType : std::uint8_t {
    S8,
    U8,
    S16,
    U16,
    S32,
    U32,
    F32,         // IEEE 754 single
    Bit,         // one bit of a byte
    Bits,        // `size` bits of a byte from `bit` on, as a number
    OneBitOf,    // `size` bits from `bit` on with one set: the item index, -1 for none
    Flag,        // a whole byte: 0 clear, anything else set; a set stores 1
    Text,        // `size` bytes of code page 1251, zero-padded, no terminator when full
    DayCount,    // signed 32-bit whole days since 30.12.1899, 0 for no date
    Stamp5,      // minute, hour, day, month, year - 2000
    ClockRecord, // second, minute, hour, day, month, year - 2000, day of week
    Bytes,       // `size` raw bytes
};

// How a page shows the value.
enum class Shown : std::uint8_t {
    Number,     // decimal, as stored
    Index,      // item index of a list (-1: nothing selected)
    Check,      // check box
    Tonnes1,    // "#,##0.0"
    Tonnes2,    // "#,##0.00"
    Percent,    // whole percent
    Hundreds,   // stored in units of 100 (ms), shown times 100
    Text,
    Date,       // dd.MM.yyyy
    Stamp,      // date and time of a Stamp5 or ClockRecord
    OutputMask, // relay output: only bit k set for item k + 1, 0 for none
    Hidden,     // no control: kept for the device or computed
};

struct Range {
    double min = 0;
    double max = 0;
    bool bounded = false; // false: whatever the type holds
    constexpr Range() = default;
    constexpr Range(double lo, double hi) : min(lo), max(hi), bounded(true) {}
};

struct Field {
    const char* name;           // English name, used in messages: "craneCapacity"
    const char* control;        // objectName of the control that shows it, or nullptr
    int offset;                 // first byte
    FieldType type;
    int bit = -1;               // Bit: its number; Bits, OneBitOf: the first
    int size = 0;               // Text, Bytes: bytes; Bits, OneBitOf: bits
    Range range{};              // allowed values beyond the type's own limits
    Shown shown = Shown::Number;
    bool written = true;        // false: shown after a read, never stored by this build
};

// Short forms for the field tables.
constexpr Field numberField(const char* name, const char* control, int offset, FieldType type,
                            Range range = {}, Shown shown = Shown::Number)
{
    return Field{name, control, offset, type, -1, 0, range, shown};
}
constexpr Field bitField(const char* name, const char* control, int offset, int bit)
{
    return Field{name, control, offset, FieldType::Bit, bit, 0, {}, control ? Shown::Check : Shown::Hidden};
}
// Bits first..first+count-1 of which one is set: the item index of a list.
constexpr Field choiceBits(const char* name, const char* control, int offset, int first, int count)
{
    return Field{name, control, offset, FieldType::OneBitOf, first, count, {}, Shown::Index};
}
// Bits no control shows that a page's apply clears.
constexpr Field spareBits(const char* name, int offset, int first, int count)
{
    return Field{name, nullptr, offset, FieldType::Bits, first, count, {}, Shown::Hidden};
}
constexpr Field textField(const char* name, const char* control, int offset, int size)
{
    return Field{name, control, offset, FieldType::Text, -1, size, {}, Shown::Text};
}
constexpr Field flagField(const char* name, const char* control, int offset)
{
    return Field{name, control, offset, FieldType::Flag, -1, 0, {}, Shown::Check};
}
constexpr Field notWritten(Field f)
{
    f.written = false;
    return f;
}
constexpr Field withRange(Field f, Range range)
{
    f.range = range;
    return f;
}

// Bytes the field occupies.
int byteSize(const Field& field);
// The limits a value must keep: the field's range within what the type can hold.
Range limits(const Field& field);
bool holdsNumber(FieldType type);

enum class BlockKind { NormTable, Mode, Options, Ident, LastOps, OnOffRecord, Status };

class BlockLayout {
public:
    BlockLayout(BlockKind kind, int size, std::vector<Field> fields);

    BlockKind kind() const { return kind_; }
    int size() const { return size_; }
    std::span<const Field> fields() const { return fields_; }
    // nullptr when the layout has no field of that name.
    const Field* find(std::string_view name) const;
    // Throws std::logic_error when absent: a named view asks only for its own fields.
    const Field& field(std::string_view name) const;
    const Field* byControl(std::string_view control) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }

private:
    BlockKind kind_;
    int size_;
    std::vector<Field> fields_;
};

} // namespace luva
