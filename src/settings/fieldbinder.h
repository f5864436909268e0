#pragma once
// Moves values between a device block and the controls of a page. A binding names the
// field a control shows (the control is found by the field's object name under the
// page), how the control shows and reads it, and whether the build fills it, stores
// it or both. A fill remembers the values a control could not show (a byte outside a
// spin's range, an erased float, a day count without a date); while the technician
// leaves such a control as it was filled, its bytes go back as read. The store is all
// or nothing: every control is read first, and the first text that is no number or
// value outside its range refuses the whole apply with that control named. A field no
// control shows may be bound to a value every apply stores (spare bits cleared).
#include <QByteArray>
#include <QPointer>
#include <QVariant>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "blocks/blockview.h"
#include "blocks/field.h"
#include "platform/numbers.h"

namespace luva {

enum class ControlKind {
    Spin,       // QSpinBox: the number (times 100 for Shown::Hundreds), clamped to its range
    Check,      // a checkable button: set or clear
    ComboIndex, // QComboBox: the item index, -1 for none
    RadioGroup, // ChoiceGroup, or a box whose QButtonGroup numbers its buttons: the checked
                // item's index (the button's id); none checked stores nothing
    NumberText, // QLineEdit: a number in the user's locale, read with a point or a comma
    Text,       // QLineEdit: code page 1251 text
    Date,       // QDateEdit: a day count, blankDate() for no date
    BitList,    // QComboBox: item n for a byte whose lowest set bit is n, none for 0 and
                // 0xFF; stored as only bit n set, 0 for none
    Fixed,      // no control: every apply stores Binding::fixed (spare bits cleared)
    // A ClockRecord field, only shown. A record without a valid date shows 00:00:00 and
    // a blank date; a valid date with an impossible time shows the date and 00:00:00.
    ClockTime,  // QTimeEdit: the record's time of day
    ClockDate,  // QDateEdit: the record's date, blankDate() for none
    // QDoubleSpinBox: the number divided by storedPerShown. A value it cannot show (beyond
    // its range or the field's, not finite) shows its minimum when a special value text
    // makes that no number, and is clamped into its range otherwise.
    DecimalSpin,
    TableCell,  // QTableWidget: the cell (row, column) as NumberText shows and reads it
};

// Group separators in a number's text.
enum class Groups {
    Refused, // never shown; a typed one makes the text no number
    Typed,   // never shown; typed ones are skipped
    Shown,   // shown in a number of fixed decimals, and skipped when typed
};

// How a control left as the fill showed it keeps the device's value.
enum class FilledKeeping {
    None,
    // The bytes stay as read (no value is collected) until the technician or a page rule
    // changed the control (touched), or it no longer shows what the fill showed.
    UntilTouched,
    // Spin, NumberText, TableCell and DecimalSpin: a control showing again what the fill
    // showed counts as untouched, however it got there: a number's text or a decimal spin
    // stores the value it was filled from (exact, whatever the shown rounding), a spin
    // that could not show the device's value keeps its bytes.
    WhileShownAsFilled,
};

enum class BindUse {
    Fill = 1,          // shown after a read, never stored
    Store = 2,         // stored by an apply, never filled
    FillAndStore = 3,
};

struct Binding {
    const Field* field = nullptr;
    ControlKind kind = ControlKind::Spin;
    BindUse use = BindUse::FillAndStore;
    // NumberText of a float: digits after the decimal mark; -1 the shortest text that
    // reads back as the same single.
    int decimals = -1;
    // Text: blanks at both ends dropped before the store.
    bool trims = false;
    // A value the control could not show keeps its bytes until the control is changed.
    bool keepsUnshown = true;
    // NumberText, false: an edit left blank keeps the bytes of a value the fill showed
    // blank even after the technician typed in it.
    bool editEndsKeeping = true;
    // ComboIndex: the item a code below 0 shows; -1: none.
    int belowZeroItem = -1;
    // Fixed: the value every apply stores.
    FieldValue fixed{};
    // Values a number must keep beyond the field's own limits; unbounded: none.
    Range accepted{};
    // The message of a refusal of this control; empty: the field's own message.
    QString wrongText;
    // NumberText and TableCell: group separators.
    Groups groups = Groups::Refused;
    // Whether a control left as filled gives back the device's value.
    FilledKeeping keepsFilled = FilledKeeping::None;
    // NumberText: the field's own check runs as the controls are read, so the first
    // value the field refuses, in binding order, is named; a value kept as read is
    // checked too, unless it is an erased float.
    bool checksField = false;
    // DecimalSpin: the stored value is the shown one times this.
    double storedPerShown = 1.0;
    // A number of the page's making in place of the field's own bytes (an item spread
    // over several bits): read from the block, and stored into it.
    std::function<qint64(const BlockReader&)> readsNumber;
    std::function<SetResult(BlockView&, qint64)> storesNumber;
    // NumberText and TableCell of a float: the text a value is shown as (blank for no
    // number); nullptr: by `decimals`.
    QString (*showReal)(double) = nullptr;
    // TableCell: the cell.
    int row = 0;
    int column = 0;
    // The messages of a text that is no number and of a number outside `accepted`: %1
    // the control, %2 its text. Empty: wrongText, or the field's own message.
    QString unreadableText;
    QString outsideText;

    QWidget* control = nullptr;
    bool unshown = false; // the device's value went unshown, and the control is unchanged
    bool touched = false; // changed by the technician or a page rule since the fill
    bool filledUnshown = false; // the last fill could not show the device's value
    QVariant filledState; // what the control showed after the fill
    FieldValue filledValue{}; // the field's value the fill showed
    bool fills() const { return int(use) & int(BindUse::Fill); }
    bool stores() const { return int(use) & int(BindUse::Store); }
};

// The refusal of an apply: the control and the message for the technician.
struct BindRefusal {
    QString control;
    QString message;
    bool ok() const { return message.isEmpty(); }
};

// What the controls hold, as the block's values, before they are stored. A page's rule
// may replace a value before the store.
struct BoundValues {
    std::vector<std::pair<const Binding*, FieldValue>> values;
    BindRefusal refusal;

    bool ok() const { return refusal.ok(); }
    // Replaces the value of the field's binding; false when nothing of it is stored.
    bool replace(const Field& field, const FieldValue& value);
    // Replaces the binding's value, or adds it where the control kept its bytes.
    void put(const Binding& binding, const FieldValue& value);
    const FieldValue* find(const Field& field) const;
};

class FieldBinder {
public:
    // Controls are looked up by object name under root.
    explicit FieldBinder(QWidget* root) : root_(root) {}
    FieldBinder(const FieldBinder&) = delete;
    FieldBinder& operator=(const FieldBinder&) = delete;

    // Binds the field to its control (field.control under the root). A field the build
    // never writes is only filled. Throws std::logic_error when the control is missing
    // or is not of the kind, and for a clock kind over a field that is no ClockRecord
    // or would be stored.
    Binding& bind(const Field& field, ControlKind kind, BindUse use = BindUse::FillAndStore);
    // bind() when the root holds the field's control; nullptr when it does not.
    Binding* bindIfPresent(const Field& field, ControlKind kind, BindUse use = BindUse::FillAndStore);
    // A field no control shows that every apply stores as `value`; nothing for a field
    // the build never writes.
    Binding& bindFixed(const Field& field, FieldValue value);
    // The kind a field's Shown and type call for, or nullopt for a field no control shows.
    static std::optional<ControlKind> kindFor(const Field& field);
    // Binds every field of the layout that has a control under the root, by kindFor().
    void bindLayout(const BlockLayout& layout);

    const std::deque<Binding>& bindings() const { return bindings_; }
    std::deque<Binding>& bindings() { return bindings_; }
    Binding* find(const Field& field);
    Binding* byControl(const QString& objectName);
    const Binding* byControl(const QString& objectName) const;

    // A page rule changed the control: its value is stored by the next apply.
    static void touch(Binding& binding) { binding.touched = true; }
    // Whether the control was touched or shows other than what the fill showed.
    static bool changedSinceFill(const Binding& binding);
    // What the control shows: a text, a number, an item index, a date or a tick.
    static QVariant controlState(const Binding& binding);
    // Shows a page rule's value in the control (as controlState() gives it); a text
    // is set only when it differs. The control is not counted touched by this.
    static void setControlState(Binding& binding, const QVariant& state);

    // Shows the block in every filling control; the bindings whose value could not be
    // shown, in binding order.
    std::vector<const Binding*> fill(const QByteArray& block);
    // Shows the block in one binding's control (filling or not); false when the value
    // could not be shown.
    bool fillControl(Binding& binding, const QByteArray& block);
    // The values of every storing control; the first that cannot be read or lies
    // outside what it accepts is the refusal, and stops the reading.
    BoundValues collect() const;
    // Sets the values inside an edit; a value the field refuses names its control.
    static BindRefusal store(BlockView& view, BlockEdit& edit, const BoundValues& values);
    // collect() and store() over a copy of the bytes; they change only when every value
    // was accepted.
    BindRefusal apply(QByteArray& block) const;
    // The number a NumberText or TableCell holds as collect() reads it (the value it was
    // filled from while it shows as filled), no range checked; nothing when it holds none.
    static std::optional<double> readNumber(const Binding& binding);

private:
    QWidget* controlOf(const Field& field) const;
    void track(Binding& binding);
    void trackTouches(Binding& binding);
    static BindRefusal refusalOf(const Binding& binding, const QString& reason);
    // With the binding's own message for the fault (%1 control, %2 text) when it has one.
    static BindRefusal refusalOf(const Binding& binding, const QString& reason, const QString& pattern,
                                 const QString& text);

    QPointer<QWidget> root_;
    // Stable addresses: a page keeps pointers to its bindings.
    std::deque<Binding> bindings_;
    bool filling_ = false;
};

// Day counts since 30.12.1899 and dates; a count outside 0..2958465 (31.12.9999) has no date.
inline constexpr qint64 kLastDayCount = 2958465;
std::optional<QDate> daysToDate(qint64 days); // 0: a null date
qint32 dateToDays(const QDate& date);         // null: 0

// The shortest text that reads back as the same single, in the user's locale; blank
// for no number.
QString singleText(double value);

} // namespace luva
