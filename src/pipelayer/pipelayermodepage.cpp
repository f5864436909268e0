/*
 * Presents and edits the pipelayer mode block (block 1) in the settings window. `build` lays out
 * the controls and `bindFields` then ties the block's fields to them through the page binder, plus
 * one extra binder per coefficient set; the constructor runs them in that order. A read fills the
 * controls through `showBlock`. The coefficient sets live in `heldSets_` and travel in and out of
 * the shared edits as the set tab changes. Apply folds the visible set back into `heldSets_`,
 * stores every field in block order and enables the write. `ownExchange_` is raised around the
 * page's own store calls so that the store's change signal only reacts to other windows.
 */
#include "pipelayer/pipelayermodepage.h"

#include "settings/modecaptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/decimalspinbox.h"
#include "platform/named.h"
#include "platform/numbers.h"
#include "link/frame.h"
#include "pipelayer/fiteditor.h"
#include "platform/guard.h"
#include "shell/session.h"
#include "settings/settingsframe.h"
#include "settings/settingswindow.h"
#include "platform/trim.h"
#include "platform/ui.h"
#include "platform/wheelguard.h"

namespace luva {

namespace {

using namespace pipelayer;

// A length limit on typing only: text set by the page is never cut.
class TypedLength : public QValidator {
public:
    TypedLength(int max, QObject* parent) : QValidator(parent), max_(max) {}
    // Anything up to max characters is Acceptable and longer text is Invalid, with no Intermediate
    // state; with max 6, "12,345" is accepted and a seventh typed character is refused.
    State validate(QString& input, int&) const override { return input.size() <= max_ ? Acceptable : Invalid; }

private:
    int max_;
};

// The page's messages, shown through ui().showMessage after a correction, a set switch or an
// apply.
const QString kConfigured = QStringLiteral("Режим сконфигурирован!");
const QString kBadCoefficient = QStringLiteral("Один из коэффициентов введён не верно.");
const QString kBadOffset = QStringLiteral("Смещение оси задано неверно");
const QString kBadHeight = QStringLiteral("Высота оси задана неверно");
const QString kApplyFailed = QStringLiteral("Ошибка при обработке данных!\nПроверьте введёные значения.");
const QString kBlankValues =
    QStringLiteral("В приборе не заданы некоторые значения режима (прибор не настраивался). Они оставлены "
                   "пустыми: задайте их перед применением режима.");

// The equipment list index that is forced into the combo at build, after every fill and into the
// stored values in adjustValues.
constexpr int kHook = 1;
constexpr int kEditLength = 6;  // boom and coefficient edits
constexpr int kChartLength = 7; // eKGMa.., eLmin, eLmax

// The spin edits of bytes 38..48: caption, form value.
struct ThresholdControl {
    const char* caption;
    int formValue;
};
const ThresholdControl kThresholdControls[kThresholdCount] = {
    {"Предварительный останов кран", 90}, {"Предварительный останов стрела", 80},
    {"Второй стоп груз", 100},            {"Второй стоп стрела", 90},
    {"Запрет по значению Qср", 110},      {"Запрет по значению Qmax", 120},
    {"Запрет по слабине", -2},            {"Начало цикла регистрации", 3},
    {"Конец цикла регистрации", 2},       {"Уход нуля вниз", -4},
    {"Уход нуля вверх", 5},
};

// The messages of an edit or a cell that holds no number, or one no single holds.
const QString kNotANumber = QStringLiteral("Поле «%1»: «%2» не число.");
const QString kOutOfRange = QStringLiteral("Поле «%1»: «%2» вне диапазона.");
// The numbers a single holds: a larger one rounds to infinity.
const Range kSingleRange{-std::nextafter(0x1.ffffffp127, 0.0), std::nextafter(0x1.ffffffp127, 0.0)};

// The fields in the order the block takes them: the first refused one is reported.
int storeRank(const Field* field)
{
    // Built once on the first call: the twelve leading fields, each set's coefficients, the
    // thresholds, five flags, the reach corrections, then reach and load interleaved per chart
    // point.
    static const std::unordered_map<const Field*, int> ranks = [] {
        std::vector<const Field*> order{&kEquipment, &kRelayControl, &kCraneCapacity, &kMomentA, &kMomentB,
                                        &kMomentC,   &kBoomLength,   &kAxisOffset,    &kAxisHeight, &kLMin,
                                        &kLMax,      &kSensitivity};
        for (const auto& set : kCoefficients)
            for (const Field& f : set)
                order.push_back(&f);
        for (const Field& f : kThresholds)
            order.push_back(&f);
        order.insert(order.end(), {&kStrainAxleDown, &kPreStopOn, &kAutoCorrection, &kSlackSound, &kWinchesTogether});
        for (const Field& f : kReachCorrections)
            order.push_back(&f);
        for (int k = 0; k < kChartPoints; ++k) {
            order.push_back(&kPointReach[std::size_t(k)]);
            order.push_back(&kPointLoad[std::size_t(k)]);
        }
        std::unordered_map<const Field*, int> r;
        for (int i = 0; i < int(order.size()); ++i)
            r.emplace(order[std::size_t(i)], i);
        return r;
    }();
    const auto it = ranks.find(field);
    // A field missing from the list ranks after every listed one, so the stable sort in
    // adjustValues moves it to the end and keeps such fields in their original order.
    return it == ranks.end() ? int(ranks.size()) : it->second;
}

// A cell that never got an item reads as an empty string, not a null dereference.
QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Replaces the cell's item each time; a read-only cell only loses ItemIsEditable, so it can still
// be selected.
void setCell(QTableWidget* grid, int row, int column, const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid->setItem(row, column, item);
}

// Row height is the font height plus 6 px; buildChartSheets relies on this fixed height to size
// the load grid to all its points.
QTableWidget* makeGrid(QWidget* parent, const char* name, int rows, const QStringList& headers)
{
    auto* grid = named(new QTableWidget(rows, int(headers.size()), parent), name);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

} // namespace

// runEditor_ runs the fit editor modally by default and its result decides whether onEditorClicked
// takes the editor's data.
PipelayerModePage::PipelayerModePage(SettingsWindow& window, Session& session, QWidget* sheet, FitEditor* editor)
    : BlockPage(window, session, BlockId::Mode1, sheet), editor_(editor),
      runEditor_([](FitEditor& e) { return e.exec(); })
{
    build(sheet);
    bindFields(sheet);
    // A full block of zeros, so PipelayerBlockReader and the set binders have a block of the right
    // size before the first read.
    heldSets_ = QByteArray(kBlockSize, '\0'); // the sets before any read: zeros
    // Another window's read or change of block 1 (the calibration's): the page follows.
    connect(session_.store.get(), &BlockStore::changed, this, guard([this](BlockId id) {
                // The page's own reads, applies and writes raise ownExchange_ and are ignored
                // here, as are other blocks.
                if (ownExchange_ || id != BlockId::Mode1)
                    return;
                const BlockState state = session_.store->state(id);
                // A valid block is shown without the blank-value warning, which only the page's
                // own read gives; any other state disables the content so values that may not
                // match the device cannot be edited or applied.
                if (state == BlockState::Read || state == BlockState::Changed || state == BlockState::Written)
                    showBlock(session_.store->bytes(id), false);
                else
                    content_->setEnabled(false);
            }));
}

// The content is enabled only at the end of showBlock and disabled after a failed read or an
// invalid store state.
bool PipelayerModePage::showsDeviceData() const { return content_->isEnabled(); }

// ---- Building the controls -------------------------------------------------------------

QLineEdit* PipelayerModePage::edit(const char* name, int typedLength)
{
    auto* e = named(new QLineEdit, name);
    if (typedLength > 0)
        e->setValidator(new TypedLength(typedLength, e));
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-0000,0000")) + 12);
    return e;
}

// The connects at the end need correctionButton_ and coefficientTabs_, which are created inside
// buildTopRow and buildCoefficients, so they must come after the build calls.
void PipelayerModePage::build(QWidget* sheet)
{
    auto* root = new QVBoxLayout(sheet);
    auto* mode = new QGroupBox(QStringLiteral("Режим"), sheet);
    auto* modeLayout = new QHBoxLayout(mode);
    modeTabs_ = named(new QTabBar(mode), "TabControl1"); // no tabs in this build
    modeTabs_->setShape(QTabBar::RoundedWest);
    modeLayout->addWidget(modeTabs_, 0, Qt::AlignTop);

    // One column, the thresholds and the apply below the chart, so that the page keeps
    // to the width of the settings window's page area and scrolls only downwards.
    content_ = new QWidget(mode);
    auto* rows = new QVBoxLayout(content_);
    rows->setContentsMargins(4, 0, 0, 0);
    rows->addWidget(buildTopRow(content_));
    rows->addWidget(buildCoefficients(content_));
    rows->addWidget(buildChartSheets(content_), 1);
    rows->addWidget(buildThresholds(content_), 0, Qt::AlignLeft);
    rows->addWidget(buildFunctions(content_), 0, Qt::AlignLeft);
    applyButton_ = named(new QPushButton(QStringLiteral("Применить"), content_), "bbRegSet");
    applyButton_->setDefault(true);
    rows->addWidget(applyButton_, 0, Qt::AlignLeft);
    modeLayout->addWidget(content_, 1);
    root->addWidget(mode);

    // The write starts disabled and is enabled only by a successful apply.
    writeButton_ = named(new QPushButton(QStringLiteral("ЗАПИСАТЬ РЕЖИМ В ПРИБОР"), sheet), "sBitBtn7");
    writeButton_->setAutoDefault(false);
    writeButton_->setEnabled(false);
    root->addWidget(writeButton_, 0, Qt::AlignLeft);
    root->addStretch(1);
    // The apply and write stay in view under the page area.
    window_.pinButtons(sheet, {writeButton_});
    window_.pinButtons(content_, {applyButton_}, content_);

    connect(applyButton_, &QPushButton::clicked, this, guard([this] { onApplyClicked(); }));
    connect(writeButton_, &QPushButton::clicked, this, guard([this] { onWriteClicked(); }));
    connect(correctionButton_, &QPushButton::clicked, this, guard([this] { onCorrectionClicked(); }));
    connect(editorButton_, &QPushButton::clicked, this, guard([this] { onEditorClicked(); }));
    connect(coefficientTabs_, &QTabBar::currentChanged, this,
            guard([this](int index) { onCoefficientTabChanged(index); }));
    // The offset's edits, the page's own fill included, enable the correction; the
    // height's do not.
    connect(axisOffset_, &QLineEdit::textChanged, this, [this] { correctionButton_->setEnabled(true); });
}

QWidget* PipelayerModePage::buildTopRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* capacity = new QGroupBox(QStringLiteral(" Грузоподъёмность, т "), row);
    auto* capacityLayout = new QHBoxLayout(capacity);
    capacityLayout->addWidget(new QLabel(QStringLiteral("Кран"), capacity));
    capacityLayout->addWidget(edit("eSumGruz", 0));
    layout->addWidget(capacity);

    auto* device = new QGroupBox(row);
    auto* deviceLayout = new QGridLayout(device);
    equipment_ = named(new QComboBox(device), "chbEquipment");
    equipment_->addItems(craneEquipmentItems());
    equipment_->setCurrentIndex(kHook);
    // Both lists are disabled: equipment is always the hook, and the relay index is shown only as
    // read.
    equipment_->setEnabled(false);
    auto* relay = named(new QComboBox(device), "cbRelayCnt");
    relay->addItems({QStringLiteral("Своим реле"), QStringLiteral("Всеми реле")});
    relay->setEnabled(false);
    for (QComboBox* c : {equipment_, relay}) {
        wheelOnlyWhenFocused(c);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(12);
    }
    // each caption above its list, to keep the row narrow
    deviceLayout->addWidget(new QLabel(QStringLiteral("Грузозахватный орган"), device), 0, 0);
    deviceLayout->addWidget(equipment_, 1, 0);
    deviceLayout->addWidget(new QLabel(QStringLiteral("Управление"), device), 2, 0);
    deviceLayout->addWidget(relay, 3, 0);
    layout->addWidget(device);

    auto* boom = named(new QGroupBox(QStringLiteral("Стрела, м"), row), "a");
    auto* boomLayout = new QGridLayout(boom);
    axisOffset_ = edit("eAxisOffset", kEditLength);
    boomLayout->addWidget(new QLabel(QStringLiteral("Длина"), boom), 0, 0);
    boomLayout->addWidget(edit("eDlinaStr", kEditLength), 0, 1);
    boomLayout->addWidget(new QLabel(QStringLiteral("Смещение оси"), boom), 1, 0);
    boomLayout->addWidget(axisOffset_, 1, 1);
    boomLayout->addWidget(new QLabel(QStringLiteral("Высота оси"), boom), 2, 0);
    boomLayout->addWidget(edit("eAxisHight", kEditLength), 2, 1);
    // The button spans the offset and height rows; while it is enabled, an apply recomputes the
    // corrections first.
    correctionButton_ = named(new QPushButton(QStringLiteral("dL"), boom), "bbCalcCorrForBoom");
    correctionButton_->setToolTip(QStringLiteral("Расчет поправки на вылет"));
    correctionButton_->setAutoDefault(false);
    correctionButton_->setFixedWidth(correctionButton_->fontMetrics().horizontalAdvance(QStringLiteral("dL")) + 20);
    boomLayout->addWidget(correctionButton_, 1, 2, 2, 1);
    layout->addWidget(boom);
    layout->addStretch(1);
    return row;
}

QWidget* PipelayerModePage::buildCoefficients(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    coefficientTabs_ = named(new QTabBar(box), "TabControl2");
    coefficientTabs_->addTab(QStringLiteral("Кран"));
    coefficientTabs_->addTab(QStringLiteral("Колонна"));
    coefficientTabs_->setExpanding(false);
    wheelOnlyWhenFocused(coefficientTabs_); // a wheel would switch the set
    layout->addWidget(coefficientTabs_);

    auto* group = new QGroupBox(QStringLiteral("Коэффициенты"), box);
    auto* grid = new QGridLayout(group);
    // Four edits per set, shared by both coefficient sets; which set they show is tracked in
    // shownSet_.
    const std::pair<const char*, const char*> edits[kSetCoefficients] = {
        {"eCoefMode", "Режим"},
        {"eCoefOpBack", "Противовес откинут"},
        {"eCoefOpMiddle", "Противовес посередине"},
        {"eCoefOpUp", "Противовес поднят"},
    };
    for (int j = 0; j < kSetCoefficients; ++j) {
        grid->addWidget(new QLabel(QString::fromUtf8(edits[j].second), group), j, 0);
        grid->addWidget(edit(edits[j].first, kEditLength), j, 1);
    }
    auto* sensitivity = named(new DecimalSpinBox(group), "eTenzo");
    sensitivity->setDecimals(6);
    sensitivity->setSingleStep(1.0);
    // One step below the field's range stands for a value the device does not hold.
    sensitivity->setRange(kSensitivityRange.min - 1, kSensitivityRange.max);
    sensitivity->setSpecialValueText(QStringLiteral(" "));
    // The value shown before any read; a fill replaces it.
    sensitivity->setValue(100.0);
    sensitivity->setMinimumWidth(sensitivity->fontMetrics().horizontalAdvance(QStringLiteral("999999,999999")) + 30);
    wheelOnlyWhenFocused(sensitivity);
    grid->addWidget(new QLabel(QStringLiteral("Чувствительность тензооси"), group), 0, 2);
    grid->addWidget(sensitivity, 0, 3);

    auto* direction = named(new QGroupBox(QStringLiteral("Направление работы тензооси"), group), "NaprTenzo");
    auto* directionLayout = new QHBoxLayout(direction);
    auto* axleDirection = new QButtonGroup(direction);
    const QString items[] = {QStringLiteral("Вверх"), QStringLiteral("Вниз")};
    // Button ids 0 and 1 follow the item order and are what the radio-group binding reads and
    // sets; id 0 is checked before any read.
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(items[i], direction);
        axleDirection->addButton(r, i);
        directionLayout->addWidget(r);
    }
    axleDirection->button(0)->setChecked(true);
    grid->addWidget(direction, 1, 2, 2, 2);
    grid->setColumnStretch(4, 1);
    layout->addWidget(group);
    return box;
}

QWidget* PipelayerModePage::buildChartSheets(QWidget* parent)
{
    chartSheets_ = named(new QTabWidget(parent), "PageControl3");

    auto* loads = named(new QWidget, "TabSheet2");
    auto* loadsLayout = new QHBoxLayout(loads);
    loadGrid_ = makeGrid(loads, "sgVylet", kChartPoints,
                         {QStringLiteral("№ зоны"), QStringLiteral("Вылет, м"), QStringLiteral("Нагрузка, т")});
    // The load grid cannot be edited in place; its rows change only through the fit editor
    // (setLoadRows).
    loadGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    loadGrid_->setMinimumWidth(loadGrid_->fontMetrics().horizontalAdvance(QStringLiteral("№ зоны Вылет, м Нагрузка, т"))
                               + 60);
    for (int r = 0; r < kChartPoints; ++r) {
        // Column 0 holds the zone number 0..kChartPoints-1; columns 1 and 2 are the bound reach
        // and load cells.
        setCell(loadGrid_, r, 0, QString::number(r), false);
        setCell(loadGrid_, r, 1, QString(), false);
        setCell(loadGrid_, r, 2, QString(), false);
    }
    loadsLayout->addWidget(loadGrid_);

    auto* chartColumn = new QVBoxLayout;
    chart_ = new LoadChartView(QStringLiteral("GTMPoint"), loads);
    chartColumn->addWidget(chart_, 1);
    auto* values = new QGridLayout;
    editorButton_ = named(new QPushButton(QStringLiteral("Редактор"), loads), "bbMakeGruz");
    editorButton_->setAutoDefault(false);
    values->addWidget(editorButton_, 0, 0, 2, 1);
    const std::pair<const char*, const char*> moment[] = {{"eKGMa", "Mгр"}, {"eKGMb", ""}, {"eKGMc", ""}};
    // The three moment edits are read-only and filled by a read or the editor; only the first has
    // a caption, and they occupy row 0, columns 2 to 4.
    for (int i = 0; i < 3; ++i) {
        moment_[std::size_t(i)] = edit(moment[i].first, kChartLength);
        moment_[std::size_t(i)]->setReadOnly(true);
        if (*moment[i].second)
            values->addWidget(new QLabel(QString::fromUtf8(moment[i].second), loads), 0, 1);
        values->addWidget(moment_[std::size_t(i)], 0, 2 + i);
    }
    values->addWidget(new QLabel(QStringLiteral("Lmin"), loads), 1, 1);
    values->addWidget(edit("eLmin", kChartLength), 1, 2);
    values->addWidget(new QLabel(QStringLiteral("Lmax"), loads), 1, 3);
    values->addWidget(edit("eLmax", kChartLength), 1, 4);
    values->setColumnStretch(5, 1);
    chartColumn->addLayout(values);
    loadsLayout->addLayout(chartColumn, 1);
    chartSheets_->addTab(loads, QStringLiteral("Вылет - груз"));

    auto* corrections = named(new QWidget, "TabSheet4");
    auto* correctionsLayout = new QHBoxLayout(corrections);
    correctionGrid_ = makeGrid(corrections, "sgDeltaL", kCorrections, {QStringLiteral("Град."), QStringLiteral("dL, м")});
    for (int r = 0; r < kCorrections; ++r) {
        // Column 0 shows the angle 3·r (0, 3, 6, …) and stays read-only; column 1 holds the
        // editable correction bound to kReachCorrections[r].
        setCell(correctionGrid_, r, 0, QString::number(3 * r), false);
        setCell(correctionGrid_, r, 1, QString(), true);
    }
    correctionGrid_->setMinimumWidth(correctionGrid_->fontMetrics().horizontalAdvance(QStringLiteral("Град. -0,00000"))
                                     + 60);
    correctionsLayout->addWidget(correctionGrid_);
    correctionsLayout->addStretch(1);
    chartSheets_->addTab(corrections, QStringLiteral("Поправка на вылет"));
    // All 16 points in view without scrolling.
    const int rows = loadGrid_->horizontalHeader()->sizeHint().height()
                     + loadGrid_->verticalHeader()->defaultSectionSize() * kChartPoints + 2 * loadGrid_->frameWidth() + 2;
    // With a 16 px font each row is 22 px, so 16 points take 352 px plus the header, both frames
    // and 2 px.
    loadGrid_->setMinimumHeight(rows);
    loadGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chartSheets_->setMinimumHeight(rows + chartSheets_->tabBar()->sizeHint().height() + 30);
    return chartSheets_;
}

QWidget* PipelayerModePage::buildThresholds(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral(" Пороги, % "), parent);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(12);
    constexpr int kThresholdRows = 6;
    for (int i = 0; i < kThresholdCount; ++i) {
        const Field& f = kThresholds[std::size_t(i)];
        auto* s = named(new QSpinBox(group), f.control);
        // The spin's range is the field's range, so a stored value beyond it cannot be shown; its
        // binding keeps the read value while it is shown unchanged.
        s->setRange(int(f.range.min), int(f.range.max));
        s->setValue(kThresholdControls[i].formValue);
        s->setMinimumWidth(s->fontMetrics().horizontalAdvance(QStringLiteral("-125")) + 34);
        wheelOnlyWhenFocused(s);
        // two columns of six and five, in the order of their bytes
        const int row = i % kThresholdRows;
        // Row i mod 6, column pair 2·(i div 6): i = 7 goes to row 1 with its label in column 2 and
        // its spin in column 3.
        const int column = 2 * (i / kThresholdRows);
        grid->addWidget(new QLabel(QString::fromUtf8(kThresholdControls[i].caption), group), row, column);
        grid->addWidget(s, row, column + 1);
    }
    return group;
}

QWidget* PipelayerModePage::buildFunctions(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral(" Функции управления программой"), parent);
    auto* layout = new QVBoxLayout(group);
    auto* preStop = named(new QCheckBox(QStringLiteral("Предварительный останов"), group), "chbFuncPrevStop");
    auto* autoCorrection = named(new QCheckBox(QStringLiteral("Автокоррекция нормировки"), group), "chbFuncAutoCor");
    auto* winchesTogether =
        named(new QCheckBox(QStringLiteral("Одновременная работа лебёдок"), group), "chbFuncAllWork");
    auto* slackSound = named(new QCheckBox(QStringLiteral("Звуковая сигнализация слабины"), group), "Sound");
    for (QCheckBox* b : {preStop, autoCorrection, winchesTogether, slackSound})
        layout->addWidget(b);
    // Hidden but still created, so their flag bindings in bindFields have controls and keep the
    // values as read.
    for (QCheckBox* hidden : {preStop, autoCorrection, winchesTogether})
        hidden->setVisible(false);
    return group;
}

// ---- The bindings -------------------------------------------------------------------------

void PipelayerModePage::bindFields(QWidget* sheet)
{
    FieldBinder& b = binder();
    // A number's text stores the value it was filled from while it reads as filled; a
    // blank (an erased float) must be entered.
    auto number = [](Binding& n, QString (*show)(double)) -> Binding& {
        n.showReal = show;
        n.keepsFilled = FilledKeeping::WhileShownAsFilled;
        n.keepsUnshown = false;
        n.groups = Groups::Typed;
        n.unreadableText = kNotANumber;
        return n;
    };
    // Checked in this order; the first that does not convert is named.
    for (const Field* f : {&kBoomLength, &kAxisOffset, &kAxisHeight, &kCraneCapacity, &kMomentA, &kMomentB, &kMomentC,
                           &kLMin, &kLMax}) {
        // These nine are checked in the listed order and recorded in leadingEdits_, which
        // onApplyClicked uses to tell whether a refusal came before the coefficients.
        Binding& e = number(b.bind(*f, ControlKind::NumberText), showEdit);
        e.accepted = kSingleRange;
        e.outsideText = kOutOfRange;
        leadingEdits_.push_back(&e);
    }
    // Kept for computeCorrections, which reads offset and height directly without collecting the
    // whole page.
    offsetBinding_ = b.find(kAxisOffset);
    heightBinding_ = b.find(kAxisHeight);
    // Both sets are stored from what the tabs keep; the edits show one of them.
    for (const auto& set : kCoefficients)
        for (const Field& f : set) {
            // Store-only bindings: the main binder never fills these edits, and adjustValues
            // replaces their values with both sets from heldSets_.
            Binding& c = b.bind(f, ControlKind::NumberText, BindUse::Store);
            c.groups = Groups::Typed;
            c.accepted = kSingleRange;
        }
    for (const Field& f : kThresholds)
        b.bind(f, ControlKind::Spin).keepsFilled = FilledKeeping::WhileShownAsFilled; // a value beyond the spin's range stays as read
    for (const Field* f : {&kPreStopOn, &kAutoCorrection, &kSlackSound, &kWinchesTogether})
        b.bind(*f, ControlKind::Check);
    b.bind(kStrainAxleDown, ControlKind::RadioGroup);
    b.bind(kEquipment, ControlKind::ComboIndex, BindUse::Store); // always the hook
    b.bind(kRelayControl, ControlKind::ComboIndex);                // a mode the list lacks stays as read
    // Set up like a number edit except for the text format and typed groups, so an unset
    // sensitivity (the blank minimum) is not written back as a value.
    Binding& sensitivity = b.bind(kSensitivity, ControlKind::DecimalSpin);
    sensitivity.keepsFilled = FilledKeeping::WhileShownAsFilled;
    sensitivity.keepsUnshown = false;
    sensitivity.unreadableText = kNotANumber;
    for (int k = 0; k < kChartPoints; ++k)
        for (auto [field, column] : {std::pair{&kPointReach[std::size_t(k)], 1}, std::pair{&kPointLoad[std::size_t(k)], 2}}) {
            Binding& cell = number(b.bind(*field, ControlKind::TableCell), showCell);
            // Row k, columns 1 and 2, match the cells of loadGrid_ built in buildChartSheets.
            cell.row = k;
            cell.column = column;
        }
    for (int r = 0; r < kCorrections; ++r) {
        Binding& cell = number(b.bind(kReachCorrections[std::size_t(r)], ControlKind::TableCell), showCell);
        cell.row = r;
        cell.column = 1;
    }

    for (int t = 0; t < kCoefficientSets; ++t) {
        // One binder per set over the same sheet and edits; each fills from and applies to that
        // set's bytes in heldSets_, and refuses with kBadCoefficient.
        setBinders_[std::size_t(t)] = std::make_unique<FieldBinder>(sheet);
        for (const Field& f : kCoefficients[std::size_t(t)]) {
            Binding& c = setBinders_[std::size_t(t)]->bind(f, ControlKind::NumberText);
            c.showReal = showEdit;
            c.keepsFilled = FilledKeeping::WhileShownAsFilled;
            c.keepsUnshown = false;
            c.groups = Groups::Typed;
            c.accepted = kSingleRange;
            c.wrongText = kBadCoefficient;
        }
    }
}

// ---- Fill ---------------------------------------------------------------------------------

void PipelayerModePage::onPageButtonClicked()
{
    window_.showSheet(QString::fromLatin1(kSheetMode));
    ReadOptions options = readOptions(ReadKind::Mode);
    // TabControl1 has no tabs: its index is -1.
    options.wordBefore = QStringLiteral("ZuDuRegim %1").arg(modeTabs_->currentIndex());
    const bool good = [&] {
        // The flag is raised only for the read, so the store's change signal from this read does
        // not reach the constructor's handler.
        const QScopedValueRollback<bool> own(ownExchange_, true); // the page's own store call
        return readBlock(ReadKind::Mode, options);
    }();
    if (!good) {
        // What the page shows is not what the device holds: it is not offered for editing.
        content_->setEnabled(false);
        return;
    }
    // The page's own read, so blank values are warned about.
    showBlock(session_.store->bytes(BlockId::Mode1), true);
}

void PipelayerModePage::showBlock(const QByteArray& block, bool warnBlank)
{
    bool blank = false;
    // fill returns the bindings it left blank; only number-like kinds count, because checks,
    // radios, combos and integer spins cannot be blank.
    for (const Binding* b : binder().fill(block))
        blank = blank || b->kind == ControlKind::NumberText || b->kind == ControlKind::TableCell
                || b->kind == ControlKind::DecimalSpin;
    equipment_->setCurrentIndex(kHook);
    // Filling the offset edit fired textChanged and enabled the button; after a fill the
    // corrections match the block as read.
    correctionButton_->setEnabled(false); // the offset's fill enabled it
    heldSets_ = block;
    const PipelayerBlockReader held(heldSets_);
    for (int t = 0; t < kCoefficientSets; ++t)
        for (int j = 0; j < kSetCoefficients; ++j)
            blank = blank || !std::isfinite(held.coefficient(t, j));
    showCoefficientSet(coefficientTabs_->currentIndex());
    showLoadCurve();
    content_->setEnabled(true);
    if (blank && warnBlank)
        ui().showMessage(kBlankValues);
}

void PipelayerModePage::showCoefficientSet(int set)
{
    // An index outside the sets is ignored; -1 comes from a tab bar with no current tab.
    if (set < 0 || set >= kCoefficientSets)
        return;
    setBinders_[std::size_t(set)]->fill(heldSets_);
    shownSet_ = set;
}

bool PipelayerModePage::takeCoefficientSet(int set)
{
    // Writes the set's edits into its bytes in heldSets_; false when any edit refuses. The index
    // is not bounds-checked, so callers pass shownSet_ or a current tab index.
    return setBinders_[std::size_t(set)]->apply(heldSets_).ok();
}

void PipelayerModePage::onCoefficientTabChanged(int index)
{
    // Set while the tab is put back, so the currentChanged signal that this causes returns here at
    // once.
    if (switchingBack_)
        return;
    const int left = shownSet_;
    // The set being left is stored first: typing "abc" into set 0 and picking tab 1 refuses set 0,
    // returns to tab 0 and keeps the typed text for correction.
    if (!takeCoefficientSet(left)) {
        {
            const QScopedValueRollback<bool> back(switchingBack_, true);
            coefficientTabs_->setCurrentIndex(left);
        }
        ui().showMessage(kBadCoefficient);
        return;
    }
    showCoefficientSet(index);
}

// ---- Reach corrections and the chart ------------------------------------------------------

bool PipelayerModePage::computeCorrections()
{
    // The offset is checked before the height, so only the first bad one is reported and nothing
    // changes on either failure.
    const std::optional<double> offset = FieldBinder::readNumber(*offsetBinding_);
    if (!offset) {
        ui().showMessage(kBadOffset);
        return false;
    }
    const std::optional<double> height = FieldBinder::readNumber(*heightBinding_);
    if (!height) {
        ui().showMessage(kBadHeight);
        return false;
    }
    // Disabled only on success, so a failed computation leaves the corrections pending for the
    // next apply.
    correctionButton_->setEnabled(false);
    const auto dl = reachCorrections(float(*offset), float(*height));
    for (int r = 0; r < kCorrections; ++r)
        setCell(correctionGrid_, r, 1, showCell(double(dl[std::size_t(r)])), true);
    return true;
}

void PipelayerModePage::onCorrectionClicked()
{
    // The result is not used: a failure has already shown its message and leaves the button
    // enabled.
    chartSheets_->setCurrentIndex(0); // "Вылет - груз"
    computeCorrections();
}

ChartRows PipelayerModePage::loadRows() const
{
    ChartRows rows;
    for (int r = 0; r < loadGrid_->rowCount(); ++r)
        rows.push_back({cellText(loadGrid_, r, 1), cellText(loadGrid_, r, 2)});
    return rows;
}

void PipelayerModePage::setLoadRows(const ChartRows& rows)
{
    // The row count follows the editor's rows; new rows get a zone number, while existing numbers
    // are left as they are.
    loadGrid_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        if (!loadGrid_->item(r, 0))
            setCell(loadGrid_, r, 0, QString::number(r), false);
        setCell(loadGrid_, r, 1, rows[std::size_t(r)].reach, false);
        setCell(loadGrid_, r, 2, rows[std::size_t(r)].load, false);
    }
}

void PipelayerModePage::showLoadCurve()
{
    double k[3] = {0, 0, 0};
    // Coefficients never set (blank after an erased device) draw the points only.
    const bool blank = std::any_of(moment_.begin(), moment_.end(),
                                   [](const QLineEdit* e) { return trimBlanks(e->text()).isEmpty(); });
    if (!blank)
        for (int i = 0; i < 3; ++i)
            k[i] = coefficientOf(moment_[std::size_t(i)]->text());
    chart_->setCurve(pageLoadCurve(loadRows(), k[0], k[1], k[2]));
}

void PipelayerModePage::onEditorClicked()
{
    // Without an editor the button does nothing, not even a redraw.
    if (!editor_)
        return;
    editor_->load(loadRows(), moment_[0]->text(), moment_[1]->text(), moment_[2]->text());
    // Only an accepted editor replaces the line, rows and moment texts; the curve is redrawn
    // either way from whatever the page then holds.
    if (runEditor_(*editor_) == QDialog::Accepted) {
        chart_->setLine(editor_->curve().line);
        setLoadRows(editor_->rows());
        moment_[0]->setText(editor_->maText());
        moment_[1]->setText(editor_->mbText());
        moment_[2]->setText(editor_->mcText());
    }
    showLoadCurve();
}

// ---- Apply and write ----------------------------------------------------------------------

void PipelayerModePage::adjustValues(BoundValues& values) const
{
    // The hook is stored whatever the combo shows.
    values.replace(kEquipment, qint64(kHook));
    const PipelayerBlockReader held(heldSets_);
    for (int t = 0; t < kCoefficientSets; ++t)
        for (int j = 0; j < kSetCoefficients; ++j)
            values.replace(kCoefficients[std::size_t(t)][std::size_t(j)], double(held.coefficient(t, j)));
    // Stored as the singles the block holds, so that a refusal names the single.
    for (auto& [binding, value] : values.values)
        if (double* v = std::get_if<double>(&value); v && binding->field->type == FieldType::F32)
            *v = double(float(*v));
    // Ordered by storeRank so that the first refusal reported is the first field in block order.
    std::stable_sort(values.values.begin(), values.values.end(), [](const auto& a, const auto& b) {
        return storeRank(a.first->field) < storeRank(b.first->field);
    });
}

bool PipelayerModePage::refusedBeforeCoefficients(const BindRefusal& refusal) const
{
    return std::any_of(leadingEdits_.begin(), leadingEdits_.end(), [&](const Binding* b) {
        // Matches by control name: a refusal from one of the nine leading edits counts.
        return b->control->objectName() == refusal.control;
    });
}

void PipelayerModePage::onApplyClicked()
{
    // Applying requires a good read and device data on show; otherwise the page might store
    // controls that were never filled from the device.
    if (!holdsGoodRead() || !content_->isEnabled()) {
        window_.showErrorDlg(kModeNotLoaded);
        return;
    }
    // An offset changed since the last computation recomputes the corrections first; failing that,
    // nothing is applied.
    if (correctionButton_->isEnabled() && !computeCorrections())
        return;
    if (!takeCoefficientSet(coefficientTabs_->currentIndex())) {
        // The edits checked before the coefficients are named first.
        const BoundValues values = binder().collect();
        const bool before = !values.ok() && refusedBeforeCoefficients(values.refusal);
        ui().showMessage(kApplyFailed + QLatin1Char('\n') + (before ? values.refusal.message : kBadCoefficient));
        return;
    }
    const BindRefusal refusal = [&] {
        const QScopedValueRollback<bool> own(ownExchange_, true); // the page's own store call
        return applyToStore([this](BoundValues& values) { adjustValues(values); },
                            [](BlockView& view, BlockEdit&) { PipelayerBlockView(view.bytes()).markApplied(); });
    }();
    if (!refusal.ok()) {
        ui().showMessage(kApplyFailed + QLatin1Char('\n') + refusal.message);
        return;
    }
    ui().showMessage(kConfigured);
    // Enabled only after a successful apply, so a write always sends values that passed the
    // checks.
    writeButton_->setEnabled(true);
}

void PipelayerModePage::onWriteClicked()
{
    WriteOptions options;
    options.word = QStringLiteral("ZuDuWriteRegim");
    // Disabled before the write, so it stays off through the exchange.
    writeButton_->setEnabled(false);
    const WriteOutcome outcome = [&] {
        const QScopedValueRollback<bool> own(ownExchange_, true); // the page's own store call
        return session_.store->write(BlockId::Mode1, options);
    }();
    // Only a write the device accepted leaves the button off until the next apply.
    if (!outcome.ok())
        writeButton_->setEnabled(true);
    // Every outcome is reported, the refused ones included.
    window_.reportWrite(outcome);
}

} // namespace luva
