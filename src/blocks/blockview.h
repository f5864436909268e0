#pragma once
// Typed access to the raw bytes of a block or record through its fields. Numbers are
// little-endian, floats IEEE 754 singles. A set writes only its field's bytes (or bit),
// so bytes that no field owns keep what the device sent; a value that does not fit the
// field is refused with a message naming the field, and nothing is stored.
#include <QByteArray>
#include <QDate>
#include <QString>

#include <variant>

#include "blocks/field.h"

namespace luva {

// The natural value of a field: integers (and day counts as days) as qint64, F32 as
// double, Bit and Flag as bool, Text as QString, DayCount as QDate (null for 0),
// Stamp5, ClockRecord and Bytes as their raw bytes.
using FieldValue = std::variant<qint64, double, bool, QString, QDate, QByteArray>;

class [[nodiscard]] SetResult {
public:
    SetResult() = default;
    static SetResult refused(const Field& field, const QString& reason);

    bool ok() const { return field_ == nullptr; }
    explicit operator bool() const { return ok(); }
    const Field* field() const { return field_; }
    QString reason() const { return reason_; }
    // "Поле «PrevStop»: 126 вне диапазона от 0 до 125."
    QString message() const;

private:
    const Field* field_ = nullptr;
    QString reason_;
};

// Reading only. Bytes past the end of a short record read as 0.
class BlockReader {
public:
    explicit BlockReader(const QByteArray& bytes) : bytes_(&bytes) {}

    const QByteArray& bytes() const { return *bytes_; }

    qint64 integer(const Field& field) const;
    double real(const Field& field) const; // F32 as stored; other numbers converted
    bool isSet(const Field& field) const;   // Bit, Flag; a number: not 0
    QString text(const Field& field) const; // up to the first zero byte
    QDate date(const Field& field) const;   // DayCount; null for 0
    QByteArray raw(const Field& field) const;
    FieldValue value(const Field& field) const;

protected:
    std::uint8_t byteAt(int offset) const;
    std::uint32_t unsignedAt(int offset, int size) const;

    const QByteArray* bytes_;
};

class BlockView : public BlockReader {
public:
    explicit BlockView(QByteArray& bytes) : BlockReader(bytes), mutable_(&bytes) {}

    using BlockReader::bytes;
    QByteArray& bytes() { return *mutable_; }

    SetResult setInteger(const Field& field, qint64 value);
    SetResult setReal(const Field& field, double value);
    SetResult setFlag(const Field& field, bool value);
    // Encoded to code page 1251 and cut to the slot; the rest of the slot is zeroed.
    SetResult setText(const Field& field, const QString& text);
    SetResult setDate(const Field& field, const QDate& date); // null: 0
    SetResult setRaw(const Field& field, const QByteArray& raw);
    SetResult setValue(const Field& field, const FieldValue& value);

private:
    SetResult checkWritable(const Field& field) const;
    void putUnsigned(int offset, int size, std::uint32_t value);

    QByteArray* mutable_;
};

// All sets of a page or a rule, applied together or not at all: every value is checked
// on a copy first, and the bytes change only when all of them fit.
class BlockEdit {
public:
    explicit BlockEdit(const QByteArray& bytes) : copy_(bytes), view_(copy_) {}
    BlockEdit(const BlockEdit&) = delete;
    BlockEdit& operator=(const BlockEdit&) = delete;
    BlockView& view() { return view_; }
    // Records a refusal; later sets still run on the copy but the edit stays refused.
    BlockEdit& check(SetResult result);
    bool ok() const { return first_.ok(); }
    const SetResult& firstRefusal() const { return first_; }
    const QByteArray& result() const { return copy_; }
    // Copies the edited bytes into target when every set was accepted.
    SetResult applyTo(QByteArray& target) const;

private:
    QByteArray copy_;
    BlockView view_;
    SetResult first_;
};

} // namespace luva
