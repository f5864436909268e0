// The whole recorder download from the simulated limiter on 127.0.0.1, as the main
// window runs it (shown, its progress bar painted), next to the link's bound for the
// same run: the protocol's own waits (50 ms after the ready check, the wait after each
// block where the build has one) plus the round trip of the ready check and of every
// block, the round trip measured right before and after each download by a minimal
// blocking client on a connection of its own to the same simulator, its requests as far
// apart as the download's (ratio; ratio_b2b against requests back to back; ratio_link
// up to the data file's save, which the bound leaves out, and save_ms from there to the
// end: the save with its sync, the panel back, the folder). And what the data file's
// save alone and one failed try of a block cost.
#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "link/devicelink.h"
#include "devsim.h"
#include "link/exchanges.h"
#include "link/frame.h"
#include "shell/mainwindow.h"
#include "profile/profile.h"
#include "link/recorder.h"
#include "shell/session.h"
#include "platform/ui.h"
#include "platform/wait.h"

namespace {

using namespace luva;

const QString kLoopback = QStringLiteral("127.0.0.1");
constexpr int kGapRoundTripSamples = 200; // some 0.5 s with the 2 ms wait

// Nobody at the screen: the boxes and the folder go nowhere.
class QuietUi : public Ui {
public:
    QString lastMessage;
    void showMessage(const QString& text) override { lastMessage = text; }
    void showError(const QString& text) override { lastMessage = text; }
    bool askYesNo(const QString&, const QString&) override { return false; }
    bool inputQuery(const QString&, const QString&, QString&, bool) override { return false; }
    QString openFileName(const QString&, const QString&) override { return QString(); }
    void openFolder(const QString&) override {}
    void beep() override {}
    // The window asks for the file's name right after the last block: the link's part
    // of the download ends there, the data file's save follows.
    QDateTime now() override
    {
        nameAsked.start();
        return QDateTime::currentDateTime();
    }
    QElapsedTimer nameAsked;
};

// The least a client can do for one block: a blocking socket, the 10-byte request, a
// read until the 529 bytes are in.
class MinimalClient {
public:
    explicit MinimalClient(quint16 port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~MinimalClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MinimalClient(const MinimalClient&) = delete;
    MinimalClient& operator=(const MinimalClient&) = delete;
    bool ok() const { return fd_ >= 0; }

    // The mean time of one block exchange over samples blocks, in ms; < 0 on a failure.
    // With a gap, each request goes that long after the last reply, as in a download
    // with a wait between blocks: the device and the link idle in between.
    double roundTripMs(int blocks, int samples, int gapMs)
    {
        std::vector<QByteArray> requests;
        for (int b = 0; b < blocks; ++b)
            requests.push_back(makeBlockRequest(CMD_READ_BLOCK, std::uint16_t(b),
                                                std::uint8_t(Op::Block), kRecorderByteCount));
        char reply[kBlockSize + 1];
        qint64 exchangesNs = 0;
        QElapsedTimer t;
        for (int i = 0; i < samples; ++i) {
            if (gapMs > 0 && i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
            t.start();
            const QByteArray& r = requests[std::size_t(i % blocks)];
            if (::send(fd_, r.constData(), std::size_t(r.size()), 0) != r.size())
                return -1;
            std::size_t got = 0;
            while (got < sizeof reply) {
                const ssize_t n = ::recv(fd_, reply + got, sizeof reply - got, 0);
                if (n <= 0)
                    return -1;
                got += std::size_t(n);
            }
            exchangesNs += t.nsecsElapsed();
        }
        return double(exchangesNs) / 1e6 / samples;
    }

private:
    int fd_ = -1;
};

double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

void BM_RecorderDownload(benchmark::State& state)
{
    const Profile& p = profileFor(Build(state.range(0)));
    const int latencyMs = int(state.range(1));
    sim::DeviceSimulator device;
    if (!device.start()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    if (latencyMs > 0) // every block read answered late, the minimal client's too
        device.addFault({CMD_READ_BLOCK, -1, 0}, {sim::FaultKind::Late, 0, latencyMs}, 1 << 24);
    MinimalClient minimal(device.port());
    if (!minimal.ok()) {
        state.SkipWithError("the minimal client could not connect");
        return;
    }
    QuietUi quiet;
    setUi(&quiet);
    QTemporaryDir dir;
    Session session(p, dir.path() + QLatin1Char('/'));
    MainWindow window(session, dir.filePath(QStringLiteral("LUVA_ZUDU")));
    window.show();
    session.accessGranted = true;
    session.link.connectTo(kLoopback, device.port());
    QCoreApplication::processEvents();

    // The round trip as the download meets it: after the build's wait between blocks
    // (the device idle meanwhile), or back to back in the builds without one.
    const int gap = p.recorderBlockWaitMs;
    const auto roundTrip = [&](int gapMs) {
        // back to back, as many as the download's blocks: the load on the machine
        // weighs on both alike
        return minimal.roundTripMs(p.recorderBlocks,
                                   gapMs > 0 ? kGapRoundTripSamples : p.recorderBlocks, gapMs);
    };
    std::vector<double> ratios, linkRatios, backToBackRatios, downloads, bounds, saves;
    for (auto _ : state) {
        const double before = roundTrip(gap);
        const double beforeBackToBack = gap > 0 ? roundTrip(0) : before;
        QElapsedTimer t;
        t.start();
        quiet.lastMessage.clear();
        window.onDownloadClicked();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const double saveMs = quiet.nameAsked.isValid() ? double(quiet.nameAsked.nsecsElapsed()) / 1e6 : 0;
        quiet.nameAsked.invalidate();
        const double afterBackToBack = gap > 0 ? roundTrip(0) : -1;
        const double after = roundTrip(gap);
        if (!quiet.lastMessage.isEmpty() || before < 0 || after < 0 || beforeBackToBack < 0
            || (gap > 0 && afterBackToBack < 0)) {
            state.SkipWithError("the download did not finish");
            break;
        }
        const double waits = kReadyWaitMs + double(p.recorderBlocks) * p.recorderBlockWaitMs;
        const auto boundFor = [&](double rtt) { return waits + rtt * (p.recorderBlocks + 1); };
        const double rtt = (before + after) / 2;
        const double rttBackToBack = gap > 0 ? (beforeBackToBack + afterBackToBack) / 2 : rtt;
        const double bound = boundFor(rtt);
        state.SetIterationTime(ms / 1000.0);
        downloads.push_back(ms);
        bounds.push_back(bound);
        ratios.push_back(ms / bound);
        linkRatios.push_back((ms - saveMs) / bound);
        saves.push_back(saveMs);
        backToBackRatios.push_back(ms / boundFor(rttBackToBack));
        std::printf("%s: download %.1f ms, link bound %.1f ms (waits %.0f ms + %d x %.3f ms), "
                    "ratio %.3f; round trip back to back %.3f ms, ratio %.3f\n",
                    qPrintable(p.id), ms, bound, waits, p.recorderBlocks + 1, rtt, ms / bound,
                    rttBackToBack, backToBackRatios.back());
    }
    setUi(nullptr);
    session.link.disconnect();
    if (ratios.empty())
        return;
    state.counters["download_ms"] = quantile(downloads, 0.5);
    state.counters["bound_ms"] = quantile(bounds, 0.5);
    state.counters["ratio"] = quantile(ratios, 0.5);
    state.counters["ratio_min"] = quantile(ratios, 0);
    state.counters["ratio_max"] = quantile(ratios, 1);
    state.counters["ratio_b2b"] = quantile(backToBackRatios, 0.5);
    state.counters["ratio_link"] = quantile(linkRatios, 0.5);
    state.counters["ratio_link_max"] = quantile(linkRatios, 1);
    state.counters["save_ms"] = quantile(saves, 0.5);
}

// The simulator answers at once (a round trip of some 0.05 ms on loopback), or each block
// read 1 ms late, as a device behind a radio link answers.
BENCHMARK(BM_RecorderDownload)
    ->ArgNames({"build", "latency_ms"})
    ->ArgsProduct({{int(Build::Zudu4), int(Build::Zudu2w), int(Build::Zudu5), int(Build::Zudu1a),
                    int(Build::Zudu1b), int(Build::Norda)},
                   {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// The 2 ms wait between blocks, as the download makes it, with nothing else to do.
void BM_BlockWait(benchmark::State& state)
{
    std::vector<double> waits;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        delay(2);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        waits.push_back(ms);
    }
    state.counters["median_ms"] = quantile(waits, 0.5);
    state.counters["p99_ms"] = quantile(waits, 0.99);
    state.counters["max_ms"] = quantile(waits, 1);
}

BENCHMARK(BM_BlockWait)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

// The data file's save at the end of a download (800 blocks), through its temporary
// file and the system's sync: a part of every download the link's bound leaves out.
void BM_DataFileSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.pk1"));
    const QByteArray image(800 * kBlockSize, '\x5A');
    std::vector<double> saves;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!writeImageAtomically(path, image).isEmpty()) {
            state.SkipWithError("the file could not be written");
            break;
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        saves.push_back(ms);
    }
    if (saves.empty())
        return;
    state.counters["median_ms"] = quantile(saves, 0.5);
    state.counters["max_ms"] = quantile(saves, 1);
}

BENCHMARK(BM_DataFileSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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
