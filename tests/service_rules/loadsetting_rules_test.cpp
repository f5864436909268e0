// The load-setting window's plain rules: the recount of a full-scale code from the
// real load, the winch list of a mode block and the text of its items.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "link/frame.h"
#include "service/loadsettingrules.h"
#include "profile/profile.h"
#include "qtprint.h"

namespace luva::test {
namespace {

// fromHex skips the spaces in these literals, so bytes can be written in readable groups.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// A recount case: delta is scaled by nominal / real, and x is the expected code, or nothing when
// the inputs must be refused.
struct RecountCase {
    long long delta;
    double nominal;
    double real;
    std::optional<long long> x;
};

// Worked case: 16000 × 10 / 8 = 20000. Halves round toward plus infinity, so 3 × 1 / 2 = 1.5 gives
// 2 but −3 × 1 / 2 = −1.5 gives −1, and 7 / 2 = 3.5 gives 4 while −3.5 gives −3.
TEST(LoadSettingRecount, NearestWholeNumberWithHalvesGoingUp)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A zero real load, an infinite nominal or a NaN real load must give no code. 30000 × 12.5 /
    // 0.1 = 3750000 is still returned although no code range holds it.
    const RecountCase cases[] = {
        {16000, 10.0, 8.0, 20000},
        {3, 1.0, 2.0, 2},    // 1.5 goes up
        {-3, 1.0, 2.0, -1},  // -1.5 goes up too
        {7, 1.0, 2.0, 4},
        {-7, 1.0, 2.0, -3},
        {5, 1.0, 10.0, 1},   // 0.5 from a ratio that is not exact in binary
        {1, 1.0, 3.0, 0},
        {2, 1.0, 3.0, 1},
        {16000, 10.0, 10.0, 16000},
        {0, 10.0, 8.0, 0},
        {30000, 12.5, 0.1, 3750000}, // the range check is the caller's
        {16000, 10.0, 0.0, std::nullopt},
        {16000, inf, 8.0, std::nullopt},
        {16000, 10.0, std::nan(""), std::nullopt},
    };
    for (const RecountCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.delta) + " x " + std::to_string(c.nominal) + " / " + std::to_string(c.real));
        // An empty optional equals only an empty optional, so a refused case fails if any code
        // comes back, and a numbered case fails if the recount refuses.
        EXPECT_EQ(recountedDelta(c.delta, c.nominal, c.real), c.x);
    }
}

// A configured mode block (byte 51 bit 7) with the given byte 51 bits, channels in use
// (bytes 54..57), channel capacities 4.0, 6.0, 5.0, 7.5 t and winch capacities 10.0 and
// 12.5 t.
QByteArray modeBlock(int byte51, const char* inUse)
{
    // Starting from all zeros means every byte not set below reads as zero in the block.
    QByteArray b(kBlockSize, '\0');
    // Four 4-byte fields from byte 6 hold the channel capacities named above.
    b.replace(6, 16, hex("00008040 0000C040 0000A040 0000F040"));
    // Two 4-byte fields at bytes 22..29 hold the two winch capacities.
    b.replace(22, 8, hex("00002041 00004841"));
    // Bit 7 is forced, and the caller's bits are ORed in beside it. For example, 0x60 stores 0xE0.
    b[51] = char(0x80 | byte51);
    // One byte per channel at bytes 54..57. The cases treat any nonzero byte as in use: 02 counts
    // like 01.
    b.replace(54, 4, hex(inUse));
    return b;
}

// Each expected entry is written as {winch number, tonnes, channel bits}, where bit k−1 stands for
// channel k in these cases.
struct WinchCase {
    const char* name;
    Build build;
    QByteArray block;
    std::vector<WinchEntry> winches;
    QStringList texts;
};

TEST(LoadSettingWinches, ListFollowsTheWinchBitsAndTheChannelsInUse)
{
    // From the cases: bit 0x20 lists channels 1–2 as one entry carrying the first winch capacity,
    // and bit 0x40 lists channels 3–4 with the second. A pair is listed even when its in-use bytes
    // are zero. A channel left outside a pair is listed with its own capacity. The Zudu2w case
    // shows the profile also shapes the list.
    const WinchCase cases[] = {
        {"both_pairs", Build::Zudu4, modeBlock(0x60, "01010101"),
         {{1, 10.0f, 0b0011}, {2, 12.5f, 0b1100}},
         {"Лебёдка 1 - 10т", "Лебёдка 2 - 12,5т"}},
        {"first_pair_and_channel_3", Build::Zudu4, modeBlock(0x20, "00000100"),
         {{1, 10.0f, 0b0011}, {2, 5.0f, 0b0100}},
         {"Лебёдка 1 - 10т", "Лебёдка 2 - 5т"}},
        {"first_pair_and_channel_4", Build::Zudu1b, modeBlock(0x20, "01010001"),
         {{1, 10.0f, 0b0011}, {3, 7.5f, 0b1000}},
         {"Лебёдка 1 - 10т", "Лебёдка 3 - 7,5т"}},
        {"second_pair_only", Build::Zudu4, modeBlock(0x40, "01010101"),
         {{2, 12.5f, 0b1100}},
         {"Лебёдка 2 - 12,5т"}},
        {"channels_1_and_3", Build::Zudu4, modeBlock(0x00, "01000200"),
         {{1, 4.0f, 0b0001}, {3, 5.0f, 0b0100}},
         {"Лебёдка 1 - 4т", "Лебёдка 3 - 5т"}},
        {"no_channel", Build::Zudu4, modeBlock(0x00, "00000000"), {}, {}},
        {"two_sensor_table", Build::Zudu2w, modeBlock(0x00, "01010000"),
         {{1, 4.0f, 0b0001}, {2, 6.0f, 0b0010}},
         {"Лебёдка 1 - 4т", "Лебёдка 2 - 6т"}},
    };
    for (const WinchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The build's profile is passed in, so the same block can list differently per build.
        const std::vector<WinchEntry> list = winchList(c.block, profileFor(c.build));
        // ASSERT rather than EXPECT ends this case before the loop indexes past a short list.
        ASSERT_EQ(list.size(), c.winches.size());
        QStringList texts;
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i], c.winches[i]) << "item " << i;
            // The texts come from the produced entries, so a wrong entry also shows up as a wrong
            // text.
            texts << winchItemText(list[i]);
        }
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(LoadSettingWinches, ItemTextHasAtMostOneDecimalAndNoGroupSeparator)
{
    // Texts use a decimal comma, one rounded decimal and no grouping. 0.25f is exact in binary and
    // rounds up to 0,3. 9.96 rounds to 10,0, which is shown as 10 with the zero decimal dropped.
    const std::pair<float, const char*> cases[] = {
        {10.0f, "Лебёдка 1 - 10т"},
        {12.5f, "Лебёдка 1 - 12,5т"},
        {1234.5f, "Лебёдка 1 - 1234,5т"},
        {0.25f, "Лебёдка 1 - 0,3т"},
        {9.96f, "Лебёдка 1 - 10т"},
        {0.0f, "Лебёдка 1 - 0т"},
    };
    // Winch number and channel bits are fixed at 1, so only the load changes the text.
    for (const auto& [load, text] : cases)
        EXPECT_EQ(winchItemText({1, load, 1}), QString::fromUtf8(text)) << load;
}

} // namespace
} // namespace luva::test
