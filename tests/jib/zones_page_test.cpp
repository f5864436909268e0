// The zones and limits on the mode page of the jib builds, against the simulated
// limiter: which build has which controls, the zones shown after a read, the round trip
// of every mode with nothing edited, edits packed and written, refusals that keep both
// the block and the write button.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include "bytes.h"
#include "link/frame.h"
#include "locales.h"
#include "scriptedui.h"
#include "zones_fixture.h"

namespace luva::test {
namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }
const QString kConfigured = QStringLiteral("Режим сконфигурирован!");

class ZonesPageTest : public JibWindowsTest {
protected:
    // setCurrentIndex does nothing when the tab is already current, so the page button is clicked
    // instead. Either path makes the mode's block read, since the tests compare the cache with the
    // device right after.
    void showMode(int mode)
    {
        if (page->tabs()->currentIndex() == mode - 1)
            settings->pageButton(QStringLiteral("tsRegim"))->click();
        else
            page->tabs()->setCurrentIndex(mode - 1);
    }
    // ScriptedUi answers the expected message; zero pending means the success message did appear.
    void apply()
    {
        ScriptedUi ui;
        ui.expectMessage(kConfigured);
        page->applyButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = zones->grid()->item(row, column);
        // A missing item reads as empty text, so a row that was never filled compares as empty.
        return item ? item->text() : QString();
    }
    // The grid has no edit triggers, so a test writes straight into the item, as the load-chart
    // editor leaves the grid.
    void setCell(int row, int column, const QString& text) { zones->grid()->item(row, column)->setText(text); }
};

TEST_F(ZonesPageTest, EachBuildHasItsOwnParts)
{
    const char* const limits[] = {"Q1", "Q2", "QL1", "QL2", "ePVM1", "ePVM2"};
    const struct {
        Build build;
        // Counts from the start of the list: Zudu5 gets all six, Zudu1b gets Q1, Q2, QL1 and QL2,
        // and Zudu1a gets none.
        int limitCount;     // of the list above
        const char* loadHeader; // nullptr: no zone grid
        bool reachWindow;
    } cases[] = {
        {Build::Zudu4, 0, nullptr, false}, {Build::Zudu2w, 0, nullptr, false},
        {Build::Zudu5, 6, "Нагрузка,т", true}, {Build::Zudu1a, 0, "Нагрузка,%", true},
        {Build::Zudu1b, 4, "Нагрузка,%", false}, {Build::Norda, 0, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        open(c.build);
        EXPECT_EQ(reach != nullptr, c.reachWindow);
        if (reach) {
            EXPECT_EQ(reach->objectName(), QStringLiteral("Form2"));
            EXPECT_EQ(reach->windowTitle(), QStringLiteral("Настройка вылета"));
            EXPECT_EQ(reach->size(), QSize(695, 535));
        }
        // The grid exists exactly where a load header is expected. Where there is no grid, the
        // settings window, if any, has no ZoneGrid at all.
        ASSERT_EQ(zones != nullptr, c.loadHeader != nullptr);
        if (!zones) {
            if (settings) {
                EXPECT_EQ(settings->findChild<ZoneGrid*>(), nullptr);
            }
            continue;
        }
        // Every build with a zone grid also has a load-chart window.
        EXPECT_NE(windows.window(WindowKind::LoadChart), nullptr);
        QTableWidget* grid = settings->findChild<QTableWidget*>(QStringLiteral("sgVylet"));
        ASSERT_EQ(grid, zones->grid());
        ASSERT_EQ(grid->rowCount(), 12);
        ASSERT_EQ(grid->columnCount(), 4);
        const QString headers[] = {QStringLiteral("№ зоны"), QStringLiteral("Вылет, м"), QStringLiteral("Код датчика"),
                                   QString::fromUtf8(c.loadHeader)};
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(grid->horizontalHeaderItem(col)->text(), headers[col]);
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QPushButton* editor = settings->findChild<QPushButton*>(QStringLiteral("bbMakeGruz"));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QStringLiteral("Редактор грузовой характеристики"));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(settings->findChild<QDoubleSpinBox*>(QString::fromLatin1(limits[i])) != nullptr,
                      i < c.limitCount)
                << limits[i];
    }
}

TEST_F(ZonesPageTest, ThePageWithItsZonesFitsTheWindowsDesignedWidth)
{
    for (Build build : {Build::Zudu5, Build::Zudu1a, Build::Zudu1b}) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        open(build);
        {
            ScriptedUi ui;
            settings->show();
            settings->pageButton(QStringLiteral("tsRegim"))->click();
        }
        QTest::qWait(50); // the layouts settle
        auto* area = settings->findChild<QScrollArea*>(QStringLiteral("sScrollBox2"));
        ASSERT_NE(area, nullptr);
        // 1180 minus the window's frame around the scroll viewport gives the width left for the
        // mode sheet, and the sheet's minimum must fit in it.
        const int designedArea = 1180 - (settings->width() - area->viewport()->width());
        EXPECT_LE(settings->sheet(QStringLiteral("tsRegim"))->minimumSizeHint().width(), designedArea);
        settings->hide();
    }
}

TEST_F(ZonesPageTest, LimitsBeforeTheFirstRead)
{
    open(Build::Zudu1b);
    const std::pair<JibLimit, double> values[] = {
        {JibLimit::Q1, 20.0}, {JibLimit::QL1, 20.0}, {JibLimit::Q2, 20.0}, {JibLimit::QL2, 18.0}};
    for (const auto& [limit, value] : values)
        EXPECT_EQ(zones->limitEdit(limit)->value(), value) << limitControl(limit);
    EXPECT_EQ(cell(0, 1), QString());
    open(Build::Zudu5);
    for (JibLimit l : kAllJibLimits)
        EXPECT_EQ(zones->limitEdit(l)->value(), 0.0) << limitControl(l);
}

TEST_F(ZonesPageTest, EveryModeShowsItsZonesAndComesBackUnchanged)
{
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        // The simulated zones: zone k from 3 m out in steps of 2 m, codes from 1000 in steps
        // of 300; mode m's capacity 25 - 5(m - 1) t.
        for (Build build : {Build::Zudu5, Build::Zudu1a, Build::Zudu1b}) {
            open(build);
            for (int mode = 1; mode <= 4; ++mode) {
                SCOPED_TRACE(profileFor(build).id.toStdString() + " mode " + std::to_string(mode));
                // The block is taken from the simulator before showing, so the read must cache it
                // exactly.
                const QByteArray device = sim->block(mode);
                showMode(mode);
                ASSERT_EQ(cached(mode), device);
                EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
                EXPECT_EQ(cell(0, 1), QStringLiteral("3"));
                EXPECT_EQ(cell(0, 2), QStringLiteral("1000"));
                EXPECT_EQ(cell(11, 0), QStringLiteral("12"));
                // Zone 12 from the simulated series: reach 3 + 2*11 = 25 m and code 1000 + 300*11
                // = 4300.
                EXPECT_EQ(cell(11, 1), QStringLiteral("25"));
                EXPECT_EQ(cell(11, 2), QStringLiteral("4300"));
                if (build == Build::Zudu5) {
                    // For example, mode 3 shows 25 - 5*2 = 15 t.
                    EXPECT_EQ(cell(0, 3), QString::number(25 - 5 * (mode - 1)));
                    EXPECT_EQ(zones->limitEdit(JibLimit::HoistLoad1)->value(), 2.5);
                    EXPECT_EQ(zones->limitEdit(JibLimit::HoistLoad2)->value(), 10.0);
                } else {
                    EXPECT_EQ(cell(0, 3), QStringLiteral("100"));
                    EXPECT_EQ(cell(11, 3), QStringLiteral("34"));
                }
                if (build != Build::Zudu1a) {
                    EXPECT_EQ(zones->limitEdit(JibLimit::QL2)->value(), 18.0);
                }
                page->refreshCaptions();
                // Neither the apply nor the write of an unedited page may change a byte, in the
                // cache or in the simulator.
                apply();
                EXPECT_EQ(cached(mode).toHex(' '), device.toHex(' '));
                page->writeButton()->click();
                EXPECT_EQ(sim->block(mode).toHex(' '), device.toHex(' '));
            }
        }
    }
}

// One limit or one zone cell changed: exactly its field's bytes change; every jib
// build, both locales.
TEST_F(ZonesPageTest, OneChangedLimitOrCellChangesExactlyItsFieldsBytes)
{
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        for (Build build : {Build::Zudu5, Build::Zudu1a, Build::Zudu1b}) {
            open(build);
            const QByteArray device = sim->block(1);
            QByteArray copy = device;
            // A view on a copy, used only to learn which limits the build has and where each
            // limit's field lies.
            const JibZonesView view(copy, profileFor(build));
            for (JibLimit limit : kAllJibLimits) {
                if (!view.hasLimit(limit))
                    continue;
                SCOPED_TRACE(localeName(locale) + " " + profileFor(build).id.toStdString() + " "
                             + limitControl(limit));
                showMode(1);
                QDoubleSpinBox* spin = zones->limitEdit(limit);
                ASSERT_NE(spin, nullptr);
                // The expected block is the device block with only this limit's 4 bytes taken from
                // setLimit, so any other byte the apply changed shows up. Mode 1 is never written
                // and showMode re-reads it, so each limit starts from the device block.
                spin->setValue(spin->value() + 1.5);
                apply();
                QByteArray expected = device;
                QByteArray bytes = expected;
                ASSERT_TRUE(JibZonesView(bytes, profileFor(build)).setLimit(limit, spin->value()).ok());
                const Field& f = view.limitField(limit);
                expected.replace(f.offset, 4, bytes.mid(f.offset, 4));
                EXPECT_NE(expected, device);
                EXPECT_EQ(cached(1).toHex(' '), expected.toHex(' '));
            }
            SCOPED_TRACE(localeName(locale) + " " + profileFor(build).id.toStdString() + " zone 12");
            showMode(1);
            // Zone 12's reach goes from 25 to 26 m: 260 tenths is 0x0104, stored little-endian as
            // 04 01.
            setCell(11, 1, QStringLiteral("26"));
            apply();
            QByteArray expected = device;
            const Field& reach = view.zoneField(12, "reach");
            expected[reach.offset] = char(0x04); // 260 tenths of a metre
            expected[reach.offset + 1] = char(0x01);
            EXPECT_EQ(cached(1).toHex(' '), expected.toHex(' '));
        }
    }
}

TEST_F(ZonesPageTest, EditedZonesAndLimitsAreWrittenWithTheMode)
{
    open(Build::Zudu5);
    showMode(1);
    const QByteArray device = sim->block(1);
    // As the editor leaves the grid: zone 2 at 4,5 m with code 1234 and 24,5 t.
    setCell(1, 1, QStringLiteral("4,5"));
    setCell(1, 2, QStringLiteral("1234"));
    setCell(1, 3, QStringLiteral("24,5"));
    zones->limitEdit(JibLimit::HoistLoad2)->setValue(12.5);
    apply();
    QByteArray expected = device;
    // Zone 2's entry starts at 97: code 1234, load 245 tenths, reach 45 tenths.
    expected.replace(97, 6, hex("D204 F500 2D00"));
    // HoistLoad2 is the sixth limit, at 183; the spin box's 12,5 is stored as a hundredfold float.
    expected.replace(183, 4, hex("00409C44")); // 1250.0
    EXPECT_EQ(cached(1).toHex(' '), expected.toHex(' '));

    // The record is cleared so that the write can be checked as exactly one request frame.
    sim->clearRecord();
    page->writeButton()->click();
    ASSERT_EQ(sim->requests().size(), 1u);
    EXPECT_EQ(sim->requests()[0].bytes, hex("0B 02 01 00 02 31 02 60 0D 0A"));
    EXPECT_EQ(sim->block(1).toHex(' '), expected.toHex(' '));

    // Read again, the page shows what went in.
    showMode(1);
    EXPECT_EQ(cell(1, 1), QStringLiteral("4,5"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("24,5"));
    EXPECT_EQ(zones->limitEdit(JibLimit::HoistLoad2)->value(), 12.5);
}

TEST_F(ZonesPageTest, ARefusedZoneKeepsTheBlockAndTheWriteButton)
{
    open(Build::Zudu1a);
    showMode(2);
    const QByteArray device = sim->block(2);
    // A base field edited beside the bad cell goes nowhere either.
    auto* crane = settings->findChild<QLineEdit*>(QStringLiteral("eSumGruz"));
    crane->setText(QStringLiteral("30,0"));
    // textEdited is emitted by hand as a user edit would emit it, so the base field counts as
    // changed.
    emit crane->textEdited(crane->text());
    setCell(2, 3, QStringLiteral("300"));
    {
        ScriptedUi ui;
        ui.expectError(QStringLiteral("Зона 3, «Нагрузка,%»: «300» вне диапазона от 0 до 255."));
        page->applyButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    // After the refusal the cached block is unchanged and the write button is not enabled.
    EXPECT_EQ(cached(2), device);
    EXPECT_FALSE(page->writeButton()->isEnabled());

    setCell(2, 3, QStringLiteral("90"));
    apply();
    // Zone 3's percent byte: third 5-byte entry, after its 2-byte code, at 91 + 2*5 + 2 = 103.
    EXPECT_EQ(std::uint8_t(cached(2)[91 + 2 * 5 + 2]), 90);
    EXPECT_TRUE(page->writeButton()->isEnabled());
}

TEST_F(ZonesPageTest, TheEditorButtonOpensTheEditorOfTheSelectedMode)
{
    open(Build::Zudu5);
    showMode(3);
    // A channel-1 capacity of 0: the editor refuses before it opens, so no dialog runs.
    auto* channel1 = settings->findChild<QLineEdit*>(QStringLiteral("eGruz1"));
    channel1->setText(QStringLiteral("0,0"));
    ScriptedUi ui;
    ui.expectError(QStringLiteral("Грузоподъёмность лебёдки не может быть нулевой!!!"));
    // The refusal comes through the error message alone, so no dialog has to be scripted.
    zones->editorButton()->click();
    EXPECT_EQ(ui.pending(), 0);
}

} // namespace
} // namespace luva::test
