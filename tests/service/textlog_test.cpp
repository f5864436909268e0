// The text-log window: the switch, save with its numbering and format, copy, clear.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "monitoringcontrols.h"
#include "service/monitoring.h"
#include "scriptedui.h"
#include "shell/session.h"
#include "shell/textlog.h"
#include "textlogcontrols.h"

namespace luva {
namespace {

using test::controlsOf;

// Each test gets a fresh temporary folder, a Zudu4 session rooted there and a log window on that
// session. Members are built in declaration order, so the folder exists before the session takes
// its path, and the session exists before the window uses it.
class TextLogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Session session{profileFor(Build::Zudu4), dir.path()};
    TextLogWindow form{session};
    // Tests call expectMessage or expectError on it before the action that shows the message, and
    // read what was shown back through shown().
    test::ScriptedUi ui;

    // A file that cannot be opened reads as "<missing>", so a save that wrote nothing cannot be
    // mistaken for one that wrote an empty file.
    QByteArray file(int n) const
    {
        QFile f(dir.filePath("ADCLog" + QString::number(n) + ".txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Creates an empty ADCLog<n>.txt so that saving must skip that number. An ASSERT failure here
    // ends only this helper, not the calling test.
    void touch(int n) const
    {
        QFile f(dir.filePath("ADCLog" + QString::number(n) + ".txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

// Lines appended while the switch is off are dropped, not held back. So "lost" never shows, even
// after the switch is ticked again.
TEST_F(TextLogTest, LinesArriveOnlyWhileTheSwitchIsTicked)
{
    EXPECT_EQ(form.windowTitle(), "Текст лог");
    EXPECT_FALSE(controlsOf(form).loggingCheck->isChecked());
    form.appendLine("one");
    EXPECT_TRUE(controlsOf(form).logView->toPlainText().isEmpty());
    controlsOf(form).loggingCheck->setChecked(true);
    form.appendLine("one");
    form.appendLine("two");
    controlsOf(form).loggingCheck->setChecked(false);
    form.appendLine("lost");
    controlsOf(form).loggingCheck->setChecked(true);
    form.appendLine("three");
    EXPECT_EQ(controlsOf(form).logView->toPlainText(), "one\ntwo\nthree");
}

// The view joins lines with \n, but the file ends every line with CRLF, the last one included: two
// lines give "…-0,5\r\n…-0,5\r\n".
TEST_F(TextLogTest, FirstSaveIsNumberZeroAndHoldsEveryLineWithCrLf)
{
    controlsOf(form).loggingCheck->setChecked(true);
    form.appendLine("09:05:07.042\t16384\t-0,5");
    form.appendLine("09:05:07.347\t16385\t-0,5");
    ui.expectMessage("Сохранено в ADCLog0.txt");
    controlsOf(form).saveButton->click();
    EXPECT_EQ(file(0), "09:05:07.042\t16384\t-0,5\r\n09:05:07.347\t16385\t-0,5\r\n");
}

// With 0 and 1 taken, the save goes to 2. Once 0 is removed, the next save goes to 0 again, so the
// search for a free number starts from zero on every save.
TEST_F(TextLogTest, SaveTakesTheFirstFreeNumber)
{
    touch(0);
    touch(1);
    ui.expectMessage("Сохранено в ADCLog2.txt");
    form.onSaveClicked();
    EXPECT_EQ(file(2), "");
    QFile::remove(dir.filePath("ADCLog0.txt"));
    ui.expectMessage("Сохранено в ADCLog0.txt");
    form.onSaveClicked();
    EXPECT_EQ(file(0), ""); // an empty memo gives an empty file
}

// The session points at a folder that does not exist, so writing fails. Exactly one error is shown
// and the text stays in the view.
TEST_F(TextLogTest, UnwritableFolderReportsTheErrorAndKeepsTheMemo)
{
    Session elsewhere{profileFor(Build::Zudu4), dir.filePath("missing folder")};
    TextLogWindow log{elsewhere};
    controlsOf(log).loggingCheck->setChecked(true);
    log.appendLine("kept");
    ui.expectError();
    log.onSaveClicked();
    EXPECT_EQ(controlsOf(log).logView->toPlainText(), "kept");
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(int(ui.shown()[0].kind), int(test::ScriptedUi::Kind::Error));
}

TEST_F(TextLogTest, CopyTakesTheWholeTextAndLeavesTheCaretAtTheStart)
{
    controlsOf(form).loggingCheck->setChecked(true);
    form.appendLine("a\t1");
    form.appendLine("b\t2");
    // Cleared first, so a stale clipboard cannot make the comparison pass.
    QApplication::clipboard()->clear();
    controlsOf(form).copyButton->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "a\t1\nb\t2");
    EXPECT_EQ(controlsOf(form).logView->textCursor().position(), 0);
    EXPECT_FALSE(controlsOf(form).logView->textCursor().hasSelection());
}

// After a clear, the next line takes the first line, with no empty line left above it.
TEST_F(TextLogTest, ClearEmptiesTheMemoAndLinesResumeAtTheTop)
{
    controlsOf(form).loggingCheck->setChecked(true);
    form.appendLine("old");
    controlsOf(form).clearButton->click();
    EXPECT_TRUE(controlsOf(form).logView->toPlainText().isEmpty());
    form.appendLine("new");
    EXPECT_EQ(controlsOf(form).logView->toPlainText(), "new");
}

// Long lines stay whole on one line and each column starts at the same place on
// every line, whatever the width of the values before it; the file keeps the TABs.
TEST(TextLogColumns, NoWrapAndTheColumnsAlignInEveryBuild)
{
    for (Build b : kAllBuilds) {
        // Labels any failure with the build's profile id, since every build runs through the same
        // checks.
        SCOPED_TRACE(profileFor(b).id.toStdString());
        QTemporaryDir dir;
        Session s{profileFor(b), dir.path()};
        TextLogWindow f{s};
        // Shown so that layout and cursorRect give real pixel positions.
        f.show();
        EXPECT_EQ(controlsOf(f).logView->lineWrapMode(), QPlainTextEdit::NoWrap);
        controlsOf(f).loggingCheck->setChecked(true);
        const QStringList lines{"09:05:07.042\t1\t-327,68\t0\t65535\t-0,5\t100\t1\t2",
                                "09:05:07.347\t65535\t0\t-12,5\t7\t100\t-0,05\t12,34\t3"};
        for (const QString& line : lines)
            f.appendLine(line);
        QTextDocument* doc = controlsOf(f).logView->document();
        ASSERT_EQ(doc->blockCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(doc->findBlockByNumber(i).layout()->lineCount(), 1) << i;
        // the left edge of each field, line by line
        auto starts = [&](int line) {
            const QTextBlock block = doc->findBlockByNumber(line);
            std::vector<int> xs;
            int at = 0;
            for (const QString& field : block.text().split('\t')) {
                QTextCursor c(block);
                c.setPosition(block.position() + at);
                xs.push_back(controlsOf(f).logView->cursorRect(c).left());
                at += int(field.size()) + 1;
            }
            return xs;
        };
        EXPECT_EQ(starts(0), starts(1));
        // The file form keeps the TABs, ends each line with CRLF and is compared as Latin-1 bytes.
        EXPECT_EQ(logFileBytes(controlsOf(f).logView->toPlainText()), (lines.join("\r\n") + "\r\n").toLatin1());
        f.hide();
    }
}

// Opened from the monitoring window or not, the log comes up centred on the main window.
TEST(TextLogPlace, CentredOnTheMainWindow)
{
    QTemporaryDir dir;
    for (Build b : {Build::Zudu4, Build::Zudu5}) {
        SCOPED_TRACE(profileFor(b).id.toStdString());
        Session s{profileFor(b), dir.path()};
        QWidget main;
        // The main window is small and placed so that the log, centred on it, fits on the screen.
        main.setGeometry(300, 250, 200, 100); // the log fits the screen around it
        main.show();
        TextLogWindow log{s};
        log.setMainWindow(&main);
        MonitoringWindow monitoring{s};
        monitoring.setTextLog(&log);
        monitoring.setGeometry(10, 10, 899, 548);
        monitoring.show();
        controlsOf(monitoring).textLogButton->click();
        ASSERT_TRUE(log.isVisible());
        const QPoint offset = log.frameGeometry().center() - main.frameGeometry().center();
        // A tolerance of 2 in Manhattan length allows for rounding when the centre is worked out.
        EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
        // hidden, the main window moved, shown again: centred on it again
        log.hide();
        // The main window moves while the log is hidden, so the position must be worked out again
        // at each showing, not remembered.
        main.move(350, 260);
        controlsOf(monitoring).textLogButton->click();
        const QPoint again = log.frameGeometry().center() - main.frameGeometry().center();
        EXPECT_LE(again.manhattanLength(), 2) << again.x() << "," << again.y();
        log.hide();
        monitoring.close();
    }
}

TEST(TextLogWidth, PerBuild)
{
    QTemporaryDir dir;
    for (Build b : kAllBuilds) {
        Session s{profileFor(b), dir.path()};
        TextLogWindow f{s};
        // Zudu4 and Norda start at 534 wide and can be widened. Every other build is fixed at 377.
        if (b == Build::Zudu4 || b == Build::Norda) {
            EXPECT_EQ(f.minimumWidth(), 534) << int(b);
            EXPECT_GT(f.maximumWidth(), 534) << int(b);
        } else {
            EXPECT_EQ(f.minimumWidth(), 377) << int(b);
            EXPECT_EQ(f.maximumWidth(), 377) << int(b);
        }
    }
}

} // namespace
} // namespace luva
