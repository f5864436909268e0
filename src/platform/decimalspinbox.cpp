/*
 * Lets a QDoubleSpinBox accept either ',' or '.' as the decimal mark. validate and fixup first
 * rewrite both marks to the locale's mark. valueFromText reads the text without prefix and suffix
 * with readDecimal, and falls back to Qt's parser.
 */
#include "platform/decimalspinbox.h"

#include "platform/numbers.h"

namespace luva {

void DecimalSpinBox::takeEitherMark(QString& input) const
{
    const QString mark = locale().decimalPoint();
    // For a locale whose mark is not a single character, the input goes to Qt unchanged.
    if (mark.size() != 1)
        return;
    for (QChar& c : input)
        if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && c != mark.at(0))
            c = mark.at(0);
}

QValidator::State DecimalSpinBox::validate(QString& input, int& pos) const
{
    takeEitherMark(input);
    return QDoubleSpinBox::validate(input, pos);
}

double DecimalSpinBox::valueFromText(const QString& text) const
{
    QString plain = text;
    if (!prefix().isEmpty() && plain.startsWith(prefix()))
        plain.remove(0, prefix().size());
    if (!suffix().isEmpty() && plain.endsWith(suffix()))
        plain.chop(suffix().size());
    if (const std::optional<double> v = readDecimal(plain, GroupsTyped::Accepted))
        return *v;
    // Only when readDecimal finds no number does Qt's own parse of the full text decide.
    return QDoubleSpinBox::valueFromText(text);
}

void DecimalSpinBox::fixup(QString& input) const
{
    takeEitherMark(input);
    QDoubleSpinBox::fixup(input);
}

} // namespace luva
