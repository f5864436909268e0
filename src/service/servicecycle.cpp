#include "servicecycle.h"

#include <algorithm>
#include <cmath>

namespace luva {

std::optional<int> modeBlockForStatus(int modeByte, int modeBlocks)
{
    if (modeByte < 0 || modeByte >= modeBlocks || modeByte > 3)
        return std::nullopt;
    return modeByte + 1;
}

int chooseSensor(const std::array<bool, 4>& present, int sensors, int current, bool advance,
                 bool wrap)
{
    sensors = std::clamp(sensors, 1, 4);
    int s = std::clamp(current, 0, sensors - 1);
    // The choice always goes round; only the search may stop at the last sensor.
    if (advance)
        s = (s + 1) % sensors;
    const int start = s;
    for (int examined = 0; examined < sensors; ++examined) {
        if (present[std::size_t(s)] || (!wrap && s == sensors - 1))
            return s;
        s = (s + 1) % sensors;
    }
    return start;
}

std::optional<int> firstPresentSensor(const std::array<bool, 4>& present, int sensors)
{
    for (int s = 0; s < std::clamp(sensors, 0, 4); ++s)
        if (present[std::size_t(s)])
            return s;
    return std::nullopt;
}

bool sensorPresent(float nominalLoad)
{
    return nominalLoad > 0.0f; // false for NaN
}

RecountResult recountFullScale(float zero, float full, float need, float fact, bool signedCodes)
{
    const float k = need / fact;
    if (!std::isfinite(k) || k == 0.0f)
        return {std::nullopt,
                QStringLiteral("Пересчёт не выполнен: отношение номинальной нагрузки к реальной "
                               "недопустимо.")};
    const float code = zero + (full - zero) * k;
    const long lo = signedCodes ? -32768 : 0;
    const long hi = signedCodes ? 32767 : 65535;
    const float cut = std::trunc(code);
    if (!std::isfinite(cut) || cut < float(lo) || cut > float(hi))
        return {std::nullopt,
                QStringLiteral("Пересчёт не выполнен: новый код нормировки %1 вне диапазона %2..%3.")
                    .arg(std::isfinite(cut) && std::fabs(cut) < 1e15f ? QString::number(qint64(cut))
                                                                   : QStringLiteral("—"))
                    .arg(lo)
                    .arg(hi)};
    return {int(cut), {}};
}

QString liveText(std::uint16_t errorWord, std::uint8_t errorCode, int modeByte, int sensorIdx,
                 std::uint16_t adc)
{
    if (errorWord != 0)
        return QStringLiteral("E-") + QString::number(errorCode);
    return QString::number(modeByte + 1) + QStringLiteral("  Д") + QString::number(sensorIdx + 1)
        + QLatin1Char(':') + QString::number(adc);
}

int countFailedTick(int errors, int limit)
{
    return errors < limit ? errors + 1 : limit;
}

std::uint8_t relayBits(const std::array<bool, 8>& ticked)
{
    std::uint8_t bits = 0;
    for (std::size_t k = 0; k < ticked.size(); ++k)
        if (ticked[k])
            bits |= std::uint8_t(1u << k);
    return bits;
}

} // namespace luva
