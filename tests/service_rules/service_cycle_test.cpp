// The cycle's decisions without widgets: the recount, the sensor search, the mode
// byte's check, the live text, the error count.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qtprint.h"
#include "service/servicecycle.h"

namespace luva::test {
namespace {

// zero and full are the codes at empty and at the nominal load need, and fact is the real load.
// signedCodes picks −32768..32767 over 0..65535.
struct RecountCase {
    const char* what;
    float zero, full, need, fact;
    bool signedCodes;
    std::optional<int> code; // nothing: refused
};

TEST(ServiceRecount, FullScaleCodeFromTheRealLoad)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const RecountCase cases[] = {
        {"nominal 10 t, real 8 t", 1000, 21000, 10.0f, 8.0f, true, 26000},
        {"the same unsigned", 1000, 21000, 10.0f, 8.0f, false, 26000},
        {"fraction cut, not rounded", 1000, 21001, 10.0f, 8.0f, true, 26001},
        {"fraction .5 and more cut", 1000, 21001.5f, 10.0f, 8.0f, true, 26001},
        {"real load above nominal", 1000, 21000, 8.0f, 10.0f, true, 17000},
        {"negative codes truncate toward zero", -1000, -21001, 10.0f, 8.0f, true, -26001},
        {"past the signed range", 1000, 30000, 10.0f, 8.0f, true, std::nullopt},
        {"within the unsigned range", 1000, 30000, 10.0f, 8.0f, false, 37250},
        {"past the unsigned range", 1000, 60000, 10.0f, 8.0f, false, std::nullopt},
        {"below 0 unsigned", 30000, 1000, 10.0f, 8.0f, false, std::nullopt},
        {"the signed top", 0, 32767, 1.0f, 1.0f, true, 32767},
        {"the signed bottom", 0, -32768, 1.0f, 1.0f, true, -32768},
        {"real load 0", 1000, 21000, 10.0f, 0.0f, true, std::nullopt},
        {"nominal 0: factor 0", 1000, 21000, 0.0f, 8.0f, true, std::nullopt},
        {"real load not a number", 1000, 21000, 10.0f, nan, true, std::nullopt},
        {"nominal infinite", 1000, 21000, inf, 8.0f, true, std::nullopt},
        {"both 0", 1000, 21000, 0.0f, 0.0f, false, std::nullopt},
    };
    for (const RecountCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal is a result with no code and a nonempty message, not an exception.
        const RecountResult r = recountFullScale(c.zero, c.full, c.need, c.fact, c.signedCodes);
        EXPECT_EQ(r.code, c.code);
        // The message is empty exactly when a code is given, so each refusal explains itself and
        // each success stays silent.
        EXPECT_EQ(r.message.isEmpty(), c.code.has_value()) << r.message.toStdString();
    }
}

TEST(ServiceRecount, RefusalNamesTheRange)
{
    const RecountResult r = recountFullScale(1000, 30000, 10.0f, 8.0f, true);
    // The refusal text names the signed range that was exceeded.
    EXPECT_TRUE(r.message.contains(QStringLiteral("-32768..32767"))) << r.message.toStdString();
}

// Sensor indexes are 0-based: index 1 is sensor 2. advance is a request to move on from current,
// and wrap allows the search to pass the last sensor back to the first.
struct SearchCase {
    const char* what;
    std::array<bool, 4> present;
    int sensors, current;
    bool advance, wrap;
    int expected;
};

TEST(ServiceSensorSearch, ChoiceAndSkippingAreBounded)
{
    const std::array<bool, 4> twoAndFour{false, true, false, true};
    const std::array<bool, 4> none{};
    // Without a request, a present current sensor is kept and an absent one is skipped forward. A
    // request at the last sensor goes round even when wrap is off. With nothing present, the index
    // left after the one step stays. Index 9 ends on sensor 4.
    const SearchCase cases[] = {
        {"no request keeps a present sensor", twoAndFour, 4, 1, false, true, 1},
        {"request 2 -> 4", twoAndFour, 4, 1, true, true, 3},
        {"request 4 -> 2 over the wrap", twoAndFour, 4, 3, true, true, 1},
        {"absent sensor 1 skipped to 2", twoAndFour, 4, 0, false, true, 1},
        {"none present: one pass, index kept", none, 4, 2, false, true, 2},
        {"none present after a request", none, 4, 3, true, true, 0},
        {"no wrap: stops at sensor 4 though absent", {true, false, false, false}, 4, 1, false, false, 3},
        {"no wrap: request at sensor 4 goes round to 2", twoAndFour, 4, 3, true, false, 1},
        {"no wrap: request at sensor 4 goes round to 1", {true, true, true, true}, 4, 3, true, false, 0},
        {"no wrap: request at sensor 4, none present, back to 4", none, 4, 3, true, false, 3},
        {"no wrap: 2 -> 4", twoAndFour, 4, 1, true, false, 3},
        {"two sensors wrap within two", {true, true, false, false}, 2, 1, true, true, 0},
        {"index outside the sensors", twoAndFour, 4, 9, false, true, 3},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chooseSensor(c.present, c.sensors, c.current, c.advance, c.wrap), c.expected);
    }
}

TEST(ServiceSensorSearch, PresenceAndFirstSensor)
{
    // Only a positive reading counts as a sensor. Zero, negative values and NaN all mean absent.
    EXPECT_FALSE(sensorPresent(0.0f));
    EXPECT_FALSE(sensorPresent(-1.0f));
    EXPECT_FALSE(sensorPresent(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(sensorPresent(0.1f));
    EXPECT_EQ(firstPresentSensor({false, true, false, true}, 4), 1);
    // Only the first `sensors` flags are searched, so the present sensors 3 and 4 are ignored when
    // just two are in use.
    EXPECT_EQ(firstPresentSensor({false, false, true, true}, 2), std::nullopt);
    EXPECT_EQ(firstPresentSensor({}, 4), std::nullopt);
}

// The mode byte is 0-based and the block 1-based. For example, byte 2 of 4 modes gives block 3. A
// negative byte, or any byte at or past the build's mode count, gives no block.
TEST(ServiceModeByte, PicksABlockOnlyInsideTheBuildsModes)
{
    struct Case {
        int modeByte, modeBlocks;
        std::optional<int> block;
    } cases[] = {{0, 4, 1}, {2, 4, 3}, {3, 4, 4}, {4, 4, std::nullopt}, {255, 4, std::nullopt},
                 {-1, 4, std::nullopt}, {1, 2, 2}, {2, 2, std::nullopt}, {0, 1, 1}, {1, 1, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modeByte << " of " << c.modeBlocks);
        EXPECT_EQ(modeBlockForStatus(c.modeByte, c.modeBlocks), c.block);
    }
}

TEST(ServiceLiveText, ModeSensorAndCodeOrTheError)
{
    // With the first argument zero, the text is the mode number and the sensor number (each index
    // + 1) followed by the code. Any nonzero first argument gives E- and the second argument.
    // 0x0100 counts as an error even though its low byte is zero.
    EXPECT_EQ(liveText(0, 0, 0, 1, 12345), QStringLiteral("1  Д2:12345"));
    EXPECT_EQ(liveText(0, 0, 3, 3, 65535), QStringLiteral("4  Д4:65535"));
    EXPECT_EQ(liveText(1, 5, 0, 1, 12345), QStringLiteral("E-5"));
    EXPECT_EQ(liveText(0x0100, 255, 2, 0, 0), QStringLiteral("E-255"));
}

TEST(ServiceErrorCount, StopsAtTheLimitAndNeverWraps)
{
    // The count rises by one per failed tick until the limit. After 300 more ticks, past any 8-bit
    // wrap, it still holds at 10.
    int errors = 0;
    for (int i = 0; i < 9; ++i)
        errors = countFailedTick(errors, 10);
    EXPECT_EQ(errors, 9);
    errors = countFailedTick(errors, 10);
    EXPECT_EQ(errors, 10);
    for (int i = 0; i < 300; ++i)
        errors = countFailedTick(errors, 10);
    EXPECT_EQ(errors, 10);
}

TEST(ServiceRelays, BoxKIsBitKMinus1)
{
    // Box k sets bit k−1, so boxes 1 and 3 give 0x05 and box 8 alone gives 0x80.
    EXPECT_EQ(relayBits({}), 0);
    EXPECT_EQ(relayBits({true, false, true, false, false, false, false, false}), 0x05);
    EXPECT_EQ(relayBits({false, false, false, false, false, false, false, true}), 0x80);
    EXPECT_EQ(relayBits({true, true, true, true, true, true, true, true}), 0xFF);
}

} // namespace
} // namespace luva::test
