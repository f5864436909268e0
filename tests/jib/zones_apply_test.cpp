// The zones and limits as the mode page shows them and as the apply packs them into
// the packed copy of the mode block: what is kept, what is stored, what is refused.
#include <gtest/gtest.h>

#include "qtprint.h"
#include "jib/zonegrid.h"

namespace luva::test {
namespace {

// QByteArray::fromHex skips the spaces, so the fields of a record can be grouped in the literal
// for reading.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// A 5-byte-zone block of luva-zudu-1a/1b and a 6-byte one of luva-zudu-5: zones 1 to 3
// at 3,0 / 5,0 / 7,5 m with codes 1000 / 1300 / 1750, zones 4 to 12 unused; every other
// byte in a pattern.
QByteArray pattern()
{
    // Neighbouring bytes differ by 31 (mod 256), so any byte the apply moves or clears by mistake
    // shows up in the byte comparisons.
    QByteArray b(528, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 31 + 3) & 0xFF);
    return b;
}
QByteArray block(Build build)
{
    QByteArray b = pattern();
    // In Zudu5, three 6-byte zone entries start at 91, the other nine entries (54 bytes) are
    // zeroed up to 163, and six 4-byte limit values fill 163 to 187. The other builds use 5-byte
    // entries: three entries, then 45 zeroed bytes ending at 151. No limit bytes are set for them,
    // so Zudu1b's limits are read from pattern bytes.
    if (build == Build::Zudu5) {
        b.replace(91, 18, hex("E803FA001E00 1405EB003200 D606DC004B00"));
        b.replace(109, 54, QByteArray(54, '\0'));
        b.replace(163, 24, hex("0000A041 00007041 0000A041 00009041 00007A43 00007A44"));
    } else {
        b.replace(91, 15, hex("E803641E00 14055E3200 D606584B00"));
        b.replace(106, 45, QByteArray(45, '\0'));
    }
    return b;
}

// The outcome of one apply: the refusal text, which is empty when accepted, and the block bytes
// afterwards.
struct Packed {
    QString refusal;
    QByteArray bytes;
};

// Mirrors the page: the state shown from the bytes stays as the baseline and a copy is edited, so
// packJibTail can compare the two and store only what differs or was touched. The edit itself must
// stay ok even when the result is a refusal.
Packed pack(Build build, const QByteArray& bytes, const std::function<void(JibPageState&)>& edit)
{
    const JibPageState shown = showJibTail(bytes, profileFor(build));
    JibPageState page = shown;
    edit(page);
    BlockEdit e(bytes);
    const QString refusal = packJibTail(shown, page, profileFor(build), e);
    EXPECT_TRUE(e.ok());
    return {refusal, e.result()};
}

TEST(ZonesShown, ReachesAndLoadsAsTheirShortestTexts)
{
    const JibPageState five = showJibTail(block(Build::Zudu5), profileFor(Build::Zudu5));
    ASSERT_EQ(five.zones.size(), 12u);
    // Reaches are shown in their shortest form ("3", not "3,0"). Zudu5 loads are tonnes with one
    // decimal, and unused zones show "0" in every cell.
    EXPECT_EQ(five.zones[0], (ZoneRow{"1", "3", "1000", "25"}));
    EXPECT_EQ(five.zones[1], (ZoneRow{"2", "5", "1300", "23,5"}));
    EXPECT_EQ(five.zones[2], (ZoneRow{"3", "7,5", "1750", "22"}));
    EXPECT_EQ(five.zones[11], (ZoneRow{"12", "0", "0", "0"}));
    EXPECT_EQ(five.limits.at(JibLimit::QL2), 18.0);
    EXPECT_EQ(five.limits.at(JibLimit::HoistLoad1), 2.5);
    // A freshly shown page has no touched limits.
    EXPECT_TRUE(five.touched.empty());

    const JibPageState oneA = showJibTail(block(Build::Zudu1a), profileFor(Build::Zudu1a));
    // In Zudu1a the load is a whole percent rather than tonnes.
    EXPECT_EQ(oneA.zones[1], (ZoneRow{"2", "5", "1300", "94"}));
    EXPECT_TRUE(oneA.limits.empty());
    EXPECT_EQ(showJibTail(block(Build::Zudu1b), profileFor(Build::Zudu1b)).limits.size(), 4u);

    // The fourth header follows the load unit: tonnes for Zudu5, percent for the 5-byte builds.
    EXPECT_EQ(zoneHeaders(profileFor(Build::Zudu5))[3], QStringLiteral("Нагрузка,т"));
    EXPECT_EQ(zoneHeaders(profileFor(Build::Zudu1b))[3], QStringLiteral("Нагрузка,%"));
}

TEST(ZonesShown, LimitsBeforeTheFirstRead)
{
    const auto oneB = initialLimits(profileFor(Build::Zudu1b));
    EXPECT_EQ(oneB.at(JibLimit::Q1), 20.0);
    EXPECT_EQ(oneB.at(JibLimit::QL1), 20.0);
    EXPECT_EQ(oneB.at(JibLimit::Q2), 20.0);
    EXPECT_EQ(oneB.at(JibLimit::QL2), 18.0);
    const auto five = initialLimits(profileFor(Build::Zudu5));
    EXPECT_EQ(five.size(), 6u);
    for (const auto& [limit, value] : five)
        EXPECT_EQ(value, 0.0) << limitControl(limit);
    EXPECT_TRUE(initialLimits(profileFor(Build::Zudu1a)).empty());
}

TEST(ZonesApply, AnUnchangedPageKeepsEveryByteEvenOfOddZones)
{
    for (Build build : {Build::Zudu5, Build::Zudu1a, Build::Zudu1b}) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        // Zone 5 nearer than zone 2 and a limit that one decimal cannot show: as read.
        QByteArray odd = block(build);
        // Zone 5 is index 4, so its reach sits at 91 + 4*entry + reachAt. For Zudu5 that is 91 +
        // 24 + 4 = 119, and for the 5-byte builds 91 + 20 + 3 = 114.
        const int entry = build == Build::Zudu5 ? 6 : 5;
        const int reachAt = build == Build::Zudu5 ? 4 : 3;
        odd.replace(91 + 4 * entry + reachAt, 2, hex("1400"));
        // Zudu1a has no limits. The offset 167 is Zudu5's second limit, and 155 is one of
        // Zudu1b's.
        if (build != Build::Zudu1a)
            odd.replace(build == Build::Zudu5 ? 167 : 155, 4, hex("01007041"));
        // With nothing differing and nothing touched, every byte must come back as read, even a
        // reach order the apply would refuse if typed, or a limit the page cannot show exactly.
        const Packed p = pack(build, odd, [](JibPageState&) {});
        EXPECT_TRUE(p.refusal.isEmpty()) << p.refusal.toStdString();
        EXPECT_EQ(p.bytes.toHex(' '), odd.toHex(' '));
    }
}

TEST(ZonesApply, EditedZonesAndTouchedLimitsAreStored)
{
    // luva-zudu-5: zone 2 at 6,5 m with 3000 and 10,5 t; zone 4 filled as the editor
    // leaves unused zones; zone 3's empty reach keeps its bytes; ePVM1 2,5 t touched.
    const Packed five = pack(Build::Zudu5, block(Build::Zudu5), [](JibPageState& s) {
        // Zone 2's entry starts at 91 + 6 = 97. Its 6 bytes take code 3000, load 105 tenths and
        // reach 65 tenths.
        s.zones[1] = {"2", "6,5", "3000", "10,5"};
        // An empty reach skips the whole row, so "x" and "y" are never parsed and zone 3 keeps its
        // bytes.
        s.zones[2] = {"3", "", "x", "y"};
        // All zeros match the zeroed entry, so zone 4's bytes stay the same.
        s.zones[3] = {"4", "0", "0", "0"};
        // HoistLoad1 is touched at the value it already has, so its bytes are rewritten unchanged.
        s.limits[JibLimit::HoistLoad1] = 2.5;
        s.limits[JibLimit::Q1] = 7.0; // shown, not touched: kept
        s.touched.insert(JibLimit::HoistLoad1);
        // Inserting into touched before the value is set makes no difference, because pack only
        // sees the finished state.
        s.touched.insert(JibLimit::QL1);
        s.limits[JibLimit::QL1] = 21.5;
    });
    ASSERT_TRUE(five.refusal.isEmpty()) << five.refusal.toStdString();
    QByteArray expected = block(Build::Zudu5);
    expected.replace(97, 6, hex("B80B 6900 4100"));
    expected.replace(171, 4, hex("0000AC41")); // QL1 21,5
    EXPECT_EQ(five.bytes.toHex(' '), expected.toHex(' '));

    // luva-zudu-1a: the percent byte, and nothing after the zones.
    const Packed oneA = pack(Build::Zudu1a, block(Build::Zudu1a), [](JibPageState& s) {
        // A load of 255 is the most the single percent byte holds. Zone 4's entry at 91 + 3*5 =
        // 106 was zeroed and is now filled; its 9 m is above zone 3's 7,5 m, so the reaches still
        // rise.
        s.zones[0] = {"1", "2", "900", "255"};
        s.zones[3] = {"4", "9", "2000", "40"};
    });
    ASSERT_TRUE(oneA.refusal.isEmpty()) << oneA.refusal.toStdString();
    expected = block(Build::Zudu1a);
    expected.replace(91, 5, hex("8403FF1400"));
    expected.replace(106, 5, hex("D007285A00"));
    EXPECT_EQ(oneA.bytes.toHex(' '), expected.toHex(' '));
}

TEST(ZonesApply, TenfoldCellsPackWithoutDrift)
{
    // Zone 1 of a block whose zones are all unused; its reach and load (luva-zudu-5).
    QByteArray empty = block(Build::Zudu5);
    // All twelve 6-byte entries are zeroed (72 bytes), so zone 1 is the only filled zone and no
    // rising-reach rule involves another zone.
    empty.replace(91, 72, QByteArray(72, '\0'));
    const struct {
        const char* text;
        const char* tenths; // the U16 as stored; nullptr: refused
        const char* shown;  // after the next read
    } cases[] = {
        {"12,5", "7D00", "12,5"},   {"12", "7800", "12"},    {"0", "0000", "0"},
        {"2,3", "1700", "2,3"}, // 22.999999999999996 in binary
        {"0,1", "0100", "0,1"},     {"12,50", "7D00", "12,5"}, {" 7,0 ", "4600", "7"},
        {"6553,5", "FFFF", "6553,5"},
        {"12,55", nullptr, nullptr}, {"4,35", nullptr, nullptr}, {"6553,6", nullptr, nullptr},
        {"12.5", "7D00", "12,5"}, // typed with a point
        {"-0,5", nullptr, nullptr},  {"1\u00A0000", nullptr, nullptr}, {"1,2.5", nullptr, nullptr},
        {"inf", nullptr, nullptr},   {"abc", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // The reach and the load both take the same text because both are tenfold cells, so both
        // must yield the same tenths.
        const Packed p = pack(Build::Zudu5, empty, [&](JibPageState& s) { s.zones[0] = {"1", text, "1000", text}; });
        // A refused text must leave every byte of the block as it was.
        if (!c.tenths) {
            EXPECT_FALSE(p.refusal.isEmpty());
            EXPECT_EQ(p.bytes, empty);
            continue;
        }
        ASSERT_TRUE(p.refusal.isEmpty()) << p.refusal.toStdString();
        // Zone 1's entry: code 1000, then the load tenths, then the reach tenths, each a
        // little-endian U16. For example, "12,5" becomes 125, stored as 7D00.
        EXPECT_EQ(p.bytes.mid(91, 6).toHex(' '), (hex("E803") + hex(c.tenths) + hex(c.tenths)).toHex(' '));
        // Read back, each value shows in its shortest text: "12,50" becomes "12,5" and " 7,0 "
        // becomes "7".
        const JibPageState again = showJibTail(p.bytes, profileFor(Build::Zudu5));
        EXPECT_EQ(again.zones[0][ReachColumn], QString::fromUtf8(c.shown));
        EXPECT_EQ(again.zones[0][LoadColumn], QString::fromUtf8(c.shown));
    }
}

TEST(ZonesApply, RefusalsNameTheZoneAndChangeNothing)
{
    // Each refusal names the zone number, the column header and the typed text, and then gives
    // either the allowed range or the format rule.
    const struct {
        Build build;
        int row;
        ZoneRow cells;
        const char* refusal;
    } cases[] = {
        {Build::Zudu5, 1, {"2", "6553,6", "1300", "23,5"}, "Зона 2, «Вылет, м»: «6553,6» вне диапазона от 0 до 6553,5."},
        {Build::Zudu5, 1, {"2", "-1", "1300", "23,5"}, "Зона 2, «Вылет, м»: «-1» вне диапазона от 0 до 6553,5."},
        {Build::Zudu5, 1, {"2", "12,55", "1300", "23,5"},
         "Зона 2, «Вылет, м»: «12,55» не число с одним знаком после запятой."},
        {Build::Zudu5, 1, {"2", "?", "1300", "23,5"}, "Зона 2, «Вылет, м»: «?» не число с одним знаком после запятой."},
        {Build::Zudu5, 1, {"2", "nan", "1300", "23,5"},
         "Зона 2, «Вылет, м»: «nan» не число с одним знаком после запятой."},
        {Build::Zudu5, 2, {"3", "7,5", "65536", "22"}, "Зона 3, «Код датчика»: «65536» вне диапазона от 0 до 65535."},
        {Build::Zudu5, 2, {"3", "7,5", "-1", "22"}, "Зона 3, «Код датчика»: «-1» вне диапазона от 0 до 65535."},
        {Build::Zudu5, 2, {"3", "7,5", "17,5", "22"}, "Зона 3, «Код датчика»: «17,5» не целое число."},
        {Build::Zudu5, 0, {"1", "3", "1000", "6553,6"}, "Зона 1, «Нагрузка,т»: «6553,6» вне диапазона от 0 до 6553,5."},
        {Build::Zudu1a, 0, {"1", "3", "1000", "256"}, "Зона 1, «Нагрузка,%»: «256» вне диапазона от 0 до 255."},
        {Build::Zudu1b, 0, {"1", "3", "1000", "99,5"}, "Зона 1, «Нагрузка,%»: «99,5» не целое число."},
        {Build::Zudu1b, 2, {"3", "5", "1750", "88"},
         "Зона 3: вылет 5 м не больше вылета зоны 2 (5 м). Вылеты зон должны возрастать."},
        {Build::Zudu5, 3, {"4", "4", "2000", "20"},
         "Зона 4: вылет 4 м не больше вылета зоны 3 (7,5 м). Вылеты зон должны возрастать."},
        {Build::Zudu1a, 5, {"6", "9", "2000", "20"},
         "Зона 6: вылет 9 м задан после зоны 4 с вылетом 0. Зоны с вылетом 0 могут стоять только после "
         "последней зоны."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        const QByteArray before = block(c.build);
        const Packed p = pack(c.build, before, [&](JibPageState& s) {
            // The row index is 0-based, while the zone number in the message is row + 1.
            s.zones[std::size_t(c.row)] = c.cells;
            // p.bytes must still equal before, so one bad cell discards the whole apply, including
            // this touched limit.
            s.limits[JibLimit::Q1] = 3.0; // a limit touched beside the bad cell is not stored either
            s.touched.insert(JibLimit::Q1);
        });
        EXPECT_EQ(p.refusal, QString::fromUtf8(c.refusal));
        EXPECT_EQ(p.bytes, before);
    }
}

// Clearing each row leaves every reach empty, so each row is skipped: nothing is written and
// nothing is refused, even though codes and loads are empty too.
TEST(ZonesApply, NoZoneFilledWritesNothing)
{
    // The grid before any read, or emptied: every row skipped, the zones as they were.
    for (Build build : {Build::Zudu5, Build::Zudu1a}) {
        const QByteArray before = block(build);
        const Packed p = pack(build, before, [](JibPageState& s) {
            for (ZoneRow& row : s.zones)
                row = {};
        });
        EXPECT_TRUE(p.refusal.isEmpty());
        EXPECT_EQ(p.bytes, before);
    }
}

} // namespace
} // namespace luva::test
