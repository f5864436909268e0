/*
 * Qt controls for the device block pages: a spin edit and a list that ignore the wheel unless
 * focused, a spin edit that remembers showing a clamped device value, and a radio group addressed
 * by item index.
 */
#include "settings/optioncontrols.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QWheelEvent>

#include <algorithm>

namespace luva {

OptionSpin::OptionSpin(QWidget* parent) : QSpinBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Any change by arrows, wheel or typing means the edit no longer keeps the value it could not
    // show.
    connect(this, &QSpinBox::valueChanged, this, [this] { keepsStored_ = false; });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { keepsStored_ = false; });
}

void OptionSpin::refuseTyping() { lineEdit()->setReadOnly(true); }

void OptionSpin::showStored(qint64 value)
{
    const int shown = int(std::clamp<qint64>(value, minimum(), maximum()));
    setValue(shown);
    // Set after setValue, whose valueChanged clears the flag. With range 1 to 255, a stored 300
    // shows 255 and keeps the flag; 200 clears it.
    keepsStored_ = shown != value;
}

void OptionSpin::setEditedValue(int value)
{
    // Cleared first, because setValue emits nothing when the value is unchanged.
    keepsStored_ = false;
    setValue(value);
}

void OptionSpin::stepBy(int steps)
{
    keepsStored_ = false;
    QSpinBox::stepBy(steps);
}

void OptionSpin::wheelEvent(QWheelEvent* event)
{
    if (hasFocus())
        QSpinBox::wheelEvent(event);
    else
        event->ignore();
}

OptionList::OptionList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
}

void OptionList::wheelEvent(QWheelEvent* event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

ChoiceGroup::ChoiceGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        buttons_->addButton(b, i);
        grid->addWidget(b, i / columns, i % columns);
    }
    setIndex(0);
}

int ChoiceGroup::index() const { return buttons_->checkedId(); }

void ChoiceGroup::setIndex(int index)
{
    if (QAbstractButton* b = buttons_->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group never unchecks its checked button, so exclusivity is lifted while all are
    // cleared.
    buttons_->setExclusive(false);
    for (QAbstractButton* b : buttons_->buttons())
        b->setChecked(false);
    buttons_->setExclusive(true);
}

} // namespace luva
