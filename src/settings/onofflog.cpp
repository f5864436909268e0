#include "onofflog.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "clockrecord.h"
#include "devicelink.h"
#include "exchanges.h"
#include "frame.h"
#include "guard.h"
#include "lastops.h"
#include "session.h"
#include "settingswindow.h"
#include "ui.h"

namespace luva {

namespace {

const QString kLoadFailed = QStringLiteral("Ошибка при загрузке данных!");
constexpr int kRecordsPerBlock = kBlockSize / lastops::kOnOffRecordSize;

struct LogStyle {
    bool progress;      // progress bar, the journal page first, messages between blocks
    int listedRecords;  // of the 3564 read
    bool shortForms;    // "Включен" / "Выключен"
};

LogStyle styleOf(Build build)
{
    const int all = lastops::kOnOffBlocks * kRecordsPerBlock;
    switch (build) {
    case Build::Zudu4:
        return {true, all, false};
    case Build::Zudu2w:
        return {false, 50 * kRecordsPerBlock, true};
    default:
        return {false, all, true};
    }
}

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
    const int records = std::min<int>(maxRecords, int(buffer.size() / lastops::kOnOffRecordSize));
    for (int j = 0; j < records; ++j) {
        const QByteArray record = buffer.mid(j * lastops::kOnOffRecordSize, lastops::kOnOffRecordSize);
        const auto* r = reinterpret_cast<const std::uint8_t*>(record.constData());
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
    const LogStyle style = styleOf(window_.build());
    auto* progress = window_.findChild<QProgressBar*>(QStringLiteral("sProgressBar1"));
    for (int i = 0; i < lastops::kOnOffBlocks; ++i) {
        const int block = lastops::kOnOffFirstBlock + i;
        bool good = false;
        for (int attempt = 0; attempt <= kRepeats && !good; ++attempt) {
            const BlockReply reply = blockRead(session_.link, std::uint16_t(block), kBlockSize);
            if (reply.crcOk()) {
                buffer_.replace(i * kBlockSize, kBlockSize, reply.data);
                good = true;
            }
        }
        if (!good)
            return false; // the block's bytes stay zero: nothing of it is listed
        if (style.progress) {
            if (progress)
                progress->setValue(i + 1);
            QCoreApplication::processEvents();
        }
        if (stop_ || !window_.isVisible())
            return false;
    }
    return true;
}

void OnOffLogPage::onPageButtonClicked()
{
    if (reading_)
        return;
    const LogStyle style = styleOf(window_.build());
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
    buffer_.fill('\0', lastops::kOnOffBlocks * kBlockSize);
    bool complete = false;
    QString failure;
    try {
        complete = readBlocks();
        if (!complete && !stop_ && window_.isVisible())
            failure = kLoadFailed; // a block's CRC never matched
    } catch (const LinkError&) {
        failure = kLoadFailed;
    }
    const bool closed = !window_.isVisible();
    reading_ = false;
    if (style.progress && progress)
        progress->hide();
    if (closed)
        return; // the window went away: nothing more to show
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
