// The simulated limiter itself: its status records, memory, clock and service mode,
// what it stores, how its faults are used up, and its record of what it received.
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <memory>
#include <thread>

#include "link/crc8.h"
#include "link/exchanges.h"
#include "fixtures.h"
#include "link/frame.h"
#include "platform/wait.h"

namespace luva::test {
namespace {

using sim::FaultKind;

// Every test starts with the fixture's link connected to the simulator, with reads timing out
// after 200 ms. A test that needs other simulator Options calls restart, which connects the link
// again afterwards.
class DevsimTest : public SimulatorTest {
protected:
    void SetUp() override
    {
        SimulatorTest::SetUp();
        prepare();
    }
    void restart(const sim::DeviceSimulator::Options& o)
    {
        restartSimulator(o);
        // The link is connected again after restartSimulator, so that later exchanges reach the
        // restarted simulator.
        prepare();
    }
    void prepare()
    {
        // The short timeout keeps each expected failure, such as an unanswered request, to about
        // 200 ms before the LinkError comes.
        link.setReadTimeout(200);
        connectLink();
    }

    // One raw exchange: the given bytes out, n bytes back.
    QByteArray exchange(const QByteArray& out, int n)
    {
        Exchange ex(link);
        link.write(out);
        return link.read(n);
    }

    // A write with a hand-made packet; returns the acknowledgement.
    QByteArray rawWrite(std::uint16_t block, std::uint8_t op, std::uint16_t count,
                        const QByteArray& packet)
    {
        Exchange ex(link);
        link.write(makeBlockRequest(CMD_WRITE_BLOCK, block, op, count));
        link.write(packet);
        // Only the acknowledgement's size is read. clearInput then drops anything further, so a
        // longer reply does not spill into the next exchange.
        QByteArray ack = link.read(kAckSize);
        link.clearInput();
        return ack;
    }
};

// Pads the name with NUL bytes to kNameSize. Named writes (OpByte 2) and the clock write below
// send this name with their data.
QByteArray name32() { return QByteArray("Lapkin").leftJustified(kNameSize, '\0'); }

// Reads a little-endian 16-bit value. For example, bytes 0x39 0x30 at `at` give 0x3039, which is
// 12345.
int u16(const QByteArray& b, int at) { return std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8); }

// Gives the offsets, in a status record of the given size, of the mode byte and of the first of
// its four 16-bit sensor values.
struct StatusCase {
    int size;
    int modeAt;
    int adcAt;
};

// Gives gtest a readable name for the parameter in failure output, such as "64-byte record".
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.size << "-byte record"; }

class DevsimStatusRecord : public DevsimTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(DevsimStatusRecord, MovingRecordHasAValidCrcAndPlausibleFields)
{
    const StatusCase c = GetParam();
    sim::DeviceSimulator::Options o;
    o.statusSize = c.size;
    restart(o);
    // Five polls are made 20 ms apart. Each must pass its CRC check and equal the record the
    // simulator reports as sent last. Each of its four sensor values must lie strictly between
    // 14000 and 18000; in the 64-byte record these values are bytes 9 to 16.
    for (int i = 0; i < 5; ++i) {
        const QByteArray r = statusPoll(link, 0xA2, c.size);
        ASSERT_EQ(r.size(), c.size);
        EXPECT_TRUE(recordCrcOk(r)) << "poll " << i;
        EXPECT_EQ(r, sim->lastStatusSent());
        EXPECT_LE(int(std::uint8_t(r[c.modeAt])), 3);
        for (int s = 0; s < 4; ++s) {
            const int adc = u16(r, c.adcAt + 2 * s);
            EXPECT_GT(adc, 14000) << "sensor " << s;
            EXPECT_LT(adc, 18000) << "sensor " << s;
        }
        delay(20);
    }
}

TEST_P(DevsimStatusRecord, GivenRecordIsAnsweredWithItsCrcMadeRightUnlessKept)
{
    const StatusCase c = GetParam();
    sim::DeviceSimulator::Options o;
    o.statusSize = c.size;
    restart(o);
    // The record is bytes 1, 4, 7 and so on. Its last byte is filled like the others and is not
    // computed as a CRC.
    QByteArray given(c.size, '\0');
    for (int i = 0; i < c.size; ++i)
        given[i] = char(i * 3 + 1);

    sim->setStatus(given);
    const QByteArray fixed = statusPoll(link, 0x00, c.size);
    // Without the keep flag only the last byte, the CRC, is replaced, so every byte before it
    // comes back as given.
    EXPECT_EQ(fixed.left(c.size - 1), given.left(c.size - 1));
    EXPECT_TRUE(recordCrcOk(fixed));

    // With the second argument true the record goes out exactly as given, and the test expects its
    // CRC check to fail.
    sim->setStatus(given, true);
    const QByteArray kept = statusPoll(link, 0x00, c.size);
    EXPECT_EQ(kept, given);
    EXPECT_FALSE(recordCrcOk(kept));

    // After clearStatus the generated records come back, again with correct CRCs.
    sim->clearStatus();
    EXPECT_TRUE(recordCrcOk(statusPoll(link, 0x00, c.size)));
}

// The lambda names the two instances Size64 and Size32.
INSTANTIATE_TEST_SUITE_P(Sizes, DevsimStatusRecord,
                         ::testing::Values(StatusCase{64, 8, 9}, StatusCase{32, 6, 7}),
                         [](const auto& info) { return "Size" + std::to_string(info.param.size); });

TEST_F(DevsimTest, WritesAreStoredOnlyWithAGoodPacket)
{
    const QByteArray data(kBlockSize, '\x42');
    const QByteArray name = name32();
    const QByteArray good = makePacket(data, &name);
    QByteArray badCrc = good;
    // Byte 560 is the last byte of the 561-byte good packet, the CRC that the case name refers to.
    // Byte 17 lies inside the data, so badData keeps its old CRC over changed data.
    badCrc[560] = char(~std::uint8_t(badCrc[560]));
    QByteArray badData = good;
    badData[17] = char(badData[17] ^ 0x01);
    // This packet is sent with count 529 under OpByte 2, so the simulator gets an unnamed packet
    // where a named one is expected.
    const QByteArray rawForNamed = makePacket(data); // no name, though OpByte 2 wants one

    struct Case {
        const char* name;
        std::uint8_t op;
        std::uint16_t count;
        QByteArray packet;
        bool stored;
    } cases[] = {
        {"CRC flipped", 2, 561, badCrc, false},
        {"data changed after the CRC", 2, 561, badData, false},
        {"named write without the name", 2, 529, rawForNamed, false},
        {"good packet", 2, 561, good, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The block is taken anew for each case, because a refused write must leave block 2 as it
        // was. The good packet comes last, so every refused case sees the starting block.
        const QByteArray before = sim->block(2);
        const QByteArray ack = rawWrite(2, c.op, c.count, c.packet);
        EXPECT_EQ(ackAccepted(ack), c.stored);
        EXPECT_EQ(sim->block(2), c.stored ? data : before);
        const auto reqs = sim->requests();
        ASSERT_FALSE(reqs.empty());
        // The record keeps each packet exactly as sent, whether the write was refused or not.
        EXPECT_EQ(reqs.back().packet, c.packet);
    }
}

TEST_F(DevsimTest, FaultAppliesItsTimesThenStops)
{
    // The fault matches reads of block 3 only. pendingFaults counts the applications that are
    // left, here 2 from the times argument.
    sim->addFault({CMD_READ_BLOCK, 3, 0}, {FaultKind::NoReply}, 2);
    EXPECT_EQ(sim->pendingFaults(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW(blockRead(link, 3, 528), LinkError);
        // Another block is not matched and not delayed.
        EXPECT_TRUE(blockRead(link, 4, 528).crcOk());
    }
    EXPECT_EQ(sim->pendingFaults(), 0);
    const BlockReply r = blockRead(link, 3, 528);
    EXPECT_TRUE(r.crcOk());
    EXPECT_EQ(r.data, sim->block(3));
    // Five reads are counted: two of block 3 that got no reply, two of block 4 and the final one.
    // The unanswered reads count as well.
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 0), 5);
}

TEST_F(DevsimTest, FaultsMatchingTheSameExchangeApplyInTheOrderAdded)
{
    // With both fields at -1, every status poll matches. The two status faults are applied one per
    // poll, the earliest added first.
    const sim::Match status{CMD_READ_STATUS, -1, -1};
    sim->addFault(status, {FaultKind::WrongCrc});
    sim->addFault(status, {FaultKind::Short, 10});
    sim->addFault({CMD_KEEP_ALIVE, -1, -1}, {FaultKind::RefuseAck});

    EXPECT_FALSE(recordCrcOk(statusPoll(link, 0xA2, 64)));  // first: wrong CRC
    EXPECT_THROW(statusPoll(link, 0xA2, 64), LinkError);      // second: short
    EXPECT_TRUE(recordCrcOk(statusPoll(link, 0xA2, 64)));   // used up
    // The keep-alive fault is still pending, because no keep-alive has been sent yet.
    EXPECT_EQ(sim->pendingFaults(), 1);
    sim->clearFaults();
    EXPECT_EQ(sim->pendingFaults(), 0);
    // After clearFaults the keep-alive fault is gone, and the plain acknowledgement comes back
    // instead of a refusal.
    EXPECT_EQ(exchange(makeRequest(CMD_KEEP_ALIVE, 0, 0, 0, 0), 3), QByteArray("\xAA\xBB\x00", 3));
}

TEST_F(DevsimTest, AcknowledgementFaultsAnswerSomethingOtherThanAaBb)
{
    struct Case {
        const char* name;
        FaultKind kind;
    } cases[] = {{"refused", FaultKind::RefuseAck}, {"wrong", FaultKind::WrongCrc}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each fault is used once. The first ready check gets the changed acknowledgement and
        // fails; the second gets the normal one.
        sim->addFault({CMD_READ_BLOCK, 0, 1}, {c.kind});
        EXPECT_FALSE(readyCheck(link));
        EXPECT_TRUE(readyCheck(link));
    }
}

TEST_F(DevsimTest, RecordKeepsEveryChunkInOrderWithRisingTimes)
{
    // Clearing first leaves only the three requests below in the record. The 5 ms delays make
    // their times differ.
    sim->clearRecord();
    keepAlive(link, true);
    delay(5);
    blockRead(link, 1, 528);
    delay(5);
    statusPoll(link, 0xA2, 64);

    const auto reqs = sim->requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_LT(reqs[0].atMs, reqs[1].atMs);
    EXPECT_LT(reqs[1].atMs, reqs[2].atMs);
    const auto chunks = sim->chunks();
    ASSERT_FALSE(chunks.empty());
    QByteArray joined;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0) {
            // Chunks may share a millisecond, so the check only requires times that never go
            // backwards.
            EXPECT_LE(chunks[i - 1].atMs, chunks[i].atMs);
        }
        joined += chunks[i].bytes;
    }
    EXPECT_EQ(joined, sim->received());
    // The chunks carry the same bytes as the three requests, with nothing lost and nothing out of
    // order.
    EXPECT_EQ(joined, reqs[0].bytes + reqs[1].bytes + reqs[2].bytes);
    EXPECT_EQ(sim->requestCount(), 3);
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK), 1);
    // Counting with a second argument separates reads by that value: this read falls under 0 and
    // none under 1.
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 0), 1);
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 1), 0);
    EXPECT_EQ(sim->requestCount(CMD_KEEP_ALIVE), 1);

    sim->clearRecord();
    EXPECT_TRUE(sim->requests().empty());
    EXPECT_TRUE(sim->received().isEmpty());
}

// Leading bytes that are no request start are dropped; a request with a bad CRC is
// recorded as such and not answered; the next good one is.
TEST_F(DevsimTest, StreamIsResynchronisedOnTheStartByte)
{
    QByteArray bad = makeRequest(CMD_READ_STATUS, 0, 0, 0, 0xA2);
    // Byte 7 is the request's CRC, as in the clock request's bytes below. Flipping bit 0x40 leaves
    // a well-formed request whose CRC is wrong.
    bad[7] = char(bad[7] ^ 0x40);
    sim->clearRecord();
    // Four leading bytes without the start byte 0x0B come first, then the bad request, then a
    // keep-alive. The only answer expected is the keep-alive's acknowledgement.
    const QByteArray ack = exchange(QByteArray("\x55\x66\x0D\x0A", 4) + bad
                                        + makeRequest(CMD_KEEP_ALIVE, 0, 0, 0, 0),
                                    kAckSize);
    EXPECT_EQ(ack, QByteArray("\xAA\xBB\x00", 3));
    const auto reqs = sim->requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_FALSE(reqs[0].crcOk);
    EXPECT_EQ(reqs[0].bytes, bad);
    EXPECT_TRUE(reqs[1].crcOk);
    // requestCount leaves out the request with the bad CRC, even though requests() holds it.
    EXPECT_EQ(sim->requestCount(), 1);
    // Nothing else was answered.
    Exchange ex(link);
    try {
        link.read(1);
        ADD_FAILURE() << "the bad request was answered";
    } catch (const LinkError& e) {
        EXPECT_EQ(e.kind(), LinkError::Kind::Timeout);
    }
}

TEST_F(DevsimTest, MemoryHoldsPlausibleBlocks)
{
    const QByteArray mem = sim->memory();
    ASSERT_EQ(mem.size(), 800 * kBlockSize);
    // Offset 3200 is byte 32 of block 6 (6 × 528 + 32). The identification read below finds the
    // serial at that place.
    EXPECT_EQ(mem.mid(3200, 8), QByteArray("00012345"));
    const QByteArray norm = sim->block(0);
    EXPECT_EQ(norm.mid(72, 3), QByteArray("\x02\x00\x00", 3));
    // In each of the four 16-byte mode groups of block 0, the four zero codes come first and the
    // four full-scale codes follow 8 bytes later. Each zero code, read as signed, must be below
    // its full-scale code.
    for (int m = 0; m < 4; ++m)
        for (int s = 0; s < 4; ++s)
            EXPECT_LT(std::int16_t(u16(norm, 16 * m + 2 * s)), std::int16_t(u16(norm, 16 * m + 8 + 2 * s)));
    for (int m = 1; m <= 4; ++m)
        EXPECT_TRUE(std::uint8_t(sim->block(m)[51]) & 0x80) << "mode " << m << " configured";
    // The on/off log starts with a switch-on record.
    EXPECT_EQ(int(sim->block(746)[7]), 1);
    EXPECT_EQ(int(sim->block(746)[15]), 2);
    // Recorder data differs from block to block.
    EXPECT_NE(sim->block(100), sim->block(101));

    sim->setSerial("98765432");
    const BlockReply ident = blockRead(link, 6, 528);
    EXPECT_TRUE(ident.crcOk());
    EXPECT_EQ(ident.data.mid(32, 8), QByteArray("98765432"));
    // setSerial changes the memory as well, not only what a read returns.
    EXPECT_EQ(sim->memory().mid(3200, 8), QByteArray("98765432"));

    // The data given to setBlock is what the next read of that block returns.
    sim->setBlock(9, QByteArray(kBlockSize, '\x11'));
    EXPECT_EQ(blockRead(link, 9, 528).data, QByteArray(kBlockSize, '\x11'));
}

TEST_F(DevsimTest, BlocksOutsideTheMemoryAreNotAnswered)
{
    sim::DeviceSimulator::Options o;
    // With 746 blocks, block 745 is the last one that can be read.
    o.blocks = 746;
    restart(o);
    EXPECT_EQ(sim->memory().size(), 746 * kBlockSize);
    EXPECT_TRUE(blockRead(link, 745, 529).crcOk());
    EXPECT_THROW(blockRead(link, 746, 529), LinkError);
    // Both reads are counted, the unanswered one included.
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK, 0), 2);
}

TEST_F(DevsimTest, ClockIsReadAndSet)
{
    const QByteArray read = makeBlockRequest(CMD_READ_BLOCK, 0, 4, 0x0700);
    // The count 0x0700 goes out low byte first, as 00 07, before the CRC and the line end.
    ASSERT_EQ(hexBytes(read), QByteArray("0B 01 00 00 04 00 07 5C 0D 0A"));
    // The reply is the clock record with its CRC at index 7, which is crc8 over the first seven
    // bytes.
    QByteArray reply = exchange(read, kClockSize + 1);
    EXPECT_EQ(std::uint8_t(reply[7]), crc8(reply.left(7)));
    const QDateTime now = QDateTime::currentDateTime();
    // Only the day and the year are compared with the host clock.
    EXPECT_EQ(int(reply[3]), now.date().day());
    EXPECT_EQ(int(reply[5]), now.date().year() - 2000);

    // Sunday 2030-06-02 23:59:50.
    QByteArray clock = QByteArray::fromHex("323b1702061e");
    clock += char(1);
    const QByteArray name = name32();
    // The written bytes are in the order the reply is decoded below: seconds, minutes, hours, day,
    // month, year minus 2000, then the weekday byte.
    blockWriteChecked(link, 0, 4, clock, &name, WriteTiming{true, 3, 3});
    reply = exchange(read, kClockSize + 1);
    EXPECT_EQ(std::uint8_t(reply[7]), crc8(reply.left(7)));
    const QDateTime device(QDate(2000 + reply[5], reply[4], reply[3]),
                           QTime(reply[2], reply[1], reply[0]));
    const QDateTime written(QDate(2030, 6, 2), QTime(23, 59, 50));
    // The simulated clock runs on from the written time, so up to 5 s may have passed by the read.
    EXPECT_GE(written.secsTo(device), 0);
    EXPECT_LE(written.secsTo(device), 5);
    // Qt numbers Monday 1 through Sunday 7. Taking % 7 + 1 maps Sunday to 1 and Monday to 2,
    // matching the 1 written for Sunday.
    EXPECT_EQ(int(reply[6]), device.date().dayOfWeek() % 7 + 1);
}

TEST_F(DevsimTest, ServiceModeCapturesCodesAndDrivesRelays)
{
    QByteArray status(64, '\0');
    status[8] = 1; // mode 2
    // Bytes 11 and 12 hold 12345, low byte first. This is the second sensor value of the 64-byte
    // record, whose values start at byte 9.
    status[11] = char(12345 & 0xFF);
    status[12] = char(12345 >> 8);
    sim->setStatus(status);

    EXPECT_FALSE(sim->serviceMode());
    EXPECT_TRUE(ackAccepted(serviceCommand(link, 0, 1, 0, 0x05, false)));
    EXPECT_TRUE(sim->serviceMode());

    serviceCommand(link, 0, 1, 1, 0x05, true); // sensor 2: zero code
    // With mode byte 1, the captured code goes to mode group 1 of block 0, which starts at byte
    // 16, in sensor slot 1. The full-scale code lands 8 bytes further on.
    EXPECT_EQ(u16(sim->block(0), 16 + 2), 12345);
    serviceCommand(link, 0, 1, 2, 0x05, true); // sensor 2: full-scale code
    EXPECT_EQ(u16(sim->block(0), 16 + 8 + 2), 12345);

    sim->clearStatus();
    // Byte 2 of a generated record shows the relay bits that were sent with the service commands.
    EXPECT_EQ(int(statusPoll(link, 0x00, 64)[2]), 0x05);
    serviceCommand(link, 1, 0, 0, 0, false);
    EXPECT_FALSE(sim->serviceMode());
}

// A second connection is served beside the first; each closes on its own.
TEST_F(DevsimTest, NewConnectionIsServedBesideTheOld)
{
    DeviceLink second;
    second.setReadTimeout(200);
    second.connectTo(kLoopback, sim->port());
    EXPECT_TRUE(waitUntil([&] { return sim->openConnectionCount() == 2; }));
    // connectionCount counts every connection accepted so far, while openConnectionCount counts
    // only those open now. That is why it still reads 2 after both have closed.
    EXPECT_EQ(sim->connectionCount(), 2);
    keepAlive(second, true);
    EXPECT_TRUE(blockRead(link, 1, 528).crcOk());

    second.disconnect();
    EXPECT_TRUE(waitUntil([&] { return sim->openConnectionCount() == 1; }));
    EXPECT_TRUE(sim->clientConnected());
    link.disconnect();
    EXPECT_TRUE(waitUntil([&] { return !sim->clientConnected(); }));
    EXPECT_EQ(sim->connectionCount(), 2);
}

// Refusing connections leaves the ones already made: also a connect the simulator has
// not yet taken up goes on. Only later connects are refused, until the refusal is lifted.
TEST_F(DevsimTest, ConnectionMadeBeforeTheRefusalGoesOn)
{
    DeviceLink second;
    second.connectTo(kLoopback, sim->port());
    // The refusal is set after second's connectTo has returned, so that connection keeps being
    // served.
    sim->setRefuseConnections(true);
    keepAlive(second, true);
    keepAlive(link, true);
    EXPECT_EQ(sim->connectionCount(), 2);

    DeviceLink third;
    try {
        // A connect made after the refusal must fail with ConnectRefused, not with a timeout.
        third.connectTo(kLoopback, sim->port());
        ADD_FAILURE() << "the connect went through";
    } catch (const LinkError& e) {
        EXPECT_EQ(e.kind(), LinkError::Kind::ConnectRefused);
    }
    sim->setRefuseConnections(false);
    third.connectTo(kLoopback, sim->port());
    keepAlive(third, true);
    EXPECT_EQ(sim->connectionCount(), 3);
}

// A late reply goes out on the connection that asked for it, when it is due; another
// connection opened meanwhile is served at once and never sees it. A connection that
// closes before the reply is due takes the reply with it.
TEST_F(DevsimTest, LateReplyGoesOutOnItsOwnConnectionOnly)
{
    // Only raw sockets take part here. The final count is 1 for the fixture's link plus two
    // connections per case.
    link.disconnect();
    constexpr int kLateMs = 600;
    const auto open = [&] {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(kLoopback, sim->port());
        EXPECT_TRUE(s->waitForConnected(2000));
        return s;
    };
    const auto readUntil = [](QTcpSocket& s, int n, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (s.bytesAvailable() < n && t.elapsed() < timeoutMs)
            s.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - t.elapsed())));
        return s.readAll();
    };
    // A block read answers the 528 data bytes followed by their crc8, 529 bytes in all.
    const QByteArray block1 = sim->block(1) + char(crc8(sim->block(1)));
    const QByteArray block2 = sim->block(2) + char(crc8(sim->block(2)));

    struct Case {
        const char* name;
        bool closeAsker;
    } cases[] = {{"asker stays open", false}, {"asker closes first", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds its own fault. The asker's read of block 1 uses it up, whether or not the
        // asker stays open.
        sim->addFault({CMD_READ_BLOCK, 1, 0}, {FaultKind::Late, 0, kLateMs});
        QElapsedTimer t;
        t.start();
        auto asker = open();
        asker->write(makeBlockRequest(CMD_READ_BLOCK, 1, 0, 529));
        asker->flush();
        EXPECT_TRUE(asker->waitForBytesWritten(1000) || asker->bytesToWrite() == 0);
        // The simulator must hold the request before the asker closes and before the other
        // connection opens, so the late reply is already owed.
        ASSERT_TRUE(sim->waitForRequests(1, 1000));
        if (c.closeAsker)
            asker->abort();

        auto other = open();
        other->write(makeBlockRequest(CMD_READ_BLOCK, 2, 0, 529));
        EXPECT_EQ(readUntil(*other, 529, 1000), block2);
        // t was started before the asker's request, so the other reply must arrive before the late
        // one is due.
        EXPECT_LT(t.elapsed(), kLateMs) << "the other connection waited for the late reply";

        if (!c.closeAsker) {
            EXPECT_EQ(readUntil(*asker, 529, 2 * kLateMs), block1);
            // The 20 ms allow for the timer's granularity.
            EXPECT_GE(t.elapsed(), kLateMs - 20);
        }
        // Nothing more on the other connection, the late reply included.
        EXPECT_TRUE(readUntil(*other, 1, kLateMs).isEmpty());
        EXPECT_EQ(sim->pendingFaults(), 0);
        // Clearing the record lets the next case's waitForRequests(1) count from zero.
        sim->clearRecord();
    }
    EXPECT_EQ(sim->connectionCount(), 1 + 4);
}

// A request sent while a late reply is still owed is answered after that reply, in a
// send of its own a few milliseconds later: a device takes up one request at a time.
TEST_F(DevsimTest, RequestBehindALateReplyIsAnsweredAfterItSeparately)
{
    constexpr int kLateMs = 300;
    sim->clearRecord();
    sim->addFault({CMD_READ_BLOCK, 1, 0}, {FaultKind::Late, 0, kLateMs});
    {
        Exchange ex(link);
        // Both requests go out in one write, so the second has already arrived while the first's
        // reply is held back.
        link.write(makeBlockRequest(CMD_READ_BLOCK, 1, 0, 529) + makeBlockRequest(CMD_READ_BLOCK, 2, 0, 529));
        // The timeout is raised so that the first read outlasts the kLateMs delay.
        link.setReadTimeout(2 * kLateMs);
        EXPECT_EQ(link.read(529), sim->block(1) + char(crc8(sim->block(1))));
        EXPECT_EQ(link.read(529), sim->block(2) + char(crc8(sim->block(2))));
    }
    const auto reqs = sim->requests();
    const auto sent = sim->sentChunks();
    ASSERT_EQ(reqs.size(), 2u);
    ASSERT_EQ(sent.size(), 2u);
    // sentChunks holds what the simulator sent. The first send must come at least kLateMs after
    // the first request.
    EXPECT_GE(sent[0].atMs - reqs[0].atMs, kLateMs);
    EXPECT_GE(sent[1].atMs - sent[0].atMs, 5) << "both replies went out in one burst";
    EXPECT_EQ(sent[1].bytes, sim->block(2) + char(crc8(sim->block(2))));
}

// waitForRequests blocks its caller without an event loop while the requests come
// from elsewhere.
TEST_F(DevsimTest, WaitForRequestsBlocksUntilTheyArrive)
{
    link.disconnect();
    sim->clearRecord();
    const quint16 port = sim->port();
    // The client runs on its own thread and uses the socket's blocking calls, so the test thread
    // can block in waitForRequests.
    std::thread client([port] {
        QTcpSocket s;
        s.connectToHost(kLoopback, port);
        if (!s.waitForConnected(2000))
            return;
        for (int i = 0; i < 3; ++i) {
            QThread::msleep(30);
            s.write(makeRequest(CMD_KEEP_ALIVE, 0, 0, 0, 0));
            s.waitForBytesWritten(1000);
            // The client waits for the 3-byte acknowledgement before it sends the next request.
            while (s.bytesAvailable() < 3 && s.waitForReadyRead(1000)) {
            }
            s.readAll();
        }
    });
    EXPECT_TRUE(sim->waitForRequests(3, 5000));
    client.join();
    EXPECT_EQ(sim->requestCount(CMD_KEEP_ALIVE), 3);
    // No fourth request ever comes, so this call waits its 50 ms and returns false.
    EXPECT_FALSE(sim->waitForRequests(4, 50));
}

} // namespace
} // namespace luva::test
