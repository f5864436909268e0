/*
 * Reads and writes typed field values in a block's bytes. BlockReader decodes each field through
 * byteAt, which gives 0 past the end, and BlockView adds sets that check the field's type, bounds,
 * written flag and limits before any byte changes. BlockEdit wraps a BlockView over its own copy
 * and keeps the first refusal passed to check(). applyTo copies the edited bytes out only when no
 * set was refused, so a chain of sets lands whole or not at all.
 */
#include "blocks/blockview.h"

#include <QLocale>

#include <cmath>
#include <cstring>

#include "platform/cp1251.h"

namespace luva {

namespace {

const QDate kDayZero(1899, 12, 30);

// Messages name the field by its control's objectName when it has one, otherwise by its English
// name.
QString fieldLabel(const Field& f)
{
    return QString::fromLatin1(f.control ? f.control : f.name);
}

// Formats range bounds in the current locale with up to 15 significant digits, so whole bounds
// print without a fraction.
QString numberText(double v)
{
    return QLocale().toString(v, 'g', 15);
}

// Mask of count bits starting at bit first: first 2 and count 3 give 0x1C.
std::uint32_t bitMask(int first, int count)
{
    return ((1u << count) - 1u) << first;
}

} // namespace

SetResult SetResult::refused(const Field& field, const QString& reason)
{
    SetResult r;
    r.field_ = &field;
    r.reason_ = reason;
    return r;
}

QString SetResult::message() const
{
    if (ok())
        return {};
    return QStringLiteral("Поле «%1»: %2.").arg(fieldLabel(*field_), reason_);
}

// Reading

std::uint8_t BlockReader::byteAt(int offset) const
{
    // Any offset outside the bytes reads as 0, which lets a short record be read with the full
    // field table.
    return offset >= 0 && offset < bytes_->size() ? std::uint8_t((*bytes_)[offset]) : 0;
}

std::uint32_t BlockReader::unsignedAt(int offset, int size) const
{
    std::uint32_t v = 0;
    // Little-endian: the loop starts at the highest byte and shifts each lower one in, so 34 12
    // read with size 2 gives 0x1234.
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | byteAt(offset + i);
    return v;
}

qint64 BlockReader::integer(const Field& f) const
{
    // At most four bytes are gathered; Text, Bytes and other wider types fall to the default below
    // and give 0.
    const std::uint32_t u = unsignedAt(f.offset, std::min(byteSize(f), 4));
    switch (f.type) {
    case FieldType::S8:
        // The cast reinterprets the gathered bits with the type's sign, so FF FF in an S16 gives
        // -1.
        return std::int8_t(u);
    case FieldType::U8:
        return std::uint8_t(u);
    case FieldType::S16:
        return std::int16_t(u);
    case FieldType::U16:
        return std::uint16_t(u);
    case FieldType::S32:
    case FieldType::DayCount:
        return std::int32_t(u);
    case FieldType::U32:
        return u;
    case FieldType::F32: {
        const double v = real(f);
        // F32 truncates toward zero; NaN, infinities and values beyond the qint64 range give 0.
        return std::isfinite(v) && std::abs(v) < 9.2e18 ? qint64(v) : 0;
    }
    case FieldType::Bit:
        return (byteAt(f.offset) >> f.bit) & 1;
    case FieldType::Bits:
        // Shifted down to a number counted from 0: bits 2..4 holding 101 give 5.
        return (byteAt(f.offset) & bitMask(f.bit, f.size)) >> f.bit;
    case FieldType::OneBitOf: {
        // The highest set bit wins.
        for (int i = f.size - 1; i >= 0; --i)
            if (byteAt(f.offset) & (1u << (f.bit + i)))
                return i;
        return -1;
    }
    case FieldType::Flag:
        return byteAt(f.offset) != 0 ? 1 : 0;
    default:
        return 0;
    }
}

double BlockReader::real(const Field& f) const
{
    if (f.type != FieldType::F32)
        return double(integer(f));
    // The four little-endian bytes are put together as an integer, and that bit pattern is then
    // reinterpreted as a float.
    const std::uint32_t u = unsignedAt(f.offset, 4);
    float v;
    std::memcpy(&v, &u, 4);
    return double(v);
}

bool BlockReader::isSet(const Field& f) const { return integer(f) != 0; }

QString BlockReader::text(const Field& f) const
{
    QByteArray slot = raw(f);
    // A slot filled completely has no zero byte, so all of its bytes are decoded.
    const qsizetype zero = slot.indexOf('\0');
    if (zero >= 0)
        slot.truncate(zero);
    return cp1251::decode(slot);
}

QDate BlockReader::date(const Field& f) const
{
    const qint64 days = integer(f);
    // A count of 1 gives 31.12.1899, one day after day zero.
    return days == 0 ? QDate() : kDayZero.addDays(days);
}

QByteArray BlockReader::raw(const Field& f) const
{
    // Zero-padded where the field runs past the end of the bytes.
    QByteArray out(byteSize(f), '\0');
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(byteAt(f.offset + i));
    return out;
}

FieldValue BlockReader::value(const Field& f) const
{
    switch (f.type) {
    case FieldType::F32:
        return real(f);
    case FieldType::Bit:
    case FieldType::Flag:
        return isSet(f);
    case FieldType::Text:
        return text(f);
    case FieldType::DayCount:
        return date(f);
    case FieldType::Stamp5:
    case FieldType::ClockRecord:
    case FieldType::Bytes:
        return raw(f);
    // Bits, OneBitOf and the integer types all come back as qint64.
    default:
        return integer(f);
    }
}

// Writing

SetResult BlockView::checkWritable(const Field& f) const
{
    // Checked against the mutable bytes, so a set is refused rather than reaching past their end.
    if (f.offset < 0 || f.offset + byteSize(f) > mutable_->size())
        return SetResult::refused(f, QStringLiteral("за пределами блока"));
    if (!f.written)
        return SetResult::refused(f, QStringLiteral("не записывается в прибор"));
    return {};
}

void BlockView::putUnsigned(int offset, int size, std::uint32_t value)
{
    for (int i = 0; i < size; ++i)
        (*mutable_)[offset + i] = char((value >> (8 * i)) & 0xFF);
}

SetResult BlockView::setInteger(const Field& f, qint64 value)
{
    if (f.type == FieldType::F32)
        return setReal(f, double(value));
    // Bit and Flag are accepted as 0 or 1; Text, Stamp5, ClockRecord and Bytes are refused here.
    if (!holdsNumber(f.type) && f.type != FieldType::Bit && f.type != FieldType::Flag)
        return SetResult::refused(f, QStringLiteral("не число"));
    if (SetResult r = checkWritable(f); !r)
        return r;
    // The limits join the type's own range with the field's, so an out-of-range value is refused
    // before any byte changes.
    const Range l = limits(f);
    if (double(value) < l.min || double(value) > l.max)
        return SetResult::refused(f, QStringLiteral("%1 вне диапазона от %2 до %3")
                                         .arg(value)
                                         .arg(numberText(l.min), numberText(l.max)));
    // Bit, Bits and OneBitOf share their byte with other bits, so they read it, change only their
    // own bits and store it back.
    std::uint8_t byte = std::uint8_t((*mutable_)[f.offset]);
    switch (f.type) {
    case FieldType::Bit:
        byte = value ? byte | (1u << f.bit) : byte & ~(1u << f.bit);
        (*mutable_)[f.offset] = char(byte);
        break;
    case FieldType::Bits:
        // The range check keeps the value inside the mask: bit 2, size 3 and value 5 clear 0x1C
        // and then set 0x14.
        byte = std::uint8_t((byte & ~bitMask(f.bit, f.size)) | (std::uint32_t(value) << f.bit));
        (*mutable_)[f.offset] = char(byte);
        break;
    case FieldType::OneBitOf:
        byte = std::uint8_t(byte & ~bitMask(f.bit, f.size));
        // A value of -1 leaves every bit of the list clear; value 2 with first bit 3 sets bit 5.
        if (value >= 0)
            byte = std::uint8_t(byte | (1u << (f.bit + int(value))));
        (*mutable_)[f.offset] = char(byte);
        break;
    case FieldType::Flag:
        (*mutable_)[f.offset] = char(value ? 1 : 0);
        break;
    default:
        // Negative values keep their two's-complement low bytes: -1 into an S8 stores FF.
        putUnsigned(f.offset, byteSize(f), std::uint32_t(value));
        break;
    }
    return {};
}

SetResult BlockView::setReal(const Field& f, double value)
{
    if (f.type != FieldType::F32) {
        // Fields other than F32 take only whole doubles, so 2.5 is refused before setInteger sees
        // it.
        if (!std::isfinite(value) || value != std::floor(value))
            return SetResult::refused(f, QStringLiteral("%1 не целое число").arg(numberText(value)));
        return setInteger(f, qint64(value));
    }
    if (SetResult r = checkWritable(f); !r)
        return r;
    if (!std::isfinite(value))
        return SetResult::refused(f, QStringLiteral("не конечное число"));
    const Range l = limits(f);
    // Compared as stored: 9999.9 as a single is slightly above the double 9999.9.
    const float stored = float(value);
    // Values beyond the float range become infinite in the conversion and are refused here.
    if (!std::isfinite(stored) || stored < float(l.min) || stored > float(l.max))
        return SetResult::refused(f, QStringLiteral("%1 вне диапазона от %2 до %3")
                                         .arg(numberText(value), numberText(l.min),
                                              numberText(l.max)));
    std::uint32_t u;
    std::memcpy(&u, &stored, 4);
    putUnsigned(f.offset, 4, u);
    return {};
}

SetResult BlockView::setFlag(const Field& f, bool value)
{
    if (f.type != FieldType::Bit && f.type != FieldType::Flag)
        return SetResult::refused(f, QStringLiteral("не флаг"));
    return setInteger(f, value ? 1 : 0);
}

SetResult BlockView::setText(const Field& f, const QString& text)
{
    if (f.type != FieldType::Text)
        return SetResult::refused(f, QStringLiteral("не текст"));
    if (SetResult r = checkWritable(f); !r)
        return r;
    // Cut by bytes after encoding; zeros fill the rest of the slot, and a text exactly as long as
    // the slot gets no terminator.
    const QByteArray encoded = cp1251::encode(text).left(f.size);
    for (int i = 0; i < f.size; ++i)
        (*mutable_)[f.offset + i] = i < encoded.size() ? encoded[i] : '\0';
    return {};
}

SetResult BlockView::setDate(const Field& f, const QDate& date)
{
    if (f.type != FieldType::DayCount)
        return SetResult::refused(f, QStringLiteral("не дата"));
    // An invalid date stores 0, the no-date value; any other date stores its days from day zero,
    // which the DayCount limits then check.
    return setInteger(f, date.isValid() ? kDayZero.daysTo(date) : 0);
}

SetResult BlockView::setRaw(const Field& f, const QByteArray& raw)
{
    if (SetResult r = checkWritable(f); !r)
        return r;
    if (raw.size() != byteSize(f))
        return SetResult::refused(f, QStringLiteral("%1 байт вместо %2").arg(raw.size()).arg(byteSize(f)));
    // A raw set writes whole bytes, so fields owning only some bits of a byte are refused to keep
    // the neighbouring bits intact.
    if (f.type == FieldType::Bit || f.type == FieldType::Bits || f.type == FieldType::OneBitOf)
        return SetResult::refused(f, QStringLiteral("часть байта"));
    for (int i = 0; i < raw.size(); ++i)
        (*mutable_)[f.offset + i] = raw[i];
    return {};
}

SetResult BlockView::setValue(const Field& f, const FieldValue& value)
{
    // The alternative held picks the setter, and that setter then checks the field's type: a
    // double for a U8 field must be whole, and a bool works only for Bit and Flag.
    return std::visit(
        [&](const auto& v) -> SetResult {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, qint64>)
                return setInteger(f, v);
            else if constexpr (std::is_same_v<T, double>)
                return setReal(f, v);
            else if constexpr (std::is_same_v<T, bool>)
                return setFlag(f, v);
            else if constexpr (std::is_same_v<T, QString>)
                return setText(f, v);
            else if constexpr (std::is_same_v<T, QDate>)
                return setDate(f, v);
            else
                return setRaw(f, v);
        },
        value);
}

// All or nothing

BlockEdit& BlockEdit::check(SetResult result)
{
    // Only the first refusal is kept, so the message names the earliest failing set in the chain.
    if (first_.ok() && !result.ok())
        first_ = result;
    return *this;
}

SetResult BlockEdit::applyTo(QByteArray& target) const
{
    // On a refusal the target is left exactly as it was.
    if (first_.ok())
        target = copy_;
    return first_;
}

} // namespace luva
