// Block writes as the limiter receives them: header and packet sizes, what the CRC
// covers, the refusal, and that no other exchange gets between header and packet.
#include <QTimer>

#include <optional>
#include <stdexcept>

#include "bytes.h"
#include "linktest.h"

namespace luva::test {
namespace {

// A ClockRecord of a fixed moment: second, minute, hour, day, month, year - 2000,
// day of week (1 = Sunday).
QByteArray clockRecord(const QDateTime& t)
{
    QByteArray c(kClockSize, '\0');
    c[0] = char(t.time().second());
    c[1] = char(t.time().minute());
    c[2] = char(t.time().hour());
    c[3] = char(t.date().day());
    c[4] = char(t.date().month());
    c[5] = char(t.date().year() - 2000);
    c[6] = char(t.date().dayOfWeek() % 7 + 1);
    return c;
}

struct WriteCase {
    const char* name;
    std::uint16_t block;
    std::uint8_t op;
    bool withName;
    const char* countBytes; // request bytes 5-6
    int count;
    int packetSize;
    int crcCovers;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class LinkPacketSizes : public LinkTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(LinkPacketSizes, HeaderPacketAndCrcCoverage)
{
    const WriteCase& c = GetParam();
    const QDateTime moment(QDate(2031, 7, 15), QTime(10, 20, 30));
    const QByteArray data = c.op == 4 ? clockRecord(moment) : patternBlock(c.block);
    const QByteArray name = technicianName("Lapkin");
    sim->clearRecord();

    blockWriteChecked(link, c.block, c.op, data, c.withName ? &name : nullptr, WriteTiming{});

    const auto reqs = sim->requests();
    ASSERT_EQ(reqs.size(), 1u);
    const sim::ReceivedRequest& r = reqs[0];
    EXPECT_TRUE(r.crcOk);
    EXPECT_EQ(r.command, CMD_WRITE_BLOCK);
    EXPECT_EQ(r.op, c.op);
    EXPECT_EQ(r.word, c.block);
    EXPECT_EQ(hexBytes(r.bytes.mid(5, 2)), hexBytes(hex(c.countBytes)));
    EXPECT_EQ(int(r.count), c.count);
    ASSERT_EQ(int(r.packet.size()), c.packetSize);
    EXPECT_EQ(r.packet.left(int(data.size())), data);
    if (c.withName) {
        EXPECT_EQ(r.packet.mid(int(data.size()), kNameSize), name);
    }
    EXPECT_EQ(int(std::uint8_t(r.packet[c.crcCovers])), int(referenceCrc8(r.packet.left(c.crcCovers))));
    EXPECT_EQ(r.packet.right(2), QByteArray("\r\n"));
    // Header and packet back to back, nothing else on the wire.
    EXPECT_EQ(sim->received(), r.bytes + r.packet);

    if (c.op == 4) {
        const qint64 drift = moment.secsTo(sim->deviceClock());
        EXPECT_GE(drift, 0);
        EXPECT_LE(drift, 5);
    } else {
        EXPECT_EQ(sim->block(c.block), data);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, LinkPacketSizes,
    ::testing::Values(WriteCase{"RawBlock", 9, 0, false, "11 02", 529, 531, 528},
                      WriteCase{"NormTable", 0, 1, true, "31 02", 561, 563, 560},
                      WriteCase{"ModeBlock", 2, 2, true, "31 02", 561, 563, 560},
                      WriteCase{"OptionsBlock", 5, 2, true, "31 02", 561, 563, 560},
                      WriteCase{"IdentBlock", 6, 3, true, "31 02", 561, 563, 560},
                      WriteCase{"ClockRecord", 0, 4, true, "28 00", 40, 42, 39}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, RefusedWriteThrowsAndStoresNothing)
{
    const QByteArray before = sim->block(3);
    const QByteArray name = technicianName("Lapkin");
    sim->addFault({CMD_WRITE_BLOCK, 3, -1}, {sim::FaultKind::RefuseAck});
    try {
        blockWriteChecked(link, 3, 2, patternBlock(1), &name, WriteTiming{});
        FAIL() << "a refused write passed";
    } catch (const WriteRefused& e) {
        EXPECT_FALSE(ackAccepted(e.ack()));
    }
    EXPECT_EQ(sim->block(3), before);

    // The repeated write goes through at once, on the same connection, and is stored.
    blockWriteChecked(link, 3, 2, patternBlock(1), &name, WriteTiming{});
    EXPECT_EQ(sim->block(3), patternBlock(1));
    EXPECT_EQ(sim->connectionCount(), 1);
}

// A block write whose data or name does not fit its OpByte is refused before anything
// goes on the wire, so no wrong byte count can reach the device.
TEST_F(LinkTest, WriteWithInputsThatDoNotFitItsOpIsRefusedBeforeSending)
{
    const QByteArray block = patternBlock(2);
    const QByteArray clock = hex("1E 14 0A 0F 07 1F 03");
    const QByteArray name = technicianName("Lapkin");
    const QByteArray shortName = QByteArray("Lapkin");
    const QByteArray longName(kNameSize + 1, 'L');
    struct Case {
        const char* name;
        std::uint8_t op;
        QByteArray data;
        const QByteArray* technician;
    } cases[] = {
        {"raw block one byte short", 0, block.left(527), nullptr},
        {"raw block one byte long", 0, block + QByteArray(1, '\0'), nullptr},
        {"raw block with a name", 0, block, &name},
        {"mode block without a name", 2, block, nullptr},
        {"mode block, name of 6 bytes", 2, block, &shortName},
        {"ident block, name of 33 bytes", 3, block, &longName},
        {"norm table of 7 bytes", 1, clock, &name},
        {"clock of 528 bytes", 4, block, &name},
        {"clock of 6 bytes", 4, clock.left(6), &name},
        {"clock without a name", 4, clock, nullptr},
        {"unknown op", 5, block, &name},
    };
    sim->clearRecord();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(blockWrite(link, 2, c.op, c.data, c.technician, WriteTiming{}),
                     std::invalid_argument);
        EXPECT_FALSE(link.busy());
    }
    EXPECT_FALSE(sim->waitForRequests(1, 100));
    EXPECT_TRUE(sim->received().isEmpty());
    // The link is untouched by the refusals.
    blockWriteChecked(link, 2, 2, block, &name, WriteTiming{});
    EXPECT_EQ(sim->block(2), block);
    EXPECT_EQ(sim->connectionCount(), 1);
}

// A timer that fires inside a write's waits and tries an exchange of its own is
// refused, and the wire shows the header immediately followed by its packet.
struct NestedCase {
    const char* name;
    WriteTiming timing;
};

void PrintTo(const NestedCase& c, std::ostream* os) { *os << c.name; }

class LinkNestedExchange : public LinkTest, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(LinkNestedExchange, RefusedAsBusyAndNothingInterleaves)
{
    const QByteArray data = patternBlock(4);
    const QByteArray name = technicianName("Lapkin");
    sim->clearRecord();
    std::optional<LinkError::Kind> nested;
    QTimer::singleShot(0, &link, [&] {
        try {
            statusPoll(link, 0xA2, 64);
            nested.reset();
        } catch (const LinkError& e) {
            nested = e.kind();
        }
    });

    const QByteArray ack = blockWrite(link, 1, 2, data, &name, GetParam().timing);

    EXPECT_TRUE(ackAccepted(ack));
    ASSERT_TRUE(nested.has_value()) << "the timer never ran inside the write";
    EXPECT_EQ(*nested, LinkError::Kind::Busy);
    EXPECT_EQ(hexBytes(sim->received()),
              hexBytes(QByteArray::fromHex("0B020100023102600D0A") + data + name
                       + char(referenceCrc8(data + name)) + QByteArray("\r\n")));
    EXPECT_EQ(sim->requestCount(CMD_READ_STATUS), 0);
    EXPECT_FALSE(link.busy());
    // The refusal left the link usable.
    EXPECT_TRUE(recordCrcOk(statusPoll(link, 0xA2, 64)));
}

INSTANTIATE_TEST_SUITE_P(
    Waits, LinkNestedExchange,
    ::testing::Values(NestedCase{"BetweenHeaderAndPacket", WriteTiming{false, 3, 3}},
                      NestedCase{"BetweenPacketAndAck", WriteTiming{false, 0, 5}},
                      NestedCase{"ClearBeforePacket", WriteTiming{true, 3, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace luva::test
