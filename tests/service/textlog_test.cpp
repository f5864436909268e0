// The text-log window: the switch, save with its numbering and format, copy, clear.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "scriptedui.h"
#include "session.h"
#include "textlog.h"

namespace luva {
namespace {

class TextLogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Session session{profileFor(Build::Zudu4), dir.path()};
    TextLogWindow form{session};
    test::ScriptedUi ui;

    QByteArray file(int n) const
    {
        QFile f(dir.filePath("ADCLog" + QString::number(n) + ".txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void touch(int n) const
    {
        QFile f(dir.filePath("ADCLog" + QString::number(n) + ".txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(TextLogTest, LinesArriveOnlyWhileTheSwitchIsTicked)
{
    EXPECT_EQ(form.windowTitle(), "Текст лог");
    EXPECT_FALSE(form.loggingCheck->isChecked());
    form.appendLine("one");
    EXPECT_TRUE(form.logView->toPlainText().isEmpty());
    form.loggingCheck->setChecked(true);
    form.appendLine("one");
    form.appendLine("two");
    form.loggingCheck->setChecked(false);
    form.appendLine("lost");
    form.loggingCheck->setChecked(true);
    form.appendLine("three");
    EXPECT_EQ(form.logView->toPlainText(), "one\ntwo\nthree");
}

TEST_F(TextLogTest, FirstSaveIsNumberZeroAndHoldsEveryLineWithCrLf)
{
    form.loggingCheck->setChecked(true);
    form.appendLine("09:05:07.042\t16384\t-0,5");
    form.appendLine("09:05:07.347\t16385\t-0,5");
    ui.expectMessage("Сохранено в ADCLog0.txt");
    form.saveButton->click();
    EXPECT_EQ(file(0), "09:05:07.042\t16384\t-0,5\r\n09:05:07.347\t16385\t-0,5\r\n");
}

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

TEST_F(TextLogTest, UnwritableFolderReportsTheErrorAndKeepsTheMemo)
{
    Session elsewhere{profileFor(Build::Zudu4), dir.filePath("missing folder")};
    TextLogWindow log{elsewhere};
    log.loggingCheck->setChecked(true);
    log.appendLine("kept");
    ui.expectError();
    log.onSaveClicked();
    EXPECT_EQ(log.logView->toPlainText(), "kept");
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(int(ui.shown()[0].kind), int(test::ScriptedUi::Kind::Error));
}

TEST_F(TextLogTest, CopyTakesTheWholeTextAndLeavesTheCaretAtTheStart)
{
    form.loggingCheck->setChecked(true);
    form.appendLine("a\t1");
    form.appendLine("b\t2");
    QApplication::clipboard()->clear();
    form.copyButton->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "a\t1\nb\t2");
    EXPECT_EQ(form.logView->textCursor().position(), 0);
    EXPECT_FALSE(form.logView->textCursor().hasSelection());
}

TEST_F(TextLogTest, ClearEmptiesTheMemoAndLinesResumeAtTheTop)
{
    form.loggingCheck->setChecked(true);
    form.appendLine("old");
    form.clearButton->click();
    EXPECT_TRUE(form.logView->toPlainText().isEmpty());
    form.appendLine("new");
    EXPECT_EQ(form.logView->toPlainText(), "new");
}

TEST(TextLogWidth, PerBuild)
{
    QTemporaryDir dir;
    for (Build b : kAllBuilds) {
        Session s{profileFor(b), dir.path()};
        TextLogWindow f{s};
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
