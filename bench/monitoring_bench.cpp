// One full decode tick of the status poller with its two views, the monitoring window
// (caption, bit lists, value rows, chart appends) and the text log (one line), plus
// drawing the chart to an image of the window's size, with the chart pre-filled to
// 10^3 .. 10^6 points per series, for each kind of chart: eight series with the load
// areas (luva-zudu-4), four fast lines (luva-zudu-5, as in -1a and -1b), two lines
// (luva-zudu-2w) and the pipelayer's four of five lines (luva-zudu-norda). Each tick
// is timed on its own, on the clock and in the thread's CPU time: the median, the p99
// and the median's ratio to the 10^3 tick of the same build in the same run, both as
// the 10^3 benchmark measured it and as ticked in turn with the timed ticks (paired).
// And the heap the chart's history takes per record.
#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "service/chartmodel.h"
#include "service/chartrender.h"
#include "link/crc8.h"
#include "service/monitoring.h"
#include "shell/session.h"
#include "shell/textlog.h"

#include "../tests/support/monitoringcontrols.h"
#include "../tests/support/textlogcontrols.h"

namespace {

using namespace luva;
using luva::test::controlsOf;

const QSize kWindow(899, 548);

QByteArray record(int size, int step)
{
    QByteArray r(size, '\0');
    auto put = [&](int at, int v) {
        r[at] = char(v & 0xFF);
        r[at + 1] = char((v >> 8) & 0xFF);
    };
    const int adc = size == 64 ? 9 : 7;
    for (int k = 0; k < 4; ++k)
        put(adc + 2 * k, 16000 + 40 * k + (step * 37 + k * 11) % 900);
    if (size == 64) {
        for (int k = 0; k < 4; ++k)
            put(30 + 2 * k, (step * 13 + k * 500) % 9000);
        r[0] = char(step);
        r[6] = char(step & 1);
    }
    r[size - 1] = char(crc8(reinterpret_cast<const std::uint8_t*>(r.constData()), std::size_t(size - 1)));
    return r;
}

// What the decode gives: ADC codes, and loads in hundredths.
void fillChart(ChartModel& chart, int points, int seriesCount)
{
    chart.clearSeries();
    std::vector<double> values(static_cast<std::size_t>(seriesCount));
    for (int i = 0; i < points; ++i) {
        for (int s = 0; s < seriesCount; ++s)
            values[std::size_t(s)] = s < 4
                ? double(std::lround(16000 + 3000 * std::sin(i * 0.01 + s) + (i * 7919 % 200)))
                : double(std::lround(5000 + 4000 * std::sin(i * 0.003 + s))) * 0.01;
        // a stretch of failed polls now and then
        chart.appendPoints(values, i % 5000 < 20, std::uint32_t(i + 1));
    }
}

// The median tick of each build at 10^3 points, for the ratios of the longer charts.
struct Medians {
    double wall, cpu;
};
std::map<int, Medians>& firstMedians()
{
    static std::map<int, Medians> medians;
    return medians;
}

// The CPU time of this thread, in ms: what the tick costs, whatever else the machine runs.
double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

// A monitoring window with its text log and a chart of the given length, ticked the way
// the decode timer ticks it.
struct TickRig {
    TickRig(Build build, int points)
        : points(points), session(profileFor(build), dir.path()), log(session), form(session),
          image(kWindow, QImage::Format_RGB32)
    {
        form.setTextLog(&log);
        form.resize(kWindow);
        controlsOf(form).graphCheck->setChecked(true);
        controlsOf(log).loggingCheck->setChecked(true);
        logView = controlsOf(log).logView;
        fillChart(form.chart(), points, form.chart().seriesCount());
        for (int i = 0; i < 64; ++i)
            records.push_back(record(session.profile.statusSize, i));
    }

    // One tick: the wall time and the thread's CPU time, in ms.
    std::pair<double, double> tick()
    {
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        session.poller.replyBuffer = records[std::size_t(n % 64)];
        session.poller.decodeOnce();
        {
            QPainter p(&image);
            PainterCanvas canvas(p);
            renderChart(form.chart(), image.size(), canvas);
        }
        benchmark::DoNotOptimize(image.constBits());
        const std::pair<double, double> spent{double(t.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
        // keep the chart near its size and the memo short: each tick adds a point and a line
        if (++n % 256 == 0) {
            if (points < 100000)
                fillChart(form.chart(), points, form.chart().seriesCount());
            logView->clear();
        }
        return spent;
    }

    int points;
    int n = 0;
    QTemporaryDir dir;
    Session session;
    TextLogWindow log;
    MonitoringWindow form;
    QPlainTextEdit* logView = nullptr; // the log's memo, cleared now and then
    std::vector<QByteArray> records;
    QImage image;
};

void decodeTick(benchmark::State& state, Build build)
{
    const int points = int(state.range(0));
    TickRig rig(build, points);
    // The same build at 10^3 points, ticked between the timed ticks: the machine's load
    // weighs on both alike, so the paired ratio holds when the load changes between
    // benchmarks.
    std::unique_ptr<TickRig> reference = points != 1000 ? std::make_unique<TickRig>(build, 1000) : nullptr;
    std::vector<double> ticks, cpuTicks, referenceTicks, referenceCpuTicks;
    for (auto _ : state) {
        const auto [ms, cpu] = rig.tick();
        state.SetIterationTime(ms / 1000.0);
        ticks.push_back(ms);
        cpuTicks.push_back(cpu);
        if (reference) {
            const auto [referenceMs, referenceCpu] = reference->tick();
            referenceTicks.push_back(referenceMs);
            referenceCpuTicks.push_back(referenceCpu);
        }
    }
    const double median = quantile(ticks, 0.5);
    const double cpuMedian = quantile(cpuTicks, 0.5);
    if (points == 1000)
        firstMedians()[int(build)] = {median, cpuMedian};
    state.counters["series"] = rig.form.chart().seriesCount();
    state.counters["points_per_series"] = points;
    state.counters["median_ms"] = median;
    state.counters["min_ms"] = quantile(ticks, 0);
    state.counters["max_ms"] = quantile(ticks, 1);
    state.counters["p99_ms"] = quantile(ticks, 0.99);
    state.counters["cpu_median_ms"] = cpuMedian;
    state.counters["cpu_p99_ms"] = quantile(cpuTicks, 0.99);
    const auto first = firstMedians().find(int(build));
    if (first != firstMedians().end() && first->second.wall > 0 && first->second.cpu > 0) {
        state.counters["vs_1000"] = median / first->second.wall;
        state.counters["cpu_vs_1000"] = cpuMedian / first->second.cpu;
    }
    if (reference) {
        state.counters["paired_vs_1000"] = median / quantile(referenceTicks, 0.5);
        state.counters["paired_cpu_vs_1000"] = cpuMedian / quantile(referenceCpuTicks, 0.5);
    } else {
        state.counters["paired_vs_1000"] = 1;
        state.counters["paired_cpu_vs_1000"] = 1;
    }
}

// Heap in use, the large blocks that malloc maps on their own included.
double heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

// The heap one record of the history takes: the chart filled with 10^6 records.
void historyMemory(benchmark::State& state, Build build)
{
    const int records = int(state.range(0));
    const MonitorLayout& layout = monitorLayout(profileFor(build));
    double perRecord = 0;
    for (auto _ : state) {
        const double before = heapBytes();
        {
            ChartModel chart(layout.series);
            fillChart(chart, records, layout.plottedSeries);
            perRecord = (heapBytes() - before) / records;
            benchmark::DoNotOptimize(chart.pointCount());
        }
    }
    state.counters["series"] = layout.plottedSeries;
    state.counters["bytes_per_record"] = perRecord;
    state.counters["bytes_per_value"] = perRecord / layout.plottedSeries;
}

} // namespace

BENCHMARK_CAPTURE(decodeTick, eight_series_zudu4, luva::Build::Zudu4)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeTick, four_series_zudu5, luva::Build::Zudu5)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeTick, two_series_zudu2w, luva::Build::Zudu2w)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeTick, four_of_five_series_norda, luva::Build::Norda)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(historyMemory, eight_series_zudu4, luva::Build::Zudu4)
    ->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
