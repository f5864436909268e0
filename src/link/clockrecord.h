#pragma once
// The device's two time stamps: the 7-byte ClockRecord (second, minute, hour, day,
// month, year byte, day of week 1 = Sunday) and the 5-byte Stamp5 (minute, hour,
// day, month, year byte). Plain functions without state.
#include <QDate>
#include <QString>

#include <cstdint>

namespace luva::clock {

bool isValidStamp5(const std::uint8_t* record);
// "dd.mm.20yy  hh:nn", or empty when the record is invalid.
QString formatStamp5(const std::uint8_t* record);
bool isValidStamp6(const std::uint8_t* record);
// "dd.mm.20yy  hh:nn:ss", or empty when the record is invalid.
QString formatStamp6(const std::uint8_t* record);
// The date value (days since 30.12.1899, time of day as the fraction):
// 0 after an invalid date, the date alone after an invalid time.
double stampToDateValue(const std::uint8_t* record);
// "07" for 7, "12" for 12, "100" for 100.
QString twoDigits(std::uint8_t value);

// The year byte a write stores: the year reduced by 100 while it exceeds 100.
std::uint8_t yearByte(int year);
// Day of week as the device counts it: 1 = Sunday .. 7 = Saturday.
std::uint8_t deviceDayOfWeek(const QDate& date);

// Conversions of the date value.
double toDateValue(const QDateTime& dt);
QDateTime fromDateValue(double value);

} // namespace luva::clock
