// The pipelayer limiter's 32-byte status record as the monitoring window shows it: the
// value rows at the ends of their ranges, and the window polling the simulated limiter
// (its moving record, a spoilt CRC, a silent device, the boom angle after a reach-code
// set).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTimer>

#include "../service/monitoring_rig.h"
#include "../service/records.h"
#include "service/chartmodel.h"
#include "poll/devicestatus.h"
#include "fixtures.h"
#include "link/frame.h"
#include "pipelayer/reachcode.h"

namespace luva {
namespace {

using test::controlsOf;
using test::RecordBuilder;

struct RowCase {
    const char* what;
    QByteArray record;
    int row; // of the second value list, 1-based
    const char* text;
};

TEST(PipelayerStatusRows, EndsOfTheRanges)
{
    const RowCase cases[] = {
        {"capacity 0", RecordBuilder(32).sealed(), 1, "0"},
        {"capacity 100 t", RecordBuilder(32).u16(20, 10000).sealed(), 1, "100"},
        {"load unsigned top", RecordBuilder(32).u16(22, 65535).sealed(), 2, "655,35"},
        {"reach 0,01", RecordBuilder(32).u16(24, 1).sealed(), 3, "0,01"},
        {"reach 10,05", RecordBuilder(32).u16(24, 1005).sealed(), 3, "10,05"},
        {"reach unsigned top", RecordBuilder(32).u16(24, 65535).sealed(), 3, "655,35"},
        {"boom angle 0,3", RecordBuilder(32).s16(26, 3).sealed(), 4, "0,3"},
        {"boom angle 0,7", RecordBuilder(32).s16(26, 7).sealed(), 4, "0,7"},
        {"boom angle signed top", RecordBuilder(32).u16(26, 0x7FFF).sealed(), 4, "3276,7"},
        {"boom angle signed bottom", RecordBuilder(32).u16(26, 0x8000).sealed(), 4, "-3276,8"},
        {"crane angle -0,1", RecordBuilder(32).u16(28, 0xFFFF).sealed(), 5, "-0,1"},
        {"crane angle -123,4", RecordBuilder(32).s16(28, -1234).sealed(), 5, "-123,4"},
        {"mode byte 255", RecordBuilder(32).u8(6, 255).sealed(), 6, "256"},
        {"error word low byte, code 0", RecordBuilder(32).u8(4, 0x01).u16(15, 100).sealed(), 7, "E-0"},
        {"error word top bit, code 255", RecordBuilder(32).u8(5, 0x80).u8(19, 255).sealed(), 7, "E-255"},
        {"indicator 2 beside an error", RecordBuilder(32).u8(4, 0x01).u16(17, 250).sealed(), 8, "2,5"},
        {"indicator 1 top", RecordBuilder(32).u16(15, 65535).sealed(), 7, "655,35"},
        // a spoilt CRC is still shown
        {"mismatched record", RecordBuilder(32).u16(24, 1234).broken(), 3, "12,34"},
    };
    for (const RowCase& c : cases) {
        const DecodedStatus d = decodeStatus(profileFor(Build::Norda), c.record);
        ASSERT_EQ(d.rows2.size(), 8) << c.what;
        EXPECT_EQ(d.rows2[c.row - 1], QString::fromUtf8(c.text)) << c.what;
    }
}

TEST(PipelayerStatusRows, UnusedByteThirtyChangesNothingButTheCrc)
{
    const DecodedStatus plain = decodeStatus(profileFor(Build::Norda), RecordBuilder(32).sealed());
    const DecodedStatus marked = decodeStatus(profileFor(Build::Norda), RecordBuilder(32).u8(30, 0xFF).sealed());
    EXPECT_EQ(marked.rows1, plain.rows1);
    EXPECT_EQ(marked.rows2, plain.rows2);
    EXPECT_EQ(marked.listBits, plain.listBits);
    EXPECT_TRUE(marked.crc.ok());
}

// The monitoring window of the pipelayer build polling the simulated limiter.
class PipelayerMonitoring : public test::SimulatorTest {
protected:
    void SetUp() override
    {
        SimulatorTest::SetUp();
        restartSimulator({.statusSize = 32});
        rig = std::make_unique<test::MonitoringRig>(Build::Norda);
        rig->session.link.setReadTimeout(150);
        rig->session.link.connectTo(test::kLoopback, sim->port());
        ASSERT_TRUE(rig->session.link.isOpen());
        controlsOf(*rig->form).graphCheck->setChecked(true);
    }
    void TearDown() override
    {
        rig->session.link.disconnect();
        rig.reset();
        SimulatorTest::TearDown();
    }
    // One poll and its decode, as the timers run them.
    void pollAndDecode()
    {
        StatusPoller& p = rig->poller();
        if (!p.pollTimer()->isActive())
            p.pollTimer()->start();
        p.pollOnce();
        p.decodeOnce();
    }
    MonitoringWindow& form() { return *rig->form; }
    static QString hundredthsOf(const QByteArray& r, int at)
    {
        return generalNumber(PipelayerStatusRecord(r).u16(at) * 0.01);
    }

    std::unique_ptr<test::MonitoringRig> rig;
};

TEST_F(PipelayerMonitoring, MovingRecordThenSpoiltCrcThenSilence)
{
    pollAndDecode();
    const QByteArray first = sim->lastStatusSent();
    ASSERT_EQ(first.size(), 32);
    EXPECT_EQ(form().windowTitle(), "Прямая связь");
    EXPECT_EQ(form().valueText(2, 1), hundredthsOf(first, 20));
    EXPECT_EQ(form().valueText(2, 3), hundredthsOf(first, 24));
    EXPECT_EQ(form().valueText(1, 4), QString::number(PipelayerStatusRecord(first).Adc(3)));
    ASSERT_EQ(form().chart().pointCount(), 1);
    EXPECT_EQ(form().chart().seriesCount(), 5);

    // a spoilt CRC: both codes in the caption, the values shown, no chart point
    sim->addFault({CMD_READ_STATUS, -1, -1}, {sim::FaultKind::WrongCrc});
    pollAndDecode();
    const QByteArray spoilt = sim->lastStatusSent();
    const CrcVerdict v = checkRecordCrc(spoilt);
    ASSERT_FALSE(v.ok());
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Ошибка CRC ") + QString::asprintf("%02X", v.computed)
                                        + QStringLiteral(" и ") + QString::asprintf("%02X", v.received));
    EXPECT_EQ(form().valueText(2, 3), hundredthsOf(spoilt, 24));
    EXPECT_EQ(form().chart().pointCount(), 1);

    // silence, or a reply short of its 32 bytes (the read times out): the record stays
    // on display, the caption claims no link and the next point is black
    const sim::Fault failures[] = {{sim::FaultKind::NoReply}, {sim::FaultKind::Short, 1}};
    int points = 1;
    for (const sim::Fault& failure : failures) {
        SCOPED_TRACE(failure.kind == sim::FaultKind::NoReply ? "no reply" : "short reply");
        pollAndDecode();
        ++points;
        const QByteArray held = rig->poller().replyBuffer;
        ASSERT_EQ(held.size(), 32);
        sim->addFault({CMD_READ_STATUS, -1, -1}, failure);
        pollAndDecode();
        ++points;
        EXPECT_TRUE(rig->poller().lastPollFailed);
        EXPECT_EQ(rig->poller().replyBuffer, held);
        EXPECT_EQ(form().windowTitle(), QStringLiteral("Нет связи с прибором"));
        EXPECT_EQ(form().valueText(2, 3), hundredthsOf(held, 24));
        EXPECT_EQ(form().valueText(1, 1), QString::number(PipelayerStatusRecord(held).Adc(0)));
        ASSERT_EQ(form().chart().pointCount(), points);
        EXPECT_TRUE(form().chart().series(0).data.black(points - 1));
        EXPECT_EQ(form().chart().series(3).data.value(points - 1), PipelayerStatusRecord(held).Adc(3));
        // the link comes back for the next case
        rig->session.link.disconnect();
        rig->session.link.connectTo(test::kLoopback, sim->port());
        ASSERT_TRUE(rig->session.link.isOpen());
    }
}

TEST_F(PipelayerMonitoring, BoomAngleReadsTheCodeJustSet)
{
    // L 20, r0 1, reach 11: 60 degrees
    const ReachCode code = reachCode(20, 1, 11);
    ASSERT_TRUE(code.ok());
    sendReachCode(rig->session.link, *code.code);
    EXPECT_EQ(sim->reachCode(), 19684);
    pollAndDecode();
    // the boom swings on by at most a few tenths in the time between
    const int angle = PipelayerStatusRecord(rig->poller().replyBuffer).BoomAngle();
    EXPECT_NEAR(angle, 600, 5);
    EXPECT_EQ(form().valueText(2, 4), generalNumber(angle * 0.1));
}

} // namespace
} // namespace luva
