// The load-chart numbers: codes interpolated in 32-bit floats, the refusals of reaches
// that cannot be interpolated, tenfold values without binary drift, the reference
// capacity and the percent <-> tonne conversion.
#include <gtest/gtest.h>

#include <QLocale>

#include "jib/loadchartmath.h"
#include "qtprint.h"

namespace luva::test {
namespace {

using namespace luva::loadchart;

const QString kCheckValues = QStringLiteral("Проверьте правильность введённых значений");

struct CodesCase {
    QStringList reaches;
    long long c1, cZ;
    std::vector<long long> codes;
};

TEST(LoadChartMath, CodesAreInterpolatedInSinglePrecisionAndTruncated)
{
    const CodesCase cases[] = {
        // 2000 x 1/3 gives 666, 2000 x 2/3 gives 1333
        {{"2", "4", "6", "8"}, 1000, 3000, {1000, 1666, 2333, 3000}},
        // x = float32(1/25) lies just below 0,04: 2500 x x is 99,99..., in double it is 100
        {{"2", "3", "27"}, 1000, 3500, {1000, 1099, 3500}},
        // falling codes truncate toward the zero code
        {{"0", "2", "3"}, 1000, 0, {1000, 334, 0}},
        {{"2,5", "5", "7,5", "10"}, 0, 65535, {0, 21845, 43690, 65535}},
        // one zone takes the full-scale code
        {{"12,5"}, 3000, 3000, {3000}},
    };
    for (const CodesCase& c : cases) {
        const CodesResult r = interpolateCodes(c.reaches, c.c1, c.cZ);
        EXPECT_EQ(r.error, QString()) << c.reaches.join(' ').toStdString();
        EXPECT_EQ(r.codes, c.codes) << c.reaches.join(' ').toStdString();
    }
    EXPECT_EQ(interpolateCode(3.0f, 2.0f, 27.0f, 1000, 3500), 1099);
}

TEST(LoadChartMath, ReachesThatCannotBeInterpolatedAreRefused)
{
    const struct {
        QStringList reaches;
        int badZone;
        bool notIncreasing;
    } cases[] = {
        {{"2", "2"}, 1, true},            // equal first and last reach
        {{"2", "6", "4", "8"}, 2, true},  // falling between
        {{"8", "6"}, 1, true},
        {{"2", "", "5"}, 1, false},       // a gap among the zones
        {{"2", "?", "5"}, 1, false},
        {{"abc", "4"}, 0, false},
        {{"2", "1e39"}, 1, false},        // beyond a 32-bit float
        {{"2", "nan"}, 1, false},
        {{"2", "12,5,5"}, 1, false},
    };
    for (const auto& c : cases) {
        const CodesResult r = interpolateCodes(c.reaches, 1000, 3000);
        EXPECT_TRUE(r.codes.empty()) << c.reaches.join(' ').toStdString();
        EXPECT_EQ(r.badZone, c.badZone) << c.reaches.join(' ').toStdString();
        EXPECT_TRUE(r.error.startsWith(kCheckValues)) << r.error.toStdString();
        EXPECT_EQ(r.error != kCheckValues, c.notIncreasing) << r.error.toStdString();
    }
}

TEST(LoadChartMath, TenfoldOfADecimalTextHasNoBinaryDrift)
{
    const struct {
        const char* text;
        std::optional<long long> tenths;
    } cases[] = {
        {"12,5", 125},  {"12", 120},     {"0", 0},           {"0,3", 3},         {"0,7", 7},
        {"6553,5", 65535}, {"1,1", 11},  {" 4,4 ", 44},      {"-2,5", -25},
        {"12,55", std::nullopt},         // a second decimal place is refused, not rounded
        {"0,05", std::nullopt},          {"abc", std::nullopt}, {"", std::nullopt},
        {"1e30", std::nullopt},          // no whole number of long long
    };
    for (const auto& c : cases)
        EXPECT_EQ(tenfold(QString::fromUtf8(c.text)), c.tenths) << c.text;

    const struct {
        long long tenths;
        const char* text;
    } texts[] = {{125, "12,5"}, {120, "12"}, {0, "0"}, {65535, "6553,5"}, {3, "0,3"}};
    for (const auto& t : texts) {
        EXPECT_EQ(tenfoldText(t.tenths), QString::fromUtf8(t.text));
        EXPECT_EQ(tenfold(tenfoldText(t.tenths)), t.tenths);
    }
}

TEST(LoadChartMath, ReferenceCapacityIsWinchOneWhenPairedAndAboveZero)
{
    const struct {
        const char* channel1;
        const char* winch1;
        bool paired;
        std::optional<double> capacity;
    } cases[] = {
        {"12,5", "20", false, 12.5},
        {"12,5", "20", true, 20.0},
        {"12,5", "0", true, 12.5},       // an unset winch falls back to channel 1
        {"0", "0", true, std::nullopt},  // zero is refused
        {"-5", "", false, std::nullopt}, // as is a capacity below zero
        {"12,5", "-3", true, std::nullopt},
        {"abc", "", false, std::nullopt},
        {"12,5", "abc", true, std::nullopt},
        {"1 250", "", false, 1250.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(referenceCapacity(QString::fromUtf8(c.channel1), QString::fromUtf8(c.winch1), c.paired),
                  c.capacity)
            << c.channel1 << " / " << c.winch1;
}

TEST(LoadChartMath, PercentAndTonnesConvertInWholeUnits)
{
    const QString nbsp(QChar(0x00A0));
    const struct {
        double percent, capacity;
        QString tonnes;
    } shown[] = {
        {80, 12.5, "10"}, {33, 12.5, "4"}, {100, 12.5, "13"}, // 12,5 rounds away from zero
        {0, 12.5, "0"},   {100, 1250, "1" + nbsp + "250"},
    };
    for (const auto& s : shown)
        EXPECT_EQ(percentToTonnes(s.percent, s.capacity), s.tonnes) << s.percent;

    const struct {
        double tonnes, capacity;
        QString percent;
    } back[] = {{10, 12.5, "80"}, {4, 12.5, "32"}, {12.5, 12.5, "100"}, {0, 12.5, "0"}, {25, 10, "250"}};
    for (const auto& b : back)
        EXPECT_EQ(tonnesToPercent(b.tonnes, b.capacity), b.percent) << b.tonnes;

    // a grouped tonne text reads back; the plain reader refuses it
    EXPECT_EQ(readGroupedNumber("1" + nbsp + "250"), 1250.0);
    EXPECT_EQ(readNumber("1" + nbsp + "250"), std::nullopt);
}

TEST(LoadChartMath, LoadsArePercentOnlyInTheFiveByteZoneBuilds)
{
    const std::pair<Build, bool> cases[] = {{Build::Zudu5, false}, {Build::Zudu1a, true}, {Build::Zudu1b, true},
                                            {Build::Zudu4, false}, {Build::Zudu2w, false}, {Build::Norda, false}};
    for (const auto& [build, percent] : cases)
        EXPECT_EQ(loadInPercent(profileFor(build)), percent) << int(build);
}

} // namespace
} // namespace luva::test
