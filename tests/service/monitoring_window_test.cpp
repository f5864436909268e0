// The monitoring window without a device: the decode tick on records placed in the
// reply area, the bit lists and their names, the chart controls, opening and closing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "service/chartmodel.h"
#include "service/chartview.h"
#include "monitoring_rig.h"
#include "records.h"
#include "scriptedui.h"

namespace luva {
namespace {

using test::controlsOf;
using test::MonitoringRig;
using test::RecordBuilder;

// The colour the decode tick paints both lamps.
const QColor kBlack(0, 0, 0);

// ---- decode tick ---------------------------------------------------------------

TEST(MonitoringDecode, ZeroBufferShowsTheMismatchAndZeros)
{
    MonitoringRig rig(Build::Zudu4);
    // Sixty-four zero bytes: the tick still runs, shows its mismatch caption and reads every field
    // as zero.
    rig.decode(QByteArray(64, '\0'));
    MonitoringWindow& f = *rig.form;
    EXPECT_EQ(f.windowTitle(), "Ошибка CRC EE и 00");
    for (int n = 1; n <= 8; ++n)
        for (int i = 0; i < 8; ++i)
            EXPECT_FALSE(f.listTicked(n, i)) << n << "/" << i;
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(f.valueText(1, r), "0") << r;
    // Unlike the other rows, the "Режим=" row shows 1 for an all-zero area.
    EXPECT_EQ(f.valueText(2, 5), "1"); // "Режим="
    EXPECT_EQ(controlsOf(f).valueList2->item(4, 0)->text(), "Режим=");
    // The poll count rises with each decode tick, a mismatched one included.
    EXPECT_EQ(f.pollCount(), 1u);
}

TEST(MonitoringDecode, MatchingRecordTicksExactlyTheSetBits)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    // A sealed record carries a matching check value, so the caption reads as a live link.
    rig.decode(RecordBuilder().sealed());
    EXPECT_EQ(f.windowTitle(), "Прямая связь");
    // outputs 0b10000001, inputs bit 2, errors 1 bit 7, errors 2 bit 1
    rig.decode(RecordBuilder().u8(2, 0x81).u8(0, 0x04).u8(6, 0x80).u8(7, 0x02).sealed());
    struct Tick {
        int list, item;
    };
    // Exactly these five items are ticked, and every other item of every list is not.
    const std::vector<Tick> ticked{{6, 0}, {6, 7}, {5, 2}, {8, 7}, {1, 1}};
    for (int n = 1; n <= 8; ++n)
        for (int i = 0; i < 8; ++i) {
            const bool expected = std::any_of(ticked.begin(), ticked.end(),
                                              [&](Tick t) { return t.list == n && t.item == i; });
            EXPECT_EQ(f.listTicked(n, i), expected) << "list " << n << " item " << i;
        }
    // a mismatching record is still shown
    rig.decode(RecordBuilder().u8(3, 0x01).broken());
    EXPECT_TRUE(f.listTicked(7, 0));
    EXPECT_TRUE(f.windowTitle().startsWith("Ошибка CRC "));
}

TEST(MonitoringDecode, ErrorWordReplacesIndicatorOne)
{
    MonitoringRig rig(Build::Zudu4);
    // The set error bit puts the code from byte 29 into row 6 of the second table as "E-13". Row 7
    // is taken from the words at 17 and 19.
    rig.decode(RecordBuilder().u16(6, 0x0001).u8(29, 13).u16(17, 5000).u16(19, 10000).sealed());
    EXPECT_EQ(rig.form->valueText(2, 6), "E-13");
    EXPECT_EQ(rig.form->valueText(2, 7), "100");
}

TEST(MonitoringDecode, WhatOtherWritersLeaveIsReadAtTheRecordSize)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    // after a connect: the device information in bytes 0..14, zeros elsewhere
    rig.poller().replyBuffer.replace(0, 15, QByteArray("LUVA-4  \x04\x04\x01\x02\0\0\0", 15));
    rig.poller().decodeOnce();
    EXPECT_TRUE(f.windowTitle().startsWith("Ошибка CRC ")) << f.windowTitle().toStdString();
    EXPECT_TRUE(f.windowTitle().endsWith(" и 00"));
    // a shorter area reads as zero-padded; the CRC stays at byte 63
    rig.poller().replyBuffer = QByteArray(15, '\0');
    rig.poller().decodeOnce();
    EXPECT_EQ(f.windowTitle(), "Ошибка CRC EE и 00");
}

TEST(MonitoringDecode, NordaShowsThePipelayerRecordInItsSixLists)
{
    MonitoringRig rig(Build::Norda);
    MonitoringWindow& f = *rig.form;
    // The Norda record is 32 bytes, and lists 2 and 3 do not exist at all.
    EXPECT_EQ(rig.poller().replyBuffer.size(), 32);
    EXPECT_EQ(controlsOf(f).bitLists[2], nullptr);
    EXPECT_EQ(controlsOf(f).bitLists[3], nullptr);
    EXPECT_EQ(f.listNames(5)[0], "Противовес д1");
    EXPECT_EQ(f.listNames(6)[3], "Слабина");
    EXPECT_EQ(f.listNames(6)[4], "");
    rig.decode(RecordBuilder(32).u16(4, 0x0100).u8(19, 7).u16(26, 0xFFFB).u16(24, 1234).u8(0, 0x08).sealed());
    EXPECT_EQ(f.windowTitle(), "Прямая связь");
    EXPECT_TRUE(f.listTicked(1, 0)); // "Нет даты": bit 0 of byte 5
    EXPECT_TRUE(f.listTicked(5, 3)); // "Блокировка" input
    EXPECT_EQ(f.valueText(2, 7), "E-7");
    // The word at 26, 0xFFFB, is read as signed -5 and shown as "-0,5". The word at 24, 1234, is
    // shown as "12,34", with a comma as the decimal mark.
    EXPECT_EQ(f.valueText(2, 4), "-0,5");
    EXPECT_EQ(f.valueText(2, 3), "12,34");
    // Byte 19 holds the error code 7, shown as "E-7" in row 7.
    EXPECT_EQ(f.valueText(2, 6), "1");
}

TEST(MonitoringDecode, ShortNameListsNeverStopTheTick)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    // Only one line is typed for list 8.
    f.onListTitleDoubleClicked(8);
    controlsOf(f).nameEditor->setPlainText("только одна");
    f.onCloseEditorClicked();
    // every bit keeps an item
    EXPECT_EQ(f.listNames(8).size(), 8);
    EXPECT_EQ(f.listNames(8)[0], "только одна");
    controlsOf(f).pollingCheck->setChecked(true);
    // All eight bits of byte 6 tick all eight items of list 8, and the decode timer stays running.
    rig.decode(RecordBuilder().u8(6, 0xFF).sealed());
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(f.listTicked(8, i));
    EXPECT_TRUE(rig.poller().decodeTimer()->isActive());
    // Unticking the switch stops the timers before the rig is destroyed.
    controlsOf(f).pollingCheck->setChecked(false);
}

// ---- chart points ----------------------------------------------------------------

TEST(MonitoringChart, PointsPerStateWithLabelsCountingTicks)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    // The word at 9 feeds ADC series 0. The signed word at 30, -50, feeds load series 4 as -0.5.
    const QByteArray good = RecordBuilder().u16(9, 16000).s16(30, -50).sealed();
    rig.decode(good); // graph switch off: nothing
    EXPECT_EQ(f.chart().pointCount(), 0);
    controlsOf(f).graphCheck->setChecked(true);
    rig.decode(good);
    // The third tick is a mismatch and adds no point.
    rig.decode(RecordBuilder().u16(9, 1).broken()); // mismatch: nothing
    rig.poller().lastPollFailed = true;
    // A failed poll over the held good record adds a point, flagged black.
    rig.decode(good); // the held record, in black
    ASSERT_EQ(f.chart().pointCount(), 2);
    const SeriesData& adc1 = f.chart().series(0).data;
    const SeriesData& load1 = f.chart().series(4).data;
    EXPECT_EQ(adc1.value(0), 16000);
    EXPECT_EQ(load1.value(0), -0.5);
    EXPECT_FALSE(adc1.black(0));
    EXPECT_TRUE(adc1.black(1));
    EXPECT_TRUE(load1.black(1));
    // Labels count decode ticks, not points. The points come from the second and fourth ticks.
    EXPECT_EQ(f.chart().label(0), "2");
    EXPECT_EQ(f.chart().label(1), "4");
    // clearing restarts the labels
    f.onChartDoubleClicked();
    EXPECT_EQ(f.chart().pointCount(), 0);
    rig.poller().lastPollFailed = false;
    rig.decode(good);
    EXPECT_EQ(f.chart().label(0), "1");
}

// The jib builds zero the reply area before each poll: a failed poll goes on the
// chart in black at the last intact record's values, never at the zeros.
TEST(MonitoringChart, JibBuildsPlotIntactRecordsAndFailedPollsInBlack)
{
    for (Build build : {Build::Zudu5, Build::Zudu1a, Build::Zudu1b}) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        MonitoringRig rig(build);
        MonitoringWindow& f = *rig.form;
        controlsOf(f).graphCheck->setChecked(true);
        rig.poller().lastPollFailed = true;
        // A failed poll before any intact record has nothing to plot.
        rig.decode(QByteArray(64, '\0')); // a failed poll before any reading: nothing to hold
        rig.poller().lastPollFailed = false;
        rig.decode(RecordBuilder().u16(9, 5).broken());
        EXPECT_EQ(f.chart().pointCount(), 0);
        // The word at 9 feeds series 0 and the word at 15 feeds series 3. These builds have four
        // series.
        rig.decode(RecordBuilder().u16(9, 5).u16(15, 7).sealed());
        ASSERT_EQ(f.chart().pointCount(), 1);
        EXPECT_EQ(f.chart().seriesCount(), 4);
        EXPECT_FALSE(f.chart().series(0).data.black(0));

        rig.poller().lastPollFailed = true;
        // A failed poll over a zeroed area: the lists show the zeros, while the chart adds a black
        // point at the held values 5 and 7, labelled with tick 4.
        rig.decode(QByteArray(64, '\0'));
        EXPECT_EQ(f.windowTitle(), "Ошибка CRC EE и 00");
        EXPECT_EQ(f.valueText(1, 1), "0"); // the lists show what the area holds
        ASSERT_EQ(f.chart().pointCount(), 2);
        EXPECT_TRUE(f.chart().series(0).data.black(1));
        EXPECT_EQ(f.chart().series(0).data.value(1), 5);
        EXPECT_EQ(f.chart().series(3).data.value(1), 7);
        EXPECT_EQ(f.chart().label(1), "4");
    }
}

TEST(MonitoringChart, FailedPollsShowNoLiveLinkCaption)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    rig.decode(RecordBuilder().sealed());
    EXPECT_EQ(f.windowTitle(), "Прямая связь");
    rig.poller().lastPollFailed = true;
    // The caption for a failed poll replaces the live-link caption even though the held record is
    // good.
    rig.poller().decodeOnce(); // same, good record still held
    EXPECT_EQ(f.windowTitle(), "Нет связи с прибором");
    rig.poller().lastPollFailed = false;
    rig.poller().decodeOnce();
    EXPECT_EQ(f.windowTitle(), "Прямая связь");
}

// Sensor boxes: series shown per box, legend from the count of ticked boxes.
TEST(MonitoringChart, SensorBoxesShowTheirSeriesAndTheLegend)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    ChartModel& m = f.chart();
    // The legend starts visible.
    EXPECT_TRUE(m.legendVisible);
    for (QCheckBox* b : controlsOf(f).seriesChecks)
        b->setChecked(false);
    // Box k controls series k and k+4. With only box 2 ticked, series 1 and 5 are shown, and a
    // single ticked box hides the legend.
    controlsOf(f).seriesChecks[1]->setChecked(true);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m.series(i).visible, i == 1 || i == 5) << i;
    EXPECT_FALSE(m.legendVisible);
    // A second ticked box brings the legend back.
    controlsOf(f).seriesChecks[3]->setChecked(true);
    EXPECT_TRUE(m.legendVisible);
    EXPECT_TRUE(m.series(3).visible && m.series(7).visible);

    // In the two-winch build, box 3 is hidden but box 4 stays ticked. Group 3 is hidden, yet its
    // list still exists.
    MonitoringRig two(Build::Zudu2w);
    EXPECT_TRUE(controlsOf(*two.form).seriesChecks[2]->isHidden());
    EXPECT_TRUE(controlsOf(*two.form).seriesChecks[3]->isChecked());
    controlsOf(*two.form).seriesChecks[0]->setChecked(false);
    EXPECT_FALSE(two.form->chart().series(0).visible);
    EXPECT_TRUE(two.form->chart().legendVisible); // the hidden boxes stay ticked
    EXPECT_TRUE(controlsOf(*two.form).bitListGroups[3]->isHidden());
    EXPECT_NE(controlsOf(*two.form).bitLists[3], nullptr);

    MonitoringRig norda(Build::Norda);
    // In Norda, box 1 controls series 0 alone. Series 4, "Фильтр", stays shown whatever the boxes
    // do.
    controlsOf(*norda.form).seriesChecks[0]->setChecked(false);
    EXPECT_FALSE(norda.form->chart().series(0).visible);
    EXPECT_TRUE(norda.form->chart().series(4).visible); // "Фильтр" has no box
}

TEST(MonitoringChart, LoadViewAndTrackBar)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    ChartModel& m = f.chart();
    // The slider at 17000 moves the left axis to this range.
    controlsOf(f).chartSlider->setValue(17000);
    EXPECT_EQ(m.left, (AxisRange{-616, 33384}));
    controlsOf(f).loadViewCheck->setChecked(true);
    // The load view sets the load range, hides the slider, and shows only series 4 to 7.
    EXPECT_EQ(m.left, kLoadRange);
    EXPECT_EQ(m.title, "Нагрузка по датчикам во времени");
    EXPECT_TRUE(controlsOf(f).chartSlider->isHidden());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m.series(i).visible, i >= 4) << i;
    controlsOf(f).loadViewCheck->setChecked(false);
    // Leaving the load view sets the ADC range back, not the range the slider gave.
    EXPECT_EQ(m.left, kAdcRange);
    EXPECT_EQ(m.title, "АЦП датчиков во времени");
    EXPECT_FALSE(controlsOf(f).chartSlider->isHidden());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m.series(i).visible, i < 4) << i;

    MonitoringRig jib(Build::Zudu1a);
    // The Zudu1a build hides the load view switch.
    EXPECT_TRUE(controlsOf(*jib.form).loadViewCheck->isHidden());
}

TEST(MonitoringChart, ChartOnlyViewHidesTheListsAndBack)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    controlsOf(f).chartOnlyButton->click();
    // Tag records the view: 1 for chart-only, 0 for the normal view.
    EXPECT_EQ(controlsOf(f).chartView->Tag, 1);
    EXPECT_TRUE(controlsOf(f).bitListStrip->isHidden() && controlsOf(f).valueList1->isHidden() && controlsOf(f).valueList2->isHidden());
    controlsOf(f).chartOnlyButton->click();
    EXPECT_EQ(controlsOf(f).chartView->Tag, 0);
    EXPECT_FALSE(controlsOf(f).bitListStrip->isHidden() || controlsOf(f).valueList1->isHidden() || controlsOf(f).valueList2->isHidden());
}

// ---- text log ------------------------------------------------------------------------

TEST(MonitoringLog, OneLinePerIntactRecordWithTheFixedClock)
{
    struct Case {
        Build build;
        QByteArray record;
        QString line;
    };
    // Each line is the time, then tab-separated values. For Zudu4 these are the ADC words at 9,
    // 11, 13 and 15, then the loads at 30 to 36 divided by 100, so -50 gives "-0,5" and 10000
    // gives "100". Zudu2w logs two of each: 1 gives "0,01". In the Zudu5 line, the load at 30 does
    // not appear.
    const Case cases[] = {
        {Build::Zudu4,
         RecordBuilder().u16(9, 16001).u16(15, 4).s16(30, -50).s16(36, 10000).sealed(),
         "14:07:09.005\t16001\t0\t0\t4\t-0,5\t0\t0\t100"},
        {Build::Zudu2w, RecordBuilder().u16(11, 9).s16(32, 1).sealed(), "14:07:09.005\t0\t9\t0\t0,01"},
        {Build::Zudu5, RecordBuilder().u16(13, 3).s16(30, 99).sealed(), "14:07:09.005\t0\t0\t3\t0"},
        {Build::Norda, RecordBuilder(32).u16(7, 12).u16(13, 34).sealed(), "14:07:09.005\t12\t0\t0\t34"},
    };
    for (const Case& c : cases) {
        MonitoringRig rig(c.build);
        // A fixed clock, so the line's time is known. The date does not appear in the line.
        rig.ui.setNow(QDateTime(QDate(2024, 3, 1), QTime(14, 7, 9, 5)));
        controlsOf(*rig.log).loggingCheck->setChecked(true);
        rig.decode(c.record);
        EXPECT_EQ(controlsOf(*rig.log).logView->toPlainText(), c.line) << profileFor(c.build).id.toStdString();
        // a mismatch and a failed poll add nothing
        QByteArray bad = c.record;
        // Flipping the last byte's lowest bit breaks the check value.
        bad[bad.size() - 1] = char(bad.back() ^ 1);
        rig.decode(bad);
        // A failed poll over a good record adds no line either.
        rig.poller().lastPollFailed = true;
        rig.decode(c.record);
        EXPECT_EQ(controlsOf(*rig.log).logView->toPlainText(), c.line) << profileFor(c.build).id.toStdString();
    }
}

TEST(MonitoringLog, SwitchOffAddsNothing)
{
    MonitoringRig rig(Build::Zudu4);
    // With the logging switch never ticked, an intact record adds nothing.
    rig.decode(RecordBuilder().sealed());
    EXPECT_TRUE(controlsOf(*rig.log).logView->toPlainText().isEmpty());
}

// ---- names and their files --------------------------------------------------------

TEST(MonitoringNames, EditorLoadsTheBoxAndAppliesItsLines)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    // The window is shown at its designed size so the double-clicks reach the group boxes.
    f.resize(899, 548);
    f.show();
    // Double-clicking the group's frame opens the editor on list 6, with the panel at the group's
    // left edge.
    QTest::mouseDClick(controlsOf(f).bitListGroups[6], Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(controlsOf(f).nameEditorPanel->isVisible());
    EXPECT_EQ(f.editedList(), 6);
    EXPECT_EQ(controlsOf(f).nameEditorPanel->x(), controlsOf(f).bitListGroups[6]->mapTo(&f, QPoint(0, 0)).x());
    EXPECT_EQ(controlsOf(f).nameEditor->toPlainText().split('\n'), f.listNames(6));
    EXPECT_EQ(f.listNames(6)[0], "Выход 1");
    // another box while open: its names instead, the edit dropped
    controlsOf(f).nameEditor->setPlainText("dropped");
    QTest::mouseDClick(controlsOf(f).bitListGroups[4], Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(f.editedList(), 4);
    EXPECT_EQ(controlsOf(f).nameEditor->toPlainText().split('\n')[0], "Блокировка");
    // Nine lines are given, more than the eight bits, and the final line end adds no empty tenth
    // name.
    controlsOf(f).nameEditor->setPlainText("А\nБ\nВ\nГ\nД\nЕ\nЖ\nЗ\nИ\n");
    // Byte 5 ticks every item of list 4 while the editor is open, but applying the names clears
    // the ticks.
    rig.decode(RecordBuilder().u8(5, 0xFF).sealed());
    controlsOf(f).closeEditorButton->click();
    EXPECT_FALSE(controlsOf(f).nameEditorPanel->isVisible());
    EXPECT_EQ(f.listNames(4), QStringList({"А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И"}));
    EXPECT_FALSE(f.listTicked(4, 0)); // ticks cleared until the next decode
    EXPECT_EQ(f.listNames(6)[0], "Выход 1");
    f.close();
}

TEST(MonitoringNames, CloseWritesAllEightFilesAndOpeningReadsThem)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    // Closing a window that was never shown still writes all eight name files.
    f.close(); // never shown: the close rules still run
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(QFile::exists(rig.boxPath(n))) << n;
    QFile box7(rig.boxPath(7));
    ASSERT_TRUE(box7.open(QIODevice::ReadOnly));
    // Eight lines numbered 1 to 8, each ended by CR LF.
    EXPECT_EQ(box7.readAll(), "\xD1\xE8\xED\xE3\xE0\xEB 1\r\n\xD1\xE8\xED\xE3\xE0\xEB 2\r\n\xD1\xE8\xED\xE3\xE0\xEB 3\r\n"
                              "\xD1\xE8\xED\xE3\xE0\xEB 4\r\n\xD1\xE8\xED\xE3\xE0\xEB 5\r\n\xD1\xE8\xED\xE3\xE0\xEB 6\r\n"
                              "\xD1\xE8\xED\xE3\xE0\xEB 7\r\n\xD1\xE8\xED\xE3\xE0\xEB 8\r\n");

    // names changed in the files reach the lists at the next opening, list N from BoxN
    for (int n = 1; n <= 8; ++n)
        ASSERT_TRUE(writeNameFile(rig.boxPath(n), {"Имя " + QString::number(n)}));
    f.show();
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(f.listNames(n)[0], "Имя " + QString::number(n)) << n;
    f.close();
}

TEST(MonitoringNames, WithoutBox1NothingIsRead)
{
    MonitoringRig rig(Build::Zudu4);
    ASSERT_TRUE(writeNameFile(rig.boxPath(2), {"чужое"}));
    rig.form->show();
    // Without Box1, no file is read, so list 2 keeps its default first name.
    EXPECT_EQ(rig.form->listNames(2)[0], "Сингал 9");
    rig.form->hide();
}

TEST(MonitoringNames, MissingListFileLeavesThatListAndTheWindowOpens)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    for (int n = 1; n <= 8; ++n) {
        if (n != 3) {
            ASSERT_TRUE(writeNameFile(rig.boxPath(n), {"Новое " + QString::number(n)}));
        }
    }
    // The slider is moved off its default so the axis reset on opening can be seen.
    controlsOf(f).chartSlider->setValue(5000);
    // One error box, naming the missing Box3, while the other lists take their files.
    rig.ui.expectError();
    f.show();
    ASSERT_FALSE(rig.ui.shown().empty());
    EXPECT_TRUE(rig.ui.shown().back().text.contains("Box3"));
    EXPECT_EQ(f.listNames(3)[0], "Вход 1");
    EXPECT_EQ(f.listNames(8)[0], "Новое 8");
    EXPECT_EQ(f.chart().left, kAdcRange); // the axis is set all the same
    EXPECT_TRUE(f.isVisible());
    f.hide();
}

TEST(MonitoringNames, UnwritableFilesNeverStopTheClose)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    // The data folder would sit under a plain file, so no name file can be written. The close must
    // still untick the switch and stop both timers.
    rig.session.dataPath = rig.dir.filePath("blocked") + "/data/";
    QFile blocker(rig.dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would be
    blocker.close();
    controlsOf(f).pollingCheck->setChecked(true);
    rig.ui.expectError();
    f.close();
    EXPECT_FALSE(controlsOf(f).pollingCheck->isChecked());
    EXPECT_FALSE(rig.poller().pollTimer()->isActive());
    EXPECT_FALSE(rig.poller().decodeTimer()->isActive());
}

TEST(MonitoringNames, NordaKeepsNoNameFiles)
{
    MonitoringRig rig(Build::Norda);
    ASSERT_TRUE(writeNameFile(rig.boxPath(1), {"из файла"}));
    rig.form->show();
    // Norda ignores Box1 and writes no name files on close.
    EXPECT_EQ(rig.form->listNames(1)[0], "Нет даты");
    rig.form->close();
    EXPECT_FALSE(QFile::exists(rig.boxPath(5)));
}

// ---- opening and closing ------------------------------------------------------------

TEST(MonitoringWindow, CloseUnticksTheSwitchEvenWhenHidden)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    EXPECT_EQ(f.windowTitle(), "Мониторинг работы прибора");
    EXPECT_EQ(controlsOf(f).pollingCheck->text(), "Включить опрос прибора");
    controlsOf(f).pollingCheck->setChecked(true);
    EXPECT_EQ(controlsOf(f).pollingCheck->text(), "Отключить опрос прибора");
    // Ticking the switch turns the receive lamp green, and closing turns it back to red.
    EXPECT_EQ(controlsOf(f).receiveLamp->colour(), QColor(0, 255, 0));
    EXPECT_TRUE(rig.poller().pollTimer()->isActive() && rig.poller().decodeTimer()->isActive());
    f.close();
    EXPECT_FALSE(controlsOf(f).pollingCheck->isChecked());
    EXPECT_EQ(controlsOf(f).pollingCheck->text(), "Включить опрос прибора");
    EXPECT_EQ(controlsOf(f).receiveLamp->colour(), QColor(255, 0, 0));
    EXPECT_FALSE(rig.poller().pollTimer()->isActive() || rig.poller().decodeTimer()->isActive());

    // Esc and every other way out take the same path
    f.show();
    controlsOf(f).pollingCheck->setChecked(true);
    // reject, the path Esc takes, hides the window and unticks the switch as close does.
    f.reject();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(controlsOf(f).pollingCheck->isChecked());
}

TEST(MonitoringWindow, OpeningResetsTheAdcAxisAndKeepsTheRest)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    controlsOf(f).graphCheck->setChecked(true);
    rig.decode(RecordBuilder().sealed());
    // Closing and reopening sets the axis back to the ADC range but keeps the chart's point and
    // the caption.
    controlsOf(f).chartSlider->setValue(300);
    f.close();
    f.show();
    EXPECT_EQ(f.chart().left, kAdcRange);
    EXPECT_EQ(f.chart().pointCount(), 1);
    EXPECT_EQ(f.windowTitle(), "Прямая связь");
    EXPECT_FALSE(controlsOf(f).pollingCheck->isChecked());
    f.close();
}

TEST(MonitoringWindow, LampsTakeTheirColours)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    EXPECT_EQ(controlsOf(f).receiveLamp->colour(), QColor(255, 0, 0));
    EXPECT_EQ(controlsOf(f).sendLamp->colour(), QColor(255, 0, 0));
    // The lamps are painted through the LinkLamps interface, the same calls the main window makes.
    LinkLamps& lamps = f; // as the main window paints them on the link's events
    lamps.paintSendLamp(QColor(0, 0, 255));
    lamps.paintReceiveLamp(QColor(0, 128, 0));
    EXPECT_EQ(controlsOf(f).sendLamp->colour(), QColor(0, 0, 255));
    EXPECT_EQ(controlsOf(f).receiveLamp->colour(), QColor(0, 128, 0));
    // An intact record decoded paints both lamps black.
    rig.decode(RecordBuilder().sealed());
    EXPECT_EQ(controlsOf(f).receiveLamp->colour(), kBlack);
    EXPECT_EQ(controlsOf(f).sendLamp->colour(), kBlack);
}

// A press that an earlier test of this program left without its release keeps the
// button down for the window system, and the next click would not be one.
void releaseHeldButtons(QWindow* w, QPoint at)
{
    // Releases all three buttons at a point inside the window before the real click.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        QTest::mouseRelease(w, b, {}, at);
}

TEST(MonitoringWindow, TextLogStaysUsableWhileTheWindowIsModal)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    TextLogWindow& log = *rig.log;
    controlsOf(log).loggingCheck->setChecked(true);
    log.appendLine("old line");
    bool clickedInside = false;
    // A zero-delay timer runs this inside the loop that exec starts below, while the window is
    // modal.
    QTimer::singleShot(0, [&] {
        // the modal loop ends whatever the checks below find
        const auto closeAfter = qScopeGuard([&] { f.close(); });
        controlsOf(f).textLogButton->click();
        EXPECT_TRUE(log.isVisible());
        EXPECT_FALSE(log.isModal());
        // a real click through the window system, which modality filters, once the
        // window system has shown the window where the click goes
        QWindow* w = log.windowHandle();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        releaseHeldButtons(w, controlsOf(log).logView->mapTo(&log, controlsOf(log).logView->rect().center()));
        const QPoint at = controlsOf(log).clearButton->mapTo(&log, controlsOf(log).clearButton->rect().center());
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        // The clear button worked through the modal filter only if the log is now empty.
        clickedInside = controlsOf(log).logView->toPlainText().isEmpty();
    });
    // a loop that did not end by itself fails below instead of hanging the run
    QTimer::singleShot(10000, &f, [&] { f.close(); });
    // Runs the window modally. The close in the timer above ends the loop.
    f.exec();
    EXPECT_TRUE(clickedInside);
    // after the close it stays open and takes input
    EXPECT_TRUE(log.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(log.windowHandle()));
    // Once the loop has ended, the log still takes clicks: a new line is cleared by the same
    // button.
    log.appendLine("after");
    QTest::mouseClick(log.windowHandle(), Qt::LeftButton, {},
                      controlsOf(log).clearButton->mapTo(&log, controlsOf(log).clearButton->rect().center()));
    EXPECT_TRUE(controlsOf(log).logView->toPlainText().isEmpty());
    log.hide();
}

} // namespace
} // namespace luva
