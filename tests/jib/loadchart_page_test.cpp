// The load-chart editor opened from the mode page of the settings window: a chart
// edited and computed in the dialog goes into the page's zone grid on OK, the apply
// packs it into the mode block and the mode write sends it to the device.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>

#include "jib/loadcharteditor.h"
#include "scriptedui.h"
#include "zones_fixture.h"

namespace luva::test {
namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

class LoadChartPageTest : public JibWindowsTest {
protected:
    LoadChartEditor* editor() const
    {
        return windows.others.find<LoadChartEditor>(WindowKind::LoadChart);
    }
    void showMode(int mode)
    {
        if (page->tabs()->currentIndex() == mode - 1)
            settings->pageButton(QStringLiteral("tsRegim"))->click();
        else
            page->tabs()->setCurrentIndex(mode - 1);
    }
    void setSensorCodes(int modeIndex, int zero, int fullScale)
    {
        QByteArray b = sim->block(0);
        b[16 * modeIndex + 6] = char(zero & 0xff);
        b[16 * modeIndex + 7] = char(zero >> 8);
        b[16 * modeIndex + 14] = char(fullScale & 0xff);
        b[16 * modeIndex + 15] = char(fullScale >> 8);
        sim->setBlock(0, b);
    }
    QString dialogCell(int r, int c) const
    {
        const QTableWidgetItem* item = editor()->grid()->item(r, c);
        return item ? item->text() : QString();
    }
    void setDialogCell(int r, int c, const QString& text) { editor()->grid()->item(r, c)->setText(text); }
};

// Mode 2 of luva-zudu-1a: winch 1 of 20 t (channels 1 and 2), twelve zones from 3 m
// with 100 %, 94 %, 88 %, 82 %, ... of it.
TEST_F(LoadChartPageTest, AChartEditedInTheDialogIsWrittenWithTheMode)
{
    open(Build::Zudu1a);
    ASSERT_NE(editor(), nullptr);
    setSensorCodes(1, 1000, 3000);
    showMode(2);
    const QByteArray device = sim->block(2);

    bool ran = false;
    QTimer::singleShot(0, editor(), [&] {
        ran = true;
        ASSERT_TRUE(editor()->isVisible());
        EXPECT_EQ(dialogCell(0, 3), "20");
        EXPECT_EQ(dialogCell(1, 3), "19"); // 94 % of 20 t
        EXPECT_EQ(editor()->zoneCountEdit()->value(), 12);
        // four zones out to 9 m, zone 3 now 10 t
        for (int r = 4; r < 12; ++r)
            setDialogCell(r, 1, "0");
        setDialogCell(2, 3, "10");
        editor()->findChild<QPushButton*>("bbCalc")->click();
        EXPECT_EQ(editor()->zoneCountEdit()->value(), 4);
        editor()->findChild<QPushButton*>("bbOk")->click();
    });
    zones->editorButton()->click();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(editor()->isVisible());

    ScriptedUi ui;
    ui.expectMessage(QStringLiteral("Режим сконфигурирован!"));
    page->applyButton()->click();
    EXPECT_EQ(ui.pending(), 0);
    // code, percent, reach in 0,1 m: the unedited percents as they were, 10 t as 50 %,
    // the zones beyond the fourth with reach 0; nothing else of the block changed
    const QByteArray zonesAfter = hex("E803 64 1E00  8206 5E 3200  1D09 32 4600  B80B 52 5A00"
                                      "9808 4C 0000  C409 46 0000  F00A 40 0000  1C0C 3A 0000"
                                      "480D 34 0000  740E 2E 0000  A00F 28 0000  CC10 22 0000");
    auto expectWritten = [&](const QByteArray& block) {
        EXPECT_EQ(block.mid(91, 60).toHex(' '), zonesAfter.toHex(' '));
        EXPECT_EQ(block.left(91), device.left(91));
        EXPECT_EQ(block.mid(151), device.mid(151));
    };
    expectWritten(session->store->bytes(BlockId::Mode2));

    page->writeButton()->click();
    expectWritten(sim->block(2));
}

} // namespace
} // namespace luva::test
