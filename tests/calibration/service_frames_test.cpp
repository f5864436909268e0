// The bytes of the service-mode entry, the cycle's ticks and the leave, per crane build.
#include "service_fixture.h"

namespace luva::test {
namespace {

struct FramesCase {
    Build build;
    // The entry with mode 0, capacities 0, 5.0, 0, 7.5 t and relay bits 05 in the status.
    std::vector<QByteArray> entry;
    std::vector<QByteArray> firstTick;
    std::vector<QByteArray> secondTick;
};

// The entry's ServiceControl goes first with the previous entry's relay bits (none
// yet) and sensor index, or last with the first present sensor and the bits just read.
std::vector<FramesCase> framesCases()
{
    const QByteArray controlFirst = QByteArray::fromHex("0B050000000000" "8F" "0D0A");
    const QByteArray sensor2 = QByteArray::fromHex("0B050000010000" "C9" "0D0A");
    const QByteArray sensor2Relays5 = QByteArray::fromHex("0B050000010005" "3C" "0D0A");
    const QByteArray block1 = QByteArray::fromHex("0B010100000000" "31" "0D0A");
    return {
        {Build::Zudu4, {controlFirst, kStatusZero, block1}, {kTableRead, sensor2, kStatusZero},
         {sensor2, kStatusZero}},
        {Build::Zudu2w, {controlFirst, kStatusZero, block1}, {kTableRead, sensor2, kStatusZero},
         {sensor2, kStatusZero}},
        {Build::Zudu5, {kStatusZero, block1, sensor2Relays5}, {kTableRead, sensor2Relays5, kStatusZero},
         {kTableRead, sensor2Relays5, kStatusZero}},
        {Build::Zudu1a, {kStatusZero, block1, sensor2Relays5}, {kTableRead, sensor2Relays5, kStatusZero},
         {kTableRead, sensor2Relays5, kStatusZero}},
        {Build::Zudu1b, {kStatusZero, block1, sensor2Relays5}, {kTableRead, sensor2Relays5, kStatusZero},
         {kTableRead, sensor2Relays5, kStatusZero}},
    };
}

class ServiceFrames : public ServiceTest {};

TEST_F(ServiceFrames, EntryTicksAndLeavePerBuild)
{
    for (const FramesCase& c : framesCases()) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        open(c.build);
        sim->setStatus(statusRecord(0, {16000, 16100, 16200, 16300}, 0, 0, 0x05));
        setModeBlock(1, {0.0f, 5.0f, 0.0f, 7.5f});
        sim->clearRecord();
        longWaits.clear();

        window->enterServiceMode();
        EXPECT_FALSE(window->entryFailed());
        EXPECT_TRUE(window->cycleTimer()->isActive());
        EXPECT_EQ(frames(), c.entry);
        EXPECT_EQ(longWaits, std::vector<int>{2000});
        EXPECT_TRUE(sim->serviceMode());

        sim->clearRecord();
        window->show();
        const int ticks = int(c.firstTick.size() + c.secondTick.size());
        ASSERT_TRUE(waitForRequests(ticks));
        window->cycleTimer()->stop();
        std::vector<QByteArray> expected = c.firstTick;
        expected.insert(expected.end(), c.secondTick.begin(), c.secondTick.end());
        std::vector<QByteArray> got = frames();
        got.resize(std::size_t(ticks));
        EXPECT_EQ(got, expected);
        EXPECT_EQ(control<QLabel>("Label1")->text(), QStringLiteral("1  Д2:16100"));
        EXPECT_EQ(control<QLabel>("lRegim")->text(), QStringLiteral("1"));

        sim->clearRecord();
        window->close();
        EXPECT_EQ(frames(), std::vector<QByteArray>{kServiceLeave});
        EXPECT_FALSE(sim->serviceMode());
        EXPECT_FALSE(window->cycleTimer()->isActive());
    }
}

} // namespace
} // namespace luva::test
