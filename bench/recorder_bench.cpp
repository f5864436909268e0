// The whole recorder download from the simulated limiter on 127.0.0.1, next to the
// link's bound for the same run: the protocol's own waits (50 ms after the ready check,
// the wait after each block where the build has one) plus the measured round trip of
// one block exchange times the block count. And what one failed try of a block costs.
#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include "devicelink.h"
#include "devsim.h"
#include "exchanges.h"
#include "frame.h"
#include "profile.h"
#include "recorder.h"

namespace {

using namespace luva;

const QString kLoopback = QStringLiteral("127.0.0.1");
constexpr int kRoundTripSamples = 200;

// Mean time of one block exchange (request, 528 + 1 bytes, input clear), in ms.
double blockRoundTripMs(DeviceLink& link, int blocks)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kRoundTripSamples; ++i)
        benchmark::DoNotOptimize(blockRead(link, std::uint16_t(i % blocks), kRecorderByteCount));
    return double(t.nsecsElapsed()) / 1e6 / kRoundTripSamples;
}

void BM_RecorderDownload(benchmark::State& state)
{
    const Profile& p = profileFor(Build(state.range(0)));
    sim::DeviceSimulator device;
    if (!device.start()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    DeviceLink link;
    link.connectTo(kLoopback, device.port());

    double totalMs = 0;
    double boundMs = 0;
    for (auto _ : state) {
        // The round trip of this run, measured right before it (manual time: not counted).
        const double rtt = blockRoundTripMs(link, p.recorderBlocks);
        const double bound = kReadyWaitMs + double(p.recorderBlocks) * p.recorderBlockWaitMs
            + rtt * p.recorderBlocks;

        QElapsedTimer t;
        t.start();
        RecorderTransfer transfer(link, p);
        const TransferResult r = transfer.download({});
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!r.ok()) {
            state.SkipWithError("the download did not finish");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        totalMs += ms;
        boundMs += bound;
        std::printf("%s: download %.1f ms, link bound %.1f ms (waits %.0f ms + %d x %.3f ms), "
                    "%+.1f%%\n",
                    qPrintable(p.id), ms, bound,
                    kReadyWaitMs + double(p.recorderBlocks) * p.recorderBlockWaitMs,
                    p.recorderBlocks, rtt, (ms / bound - 1.0) * 100.0);
    }
    const double n = double(state.iterations());
    state.counters["download_ms"] = totalMs / n;
    state.counters["bound_ms"] = boundMs / n;
    state.counters["over_bound_%"] = (totalMs / boundMs - 1.0) * 100.0;
    link.disconnect();
}

BENCHMARK(BM_RecorderDownload)
    ->ArgName("build")
    ->Arg(int(Build::Zudu4))
    ->Arg(int(Build::Zudu2w))
    ->Arg(int(Build::Zudu1a))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// One try of a block read against a limiter that fails every try, with the real
// 1000-ms read time-out: what a retry costs, the work the failed try leaves to the
// next one included. Silent: the time-out, and a fresh connection for the next try.
// Wrong CRC: the reply itself, and an input clear.
void BM_FailedBlockTry(benchmark::State& state)
{
    const bool silent = state.range(0) == 0;
    sim::DeviceSimulator device;
    if (!device.start()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    DeviceLink link;
    link.connectTo(kLoopback, device.port());
    device.addFault({CMD_READ_BLOCK, 9, 0},
                    {silent ? sim::FaultKind::NoReply : sim::FaultKind::WrongCrc}, 1 << 20);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        try {
            benchmark::DoNotOptimize(blockRead(link, 9, kRecorderByteCount));
        } catch (const LinkError&) {
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.SetLabel(silent ? "silent" : "wrong CRC");
    link.disconnect();
}

BENCHMARK(BM_FailedBlockTry)
    ->ArgName("device")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

} // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
