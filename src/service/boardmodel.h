#pragma once
// What the indicator board shows, without widgets: the indicator texts from the
// device's integer values, the load zone of each sensor, the colour of the upper
// indicator and the beep countdown, per build.
#include <QByteArray>
#include <QColor>
#include <QString>

#include <array>
#include <cstdint>

#include "profile/profile.h"

namespace luva {

// The two indicators' value in hundredths, as text in the current locale: two
// decimals below 10000, one from 10000 on (or always, where the build says so); the
// last decimal is rounded with halves up, on the integer.
QString boardIndicatorText(std::uint16_t hundredths, bool tenthsOnly);

enum class LoadZone { Green, Yellow, Red };
// From a sensor's load in hundredths of a per cent: below 90 % green, 90..109 %
// yellow, 110 % and above red (whole per cents, the fraction dropped toward zero).
LoadZone loadZone(std::int16_t load);
QColor zoneColour(LoadZone zone);
// What the beep countdown becomes when a zone finds it below 1.
int zoneCountdown(LoadZone zone);

// What differs between the builds that have a board: the profile's board features.
using BoardRules = BoardFeatures;
BoardRules boardRules(const Profile& profile);

// The board's state over the whole run: texts, colour, the beep countdown and the
// mute switch, and whether the values shown came from the last read.
class BoardModel {
public:
    static constexpr int kRecordSize = 64;

    explicit BoardModel(BoardRules rules) : rules_(rules) {}

    // A record that arrived. Returns true when the tick asks for a beep. A record
    // whose CRC does not match counts as a failed read: nothing shown changes.
    bool showRecord(const QByteArray& record);
    // No record this tick (time-out, dropped link, CRC mismatch).
    void readFailed();
    // The board was opened: updates run again.
    void reopened() { stopped_ = false; }

    QString upperText() const { return upperText_; }
    QString lowerText() const { return lowerText_; }
    QColor upperColour() const { return upperColour_; }
    // The values shown came from the last read.
    bool current() const { return current_; }
    // Updates ended after a failure (builds that stop).
    bool stopped() const { return stopped_; }

    int countdown() const { return countdown_; }
    bool muted() const { return muted_; }
    void setMuted(bool muted) { muted_ = muted; }

private:
    BoardRules rules_;
    QString upperText_;
    QString lowerText_;
    QColor upperColour_{255, 0, 0};
    bool current_ = true;
    bool stopped_ = false;
    int countdown_ = 0;
    bool muted_ = false;
};

} // namespace luva
