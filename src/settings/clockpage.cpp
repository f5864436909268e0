/*
 * Drives the device clock page. Free functions read and write the 7-byte clock record over the
 * device link, and ClockPage shows the record through its FieldBinder beside the computer's clock.
 * While the time sheet is current, each clock timer timeout stops the timer, clicks the hidden
 * read button, shows the computer's time and date and restarts the timer. The sync button builds a
 * record from one moment and writes it with the refresh held off. SettingsWindow::installClockPage
 * creates the page on the time sheet and ties the page button to it.
 */
#include "platform/named.h"
#include "settings/clockpage.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "blocks/clockblock.h"
#include "link/crc8.h"
#include "link/devicelink.h"
#include "link/exchanges.h"
#include "link/frame.h"
#include "platform/guard.h"
#include "shell/session.h"
#include "settings/settingswindow.h"
#include "platform/ui.h"

namespace luva {

namespace {

constexpr std::uint16_t kClockByteCount = 0x0700; // bytes 5 and 6: 00 07
const QString kYearRefused = QStringLiteral(
    "Год в часах компьютера должен быть от 2001 до 2100: часы прибора не записаны.");

QTimeEdit* timeBox(QWidget* parent, const char* name)
{
    auto* edit = named(new QTimeEdit(parent), name);
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edit->setReadOnly(true);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setTime(QTime(0, 0));
    return edit;
}

QDateEdit* dateBox(QWidget* parent, const char* name)
{
    auto* edit = named(new QDateEdit(parent), name);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setReadOnly(true);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The blank date is the minimum and shows through the one-space special text, so an unread
    // clock shows empty.
    edit->setMinimumDate(blankDate());
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(blankDate());
    return edit;
}

} // namespace

ClockReply clockRead(DeviceLink& link)
{
    // The Exchange covers the whole request and reply. A CRC mismatch is reported through
    // replyRejected, yet the reply is still returned for the caller to judge.
    Exchange ex(link);
    link.write(makeBlockRequest(CMD_READ_BLOCK, 0, std::uint8_t(Op::Clock), kClockByteCount));
    ClockReply reply;
    reply.record = link.read(kClockSize);
    reply.crc = std::uint8_t(link.read(1)[0]);
    // Clears anything left in the input after the record and its CRC byte.
    link.clearInput();
    reply.computed = crc8(reply.record);
    if (!reply.crcOk())
        ex.replyRejected();
    return reply;
}

std::optional<QByteArray> clockRecordFor(const QDateTime& now) { return clockRecordAt(now); }

void clockWrite(DeviceLink& link, const QByteArray& record, const QByteArray& technicianName)
{
    // The input is cleared before the header, with a 3 ms pause before and after the packet;
    // blockWriteChecked sends the technician's name and checks the acknowledgement.
    WriteTiming timing;
    timing.clearBefore = true;
    timing.beforeMs = 3;
    timing.afterMs = 3;
    blockWriteChecked(link, 0, std::uint8_t(Op::Clock), record, &technicianName, timing);
}

ClockPage::ClockPage(SettingsWindow& window, Session& session, QWidget* sheet)
    : QObject(sheet), window_(window), session_(session), binder_(sheet)
{
    // The controls must exist before binding: bind looks them up by object name under the sheet
    // and throws when one is missing.
    build(sheet);
    binder_.bind(clockrec::kDeviceTime, ControlKind::ClockTime);
    binder_.bind(clockrec::kDeviceDate, ControlKind::ClockDate);
    connect(window_.clockTimer(), &QTimer::timeout, this, guard([this] { refreshStep(); }));
}

void ClockPage::build(QWidget* sheet)
{
    auto* root = new QVBoxLayout(sheet);
    auto* group = new QGroupBox(sheet);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Время и дата в приборе ЛУВА"), group), 0, 0, 1, 2);
    deviceTime_ = timeBox(group, "RTCTime");
    deviceDate_ = dateBox(group, "sRTCDate");
    grid->addWidget(deviceTime_, 1, 0);
    grid->addWidget(deviceDate_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Время и дата в системных часах компьютера"), group),
                    2, 0, 1, 2);
    computerTime_ = timeBox(group, "sTimePicker1");
    computerDate_ = dateBox(group, "sDateEdit1");
    grid->addWidget(computerTime_, 3, 0);
    grid->addWidget(computerDate_, 3, 1);
    syncButton_ = named(new QPushButton(QStringLiteral("Синхронизировать часы прибора ЛУВА с часами компьютера"),
                                        group),
                        "sBitBtn11");
    syncButton_->setAutoDefault(false);
    grid->addWidget(syncButton_, 4, 0, 1, 2);
    readButton_ = named(new QPushButton(QStringLiteral("Прочитать часы регистратора"), group), "sBitBtn10");
    // The button is never shown; refreshStep clicks it, so each refresh read takes the same
    // clicked path as a press.
    readButton_->setVisible(false);
    linkState_ = named(new QLabel(group), "clockLinkState");
    linkState_->setWordWrap(true);
    grid->addWidget(linkState_, 5, 0, 1, 2);
    root->addWidget(group);
    root->addStretch(1);

    connect(syncButton_, &QPushButton::clicked, this, guard([this] { onSyncClicked(); }));
    connect(readButton_, &QPushButton::clicked, this, guard([this] { readDeviceClock(); }));
}

bool ClockPage::catchesReadErrors() const { return session_.profile.pageRules.clock.readErrorsCaught; }

bool ClockPage::announcesWrite() const { return session_.profile.pageRules.clock.testToolWord; }

void ClockPage::onPageButtonClicked()
{
    window_.showSheet(QString::fromLatin1(kSheetTime));
    // The sheet is shown first, so that refreshStep finds it current when the timer fires.
    window_.clockTimer()->start();
}

void ClockPage::showRecord(const QByteArray& record)
{
    record_ = record;
    binder_.fill(record_);
}

void ClockPage::readDeviceClock()
{
    ClockReply reply;
    try {
        // With catchesReadErrors false, the error is rethrown after its text is shown. With it
        // true, the text stays in linkState_ and the next step tries again.
        reply = clockRead(session_.link);
    } catch (const LinkError& e) {
        linkState_->setText(e.text());
        if (!catchesReadErrors())
            throw;
        return; // the refresh goes on and tries again
    }
    // record_ takes the bytes even on a mismatch, but only a good read clears linkState_ and
    // reaches showRecord.
    record_ = reply.record; // kept after a mismatch, not shown
    ReadOutcome outcome;
    outcome.computedCrc = reply.computed;
    outcome.receivedCrc = reply.crc;
    if (!reply.crcOk()) {
        outcome.status = ReadStatus::CrcMismatch;
        window_.setReadCaption(outcome, ReadKind::Clock);
        window_.showNonePage();
        return;
    }
    outcome.status = ReadStatus::Read;
    window_.setReadCaption(outcome, ReadKind::Clock);
    linkState_->clear();
    showRecord(record_);
}

void ClockPage::refreshStep()
{
    QTimer* timer = window_.clockTimer();
    // The timer is stopped first, so a slow read cannot overlap the next tick. It is restarted
    // only at the end, and not at all while the sheet is hidden or a write is running.
    timer->stop();
    if (window_.currentSheet() != QLatin1String(kSheetTime) || writing_)
        return;
    // click() runs readDeviceClock at once, so linkState_ below already holds this read's result.
    readButton_->click();
    const QDateTime now = ui().now();
    computerTime_->setTime(now.time());
    computerDate_->setDate(now.date());
    // When read errors are caught, a failed read still restarts the timer and the next step reads
    // again.
    if (!catchesReadErrors() && !linkState_->text().isEmpty())
        return; // the read failed: the refresh ends until the page button is pressed
    timer->start();
}

void ClockPage::onSyncClicked()
{
    if (writing_)
        return;
    if (session_.confirmWrites && !window_.confirmDeviceWrite())
        return;
    // One moment for time, date and weekday.
    const QDateTime now = ui().now();
    // One ui().now() feeds the whole record, so time, date and weekday agree; a year outside
    // 2001..2100 gives nullopt and nothing is sent.
    const std::optional<QByteArray> record = clockRecordFor(now);
    if (!record) {
        window_.showErrorDlg(kYearRefused);
        return;
    }
    if (announcesWrite())
        session_.announce(QStringLiteral("ZuDuTimeSet"));
    // The new record is shown and kept in record_ before the write, and it stays shown even if the
    // write fails.
    showRecord(*record);

    // No refresh read between the header and the acknowledgement.
    QTimer* timer = window_.clockTimer();
    // The refresh resumes after the write only if it was running before and the time sheet is
    // still current.
    const bool refreshing = timer->isActive();
    timer->stop();
    // writing_ makes refreshStep and a second sync click return at once while the write runs.
    writing_ = true;
    QString failure;
    // Each failure becomes one message, shown only after writing_ is cleared and the timer is
    // restored.
    try {
        clockWrite(session_.link, record_, technicianNameField(session_.technicianName));
    } catch (const WriteRefused& e) {
        failure = QStringLiteral("Прибор не принял запись часов (ответ %1). Повторите запись.")
                      .arg(QString::fromLatin1(hexBytes(e.ack())));
    } catch (const AckLost& lost) {
        failure = lostAcknowledgementText(
            QStringLiteral("Данные часов"),
            QStringLiteral("Прочитайте часы прибора: чтение покажет, что в них хранится."),
            lost.text());
    } catch (const LinkError& e) {
        failure = QStringLiteral("Часы прибора не записаны: %1").arg(e.text());
    }
    writing_ = false;
    if (refreshing && window_.currentSheet() == QLatin1String(kSheetTime))
        timer->start();
    if (!failure.isEmpty())
        window_.showErrorDlg(failure);
}

} // namespace luva

namespace luva {

void SettingsWindow::installClockPage()
{
    QWidget* clockSheet = sheet(QString::fromLatin1(kSheetTime));
    QPushButton* button = pageButton(QString::fromLatin1(kSheetTime));
    // Without the time sheet or its page button, no page is created.
    if (!clockSheet || !button)
        return;
    // QObject(sheet) makes the sheet the page's parent, so the page lives as long as the sheet.
    auto* page = new ClockPage(*this, session_, clockSheet);
    page->setObjectName(QStringLiteral("clockPage"));
    connect(button, &QPushButton::clicked, page, guard([page] { page->onPageButtonClicked(); }));
}

} // namespace luva
