// The load-chart editor against the simulated limiter: the page grid copied in, the
// codes computed from a freshly read calibration table, OK and Cancel, the refusals
// and the read failures that stop the calculation, the percent builds' tonnes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

#include "fixtures.h"
#include "jib/loadcharteditor.h"
#include "scriptedui.h"
#include "shell/session.h"

namespace luva::test {
namespace {

// These are texts the editor shows, matched against its caption and its messages. They read: check
// the entered values, the editor's own caption, and not all table cells are filled.
const QString kCheckValues = QStringLiteral("Проверьте правильность введённых значений");
const QString kCaption = QStringLiteral("Задание грузовой характеристики");
const QString kNotFilled = QStringLiteral("Заполнены не все ячейки таблицы!");

// One zone row of the page grid: reach, code, load.
struct Row {
    QString reach, code, load;
};

// Each test opens a Session on a temporary directory, connects its link to the simulator and
// builds the editor on that session. The edit helper runs a check while the editor's modal run is
// going on.
class LoadChartEditorTest : public SimulatorTest {
protected:
    void TearDown() override
    {
        // The editor goes first, since it was built on the session. The link is closed before
        // SimulatorTest::TearDown runs.
        editor.reset();
        if (session)
            session->link.disconnect();
        session.reset();
        SimulatorTest::TearDown();
    }

    void open(Build build)
    {
        session = std::make_unique<Session>(profileFor(build), dir.path());
        // 150 ms keeps the failed table reads below short.
        session->link.setReadTimeout(150);
        session->link.connectTo(kLoopback, sim->port());
        // An ASSERT in a void helper returns only from the helper, and gtest then marks the test
        // failed.
        ASSERT_TRUE(session->link.isOpen());
        editor = std::make_unique<LoadChartEditor>(*session);
    }

    // The reach sensor's zero and full-scale code of mode tab m (0..3) in block 0.
    void setSensorCodes(int mode, int zero, int fullScale)
    {
        QByteArray b = sim->block(0);
        // Each mode group in block 0 is 16 bytes long, and bytes 6 and 14 of a group start this
        // sensor's zero and full-scale codes, low byte first. For example, mode 2 with a zero code
        // of 1000 puts 0xE8 and 0x03 at bytes 38 and 39.
        b[16 * mode + 6] = char(zero & 0xff);
        b[16 * mode + 7] = char(zero >> 8);
        b[16 * mode + 14] = char(fullScale & 0xff);
        b[16 * mode + 15] = char(fullScale >> 8);
        sim->setBlock(0, b);
    }

    // The mode page's grid: 12 zone rows, the rows given first, "0" after them.
    static void fillPage(QTableWidget& page, const std::vector<Row>& rows)
    {
        page.setColumnCount(4);
        page.setRowCount(12);
        page.setHorizontalHeaderLabels({"№ зоны", "Вылет, м", "Код датчика", "Нагрузка,т"});
        for (int r = 0; r < 12; ++r) {
            // Rows past the given ones get "0" as reach, code and load, and a "0" reach makes a
            // row no zone.
            const Row row = r < int(rows.size()) ? rows[std::size_t(r)] : Row{"0", "0", "0"};
            // Column 0 numbers the rows from 1. The dialog numbers them from 0, and OK writes 1 to
            // 12 back to the page.
            const QString texts[4] = {QString::number(r + 1), row.reach, row.code, row.load};
            for (int c = 0; c < 4; ++c)
                page.setItem(r, c, new QTableWidgetItem(texts[c]));
        }
    }

    static QStringList column(const QTableWidget& grid, int c)
    {
        QStringList texts;
        for (int r = 0; r < grid.rowCount(); ++r)
            texts << (grid.item(r, c) ? grid.item(r, c)->text() : QString());
        return texts;
    }
    static QList<QStringList> cells(const QTableWidget& grid)
    {
        return {column(grid, 0), column(grid, 1), column(grid, 2), column(grid, 3)};
    }

    QPushButton* button(const char* name) const { return editor->findChild<QPushButton*>(name); }
    QStringList dialogColumn(int c) const { return column(*editor->grid(), c); }
    void setDialogCell(int r, int c, const QString& text)
    {
        if (QTableWidgetItem* item = editor->grid()->item(r, c))
            item->setText(text);
        else
            editor->grid()->setItem(r, c, new QTableWidgetItem(text));
    }

    // Opens the editor on the page and runs `inside` while it is shown.
    int edit(QTableWidget& page, int mode, const std::function<void()>& inside,
             const LoadChartEditor::Capacities& capacities = {"12,5", "0", false})
    {
        bool ran = false;
        // Queued with a zero timeout, the check runs once editChart is handling events with the
        // editor shown. It rejects the editor if `inside` left it open, so that editChart returns.
        QTimer::singleShot(0, editor.get(), [&] {
            ran = true;
            EXPECT_TRUE(editor->isVisible());
            inside();
            if (editor->isVisible())
                editor->reject();
        });
        const int result = editor->editChart(page, mode, capacities);
        // ran stays false if editChart returned without ever handling events.
        EXPECT_TRUE(ran);
        return result;
    }

    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    std::unique_ptr<LoadChartEditor> editor;
};

TEST_F(LoadChartEditorTest, NamesAndCaptions)
{
    open(Build::Zudu5);
    EXPECT_EQ(editor->objectName(), "fMakeGruz");
    EXPECT_EQ(editor->windowTitle(), kCaption);
    const std::pair<const char*, const char*> buttons[] = {
        {"bbCalc", "Вычислить"}, {"bbClear", "Очистить"}, {"bbOk", "OK"}, {"bbCancel", "Отмена"}};
    for (const auto& [name, text] : buttons) {
        ASSERT_NE(button(name), nullptr) << name;
        EXPECT_EQ(button(name)->text(), QString::fromUtf8(text));
    }
    // OK is the default button, so pressing Enter in the dialog presses it.
    EXPECT_TRUE(button("bbOk")->isDefault());
    EXPECT_EQ(editor->grid()->objectName(), "sgMakeGruz");
    EXPECT_EQ(editor->zoneCountEdit()->objectName(), "cseZoneCount");
    EXPECT_EQ(editor->findChild<LoadChartPlot*>("chrGruz"), editor->plot());
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << editor->grid()->horizontalHeaderItem(c)->text();
    // The dialog's load header has a space after the comma, unlike the header that fillPage
    // writes.
    EXPECT_EQ(headers, QStringList({"№ зоны", "Вылет, м", "Код датчика", "Нагрузка, т"}));
}

// Centred over the main window, but never partly off the screen when the main window
// (a 560 x 260 strip) sits in a corner.
TEST_F(LoadChartEditorTest, OpensCentredOverTheMainWindowAndInsideTheScreen)
{
    open(Build::Zudu5);
    QWidget main;
    main.setFixedSize(560, 260);
    editor->setMainWindow(&main);
    const QRect area = main.screen()->availableGeometry();
    // The screen must hold the editor's designed size, 531 × 298, for the containment check to be
    // possible.
    ASSERT_GE(area.width(), 531);
    ASSERT_GE(area.height(), 298);
    const struct {
        const char* where;
        QPoint mainAt;
    } cases[] = {
        {"top left", area.topLeft()},
        {"bottom right", area.bottomRight() - QPoint(559, 259)},
        {"middle", area.center() - QPoint(280, 130)},
    };
    QPushButton* cancel = button("bbCancel");
    ASSERT_NE(cancel, nullptr);
    for (const auto& c : cases) {
        main.move(c.mainAt);
        QTimer::singleShot(0, editor.get(), [&] {
            const QRect shown(editor->pos(), editor->size());
            EXPECT_TRUE(area.contains(shown)) << c.where;
            // Centring is checked only in the middle case, within 2 pixels. In the corners the
            // editor is kept on the screen instead.
            if (QString::fromLatin1(c.where) == "middle") {
                EXPECT_LE((shown.center() - main.geometry().center()).manhattanLength(), 2);
            }
            // Clicking Cancel ends editChart, so the loop can move on to the next case.
            cancel->click();
        });
        QTableWidget page;
        fillPage(page, {{"3", "1000", "25"}, {"5", "1300", "23,5"}});
        editor->editChart(page, 0, {"25", "0", false});
    }
}

// The grid is as wide as its columns; the chart takes the rest of the window, at its
// designed size and when the technician enlarges it, and every control stays in view.
TEST_F(LoadChartEditorTest, TheChartTakesTheRoomTheGridLeaves)
{
    open(Build::Zudu5);
    QTableWidget page;
    fillPage(page, {{"3", "1000", "25"}, {"12,75", "65535", "23,5"}});
    const QSize designed(531, 298);
    const QSize sizes[] = {designed, {900, 560}, {1300, 700}};
    std::vector<int> gridWidths;
    for (const QSize& size : sizes) {
        QTimer::singleShot(0, editor.get(), [&] {
            if (size == designed) {
                // The editor opens at its designed size unless its minimum size is larger.
                EXPECT_EQ(editor->size(), designed.expandedTo(editor->minimumSize()));
                EXPECT_LE(editor->minimumSize().width(), designed.width());
                EXPECT_GT(editor->maximumSize().width(), designed.width()) << "the window can be enlarged";
            } else {
                editor->resize(size);
            }
            QCoreApplication::processEvents();
            QTableWidget* grid = editor->grid();
            LoadChartPlot* plot = editor->plot();
            int columns = 0;
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QString header = grid->horizontalHeaderItem(c)->text();
                // Each column must fit its header and every cell text.
                EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(header)) << header.toStdString();
                for (int r = 0; r < grid->rowCount(); ++r)
                    EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(grid->item(r, c)->text()));
                columns += grid->columnWidth(c);
            }
            // The viewport must be exactly as wide as all the columns together, leaving no blank
            // strip after the last column.
            EXPECT_EQ(grid->viewport()->width(), columns) << "at " << size.width();
            gridWidths.push_back(grid->width());
            // the chart from the grid's right edge to the window's right margin
            const int margin = editor->layout()->contentsMargins().right();
            const int spacing = editor->layout()->spacing();
            // The plot starts one layout spacing after the grid's right edge and ends at the right
            // contents margin.
            EXPECT_EQ(plot->x(), grid->geometry().right() + 1 + spacing) << "at " << size.width();
            EXPECT_EQ(plot->geometry().right(), editor->width() - margin - 1) << "at " << size.width();
            EXPECT_GE(plot->height(), editor->height() / 2) << "at " << size.height();
            for (QWidget* w : editor->findChildren<QWidget*>())
                if (w->isVisible() && w->parentWidget() == editor.get())
                    EXPECT_TRUE(editor->rect().contains(w->geometry())) << w->objectName().toStdString();
            button("bbCancel")->click();
        });
        editor->editChart(page, 0, {"25", "0", false});
    }
    ASSERT_EQ(gridWidths.size(), std::size(sizes));
    // The grid has the same width at the smallest and the largest size, so all the added width
    // went to the chart.
    EXPECT_EQ(gridWidths.front(), gridWidths.back()) << "the grid keeps its width; the chart takes the growth";
}

TEST_F(LoadChartEditorTest, TheZoneCountTakesTheWheelOnlyWhenFocused)
{
    open(Build::Zudu5);
    QTableWidget page;
    fillPage(page, {{"2", "1", "5"}, {"4", "2", "4"}});
    edit(page, 0, [&] {
        QSpinBox* count = editor->zoneCountEdit();
        auto wheel = [&] {
            // This is one wheel notch upward, an angle delta of 120.
            QWheelEvent e(QPointF(5, 5), count->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(count, &e);
        };
        editor->grid()->setFocus();
        ASSERT_TRUE(waitUntil([&] { return editor->grid()->hasFocus(); }, 1000));
        wheel();
        // With the grid focused, the count stays at the 2 zones taken from the page.
        EXPECT_EQ(count->value(), 2);
        count->setFocus();
        ASSERT_TRUE(waitUntil([&] { return count->hasFocus(); }, 1000));
        wheel();
        EXPECT_EQ(count->value(), 3);
    });
}

// Page grid -> dialog -> "Вычислить" -> OK -> page grid, in the mode tab's codes.
TEST_F(LoadChartEditorTest, CalculatedCodesGoBackToThePageOnOk)
{
    open(Build::Zudu5);
    // Mode 0 gets different codes, so the results show that the codes of tab 2 are the ones used.
    setSensorCodes(0, 7, 9);
    setSensorCodes(2, 1000, 3000);
    QTableWidget page;
    fillPage(page, {{"2", "5", "10"}, {"4", "6", "8"}, {"6", "7", "6,5"}, {"8", "8", "4"}});
    const int result = edit(page, 2, [&] {
        EXPECT_EQ(dialogColumn(0), QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
        EXPECT_EQ(dialogColumn(1).mid(0, 5), QStringList({"2", "4", "6", "8", "0"}));
        EXPECT_EQ(dialogColumn(3).mid(0, 4), QStringList({"10", "8", "6,5", "4"}));
        EXPECT_EQ(editor->zoneCountEdit()->value(), 4);
        EXPECT_EQ(editor->zoneCountEdit()->maximum(), 12);
        sim->clearRecord();
        button("bbCalc")->click();
        EXPECT_EQ(editor->windowTitle(), "Изменение параметров");
        // Codes run linearly from the zero code at the first reach to the full-scale code at the
        // last. Reach 4 gives 1000 + (4 − 2) / (8 − 2) × 2000 = 1666.67, written as 1666, and
        // reach 6 gives 2333. The fraction is dropped, not rounded.
        EXPECT_EQ(dialogColumn(2).mid(0, 5), QStringList({"1000", "1666", "2333", "3000", "0"}));
        button("bbOk")->click();
        EXPECT_FALSE(editor->isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // the table's read: 01 00 00 00 00 00, its CRC, 0D 0A
    ASSERT_EQ(sim->requests().size(), 1u);
    // The table is read once and nothing else is sent.
    EXPECT_EQ(sim->requests()[0].bytes.toHex(' '), "0b 01 00 00 00 00 00 e2 0d 0a");
    // The good read marks the norm table as read in the session's store.
    EXPECT_EQ(session->store->state(BlockId::NormTable), BlockState::Read);
    EXPECT_EQ(column(page, 0), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(column(page, 2).mid(0, 5), QStringList({"1000", "1666", "2333", "3000", "0"}));
    EXPECT_EQ(column(page, 3).mid(0, 5), QStringList({"10", "8", "6,5", "4", "0"}));
}

TEST_F(LoadChartEditorTest, CancelAndClosingLeaveThePageAsItWas)
{
    open(Build::Zudu5);
    QTableWidget page;
    fillPage(page, {{"3", "1200", "9"}, {"7", "2400", "5"}});
    const QList<QStringList> before = cells(page);
    const std::function<void()> ways[] = {[&] { button("bbCancel")->click(); }, [&] { editor->close(); }};
    for (const auto& closeIt : ways) {
        const int result = edit(page, 0, [&] {
            // The edits, the Clear and the closing must all leave no trace on the page.
            setDialogCell(0, 1, "4");
            setDialogCell(1, 3, "6");
            button("bbClear")->click();
            closeIt();
            EXPECT_FALSE(editor->isVisible());
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(cells(page), before);
    }
    // the next opening shows the page again
    edit(page, 0, [&] { EXPECT_EQ(dialogColumn(1).mid(0, 2), QStringList({"3", "7"})); });
}

TEST_F(LoadChartEditorTest, AFailedTableReadStopsTheCalculation)
{
    open(Build::Zudu5);
    setSensorCodes(0, 1000, 3000);
    const struct {
        sim::Fault fault;
        QString caption;
        bool message;
    } cases[] = {
        {{sim::FaultKind::NoReply}, kCaption, true},
        {{sim::FaultKind::Short, 100}, kCaption, true},
        {{sim::FaultKind::WrongCrc}, "Ошибка прямой связи! Перезапустите прибор ЛУВА!   ", false},
    };
    for (const auto& c : cases) {
        // The caption is reset for each case, because the wrong-CRC case rewrites it.
        editor->setWindowTitle(kCaption);
        QTableWidget page;
        fillPage(page, {{"2", "11", "5"}, {"4", "12", "4"}, {"6", "13", "3"}});
        // Match{1, 0} catches the table read, whose request carries command 01 at block 0.
        sim->addFault(sim::Match{1, 0}, c.fault);
        ScriptedUi ui;
        if (c.message)
            ui.expectMessage();
        edit(page, 0, [&] {
            button("bbCalc")->click();
            EXPECT_TRUE(editor->windowTitle().startsWith(c.caption)) << editor->windowTitle().toStdString();
            // no code computed from a table that did not arrive
            EXPECT_EQ(dialogColumn(2).mid(0, 3), QStringList({"11", "12", "13"}));
            // The plot still shows the page's three zones.
            EXPECT_EQ(editor->plot()->points().size(), 3u);
        });
        EXPECT_EQ(ui.pending(), 0);
        if (c.message) {
            EXPECT_TRUE(ui.shown().at(0).text.contains("Нормировки не прочитаны"));
        }
        EXPECT_NE(session->store->state(BlockId::NormTable), BlockState::Read);
        // A failed read may leave the link closed, so it is reopened for the next case.
        if (!session->link.isOpen())
            session->link.connectTo(kLoopback, sim->port());
    }
    // the mismatch caption names both CRCs
    ScriptedUi ui;
    QTableWidget page;
    fillPage(page, {{"2", "11", "5"}});
    sim->addFault(sim::Match{1, 0}, {sim::FaultKind::WrongCrc});
    edit(page, 0, [&] {
        button("bbCalc")->click();
        // The caption must end with three spaces and the two CRCs, each as two hex digits, joined
        // by "и".
        EXPECT_TRUE(editor->windowTitle().contains(QRegularExpression("   [0-9A-F]{2} и [0-9A-F]{2}$")))
            << editor->windowTitle().toStdString();
    });
}

TEST_F(LoadChartEditorTest, ReachesThatCannotBeInterpolatedAreRefusedWithAMessage)
{
    open(Build::Zudu5);
    setSensorCodes(1, 1000, 3000);
    const struct {
        std::vector<Row> rows;
        QStringList codes; // of the zones after the refusal
    } cases[] = {
        // not increasing: only the first and the last zone take the table's codes
        {{{"2", "1", "5"}, {"6", "2", "4"}, {"4", "3", "3"}}, {"1000", "2", "3000"}},
        {{{"5", "1", "5"}, {"5", "2", "4"}}, {"1000", "3000"}},
        // rows 1 to 4 and 6 to 7 filled: seven zones, the empty reach of row 5 refused
        {{{"2", "1", "5"}, {"3", "2", "5"}, {"4", "3", "5"}, {"5", "4", "5"}, {"", "5", "5"}, {"7", "6", "5"},
          {"8", "7", "5"}},
         {"1000", "2", "3", "4", "5", "3000", "7"}},
    };
    for (const auto& c : cases) {
        QTableWidget page;
        fillPage(page, c.rows);
        ScriptedUi ui;
        ui.expectMessage();
        edit(page, 1, [&] {
            button("bbCalc")->click();
            // Only as many code cells as the case lists are compared.
            EXPECT_EQ(dialogColumn(2).mid(0, int(c.codes.size())), c.codes);
        });
        EXPECT_EQ(ui.pending(), 0);
        ASSERT_FALSE(ui.shown().empty());
        // Each case shows one message, which starts with the check-values text.
        EXPECT_TRUE(ui.shown()[0].text.startsWith(kCheckValues));
    }
}

TEST_F(LoadChartEditorTest, ClearLaysOutTheZonesWithTheCodesOfATableReadWell)
{
    open(Build::Zudu5);
    setSensorCodes(3, 500, 4500);
    QTableWidget page;
    fillPage(page, {{"2", "1", "5"}, {"4", "2", "4"}, {"6", "3", "3"}});
    ScriptedUi ui;
    // The two messages are expected in this order: the refusal of the "?" reaches first, then the
    // message for having no zones.
    ui.expectMessage(kCheckValues);
    ui.expectMessage(QStringLiteral("Нет ни одной зоны с вылетом: коды не вычислены."));
    edit(page, 3, [&] {
        // no good read of the table yet: the codes are left to be computed
        editor->zoneCountEdit()->setValue(2);
        button("bbClear")->click();
        // With no table read yet, Clear fills the two zones' reach and code cells with "?". The
        // first load becomes "100" and the second "?", and the rows past the zones get "0".
        EXPECT_EQ(dialogColumn(1).mid(0, 4), QStringList({"?", "?", "0", "0"}));
        EXPECT_EQ(dialogColumn(2).mid(0, 4), QStringList({"?", "?", "0", "0"}));
        EXPECT_EQ(dialogColumn(3).mid(0, 4), QStringList({"100", "?", "0", "0"}));
        EXPECT_EQ(dialogColumn(0).mid(0, 2), QStringList({"0", "1"}));
        // "Вычислить" reads the table and gives the first and last zone its codes;
        // the reaches still to be typed are refused
        button("bbCalc")->click();
        // The first and the last zone take the zero and full-scale codes. The "?" reaches cannot
        // be interpolated, which brings the first message.
        EXPECT_EQ(dialogColumn(2).mid(0, 3), QStringList({"500", "4500", "0"}));
        button("bbClear")->click();
        // After a good read, Clear keeps the table's codes instead of writing "?".
        EXPECT_EQ(dialogColumn(2).mid(0, 3), QStringList({"500", "4500", "0"}));
        // one zone takes the full-scale code, from "Очистить" and from "Вычислить"
        editor->zoneCountEdit()->setValue(1);
        button("bbClear")->click();
        // A single zone takes the full-scale code, 4500.
        EXPECT_EQ(dialogColumn(2).mid(0, 2), QStringList({"4500", "0"}));
        setDialogCell(0, 1, "12,5");
        setDialogCell(0, 2, "1");
        button("bbCalc")->click();
        EXPECT_EQ(dialogColumn(2).mid(0, 2), QStringList({"4500", "0"}));
        // no zones: every row "0", the header untouched
        editor->zoneCountEdit()->setValue(0);
        button("bbClear")->click();
        EXPECT_EQ(dialogColumn(1), QStringList(12, "0"));
        EXPECT_EQ(editor->grid()->horizontalHeaderItem(1)->text(), "Вылет, м");
        // and "Вычислить" has no zone to give the codes: it says so and changes nothing
        button("bbCalc")->click();
        // This is where the second expected message comes from.
        EXPECT_EQ(dialogColumn(2), QStringList(12, "0"));
    });
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(ui.shown().size(), 2u);
}

TEST_F(LoadChartEditorTest, OkWithACellLeftToFillCopiesNothing)
{
    open(Build::Zudu5);
    QTableWidget page;
    fillPage(page, {{"2", "1", "5"}, {"4", "2", "4"}});
    const QList<QStringList> before = cells(page);
    for (int c : {2, 3}) {
        ScriptedUi ui;
        ui.expectMessage(kNotFilled);
        const int result = edit(page, 0, [&] {
            // The "?" goes into the code column first, then into the load column.
            setDialogCell(1, c, "?");
            button("bbOk")->click();
            EXPECT_FALSE(editor->isVisible());
        });
        // OK with such a cell shows kNotFilled and closes the editor as rejected, copying nothing
        // to the page.
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(cells(page), before);
        EXPECT_EQ(ui.pending(), 0);
    }
    // a "?" in the reach alone passes: the page's apply refuses it
    const int result = edit(page, 0, [&] {
        setDialogCell(1, 1, "?");
        button("bbOk")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The "?" reach is copied as it stands.
    EXPECT_EQ(column(page, 1).mid(0, 2), QStringList({"2", "?"}));
}

TEST_F(LoadChartEditorTest, ZonesCountAndChartFollowTheReaches)
{
    open(Build::Zudu5);
    QTableWidget page;
    fillPage(page, {{"6", "1", "3"}, {" 0 ", "2", "9"}, {"00", "3", "4"}, {"2", "4", "x"}, {"0,0", "5", "1"}});
    edit(page, 0, [&] {
        // " 0 " is no zone, "00" and "0,0" are
        EXPECT_EQ(editor->zoneCountEdit()->value(), 4);
        std::vector<std::pair<double, double>> points;
        QStringList labels;
        for (const auto& p : editor->plot()->points()) {
            points.emplace_back(p.reach, p.load);
            labels << p.label;
        }
        // the first four rows, zero reaches left out, ascending reach, no number as 0
        const std::vector<std::pair<double, double>> expected{{2, 0}, {6, 3}};
        EXPECT_EQ(points, expected);
        EXPECT_EQ(labels, QStringList({"2", "6"}));
    });
}

TEST_F(LoadChartEditorTest, TypedKeysAreFilteredAndTheDecimalPointIsTheLocales)
{
    open(Build::Zudu5);
    QTableWidget page;
    fillPage(page, {{"2", "1", "5"}});
    edit(page, 0, [&] {
        QTableWidget* grid = editor->grid();
        // the cell's editor opens as the cell becomes the current one
        grid->setCurrentCell(1, 1);
        auto* cellEditor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(cellEditor, nullptr);
        cellEditor->selectAll();
        // "1x2.a-5 " keeps 1, 2, the point shown as a comma, and 5, giving "12,5". Backspace
        // removes the 5, and "7" makes "12,7".
        QTest::keyClicks(cellEditor, "1x2.a-5 ");
        QTest::keyClick(cellEditor, Qt::Key_Backspace);
        QTest::keyClicks(cellEditor, "7");
        // OK takes the text from the cell editor that is still open.
        button("bbOk")->click();
    });
    EXPECT_EQ(column(page, 1).mid(0, 2), QStringList({"2", "12,7"}));
}

// A button takes what is being typed into a cell, and the cell then keeps what the
// button wrote into it.
TEST_F(LoadChartEditorTest, TextBeingTypedCountsWhenAButtonIsPressed)
{
    open(Build::Zudu5);
    setSensorCodes(0, 1000, 3000);
    QTableWidget page;
    fillPage(page, {{"2", "1", "5"}, {"6", "2", "4"}});
    edit(page, 0, [&] {
        QTableWidget* grid = editor->grid();
        grid->setCurrentCell(2, 1);
        auto* reachEditor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(reachEditor, nullptr);
        reachEditor->selectAll();
        QTest::keyClicks(reachEditor, "10");
        button("bbCalc")->click();
        // Calculate took the uncommitted "10" as a third zone. Reach 6 lies halfway between 2 and
        // 10, so its code is 1000 + 2000 / 2 = 2000.
        EXPECT_EQ(editor->zoneCountEdit()->value(), 3);
        EXPECT_EQ(dialogColumn(2).mid(0, 3), QStringList({"1000", "2000", "3000"}));
        // an editor open on a code cell does not put its text back over the code
        grid->setCurrentCell(1, 2);
        auto* codeEditor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(codeEditor, nullptr);
        codeEditor->selectAll();
        QTest::keyClicks(codeEditor, "5");
        // The "5" typed into the code cell is dropped. The calculated code remains after the
        // editor closes when the current cell moves.
        button("bbCalc")->click();
        grid->setCurrentCell(0, 0);
        EXPECT_EQ(dialogColumn(2).mid(0, 3), QStringList({"1000", "2000", "3000"}));
        button("bbOk")->click();
    });
    EXPECT_EQ(column(page, 1).mid(0, 4), QStringList({"2", "6", "10", "0"}));
    EXPECT_EQ(column(page, 2).mid(0, 4), QStringList({"1000", "2000", "3000", "0"}));
}

// The builds that keep the load in percent show tonnes of the reference capacity.
TEST_F(LoadChartEditorTest, PercentLoadsAreShownAsTonnesAndKeptWhenNotEdited)
{
    for (Build build : {Build::Zudu1a, Build::Zudu1b}) {
        open(build);
        QTableWidget page;
        fillPage(page, {{"2", "1", "80"}, {"4", "2", "33"}, {"6", "3", "50"}, {"8", "4", ""}});
        const int result = edit(page, 0, [&] {
            // The loads are shown as tonnes of the 12,5 reference. 80 % gives 10, 33 % gives
            // 4.125, shown as 4, and 50 % gives 6.25, shown as 6.
            EXPECT_EQ(dialogColumn(3).mid(0, 3), QStringList({"10", "4", "6"}));
            // an empty page cell leaves the dialog's cell as it was
            setDialogCell(2, 3, "5");
            setDialogCell(3, 3, "2");
            button("bbOk")->click();
        }, {"12,5", "20", false});
        EXPECT_EQ(result, QDialog::Accepted);
        // 33 % shown as "4" stays 33 %, not 32 %
        EXPECT_EQ(column(page, 3).mid(0, 5), QStringList({"80", "33", "40", "16", "0"}));

        // winch 1 is the reference when paired and set
        fillPage(page, {{"2", "1", "50"}});
        // With the flag set, the second capacity, 20, is the reference, so 50 % of it gives 10.
        edit(page, 0, [&] { EXPECT_EQ(dialogColumn(3)[0], "10"); }, {"12,5", "20", true});
        // The editor is destroyed before open replaces the session it was built on.
        editor.reset();
    }
}

TEST_F(LoadChartEditorTest, ACapacityOfZeroOrBelowOpensNothing)
{
    const struct {
        Build build;
        LoadChartEditor::Capacities capacities;
        QString error;
    } cases[] = {
        {Build::Zudu5, {"0", "", false}, "Грузоподъёмность лебёдки не может быть нулевой!!!"},
        {Build::Zudu1a, {"0", "10", true}, "Грузоподъёмность лебёдки не может быть нулевой!!!"},
        {Build::Zudu1a, {"-2", "0", false}, "Грузоподъёмность лебёдки должна быть больше нуля!"},
        {Build::Zudu1b, {"12,5", "-4", true}, "Грузоподъёмность лебёдки должна быть больше нуля!"},
        {Build::Zudu5, {"abc", "", false}, QString()},
    };
    for (const auto& c : cases) {
        open(c.build);
        QTableWidget page;
        fillPage(page, {{"2", "1", "50"}});
        const QList<QStringList> before = cells(page);
        ScriptedUi ui;
        ui.expectError(c.error);
        // editChart refuses these capacities before the editor is shown. It returns Rejected,
        // shows the error and leaves the page untouched.
        EXPECT_EQ(editor->editChart(page, 0, c.capacities), QDialog::Rejected);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(cells(page), before);
        // The editor is destroyed before the next open replaces the session it was built on.
        editor.reset();
    }
}

} // namespace
} // namespace luva::test
