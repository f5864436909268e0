#pragma once
// OptionsBlock: device block 5, the global settings with the input and output
// assignment. A build's layout holds the fields whose controls exist in it; one whose
// control or apply button a build lacks is not in its layout, so its bytes go back as
// read. What each of the two sheets shows and stores per build is its binding below:
// a group the build never shows is filled into its hidden controls but never stored.
#include <QHash>

#include <array>
#include <vector>

#include "blocks/blockview.h"
#include "profile/profile.h"

namespace luva {

namespace options {

using T = FieldType;
inline constexpr Range kTonnes{0, 9999.99};
inline constexpr Range kAddress{1, 254};
inline constexpr Range kInterval{1, 50}; // 100..5000 ms in units of 100 ms

// Function of inputs 1..16: item of the input list, -1 (0xFF) for none.
inline constexpr std::array<Field, 16> kInputs{
    numberField("input1", "In1", 0, T::S8, {-1, 127}, Shown::Index),
    numberField("input2", "In2", 1, T::S8, {-1, 127}, Shown::Index),
    numberField("input3", "In3", 2, T::S8, {-1, 127}, Shown::Index),
    numberField("input4", "In4", 3, T::S8, {-1, 127}, Shown::Index),
    numberField("input5", "In5", 4, T::S8, {-1, 127}, Shown::Index),
    numberField("input6", "In6", 5, T::S8, {-1, 127}, Shown::Index),
    numberField("input7", "In7", 6, T::S8, {-1, 127}, Shown::Index),
    numberField("input8", "In8", 7, T::S8, {-1, 127}, Shown::Index),
    numberField("input9", "In9", 8, T::S8, {-1, 127}, Shown::Index),
    numberField("input10", "In10", 9, T::S8, {-1, 127}, Shown::Index),
    numberField("input11", "In11", 10, T::S8, {-1, 127}, Shown::Index),
    numberField("input12", "In12", 11, T::S8, {-1, 127}, Shown::Index),
    numberField("input13", "In13", 12, T::S8, {-1, 127}, Shown::Index),
    numberField("input14", "In14", 13, T::S8, {-1, 127}, Shown::Index),
    numberField("input15", "In15", 14, T::S8, {-1, 127}, Shown::Index),
    numberField("input16", "In16", 15, T::S8, {-1, 127}, Shown::Index),
};
// Relay output of output functions 1..15: only bit k set for "Out k+1", 0 for none.
inline constexpr std::array<Field, 15> kOutputs{
    numberField("output1", "out1", 16, T::U8, {}, Shown::OutputMask),
    numberField("output2", "out2", 17, T::U8, {}, Shown::OutputMask),
    numberField("output3", "out3", 18, T::U8, {}, Shown::OutputMask),
    numberField("output4", "out4", 19, T::U8, {}, Shown::OutputMask),
    numberField("output5", "out5", 20, T::U8, {}, Shown::OutputMask),
    numberField("output6", "out6", 21, T::U8, {}, Shown::OutputMask),
    numberField("output7", "out7", 22, T::U8, {}, Shown::OutputMask),
    numberField("output8", "out8", 23, T::U8, {}, Shown::OutputMask),
    numberField("output9", "out9", 24, T::U8, {}, Shown::OutputMask),
    numberField("output10", "out10", 25, T::U8, {}, Shown::OutputMask),
    numberField("output11", "out11", 26, T::U8, {}, Shown::OutputMask),
    numberField("output12", "out12", 27, T::U8, {}, Shown::OutputMask),
    numberField("output13", "out13", 28, T::U8, {}, Shown::OutputMask),
    numberField("output14", "out14", 29, T::U8, {}, Shown::OutputMask),
    numberField("output15", "out15", 30, T::U8, {}, Shown::OutputMask),
};
// Bytes 31-32; the edit's range reaches 1000000, the field holds 16 bits.
inline constexpr Field kPollInterval = numberField("pollInterval", "Interval_Oprosa", 31, T::U16, {5, 65535});

// Byte 33: RS-232 output on and its speed ("9600", "19200", "38400", "115200", "4800").
inline constexpr Field kRs232On = bitField("rs232On", "cbRS232", 33, 0);
inline constexpr Field kRs232Speed = choiceBits("rs232Speed", "BoundRate", 33, 1, 5);
inline constexpr Field kRs232Spare = spareBits("rs232Spare", 33, 6, 2);

inline constexpr std::array<Field, 4> kMechanismOn{
    bitField("mechanism1On", "bMeh1", 34, 0),
    bitField("mechanism2On", "bMeh2", 34, 1),
    bitField("mechanism3On", "bMeh3", 34, 2),
    bitField("mechanism4On", "bMeh4", 34, 3),
};
inline constexpr std::array<Field, 4> kWinchControl{
    bitField("winch1Control", "sCheckLeb1", 34, 4),
    bitField("winch2Control", "sCheckLeb2", 34, 5),
    bitField("winch3Control", "sCheckLeb3", 34, 6),
    bitField("winch4Control", "sCheckLeb4", 34, 7),
};
// Byte 35 (bits 5..7 belong to no control)
inline constexpr Field kMechanismControl = bitField("mechanismControl", "CheckMehanizm", 35, 0);
inline constexpr Field kWinchControlOn = bitField("winchControlOn", "chbCheckLebs", 35, 1);
inline constexpr Field kExternalInputBlock = bitField("externalInputBlock", "chbBVS", 35, 2);
inline constexpr Field kModbusOnLin = bitField("modbusOnLin", "cbModBus", 35, 3);
inline constexpr Field kSwappedBytes = bitField("swappedBytes", "LSB", 35, 4);

inline constexpr std::array<Field, 4> kMechanismWeight{
    numberField("mechanismWeight1", "vesMeh1", 36, T::F32, kTonnes),
    numberField("mechanismWeight2", "vesMeh2", 40, T::F32, kTonnes),
    numberField("mechanismWeight3", "vesMeh3", 44, T::F32, kTonnes),
    numberField("mechanismWeight4", "vesMeh4", 48, T::F32, kTonnes),
};
inline constexpr std::array<Field, 4> kMechanismCapacity{
    numberField("mechanismCapacity1", "gruzMeh1", 52, T::F32, kTonnes),
    numberField("mechanismCapacity2", "gruzMeh2", 56, T::F32, kTonnes),
    numberField("mechanismCapacity3", "gruzMeh3", 60, T::F32, kTonnes),
    numberField("mechanismCapacity4", "gruzMeh4", 64, T::F32, kTonnes),
};
// Bytes 68..71: what mechanism N is bound to, bit 0 the crane, bits 1..4 winches 1..4.
inline constexpr std::array<Field, 20> kMechanismBinding{
    bitField("mechanism1Binding1", "M1Cfg1", 68, 0),
    bitField("mechanism1Binding2", "M1Cfg2", 68, 1),
    bitField("mechanism1Binding3", "M1Cfg3", 68, 2),
    bitField("mechanism1Binding4", "M1Cfg4", 68, 3),
    bitField("mechanism1Binding5", "M1Cfg5", 68, 4),
    bitField("mechanism2Binding1", "M2Cfg1", 69, 0),
    bitField("mechanism2Binding2", "M2Cfg2", 69, 1),
    bitField("mechanism2Binding3", "M2Cfg3", 69, 2),
    bitField("mechanism2Binding4", "M2Cfg4", 69, 3),
    bitField("mechanism2Binding5", "M2Cfg5", 69, 4),
    bitField("mechanism3Binding1", "M3Cfg1", 70, 0),
    bitField("mechanism3Binding2", "M3Cfg2", 70, 1),
    bitField("mechanism3Binding3", "M3Cfg3", 70, 2),
    bitField("mechanism3Binding4", "M3Cfg4", 70, 3),
    bitField("mechanism3Binding5", "M3Cfg5", 70, 4),
    bitField("mechanism4Binding1", "M4Cfg1", 71, 0),
    bitField("mechanism4Binding2", "M4Cfg2", 71, 1),
    bitField("mechanism4Binding3", "M4Cfg3", 71, 2),
    bitField("mechanism4Binding4", "M4Cfg4", 71, 3),
    bitField("mechanism4Binding5", "M4Cfg5", 71, 4),
};
inline constexpr std::array<Field, 4> kMechanismBindingSpare{
    spareBits("mechanism1BindingSpare", 68, 5, 3),
    spareBits("mechanism2BindingSpare", 69, 5, 3),
    spareBits("mechanism3BindingSpare", 70, 5, 3),
    spareBits("mechanism4BindingSpare", 71, 5, 3),
};
// Byte 72, taken as unsigned so that 1..255 reads back as stored.
inline constexpr Field kPreStopTime = numberField("preStopTime", "sePredvarTime", 72, T::U8, {1, 255});
inline constexpr std::array<Field, 4> kMechanismName{
    textField("mechanismName1", "NameMeh1", 73, 8),
    textField("mechanismName2", "NameMeh2", 81, 8),
    textField("mechanismName3", "NameMeh3", 89, 8),
    textField("mechanismName4", "NameMeh4", 97, 8),
};
inline constexpr Field kRs232Interval = numberField("rs232Interval", "seComInterval", 105, T::U8, kInterval, Shown::Hundreds);
inline constexpr Field kRs232Protocol = numberField("rs232Protocol", "rgCOMProtokol", 106, T::S8, {0, 1}, Shown::Index);
// Byte 107: ModBus RTU on and its speed ("4800", "9600", "19200", "38400", "115200").
inline constexpr Field kModbusRtuOn = bitField("modbusRtuOn", "cbModBusRTU", 107, 0);
inline constexpr Field kModbusRtuSpeed = choiceBits("modbusRtuSpeed", "BoundRate_RTU", 107, 1, 5);
inline constexpr Field kModbusRtuSpare = spareBits("modbusRtuSpare", 107, 6, 2);
inline constexpr Field kModbusRtuAddress = numberField("modbusRtuAddress", "RTU_Addr", 108, T::U8, kAddress);
inline constexpr Field kPrimaryFilter = numberField("primaryFilter", "FirstFiltr", 109, T::U8, {1, 32});
inline constexpr Field kSecondaryFilter = numberField("secondaryFilter", "SecondFiltr", 110, T::U8, {1, 128});
// luva-zudu-2w, the jib and the pipelayer builds accept filters of 1..255.
inline constexpr Field kPrimaryFilterWide = withRange(kPrimaryFilter, {1, 255});
inline constexpr Field kSecondaryFilterWide = withRange(kSecondaryFilter, {1, 255});
// RS-232/RS-485 port (111..114) and LIN port (115..118); speeds "4800".."115200".
inline constexpr Field kComInterval = numberField("comInterval", "COMInterval", 111, T::U8, kInterval, Shown::Hundreds);
inline constexpr Field kComProtocol = numberField("comProtocol", "COMProtokol", 112, T::U8, {0, 2}, Shown::Index);
inline constexpr Field kComAddress = numberField("comAddress", "COMAddr", 113, T::U8, kAddress);
inline constexpr Field kComOn = bitField("comOn", "cbCOM", 114, 0);
inline constexpr Field kComSpeed = choiceBits("comSpeed", "COMBoundRate", 114, 1, 5);
inline constexpr Field kComSpare = spareBits("comSpare", 114, 6, 2);
inline constexpr Field kLinInterval = numberField("linInterval", "LINInterval", 115, T::U8, kInterval, Shown::Hundreds);
inline constexpr Field kLinProtocol = numberField("linProtocol", "LINProtokol", 116, T::U8, {0, 2}, Shown::Index);
inline constexpr Field kLinAddress = numberField("linAddress", "LINAddr", 117, T::U8, kAddress);
inline constexpr Field kLinOn = bitField("linOn", "cbLIN", 118, 0);
inline constexpr Field kLinSpeed = choiceBits("linSpeed", "LINBoundRate", 118, 1, 5);
inline constexpr Field kLinSpare = spareBits("linSpare", 118, 6, 2);

} // namespace options

const BlockLayout& optionsLayout(OptionsLayout kind);

// The two sheets that edit the block: "Глобальные настройки" (sTabSheet3) and
// "Настройки" (sTabSheet2 beside the calibration table).
enum class OptionsSheet { Global, Settings };

// What one sheet of one build fills from the block after a read and stores back on its
// apply, from the groups its profile names. The fields are the build layout's own. A stored field without a control is a
// set of spare bits the apply clears.
struct OptionsSheetBinding {
    std::vector<const Field*> shown;
    std::vector<const Field*> stored;
    const Field* alwaysCleared = nullptr; // a bit the apply stores as 0 whatever is shown
    bool trimsNames = false;              // blanks at both ends of a name are dropped
};
OptionsSheetBinding optionsSheetBinding(const Profile& profile, OptionsSheet sheet);

// The values of a sheet's controls by control name, in the block's units: speeds and
// protocols as item index (-1: none), intervals in units of 100 ms, floats as double.
// A control missing from the values leaves its field as it is.
using OptionsValues = QHash<QString, FieldValue>;
OptionsValues decodeOptions(const QByteArray& block, const Profile& profile, OptionsSheet sheet);
// The sheet's apply, all or nothing: the first value that does not fit is refused with
// its field named, and the block stays as it was.
SetResult packOptions(QByteArray& block, const Profile& profile, OptionsSheet sheet,
                      const OptionsValues& values);
// The same sets inside an edit of the store's entry.
void packOptions(BlockView& view, BlockEdit& edit, const Profile& profile, OptionsSheet sheet,
                 const OptionsValues& values);

class OptionsBlockView : public BlockView {
public:
    OptionsBlockView(QByteArray& bytes, const BlockLayout& layout) : BlockView(bytes), layout_(&layout) {}
    OptionsBlockView(QByteArray& bytes, const Profile& profile)
        : OptionsBlockView(bytes, optionsLayout(profile.layouts.options)) {}

    const BlockLayout& layout() const { return *layout_; }
    const Field& field(std::string_view name) const { return layout_->field(name); }

    int pollIntervalMs() const { return int(integer(field("pollInterval"))); }
    int preStopSeconds() const { return int(integer(field("preStopTime"))); }
    // Input 1..16: the item of the input list, -1 for none.
    int inputFunction(int input) const;
    QString mechanismName(int mechanism) const;

private:
    const BlockLayout* layout_;
};

} // namespace luva
