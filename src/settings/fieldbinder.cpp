/*
 * Moves values between a block's bytes and the Qt controls bound to its fields. bind checks that
 * the named control is the widget type its kind needs, then connects two trackers. unshown marks a
 * binding whose last fill could not show the stored value, until the technician changes the
 * control. touched marks any change made outside a fill. fill sets each filling control from the
 * bytes and records what it showed; collect reads the storing bindings back into BoundValues,
 * keeps read bytes where a binding's rules say so, and stops at the first refusal; store and apply
 * set those values through a BlockEdit.
 */
#include "settings/fieldbinder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "blocks/clockblock.h"
#include "settings/blankdateedit.h"
#include "platform/numbers.h"
#include "settings/optioncontrols.h"
#include "settings/settingsframe.h"

namespace luva {

namespace {

const QDate kDayZero(1899, 12, 30);

// The field's own check of a number, on scratch bytes.
SetResult checkField(const Field& field, double value)
{
    // Sized just to the field's end, so BlockView::setReal runs the field's own rules without
    // touching a real block.
    QByteArray scratch(field.offset + byteSize(field), '\0');
    return BlockView(scratch).setReal(field, value);
}

bool fits(const Range& range, double value)
{
    // An unbounded range takes any value, and the bounds are inclusive: min 0 and max 10 accept 10
    // but not 10.5.
    return !range.bounded || (value >= range.min && value <= range.max);
}

QString numberText(double value) { return showShortest(value); }

// The buttons of a radio group: a ChoiceGroup's own, or the group box's QButtonGroup.
QButtonGroup* buttonsOf(QWidget* w)
{
    // Only direct children are searched, so the button group of a nested box is not taken.
    return w ? w->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int radioIndex(QWidget* w)
{
    if (auto* group = qobject_cast<ChoiceGroup*>(w))
        return group->index();
    QButtonGroup* buttons = buttonsOf(w);
    // -1 when there is no group or no button is checked.
    return buttons ? buttons->checkedId() : -1;
}

void setRadioIndex(QWidget* w, int index)
{
    if (auto* group = qobject_cast<ChoiceGroup*>(w)) {
        group->setIndex(index);
        return;
    }
    QButtonGroup* buttons = buttonsOf(w);
    if (!buttons)
        return;
    // An index with no button unchecks the checked one. Exclusivity is lifted for that moment
    // because an exclusive QButtonGroup does not let its checked button be unchecked.
    if (QAbstractButton* b = buttons->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = buttons->checkedButton()) {
        buttons->setExclusive(false);
        checked->setChecked(false);
        buttons->setExclusive(true);
    }
}

qint64 integerOf(const Binding& b, const BlockReader& reader)
{
    // A binding's readsNumber, when set, replaces the plain integer read of the field.
    return b.readsNumber ? b.readsNumber(reader) : reader.integer(*b.field);
}

GroupsTyped typedGroups(const Binding& b)
{
    return b.groups == Groups::Refused ? GroupsTyped::Refused : GroupsTyped::Accepted;
}

// The text of a NumberText or TableCell.
QString numberControlText(const Binding& b)
{
    if (b.kind == ControlKind::TableCell) {
        const QTableWidgetItem* item = static_cast<const QTableWidget*>(b.control)->item(b.row, b.column);
        return item ? item->text() : QString();
    }
    return static_cast<const QLineEdit*>(b.control)->text();
}

// How a float shows in a NumberText or TableCell.
QString realText(const Binding& b, double v)
{
    // A custom formatter wins. Otherwise decimals of 0 or more gives fixed digits, grouped only
    // for Groups::Shown, and a negative count gives the shortest text that reads back to the same
    // float.
    if (b.showReal)
        return b.showReal(v);
    return b.decimals >= 0 ? showFixed(v, b.decimals, b.groups == Groups::Shown ? Grouping::Shown : Grouping::Omit)
                           : singleText(v);
}

// The number the fill showed, when it can be stored as it was.
std::optional<double> filledNumber(const Binding& b)
{
    // A double that is not finite once narrowed to float, such as 1e39, cannot be stored as it
    // was, so it gives nullopt.
    if (const double* real = std::get_if<double>(&b.filledValue))
        return std::isfinite(float(*real)) ? std::optional<double>(*real) : std::nullopt;
    if (const qint64* whole = std::get_if<qint64>(&b.filledValue))
        return double(*whole);
    return std::nullopt;
}

// A number's text still as the fill showed it, of a value that can be stored as it was.
bool showsAsFilled(const Binding& b, const QString& text)
{
    // Lets a number that rounds on screen keep its exact stored value while the technician leaves
    // its text as filled.
    return b.keepsFilled == FilledKeeping::WhileShownAsFilled && QVariant(text) == b.filledState
           && filledNumber(b);
}

bool holdsNoNumber(const QDoubleSpinBox* spin)
{
    // A spin with special text shows blank at its minimum, so the minimum then stands for no
    // number.
    return !spin->specialValueText().isEmpty() && spin->value() == spin->minimum();
}

} // namespace

std::optional<QDate> daysToDate(qint64 days)
{
    // Counts below 0 or above kLastDayCount give nullopt, and 0 gives an invalid date, the blank.
    // Counting from kDayZero, 1 gives 31.12.1899 and 2 gives 01.01.1900.
    if (days < 0 || days > kLastDayCount)
        return std::nullopt;
    return days == 0 ? QDate() : kDayZero.addDays(days);
}

qint32 dateToDays(const QDate& date)
{
    // The inverse: 01.01.1900 gives 2, and an invalid date gives 0.
    return date.isValid() ? qint32(kDayZero.daysTo(date)) : 0;
}

QString singleText(double value)
{
    const float f = float(value);
    if (!std::isfinite(f))
        return {};
    QString text;
    // Tries 1 to 9 significant digits and stops at the first text that reads back to the same
    // float, so 0.1f gives "0.1" though its double is 0.100000001490116. The 9-digit text is kept
    // when no shorter one matches.
    for (int digits = 1; digits <= 9; ++digits) {
        text = showShortest(double(f), digits);
        const std::optional<double> back = readDecimal(text, GroupsTyped::Refused);
        if (back && float(*back) == f)
            break;
    }
    return text;
}

bool BoundValues::replace(const Field& field, const FieldValue& value)
{
    // Matches by field, not by binding, so the first value collected for that field is replaced;
    // false when the field has none.
    for (auto& [binding, v] : values)
        if (binding->field == &field) {
            v = value;
            return true;
        }
    return false;
}

void BoundValues::put(const Binding& binding, const FieldValue& value)
{
    // One value per binding: a second put overwrites the first, and a new binding is appended in
    // order.
    for (auto& [b, v] : values)
        if (b == &binding) {
            v = value;
            return;
        }
    values.emplace_back(&binding, value);
}

const FieldValue* BoundValues::find(const Field& field) const
{
    for (const auto& [binding, v] : values)
        if (binding->field == &field)
            return &v;
    return nullptr;
}

std::optional<ControlKind> FieldBinder::kindFor(const Field& field)
{
    // A field with no control name, or shown as hidden, stamp or output mask, gets no automatic
    // binding. Kinds not listed fall back to a text number for F32 fields and to a spin otherwise.
    if (!field.control)
        return std::nullopt;
    switch (field.shown) {
    case Shown::Check:
        return ControlKind::Check;
    case Shown::Index:
        return ControlKind::ComboIndex;
    case Shown::Text:
        return ControlKind::Text;
    case Shown::Date:
        return ControlKind::Date;
    case Shown::Tonnes1:
    case Shown::Tonnes2:
        return ControlKind::NumberText;
    case Shown::Hidden:
    case Shown::Stamp:
    case Shown::OutputMask:
        return std::nullopt;
    default:
        return field.type == FieldType::F32 ? ControlKind::NumberText : ControlKind::Spin;
    }
}

QWidget* FieldBinder::controlOf(const Field& field) const
{
    // Searched recursively under root_; null without a root or without a control name.
    return root_ && field.control ? root_->findChild<QWidget*>(QString::fromLatin1(field.control)) : nullptr;
}

Binding& FieldBinder::bind(const Field& field, ControlKind kind, BindUse use)
{
    // Throws std::logic_error in these cases: no control name; a control that is absent or of the
    // wrong widget type; a Fixed kind; a clock kind on a field that is not a clock record, or one
    // that would store.
    if (!field.control)
        throw std::logic_error(std::string("no control shows ") + field.name);
    QWidget* w = controlOf(field);
    bool right = false;
    switch (kind) {
    case ControlKind::Spin:
        right = qobject_cast<QSpinBox*>(w);
        break;
    case ControlKind::Check:
        right = qobject_cast<QAbstractButton*>(w) && static_cast<QAbstractButton*>(w)->isCheckable();
        break;
    case ControlKind::ComboIndex:
    case ControlKind::BitList:
        right = qobject_cast<QComboBox*>(w);
        break;
    case ControlKind::RadioGroup:
        right = qobject_cast<ChoiceGroup*>(w) || buttonsOf(w);
        break;
    case ControlKind::NumberText:
    case ControlKind::Text:
        right = qobject_cast<QLineEdit*>(w);
        break;
    case ControlKind::Date:
    case ControlKind::ClockDate:
        right = qobject_cast<QDateEdit*>(w);
        break;
    case ControlKind::Fixed:
        throw std::logic_error(std::string("a fixed value has no control: ") + field.name);
    case ControlKind::ClockTime:
        right = qobject_cast<QTimeEdit*>(w);
        break;
    case ControlKind::DecimalSpin:
        right = qobject_cast<QDoubleSpinBox*>(w);
        break;
    case ControlKind::TableCell:
        right = qobject_cast<QTableWidget*>(w);
        break;
    }
    if (!right)
        throw std::logic_error(std::string("no control of its kind for ") + field.name + " ("
                               + field.control + ")");
    Binding b;
    b.field = &field;
    b.kind = kind;
    // A field that is never written keeps only the Fill part of its use, so it can never be
    // stored.
    b.use = field.written ? use : BindUse(int(use) & int(BindUse::Fill));
    b.control = w;
    if ((kind == ControlKind::ClockTime || kind == ControlKind::ClockDate)
        && (field.type != FieldType::ClockRecord || b.stores()))
        throw std::logic_error(std::string("a clock control only shows a clock record: ") + field.name);
    // The trackers capture the address of the stored binding, and callers keep the returned
    // reference, so stored bindings must stay where they are.
    bindings_.push_back(b);
    track(bindings_.back());
    trackTouches(bindings_.back());
    return bindings_.back();
}

Binding* FieldBinder::bindIfPresent(const Field& field, ControlKind kind, BindUse use)
{
    // Binds only when the control exists under root_, so a sheet binds what it has; null
    // otherwise.
    return controlOf(field) ? &bind(field, kind, use) : nullptr;
}

Binding& FieldBinder::bindFixed(const Field& field, FieldValue value)
{
    Binding b;
    b.field = &field;
    b.kind = ControlKind::Fixed;
    // No control and no trackers: collect gives the fixed value for a written field every time.
    b.use = field.written ? BindUse::Store : BindUse(0);
    b.fixed = std::move(value);
    bindings_.push_back(b);
    return bindings_.back();
}

void FieldBinder::bindLayout(const BlockLayout& layout)
{
    for (const Field& f : layout.fields()) {
        const std::optional<ControlKind> kind = kindFor(f);
        // Fields with no automatic kind, or no control under root_, are skipped quietly, where
        // bind would throw.
        if (!kind || !controlOf(f))
            continue;
        bind(f, *kind);
    }
}

// A change by the technician ends the keeping of an unshown value. The fill's own
// changes set the flag after them.
void FieldBinder::track(Binding& binding)
{
    Binding* b = &binding;
    QWidget* w = binding.control;
    switch (binding.kind) {
    case ControlKind::Spin:
        // An OptionSpin is left out here: collect asks the spin itself, through keepsStored(),
        // whether it still holds the stored value.
        if (!qobject_cast<OptionSpin*>(w)) {
            auto* spin = static_cast<QSpinBox*>(w);
            QObject::connect(spin, &QSpinBox::valueChanged, spin, [b] { b->unshown = false; });
        }
        break;
    case ControlKind::ComboIndex:
    case ControlKind::BitList:
        QObject::connect(static_cast<QComboBox*>(w), &QComboBox::currentIndexChanged, w,
                         [b] { b->unshown = false; });
        break;
    case ControlKind::NumberText:
    case ControlKind::Text:
        QObject::connect(static_cast<QLineEdit*>(w), &QLineEdit::textEdited, w, [b] {
            // textEdited comes only from the technician's edits, not from setText, and it ends the
            // keeping only when editEndsKeeping is set.
            if (b->editEndsKeeping)
                b->unshown = false;
        });
        break;
    case ControlKind::Date:
        QObject::connect(static_cast<QDateEdit*>(w), &QDateEdit::dateChanged, w, [b] { b->unshown = false; });
        break;
    case ControlKind::Check:
    case ControlKind::RadioGroup:
    case ControlKind::Fixed:
        break; // every value shows
    case ControlKind::ClockTime:
    case ControlKind::ClockDate:
        break; // never stored
    case ControlKind::DecimalSpin:
        QObject::connect(static_cast<QDoubleSpinBox*>(w), &QDoubleSpinBox::valueChanged, w,
                         [b] { b->unshown = false; });
        break;
    case ControlKind::TableCell:
        // itemChanged fires for any cell, so only this binding's row and column count. Fill's own
        // setText fires it too, and fillControl then sets unshown again.
        QObject::connect(static_cast<QTableWidget*>(w), &QTableWidget::itemChanged, w, [b](QTableWidgetItem* item) {
            if (item->row() == b->row && item->column() == b->column)
                b->unshown = false;
        });
        break;
    }
}

// The technician's own changes: typing, a click, a pick from a list, a spin's step.
void FieldBinder::trackTouches(Binding& binding)
{
    Binding* b = &binding;
    QWidget* w = binding.control;
    const bool* filling = &filling_;
    // touch reads filling_ through a pointer when it runs, so changes made during fillControl
    // never mark a binding touched; the binder must stay where it is while its controls live.
    auto touch = [b, filling] {
        if (!*filling)
            b->touched = true;
    };
    switch (binding.kind) {
    case ControlKind::Spin:
        QObject::connect(static_cast<QSpinBox*>(w), &QSpinBox::valueChanged, w, touch);
        break;
    case ControlKind::DecimalSpin:
        QObject::connect(static_cast<QDoubleSpinBox*>(w), &QDoubleSpinBox::valueChanged, w, touch);
        break;
    case ControlKind::Check:
        QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, w, touch);
        break;
    case ControlKind::ComboIndex:
    case ControlKind::BitList:
        // activated is sent only for picks by the user, unlike currentIndexChanged.
        QObject::connect(static_cast<QComboBox*>(w), &QComboBox::activated, w, touch);
        break;
    case ControlKind::RadioGroup:
        if (QButtonGroup* buttons = buttonsOf(w))
            QObject::connect(buttons, &QButtonGroup::idClicked, w, touch);
        break;
    case ControlKind::NumberText:
    case ControlKind::Text:
        QObject::connect(static_cast<QLineEdit*>(w), &QLineEdit::textEdited, w, touch);
        break;
    case ControlKind::Date:
        // dateChanged also fires for setDate; fill's own calls are excluded through filling_.
        QObject::connect(static_cast<QDateEdit*>(w), &QDateEdit::dateChanged, w, touch);
        break;
    case ControlKind::TableCell:
        QObject::connect(static_cast<QTableWidget*>(w), &QTableWidget::itemChanged, w,
                         [b, touch](QTableWidgetItem* item) {
                             if (item->row() == b->row && item->column() == b->column)
                                 touch();
                         });
        break;
    case ControlKind::Fixed:
    case ControlKind::ClockTime:
    case ControlKind::ClockDate:
        break; // never typed into a block
    }
}

// The state fillControl records in filledState and changedSinceFill compares with; an empty
// QVariant for Fixed or a missing control.
QVariant FieldBinder::controlState(const Binding& b)
{
    QWidget* w = b.control;
    if (!w)
        return {};
    switch (b.kind) {
    case ControlKind::Spin:
        return static_cast<QSpinBox*>(w)->value();
    case ControlKind::DecimalSpin:
        return static_cast<QDoubleSpinBox*>(w)->value();
    case ControlKind::Check:
        return static_cast<QAbstractButton*>(w)->isChecked();
    case ControlKind::ComboIndex:
    case ControlKind::BitList:
        return static_cast<QComboBox*>(w)->currentIndex();
    case ControlKind::RadioGroup:
        return radioIndex(w);
    case ControlKind::NumberText:
    case ControlKind::Text:
        return static_cast<QLineEdit*>(w)->text();
    case ControlKind::Date:
    case ControlKind::ClockDate:
        return static_cast<QDateEdit*>(w)->date();
    case ControlKind::ClockTime:
        return static_cast<QTimeEdit*>(w)->time();
    case ControlKind::TableCell:
        return numberControlText(b);
    case ControlKind::Fixed:
        break;
    }
    return {};
}

// The inverse of controlState for each kind; Fixed and a missing control do nothing.
void FieldBinder::setControlState(Binding& b, const QVariant& state)
{
    QWidget* w = b.control;
    if (!w)
        return;
    switch (b.kind) {
    case ControlKind::Spin:
        static_cast<QSpinBox*>(w)->setValue(state.toInt());
        break;
    case ControlKind::DecimalSpin:
        static_cast<QDoubleSpinBox*>(w)->setValue(state.toDouble());
        break;
    case ControlKind::Check:
        static_cast<QAbstractButton*>(w)->setChecked(state.toBool());
        break;
    case ControlKind::ComboIndex:
    case ControlKind::BitList:
        static_cast<QComboBox*>(w)->setCurrentIndex(state.toInt());
        break;
    case ControlKind::RadioGroup:
        setRadioIndex(w, state.toInt());
        break;
    case ControlKind::NumberText:
    case ControlKind::Text: {
        auto* edit = static_cast<QLineEdit*>(w);
        // setText only when the text differs, so the cursor and undo history stay for an unchanged
        // text.
        if (edit->text() != state.toString())
            edit->setText(state.toString());
        break;
    }
    case ControlKind::Date:
    case ControlKind::ClockDate:
        static_cast<QDateEdit*>(w)->setDate(state.toDate());
        break;
    case ControlKind::ClockTime:
        static_cast<QTimeEdit*>(w)->setTime(state.toTime());
        break;
    case ControlKind::TableCell: {
        auto* grid = static_cast<QTableWidget*>(w);
        if (QTableWidgetItem* item = grid->item(b.row, b.column)) {
            if (item->text() != state.toString())
                item->setText(state.toString());
        } else {
            grid->setItem(b.row, b.column, new QTableWidgetItem(state.toString()));
        }
        break;
    }
    case ControlKind::Fixed:
        break;
    }
}

bool FieldBinder::changedSinceFill(const Binding& b)
{
    // Changed means touched, or showing another state than the fill left: a spin filled with 5 and
    // set to 6 by code counts as changed though touched stays false.
    return b.touched || controlState(b) != b.filledState;
}

Binding* FieldBinder::find(const Field& field)
{
    for (Binding& b : bindings_)
        if (b.field == &field)
            return &b;
    return nullptr;
}

Binding* FieldBinder::byControl(const QString& objectName)
{
    // The first binding whose control has that object name.
    for (Binding& b : bindings_)
        if (b.control && b.control->objectName() == objectName)
            return &b;
    return nullptr;
}

const Binding* FieldBinder::byControl(const QString& objectName) const
{
    for (const Binding& b : bindings_)
        if (b.control && b.control->objectName() == objectName)
            return &b;
    return nullptr;
}

std::vector<const Binding*> FieldBinder::fill(const QByteArray& block)
{
    std::vector<const Binding*> unshown;
    // Bindings that do not fill, or have no control, are skipped and never reported as unshown.
    for (Binding& b : bindings_)
        if (b.fills() && b.control && !fillControl(b, block))
            unshown.push_back(&b);
    return unshown;
}

bool FieldBinder::fillControl(Binding& b, const QByteArray& block)
{
    if (!b.control)
        return true;
    // filling_ is saved and restored, so a nested fill leaves it raised until the outer one ends.
    const bool wasFilling = filling_;
    filling_ = true;
    const BlockReader reader(block);
    const Field& f = *b.field;
    bool shows = true;
    switch (b.kind) {
    case ControlKind::Spin: {
        qint64 v = integerOf(b, reader);
        // Hundreds fields show the stored value times 100: stored 12 shows 1200, and collect
        // divides it back.
        if (f.shown == Shown::Hundreds)
            v *= 100;
        if (auto* option = qobject_cast<OptionSpin*>(b.control)) {
            option->showStored(v);
            shows = !option->keepsStored();
        } else {
            auto* spin = static_cast<QSpinBox*>(b.control);
            // Clamped into the spin's range, and unshown when the clamp changed the value: stored
            // 300 in a 0..255 spin shows 255.
            const int value = int(std::clamp<qint64>(v, spin->minimum(), spin->maximum()));
            spin->setValue(value);
            shows = value == v;
        }
        break;
    }
    case ControlKind::Check:
        static_cast<QAbstractButton*>(b.control)->setChecked(reader.isSet(f));
        break;
    case ControlKind::ComboIndex: {
        auto* list = static_cast<QComboBox*>(b.control);
        const qint64 i = integerOf(b, reader);
        // A negative index maps to belowZeroItem and one past the list to -1, no selection. It
        // shows only when the item equals the stored index: stored 7 in a 5-item list selects
        // nothing and is unshown.
        const int item = i < 0 ? b.belowZeroItem : i < list->count() ? int(i) : -1;
        shows = item == i;
        list->setCurrentIndex(item >= 0 && item < list->count() ? item : -1);
        break;
    }
    case ControlKind::BitList: {
        auto* list = static_cast<QComboBox*>(b.control);
        const auto byte = std::uint8_t(reader.integer(f));
        // One item per bit: the lowest set bit picks the item, and a byte whose value differs from
        // that item's mask, such as one with two bits set, is reported unshown.
        const int bit = firstSetBit(byte);
        const int item = bit >= 0 && bit < list->count() ? bit : -1;
        shows = bitMask(std::int8_t(item)) == byte;
        list->setCurrentIndex(item);
        break;
    }
    case ControlKind::RadioGroup:
        // A radio group always counts as shown; an index with no button leaves none checked.
        setRadioIndex(b.control, int(integerOf(b, reader)));
        break;
    case ControlKind::NumberText:
    case ControlKind::TableCell: {
        QString text;
        if (f.type == FieldType::F32) {
            const double v = reader.real(f);
            text = realText(b, v);
            // A non-finite float still shows its formatted text but marks the binding unshown.
            shows = std::isfinite(float(v));
        } else {
            text = QString::number(reader.integer(f));
        }
        if (b.kind == ControlKind::NumberText) {
            auto* edit = static_cast<QLineEdit*>(b.control);
            // A control kept until touched already showing the text is left as it is
            // (cursor, undo).
            if (b.keepsFilled != FilledKeeping::UntilTouched || edit->text() != text)
                edit->setText(text);
        } else {
            auto* grid = static_cast<QTableWidget*>(b.control);
            if (QTableWidgetItem* item = grid->item(b.row, b.column))
                item->setText(text);
            else
                grid->setItem(b.row, b.column, new QTableWidgetItem(text));
        }
        break;
    }
    case ControlKind::Text:
        static_cast<QLineEdit*>(b.control)->setText(reader.text(f));
        break;
    case ControlKind::Date: {
        const std::optional<QDate> d = daysToDate(reader.integer(f));
        const QDate date = d.value_or(QDate());
        // Day 0 shows the blank and counts as shown; an out-of-range count also shows the blank
        // but is unshown.
        static_cast<QDateEdit*>(b.control)->setDate(date.isValid() ? date : blankDate());
        shows = d.has_value();
        break;
    }
    case ControlKind::ClockTime:
    case ControlKind::ClockDate: {
        const ClockMoment m = clockMomentOf(reader.raw(f));
        if (b.kind == ControlKind::ClockDate) {
            static_cast<QDateEdit*>(b.control)->setDate(m.date.isValid() ? m.date : blankDate());
            shows = m.date.isValid();
        } else {
            // The time shows only when both date and time decode from the record; otherwise it
            // shows midnight and is unshown.
            shows = m.date.isValid() && m.time.isValid();
            static_cast<QTimeEdit*>(b.control)->setTime(shows ? m.time : QTime(0, 0));
        }
        break;
    }
    case ControlKind::DecimalSpin: {
        auto* spin = static_cast<QDoubleSpinBox*>(b.control);
        const double v = f.type == FieldType::F32 ? reader.real(f) : double(integerOf(b, reader));
        // storedPerShown converts units: stored 2500 with storedPerShown 1000 shows 2.5.
        const double shown = v / b.storedPerShown;
        const bool blankMinimum = !spin->specialValueText().isEmpty();
        // With special text, the minimum means blank, so a value at the minimum is unshown and
        // shows blank; without it, a value out of the spin's range is clamped by setValue and
        // reported unshown.
        shows = std::isfinite(v) && fits(f.range, v) && shown <= spin->maximum()
                && (blankMinimum ? shown > spin->minimum() : shown >= spin->minimum());
        spin->setValue(blankMinimum && !shows ? spin->minimum() : shown);
        break;
    }
    case ControlKind::Fixed:
        break;
    }
    // Set after the control has changed, so whatever the trackers did in reply to the fill's own
    // signals is overwritten.
    b.unshown = !shows;
    b.filledUnshown = !shows;
    b.touched = false;
    b.filledState = controlState(b);
    // filledValue keeps the exact stored value, so collect can write it back unchanged.
    b.filledValue = b.readsNumber ? FieldValue(b.readsNumber(reader)) : reader.value(f);
    filling_ = wasFilling;
    return shows;
}

BindRefusal FieldBinder::refusalOf(const Binding& binding, const QString& reason)
{
    BindRefusal r;
    r.control = binding.control ? binding.control->objectName() : QString::fromLatin1(binding.field->control);
    // A binding's wrongText replaces the field's own refusal text.
    r.message = !binding.wrongText.isEmpty() ? binding.wrongText
                                             : SetResult::refused(*binding.field, reason).message();
    return r;
}

BindRefusal FieldBinder::refusalOf(const Binding& binding, const QString& reason, const QString& pattern,
                                   const QString& text)
{
    BindRefusal r = refusalOf(binding, reason);
    // A pattern formats %1 with the control's name and %2 with the typed text.
    if (!pattern.isEmpty())
        r.message = pattern.arg(r.control, text);
    return r;
}

std::optional<double> FieldBinder::readNumber(const Binding& b)
{
    if (!b.control || (b.kind != ControlKind::NumberText && b.kind != ControlKind::TableCell))
        return std::nullopt;
    const QString text = numberControlText(b);
    // Text still as filled gives the exact filled value, not the value of its rounded text.
    if (showsAsFilled(b, text))
        return filledNumber(b);
    return readDecimal(text, typedGroups(b));
}

BoundValues FieldBinder::collect() const
{
    BoundValues out;
    for (const Binding& b : bindings_) {
        // Only storing bindings give values, and each must have a control or be Fixed.
        if (!b.stores() || (!b.control && b.kind != ControlKind::Fixed))
            continue;
        const Field& f = *b.field;
        // An UntilTouched binding left as filled gives no value, so its bytes stay. A kept finite
        // float still goes through checkField when checksField is set.
        if (b.keepsFilled == FilledKeeping::UntilTouched && !changedSinceFill(b)) {
            // Kept as read; a kept number must still be one the field takes.
            const double* kept = std::get_if<double>(&b.filledValue);
            if (b.checksField && kept && std::isfinite(*kept)) {
                if (const SetResult r = checkField(f, *kept); !r) {
                    out.refusal = refusalOf(b, r.reason());
                    return out;
                }
            }
            continue;
        }
        // keeps: the binding keeps values it could not show, and nothing has shown a new value
        // since the last fill.
        const bool keeps = b.keepsUnshown && b.unshown;
        auto rangeRefusal = [&](double v, const QString& text) {
            return refusalOf(b, QStringLiteral("%1 вне диапазона от %2 до %3")
                                    .arg(numberText(v), numberText(b.accepted.min), numberText(b.accepted.max)),
                             b.outsideText, text);
        };
        switch (b.kind) {
        case ControlKind::Spin: {
            auto* option = qobject_cast<OptionSpin*>(b.control);
            const qint64 v = static_cast<QSpinBox*>(b.control)->value();
            // A plain spin under WhileShownAsFilled is kept only when its fill was unshown and it
            // still shows the filled state: stored 300, clamped to 255 and left at 255, keeps 300
            // in the bytes.
            const bool untouched = option ? option->keepsStored()
                                   : b.keepsFilled == FilledKeeping::WhileShownAsFilled
                                       ? b.filledUnshown && QVariant(int(v)) == b.filledState
                                       : b.unshown;
            if (b.keepsUnshown && untouched)
                continue; // untouched since a read it could not show: the bytes stay
            // Division truncates toward zero: 1250 stores 12.
            const qint64 stored = f.shown == Shown::Hundreds ? v / 100 : v;
            if (!fits(b.accepted, double(stored))) {
                out.refusal = rangeRefusal(double(stored), static_cast<QSpinBox*>(b.control)->text());
                return out;
            }
            out.values.emplace_back(&b, stored);
            break;
        }
        case ControlKind::Check:
            out.values.emplace_back(&b, static_cast<QAbstractButton*>(b.control)->isChecked());
            break;
        case ControlKind::ComboIndex:
            if (keeps)
                continue;
            out.values.emplace_back(&b, qint64(static_cast<QComboBox*>(b.control)->currentIndex()));
            break;
        case ControlKind::BitList:
            if (keeps)
                continue;
            out.values.emplace_back(
                &b, qint64(bitMask(std::int8_t(static_cast<QComboBox*>(b.control)->currentIndex()))));
            break;
        case ControlKind::Fixed:
            out.values.emplace_back(&b, b.fixed);
            break;
        case ControlKind::RadioGroup: {
            const int index = radioIndex(b.control);
            if (index >= 0) // none checked: the byte stays as read
                out.values.emplace_back(&b, qint64(index));
            break;
        }
        case ControlKind::NumberText:
        case ControlKind::TableCell: {
            const QString text = numberControlText(b);
            // An erased float shown blank and left blank keeps its bytes.
            if (keeps && text.isEmpty())
                continue;
            // A text left as filled stores filledValue directly, without the range check.
            if (showsAsFilled(b, text)) {
                out.values.emplace_back(&b, b.filledValue);
                break;
            }
            // Floats are parsed, range-checked against accepted, then checked by the field itself
            // when checksField is set.
            if (f.type == FieldType::F32) {
                const std::optional<double> v = readDecimal(text, typedGroups(b));
                if (!v) {
                    out.refusal = refusalOf(b, QStringLiteral("«%1» не число").arg(text), b.unreadableText, text);
                    return out;
                }
                if (!fits(b.accepted, *v)) {
                    out.refusal = rangeRefusal(*v, text);
                    return out;
                }
                if (b.checksField) {
                    if (const SetResult r = checkField(f, *v); !r) {
                        out.refusal = refusalOf(b, r.reason());
                        return out;
                    }
                }
                out.values.emplace_back(&b, *v);
            } else {
                // Other types must read as whole numbers; text readWhole cannot read is refused
                // with the not-a-whole-number text.
                const std::optional<qint64> v = readWhole(text, typedGroups(b));
                if (!v) {
                    out.refusal =
                        refusalOf(b, QStringLiteral("«%1» не целое число").arg(text), b.unreadableText, text);
                    return out;
                }
                if (!fits(b.accepted, double(*v))) {
                    out.refusal = rangeRefusal(double(*v), text);
                    return out;
                }
                out.values.emplace_back(&b, *v);
            }
            break;
        }
        case ControlKind::Text: {
            const QString text = static_cast<QLineEdit*>(b.control)->text();
            out.values.emplace_back(&b, b.trims ? text.trimmed() : text);
            break;
        }
        case ControlKind::Date: {
            if (keeps)
                continue;
            const QDate d = static_cast<QDateEdit*>(b.control)->date();
            // The blank stores an invalid QDate, the same value a day count of 0 fills as.
            out.values.emplace_back(&b, d == blankDate() ? QDate() : d);
            break;
        }
        case ControlKind::ClockTime:
        case ControlKind::ClockDate:
            break; // never stored: bind() refuses it
        case ControlKind::DecimalSpin: {
            const auto* spin = static_cast<const QDoubleSpinBox*>(b.control);
            // A blank spin is kept only when its last fill could not show the value; otherwise the
            // blank is refused as no number.
            if (holdsNoNumber(spin)) {
                if (keeps)
                    continue; // a value it could not show, left blank: the bytes stay
                out.refusal = refusalOf(b, QStringLiteral("«» не число"), b.unreadableText, QString());
                return out;
            }
            const double shown = spin->value();
            if (b.keepsFilled == FilledKeeping::WhileShownAsFilled && !b.filledUnshown
                && QVariant(shown) == b.filledState) {
                out.values.emplace_back(&b, b.filledValue); // as filled, whatever the spin's rounding
                break;
            }
            // Back to stored units: shown 2.4996 with storedPerShown 1000 gives 2499.6, rounded to
            // 2500 for integer fields.
            const double v = shown * b.storedPerShown;
            if (!fits(b.accepted, v)) {
                out.refusal = rangeRefusal(v, spin->text());
                return out;
            }
            if (f.type == FieldType::F32)
                out.values.emplace_back(&b, v);
            else
                out.values.emplace_back(&b, qint64(std::llround(v)));
            break;
        }
        }
    }
    return out;
}

BindRefusal FieldBinder::store(BlockView& view, BlockEdit& edit, const BoundValues& values)
{
    if (!values.ok())
        return values.refusal;
    BindRefusal first;
    for (const auto& [binding, value] : values.values) {
        const qint64* number = std::get_if<qint64>(&value);
        // storesNumber, when set, handles integer values; every other value goes through the
        // field's setValue. Each result is checked into the edit, later values are still set, and
        // the first failure becomes the refusal.
        const SetResult r = binding->storesNumber && number ? binding->storesNumber(view, *number)
                                                            : view.setValue(*binding->field, value);
        edit.check(r);
        if (!r.ok() && first.ok())
            first = refusalOf(*binding, r.reason());
    }
    return first;
}

BindRefusal FieldBinder::apply(QByteArray& block) const
{
    const BoundValues values = collect();
    if (!values.ok())
        return values.refusal;
    BlockEdit edit(block);
    // applyTo runs only when store refused nothing; its result is discarded, and the refusal is
    // returned as it is.
    const BindRefusal refusal = store(edit.view(), edit, values);
    if (refusal.ok())
        (void)edit.applyTo(block);
    return refusal;
}

} // namespace luva
