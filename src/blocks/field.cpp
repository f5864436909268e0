/*
 * Computes the bytes a field occupies, which types count as numbers and the limits a value must
 * keep, and finds fields in a layout by a linear scan of its list in table order.
 */
#include "blocks/field.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace luva {

int byteSize(const Field& field)
{
    switch (field.type) {
    case FieldType::S8:
    case FieldType::U8:
    case FieldType::Bit:
    case FieldType::Bits:
    case FieldType::OneBitOf:
    case FieldType::Flag:
        return 1;
    case FieldType::S16:
    case FieldType::U16:
        return 2;
    case FieldType::S32:
    case FieldType::U32:
    case FieldType::F32:
    case FieldType::DayCount:
        return 4;
    case FieldType::Stamp5:
        return 5;
    case FieldType::ClockRecord:
        return 7;
    case FieldType::Text:
    case FieldType::Bytes:
        // Text and Bytes take their size from the field; every other type has a fixed width.
        return field.size;
    }
    return 0;
}

bool holdsNumber(FieldType type)
{
    // Bit and Flag are left out here, though setInteger still takes them; Text, Stamp5,
    // ClockRecord and Bytes are never numbers.
    switch (type) {
    case FieldType::S8:
    case FieldType::U8:
    case FieldType::S16:
    case FieldType::U16:
    case FieldType::S32:
    case FieldType::U32:
    case FieldType::F32:
    case FieldType::Bits:
    case FieldType::OneBitOf:
    case FieldType::DayCount:
        return true;
    default:
        return false;
    }
}

namespace {

Range typeLimits(const Field& f)
{
    switch (f.type) {
    case FieldType::S8:
        return {-128, 127};
    case FieldType::U8:
        return {0, 255};
    case FieldType::S16:
        return {-32768, 32767};
    case FieldType::U16:
        return {0, 65535};
    case FieldType::S32:
    case FieldType::DayCount:
        return {-2147483648.0, 2147483647.0};
    case FieldType::U32:
        return {0, 4294967295.0};
    case FieldType::F32:
        return {-double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max())};
    case FieldType::Bit:
    case FieldType::Flag:
        return {0, 1};
    case FieldType::Bits:
        // Bits with size 3 hold 0..7.
        return {0, double((1u << f.size) - 1)};
    case FieldType::OneBitOf:
        // OneBitOf with size 4 takes -1, meaning none, up to 3.
        return {-1, double(f.size - 1)};
    default:
        // Text, Stamp5, ClockRecord and Bytes get an unbounded Range, leaving only the field's own
        // range.
        return {};
    }
}

} // namespace

Range limits(const Field& field)
{
    const Range own = typeLimits(field);
    if (!field.range.bounded)
        return own;
    if (!own.bounded)
        return field.range;
    // With both bounded the result is their intersection: a U8 field with range -5..300 keeps
    // 0..255, and one with 0..125 keeps 0..125.
    return {std::max(own.min, field.range.min), std::min(own.max, field.range.max)};
}

BlockLayout::BlockLayout(BlockKind kind, int size, std::vector<Field> fields)
    : kind_(kind), size_(size), fields_(std::move(fields))
{
}

const Field* BlockLayout::find(std::string_view name) const
{
    // When a table repeats a name, the first field with that name wins.
    for (const Field& f : fields_)
        if (name == f.name)
            return &f;
    return nullptr;
}

const Field& BlockLayout::field(std::string_view name) const
{
    if (const Field* f = find(name))
        return *f;
    throw std::logic_error("no field " + std::string(name) + " in this layout");
}

const Field* BlockLayout::byControl(std::string_view control) const
{
    // Fields without a control are skipped, so a null control never matches.
    for (const Field& f : fields_)
        if (f.control && control == f.control)
            return &f;
    return nullptr;
}

} // namespace luva
