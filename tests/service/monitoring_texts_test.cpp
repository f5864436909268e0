// Every text the technician reads in the monitoring window (per build) and in the text
// log: captions, row names, group titles, default item names, series titles, written
// out here letter by letter.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "service/chartview.h"
#include "monitoring_rig.h"

namespace luva {
namespace {

using test::controlsOf;
using test::MonitoringRig;

// The default item names of the lists, compared letter for letter with what the window shows.
const QStringList kOutputs{"Выход 1", "Выход 2", "Выход 3", "Выход 4",
                           "Выход 5", "Выход 6", "Выход 7", "Выход 8"};
const QStringList kInputs{"Вход 1", "Вход 2", "Вход 3", "Вход 4", "Вход 5", "Вход 6", "Вход 7", "Вход 8"};
const QStringList kSounds1{"Сингал 1", "Сингал 2", "Сингал 3", "Сингал 4",
                           "Сингал 5", "Сингал 6", "Сингал 7", "Сингал 8"};
const QStringList kSounds2{"Сингал 9",  "Сингал 10", "Сингал 11", "Сингал 12",
                           "Сингал 13", "Сингал 14", "Сингал 15", "Сингал 16"};
const QStringList kExtra{"Блокировка", "Анемометр",      "Останов", "Рабочий цикл",
                         "Разгруз",    "Медл. скорость", "Сигнал",  "-"};
const QStringList kErrors1{"Нет нормировок",    "Нет режима",           "Ошибка связи", "Ошибка БВС ",
                           "Выход за диапазон", "Переключение в цикле", "Перекос",      "Ошибка нормировщика"};
const QStringList kErrors2{"Нет даты", "Батарейка", "-", "-", "-", "-", "-", "-"};

// list is the list number, which indexes bitListGroups and listNames. items are all eight names
// that list must show.
struct ListText {
    int list; // sCheckListBoxN
    const char* title;
    QStringList items;
};

// rows1 and rows2 are column 0 of the two value tables, and series are the chart's series titles
// in chart order.
struct WindowTexts {
    Build build;
    QStringList rows1;
    QStringList rows2;
    QStringList series;
    std::vector<ListText> lists; // the lists this build shows
};

const QStringList kRows1{"Датчик 1 АЦП=",      "Датчик 2 АЦП =",     "Датчик 3 АЦП =",
                         "Датчик 4 АЦП =",     "Нагрузка на Д1,% =", "Нагрузка на Д2,% =",
                         "Нагрузка на Д3,% =", "Нагрузка на Д4,% ="};
const QStringList kRows2{"Токовый модуль 1=", "Токовый модуль 2=", "Токовый модуль 3=", "Токовый модуль 4=",
                         "Режим=",            "Индикатор 1=",      "Индикатор 2="};
const QStringList kAdcSeries{"Датчик 1", "Датчик 2", "Датчик 3", "Датчик 4"};

// The order here is this table's own, not the list numbers'. The checks look each list up by its
// number, so only the erase in windowTexts depends on the order.
const std::vector<ListText> kCraneLists{
    {6, "Выходы", kOutputs},  {5, "Входы", kInputs},     {3, "Входы БВС", kInputs},
    {7, "Звуки 1", kSounds1}, {2, "Звуки 2", kSounds2},  {8, "Ошибки 1", kErrors1},
    {1, "Ошибки 2", kErrors2}, {4, "Дополнительно", kExtra},
};

std::vector<WindowTexts> windowTexts()
{
    // Removing the third entry drops list 3, "Входы БВС", from the two-winch build.
    std::vector<ListText> twoWinch = kCraneLists;
    twoWinch.erase(twoWinch.begin() + 2); // "Входы БВС" is hidden
    // One entry per build. The Norda lists are fewer and pad unused items with empty names.
    return {
        {Build::Zudu4, kRows1, kRows2,
         kAdcSeries + QStringList{"Нагрузка на Д1", "Нагрузка на Д2", "Нагрузка на Д3", "Нагрузка на Д4"},
         kCraneLists},
        {Build::Zudu2w,
         {"Датчик 1 АЦП=", "Датчик 2 АЦП =", "Нагрузка на Д1,% =", "Нагрузка на Д2,% ="},
         {"Токовый модуль 1=", "Токовый модуль 2=", "Режим=", "Индикатор 1="},
         {"Датчик 1", "Датчик 2"},
         twoWinch},
        {Build::Zudu5, kRows1,
         kRows2 + QStringList{"Грузоподъёмность=", "Нагрузка кран=", "Нагрузка Леб. 1=", "Нагрузка Леб. 2="},
         kAdcSeries, kCraneLists},
        {Build::Zudu1a, kRows1, kRows2, kAdcSeries, kCraneLists},
        {Build::Zudu1b, kRows1, kRows2, kAdcSeries, kCraneLists},
        {Build::Norda,
         {"Датчик 1 АЦП=", "Датчик 2 АЦП =", "Датчик 3 АЦП =", "Датчик 4 АЦП ="},
         {"Грузоподъёмность=", "Нагрузка=", "Вылет=", "Угол стрелы=", "Угол крана=", "Режим=", "Индикатор 1=",
          "Индикатор 2="},
         kAdcSeries + QStringList{"Фильтр"},
         {
             {6, "Выходы", {"Подъём груза", "Опускание стрелы", "Подъём стрелы", "Слабина", "", "", "", ""}},
             {5, "Входы", {"Противовес д1", "Противовес д2", "Реж. Колонна", "Блокировка", "", "", "", ""}},
             {7, "Звуки 1", kSounds1},
             {8, "Ошибки 1", kErrors1},
             {1, "Ошибки 2", kErrors2},
             {4, "Дополнительно", kExtra},
         }},
    };
}

// Reads column c from top to bottom. Each row must have an item in that column.
QStringList column(const QTableWidget* t, int c)
{
    QStringList texts;
    for (int r = 0; r < t->rowCount(); ++r)
        texts << t->item(r, c)->text();
    return texts;
}

TEST(MonitoringTexts, EveryCaptionRowListAndSeriesPerBuild)
{
    // A fresh rig per build, never shown.
    for (const WindowTexts& w : windowTexts()) {
        SCOPED_TRACE(profileFor(w.build).id.toStdString());
        MonitoringRig rig(w.build);
        MonitoringWindow& f = *rig.form;
        EXPECT_EQ(f.windowTitle(), "Мониторинг работы прибора");
        EXPECT_EQ(controlsOf(f).pollingCheck->text(), "Включить опрос прибора");
        EXPECT_EQ(controlsOf(f).graphCheck->text(), "Включить/Отключить гафики");
        EXPECT_EQ(controlsOf(f).saveChartButton->text(), "Сохранить");
        EXPECT_EQ(controlsOf(f).closeEditorButton->text(), "x");
        EXPECT_EQ(controlsOf(f).textLogButton->toolTip(), "Текстовый лог");
        EXPECT_EQ(controlsOf(f).chartOnlyButton->text(), "");
        EXPECT_EQ(controlsOf(f).loadViewCheck->text(), "");
        // The four sensor boxes have the same captions in every build.
        const char* boxes[] = {"Д1", "Д2", "Д3", "Д4"};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(controlsOf(f).seriesChecks[std::size_t(k)]->text(), boxes[k]);
        // The chart starts in the ADC view.
        EXPECT_EQ(f.chart().title, "АЦП датчиков во времени");

        for (const QTableWidget* t : {controlsOf(f).valueList1, controlsOf(f).valueList2}) {
            EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "Параметр");
            EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "Значение");
        }
        EXPECT_EQ(column(controlsOf(f).valueList1, 0), w.rows1);
        EXPECT_EQ(column(controlsOf(f).valueList2, 0), w.rows2);

        QStringList series;
        for (int i = 0; i < f.chart().seriesCount(); ++i)
            series << f.chart().series(i).style.title;
        EXPECT_EQ(series, w.series);

        // isVisibleTo(&f) judges visibility relative to the window itself, so hidden groups are
        // told apart without the window ever being shown.
        int shown = 0;
        for (int n = 1; n <= 8; ++n)
            shown += controlsOf(f).bitListGroups[std::size_t(n)]->isVisibleTo(&f) ? 1 : 0;
        // The count of shown groups equals the count listed, so no group outside the table is
        // shown.
        EXPECT_EQ(shown, int(w.lists.size()));
        for (const ListText& l : w.lists) {
            SCOPED_TRACE(l.title);
            QGroupBox* box = controlsOf(f).bitListGroups[std::size_t(l.list)];
            EXPECT_TRUE(box->isVisibleTo(&f));
            EXPECT_EQ(box->title(), l.title);
            // All eight names of the list are compared, empty ones included.
            EXPECT_EQ(f.listNames(l.list), l.items);
        }
    }
}

TEST(MonitoringTexts, SwitchCaptionWhileTickedAndTheLoadViewTitle)
{
    MonitoringRig rig(Build::Zudu4);
    MonitoringWindow& f = *rig.form;
    // Ticking the switch in code changes its caption without the window being shown.
    controlsOf(f).pollingCheck->setChecked(true);
    EXPECT_EQ(controlsOf(f).pollingCheck->text(), "Отключить опрос прибора");
    controlsOf(f).pollingCheck->setChecked(false);
    EXPECT_EQ(controlsOf(f).pollingCheck->text(), "Включить опрос прибора");
    // The load view changes the chart title, and unticking it restores the ADC title.
    controlsOf(f).loadViewCheck->setChecked(true);
    EXPECT_EQ(f.chart().title, "Нагрузка по датчикам во времени");
    controlsOf(f).loadViewCheck->setChecked(false);
    EXPECT_EQ(f.chart().title, "АЦП датчиков во времени");
}

TEST(TextLogTexts, EveryCaptionInEveryBuild)
{
    // The text log's captions are the same in every build.
    for (Build b : kAllBuilds) {
        SCOPED_TRACE(profileFor(b).id.toStdString());
        MonitoringRig rig(b);
        TextLogWindow& log = *rig.log;
        EXPECT_EQ(log.windowTitle(), "Текст лог");
        EXPECT_EQ(controlsOf(log).loggingCheck->text(), "Вкл/Выкл текст лог");
        EXPECT_EQ(controlsOf(log).clearButton->text(), "Очистить лог");
        EXPECT_EQ(controlsOf(log).copyButton->text(), "Копировать в буфер обмена");
        EXPECT_EQ(controlsOf(log).saveButton->text(), "Сохранить на диск");
    }
}

} // namespace
} // namespace luva
