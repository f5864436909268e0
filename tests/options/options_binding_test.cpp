// The global settings block without widgets: what each sheet of each build takes from
// the block and stores back, byte for byte against a fixture, the bytes an apply
// forces, and the values refused.
#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

#include "bytes.h"
#include "options_fixture.h"
#include "blocks/optionsblock.h"

namespace luva::test {
namespace {

// "offset:bytes" chunks on a zero block.
QByteArray onZeros(const char* chunks)
{
    // 528 bytes, the block length every test here packs into.
    return overlaid(QByteArray(528, '\0'), chunks);
}

// Three builds store the same fields from their Settings sheet, so they share this footprint.
const char* const kSettingsSheetStore =
    "31:2c01 72:c8 109:1040 111:0a0203 114:03 115:14010910";

// One build and sheet pair: what packing its decoded values writes onto zeros, and what it changes
// when packed back onto the block it came from.
struct BindingCase {
    const char* name;
    Build build;
    OptionsSheet sheet;
    const char* stored; // the fixture decoded and packed onto zeros
    const char* forced; // the fixture decoded and packed onto itself: what changes
};

// gtest finds this overload and prints the case name in failure reports instead of the struct's
// raw bytes.
void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.name; }

class SheetBinding : public ::testing::TestWithParam<BindingCase> {};

// Packing onto zeros leaves non-zero only the bytes the sheet owns, so "stored" is the sheet's
// footprint. Packing onto the source block must leave it unchanged except for "forced". Empty
// strings mean the sheet stores nothing and changes nothing.
TEST_P(SheetBinding, StoresItsFieldsAndForcesOnlyWhatTheApplyForces)
{
    const BindingCase& c = GetParam();
    const QByteArray device = fixture();
    const OptionsValues values = decodeOptions(device, profileFor(c.build), c.sheet);

    QByteArray zeros(528, '\0');
    // Values decoded from an in-range block must always pack without refusal.
    ASSERT_TRUE(packOptions(zeros, profileFor(c.build), c.sheet, values).ok());
    // differences lists each mismatching byte, so a failure names offsets instead of dumping 528
    // bytes.
    EXPECT_EQ(zeros, onZeros(c.stored)) << differences(zeros, onZeros(c.stored));

    QByteArray again = device;
    ASSERT_TRUE(packOptions(again, profileFor(c.build), c.sheet, values).ok());
    const QByteArray expected = overlaid(device, c.forced);
    EXPECT_EQ(again, expected) << differences(again, expected);
}

// The name generator turns each case name into the test name, so names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    PerBuild, SheetBinding,
    ::testing::Values(
        // The mechanism group is hidden: only the serial panels are stored.
        BindingCase{"Zudu4Global", Build::Zudu4, OptionsSheet::Global, "33:05 35:08 105:0501 107:0907",
                    "33:05 107:09"},
        BindingCase{"Zudu4Settings", Build::Zudu4, OptionsSheet::Settings,
                    "31:2c01 35:10 72:c8 109:1040 111:0a0203 114:03 115:14010910", "114:03"},
        // Mechanisms 1..3 shown and stored, mechanism 4 always off, names as typed;
        // the winch and serial panels are hidden.
        BindingCase{"Zudu2wGlobal", Build::Zudu2w, OptionsSheet::Global,
                    "31:2c01 34:05 35:01 36:0000c03f 52:0000a040 68:03 73:4142 81:20cce5f53120 "
                    "89:4142434445464748",
                    "34:a5 68:03 76:0000"},
        BindingCase{"Zudu2wSettings", Build::Zudu2w, OptionsSheet::Settings, kSettingsSheetStore, "114:03"},
        BindingCase{"Zudu5Global", Build::Zudu5, OptionsSheet::Global, "", ""},
        BindingCase{"Zudu5Settings", Build::Zudu5, OptionsSheet::Settings, kSettingsSheetStore, "114:03"},
        BindingCase{"Zudu1aGlobal", Build::Zudu1a, OptionsSheet::Global,
                    "31:2c01 33:05 35:08 72:c8 105:0501 107:0907 109:1040", "33:05 107:09"},
        BindingCase{"Zudu1bGlobal", Build::Zudu1b, OptionsSheet::Global,
                    "31:2c01 33:05 35:08 72:c8 105:0501 107:0907 109:1040", "33:05 107:09"},
        BindingCase{"Zudu1aNoSettingsSheet", Build::Zudu1a, OptionsSheet::Settings, "", ""},
        BindingCase{"NordaGlobalUnreachable", Build::Norda, OptionsSheet::Global, "", ""},
        BindingCase{"NordaSettings", Build::Norda, OptionsSheet::Settings, kSettingsSheetStore, "114:03"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsDecode, SpeedsProtocolsAndNamesAsTheControlsShowThem)
{
    QByteArray b = fixture();
    b[33] = char(0x15);  // bits 2 and 4: the higher wins, "115200"
    b[107] = char(0x01); // on, no speed bit: no item
    b[106] = char(0xFF); // no protocol item
    const OptionsValues global = decodeOptions(b, profileFor(Build::Zudu2w), OptionsSheet::Global);
    EXPECT_EQ(std::get<qint64>(global.value(QStringLiteral("BoundRate"))), 3);
    EXPECT_EQ(std::get<qint64>(global.value(QStringLiteral("BoundRate_RTU"))), -1);
    EXPECT_EQ(std::get<qint64>(global.value(QStringLiteral("rgCOMProtokol"))), -1);
    // Decoding stops a name at its first zero ("AB" from "AB", 0, "CD"). A name with no zero takes
    // all eight bytes.
    EXPECT_EQ(std::get<QString>(global.value(QStringLiteral("NameMeh1"))), QStringLiteral("AB"));
    EXPECT_EQ(std::get<QString>(global.value(QStringLiteral("NameMeh3"))), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(std::get<double>(global.value(QStringLiteral("vesMeh1"))), 1.5);

    const OptionsValues settings = decodeOptions(b, profileFor(Build::Zudu4), OptionsSheet::Settings);
    // Read as unsigned, 0xC8 is 200 and not negative.
    EXPECT_EQ(std::get<qint64>(settings.value(QStringLiteral("sePredvarTime"))), 200); // unsigned
    EXPECT_EQ(std::get<qint64>(settings.value(QStringLiteral("COMInterval"))), 10);    // x 100 ms
    EXPECT_EQ(std::get<qint64>(settings.value(QStringLiteral("LINBoundRate"))), 3);
    EXPECT_TRUE(std::get<bool>(settings.value(QStringLiteral("LSB"))));
    // decodeOptions returns only the controls of the sheet it is asked for.
    EXPECT_FALSE(settings.contains(QStringLiteral("cbRS232"))); // not on this sheet
}

TEST(OptionsPack, SpeedWithoutItemStoresOnlyTheOnBit)
{
    QByteArray b = fixture();
    OptionsValues v = decodeOptions(b, profileFor(Build::Zudu4), OptionsSheet::Settings);
    // An index of -1 means no item is chosen in the list.
    v.insert(QStringLiteral("COMBoundRate"), qint64(-1));
    v.insert(QStringLiteral("LINBoundRate"), qint64(4));
    v.insert(QStringLiteral("cbLIN"), true);
    ASSERT_TRUE(packOptions(b, profileFor(Build::Zudu4), OptionsSheet::Settings, v).ok());
    // With no speed item, byte 114 keeps only its on bit, 0x01.
    EXPECT_EQ(b.mid(114, 1).toHex(), "01");
    // With the LIN speed at item 4 and switched on, byte 118 becomes 0x21: the on bit 0x01
    // together with the bit for item 4, 0x20.
    EXPECT_EQ(b.mid(118, 1).toHex(), "21");
}

struct RangeCase {
    const char* name;
    Build build;
    OptionsSheet sheet;
    const char* control;
    FieldValue value;
    // Holds a single "offset:hex" chunk, which the test splits on its one colon.
    const char* stored; // "offset:bytes" when accepted; nullptr: refused
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class OptionRanges : public ::testing::TestWithParam<RangeCase> {
protected:
    // Each case runs with Russian set as Qt's default locale, set again before every case.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
};

TEST_P(OptionRanges, AcceptedOrRefusedNamingTheField)
{
    const RangeCase& c = GetParam();
    const QByteArray device = fixture();
    OptionsValues v = decodeOptions(device, profileFor(c.build), c.sheet);
    v.insert(QString::fromLatin1(c.control), c.value);
    QByteArray b = device;
    const SetResult r = packOptions(b, profileFor(c.build), c.sheet, v);
    // On refusal the message must name the control, and the buffer must stay byte for byte as
    // before, because nothing of the sheet is stored.
    if (!c.stored) {
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.message().contains(QString::fromLatin1(c.control))) << r.message().toStdString();
        EXPECT_EQ(b, device); // nothing of the sheet stored
        return;
    }
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    // "31:ffff" splits into offset 31 and "ffff"; four hex digits are two bytes, so b.mid(31, 2)
    // must print as "ffff".
    const QList<QByteArray> parts = QByteArray(c.stored).split(':');
    EXPECT_EQ(b.mid(parts[0].toInt(), int(parts[1].size() / 2)).toHex(), parts[1]);
}

INSTANTIATE_TEST_SUITE_P(
    PerBuild, OptionRanges,
    ::testing::Values(
        RangeCase{"Poll65535", Build::Zudu4, OptionsSheet::Settings, "Interval_Oprosa", qint64(65535), "31:ffff"},
        RangeCase{"Poll70000", Build::Zudu4, OptionsSheet::Settings, "Interval_Oprosa", qint64(70000), nullptr},
        RangeCase{"Poll70000OnTheGlobalSheet", Build::Zudu1a, OptionsSheet::Global, "Interval_Oprosa",
                  qint64(70000), nullptr},
        RangeCase{"PreStop255", Build::Norda, OptionsSheet::Settings, "sePredvarTime", qint64(255), "72:ff"},
        RangeCase{"PreStop256", Build::Norda, OptionsSheet::Settings, "sePredvarTime", qint64(256), nullptr},
        RangeCase{"Zudu4Filter33", Build::Zudu4, OptionsSheet::Settings, "FirstFiltr", qint64(33), nullptr},
        RangeCase{"Zudu4Filter128", Build::Zudu4, OptionsSheet::Settings, "SecondFiltr", qint64(128), "110:80"},
        RangeCase{"Zudu5Filter255", Build::Zudu5, OptionsSheet::Settings, "SecondFiltr", qint64(255), "110:ff"},
        RangeCase{"Address255", Build::Zudu1b, OptionsSheet::Global, "RTU_Addr", qint64(255), nullptr},
        RangeCase{"Address0", Build::Zudu5, OptionsSheet::Settings, "LINAddr", qint64(0), nullptr},
        RangeCase{"Interval5100", Build::Zudu4, OptionsSheet::Settings, "COMInterval", qint64(51), nullptr},
        RangeCase{"Protocol3", Build::Zudu4, OptionsSheet::Settings, "LINProtokol", qint64(3), nullptr},
        RangeCase{"WeightNegative", Build::Zudu2w, OptionsSheet::Global, "vesMeh2", -1.0, nullptr},
        RangeCase{"WeightNotFinite", Build::Zudu2w, OptionsSheet::Global, "gruzMeh1",
                  std::numeric_limits<double>::infinity(), nullptr},
        RangeCase{"Weight2_5", Build::Zudu2w, OptionsSheet::Global, "vesMeh3", 2.5, "44:00002040"},
        RangeCase{"NameCutAtEightBytes", Build::Zudu2w, OptionsSheet::Global, "NameMeh4",
                  QStringLiteral("Лебёдка12"), "97:cbe5e1b8e4eae031"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace luva::test
