// The device clock page against the simulated limiter: the record a write sends, the
// frames of the read and the write, the refresh and what ends it, and the failures.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include "settings/clockpage.h"
#include "bytes.h"
#include "link/frame.h"
#include "frame_fixture.h"
#include "scriptedui.h"

namespace luva::test {
namespace {

// fromHex skips the spaces, so frames can be written byte by byte.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// A wire frame is the body, then one CRC-8 byte computed over the body only, then 0D 0A. Tests
// compare whole frames, so a wrong CRC or ending fails them.
QByteArray framed(const QByteArray& body)
{
    return body + char(referenceCrc8(body)) + hex("0D 0A");
}

// "Лапкин" in code page 1251, then zeros to 32 bytes.
const QByteArray kNameField = hex("CB E0 EF EA E8 ED") + QByteArray(26, '\0');
// A fixed computer time. Set through ScriptedUi, it makes the sync tests' expected record and
// displayed values known in advance.
const QDateTime kMonday(QDate(2026, 12, 14), QTime(10, 15, 30));

TEST(ClockRecord, WriteRecordForTheComputerClock)
{
    struct Case {
        QDateTime now;
        const char* record; // nullptr: refused
    };
    // Each end of the accepted year range appears as a case, with one day past each end refused.
    const Case cases[] = {
        {kMonday, "1E 0F 0A 0E 0C 1A 02"},
        {QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0)), "00 00 00 01 01 01 02"},
        {QDateTime(QDate(2100, 12, 31), QTime(23, 59, 59)), "3B 3B 17 1F 0C 64 06"},
        {QDateTime(QDate(2026, 12, 19), QTime(7, 5, 9)), "09 05 07 13 0C 1A 07"}, // Saturday
        {QDateTime(QDate(2026, 12, 20), QTime(7, 5, 9)), "09 05 07 14 0C 1A 01"}, // Sunday
        {QDateTime(QDate(2000, 12, 31), QTime(12, 0, 0)), nullptr}, // would read back as 2100
        {QDateTime(QDate(2101, 1, 1), QTime(12, 0, 0)), nullptr},
    };
    for (const Case& c : cases) {
        // An empty optional is the refusal: there are no bytes to write, and the page reports the
        // error without sending anything.
        const auto record = clockRecordFor(c.now);
        if (c.record == nullptr) {
            EXPECT_FALSE(record.has_value()) << c.now.toString(Qt::ISODate).toStdString();
        } else {
            ASSERT_TRUE(record.has_value()) << c.now.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(*record, hex(c.record)) << c.now.toString(Qt::ISODate).toStdString();
        }
    }
}

class ClockPageTest : public FrameTest {
protected:
    // The technician's name is set after open() creates the session and before any write, because
    // the write packet carries it as the 32-byte name field.
    void openPage(Build build)
    {
        open(build);
        session->technicianName = QStringLiteral("Лапкин");
        window->show();
        page = window->findChild<ClockPage*>(QStringLiteral("clockPage"));
        ASSERT_NE(page, nullptr);
    }
    void pressPageButton() { window->pageButton(QStringLiteral("tsTime"))->click(); }
    // Only block reads for the clock op are counted, so other traffic to the simulator doesn't
    // move the count.
    int clockReads() const { return sim->requestCount(CMD_READ_BLOCK, int(Op::Clock)); }

    ClockPage* page = nullptr;
};

TEST_F(ClockPageTest, SyncSendsTheComputerClockWithTheTechnicianName)
{
    for (Build build : kAllBuilds) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        openPage(build);
        ScriptedUi ui;
        ui.setNow(kMonday);
        // Clearing the record leaves the write as the only request to check.
        sim->clearRecord();
        page->syncButton()->click();
        ASSERT_TRUE(sim->waitForRequests(1, 2000));
        const auto requests = sim->requests();
        ASSERT_EQ(requests.size(), 1u);
        // bytes is the command frame and packet the data frame that follows it. The data is the
        // 7-byte record and then the name field.
        EXPECT_EQ(requests[0].bytes, framed(hex("0B 02 00 00 04 28 00")));
        EXPECT_EQ(requests[0].packet, framed(hex("1E 0F 0A 0E 0C 1A 02") + kNameField));
        // The device side shows what was sent until the next read.
        EXPECT_EQ(page->deviceTime()->time(), QTime(10, 15, 30));
        EXPECT_EQ(page->deviceDate()->date(), QDate(2026, 12, 14));
        EXPECT_EQ(page->record(), hex("1E 0F 0A 0E 0C 1A 02"));
        // Nothing left pending means no dialog was raised during the sync.
        EXPECT_EQ(ui.pending(), 0);
    }
}

TEST_F(ClockPageTest, ThePageReadsTheDeviceClockEverySecond)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    ui.setNow(kMonday);
    // The simulated device clock now runs from this moment, which lets the shown device time be
    // bounded below.
    page->syncButton()->click(); // the device's clock now runs from 10:15:30
    sim->clearRecord();
    pressPageButton();
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsTime"));
    // Two reads within 3.5 s show the page reads again after the first read.
    ASSERT_TRUE(waitUntil([&] { return clockReads() >= 2; }, 3500));
    const auto requests = sim->requests();
    EXPECT_EQ(requests[0].bytes, framed(hex("0B 01 00 00 04 00 07")));
    const QTime shown = page->deviceTime()->time();
    EXPECT_GE(shown, QTime(10, 15, 30));
    // The device clock keeps running, so the upper bound allows a few seconds of waiting.
    EXPECT_LE(shown, QTime(10, 15, 36));
    EXPECT_EQ(page->deviceDate()->date(), QDate(2026, 12, 14));
    // The computer side shows the ScriptedUi time exactly, because setNow fixed it.
    EXPECT_EQ(page->computerTime()->time(), QTime(10, 15, 30));
    EXPECT_EQ(page->computerDate()->date(), QDate(2026, 12, 14));
    // A good read leaves the title free of error text.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Изменение параметров"));
}

TEST_F(ClockPageTest, AnotherPageEndsTheRefresh)
{
    openPage(Build::Zudu4);
    pressPageButton();
    ASSERT_TRUE(waitUntil([&] { return clockReads() >= 1; }, 2500));
    window->pageButton(QStringLiteral("tsIndent"))->click();
    // Waiting past one period lets any step already queued run and find the other page before the
    // count is taken.
    QTest::qWait(1100); // a step that may have been due finds the other page
    const int reads = clockReads();
    QTest::qWait(2200);
    // No reads during two more periods, with the timer stopped, show that leaving the page ended
    // the refresh rather than just pausing it.
    EXPECT_EQ(clockReads(), reads);
    EXPECT_FALSE(window->clockTimer()->isActive());
}

TEST_F(ClockPageTest, CrcMismatchShowsTheJournalPageAndEndsTheRefresh)
{
    openPage(Build::Zudu4);
    // A wrong CRC on a clock read is treated as a link fault of its own: the window switches to
    // the tsNone sheet and the error goes in the title.
    sim->addFault({CMD_READ_BLOCK, 0, int(Op::Clock)}, {sim::FaultKind::WrongCrc});
    pressPageButton();
    ASSERT_TRUE(waitUntil([&] { return clockReads() >= 1; }, 2500));
    ASSERT_TRUE(waitUntil([&] { return window->currentSheet() == QStringLiteral("tsNone"); }));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Ошибка прямой связи!")));
    QTest::qWait(2200);
    // Only the bad read happened, so the refresh ended with it.
    EXPECT_EQ(clockReads(), 1);
}

TEST_F(ClockPageTest, ALinkErrorIsShownAndTheRefreshGoesOnOrEndsByBuild)
{
    struct Case {
        Build build;
        bool goesOn;
    };
    // Zudu4 and Norda keep refreshing after a timeout and report it on the page only. Zudu5 and
    // Zudu1b stop and also raise an error dialog.
    for (const Case c : {Case{Build::Zudu4, true}, Case{Build::Norda, true}, Case{Build::Zudu5, false},
                         Case{Build::Zudu1b, false}}) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        sim->clearRecord();
        ScriptedUi ui;
        if (!c.goesOn)
            ui.expectError(linkErrorText(LinkError::Kind::Timeout));
        sim->addFault({CMD_READ_BLOCK, 0, int(Op::Clock)}, {sim::FaultKind::NoReply});
        pressPageButton();
        ASSERT_TRUE(waitUntil([&] { return clockReads() >= 1; }, 2500));
        ASSERT_TRUE(waitUntil([&] { return !page->linkState()->text().isEmpty(); }, 2500));
        EXPECT_EQ(page->linkState()->text(), linkErrorText(LinkError::Kind::Timeout));
        if (c.goesOn) {
            // The next good read clears the report.
            ASSERT_TRUE(waitUntil([&] { return page->linkState()->text().isEmpty(); }, 4000));
            EXPECT_TRUE(window->clockTimer()->isActive());
        } else {
            QTest::qWait(2200);
            EXPECT_EQ(clockReads(), 1);
            EXPECT_FALSE(window->clockTimer()->isActive());
        }
        EXPECT_EQ(ui.pending(), 0);
        // Leaving the page stops the timer before the next build's window opens.
        window->pageButton(QStringLiteral("tsNone"))->click();
    }
}

TEST_F(ClockPageTest, AWriteThatFailsIsReportedAndARefusedYearSendsNothing)
{
    openPage(Build::Zudu4);
    {
        ScriptedUi ui;
        ui.setNow(kMonday);
        ui.expectError(QStringLiteral("Прибор не принял запись часов (ответ 00 00 00). Повторите запись."));
        // A write answered with a refusal is reported with the reply bytes and a request to retry.
        sim->addFault({CMD_WRITE_BLOCK, 0, int(Op::Clock)}, {sim::FaultKind::RefuseAck});
        page->syncButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    {
        ScriptedUi ui;
        ui.setNow(QDateTime(QDate(2000, 6, 1), QTime(9, 0)));
        ui.expectError(QStringLiteral("Год в часах компьютера должен быть от 2001 до 2100: часы прибора не записаны."));
        sim->clearRecord();
        page->syncButton()->click();
        EXPECT_EQ(ui.pending(), 0);
        // The short wait gives any stray write time to reach the simulator before the count is
        // checked.
        QTest::qWait(50);
        EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK), 0);
    }
    {
        ScriptedUi ui;
        ui.setNow(kMonday);
        // the whole packet went out: the device may have set its clock
        ui.expectError(QStringLiteral("Данные часов переданы в прибор, но подтверждение записи не "
                                      "получено. Прибор не ответил вовремя. Неизвестно, записаны ли "
                                      "они: прибор мог их сохранить. Прочитайте часы прибора: чтение "
                                      "покажет, что в них хранится."));
        // No reply after the full packet leaves the outcome unknown, so the message tells the user
        // to read the clock back.
        sim->addFault({CMD_WRITE_BLOCK, 0, int(Op::Clock)}, {sim::FaultKind::NoReply});
        page->syncButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    {
        // a link gone before the write sent nothing
        ScriptedUi ui;
        ui.setNow(kMonday);
        ui.expectError(QStringLiteral("Часы прибора не записаны: Нет подключения к прибору."));
        // Stopping the timer first keeps a refresh read from using the link while it is dropped.
        window->clockTimer()->stop();
        session->link.disconnect();
        page->syncButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
}

// A device whose clock was never set (zeros), an erased one and an impossible date show
// a blank date and 00:00:00, whatever was shown before; a good date with an impossible
// time shows the date.
TEST_F(ClockPageTest, ARecordWithoutADateShowsBlank)
{
    openPage(Build::Zudu4);
    const struct {
        const char* record;
        QTime time;
        QDate date;
    } cases[] = {
        {"1E 0F 0A 0E 0C 1A 02", QTime(10, 15, 30), QDate(2026, 12, 14)},
        {"00 00 00 00 00 00 00", QTime(0, 0), blankDate()},
        {"09 05 07 13 0C 1A 07", QTime(7, 5, 9), QDate(2026, 12, 19)},
        {"FF FF FF FF FF FF FF", QTime(0, 0), blankDate()},
        {"00 00 0C 1F 04 1A 06", QTime(0, 0), blankDate()}, // 31 April
        {"00 3C 0C 0E 0C 1A 02", QTime(0, 0), QDate(2026, 12, 14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        // showRecord takes bytes directly without the link. Each case follows another, so a blank
        // row shows that the previous date was cleared.
        page->showRecord(hex(c.record));
        EXPECT_EQ(page->deviceTime()->time(), c.time);
        EXPECT_EQ(page->deviceDate()->date(), c.date);
        // The raw record is kept exactly as given, even when what is displayed is blank.
        EXPECT_EQ(page->record(), hex(c.record));
    }
}

TEST_F(ClockPageTest, AWriteAnsweredNoSendsNothing)
{
    openPage(Build::Zudu4);
    // With write confirmation on, answering No must send nothing and leave the device side
    // unchanged.
    session->confirmWrites = true;
    ScriptedUi ui;
    ui.setNow(kMonday);
    ui.expectYesNo(false);
    sim->clearRecord();
    page->syncButton()->click();
    QTest::qWait(50);
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK), 0);
    // Nothing was read or written, so the device date is still blank.
    EXPECT_EQ(page->deviceDate()->date(), blankDate());
    EXPECT_EQ(ui.pending(), 0);
}

} // namespace
} // namespace luva::test
