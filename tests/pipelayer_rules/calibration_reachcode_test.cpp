// The boom-angle sensor's code from the reach the boom stands at: the table of codes
// across the boom's sweep, the refusals that send nothing, and the request on the wire.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bytes.h"
#include "fixtures.h"
#include "pipelayer/reachcode.h"

namespace luva {
namespace {

// NaN and infinity feed the Refusals table, where each non-finite boom, offset or reach must be
// refused rather than give a code.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row of the sweep: boom, offset and reach go in. Either a code comes out, or, with code -1,
// nothing does. The refusal is compared in both cases, so accepted rows must expect None.
struct CodeCase {
    const char* what;
    double boom, offset, reach;
    int code; // -1: refused
    ReachRefusal refusal;
};

// gtest prints a case's parameter through this, so a failing row is shown by its text.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.what; }

class ReachCodeTable : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ReachCodeTable, CodeOrRefusal)
{
    const CodeCase& c = GetParam();
    const ReachCode r = reachCode(c.boom, c.offset, c.reach);
    EXPECT_EQ(r.refusal, c.refusal);
    if (c.code < 0) {
        EXPECT_FALSE(r.ok());
    } else {
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(*r.code, c.code);
        // Every accepted code lies between 19084, the horizontal boom, and 20884, the boom swept
        // to the far side.
        EXPECT_GE(*r.code, 19084);
        EXPECT_LE(*r.code, 20884);
    }
}

// The codes fit 19084 plus the angle, in tenths of a degree, whose cosine is (reach − offset) /
// boom. For 20, 1, 11 that is 10 / 20 = 0.5, so 60° and 19084 + 600 = 19684. The shortest boom
// gives 0.05 / 0.1 = 0.5 and the same code. The float 0.1 lies just above the double 0.1, so it is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Sweep, ReachCodeTable,
    ::testing::Values(
        CodeCase{"60 degrees", 20, 1, 11, 19684, ReachRefusal::None},
        CodeCase{"horizontal: reach r0 + L", 20, 1, 21, 19084, ReachRefusal::None},
        CodeCase{"vertical: reach r0", 20, 1, 1, 19984, ReachRefusal::None},
        CodeCase{"far side: reach r0 - L", 20, 1, -19, 20884, ReachRefusal::None},
        // acos(0.9) = 25.842 degrees: 258.42 tenths go down to 258
        CodeCase{"fraction below a half", 10, 0, 9, 19342, ReachRefusal::None},
        // acos(0.7) = 45.573 degrees: 455.73 tenths go up to 456
        CodeCase{"fraction above a half rounds up", 10, 0, 7, 19540, ReachRefusal::None},
        CodeCase{"shortest boom accepted", 0.1, 0, 0.05, 19684, ReachRefusal::None},
        CodeCase{"float32 boom of 0,1", double(0.1f), 0, 0, 19984, ReachRefusal::None}));

// A boom that is short, zero, negative or not finite is refused as ShortBoom. A cosine past ±1,
// such as 20.01 / 20 for reach 21.01, gives OutOfRange, as do a NaN offset and an infinite reach.
// Only a NaN reach gives BadReach.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ReachCodeTable,
    ::testing::Values(
        CodeCase{"boom 0,09", 0.09, 0, 0, -1, ReachRefusal::ShortBoom},
        CodeCase{"boom 0", 0, 0, 0, -1, ReachRefusal::ShortBoom},
        CodeCase{"negative boom", -20, 1, 11, -1, ReachRefusal::ShortBoom},
        CodeCase{"NaN boom", kNaN, 1, 11, -1, ReachRefusal::ShortBoom},
        CodeCase{"infinite boom", kInf, 1, 11, -1, ReachRefusal::ShortBoom},
        CodeCase{"beyond r0 + L", 20, 1, 21.01, -1, ReachRefusal::OutOfRange},
        CodeCase{"below r0 - L", 20, 1, -19.01, -1, ReachRefusal::OutOfRange},
        CodeCase{"NaN offset", 20, kNaN, 11, -1, ReachRefusal::OutOfRange},
        CodeCase{"infinite reach", 20, 1, kInf, -1, ReachRefusal::OutOfRange},
        CodeCase{"NaN reach", 20, 1, kNaN, -1, ReachRefusal::BadReach}));

TEST(ReachCode, ReachIsReadInTheLocaleAndRefusalsHaveTheirTexts)
{
    // A comma or a point is taken as the decimal mark. A text holding both, an empty text or
    // letters gives no reach.
    EXPECT_EQ(reachFromText("11,5"), 11.5);
    EXPECT_EQ(reachFromText("-19"), -19.0);
    EXPECT_EQ(reachFromText(""), std::nullopt);
    EXPECT_EQ(reachFromText("11.5"), 11.5); // a point as well as a comma
    EXPECT_EQ(reachFromText("11.5,0"), std::nullopt);
    EXPECT_EQ(reachFromText("abc"), std::nullopt);
    // A reach that could not be read is passed as nullopt and refused as BadReach.
    EXPECT_EQ(reachCode(20, 1, std::nullopt).refusal, ReachRefusal::BadReach);
    // the boom is judged before the reach
    EXPECT_EQ(reachCode(0.05, 1, std::nullopt).refusal, ReachRefusal::ShortBoom);

    EXPECT_EQ(reachRefusalMessage(ReachRefusal::ShortBoom), "Длина стрелы задана менее 0,1 метра");
    EXPECT_EQ(reachRefusalMessage(ReachRefusal::BadReach), "Вылет задан неверно");
    EXPECT_EQ(reachRefusalMessage(ReachRefusal::OutOfRange), "Проверьте правильность введённых значений");
    // None maps to an empty message, while each refusal has its own text.
    EXPECT_TRUE(reachRefusalMessage(ReachRefusal::None).isEmpty());
}

class ReachCodeWire : public test::SimulatorTest {};

TEST_F(ReachCodeWire, FrameCarriesTheCodeLowByteFirstAndItsAnswerStaysUnread)
{
    restartSimulator({.statusSize = 32});
    connectLink();
    const QByteArray answer = sendReachCode(link, 19684);
    EXPECT_EQ(answer.size(), 3);
    // The simulator records what it received, and the frame for 19684 is compared whole, byte for
    // byte.
    ASSERT_TRUE(sim->waitForRequests(1, 2000));
    EXPECT_EQ(sim->requests().back().bytes, QByteArray::fromHex("0B050200 00E44CAD0D0A"));

    struct Case {
        std::uint16_t code;
        QByteArray seven;
    };
    // These are the two ends of the code range. Each expected frame is the seven-byte head, then
    // its CRC-8 from the test's own reference routine, then CR LF, so the checksum is checked
    // apart from the code under test.
    for (const Case& c : {Case{19084, QByteArray::fromHex("0B050200008C4A")},
                          Case{20884, QByteArray::fromHex("0B050200009451")}}) {
        // Clearing the record makes back() the request of this pass rather than of the last one.
        sim->clearRecord();
        sendReachCode(link, c.code);
        ASSERT_TRUE(sim->waitForRequests(1, 2000));
        const QByteArray expected =
            c.seven + char(test::referenceCrc8(c.seven)) + QByteArray("\r\n");
        EXPECT_EQ(sim->requests().back().bytes, expected) << c.code;
    }
    // the device is left in its normal mode: the code is no service entry
    EXPECT_FALSE(sim->serviceMode());
}

TEST_F(ReachCodeWire, LostDeviceIsAnError)
{
    restartSimulator({.statusSize = 32});
    connectLink();
    // The simulator stops answering command 5, block 2. With the read timeout cut to 200, the send
    // must end in LinkError instead of returning.
    sim->addFault({.command = 5, .block = 2}, {sim::FaultKind::NoReply});
    link.setReadTimeout(200);
    EXPECT_THROW(sendReachCode(link, 19684), LinkError);
}

} // namespace
} // namespace luva
