/*
 * Builds and runs the calibration table page: a list with one row per mode and sensor that shows
 * the zero and full-scale codes of the session's cached norm table, a hidden row editor, and the
 * write button. In the tabbed style these sit inside a tab widget whose second sheet the settings
 * page fills. A double click goes to openEditor, which loads the row's codes into the two spin
 * boxes. The apply checks them against the table's code range and edits the cached block through
 * the store, whose changed signal then redraws the list. The read and the write go through
 * BlockPage with the table's own words; the window's part installs the page and signals the
 * settings sheet after a good read of a visible window.
 */
#include "platform/named.h"
#include "settings/normpage.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

#include "platform/guard.h"
#include "blocks/normtable.h"
#include "blocks/normwrite.h"
#include "shell/session.h"
#include "settings/settingswindow.h"
#include "platform/ui.h"
#include "platform/wheelguard.h"

namespace luva {

namespace {

// Column indexes of the list; DeltaColumn has a title only when the style adds it.
enum Column { ModeColumn, SensorColumn, ZeroColumn, FullScaleColumn, DeltaColumn };

const QString kZeroTitle = QStringLiteral("\"0%\"");
const QString kFullScaleTitle = QStringLiteral("\"100%\"");

QString modeCaption(int mode) { return QStringLiteral("Режим №%1").arg(mode); }
QString sensorCaption(int sensor) { return QStringLiteral("Датчик №%1").arg(sensor); }

} // namespace

NormPage::NormPage(SettingsWindow& window, Session& session, QWidget* sheet)
    : BlockPage(window, session, BlockId::NormTable, sheet), style_(session.profile.pageRules.norm)
{
    build(sheet);
    // Whoever changed the cached table (this page, another window's read, edit or
    // write), the list shows it as long as the cache holds a good read; after a read
    // that failed it keeps the rows of the last good one.
    connect(session_.store.get(), &BlockStore::changed, this, guard([this](BlockId id) {
                if (id == blockId() && holdsGoodRead())
                    refreshList();
            }));
}

void NormPage::build(QWidget* sheet)
{
    auto* root = new QVBoxLayout(sheet);
    // With the settings sheet, the table and the settings are two tabs of sPageControl3; without
    // it the table sits in a plain group box and tabs_ stays null, which readTable and the
    // window's settings install both check.
    if (style_.settingsSheet) {
        tabs_ = named(new QTabWidget(sheet), "sPageControl3");
        tableSheet_ = named(new QWidget, "sTabSheet1");
        auto* tableLayout = new QVBoxLayout(tableSheet_);
        tableLayout->addWidget(buildTable(tableSheet_));
        tabs_->addTab(tableSheet_, QStringLiteral("Нормировки"));
        // Filled by the global settings page.
        tabs_->addTab(named(new QWidget, "sTabSheet2"), QStringLiteral("Настройки"));
        tabs_->setCurrentIndex(style_.opensOnSettings ? 1 : 0);
        root->addWidget(tabs_);
    } else {
        auto* group = new QGroupBox(QStringLiteral("Нормировки"), sheet);
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->addWidget(buildTable(group));
        root->addWidget(group);
    }
    root->addStretch(1);
    // in view under the page area while the table's sheet is shown
    window_.pinButtons(writeButton_->parentWidget(), {writeButton_});
}

QWidget* NormPage::buildTable(QWidget* parent)
{
    auto* area = new QWidget(parent);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);

    list_ = named(new QTreeWidget(area), "lvCalibr");
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAllColumnsShowFocus(true);
    QStringList titles{QStringLiteral("№ Реж."), QStringLiteral("№ Дат."),
                       QStringLiteral("АЦП - ") + kZeroTitle, QStringLiteral("АЦП - ") + kFullScaleTitle};
    if (style_.deltaColumn)
        titles << QStringLiteral("Дельта");
    list_->setHeaderLabels(titles);
    const QFontMetrics fm = list_->fontMetrics();
    // Every code column is as wide as the longest code title plus padding, so the zero, full-scale
    // and delta columns line up.
    const int numberWidth = fm.horizontalAdvance(QStringLiteral("АЦП - \"100%\"")) + 24;
    list_->setColumnWidth(ModeColumn, fm.horizontalAdvance(QStringLiteral("Режим №4")) + 24);
    list_->setColumnWidth(SensorColumn, fm.horizontalAdvance(QStringLiteral("Датчик №4")) + 24);
    for (int c = ZeroColumn; c < titles.size(); ++c)
        list_->setColumnWidth(c, numberWidth);
    // The minimum width is the sum of the column widths plus a small frame allowance, so no column
    // is clipped when the page is narrow.
    int width = 4;
    for (int c = 0; c < titles.size(); ++c)
        width += list_->columnWidth(c);
    list_->setMinimumWidth(width);
    // A view over an empty array is used only for the profile's table shape: for example 4 modes
    // and 4 sensors give 16 rows, and the minimum height leaves room for them plus one spare row
    // under the header.
    QByteArray none;
    const NormTableView shape(none, session_.profile);
    const int rows = shape.modes() * shape.sensors();
    list_->setMinimumHeight(list_->header()->sizeHint().height() + (rows + 1) * (fm.height() + 6));
    grid->addWidget(list_, 0, 0);

    editor_ = named(new QFrame(area), "sPanel8");
    editor_->setFrameShape(QFrame::StyledPanel);
    auto* editorGrid = new QGridLayout(editor_);
    editorCaption_ = named(new QLabel(editor_), "sLabel8");
    editorGrid->addWidget(editorCaption_, 0, 0, 1, 2);
    const auto codeEdit = [&](const char* name) {
        auto* s = named(new QSpinBox(editor_), name);
        // No limits of its own: a code that does not fit the table is refused on apply.
        s->setRange(std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max());
        s->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("-8888888")) + 40);
        wheelOnlyWhenFocused(s);
        return s;
    };
    zeroEdit_ = codeEdit("Q0");
    fullScaleEdit_ = codeEdit("Q100");
    editorGrid->addWidget(new QLabel(kZeroTitle, editor_), 1, 0);
    editorGrid->addWidget(zeroEdit_, 1, 1);
    editorGrid->addWidget(new QLabel(kFullScaleTitle, editor_), 2, 0);
    editorGrid->addWidget(fullScaleEdit_, 2, 1);
    applyButton_ = named(new QPushButton(QStringLiteral("Применить"), editor_), "sBitBtn6");
    cancelButton_ = named(new QPushButton(QStringLiteral("Отмена"), editor_), "sBitBtn16");
    editorGrid->addWidget(applyButton_, 3, 0);
    editorGrid->addWidget(cancelButton_, 3, 1);
    editorCaption_->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Режим №4   Датчик №4")) + 8);
    // The editor stays hidden until a row is opened with a double click.
    editor_->setVisible(false);
    grid->addWidget(editor_, 1, 0, Qt::AlignLeft);

    writeButton_ = named(new QPushButton(QStringLiteral("Записать нормировки в ЛУВА"), area), "sBitBtn5");
    grid->addWidget(writeButton_, 2, 0, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    for (QPushButton* b : {applyButton_, cancelButton_, writeButton_})
        b->setAutoDefault(false);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, guard([this] { openEditor(); }));
    connect(applyButton_, &QPushButton::clicked, this, guard([this] { onApplyClicked(); }));
    connect(cancelButton_, &QPushButton::clicked, this, guard([this] { onCancelClicked(); }));
    connect(writeButton_, &QPushButton::clicked, this, guard([this] { onWriteClicked(); }));
    return area;
}

std::pair<int, int> NormPage::rowCell(int row) const
{
    QByteArray none;
    const int sensors = NormTableView(none, session_.profile).sensors();
    // Rows run mode by mode with the sensor changing fastest: with 4 sensors per mode, row 5 gives
    // 5/4+1 = mode 2 and 5%4+1 = sensor 2. The sensor count comes from the profile's shape, not
    // from the cached bytes.
    return {row / sensors + 1, row % sensors + 1};
}

void NormPage::refreshList()
{
    QByteArray bytes = session_.store->bytes(BlockId::NormTable);
    const NormTableView table(bytes, session_.profile);
    // The selected row is remembered by index because clear() below discards the items.
    const int selected = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    const int rows = table.modes() * table.sensors();
    // Items are rebuilt only when the row count changes; otherwise the existing items are
    // relabelled in place, which keeps the current item.
    if (list_->topLevelItemCount() != rows) {
        list_->clear();
        for (int r = 0; r < rows; ++r)
            list_->addTopLevelItem(new QTreeWidgetItem);
    }
    for (int r = 0; r < rows; ++r) {
        const auto [mode, sensor] = rowCell(r);
        const int zero = table.zeroCode(mode, sensor);
        const int full = table.fullScaleCode(mode, sensor);
        QTreeWidgetItem* item = list_->topLevelItem(r);
        item->setText(ModeColumn, modeCaption(mode));
        item->setText(SensorColumn, sensorCaption(sensor));
        item->setText(ZeroColumn, QString::number(zero));
        item->setText(FullScaleColumn, QString::number(full));
        // The delta is full minus zero: a zero code of 120 and a full-scale code of 3900 show
        // 3780.
        if (style_.deltaShown)
            item->setText(DeltaColumn, QString::number(full - zero));
    }
    // A remembered index beyond the new row count is dropped, which leaves no current row.
    if (selected >= 0 && selected < rows)
        list_->setCurrentItem(list_->topLevelItem(selected));
}

ReadOutcome NormPage::readTable()
{
    ReadOptions options = readOptions(ReadKind::NormTable);
    options.wordBefore = QStringLiteral("ZuDuNormirLoad");
    ReadOutcome outcome;
    // A failed read returns its outcome without showing the sheet, and the list keeps the last
    // good read's rows.
    if (!readBlock(ReadKind::NormTable, options, &outcome))
        return outcome;
    // The list has followed the cache already.
    window_.showSheet(QString::fromLatin1(kSheetNorm));
    // With the tabbed style and readShowsTable set, a good read brings the table tab forward even
    // when the settings tab was open.
    if (tabs_ && style_.readShowsTable)
        tabs_->setCurrentWidget(tableSheet_);
    return outcome;
}

void NormPage::openEditor()
{
    QTreeWidgetItem* item = list_->currentItem();
    // A current item that is no longer selected opens nothing, and editedRow_ keeps the row opened
    // before.
    if (!item || !item->isSelected())
        return;
    editedRow_ = list_->indexOfTopLevelItem(item);
    const auto [mode, sensor] = rowCell(editedRow_);
    editor_->setVisible(true);
    editorCaption_->setText(modeCaption(mode) + QStringLiteral("   ") + sensorCaption(sensor));
    // What the row shows (after a failed read that is the last good read's).
    zeroEdit_->setValue(item->text(ZeroColumn).toInt());
    fullScaleEdit_->setValue(item->text(FullScaleColumn).toInt());
    // Opening the editor is what enables the write button again after a good write has greyed it.
    writeButton_->setEnabled(true);
}

void NormPage::onApplyClicked()
{
    // With no row opened, the apply only closes the editor.
    if (editedRow_ < 0) {
        editor_->setVisible(false);
        return;
    }
    // Codes typed over a cache that holds no good read would later go out with its zeros.
    if (!holdsGoodRead()) {
        window_.showErrorDlg(normNotReadMessage());
        return;
    }
    const auto [mode, sensor] = rowCell(editedRow_);
    const int zero = zeroEdit_->value();
    const int full = fullScaleEdit_->value();
    QByteArray none;
    const NormTableView shape(none, session_.profile);
    // Zero is checked before full scale, so when both codes are out of range only the zero's
    // message is shown.
    for (const auto& [code, title] : {std::pair{zero, kZeroTitle}, std::pair{full, kFullScaleTitle}})
        if (!shape.holdsCode(code)) {
            // The editor stays open with what was typed; the table is as it was.
            window_.showErrorDlg(QStringLiteral("%1   %2, %3: %4 вне диапазона от %5 до %6.")
                                     .arg(modeCaption(mode), sensorCaption(sensor), title)
                                     .arg(code)
                                     .arg(shape.lowestCode())
                                     .arg(shape.highestCode()));
            return;
        }
    // Both setters run inside one store edit, and edit.check takes each setter's result. If the
    // returned SetResult is not ok, its message is shown and the editor stays open. On success the
    // store's changed signal redraws the list through the constructor's connection.
    const SetResult stored = session_.store->edit(blockId(), [&](BlockView&, BlockEdit& edit) {
        NormTableView table(edit.view().bytes(), session_.profile);
        edit.check(table.setZeroCode(mode, sensor, zero));
        edit.check(table.setFullScaleCode(mode, sensor, full));
    });
    if (!stored) {
        window_.showErrorDlg(stored.message());
        return;
    }
    editor_->setVisible(false);
}

void NormPage::onCancelClicked() { editor_->setVisible(false); }

void NormPage::onWriteClicked()
{
    // The question comes before anything changes in the cache; a table that was not
    // read well is refused without it.
    if (holdsGoodRead() && session_.confirmWrites && !window_.confirmDeviceWrite())
        return;
    // prepareNormTableWrite judges the cached table; a non-empty text refuses the write, and this
    // is how a table never read well is reported.
    const QString refusal = prepareNormTableWrite(*session_.store, {});
    if (!refusal.isEmpty()) {
        window_.showErrorDlg(refusal);
        return;
    }
    WriteOptions options;
    options.word = QStringLiteral("ZuDuNormirWrite");
    // The confirmation was already asked above, so the write does not ask again, and polling is
    // not paused for it.
    options.confirm = false;
    options.pausePoll = false;
    // After a good write the button stays grey until a row editor is opened again; a failed write
    // leaves it enabled.
    if (writeBlock(options).ok())
        writeButton_->setEnabled(false); // enabled again by the row editor
}

// ---- The window's part -------------------------------------------------------------------

ReadOutcome SettingsWindow::readCalibrationTable()
{
    auto* page = findChild<NormPage*>();
    // Without the page, an empty outcome is returned.
    if (!page)
        return {};
    const ReadOutcome outcome = page->readTable();
    if (!outcome.ok())
        return outcome;
    // A refresh from another window while this one is closed shows no sheet: the sheet
    // "Настройки" must not read (and replace) the global settings block then.
    if (isVisible())
        emit calibrationPageShown();
    return outcome;
}

void SettingsWindow::installNormPage()
{
    QWidget* normSheet = sheet(QString::fromLatin1(kSheetNorm));
    QPushButton* button = pageButton(QString::fromLatin1(kSheetNorm));
    if (!normSheet || !button)
        return;
    // readCalibrationTable finds this page among the window's children with findChild.
    auto* page = new NormPage(*this, session_, normSheet);
    page->setObjectName(QStringLiteral("normPage"));
    // The page button reads the table rather than only showing the sheet; readTable shows the
    // sheet only after a good read.
    connect(button, &QPushButton::clicked, this, guard([this] { readCalibrationTable(); }));
}

} // namespace luva
