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
    TForm11 form{session};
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
    EXPECT_FALSE(form.cbTextLog->isChecked());
    form.appendLine("one");
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    form.cbTextLog->setChecked(true);
    form.appendLine("one");
    form.appendLine("two");
    form.cbTextLog->setChecked(false);
    form.appendLine("lost");
    form.cbTextLog->setChecked(true);
    form.appendLine("three");
    EXPECT_EQ(form.Memo1->toPlainText(), "one\ntwo\nthree");
}

TEST_F(TextLogTest, FirstSaveIsNumberZeroAndHoldsEveryLineWithCrLf)
{
    form.cbTextLog->setChecked(true);
    form.appendLine("09:05:07.042\t16384\t-0,5");
    form.appendLine("09:05:07.347\t16385\t-0,5");
    ui.expectMessage("Сохранено в ADCLog0.txt");
    form.sBitBtn2->click();
    EXPECT_EQ(file(0), "09:05:07.042\t16384\t-0,5\r\n09:05:07.347\t16385\t-0,5\r\n");
}

TEST_F(TextLogTest, SaveTakesTheFirstFreeNumber)
{
    touch(0);
    touch(1);
    ui.expectMessage("Сохранено в ADCLog2.txt");
    form.sBitBtn2Click();
    EXPECT_EQ(file(2), "");
    QFile::remove(dir.filePath("ADCLog0.txt"));
    ui.expectMessage("Сохранено в ADCLog0.txt");
    form.sBitBtn2Click();
    EXPECT_EQ(file(0), ""); // an empty memo gives an empty file
}

TEST_F(TextLogTest, UnwritableFolderReportsTheErrorAndKeepsTheMemo)
{
    Session elsewhere{profileFor(Build::Zudu4), dir.filePath("missing folder")};
    TForm11 log{elsewhere};
    log.cbTextLog->setChecked(true);
    log.appendLine("kept");
    ui.expectError();
    log.sBitBtn2Click();
    EXPECT_EQ(log.Memo1->toPlainText(), "kept");
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(int(ui.shown()[0].kind), int(test::ScriptedUi::Kind::Error));
}

TEST_F(TextLogTest, CopyTakesTheWholeTextAndLeavesTheCaretAtTheStart)
{
    form.cbTextLog->setChecked(true);
    form.appendLine("a\t1");
    form.appendLine("b\t2");
    QApplication::clipboard()->clear();
    form.sBitBtn1->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "a\t1\nb\t2");
    EXPECT_EQ(form.Memo1->textCursor().position(), 0);
    EXPECT_FALSE(form.Memo1->textCursor().hasSelection());
}

TEST_F(TextLogTest, ClearEmptiesTheMemoAndLinesResumeAtTheTop)
{
    form.cbTextLog->setChecked(true);
    form.appendLine("old");
    form.sBitBtn3->click();
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    form.appendLine("new");
    EXPECT_EQ(form.Memo1->toPlainText(), "new");
}

TEST(TextLogWidth, PerBuild)
{
    QTemporaryDir dir;
    for (Build b : kAllBuilds) {
        Session s{profileFor(b), dir.path()};
        TForm11 f{s};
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
