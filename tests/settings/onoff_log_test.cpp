// The on/off log against the simulated limiter: the 54 block requests, the lines of
// the records per build, a block whose CRC fails (repeated, then not listed), the
// link dropped mid-read, a second press and a window closed during the read.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "bytes.h"
#include "link/frame.h"
#include "frame_fixture.h"
#include "settings/onofflog.h"
#include "scriptedui.h"

namespace luva::test {
namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the test literals
// only group the bytes.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Builds the exact bytes the page must send: the body, then its referenceCrc8 as one byte, then
// the two closing bytes, for comparison with what the simulator recorded.
QByteArray framed(const QByteArray& body) { return body + char(referenceCrc8(body)) + hex("0D 0A"); }

// The message the page shows when a block cannot be read; failing tests announce it through
// ui.expectMessage, so an unexpected or missing message leaves ui.pending() non-zero.
const QString kLoadFailed = QStringLiteral("Ошибка при загрузке данных!");

// A block of 66 copies of one record.
QByteArray blockOf(const char* record)
{
    // 66 records per block: with the 54 log blocks a full read gives 54 * 66 = 3564 lines, the
    // count the later tests expect.
    QByteArray b;
    for (int i = 0; i < 66; ++i)
        b += hex(record);
    return b;
}

// Seven records go in with a limit of 3564, far more than the buffer holds, and three lines come
// out: day 0, month 13, all zeros and all FF are dropped, and the unknown event keeps its stamp
// with no word. The third argument picks the wording, and a limit of 1 stops after the first
// record.
TEST(OnOffLines, RecordsToLines)
{
    QByteArray buffer = hex("1E 0F 0A 0E 0C 1A 02 01"  // 14.12.2026 10:15:30, on
                            "1E 0F 0A 0E 0C 1A 02 02"  // off
                            "1E 0F 0A 0E 0C 1A 02 03"  // unknown event
                            "1E 0F 0A 00 0C 1A 02 01"  // day 0
                            "1E 0F 0A 0E 0D 1A 02 01"  // month 13
                            "00 00 00 00 00 00 00 00"
                            "FF FF FF FF FF FF FF FF");
    const QString stamp = QStringLiteral("14.12.2026  10:15:30 | ");
    EXPECT_EQ(onOffLines(buffer, 3564, false),
              QStringList({stamp + QStringLiteral("Включение"), stamp + QStringLiteral("Выключение"), stamp}));
    EXPECT_EQ(onOffLines(buffer, 3564, true),
              QStringList({stamp + QStringLiteral("Включен"), stamp + QStringLiteral("Выключен"), stamp}));
    EXPECT_EQ(onOffLines(buffer, 1, true), QStringList({stamp + QStringLiteral("Включен")}));
}

class OnOffLogTest : public FrameTest {
protected:
    // clearRecord runs after opening, so requests made while the window opens are not counted as
    // log reads.
    void openPage(Build build)
    {
        open(build);
        window->show();
        page = window->findChild<OnOffLogPage*>(QStringLiteral("onOffLog"));
        ASSERT_NE(page, nullptr);
        sim->clearRecord();
    }
    // The checks that follow a press assume the whole read has run by the time click returns;
    // events are processed during it, which the last test uses to press again and to close the
    // window.
    void press() { window->pageButton(QStringLiteral("tsOnOff"))->click(); }
    QStringList lines() const
    {
        const QString text = page->memo()->toPlainText();
        // split on an empty text would give one empty line, so an empty memo counts as no lines.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    // Counts block reads of words 746 to 799, the 54 log blocks, repeats included.
    int logRequests() const
    {
        int n = 0;
        for (const auto& r : sim->requests())
            n += r.command == CMD_READ_BLOCK && r.word >= 746 && r.word <= 799;
        return n;
    }
    int requestsOf(int block) const { return sim->requestCount() ? countBlock(block) : 0; }
    int countBlock(int block) const
    {
        int n = 0;
        for (const auto& r : sim->requests())
            n += r.command == CMD_READ_BLOCK && r.word == block;
        return n;
    }
    void fillAll(const char* record)
    {
        // Every log block gets the same 66 records, so the line count alone shows how many blocks
        // were listed.
        for (int b = 746; b <= 799; ++b)
            sim->setBlock(b, blockOf(record));
    }

    OnOffLogPage* page = nullptr;
};

TEST_F(OnOffLogTest, TheLogIsReadInBlockOrderAndListed)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    press();
    const auto requests = sim->requests();
    // One request per block and none repeated, since the simulator answers each one correctly.
    ASSERT_EQ(requests.size(), 54u);
    EXPECT_EQ(requests.front().bytes, framed(hex("0B 01 EA 02 00 10 02")));
    EXPECT_EQ(requests.back().bytes, framed(hex("0B 01 1F 03 00 10 02")));
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].word, 746 + int(i));
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsOnOff"));
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 240);
    EXPECT_EQ(l.front(), QStringLiteral("01.03.2023  07:30:12 | Включение"));
    auto* progress = window->findChild<QProgressBar*>(QStringLiteral("sProgressBar1"));
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    // The bar ends at 54, one step per block, and is hidden once the read is done.
    EXPECT_EQ(progress->value(), 54);
}

TEST_F(OnOffLogTest, EachBuildListsItsRangeInItsWords)
{
    struct Case {
        Build build;
        int lines;
        const char* on;
    };
    // 3300 lines is 50 blocks of 66, so Zudu2w reads fewer blocks than the others. Only Zudu4 uses
    // the longer wording.
    for (const Case c : {Case{Build::Zudu4, 3564, "Включение"}, Case{Build::Zudu2w, 3300, "Включен"},
                         Case{Build::Norda, 3564, "Включен"}, Case{Build::Zudu5, 3564, "Включен"}}) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        fillAll("1E 0F 0A 0E 0C 1A 02 01");
        ScriptedUi ui;
        press();
        const QStringList l = lines();
        ASSERT_EQ(l.size(), c.lines);
        EXPECT_EQ(l.back(), QStringLiteral("14.12.2026  10:15:30 | ") + QString::fromUtf8(c.on));
        EXPECT_EQ(window->currentSheet(), QStringLiteral("tsOnOff"));
    }
    // These builds have neither the page nor its button.
    for (Build build : {Build::Zudu1a, Build::Zudu1b}) {
        open(build);
        EXPECT_EQ(window->pageButton(QStringLiteral("tsOnOff")), nullptr);
        EXPECT_EQ(window->findChild<OnOffLogPage*>(), nullptr);
    }
}

TEST_F(OnOffLogTest, ABlockWithABadCrcIsRepeatedAndNotListedWhenItNeverMatches)
{
    openPage(Build::Zudu4);
    fillAll("1E 0F 0A 0E 0C 1A 02 01");
    {
        // Two bad answers, then a good one: everything is listed.
        ScriptedUi ui;
        // Two wrong answers for block 750 and then a good one: the block is read 3 times, so the
        // log takes 54 + 2 = 56 requests.
        sim->addFault({CMD_READ_BLOCK, 750, 0}, {sim::FaultKind::WrongCrc}, 2);
        press();
        EXPECT_EQ(countBlock(750), 3);
        EXPECT_EQ(logRequests(), 56);
        EXPECT_EQ(lines().size(), 3564);
    }
    {
        // Never good: three repeats, the message, and only the blocks before it.
        ScriptedUi ui;
        ui.expectMessage(kLoadFailed);
        sim->clearRecord();
        // Ten faults outlast 1 + kRepeats tries, so the read stops at block 750. Only blocks 746
        // to 749 are listed, 4 * 66 lines, and block 751 is never asked for.
        sim->addFault({CMD_READ_BLOCK, 750, 0}, {sim::FaultKind::WrongCrc}, 10);
        press();
        EXPECT_EQ(countBlock(750), 1 + OnOffLogPage::kRepeats);
        EXPECT_EQ(countBlock(751), 0);
        EXPECT_EQ(lines().size(), 4 * 66);
        EXPECT_EQ(ui.pending(), 0);
    }
}

TEST_F(OnOffLogTest, ALinkDroppedMidReadListsTheBlocksReadSoFar)
{
    openPage(Build::Zudu4);
    fillAll("1E 0F 0A 0E 0C 1A 02 01");
    {
        ScriptedUi ui;
        press(); // the whole log once, so that a later read could leave old records behind
        ASSERT_EQ(lines().size(), 3564);
    }
    ScriptedUi ui;
    ui.expectMessage(kLoadFailed);
    sim->addFault({CMD_READ_BLOCK, 760, 0}, {sim::FaultKind::CloseBefore});
    press();
    EXPECT_EQ(ui.pending(), 0);
    // 14 blocks, 746 to 759, are listed and none of the first read's 3564 lines remain.
    EXPECT_EQ(lines().size(), (760 - 746) * 66);
    EXPECT_FALSE(page->reading());
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsOnOff"));
}

TEST_F(OnOffLogTest, ASecondPressDuringTheReadIsIgnoredAndClosingTheWindowStopsIt)
{
    openPage(Build::Zudu4);
    {
        ScriptedUi ui;
        // This press lands while the first read is running; the count staying at 54 shows it
        // starts no second read.
        QTimer::singleShot(0, window.get(), [this] { press(); });
        press();
        EXPECT_EQ(logRequests(), 54);
    }
    ScriptedUi ui;
    sim->clearRecord();
    // Closing the window mid-read ends it early, with no message and the page no longer reading.
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    press();
    EXPECT_LT(logRequests(), 54);
    EXPECT_FALSE(page->reading());
    EXPECT_EQ(ui.pending(), 0);
}

} // namespace
} // namespace luva::test
