#pragma once
// The device clock's 7-byte ClockRecord as fields: second, minute, hour, day, month,
// the year byte and the day of week (1 = Sunday). The clock travels outside the block
// store (block 0, OpByte 4); its record is built and read through these fields.
#include <QByteArray>
#include <QDateTime>

#include <array>
#include <optional>

#include "blocks/blockview.h"

namespace luva {

namespace clockrec {

using T = FieldType;

inline constexpr Field kSecond = numberField("second", nullptr, 0, T::U8, {0, 59});
inline constexpr Field kMinute = numberField("minute", nullptr, 1, T::U8, {0, 59});
inline constexpr Field kHour = numberField("hour", nullptr, 2, T::U8, {0, 23});
inline constexpr Field kDay = numberField("day", nullptr, 3, T::U8, {1, 31});
inline constexpr Field kMonth = numberField("month", nullptr, 4, T::U8, {1, 12});
inline constexpr Field kYear = numberField("year", nullptr, 5, T::U8, {1, 100}); // year - 2000, 1..100
inline constexpr Field kDayOfWeek = numberField("dayOfWeek", nullptr, 6, T::U8, {1, 7});
inline constexpr int kSize = 7;

// The whole record as the clock page shows it: its time of day, its date. Set from the
// computer's clock only, never from what the page shows.
inline constexpr Field kDeviceTime =
    notWritten(Field{"deviceTime", "RTCTime", 0, T::ClockRecord, -1, 0, {}, Shown::Stamp});
inline constexpr Field kDeviceDate =
    notWritten(Field{"deviceDate", "sRTCDate", 0, T::ClockRecord, -1, 0, {}, Shown::Stamp});

} // namespace clockrec

// What a record holds: its date (null when day, month and year byte make none, as in a
// clock never set: all zeros) and its time of day (null when an hour, minute or second
// is out of range).
struct ClockMoment {
    QDate date;
    QTime time;
};
ClockMoment clockMomentOf(const QByteArray& record);

// The record a write sends for this moment. nullopt for a year outside 2001..2100,
// which the year byte cannot tell apart from another.
std::optional<QByteArray> clockRecordAt(const QDateTime& moment);

} // namespace luva
