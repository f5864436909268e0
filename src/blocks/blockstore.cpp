/*
 * Keeps a working copy of each of the device's 528-byte blocks, reads and writes them over the
 * device link, and emits changed for a block after each edit, fill, read or write that reaches the
 * link. Each entry has its bytes, a state and a goodBase flag that gates writing. Only a read with
 * a matching CRC, or a fill, sets goodBase, and every read clears it first. Reads and writes stop
 * at once while the link is busy. Otherwise they announce words through the hooks and hold a
 * PollPause while they exchange with the device; on a CRC mismatch, and on a failure unless
 * resumeAfterFailure, they call keepStopped on it.
 */
#include "blocks/blockstore.h"

#include <stdexcept>

#include "platform/cp1251.h"
#include "link/devicelink.h"
#include "link/exchanges.h"
#include "link/frame.h"
#include "blocks/layouts.h"

namespace luva {

BlockId modeBlockId(int mode)
{
    // Modes 1..4 map straight to the BlockId of the same value, so mode 3 gives BlockId(3);
    // anything else throws.
    if (mode < 1 || mode > 4)
        throw std::out_of_range("no such mode block");
    return BlockId(mode);
}

BlockKind kindOf(BlockId id)
{
    switch (id) {
    case BlockId::NormTable:
        return BlockKind::NormTable;
    case BlockId::Options:
        return BlockKind::Options;
    case BlockId::Ident:
        return BlockKind::Ident;
    case BlockId::LastOps:
        return BlockKind::LastOps;
    // Every id not listed here counts as a mode block.
    default:
        return BlockKind::Mode;
    }
}

PollPause& PollPause::operator=(PollPause&& other) noexcept
{
    // Without this check, a self-move would run the resume callback and then keep a null one.
    if (this != &other) {
        // The pause already held here resumes its poll before it takes the other's callback. The
        // other is left empty, so only one destructor can run that callback.
        if (resume_)
            resume_();
        resume_ = std::exchange(other.resume_, nullptr);
    }
    return *this;
}

PollPause::~PollPause()
{
    // A moved-from or empty pause holds no callback and does nothing here.
    if (resume_)
        resume_();
}

QByteArray technicianNameField(const QString& name)
{
    // The name is encoded in cp1251, cut to kNameSize bytes and padded with zero bytes, so the
    // field always has that length. An empty name gives all zeros.
    QByteArray field = cp1251::encode(name).left(kNameSize);
    field.append(QByteArray(kNameSize - field.size(), '\0'));
    return field;
}

namespace {

// What a write of each block sends: its OpByte and the waits around the packet.
struct WritePlan {
    std::uint8_t op;
    WriteTiming timing;
};

WritePlan writePlan(BlockKind kind)
{
    // LastOps falls to the default, but write refuses that kind before asking for a plan.
    switch (kind) {
    case BlockKind::NormTable:
        return {std::uint8_t(Op::NormTable), {false, 3, 3}};
    case BlockKind::Mode:
        return {std::uint8_t(Op::Mode), {false, 3, 3}};
    case BlockKind::Options:
        return {std::uint8_t(Op::Options), {false, 0, 5}};
    default:
        return {std::uint8_t(Op::Ident), {false, 0, 5}};
    }
}

// The calibration table and the mode blocks are asked for with ByteCount 0, the other
// blocks with 528.
std::uint16_t readByteCount(BlockKind kind)
{
    return kind == BlockKind::NormTable || kind == BlockKind::Mode ? 0 : std::uint16_t(kBlockSize);
}

// The busy text is built once, when the program starts, and shared by every refusal.
const QString kBusyText = linkErrorText(LinkError::Kind::Busy);

} // namespace

QString lostAcknowledgementText(const QString& what, const QString& readBack,
                                const QString& linkText)
{
    // The link's text goes between the two fixed sentences, and the read-back advice comes last.
    return QStringLiteral("%1 переданы в прибор, но подтверждение записи не получено. %2 "
                          "Неизвестно, записаны ли они: прибор мог их сохранить. %3")
        .arg(what, linkText, readBack);
}

BlockStore::BlockStore(DeviceLink& link, const Profile& profile, BlockStoreHooks hooks,
                       QObject* parent)
    : QObject(parent), link_(link), profile_(profile), hooks_(std::move(hooks))
{
    // Every entry starts as 528 zero bytes, with goodBase not yet set by any read.
    for (Entry& e : entries_)
        e.bytes = QByteArray(kBlockSize, '\0');
}

bool BlockStore::holds(BlockId id) const
{
    // Mode blocks numbered beyond the build's modeBlocks are not held. With modeBlocks 2, mode
    // block 3 makes entry throw out_of_range.
    if (kindOf(id) == BlockKind::Mode)
        return blockNumber(id) <= profile_.modeBlocks;
    return true;
}

BlockStore::Entry& BlockStore::entry(BlockId id)
{
    if (!holds(id))
        throw std::out_of_range("the build has no such block");
    return entries_[std::size_t(id)];
}

const BlockStore::Entry& BlockStore::entry(BlockId id) const
{
    // The const lookup reuses the other one, so it makes the same holds check and throws the same
    // way.
    return const_cast<BlockStore*>(this)->entry(id);
}

BlockState BlockStore::state(BlockId id) const { return entry(id).state; }

bool BlockStore::canWrite(BlockId id) const
{
    // This mirrors write's first two refusals but not its busy check.
    return kindOf(id) != BlockKind::LastOps && entry(id).goodBase;
}

const QByteArray& BlockStore::bytes(BlockId id) const { return entry(id).bytes; }

const BlockLayout& BlockStore::layout(BlockId id) const { return layoutFor(kindOf(id), profile_); }

SetResult BlockStore::edit(BlockId id, const std::function<void(BlockView&, BlockEdit&)>& change)
{
    Entry& e = entry(id);
    BlockEdit edit(e.bytes);
    change(edit.view(), edit);
    const SetResult result = edit.applyTo(e.bytes);
    // The bytes and state change only when the edit applies cleanly. goodBase is never touched
    // here, so an edit cannot make an unread block writable.
    if (result.ok()) {
        e.state = BlockState::Changed;
        emit changed(id);
    }
    return result;
}

void BlockStore::fill(BlockId id, const QByteArray& bytes)
{
    if (bytes.size() != kBlockSize)
        throw std::invalid_argument("a block is 528 bytes");
    Entry& e = entry(id);
    e.bytes = bytes;
    e.state = BlockState::Changed;
    // A filled block counts as a good base, so it can be written without reading it from the
    // device first.
    e.goodBase = true;
    emit changed(id);
}

PollPause BlockStore::pause(bool wanted) const
{
    // An empty pause has no callback, so its destructor leaves the poll alone.
    if (!wanted || !hooks_.pausePoll)
        return {};
    return hooks_.pausePoll();
}

void BlockStore::announce(const QString& word) const
{
    if (!word.isEmpty() && hooks_.announce)
        hooks_.announce(word);
}

ReadOutcome BlockStore::read(BlockId id, const ReadOptions& options)
{
    Entry& e = entry(id);
    ReadOutcome outcome;
    // A read that a click or a timer would start inside another exchange's waits goes
    // no further and leaves the entry as it was.
    if (link_.busy()) {
        outcome.error = kBusyText;
        return outcome;
    }
    announce(options.wordBefore);
    {
        PollPause paused = pause(options.pausePoll);
        // Stale bytes are never taken for the new read's.
        e.bytes.fill('\0');
        e.goodBase = false;
        try {
            const BlockReply reply = blockRead(link_, std::uint16_t(blockNumber(id)),
                                               readByteCount(kindOf(id)));
            // The bytes are kept even on a CRC mismatch, but goodBase stays false, so write
            // refuses them.
            e.bytes = reply.data;
            outcome.computedCrc = reply.computed;
            outcome.receivedCrc = reply.crc;
            if (reply.crcOk()) {
                outcome.status = ReadStatus::Read;
                e.state = BlockState::Read;
                e.goodBase = true;
            } else {
                outcome.status = ReadStatus::CrcMismatch;
                e.state = BlockState::CrcMismatch;
                paused.keepStopped();
            }
        } catch (const LinkError& error) {
            outcome.status = ReadStatus::Failed;
            outcome.error = error.text();
            e.bytes.fill('\0');
            e.state = BlockState::ReadFailed;
            if (!options.resumeAfterFailure)
                paused.keepStopped();
        }
    }
    emit changed(id);
    // After a CRC mismatch no closing word is announced.
    if (outcome.status != ReadStatus::CrcMismatch)
        announce(options.wordAfter);
    return outcome;
}

// Reads any block number with ByteCount 528 into the caller's buffer. It touches no entry and
// emits nothing; on a link error the buffer keeps its old contents.
ReadOutcome BlockStore::readUncached(int number, QByteArray& bytes, const ReadOptions& options)
{
    ReadOutcome outcome;
    if (link_.busy()) {
        outcome.error = kBusyText;
        return outcome;
    }
    announce(options.wordBefore);
    {
        PollPause paused = pause(options.pausePoll);
        try {
            const BlockReply reply = blockRead(link_, std::uint16_t(number), std::uint16_t(kBlockSize));
            bytes = reply.data;
            outcome.computedCrc = reply.computed;
            outcome.receivedCrc = reply.crc;
            outcome.status = reply.crcOk() ? ReadStatus::Read : ReadStatus::CrcMismatch;
            if (!reply.crcOk())
                paused.keepStopped();
        } catch (const LinkError& error) {
            outcome.status = ReadStatus::Failed;
            outcome.error = error.text();
            if (!options.resumeAfterFailure)
                paused.keepStopped();
        }
    }
    if (outcome.status != ReadStatus::CrcMismatch)
        announce(options.wordAfter);
    return outcome;
}

WriteOutcome BlockStore::write(BlockId id, const WriteOptions& options)
{
    Entry& e = entry(id);
    const BlockKind kind = kindOf(id);
    // The refusals are checked in a fixed order: read-only, no good base, link busy, then the
    // user's confirmation. A cancel returns before any pause or exchange.
    if (kind == BlockKind::LastOps)
        return {WriteStatus::ReadOnly, QStringLiteral("Журнал последних операций только читается.")};
    if (!e.goodBase)
        return {WriteStatus::NotReadWell,
                QStringLiteral("Данные не записаны: блок %1 не прочитан из прибора без ошибок. "
                               "Прочитайте его ещё раз.")
                    .arg(blockNumber(id))};
    if (link_.busy())
        return {WriteStatus::Failed, kBusyText};
    // wordBeforeConfirm decides whether the word is announced before or after the confirmation
    // question.
    if (options.wordBeforeConfirm)
        announce(options.word);
    if (options.confirm && hooks_.confirmWrite && !hooks_.confirmWrite())
        return {WriteStatus::Cancelled, {}};
    if (!options.wordBeforeConfirm)
        announce(options.word);

    WriteOutcome outcome;
    {
        PollPause paused = pause(options.pausePoll);
        // Without a technicianName hook, the name field is all zero bytes.
        const QByteArray name = technicianNameField(hooks_.technicianName ? hooks_.technicianName()
                                                                          : QString());
        // The table's own bytes are changed for the write before they are sent, so the copy kept
        // here changes too.
        if (kind == BlockKind::NormTable)
            NormTableView(e.bytes, profile_).markForWrite();
        const WritePlan plan = writePlan(kind);
        try {
            blockWriteChecked(link_, std::uint16_t(blockNumber(id)), plan.op, e.bytes, &name,
                              plan.timing);
            outcome.status = WriteStatus::Written;
            e.state = BlockState::Written;
        } catch (const WriteRefused& refused) {
            outcome.status = WriteStatus::Refused;
            outcome.message = QStringLiteral("Прибор не принял запись (ответ %1). Повторите запись.")
                                  .arg(QString::fromLatin1(hexBytes(refused.ack())));
        } catch (const AckLost& lost) {
            outcome.status = WriteStatus::Failed;
            // Only a lost acknowledgement leaves the outcome unknown, because the device may have
            // stored the data.
            outcome.outcomeUnknown = true;
            outcome.message = lostAcknowledgementText(
                QStringLiteral("Данные блока %1").arg(blockNumber(id)),
                QStringLiteral("Прочитайте блок %1 из прибора: чтение покажет, что в нём "
                               "хранится.")
                    .arg(blockNumber(id)),
                lost.text());
        } catch (const LinkError& error) {
            outcome.status = WriteStatus::Failed;
            outcome.message = QStringLiteral("Данные не записаны в прибор: %1").arg(error.text());
        }
    }
    // changed is emitted after every attempted exchange, but the state becomes Written only on
    // success.
    emit changed(id);
    return outcome;
}

} // namespace luva
