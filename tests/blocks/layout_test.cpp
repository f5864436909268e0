// Every build's field tables over the simulated limiter's blocks: viewing a block and
// setting each field back gives the same bytes, one set changes only its own bytes
// (or bit), and values that do not fit are refused with nothing stored.
#include <gtest/gtest.h>

#include <QByteArray>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "blocks/blockstore.h"
#include "blocks/blockview.h"
#include "devsim.h"
#include "blocks/layouts.h"
#include "qtprint.h"

namespace luva::test {
namespace {

// Checks the field tables that layoutFor gives for each build and block kind, using blocks read
// from a DeviceSimulator's memory. BuildLayouts pairs every build with every block kind through
// allCases. blocksOf picks the device blocks to read, ownedBits turns a field into a per-byte
// mask, and otherValue picks an accepted value unlike the one held. BuildRanges and BuildFields
// are table cases for single fields whose range or presence differs by build. BlockEdits checks
// that a batch holding one refused set leaves the block as it was.
struct LayoutCase {
    Build build;
    BlockKind kind;
};

// Names used in test names; the default branch covers LastOps and would also label any kind not
// listed.
std::string kindName(BlockKind kind)
{
    switch (kind) {
    case BlockKind::NormTable:
        return "NormTable";
    case BlockKind::Mode:
        return "ModeBlock";
    case BlockKind::Options:
        return "OptionsBlock";
    case BlockKind::Ident:
        return "IdentBlock";
    default:
        return "LastOpsBlock";
    }
}

// gtest parameter names may hold only letters, digits and underscores, so each hyphen in the
// profile id becomes an underscore: luva-zudu-5 with a mode block gives luva_zudu_5_ModeBlock.
std::string caseName(const LayoutCase& c)
{
    std::string id = profileFor(c.build).id.toStdString();
    for (char& ch : id)
        if (ch == '-')
            ch = '_';
    return id + "_" + kindName(c.kind);
}

// gtest calls this to print a failing parameter, so failure output uses the same name as the
// test's suffix.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << caseName(c); }

// One case per build in kAllBuilds for each of the five block kinds.
std::vector<LayoutCase> allCases()
{
    std::vector<LayoutCase> cases;
    for (Build b : kAllBuilds)
        for (BlockKind k : {BlockKind::NormTable, BlockKind::Mode, BlockKind::Options,
                            BlockKind::Ident, BlockKind::LastOps})
            cases.push_back({b, k});
    return cases;
}

// The device blocks of this kind in the build.
std::vector<int> blocksOf(const LayoutCase& c)
{
    // NormTable is device block 0, Options 5, Ident 6 and LastOps 7; mode blocks run from 1 to the
    // profile's modeBlocks, so modeBlocks 4 gives {1, 2, 3, 4}.
    switch (c.kind) {
    case BlockKind::NormTable:
        return {0};
    case BlockKind::Mode: {
        std::vector<int> modes;
        for (int m = 1; m <= profileFor(c.build).modeBlocks; ++m)
            modes.push_back(m);
        return modes;
    }
    case BlockKind::Options:
        return {5};
    case BlockKind::Ident:
        return {6};
    default:
        return {7};
    }
}

// Which bits of the block a field owns.
std::vector<std::uint8_t> ownedBits(const Field& f, int size)
{
    // One mask byte per block byte; a field running past size would index outside it, which
    // NoTwoFieldsShareABit asserts against before building a mask.
    std::vector<std::uint8_t> mask(std::size_t(size), 0);
    switch (f.type) {
    case FieldType::Bit:
        // A single-bit field owns one bit: bit 5 gives 0x20.
        mask[std::size_t(f.offset)] = std::uint8_t(1u << f.bit);
        break;
    case FieldType::Bits:
    case FieldType::OneBitOf:
        // Bits and OneBitOf both own f.size adjacent bits from f.bit upward: size 3 at bit 2 gives
        // ((1 << 3) - 1) << 2 = 0x1C.
        mask[std::size_t(f.offset)] = std::uint8_t(((1u << f.size) - 1u) << f.bit);
        break;
    default:
        // Every other type owns whole bytes, byteSize(f) of them from its offset.
        for (int i = 0; i < byteSize(f); ++i)
            mask[std::size_t(f.offset + i)] = 0xFF;
        break;
    }
    return mask;
}

// A valid value unlike the field's present one.
FieldValue otherValue(const BlockReader& r, const Field& f)
{
    // The field's accepted range; only the F32 and plain integer branches use it.
    const Range l = limits(f);
    switch (f.type) {
    case FieldType::Bit:
    case FieldType::Flag:
        // Bit and Flag fields are flipped, which always gives the other value.
        return !r.isSet(f);
    case FieldType::Bits:
        // Counts up and wraps within the field's 2^size values: a 3-bit field holding 7 becomes 0.
        return qint64((r.integer(f) + 1) % (1 << f.size));
    case FieldType::OneBitOf:
        // Steps to the next of the f.size items and wraps: with 4 items, item 3 becomes item 0.
        return qint64((r.integer(f) + 1) % f.size);
    case FieldType::F32:
        // Compares in float because the block holds a 32-bit float, so a limit not exactly
        // representable is rounded the same way on both sides. Picks min unless the field already
        // holds it, then max.
        return r.real(f) != float(l.min) ? double(float(l.min)) : double(float(l.max));
    case FieldType::Text:
        // Two one-letter values, so one of them always differs from the current text.
        return r.text(f) != QStringLiteral("Ж") ? QStringLiteral("Ж") : QStringLiteral("Щ");
    case FieldType::DayCount:
        return r.date(f) != QDate(2001, 2, 3) ? QDate(2001, 2, 3) : QDate(2002, 3, 4);
    case FieldType::Stamp5:
    case FieldType::ClockRecord:
    case FieldType::Bytes: {
        QByteArray raw = r.raw(f);
        // Inverting every byte makes each byte differ whatever it held, and keeps the length.
        for (char& ch : raw)
            ch = char(~ch);
        return raw;
    }
    default:
        return r.integer(f) != qint64(l.min) ? qint64(l.min) : qint64(l.max);
    }
}

// gtest builds a new fixture for each test, so each test gets its own simulator and sees no other
// test's changes.
class BuildLayouts : public ::testing::TestWithParam<LayoutCase> {
protected:
    const BlockLayout& layout() const { return layoutFor(GetParam().kind, profileFor(GetParam().build)); }
    static sim::DeviceSimulator::Options contentOf(Build build)
    {
        sim::DeviceSimulator::Options options;
        // Pipelayer builds get pipelayer mode content, so their mode blocks hold data laid out for
        // that build's mode layout.
        if (profileFor(build).layouts.mode == ModeLayout::Pipelayer)
            options.modes = sim::ModeContent::Pipelayer;
        return options;
    }
    sim::DeviceSimulator device{contentOf(GetParam().build)}; // its memory only; nothing is started
};

TEST_P(BuildLayouts, SettingEveryFieldToItsOwnValueKeepsAllBytes)
{
    // For Mode every mode block is checked, each from the simulator's own bytes.
    for (int n : blocksOf(GetParam())) {
        const QByteArray original = device.block(n);
        QByteArray bytes = original;
        BlockView view(bytes);
        for (const Field& f : layout().fields()) {
            // Unwritten fields are skipped: the view refuses any set of them, as
            // ValuesOutsideAFieldAreRefusedAndNothingIsStored checks.
            if (!f.written)
                continue;
            const SetResult r = view.setValue(f, view.value(f));
            EXPECT_TRUE(r.ok()) << "block " << n << ": " << r.message().toStdString();
        }
        // Comparing the whole block after all sets shows that reading then writing each field
        // loses nothing, including bits a field shares in a byte and bytes no field owns.
        EXPECT_EQ(bytes, original) << "block " << n;
    }
}

TEST_P(BuildLayouts, OneFieldChangesExactlyItsOwnBytes)
{
    for (int n : blocksOf(GetParam())) {
        const QByteArray original = device.block(n);
        for (const Field& f : layout().fields()) {
            if (!f.written)
                continue;
            // A fresh copy per field, so each set is measured against the simulator's bytes alone.
            QByteArray bytes = original;
            BlockView view(bytes);
            const FieldValue wanted = otherValue(view, f);
            const SetResult r = view.setValue(f, wanted);
            ASSERT_TRUE(r.ok()) << f.name << ": " << r.message().toStdString();
            // The view must read back exactly what was set, so the stored encoding round-trips.
            EXPECT_TRUE(view.value(f) == wanted) << f.name;
            const auto mask = ownedBits(f, int(bytes.size()));
            bool changed = false;
            for (int i = 0; i < bytes.size(); ++i) {
                // XOR leaves set only the bits that moved; any of them outside the field's mask
                // fails that byte.
                const auto diff = std::uint8_t(bytes[i] ^ original[i]);
                EXPECT_EQ(diff & ~mask[std::size_t(i)], 0) << f.name << " changed byte " << i;
                changed = changed || diff != 0;
            }
            // At least one bit must move, since otherValue picked a value unlike the present one.
            EXPECT_TRUE(changed) << f.name;
        }
    }
}

TEST_P(BuildLayouts, ValuesOutsideAFieldAreRefusedAndNothingIsStored)
{
    // Only the first block of the kind is used.
    const QByteArray original = device.block(blocksOf(GetParam()).front());
    for (const Field& f : layout().fields()) {
        std::vector<FieldValue> bad;
        const Range l = limits(f);
        if (f.type == FieldType::F32) {
            // Goes 1 % beyond each limit, by at least 1: a max of 50 tries 51, a max of 500 tries
            // 505, a min of -300 tries -303.
            const double step = std::max(1.0, std::abs(l.max) * 0.01);
            // No above-max value is tried when max is already the largest float.
            if (l.max < std::numeric_limits<float>::max())
                bad.push_back(l.max + step);
            bad.push_back(l.min - std::max(1.0, std::abs(l.min) * 0.01));
            // NaN and infinity must be refused as well.
            bad.push_back(std::numeric_limits<double>::quiet_NaN());
            bad.push_back(std::numeric_limits<double>::infinity());
        } else if (holdsNumber(f.type) || f.type == FieldType::Bit) {
            // Integer-like fields, Bit included, try one past each end of their range.
            bad.push_back(qint64(l.min) - 1);
            bad.push_back(qint64(l.max) + 1);
        } else if (!f.written) {
            // Any other unwritten field is offered its own current value, which must still be
            // refused because the field is not written.
            bad.push_back(BlockReader(original).value(f));
        }
        for (const FieldValue& value : bad) {
            QByteArray bytes = original;
            // Each bad value starts from a fresh copy, so any partial write shows in the byte
            // comparison.
            const SetResult r = BlockView(bytes).setValue(f, value);
            EXPECT_FALSE(r.ok()) << f.name;
            EXPECT_EQ(bytes, original) << f.name;
            // The message names the field by its control when it has one, otherwise by its name;
            // BlockEdits shows control PrevStop for field preStop.
            EXPECT_TRUE(r.message().contains(QLatin1String(f.control ? f.control : f.name)))
                << r.message().toStdString();
        }
    }
}

TEST_P(BuildLayouts, NoTwoFieldsShareABit)
{
    // Bits claimed so far, one byte per block byte, filled in field by field.
    std::vector<std::uint8_t> taken(std::size_t(layout().size()), 0);
    for (const Field& f : layout().fields()) {
        // The field must fit inside the block before its mask is built, since ownedBits indexes by
        // offset.
        ASSERT_LE(f.offset + byteSize(f), layout().size()) << f.name;
        const auto mask = ownedBits(f, layout().size());
        for (std::size_t i = 0; i < mask.size(); ++i) {
            // A bit already claimed by an earlier field means two fields overlap.
            EXPECT_EQ(taken[i] & mask[i], 0) << f.name << " overlaps at byte " << i;
            taken[i] |= mask[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, BuildLayouts, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return caseName(info.param); });

// What differs between the builds, value by value.
struct SetCase {
    const char* name;
    Build build;
    BlockKind kind;
    const char* field;
    // Passed to setInteger as is; the test applies no scaling.
    qint64 value;
    // Whether the build's range admits the value.
    bool accepted;
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class BuildRanges : public ::testing::TestWithParam<SetCase> {};

TEST_P(BuildRanges, SetIsAcceptedOrRefusedAsTheBuildSays)
{
    const SetCase& c = GetParam();
    // Only the range check is under test, so a zeroed 528-byte block is enough.
    QByteArray bytes(528, '\0');
    // field() looks the field up by name in the build's table for the kind.
    const SetResult r = BlockView(bytes).setInteger(layoutFor(c.kind, profileFor(c.build)).field(c.field), c.value);
    EXPECT_EQ(r.ok(), c.accepted) << r.message().toStdString();
}

// The pairs show where builds differ: Zudu4 norm codes accept -1 and refuse 65535, Zudu5's do the
// opposite, and 70000 fits neither; primaryFilter takes 32 but not 33 on Zudu4, 255 on Zudu2w, and
// 0 is refused on Norda.
INSTANTIATE_TEST_SUITE_P(
    PerBuild, BuildRanges,
    ::testing::Values(
        SetCase{"Zudu4EquipmentSpreader", Build::Zudu4, BlockKind::Mode, "equipment", 6, true},
        SetCase{"Zudu4EquipmentNone", Build::Zudu4, BlockKind::Mode, "equipment", -1, true},
        SetCase{"Zudu2wEquipmentFourItems", Build::Zudu2w, BlockKind::Mode, "equipment", 4, false},
        SetCase{"Zudu4PreStop126", Build::Zudu4, BlockKind::Mode, "preStop", 126, false},
        SetCase{"Zudu4SlackStopMinus100", Build::Zudu4, BlockKind::Mode, "slackStop1", -100, true},
        SetCase{"Zudu4CycleEnd71", Build::Zudu4, BlockKind::Mode, "cycleEnd", 71, false},
        SetCase{"Zudu4SignedCodeMinus1", Build::Zudu4, BlockKind::NormTable, "zeroCode1.1", -1, true},
        SetCase{"Zudu4SignedCode65535", Build::Zudu4, BlockKind::NormTable, "fullScaleCode4.4", 65535, false},
        SetCase{"Zudu5UnsignedCodeMinus1", Build::Zudu5, BlockKind::NormTable, "zeroCode1.1", -1, false},
        SetCase{"Zudu5UnsignedCode65535", Build::Zudu5, BlockKind::NormTable, "fullScaleCode4.4", 65535, true},
        SetCase{"NordaSignedCode", Build::Norda, BlockKind::NormTable, "zeroCode2.3", -32768, true},
        SetCase{"Code70000", Build::Zudu2w, BlockKind::NormTable, "zeroCode2.2", 70000, false},
        SetCase{"Zudu4PrimaryFilter32", Build::Zudu4, BlockKind::Options, "primaryFilter", 32, true},
        SetCase{"Zudu4PrimaryFilter33", Build::Zudu4, BlockKind::Options, "primaryFilter", 33, false},
        SetCase{"Zudu4SecondaryFilter129", Build::Zudu4, BlockKind::Options, "secondaryFilter", 129, false},
        SetCase{"Zudu2wPrimaryFilter255", Build::Zudu2w, BlockKind::Options, "primaryFilter", 255, true},
        SetCase{"Zudu1aSecondaryFilter200", Build::Zudu1a, BlockKind::Options, "secondaryFilter", 200, true},
        SetCase{"FilterZero", Build::Norda, BlockKind::Options, "primaryFilter", 0, false},
        SetCase{"PollInterval70000", Build::Zudu4, BlockKind::Options, "pollInterval", 70000, false},
        SetCase{"PreStop200", Build::Zudu4, BlockKind::Options, "preStopTime", 200, true},
        SetCase{"RtuAddress255", Build::Zudu4, BlockKind::Options, "modbusRtuAddress", 255, false},
        SetCase{"Interval5100ms", Build::Zudu4, BlockKind::Options, "linInterval", 51, false},
        SetCase{"ComProtocolModbus", Build::Zudu5, BlockKind::Options, "comProtocol", 2, true},
        SetCase{"RecorderYear1999", Build::Zudu4, BlockKind::Ident, "recorderYear", 1999, false},
        SetCase{"RecorderYear2051", Build::Zudu4, BlockKind::Ident, "recorderYear", 2051, false},
        SetCase{"CraneYear1900", Build::Zudu4, BlockKind::Ident, "craneYear", 1900, true},
        SetCase{"CraneYear1899", Build::Zudu4, BlockKind::Ident, "craneYear", 1899, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Fields a build's pages can or cannot store.
struct PresenceCase {
    const char* name;
    Build build;
    BlockKind kind;
    const char* field;
    bool present;
    bool written;
};

void PrintTo(const PresenceCase& c, std::ostream* os) { *os << c.name; }

class BuildFields : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(BuildFields, LayoutHasTheFieldAsTheBuildSays)
{
    const PresenceCase& c = GetParam();
    // find returns nullptr when the build's table lacks the field.
    const Field* f = layoutFor(c.kind, profileFor(c.build)).find(c.field);
    // ASSERT stops the test before the pointer is used when presence is wrong.
    ASSERT_EQ(f != nullptr, c.present);
    if (f) {
        EXPECT_EQ(f->written, c.written);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PerBuild, BuildFields,
    ::testing::Values(
        PresenceCase{"Zudu4ByteOrder", Build::Zudu4, BlockKind::Options, "swappedBytes", true, true},
        PresenceCase{"Zudu2wNoByteOrder", Build::Zudu2w, BlockKind::Options, "swappedBytes", false, false},
        PresenceCase{"Zudu2wHiddenMechanism4", Build::Zudu2w, BlockKind::Options, "mechanism4On", true, true},
        PresenceCase{"Zudu5NoRs232", Build::Zudu5, BlockKind::Options, "rs232On", false, false},
        PresenceCase{"Zudu5NoInputs", Build::Zudu5, BlockKind::Options, "input1", false, false},
        PresenceCase{"Zudu5Ports", Build::Zudu5, BlockKind::Options, "linSpeed", true, true},
        PresenceCase{"Zudu1aNoPorts", Build::Zudu1a, BlockKind::Options, "comOn", false, false},
        PresenceCase{"Zudu1bRs232", Build::Zudu1b, BlockKind::Options, "rs232Speed", true, true},
        PresenceCase{"Zudu1aModbusOnLin", Build::Zudu1a, BlockKind::Options, "modbusOnLin", true, true},
        PresenceCase{"NordaNoMechanisms", Build::Norda, BlockKind::Options, "mechanismControl", false, false},
        PresenceCase{"NordaNoOutputs", Build::Norda, BlockKind::Options, "output15", false, false},
        PresenceCase{"NordaFilters", Build::Norda, BlockKind::Options, "secondaryFilter", true, true},
        PresenceCase{"Zudu2wTwoModes", Build::Zudu2w, BlockKind::NormTable, "zeroCode2.2", true, true},
        PresenceCase{"Zudu2wNoMode3", Build::Zudu2w, BlockKind::NormTable, "zeroCode3.1", false, false},
        PresenceCase{"Zudu2wNoSensor3", Build::Zudu2w, BlockKind::NormTable, "fullScaleCode1.3", false, false},
        PresenceCase{"Zudu2wHiddenChannel4", Build::Zudu2w, BlockKind::Mode, "channelCapacity4", true, true},
        PresenceCase{"Zudu5Mode", Build::Zudu5, BlockKind::Mode, "deviceWeightPercent4", true, true},
        PresenceCase{"Zudu4Installer", Build::Zudu4, BlockKind::Ident, "installerName", true, true},
        PresenceCase{"NordaInstaller", Build::Norda, BlockKind::Ident, "certificateValidity", true, true},
        PresenceCase{"Zudu5InstallerShownOnly", Build::Zudu5, BlockKind::Ident, "installerName", true, false},
        PresenceCase{"Zudu1bInstallerShownOnly", Build::Zudu1b, BlockKind::Ident, "installerCertificate", true, false},
        PresenceCase{"JournalReadOnly", Build::Zudu4, BlockKind::LastOps, "calibrationChangedBy", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockEdits, OneRefusedSetLeavesTheBlockAsItWas)
{
    // A default simulator, whose block 1 is read as a crane mode block.
    sim::DeviceSimulator device;
    QByteArray bytes = device.block(1);
    const QByteArray before = bytes;
    const BlockLayout& layout = modeLayout(ModeLayout::Crane);
    // check records each set's result. The craneCapacity set is valid, yet bytes still equals
    // before at the end, so nothing from a refused edit reaches bytes.
    BlockEdit edit(bytes);
    edit.check(edit.view().setReal(layout.field("craneCapacity"), 40.0));
    edit.check(edit.view().setInteger(layout.field("preStop"), 130));
    edit.check(edit.view().setInteger(layout.field("stopByMax"), 100));
    // applyTo refuses the whole edit because one check failed, and reports the refused set's field
    // and message.
    const SetResult r = edit.applyTo(bytes);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.field()->name, std::string("preStop"));
    // The message uses the control name PrevStop and the 0 to 125 range, so 130 is out of range.
    EXPECT_EQ(r.message(), QStringLiteral("Поле «PrevStop»: 130 вне диапазона от 0 до 125."));
    EXPECT_EQ(bytes, before);
}

} // namespace
} // namespace luva::test
