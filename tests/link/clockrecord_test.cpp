// The device's time stamps: range checks, texts and date values.
#include <gtest/gtest.h>

#include <QDateTime>

#include <array>
#include <cstdint>

#include "link/clockrecord.h"

namespace luva::clock {
namespace {

// Seconds in a day, used to turn a time of day into a fraction of a day in the expected values:
// 12:00 gives 43200 / 86400 = 0.5.
constexpr double kDay = 86400.0;

// A five-byte stamp with no seconds; the expected text is empty whenever the stamp is not valid.
struct Stamp5Case {
    const char* name;
    std::array<std::uint8_t, 5> bytes;   // minute, hour, day, month, year byte
    bool valid;
    const char* text;
};

TEST(Stamp5, RangeCheckAndText)
{
    // Each field is range-checked on its own: day 1 to 31 and month 1 to 12, with no check against
    // the month's length, so 31 February passes. Minutes stop at 59 and hours at 23. The year byte
    // has no upper bound here, so byte 100 passes and its text reads 20100.
    const Stamp5Case cases[] = {
        {"journal entry", {0x05, 0x09, 0x1F, 0x0C, 0x13}, true, "31.12.2019  09:05"},
        {"all zero", {0, 0, 0, 0, 0}, false, ""},
        {"erased", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, ""},
        {"year byte 100", {0x00, 0x0A, 0x01, 0x01, 100}, true, "01.01.20100  10:00"},
        {"year byte 0", {0x3B, 0x17, 0x01, 0x01, 0}, true, "01.01.2000  23:59"},
        {"31 February passes", {0x00, 0x00, 0x1F, 0x02, 0x1A}, true, "31.02.2026  00:00"},
        {"minute 60", {60, 0, 1, 1, 26}, false, ""},
        {"hour 24", {0, 24, 1, 1, 26}, false, ""},
        {"day 32", {0, 0, 32, 1, 26}, false, ""},
        {"month 0", {0, 0, 1, 0, 26}, false, ""},
        {"month 13", {0, 0, 1, 13, 26}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidStamp5(c.bytes.data()), c.valid);
        EXPECT_EQ(formatStamp5(c.bytes.data()), QString::fromLatin1(c.text));
    }
    // 17 characters: ten for the date, two spaces, five for the time.
    EXPECT_EQ(formatStamp5(cases[0].bytes.data()).size(), 17);
}

// A seven-byte clock record; its date value is 0 when the fields make no calendar date.
struct ClockCase {
    const char* name;
    std::array<std::uint8_t, 7> bytes;   // second, minute, hour, day, month, year byte, weekday
    bool valid;
    const char* text;
    double value;                        // days since 30.12.1899, time as fraction
};

TEST(ClockRecord, RangeCheckTextAndDateValue)
{
    // Day counts from 30.12.1899: 31.12.2019 is 43830 days on, and 01.01.2100 is 73051.
    const double dec31_2019 = 43830;
    const double jan1_2100 = 73051;
    const double jun15_2026 = 46188;
    // An out-of-range time field makes the record invalid but keeps its date at midnight, so hour
    // 24 on 15.06.2026 gives exactly 46188. A day past the month's end passes the check but has no
    // date, so its value is 0. The weekday byte is never checked: with 0xFF the record still reads
    // 31.12.2099 23:59:59, which is 73051 - 1/86400.
    const ClockCase cases[] = {
        {"device clock", {0x07, 0x05, 0x09, 0x1F, 0x0C, 0x13, 0x03}, true, "31.12.2019  09:05:07",
         dec31_2019 + (9 * 3600 + 5 * 60 + 7) / kDay},
        {"year byte 100 is 2100", {0, 0, 12, 1, 1, 100, 6}, true, "01.01.20100  12:00:00",
         jan1_2100 + 0.5},
        {"30 February passes the check, no date", {0, 0, 12, 30, 2, 20, 1}, true,
         "30.02.2020  12:00:00", 0},
        {"31 April passes the check, no date", {0, 0, 0, 31, 4, 26, 1}, true,
         "31.04.2026  00:00:00", 0},
        {"hour 24: the date at midnight", {0, 0, 24, 15, 6, 26, 2}, false, "", jun15_2026},
        {"minute 60: the date at midnight", {0, 60, 10, 15, 6, 26, 2}, false, "", jun15_2026},
        {"second 60: the date at midnight", {60, 0, 10, 15, 6, 26, 2}, false, "", jun15_2026},
        {"month 0", {0, 0, 0, 1, 0, 26, 1}, false, "", 0},
        {"all zero", {0, 0, 0, 0, 0, 0, 0}, false, "", 0},
        {"erased", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, "", 0},
        {"weekday byte not checked", {59, 59, 23, 31, 12, 99, 0xFF}, true, "31.12.2099  23:59:59",
         jan1_2100 - 1 / kDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidStamp6(c.bytes.data()), c.valid);
        EXPECT_EQ(formatStamp6(c.bytes.data()), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(stampToDateValue(c.bytes.data()), c.value);
    }
    // 20 characters: ten for the date, two spaces, eight for the time.
    EXPECT_EQ(formatStamp6(cases[0].bytes.data()).size(), 20);
}

TEST(ClockRecord, DateValueReadsBackAsTheDeviceTime)
{
    const std::uint8_t record[7] = {0x07, 0x05, 0x09, 0x1F, 0x0C, 0x13, 0x03};
    EXPECT_EQ(fromDateValue(stampToDateValue(record)),
              QDateTime(QDate(2019, 12, 31), QTime(9, 5, 7)));

    // Year byte 100 comes back as the year 2100 in the date value, even though the text shows
    // 20100.
    const std::uint8_t year2100[7] = {0, 30, 8, 1, 1, 100, 6};
    EXPECT_EQ(fromDateValue(stampToDateValue(year2100)).date(), QDate(2100, 1, 1));
}

// Zero-padding is added only below ten; values of three digits keep all of them, so 100 stays
// "100".
TEST(ClockRecord, TwoDigitsPadsBelowTen)
{
    const struct {
        std::uint8_t value;
        const char* text;
    } cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {12, "12"},
                 {99, "99"}, {100, "100"}, {255, "255"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(twoDigits(c.value), QString::fromLatin1(c.text));
    }
}

// The cases fit the year modulo 100, with 0 turned into 100: 2026 gives 26, 2000 gives 0 and so
// 100, and 2101 gives 1. Years below 100 keep their value.
TEST(ClockRecord, YearByte)
{
    const struct {
        int year;
        int byte;
    } cases[] = {{2026, 26}, {2100, 100}, {2000, 100}, {2001, 1}, {2099, 99},
                 {2101, 1}, {2200, 100}, {100, 100}, {99, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(yearByte(c.year), c.byte);
    }
}

// Qt counts Monday as 1 through Sunday as 7; the device counts Sunday as 1 through Saturday as 7,
// so 31.12.2019, a Tuesday, is 3.
TEST(ClockRecord, DeviceDayOfWeekStartsOnSunday)
{
    const struct {
        QDate date;
        int day;
    } cases[] = {
        {QDate(2026, 1, 4), 1},    // Sunday
        {QDate(2026, 1, 5), 2},    // Monday
        {QDate(2019, 12, 31), 3},  // Tuesday
        {QDate(2026, 1, 10), 7},   // Saturday
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(deviceDayOfWeek(c.date), c.day);
    }
}

// The whole part counts days from the start and the fraction is the time of day: 31.12.1899 18:00
// is 1 + 0.75. Before the start, the fraction takes the day's sign, so 29.12.1899 06:00 is day -1
// with 0.25 and gives -1.25, not -0.75. Each value must also convert back to the same moment.
TEST(ClockRecord, DateValueCountsDaysFrom30Dec1899)
{
    const struct {
        QDateTime dt;
        double value;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 31), QTime(18, 0)), 1.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},   // time stays a positive part
        {QDateTime(QDate(2019, 12, 31), QTime(9, 5, 7)), 43830 + 32707 / kDay},
        {QDateTime(QDate(2100, 1, 1), QTime(12, 0)), 73051.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(toDateValue(c.dt), c.value);
        EXPECT_EQ(fromDateValue(c.value), c.dt);
    }
}

} // namespace
} // namespace luva::clock
