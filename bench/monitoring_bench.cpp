// One full decode tick of the status poller with its two views, the monitoring window
// (caption, bit lists, value rows, chart appends) and the text log (one line), plus
// drawing the chart to an image of the window's size, with the chart pre-filled to
// 10^3, 10^4 and 10^5 points per series, for the eight-series build (luva-zudu-4)
// and a four-series build (luva-zudu-5).
#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cmath>

#include "chartmodel.h"
#include "chartrender.h"
#include "crc8.h"
#include "monitoring.h"
#include "session.h"
#include "textlog.h"

namespace {

using namespace luva;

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

void fillChart(ChartModel& chart, int points, int seriesCount)
{
    chart.clearSeries();
    std::vector<double> values(static_cast<std::size_t>(seriesCount));
    for (int i = 0; i < points; ++i) {
        for (int s = 0; s < seriesCount; ++s)
            values[std::size_t(s)] = s < 4 ? 16000 + 3000 * std::sin(i * 0.01 + s) + (i * 7919 % 200)
                                           : 50 + 40 * std::sin(i * 0.003 + s);
        // a stretch of failed polls now and then
        chart.appendPoints(values, i % 5000 < 20, std::uint32_t(i + 1));
    }
}

void decodeTick(benchmark::State& state, Build build)
{
    const int points = int(state.range(0));
    QTemporaryDir dir;
    Session session(profileFor(build), dir.path());
    TextLogWindow log(session);
    session.textLog = &log;
    MonitoringWindow form(session);
    form.resize(kWindow);
    form.graphCheck->setChecked(true);
    log.loggingCheck->setChecked(true);
    ChartModel& chart = form.chart();
    const int seriesCount = chart.seriesCount();
    fillChart(chart, points, seriesCount);

    std::vector<QByteArray> records;
    for (int i = 0; i < 64; ++i)
        records.push_back(record(session.profile.statusSize, i));

    QImage image(kWindow, QImage::Format_RGB32);
    int n = 0;
    for (auto _ : state) {
        session.poller.replyBuffer = records[std::size_t(n % 64)];
        session.poller.decodeOnce();
        {
            QPainter p(&image);
            PainterCanvas canvas(p);
            renderChart(chart, image.size(), canvas);
        }
        benchmark::DoNotOptimize(image.constBits());
        // keep the chart at its size and the memo short: each tick adds a point and a line
        if (++n % 256 == 0) {
            state.PauseTiming();
            fillChart(chart, points, seriesCount);
            log.logView->clear();
            state.ResumeTiming();
        }
    }
    state.counters["series"] = seriesCount;
    state.counters["points_per_series"] = points;
}

} // namespace

BENCHMARK_CAPTURE(decodeTick, eight_series_zudu4, luva::Build::Zudu4)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeTick, four_series_zudu5, luva::Build::Zudu5)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
