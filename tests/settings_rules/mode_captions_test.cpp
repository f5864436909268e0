// The capacity group's captions and box rules without widgets: the numbering table
// per build, the edits a caption zeroes and disables, and the box cascades with the
// words they announce.
#include <gtest/gtest.h>

#include "settings/modecaptions.h"
#include "qtprint.h"

namespace luva::test {
namespace {

// The text an edit gets when it is zeroed as not in use.
const QString kZero = QStringLiteral("0,0");

// Ticks as a six-letter pattern: channels 1 to 4, winch 1, winch 2 ('x' ticked).
CapacityPicture picture(const char* ticks, std::array<const char*, 4> channels = {"5,0", "5,0", "5,0", "5,0"},
                        std::array<const char*, 2> winches = {"10,0", "10,0"})
{
    // Letters 0 to 3 of the pattern tick channels 1 to 4 and letters 4 and 5 tick the winches; any
    // letter other than 'x' leaves the box clear.
    CapacityPicture p;
    for (std::size_t k = 0; k < 4; ++k) {
        p.channelTicked[k] = ticks[k] == 'x';
        p.channelText[k] = QString::fromUtf8(channels[k]);
    }
    for (std::size_t k = 0; k < 2; ++k) {
        p.winchTicked[k] = ticks[4 + k] == 'x';
        p.winchText[k] = QString::fromUtf8(winches[k]);
    }
    return p;
}

// Copies the six captions, L1 to L6, into a vector so they compare against a table row.
std::vector<QString> captions(const CapacityPicture& p) { return {p.captions.begin(), p.captions.end()}; }

// Turns UTF-8 literals into QString, so the Cyrillic captions compare correctly.
std::vector<QString> texts(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* t : list)
        out.push_back(QString::fromUtf8(t));
    return out;
}

struct CaptionCase {
    const char* name;
    CaptionStyle style;
    const char* ticks;
    std::array<const char*, 4> channels;
    std::array<const char*, 2> winches;
    std::vector<QString> captions; // L1..L6
};

// Lets gtest name a failing row by its name instead of dumping its bytes.
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class ModeCaptions : public ::testing::TestWithParam<CaptionCase> {};

// For each channel, an empty caption must mean a disabled edit whose text was zeroed, and a
// caption must mean an enabled edit.
TEST_P(ModeCaptions, NumberTheWinches)
{
    const CaptionCase& c = GetParam();
    const CapacityPicture p = refreshCaptions(picture(c.ticks, c.channels, c.winches), c.style);
    EXPECT_EQ(captions(p), c.captions);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(p.channelEnabled[k], !p.captions[k].isEmpty()) << k;
        if (p.captions[k].isEmpty())
            EXPECT_EQ(p.channelText[k], kZero) << k;
    }
}

const std::array<const char*, 4> kAllSet{"5,0", "5,0", "5,0", "5,0"};
// Both winch texts count as zero, as the countsAsZero test below shows for "0,0" and "0".
const std::array<const char*, 2> kNoWinch{"0,0", "0"};

// Unticked channels whose capacity is not zero keep "Канал n". In "..xxx." winch 1 is ticked and
// takes the number 1, and ticked channels 3 and 4 follow as winches 2 and 3. In
// UntickedChannelsByCapacity " 0,0 " and "" count as zero and lose their caption, while "0.0" and
// "7" do not. Winch texts that are not zero name both winches "Суммарно" even when unticked.
INSTANTIATE_TEST_SUITE_P(
    Table, ModeCaptions,
    ::testing::Values(
        CaptionCase{"FourChannels", CaptionStyle::Crane, "xxxx..", kAllSet, kNoWinch,
                    texts({"Лебёдка 1", "Лебёдка 2", "Лебёдка 3", "Лебёдка 4", "", ""})},
        CaptionCase{"FourChannelsWithSums", CaptionStyle::Crane, "xxxx..", kAllSet, {"10,0", "8"},
                    texts({"Лебёдка 1", "Лебёдка 2", "Лебёдка 3", "Лебёдка 4", "Суммарно", "Суммарно"})},
        CaptionCase{"Winch1AndChannels3And4", CaptionStyle::Crane, "..xxx.", kAllSet, kNoWinch,
                    texts({"Канал 1", "Канал 2", "Лебёдка 2", "Лебёдка 3", "Лебёдка 1", ""})},
        CaptionCase{"Channels1And2AndWinch2", CaptionStyle::Crane, "xx...x", kAllSet, kNoWinch,
                    texts({"Лебёдка 1", "Лебёдка 2", "Канал 3", "Канал 4", "", "Лебёдка 3"})},
        CaptionCase{"TwoWinches", CaptionStyle::Crane, "....xx", kAllSet, kNoWinch,
                    texts({"Канал 1", "Канал 2", "Канал 3", "Канал 4", "Лебёдка 1", "Лебёдка 2"})},
        CaptionCase{"Winch2BesideChannel1Only", CaptionStyle::Crane, "x....x", kAllSet, kNoWinch,
                    texts({"Лебёдка 1", "Канал 2", "Канал 3", "Канал 4", "", "Лебёдка 2"})},
        CaptionCase{"UntickedChannelsByCapacity", CaptionStyle::Crane, "......",
                    {" 0,0 ", "0.0", "", "7"}, kNoWinch,
                    texts({"", "Канал 2", "", "Канал 4", "", ""})},
        CaptionCase{"TwoWinchBuild", CaptionStyle::TwoWinch, "xx....", {"5,0", "5,0", "0,0", "0,0"},
                    kNoWinch, texts({"Лебёдка 1", "Лебёдка 2", "", "", "", ""})},
        CaptionCase{"JibChannel3AsWinch2", CaptionStyle::Jib, "..x.x.", {"5,0", "5,0", "5,0", "0,0"},
                    kNoWinch, texts({"Канал 1", "Канал 2", "Лебёдка 2", "", "Лебёдка 1", ""})},
        CaptionCase{"JibChannel3Alone", CaptionStyle::Jib, "x.x...", {"5,0", "0,0", "5,0", "0,0"},
                    kNoWinch, texts({"Лебёдка 1", "", "", "", "", ""})},
        CaptionCase{"JibUntickedChannel3KeepsItsCaption", CaptionStyle::Jib, "x.....",
                    {"5,0", "0,0", "5,0", "0,0"}, kNoWinch, texts({"Лебёдка 1", "", "", "", "", ""})}),
    [](const auto& info) { return std::string(info.param.name); });

// In the Jib style an unticked channel 3 with a capacity keeps the caption it already had and
// stays enabled.
TEST(ModeCaptionsJib, UntickedChannel3KeepsTheTextItHad)
{
    CapacityPicture p = picture("x.....", {"5,0", "0,0", "5,0", "0,0"}, {"0,0", "0,0"});
    p.captions[2] = QStringLiteral("Канал 3");
    p = refreshCaptions(p, CaptionStyle::Jib);
    EXPECT_EQ(p.captions[2], QStringLiteral("Канал 3"));
    EXPECT_TRUE(p.channelEnabled[2]);
}

TEST(ModeCaptionsJib, Channel3WithoutWinch1IsUnticked)
{
    // Channel 3 is ticked but winch 1 is not, so in the Jib style the tick is taken away.
    const CapacityPicture p =
        refreshCaptions(picture("x.x...", {"5,0", "0,0", "5,0", "0,0"}, kNoWinch), CaptionStyle::Jib);
    EXPECT_FALSE(p.channelTicked[2]);
    EXPECT_EQ(p.channelText[2], kZero); // "0" first, then zeroed as not in use
    EXPECT_FALSE(p.channelEnabled[2]);
}

TEST(ModeCaptionsEdits, WinchEditsAreZeroedAndShownButNeverDisabled)
{
    // "" and " 0 " both count as zero. The Crane style zeroes both winch edits and shows them,
    // although they came in hidden.
    CapacityPicture p = picture("xxxx..", kAllSet, {"", " 0 "});
    p.winchVisible = {false, false};
    const CapacityPicture crane = refreshCaptions(p, CaptionStyle::Crane);
    EXPECT_EQ(crane.winchText[0], kZero);
    EXPECT_EQ(crane.winchText[1], kZero);
    EXPECT_EQ(crane.winchVisible, (std::array<bool, 2>{true, true}));
    // Without winch 2 its edit stays as it was.
    const CapacityPicture two = refreshCaptions(p, CaptionStyle::TwoWinch);
    EXPECT_EQ(two.winchText[1], QStringLiteral(" 0 "));
    EXPECT_EQ(two.winchVisible, (std::array<bool, 2>{true, false}));
}

// With the spreader ticked, both winch captions read "Лебёдка 1", though winch 2 holds zero.
TEST(ModeCaptionsEdits, SpreaderNamesBothWinchesOne)
{
    CapacityPicture p = picture("xx....", kAllSet, {"10,0", "0,0"});
    p.spreaderTicked = true;
    p = refreshCaptions(p, CaptionStyle::Crane);
    EXPECT_EQ(p.captions[4], QStringLiteral("Лебёдка 1"));
    EXPECT_EQ(p.captions[5], QStringLiteral("Лебёдка 1"));
}

// With every capacity zero and nothing ticked, every channel edit is disabled. Ticking channel 2
// enables it, and ticking winch 2 enables channels 3 and 4 too, while channel 1 stays off.
TEST(ModeCaptionsEdits, AZeroChannelCannotBeEditedUntilABoxTakesIt)
{
    CapacityPicture p = refreshCaptions(picture("......", {"0,0", "0,0", "0,0", "0,0"}, kNoWinch),
                                        CaptionStyle::Crane);
    EXPECT_EQ(p.channelEnabled, (std::array<bool, 4>{false, false, false, false}));
    p.channelTicked[1] = true;
    p.winchTicked[1] = true;
    p = refreshCaptions(p, CaptionStyle::Crane);
    EXPECT_EQ(p.channelEnabled, (std::array<bool, 4>{false, true, true, true}));
}

// ---- Box rules ------------------------------------------------------------------------

struct ClickCase {
    const char* name;
    CaptionStyle style;
    // The box is already changed in `before`, so a row tests only the cascade that follows it.
    const char* before; // the ticks with the clicked box already changed
    CapacityBox clicked;
    const char* after;
    std::vector<QString> words;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

// Writes ticks back in the same six-letter pattern that picture reads.
QString ticksOf(const CapacityPicture& p)
{
    QString s;
    for (bool t : p.channelTicked)
        s += t ? QLatin1Char('x') : QLatin1Char('.');
    for (bool t : p.winchTicked)
        s += t ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}

class ModeBoxClick : public ::testing::TestWithParam<ClickCase> {};

// clickCapacityBox changes the picture in place and returns the words it announces.
TEST_P(ModeBoxClick, KeepsChannelsAndWinchesApart)
{
    const ClickCase& c = GetParam();
    CapacityPicture p = picture(c.before);
    const QStringList words = clickCapacityBox(p, c.clicked, c.style);
    EXPECT_EQ(ticksOf(p), QString::fromLatin1(c.after));
    EXPECT_EQ(std::vector<QString>(words.begin(), words.end()), c.words);
}

// Winch1UnticksBothChannels: "xxx.x." goes to "..x.x." with the words for channels 1 and 2. In the
// Crane style channel 4 announces nothing, so winch 2 clearing channels 3 and 4 names only channel
// 3. A cleared channel box still announces its word, and a cleared winch box does nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, ModeBoxClick,
    ::testing::Values(
        ClickCase{"Channel1UnticksWinch1", CaptionStyle::Crane, "x...x.", CapacityBox::Channel1, "x.....",
                  texts({"Chanel1"})},
        ClickCase{"Channel2UnticksWinch1", CaptionStyle::Crane, "xx..xx", CapacityBox::Channel2, "xx...x",
                  texts({"Chanel2"})},
        ClickCase{"Channel1ClearedAnnouncesOnly", CaptionStyle::Crane, "....x.", CapacityBox::Channel1,
                  "....x.", texts({"Chanel1"})},
        ClickCase{"Channel3UnticksWinch2", CaptionStyle::Crane, "..x..x", CapacityBox::Channel3, "..x...",
                  texts({"Chanel3"})},
        ClickCase{"Channel4SaysNothingOnClick", CaptionStyle::Crane, "...x.x", CapacityBox::Channel4,
                  "...x..", {}},
        ClickCase{"Channel4SaysItsWordInTwoWinch", CaptionStyle::TwoWinch, "...x.x", CapacityBox::Channel4,
                  "...x..", texts({"Chanel4"})},
        ClickCase{"Winch1UnticksBothChannels", CaptionStyle::Crane, "xxx.x.", CapacityBox::Winch1, "..x.x.",
                  texts({"Chanel1", "Chanel2"})},
        ClickCase{"Winch1UnticksOnlyWhatIsTicked", CaptionStyle::Crane, ".x..x.", CapacityBox::Winch1,
                  "....x.", texts({"Chanel2"})},
        ClickCase{"Winch2UnticksChannels3And4", CaptionStyle::Crane, "xxxx.x", CapacityBox::Winch2, "xx...x",
                  texts({"Chanel3"})},
        ClickCase{"WinchClearedChangesNothing", CaptionStyle::Crane, "xx....", CapacityBox::Winch1, "xx....",
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Surrounding spaces and tabs are trimmed, but a leading no-break space is not. Only "", "0" and
// "0,0" count, so "00", "0,00" and "0.0" are values.
TEST(ModeCaptionsZero, CountsOnlyTheThreeZeroTexts)
{
    for (const char* t : {"", "0", "0,0", " 0,0 ", "\t0\t"})
        EXPECT_TRUE(countsAsZero(QString::fromUtf8(t))) << t;
    for (const char* t : {"0.0", "0,00", "00", "5", "\u00A00,0"})
        EXPECT_FALSE(countsAsZero(QString::fromUtf8(t))) << t;
}

} // namespace
} // namespace luva::test
