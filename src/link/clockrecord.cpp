/*
 * Converts the device's time-stamp byte records to text and to a date value, and converts that
 * date value to and from QDateTime. Records hold their fields smallest first, and the year byte
 * counts from 2000. Formatting validates the fields first, while stampToDateValue relies on QDate
 * to check the date.
 */
#include "link/clockrecord.h"

#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstdlib>

namespace luva::clock {

namespace {

constexpr qint64 kMsPerDay = 86400000;

QDate dayZero() { return QDate(1899, 12, 30); }

bool inRange(std::uint8_t v, int lo, int hi) { return v >= lo && v <= hi; }

QString datePart(std::uint8_t day, std::uint8_t month, std::uint8_t year)
{
    // Day 3, month 7 and year byte 24 give "03.07.2024".
    return twoDigits(day) + u'.' + twoDigits(month) + QLatin1String(".20") + twoDigits(year);
}

} // namespace

bool isValidStamp5(const std::uint8_t* r)
{
    // The day is checked only as 1 to 31, whatever the month, and the year byte is not checked at
    // all.
    return r[0] <= 59 && r[1] <= 23 && inRange(r[2], 1, 31) && inRange(r[3], 1, 12);
}

QString formatStamp5(const std::uint8_t* r)
{
    if (!isValidStamp5(r))
        return QString();
    return datePart(r[2], r[3], r[4]) + QLatin1String("  ") + twoDigits(r[1]) + u':' + twoDigits(r[0]);
}

bool isValidStamp6(const std::uint8_t* r)
{
    return r[0] <= 59 && r[1] <= 59 && r[2] <= 23 && inRange(r[3], 1, 31) && inRange(r[4], 1, 12);
}

QString formatStamp6(const std::uint8_t* r)
{
    if (!isValidStamp6(r))
        return QString();
    return datePart(r[3], r[4], r[5]) + QLatin1String("  ") + twoDigits(r[2]) + u':' + twoDigits(r[1]) + u':'
           + twoDigits(r[0]);
}

double stampToDateValue(const std::uint8_t* r)
{
    const QDate date(2000 + r[5], r[4], r[3]);
    if (!date.isValid())
        return 0.0;
    double value = double(dayZero().daysTo(date));
    if (r[2] >= 24 || r[1] >= 60 || r[0] >= 60)
        return value;
    // At 12:30:00 the fraction is 45000000 / 86400000, about 0.5208.
    const qint64 ms = (qint64(r[2]) * 3600 + qint64(r[1]) * 60 + r[0]) * 1000;
    value += double(ms) / double(kMsPerDay);
    return value;
}

QString twoDigits(std::uint8_t value)
{
    const QString s = QString::number(value);
    return value < 10 ? u'0' + s : s;
}

std::uint8_t yearByte(int year)
{
    // 2024 gives 24, and 2000 gives 100, since (1999 % 100) + 1 is 100.
    if (year > 100)
        year = (year - 1) % 100 + 1;
    return static_cast<std::uint8_t>(year);
}

std::uint8_t deviceDayOfWeek(const QDate& date)
{
    if (!date.isValid())
        return 0;
    // Qt counts Monday as 1 through Sunday as 7; % 7 turns Sunday into 0, so Sunday becomes 1 and
    // Saturday 7.
    return static_cast<std::uint8_t>(date.dayOfWeek() % 7 + 1);
}

// Negative values count days before day zero, with the time of day as a positive
// fraction.
double toDateValue(const QDateTime& dt)
{
    const double days = double(dayZero().daysTo(dt.date()));
    const double frac = double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    return days < 0 ? days - frac : days + frac;
}

QDateTime fromDateValue(double value)
{
    // Division truncates toward zero and the remainder is taken as absolute, which undoes
    // toDateValue: -1.25 gives days -1 and 21600000 ms, that is 29.12.1899 06:00.
    const qint64 total = std::llround(value * double(kMsPerDay));
    const qint64 days = total / kMsPerDay;
    const qint64 ms = std::llabs(total) % kMsPerDay;
    return QDateTime(dayZero().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace luva::clock
