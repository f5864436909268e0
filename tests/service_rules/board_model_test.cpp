// The board without widgets: indicator texts, load zones, the colour and the beep
// pace over a run of ticks and the delivered sound.
#include <gtest/gtest.h>

#include <QLocale>

#include <array>
#include <vector>

#include "service/beepplayer.h"
#include "service/boardmodel.h"
#include "../service/records.h"

namespace luva {
namespace {

using test::RecordBuilder;
using Loads = std::array<std::int16_t, 4>;

// Puts the two indicator values at offsets 17 and 19 and the four signed loads at 30, 32, 34 and
// 36, then seals the record so that showRecord accepts it.
QByteArray recordWith(const Loads& loads, std::uint16_t indicator1 = 0, std::uint16_t indicator2 = 0)
{
    RecordBuilder r;
    r.u16(17, indicator1).u16(19, indicator2);
    for (int i = 0; i < 4; ++i)
        r.s16(30 + 2 * i, loads[std::size_t(i)]);
    return r.sealed();
}

// Values are in hundredths. Below 10000 they show two decimals; from 10000 up they show one, with
// halves rounded up: 10005 is 100,05 and gives "100,1", while 10004 gives "100,0". With
// tenthsOnly, 1235 gives "12,4".
TEST(BoardText, HundredthsWithTheLocaleSeparatorAndHalvesRoundedUp)
{
    struct Case {
        std::uint16_t value;
        bool tenthsOnly;
        const char* text;
    };
    const std::vector<Case> cases{
        {9999, false, "99,99"}, {10000, false, "100,0"}, {0, false, "0,00"},
        {10005, false, "100,1"}, {10004, false, "100,0"}, {10015, false, "100,2"},
        {5, false, "0,05"}, {65535, false, "655,4"}, {12345, false, "123,5"},
        // one decimal always
        {0, true, "0,0"}, {4, true, "0,0"}, {5, true, "0,1"}, {9999, true, "100,0"},
        {1234, true, "12,3"}, {1235, true, "12,4"}};
    for (const Case& c : cases)
        EXPECT_EQ(boardIndicatorText(c.value, c.tenthsOnly), QString::fromUtf8(c.text))
            << c.value << " tenthsOnly=" << c.tenthsOnly;
}

TEST(BoardText, FollowsTheLocaleDecimalPoint)
{
    // The default locale is restored afterwards so that later tests see the comma again. EXPECT
    // failures do not return early, so the restore always runs.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(boardIndicatorText(9999, false), "99.99");
    EXPECT_EQ(boardIndicatorText(10005, false), "100.1");
    QLocale::setDefault(saved);
}

// The zone comes from load/100 truncated toward zero: 8999 gives 89 (green), 9000 gives 90
// (yellow), 10999 gives 109 (yellow) and 11000 gives 110 (red). Every negative load is green.
TEST(BoardZones, PercentTruncatedTowardZero)
{
    struct Case {
        std::int16_t load;
        LoadZone zone;
    };
    const std::vector<Case> cases{{8999, LoadZone::Green}, {9000, LoadZone::Yellow},
                                  {10999, LoadZone::Yellow}, {11000, LoadZone::Red},
                                  {-50, LoadZone::Green}, {0, LoadZone::Green},
                                  {-32768, LoadZone::Green}, {32767, LoadZone::Red}};
    for (const Case& c : cases)
        EXPECT_EQ(int(loadZone(c.load)), int(c.zone)) << c.load;
    EXPECT_EQ(zoneColour(LoadZone::Green), QColor(0, 255, 0));
    EXPECT_EQ(zoneColour(LoadZone::Yellow), QColor(255, 255, 0));
    EXPECT_EQ(zoneColour(LoadZone::Red), QColor(255, 0, 0));
}

TEST(BoardModelRecord, TextsErrorCodeAndWorstZoneColour)
{
    BoardModel m(boardRules(profileFor(Build::Zudu4)));
    // showRecord returns true when the tick beeps, and the first tick always does.
    EXPECT_TRUE(m.showRecord(recordWith({0, 0, 0, 0}, 9999, 10005))); // the first tick beeps
    EXPECT_EQ(m.upperText(), "99,99");
    EXPECT_EQ(m.lowerText(), "100,1");
    EXPECT_EQ(m.upperColour(), QColor(0, 255, 0));

    RecordBuilder error;
    // With byte 7 set to 1 and byte 29 set to 7, the upper indicator shows "E-7" instead of 1234.
    // The colour follows the worst load: 9500 is yellow, 11000 red, so it is red.
    error.u16(17, 1234).u16(19, 500).u8(7, 0x01).u8(29, 7).s16(30, 9500).s16(32, 11000);
    m.showRecord(error.sealed());
    EXPECT_EQ(m.upperText(), "E-7");
    EXPECT_EQ(m.lowerText(), "5,00");
    EXPECT_EQ(m.upperColour(), QColor(255, 0, 0));
    EXPECT_TRUE(m.current());

    BoardModel twoWinch(boardRules(profileFor(Build::Zudu2w)));
    // This build shows one decimal on both indicators, and load 9000 alone makes the colour
    // yellow.
    twoWinch.showRecord(recordWith({9000, 0, 0, 0}, 0, 1235));
    EXPECT_EQ(twoWinch.upperText(), "0,0");
    EXPECT_EQ(twoWinch.lowerText(), "12,4");
    EXPECT_EQ(twoWinch.upperColour(), QColor(255, 255, 0));
}

TEST(BoardModelRecord, CrcMismatchKeepsTheLastGoodValuesAndMarksThemStale)
{
    BoardModel m(boardRules(profileFor(Build::Zudu4)));
    m.showRecord(recordWith({9500, 0, 0, 0}, 4200, 100));
    const int countdown = m.countdown();
    RecordBuilder bad;
    bad.u16(17, 7777).s16(30, 12000);
    // A record that fails its check returns false and changes nothing shown, not even the beep
    // countdown. It only marks the values as not current.
    EXPECT_FALSE(m.showRecord(bad.broken()));
    EXPECT_EQ(m.upperText(), "42,00");
    EXPECT_EQ(m.lowerText(), "1,00");
    EXPECT_EQ(m.upperColour(), QColor(255, 255, 0));
    EXPECT_EQ(m.countdown(), countdown);
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.stopped()); // this build keeps reading
    m.showRecord(recordWith({0, 0, 0, 0}, 4300, 100));
    EXPECT_TRUE(m.current());
    EXPECT_EQ(m.upperText(), "43,00");

    BoardModel twoWinch(boardRules(profileFor(Build::Zudu2w)));
    // On this build a failed read stops reading until reopened() is called.
    twoWinch.readFailed();
    EXPECT_TRUE(twoWinch.stopped());
    twoWinch.reopened();
    EXPECT_FALSE(twoWinch.stopped());
}

// A run of ticks: so many ticks with these loads, muted or not.
struct Stretch {
    int ticks;
    Loads loads;
    bool muted = false;
};

const Loads kGreen{0, 0, 0, 0};
const Loads kYellow{9500, 9500, 9500, 9500};
const Loads kRed{11500, 11500, 11500, 11500};
const Loads kYellowAndRed{9500, 11500, 0, 0};

// Runs every stretch through one Zudu4 model and returns the running tick numbers at which
// showRecord beeped. Mute is set before each tick.
std::vector<int> beepTicks(const std::vector<Stretch>& run, QColor* lastColour = nullptr)
{
    BoardModel m(boardRules(profileFor(Build::Zudu4)));
    std::vector<int> beeps;
    int tick = 0;
    for (const Stretch& s : run)
        for (int i = 0; i < s.ticks; ++i, ++tick) {
            m.setMuted(s.muted);
            if (m.showRecord(recordWith(s.loads)))
                beeps.push_back(tick);
        }
    if (lastColour)
        *lastColour = m.upperColour();
    return beeps;
}

TEST(BoardBeep, PaceOverRunsOfTicks)
{
    struct Case {
        const char* name;
        std::vector<Stretch> run;
        std::vector<int> beeps;
        QColor colour;
    };
    // Yellow from tick 1 beeps at 11, 21 and 31; red from tick 1 beeps at 3, 5 and 7. While muted
    // the count keeps running, so the muted beep at 11 is skipped and the next one falls at 21.
    // After red at ticks 1–2, the first yellow tick, 3, still beeps on the red count.
    const std::vector<Case> cases{
        {"first tick, then green rest", {{30, kGreen}}, {0}, {0, 255, 0}},
        {"first tick beeps in any zone", {{1, kRed}}, {0}, {255, 0, 0}},
        {"first tick muted: nothing ever", {{1, kGreen, true}, {20, kGreen}}, {}, {0, 255, 0}},
        {"yellow: 10 ticks later, then every 10", {{1, kGreen}, {35, kYellow}}, {0, 11, 21, 31},
         {255, 255, 0}},
        {"red: 2 ticks later, then every 2", {{1, kGreen}, {8, kRed}}, {0, 3, 5, 7}, {255, 0, 0}},
        {"yellow with red: red colour, yellow pace", {{1, kGreen}, {25, kYellowAndRed}},
         {0, 11, 21}, {255, 0, 0}},
        {"back to green: the count runs down to one last beep",
         {{1, kGreen}, {3, kYellow}, {40, kGreen}}, {0, 11}, {0, 255, 0}},
        {"mute then unmute: back in step, not at once",
         {{1, kGreen}, {4, kYellow}, {11, kYellow, true}, {20, kYellow}}, {0, 21, 31},
         {255, 255, 0}},
        {"red to yellow keeps the running count",
         {{1, kGreen}, {2, kRed}, {12, kYellow}}, {0, 3, 13}, {255, 255, 0}},
    };
    for (const Case& c : cases) {
        QColor colour;
        EXPECT_EQ(beepTicks(c.run, &colour), c.beeps) << c.name;
        EXPECT_EQ(colour, c.colour) << c.name;
    }
}

TEST(BoardBeep, GreenRestsAtMinusTwo)
{
    BoardModel m(boardRules(profileFor(Build::Zudu4)));
    for (int i = 0; i < 3; ++i)
        m.showRecord(recordWith(kGreen));
    EXPECT_EQ(m.countdown(), -2);
}

TEST(BoardSound, DeliveredWaveHasTheStatedFormat)
{
    const QByteArray file = beepSoundFile();
    // 354312 bytes is a 44-byte header plus 354268 bytes of samples.
    ASSERT_EQ(file.size(), 354312);
    const WaveSound wave = parseWave(file);
    EXPECT_TRUE(wave.valid());
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.sampleRate, 48000);
    EXPECT_EQ(wave.bitsPerSample, 16);
    EXPECT_EQ(wave.samples.size(), 354268);
}

TEST(BoardSound, BrokenWaveFilesAreRefused)
{
    const QByteArray good = beepSoundFile();
    QByteArray wrongTag = good;
    // Byte 8 starts the RIFF form type, so changing it breaks the tag.
    wrongTag[8] = 'X';
    QByteArray oversizedChunk = good;
    // Bytes 40–42 are the low three bytes of the data chunk's size in a 44-byte header; setting
    // them makes the chunk claim more bytes than the file holds.
    oversizedChunk[40] = char(0xFF);
    oversizedChunk[41] = char(0xFF);
    oversizedChunk[42] = char(0xFF);
    // An empty file, one cut short at 30 bytes (inside the header), a wrong tag and an oversized
    // chunk must each be refused.
    for (const QByteArray& file : {QByteArray(), good.left(30), wrongTag, oversizedChunk})
        EXPECT_FALSE(parseWave(file).valid()) << file.size();
    // a player for an invalid sound is silent and harmless
    makeBeepPlayer(WaveSound{})->play();
}

TEST(BoardSound, RepeatedRequestsOnThisMachineReturnAndEndQuietly)
{
    // Whether or not the machine has a sound device: requests while the sound plays are
    // dropped, and the player ends (stopping its sound) when it goes.
    auto player = makeBeepPlayer(parseWave(beepSoundFile()));
    for (int i = 0; i < 3; ++i)
        player->play();
    // Destroys the player while its sound may still be playing.
    player.reset();
}

} // namespace
} // namespace luva
