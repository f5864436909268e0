// The status poll against the simulated limiter on 127.0.0.1: the request bytes and
// timing, the intervals read only at the switch, a silent device per build, a CRC
// mismatch, one exchange at a time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "service/chartmodel.h"
#include "link/exchanges.h"
#include "fixtures.h"
#include "link/frame.h"
#include "monitoring_rig.h"
#include "records.h"

namespace luva {
namespace {

using test::controlsOf;
using test::kLoopback;
using test::MonitoringRig;
using test::RecordBuilder;
using test::waitUntil;

const QByteArray kPollRequest("\x0B\x03\x00\x00\x00\x00\xA2\xD2\x0D\x0A", 10);
const sim::Match kStatus{CMD_READ_STATUS, -1, -1};

// A monitoring window of one build on a link to the simulator.
class StatusPollTest : public test::SimulatorTest {
protected:
    void open(Build build, int readTimeoutMs = 150)
    {
        const Profile& p = profileFor(build);
        if (p.statusSize != sim->options().statusSize) {
            sim::DeviceSimulator::Options o;
            o.statusSize = p.statusSize;
            restartSimulator(o);
        }
        rig = std::make_unique<MonitoringRig>(build);
        rig->session.pollInterval = [this] { return interval; };
        DeviceLink& link = rig->session.link;
        link.setReadTimeout(readTimeoutMs);
        link.connectTo(kLoopback, sim->port());
        ASSERT_TRUE(link.isOpen());
        sim->clearRecord();
    }
    void TearDown() override
    {
        if (rig) {
            if (rig->form)
                rig->form->close();
            rig->session.link.disconnect();
            rig.reset();
        }
        SimulatorTest::TearDown();
    }
    MonitoringWindow& form() { return *rig->form; }
    StatusPoller& poller() { return rig->session.poller; }
    int polls() const { return sim->requestCount(CMD_READ_STATUS); }
    // One poll tick as the timer runs it (switch ticked, timer on).
    void tick()
    {
        if (!poller().pollTimer()->isActive())
            poller().pollTimer()->start();
        poller().pollOnce();
    }

    int interval = 300;
    std::unique_ptr<MonitoringRig> rig;
};

TEST_F(StatusPollTest, FirstRequestFollowsOneIntervalWithTheExactBytes)
{
    open(Build::Zudu4);
    interval = 1000;
    controlsOf(form()).pollingCheck->setChecked(true);
    EXPECT_EQ(poller().pollTimer()->interval(), 1000);
    EXPECT_EQ(poller().decodeTimer()->interval(), 1005);
    EXPECT_EQ(poller().pollTimer()->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(poller().decodeTimer()->timerType(), Qt::PreciseTimer);
    // nothing goes out at once
    QElapsedTimer t;
    t.start();
    waitUntil([&] { return t.elapsed() >= 400; }, 2000);
    EXPECT_EQ(polls(), 0);
    ASSERT_TRUE(waitUntil([&] { return polls() >= 1; }, 4000));
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_EQ(sim->requests().front().bytes, kPollRequest);
    // the decode follows on its own timer
    ASSERT_TRUE(waitUntil([&] { return form().pollCount() >= 1; }, 3000));
    EXPECT_EQ(form().windowTitle(), "Прямая связь");
    EXPECT_EQ(poller().replyBuffer, sim->lastStatusSent());
    EXPECT_FALSE(poller().busy());
    EXPECT_FALSE(poller().lastPollFailed);
}

TEST_F(StatusPollTest, ChangedIntervalTakesEffectAtTheNextClick)
{
    open(Build::Zudu4);
    interval = 50;
    controlsOf(form()).pollingCheck->setChecked(true);
    interval = 5000;
    // the old interval goes on
    ASSERT_TRUE(waitUntil([&] { return polls() >= 4; }, 3000));
    EXPECT_EQ(poller().pollTimer()->interval(), 50);
    EXPECT_EQ(poller().decodeTimer()->interval(), 55);
    controlsOf(form()).pollingCheck->setChecked(false);
    controlsOf(form()).pollingCheck->setChecked(true);
    EXPECT_EQ(poller().pollTimer()->interval(), 5000);
    EXPECT_EQ(poller().decodeTimer()->interval(), 5005);
    const int before = polls();
    QElapsedTimer t;
    t.start();
    waitUntil([&] { return t.elapsed() >= 400; }, 2000);
    EXPECT_LE(polls(), before + 1); // at most a reply already on its way
}

// A silent device, per build: the record is kept (the crane builds) or zeroed (the jib
// builds zero the area before each poll); either way the failed ticks go on the chart
// in black at the last good values; the first good reply recovers.
struct SilentCase {
    Build build;
    bool keepsRecord; // the reply area keeps the last good record
    QString caption;  // while polls fail
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << luva::profileFor(c.build).id.toStdString(); }

class SilentDevice : public StatusPollTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentDevice, FailuresPerBuildAndRecoveryOnTheFirstGoodReply)
{
    const SilentCase& c = GetParam();
    open(c.build);
    const int size = profileFor(c.build).statusSize;
    const QByteArray good = RecordBuilder(size).u16(size == 32 ? 7 : 9, 16100).sealed();
    sim->setStatus(good);
    controlsOf(form()).graphCheck->setChecked(true);
    tick();
    ASSERT_EQ(poller().replyBuffer, good);
    poller().decodeOnce();
    EXPECT_EQ(form().windowTitle(), "Прямая связь");

    sim->addFault(kStatus, {sim::FaultKind::NoReply}, 2);
    tick();
    EXPECT_TRUE(poller().lastPollFailed);
    EXPECT_EQ(poller().replyBuffer, c.keepsRecord ? good : QByteArray(size, '\0'));
    EXPECT_FALSE(poller().busy());
    EXPECT_TRUE(poller().pollTimer()->isActive()); // tried again at the next tick
    poller().decodeOnce();
    EXPECT_EQ(form().windowTitle(), c.caption);
    // a black point at the last good value: the time axis goes on, the failure shows
    const SeriesData& adc1 = form().chart().series(0).data;
    ASSERT_EQ(adc1.size(), 2);
    EXPECT_TRUE(adc1.black(1));
    EXPECT_EQ(adc1.value(1), 16100);
    EXPECT_EQ(form().chart().label(1), "2");
    tick();
    EXPECT_TRUE(poller().lastPollFailed);
    poller().decodeOnce();
    ASSERT_EQ(adc1.size(), 3);
    EXPECT_TRUE(adc1.black(2));
    EXPECT_EQ(adc1.value(2), 16100);

    // the device answers again
    tick();
    EXPECT_FALSE(poller().lastPollFailed);
    EXPECT_EQ(poller().replyBuffer, good);
    poller().decodeOnce();
    EXPECT_EQ(form().windowTitle(), "Прямая связь");
    ASSERT_EQ(adc1.size(), 4);
    EXPECT_FALSE(adc1.black(3));
}

INSTANTIATE_TEST_SUITE_P(
    PerBuild, SilentDevice,
    ::testing::Values(SilentCase{Build::Zudu4, true, "Нет связи с прибором"},
                      SilentCase{Build::Zudu2w, true, "Нет связи с прибором"},
                      SilentCase{Build::Norda, true, "Нет связи с прибором"},
                      SilentCase{Build::Zudu5, false, "Ошибка CRC EE и 00"},
                      SilentCase{Build::Zudu1a, false, "Ошибка CRC EE и 00"},
                      SilentCase{Build::Zudu1b, false, "Ошибка CRC EE и 00"}),
    [](const auto& info) { return profileFor(info.param.build).id.mid(5).replace('-', '_').toStdString(); });

TEST_F(StatusPollTest, SilentDeviceCostsTheFullReadTimeoutPerTick)
{
    open(Build::Zudu4, DeviceLink::kReadTimeoutMs);
    sim->addFault(kStatus, {sim::FaultKind::NoReply}, 1);
    QElapsedTimer t;
    t.start();
    tick();
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(poller().lastPollFailed);
    tick();
    EXPECT_FALSE(poller().lastPollFailed);
}

TEST_F(StatusPollTest, CrcMismatchCaptionNamesBothCodes)
{
    open(Build::Zudu4);
    sim->addFault(kStatus, {sim::FaultKind::WrongCrc});
    controlsOf(form()).graphCheck->setChecked(true);
    tick();
    EXPECT_FALSE(poller().lastPollFailed); // the poll itself completed
    const QByteArray sent = sim->lastStatusSent();
    ASSERT_EQ(poller().replyBuffer, sent);
    const CrcVerdict v = checkRecordCrc(sent);
    ASSERT_FALSE(v.ok());
    poller().decodeOnce();
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Ошибка CRC ") + QString::asprintf("%02X", v.computed)
                                        + QStringLiteral(" и ") + QString::asprintf("%02X", v.received));
    EXPECT_EQ(form().chart().pointCount(), 0);
    // the next poll starts on a drained input and brings a good record
    tick();
    poller().decodeOnce();
    EXPECT_EQ(form().windowTitle(), "Прямая связь");
}

TEST_F(StatusPollTest, NordaReadsThirtyTwoBytes)
{
    open(Build::Norda);
    tick();
    EXPECT_EQ(sim->requests().back().bytes, kPollRequest);
    EXPECT_EQ(poller().replyBuffer.size(), 32);
    EXPECT_EQ(poller().replyBuffer, sim->lastStatusSent());
    // a reply shorter than 32 bytes ends in the read time-out; the values stay
    const QByteArray held = poller().replyBuffer;
    sim->addFault(kStatus, {sim::FaultKind::Short, 4});
    tick();
    EXPECT_TRUE(poller().lastPollFailed);
    EXPECT_EQ(poller().replyBuffer, held);
}

TEST_F(StatusPollTest, OneExchangeAtATime)
{
    open(Build::Zudu4);
    tick();
    const int before = polls();
    {
        // another window's exchange holds the link: the tick sends nothing, the timer goes on
        Exchange other(rig->session.link);
        tick();
        EXPECT_TRUE(poller().pollTimer()->isActive());
        EXPECT_FALSE(poller().busy());
        EXPECT_FALSE(poller().lastPollFailed);
    }
    EXPECT_EQ(polls(), before);
    // a tick queued before the timer was switched off sends nothing either
    poller().pollTimer()->stop();
    poller().pollOnce();
    EXPECT_EQ(polls(), before);
    EXPECT_FALSE(poller().pollTimer()->isActive());
}

TEST_F(StatusPollTest, NoConnectionIsAFailedPoll)
{
    open(Build::Zudu4);
    rig->session.link.disconnect();
    tick();
    EXPECT_TRUE(poller().lastPollFailed);
    EXPECT_TRUE(poller().pollTimer()->isActive());
}

TEST_F(StatusPollTest, PollingRunsUntilTheWindowCloses)
{
    open(Build::Zudu4);
    interval = 20;
    controlsOf(form()).graphCheck->setChecked(true);
    controlsOf(form()).pollingCheck->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return polls() >= 3 && form().chart().pointCount() >= 2; }, 3000));
    form().close();
    waitUntil([] { return false; }, 100); // let a reply in flight arrive
    const int after = polls();
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(polls(), after);
    EXPECT_FALSE(poller().pollTimer()->isActive() || poller().decodeTimer()->isActive());
}

// ---- pauses around other windows' exchanges -------------------------------------

TEST_F(StatusPollTest, PauseHoldsThePollAndResumeRestartsIt)
{
    open(Build::Zudu4);
    interval = 20;
    controlsOf(form()).pollingCheck->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return polls() >= 2; }));
    EXPECT_TRUE(poller().pause());
    EXPECT_FALSE(poller().pollTimer()->isActive());
    EXPECT_EQ(controlsOf(form()).receiveLamp->colour(), QColor(255, 0, 0));
    EXPECT_TRUE(poller().decodeTimer()->isActive()); // the last record goes on showing
    const int held = polls();
    const std::uint32_t decodes = form().pollCount();
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(polls(), held);
    EXPECT_GT(form().pollCount(), decodes);
    // the pausing window's own exchange has the link to itself
    statusPoll(rig->session.link, 0x00, 64);
    EXPECT_EQ(polls(), held + 1);
    poller().resume();
    EXPECT_TRUE(poller().pollTimer()->isActive());
    EXPECT_EQ(controlsOf(form()).receiveLamp->colour(), QColor(0, 255, 0));
    EXPECT_TRUE(waitUntil([&] { return polls() >= held + 3; }));
}

TEST_F(StatusPollTest, ResumeLeavesPollingThatIsOffAsItIs)
{
    open(Build::Zudu4);
    interval = 20;
    EXPECT_TRUE(poller().pause());
    EXPECT_EQ(controlsOf(form()).receiveLamp->colour(), QColor(255, 0, 0));
    static_cast<LinkLamps&>(form()).paintReceiveLamp(QColor(0, 128, 0));
    poller().resume();
    EXPECT_FALSE(poller().pollTimer()->isActive());
    EXPECT_EQ(controlsOf(form()).receiveLamp->colour(), QColor(0, 128, 0));
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(polls(), 0);
}

TEST_F(StatusPollTest, ScopedPausesNestAndAStayingPauseLastsUntilTheSwitch)
{
    open(Build::Zudu4);
    interval = 20;
    controlsOf(form()).pollingCheck->setChecked(true);
    {
        StatusPoller::ScopedPause outer(poller());
        EXPECT_TRUE(outer.pollIdle());
        {
            StatusPoller::ScopedPause inner(poller());
        }
        EXPECT_FALSE(poller().pollTimer()->isActive()); // the inner end is not the last
    }
    EXPECT_TRUE(poller().pollTimer()->isActive());

    {
        StatusPoller::ScopedPause read(poller());
        read.keepPaused(); // a read whose CRC did not match
    }
    EXPECT_FALSE(poller().pollTimer()->isActive());
    const int held = polls();
    waitUntil([] { return false; }, 150);
    EXPECT_EQ(polls(), held);
    // clicking the switch off and on polls again
    controlsOf(form()).pollingCheck->setChecked(false);
    controlsOf(form()).pollingCheck->setChecked(true);
    EXPECT_TRUE(poller().pollTimer()->isActive());
    EXPECT_TRUE(waitUntil([&] { return polls() >= held + 2; }));
}

// A handler run inside the poll's own exchange (here by its send) cannot outwait the
// poll: the pause gives up after a bounded wait, the poll ends, and it does not
// restart its timer behind the pause.
TEST_F(StatusPollTest, PauseFromInsideThePollsExchangeIsBounded)
{
    open(Build::Zudu4);
    interval = 100000;
    controlsOf(form()).pollingCheck->setChecked(true);
    QObject context;
    bool idle = true;
    qint64 waited = -1;
    QObject::connect(&rig->session.link, &DeviceLink::sent, &context, [&] {
        if (!poller().busy() || waited >= 0)
            return;
        QElapsedTimer t;
        t.start();
        idle = poller().pause();
        waited = t.elapsed();
    });
    tick();
    ASSERT_GE(waited, 0);
    EXPECT_FALSE(idle);
    EXPECT_GE(waited, 2 * 150 - 20);
    EXPECT_LT(waited, 2000);
    EXPECT_FALSE(poller().busy());
    EXPECT_FALSE(poller().lastPollFailed);
    EXPECT_EQ(poller().replyBuffer, sim->lastStatusSent()); // the poll went to its end
    EXPECT_FALSE(poller().pollTimer()->isActive());
    poller().resume();
    EXPECT_TRUE(poller().pollTimer()->isActive());
}

// The text log takes its lines from the poller: no monitoring window needed.
TEST_F(StatusPollTest, TextLogLinesComeFromThePoller)
{
    open(Build::Zudu5);
    rig->form.reset();
    TextLogWindow& log = *rig->log;
    controlsOf(log).loggingCheck->setChecked(true);
    sim->setStatus(RecordBuilder().u16(9, 16001).u16(11, 2).u16(13, 3).u16(15, 4).sealed());
    poller().setPolling(true, 20);
    ASSERT_TRUE(waitUntil([&] { return controlsOf(log).logView->blockCount() >= 3; }));
    poller().setPolling(false, 20);
    const QStringList lines = controlsOf(log).logView->toPlainText().split('\n');
    const QRegularExpression shape("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\t16001\t2\t3\t4$");
    for (const QString& line : lines)
        EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
    // a failed poll adds no line
    const int before = controlsOf(log).logView->blockCount();
    sim->addFault(kStatus, {sim::FaultKind::NoReply});
    tick();
    ASSERT_TRUE(poller().lastPollFailed);
    poller().decodeOnce();
    EXPECT_EQ(controlsOf(log).logView->blockCount(), before);
}

// The words go to the test tool (a listening socket of the test's own on loopback).
TEST_F(StatusPollTest, SwitchesAnnounceTheirWords)
{
    QTcpServer tool;
    ASSERT_TRUE(tool.listen(QHostAddress::LocalHost));
    QByteArray heard;
    QObject::connect(&tool, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = tool.nextPendingConnection())
            QObject::connect(s, &QTcpSocket::readyRead, [s, &heard] { heard += s->readAll(); });
    });
    open(Build::Zudu4);
    rig->session.notifier.setWindowFinder([](const QString&) { return true; });
    rig->session.notifier.setToolAddress(kLoopback, tool.serverPort());
    // the word that opens the connection is lost; the tool then hears "ZuDuStart"
    rig->session.announce("ZuDuStart");
    ASSERT_TRUE(waitUntil([&] { return heard == "ZuDuStart"; }, 3000));
    heard.clear();
    controlsOf(form()).pollingCheck->setChecked(true);
    controlsOf(form()).graphCheck->setChecked(true);
    controlsOf(form()).graphCheck->setChecked(false);
    form().close();
    const QByteArray expected = "Monitoring TrueMonGraf TrueMonGraf FalseMonitoring False";
    EXPECT_TRUE(waitUntil([&] { return heard.size() >= expected.size(); }, 3000)) << heard.toStdString();
    EXPECT_EQ(heard, expected);
}

} // namespace
} // namespace luva
