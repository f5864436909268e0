// The status records as the monitoring window reads them: the CRC verdict, the value
// rows, the list bits and the chart points per build, and the rules that decide what
// a tick plots and logs.
#include <gtest/gtest.h>

#include <QTime>

#include "poll/devicestatus.h"
#include "profile/profile.h"
#include "../service/records.h"

namespace luva {
namespace {

using test::RecordBuilder;

// A sealed record gets the fixed link caption; a failed one names the computed code first and the
// received code second, each as two uppercase hex digits joined by the word shown.
TEST(StatusDecode, CaptionNamesBothCodesInUpperCaseHex)
{
    // all zero: the CRC of 63 zero bytes is EE
    EXPECT_EQ(crcCaption(checkRecordCrc(QByteArray(64, '\0'))), "Ошибка CRC EE и 00");
    EXPECT_EQ(crcCaption(checkRecordCrc(RecordBuilder().sealed())), "Прямая связь");
    // The expected text is built from the verdict's own fields, so the test holds for whatever
    // codes the broken record yields; it only relies on them differing, which the next check
    // asserts.
    const QByteArray bad = RecordBuilder().u8(0, 0x0F).broken();
    const CrcVerdict v = checkRecordCrc(bad);
    EXPECT_FALSE(v.ok());
    EXPECT_EQ(crcCaption(v), QStringLiteral("Ошибка CRC ") + QString::asprintf("%02X", v.computed)
                                 + QStringLiteral(" и ") + QString::asprintf("%02X", v.received));
    // single-digit codes keep their leading zero
    CrcVerdict small{0x0A, 0x01};
    // The braces fill the computed code before the received one, so 0x0A is printed first, padded
    // to "0A".
    EXPECT_EQ(crcCaption(small), "Ошибка CRC 0A и 01");
}

// A failed CRC does not stop decoding: every field still reads from the zero bytes, and the mode
// byte 0 is shown as 1 in the fifth row of list 2.
TEST(StatusDecode, AllZeroBufferShowsZerosAndModeOne)
{
    const DecodedStatus d = decodeStatus(profileFor(Build::Zudu4), QByteArray(64, '\0'));
    EXPECT_FALSE(d.crc.ok());
    EXPECT_EQ(d.rows1, QStringList({"0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(d.rows2, QStringList({"0", "0", "0", "0", "1", "0", "0"}));
    // Lists are indexed 1 to 8; slot 0 of listBits is never checked.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(d.listBits[std::size_t(n)], 0) << "list " << n;
}

// Values in the Russian locale of the tests: decimal comma, no grouping.
struct RowCase {
    const char* what;
    Build build;
    // Zudu records are 64 bytes; Norda records are built with 32.
    QByteArray record;
    int list; // 1 or 2
    int row;  // 1-based
    // Expected row text, with a decimal comma and trailing zeros dropped.
    QString text;
};

// Lets gtest print the case label on failure instead of dumping the record bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.what; }

class RowTable : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowTable, ShowsTheFieldAsTheRowSays)
{
    const RowCase& c = GetParam();
    const DecodedStatus d = decodeStatus(profileFor(c.build), c.record);
    // Any list number other than 1 reads list 2.
    const QStringList& rows = c.list == 1 ? d.rows1 : d.rows2;
    // Stops the case before rows[c.row - 1] could index past the end.
    ASSERT_LE(c.row, rows.size()) << c.what;
    EXPECT_EQ(rows[c.row - 1], c.text) << c.what;
}

// A nonzero word at offset 6 marks an error whose code is byte 29; indicator 1 (1234) and
// indicator 2 (2500) sit at 17 and 19. The builder is left unsealed so each case seals its own
// copy.
const RecordBuilder kErrorRecord =
    RecordBuilder().u16(6, 0x0001).u8(29, 13).u16(17, 1234).u16(19, 2500);

// In Zudu4, ADC codes show raw and unsigned, loads are signed and scaled by 0.01 (-50 gives -0,5,
// 1200 gives 12), mode shows one more than its byte, and a nonzero error word in either byte
// replaces indicator 1 with "E-" and the code.
INSTANTIATE_TEST_SUITE_P(
    Zudu4, RowTable,
    ::testing::Values(
        RowCase{"adc 1 unsigned", Build::Zudu4, RecordBuilder().u16(9, 65535).sealed(), 1, 1, "65535"},
        RowCase{"adc 4", Build::Zudu4, RecordBuilder().u16(15, 16384).sealed(), 1, 4, "16384"},
        RowCase{"load -50", Build::Zudu4, RecordBuilder().s16(30, -50).sealed(), 1, 5, "-0,5"},
        RowCase{"load 1234", Build::Zudu4, RecordBuilder().s16(36, 1234).sealed(), 1, 8, "12,34"},
        RowCase{"load 1200", Build::Zudu4, RecordBuilder().s16(32, 1200).sealed(), 1, 6, "12"},
        RowCase{"current -5", Build::Zudu4, RecordBuilder().s16(21, -5).sealed(), 2, 1, "-0,05"},
        RowCase{"current 4", Build::Zudu4, RecordBuilder().s16(27, 32767).sealed(), 2, 4, "327,67"},
        RowCase{"mode 0 shows 1", Build::Zudu4, RecordBuilder().u8(8, 0).sealed(), 2, 5, "1"},
        RowCase{"mode 3 shows 4", Build::Zudu4, RecordBuilder().u8(8, 3).sealed(), 2, 5, "4"},
        RowCase{"indicator 10000", Build::Zudu4, RecordBuilder().u16(17, 10000).sealed(), 2, 6, "100"},
        RowCase{"error word shows code", Build::Zudu4, kErrorRecord.sealed(), 2, 6, "E-13"},
        RowCase{"indicator 2 beside error", Build::Zudu4, kErrorRecord.sealed(), 2, 7, "25"},
        RowCase{"error in high byte", Build::Zudu4, RecordBuilder().u16(6, 0x0100).u8(29, 2).sealed(),
                2, 6, "E-2"},
        RowCase{"indicator large no grouping", Build::Zudu4,
                RecordBuilder().u16(17, 65535).sealed(), 2, 6, "655,35"}));

// Other builds move the same fields: Zudu2w puts load 2 in row 4 and mode in row 3, Zudu5 adds
// rows 8 to 11 scaled by 0.01 (500 gives 5), and Norda reads 0xFFFB as signed -5 times 0.1, giving
// -0,5.
INSTANTIATE_TEST_SUITE_P(
    OtherBuilds, RowTable,
    ::testing::Values(
        RowCase{"2w: load 2 is row 4", Build::Zudu2w, RecordBuilder().s16(32, -150).sealed(), 1, 4, "-1,5"},
        RowCase{"2w: adc 2 is row 2", Build::Zudu2w, RecordBuilder().u16(11, 777).sealed(), 1, 2, "777"},
        RowCase{"2w: mode is row 3", Build::Zudu2w, RecordBuilder().u8(8, 1).sealed(), 2, 3, "2"},
        RowCase{"2w: indicator 1 is row 4", Build::Zudu2w, kErrorRecord.sealed(), 2, 4, "E-13"},
        RowCase{"5: capacity row 8", Build::Zudu5, RecordBuilder().u16(38, 500).sealed(), 2, 8, "5"},
        RowCase{"5: crane load row 9", Build::Zudu5, RecordBuilder().u16(40, 1234).sealed(), 2, 9, "12,34"},
        RowCase{"5: winch 1 row 10", Build::Zudu5, RecordBuilder().u16(42, 1).sealed(), 2, 10, "0,01"},
        RowCase{"5: winch 2 row 11", Build::Zudu5, RecordBuilder().u16(44, 65535).sealed(), 2, 11, "655,35"},
        RowCase{"1b: loads still in list 1", Build::Zudu1b, RecordBuilder().s16(30, 100).sealed(), 1, 5, "1"},
        RowCase{"norda: adc 4", Build::Norda, RecordBuilder(32).u16(13, 4321).sealed(), 1, 4, "4321"},
        RowCase{"norda: capacity", Build::Norda, RecordBuilder(32).u16(20, 2500).sealed(), 2, 1, "25"},
        RowCase{"norda: reach 1234", Build::Norda, RecordBuilder(32).u16(24, 1234).sealed(), 2, 3, "12,34"},
        RowCase{"norda: boom angle FFFB", Build::Norda, RecordBuilder(32).u16(26, 0xFFFB).sealed(), 2, 4, "-0,5"},
        RowCase{"norda: crane angle", Build::Norda, RecordBuilder(32).s16(28, 900).sealed(), 2, 5, "90"},
        RowCase{"norda: mode 0 shows 1", Build::Norda, RecordBuilder(32).sealed(), 2, 6, "1"},
        RowCase{"norda: error word 0x0100 code 7", Build::Norda,
                RecordBuilder(32).u16(4, 0x0100).u8(19, 7).u16(15, 5000).sealed(), 2, 7, "E-7"},
        RowCase{"norda: indicator 1", Build::Norda, RecordBuilder(32).u16(15, 5000).sealed(), 2, 7, "50"},
        RowCase{"norda: indicator 2", Build::Norda, RecordBuilder(32).u16(17, 123).sealed(), 2, 8, "1,23"}));

// A zero buffer of each build's status size must give as many rows as the window's layout labels,
// and as many chart points as the layout plots.
TEST(StatusDecode, RowCountsFollowTheBuild)
{
    struct Case {
        Build build;
        int size, rows1, rows2;
    };
    // Zudu5's list 2 has 11 rows, the 7 of Zudu4 plus its four extra fields; Norda has 4 and 8.
    for (const Case c : {Case{Build::Zudu4, 64, 8, 7}, Case{Build::Zudu2w, 64, 4, 4},
                         Case{Build::Zudu5, 64, 8, 11}, Case{Build::Zudu1a, 64, 8, 7},
                         Case{Build::Zudu1b, 64, 8, 7}, Case{Build::Norda, 32, 4, 8}}) {
        const DecodedStatus d = decodeStatus(profileFor(c.build), QByteArray(c.size, '\0'));
        const MonitorLayout& l = monitorLayout(profileFor(c.build));
        EXPECT_EQ(d.rows1.size(), c.rows1) << int(c.build);
        EXPECT_EQ(d.rows2.size(), c.rows2) << int(c.build);
        EXPECT_EQ(l.rows1.size(), c.rows1) << int(c.build);
        EXPECT_EQ(l.rows2.size(), c.rows2) << int(c.build);
        EXPECT_EQ(int(d.points.size()), l.plottedSeries) << int(c.build);
    }
}

TEST(StatusDecode, EachListShowsItsStatusByte)
{
    // byte i holds 1 << i plus a marker bit 7, so each list's bits name their byte
    RecordBuilder b;
    // The 0x80 bit makes a list that reads the right byte through a mask, or the wrong byte, fail
    // visibly.
    for (int i = 0; i < 8; ++i)
        b.u8(i, std::uint8_t((1 << i) | 0x80));
    const DecodedStatus d = decodeStatus(profileFor(Build::Zudu4), b.sealed());
    // list N -> status byte, from the window's table
    const std::array<int, 9> byteOf{-1, 7, 4, 1, 5, 0, 2, 3, 6};
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(d.listBits[std::size_t(n)], (1 << byteOf[std::size_t(n)]) | 0x80) << "list " << n;

    // Norda records carry six status bytes and no marker bit.
    RecordBuilder p(32);
    for (int i = 0; i < 6; ++i)
        p.u8(i, std::uint8_t(1 << i));
    const DecodedStatus nd = decodeStatus(profileFor(Build::Norda), p.sealed());
    // -1 marks lists 2 and 3, which have no status byte in Norda and must read 0.
    const std::array<int, 9> nordaByte{-1, 5, -1, -1, 3, 0, 1, 2, 4};
    for (int n = 1; n <= 8; ++n) {
        const int byte = nordaByte[std::size_t(n)];
        EXPECT_EQ(nd.listBits[std::size_t(n)], byte < 0 ? 0 : 1 << byte) << "norda list " << n;
    }
}

// The four ADC codes are plotted raw, then the four loads times 0.01, so 10000 gives 100 and 1
// gives 0.01; Zudu2w keeps only the first two points, Zudu5 only the four codes.
TEST(StatusDecode, ChartPointsAreAdcCodesThenLoadPercentages)
{
    const QByteArray r = RecordBuilder()
                             .u16(9, 100).u16(11, 200).u16(13, 300).u16(15, 400)
                             .s16(30, -50).s16(32, 10000).s16(34, 1).s16(36, 0)
                             .sealed();
    EXPECT_EQ(decodeStatus(profileFor(Build::Zudu4), r).points,
              (std::vector<double>{100, 200, 300, 400, -0.5, 100, 0.01, 0}));
    EXPECT_EQ(decodeStatus(profileFor(Build::Zudu2w), r).points, (std::vector<double>{100, 200}));
    EXPECT_EQ(decodeStatus(profileFor(Build::Zudu5), r).points, (std::vector<double>{100, 200, 300, 400}));
    // Norda's ADC codes sit at offsets 7 to 13, two bytes apart.
    const QByteArray n = RecordBuilder(32).u16(7, 1).u16(9, 2).u16(11, 3).u16(13, 4).sealed();
    EXPECT_EQ(decodeStatus(profileFor(Build::Norda), n).points, (std::vector<double>{1, 2, 3, 4}));
}

// Bytes beyond the buffer's end read as zero rather than failing the decode.
TEST(StatusDecode, ShortRecordReadsMissingBytesAsZero)
{
    // bytes 0..9 hold 1: the first ADC code has its low byte only
    const DecodedStatus d = decodeStatus(profileFor(Build::Zudu4), QByteArray(10, '\x01'));
    EXPECT_EQ(d.rows1[0], "1");
    EXPECT_EQ(d.rows1[1], "0");
    // Byte 8 holds 1, and mode is shown one higher.
    EXPECT_EQ(d.rows2[4], "2"); // mode byte 8
    // List 5 reads status byte 0, which holds 1.
    EXPECT_EQ(d.listBits[5], 1);
}

// For every build, each field lies inside the record and no byte belongs to two fields; bytes
// owned by no field are allowed.
TEST(StatusDecode, RecordTablesFitTheRecordAndOwnEachByteOnce)
{
    for (Build build : kAllBuilds) {
        const Profile& profile = profileFor(build);
        const BlockLayout& layout = statusLayout(profile.layouts.status);
        ASSERT_EQ(layout.size(), profile.statusSize) << profile.id.toStdString();
        std::vector<int> owner(std::size_t(layout.size()), 0);
        for (const Field& f : layout.fields()) {
            // byteSize gives how many bytes the field spans from its offset.
            ASSERT_LE(f.offset + byteSize(f), layout.size()) << f.name;
            for (int i = f.offset; i < f.offset + byteSize(f); ++i)
                EXPECT_EQ(owner[std::size_t(i)]++, 0) << profile.id.toStdString() << " byte " << i;
        }
        // The CRC is always the record's last byte.
        EXPECT_EQ(layout.field("crc").offset, profile.statusSize - 1);
        // Only Zudu5 and Norda records carry a capacity field.
        EXPECT_EQ(layout.has("capacity"), build == Build::Zudu5 || build == Build::Norda);
    }
}

// What one tick adds to the chart, per build and state.
TEST(PlotPolicy, OnlyIntactReadingsAreLogged)
{
    // Only the pair (false, true) logs; a true first argument blocks logging whatever the second
    // is.
    EXPECT_TRUE(logsReading(false, true));
    EXPECT_FALSE(logsReading(false, false));
    EXPECT_FALSE(logsReading(true, true));
    EXPECT_FALSE(logsReading(true, false));
}

TEST(LegendVisibility, TwoOrMoreTickedBoxes)
{
    struct Case {
        std::array<bool, 4> ticked;
        bool visible;
    };
    const Case cases[] = {
        {{false, false, false, false}, false}, {{false, true, false, false}, false},
        {{true, false, false, false}, false},  {{false, true, false, true}, true},
        {{true, true, false, false}, true},    {{true, true, true, true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(legendVisible(c.ticked), c.visible)
            << c.ticked[0] << c.ticked[1] << c.ticked[2] << c.ticked[3];
}

TEST(TrackBar, AxisAroundTheMidCode)
{
    struct Case {
        int position;
        AxisRange range;
    };
    for (const Case c : {Case{17000, {-616, 33384}}, Case{100, {16284, 16484}},
                         Case{1000, {15384, 17384}}, Case{8192, {8192, 24576}}})
        EXPECT_EQ(trackBarRange(c.position), c.range) << c.position;
}

TEST(TextLogLine, TimeThenTabSeparatedValues)
{
    EXPECT_EQ(logLine(QTime(9, 5, 7, 42), {"16384", "-0,5"}), "09:05:07.042\t16384\t-0,5");
    EXPECT_EQ(logLine(QTime(23, 59, 59, 999), {}), "23:59:59.999");
    EXPECT_EQ(logLine(QTime(0, 0, 0, 0), {"1", "2", "3", "4"}), "00:00:00.000\t1\t2\t3\t4");
}

TEST(GeneralNumber, ShortestTextInTheLocale)
{
    struct Case {
        double v;
        const char* text;
    };
    for (const Case c : {Case{12.34, "12,34"}, Case{12, "12"}, Case{-0.05, "-0,05"},
                         Case{1234.5, "1234,5"}, Case{0, "0"}, Case{1234 * 0.01, "12,34"},
                         Case{-32768 * 0.01, "-327,68"}})
        EXPECT_EQ(generalNumber(c.v), QString::fromUtf8(c.text)) << c.v;
}

} // namespace
} // namespace luva
