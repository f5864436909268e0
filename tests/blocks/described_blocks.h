#pragma once
// Every field of the device's blocks and records as the device's block descriptions give
// them, written out by hand per block kind and per build: byte, type and width, bit, and
// the control that shows the field. Nothing here is taken from the field tables in
// src/blocks; the pinned-layout tests hold those tables against these.
#include <string>
#include <utility>
#include <vector>

#include "blocks/field.h"
#include "profile/profile.h"

namespace luva::test::described {

using T = FieldType;

struct Pin {
    std::string name;    // the object name of the control that shows the field, or what
                         // the field holds where no control shows it
    bool shown;          // a control shows the field
    int offset;
    FieldType type;
    int bit = -1;        // Bit: its number; Bits, OneBitOf: the first
    int size = 0;        // Text, Bytes: bytes; Bits, OneBitOf: bits
    bool stored = true;  // false: shown after a read, never written by the build
};

inline Pin shown(std::string control, int offset, FieldType type)
{
    return {std::move(control), true, offset, type};
}
inline Pin unshown(std::string what, int offset, FieldType type)
{
    return {std::move(what), false, offset, type};
}
inline Pin bit(std::string control, int offset, int bit)
{
    return {std::move(control), true, offset, T::Bit, bit};
}
inline Pin unshownBit(std::string what, int offset, int bit)
{
    return {std::move(what), false, offset, T::Bit, bit};
}
// `count` bits from `first` of which exactly one is set: the item of a speed list.
inline Pin oneBitOf(std::string control, int offset, int first, int count)
{
    return {std::move(control), true, offset, T::OneBitOf, first, count};
}
// Bits no control shows that an apply stores (as 0 or as 1).
inline Pin unshownBits(std::string what, int offset, int first, int count)
{
    return {std::move(what), false, offset, T::Bits, first, count};
}
inline Pin text(std::string control, int offset, int size)
{
    return {std::move(control), true, offset, T::Text, -1, size};
}
inline Pin unshownText(std::string what, int offset, int size)
{
    return {std::move(what), false, offset, T::Text, -1, size};
}
inline Pin days(std::string control, int offset)
{
    return {std::move(control), true, offset, T::DayCount};
}
inline Pin notStored(Pin p)
{
    p.stored = false;
    return p;
}

inline std::string numbered(const char* stem, int n) { return stem + std::to_string(n); }

// ---------------------------------------------------------------------------------------
// ModeBlock, devices blocks 1 to 4, bytes 0 to 90 (every build but the pipelayer's).

inline std::vector<Pin> modeBase()
{
    std::vector<Pin> p{
        shown("chbEquipment", 0, T::S8),
        shown("cbRelayCnt", 1, T::S8),
        shown("eSumGruz", 2, T::F32),
        shown("eGruz1", 6, T::F32),
        shown("eGruz2", 10, T::F32),
        shown("eGruz3", 14, T::F32),
        shown("eGruz4", 18, T::F32),
        shown("eGruzL1", 22, T::F32),
        shown("eGruzL2", 26, T::F32),
        shown("PrevStop", 30, T::S8),
        shown("Stop", 31, T::S8),
        shown("StopMax", 32, T::S8),
        shown("UpEnable", 33, T::S8),
        shown("LowSpeed1", 34, T::S8),
        shown("LowSpeed2", 35, T::S8),
        shown("LowSpeed3", 36, T::S8),
        shown("LowSpeed4", 37, T::S8),
        shown("StopUnload1", 38, T::S8),
        shown("StopUnload2", 39, T::S8),
        shown("StopUnload3", 40, T::S8),
        shown("StopUnload4", 41, T::S8),
        shown("Perekos", 42, T::S8),
        shown("Perekos2", 43, T::S8),
        shown("CycleStart", 44, T::S8),
        shown("CycleEnd", 45, T::S8),
        shown("NullDown", 46, T::S8),
        shown("NullUp", 47, T::S8),
        shown("PerIndFix", 48, T::S8),
        shown("DopPorog", 49, T::S8),
        shown("PsSound", 50, T::S8),
        // byte 51; bit 3 is not shown
        bit("chbFuncPerekos", 51, 0),
        bit("chbFuncPrevStop", 51, 1),
        bit("chbFuncAutoCor", 51, 2),
        bit("Sound", 51, 4),
        bit("cnbLeb1", 51, 5),
        bit("cnbLeb2", 51, 6),
        unshownBit("mode configured", 51, 7),
        // byte 52; bit 6 is not shown. The radio group GTok shows bits 2 and 3 together
        // (its item through the mode view), so neither bit names a control of its own.
        bit("chbFuncAllWork", 52, 0),
        bit("TokModul", 52, 1),
        unshownBit("GTok: by channels", 52, 2),
        unshownBit("GTok: by crane", 52, 3),
        bit("chbFuncIndFix", 52, 4),
        bit("BipPower", 52, 5),
        bit("BVS", 52, 7),
        // byte 53; bit 4 is not shown
        bit("DopIndic", 53, 0),
        bit("GInd", 53, 1),
        bit("GBVS", 53, 2),
        bit("chbSpreder", 53, 3),
        bit("chbFunSwitch", 53, 5),
        bit("chbUnload_Inv", 53, 6),
        bit("chbLowSpeed_Inv", 53, 7),
        // channel in use: a whole byte, 1 or 0
        shown("chbChannel1", 54, T::Flag),
        shown("chbChannel2", 55, T::Flag),
        shown("chbChannel3", 56, T::Flag),
        shown("chbChannel4", 57, T::Flag),
        shown("Edit1", 58, T::F32),
        shown("Edit2", 62, T::F32),
        shown("Edit3", 66, T::F32),
        shown("Edit4", 70, T::F32),
        shown("cbBrutto", 74, T::S8),
    };
    for (int w = 1; w <= 4; ++w)
        p.push_back(unshown(numbered("device weight in percent of the capacity, winch ", w),
                            75 + 4 * (w - 1), T::F32));
    return p;
}

// The jib cranes' tail of the ModeBlock: twelve reach zones from byte 91, then the limits.
struct JibTailDescription {
    int entrySize;        // 6 or 5
    FieldType load;       // U16 in 0.1 t, or U8 in percent
    int reachAt;          // within an entry
    int limitsAt;         // Q1's byte; 0: no limits
    bool hoistLimits;     // ePVM1, ePVM2 after QL2
};

inline std::vector<Pin> jibTail(const JibTailDescription& d)
{
    std::vector<Pin> p;
    for (int k = 1; k <= 12; ++k) {
        const int at = 91 + d.entrySize * (k - 1);
        p.push_back(unshown(numbered("reach sensor code, zone ", k), at, T::U16));
        p.push_back(unshown(numbered("permitted load, zone ", k), at + 2, d.load));
        p.push_back(unshown(numbered("reach, zone ", k), at + d.reachAt, T::U16));
    }
    if (d.limitsAt) {
        p.push_back(shown("Q1", d.limitsAt, T::F32));
        p.push_back(shown("Q2", d.limitsAt + 4, T::F32));
        p.push_back(shown("QL1", d.limitsAt + 8, T::F32));
        p.push_back(shown("QL2", d.limitsAt + 12, T::F32));
    }
    if (d.hoistLimits) {
        p.push_back(shown("ePVM1", d.limitsAt + 16, T::F32)); // stored times 100
        p.push_back(shown("ePVM2", d.limitsAt + 20, T::F32));
    }
    return p;
}

inline const JibTailDescription kTailSixByte{6, T::U16, 4, 163, true};      // luva-zudu-5
inline const JibTailDescription kTailFiveByteLimits{5, T::U8, 3, 151, false}; // luva-zudu-1b
inline const JibTailDescription kTailFiveByte{5, T::U8, 3, 0, false};       // luva-zudu-1a

// The pipelayer's ModeBlock, device block 1. Bytes 107-108, 237-256 and 261-527 are kept.
inline std::vector<Pin> pipelayerMode()
{
    std::vector<Pin> p{
        shown("chbEquipment", 0, T::S8),
        shown("cbRelayCnt", 1, T::S8),
        shown("eSumGruz", 2, T::F32),
    };
    // coefficient set t ("Кран", "Колонна") at 6 + 16t; the same four edits show either set
    for (int t = 0; t < 2; ++t) {
        p.push_back(shown("eCoefMode", 6 + 16 * t, T::F32));
        p.push_back(shown("eCoefOpBack", 10 + 16 * t, T::F32));
        p.push_back(shown("eCoefOpMiddle", 14 + 16 * t, T::F32));
        p.push_back(shown("eCoefOpUp", 18 + 16 * t, T::F32));
    }
    const char* thresholds[] = {"PrevStop", "Stop",       "StopMax",  "UpEnable",
                                "LowSpeed", "Perekos",    "StopUnload", "CycleStart",
                                "CycleEnd", "NullDown",   "NullUp"};
    for (int i = 0; i < 11; ++i)
        p.push_back(shown(thresholds[i], 38 + i, T::S8));
    p.insert(p.end(), {
        // byte 49: bit 0 the strain axle's direction (item of NaprTenzo)
        bit("NaprTenzo", 49, 0),
        bit("chbFuncPrevStop", 49, 1),
        bit("chbFuncAutoCor", 49, 2),
        unshownBit("set by every apply", 49, 3),
        bit("Sound", 49, 4),
        unshownBits("set by every apply", 49, 5, 3),
        // byte 50; bits 2, 3, 4, 6, 7 keep what was read
        unshownBit("cleared by every apply", 50, 0),
        bit("chbFuncAllWork", 50, 1),
        unshownBit("set by every apply", 50, 5),
        shown("eKGMa", 51, T::F32),
        shown("eKGMb", 55, T::F32),
        shown("eKGMc", 59, T::F32),
    });
    for (int row = 1; row <= 6; ++row)
        p.push_back(shown("sgDeltaL", 63 + 4 * (row - 1), T::F32));
    p.insert(p.end(), {
        shown("eDlinaStr", 87, T::F32),
        shown("eAxisOffset", 91, T::F32),
        shown("eAxisHight", 95, T::F32),
        shown("eLmin", 99, T::F32),
        shown("eLmax", 103, T::F32),
    });
    for (int k = 1; k <= 16; ++k) {
        p.push_back(shown("sgVylet", 109 + 8 * (k - 1), T::F32));     // reach, m
        p.push_back(shown("sgVylet", 109 + 8 * (k - 1) + 4, T::F32)); // permitted load, t
    }
    p.push_back(shown("eTenzo", 257, T::F32));
    return p;
}

// ---------------------------------------------------------------------------------------
// OptionsBlock, device block 5, by the groups of controls a build has. A field whose
// control a build lacks, or whose apply cannot be reached there, is not the build's.

struct OptionsGroups {
    bool inputsAndOutputs; // the input and output sheet can be reached
    bool mechanisms;       // the mechanism and winch control group (shown or hidden)
    bool serialOutputs;    // the RS-232 and ModBus RTU panels
    bool ports;            // the sheet "Настройки": RS-232/RS-485 and LIN ports
    bool byteOrder;        // the group "Разное"
};

inline std::vector<Pin> options(const OptionsGroups& g)
{
    std::vector<Pin> p;
    if (g.inputsAndOutputs) {
        for (int i = 1; i <= 16; ++i)
            p.push_back(shown(numbered("In", i), i - 1, T::S8));
        for (int o = 1; o <= 15; ++o)
            p.push_back(shown(numbered("out", o), 15 + o, T::U8)); // only bit k set: "Out k+1"
        p.push_back(bit("chbBVS", 35, 2));
    }
    if (g.mechanisms) {
        p.push_back(bit("CheckMehanizm", 35, 0));
        p.push_back(bit("chbCheckLebs", 35, 1));
        for (int m = 1; m <= 4; ++m) {
            p.push_back(bit(numbered("bMeh", m), 34, m - 1));
            p.push_back(bit(numbered("sCheckLeb", m), 34, m + 3));
            p.push_back(shown(numbered("vesMeh", m), 36 + 4 * (m - 1), T::F32));
            p.push_back(shown(numbered("gruzMeh", m), 52 + 4 * (m - 1), T::F32));
            p.push_back(text(numbered("NameMeh", m), 73 + 8 * (m - 1), 8));
            // bound to: box 1 the crane, boxes 2..5 winches 1..4
            for (int j = 1; j <= 5; ++j)
                p.push_back(bit("M" + std::to_string(m) + "Cfg" + std::to_string(j), 67 + m, j - 1));
            p.push_back(unshownBits("binding bits cleared by the apply", 67 + m, 5, 3));
        }
    }
    if (g.serialOutputs) {
        p.insert(p.end(), {
            bit("cbRS232", 33, 0),
            oneBitOf("BoundRate", 33, 1, 5),
            unshownBits("cleared by the apply", 33, 6, 2),
            bit("cbModBus", 35, 3),
            shown("seComInterval", 105, T::U8),
            shown("rgCOMProtokol", 106, T::S8),
            bit("cbModBusRTU", 107, 0),
            oneBitOf("BoundRate_RTU", 107, 1, 5),
            unshownBits("cleared by the apply", 107, 6, 2),
            shown("RTU_Addr", 108, T::U8),
        });
    }
    // Every build has the poll interval, the pre-stop time and the two filters on one of
    // its sheets. The pre-stop byte is described as signed; it is taken unsigned so that
    // the 1..255 its edit allows read back as stored.
    p.insert(p.end(), {
        shown("Interval_Oprosa", 31, T::U16),
        shown("sePredvarTime", 72, T::U8),
        shown("FirstFiltr", 109, T::U8),
        shown("SecondFiltr", 110, T::U8),
    });
    if (g.ports) {
        p.insert(p.end(), {
            shown("COMInterval", 111, T::U8),
            shown("COMProtokol", 112, T::U8),
            shown("COMAddr", 113, T::U8),
            bit("cbCOM", 114, 0),
            oneBitOf("COMBoundRate", 114, 1, 5),
            unshownBits("cleared by the apply", 114, 6, 2),
            shown("LINInterval", 115, T::U8),
            shown("LINProtokol", 116, T::U8),
            shown("LINAddr", 117, T::U8),
            bit("cbLIN", 118, 0),
            oneBitOf("LINBoundRate", 118, 1, 5),
            unshownBits("cleared by the apply", 118, 6, 2),
        });
    }
    if (g.byteOrder)
        p.push_back(bit("LSB", 35, 4));
    return p;
}

// ---------------------------------------------------------------------------------------
// NormTable, device block 0: per mode m and sensor s (from 0) the zero code at
// 16m + 2s and the full-scale code at 16m + 8 + 2s; bytes 72..74 set to 02 00 00 before
// each write. A build that shows fewer modes or sensors carries the others through.

inline std::vector<Pin> normTable(int modes, int sensors, FieldType code)
{
    std::vector<Pin> p;
    for (int m = 0; m < modes; ++m)
        for (int s = 0; s < sensors; ++s) {
            const std::string at = std::to_string(m + 1) + "." + std::to_string(s + 1);
            p.push_back(unshown("zero code " + at, 16 * m + 2 * s, code));
            p.push_back(unshown("full-scale code " + at, 16 * m + 8 + 2 * s, code));
        }
    p.push_back({"write mark", false, 72, T::Bytes, -1, 3});
    return p;
}

// ---------------------------------------------------------------------------------------
// IdentBlock, device block 6. Bytes 508..527 are always zero.

inline std::vector<Pin> identBlock(bool installerStored)
{
    std::vector<Pin> p{
        text("eRegType", 0, 32),
        text("eRegNum", 32, 16),
        shown("eRegYear", 48, T::S16),
        text("eRegProd", 50, 59),
        days("eRegSetup", 109),
        text("eRegSetupName", 113, 59),
        text("eMarka", 172, 32),
        text("eNumber", 204, 16),
        shown("eYear", 220, T::S16),
        text("eProd", 222, 59),
        text("eOwner", 281, 59),
        text("eGroup", 340, 2), // a slot of 3 bytes of which the page uses the first 2
        text("eEnter", 343, 20),
        days("eOTK_Setup", 363),
    };
    for (Pin installer : {text("eFIO_Naladchika", 367, 32), text("eMestoRaboty", 399, 32),
                          text("eNomer_Ydostovereniya", 431, 45), text("eSrokDeistviya", 476, 28)})
        p.push_back(installerStored ? installer : notStored(installer));
    p.push_back(shown("eSrok", 504, T::F32));
    return p;
}

// ---------------------------------------------------------------------------------------
// LastOpsBlock, device block 7, read only: four records of a Stamp5 and a 32-byte name.
// The edit of a record shows stamp and name together, so neither field names it.

inline std::vector<Pin> lastOps()
{
    std::vector<Pin> p;
    const char* ops[] = {"clock set", "identification changed", "program changed",
                         "calibration changed"};
    for (int r = 0; r < 4; ++r) {
        const int at = 5 + 37 * r;
        p.push_back(notStored(unshown(std::string(ops[r]) + ": stamp", at, T::Stamp5)));
        p.push_back(notStored(unshownText(std::string(ops[r]) + ": technician", at + 5, 32)));
    }
    return p;
}

// One 8-byte record of the on/off log (blocks 746 to 799), read only.
inline std::vector<Pin> onOffRecord()
{
    return {notStored(unshown("clock record", 0, T::ClockRecord)),
            notStored(unshown("event: 1 on, 2 off", 7, T::U8))};
}

// The 7-byte ClockRecord, one unsigned byte each.
struct ClockByte {
    const char* what;
    int offset;
};
inline const ClockByte kClockRecord[] = {
    {"second", 0}, {"minute", 1}, {"hour", 2}, {"day", 3},
    {"month", 4},  {"year - 2000", 5}, {"day of week, 1 = Sunday", 6},
};

// ---------------------------------------------------------------------------------------
// The live status records.

inline std::vector<Pin> statusRecord(bool craneLoads)
{
    std::vector<Pin> p{
        unshown("InputBits", 0, T::U8),
        unshown("BvsInputBits", 1, T::U8),
        unshown("OutputBits", 2, T::U8),
        unshown("SoundBits1", 3, T::U8),
        unshown("SoundBits2", 4, T::U8),
        unshown("ExtraBits", 5, T::U8),
        unshown("ErrorBits1", 6, T::U8),
        unshown("ErrorBits2", 7, T::U8),
        unshown("Mode", 8, T::U8),
    };
    for (int s = 1; s <= 4; ++s)
        p.push_back(unshown(numbered("Adc", s), 9 + 2 * (s - 1), T::U16));
    p.push_back(unshown("Indicator1", 17, T::U16));
    p.push_back(unshown("Indicator2", 19, T::U16));
    for (int m = 1; m <= 4; ++m)
        p.push_back(unshown(numbered("CurrentModule", m), 21 + 2 * (m - 1), T::S16));
    p.push_back(unshown("ErrorCode", 29, T::U8));
    for (int s = 1; s <= 4; ++s)
        p.push_back(unshown(numbered("Load", s), 30 + 2 * (s - 1), T::S16));
    if (craneLoads) {
        p.push_back(unshown("Capacity", 38, T::U16));
        p.push_back(unshown("CraneLoad", 40, T::U16));
        p.push_back(unshown("WinchLoad1", 42, T::U16));
        p.push_back(unshown("WinchLoad2", 44, T::U16));
    }
    p.push_back(unshown("StatusCrc", 63, T::U8));
    return p;
}

// The pipelayer's 32-byte record; byte 30 is not used.
inline std::vector<Pin> pipelayerStatusRecord()
{
    std::vector<Pin> p{
        unshown("inputs", 0, T::U8),
        unshown("relay outputs", 1, T::U8),
        unshown("sound signals", 2, T::U8),
        unshown("further states", 3, T::U8),
        unshown("errors, first byte", 4, T::U8),
        unshown("errors, second byte", 5, T::U8),
        unshown("mode index", 6, T::U8),
    };
    for (int s = 1; s <= 4; ++s)
        p.push_back(unshown(numbered("ADC code, sensor ", s), 7 + 2 * (s - 1), T::U16));
    p.insert(p.end(), {
        unshown("indicator 1", 15, T::U16),
        unshown("indicator 2", 17, T::U16),
        unshown("error code", 19, T::U8),
        unshown("crane capacity", 20, T::U16),
        unshown("load", 22, T::U16),
        unshown("reach", 24, T::U16),
        unshown("boom angle", 26, T::S16),
        unshown("crane angle", 28, T::S16),
        unshown("CRC", 31, T::U8),
    });
    return p;
}

// ---------------------------------------------------------------------------------------
// What each build's blocks are, as its descriptions tell the builds apart.

enum class ModeKind { Crane, JibSixByte, JibFiveByteLimits, JibFiveByte, Pipelayer };
enum class StatusKind { Common, CraneLoads, Pipelayer };

struct BuildDescription {
    Build build;
    ModeKind mode;
    int normModes, normSensors;
    FieldType normCode;
    OptionsGroups options;
    bool installerStored;
    bool onOffLog;
    StatusKind status;
};

//                    build          mode                          norm              options: io, mech, serial, ports, order   installer  on/off  status
inline const BuildDescription kBuilds[] = {
    {Build::Zudu4,  ModeKind::Crane,             4, 4, T::S16, {true, true, true, true, true},     true,  true,  StatusKind::Common},
    {Build::Zudu2w, ModeKind::Crane,             2, 2, T::U16, {true, true, true, true, false},    true,  true,  StatusKind::Common},
    {Build::Zudu5,  ModeKind::JibSixByte,        4, 4, T::U16, {false, true, false, true, false},  false, true,  StatusKind::CraneLoads},
    {Build::Zudu1a, ModeKind::JibFiveByte,       4, 4, T::U16, {false, true, true, false, false},  false, false, StatusKind::Common},
    {Build::Zudu1b, ModeKind::JibFiveByteLimits, 4, 4, T::U16, {false, true, true, false, false},  false, false, StatusKind::Common},
    {Build::Norda,  ModeKind::Pipelayer,         4, 4, T::S16, {false, false, false, true, false}, true,  true,  StatusKind::Pipelayer},
};

inline std::vector<Pin> modeBlock(ModeKind kind)
{
    std::vector<Pin> p = kind == ModeKind::Pipelayer ? pipelayerMode() : modeBase();
    auto addTail = [&](const JibTailDescription& d) {
        const std::vector<Pin> tail = jibTail(d);
        p.insert(p.end(), tail.begin(), tail.end());
    };
    if (kind == ModeKind::JibSixByte)
        addTail(kTailSixByte);
    else if (kind == ModeKind::JibFiveByteLimits)
        addTail(kTailFiveByteLimits);
    else if (kind == ModeKind::JibFiveByte)
        addTail(kTailFiveByte);
    return p;
}

} // namespace luva::test::described
