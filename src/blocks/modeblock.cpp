/*
 * Builds the mode-block layouts from the field tables in modeblock.h and implements the
 * ModeBlockView accessors that take a channel or winch number or combine bits. Every numbered
 * accessor resolves its field by name in the view's own layout, so the build's layout decides that
 * field's range and presence. The GTok radio item is mapped onto bits 2 and 3 of byte 52.
 */
#include "blocks/modeblock.h"

#include <QByteArray>

#include <stdexcept>

#include "link/frame.h"
#include "blocks/pipelayerblock.h"

namespace luva {

namespace {

std::vector<Field> craneFields(const Field& equipment)
{
    using namespace mode;
    // Fields are appended in ascending byte order, from equipment at byte 0 to
    // deviceWeightPercent4 ending at byte 90, and only the first field depends on the argument.
    std::vector<Field> f{equipment, kRelayControl, kCraneCapacity};
    f.insert(f.end(), kChannelCapacity.begin(), kChannelCapacity.end());
    f.insert(f.end(), kWinchCapacity.begin(), kWinchCapacity.end());
    f.insert(f.end(), {kPreStop, kStopByMean, kStopByMax, kLiftEnable});
    f.insert(f.end(), kLowSpeed.begin(), kLowSpeed.end());
    f.insert(f.end(), kSlackStop.begin(), kSlackStop.end());
    f.insert(f.end(), {kTiltOffset, kTiltStop, kCycleStart, kCycleEnd, kZeroDriftDown, kZeroDriftUp,
                       kLoadShownWhileLowering, kExtraThreshold, kSoundThreshold});
    f.insert(f.end(), {kTiltControl, kPreStopOn, kAutoCorrection, kSlackSound});
    f.insert(f.end(), kWinchPaired.begin(), kWinchPaired.end());
    f.insert(f.end(), {kConfigured, kWinchesTogether, kCurrentModules, kCurrentByChannels,
                       kCurrentByCrane, kHoldMaxLoad, kNoLoadSignalAtPowerOn, kInputBlock,
                       kExtraIndicators, kIndicationByChannels, kInputBlockOutside,
                       kSingleWinchSpreader, kGantryWithConsoles, kSlackRelayInverted,
                       kSpeedRelayInverted});
    f.insert(f.end(), kChannelInUse.begin(), kChannelInUse.end());
    f.insert(f.end(), kDeviceWeight.begin(), kDeviceWeight.end());
    f.push_back(kNetOrGross);
    f.insert(f.end(), kDeviceWeightPercent.begin(), kDeviceWeightPercent.end());
    return f;
}

} // namespace

const BlockLayout& modeLayout(ModeLayout kind)
{
    // luva-zudu-2w hides channels 3 and 4 and winch 2 on its page, but its fill and
    // packing cover every field. The jib builds share bytes 0 to 90; their reach
    // zones from byte 91 on are not described here and pass through unchanged. The
    // pipelayer has a layout of its own (pipelayerblock.h).
    static const BlockLayout crane(BlockKind::Mode, kBlockSize, craneFields(mode::kEquipment));
    static const BlockLayout twoWinch(BlockKind::Mode, kBlockSize, craneFields(mode::kEquipment2w));
    // The crane and jib layouts hold the same fields but are separate objects, one for each
    // ModeLayout.
    static const BlockLayout jib(BlockKind::Mode, kBlockSize, craneFields(mode::kEquipment));
    switch (kind) {
    case ModeLayout::Crane:
        return crane;
    case ModeLayout::TwoWinch:
        return twoWinch;
    case ModeLayout::Jib:
        return jib;
    case ModeLayout::Pipelayer:
        return pipelayerModeLayout();
    }
    // Reached only for a value outside the enum.
    return crane;
}

namespace {

// The layout's own field for channel or winch n (its range may differ per build).
template <std::size_t N>
const Field& numbered(const BlockLayout& layout, const std::array<Field, N>& fields, int n)
{
    // Throws for n outside 1..N. Channel 3 maps to fields[2], and its name "channelCapacity3" is
    // then looked up in the layout.
    if (n < 1 || n > int(N))
        throw std::out_of_range("no such channel or winch");
    return layout.field(fields[std::size_t(n - 1)].name);
}

} // namespace

float ModeBlockView::channelCapacity(int channel) const
{
    // The value is read as a double through the F32 field and narrowed to float, as are the other
    // capacity and weight getters.
    return float(real(numbered(layout(), mode::kChannelCapacity, channel)));
}
SetResult ModeBlockView::setChannelCapacity(int channel, double t)
{
    return setReal(numbered(layout(), mode::kChannelCapacity, channel), t);
}
float ModeBlockView::winchCapacity(int winch) const
{
    return float(real(numbered(layout(), mode::kWinchCapacity, winch)));
}
SetResult ModeBlockView::setWinchCapacity(int winch, double t)
{
    return setReal(numbered(layout(), mode::kWinchCapacity, winch), t);
}
bool ModeBlockView::channelInUse(int channel) const
{
    return isSet(numbered(layout(), mode::kChannelInUse, channel));
}
SetResult ModeBlockView::setChannelInUse(int channel, bool on)
{
    return setFlag(numbered(layout(), mode::kChannelInUse, channel), on);
}
bool ModeBlockView::winchPaired(int winch) const
{
    return isSet(numbered(layout(), mode::kWinchPaired, winch));
}
SetResult ModeBlockView::setWinchPaired(int winch, bool on)
{
    return setFlag(numbered(layout(), mode::kWinchPaired, winch), on);
}
float ModeBlockView::deviceWeight(int winch) const
{
    return float(real(numbered(layout(), mode::kDeviceWeight, winch)));
}
SetResult ModeBlockView::setDeviceWeight(int winch, double t)
{
    return setReal(numbered(layout(), mode::kDeviceWeight, winch), t);
}

int ModeBlockView::currentInfoItem() const
{
    // Bit 2 is tested first, so a block with both bits 2 and 3 set reads as item 1.
    if (isSet(field("currentByChannels")))
        return 1;
    if (isSet(field("currentByCrane")))
        return 2;
    return 0;
}

SetResult ModeBlockView::setCurrentInfoItem(int item)
{
    // An out-of-range item is refused before any bit changes, and the refusal is reported against
    // currentByChannels.
    if (item < 0 || item > 2)
        return SetResult::refused(field("currentByChannels"),
                                  QStringLiteral("пункт %1 вне диапазона от 0 до 2").arg(item));
    // Bit 2 is written first; if that fails, bit 3 stays as it was. Item 2 clears bit 2 and sets
    // bit 3, and item 0 clears both.
    if (SetResult r = setFlag(field("currentByChannels"), item == 1); !r)
        return r;
    return setFlag(field("currentByCrane"), item == 2);
}

} // namespace luva
