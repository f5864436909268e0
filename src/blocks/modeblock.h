/*
 * Declares the field table for the first 91 bytes of a mode block and a view that reads and sets
 * those fields by name. Each Field ties together a name, an on-page control (or none), a byte
 * offset, a stored type, a range and a way of showing the value. modeLayout gathers the fields
 * into a BlockLayout for each build. ModeBlockView resolves every accessor through that layout, so
 * the field read or written is always the build's own field of that name.
 */
#pragma once
// ModeBlock: device blocks 1 to 4, one per operating mode, bytes 0 to 90 as the mode
// page shows them. Bytes from 91 on belong to the jib builds' reach zones and are
// carried through unchanged here; the pipelayer build has a layout of its own.
#include <array>

#include "blocks/blockview.h"
#include "profile/profile.h"

namespace luva {

namespace mode {

using T = FieldType;
inline constexpr Range kTonnes{0, 9999.9};     // "9999,9": six characters
// Device weights allow one more decimal than kTonnes: up to 9999.99.
inline constexpr Range kWeight{0, 9999.99};
// These percent ranges are used with S8 fields; 125 still fits the S8 maximum of 127.
inline constexpr Range kPercent125{0, 125};
inline constexpr Range kPercent100{0, 100};
inline constexpr Range kPlusMinus100{-100, 100};

// An S8 at byte 0 with range -1 to 8. kEquipment2w reuses the same name, control and byte with
// range -1 to 3. It is the only field in which the two-winch field list differs from the crane
// one.
inline constexpr Field kEquipment = numberField("equipment", "chbEquipment", 0, T::S8, {-1, 8}, Shown::Index);
// luva-zudu-2w lists four load-handling devices.
inline constexpr Field kEquipment2w = numberField("equipment", "chbEquipment", 0, T::S8, {-1, 3}, Shown::Index);
// An S8 at byte 1 with range -1 to 1, shown as an index.
inline constexpr Field kRelayControl = numberField("relayControl", "cbRelayCnt", 1, T::S8, {-1, 1}, Shown::Index);
// An F32 over bytes 2..5. Every capacity field shares the kTonnes range.
inline constexpr Field kCraneCapacity = numberField("craneCapacity", "eSumGruz", 2, T::F32, kTonnes, Shown::Tonnes1);
// Four F32s, 4 bytes apart, from byte 6 through 21. ModeBlockView picks one by channel number.
inline constexpr std::array<Field, 4> kChannelCapacity{
    numberField("channelCapacity1", "eGruz1", 6, T::F32, kTonnes, Shown::Tonnes1),
    numberField("channelCapacity2", "eGruz2", 10, T::F32, kTonnes, Shown::Tonnes1),
    numberField("channelCapacity3", "eGruz3", 14, T::F32, kTonnes, Shown::Tonnes1),
    numberField("channelCapacity4", "eGruz4", 18, T::F32, kTonnes, Shown::Tonnes1),
};
// Winch capacities follow at bytes 22 and 26, still 4 bytes apart.
inline constexpr std::array<Field, 2> kWinchCapacity{
    numberField("winchCapacity1", "eGruzL1", 22, T::F32, kTonnes, Shown::Tonnes1),
    numberField("winchCapacity2", "eGruzL2", 26, T::F32, kTonnes, Shown::Tonnes1),
};
// Single signed bytes 30..33, each a percent from 0 to 125.
inline constexpr Field kPreStop = numberField("preStop", "PrevStop", 30, T::S8, kPercent125, Shown::Percent);
inline constexpr Field kStopByMean = numberField("stopByMean", "Stop", 31, T::S8, kPercent125, Shown::Percent);
inline constexpr Field kStopByMax = numberField("stopByMax", "StopMax", 32, T::S8, kPercent125, Shown::Percent);
inline constexpr Field kLiftEnable = numberField("liftEnable", "UpEnable", 33, T::S8, kPercent125, Shown::Percent);
// One byte per channel, bytes 34..37, in channel order.
inline constexpr std::array<Field, 4> kLowSpeed{
    numberField("lowSpeed1", "LowSpeed1", 34, T::S8, kPercent125, Shown::Percent),
    numberField("lowSpeed2", "LowSpeed2", 35, T::S8, kPercent125, Shown::Percent),
    numberField("lowSpeed3", "LowSpeed3", 36, T::S8, kPercent125, Shown::Percent),
    numberField("lowSpeed4", "LowSpeed4", 37, T::S8, kPercent125, Shown::Percent),
};
// Bytes 38..41, one per channel; unlike the other stop thresholds these allow negative percents
// down to -100.
inline constexpr std::array<Field, 4> kSlackStop{
    numberField("slackStop1", "StopUnload1", 38, T::S8, kPlusMinus100, Shown::Percent),
    numberField("slackStop2", "StopUnload2", 39, T::S8, kPlusMinus100, Shown::Percent),
    numberField("slackStop3", "StopUnload3", 40, T::S8, kPlusMinus100, Shown::Percent),
    numberField("slackStop4", "StopUnload4", 41, T::S8, kPlusMinus100, Shown::Percent),
};
inline constexpr Field kTiltOffset = numberField("tiltOffset", "Perekos", 42, T::S8, kPercent100, Shown::Percent);
inline constexpr Field kTiltStop = numberField("tiltStop", "Perekos2", 43, T::S8, kPercent100, Shown::Percent);
// The cycle thresholds are the only percent fields capped at 70.
inline constexpr Field kCycleStart = numberField("cycleStart", "CycleStart", 44, T::S8, {0, 70}, Shown::Percent);
inline constexpr Field kCycleEnd = numberField("cycleEnd", "CycleEnd", 45, T::S8, {0, 70}, Shown::Percent);
inline constexpr Field kZeroDriftDown = numberField("zeroDriftDown", "NullDown", 46, T::S8, kPlusMinus100, Shown::Percent);
inline constexpr Field kZeroDriftUp = numberField("zeroDriftUp", "NullUp", 47, T::S8, kPlusMinus100, Shown::Percent);
inline constexpr Field kLoadShownWhileLowering = numberField("loadShownWhileLowering", "PerIndFix", 48, T::S8, kPercent125, Shown::Percent);
// The only field spanning -125..125, which still fits in an S8.
inline constexpr Field kExtraThreshold = numberField("extraThreshold", "DopPorog", 49, T::S8, {-125, 125}, Shown::Percent);
inline constexpr Field kSoundThreshold = numberField("soundThreshold", "PsSound", 50, T::S8, kPercent125, Shown::Percent);

// Byte 51 (bit 3 belongs to no control)
inline constexpr Field kTiltControl = bitField("tiltControl", "chbFuncPerekos", 51, 0);
inline constexpr Field kPreStopOn = bitField("preStopOn", "chbFuncPrevStop", 51, 1);
inline constexpr Field kAutoCorrection = bitField("autoCorrection", "chbFuncAutoCor", 51, 2);
inline constexpr Field kSlackSound = bitField("slackSound", "Sound", 51, 4);
inline constexpr std::array<Field, 2> kWinchPaired{
    bitField("winch1Paired", "cnbLeb1", 51, 5), // winch 1 is channels 1 and 2
    bitField("winch2Paired", "cnbLeb2", 51, 6), // winch 2 is channels 3 and 4
};
inline constexpr Field kConfigured = bitField("configured", nullptr, 51, 7); // set by the apply check
// Byte 52 (bit 6 belongs to no control). The radio group GTok shows bits 2 and 3:
// item 1 with bit 2, else item 2 with bit 3, else item 0.
inline constexpr Field kWinchesTogether = bitField("winchesTogether", "chbFuncAllWork", 52, 0);
// Bit 1 has a control of its own. Bits 2 and 3 below have none; the page shows them only as GTok's
// item, through currentInfoItem and setCurrentInfoItem.
inline constexpr Field kCurrentModules = bitField("currentModules", "TokModul", 52, 1);
inline constexpr Field kCurrentByChannels = bitField("currentByChannels", nullptr, 52, 2);
inline constexpr Field kCurrentByCrane = bitField("currentByCrane", nullptr, 52, 3);
inline constexpr Field kHoldMaxLoad = bitField("holdMaxLoad", "chbFuncIndFix", 52, 4);
inline constexpr Field kNoLoadSignalAtPowerOn = bitField("noLoadSignalAtPowerOn", "BipPower", 52, 5);
inline constexpr Field kInputBlock = bitField("inputBlock", "BVS", 52, 7); // hidden control
// Byte 53 (bit 4 belongs to no control)
inline constexpr Field kExtraIndicators = bitField("extraIndicators", "DopIndic", 53, 0);
// This field and the next are single bits of byte 53 written as Field literals so they carry
// Shown::Index. Their fifth member (1 here, 2 below) fills bits 1 and 2, which the bitField calls
// around them (0, 3, 5, 6, 7) leave free.
inline constexpr Field kIndicationByChannels = Field{"indicationByChannels", "GInd", 53, T::Bit, 1, 0, {}, Shown::Index};
inline constexpr Field kInputBlockOutside = Field{"inputBlockOutside", "GBVS", 53, T::Bit, 2, 0, {}, Shown::Index};
inline constexpr Field kSingleWinchSpreader = bitField("singleWinchSpreader", "chbSpreder", 53, 3);
inline constexpr Field kGantryWithConsoles = bitField("gantryWithConsoles", "chbFunSwitch", 53, 5);
inline constexpr Field kSlackRelayInverted = bitField("slackRelayInverted", "chbUnload_Inv", 53, 6);
inline constexpr Field kSpeedRelayInverted = bitField("speedRelayInverted", "chbLowSpeed_Inv", 53, 7);

// A whole byte per channel, bytes 54..57, read and set as a flag rather than a bit.
inline constexpr std::array<Field, 4> kChannelInUse{
    flagField("channelInUse1", "chbChannel1", 54),
    flagField("channelInUse2", "chbChannel2", 55),
    flagField("channelInUse3", "chbChannel3", 56),
    flagField("channelInUse4", "chbChannel4", 57),
};
// F32s at 58, 62, 66 and 70, so they end at byte 73.
inline constexpr std::array<Field, 4> kDeviceWeight{
    numberField("deviceWeight1", "Edit1", 58, T::F32, kWeight, Shown::Tonnes2),
    numberField("deviceWeight2", "Edit2", 62, T::F32, kWeight, Shown::Tonnes2),
    numberField("deviceWeight3", "Edit3", 66, T::F32, kWeight, Shown::Tonnes2),
    numberField("deviceWeight4", "Edit4", 70, T::F32, kWeight, Shown::Tonnes2),
};
// An S8 at byte 74 with range -1 to 1. The four hidden percent F32s after it run from 75 to 90,
// the last byte this table covers.
inline constexpr Field kNetOrGross = numberField("netOrGross", "cbBrutto", 74, T::S8, {-1, 1}, Shown::Index);
// Weight of the load-handling device in percent of the crane capacity (the apply check).
inline constexpr std::array<Field, 4> kDeviceWeightPercent{
    numberField("deviceWeightPercent1", nullptr, 75, T::F32, {}, Shown::Hidden),
    numberField("deviceWeightPercent2", nullptr, 79, T::F32, {}, Shown::Hidden),
    numberField("deviceWeightPercent3", nullptr, 83, T::F32, {}, Shown::Hidden),
    numberField("deviceWeightPercent4", nullptr, 87, T::F32, {}, Shown::Hidden),
};

} // namespace mode

// The crane, two-winch and jib layouts are function statics built on first use, so the returned
// reference outlives any view.
const BlockLayout& modeLayout(ModeLayout kind);

// What the rules, calibration and load setting read and change in a mode block.
// Channel and winch numbers count from 1.
class ModeBlockView : public BlockView {
public:
    // Keeps only a pointer, so the layout must outlive the view; the bytes themselves are held by
    // reference through BlockView.
    ModeBlockView(QByteArray& bytes, const BlockLayout& layout) : BlockView(bytes), layout_(&layout) {}
    // Picks the layout from the profile's mode layout kind.
    ModeBlockView(QByteArray& bytes, const Profile& profile)
        : ModeBlockView(bytes, modeLayout(profile.layouts.mode)) {}

    const BlockLayout& layout() const { return *layout_; }
    // Every named accessor below goes through this lookup in the view's own layout.
    const Field& field(std::string_view name) const { return layout_->field(name); }

    // The S8 at byte 0 is widened to int. setEquipment hands the index unchanged to setInteger
    // together with the field.
    int equipment() const { return int(integer(field("equipment"))); }
    SetResult setEquipment(int index) { return setInteger(field("equipment"), index); }
    // The stored F32 is read as a double and narrowed to float; the setter takes a double.
    float craneCapacity() const { return float(real(field("craneCapacity"))); }
    SetResult setCraneCapacity(double t) { return setReal(field("craneCapacity"), t); }
    float channelCapacity(int channel) const;
    SetResult setChannelCapacity(int channel, double t);
    float winchCapacity(int winch) const;
    SetResult setWinchCapacity(int winch, double t);
    bool channelInUse(int channel) const;
    SetResult setChannelInUse(int channel, bool on);
    bool winchPaired(int winch) const;
    SetResult setWinchPaired(int winch, bool on);
    // Bit 7 of byte 51, the flag that has no control on the page.
    bool configured() const { return isSet(field("configured")); }
    SetResult setConfigured(bool on) { return setFlag(field("configured"), on); }
    float deviceWeight(int winch) const;
    SetResult setDeviceWeight(int winch, double t);
    // GTok's item: 1 for "каналам" (bit 2), 2 for "крану" (bit 3), 0 for "лебёдкам".
    int currentInfoItem() const;
    SetResult setCurrentInfoItem(int item);

private:
    // Never null: both constructors set it from a reference.
    const BlockLayout* layout_;
};

} // namespace luva
