// The block store against the simulated limiter: reads and writes with the frames the
// limiter receives, the order of word, confirmation and poll pause, and the refusal
// of every write that no good read of that block stands behind.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

#include "blocks/blockstore.h"
#include "link/crc8.h"
#include "fixtures.h"
#include "link/frame.h"
#include "blocks/layouts.h"
#include "qtprint.h"

namespace luva::test {
namespace {

// Drives BlockStore against the simulated limiter, checking the requests the limiter receives and
// the bytes it stores. StoreTest connects the link with a read timeout of 200 and builds a Zudu4
// store. The store's hooks record each confirmation, announced word, poll pause and resume as
// strings in events, and each changed signal in changedIds, so tests can compare the order of
// calls. Parameterized suites cover each block's exact read and write frames, each kind of bad
// read, each way a write acknowledgement can fail, the pause and word order around reads, and a
// field-by-field round trip for every build. Writes generally follow a good read, because the
// store refuses them otherwise.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

class StoreTest : public SimulatorTest {
protected:
    // The base fixture must be set up first; the timeout is set before the link connects, and the
    // store is made last, for Zudu4, unless a test calls makeStore again.
    void SetUp() override
    {
        SimulatorTest::SetUp();
        link.setReadTimeout(200);
        connectLink();
        makeStore(Build::Zudu4);
    }

    // confirmWrite returns answerYes, so a test can switch the answer to No. pausePoll returns a
    // PollPause whose callback logs "resume", so the place of "resume" in events shows when the
    // store releases the pause. Calling makeStore again drops the previous store together with its
    // connection.
    void makeStore(Build build)
    {
        BlockStoreHooks hooks;
        hooks.confirmWrite = [this] {
            events << QStringLiteral("confirm");
            return answerYes;
        };
        hooks.announce = [this](const QString& w) { events << QStringLiteral("word ") + w; };
        hooks.pausePoll = [this] {
            events << QStringLiteral("pause");
            return PollPause([this] { events << QStringLiteral("resume"); });
        };
        hooks.technicianName = [] { return QStringLiteral("Лапкин"); };
        store = std::make_unique<BlockStore>(link, profileFor(build), hooks);
        QObject::connect(store.get(), &BlockStore::changed,
                         [this](BlockId id) { changedIds.push_back(id); });
    }

    // The requests the limiter received, as hex.
    QStringList requestsSeen() const
    {
        QStringList seen;
        for (const auto& r : sim->requests())
            seen << QString::fromLatin1(r.bytes.toHex(' ').toUpper());
        return seen;
    }

    std::unique_ptr<BlockStore> store;
    QStringList events;
    std::vector<BlockId> changedIds;
    // Read by the confirmWrite hook on every call, so a change takes effect for the next write.
    bool answerYes = true;
};

// readRequest and writeRequest are the exact frames expected on the wire, as spaced hex.
struct FrameCase {
    const char* name;
    BlockId id;
    const char* readRequest;
    const char* writeRequest;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class StoreFrames : public StoreTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(StoreFrames, ReadThenWriteBackPutsTheBlocksFramesOnTheWire)
{
    const FrameCase& c = GetParam();
    const int n = blockNumber(c.id);
    // Clearing the record leaves only this test's read and write in requestsSeen.
    sim->clearRecord();

    const ReadOutcome read = store->read(c.id);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(store->state(c.id), BlockState::Read);
    EXPECT_EQ(store->bytes(c.id), sim->block(n));
    // The device's block is copied before the write, so it can be compared with what the write
    // sends.
    const QByteArray original = sim->block(n);

    const WriteOutcome written = store->write(c.id);
    ASSERT_TRUE(written.ok()) << written.message.toStdString();
    EXPECT_EQ(store->state(c.id), BlockState::Written);

    // Exactly two requests are expected, the read frame and then the write frame.
    EXPECT_EQ(requestsSeen(), (QStringList{c.readRequest, c.writeRequest}));
    // The write packet is 563 bytes: 528 block bytes, then 32 bytes from offset 528 holding a
    // fixed six-byte prefix and 26 zeros, and a closing 0d0a; the byte at 560 is not checked.
    const QByteArray packet = sim->requests().back().packet;
    ASSERT_EQ(packet.size(), 563);
    EXPECT_EQ(packet.mid(528, 32), hex("cbe0efeae8ed") + QByteArray(26, '\0'));
    EXPECT_EQ(packet.right(2), hex("0d0a"));
    QByteArray expected = original;
    // The only change a plain write makes is in bytes 72 to 74 of the norm table, which it sets to
    // 02 00 00; every other block is sent exactly as it was read.
    if (c.id == BlockId::NormTable)
        expected.replace(72, 3, hex("020000"));
    EXPECT_EQ(packet.left(528), expected);
    EXPECT_EQ(sim->block(n), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, StoreFrames,
    ::testing::Values(
        FrameCase{"NormTable", BlockId::NormTable, "0B 01 00 00 00 00 00 E2 0D 0A",
                  "0B 02 00 00 01 31 02 79 0D 0A"},
        FrameCase{"Mode1", BlockId::Mode1, "0B 01 01 00 00 00 00 31 0D 0A",
                  "0B 02 01 00 02 31 02 60 0D 0A"},
        FrameCase{"Mode2", BlockId::Mode2, "0B 01 02 00 00 00 00 75 0D 0A",
                  "0B 02 02 00 02 31 02 24 0D 0A"},
        FrameCase{"OptionsBlock", BlockId::Options, "0B 01 05 00 00 10 02 22 0D 0A",
                  "0B 02 05 00 02 31 02 7F 0D 0A"},
        FrameCase{"IdentBlock", BlockId::Ident, "0B 01 06 00 00 10 02 66 0D 0A",
                  "0B 02 06 00 03 31 02 7D 0D 0A"}),
    [](const auto& info) { return std::string(info.param.name); });

// Even after an edit puts 09 09 09 into the write mark, the packet carries 02 00 00 at bytes 72 to
// 74, so the store sets the mark itself at write time.
TEST_F(StoreTest, NormTableWriteSetsItsMarkBytesWhateverTheCacheHeld)
{
    ASSERT_TRUE(store->read(BlockId::NormTable).ok());
    ASSERT_TRUE(store
                    ->edit(BlockId::NormTable,
                           [](BlockView& v, BlockEdit& e) {
                               e.check(v.setRaw(norm::kWriteMark, hex("090909")));
                           })
                    .ok());
    ASSERT_TRUE(store->write(BlockId::NormTable).ok());
    EXPECT_EQ(sim->requests().back().packet.mid(72, 3), hex("020000"));
}

// For Mode3, preStop lives at byte 30; setting it to 77 must change that byte alone, and the block
// sits in the Changed state between the edit and the write.
TEST_F(StoreTest, EditedFieldReachesTheDeviceAndNothingElseChanges)
{
    ASSERT_TRUE(store->read(BlockId::Mode3).ok());
    QByteArray expected = sim->block(3);
    expected[30] = char(77);
    const SetResult r = store->edit(BlockId::Mode3, [&](BlockView& v, BlockEdit& e) {
        e.check(v.setInteger(store->layout(BlockId::Mode3).field("preStop"), 77));
    });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(store->state(BlockId::Mode3), BlockState::Changed);
    ASSERT_TRUE(store->write(BlockId::Mode3).ok());
    EXPECT_EQ(sim->block(3), expected);
}

// An edit is all or nothing: the second set fails on a negative capacity, so the accepted preStop
// value is discarded too, and no changed signal is emitted.
TEST_F(StoreTest, RefusedEditLeavesEntryAndStateAlone)
{
    ASSERT_TRUE(store->read(BlockId::Mode1).ok());
    changedIds.clear();
    const SetResult r = store->edit(BlockId::Mode1, [&](BlockView& v, BlockEdit& e) {
        const BlockLayout& l = store->layout(BlockId::Mode1);
        e.check(v.setInteger(l.field("preStop"), 50));
        e.check(v.setReal(l.field("craneCapacity"), -1.0));
    });
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(store->bytes(BlockId::Mode1), sim->block(1));
    EXPECT_EQ(store->state(BlockId::Mode1), BlockState::Read);
    EXPECT_TRUE(changedIds.empty());
}

// A write after each kind of bad read: refused, nothing sent.
struct BadReadCase {
    const char* name;
    sim::FaultKind fault;
    ReadStatus status;
    BlockState state;
    bool bytesKept; // the 528 bytes received stay in the entry
};

void PrintTo(const BadReadCase& c, std::ostream* os) { *os << c.name; }

class StoreBadReads : public StoreTest, public ::testing::WithParamInterface<BadReadCase> {};

TEST_P(StoreBadReads, WriteIsRefusedUntilAGoodRead)
{
    const BadReadCase& c = GetParam();
    // The good read comes first, to show that a later bad read takes away the right to write it
    // had given.
    ASSERT_TRUE(store->read(BlockId::Mode2).ok()); // a good read first, then a bad one
    sim->addFault({CMD_READ_BLOCK, 2, 0}, {c.fault});

    const ReadOutcome read = store->read(BlockId::Mode2);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(store->state(BlockId::Mode2), c.state);
    EXPECT_EQ(store->bytes(BlockId::Mode2), c.bytesKept ? sim->block(2) : QByteArray(528, '\0'));
    EXPECT_FALSE(store->canWrite(BlockId::Mode2));

    sim->clearRecord();
    events.clear();
    const WriteOutcome w = store->write(BlockId::Mode2);
    EXPECT_EQ(w.status, WriteStatus::NotReadWell);
    EXPECT_FALSE(w.message.isEmpty());
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK), 0);
    // The refusal happens before any confirmation, word or pause hook runs.
    EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString(); // no word, no box

    // A CloseBefore fault closes the link, so the test reconnects before showing that a good read
    // makes the block writable again.
    if (!link.isOpen())
        connectLink();
    ASSERT_TRUE(store->read(BlockId::Mode2).ok());
    EXPECT_TRUE(store->write(BlockId::Mode2).ok());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StoreBadReads,
    ::testing::Values(BadReadCase{"CrcMismatch", sim::FaultKind::WrongCrc, ReadStatus::CrcMismatch,
                                  BlockState::CrcMismatch, true},
                      BadReadCase{"NoReply", sim::FaultKind::NoReply, ReadStatus::Failed,
                                  BlockState::ReadFailed, false},
                      BadReadCase{"ShortReply", sim::FaultKind::Short, ReadStatus::Failed,
                                  BlockState::ReadFailed, false},
                      BadReadCase{"LinkClosed", sim::FaultKind::CloseBefore, ReadStatus::Failed,
                                  BlockState::ReadFailed, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A fresh store holds every block as Empty and refuses writes without sending anything; LastOps is
// refused as ReadOnly even though it was never read.
TEST_F(StoreTest, NothingReadNothingWritten)
{
    for (BlockId id : {BlockId::NormTable, BlockId::Mode1, BlockId::Options, BlockId::Ident}) {
        EXPECT_EQ(store->state(id), BlockState::Empty);
        EXPECT_EQ(store->write(id).status, WriteStatus::NotReadWell);
    }
    EXPECT_EQ(store->write(BlockId::LastOps).status, WriteStatus::ReadOnly);
    EXPECT_EQ(sim->requestCount(), 0);
}

// Filling all 528 bytes is enough to allow a write without a read; the device's block 6 then
// equals the buffer byte for byte.
TEST_F(StoreTest, CompletelyFilledBlockIsWrittenWithoutARead)
{
    QByteArray ident(528, '\0');
    ident.replace(48, 2, hex("e407"));
    store->fill(BlockId::Ident, ident);
    EXPECT_TRUE(store->canWrite(BlockId::Ident));
    ASSERT_TRUE(store->write(BlockId::Ident).ok());
    EXPECT_EQ(sim->block(6), ident);
}

// The journal block is read with its own frame and stays unwritable after a good read.
TEST_F(StoreTest, JournalIsReadAndNeverWritten)
{
    const ReadOutcome r = store->read(BlockId::LastOps);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(requestsSeen(), QStringList{"0B 01 07 00 00 10 02 B5 0D 0A"});
    EXPECT_EQ(store->bytes(BlockId::LastOps), sim->block(7));
    EXPECT_FALSE(store->canWrite(BlockId::LastOps));
    EXPECT_EQ(store->write(BlockId::LastOps).status, WriteStatus::ReadOnly);
}

// For Options, linAddress is byte 117. A refused write keeps the state Changed, leaves the device
// unchanged and puts the device's reply in the message, so repeating the write succeeds.
TEST_F(StoreTest, DeviceRefusalIsReportedAndTheWriteCanBeRepeated)
{
    ASSERT_TRUE(store->read(BlockId::Options).ok());
    const QByteArray before = sim->block(5);
    ASSERT_TRUE(store->edit(BlockId::Options, [&](BlockView& v, BlockEdit& e) {
                         e.check(v.setInteger(store->layout(BlockId::Options).field("linAddress"), 9));
                     }).ok());
    sim->addFault({CMD_WRITE_BLOCK, 5, -1}, {sim::FaultKind::RefuseAck});

    const WriteOutcome refused = store->write(BlockId::Options);
    EXPECT_EQ(refused.status, WriteStatus::Refused);
    EXPECT_TRUE(refused.message.contains(QLatin1String("00 00 00"))) << refused.message.toStdString();
    EXPECT_EQ(store->state(BlockId::Options), BlockState::Changed);
    EXPECT_TRUE(store->canWrite(BlockId::Options));
    EXPECT_EQ(sim->block(5), before);

    ASSERT_TRUE(store->write(BlockId::Options).ok());
    EXPECT_EQ(std::uint8_t(sim->block(5)[117]), 9);
}

// A write with no acknowledgement fails, is not marked Written and can still be repeated.
TEST_F(StoreTest, WriteWithoutAcknowledgementFailsAndSaysSo)
{
    ASSERT_TRUE(store->read(BlockId::Ident).ok());
    sim->addFault({CMD_WRITE_BLOCK, 6, -1}, {sim::FaultKind::NoReply});
    const WriteOutcome w = store->write(BlockId::Ident);
    EXPECT_EQ(w.status, WriteStatus::Failed);
    EXPECT_FALSE(w.message.isEmpty());
    EXPECT_NE(store->state(BlockId::Ident), BlockState::Written);
    EXPECT_TRUE(store->canWrite(BlockId::Ident));
}

// How a write that did not end in AA BB is reported: an acknowledgement lost after the
// whole packet went out leaves the outcome unknown and sends the technician to read the
// block back; a complete refusal, or a link gone before the packet, did not write.
struct AckCase {
    const char* name;
    std::optional<sim::Fault> ackFault; // nullopt: the link is down before the write
    WriteStatus status;
    bool outcomeUnknown;
    const char* says; // a part of the message
    std::optional<LinkError::Kind> linkKind; // its words end the message
};

void PrintTo(const AckCase& c, std::ostream* os) { *os << c.name; }

// The first three cases lose the acknowledgement after the packet went out and expect an unknown
// outcome with a link error; the two refusals carry the device's reply bytes and no link error;
// the last disconnects before the write.
const AckCase kAckCases[] = {
    {"silence after the packet", sim::Fault{sim::FaultKind::NoReply}, WriteStatus::Failed, true,
     "Неизвестно, записаны ли они: прибор мог их сохранить. Прочитайте блок 6 из прибора",
     LinkError::Kind::Timeout},
    {"drop after the packet", sim::Fault{sim::FaultKind::CloseBefore}, WriteStatus::Failed, true,
     "Неизвестно, записаны ли они", LinkError::Kind::Closed},
    {"acknowledgement cut short", sim::Fault{sim::FaultKind::Short, 1}, WriteStatus::Failed, true,
     "подтверждение записи не получено", LinkError::Kind::BrokenReply},
    {"refused", sim::Fault{sim::FaultKind::RefuseAck}, WriteStatus::Refused, false,
     "Прибор не принял запись (ответ 00 00 00)", std::nullopt},
    {"acknowledgement reversed", sim::Fault{sim::FaultKind::WrongCrc}, WriteStatus::Refused, false,
     "Прибор не принял запись (ответ BB AA 00)", std::nullopt},
    {"link down before the write", std::nullopt, WriteStatus::Failed, false,
     "Данные не записаны в прибор: ", LinkError::Kind::NotConnected},
};

class StoreLostAck : public StoreTest, public ::testing::WithParamInterface<AckCase> {};

TEST_P(StoreLostAck, TheMessageSaysWhatIsKnownOfTheWrite)
{
    const AckCase& c = GetParam();
    ASSERT_TRUE(store->read(BlockId::Ident).ok());
    // Either the write's reply is faulted, or, when no fault is given, the link is closed before
    // the write starts.
    if (c.ackFault)
        sim->addFault({CMD_WRITE_BLOCK, 6, -1}, *c.ackFault);
    else
        link.disconnect();

    const WriteOutcome w = store->write(BlockId::Ident);
    EXPECT_EQ(w.status, c.status);
    EXPECT_EQ(w.outcomeUnknown, c.outcomeUnknown);
    EXPECT_TRUE(w.message.contains(QString::fromUtf8(c.says))) << w.message.toStdString();
    if (c.linkKind)
        EXPECT_TRUE(w.message.contains(linkErrorText(*c.linkKind))) << w.message.toStdString();
    // The phrase saying the data was not written appears only when the outcome is known and there
    // is a link error, which in this table is only the case where the link is down before the
    // write.
    EXPECT_EQ(w.message.contains(QStringLiteral("Данные не записаны в прибор")), !c.outcomeUnknown
                                                                                   && c.linkKind.has_value());
    // nothing marks the block written: the write can be repeated
    EXPECT_NE(store->state(BlockId::Ident), BlockState::Written);
    EXPECT_TRUE(store->canWrite(BlockId::Ident));
    // The link is reconnected if a fault closed it, so the final write can show that repeating
    // succeeds.
    if (!link.isOpen())
        connectLink();
    EXPECT_TRUE(store->write(BlockId::Ident).ok());
}

INSTANTIATE_TEST_SUITE_P(Acknowledgements, StoreLostAck, ::testing::ValuesIn(kAckCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });

// By default the order is confirm, word, pause, resume. With wordBeforeConfirm the word comes
// first, and a No answer stops before the pause and sends nothing. With confirmation and pausing
// off and no word, no hook runs at all.
TEST_F(StoreTest, WriteSequenceWordConfirmPauseAndAnswerNo)
{
    ASSERT_TRUE(store->read(BlockId::Mode1).ok());
    events.clear();
    ASSERT_TRUE(store->write(BlockId::Mode1, {.word = QStringLiteral("ZuDuWriteRegim")}).ok());
    EXPECT_EQ(events, (QStringList{"confirm", "word ZuDuWriteRegim", "pause", "resume"}));

    events.clear();
    answerYes = false;
    sim->clearRecord();
    const WriteOutcome no = store->write(BlockId::Mode1, {.word = QStringLiteral("ZuDuWriteRegim"),
                                                           .wordBeforeConfirm = true});
    EXPECT_EQ(no.status, WriteStatus::Cancelled);
    EXPECT_EQ(events, (QStringList{"word ZuDuWriteRegim", "confirm"}));
    EXPECT_EQ(sim->requestCount(), 0);

    events.clear();
    ASSERT_EQ(store->write(BlockId::Mode1, {.confirm = false, .pausePoll = false}).status,
              WriteStatus::Written);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(StoreTest, ReadStartedInsideAWritesWaitsLeavesTheEntryAlone)
{
    ASSERT_TRUE(store->read(BlockId::Mode1).ok());
    ASSERT_TRUE(store->read(BlockId::Mode2).ok());
    std::optional<ReadOutcome> nested;
    // The zero-delay timer fires when the event loop runs while the write is waiting, so the read
    // starts in the middle of the write; it must fail without sending and leave Mode2's entry as
    // it was.
    QTimer::singleShot(0, [&] { nested = store->read(BlockId::Mode2); });
    sim->clearRecord();

    ASSERT_TRUE(store->write(BlockId::Mode1).ok());

    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(nested->status, ReadStatus::Failed);
    EXPECT_EQ(store->state(BlockId::Mode2), BlockState::Read);
    EXPECT_EQ(store->bytes(BlockId::Mode2), sim->block(2));
    EXPECT_EQ(sim->requestCount(), 1); // the write alone
}

// events is the exact sequence of hook calls expected from a read of block 6 that has a word to
// announce after it.
struct PauseCase {
    const char* name;
    std::optional<sim::FaultKind> fault;
    bool resumeAfterFailure;
    QStringList events;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class StorePause : public StoreTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(StorePause, PollResumesUnlessTheReadSaysOtherwise)
{
    const PauseCase& c = GetParam();
    // The fault applies to the read of block 6 when a fault is given; otherwise the read is good.
    if (c.fault)
        sim->addFault({CMD_READ_BLOCK, 6, 0}, {*c.fault});
    changedIds.clear();
    (void)store->read(BlockId::Ident, {.wordAfter = QStringLiteral("ZuDuIndent"),
                                       .resumeAfterFailure = c.resumeAfterFailure});
    // On a good read, and on a failure that resumes, the resume comes before the word.
    // resumeAfterFailure set to false keeps the poll paused but still announces the word. A CRC
    // mismatch keeps the poll paused and announces no word.
    EXPECT_EQ(events, c.events);
    // Whatever the outcome, the read emits changed exactly once, for Ident.
    EXPECT_EQ(changedIds, std::vector<BlockId>{BlockId::Ident});
}

INSTANTIATE_TEST_SUITE_P(
    Reads, StorePause,
    ::testing::Values(
        PauseCase{"Good", std::nullopt, true, {"pause", "resume", "word ZuDuIndent"}},
        PauseCase{"CrcMismatchKeepsThePollStoppedAndSaysNoWord", sim::FaultKind::WrongCrc, true,
                  {"pause"}},
        PauseCase{"FailureResumes", sim::FaultKind::NoReply, true,
                  {"pause", "resume", "word ZuDuIndent"}},
        PauseCase{"FailureKeepsStopped", sim::FaultKind::NoReply, false,
                  {"pause", "word ZuDuIndent"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Norda holds Mode1 but not Mode2, and Zudu2w holds Mode2 but not Mode3; reading a block a store
// does not hold throws out_of_range, and making a store sends no request.
TEST_F(StoreTest, ModeBlocksFollowTheBuild)
{
    makeStore(Build::Norda);
    EXPECT_TRUE(store->holds(BlockId::Mode1));
    EXPECT_FALSE(store->holds(BlockId::Mode2));
    EXPECT_THROW((void)store->read(BlockId::Mode2), std::out_of_range);
    makeStore(Build::Zudu2w);
    EXPECT_TRUE(store->holds(BlockId::Mode2));
    EXPECT_FALSE(store->holds(BlockId::Mode3));
    EXPECT_EQ(sim->requestCount(), 0);
}

// Every build: each block it holds read, every field set back to its own value in the
// store, and written: the limiter's memory is unchanged byte for byte.
class StoreRoundTrip : public StoreTest, public ::testing::WithParamInterface<Build> {};

TEST_P(StoreRoundTrip, EveryBlockWrittenBackUnchanged)
{
    // Pipelayer builds need a simulator restarted with pipelayer mode content and a 32-byte
    // status, and then a new connection, before the store is made.
    if (profileFor(GetParam()).layouts.mode == ModeLayout::Pipelayer) {
        sim::DeviceSimulator::Options options;
        options.modes = sim::ModeContent::Pipelayer;
        options.statusSize = 32;
        restartSimulator(options);
        connectLink();
    }
    makeStore(GetParam());
    for (BlockId id : kAllBlockIds) {
        // Blocks the build does not hold, and the read-only journal, are skipped.
        if (!store->holds(id) || id == BlockId::LastOps)
            continue;
        // The expected bytes are taken before the read; for the norm table they include the mark
        // that every write sets.
        QByteArray expected = sim->block(blockNumber(id));
        if (id == BlockId::NormTable)
            expected.replace(72, 3, hex("020000"));
        ASSERT_TRUE(store->read(id).ok());
        // Every written field is set to the value read back from it, so a field whose value does
        // not survive setValue after value changes a byte and fails the comparison.
        const SetResult r = store->edit(id, [&](BlockView& v, BlockEdit& e) {
            for (const Field& f : store->layout(id).fields())
                if (f.written)
                    e.check(v.setValue(f, v.value(f)));
        });
        ASSERT_TRUE(r.ok()) << r.message().toStdString();
        ASSERT_TRUE(store->write(id).ok());
        EXPECT_EQ(sim->block(blockNumber(id)), expected) << "block " << blockNumber(id);
    }
}

// Names each instance by profile id, with '-' replaced by '_' as in caseName.
INSTANTIATE_TEST_SUITE_P(AllBuilds, StoreRoundTrip, ::testing::ValuesIn(kAllBuilds),
                         [](const auto& info) {
                             std::string id = profileFor(info.param).id.toStdString();
                             for (char& ch : id)
                                 if (ch == '-')
                                     ch = '_';
                             return id;
                         });

} // namespace
} // namespace luva::test
