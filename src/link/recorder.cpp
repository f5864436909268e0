/*
 * Moves the recorder's whole block memory between the device and an in-memory image, and between
 * that image and a data file. download and upload walk the blocks in order, and each block goes
 * through runBlock, which applies the stop check and the retry bound and fills the TransferResult.
 * The hooks let the caller lock panels, show progress and ask for a stop, so no widgets are
 * touched here. The image stays on the RecorderTransfer between transfers, so an upload writes
 * whatever was last placed in it. The free functions build the file name from the sanitised serial
 * and write or read the file.
 */
#include "link/recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "platform/cp1251.h"
#include "link/exchanges.h"
#include "link/frame.h"
#include "platform/wait.h"

namespace luva {

namespace {

// The events between blocks of a download without a wait
constexpr int kEventsEveryMs = 5;

// An unset stopRequested hook means the transfer is never stopped from outside.
bool stopRequested(const RecorderHooks& hooks)
{
    return hooks.stopRequested && hooks.stopRequested();
}

// A time-out or a reply cut short is worth another try; a closed or unwritable link
// is not.
bool worthRetry(const LinkError& e)
{
    return e.kind() == LinkError::Kind::Timeout || e.kind() == LinkError::Kind::BrokenReply;
}

// Runs one block of a transfer: tryOnce() returns true when the block is done. Retries
// within the bound; fills r and returns false when the transfer has to end.
template <class Try>
bool runBlock(int block, int tries, const RecorderHooks& hooks, TransferResult& r, Try tryOnce)
{
    // attempt counts from 1, so tries of 5 allows at most five calls of tryOnce. The stop is
    // checked before every call, the first one included.
    for (int attempt = 1;; ++attempt) {
        if (stopRequested(hooks)) {
            r.end = TransferEnd::Stopped;
            r.failedBlock = block;
            return false;
        }
        try {
            if (tryOnce())
                return true;
        } catch (const LinkError& e) {
            // The text is kept even if a later try succeeds, so a finished transfer can still
            // report the last error it met.
            r.linkError = e.text();
            // A closed or unwritable link ends the transfer at once, without using the remaining
            // tries.
            if (!worthRetry(e)) {
                r.end = TransferEnd::LinkDown;
                r.failedBlock = block;
                return false;
            }
        }
        // A false return (a CRC mismatch or a refused acknowledgement) and a retryable error both
        // use up a try. With tries 1, the first failure ends the transfer.
        if (attempt >= tries) {
            r.end = TransferEnd::TriesExhausted;
            r.failedBlock = block;
            return false;
        }
        // The stop button gets its chance between tries too.
        QCoreApplication::processEvents();
    }
}

// Code points up to space, every Unicode space and anything not printable count as blank.
bool blankOrControl(QChar c) { return c.unicode() <= 0x20 || c.isSpace() || !c.isPrint(); }

// The path separators and the characters that Windows forbids in file names.
bool reserved(QChar c)
{
    switch (c.unicode()) {
    case '/':
    case '\\':
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
        return true;
    default:
        return false;
    }
}

} // namespace

// For example, a build with 100 blocks has a 52 800-byte image.
int recorderImageSize(const Profile& profile) { return profile.recorderBlocks * kBlockSize; }

RecorderTransfer::RecorderTransfer(DeviceLink& link, const Profile& profile)
    : link_(link), profile_(profile), blocks_(profile.recorderBlocks)
{
}

QString RecorderTransfer::serialNumber() const { return cp1251::decode(serialBytes()); }

TransferResult RecorderTransfer::download(const RecorderHooks& hooks)
{
    TransferResult r;
    r.total = blocks_;
    // The ready check runs outside runBlock: a link error here propagates to the caller, and
    // NotReady covers only an answer other than AA BB.
    if (!readyCheck(link_)) {
        r.end = TransferEnd::NotReady;
        return r;
    }
    // Locked before the wait: nothing else may start an exchange inside it.
    if (hooks.started)
        hooks.started();
    delay(kReadyWaitMs);

    // The image is reallocated only when its size differs. A download that stops partway therefore
    // leaves the earlier contents in the blocks it did not reach.
    const int size = recorderImageSize(profile_);
    if (image.size() != size)
        image = QByteArray(size, '\0');
    char* memory = image.data();

    const int wait = profile_.recorderBlockWaitMs;
    std::chrono::steady_clock::time_point replyIn;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (int j = 0; j < blocks_; ++j) {
        const bool kept = runBlock(j, tries_, hooks, r, [&] {
            // Reads into rxBlock_ rather than straight into the image, so a block whose CRC failed
            // never overwrites what the image already holds at that place.
            if (!blockReadInto(link_, std::uint16_t(j), kRecorderByteCount, rxBlock_.data()))
                return false;
            // Taken only after a good read, so the wait between blocks counts from the reply that
            // was kept.
            replyIn = std::chrono::steady_clock::now();
            // Block j lands at offset j * 528; the product is computed in qsizetype.
            std::memcpy(memory + qsizetype(j) * kBlockSize, rxBlock_.data(), kBlockSize);
            return true;
        });
        if (!kept)
            return r;
        r.blocksDone = j + 1;
        if (hooks.progress)
            hooks.progress(r.blocksDone, blocks_);
        if (wait > 0) {
            // from the reply on; the wait begins with the pending events
            delaySince(replyIn, wait);
        } else if (sinceEvents.elapsed() >= kEventsEveryMs) {
            // without a wait, the events (the stop button, the progress bar's paint) are
            // seen every few milliseconds
            QCoreApplication::processEvents();
            // Restarting the timer after handling events means the next round of events comes at
            // least 5 ms later.
            sinceEvents.start();
        }
    }
    return r;
}

TransferResult RecorderTransfer::upload(const RecorderHooks& hooks)
{
    // Checked before started(), so a short image throws without anything being locked. A longer
    // image is accepted, and only its first blocks are written.
    if (image.size() < recorderImageSize(profile_))
        throw std::logic_error("recorder upload of an incomplete image");

    TransferResult r;
    r.total = blocks_;
    if (hooks.started)
        hooks.started();

    WriteTiming timing;
    // Each raw block waits 3 ms after its packet before the acknowledgement is read, with no clear
    // beforehand and no wait after the header.
    timing.afterMs = kUploadAckWaitMs;
    for (int j = 0; j < blocks_; ++j) {
        // The copy is made once per block, outside the retry lambda, so every try sends the same
        // bytes.
        const QByteArray data = image.mid(qsizetype(j) * kBlockSize, kBlockSize);
        const bool accepted = runBlock(j, tries_, hooks, r, [&] {
            // A refused acknowledgement returns false and is retried like a CRC mismatch.
            return ackAccepted(blockWrite(link_, std::uint16_t(j), std::uint8_t(Op::Block), data,
                                          nullptr, timing));
        });
        if (!accepted)
            return r;
        r.blocksDone = j + 1;
        if (hooks.progress)
            hooks.progress(r.blocksDone, blocks_);
        // Unlike download, events are handled after every block, however little time has passed.
        QCoreApplication::processEvents();
    }
    return r;
}

QString safeSerial(const QByteArray& serialBytes)
{
    // Only the first 8 bytes are decoded, so a longer input is cut off.
    QString s = cp1251::decode(serialBytes.left(kSerialSize));
    qsizetype from = 0;
    qsizetype to = s.size();
    // Trims from both ends; a serial made only of blanks gives an empty string.
    while (from < to && blankOrControl(s[from]))
        ++from;
    while (to > from && blankOrControl(s[to - 1]))
        --to;
    s = s.mid(from, to - from);

    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A run of two or more dots becomes one '_', so ".." can never appear: "A..B" and "A...B"
        // both give "A_B". A single dot is kept.
        if (c == QLatin1Char('.') && i + 1 < s.size() && s[i + 1] == QLatin1Char('.')) {
            // A run of dots becomes one '_'.
            while (i + 1 < s.size() && s[i + 1] == QLatin1Char('.'))
                ++i;
            out += QLatin1Char('_');
        } else if (reserved(c) || (c != QLatin1Char(' ') && blankOrControl(c))) {
            out += QLatin1Char('_');
        } else {
            out += c;
        }
    }
    return out;
}

QString recorderFileName(const Profile& profile, const QByteArray& serialBytes,
                         const QDateTime& local)
{
    switch (profile.recorderName) {
    case RecorderName::SerialAndTime:
        return QStringLiteral("РП ЛУВА №") + safeSerial(serialBytes)
            + QStringLiteral(" файл данных от ")
            + local.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh.mm"))
            + profile.recorderExtension;
    case RecorderName::TempFile:
        return QStringLiteral("tempfile_")
            + local.toLocalTime().toString(QStringLiteral("hh.mm_dd.MM.yyyy"))
            + profile.recorderExtension;
    }
    // Reached only for a value that is neither case, and then the name is empty.
    return QString();
}

QString writeImageAtomically(const QString& path, const QByteArray& image)
{
    // QSaveFile writes to a temporary file, and path is untouched until commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(image) != image.size()) {
        const QString why = file.errorString();
        // A short write discards the temporary file, so an existing file at path stays as it was.
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

ImageFile readImageFile(const QString& path, int size)
{
    ImageFile f;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        f.error = file.errorString();
        return f;
    }
    // fileSize is the whole file's size, so the caller can tell whether the file is longer or
    // shorter than the image. A short file read without error yields a short image and an empty
    // error.
    f.fileSize = file.size();
    f.image = file.read(size);
    if (f.image.size() < size && file.error() != QFileDevice::NoError)
        f.error = file.errorString();
    return f;
}

} // namespace luva
