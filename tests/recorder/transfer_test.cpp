// The recorder transfers against the simulated limiter on 127.0.0.1: the bytes on the
// wire, the waits, the retries and their bound, the stop, the upload.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "bytes.h"
#include "link/crc8.h"
#include "link/exchanges.h"
#include "fixtures.h"
#include "link/frame.h"
#include "profile/profile.h"
#include "link/recorder.h"

namespace luva::test {
namespace {

using sim::Fault;
using sim::FaultKind;
using sim::Match;

// Turns a literal hex text into bytes, so expected frames can be written the way they appear on
// the wire.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The exact request the recorder must send before any block; CleanDownload and ReadyCheckAnswer
// compare the first request against it byte for byte.
QByteArray readyFrame() { return hex("0B010000010000A40D0A"); }

// Block read with OpByte 0 and ByteCount 529 (11 02).
QByteArray blockReadFrame(int block)
{
    // The block number goes out low byte first. Block 799 is 0x031F, so the frame carries 1F then
    // 03, as the literal for block 799 in ReferenceFramesMatchLiteralOnes shows. referenceFrame
    // adds the check byte and the line end.
    return referenceFrame({0x0B, 0x01, block & 0xFF, block >> 8, 0x00, 0x11, 0x02});
}

// Raw block write header, ByteCount 529.
QByteArray blockWriteFrame(int block)
{
    // Same layout as blockReadFrame with 02 as the second byte instead of 01, so block 5 puts 05
    // 00 in the number field.
    return referenceFrame({0x0B, 0x02, block & 0xFF, block >> 8, 0x00, 0x11, 0x02});
}

// Pins the helpers to hand-written frames first, so a slip in referenceFrame or referenceCrc8
// cannot pass unnoticed by agreeing with itself in the later tests.
TEST(RecorderFrames, ReferenceFramesMatchLiteralOnes)
{
    // The nine digits are the usual check input for a CRC-8; a fixed result ties referenceCrc8 to
    // a known value, independent of any frame.
    EXPECT_EQ(referenceCrc8(QByteArray("123456789")), 0xF7);
    EXPECT_EQ(blockReadFrame(0), hex("0B0100000011021A0D0A"));
    EXPECT_EQ(blockReadFrame(1), hex("0B010100001102C90D0A"));
    EXPECT_EQ(blockReadFrame(799), hex("0B011F030011029F0D0A"));
    EXPECT_EQ(blockWriteFrame(5), hex("0B0205000011022F0D0A"));
}

// Lists the block numbers of the plain block reads (op 0) in the order the simulator received
// them. The ready check uses the same command with op 1, so it is left out.
std::vector<int> blockReads(const sim::DeviceSimulator& s)
{
    std::vector<int> blocks;
    for (const auto& r : s.requests())
        if (r.command == CMD_READ_BLOCK && r.op == 0)
            blocks.push_back(r.word);
    return blocks;
}

// How often one block was asked for; each retry raises the count above one.
int readsOf(const sim::DeviceSimulator& s, int block)
{
    const auto all = blockReads(s);
    return int(std::count(all.begin(), all.end(), block));
}

class RecorderTransferTest : public SimulatorTest {
protected:
    // Short time-outs where the real second is not the point.
    void quickLink()
    {
        // 150 ms instead of the real 1000 ms keeps tests with many time-outs short. Tests that
        // depend on the real time-out leave this call out.
        link.setReadTimeout(150);
    }
};

// --- download --------------------------------------------------------------------

struct CleanCase {
    Build build;
    // Blocks the simulator holds; the test compares only the first recorderBlocks of them with the
    // downloaded image.
    int simBlocks;
};
void PrintTo(const CleanCase& c, std::ostream* os)
{
    *os << profileFor(c.build).id.toStdString() << ", " << c.simBlocks << " blocks";
}

class CleanDownload : public RecorderTransferTest,
                      public ::testing::WithParamInterface<CleanCase> { };

// The started hook stores the request count at the moment it fires. A value of 1 means the ready
// check, and nothing else, went out before the blocks began.
TEST_P(CleanDownload, SendsTheReadyCheckAndOneRequestPerBlockAndKeepsTheMemory)
{
    const CleanCase c = GetParam();
    const Profile& p = profileFor(c.build);
    restartSimulator({.blocks = c.simBlocks});
    sim->setSerial("LV-00731");
    connectLink();

    // The transfer works on the open fixture link and takes its block count and per-block wait
    // from the profile.
    RecorderTransfer t(link, p);
    int startedAt = -1;
    std::vector<int> progress;
    RecorderHooks hooks;
    hooks.started = [&] { startedAt = int(sim->requestCount()); };
    hooks.progress = [&](int done, int total) {
        EXPECT_EQ(total, p.recorderBlocks);
        progress.push_back(done);
    };
    const TransferResult r = t.download(hooks);

    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.blocksDone, p.recorderBlocks);
    EXPECT_EQ(startedAt, 1) << "the blocks begin after the ready check";
    ASSERT_EQ(int(progress.size()), p.recorderBlocks);
    EXPECT_EQ(progress.front(), 1);
    EXPECT_EQ(progress.back(), p.recorderBlocks);

    // The layout is the ready check at index 0 and block j at index j + 1, with no other request
    // in between.
    const auto reqs = sim->requests();
    ASSERT_EQ(int(reqs.size()), 1 + p.recorderBlocks);
    EXPECT_EQ(reqs[0].bytes, readyFrame());
    for (int j = 0; j < p.recorderBlocks; ++j)
        ASSERT_EQ(reqs[std::size_t(j) + 1].bytes, blockReadFrame(j)) << "block " << j;
    // Only 800-block builds end on block 799, so the literal last frame is checked for them alone.
    if (p.recorderBlocks == 800) {
        EXPECT_EQ(reqs.back().bytes, hex("0B011F030011029F0D0A"));
    }

    // The image is exactly recorderBlocks blocks of kBlockSize bytes and must match the start of
    // the simulator's memory byte for byte.
    const int size = p.recorderBlocks * kBlockSize;
    EXPECT_EQ(t.image.size(), size);
    EXPECT_EQ(t.image, sim->memory().left(size));
    // The serial set on the simulator must come back out of the downloaded image, both as raw
    // bytes and as text.
    EXPECT_EQ(t.serialBytes(), QByteArray("LV-00731"));
    EXPECT_EQ(t.serialNumber(), QStringLiteral("LV-00731"));

    // The waits are the protocol's: 50 ms after the ready check, 2 ms after each block
    // where the build has it.
    EXPECT_GE(reqs[1].atMs - reqs[0].atMs, kReadyWaitMs);
    // The simulator stamps each request when it arrives, so these gaps are lower bounds on the
    // recorder's waits. Builds with a per-block wait of 0 send blocks back to back and get only
    // the ready-wait check.
    if (p.recorderBlockWaitMs > 0) {
        for (std::size_t i = 2; i < reqs.size(); ++i)
            ASSERT_GE(reqs[i].atMs - reqs[i - 1].atMs, p.recorderBlockWaitMs) << "block " << i - 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, CleanDownload,
                         ::testing::Values(CleanCase {Build::Zudu4, 800},
                                           CleanCase {Build::Zudu2w, 800},
                                           CleanCase {Build::Zudu1a, 746},
                                           CleanCase {Build::Zudu1b, 800}),
                         [](const auto& info) {
                             // The test name is the profile id from its eleventh character on, an
                             // underscore and the block count, for example "…_746" for the Zudu1a
                             // case.
                             return (profileFor(info.param.build).id.mid(10) + QLatin1Char('_')
                                     + QString::number(info.param.simBlocks))
                                 .toStdString();
                         });

struct OnceCase {
    const char* name;
    Fault fault;
    int block;
    // True keeps the link's real 1000 ms time-out instead of quickLink's 150 ms.
    bool realTimeout;
};
void PrintTo(const OnceCase& c, std::ostream* os) { *os << c.name; }

class FaultOnce : public RecorderTransferTest, public ::testing::WithParamInterface<OnceCase> { };

// One bad reply costs one more request of that block and nothing else.
TEST_P(FaultOnce, StillGivesTheWholeMemory)
{
    const OnceCase c = GetParam();
    const Profile& p = profileFor(Build::Zudu1a);
    restartSimulator({.blocks = 746});
    if (!c.realTimeout)
        quickLink();
    connectLink();
    // The last argument limits the fault to one matching request, so the retry of the same block
    // gets a normal reply.
    sim->addFault(Match {CMD_READ_BLOCK, c.block, 0}, c.fault, 1);

    RecorderTransfer t(link, p);
    // Empty hooks: no progress, start or stop callback is needed for this check.
    const TransferResult r = t.download({});

    ASSERT_TRUE(r.ok()) << int(r.end);
    EXPECT_EQ(t.image, sim->memory().left(p.recorderBlocks * kBlockSize));
    // Two reads of the faulty block and exactly one read more than there are blocks: the bad reply
    // cost one retry and nothing else.
    EXPECT_EQ(readsOf(*sim, c.block), 2);
    EXPECT_EQ(int(blockReads(*sim).size()), p.recorderBlocks + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultOnce,
    ::testing::Values(OnceCase {"WrongCrc", Fault {FaultKind::WrongCrc}, 6, false},
                      OnceCase {"ShortReply", Fault {FaultKind::Short, 5}, 300, false},
                      // Later than the real 1000 ms time-out: the late block must not be
                      // taken for the reply of the next request.
                      OnceCase {"LateBeyondTimeout", Fault {FaultKind::Late, 0, 1300}, 100, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderTransferTest, LateReplyAfterTimeoutIsNotTakenAsTheNextBlock)
{
    // No quickLink here. The 1300 ms delay must outlast the 1000 ms time-out, so the late reply
    // arrives while block 11 is being waited for.
    connectLink(); // the real 1000 ms time-out
    sim->addFault(Match {CMD_READ_BLOCK, 10, 0}, Fault {FaultKind::Late, 0, 1300}, 1);

    // The first read times out. The second must skip the stale reply for block 10 and return block
    // 11's own data, which has the same size and a valid CRC.
    EXPECT_THROW(blockRead(link, 10, kRecorderByteCount), LinkError);
    const BlockReply next = blockRead(link, 11, kRecorderByteCount);
    EXPECT_TRUE(next.crcOk());
    EXPECT_EQ(next.data, sim->block(11));
}

TEST_F(RecorderTransferTest, BlockThatNeverAnswersEndsWithinTheBoundWithoutTheRest)
{
    quickLink();
    connectLink();
    // A limit of 1000 matching requests is more than any try bound, so block 20 never answers.
    sim->addFault(Match {CMD_READ_BLOCK, 20, 0}, Fault {FaultKind::NoReply}, 1000);

    RecorderTransfer t(link, profileFor(Build::Zudu4));
    const TransferResult r = t.download({});

    EXPECT_EQ(r.end, TransferEnd::TriesExhausted);
    EXPECT_EQ(r.failedBlock, 20);
    // Blocks 0 to 19 count as done, block 20 is reported as failed, and block 21 is never asked
    // for.
    EXPECT_EQ(r.blocksDone, 20);
    EXPECT_FALSE(r.linkError.isEmpty());
    EXPECT_EQ(readsOf(*sim, 20), kTriesPerBlock);
    EXPECT_EQ(readsOf(*sim, 21), 0);
}

TEST_F(RecorderTransferTest, BadCrcEveryTimeAlsoEndsWithinTheBound)
{
    quickLink();
    connectLink();
    sim->addFault(Match {CMD_READ_BLOCK, 3, 0}, Fault {FaultKind::WrongCrc}, 1000);

    RecorderTransfer t(link, profileFor(Build::Zudu5));
    // Lowering the bound to 3 shows the setter alone decides how many reads a failing block gets.
    t.setTriesPerBlock(3);
    const TransferResult r = t.download({});

    EXPECT_EQ(r.end, TransferEnd::TriesExhausted);
    EXPECT_EQ(r.failedBlock, 3);
    EXPECT_EQ(readsOf(*sim, 3), 3);
}

TEST_F(RecorderTransferTest, ClosedLinkEndsAtOnceWithoutRetries)
{
    quickLink();
    connectLink();
    // The connection drops as block 5 is asked for. The download then ends at once as LinkDown,
    // after a single read of block 5 and no retry.
    sim->addFault(Match {CMD_READ_BLOCK, 5, 0}, Fault {FaultKind::CloseBefore}, 1);

    RecorderTransfer t(link, profileFor(Build::Zudu4));
    const TransferResult r = t.download({});

    EXPECT_EQ(r.end, TransferEnd::LinkDown);
    EXPECT_EQ(r.failedBlock, 5);
    EXPECT_EQ(r.blocksDone, 5);
    EXPECT_EQ(readsOf(*sim, 5), 1);
}

// After a time-out the next try needs a fresh connection; a device that no longer
// takes one ends the transfer as a lost link, without further tries.
TEST_F(RecorderTransferTest, FreshConnectionRefusedAfterATimeoutEndsAsLinkDown)
{
    quickLink();
    connectLink();
    sim->addFault(Match {CMD_READ_BLOCK, 20, 0}, Fault {FaultKind::NoReply}, 1000);
    int lost = 0;
    // Counts socketClosed signals, to check that the lost connection is reported exactly once.
    QObject::connect(&link, &DeviceLink::socketClosed, [&] { ++lost; });
    bool deviceGone = false;
    RecorderHooks hooks;
    hooks.stopRequested = [&] { // asked before every try
        // Once block 20 has had its single read and timed out, the next check stops the simulator.
        // The fresh connection before the second try then finds no listener.
        if (!deviceGone && readsOf(*sim, 20) == 1) {
            sim->stop();
            deviceGone = true;
        }
        // Always false, so the end must come from the refused connection and not from a stop.
        return false;
    };

    RecorderTransfer t(link, profileFor(Build::Zudu4));
    const TransferResult r = t.download(hooks);

    EXPECT_EQ(r.end, TransferEnd::LinkDown);
    EXPECT_EQ(r.failedBlock, 20);
    EXPECT_EQ(r.blocksDone, 20);
    EXPECT_FALSE(r.linkError.isEmpty());
    EXPECT_EQ(readsOf(*sim, 20), 1);
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(waitUntil([&] { return lost == 1; }));
}

TEST_F(RecorderTransferTest, StopEndsBeforeTheNextRequest)
{
    connectLink();
    RecorderTransfer t(link, profileFor(Build::Zudu4));
    int done = 0;
    RecorderHooks hooks;
    hooks.progress = [&](int n, int) { done = n; };
    // After block 2 the progress hook reports 3. The check before the next request then stops the
    // download, so only blocks 0, 1 and 2 are read.
    hooks.stopRequested = [&] { return done >= 3; };
    const TransferResult r = t.download(hooks);

    EXPECT_EQ(r.end, TransferEnd::Stopped);
    EXPECT_EQ(r.blocksDone, 3);
    EXPECT_EQ(blockReads(*sim), (std::vector<int> {0, 1, 2}));
}

TEST_F(RecorderTransferTest, ReadyCheckWithoutAnswerThrowsAndStartsNothing)
{
    quickLink();
    connectLink();
    // Only the ready check (read command, op 1) is matched; it gets no reply, once.
    sim->addFault(Match {CMD_READ_BLOCK, 0, 1}, Fault {FaultKind::NoReply}, 1);

    RecorderTransfer t(link, profileFor(Build::Zudu4));
    bool started = false;
    RecorderHooks hooks;
    hooks.started = [&] { started = true; };
    // Silence at the ready check is thrown as LinkError instead of being returned as a result, and
    // the started hook must not have run.
    EXPECT_THROW(t.download(hooks), LinkError);
    EXPECT_FALSE(started);
    // The ready check is the only request sent; no block follows it.
    EXPECT_EQ(sim->requestCount(), 1);
}

// --- the ready check's answers -----------------------------------------------------

// A bare peer for answers the simulator never gives: each 10-byte request is answered
// with the next scripted reply, and silence once they are used up.
class ScriptedPeer {
public:
    // The constructor waits on the future until the worker thread has bound its port, so port() is
    // valid as soon as construction returns.
    explicit ScriptedPeer(std::vector<QByteArray> replies)
    {
        std::promise<quint16> port;
        std::future<quint16> ready = port.get_future();
        thread_
            = std::thread([this, replies = std::move(replies), port = std::move(port)]() mutable {
                  run(std::move(replies), port);
              });
        port_ = ready.get();
    }
    // Setting done_ lets the worker leave its loop at its next 20 ms poll, and join waits for
    // that. If no client ever connected, join can wait up to the 5 s accept limit.
    ~ScriptedPeer()
    {
        done_ = true;
        thread_.join();
    }
    quint16 port() const { return port_; }
    std::vector<QByteArray> requests() const
    {
        // The worker appends under the same mutex, so the copy returned here is never
        // half-written.
        std::lock_guard lock(m_);
        return requests_;
    }

private:
    // Runs on the worker thread. The server and socket are created and destroyed there, so neither
    // is used from another thread.
    void run(std::vector<QByteArray> replies, std::promise<quint16>& port)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        // Listening on port 0 lets the system choose a free port. Publishing it here releases the
        // waiting constructor.
        port.set_value(server.serverPort());
        // Without a client within 5 s the peer gives up, and requests stays empty.
        if (!server.waitForNewConnection(5000))
            return;
        QTcpSocket* s = server.nextPendingConnection();
        QByteArray in;
        std::size_t next = 0;
        while (!done_ && s->state() == QAbstractSocket::ConnectedState) {
            // Short waits make the loop check done_ often, even while the client is silent.
            if (!s->waitForReadyRead(20))
                continue;
            in += s->readAll();
            // Input is cut into kRequestSize pieces, so requests that arrive merged or split are
            // each recorded once. A partial tail waits for more bytes.
            while (in.size() >= kRequestSize) {
                {
                    std::lock_guard lock(m_);
                    requests_.push_back(in.left(kRequestSize));
                }
                in.remove(0, kRequestSize);
                // When the scripted replies run out the peer stays silent, which the link sees as
                // a time-out.
                if (next < replies.size()) {
                    s->write(replies[next++]);
                    s->waitForBytesWritten(1000);
                }
            }
        }
    }

    std::thread thread_;
    quint16 port_ = 0;
    std::atomic<bool> done_ {false};
    mutable std::mutex m_;
    std::vector<QByteArray> requests_;
};

struct ReadyCase {
    const char* answer;
    // Whether the device counts as ready. Per the test name only answers starting AA BB do,
    // whatever the third byte is.
    bool ready;
};
void PrintTo(const ReadyCase& c, std::ostream* os) { *os << c.answer; }

class ReadyCheckAnswer : public ::testing::TestWithParam<ReadyCase> { };

TEST_P(ReadyCheckAnswer, StartsTheBlocksOnlyOnAaBb)
{
    const ReadyCase c = GetParam();
    // One scripted reply, answering only the first request.
    ScriptedPeer peer({hex(c.answer)});
    DeviceLink link;
    // 300 ms bounds the wait in the not-ready cases, where the peer has nothing more to say.
    link.setReadTimeout(300);
    link.connectTo(kLoopback, peer.port());

    RecorderTransfer t(link, profileFor(Build::Zudu4));
    bool started = false;
    RecorderHooks hooks;
    hooks.started = [&] { started = true; };
    // Stopping before the first block keeps the exchange to the ready check. A ready answer
    // therefore ends as Stopped, and any other answer as NotReady.
    hooks.stopRequested = [] { return true; }; // no block is asked for
    const TransferResult r = t.download(hooks);

    EXPECT_EQ(started, c.ready);
    EXPECT_EQ(r.end, c.ready ? TransferEnd::Stopped : TransferEnd::NotReady);
    // Disconnecting ends the peer's connected loop, so no later request can appear in the list
    // being compared.
    link.disconnect();
    EXPECT_EQ(peer.requests(), std::vector<QByteArray> {readyFrame()});
}

INSTANTIATE_TEST_SUITE_P(Answers, ReadyCheckAnswer,
                         ::testing::Values(ReadyCase {"AABB00", true}, ReadyCase {"AABBFF", true},
                                           ReadyCase {"AABB5A", true}, ReadyCase {"AA0000", false},
                                           ReadyCase {"AABA00", false}, ReadyCase {"BBAA00", false},
                                           ReadyCase {"00BB00", false},
                                           ReadyCase {"000000", false}),
                         [](const auto& info) { return std::string(info.param.answer); });

// --- upload ------------------------------------------------------------------------

class RecorderUpload : public RecorderTransferTest {
protected:
    void SetUp() override
    {
        RecorderTransferTest::SetUp();
        // A 746-block simulator matches the Zudu1a profile that every upload test here uses.
        restartSimulator({.blocks = 746});
        connectLink();
    }
    const Profile& p = profileFor(Build::Zudu1a);
};

TEST_F(RecorderUpload, FullImageGoesOutAsRawBlocksAndLandsInTheMemory)
{
    // Random content over the full image gives every block its own bytes, so a block written to
    // the wrong place would show.
    const QByteArray image = randomBytes(recorderImageSize(p));
    RecorderTransfer t(link, p);
    // upload sends whatever image holds, so it must be filled before the call.
    t.image = image;
    std::vector<int> progress;
    RecorderHooks hooks;
    hooks.progress = [&](int done, int) { progress.push_back(done); };
    const TransferResult r = t.upload(hooks);

    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(progress.size()), 746);
    EXPECT_EQ(sim->memory(), image);
    const auto reqs = sim->requests();
    ASSERT_EQ(int(reqs.size()), 746);
    for (int j = 0; j < 746; ++j) {
        const auto& q = reqs[std::size_t(j)];
        ASSERT_EQ(q.bytes, blockWriteFrame(j)) << j;
        // Each write packet is 531 bytes: kBlockSize data bytes, one CRC byte over them, then
        // carriage return and line feed. So kBlockSize is 528, and the ByteCount of 529 covers
        // data plus CRC.
        ASSERT_EQ(q.packet.size(), 531) << j;
        const QByteArray data = image.mid(qsizetype(j) * kBlockSize, kBlockSize);
        ASSERT_EQ(q.packet.left(kBlockSize), data) << j;
        ASSERT_EQ(std::uint8_t(q.packet[kBlockSize]), referenceCrc8(data)) << j;
        ASSERT_EQ(q.packet.right(2), QByteArray("\r\n")) << j;
    }
    // The last block is 745, which is 0x02E9. Its header therefore reads 02 (write), E9 02, 00 and
    // the byte count 11 02.
    EXPECT_EQ(reqs.back().bytes.mid(1, 6),
              hex("02E90200"
                  "1102"));
}

TEST_F(RecorderUpload, RefusedAcknowledgementOnceWritesTheBlockAgain)
{
    quickLink();
    // One refused acknowledgement of block 7 makes the recorder write that block again: 746 + 1 =
    // 747 writes.
    sim->addFault(Match {CMD_WRITE_BLOCK, 7, 0}, Fault {FaultKind::RefuseAck}, 1);
    const QByteArray image = randomBytes(recorderImageSize(p));
    RecorderTransfer t(link, p);
    t.image = image;
    // No hooks, so neither progress nor a stop check takes part.
    const TransferResult r = t.upload({});

    ASSERT_TRUE(r.ok());
    EXPECT_EQ(sim->memory(), image);
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK), 747);
}

struct UploadFailCase {
    const char* name;
    Fault fault;
    TransferEnd end;
    int writesOfBlock;
};
void PrintTo(const UploadFailCase& c, std::ostream* os) { *os << c.name; }

class UploadFails : public RecorderUpload, public ::testing::WithParamInterface<UploadFailCase> { };

TEST_P(UploadFails, EndsWithinTheBoundAndSaysWhere)
{
    const UploadFailCase c = GetParam();
    quickLink();
    // With 1000 matches, block 3 fails on every try.
    sim->addFault(Match {CMD_WRITE_BLOCK, 3, 0}, c.fault, 1000);
    RecorderTransfer t(link, p);
    t.image = randomBytes(recorderImageSize(p));
    const TransferResult r = t.upload({});

    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.failedBlock, 3);
    EXPECT_EQ(r.blocksDone, 3);
    // Blocks 0 to 2 take one write each, then block 3 takes writesOfBlock more: kTriesPerBlock
    // when refused or unanswered, 1 when the link closes.
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK), 3 + c.writesOfBlock);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UploadFails,
    ::testing::Values(UploadFailCase {"AlwaysRefused", Fault {FaultKind::RefuseAck},
                                      TransferEnd::TriesExhausted, kTriesPerBlock},
                      UploadFailCase {"NeverAcknowledged", Fault {FaultKind::NoReply},
                                      TransferEnd::TriesExhausted, kTriesPerBlock},
                      UploadFailCase {"LinkClosed", Fault {FaultKind::CloseBefore},
                                      TransferEnd::LinkDown, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace luva::test
