// The monitoring poll's rhythm against a failing limiter, with the real 1000-ms read
// time-out: a status poll 300 ms after the end of the previous one, as the poll timer
// runs it. A failed exchange may cost its own time-out, nothing more, and the event
// loop is never held longer than one time-out.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "link/exchanges.h"
#include "fixtures.h"
#include "link/frame.h"

namespace luva::test {
namespace {

constexpr int kPollIntervalMs = 300;
constexpr int kBeatMs = 50;
constexpr int kMeasuredTicks = 5;

struct RhythmCase {
    const char* name;
    sim::FaultKind fault;
    qint64 meanTickMs;    // from one poll's start to the next one's, on average
    qint64 maxTickMs;     // the longest of them
    qint64 maxBlockedMs;  // longest gap between two beats of a 50-ms timer
};

void PrintTo(const RhythmCase& c, std::ostream* os) { *os << c.name; }

class LinkPollRhythm : public SimulatorTest, public ::testing::WithParamInterface<RhythmCase> {};

TEST_P(LinkPollRhythm, TickCostsTheTimeoutAtMostAndTheLoopKeepsBeating)
{
    const RhythmCase& c = GetParam();
    connectLink();
    ASSERT_EQ(link.readTimeout(), 1000);
    sim->addFault({CMD_READ_STATUS, -1, -1}, {c.fault}, 1000);

    QElapsedTimer clock;
    std::vector<qint64> tickStarts;
    std::vector<qint64> beats;
    int failures = 0;
    QEventLoop loop;

    QTimer beat;
    beat.setInterval(kBeatMs);
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] { beats.push_back(clock.elapsed()); });

    QTimer poll;
    poll.setSingleShot(true);
    poll.setInterval(kPollIntervalMs);
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        tickStarts.push_back(clock.elapsed());
        try {
            if (!recordCrcOk(statusPoll(link, 0xA2, 64)))
                ++failures;
        } catch (const LinkError&) {
            ++failures;
        }
        if (int(tickStarts.size()) > kMeasuredTicks)
            loop.quit();
        else
            poll.start();
    });

    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(30000);

    clock.start();
    beats.push_back(0);
    beat.start();
    poll.start();
    loop.exec();
    beats.push_back(clock.elapsed());
    beat.stop();

    ASSERT_EQ(int(tickStarts.size()), kMeasuredTicks + 1) << "the poll did not finish in time";
    EXPECT_EQ(failures, kMeasuredTicks + 1) << "every poll should have failed";
    qint64 maxTick = 0;
    for (std::size_t i = 1; i < tickStarts.size(); ++i)
        maxTick = std::max(maxTick, tickStarts[i] - tickStarts[i - 1]);
    qint64 maxGap = 0;
    for (std::size_t i = 1; i < beats.size(); ++i)
        maxGap = std::max(maxGap, beats[i] - beats[i - 1]);
    const double meanTick = double(tickStarts.back() - tickStarts.front()) / kMeasuredTicks;
    std::printf("[rhythm] %s: mean tick %.0f ms, longest tick %lld ms, longest event-loop gap "
                "%lld ms\n",
                c.name, meanTick, static_cast<long long>(maxTick),
                static_cast<long long>(maxGap));

    EXPECT_LE(meanTick, double(c.meanTickMs));
    EXPECT_LE(maxTick, c.maxTickMs);
    EXPECT_LE(maxGap, c.maxBlockedMs);
}

INSTANTIATE_TEST_SUITE_P(
    FailingDevice, LinkPollRhythm,
    ::testing::Values(
        // The time-out plus the interval, within 10 % on average; a single tick or beat
        // may run late by what a loaded test machine adds to a timer, never by a
        // second wait (a tick of 2.3 s, a gap of 2 s).
        RhythmCase{"Silent", sim::FaultKind::NoReply, 1430, 1600, 1250},
        // Just the interval, within 10 % on average.
        RhythmCase{"WrongCrc", sim::FaultKind::WrongCrc, 330, 450, 1250}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace luva::test
