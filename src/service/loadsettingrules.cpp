/*
 * Builds the load-setting window's winch list from a mode block, turns a list entry into its item
 * text, and recounts a full-scale code difference from a measured real load. The winch list reads
 * the block through ModeBlockView and masks each winch's sensors by the sensor count that a
 * NormTableView of the profile reports.
 */
#include "service/loadsettingrules.h"

#include <cmath>

#include "blocks/modeblock.h"
#include "blocks/normtable.h"
#include "platform/numbers.h"

namespace luva {

namespace {

int tableSensors(const Profile& profile)
{
    // Only the sensor count is wanted, so the view is given an empty byte array.
    QByteArray none;
    return NormTableView(none, profile).sensors();
}

} // namespace

std::vector<WinchEntry> winchList(const QByteArray& modeBlock, const Profile& profile)
{
    QByteArray bytes = modeBlock;
    const ModeBlockView block(bytes, profile);
    // Mask of the first n sensor bits: with 2 table sensors, (1 << 2) - 1 = 0b11, so sensors 3 and
    // 4 drop out of every entry.
    const unsigned known = (1u << tableSensors(profile)) - 1u;
    std::vector<WinchEntry> list;
    const auto add = [&](int number, float nominal, unsigned sensors) {
        list.push_back({number, nominal, sensors & known});
    };
    // A paired winch owns two sensors. Winch 1 takes sensors 1 and 2, and winch 2 takes 3 and 4.
    // With only winch 1 paired, channels 3 and 4 in use become winches 2 and 3.
    const bool first = block.winchPaired(1);
    const bool second = block.winchPaired(2);
    if (first && second) {
        add(1, block.winchCapacity(1), sensorBit(1) | sensorBit(2));
        add(2, block.winchCapacity(2), sensorBit(3) | sensorBit(4));
    } else if (first) {
        add(1, block.winchCapacity(1), sensorBit(1) | sensorBit(2));
        if (block.channelInUse(3))
            add(2, block.channelCapacity(3), sensorBit(3));
        if (block.channelInUse(4))
            add(3, block.channelCapacity(4), sensorBit(4));
    } else if (second) {
        add(2, block.winchCapacity(2), sensorBit(3) | sensorBit(4));
    } else {
        // With no pair, each channel in use is its own winch, numbered as its channel.
        for (int c = 1; c <= 4; ++c)
            if (block.channelInUse(c))
                add(c, block.channelCapacity(c), sensorBit(c));
    }
    return list;
}

QString winchItemText(const WinchEntry& winch)
{
    QString load = showFixed(double(winch.nominal), 1);
    const QString noDecimal = decimalMark() + QLatin1Char('0');
    // A whole load such as 12,0 loses its mark and zero and shows as 12; 12,5 stays as it is.
    if (load.endsWith(noDecimal))
        load.chop(noDecimal.size());
    return QStringLiteral("Лебёдка %1 - %2т").arg(winch.number).arg(load);
}

std::optional<long long> recountedDelta(long long delta, double nominal, double real)
{
    if (real == 0.0 || !std::isfinite(nominal) || !std::isfinite(real))
        return std::nullopt;
    // Example: delta 1000, nominal 10, real 8 gives floor(1250 + 0.5) = 1250; real 3 gives
    // floor(3333.33 + 0.5) = 3333.
    const long double x = std::floor(static_cast<long double>(delta)
                                         * (static_cast<long double>(nominal) / static_cast<long double>(real))
                                     + 0.5L);
    // A result larger than 1e15 is refused rather than cast to long long.
    if (!std::isfinite(x) || std::fabs(x) > 1e15L)
        return std::nullopt;
    return static_cast<long long>(x);
}

} // namespace luva
