/*
 * Reads the on/off log blocks one after another into a zero-filled buffer, then turns that buffer
 * into one text line per valid record in the read-only memo. onPageButtonClicked owns each read:
 * it resets the buffer and flags, lets readBlocks fill it block by block with repeats, uses
 * linkFailed_, stop_ and the window's visibility to decide whether to warn, and then lists
 * whatever was read. Events are processed between blocks, so a closed link or a hidden window can
 * end the read early.
 */
#include "settings/onofflog.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/clockrecord.h"
#include "blocks/blockstore.h"
#include "link/devicelink.h"
#include "link/frame.h"
#include "platform/guard.h"
#include "blocks/lastops.h"
#include "shell/session.h"
#include "settings/settingswindow.h"
#include "platform/ui.h"

namespace luva {

namespace {

const QString kLoadFailed = QStringLiteral("Ошибка при загрузке данных!");

} // namespace

QString onOffEventText(int event, bool shortForms)
{
    switch (event) {
    case 1:
        return shortForms ? QStringLiteral("Включен") : QStringLiteral("Включение");
    case 2:
        return shortForms ? QStringLiteral("Выключен") : QStringLiteral("Выключение");
    default:
        return {};
    }
}

QStringList onOffLines(const QByteArray& buffer, int maxRecords, bool shortForms)
{
    QStringList lines;
    // Only whole records count, capped by maxRecords. With a record size of 8, a 100-byte buffer
    // and maxRecords 20 give min(20, 12) = 12 records, and the last 4 bytes are never read.
    const int records = std::min<int>(maxRecords, int(buffer.size() / lastops::kOnOffRecordSize));
    for (int j = 0; j < records; ++j) {
        const QByteArray record = buffer.mid(j * lastops::kOnOffRecordSize, lastops::kOnOffRecordSize);
        const auto* r = reinterpret_cast<const std::uint8_t*>(record.constData());
        // A record whose clock stamp is not valid gives no line, so there can be fewer lines than
        // records.
        if (!clock::isValidStamp6(r))
            continue;
        lines << clock::formatStamp6(r) + QStringLiteral(" | ")
                     + onOffEventText(OnOffRecordView(record).event(), shortForms);
    }
    return lines;
}

OnOffLogPage::OnOffLogPage(SettingsWindow& window, Session& session, QWidget* sheet)
    : QObject(sheet), window_(window), session_(session)
{
    auto* layout = new QVBoxLayout(sheet);
    memo_ = new QPlainTextEdit(sheet);
    memo_->setObjectName(QStringLiteral("mOnOff"));
    memo_->setReadOnly(true);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memo_);
    // A link that goes away ends the read at its next block.
    connect(&session_.link, &DeviceLink::socketClosed, this, [this] { stop_ = reading_; });
}

bool OnOffLogPage::readBlocks()
{
    const OnOffLogRules& style = session_.profile.pageRules.onOffLog;
    auto* progress = window_.findChild<QProgressBar*>(QStringLiteral("sProgressBar1"));
    for (int i = 0; i < lastops::kOnOffBlocks; ++i) {
        const int block = lastops::kOnOffFirstBlock + i;
        ReadOptions options;
        options.pausePoll = false;
        bool good = false;
        // A block is tried up to kRepeats + 1 times (four with kRepeats 3). A failed link ends the
        // whole read at once; any other outcome that is not ok just tries again.
        for (int attempt = 0; attempt <= kRepeats && !good; ++attempt) {
            QByteArray bytes;
            const ReadOutcome outcome = session_.store->readUncached(block, bytes, options);
            if (outcome.status == ReadStatus::Failed) {
                linkFailed_ = true;
                return false;
            }
            if (outcome.ok()) {
                // Block i lands at i * kBlockSize, so the records stay in storage order.
                buffer_.replace(i * kBlockSize, kBlockSize, bytes);
                good = true;
            }
        }
        if (!good)
            return false; // the block's bytes stay zero: nothing of it is listed
        if (style.progress) {
            if (progress)
                progress->setValue(i + 1);
            // Events are processed here so the bar repaints and a closed window or link is seen by
            // the check below.
            QCoreApplication::processEvents();
        }
        if (stop_ || !window_.isVisible())
            return false;
    }
    return true;
}

void OnOffLogPage::onPageButtonClicked()
{
    // Clicks delivered by the event processing in readBlocks would otherwise start a nested read.
    if (reading_)
        return;
    const OnOffLogRules& style = session_.profile.pageRules.onOffLog;
    auto* progress = window_.findChild<QProgressBar*>(QStringLiteral("sProgressBar1"));
    if (style.progress) {
        window_.showSheet(QString::fromLatin1(kSheetNone));
        if (progress) {
            progress->setValue(0);
            progress->show();
        }
    }
    reading_ = true;
    stop_ = false;
    // The buffer is sized for every block before the read, so blocks left unread after an early
    // end stay zero bytes.
    buffer_.fill('\0', lastops::kOnOffBlocks * kBlockSize);
    linkFailed_ = false;
    QString failure;
    const bool complete = readBlocks();
    if (linkFailed_)
        failure = kLoadFailed;
    else if (!complete && !stop_ && window_.isVisible())
        failure = kLoadFailed; // a block's CRC never matched
    const bool closed = !window_.isVisible();
    reading_ = false;
    if (style.progress && progress)
        progress->hide();
    if (closed)
        return; // the window went away: nothing more to show
    // A stopped read warns too, and whatever reached the buffer is still listed below.
    if (!failure.isEmpty() || stop_)
        ui().showMessage(kLoadFailed);
    memo_->setPlainText(onOffLines(buffer_, style.listedRecords, style.shortForms).join(QLatin1Char('\n')));
    window_.showSheet(QString::fromLatin1(kSheetOnOff));
}

void SettingsWindow::installOnOffLog()
{
    QWidget* logSheet = sheet(QString::fromLatin1(kSheetOnOff));
    QPushButton* button = pageButton(QString::fromLatin1(kSheetOnOff));
    if (!logSheet || !button)
        return;
    auto* page = new OnOffLogPage(*this, session_, logSheet);
    page->setObjectName(QStringLiteral("onOffLog"));
    connect(button, &QPushButton::clicked, page, guard([page] { page->onPageButtonClicked(); }));
}

} // namespace luva
