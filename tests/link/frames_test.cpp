// Request frames, CRC-8 and the acknowledgement rule, checked both as built and as the
// simulated limiter received them from the real exchanges.
#include <functional>

#include "bytes.h"
#include "linktest.h"

namespace luva::test {
namespace {

// No bytes give 0xFF, both as an empty array and as a null pointer with length 0. The seven header
// bytes of a keep-alive give 0x16, the same byte the keep-alive frame below carries as its CRC.
TEST(LinkCrc8, CatalogueVectors)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::uint8_t crc;
    } cases[] = {
        {"check string", QByteArray("123456789"), 0xF7},
        {"nothing", QByteArray(), 0xFF},
        {"63 zero bytes", QByteArray(63, '\0'), 0xEE},
        {"keep-alive header", hex("0B AA 00 00 00 00 00"), 0x16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(crc8(c.bytes)), int(c.crc)) << c.name;
    EXPECT_EQ(int(crc8(nullptr, 0)), 0xFF);
}

// Every byte value once (each entry of the link's table), and whole block replies.
TEST(LinkCrc8, MatchesTheBitwiseReference)
{
    // All 256 one-byte inputs, so each table entry is used once.
    for (int value = 0; value < 256; ++value) {
        const QByteArray one(1, char(value));
        EXPECT_EQ(int(crc8(one)), int(referenceCrc8(one))) << value;
    }
    // On a failure the block is printed as hex, so that random input can be reproduced.
    for (int i = 0; i < 8; ++i) {
        const QByteArray block = randomBytes(kBlockSize);
        EXPECT_EQ(int(crc8(block)), int(referenceCrc8(block))) << block.toHex().constData();
    }
}

// Eight bytes at a time, the rest one by one: every length around the step.
TEST(LinkCrc8, MatchesTheBitwiseReferenceAtEveryLength)
{
    // Lengths 0 to 40 cover five full steps of eight bytes and every remainder from 0 to 7.
    const QByteArray bytes = randomBytes(40);
    for (int length = 0; length <= bytes.size(); ++length) {
        const QByteArray part = bytes.left(length);
        EXPECT_EQ(int(crc8(part)), int(referenceCrc8(part))) << part.toHex().constData();
    }
}

// Only the first two bytes count: anything after AA BB is ignored, AA BB alone is enough, and AA
// BB found later in the reply does not count. One byte or none is refused.
TEST(LinkAckRule, OnlyAaBbAtTheStartIsAccepted)
{
    struct Case {
        const char* bytes;
        bool accepted;
    } cases[] = {
        {"AA BB 00", true}, {"AA BB FF", true}, {"AA BB 5A", true}, {"AA BB", true},
        {"AA 00 00", false}, {"AA AA BB", false}, {"BB AA 00", false}, {"00 00 00", false},
        {"00 AA BB", false}, {"AA", false},     {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ackAccepted(hex(c.bytes)), c.accepted) << c.bytes;
}

// Block frames are laid out as 0x0B, the command, the block number low byte first (799 = 0x031F
// gives 1F 03), the op byte, and the byte count low byte first (529 = 0x0211 gives 11 02). Then
// come the CRC-8 of those seven bytes and CR LF.
TEST(LinkRequestFrames, BuiltAsTheWorkedExamples)
{
    struct Case {
        const char* name;
        QByteArray frame;
        const char* expected;
    } cases[] = {
        {"keep-alive", makeRequest(CMD_KEEP_ALIVE, 0, 0, 0, 0), "0B AA 00 00 00 00 00 16 0D 0A"},
        {"status poll A2", makeRequest(CMD_READ_STATUS, 0, 0, 0, 0xA2), "0B 03 00 00 00 00 A2 D2 0D 0A"},
        {"status poll 00", makeRequest(CMD_READ_STATUS, 0, 0, 0, 0x00), "0B 03 00 00 00 00 00 4C 0D 0A"},
        {"ready check", makeBlockRequest(CMD_READ_BLOCK, 0, 1, 0), "0B 01 00 00 01 00 00 A4 0D 0A"},
        {"device info", makeBlockRequest(CMD_READ_BLOCK, 0, 2, 0), "0B 01 00 00 02 00 00 6E 0D 0A"},
        {"block 0", makeBlockRequest(CMD_READ_BLOCK, 0, 0, 529), "0B 01 00 00 00 11 02 1A 0D 0A"},
        {"block 799", makeBlockRequest(CMD_READ_BLOCK, 799, 0, 529), "0B 01 1F 03 00 11 02 9F 0D 0A"},
        {"block 746", makeBlockRequest(CMD_READ_BLOCK, 746, 0, 529), "0B 01 EA 02 00 11 02 3E 0D 0A"},
        {"service leave", makeRequest(CMD_SERVICE, 1, 0, 0, 0), "0B 05 01 00 00 00 00 5C 0D 0A"},
        {"norm table write", makeBlockRequest(CMD_WRITE_BLOCK, 0, 1, 561), "0B 02 00 00 01 31 02 79 0D 0A"},
        {"clock write", makeBlockRequest(CMD_WRITE_BLOCK, 0, 4, 40), "0B 02 00 00 04 28 00 D9 0D 0A"},
    };
    // Frames are compared as hex text, so a failure shows the differing bytes.
    for (const auto& c : cases)
        EXPECT_EQ(hexBytes(c.frame), hexBytes(hex(c.expected))) << c.name;
}

using Step = std::function<void(DeviceLink&)>;

// Each exchange puts exactly its worked frame on the wire, and nothing else.
TEST_F(LinkTest, ExchangesSendTheWorkedFrames)
{
    struct Case {
        const char* name;
        Step run;
        const char* expected;
    } cases[] = {
        {"KeepAlive", [](DeviceLink& l) { keepAlive(l, true); }, "0B AA 00 00 00 00 00 16 0D 0A"},
        {"StatusPoll A2", [](DeviceLink& l) { statusPoll(l, 0xA2, 64); },
         "0B 03 00 00 00 00 A2 D2 0D 0A"},
        {"StatusPoll 00", [](DeviceLink& l) { statusPoll(l, 0x00, 64); },
         "0B 03 00 00 00 00 00 4C 0D 0A"},
        {"ReadyCheck", [](DeviceLink& l) { EXPECT_TRUE(readyCheck(l)); },
         "0B 01 00 00 01 00 00 A4 0D 0A"},
        {"DeviceInfoQuery", [](DeviceLink& l) { EXPECT_TRUE(deviceInfoQuery(l).crcOk()); },
         "0B 01 00 00 02 00 00 6E 0D 0A"},
        {"recorder block 0", [](DeviceLink& l) { EXPECT_TRUE(blockRead(l, 0, 529).crcOk()); },
         "0B 01 00 00 00 11 02 1A 0D 0A"},
        {"recorder block 799", [](DeviceLink& l) { EXPECT_TRUE(blockRead(l, 799, 529).crcOk()); },
         "0B 01 1F 03 00 11 02 9F 0D 0A"},
        {"recorder block 746", [](DeviceLink& l) { EXPECT_TRUE(blockRead(l, 746, 529).crcOk()); },
         "0B 01 EA 02 00 11 02 3E 0D 0A"},
        {"ServiceLeave", [](DeviceLink& l) { serviceCommand(l, 1, 0, 0, 0, false); },
         "0B 05 01 00 00 00 00 5C 0D 0A"},
    };
    // The record is cleared for each case, so received() holds only that exchange's frame. A
    // single connection across all cases shows that no exchange reconnects.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim->clearRecord();
        c.run(link);
        EXPECT_EQ(sim->connectionCount(), 1);
        EXPECT_EQ(hexBytes(sim->received()), hexBytes(hex(c.expected)));
        const auto reqs = sim->requests();
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_TRUE(reqs[0].crcOk);
    }
}

// The replies land where the exchanges say: the device information's name and
// version, the status record whole with its CRC, a block's 528 bytes.
TEST_F(LinkTest, RepliesAreReadWithTheirExactSizes)
{
    // Fifteen bytes: an eight-byte name, whose trailing spaces are kept by the explicit length,
    // then four version bytes and three filler bytes.
    QByteArray info("ZUDU-4  ", 8);
    info += char(2);
    info += char(-1);
    info += char(0);
    info += char(8);
    info += QByteArray(3, '\x77');
    sim->setDeviceInfo(info);
    const DeviceInfo di = deviceInfoQuery(link);
    EXPECT_TRUE(di.crcOk());
    EXPECT_EQ(di.raw, info);
    EXPECT_EQ(di.firmwareName(), QStringLiteral("ZUDU-4  "));
    // Version bytes are read as signed, so 0xFF comes back as -1.
    EXPECT_EQ(di.versionParts(), (std::array<int, 4>{2, -1, 0, 8}));

    // The whole status record, CRC byte included, must match what the simulator sent.
    const QByteArray record = statusPoll(link, 0xA2, 64);
    EXPECT_EQ(record, sim->lastStatusSent());
    EXPECT_TRUE(recordCrcOk(record));

    // A read of 528 bytes returns exactly the simulator's block, with nothing of the frame around
    // it.
    const BlockReply b = blockRead(link, 6, 528);
    EXPECT_TRUE(b.crcOk());
    EXPECT_EQ(b.data, sim->block(6));
    EXPECT_EQ(b.data.mid(32, 8), QByteArray("00012345"));
}

} // namespace
} // namespace luva::test
