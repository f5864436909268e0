/*
 * Computes the board's texts, zone colours and beep countdown from a 64-byte status record.
 * showRecord uses the helpers above it on each record that arrives. readFailed marks the values
 * shown as stale and, where the build's rules say so, stops the updates until reopened is called.
 */
#include "service/boardmodel.h"

#include <QLocale>

#include "poll/devicestatus.h"

namespace luva {

QString boardIndicatorText(std::uint16_t hundredths, bool tenthsOnly)
{
    const QString point = QLocale().decimalPoint();
    const unsigned value = hundredths;
    // Only one decimal is shown from 10000 hundredths on: 12345 becomes (12345 + 5) / 10 = 1235
    // tenths, shown as 123.5. Below that, 1234 is shown as 12.34.
    if (tenthsOnly || value >= 10000) {
        const unsigned tenths = (value + 5) / 10;
        return QString::number(tenths / 10) + point + QString::number(tenths % 10);
    }
    return QString::number(value / 100) + point
        + QStringLiteral("%1").arg(value % 100, 2, 10, QLatin1Char('0'));
}

LoadZone loadZone(std::int16_t load)
{
    // The zone is chosen on whole per cents: 8999 gives 89 and is green, 9000 is yellow, 11000 is
    // red, and -50 gives 0 and is green.
    const int percent = load / 100; // C++ division drops the fraction toward zero
    if (percent < 90)
        return LoadZone::Green;
    if (percent < 110)
        return LoadZone::Yellow;
    return LoadZone::Red;
}

QColor zoneColour(LoadZone zone)
{
    switch (zone) {
    case LoadZone::Green:
        return QColor(0, 255, 0);
    case LoadZone::Yellow:
        return QColor(255, 255, 0);
    case LoadZone::Red:
        break;
    }
    return QColor(255, 0, 0);
}

int zoneCountdown(LoadZone zone)
{
    switch (zone) {
    case LoadZone::Green:
        return -1;
    case LoadZone::Yellow:
        return 10;
    case LoadZone::Red:
        break;
    }
    return 2;
}

BoardRules boardRules(const Profile& profile) { return profile.board; }

bool BoardModel::showRecord(const QByteArray& record)
{
    if (record.size() != kRecordSize || !checkRecordCrc(record).ok()) {
        readFailed();
        return false;
    }
    const DeviceStatusRecord status(record);
    upperText_ = boardIndicatorText(status.Indicator1(), rules_.tenthsOnly);
    // A nonzero error word replaces the upper value with E- and the error code.
    if (status.errorWord() != 0)
        upperText_ = QStringLiteral("E-") + QString::number(status.ErrorCode());
    lowerText_ = boardIndicatorText(status.Indicator2(), rules_.tenthsOnly);
    current_ = true;

    std::array<bool, 3> present{};
    // Each of the four load values marks its zone as present.
    for (int sensor = 0; sensor < 4; ++sensor)
        present[std::size_t(loadZone(status.Load(sensor)))] = true;

    // The beep is decided on the countdown before this record changes it, and muting leaves the
    // countdown running. With red alone, 0 beeps and becomes 2 then 1; the next tick takes 1 to 0,
    // and the third tick beeps again, so there is a beep every second tick. Yellow beeps every
    // tenth tick.
    const bool beep = countdown_ == 0 && !muted_;
    // Green, yellow, red: the worst zone gives the colour; the countdown takes the
    // value of each zone that finds it below 1.
    for (LoadZone zone : {LoadZone::Green, LoadZone::Yellow, LoadZone::Red}) {
        if (!present[std::size_t(zone)])
            continue;
        upperColour_ = zoneColour(zone);
        // Zones are taken from green to red. With yellow and red both present at 0, yellow sets 10
        // and red, finding 10, leaves it.
        if (countdown_ < 1)
            countdown_ = zoneCountdown(zone);
    }
    --countdown_;
    return beep;
}

void BoardModel::readFailed()
{
    current_ = false;
    if (rules_.stopsAfterFailure)
        stopped_ = true;
}

} // namespace luva
