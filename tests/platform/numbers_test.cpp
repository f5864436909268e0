// Numbers as the pages show and read them: what a technician may type, in which
// locale, and that every shown text reads back to its value.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/decimalspinbox.h"
#include "locales.h"
#include "platform/numbers.h"

namespace luva::test {
namespace {

// English marks decimals with a point and groups with a comma, German the other way round, so
// between them each mark is tested both as a decimal mark and as a group separator.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Every locale loop below runs over this list, so each expected reading must hold in every page
// locale and in both locales above.
std::vector<QLocale> everyLocale()
{
    std::vector<QLocale> all = pageLocales();
    all.push_back(kEnglish);
    all.push_back(kGerman);
    return all;
}

// One typed text and two expected results: readDecimal must give grouped when called with
// GroupsTyped::Accepted and ungrouped when called with GroupsTyped::Refused, and nullopt means the
// text must be rejected.
struct Typed {
    const char* text;
    std::optional<double> grouped;   // groups accepted
    std::optional<double> ungrouped; // groups refused
};

// The same answers in every locale: a comma and a point are both decimal marks.
const Typed kTyped[] = {
    {"12,5", 12.5, 12.5},
    {"12.5", 12.5, 12.5},
    {" 12,5 ", 12.5, 12.5},
    {"\t12.5\r\n", 12.5, 12.5},
    {"-0,25", -0.25, -0.25},
    {"+3", 3, 3},
    {"\u22127,5", -7.5, -7.5},          // a minus sign
    {"1 234,5", 1234.5, std::nullopt},  // a blank between groups
    {"1\u00A0234,5", 1234.5, std::nullopt},
    {"1\u202F234.5", 1234.5, std::nullopt},
    {"12 345 678", 12345678, std::nullopt},
    {"-1 234", -1234, std::nullopt},
    {"12 34,5", std::nullopt, std::nullopt}, // not groups of three
    {"1234 567", std::nullopt, std::nullopt},
    {"1 234 ,5", std::nullopt, std::nullopt},
    {"1,234.5", std::nullopt, std::nullopt}, // two marks
    {"1.234,5", std::nullopt, std::nullopt},
    {",5", 0.5, 0.5},
    {"5,", 5, 5},
    {"1,5E3", 1500, 1500},
    {"2e-2", 0.02, 0.02},
    {"1e", std::nullopt, std::nullopt},
    {"abc", std::nullopt, std::nullopt},
    {"12,5 т", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
    {" ", std::nullopt, std::nullopt},
    {",", std::nullopt, std::nullopt},
    {"-", std::nullopt, std::nullopt},
    {"inf", std::nullopt, std::nullopt},
    {"nan", std::nullopt, std::nullopt},
    {"1e999", std::nullopt, std::nullopt},
};

// A LocaleScope makes each locale current for the inner loop, so readDecimal is tried under the
// same default locale a page would give it; for example, "1 234,5" must read as 1234.5 with groups
// accepted and as nothing with groups refused, whatever the locale.
TEST(Numbers, TypedDecimalsReadTheSameInEveryLocale)
{
    for (const QLocale& locale : everyLocale()) {
        const LocaleScope scope(locale);
        for (const Typed& t : kTyped) {
            const QString text = QString::fromUtf8(t.text);
            SCOPED_TRACE(localeName(locale) + " «" + text.toStdString() + "»");
            EXPECT_EQ(readDecimal(text, GroupsTyped::Accepted), t.grouped);
            EXPECT_EQ(readDecimal(text, GroupsTyped::Refused), t.ungrouped);
        }
    }
}

// readWhole with no second argument refuses groups, as "1 666" shows. A decimal mark or an
// exponent is refused even when the value is whole ("12,0", "1e3"). 9223372036854775807 is the
// largest qint64 and reads; one more reads as nothing instead of wrapping.
TEST(Numbers, WholeNumbersTakeNoMarkAndNoExponent)
{
    const struct {
        const char* text;
        std::optional<qint64> plain;
        std::optional<qint64> grouped;
    } cases[] = {
        {"1666", 1666, 1666},   {" -3 ", -3, -3},        {"+7", 7, 7},
        {"1 666", std::nullopt, 1666}, {"12,0", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
        {"x1", std::nullopt, std::nullopt},  {"9223372036854775807", 9223372036854775807LL, 9223372036854775807LL},
        {"9223372036854775808", std::nullopt, std::nullopt},
    };
    for (const QLocale& locale : everyLocale()) {
        const LocaleScope scope(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(localeName(locale) + " «" + std::string(c.text) + "»");
            EXPECT_EQ(readWhole(QString::fromUtf8(c.text)), c.plain);
            EXPECT_EQ(readWhole(QString::fromUtf8(c.text), GroupsTyped::Accepted), c.grouped);
        }
    }
}

TEST(Numbers, RussianTextsKeepTheirCommaAndGroupSeparator)
{
    const LocaleScope scope(QLocale(QLocale::Russian, QLocale::Russia));
    // In this locale the group separator is U+00A0 and the mark is a comma; groups appear only
    // when Grouping::Shown is passed.
    EXPECT_EQ(showFixed(1234.5, 1, Grouping::Shown), QStringLiteral("1\u00A0234,5"));
    EXPECT_EQ(showFixed(1234.5, 1), QStringLiteral("1234,5"));
    // 0.25 is exact in binary, so this really is a tie and not a value just above one.
    EXPECT_EQ(showFixed(0.25, 1), QStringLiteral("0,3")); // ties away from zero
    EXPECT_EQ(showFixed(0.0, 2), QStringLiteral("0,00"));
    EXPECT_EQ(showShortest(12.5), QStringLiteral("12,5"));
    // showShortest shows this value with neither an exponent nor groups.
    EXPECT_EQ(showShortest(12345678.0), QStringLiteral("12345678"));
    EXPECT_EQ(decimalMark(), QStringLiteral(","));
}

// The C and English locales group with a comma and German groups with a point, and readDecimal
// takes either as a decimal mark; shown groups would then read back wrong, so in these locales
// showFixed leaves them out even with Grouping::Shown.
TEST(Numbers, AGroupSeparatorThatLooksLikeAMarkIsNotShown)
{
    const struct {
        QLocale locale;
        const char* shown;
    } cases[] = {
        {QLocale::c(), "1234.5"},
        {kEnglish, "1234.5"},
        {kGerman, "1234,5"},
    };
    for (const auto& c : cases) {
        const LocaleScope scope(c.locale);
        SCOPED_TRACE(localeName(c.locale));
        EXPECT_EQ(showFixed(1234.5, 1, Grouping::Shown), QString::fromUtf8(c.shown));
    }
}

// Text from showFixed at four decimals must read back within half a unit of the fourth decimal,
// 5e-5, plus a relative margin for values as large as 3.4e38. Text from showShortest must read
// back exactly with groups refused, so it must never contain groups.
TEST(Numbers, WhatIsShownReadsBack)
{
    const double values[] = {0.0, 12.5, -0.25, 1234.5, -98765.4321, 1e-7, 3.4e38, 1234567.0};
    for (const QLocale& locale : everyLocale()) {
        const LocaleScope scope(locale);
        for (double v : values) {
            SCOPED_TRACE(localeName(locale) + " " + std::to_string(v));
            for (Grouping g : {Grouping::Omit, Grouping::Shown}) {
                const QString text = showFixed(v, 4, g);
                // If the read fails, the NaN fallback fails EXPECT_NEAR, because NaN is near
                // nothing.
                EXPECT_NEAR(readDecimal(text).value_or(NAN), v, 5e-5 + std::abs(v) * 1e-15) << text.toStdString();
            }
            const QString shortest = showShortest(v);
            EXPECT_EQ(readDecimal(shortest, GroupsTyped::Refused), v) << shortest.toStdString();
        }
    }
}

// NaN and both infinities give an empty string from both show functions, whatever the grouping.
TEST(Numbers, ValuesThatAreNoNumberShowBlank)
{
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(showFixed(v, 1, Grouping::Shown), QString());
        EXPECT_EQ(showShortest(v), QString());
    }
}

// The text is typed over the shown value and Return is pressed; the box must take either mark in
// every locale and then show its value exactly as showFixed does at two decimals.
TEST(DecimalSpinBox, TakesACommaOrAPointInEveryLocale)
{
    for (const QLocale& locale : everyLocale()) {
        const LocaleScope scope(locale);
        for (const char* typed : {"12,5", "12.5"}) {
            SCOPED_TRACE(localeName(locale) + " " + typed);
            DecimalSpinBox box;
            box.setDecimals(2);
            box.setRange(-1000.0, 1000.0);
            box.setValue(0.0);
            // Selecting all makes the typed text replace the zero already shown instead of being
            // inserted into it.
            box.selectAll();
            QTest::keyClicks(&box, QString::fromLatin1(typed));
            QTest::keyClick(&box, Qt::Key_Return);
            EXPECT_EQ(box.value(), 12.5);
            EXPECT_EQ(box.cleanText(), showFixed(12.5, 2));
        }
    }
}

} // namespace
} // namespace luva::test
