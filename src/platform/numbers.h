#pragma once
// Numbers as the pages show and read them. Shown in the user's locale (QLocale(), so
// a Russian system shows "1 234,5"); read back whatever the locale, with a comma or a
// point as the decimal mark, so every text the program shows reads back to its value.
#include <QString>

#include <optional>

namespace luva {

enum class Grouping {
    Omit,  // "1234,5"
    Shown, // "1 234,5": the locale's group separator, unless it could pass for a
           // decimal mark (en_US ',', de_DE '.'), then none
};

enum class GroupsTyped {
    Refused,  // "1 234" is no number
    Accepted, // a group separator between groups of three digits is skipped
};

// `decimals` digits after the mark, ties rounded away from zero. A value that is not
// finite (an erased float) shows as an empty text.
QString showFixed(double value, int decimals, Grouping grouping = Grouping::Omit);
// The shortest text of up to `digits` significant digits, no group separator; an
// empty text for a value that is not finite.
QString showShortest(double value, int digits = 15);
// The locale's decimal mark: what a typed ',' or '.' becomes.
QString decimalMark();

// A decimal number: blanks (characters up to 0x20) at both ends ignored; an optional
// sign; a comma or a point as the decimal mark; an optional exponent; group
// separators (the locale's, a no-break or narrow no-break space, a blank) only when
// accepted. nullopt for a text that is no number, an empty one, or one whose value
// is not finite.
std::optional<double> readDecimal(const QString& text, GroupsTyped groups = GroupsTyped::Accepted);
// A whole number: the same blanks, sign and groups, no decimal mark and no exponent.
std::optional<qint64> readWhole(const QString& text, GroupsTyped groups = GroupsTyped::Refused);

} // namespace luva
