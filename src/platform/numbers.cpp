/*
 * Shows numbers in the user's locale and reads them back. Showing drops the group separator
 * whenever it could pass for a decimal mark. Reading first rewrites the text in C-locale form
 * through toPlain, which checks the sign, digit groups, mark and exponent and gives an empty text
 * for anything it refuses; QLocale::c() or QString::toLongLong then reads that form.
 */
#include "platform/numbers.h"

#include <QLocale>

#include <cmath>

#include "platform/trim.h"

namespace luva {

namespace {

bool isMark(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('.'); }

// The separator is dropped when the caller asks, when the locale has none, or when it is a lone
// ',' or '.', since reading takes both as the decimal mark: en_US "1,234.5" would not read back.
QLocale shownLocale(Grouping grouping)
{
    QLocale locale;
    const QString group = locale.groupSeparator();
    const bool omit = grouping == Grouping::Omit || group.isEmpty() || (group.size() == 1 && isMark(group.at(0)));
    QLocale::NumberOptions options = locale.numberOptions();
    options.setFlag(QLocale::OmitGroupSeparator, omit);
    locale.setNumberOptions(options);
    return locale;
}

// Sets length to the separator's size in characters. A locale separator of ',' or '.' never
// counts, so those always stay decimal marks.
bool isGroupSeparator(const QString& text, qsizetype at, const QString& localeGroup, qsizetype& length)
{
    const QChar c = text.at(at);
    if (c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F)) {
        length = 1;
        return true;
    }
    if (!localeGroup.isEmpty() && !(localeGroup.size() == 1 && isMark(localeGroup.at(0)))
        && text.mid(at, localeGroup.size()) == localeGroup) {
        length = localeGroup.size();
        return true;
    }
    return false;
}

// The text rewritten in the C locale's form ("-1234.5e3"); empty when it is no number.
// `whole`: no mark and no exponent.
QString toPlain(const QString& input, GroupsTyped groups, bool whole)
{
    const QLocale locale;
    const QString text = trimBlanks(input);
    const QString group = locale.groupSeparator();
    const QString exponent = locale.exponential();
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto sign = [&](QString& into) {
        if (i >= n)
            return;
        const QChar c = text.at(i);
        // U+2212 is the typographic minus. The locale's own sign is matched too, and i moves past
        // its full length.
        if (c == QLatin1Char('-') || c == QChar(0x2212) || text.mid(i).startsWith(locale.negativeSign())) {
            into += QLatin1Char('-');
            i += c == QLatin1Char('-') || c == QChar(0x2212) ? 1 : locale.negativeSign().size();
        } else if (c == QLatin1Char('+') || text.mid(i).startsWith(locale.positiveSign())) {
            i += c == QLatin1Char('+') ? 1 : locale.positiveSign().size();
        }
    };
    auto digit = [&](qsizetype at) { return at < n && text.at(at).isDigit(); };
    // digitValue maps any Unicode decimal digit to its ASCII digit, so QLocale::c() can read the
    // result.
    auto put = [&](qsizetype at) { out += QChar(QLatin1Char(char('0' + text.at(at).digitValue()))); };

    sign(out);
    // The whole part, with groups of three after the first group.
    int run = 0;        // digits since the start or the last separator
    bool grouped = false;
    while (i < n) {
        if (digit(i)) {
            put(i++);
            ++run;
            continue;
        }
        qsizetype length = 0;
        if (groups == GroupsTyped::Accepted && run > 0 && isGroupSeparator(text, i, group, length)) {
            // Only the first group may be short. "1 234 567" passes. "1234 567" fails here with
            // run 4. "12 34" fails after the loop.
            if ((grouped && run != 3) || run > 3)
                return {};
            grouped = true;
            run = 0;
            i += length;
            // A separator must be followed by a digit, so "1 ,5" is refused.
            if (!digit(i))
                return {};
            continue;
        }
        break;
    }
    if (grouped && run != 3)
        return {};
    // out may hold only "-", so its last character is checked rather than its emptiness.
    const bool wholeDigits = !out.isEmpty() && out.back().isDigit();
    bool fractionDigits = false;
    if (!whole && i < n && isMark(text.at(i))) {
        out += QLatin1Char('.');
        ++i;
        while (digit(i)) {
            put(i++);
            fractionDigits = true;
        }
    }
    // A mark alone, as in "." or "-,", is refused. "5." and ",5" pass.
    if (!wholeDigits && !fractionDigits)
        return {};
    if (!whole && i < n) {
        const bool letter = text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E');
        if (letter || text.mid(i).startsWith(exponent)) {
            i += letter ? 1 : exponent.size();
            out += QLatin1Char('e');
            sign(out);
            if (!digit(i))
                return {};
            while (digit(i))
                put(i++);
        }
    }
    // Any character left over, such as a trailing letter, makes the whole text no number.
    return i == n ? out : QString();
}

} // namespace

QString showFixed(double value, int decimals, Grouping grouping)
{
    if (!std::isfinite(value))
        return {};
    return shownLocale(grouping).toString(value, 'f', decimals);
}

QString showShortest(double value, int digits)
{
    if (!std::isfinite(value))
        return {};
    return shownLocale(Grouping::Omit).toString(value, 'g', digits);
}

QString decimalMark() { return QLocale().decimalPoint(); }

std::optional<double> readDecimal(const QString& text, GroupsTyped groups)
{
    const QString plain = toPlain(text, groups, false);
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The text is in C form now, so the C locale reads it whatever the user's locale is.
    const double v = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> readWhole(const QString& text, GroupsTyped groups)
{
    const QString plain = toPlain(text, groups, true);
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    // toLongLong fails beyond the qint64 range, which gives nullopt.
    const qint64 v = plain.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace luva
