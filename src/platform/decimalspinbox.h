#pragma once
// A decimal spin edit that takes a comma or a point as its decimal mark, whatever the
// locale, and blanks between digit groups; it shows its value in the user's locale.
#include <QDoubleSpinBox>

namespace luva {

class DecimalSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;

private:
    void takeEitherMark(QString& input) const;
};

} // namespace luva
