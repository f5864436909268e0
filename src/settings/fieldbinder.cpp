#include "settings/fieldbinder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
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

bool fits(const Range& range, double value)
{
    return !range.bounded || (value >= range.min && value <= range.max);
}

QString numberText(double value) { return showShortest(value); }

} // namespace

std::optional<QDate> daysToDate(qint64 days)
{
    if (days < 0 || days > kLastDayCount)
        return std::nullopt;
    return days == 0 ? QDate() : kDayZero.addDays(days);
}

qint32 dateToDays(const QDate& date)
{
    return date.isValid() ? qint32(kDayZero.daysTo(date)) : 0;
}

QString singleText(double value)
{
    const float f = float(value);
    if (!std::isfinite(f))
        return {};
    QString text;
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
    for (auto& [binding, v] : values)
        if (binding->field == &field) {
            v = value;
            return true;
        }
    return false;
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
    return root_ && field.control ? root_->findChild<QWidget*>(QString::fromLatin1(field.control)) : nullptr;
}

Binding& FieldBinder::bind(const Field& field, ControlKind kind, BindUse use)
{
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
        right = qobject_cast<ChoiceGroup*>(w);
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
    }
    if (!right)
        throw std::logic_error(std::string("no control of its kind for ") + field.name + " ("
                               + field.control + ")");
    Binding b;
    b.field = &field;
    b.kind = kind;
    b.use = field.written ? use : BindUse(int(use) & int(BindUse::Fill));
    b.control = w;
    if ((kind == ControlKind::ClockTime || kind == ControlKind::ClockDate)
        && (field.type != FieldType::ClockRecord || b.stores()))
        throw std::logic_error(std::string("a clock control only shows a clock record: ") + field.name);
    bindings_.push_back(b);
    track(bindings_.back());
    return bindings_.back();
}

Binding* FieldBinder::bindIfPresent(const Field& field, ControlKind kind, BindUse use)
{
    return controlOf(field) ? &bind(field, kind, use) : nullptr;
}

Binding& FieldBinder::bindFixed(const Field& field, FieldValue value)
{
    Binding b;
    b.field = &field;
    b.kind = ControlKind::Fixed;
    b.use = field.written ? BindUse::Store : BindUse(0);
    b.fixed = std::move(value);
    bindings_.push_back(b);
    return bindings_.back();
}

void FieldBinder::bindLayout(const BlockLayout& layout)
{
    for (const Field& f : layout.fields()) {
        const std::optional<ControlKind> kind = kindFor(f);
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
    }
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
    for (Binding& b : bindings_)
        if (b.control && b.control->objectName() == objectName)
            return &b;
    return nullptr;
}

std::vector<const Binding*> FieldBinder::fill(const QByteArray& block)
{
    std::vector<const Binding*> unshown;
    for (Binding& b : bindings_)
        if (b.fills() && b.control && !fillControl(b, block))
            unshown.push_back(&b);
    return unshown;
}

bool FieldBinder::fillControl(Binding& b, const QByteArray& block)
{
    if (!b.control)
        return true;
    const BlockReader reader(block);
    const Field& f = *b.field;
    bool shows = true;
    switch (b.kind) {
    case ControlKind::Spin: {
        qint64 v = reader.integer(f);
        if (f.shown == Shown::Hundreds)
            v *= 100;
        if (auto* option = qobject_cast<OptionSpin*>(b.control)) {
            option->showStored(v);
            shows = !option->keepsStored();
        } else {
            auto* spin = static_cast<QSpinBox*>(b.control);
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
        const qint64 i = reader.integer(f);
        const int item = i < 0 ? b.belowZeroItem : i < list->count() ? int(i) : -1;
        shows = item == i;
        list->setCurrentIndex(item >= 0 && item < list->count() ? item : -1);
        break;
    }
    case ControlKind::BitList: {
        auto* list = static_cast<QComboBox*>(b.control);
        const auto byte = std::uint8_t(reader.integer(f));
        const int bit = firstSetBit(byte);
        const int item = bit >= 0 && bit < list->count() ? bit : -1;
        shows = bitMask(std::int8_t(item)) == byte;
        list->setCurrentIndex(item);
        break;
    }
    case ControlKind::RadioGroup: {
        auto* group = static_cast<ChoiceGroup*>(b.control);
        group->setIndex(int(reader.integer(f)));
        break;
    }
    case ControlKind::NumberText: {
        auto* edit = static_cast<QLineEdit*>(b.control);
        if (f.type == FieldType::F32) {
            const double v = reader.real(f);
            edit->setText(b.decimals >= 0 ? showFixed(v, b.decimals) : singleText(v));
            shows = std::isfinite(float(v));
        } else {
            edit->setText(QString::number(reader.integer(f)));
        }
        break;
    }
    case ControlKind::Text:
        static_cast<QLineEdit*>(b.control)->setText(reader.text(f));
        break;
    case ControlKind::Date: {
        const std::optional<QDate> d = daysToDate(reader.integer(f));
        const QDate date = d.value_or(QDate());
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
            shows = m.date.isValid() && m.time.isValid();
            static_cast<QTimeEdit*>(b.control)->setTime(shows ? m.time : QTime(0, 0));
        }
        break;
    }
    case ControlKind::Fixed:
        break;
    }
    b.unshown = !shows;
    return shows;
}

BindRefusal FieldBinder::refusalOf(const Binding& binding, const QString& reason)
{
    BindRefusal r;
    r.control = binding.control ? binding.control->objectName() : QString::fromLatin1(binding.field->control);
    r.message = !binding.wrongText.isEmpty() ? binding.wrongText
                                             : SetResult::refused(*binding.field, reason).message();
    return r;
}

BoundValues FieldBinder::collect() const
{
    BoundValues out;
    for (const Binding& b : bindings_) {
        if (!b.stores() || (!b.control && b.kind != ControlKind::Fixed))
            continue;
        const Field& f = *b.field;
        const bool keeps = b.keepsUnshown && b.unshown;
        auto rangeRefusal = [&](double v) {
            return refusalOf(b, QStringLiteral("%1 вне диапазона от %2 до %3")
                                    .arg(numberText(v), numberText(b.accepted.min), numberText(b.accepted.max)));
        };
        switch (b.kind) {
        case ControlKind::Spin: {
            auto* option = qobject_cast<OptionSpin*>(b.control);
            if (b.keepsUnshown && (option ? option->keepsStored() : b.unshown))
                continue; // untouched since a read it could not show: the bytes stay
            const qint64 v = static_cast<QSpinBox*>(b.control)->value();
            const qint64 stored = f.shown == Shown::Hundreds ? v / 100 : v;
            if (!fits(b.accepted, double(stored))) {
                out.refusal = rangeRefusal(double(stored));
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
            const int index = static_cast<ChoiceGroup*>(b.control)->index();
            if (index >= 0) // none checked: the byte stays as read
                out.values.emplace_back(&b, qint64(index));
            break;
        }
        case ControlKind::NumberText: {
            const QString text = static_cast<QLineEdit*>(b.control)->text();
            // An erased float shown blank and left blank keeps its bytes.
            if (keeps && text.isEmpty())
                continue;
            if (f.type == FieldType::F32) {
                const std::optional<double> v = readDecimal(text, GroupsTyped::Refused);
                if (!v) {
                    out.refusal = refusalOf(b, QStringLiteral("«%1» не число").arg(text));
                    return out;
                }
                if (!fits(b.accepted, *v)) {
                    out.refusal = rangeRefusal(*v);
                    return out;
                }
                out.values.emplace_back(&b, *v);
            } else {
                const std::optional<qint64> v = readWhole(text, GroupsTyped::Refused);
                if (!v) {
                    out.refusal = refusalOf(b, QStringLiteral("«%1» не целое число").arg(text));
                    return out;
                }
                if (!fits(b.accepted, double(*v))) {
                    out.refusal = rangeRefusal(double(*v));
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
            out.values.emplace_back(&b, d == blankDate() ? QDate() : d);
            break;
        }
        case ControlKind::ClockTime:
        case ControlKind::ClockDate:
            break; // never stored: bind() refuses it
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
        const SetResult r = view.setValue(*binding->field, value);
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
    const BindRefusal refusal = store(edit.view(), edit, values);
    if (refusal.ok())
        (void)edit.applyTo(block);
    return refusal;
}

} // namespace luva
