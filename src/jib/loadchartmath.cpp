/*
 * Reads decimal texts for the load-chart grid through the platform's readDecimal, either refusing
 * or accepting group separators. It turns a one-decimal reach into whole tenths, working from the
 * product's shortest text. It interpolates reach-sensor codes with a 32-bit float ratio, picks the
 * reference capacity from the mode page's texts, and converts between percent and whole tonnes.
 * interpolateCodes builds on readNumber and interpolateCode; the other functions stand alone and
 * keep no state.
 */
#include "jib/loadchartmath.h"

#include "platform/numbers.h"

#include <cmath>
#include <limits>

namespace luva::loadchart {

bool loadInPercent(const Profile& profile)
{
    // Only the two five-byte zone layouts keep percent; every other layout keeps tonnes.
    return profile.jib.zones == ReachZones::FiveByte || profile.jib.zones == ReachZones::FiveByteWithLimits;
}

std::optional<double> readNumber(const QString& text)
{
    return readDecimal(text, GroupsTyped::Refused);
}

std::optional<double> readGroupedNumber(const QString& text)
{
    return readDecimal(text, GroupsTyped::Accepted);
}

std::optional<long long> readWhole(const QString& text)
{
    return luva::readWhole(text, GroupsTyped::Refused);
}

std::optional<long long> tenfold(const QString& text)
{
    const std::optional<double> v = readNumber(text);
    if (!v)
        return std::nullopt;
    // The product's shortest text, read as a whole number: 12,5 x 10 is 125, while
    // 0,3 x 10 (3.0000000000000004) still reads as 3 and 12,55 x 10 (125.5) is no
    // whole number.
    const QString product = QString::number(*v * 10.0, 'g', 15);
    bool ok = false;
    // toLongLong also fails on the exponent form that 'g' gives for very large values, so a value
    // beyond long long's range becomes nullopt.
    const long long whole = product.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return whole;
}

QString tenfoldText(long long tenths)
{
    return showShortest(double(tenths) * 0.1, 15);
}

long long interpolateCode(float rj, float r1, float rZ, long long c1, long long cZ)
{
    // The differences are taken in double and the ratio is rounded to float. Example: rj 15, r1
    // 10, rZ 30, c1 1000, cZ 5000 gives x 0.25 and code 1000 + trunc(4000 × 0.25) = 2000; when cZ
    // is below c1, trunc rounds toward zero.
    const float x = float((double(rj) - double(r1)) / (double(rZ) - double(r1)));
    return c1 + static_cast<long long>(std::trunc(double(cZ - c1) * double(x)));
}

namespace {
const QString kCheckValues = QStringLiteral("Проверьте правильность введённых значений");
}

CodesResult interpolateCodes(const QStringList& reachTexts, long long c1, long long cZ)
{
    CodesResult result;
    std::vector<float> reaches;
    for (int i = 0; i < reachTexts.size(); ++i) {
        const std::optional<double> v = readNumber(reachTexts[i]);
        // A double too large for float becomes infinite here, which the isfinite test catches.
        const float r = v ? float(*v) : 0.0f;
        if (!v || !std::isfinite(r)) {
            result.badZone = i;
            result.error = kCheckValues;
            return result;
        }
        // Equal reaches are refused as well, so with two or more zones the first and last reaches
        // always differ, as interpolateCode needs.
        if (!reaches.empty() && !(r > reaches.back())) {
            result.badZone = i;
            result.error = kCheckValues + QStringLiteral(": вылет каждой зоны должен быть больше вылета предыдущей.");
            return result;
        }
        reaches.push_back(r);
    }
    // An empty list gives no codes and no error.
    if (reaches.empty())
        return result;
    const std::size_t last = reaches.size() - 1;
    result.codes.reserve(reaches.size());
    // The first zone takes c1 exactly. With a single zone, last is 0, so the loop does not run and
    // that zone gets cZ.
    for (std::size_t j = 0; j < last; ++j)
        result.codes.push_back(j == 0 ? c1 : interpolateCode(reaches[j], reaches[0], reaches[last], c1, cZ));
    result.codes.push_back(cZ);
    return result;
}

std::optional<double> referenceCapacity(const QString& channel1, const QString& winch1, bool winch1Paired)
{
    if (winch1Paired) {
        const std::optional<double> winch = readGroupedNumber(winch1);
        if (!winch)
            return std::nullopt;
        // A winch capacity that reads as 0 falls through to channel 1; a negative one gives
        // nullopt without trying channel 1.
        if (*winch != 0)
            return *winch > 0 ? winch : std::nullopt;
    }
    const std::optional<double> channel = readGroupedNumber(channel1);
    if (!channel || !(*channel > 0))
        return std::nullopt;
    return channel;
}

QString percentToTonnes(double percent, double capacity)
{
    // Example: 50 % of a 20 t capacity shows as 10, with no decimals and grouped.
    return showFixed(percent * 0.01 * capacity, 0, Grouping::Shown);
}

QString tonnesToPercent(double tonnes, double capacity)
{
    return showFixed(tonnes / capacity * 100.0, 0);
}

} // namespace luva::loadchart
