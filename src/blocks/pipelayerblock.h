#pragma once
// The pipelayer's ModeBlock: device block 1 only, in a layout of its own. Crane
// capacity, two sets of four coefficients (crane and column work), percent thresholds
// and function bits, the three load-moment coefficients, the reach corrections for
// the boom angles 0..15 degrees, the boom geometry, 16 (reach, load) points of the
// load chart and the sensitivity of the strain axle. Bytes 107-108, 237-256 and 261-527
// belong to no field and pass through as read.
#include <array>

#include "blocks/blockview.h"

namespace luva {

namespace pipelayer {

using T = FieldType;
inline constexpr Range kAnyFloat{-3.4028234663852886e38, 3.4028234663852886e38};
inline constexpr Range kNotNegative{0, 3.4028234663852886e38};
inline constexpr Range kPercent125{0, 125};
inline constexpr Range kPlusMinus100{-100, 100};
inline constexpr Range kCycle{0, 70};
// eTenzo, a decimal spin with six decimals.
inline constexpr Range kSensitivityRange{0, 999999};

inline constexpr Field kEquipment = numberField("equipment", "chbEquipment", 0, T::S8, {-1, 8}, Shown::Index);
inline constexpr Field kRelayControl = numberField("relayControl", "cbRelayCnt", 1, T::S8, {-1, 1}, Shown::Index);
inline constexpr Field kCraneCapacity = numberField("craneCapacity", "eSumGruz", 2, T::F32, kNotNegative);

// Coefficient set t (0 "Кран", 1 "Колонна") at 6 + 16t: four floats in this order.
inline constexpr int kCoefficientSets = 2;
inline constexpr int kSetCoefficients = 4;
inline constexpr std::array<std::array<Field, kSetCoefficients>, kCoefficientSets> kCoefficients{{
    {numberField("craneModeCoefficient", "eCoefMode", 6, T::F32, kAnyFloat),
     numberField("craneCounterweightBackCoefficient", "eCoefOpBack", 10, T::F32, kAnyFloat),
     numberField("craneCounterweightMiddleCoefficient", "eCoefOpMiddle", 14, T::F32, kAnyFloat),
     numberField("craneCounterweightUpCoefficient", "eCoefOpUp", 18, T::F32, kAnyFloat)},
    {numberField("columnModeCoefficient", "eCoefMode", 22, T::F32, kAnyFloat),
     numberField("columnCounterweightBackCoefficient", "eCoefOpBack", 26, T::F32, kAnyFloat),
     numberField("columnCounterweightMiddleCoefficient", "eCoefOpMiddle", 30, T::F32, kAnyFloat),
     numberField("columnCounterweightUpCoefficient", "eCoefOpUp", 34, T::F32, kAnyFloat)},
}};

// Bytes 38..48, signed percent, in the order of their bytes.
inline constexpr int kThresholdCount = 11;
inline constexpr std::array<Field, kThresholdCount> kThresholds{
    numberField("preStopCrane", "PrevStop", 38, T::S8, kPercent125, Shown::Percent),
    numberField("preStopBoom", "Stop", 39, T::S8, kPercent125, Shown::Percent),
    numberField("secondStopLoad", "StopMax", 40, T::S8, kPercent125, Shown::Percent),
    numberField("secondStopBoom", "UpEnable", 41, T::S8, kPercent125, Shown::Percent),
    numberField("banByMeanLoad", "LowSpeed", 42, T::S8, kPercent125, Shown::Percent),
    numberField("banByMaxLoad", "Perekos", 43, T::S8, kPercent125, Shown::Percent),
    numberField("banBySlack", "StopUnload", 44, T::S8, kPlusMinus100, Shown::Percent),
    numberField("cycleStart", "CycleStart", 45, T::S8, kCycle, Shown::Percent),
    numberField("cycleEnd", "CycleEnd", 46, T::S8, kCycle, Shown::Percent),
    numberField("zeroDriftDown", "NullDown", 47, T::S8, kPlusMinus100, Shown::Percent),
    numberField("zeroDriftUp", "NullUp", 48, T::S8, kPlusMinus100, Shown::Percent),
};

// Byte 49. Bit 0: the strain axle works downwards (NaprTenzo item 1 "Вниз").
inline constexpr Field kStrainAxleDown = Field{"strainAxleDown", "NaprTenzo", 49, T::Bit, 0, 0, {}, Shown::Index};
inline constexpr Field kPreStopOn = bitField("preStopOn", "chbFuncPrevStop", 49, 1);
inline constexpr Field kAutoCorrection = bitField("autoCorrection", "chbFuncAutoCor", 49, 2);
inline constexpr Field kSlackSound = bitField("slackSound", "Sound", 49, 4);
// Set to 1 by every apply: byte 49 bits 3 and 5..7, byte 50 bit 5; byte 50 bit 0 is
// cleared by it.
inline constexpr Field kAppliedMark3 = bitField("appliedMark3", nullptr, 49, 3);
inline constexpr Field kAppliedMarks5to7 = spareBits("appliedMarks5to7", 49, 5, 3);
// Byte 50; bits 2, 3, 4, 6 and 7 belong to no field.
inline constexpr Field kAppliedClear = bitField("appliedClear", nullptr, 50, 0);
inline constexpr Field kWinchesTogether = bitField("winchesTogether", "chbFuncAllWork", 50, 1);
inline constexpr Field kAppliedMark50 = bitField("appliedMark50", nullptr, 50, 5);

// The load-moment curve: load(R) = a / R + b + c R.
inline constexpr Field kMomentA = numberField("momentA", "eKGMa", 51, T::F32, kAnyFloat);
inline constexpr Field kMomentB = numberField("momentB", "eKGMb", 55, T::F32, kAnyFloat);
inline constexpr Field kMomentC = numberField("momentC", "eKGMc", 59, T::F32, kAnyFloat);

// Reach correction dL, m, for the boom angles 0, 3, .., 15 degrees (sgDeltaL rows 1..6).
inline constexpr int kCorrections = 6;
inline constexpr std::array<Field, kCorrections> kReachCorrections{
    numberField("reachCorrection0", "sgDeltaL", 63, T::F32, kAnyFloat),
    numberField("reachCorrection3", "sgDeltaL", 67, T::F32, kAnyFloat),
    numberField("reachCorrection6", "sgDeltaL", 71, T::F32, kAnyFloat),
    numberField("reachCorrection9", "sgDeltaL", 75, T::F32, kAnyFloat),
    numberField("reachCorrection12", "sgDeltaL", 79, T::F32, kAnyFloat),
    numberField("reachCorrection15", "sgDeltaL", 83, T::F32, kAnyFloat),
};

inline constexpr Field kBoomLength = numberField("boomLength", "eDlinaStr", 87, T::F32, kNotNegative);
inline constexpr Field kAxisOffset = numberField("axisOffset", "eAxisOffset", 91, T::F32, kAnyFloat);
inline constexpr Field kAxisHeight = numberField("axisHeight", "eAxisHight", 95, T::F32, kAnyFloat);
inline constexpr Field kLMin = numberField("lMin", "eLmin", 99, T::F32, kAnyFloat);
inline constexpr Field kLMax = numberField("lMax", "eLmax", 103, T::F32, kAnyFloat);

// Load-chart point k (1..16) at 109 + 8(k-1): reach, m, then permitted load, t.
inline constexpr int kChartPoints = 16;
inline constexpr std::array<Field, kChartPoints> kPointReach{
    numberField("pointReach1", "sgVylet", 109, T::F32, kNotNegative),
    numberField("pointReach2", "sgVylet", 117, T::F32, kNotNegative),
    numberField("pointReach3", "sgVylet", 125, T::F32, kNotNegative),
    numberField("pointReach4", "sgVylet", 133, T::F32, kNotNegative),
    numberField("pointReach5", "sgVylet", 141, T::F32, kNotNegative),
    numberField("pointReach6", "sgVylet", 149, T::F32, kNotNegative),
    numberField("pointReach7", "sgVylet", 157, T::F32, kNotNegative),
    numberField("pointReach8", "sgVylet", 165, T::F32, kNotNegative),
    numberField("pointReach9", "sgVylet", 173, T::F32, kNotNegative),
    numberField("pointReach10", "sgVylet", 181, T::F32, kNotNegative),
    numberField("pointReach11", "sgVylet", 189, T::F32, kNotNegative),
    numberField("pointReach12", "sgVylet", 197, T::F32, kNotNegative),
    numberField("pointReach13", "sgVylet", 205, T::F32, kNotNegative),
    numberField("pointReach14", "sgVylet", 213, T::F32, kNotNegative),
    numberField("pointReach15", "sgVylet", 221, T::F32, kNotNegative),
    numberField("pointReach16", "sgVylet", 229, T::F32, kNotNegative),
};
inline constexpr std::array<Field, kChartPoints> kPointLoad{
    numberField("pointLoad1", "sgVylet", 113, T::F32, kNotNegative),
    numberField("pointLoad2", "sgVylet", 121, T::F32, kNotNegative),
    numberField("pointLoad3", "sgVylet", 129, T::F32, kNotNegative),
    numberField("pointLoad4", "sgVylet", 137, T::F32, kNotNegative),
    numberField("pointLoad5", "sgVylet", 145, T::F32, kNotNegative),
    numberField("pointLoad6", "sgVylet", 153, T::F32, kNotNegative),
    numberField("pointLoad7", "sgVylet", 161, T::F32, kNotNegative),
    numberField("pointLoad8", "sgVylet", 169, T::F32, kNotNegative),
    numberField("pointLoad9", "sgVylet", 177, T::F32, kNotNegative),
    numberField("pointLoad10", "sgVylet", 185, T::F32, kNotNegative),
    numberField("pointLoad11", "sgVylet", 193, T::F32, kNotNegative),
    numberField("pointLoad12", "sgVylet", 201, T::F32, kNotNegative),
    numberField("pointLoad13", "sgVylet", 209, T::F32, kNotNegative),
    numberField("pointLoad14", "sgVylet", 217, T::F32, kNotNegative),
    numberField("pointLoad15", "sgVylet", 225, T::F32, kNotNegative),
    numberField("pointLoad16", "sgVylet", 233, T::F32, kNotNegative),
};

inline constexpr Field kSensitivity = numberField("sensitivity", "eTenzo", 257, T::F32, kSensitivityRange);

} // namespace pipelayer

// Every field above, for the build's mode layout.
const BlockLayout& pipelayerModeLayout();

// The block's values as numbers: floats as stored (NaN and infinities included, as an
// erased device holds them), signed bytes, bits.
struct PipelayerMode {
    struct Point {
        float reach = 0; // m
        float load = 0;  // t
    };

    int equipment = 0;
    int relayControl = 0;
    float craneCapacity = 0;
    std::array<std::array<float, pipelayer::kSetCoefficients>, pipelayer::kCoefficientSets> coefficients{};
    std::array<int, pipelayer::kThresholdCount> thresholds{};
    bool strainAxleDown = false;
    bool preStopOn = false;
    bool autoCorrection = false;
    bool slackSound = false;
    bool winchesTogether = false;
    float momentA = 0, momentB = 0, momentC = 0;
    std::array<float, pipelayer::kCorrections> reachCorrections{};
    float boomLength = 0;
    float axisOffset = 0;
    float axisHeight = 0;
    float lMin = 0, lMax = 0;
    std::array<Point, pipelayer::kChartPoints> points{};
    float sensitivity = 0;
};

// Reading, over a const block (the store's cached bytes).
template <class Base> class PipelayerReading : public Base {
public:
    using Base::Base;

    float craneCapacity() const { return floatOf(pipelayer::kCraneCapacity); }
    // L: boom length, m.
    float boomLength() const { return floatOf(pipelayer::kBoomLength); }
    // r0: offset of the boom axis, m.
    float axisOffset() const { return floatOf(pipelayer::kAxisOffset); }
    float axisHeight() const { return floatOf(pipelayer::kAxisHeight); }
    float sensitivity() const { return floatOf(pipelayer::kSensitivity); }
    // set 0 "Кран", 1 "Колонна"; which 0..3 in the order of the set.
    float coefficient(int set, int which) const;
    // row 1..6: the correction for the boom angle 3 (row - 1) degrees.
    float reachCorrection(int row) const;
    // k 1..16
    PipelayerMode::Point point(int k) const;

    PipelayerMode decode() const;

private:
    float floatOf(const Field& f) const { return float(this->real(f)); }
};

using PipelayerBlockReader = PipelayerReading<BlockReader>;

// Reading and writing. Each set touches only its field's bytes and refuses a value
// that does not fit (a non-finite float included) with nothing stored.
class PipelayerBlockView : public PipelayerReading<BlockView> {
public:
    using PipelayerReading<BlockView>::PipelayerReading;

    SetResult setCraneCapacity(double t) { return setReal(pipelayer::kCraneCapacity, t); }
    SetResult setBoomLength(double m) { return setReal(pipelayer::kBoomLength, m); }
    SetResult setAxisOffset(double m) { return setReal(pipelayer::kAxisOffset, m); }
    SetResult setAxisHeight(double m) { return setReal(pipelayer::kAxisHeight, m); }
    SetResult setSensitivity(double value) { return setReal(pipelayer::kSensitivity, value); }

    // Every field of the values into the block: the first refusal, with the fields
    // before it already stored (run it on a BlockEdit for all or nothing).
    SetResult encode(const PipelayerMode& values);
    // The bits every apply forces: byte 49 bits 3, 5, 6, 7 and byte 50 bit 5 set,
    // byte 50 bit 0 cleared.
    void markApplied();
};

extern template class PipelayerReading<BlockReader>;
extern template class PipelayerReading<BlockView>;

} // namespace luva
