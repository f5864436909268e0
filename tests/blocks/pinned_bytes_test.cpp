// A few fields of every build's layouts written through the typed views (or read back
// through them where a view only reads), against bytes written out by hand: exactly the
// listed bytes change, to exactly the listed values.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <string>
#include <vector>

#include "link/clockrecord.h"
#include "described_blocks.h"
#include "poll/devicestatus.h"
#include "blocks/jibzones.h"
#include "blocks/lastops.h"
#include "blocks/layouts.h"
#include "blocks/pipelayerblock.h"
#include "qtprint.h"

namespace luva::test {
namespace {

// Bytes at an offset, as hex text: {51, "e5"}.
struct Bytes {
    // Pins the typed block views to hand-written byte positions and values. Each parameterized
    // case runs one write through a view on a 528-byte block of 0xA5. expectChanges then compares
    // the result with that block plus the listed byte runs, so both the written bytes and every
    // untouched byte are checked. Which cases a build gets comes from fixed build lists or the
    // flags in described::kBuilds. Plain tests work the other way for views that only read,
    // placing bytes by hand and checking what the readers return.
    int offset;
    // Hex pairs for consecutive bytes from offset, decoded with QByteArray::fromHex.
    std::string hex;
};

// Compares `after` with `before`: the listed bytes hold the listed values and every other
// byte is as it was.
void expectChanges(const QByteArray& before, const QByteArray& after, const std::vector<Bytes>& changes)
{
    // ASSERT, so a size mismatch stops before the byte loop indexes past the shorter array.
    ASSERT_EQ(after.size(), before.size());
    QByteArray expected = before;
    for (const Bytes& c : changes) {
        // Each listed run overwrites the same number of bytes in the expected copy, so its size
        // never changes; a later run wins where runs overlap.
        const QByteArray b = QByteArray::fromHex(QByteArray::fromStdString(c.hex));
        expected.replace(c.offset, b.size(), b);
    }
    // Compared as unsigned, so failures print values 0 to 255 with the byte index, and every wrong
    // byte is reported rather than the first.
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(quint8(after[i]), quint8(expected[i])) << "byte " << i;
}

// Same hyphen-to-underscore rule gtest names need: luva-zudu-5 becomes luva_zudu_5.
std::string idOf(Build build)
{
    std::string id = profileFor(build).id.toStdString();
    for (char& ch : id)
        if (ch == '-')
            ch = '_';
    return id;
}

// A block of 0xA5 (bits 0, 2, 5 and 7 set): a bit set or cleared shows in its byte.
QByteArray patterned(int size = 528) { return QByteArray(size, char(0xA5)); }

// A case for one view type: the write to run on a view built with the build's profile, and the
// byte runs it must change.
template <class View> struct WriteCase {
    std::string name;
    Build build;
    // Returns the view's result so the test can require it to be ok.
    std::function<SetResult(View&)> write;
    std::vector<Bytes> changes;
};

template <class View> void PrintTo(const WriteCase<View>& c, std::ostream* os) { *os << c.name; }

// ---------------------------------------------------------------------------------------
// ModeBlock, bytes 0 to 90, in every build that has them.

using ModeCase = WriteCase<ModeBlockView>;

// The same cases for each of the five crane builds; the offsets are pinned identically in all of
// them.
std::vector<ModeCase> modeCases()
{
    std::vector<ModeCase> cases;
    for (Build b : {Build::Zudu4, Build::Zudu2w, Build::Zudu5, Build::Zudu1a, Build::Zudu1b}) {
        const std::string id = idOf(b);
        auto add = [&](const char* what, std::function<SetResult(ModeBlockView&)> write,
                       std::vector<Bytes> changes) {
            cases.push_back({id + "_" + what, b, std::move(write), std::move(changes)});
        };
        // Floats are stored little-endian: 1234.5 is 0x449A5000, so bytes 2 to 5 read 00 50 9A 44.
        add("CraneCapacity", [](auto& v) { return v.setCraneCapacity(1234.5); }, {{2, "00509a44"}});
        // 12.5 is 0x41480000, written 00 00 48 41.
        add("Channel3Capacity", [](auto& v) { return v.setChannelCapacity(3, 12.5); }, {{14, "00004841"}});
        add("Winch2Capacity", [](auto& v) { return v.setWinchCapacity(2, 12.5); }, {{26, "00004841"}});
        add("Winch4DeviceWeight", [](auto& v) { return v.setDeviceWeight(4, 2.5); }, {{70, "00002040"}});
        // -1 fills the byte with ff.
        add("NoEquipment", [](auto& v) { return v.setEquipment(-1); }, {{0, "ff"}});
        // On the pattern a5, 1010 0101, setting bit 6 gives 1110 0101, e5; only byte 51 moves.
        add("Winch2Paired", [](auto& v) { return v.setWinchPaired(2, true); }, {{51, "e5"}});
        // Clearing bit 7 of the same byte gives 0010 0101, 25.
        add("NotConfigured", [](auto& v) { return v.setConfigured(false); }, {{51, "25"}});
        // Channel in-use flags take whole bytes: 00 and 01, not a single bit of the pattern.
        add("Channel4NotInUse", [](auto& v) { return v.setChannelInUse(4, false); }, {{57, "00"}});
        add("Channel1InUse", [](auto& v) { return v.setChannelInUse(1, true); }, {{54, "01"}});
        // GTok: item 2 ("крану") is bit 3 alone, item 1 ("каналам") bit 2 alone
        add("CurrentInfoByCrane", [](auto& v) { return v.setCurrentInfoItem(2); }, {{52, "a9"}});
        // Item 0 clears both bits 2 and 3: a5 becomes a1; item 2 above sets bit 3 and clears bit
        // 2, giving a9.
        add("CurrentInfoByWinches", [](auto& v) { return v.setCurrentInfoItem(0); }, {{52, "a1"}});
        // A signed byte: -4 is stored as fc.
        add("ZeroDriftDown", [](auto& v) { return v.setInteger(v.field("zeroDriftDown"), -4); }, {{46, "fc"}});
    }
    return cases;
}

class PinnedModeBytes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PinnedModeBytes, TypedSetChangesTheDescribedBytes)
{
    const QByteArray before = patterned();
    QByteArray bytes = before;
    ModeBlockView view(bytes, profileFor(GetParam().build));
    const SetResult r = GetParam().write(view);
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    expectChanges(before, bytes, GetParam().changes);
}

// Test names are the case names, such as luva_zudu_5_CraneCapacity.
INSTANTIATE_TEST_SUITE_P(CraneBuilds, PinnedModeBytes, ::testing::ValuesIn(modeCases()),
                         [](const auto& info) { return info.param.name; });

TEST(PinnedModeView, GTokItemIsReadFromBits2And3)
{
    QByteArray b(528, '\0');
    ModeBlockView v(b, profileFor(Build::Zudu4));
    // Bit 2 wins when both bits are set (0x0C reads as item 1), and the other six bits are ignored
    // (0xF3 reads as item 0).
    const std::pair<int, int> items[] = {{0x00, 0}, {0x04, 1}, {0x08, 2}, {0x0C, 1}, {0xF3, 0}};
    for (const auto& [byte52, item] : items) {
        b[52] = char(byte52);
        EXPECT_EQ(v.currentInfoItem(), item) << byte52;
    }
}

// ---------------------------------------------------------------------------------------
// The jib cranes' reach zones and limits from byte 91 on.

using JibCase = WriteCase<JibZonesView>;

std::vector<JibCase> jibCases()
{
    // Zudu5 zones are 6 bytes from 91, a code then two 16-bit values, so zone 3 starts at 91 + 2·6
    // = 103 and zone 12 at 157 with its reach 4 bytes in at 161; Q1 follows the twelve zones at
    // 163. Zudu1b zones are 5 bytes with a one-byte middle value (80 is 50), so zone 12 is at 146
    // and Q1 at 151. The HoistLoad limits are stored times 100: 2.5 is written as 250.0,
    // 0x437A0000.
    return {
        {"luva_zudu_5_Zone3", Build::Zudu5,
         [](auto& v) { return v.setZone(3, {0x1234, 250, 125}); }, {{103, "3412fa007d00"}}},
        {"luva_zudu_5_Zone12Reach", Build::Zudu5, [](auto& v) { return v.setReach(12, 0xBEEF); },
         {{161, "efbe"}}},
        {"luva_zudu_5_Q1", Build::Zudu5, [](auto& v) { return v.setLimit(JibLimit::Q1, 20); },
         {{163, "0000a041"}}},
        {"luva_zudu_5_QL2", Build::Zudu5, [](auto& v) { return v.setLimit(JibLimit::QL2, 18); },
         {{175, "00009041"}}},
        {"luva_zudu_5_HoistLoad1TimesHundred", Build::Zudu5,
         [](auto& v) { return v.setLimit(JibLimit::HoistLoad1, 2.5); }, {{179, "00007a43"}}},
        {"luva_zudu_5_HoistLoad2TimesHundred", Build::Zudu5,
         [](auto& v) { return v.setLimit(JibLimit::HoistLoad2, 1); }, {{183, "0000c842"}}},
        {"luva_zudu_1b_Zone12", Build::Zudu1b,
         [](auto& v) { return v.setZone(12, {0xABCD, 80, 300}); }, {{146, "cdab502c01"}}},
        {"luva_zudu_1b_Q1", Build::Zudu1b, [](auto& v) { return v.setLimit(JibLimit::Q1, 20); },
         {{151, "0000a041"}}},
        {"luva_zudu_1b_Q2", Build::Zudu1b, [](auto& v) { return v.setLimit(JibLimit::Q2, 2.5); },
         {{155, "00002040"}}},
        {"luva_zudu_1b_QL2", Build::Zudu1b, [](auto& v) { return v.setLimit(JibLimit::QL2, 18); },
         {{163, "00009041"}}},
        {"luva_zudu_1a_Zone1", Build::Zudu1a, [](auto& v) { return v.setZone(1, {1, 2, 3}); },
         {{91, "0100020300"}}},
        {"luva_zudu_1a_Zone2Code", Build::Zudu1a, [](auto& v) { return v.setCode(2, 0x0102); },
         {{96, "0201"}}},
    };
}

class PinnedJibBytes : public ::testing::TestWithParam<JibCase> {};

TEST_P(PinnedJibBytes, TypedSetChangesTheDescribedBytes)
{
    const QByteArray before = patterned();
    QByteArray bytes = before;
    JibZonesView view(bytes, profileFor(GetParam().build));
    const SetResult r = GetParam().write(view);
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    expectChanges(before, bytes, GetParam().changes);
}

INSTANTIATE_TEST_SUITE_P(JibBuilds, PinnedJibBytes, ::testing::ValuesIn(jibCases()),
                         [](const auto& info) { return info.param.name; });

TEST(PinnedJibView, LimitsOnlyWhereDescribedAndZonesReadFromTheirBytes)
{
    QByteArray b = patterned();
    // Three views over the same bytes with different build profiles, so each later replace in b is
    // seen by all three.
    const JibZonesView five(b, profileFor(Build::Zudu5)), fiveLimits(b, profileFor(Build::Zudu1b)), fiveBare(b, profileFor(Build::Zudu1a));
    for (JibLimit l : kAllJibLimits) {
        EXPECT_TRUE(five.hasLimit(l));
        // Zudu1b lacks the two HoistLoad limits; Zudu1a has none at all.
        EXPECT_EQ(fiveLimits.hasLimit(l), l != JibLimit::HoistLoad1 && l != JibLimit::HoistLoad2);
        EXPECT_FALSE(fiveBare.hasLimit(l));
    }
    // a zone read back from its described bytes
    const QByteArray zone = QByteArray::fromHex("3412fa007d00");
    // In six-byte zones, zone 7 starts at 91 + 6·6 = 127.
    b.replace(91 + 6 * 6, 6, zone);
    EXPECT_EQ(five.zone(7), (ReachZone{0x1234, 250, 125}));
    // In five-byte zones, zone 7 starts at 91 + 6·5 = 121 and the middle value is one byte: 50
    // reads as 0x50.
    b.replace(91 + 5 * 6, 5, QByteArray::fromHex("3412507d00"));
    EXPECT_EQ(fiveLimits.zone(7), (ReachZone{0x1234, 0x50, 0x7D}));
}

// ---------------------------------------------------------------------------------------
// The pipelayer's ModeBlock.

TEST(PinnedPipelayerBytes, TypedSetsChangeTheDescribedBytes)
{
    using Set = std::function<SetResult(PipelayerBlockView&)>;
    // Each set is paired with the only bytes it may change: the flags take a5 to a4 at byte 49 by
    // clearing bit 0 and to a7 at byte 50 by setting bit 1, and -2 at 44 is a signed byte, fe.
    const std::pair<Set, std::vector<Bytes>> cases[] = {
        {[](auto& v) { return v.setCraneCapacity(40); }, {{2, "00002042"}}},
        {[](auto& v) { return v.setBoomLength(12.5); }, {{87, "00004841"}}},
        {[](auto& v) { return v.setAxisOffset(0.5); }, {{91, "0000003f"}}},
        {[](auto& v) { return v.setAxisHeight(1.75); }, {{95, "0000e03f"}}},
        {[](auto& v) { return v.setSensitivity(100); }, {{257, "0000c842"}}},
        {[](auto& v) { return v.setReal(pipelayer::kCoefficients[1][3], -1.5); }, {{34, "0000c0bf"}}},
        {[](auto& v) { return v.setInteger(pipelayer::kThresholds[6], -2); }, {{44, "fe"}}},
        {[](auto& v) { return v.setFlag(pipelayer::kStrainAxleDown, false); }, {{49, "a4"}}},
        {[](auto& v) { return v.setFlag(pipelayer::kWinchesTogether, true); }, {{50, "a7"}}},
    };
    // Each case starts from a fresh a5 block, so cases do not see each other's writes.
    for (const auto& [set, changes] : cases) {
        const QByteArray before = patterned();
        QByteArray bytes = before;
        // Takes no profile, unlike the crane views.
        PipelayerBlockView view(bytes);
        ASSERT_TRUE(set(view).ok());
        expectChanges(before, bytes, changes);
    }
}

TEST(PinnedPipelayerBytes, ApplyMarksBytes49And50)
{
    // bits 3, 5, 6, 7 of byte 49 and bit 5 of byte 50 set, bit 0 of byte 50 cleared
    const QByteArray zeros(528, '\0');
    QByteArray bytes = zeros;
    PipelayerBlockView(bytes).markApplied();
    expectChanges(zeros, bytes, {{49, "e8"}, {50, "20"}});

    const QByteArray ones(528, char(0xFF));
    bytes = ones;
    PipelayerBlockView(bytes).markApplied();
    // On all ones only byte 50 differs: the marked bits were already set, and nothing else in byte
    // 49 is touched.
    expectChanges(ones, bytes, {{50, "fe"}});
}

TEST(PinnedPipelayerBytes, PointsCoefficientsAndCorrectionsReadFromTheirBytes)
{
    QByteArray b(528, '\0');
    b.replace(229, 8, QByteArray::fromHex("0000484100002040")); // point 16: 12.5 m, 2.5 t
    b.replace(22, 4, QByteArray::fromHex("0000e840"));         // set "Колонна", "Режим"
    b.replace(83, 4, QByteArray::fromHex("0000d040"));         // correction at 15 degrees
    b.replace(99, 8, QByteArray::fromHex("0000404000002042")); // Lmin 3, Lmax 40
    const PipelayerBlockReader r(b);
    // Point 16's reach and load are consecutive floats at 229 and 233; point 15, left zero, reads
    // 0.
    EXPECT_EQ(r.point(16).reach, 12.5f);
    EXPECT_EQ(r.point(16).load, 2.5f);
    EXPECT_EQ(r.point(15).reach, 0.0f);
    // coefficient(1, 0) reads bytes 22 to 25, where 0x40E80000 is 7.25; coefficient(0, 0), left
    // zero, reads 0.
    EXPECT_EQ(r.coefficient(1, 0), 7.25f);
    EXPECT_EQ(r.coefficient(0, 0), 0.0f);
    // reachCorrection(6) reads the float at 83: 0x40D00000 is 6.5.
    EXPECT_EQ(r.reachCorrection(6), 6.5f);
    // decode gathers the whole mode; Lmin and Lmax come from the floats at 99 and 103.
    const PipelayerMode m = r.decode();
    EXPECT_EQ(m.lMin, 3.0f);
    EXPECT_EQ(m.lMax, 40.0f);
}

// ---------------------------------------------------------------------------------------
// NormTable.

using NormCase = WriteCase<NormTableView>;

// The pinned offsets fit one 16-byte group per mode m: four 2-byte zero codes, then four
// full-scale codes, little-endian. Sensor s's zero code is at 16·(m − 1) + 2·(s − 1) and its
// full-scale code 8 further on: full scale 4.4 is at 48 + 6 + 8 = 62, zero 3.4 at 32 + 6 = 38.
std::vector<NormCase> normCases()
{
    std::vector<NormCase> cases;
    for (const described::BuildDescription& d : described::kBuilds) {
        const Build b = d.build;
        const std::string id = idOf(b);
        auto add = [&](const char* what, std::function<SetResult(NormTableView&)> write,
                       std::vector<Bytes> changes) {
            cases.push_back({id + "_" + what, b, std::move(write), std::move(changes)});
        };
        // markForWrite returns nothing, so the lambda returns a default SetResult, which the test
        // requires to be ok; the mark sets the three bytes from 72 to 02 00 00.
        add("WriteMark", [](auto& v) { v.markForWrite(); return SetResult{}; }, {{72, "020000"}});
        add("ZeroCode2_2", [](auto& v) { return v.setZeroCode(2, 2, 0x1234); }, {{18, "3412"}});
        add("FullScaleCode1_2", [](auto& v) { return v.setFullScaleCode(1, 2, 0x0BCD); }, {{10, "cd0b"}});
        // Builds with fewer than four modes get only the three cases above.
        if (d.normModes < 4)
            continue;
        add("FullScaleCode4_4", [](auto& v) { return v.setFullScaleCode(4, 4, 0x7FFF); }, {{62, "ff7f"}});
        add("ZeroCode3_4", [](auto& v) { return v.setZeroCode(3, 4, 0x0102); }, {{38, "0201"}});
        // S16 -10 and unsigned 65526 are the same two bytes, f6 ff, so each build is checked with
        // the value its type accepts.
        if (d.normCode == FieldType::S16)
            add("SignedZeroCode2_3", [](auto& v) { return v.setZeroCode(2, 3, -10); }, {{20, "f6ff"}});
        else
            add("UnsignedFullScaleCode3_2", [](auto& v) { return v.setFullScaleCode(3, 2, 65526); },
                {{42, "f6ff"}});
    }
    return cases;
}

class PinnedNormBytes : public ::testing::TestWithParam<NormCase> {};

TEST_P(PinnedNormBytes, TypedSetChangesTheDescribedBytes)
{
    const QByteArray before = patterned();
    QByteArray bytes = before;
    NormTableView view(bytes, profileFor(GetParam().build));
    const SetResult r = GetParam().write(view);
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    expectChanges(before, bytes, GetParam().changes);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, PinnedNormBytes, ::testing::ValuesIn(normCases()),
                         [](const auto& info) { return info.param.name; });

TEST(PinnedNormView, TwoWinchTableHasModes1And2Sensors1And2)
{
    QByteArray b = patterned();
    NormTableView v(b, profileFor(Build::Zudu2w));
    EXPECT_EQ(v.modes(), 2);
    EXPECT_EQ(v.sensors(), 2);
    // Mode 3 and sensor 3 lie past this table's two-by-two size, so the typed setters throw rather
    // than return a refused result.
    EXPECT_THROW((void)v.setZeroCode(3, 1, 0), std::out_of_range);
    EXPECT_THROW((void)v.setFullScaleCode(1, 3, 0), std::out_of_range);
    // The throws leave the block as it was.
    EXPECT_EQ(b, patterned());
}

// ---------------------------------------------------------------------------------------
// OptionsBlock: fields found by their controls in the build's layout.

struct OptionsCase {
    std::string name;
    Build build;
    // A control name, looked up with byControl in the build's options layout.
    const char* control;
    FieldValue value;
    std::vector<Bytes> changes;
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

// Which groups apply depends on the build description's option flags; the first four cases apply
// to every build.
std::vector<OptionsCase> optionsCases()
{
    std::vector<OptionsCase> cases;
    for (const described::BuildDescription& d : described::kBuilds) {
        const std::string id = idOf(d.build);
        auto add = [&](const char* control, FieldValue value, std::vector<Bytes> changes) {
            cases.push_back({id + "_" + control, d.build, control, std::move(value), std::move(changes)});
        };
        // 300 is 0x012C, stored low byte first.
        add("Interval_Oprosa", qint64(300), {{31, "2c01"}});
        add("sePredvarTime", qint64(200), {{72, "c8"}});
        add("SecondFiltr", qint64(64), {{110, "40"}});
        add("FirstFiltr", qint64(16), {{109, "10"}});
        if (d.options.inputsAndOutputs) {
            add("In16", qint64(-1), {{15, "ff"}});
            add("out15", qint64(0x80), {{30, "80"}});
            // Clearing bit 2 of a5 gives a1.
            add("chbBVS", false, {{35, "a1"}});
        }
        if (d.options.mechanisms) {
            // Setting bit 4 gives b5.
            add("M3Cfg5", true, {{70, "b5"}});
            // Text is one byte per letter, padded with zeros to the 8-byte field.
            add("NameMeh2", QStringLiteral("Мех1"), {{81, "cce5f53100000000"}});
            add("vesMeh4", 2.5, {{48, "00002040"}});
            add("gruzMeh1", 12.5, {{52, "00004841"}});
            // Several flags share byte 34: bMeh4 sets bit 3 (ad), sCheckLeb2 clears bit 5 (85),
            // sCheckLeb1 sets bit 4 (b5).
            add("bMeh4", true, {{34, "ad"}});
            add("sCheckLeb2", false, {{34, "85"}});
            add("sCheckLeb1", true, {{34, "b5"}});
            add("chbCheckLebs", true, {{35, "a7"}});
        }
        if (d.options.serialOutputs) {
            // The one-of field clears its other bits: a5 loses bits 2 and 5 and gains bit 4,
            // giving 91; bits 0 and 7 stay.
            add("BoundRate", qint64(3), {{33, "91"}}); // "115200": bit 4
            // Item 0 here gives 83: bits 2 and 5 cleared and bit 1 set.
            add("BoundRate_RTU", qint64(0), {{107, "83"}});
            add("rgCOMProtokol", qint64(1), {{106, "01"}});
            add("seComInterval", qint64(50), {{105, "32"}});
            add("cbModBus", true, {{35, "ad"}});
            add("RTU_Addr", qint64(254), {{108, "fe"}});
        }
        if (d.options.ports) {
            // Item 4 is bit 5, already set in a5, so only bit 2 clears to give a1.
            add("COMBoundRate", qint64(4), {{114, "a1"}}); // "115200": bit 5
            // -1 clears bits 2 and 5 and sets none, giving 81.
            add("LINBoundRate", qint64(-1), {{118, "81"}});
            add("LINAddr", qint64(254), {{117, "fe"}});
            add("COMProtokol", qint64(2), {{112, "02"}});
            // cbLIN shares byte 118 as bit 0: a5 becomes a4.
            add("cbLIN", false, {{118, "a4"}});
        }
        // LSB sets bit 4 of byte 35, the byte chbBVS, chbCheckLebs and cbModBus also use.
        if (d.options.byteOrder)
            add("LSB", true, {{35, "b5"}});
    }
    return cases;
}

class PinnedOptionsBytes : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(PinnedOptionsBytes, SetOfTheControlsFieldChangesTheDescribedBytes)
{
    const OptionsCase& c = GetParam();
    const QByteArray before = patterned();
    QByteArray bytes = before;
    OptionsBlockView view(bytes, profileFor(c.build));
    // byControl returns nullptr when the build's layout has no field for the control.
    const Field* f = view.layout().byControl(c.control);
    ASSERT_NE(f, nullptr) << c.control << " is not in the layout";
    const SetResult r = view.setValue(*f, c.value);
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    expectChanges(before, bytes, c.changes);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, PinnedOptionsBytes, ::testing::ValuesIn(optionsCases()),
                         [](const auto& info) { return info.param.name; });

TEST(PinnedOptionsView, ViewReadsTheDescribedBytes)
{
    // Every build keeps the poll interval and pre-stop time at the same offsets.
    for (Build b : kAllBuilds) {
        SCOPED_TRACE(idOf(b));
        QByteArray bytes(528, '\0');
        bytes.replace(31, 2, QByteArray::fromHex("e803")); // 1000 ms
        bytes[72] = char(0xC8);                            // 200 s, unsigned
        OptionsBlockView v(bytes, profileFor(b));
        EXPECT_EQ(v.pollIntervalMs(), 1000);
        EXPECT_EQ(v.preStopSeconds(), 200);
    }
    QByteArray bytes(528, '\0');
    // Input n's function is byte n - 1: input 16 at 15 holds ff and reads -1, input 4 at 3 holds
    // 5.
    bytes[15] = char(0xFF);
    bytes[3] = char(0x05);
    bytes.replace(97, 8, QByteArray("ABCDEFGH"));
    OptionsBlockView v(bytes, profileFor(Build::Zudu4));
    EXPECT_EQ(v.inputFunction(16), -1);
    EXPECT_EQ(v.inputFunction(4), 5);
    // Mechanism names are 8 bytes; the fourth sits at 97, 16 bytes past NameMeh2's at 81.
    EXPECT_EQ(v.mechanismName(4), QStringLiteral("ABCDEFGH"));
}

// ---------------------------------------------------------------------------------------
// IdentBlock.

TEST(PinnedIdentBytes, TypedSetsChangeTheDescribedBytes)
{
    // Every described build stores these ident fields at the same offsets, each set checked from a
    // fresh a5 block.
    for (const described::BuildDescription& d : described::kBuilds) {
        SCOPED_TRACE(idOf(d.build));
        const Profile& profile = profileFor(d.build);
        using Set = std::function<SetResult(IdentBlockView&)>;
        // Dates are 32-bit day counts, low byte first: 1 January 2020 is 0xAB37, and an invalid
        // QDate writes zero. Years are 16-bit, 2050 being 0x0802. Text is padded with zeros to its
        // field: the serial's 16 bytes hold AB12 and twelve zeros.
        const std::pair<Set, std::vector<Bytes>> cases[] = {
            {[](auto& v) { return v.setText(v.field("craneGroup"), QStringLiteral("A1")); }, {{340, "4131"}}},
            {[](auto& v) { return v.setDate(v.field("qualityCheckDate"), QDate(2020, 1, 1)); },
             {{363, "37ab0000"}}},
            {[](auto& v) { return v.setDate(v.field("installationDate"), QDate()); }, {{109, "00000000"}}},
            {[](auto& v) { return v.setInteger(v.field("craneYear"), 2050); }, {{220, "0208"}}},
            {[](auto& v) { return v.setInteger(v.field("recorderYear"), 2020); }, {{48, "e407"}}},
            {[](auto& v) { return v.setReal(v.field("serviceLife"), 12.5); }, {{504, "00004841"}}},
            {[](auto& v) { return v.setText(v.field("recorderSerial"), QStringLiteral("AB12")); },
             {{32, "41423132" + std::string(2 * 12, '0')}}},
        };
        for (const auto& [set, changes] : cases) {
            const QByteArray before = patterned();
            QByteArray bytes = before;
            IdentBlockView view(bytes, profile);
            ASSERT_TRUE(set(view).ok());
            expectChanges(before, bytes, changes);
        }

        // The installer's name: stored where the build stores the installer's fields.
        const QByteArray before = patterned();
        QByteArray bytes = before;
        IdentBlockView view(bytes, profile);
        // Only builds whose description says installerStored accept the name; there it fills 32
        // bytes from 367, six letters and 26 zero bytes, and elsewhere the set is refused with the
        // block unchanged.
        const SetResult r = view.setText(view.field("installerName"), QStringLiteral("Лапкин"));
        EXPECT_EQ(r.ok(), d.installerStored);
        EXPECT_EQ(view.writesInstaller(), d.installerStored);
        if (d.installerStored)
            expectChanges(before, bytes, {{367, "cbe0efeae8ed" + std::string(2 * 26, '0')}});
        else
            EXPECT_EQ(bytes, before);
    }
}

TEST(PinnedIdentBytes, ViewReadsTheDescribedBytes)
{
    QByteArray bytes(528, '\0');
    bytes.replace(32, 16, QByteArray("0123456789ABCDEF"));
    bytes.replace(109, 4, QByteArray::fromHex("37ab0000"));
    // 0xAB36 is one day less than 0xAB37, so it reads as 31 December 2019.
    bytes.replace(363, 4, QByteArray::fromHex("36ab0000"));
    IdentBlockView v(bytes, profileFor(Build::Zudu4));
    EXPECT_EQ(v.recorderSerial(), QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(v.installationDate(), QDate(2020, 1, 1));
    EXPECT_EQ(v.qualityCheckDate(), QDate(2019, 12, 31));
}

// ---------------------------------------------------------------------------------------
// The journal, the on/off record and the clock record: read only.

TEST(PinnedJournalBytes, RecordsReadFromTheirDescribedBytes)
{
    QByteArray b(528, '\0');
    // calibration changed at 116: 10:30 14.12.(20)26 by "AB"
    b.replace(116, 7, QByteArray::fromHex("1e0a0e0c1a4142"));
    // program changed: the name at 84 alone
    b.replace(84, 3, QByteArray::fromHex("cbe0ef"));
    const LastOpsView v(b);
    // The stamp is the first five bytes of the entry and the technician the two after it.
    EXPECT_EQ(v.stamp(LastOperation::CalibrationChanged).toHex(), "1e0a0e0c1a");
    EXPECT_EQ(v.technician(LastOperation::CalibrationChanged), QStringLiteral("AB"));
    // Date and time, then the technician, with two spaces between date and time.
    EXPECT_EQ(v.entryText(LastOperation::CalibrationChanged), QStringLiteral("14.12.2026  10:30 AB"));
    EXPECT_EQ(v.technician(LastOperation::ProgramChanged), QStringLiteral("Лап"));
    // An all-zero stamp gives an empty date part, leaving the leading space before the name.
    EXPECT_EQ(v.entryText(LastOperation::ProgramChanged), QStringLiteral(" Лап"));
    // With no bytes set the technician is an empty string.
    EXPECT_EQ(v.technician(LastOperation::ClockSet), QString());

    // the edit that shows each record
    EXPECT_STREQ(LastOpsView::control(LastOperation::ClockSet), "eChangeRTC");
    EXPECT_STREQ(LastOpsView::control(LastOperation::IdentChanged), "eChangePassport");
    EXPECT_STREQ(LastOpsView::control(LastOperation::ProgramChanged), "eProgramChange");
    EXPECT_STREQ(LastOpsView::control(LastOperation::CalibrationChanged), "eNormChange");
}

TEST(PinnedJournalBytes, OnOffRecordIsAClockRecordAndTheEvent)
{
    // Seven clock bytes, then the event byte.
    const QByteArray record = QByteArray::fromHex("1e0f0a0e0c1a0202");
    const OnOffRecordView v(record);
    EXPECT_EQ(v.clock().toHex(), "1e0f0a0e0c1a02");
    EXPECT_EQ(v.event(), 2);
}

// Each byte of the ClockRecord in its described role, as the clock helpers read it.
TEST(PinnedClockRecord, EachByteHasItsDescribedRole)
{
    // 1E 0F 0A 0E 0C 1A 02: 10:15:30 on Monday 14.12.2026
    const QByteArray base = QByteArray::fromHex("1e0f0a0e0c1a02");
    const QDateTime at(QDate(2026, 12, 14), QTime(10, 15, 30));
    // One replacement value per byte of the clock record, in the order of described::kClockRecord;
    // the ASSERT below checks that the counts match.
    const struct {
        std::uint8_t value;
        QDateTime expected;
    } changed[] = {
        {42, QDateTime(QDate(2026, 12, 14), QTime(10, 15, 42))},
        {7, QDateTime(QDate(2026, 12, 14), QTime(10, 7, 30))},
        {23, QDateTime(QDate(2026, 12, 14), QTime(23, 15, 30))},
        {3, QDateTime(QDate(2026, 12, 3), QTime(10, 15, 30))},
        {6, QDateTime(QDate(2026, 6, 14), QTime(10, 15, 30))},
        {30, QDateTime(QDate(2030, 12, 14), QTime(10, 15, 30))},
        {5, at}, // the day of the week is not read
    };
    ASSERT_EQ(std::size(described::kClockRecord), std::size(changed));
    auto dateTimeOf = [](const QByteArray& r) {
        // Goes through stampToDateValue then fromDateValue, so the check covers both helpers.
        return clock::fromDateValue(clock::stampToDateValue(reinterpret_cast<const std::uint8_t*>(r.constData())));
    };
    EXPECT_EQ(dateTimeOf(base), at);
    for (std::size_t i = 0; i < std::size(changed); ++i) {
        SCOPED_TRACE(described::kClockRecord[i].what);
        QByteArray r = base;
        // One byte changed at a time, so a wrong role shows as a wrong part of the date and time.
        r[described::kClockRecord[i].offset] = char(changed[i].value);
        EXPECT_EQ(dateTimeOf(r), changed[i].expected);
    }
    // The on/off record's clock is these 7 bytes.
    const Field& clockField = onOffRecordLayout().field("clock");
    EXPECT_EQ(clockField.offset, 0);
    EXPECT_EQ(byteSize(clockField), int(std::size(described::kClockRecord)));
}

// ---------------------------------------------------------------------------------------
// The status records.

TEST(PinnedStatusBytes, DeviceStatusRecordReadsTheDescribedBytes)
{
    QByteArray r(64, '\0');
    r[2] = char(0x81);                                     // outputs 1 and 8
    r.replace(6, 2, QByteArray::fromHex("0001"));         // ErrorBits2 bit 0: error word 0x0100
    r[8] = char(3);                                        // mode 4
    r.replace(15, 2, QByteArray::fromHex("3412"));        // Adc of sensor 4
    r.replace(19, 2, QByteArray::fromHex("d204"));        // Indicator2 12.34
    r.replace(23, 2, QByteArray::fromHex("fbff"));        // current module 2: -5
    r[29] = char(7);                                       // E-7
    r.replace(36, 2, QByteArray::fromHex("1027"));        // load of sensor 4: 100 %
    r.replace(44, 2, QByteArray::fromHex("e803"));        // WinchLoad2, luva-zudu-5
    r[63] = char(0x5A);
    const DeviceStatusRecord s(r);
    EXPECT_EQ(s.OutputBits(), 0x81);
    EXPECT_EQ(s.ErrorBits1(), 0);
    // errorWord puts ErrorBits2 in the high byte: bytes 6 and 7 hold 00 01, so ErrorBits1 is 0,
    // ErrorBits2 is 1 and the word is 0x0100.
    EXPECT_EQ(s.ErrorBits2(), 1);
    EXPECT_EQ(s.errorWord(), 0x0100);
    // Mode returns the raw byte, 3 for the fourth mode.
    EXPECT_EQ(s.Mode(), 3);
    // Adc indices count from 0 and sensors take two bytes each, so Adc(3) is at 15 and Adc(2),
    // left zero, at 13.
    EXPECT_EQ(s.Adc(3), 0x1234);
    EXPECT_EQ(s.Adc(2), 0);
    EXPECT_EQ(s.Indicator2(), 1234);
    // CurrentModule is signed: fb ff reads -5.
    EXPECT_EQ(s.CurrentModule(1), -5);
    EXPECT_EQ(s.ErrorCode(), 7);
    EXPECT_EQ(s.Load(3), 10000);
    // WinchLoad2 is at 44; WinchLoad1, never set, reads 0.
    EXPECT_EQ(s.WinchLoad2(), 1000);
    EXPECT_EQ(s.WinchLoad1(), 0);
    // StatusCrc is the record's last byte, 63.
    EXPECT_EQ(s.StatusCrc(), 0x5A);
}

TEST(PinnedStatusBytes, PipelayerStatusRecordReadsTheDescribedBytes)
{
    QByteArray r(32, '\0');
    r.replace(4, 2, QByteArray::fromHex("0001")); // error word 0x0100
    r[6] = char(0);
    r.replace(13, 2, QByteArray::fromHex("3412")); // ADC of sensor 4
    r.replace(15, 2, QByteArray::fromHex("6400")); // indicator 1
    r[19] = char(7);
    r.replace(20, 2, QByteArray::fromHex("e803")); // capacity 10.00 t
    r.replace(24, 2, QByteArray::fromHex("d204")); // reach 12.34 m
    r.replace(26, 2, QByteArray::fromHex("fbff")); // boom angle -0.5 degrees
    r.replace(28, 2, QByteArray::fromHex("0f00")); // crane angle 1.5 degrees
    r[30] = char(0xEE);                            // not used
    r[31] = char(0x5A);
    const PipelayerStatusRecord s(r);
    // The pipelayer record keeps the error word at bytes 4 and 5, so byte 5's 01 is ErrorBits2
    // again.
    EXPECT_EQ(s.errorWord(), 0x0100);
    EXPECT_EQ(s.ErrorBits2(), 1);
    EXPECT_EQ(s.ModeIndex(), 0);
    EXPECT_EQ(s.Adc(3), 0x1234);
    EXPECT_EQ(s.Indicator1(), 100);
    EXPECT_EQ(s.ErrorCode(), 7);
    EXPECT_EQ(s.Capacity(), 1000);
    EXPECT_EQ(s.CraneLoad(), 0);
    EXPECT_EQ(s.Reach(), 1234);
    // Angles come back raw: fb ff is -5, and 0f 00 is 15.
    EXPECT_EQ(s.BoomAngle(), -5);
    EXPECT_EQ(s.CraneAngle(), 15);
    // StatusCrc is again the last byte, here 31.
    EXPECT_EQ(s.StatusCrc(), 0x5A);
}

} // namespace
} // namespace luva::test
