#pragma once
// The numbers of the load-chart editor as plain functions: reading the grid's texts,
// the tenfold of a decimal text, the interpolation of reach-sensor codes and the
// percent <-> tonne conversion of the builds that keep the load in percent.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "profile/profile.h"

namespace luva::loadchart {

// The builds whose zones keep the permitted load in percent of a reference capacity:
// those of five bytes.
bool loadInPercent(const Profile& profile);

// A decimal number with a comma or a point, no group separators; nullopt for a text
// that is no number or not finite.
std::optional<double> readNumber(const QString& text);
// The same, accepting group separators ("1 250").
std::optional<double> readGroupedNumber(const QString& text);
// A whole decimal number ("1666", "-3"); nullopt otherwise.
std::optional<long long> readWhole(const QString& text);

// The tenfold of a decimal text as a whole number, without binary drift: "12,5" gives
// 125, "12" 120, "0" 0; a second decimal place ("12,55"), a text that is no number or
// a value beyond the range of long long gives nullopt.
std::optional<long long> tenfold(const QString& text);
// The text of a tenfold value: 125 gives "12,5", 120 "12", 0 "0".
QString tenfoldText(long long tenths);

// The sensor code of a reach between the reaches and codes of the first and the last
// zone, in 32-bit floats as the device's tables are worked out:
//   x = float32((rj - r1) / (rZ - r1)), code = c1 + trunc((cZ - c1) * x).
// rZ must differ from r1.
long long interpolateCode(float rj, float r1, float rZ, long long c1, long long cZ);

// The codes of all zones from the texts of their reaches (first to last): c1 at the
// first, cZ at the last, the interpolation between. No codes, with the message and
// the zone (from 0), when a reach is no number, not finite as a 32-bit float, or not
// above the reach before it.
struct CodesResult {
    std::vector<long long> codes;
    QString error; // empty on success
    int badZone = -1;
};
CodesResult interpolateCodes(const QStringList& reachTexts, long long c1, long long cZ);

// The reference capacity of the percent loads: winch 1 when it is paired and its
// capacity reads above 0, else channel 1. nullopt when the chosen text is no number
// or the capacity is 0 or below.
std::optional<double> referenceCapacity(const QString& channel1, const QString& winch1,
                                        bool winch1Paired);

// Percent of the reference capacity shown as whole tonnes (grouped, "#,##0").
QString percentToTonnes(double percent, double capacity);
// Tonnes given back as a whole percent of the reference capacity; capacity above 0.
QString tonnesToPercent(double tonnes, double capacity);

} // namespace luva::loadchart
