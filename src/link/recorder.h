#pragma once
// The parameter recorder: the whole block memory of the limiter. The download reads it
// block by block into an image that becomes one data file in "Data files"; the 2018
// builds write such a file back into the device. No widgets here: the main window binds
// the progress bar, the panel lock and the stop button through the hooks.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>

#include "link/devicelink.h"
#include "link/frame.h"
#include "profile/profile.h"

namespace luva {

inline constexpr int kRecorderByteCount = 529; // ByteCount of the block reads and raw writes
// The recorder's serial number in the image: block 6 (the IdentBlock), its bytes 32..39.
inline constexpr int kImageSerialOffset = 6 * kBlockSize + 32;
inline constexpr int kSerialSize = 8;
inline constexpr int kReadyWaitMs = 50; // after the ready check
inline constexpr int kUploadAckWaitMs = 3; // between a raw block packet and its ack
inline constexpr int kTriesPerBlock = 5; // tries of one block before the transfer ends

// Bytes of the image (and of the data file) in this build.
int recorderImageSize(const Profile& profile);

struct RecorderHooks {
    std::function<void()> started; // begun (past the ready check)
    std::function<void(int done, int total)> progress; // blocks kept or accepted
    std::function<bool()> stopRequested; // asked before every try
};

enum class TransferEnd {
    Done,
    NotReady, // the ready check was not answered AA BB
    Stopped, // by the technician
    TriesExhausted, // one block failed kTriesPerBlock times
    LinkDown, // closed, not connected, or a failed write
};

struct TransferResult {
    TransferEnd end = TransferEnd::Done;
    int blocksDone = 0;
    int total = 0;
    int failedBlock = -1; // the block being tried when the transfer ended
    QString linkError; // the last link error, if any
    bool ok() const { return end == TransferEnd::Done; }
};

class RecorderTransfer {
public:
    RecorderTransfer(DeviceLink& link, const Profile& profile);

    void setTriesPerBlock(int tries) { tries_ = tries < 1 ? 1 : tries; }
    int triesPerBlock() const { return tries_; }

    // The ready check, started(), 50 ms, then every block of the build into image. A link
    // error of the ready check is thrown (nothing has started then); errors of the
    // blocks are retried within the bound or end the transfer.
    TransferResult download(const RecorderHooks& hooks);
    // Writes every block of image, which must hold all of them.
    TransferResult upload(const RecorderHooks& hooks);

    int blockCount() const { return blocks_; }

    // The memory image: block n at n * 528; kept from one transfer to the next.
    QByteArray image;
    QByteArray serialBytes() const { return image.mid(kImageSerialOffset, kSerialSize); }
    // The serial number as the device holds it, code page 1251.
    QString serialNumber() const;

private:
    DeviceLink& link_;
    const Profile& profile_;
    int blocks_;
    int tries_ = kTriesPerBlock;
    std::array<char, kBlockSize> rxBlock_{}; // one block as received, kept once its CRC matched
};

// The serial number as a part of a file name: without leading and trailing blanks and
// control characters, and with nothing inside that could leave the folder or name
// another file (separators, "..", reserved and control characters become '_').
QString safeSerial(const QByteArray& serialBytes);

// The data file's name (no folder) for this build at the given local time.
QString recorderFileName(const Profile& profile, const QByteArray& serialBytes,
                         const QDateTime& local);

// Writes the image to path in one write through a temporary file that replaces the
// target only when complete. Empty on success, else the reason.
QString writeImageAtomically(const QString& path, const QByteArray& image);

struct ImageFile {
    QByteArray image; // the first `size` bytes of the file
    qint64 fileSize = -1;
    QString error; // could not be opened or read
};
// Reads a data file for the upload: its first `size` bytes.
ImageFile readImageFile(const QString& path, int size);

} // namespace luva
