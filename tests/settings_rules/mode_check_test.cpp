// The mode apply without widgets: what the fill shows, the check's refusals with their
// exact texts, the weight rules, the packing byte by byte, and the reset when another
// load-handling device is picked.
#include <gtest/gtest.h>

#include <QByteArray>

#include "settings/modecheck.h"
#include "qtprint.h"

namespace luva::test {
namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// A block of 528 bytes with `bytes` written at `offset`.
QByteArray blockWith(std::initializer_list<std::pair<int, QByteArray>> parts)
{
    // The block starts as 528 zero bytes, and each part overwrites exactly its own length in
    // place, so the size never changes. Parts are written in list order, so a later part that
    // overlaps an earlier one wins.
    QByteArray b(528, '\0');
    for (const auto& [offset, bytes] : parts)
        b.replace(offset, bytes.size(), bytes);
    return b;
}

// Expected texts are built with this character rather than a plain space, so they compare equal to
// the formatted output character for character.
const QChar kGroup(0x00A0); // the Russian group separator

// ---- The fill -------------------------------------------------------------------------

TEST(ModeFill, ShowsStoredValuesAsTheControlsHoldThem)
{
    // Each value sits where the fill can't show it as stored. 127 and -128 are pulled in to the
    // spin edits' edges of 125 and -125. 12.34 shows with one decimal as "12,3", and 0.125 rounds
    // to "0,13" in a two-decimal weight edit. The 0xFF equipment byte matches no list item.
    const QByteArray block = blockWith({
        {0, hex("FF")},             // no load-handling device
        {2, hex("00509A44")},       // 1234.5 t
        {6, hex("A4704541")},       // 12.34 t
        {30, hex("7F")},            // 127 %, above the spin edit's 125
        {46, hex("FC05")},          // -4 %, 5 %
        {49, hex("80")},            // -128 %, below -125
        {52, hex("0C")},            // bits 2 and 3
        {58, hex("0000003E")},      // 0.125 t
    });
    const ModePageState s = showModeBlock(block, ModePageKind::of(ModeLayout::Crane));
    // -1 means no list item is selected, which is how a stored byte with no matching item is
    // shown.
    EXPECT_EQ(s.number("chbEquipment"), -1);
    EXPECT_EQ(s.text("eSumGruz"), QStringLiteral("1") + kGroup + QStringLiteral("234,5"));
    EXPECT_EQ(s.text("eGruz1"), QStringLiteral("12,3"));
    // Unset capacities show with one decimal and unset weights with two, so zero reads "0,0" here
    // and "0,00" for Edit2.
    EXPECT_EQ(s.text("eGruz2"), QStringLiteral("0,0"));
    EXPECT_EQ(s.text("Edit1"), QStringLiteral("0,13"));
    EXPECT_EQ(s.text("Edit2"), QStringLiteral("0,00"));
    EXPECT_EQ(s.number("PrevStop"), 125);
    EXPECT_EQ(s.number("NullDown"), -4);
    EXPECT_EQ(s.number("NullUp"), 5);
    EXPECT_EQ(s.number("DopPorog"), -125);
    EXPECT_EQ(s.number("GTok"), 1);
    // Filling the page marks no control as touched. Later edits are then the only thing that makes
    // apply write a control.
    EXPECT_TRUE(s.touched.isEmpty());
}

// Each layout's equipment list holds a different range of items, so the same byte can be shown in
// one layout and refused in another. For example, 8 shows on Crane but 9 does not, and 3 shows on
// TwoWinch but 4 does not.
TEST(ModeFill, ListsShowOnlyTheirOwnItems)
{
    struct Case {
        ModeLayout layout;
        char byte0;
        int shown;
    };
    for (const Case& c : {Case{ModeLayout::Crane, 8, 8}, Case{ModeLayout::Crane, 9, -1},
                          Case{ModeLayout::TwoWinch, 3, 3}, Case{ModeLayout::TwoWinch, 4, -1},
                          Case{ModeLayout::Jib, 6, 6}}) {
        // Byte 1 = 2 yields no relay item (-1) in every layout, and byte 74 = 1 selects the
        // net/gross item 1.
        const QByteArray block = blockWith({{0, QByteArray(1, c.byte0)}, {1, hex("02")}, {74, hex("01")}});
        const ModePageState s = showModeBlock(block, ModePageKind::of(c.layout));
        EXPECT_EQ(s.number("chbEquipment"), c.shown) << int(c.byte0);
        EXPECT_EQ(s.number("cbRelayCnt"), -1);
        EXPECT_EQ(s.number("cbBrutto"), 1);
    }
}

// readNumber strips surrounding spaces and the group separator, and takes a comma or a point as
// the decimal mark. Empty or non-numeric text gives no value, which converts to false.
TEST(ModeFill, GroupSeparatedNumbersReadBack)
{
    EXPECT_EQ(readNumber(QStringLiteral("1") + kGroup + QStringLiteral("234,5")), 1234.5);
    EXPECT_EQ(readNumber(QStringLiteral(" 0,0 ")), 0.0);
    EXPECT_EQ(readNumber(QStringLiteral("12,5")), 12.5);
    EXPECT_FALSE(readNumber(QStringLiteral("")));
    EXPECT_FALSE(readNumber(QStringLiteral("abc")));
    EXPECT_EQ(readNumber(QStringLiteral("12.5")), 12.5); // typed with a point
}

// ---- The check ------------------------------------------------------------------------

// A page over an empty block, every edit given its text by the technician.
struct PageBuilder {
    // The constructor replaces this default with its `base` argument, so every builder's block is
    // exactly what was passed in.
    QByteArray block = QByteArray(528, '\0');
    ModePageKind kind = ModePageKind::of(ModeLayout::Crane);
    ModePageState shown;
    ModePageState page;

    explicit PageBuilder(ModeLayout layout = ModeLayout::Crane, QByteArray base = QByteArray(528, '\0'))
        : block(base), kind(ModePageKind::of(layout))
    {
        // `shown` is the page as filled from the block and stays fixed. `page` starts as a copy
        // and takes every edit, so apply can tell edited controls from shown ones.
        shown = showModeBlock(block, kind);
        page = shown;
    }
    // The setters return the builder, so edits can be chained, e.g. `b.text(...).box(...)`.
    PageBuilder& text(const char* control, const QString& t)
    {
        page.setText(QString::fromLatin1(control), t);
        return *this;
    }
    PageBuilder& box(const char* control, bool on = true)
    {
        page.setBox(QString::fromLatin1(control), on);
        return *this;
    }
    PageBuilder& number(const char* control, int v)
    {
        page.setNumber(QString::fromLatin1(control), v);
        return *this;
    }
    // The aggregate passes block, shown state, edited page, current weight percent and the shift
    // flag, in that order. The weight percent is what the result carries back unchanged whenever
    // the apply is refused.
    ModeApplyResult apply(float weightPercent = 0, bool shift = false) const
    {
        return applyModePage({block, shown, page, weightPercent, shift}, kind);
    }
};

// Pairs a control name with the text typed into it. The pair is used for weight edits such as
// Edit1 as well as capacities.
struct Capacity {
    const char* control;
    const char* text;
};

struct CheckCase {
    const char* name;
    std::vector<Capacity> texts;
    std::vector<const char*> ticked;
    const char* refusal; // nullptr: applied
};

// GoogleTest calls this to print a failing parameter, so only the case name appears instead of a
// byte dump of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ModeCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ModeCheck, RefusesWithItsTextAndChangesNothing)
{
    const CheckCase& c = GetParam();
    PageBuilder b;
    for (const Capacity& t : c.texts)
        b.text(t.control, QString::fromUtf8(t.text));
    for (const char* box : c.ticked)
        b.box(box);
    // 7.5 is passed as the prior weight percent, so a refusal can be checked to hand it back
    // untouched.
    const ModeApplyResult r = b.apply(7.5f);
    if (!c.refusal) {
        EXPECT_TRUE(r.ok()) << r.errors.join(QLatin1Char('|')).toStdString();
        return;
    }
    // A refused check yields exactly one message, the stored block comes back byte for byte as it
    // went in, and the weight percent is not recomputed.
    EXPECT_EQ(r.errors, QStringList{QString::fromUtf8(c.refusal)});
    EXPECT_EQ(r.block, b.block);
    EXPECT_EQ(r.weightPercent, 7.5f);
}

// FirstBadFieldNamed has two unreadable fields but expects a refusal naming only eGruz3.
// EmptyCapacity shows that an emptied edit is refused as not a number rather than read as zero.
// The range messages show capacities capped at 9 999,9 and weights at 9 999,99, written with the
// group separator.
INSTANTIATE_TEST_SUITE_P(
    Rules, ModeCheck,
    ::testing::Values(
        CheckCase{"ChannelAboveCrane", {{"eSumGruz", "10"}, {"eGruz1", "12"}}, {"chbChannel1"},
                  "Грузоподъёмность лебёдки не может превышать грузоподъёмность крана!!!"},
        CheckCase{"WinchAboveCrane", {{"eSumGruz", "10"}, {"eGruzL2", "10,5"}}, {},
                  "Грузоподъёмность лебёдки не может превышать грузоподъёмность крана!!!"},
        CheckCase{"ChannelAboveWinch", {{"eSumGruz", "20"}, {"eGruzL1", "8"}, {"eGruz2", "9"}},
                  {"cnbLeb1"}, "Грузоподъёмность канала не может превышать грузоподъёмность лебёдки!!!"},
        CheckCase{"ChannelAboveWinch2", {{"eSumGruz", "20"}, {"eGruzL2", "8"}, {"eGruz4", "9"}},
                  {"cnbLeb2"}, "Грузоподъёмность канала не может превышать грузоподъёмность лебёдки!!!"},
        CheckCase{"TickedChannelZero", {{"eSumGruz", "20"}, {"eGruz1", "5"}}, {"chbChannel1", "chbChannel2"},
                  "Данные лебёдок при использовании не должны равняться нулю!"},
        CheckCase{"TickedWinchZero", {{"eSumGruz", "20"}}, {"cnbLeb2"},
                  "Данные лебёдок при использовании не должны равняться нулю!"},
        CheckCase{"WinchWithoutChannels", {{"eSumGruz", "20"}, {"eGruzL1", "8"}}, {"cnbLeb1"},
                  "Неправильно задан режим! Каналы №1, №2"},
        CheckCase{"WinchWithoutChannel1", {{"eSumGruz", "20"}, {"eGruzL1", "8"}, {"eGruz2", "5"}},
                  {"cnbLeb1"}, "Неправильно задан режим! Канал №1"},
        CheckCase{"WinchWithoutChannel2", {{"eSumGruz", "10"}, {"eGruzL1", "8"}, {"eGruz1", "5"}},
                  {"cnbLeb1"}, "Неправильно задан режим! Канал №2"},
        CheckCase{"Winch2WithoutChannels", {{"eSumGruz", "20"}, {"eGruzL2", "8"}}, {"cnbLeb2"},
                  "Неправильно задан режим! Каналы №3, №4"},
        CheckCase{"Winch2WithoutChannel3", {{"eSumGruz", "20"}, {"eGruzL2", "8"}, {"eGruz4", "5"}},
                  {"cnbLeb2"}, "Неправильно задан режим! Канал №3"},
        CheckCase{"Winch2WithoutChannel4", {{"eSumGruz", "20"}, {"eGruzL2", "8"}, {"eGruz3", "5"}},
                  {"cnbLeb2"}, "Неправильно задан режим! Канал №4"},
        CheckCase{"SumWithUntickedChannel",
                  {{"eSumGruz", "20"}, {"eGruzL1", "8"}, {"eGruz1", "5"}, {"eGruz2", "5"}},
                  {"chbChannel1"}, "Неправильно задан режим! Канал №1 или №2"},
        CheckCase{"SumWithUntickedChannel4",
                  {{"eSumGruz", "20"}, {"eGruzL2", "8"}, {"eGruz3", "5"}, {"eGruz4", "5"}},
                  {"chbChannel3"}, "Неправильно задан режим! Канал №3 или №4"},
        CheckCase{"NoWinchUntickedChannel2", {{"eSumGruz", "20"}, {"eGruz2", "5"}}, {},
                  "Неправильно задан режим! Канал №1 или №2"},
        CheckCase{"NoWinchUntickedChannel3", {{"eSumGruz", "20"}, {"eGruz3", "4"}}, {},
                  "Неправильно задан режим! Канал №3 или №4"},
        CheckCase{"NegativeChannel", {{"eSumGruz", "20"}, {"eGruz1", "-5"}}, {"chbChannel1"},
                  "Поле «eGruz1»: -5 вне диапазона от 0 до 9\u00A0999,9."},
        CheckCase{"CraneTooLarge", {{"eSumGruz", "10000"}}, {},
                  "Поле «eSumGruz»: 10\u00A0000 вне диапазона от 0 до 9\u00A0999,9."},
        CheckCase{"NegativeWeight", {{"eSumGruz", "20"}, {"Edit3", "-0,5"}}, {},
                  "Поле «Edit3»: -0,5 вне диапазона от 0 до 9\u00A0999,99."},
        CheckCase{"NotANumber", {{"eSumGruz", "20"}, {"eGruz2", "abc"}}, {},
                  "Поле «eGruz2»: «abc» не число."},
        CheckCase{"TwoMarks", {{"eSumGruz", "20.5,0"}}, {}, "Поле «eSumGruz»: «20.5,0» не число."},
        CheckCase{"EmptyCapacity", {{"eGruzL1", ""}}, {}, "Поле «eGruzL1»: «» не число."},
        CheckCase{"FirstBadFieldNamed", {{"eGruz3", "x"}, {"eSumGruz", "y"}}, {},
                  "Поле «eGruz3»: «x» не число."},
        CheckCase{"PairedWinch", {{"eSumGruz", "20"}, {"eGruzL1", "8"}, {"eGruz1", "5"}, {"eGruz2", "5"}},
                  {"cnbLeb1"}, nullptr},
        CheckCase{"FourChannels",
                  {{"eSumGruz", "20"}, {"eGruz1", "5"}, {"eGruz2", "5"}, {"eGruz3", "5"}, {"eGruz4", "20"}},
                  {"chbChannel1", "chbChannel2", "chbChannel3", "chbChannel4"}, nullptr},
        CheckCase{"GroupSeparator", {{"eSumGruz", "1\u00A0234,5"}, {"eGruz1", "1\u00A0000"}},
                  {"chbChannel1"}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The weight rules -----------------------------------------------------------------

struct WeightCase {
    // Each case sets the equipment item and the net/gross item, types capacities and a weight, and
    // may hold shift. It then states the exact refusals and the results after the apply.
    const char* name;
    ModeLayout layout;
    int equipment;
    int netOrGross;
    std::vector<Capacity> texts;
    std::vector<const char*> ticked;
    bool shift;
    std::vector<QString> refusals;
    float weightPercent;               // after the apply (7.5 before)
    std::array<int, 3> cycleStartEndUp; // after the apply (shown: 6, 5, 5 before)
};

void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

class ModeWeightRule : public ::testing::TestWithParam<WeightCase> {};

TEST_P(ModeWeightRule, SetsTheWeightPercentAndTheCycleThresholds)
{
    const WeightCase& c = GetParam();
    PageBuilder b(c.layout);
    // CycleStart 6, CycleEnd 5 and NullUp 5 are the base thresholds that a weight rule shifts by
    // the computed percent.
    b.number("chbEquipment", c.equipment).number("cbBrutto", c.netOrGross);
    b.number("CycleStart", 6).number("CycleEnd", 5).number("NullUp", 5);
    for (const Capacity& t : c.texts)
        b.text(t.control, QString::fromUtf8(t.text));
    for (const char* box : c.ticked)
        b.box(box);
    const ModeApplyResult r = b.apply(7.5f, c.shift);
    // Refusals are compared as an ordered list, so a weight refusal must come first, followed by
    // the not-saved message.
    ASSERT_EQ(std::vector<QString>(r.errors.begin(), r.errors.end()), c.refusals);
    EXPECT_FLOAT_EQ(r.weightPercent, c.weightPercent);
    EXPECT_EQ(r.page.number("CycleStart"), c.cycleStartEndUp[0]);
    EXPECT_EQ(r.page.number("CycleEnd"), c.cycleStartEndUp[1]);
    EXPECT_EQ(r.page.number("NullUp"), c.cycleStartEndUp[2]);
    if (r.ok()) {
        // The three thresholds are packed as signed bytes at offsets 44, 45 and 47. The test reads
        // them back from the block as well as from the returned page.
        EXPECT_EQ(std::int8_t(r.block[44]), c.cycleStartEndUp[0]);
        EXPECT_EQ(std::int8_t(r.block[45]), c.cycleStartEndUp[1]);
        EXPECT_EQ(std::int8_t(r.block[47]), c.cycleStartEndUp[2]);
    } else {
        // On refusal the block is returned untouched, even though the page still reports the
        // thresholds.
        EXPECT_EQ(r.block, b.block);
    }
}

// Each weight refusal is paired with this message, so a refused weight rule always yields two
// messages in this order.
const QString kNotSaved = QStringLiteral("Данные не сохранены! Сконфигурируйте режим заново!");
const std::vector<QString> kTraverseRefused{
    QStringLiteral("Вес траверсы больше грузопобъёмности лебёдки!"), kNotSaved};
const std::vector<QString> kSpreaderRefused{
    QStringLiteral("Вес спредера больше грузопобъёмности лебёдки!"), kNotSaved};

// The percent is the weight over the reference capacity times 100, and the thresholds gain that
// percent when gross is chosen and shift is not held. TraverseOnChannel2 gives 2 / 10 x 100 = 20,
// so 6, 5, 5 become 26, 25, 25. Two ticked channels sum their capacities: 2 / 20 = 10 %, giving
// 16, 15, 15. The spreader uses winch 1: 3 / 20 = 15 %.
INSTANTIATE_TEST_SUITE_P(
    Rules, ModeWeightRule,
    ::testing::Values(
        WeightCase{"TraverseOnChannel2", ModeLayout::Crane, 4, 0,
                   {{"eSumGruz", "10"}, {"eGruz2", "10"}, {"Edit1", "2"}}, {"chbChannel2"}, false,
                   {}, 20.0f, {26, 25, 25}},
        WeightCase{"TraverseShiftHeld", ModeLayout::Crane, 4, 0,
                   {{"eSumGruz", "10"}, {"eGruz2", "10"}, {"Edit1", "2"}}, {"chbChannel2"}, true,
                   {}, 20.0f, {6, 5, 5}},
        WeightCase{"TraverseOnTwoChannels", ModeLayout::Crane, 4, 0,
                   {{"eSumGruz", "10"}, {"eGruz1", "10"}, {"eGruz2", "10"}, {"Edit1", "2"}},
                   {"chbChannel1", "chbChannel2"}, false, {}, 10.0f, {16, 15, 15}},
        WeightCase{"TraverseHeavierThanChannel1", ModeLayout::Crane, 4, 0,
                   {{"eSumGruz", "20"}, {"eGruz1", "10"}, {"eGruz2", "20"}, {"Edit1", "11"}},
                   {"chbChannel1", "chbChannel2"}, false, kTraverseRefused, 7.5f, {6, 5, 5}},
        WeightCase{"TraverseNetNoRule", ModeLayout::Crane, 4, 1,
                   {{"eSumGruz", "10"}, {"eGruz1", "10"}, {"Edit1", "50"}}, {"chbChannel1"}, false,
                   {}, 7.5f, {6, 5, 5}},
        WeightCase{"TraverseNoReferenceReadsZero", ModeLayout::Crane, 4, 0,
                   {{"eSumGruz", "10"}}, {}, false, {}, 0.0f, {6, 5, 5}},
        WeightCase{"SpreaderOnWinch1", ModeLayout::Crane, 6, 0,
                   {{"eSumGruz", "20"}, {"eGruzL1", "20"}, {"eGruz1", "10"}, {"eGruz2", "20"}, {"Edit1", "3"}},
                   {"cnbLeb1"}, false, {}, 15.0f, {21, 20, 20}},
        WeightCase{"SpreaderNetKeepsThresholds", ModeLayout::Crane, 6, 1,
                   {{"eSumGruz", "20"}, {"eGruzL1", "20"}, {"eGruz1", "10"}, {"eGruz2", "20"}, {"Edit1", "3"}},
                   {"cnbLeb1"}, false, {}, 15.0f, {6, 5, 5}},
        WeightCase{"SpreaderTooHeavy", ModeLayout::Crane, 6, 0,
                   {{"eSumGruz", "20"}, {"eGruzL1", "20"}, {"eGruz1", "10"}, {"eGruz2", "20"}, {"Edit1", "25"}},
                   {"cnbLeb1"}, false, kSpreaderRefused, 7.5f, {6, 5, 5}},
        WeightCase{"SpreaderWithoutWinch", ModeLayout::Crane, 6, 0,
                   {{"eSumGruz", "20"}, {"eGruz1", "10"}}, {"chbChannel1"}, false, {}, 0.0f, {6, 5, 5}},
        WeightCase{"HeavyPercentHeldInRange", ModeLayout::Crane, 6, 0,
                   {{"eSumGruz", "20"}, {"eGruzL1", "20"}, {"eGruz1", "10"}, {"eGruz2", "20"}, {"Edit1", "19"}},
                   {"cnbLeb1"}, false, {}, 95.0f, {70, 70, 100}},
        WeightCase{"JibTraverseOneChannel", ModeLayout::Jib, 4, 0,
                   {{"eSumGruz", "20"}, {"eGruz1", "10"}, {"eGruz2", "10"}, {"Edit1", "2"}},
                   {"chbChannel1", "chbChannel2"}, false, {}, 20.0f, {26, 25, 25}},
        WeightCase{"JibTraverseNetStillChecked", ModeLayout::Jib, 4, 1,
                   {{"eSumGruz", "20"}, {"eGruz1", "10"}, {"Edit1", "11"}}, {"chbChannel1"}, false,
                   kTraverseRefused, 7.5f, {6, 5, 5}},
        WeightCase{"JibTraverseNetKeepsThresholds", ModeLayout::Jib, 4, 1,
                   {{"eSumGruz", "20"}, {"eGruz1", "10"}, {"Edit1", "2"}}, {"chbChannel1"}, false,
                   {}, 20.0f, {6, 5, 5}},
        WeightCase{"TwoWinchHasNoTraverse", ModeLayout::TwoWinch, 3, 0,
                   {{"eSumGruz", "10"}, {"eGruz1", "10"}, {"Edit1", "50"}}, {"chbChannel1"}, false,
                   {}, 7.5f, {6, 5, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Packing --------------------------------------------------------------------------

// A block with values no control can show: unknown list items, a capacity with two
// decimals, a threshold above its spin edit, both current-module bits, a channel flag of
// 2, the bits no control owns and a tail.
QByteArray oddBlock()
{
    // Every value here is one the fill can't show exactly. An apply that rewrote an unedited
    // control from its shown value would change these bytes.
    QByteArray b = blockWith({
        {0, hex("0B05")},         // equipment 11, relay control 5
        {2, hex("0000A041")},     // crane 20 t
        {6, hex("A4704541")},     // channel 1 12.34 t
        {30, hex("7F6E785A")},    // 127, 110, 120, 90
        {34, hex("5A5A5A5AFCFCFCFC1E1E06050005503C5F")},
        {51, hex("884C10")},      // configured + bit 3; bits 2, 3, 6; bit 4
        {54, hex("02")},          // channel 1 in use, as 2
        {74, hex("07")},          // no such list item
    });
    // Bytes from 91 on get a non-zero position-dependent pattern, so a stray write past the last
    // mapped field shows up in the comparison.
    for (int i = 91; i < 528; ++i)
        b[i] = char((i * 13 + 5) & 0xFF);
    return b;
}

TEST(ModePacking, AnApplyWithoutEditsLeavesEveryByte)
{
    // Since the fill clamps 127 to 125 and drops unknown items, this only holds if unedited
    // controls keep their stored bytes in every layout.
    for (ModeLayout layout : {ModeLayout::Crane, ModeLayout::TwoWinch, ModeLayout::Jib}) {
        PageBuilder b(layout, oddBlock());
        const ModeApplyResult r = b.apply();
        ASSERT_TRUE(r.ok()) << r.errors.join(QLatin1Char('|')).toStdString();
        // Comparing space-separated hex makes a failure show which byte differs.
        EXPECT_EQ(r.block.toHex(' '), oddBlock().toHex(' ')) << int(layout);
    }
}

struct PackCase {
    const char* name;
    std::function<void(PageBuilder&)> edit;
    // Any byte not listed here must stay exactly as in oddBlock, so each case proves that its
    // control writes only its own bytes.
    std::vector<std::pair<int, QByteArray>> changed; // offset, new bytes; all else as before
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class ModePackOne : public ::testing::TestWithParam<PackCase> {};

TEST_P(ModePackOne, ChangesExactlyItsBytes)
{
    const PackCase& c = GetParam();
    PageBuilder b(ModeLayout::Crane, oddBlock());
    c.edit(b);
    const ModeApplyResult r = b.apply();
    ASSERT_TRUE(r.ok()) << r.errors.join(QLatin1Char('|')).toStdString();
    QByteArray expected = oddBlock();
    for (const auto& [offset, bytes] : c.changed)
        expected.replace(offset, bytes.size(), bytes);
    EXPECT_EQ(r.block.toHex(' '), expected.toHex(' '));
}

// Setting a control marks it touched even when the value equals the shown one. PreStop already
// shows 125 yet rewrites byte 30 from 0x7F to 0x7D, and Channel1Retouched rewrites the stored 2 as
// 1. AllCapacitiesZero also clears the configured bit, since no channel is left with capacity.
INSTANTIATE_TEST_SUITE_P(
    Controls, ModePackOne,
    ::testing::Values(
        PackCase{"Crane", [](PageBuilder& b) { b.text("eSumGruz", "25,0"); }, {{2, hex("0000C841")}}},
        PackCase{"CraneGroupSeparated",
                 [](PageBuilder& b) { b.text("eSumGruz", QStringLiteral("1\u00A0234,5")); },
                 {{2, hex("00509A44")}}},
        PackCase{"Channel1Retyped", [](PageBuilder& b) { b.text("eGruz1", "12,5"); }, {{6, hex("00004841")}}},
        PackCase{"Weight1", [](PageBuilder& b) { b.text("Edit1", "2"); },
                 // 2 / 20 x 100 = 10 at byte 75
                 {{58, hex("00000040")}, {75, hex("00002041")}}},
        PackCase{"Equipment", [](PageBuilder& b) { b.number("chbEquipment", 1); }, {{0, hex("01")}}},
        PackCase{"RelayControl", [](PageBuilder& b) { b.number("cbRelayCnt", 1); }, {{1, hex("01")}}},
        PackCase{"Gross", [](PageBuilder& b) { b.number("cbBrutto", 0); }, {{74, hex("00")}}},
        PackCase{"PreStop", [](PageBuilder& b) { b.number("PrevStop", 125); }, {{30, hex("7D")}}},
        PackCase{"ZeroDriftDown", [](PageBuilder& b) { b.number("NullDown", -4); }, {{46, hex("FC")}}},
        PackCase{"SlackStop4", [](PageBuilder& b) { b.number("StopUnload4", -100); }, {{41, hex("9C")}}},
        PackCase{"ExtraThreshold", [](PageBuilder& b) { b.number("DopPorog", -125); }, {{49, hex("83")}}},
        PackCase{"CurrentByCrane", [](PageBuilder& b) { b.number("GTok", 2); }, {{52, hex("48")}}},
        PackCase{"CurrentByWinches", [](PageBuilder& b) { b.number("GTok", 0); }, {{52, hex("40")}}},
        PackCase{"TiltControl", [](PageBuilder& b) { b.box("chbFuncPerekos"); }, {{51, hex("89")}}},
        PackCase{"SlackSound", [](PageBuilder& b) { b.box("Sound"); }, {{51, hex("98")}}},
        PackCase{"WinchesTogether", [](PageBuilder& b) { b.box("chbFuncAllWork"); }, {{52, hex("4D")}}},
        PackCase{"InputBlock", [](PageBuilder& b) { b.box("BVS"); }, {{52, hex("CC")}}},
        PackCase{"ExtraIndicatorsByChannels",
                 [](PageBuilder& b) { b.box("DopIndic").number("GInd", 1); }, {{53, hex("13")}}},
        PackCase{"InputBlockOutside", [](PageBuilder& b) { b.number("GBVS", 1); }, {{53, hex("14")}}},
        PackCase{"SpeedRelayInverted", [](PageBuilder& b) { b.box("chbLowSpeed_Inv"); }, {{53, hex("90")}}},
        PackCase{"Channel1Retouched", [](PageBuilder& b) { b.box("chbChannel1"); }, {{54, hex("01")}}},
        PackCase{"AllCapacitiesZero",
                 [](PageBuilder& b) { b.text("eGruz1", "0").box("chbChannel1", false); },
                 {{6, hex("00000000")}, {51, hex("08")}, {54, hex("00")}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A winch ticked with both its channels sets the same byte 51 in every layout. Only the Crane
// layout marks channels 1 and 2 as in use at bytes 54 and 55.
TEST(ModePacking, AWinchOfTwoChannelsStoresBothInUseOnlyOnTheCrane)
{
    struct Case {
        ModeLayout layout;
        const char* channelsInUse;
    };
    for (const Case& c : {Case{ModeLayout::Crane, "01010000"}, Case{ModeLayout::TwoWinch, "00000000"},
                          Case{ModeLayout::Jib, "00000000"}}) {
        PageBuilder b(c.layout);
        b.text("eSumGruz", "20").text("eGruzL1", "10").text("eGruz1", "5").text("eGruz2", "5");
        b.box("cnbLeb1");
        const ModeApplyResult r = b.apply();
        ASSERT_TRUE(r.ok()) << r.errors.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(r.block.mid(51, 1).toHex(), QByteArray("a0"));
        EXPECT_EQ(r.block.mid(54, 4).toHex(), QByteArray(c.channelsInUse)) << int(c.layout);
    }
}

// With the crane's capacity at zero, no percent can be computed, so the sixteen stored percents at
// 75 stay as they were. PrevStop is edited only so that the apply has something to write.
TEST(ModePacking, WeightPercentsKeptWhileTheCraneHasNoCapacity)
{
    QByteArray base(528, '\0');
    base.replace(58, 4, hex("0000003F"));  // 0.5 t
    base.replace(75, 16, hex("0102030405060708090A0B0C0D0E0F10"));
    PageBuilder b(ModeLayout::Crane, base);
    b.number("PrevStop", 90);
    const ModeApplyResult r = b.apply();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.block.mid(75, 16).toHex(' '), base.mid(75, 16).toHex(' '));
    EXPECT_EQ(std::uint8_t(r.block[51]), 0x00);
}

TEST(ModePacking, ConfiguredWhenAnyChannelHasCapacity)
{
    PageBuilder b;
    b.text("eSumGruz", "10").text("eGruz1", "5").box("chbChannel1");
    EXPECT_EQ(std::uint8_t(b.apply().block[51]), 0x80);
    // A block that starts configured but has no capacity anywhere loses the 0x80 bit once any edit
    // is applied.
    PageBuilder none(ModeLayout::Crane, blockWith({{51, hex("80")}}));
    none.number("PrevStop", 90);
    EXPECT_EQ(std::uint8_t(none.apply().block[51]), 0x00);
}

// ---- Picking a load-handling device ---------------------------------------------------

TEST(ModeEquipment, PickingADeviceSetsTheThresholdDefaults)
{
    const ModePageKind kind = ModePageKind::of(ModeLayout::Crane);
    const ModePageState shown = showModeBlock(oddBlock(), kind);
    // Picking an item returns a new state. It sets that item's threshold defaults and marks each
    // one touched, so a later apply writes them all.
    const ModePageState s = chooseEquipment(shown, 6, kind);
    const std::pair<const char*, int> expected[] = {
        {"chbEquipment", 6}, {"PrevStop", 90},    {"Stop", 110},        {"StopMax", 120},
        {"UpEnable", 90},    {"LowSpeed1", 90},   {"LowSpeed4", 90},    {"PerIndFix", 80},
        {"DopPorog", 50},    {"PsSound", 95},     {"Perekos", 30},      {"Perekos2", 30},
        {"StopUnload1", -4}, {"StopUnload4", -4}, {"CycleStart", 6},    {"CycleEnd", 5},
        {"NullDown", -4},    {"NullUp", 5},
    };
    for (const auto& [control, value] : expected) {
        EXPECT_EQ(s.number(QString::fromLatin1(control)), value) << control;
        EXPECT_TRUE(s.touched.contains(QString::fromLatin1(control))) << control;
    }
    // On the Crane layout the pick leaves capacities, weights and boxes exactly as shown.
    EXPECT_EQ(s.texts, shown.texts);
    EXPECT_EQ(s.boxes, shown.boxes);
}

TEST(ModeEquipment, TwoWinchPickEmptiesCapacitiesAndBoxes)
{
    const ModePageKind kind = ModePageKind::of(ModeLayout::TwoWinch);
    // The box is ticked by hand to show that the TwoWinch pick clears the listed boxes but leaves
    // chbFuncAllWork as it was.
    ModePageState page = showModeBlock(oddBlock(), kind);
    page.boxes[QStringLiteral("chbFuncAllWork")] = true;
    const ModePageState s = chooseEquipment(page, 2, kind);
    // A TwoWinch pick resets every capacity and weight text to "0", not "0,0".
    for (const char* c : {"eSumGruz", "eGruz1", "eGruz4", "eGruzL1", "eGruzL2", "Edit1", "Edit4"})
        EXPECT_EQ(s.text(QString::fromLatin1(c)), QStringLiteral("0")) << c;
    for (const char* c : {"cnbLeb1", "cnbLeb2", "chbChannel1", "chbChannel4", "chbFunSwitch",
                          "chbSpreder", "DopIndic", "TokModul"})
        EXPECT_FALSE(s.box(QString::fromLatin1(c))) << c;
    EXPECT_TRUE(s.box(QStringLiteral("chbFuncAllWork")));
    // Applied, it stores zeros and clears the configured bit.
    const ModeApplyResult r = applyModePage({oddBlock(), page, s, 0, false}, kind);
    ASSERT_TRUE(r.ok()) << r.errors.join(QLatin1Char('|')).toStdString();
    // Bytes 2 to 29 hold the capacities and weights, and 54 to 57 the channels-in-use flags. All
    // of them come back zero after the picked state is applied.
    EXPECT_EQ(r.block.mid(2, 28), QByteArray(28, '\0'));
    EXPECT_EQ(r.block.mid(54, 4), QByteArray(4, '\0'));
    EXPECT_EQ(std::uint8_t(r.block[0]), 2);
}

} // namespace
} // namespace luva::test
