/*
 * Converts between the device clock's 7-byte record and Qt dates and times, reading through
 * BlockReader and building through a BlockEdit so that any field out of its range leaves no
 * record.
 */
#include "blocks/clockblock.h"

#include "link/clockrecord.h"

namespace luva {

ClockMoment clockMomentOf(const QByteArray& record)
{
    const BlockReader r(record);
    ClockMoment m;
    // The year byte counts years after 2000; a day, month or year that makes no date leaves the
    // date invalid.
    m.date = QDate(2000 + int(r.integer(clockrec::kYear)), int(r.integer(clockrec::kMonth)),
                   int(r.integer(clockrec::kDay)));
    const qint64 hour = r.integer(clockrec::kHour);
    const qint64 minute = r.integer(clockrec::kMinute);
    const qint64 second = r.integer(clockrec::kSecond);
    // The fields are unsigned bytes, so only the upper bounds need checking.
    if (hour <= 23 && minute <= 59 && second <= 59)
        m.time = QTime(int(hour), int(minute), int(second));
    return m;
}

std::optional<QByteArray> clockRecordAt(const QDateTime& moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    if (!d.isValid() || !t.isValid() || d.year() < 2001 || d.year() > 2100)
        return std::nullopt;
    QByteArray record(clockrec::kSize, '\0');
    BlockEdit edit(record);
    BlockView& v = edit.view();
    edit.check(v.setInteger(clockrec::kSecond, t.second()))
        .check(v.setInteger(clockrec::kMinute, t.minute()))
        .check(v.setInteger(clockrec::kHour, t.hour()))
        .check(v.setInteger(clockrec::kDay, d.day()))
        .check(v.setInteger(clockrec::kMonth, d.month()))
        .check(v.setInteger(clockrec::kYear, clock::yearByte(d.year())))
        .check(v.setInteger(clockrec::kDayOfWeek, clock::deviceDayOfWeek(d)));
    // A refusal of any set, such as a year byte or day of week outside its field range, yields
    // nullopt.
    if (!edit.applyTo(record).ok())
        return std::nullopt;
    return record;
}

} // namespace luva
