/*
 * A modal dialog for editing one mode's load chart: rows of zone number, reach, reach-sensor code
 * and load. editChart checks the capacities and copies the settings page's grid in. When the
 * profile keeps loads in percent, they are converted to tonnes for display. The dialog then runs
 * modally. Calculate reads the norm table from the device and fills the sensor codes; Clear
 * refills the rows with placeholders. OK commits any open cell editor and copies the rows back to
 * the page. A chart redraws from the first zone-count rows, and a key filter limits cell input to
 * digits, control keys and the locale's decimal mark.
 */
#include "platform/named.h"
#include "jib/loadcharteditor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "blocks/blockstore.h"
#include "service/chartrender.h"
#include "platform/guard.h"
#include "jib/loadchartmath.h"
#include "blocks/normtable.h"
#include "shell/session.h"
#include "settings/settingswindow.h"
#include "platform/ui.h"
#include "platform/wheelguard.h"
#include "platform/numbers.h"
#include "platform/windowframe.h"

namespace luva {

namespace {

constexpr int kReachColumn = 1;
constexpr int kCodeColumn = 2;
constexpr int kLoadColumn = 3;
constexpr int kReachSensor = 4; // the fourth channel of the calibration table
// Marks a cell still to be filled; copyBack refuses the whole table while any code or load cell
// holds it.
const QString kUnfilled = QStringLiteral("?");
const QString kCaption = QStringLiteral("Задание грузовой характеристики");
const QString kCheckValues = QStringLiteral("Проверьте правильность введённых значений");
const QString kNoZones = QStringLiteral("Нет ни одной зоны с вылетом: коды не вычислены.");
const QString kZeroCapacity = QStringLiteral("Грузоподъёмность лебёдки не может быть нулевой!!!");

// Two uppercase hex digits, zero-padded: 10 gives "0A".
QString hexByte(std::uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

// Lets through what a cell may hold: digits, the decimal separator (typed as "." or
// ",") and control keys. True when the key was dropped or sent on as the separator.
bool filterCellKey(QObject* target, QKeyEvent* key)
{
    // Keys with no text or with several characters, such as bare modifiers, pass untouched.
    const QString text = key->text();
    if (text.size() != 1)
        return false;
    const QChar c = text.front();
    // Control characters below 0x20, DEL and digits pass, so Backspace, Enter and Tab keep
    // working.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return false;
    const QString decimal = decimalMark();
    // Either separator is turned into the locale's mark. When the decimal mark is "." and "," is
    // typed, a copy of the key carrying "." goes to the target and the original is dropped.
    if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
        if (text == decimal)
            return false;
        QKeyEvent replaced(key->type(), key->key(), key->modifiers(), decimal, key->isAutoRepeat(),
                           ushort(key->count()));
        QCoreApplication::sendEvent(target, &replaced);
        return true;
    }
    // Every other printable character is dropped, letters and the minus sign included.
    return true;
}

// Expects points sorted by reach, since the x range comes from the first and last point; setPoints
// sorts them.
void paintLoadChart(const std::vector<LoadChartPlot::Point>& points, const QSize& size, QPainter& painter)
{
    PainterCanvas canvas(painter);
    const TextStyle axisStyle{11, false};
    const QFontMetrics fm(chartFont(axisStyle));
    const int th = fm.height();
    const QColor black(0, 0, 0), grid(220, 220, 220), frame(128, 128, 128), red(255, 0, 0);
    canvas.fillRect(QRect(QPoint(0, 0), size), QColor(255, 255, 255));

    // With no points the ranges stay 0..1. Otherwise the y range starts at 0 on both ends, so it
    // always contains zero: loads 2..5 give 0..5.
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
    if (!points.empty()) {
        xmin = points.front().reach;
        xmax = points.back().reach;
        ymin = 0;
        ymax = 0;
        for (const auto& p : points) {
            ymin = std::min(ymin, p.load);
            ymax = std::max(ymax, p.load);
        }
        // Equal end reaches are widened by 1 on each side, so a single point at 10 gives 9..11 and
        // px never divides by zero. The negated test also catches NaN.
        if (!(xmax > xmin)) {
            xmin -= 1;
            xmax += 1;
        }
        // All loads zero give a y range of 0..1.
        if (!(ymax > ymin))
            ymax = ymin + 1;
    }
    // This first pass uses an estimated height, the widget minus four text lines, only to measure
    // the widest tick label. That width sets the left margin, and the ticks are computed again
    // below for the real plot height.
    const std::vector<double> yTicks0 = axisTicks(ymin, ymax, std::max(1, size.height() - 4 * th), th * 2);
    int tickWidth = 0;
    for (double v : yTicks0)
        tickWidth = std::max(tickWidth, fm.horizontalAdvance(showShortest(v)));
    const QRect plot(QPoint(8 + th + 4 + tickWidth + 6, 8 + th / 2),
                     QPoint(size.width() - 12, size.height() - 8 - 2 * th - 8));
    // In a window this small only the white background is drawn.
    if (plot.width() < 10 || plot.height() < 10)
        return;
    auto px = [&](double x) { return int(std::lround(plot.left() + (x - xmin) * plot.width() / (xmax - xmin))); };
    // Screen y grows downward, so a higher load is subtracted from the plot's bottom.
    auto py = [&](double y) { return int(std::lround(plot.bottom() - (y - ymin) * plot.height() / (ymax - ymin))); };

    for (double v : axisTicks(ymin, ymax, plot.height(), th * 2)) {
        const int y = py(v);
        canvas.polyline({QPoint(plot.left(), y), QPoint(plot.right(), y)}, grid, 1);
        canvas.polyline({QPoint(plot.left() - 4, y), QPoint(plot.left(), y)}, black, 1);
        canvas.text(plot.left() - 6, y - th / 2, HAlign::Right, showShortest(v), black, axisStyle);
    }
    // the bottom axis carries the reach texts of the points where there is room
    int lastRight = -1000;
    for (const auto& p : points) {
        const int x = px(p.reach);
        const int w = fm.horizontalAdvance(p.label);
        canvas.polyline({QPoint(x, plot.top()), QPoint(x, plot.bottom())}, grid, 1);
        canvas.polyline({QPoint(x, plot.bottom()), QPoint(x, plot.bottom() + 4)}, black, 1);
        // Each point gets a grid line and a tick, but a label only when its left edge is more than
        // 4 px right of the last label drawn. lastRight starts far to the left, so the first label
        // is always drawn.
        if (x - w / 2 > lastRight + 4) {
            canvas.text(x, plot.bottom() + 5, HAlign::Center, p.label, black, axisStyle);
            lastRight = x + w / 2;
        }
    }
    canvas.frameRect(plot, frame);

    std::vector<QPoint> line;
    for (const auto& p : points)
        line.emplace_back(px(p.reach), py(p.load));
    painter.save();
    // The clip reaches a few pixels past the frame so the 3-px crosses on the edges show whole.
    painter.setClipRect(plot.adjusted(-4, -4, 5, 5));
    // A single point is drawn as its cross alone.
    if (line.size() >= 2)
        canvas.polyline(line, red, 1);
    for (const QPoint& c : line) {
        canvas.polyline({c + QPoint(-3, -3), c + QPoint(3, 3)}, red, 1);
        canvas.polyline({c + QPoint(-3, 3), c + QPoint(3, -3)}, red, 1);
    }
    painter.restore();

    canvas.text(plot.center().x(), size.height() - 4 - th, HAlign::Center, QStringLiteral("Вылет, м"), black,
                axisStyle);
    painter.save();
    painter.setFont(chartFont(axisStyle));
    painter.setPen(black);
    // After the translate and the rotation the text runs bottom to top. The rect spans twice the
    // plot height around the origin, which centres the title on the plot's middle.
    painter.translate(6, plot.center().y());
    painter.rotate(-90);
    const QString leftTitle = QStringLiteral("Допустимая нагрузка, т");
    painter.drawText(QRect(-plot.height(), 0, 2 * plot.height(), th), Qt::AlignCenter, leftTitle);
    painter.restore();
}

} // namespace

// The cells' editor: a line edit under the dialog's key filter, remembered so that a
// button can commit what is being typed.
class ZoneCellDelegate : public QStyledItemDelegate {
public:
    ZoneCellDelegate(QObject* keyFilter, QObject* parent) : QStyledItemDelegate(parent), keyFilter_(keyFilter) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // Each editor the grid opens gets the dialog's key filter.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->installEventFilter(keyFilter_);
        // A guarded pointer goes null when the editor is deleted, and commitOpen then does
        // nothing. It is mutable because createEditor is const.
        editor_ = editor;
        return editor;
    }
    // What is typed goes into the cell and the editor closes, so that it cannot later
    // put its text over what a button writes into the cell.
    void commitOpen()
    {
        if (QWidget* editor = editor_) {
            // The text is committed before the editor closes, so it is not lost.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

private:
    QObject* keyFilter_;
    mutable QPointer<QWidget> editor_;
};

LoadChartPlot::LoadChartPlot(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(150, 120);
}

// A stable sort keeps points with equal reach in the order they arrived.
void LoadChartPlot::setPoints(std::vector<Point> points)
{
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.reach < b.reach; });
    points_ = std::move(points);
    update();
}

void LoadChartPlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLoadChart(points_, size(), painter);
}

LoadChartEditor::LoadChartEditor(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("fMakeGruz"));
    setWindowTitle(kCaption);
    buildUi();
}

LoadChartEditor::~LoadChartEditor() = default;

// Lays out the grid (12 rows until copyIn sizes it) with Calculate and Clear under it on the left.
// The chart, the zone-count spin box and OK and Cancel go on the right.
void LoadChartEditor::buildUi()
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(6);

    grid_ = named(new QTableWidget(12, 4, this), "sgMakeGruz");
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("№ зоны"), QStringLiteral("Вылет, м"), QStringLiteral("Код датчика"), QStringLiteral("Нагрузка, т")});
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate belongs to the grid and filters through this dialog. The grid is filtered too,
    // because with every edit trigger a key typed on it starts editing.
    delegate_ = new ZoneCellDelegate(this, grid_);
    grid_->setItemDelegate(delegate_);
    grid_->installEventFilter(this);
    fitColumns();
    // the twelve zones and the header without scrolling
    grid_->setMinimumHeight(grid_->frameWidth() * 2 + grid_->horizontalHeader()->sizeHint().height()
                            + 12 * grid_->verticalHeader()->defaultSectionSize());
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(grid_, 1);
    auto* tableButtons = new QHBoxLayout;
    left->addLayout(tableButtons);
    root->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    plot_ = named(new LoadChartPlot(this), "chrGruz");
    right->addWidget(plot_, 1);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Количество зон"), this));
    zoneCount_ = named(new QSpinBox(this), "cseZoneCount");
    // The maximum 12 holds only until copyIn sets it to the page's row count.
    zoneCount_->setRange(0, 12);
    // scrolling over the dialog never changes the count
    wheelOnlyWhenFocused(zoneCount_);
    countRow->addWidget(zoneCount_);
    countRow->addStretch(1);
    right->addLayout(countRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    calcButton_ = named(new QPushButton(QStringLiteral("Вычислить"), this), "bbCalc");
    clearButton_ = named(new QPushButton(QStringLiteral("Очистить"), this), "bbClear");
    okButton_ = named(new QPushButton(QStringLiteral("OK"), this), "bbOk");
    cancelButton_ = named(new QPushButton(QStringLiteral("Отмена"), this), "bbCancel");
    okButton_->setDefault(true);
    for (QPushButton* b : {calcButton_, clearButton_, okButton_, cancelButton_}) {
        b->setAutoDefault(false);
        (b == calcButton_ || b == clearButton_ ? tableButtons : buttons)->addWidget(b);
    }
    okButton_->setDefault(true);
    right->addLayout(buttons);
    // the chart takes every pixel the grid leaves, also when the window is enlarged
    root->addLayout(right, 1);

    connect(calcButton_, &QPushButton::clicked, this, guard([this] { onCalcClicked(); }));
    connect(clearButton_, &QPushButton::clicked, this, guard([this] { onClearClicked(); }));
    // The dialog closes whether or not the rows were copied back; editChart tells the two apart by
    // copiedBack_.
    connect(okButton_, &QPushButton::clicked, this, [this] {
        guarded([this] { onOkClicked(); });
        accept();
    });
    // Cancel closes without copying anything.
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    // Opens at its designed size (or what its controls need, if more); the technician
    // may enlarge it for a bigger chart.
    setSizeGripEnabled(true);
    // Uses 531x298 unless the controls' minimum size hint is larger in either direction.
    resize(QSize(531, 298).expandedTo(minimumSizeHint()));
}

// Header text gets 14 px of padding and cell text 10 px: a 60-px header over 40-px cells gives a
// column of 74. The grid is fixed to the sum plus its frame, so it never scrolls sideways.
void LoadChartEditor::fitColumns()
{
    // each column as wide as its header or its widest cell, the grid as wide as its columns
    const QFontMetrics fm = grid_->fontMetrics();
    int gridWidth = grid_->frameWidth() * 2;
    for (int c = 0; c < grid_->columnCount(); ++c) {
        int width = fm.horizontalAdvance(grid_->horizontalHeaderItem(c)->text()) + 14;
        for (int r = 0; r < grid_->rowCount(); ++r)
            if (const QTableWidgetItem* item = grid_->item(r, c))
                width = std::max(width, fm.horizontalAdvance(item->text()) + 10);
        grid_->setColumnWidth(c, width);
        gridWidth += width;
    }
    grid_->setFixedWidth(gridWidth);
}

bool LoadChartEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses on the grid and the cell editors go through filterCellKey; returning true stops
    // the event. The spin box is exempt.
    if (watched != zoneCount_ && event->type() == QEvent::KeyPress)
        return filterCellKey(watched, static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void LoadChartEditor::showEvent(QShowEvent* event)
{
    // On every show the dialog is centred on the main window and then moved into that screen's
    // available area. This is skipped when no main window is set or it is the dialog itself.
    if (const QWidget* main = mainWindow_; main && main != this) {
        QRect frame = rect();
        frame.moveCenter(main->geometry().center());
        // Over a main window at the screen's edge the centred editor would stick out of it.
        if (const QScreen* screen = main->screen())
            frame.moveTopLeft(placedInside(frame, screen->availableGeometry()));
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void LoadChartEditor::commitOpenEditor() { delegate_->commitOpen(); }

QString LoadChartEditor::cellText(int row, int column) const
{
    const QTableWidgetItem* item = grid_->item(row, column);
    return item ? item->text() : QString();
}

void LoadChartEditor::setCellText(int row, int column, const QString& text)
{
    QTableWidgetItem* item = grid_->item(row, column);
    // Only items made here get the column-0 treatment. They are enabled but not editable or
    // selectable, and painted like buttons, so zone numbers cannot be typed over.
    if (!item) {
        item = new QTableWidgetItem;
        if (column == 0) {
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(palette().button());
        }
        grid_->setItem(row, column, item);
    }
    item->setText(text);
}

// Counts a row as a zone when its trimmed reach is non-empty and not exactly "0". So "0.0" and "?"
// count, and rows are counted wherever they sit: reaches "5", "0", "?" give 2.
int LoadChartEditor::countZones() const
{
    int count = 0;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QString reach = cellText(r, kReachColumn).trimmed();
        if (!reach.isEmpty() && reach != QLatin1String("0"))
            ++count;
    }
    return count;
}

bool LoadChartEditor::sensorCodes(int& zero, int& fullScale) const
{
    BlockStore& store = *session_.store;
    // Returns false, leaving both outputs untouched, when the store cannot write the norm table.
    // Otherwise it reads the store's cached bytes for this mode, 1-based, and the reach channel.
    if (!store.canWrite(BlockId::NormTable))
        return false;
    QByteArray bytes = store.bytes(BlockId::NormTable);
    const NormTableView table(bytes, session_.profile);
    zero = table.zeroCode(modeIndex_ + 1, kReachSensor);
    fullScale = table.fullScaleCode(modeIndex_ + 1, kReachSensor);
    return true;
}

int LoadChartEditor::editChart(QTableWidget& pageGrid, int modeIndex)
{
    // The capacities come from widgets with these names in the page's window; a missing widget
    // leaves its default.
    Capacities capacities;
    if (QWidget* page = pageGrid.window()) {
        if (auto* e = page->findChild<QLineEdit*>(QStringLiteral("eGruz1")))
            capacities.channel1 = e->text();
        if (auto* e = page->findChild<QLineEdit*>(QStringLiteral("eGruzL1")))
            capacities.winch1 = e->text();
        if (auto* b = page->findChild<QCheckBox*>(QStringLiteral("cnbLeb1")))
            capacities.winch1Paired = b->isChecked();
    }
    return editChart(pageGrid, modeIndex, capacities);
}

int LoadChartEditor::editChart(QTableWidget& pageGrid, int modeIndex, const Capacities& capacities)
{
    // An error is shown through the settings window's own dialog when the page lives in one,
    // otherwise through the common ui.
    auto errorBox = [&](const QString& text) {
        if (auto* settings = qobject_cast<SettingsWindow*>(pageGrid.window()))
            settings->showErrorDlg(text);
        else
            ui().showError(text);
    };
    const std::optional<double> channel1 = loadchart::readGroupedNumber(capacities.channel1);
    if (!channel1) {
        ui().showError(QStringLiteral("Грузоподъёмность канала 1: «%1» не является числом.").arg(capacities.channel1));
        return Rejected;
    }
    if (*channel1 == 0) {
        errorBox(kZeroCapacity);
        return Rejected;
    }
    // Any failed check returns Rejected without opening the dialog: channel 1 must parse and be
    // non-zero, the mode must exist, and the page must have all four columns.
    if (modeIndex < 0 || modeIndex >= session_.profile.modeBlocks || pageGrid.columnCount() < 4) {
        ui().showError(QStringLiteral("Режим %1 не выбран: редактор не открыт.").arg(modeIndex + 1));
        return Rejected;
    }
    loadInPercent_ = loadchart::loadInPercent(session_.profile);
    // Reset so a tonnes-mode session never reuses an earlier reference capacity.
    referenceCapacity_ = 0;
    if (loadInPercent_) {
        const std::optional<double> capacity =
            loadchart::referenceCapacity(capacities.channel1, capacities.winch1, capacities.winch1Paired);
        if (!capacity) {
            errorBox(QStringLiteral("Грузоподъёмность лебёдки должна быть больше нуля!"));
            return Rejected;
        }
        referenceCapacity_ = *capacity;
    }
    modeIndex_ = modeIndex;
    // pageGrid_ is set only while exec runs, so OK can copy back only during this call. The result
    // is Accepted only if copyBack succeeded.
    pageGrid_ = &pageGrid;
    copiedBack_ = false;
    copyIn(pageGrid);
    exec();
    pageGrid_ = nullptr;
    return copiedBack_ ? Accepted : Rejected;
}

void LoadChartEditor::copyIn(const QTableWidget& pageGrid)
{
    const int rows = pageGrid.rowCount();
    zoneCount_->setMaximum(rows);
    grid_->setRowCount(rows);
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("№ зоны"), QStringLiteral("Вылет, м"), QStringLiteral("Код датчика"), QStringLiteral("Нагрузка, т")});
    // Each row keeps the page's percent text and the tonnes shown for it, so an unchanged load
    // returns with its exact original percent rather than a re-rounded one.
    pagePercent_.assign(std::size_t(rows), QString());
    shownTonnes_.assign(std::size_t(rows), std::nullopt);
    for (int r = 0; r < rows; ++r) {
        setCellText(r, 0, QString::number(r));
        for (int c = kReachColumn; c <= kLoadColumn; ++c) {
            const QTableWidgetItem* item = pageGrid.item(r, c);
            const QString text = item ? item->text() : QString();
            if (c != kLoadColumn || !loadInPercent_) {
                setCellText(r, c, text);
                continue;
            }
            // an empty page cell leaves the dialog's cell as it was
            if (text.isEmpty())
                continue;
            const std::optional<double> percent = loadchart::readNumber(text);
            // A percent that does not parse is shown as it stands.
            const QString shown = percent ? loadchart::percentToTonnes(*percent, referenceCapacity_) : text;
            setCellText(r, c, shown);
            pagePercent_[std::size_t(r)] = text;
            shownTonnes_[std::size_t(r)] = shown;
        }
    }
    // The spin box starts at the number of zone rows found, before columns are fitted and the
    // chart drawn.
    zoneCount_->setValue(countZones());
    fitColumns();
    redrawChart();
}

void LoadChartEditor::onClearClicked()
{
    // Commits first, so an open editor cannot later write its text over the cleared cells.
    commitOpenEditor();
    // For n zones, rows 0..n-1 get "?" in reach, code and load, and the rows after them get "0".
    // Then row 0 gets the zero code and load 100, and row n-1 the full-scale code. With n = 1 the
    // full-scale code overwrites the zero code in the same cell.
    const int n = zoneCount_->value();
    const int rows = grid_->rowCount();
    for (int r = 0; r < rows; ++r)
        for (int c = kReachColumn; c <= kLoadColumn; ++c)
            setCellText(r, c, r < n ? kUnfilled : QStringLiteral("0"));
    if (n > 0) {
        // codes only from a table read well; otherwise they stay to be computed
        int zero = 0, fullScale = 0;
        const bool known = sensorCodes(zero, fullScale);
        setCellText(0, kCodeColumn, known ? QString::number(zero) : kUnfilled);
        setCellText(0, kLoadColumn, QStringLiteral("100"));
        setCellText(n - 1, kCodeColumn, known ? QString::number(fullScale) : kUnfilled);
    }
    redrawChart();
}

void LoadChartEditor::onCalcClicked()
{
    commitOpenEditor();
    ReadOptions options;
    options.pausePoll = false;
    // Reads the norm table from the device afresh without pausing the poll; on CRC mismatch both
    // checksums go into the title and nothing changes.
    const ReadOutcome read = session_.store->read(BlockId::NormTable, options);
    if (read.status == ReadStatus::CrcMismatch) {
        setWindowTitle(QStringLiteral("Ошибка прямой связи! Перезапустите прибор ЛУВА!   ") + hexByte(read.computedCrc)
                       + QStringLiteral(" и ") + hexByte(read.receivedCrc));
        return;
    }
    if (read.status == ReadStatus::Failed) {
        // no codes from a table that did not arrive
        ui().showMessage(QStringLiteral("Нормировки не прочитаны из прибора: %1\nКоды датчика вылета не вычислены.")
                             .arg(read.error));
        return;
    }
    // A good read restores the normal title.
    setWindowTitle(QStringLiteral("Изменение параметров"));

    const int zones = countZones();
    zoneCount_->setValue(zones);
    if (zones == 0) {
        // no zone row to take the codes
        ui().showMessage(kNoZones);
        return;
    }
    int zero = 0, fullScale = 0;
    // Stops silently when the table is not writable; the codes then stay as they were.
    if (!sensorCodes(zero, fullScale))
        return;
    // The first and last zones are seeded before interpolation, so they still hold these values if
    // it reports an error.
    setCellText(0, kCodeColumn, QString::number(zero));
    setCellText(zones - 1, kCodeColumn, QString::number(fullScale));

    QStringList reaches;
    for (int r = 0; r < zones; ++r)
        reaches << cellText(r, kReachColumn);
    const loadchart::CodesResult result =
        loadchart::interpolateCodes(reaches, zones == 1 ? fullScale : zero, fullScale);
    if (!result.error.isEmpty()) {
        ui().showMessage(result.error);
        return;
    }
    for (int r = 0; r < zones; ++r)
        setCellText(r, kCodeColumn, QString::number(result.codes[std::size_t(r)]));
    redrawChart();
}

void LoadChartEditor::onOkClicked()
{
    commitOpenEditor();
    // Outside editChart pageGrid_ is null, and OK then writes nothing.
    if (pageGrid_ && copyBack(*pageGrid_))
        copiedBack_ = true;
}

bool LoadChartEditor::copyBack(QTableWidget& pageGrid)
{
    const int rows = grid_->rowCount();
    zoneCount_->setValue(countZones());
    for (int r = 0; r < rows; ++r) {
        // Every row is checked, zone or not, and a single "?" leaves the page unchanged.
        if (cellText(r, kCodeColumn) == kUnfilled || cellText(r, kLoadColumn) == kUnfilled) {
            ui().showMessage(QStringLiteral("Заполнены не все ячейки таблицы!"));
            return false;
        }
    }
    // the loads in percent, all converted before the page changes
    std::vector<std::optional<QString>> percents(static_cast<std::size_t>(rows));
    if (loadInPercent_) {
        for (int r = 0; r < rows; ++r) {
            const QString tonnes = cellText(r, kLoadColumn);
            // An empty load has no percent, so the page's load cell is left as it was.
            if (tonnes.isEmpty())
                continue;
            const std::size_t i = std::size_t(r);
            // A load still showing the tonnes it was opened with goes back as the page's original
            // percent; edited loads are parsed and converted.
            if (i < shownTonnes_.size() && shownTonnes_[i] && *shownTonnes_[i] == tonnes) {
                percents[i] = pagePercent_[i];
                continue;
            }
            const std::optional<double> value = loadchart::readGroupedNumber(tonnes);
            if (!value) {
                ui().showMessage(kCheckValues + QStringLiteral(": нагрузка «%1» не является числом.").arg(tonnes));
                return false;
            }
            percents[i] = loadchart::tonnesToPercent(*value, referenceCapacity_);
        }
    }
    // The page takes the dialog's row count, dropping or adding rows at its end.
    pageGrid.setRowCount(rows);
    auto setPageText = [&pageGrid](int r, int c, const QString& text) {
        QTableWidgetItem* item = pageGrid.item(r, c);
        if (!item) {
            item = new QTableWidgetItem;
            // Items created on the page are selectable but not editable.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            pageGrid.setItem(r, c, item);
        }
        item->setText(text);
    };
    for (int r = 0; r < rows; ++r) {
        // The page numbers its zones from 1.
        setPageText(r, 0, QString::number(r + 1));
        setPageText(r, kReachColumn, cellText(r, kReachColumn));
        setPageText(r, kCodeColumn, cellText(r, kCodeColumn));
        if (!loadInPercent_)
            setPageText(r, kLoadColumn, cellText(r, kLoadColumn));
        else if (const auto& percent = percents[std::size_t(r)])
            setPageText(r, kLoadColumn, *percent);
    }
    return true;
}

void LoadChartEditor::redrawChart()
{
    std::vector<LoadChartPlot::Point> points;
    // Only the first zone-count rows are plotted. A reach that does not parse is drawn at its row
    // number plus one ("?" in row 2 goes to 3), and a load that does not parse at 0.
    const int n = std::min(zoneCount_->value(), grid_->rowCount());
    for (int r = 0; r < n; ++r) {
        const QString reachText = cellText(r, kReachColumn);
        const double reach = loadchart::readNumber(reachText).value_or(double(r + 1));
        const double load = loadchart::readGroupedNumber(cellText(r, kLoadColumn)).value_or(0.0);
        // A reach of exactly 0 marks a row with no zone and is left off the chart.
        if (reach != 0)
            points.push_back({reach, load, reachText});
    }
    plot_->setPoints(std::move(points));
}

} // namespace luva
