// The status poller alone on a link to the simulator, in a program without widgets:
// its timers poll and decode, a pause holds the poll while the decode goes on, and
// switching it off stops both.
#include <gtest/gtest.h>

#include <QTimer>

#include "../service/records.h"
#include "poll/devicestatus.h"
#include "fixtures.h"
#include "link/frame.h"
#include "poll/statuspoller.h"

namespace luva {
namespace {

using test::waitUntil;

class PollerAlone : public test::SimulatorTest {
protected:
    void SetUp() override
    {
        SimulatorTest::SetUp();
        connectLink();
        QObject::connect(&poller, &StatusPoller::decoded, [this](const StatusReading& r) {
            last = r;
            ++decodes;
        });
    }
    int polls() const { return sim->requestCount(CMD_READ_STATUS); }

    StatusPoller poller{profileFor(Build::Zudu4), link};
    StatusReading last;
    int decodes = 0;
};

TEST_F(PollerAlone, PollsDecodesPausesAndStops)
{
    sim->setStatus(test::RecordBuilder().u16(17, 1234).sealed());
    poller.setPolling(true, 20);
    ASSERT_TRUE(waitUntil([&] { return polls() >= 3 && decodes >= 3; }));
    EXPECT_FALSE(last.pollFailed);
    EXPECT_TRUE(last.status.crc.ok());
    EXPECT_EQ(poller.replyBuffer, sim->lastStatusSent());

    EXPECT_TRUE(poller.pause());
    const int held = polls();
    const int decodesBefore = decodes;
    waitUntil([] { return false; }, 150);
    EXPECT_EQ(polls(), held);
    EXPECT_GT(decodes, decodesBefore);
    poller.resume();
    EXPECT_TRUE(waitUntil([&] { return polls() >= held + 2; }));

    poller.setPolling(false, 20);
    EXPECT_FALSE(poller.pollTimer()->isActive() || poller.decodeTimer()->isActive());
    waitUntil([] { return false; }, 100); // a reply in flight arrives
    const int after = polls();
    waitUntil([] { return false; }, 150);
    EXPECT_EQ(polls(), after);
}

TEST_F(PollerAlone, NoConnectionIsAFailedPoll)
{
    link.disconnect();
    poller.setPolling(true, 20);
    ASSERT_TRUE(waitUntil([&] { return decodes >= 2; }));
    EXPECT_TRUE(poller.lastPollFailed);
    EXPECT_TRUE(last.pollFailed);
    EXPECT_EQ(polls(), 0);
}

} // namespace
} // namespace luva
