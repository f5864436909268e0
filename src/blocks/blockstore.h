#pragma once
// The session's cache of the device's settings blocks, and the one way they travel to
// and from the device. read() and write() run the whole sequence: the word to the test
// tool, the confirmation, the poll pause, the technician's name, the exchange, the
// acknowledgement, the entry's state and changed(). A write goes out only while the
// entry holds a good read of that same block, or a block filled completely.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "blocks/blockview.h"
#include "blocks/field.h"
#include "profile/profile.h"

namespace luva {

class DeviceLink;

enum class BlockId : int {
    NormTable = 0,
    Mode1 = 1,
    Mode2 = 2,
    Mode3 = 3,
    Mode4 = 4,
    Options = 5,
    Ident = 6,
    LastOps = 7,
};
inline constexpr std::array<BlockId, 8> kAllBlockIds{
    BlockId::NormTable, BlockId::Mode1, BlockId::Mode2,  BlockId::Mode3,
    BlockId::Mode4,     BlockId::Options, BlockId::Ident, BlockId::LastOps};
// Mode 1..4.
BlockId modeBlockId(int mode);
inline int blockNumber(BlockId id) { return int(id); }
BlockKind kindOf(BlockId id);

enum class BlockState {
    Empty,       // nothing read since start
    Read,        // a read whose CRC matched
    CrcMismatch, // the bytes received, not confirmed by their CRC
    ReadFailed,  // time-out or dropped link; the bytes are zeros
    Changed,     // edited or filled since the last read or write
    Written,     // accepted by the device
};

// Held while an exchange runs that the status poll could disturb; resumes the poll
// when it ends unless told to keep it stopped.
class PollPause {
public:
    PollPause() = default;
    explicit PollPause(std::function<void()> resume) : resume_(std::move(resume)) {}
    PollPause(PollPause&& other) noexcept : resume_(std::exchange(other.resume_, nullptr)) {}
    PollPause& operator=(PollPause&& other) noexcept;
    PollPause(const PollPause&) = delete;
    PollPause& operator=(const PollPause&) = delete;
    ~PollPause();
    void keepStopped() { resume_ = nullptr; }

private:
    std::function<void()> resume_;
};

struct BlockStoreHooks {
    std::function<bool()> confirmWrite;           // asks when the option is on; false: no
    std::function<void(const QString&)> announce; // a word to the test tool
    std::function<PollPause()> pausePoll;
    std::function<QString()> technicianName;
};

struct ReadOptions {
    QString wordBefore;
    QString wordAfter;               // after the read, unless its CRC did not match
    bool pausePoll = true;
    bool resumeAfterFailure = true;  // after a time-out or a dropped link
};

struct WriteOptions {
    QString word;
    bool wordBeforeConfirm = false;
    bool confirm = true;
    bool pausePoll = true;
};

enum class ReadStatus { Read, CrcMismatch, Failed };
struct ReadOutcome {
    ReadStatus status = ReadStatus::Failed;
    std::uint8_t computedCrc = 0;
    std::uint8_t receivedCrc = 0;
    QString error; // the link's message after a failure, in Russian
    bool ok() const { return status == ReadStatus::Read; }
};

enum class WriteStatus {
    Written,
    Cancelled,   // the technician answered no
    NotReadWell, // no good read of this block: nothing sent
    ReadOnly,    // the journal is never written
    Refused,     // the device's acknowledgement is not AA BB
    Failed,      // time-out or dropped link
};
struct WriteOutcome {
    WriteStatus status = WriteStatus::Failed;
    QString message; // for the technician; empty after a write or a cancel
    // Failed after the whole packet went out: the device may have stored the block.
    bool outcomeUnknown = false;
    bool ok() const { return status == WriteStatus::Written; }
};

// The message after a write whose acknowledgement was lost: what is named was sent
// whole, the device may have stored it, and reading it back shows what it holds.
QString lostAcknowledgementText(const QString& what, const QString& readBack,
                                const QString& linkText);

// The 32-byte TechnicianName: code page 1251, cut at 32 bytes, zero-padded.
QByteArray technicianNameField(const QString& name);

class BlockStore : public QObject {
    Q_OBJECT
public:
    BlockStore(DeviceLink& link, const Profile& profile, BlockStoreHooks hooks,
               QObject* parent = nullptr);

    const Profile& profile() const { return profile_; }
    // The build has this block (mode blocks 1..modeBlocks).
    bool holds(BlockId id) const;
    BlockState state(BlockId id) const;
    bool canWrite(BlockId id) const;
    const QByteArray& bytes(BlockId id) const;
    const BlockLayout& layout(BlockId id) const;

    // Changes the cached bytes all or nothing: the sets run on a copy, and the entry
    // changes only when every one was accepted.
    SetResult edit(BlockId id, const std::function<void(BlockView&, BlockEdit&)>& change);
    // Replaces all 528 bytes by a block built completely by the caller; it may be
    // written without a read.
    void fill(BlockId id, const QByteArray& bytes);

    ReadOutcome read(BlockId id, const ReadOptions& options = {});
    // A read of a block the store does not cache (the on/off log's 746..799), by the
    // same path: the words, the poll pause, the exchange asked with ByteCount 528. The
    // bytes received go to `bytes` unless the read failed.
    ReadOutcome readUncached(int blockNumber, QByteArray& bytes, const ReadOptions& options = {});
    WriteOutcome write(BlockId id, const WriteOptions& options = {});

signals:
    void changed(luva::BlockId id);

private:
    struct Entry {
        QByteArray bytes;
        BlockState state = BlockState::Empty;
        bool goodBase = false; // a good read of this block, or a complete fill
    };
    Entry& entry(BlockId id);
    const Entry& entry(BlockId id) const;
    PollPause pause(bool wanted) const;
    void announce(const QString& word) const;

    DeviceLink& link_;
    const Profile& profile_;
    BlockStoreHooks hooks_;
    std::array<Entry, 8> entries_;
};

} // namespace luva
