// The whole recorder download from the simulated limiter on 127.0.0.1, next to the
// link's bound for the same run: the protocol's own waits (50 ms after the ready check,
// the wait after each block where the build has one) plus the measured round trip of
// one block exchange times the block count.
#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include "devicelink.h"
#include "devsim.h"
#include "exchanges.h"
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

} // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
