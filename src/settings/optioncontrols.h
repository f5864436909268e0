#pragma once
// The controls of the device block pages that remember how they were filled: a spin
// edit that keeps a device value it cannot show, a list of fixed items and a radio
// group by item index.
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QStringList>

class QButtonGroup;
class QWheelEvent;

namespace luva {

// Spin edit of a device number: the wheel only while focused. A device value outside
// the range is shown at the nearest bound and kept as read until the edit is changed.
class OptionSpin : public QSpinBox {
    Q_OBJECT
public:
    explicit OptionSpin(QWidget* parent = nullptr);
    // Arrows only: no typed text.
    void refuseTyping();
    // A value read from the device.
    void showStored(qint64 value);
    // A value set for the technician (defaults): stored by the next apply.
    void setEditedValue(int value);
    // The edit shows a bound in place of a device value it cannot hold.
    bool keepsStored() const { return keepsStored_; }

    void stepBy(int steps) override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    bool keepsStored_ = false;
};

// Drop-down list of fixed items: no typed text, the wheel only while focused.
class OptionList : public QComboBox {
    Q_OBJECT
public:
    explicit OptionList(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A radio group: the item index of the checked button, -1 for none.
class ChoiceGroup : public QGroupBox {
    Q_OBJECT
public:
    ChoiceGroup(const QString& title, const QStringList& items, int columns, QWidget* parent = nullptr);
    int index() const;
    // An index outside the items checks none.
    void setIndex(int index);

private:
    QButtonGroup* buttons_;
};

} // namespace luva
