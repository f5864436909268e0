// Field tables against bytes written out by hand from the block descriptions' own
// examples: a wrong offset, type or bit in a table fails here.
#include <gtest/gtest.h>

#include <QByteArray>

#include "blocks/blockview.h"
#include "blocks/layouts.h"
#include "qtprint.h"

namespace luva::test {
namespace {

// A zero block of 528 bytes, offsets 0 to 527, the size every block in these tests is built with.
QByteArray zeros() { return QByteArray(528, '\0'); }

// Bytes from a hex text at an offset of a zero block.
QByteArray blockWith(int offset, const char* hex)
{
    // The replace keeps the size at 528: for example, blockWith(46, "fc05") sets byte 46 to 0xFC
    // and byte 47 to 0x05, and leaves every other byte zero.
    QByteArray b = zeros();
    const QByteArray bytes = QByteArray::fromHex(hex);
    b.replace(offset, bytes.size(), bytes);
    return b;
}

// Gives lowercase hex with a space between bytes, for example "00 50 9a 44", so expectations read
// as the bytes of the block.
QByteArray hexAt(const QByteArray& b, int offset, int n) { return b.mid(offset, n).toHex(' '); }

TEST(ModeBlockBytes, ThresholdsEquipmentAndCurrentInfo)
{
    const BlockLayout& layout = modeLayout(ModeLayout::Crane);
    // As signed bytes, 0xFC reads as -4 and 0x05 as 5; byte 0, set to 0xFF, reads as -1.
    QByteArray b = blockWith(46, "fc05");
    b[0] = char(0xFF);
    b[52] = char(0x0C); // bits 2 and 3
    ModeBlockView v(b, layout);
    EXPECT_EQ(v.integer(layout.field("zeroDriftDown")), -4);
    EXPECT_EQ(v.integer(layout.field("zeroDriftUp")), 5);
    EXPECT_EQ(v.equipment(), -1);
    EXPECT_EQ(v.currentInfoItem(), 1);
    // b is written after v is built and v's answer is expected to change, so the test relies on
    // the view reading b itself. Bits 2 and 3 both set give item 1, bit 3 alone gives item 2, and
    // neither gives 0.
    b[52] = char(0x08);
    EXPECT_EQ(v.currentInfoItem(), 2);
    b[52] = char(0x00);
    EXPECT_EQ(v.currentInfoItem(), 0);
}

TEST(ModeBlockBytes, CapacitiesAreLittleEndianSingles)
{
    QByteArray b = zeros();
    ModeBlockView v(b, modeLayout(ModeLayout::Crane));
    // 1234.5 is the single 0x449A5000 and 12.5 is 0x41480000; stored low byte first, they give the
    // hex expected at bytes 2, 18, 26 and 58.
    ASSERT_TRUE(v.setCraneCapacity(1234.5).ok());
    ASSERT_TRUE(v.setChannelCapacity(4, 1234.5).ok());
    ASSERT_TRUE(v.setWinchCapacity(2, 12.5).ok());
    ASSERT_TRUE(v.setDeviceWeight(1, 12.5).ok());
    EXPECT_EQ(hexAt(b, 2, 4), "00 50 9a 44");
    EXPECT_EQ(hexAt(b, 18, 4), "00 50 9a 44");
    EXPECT_EQ(hexAt(b, 26, 4), "00 00 48 41");
    EXPECT_EQ(hexAt(b, 58, 4), "00 00 48 41");
}

TEST(ModeBlockBytes, FlagsOfBytes51To57)
{
    QByteArray b = zeros();
    ModeBlockView v(b, modeLayout(ModeLayout::Crane));
    ASSERT_TRUE(v.setWinchPaired(1, true).ok());
    ASSERT_TRUE(v.setWinchPaired(2, true).ok());
    ASSERT_TRUE(v.setConfigured(true).ok());
    ASSERT_TRUE(v.setChannelInUse(1, true).ok());
    ASSERT_TRUE(v.setChannelInUse(4, true).ok());
    ASSERT_TRUE(v.setCurrentInfoItem(2).ok());
    // 0xE0 at byte 51 is bits 5 and 6 for the paired winches plus bit 7 for configured; 0x08 at
    // byte 52 is item 2, which sets bit 3 only; bytes 54 and 57 hold 1 for channels 1 and 4.
    EXPECT_EQ(hexAt(b, 51, 7), "e0 08 00 01 00 00 01");
    b[56] = char(0x07); // any non-zero byte ticks the channel box
    EXPECT_TRUE(v.channelInUse(3));
}

// Every bit field of a layout set on a zero block: the bytes that hold bits, literally.
QByteArray allBitsSet(const BlockLayout& layout)
{
    QByteArray b = zeros();
    BlockView v(b);
    // Only fields of type Bit are set, so speed bits and other multi-bit fields stay zero; a
    // failing set reports the field's name.
    for (const Field& f : layout.fields())
        if (f.type == FieldType::Bit)
            EXPECT_TRUE(v.setFlag(f, true).ok()) << f.name;
    return b;
}

// 0xF7, 0xBF and 0xEF are 0xFF without bit 3, bit 6 and bit 4.
TEST(ModeBlockBytes, BitsOfBytes51To53LeaveTheUnshownBitsAlone)
{
    // bit 3 of 51, bit 6 of 52 and bit 4 of 53 belong to no field
    EXPECT_EQ(hexAt(allBitsSet(modeLayout(ModeLayout::Crane)), 51, 3), "f7 bf ef");
}

TEST(OptionsBlockBytes, BitsOfMechanismsWinchesAndPorts)
{
    const QByteArray b = allBitsSet(optionsLayout(OptionsLayout::Crane));
    EXPECT_EQ(hexAt(b, 33, 3), "01 ff 1f");       // RS-232 on; mechanisms and winches; 35 bits 0..4
    EXPECT_EQ(hexAt(b, 68, 4), "1f 1f 1f 1f");    // crane and winches 1..4 per mechanism
    // Bytes 107, 114 and 118 each hold one Bit field at bit 0, and their speed bits are not of
    // type Bit, hence 01.
    EXPECT_EQ(hexAt(b, 107, 1), "01");
    EXPECT_EQ(hexAt(b, 114, 1), "01");
    EXPECT_EQ(hexAt(b, 118, 1), "01");
    // luva-zudu-2w has no byte-order box: bit 4 of byte 35 stays as read
    EXPECT_EQ(hexAt(allBitsSet(optionsLayout(OptionsLayout::TwoWinch)), 35, 1), "0f");
}

TEST(NormTableBytes, FirstModeRecordAndSignedness)
{
    // Little-endian codes 100, 200, 300, 400 and then 9100 to 9400: the zero codes at bytes 0 to 7
    // and the full-scale codes at bytes 8 to 15 of mode 1.
    const QByteArray b = blockWith(0, "6400c8002c0190018c23f0235424b824");
    QByteArray copy = b;
    NormTableView v(copy, normLayout(NormLayout::Signed4x4));
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(v.zeroCode(1, s), 100 * s);
        EXPECT_EQ(v.fullScaleCode(1, s), 9000 + 100 * s);
    }

    // Offset 34 is mode 3, sensor 2; 0xFFF6 reads as -10 when signed and as 65526 when unsigned.
    QByteArray odd = blockWith(16 * 2 + 2 * 1, "f6ff");
    odd.replace(16 * 2 + 8 + 2 * 1, 2, QByteArray::fromHex("0500"));
    NormTableView signedView(odd, normLayout(NormLayout::Signed4x4));
    NormTableView unsignedView(odd, normLayout(NormLayout::Unsigned4x4));
    EXPECT_EQ(signedView.zeroCode(3, 2), -10);
    EXPECT_EQ(signedView.fullScaleCode(3, 2), 5);
    EXPECT_EQ(unsignedView.zeroCode(3, 2), 65526);
}

TEST(NormTableBytes, CodesOfModeFourSensorFourAndTheWriteMark)
{
    QByteArray b = zeros();
    NormTableView v(b, normLayout(NormLayout::Unsigned4x4));
    // Mode 4, sensor 4 puts the zero code at 16 * 3 + 2 * 3 = 54 and the full-scale code at 62,
    // both low byte first.
    ASSERT_TRUE(v.setZeroCode(4, 4, 0x1234).ok());
    ASSERT_TRUE(v.setFullScaleCode(4, 4, 0xABCD).ok());
    v.markForWrite();
    EXPECT_EQ(hexAt(b, 54, 2), "34 12");
    EXPECT_EQ(hexAt(b, 62, 2), "cd ab");
    EXPECT_EQ(hexAt(b, 72, 3), "02 00 00");
}

TEST(OptionsBlockBytes, SpeedBitsNamesAndPorts)
{
    const BlockLayout& layout = optionsLayout(OptionsLayout::Crane);
    // Name 1 at byte 73 is "AB", a zero and then "CD"; the name read stops at the first zero.
    QByteArray b = blockWith(73, "4142004344000000");
    b[33] = char(0x14);  // bits 2 and 4: the higher wins, "115200"
    b[114] = char(0x01); // port on, no speed bit
    OptionsBlockView v(b, layout);
    EXPECT_EQ(v.integer(layout.field("rs232Speed")), 3);
    EXPECT_FALSE(v.isSet(layout.field("rs232On")));
    EXPECT_EQ(v.integer(layout.field("comSpeed")), -1);
    EXPECT_TRUE(v.isSet(layout.field("comOn")));
    EXPECT_EQ(v.mechanismName(1), "AB");

    ASSERT_TRUE(v.setText(layout.field("mechanismName2"), QStringLiteral("Мех1")).ok());
    EXPECT_EQ(hexAt(b, 81, 8), "cc e5 f5 31 00 00 00 00");
    ASSERT_TRUE(v.setText(layout.field("mechanismName3"), QStringLiteral("ABCDEFGHIJ")).ok());
    EXPECT_EQ(hexAt(b, 89, 9), "41 42 43 44 45 46 47 48 00"); // cut at 8, byte 97 untouched
    // Speed item 4 sets bit 1 + 4 = 5, which is 0x20; bit 0, the port-on bit, is kept, giving
    // 0x21. Item 0 at byte 33 is bit 1 alone, which is 0x02.
    ASSERT_TRUE(v.setInteger(layout.field("comSpeed"), 4).ok());
    EXPECT_EQ(hexAt(b, 114, 1), "21");
    ASSERT_TRUE(v.setInteger(layout.field("rs232Speed"), 0).ok());
    EXPECT_EQ(hexAt(b, 33, 1), "02");
    ASSERT_TRUE(v.setInteger(layout.field("pollInterval"), 300).ok());
    // 300 is 0x012C, stored low byte first.
    EXPECT_EQ(hexAt(b, 31, 2), "2c 01");
}

TEST(IdentBlockBytes, ServiceLifeDatesAndTexts)
{
    const BlockLayout& layout = identLayout(IdentLayout::Crane);
    QByteArray b = zeros();
    IdentBlockView v(b, layout);
    ASSERT_TRUE(v.setReal(layout.field("serviceLife"), 12.5).ok());
    ASSERT_TRUE(v.setDate(layout.field("installationDate"), QDate(2020, 1, 1)).ok());
    ASSERT_TRUE(v.setInteger(layout.field("recorderYear"), 2020).ok());
    ASSERT_TRUE(v.setText(layout.field("craneMaker"), QString(64, QLatin1Char('x'))).ok());
    ASSERT_TRUE(v.setText(layout.field("certificateValidity"), QString(32, QLatin1Char('y'))).ok());
    EXPECT_EQ(hexAt(b, 504, 4), "00 00 48 41");
    // 0xAB37 is 43831, the day count stored for that date in four little-endian bytes; the year
    // 2020 is 0x07E4.
    EXPECT_EQ(hexAt(b, 109, 4), "37 ab 00 00");
    EXPECT_EQ(hexAt(b, 48, 2), "e4 07");
    // The 64-character text is cut to the 59-byte slot, and the 32-character one to 28 bytes.
    EXPECT_EQ(b.mid(222, 59), QByteArray(59, 'x'));
    EXPECT_EQ(b[281], '\0'); // the owner's slot untouched
    EXPECT_EQ(b.mid(476, 28), QByteArray(28, 'y'));
    EXPECT_EQ(v.installationDate(), QDate(2020, 1, 1));
    EXPECT_FALSE(v.qualityCheckDate().isValid()); // 0: no date
}

TEST(LastOpsBytes, JournalRecordAndOnOffRecord)
{
    // The identification record at 42: minute 30, hour 10, 14.12.(20)26, then a name.
    QByteArray b = blockWith(42, "1e0a0e0c1acbe0efeae8ed");
    const LastOpsView journal(b);
    EXPECT_EQ(journal.entryText(LastOperation::IdentChanged),
              QStringLiteral("14.12.2026  10:30 Лапкин"));
    // An all-zero record yields a single space.
    EXPECT_EQ(journal.entryText(LastOperation::ClockSet), QStringLiteral(" "));
    EXPECT_STREQ(LastOpsView::control(LastOperation::IdentChanged), "eChangePassport");

    // The clock bytes are second, minute, hour, day, month, year minus 2000 and day of week; the
    // eighth byte, 1, is the event.
    const QByteArray record = QByteArray::fromHex("1e0f0a0e0c1a0201");
    const OnOffRecordView onOff(record);
    EXPECT_EQ(onOff.clock().toHex(' '), "1e 0f 0a 0e 0c 1a 02");
    EXPECT_EQ(onOff.event(), 1);
}

} // namespace
} // namespace luva::test
