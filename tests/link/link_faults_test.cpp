// The link against a misbehaving limiter: replies in chunks, short, with stray bytes,
// late, with a wrong CRC, missing, or a dropped connection; a refused connect; and
// what the link does between exchanges: a fresh connection after an exchange that
// may still be owed a reply, a cleared input after a rejected one.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <algorithm>
#include <functional>
#include <vector>

#include "linktest.h"

namespace luva::test {
namespace {

using sim::Fault;
using sim::FaultKind;
using Kind = LinkError::Kind;

// The kind of the LinkError that fn raises; fails the test when it raises none.
std::optional<Kind> linkErrorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const LinkError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no LinkError";
    return std::nullopt;
}

void expectBlock(DeviceLink& link, const sim::DeviceSimulator& sim, int n)
{
    const BlockReply r = blockRead(link, std::uint16_t(n), 528);
    EXPECT_TRUE(r.crcOk()) << "block " << n;
    EXPECT_TRUE(r.data == sim.block(n)) << "block " << n << " read wrong";
}

TEST_F(LinkTest, SplitReplyIsReadWhole)
{
    struct Case {
        const char* name;
        sim::Match match;
        Fault fault;
        std::function<void()> run;
    } cases[] = {
        {"block in 2 chunks", {CMD_READ_BLOCK, 3, 0}, {FaultKind::Split, 2, 60},
         [&] { expectBlock(link, *sim, 3); }},
        {"block in 9 chunks", {CMD_READ_BLOCK, 3, 0}, {FaultKind::Split, 9, 15},
         [&] { expectBlock(link, *sim, 3); }},
        {"status byte by byte", {CMD_READ_STATUS, -1, -1}, {FaultKind::Split, 64, 2},
         [&] {
             const QByteArray r = statusPoll(link, 0xA2, 64);
             EXPECT_TRUE(recordCrcOk(r));
             EXPECT_EQ(r, sim->lastStatusSent());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int chunks = 0;
        const auto counter = QObject::connect(&link, &DeviceLink::received, [&](qint64) { ++chunks; });
        sim->addFault(c.match, c.fault);
        c.run();
        QObject::disconnect(counter);
        EXPECT_GT(chunks, 1) << "the reply came in one chunk";
        EXPECT_EQ(sim->connectionCount(), 1);
        EXPECT_EQ(sim->pendingFaults(), 0);
    }
}

// Stray bytes after a reply are thrown away by the exchange's input clear: the
// exchange itself is clean and the next one reads its own reply.
TEST_F(LinkTest, ExtraBytesAreClearedWithTheReply)
{
    struct Case {
        const char* name;
        sim::Match match;
        std::function<void()> run;
    } cases[] = {
        {"block read", {CMD_READ_BLOCK, 2, 0}, [&] { expectBlock(link, *sim, 2); }},
        {"status poll", {CMD_READ_STATUS, -1, -1},
         [&] { EXPECT_TRUE(recordCrcOk(statusPoll(link, 0x00, 64))); }},
        {"ready check", {CMD_READ_BLOCK, 0, 1}, [&] { EXPECT_TRUE(readyCheck(link)); }},
        {"device info", {CMD_READ_BLOCK, 0, 2}, [&] { EXPECT_TRUE(deviceInfoQuery(link).crcOk()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim->addFault(c.match, {FaultKind::Extra, 7});
        c.run();
        expectBlock(link, *sim, 3);
        EXPECT_EQ(sim->connectionCount(), 1);
    }
}

struct FailCase {
    const char* name;
    Fault fault;
    std::vector<Kind> kinds; // any of these
    bool linkStaysUp;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class LinkFailedRead : public LinkTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(LinkFailedRead, EndsInLinkErrorAndTheNextExchangeIsClean)
{
    const FailCase& c = GetParam();
    sim->addFault({CMD_READ_BLOCK, 2, 0}, c.fault);

    const auto kind = linkErrorOf([&] { blockRead(link, 2, 528); });
    ASSERT_TRUE(kind.has_value());
    EXPECT_NE(std::find(c.kinds.begin(), c.kinds.end(), *kind), c.kinds.end())
        << "kind " << int(*kind);
    EXPECT_FALSE(link.busy());

    if (c.linkStaysUp) {
        // The failed exchange's connection is closed at once; the next exchange
        // opens a fresh one, and nobody outside the link hears of it.
        EXPECT_TRUE(link.isOpen());
        EXPECT_TRUE(waitUntil([&] { return !sim->clientConnected(); }));
        expectBlock(link, *sim, 2);
        EXPECT_EQ(sim->connectionCount(), 2);
        expectBlock(link, *sim, 3);
        EXPECT_EQ(sim->connectionCount(), 2);
        QCoreApplication::processEvents();
        EXPECT_EQ(linkLost, 0);
    } else {
        EXPECT_FALSE(link.isOpen());
        EXPECT_TRUE(waitUntil([&] { return linkLost == 1; })) << "the lost link was not told";
        const auto next = linkErrorOf([&] { blockRead(link, 3, 528); });
        EXPECT_EQ(next, Kind::NotConnected);
        EXPECT_TRUE(waitUntil([&] { return !sim->clientConnected(); }));
        EXPECT_EQ(sim->connectionCount(), 1);
        EXPECT_EQ(linkLost, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LinkFailedRead,
    ::testing::Values(FailCase{"NoReply", {FaultKind::NoReply}, {Kind::Timeout}, true},
                      FailCase{"OneByteShort", {FaultKind::Short, 1}, {Kind::BrokenReply}, true},
                      FailCase{"CrcByteAndMoreMissing", {FaultKind::Short, 100}, {Kind::BrokenReply}, true},
                      FailCase{"CloseBefore", {FaultKind::CloseBefore}, {Kind::Closed, Kind::Timeout},
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// The device closing the connection between exchanges ends the link there and then,
// with no exchange needed to find out.
TEST_F(LinkTest, PeerCloseBetweenExchangesIsToldAtOnce)
{
    struct Case {
        const char* name;
        std::function<void()> close;
    } cases[] = {
        {"closed after a reply",
         [&] {
             sim->addFault({CMD_READ_BLOCK, 2, 0}, {FaultKind::CloseAfter});
             expectBlock(link, *sim, 2);
         }},
        {"reset by the device's end", [&] { sim->stop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restartSimulator({});
        connectLink();
        ASSERT_TRUE(waitUntil([&] { return sim->openConnectionCount() == 1; }));
        linkLost = 0;
        c.close();
        EXPECT_TRUE(waitUntil([&] { return linkLost == 1; })) << "the peer's close was not told";
        EXPECT_FALSE(link.isOpen());
        EXPECT_EQ(linkErrorOf([&] { blockRead(link, 3, 528); }), Kind::NotConnected);
        EXPECT_EQ(sim->connectionCount(), 1);

        link.disconnect();
        EXPECT_EQ(linkLost, 1) << "told twice";
    }
}

// A fresh connection that cannot be had ends the link: the exchange fails as closed
// and the windows are told.
TEST_F(LinkTest, FailedFreshConnectionIsALostLink)
{
    sim->addFault({CMD_READ_BLOCK, 2, 0}, {FaultKind::NoReply});
    EXPECT_EQ(linkErrorOf([&] { blockRead(link, 2, 528); }), Kind::Timeout);
    EXPECT_TRUE(link.isOpen());
    sim->stop();

    EXPECT_EQ(linkErrorOf([&] { blockRead(link, 3, 528); }), Kind::Closed);
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(waitUntil([&] { return linkLost == 1; })) << "the lost link was not told";
    EXPECT_EQ(linkErrorOf([&] { blockRead(link, 3, 528); }), Kind::NotConnected);
    QCoreApplication::processEvents();
    EXPECT_EQ(linkLost, 1);
}

// The technician's disconnect is told once; a new connect afterwards starts clean.
TEST_F(LinkTest, DisconnectIsToldOnceAndAReconnectStartsClean)
{
    sim->addFault({CMD_READ_BLOCK, 2, 0}, {FaultKind::NoReply});
    EXPECT_EQ(linkErrorOf([&] { blockRead(link, 2, 528); }), Kind::Timeout);
    link.disconnect();
    EXPECT_EQ(linkLost, 1);
    EXPECT_FALSE(link.isOpen());
    link.disconnect();
    EXPECT_EQ(linkLost, 1);

    connectLink();
    expectBlock(link, *sim, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(linkLost, 1);
}

// A reply read in full but rejected (a wrong CRC, a refused write) leaves nothing
// owed: the next exchange clears the input and goes at once on the same connection.
TEST_F(LinkTest, RejectedReplyClearsTheInputAndKeepsTheConnection)
{
    struct Case {
        const char* name;
        sim::Match match;
        std::function<void()> run;
    } cases[] = {
        {"block read", {CMD_READ_BLOCK, 4, 0},
         [&] {
             const BlockReply bad = blockRead(link, 4, 528);
             EXPECT_FALSE(bad.crcOk());
             EXPECT_EQ(bad.data, sim->block(4));
         }},
        {"status poll", {CMD_READ_STATUS, -1, -1},
         [&] { EXPECT_FALSE(recordCrcOk(statusPoll(link, 0xA2, 64))); }},
        {"device info", {CMD_READ_BLOCK, 0, 2}, [&] { EXPECT_FALSE(deviceInfoQuery(link).crcOk()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim->addFault(c.match, {FaultKind::WrongCrc});
        c.run();
        expectBlock(link, *sim, 4);
        EXPECT_EQ(sim->connectionCount(), 1);
    }
    EXPECT_EQ(linkLost, 0);
}

// A keep-alive that leaves its answer unread: the next exchange drops the answer when
// it is in, and starts on a fresh connection when it is not.
TEST_F(LinkTest, UnreadKeepAliveAnswerNeverReachesTheNextReply)
{
    struct Case {
        const char* name;
        int answerDelayMs;
        int connectionsAfter;
    } cases[] = {
        {"answer in", 0, 1},
        {"answer still owed", kFastTimeoutMs / 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restartSimulator({});
        connectLink();
        if (c.answerDelayMs > 0)
            sim->addFault({CMD_KEEP_ALIVE, -1, -1}, {FaultKind::Late, 0, c.answerDelayMs});
        qint64 in = 0;
        const auto counter = QObject::connect(&link, &DeviceLink::received, [&](qint64 n) { in += n; });
        keepAlive(link, false);
        if (c.answerDelayMs == 0) {
            EXPECT_TRUE(waitUntil([&] { return in >= kAckSize; }));
        }
        QObject::disconnect(counter);
        expectBlock(link, *sim, 4);
        EXPECT_EQ(sim->connectionCount(), c.connectionsAfter);
        expectBlock(link, *sim, 5);
    }
}

// Stray bytes left by a keep-alive (which never clears) shift the next block reply:
// its CRC fails, and the following exchange still reads the right block.
TEST_F(LinkTest, MisalignedReplyIsClearedBeforeTheNextRequest)
{
    sim->addFault({CMD_KEEP_ALIVE, -1, -1}, {FaultKind::Extra, 5});
    keepAlive(link, true);

    const BlockReply shifted = blockRead(link, 4, 528);
    EXPECT_FALSE(shifted.crcOk());
    EXPECT_EQ(shifted.data.left(5), QByteArray(5, char(0x5A)));

    expectBlock(link, *sim, 5);
    EXPECT_EQ(sim->connectionCount(), 1);
}

// With the real 1000-ms time-out: block 1's reply comes after it, at each of these
// delays, while block 2 is asked. Both replies have the same size and a right CRC, so
// nothing in the bytes tells them apart: block 2's read returns block 2 or fails,
// never block 1, and the exchange after it reads its own block.
struct LateCase {
    const char* name;
    int delayMs;
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LinkLateReply : public SimulatorTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LinkLateReply, IsNeverTakenForTheNextReply)
{
    connectLink();
    ASSERT_EQ(link.readTimeout(), 1000);
    ASSERT_NE(sim->block(1), sim->block(2));
    sim->addFault({CMD_READ_BLOCK, 1, 0}, {FaultKind::Late, 0, GetParam().delayMs});

    EXPECT_EQ(linkErrorOf([&] { blockRead(link, 1, 529); }), Kind::Timeout);

    try {
        const BlockReply r = blockRead(link, 2, 529);
        EXPECT_FALSE(r.data == sim->block(1)) << "block 1's late reply was taken for block 2";
        if (r.crcOk()) {
            EXPECT_TRUE(r.data == sim->block(2)) << "block 2 read wrong";
        }
    } catch (const LinkError& e) {
        SUCCEED() << "block 2 failed: " << e.what();
    }

    const BlockReply next = blockRead(link, 3, 529);
    EXPECT_TRUE(next.crcOk());
    EXPECT_TRUE(next.data == sim->block(3)) << "block 3 read wrong";
}

INSTANTIATE_TEST_SUITE_P(Delays, LinkLateReply,
                         ::testing::Values(LateCase{"Late1200ms", 1200}, LateCase{"Late2300ms", 2300},
                                           LateCase{"Late3500ms", 3500}, LateCase{"Late4500ms", 4500}),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply that is slow but within the time-out is simply read.
TEST_F(LinkTest, SlowReplyWithinTheTimeoutIsRead)
{
    sim->addFault({CMD_READ_BLOCK, 5, 0}, {FaultKind::Late, 0, kFastTimeoutMs / 2});
    expectBlock(link, *sim, 5);
    EXPECT_EQ(sim->connectionCount(), 1);
}

TEST(LinkConnect, RefusedPortFailsAtOnceWithConnectRefused)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    DeviceLink link;
    const int limitMs = 10000;
    link.setConnectTimeout(limitMs);
    QElapsedTimer t;
    t.start();
    const auto kind = linkErrorOf([&] { link.connectTo(kLoopback, port); });
    EXPECT_EQ(kind, Kind::ConnectRefused);
    // Refused by the peer, not given up by the time-out.
    EXPECT_LT(t.elapsed(), limitMs);
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(linkErrorOf([&] { keepAlive(link, true); }), Kind::NotConnected);
}

} // namespace
} // namespace luva::test
