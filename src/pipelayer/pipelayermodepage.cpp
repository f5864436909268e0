#include "platform/named.h"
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

#include "platform/decimalspinbox.h"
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
    State validate(QString& input, int&) const override { return input.size() <= max_ ? Acceptable : Invalid; }

private:
    int max_;
};

const QString kConfigured = QStringLiteral("Режим сконфигурирован!");
const QString kBadCoefficient = QStringLiteral("Один из коэффициентов введён не верно.");
const QString kBadOffset = QStringLiteral("Смещение оси задано неверно");
const QString kBadHeight = QStringLiteral("Высота оси задана неверно");
const QString kApplyFailed = QStringLiteral("Ошибка при обработке данных!\nПроверьте введёные значения.");
const QString kBlankValues =
    QStringLiteral("В приборе не заданы некоторые значения режима (прибор не настраивался). Они оставлены "
                   "пустыми: задайте их перед применением режима.");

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

// A float control's text as the value to store: the value it was filled from while the
// text is as the fill showed it (exact, whatever the shown rounding), else the text
// read. nullopt: not a number (a blank shown for an erased value included).
std::optional<double> floatFrom(const QString& text, float filled, QString (*show)(double))
{
    if (std::isfinite(filled) && text == show(filled))
        return double(filled);
    return readDecimal(text);
}

QString notANumber(const char* control, const QString& text)
{
    return QStringLiteral("Поле «%1»: «%2» не число.").arg(QString::fromLatin1(control), text);
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setCell(QTableWidget* grid, int row, int column, const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid->setItem(row, column, item);
}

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

PipelayerModePage::PipelayerModePage(SettingsWindow& window, Session& session, QWidget* sheet, FitEditor* editor)
    : QObject(sheet), window_(window), session_(session), editor_(editor),
      runEditor_([](FitEditor& e) { return e.exec(); })
{
    build(sheet);
    // Another window's read or change of block 1 (the calibration's): the page follows.
    connect(session_.store.get(), &BlockStore::changed, this, guard([this](BlockId id) {
                if (ownExchange_ || id != BlockId::Mode1)
                    return;
                const BlockState state = session_.store->state(id);
                if (state == BlockState::Read || state == BlockState::Changed || state == BlockState::Written)
                    showBlock(session_.store->bytes(id), false);
                else
                    content_->setEnabled(false);
            }));
}

// ---- Building the controls -------------------------------------------------------------

void PipelayerModePage::guardWheel(QWidget* editor)
{
    // Scrolling the page never edits a device parameter.
    wheelOnlyWhenFocused(editor);
}

QLineEdit* PipelayerModePage::edit(const char* name, int typedLength)
{
    auto* e = named(new QLineEdit, name);
    if (typedLength > 0)
        e->setValidator(new TypedLength(typedLength, e));
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-0000,0000")) + 12);
    return e;
}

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
    capacity_ = edit("eSumGruz", 0);
    capacityLayout->addWidget(new QLabel(QStringLiteral("Кран"), capacity));
    capacityLayout->addWidget(capacity_);
    layout->addWidget(capacity);

    auto* device = new QGroupBox(row);
    auto* deviceLayout = new QGridLayout(device);
    equipment_ = named(new QComboBox(device), "chbEquipment");
    equipment_->addItems(craneEquipmentItems());
    equipment_->setCurrentIndex(kHook);
    equipment_->setEnabled(false);
    relay_ = named(new QComboBox(device), "cbRelayCnt");
    relay_->addItems({QStringLiteral("Своим реле"), QStringLiteral("Всеми реле")});
    relay_->setEnabled(false);
    for (QComboBox* c : {equipment_, relay_}) {
        guardWheel(c);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(12);
    }
    // each caption above its list, to keep the row narrow
    deviceLayout->addWidget(new QLabel(QStringLiteral("Грузозахватный орган"), device), 0, 0);
    deviceLayout->addWidget(equipment_, 1, 0);
    deviceLayout->addWidget(new QLabel(QStringLiteral("Управление"), device), 2, 0);
    deviceLayout->addWidget(relay_, 3, 0);
    layout->addWidget(device);

    auto* boom = named(new QGroupBox(QStringLiteral("Стрела, м"), row), "a");
    auto* boomLayout = new QGridLayout(boom);
    boomLength_ = edit("eDlinaStr", kEditLength);
    axisOffset_ = edit("eAxisOffset", kEditLength);
    axisHeight_ = edit("eAxisHight", kEditLength);
    boomLayout->addWidget(new QLabel(QStringLiteral("Длина"), boom), 0, 0);
    boomLayout->addWidget(boomLength_, 0, 1);
    boomLayout->addWidget(new QLabel(QStringLiteral("Смещение оси"), boom), 1, 0);
    boomLayout->addWidget(axisOffset_, 1, 1);
    boomLayout->addWidget(new QLabel(QStringLiteral("Высота оси"), boom), 2, 0);
    boomLayout->addWidget(axisHeight_, 2, 1);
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
    guardWheel(coefficientTabs_); // a wheel would switch the set
    layout->addWidget(coefficientTabs_);

    auto* group = new QGroupBox(QStringLiteral("Коэффициенты"), box);
    auto* grid = new QGridLayout(group);
    const std::pair<const char*, const char*> edits[kSetCoefficients] = {
        {"eCoefMode", "Режим"},
        {"eCoefOpBack", "Противовес откинут"},
        {"eCoefOpMiddle", "Противовес посередине"},
        {"eCoefOpUp", "Противовес поднят"},
    };
    for (int j = 0; j < kSetCoefficients; ++j) {
        coefficientEdits_[std::size_t(j)] = edit(edits[j].first, kEditLength);
        grid->addWidget(new QLabel(QString::fromUtf8(edits[j].second), group), j, 0);
        grid->addWidget(coefficientEdits_[std::size_t(j)], j, 1);
    }
    sensitivity_ = named(new DecimalSpinBox(group), "eTenzo");
    sensitivity_->setDecimals(6);
    sensitivity_->setSingleStep(1.0);
    // One step below the field's range stands for a value the device does not hold.
    sensitivity_->setRange(kSensitivityRange.min - 1, kSensitivityRange.max);
    sensitivity_->setSpecialValueText(QStringLiteral(" "));
    sensitivity_->setValue(100.0);
    sensitivity_->setMinimumWidth(sensitivity_->fontMetrics().horizontalAdvance(QStringLiteral("999999,999999")) + 30);
    guardWheel(sensitivity_);
    grid->addWidget(new QLabel(QStringLiteral("Чувствительность тензооси"), group), 0, 2);
    grid->addWidget(sensitivity_, 0, 3);

    auto* direction = named(new QGroupBox(QStringLiteral("Направление работы тензооси"), group), "NaprTenzo");
    auto* directionLayout = new QHBoxLayout(direction);
    axleDirection_ = new QButtonGroup(direction);
    const QString items[] = {QStringLiteral("Вверх"), QStringLiteral("Вниз")};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(items[i], direction);
        axleDirection_->addButton(r, i);
        directionLayout->addWidget(r);
    }
    axleDirection_->button(0)->setChecked(true);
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
    loadGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    loadGrid_->setMinimumWidth(loadGrid_->fontMetrics().horizontalAdvance(QStringLiteral("№ зоны Вылет, м Нагрузка, т"))
                               + 60);
    for (int r = 0; r < kChartPoints; ++r)
        setCell(loadGrid_, r, 0, QString::number(r), false);
    loadsLayout->addWidget(loadGrid_);

    auto* chartColumn = new QVBoxLayout;
    chart_ = new LoadChartView(QStringLiteral("GTMPoint"), loads);
    chartColumn->addWidget(chart_, 1);
    auto* values = new QGridLayout;
    editorButton_ = named(new QPushButton(QStringLiteral("Редактор"), loads), "bbMakeGruz");
    editorButton_->setAutoDefault(false);
    values->addWidget(editorButton_, 0, 0, 2, 1);
    const std::pair<const char*, const char*> moment[] = {{"eKGMa", "Mгр"}, {"eKGMb", ""}, {"eKGMc", ""}};
    for (int i = 0; i < 3; ++i) {
        moment_[std::size_t(i)] = edit(moment[i].first, kChartLength);
        moment_[std::size_t(i)]->setReadOnly(true);
        if (*moment[i].second)
            values->addWidget(new QLabel(QString::fromUtf8(moment[i].second), loads), 0, 1);
        values->addWidget(moment_[std::size_t(i)], 0, 2 + i);
    }
    lMin_ = edit("eLmin", kChartLength);
    lMax_ = edit("eLmax", kChartLength);
    values->addWidget(new QLabel(QStringLiteral("Lmin"), loads), 1, 1);
    values->addWidget(lMin_, 1, 2);
    values->addWidget(new QLabel(QStringLiteral("Lmax"), loads), 1, 3);
    values->addWidget(lMax_, 1, 4);
    values->setColumnStretch(5, 1);
    chartColumn->addLayout(values);
    loadsLayout->addLayout(chartColumn, 1);
    chartSheets_->addTab(loads, QStringLiteral("Вылет - груз"));

    auto* corrections = named(new QWidget, "TabSheet4");
    auto* correctionsLayout = new QHBoxLayout(corrections);
    correctionGrid_ = makeGrid(corrections, "sgDeltaL", kCorrections, {QStringLiteral("Град."), QStringLiteral("dL, м")});
    for (int r = 0; r < kCorrections; ++r) {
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
        s->setRange(int(f.range.min), int(f.range.max));
        s->setValue(kThresholdControls[i].formValue);
        s->setMinimumWidth(s->fontMetrics().horizontalAdvance(QStringLiteral("-125")) + 34);
        guardWheel(s);
        thresholds_[std::size_t(i)] = s;
        // two columns of six and five, in the order of their bytes
        const int row = i % kThresholdRows;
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
    preStop_ = named(new QCheckBox(QStringLiteral("Предварительный останов"), group), "chbFuncPrevStop");
    autoCorrection_ = named(new QCheckBox(QStringLiteral("Автокоррекция нормировки"), group), "chbFuncAutoCor");
    winchesTogether_ = named(new QCheckBox(QStringLiteral("Одновременная работа лебёдок"), group), "chbFuncAllWork");
    slackSound_ = named(new QCheckBox(QStringLiteral("Звуковая сигнализация слабины"), group), "Sound");
    for (QCheckBox* b : {preStop_, autoCorrection_, winchesTogether_, slackSound_})
        layout->addWidget(b);
    for (QCheckBox* hidden : {preStop_, autoCorrection_, winchesTogether_})
        hidden->setVisible(false);
    return group;
}

// ---- Fill ---------------------------------------------------------------------------------

void PipelayerModePage::onPageButtonClicked()
{
    window_.showSheet(QString::fromLatin1(kSheetMode));
    ReadOptions options = readOptions(ReadKind::Mode);
    // TabControl1 has no tabs: its index is -1.
    options.wordBefore = QStringLiteral("ZuDuRegim %1").arg(modeTabs_->currentIndex());
    const ReadOutcome outcome = [&] {
        const QScopedValueRollback<bool> own(ownExchange_, true); // the page's own store call
        return session_.store->read(BlockId::Mode1, options);
    }();
    if (!window_.finishRead(ReadKind::Mode, outcome)) {
        // What the page shows is not what the device holds: it is not offered for editing.
        content_->setEnabled(false);
        return;
    }
    showBlock(session_.store->bytes(BlockId::Mode1), true);
}

void PipelayerModePage::showBlock(const QByteArray& block, bool warnBlank)
{
    shownBlock_ = block;
    shownMode_ = PipelayerBlockReader(shownBlock_).decode();
    const PipelayerMode& m = shownMode_;
    bool blank = false;
    auto showFloat = [&](QLineEdit* e, float v) {
        blank = blank || !std::isfinite(v);
        e->setText(showEdit(v));
    };

    relay_->setCurrentIndex(m.relayControl >= 0 && m.relayControl < relay_->count() ? m.relayControl : -1);
    equipment_->setCurrentIndex(kHook);
    winchesTogether_->setChecked(m.winchesTogether);
    preStop_->setChecked(m.preStopOn);
    autoCorrection_->setChecked(m.autoCorrection);
    slackSound_->setChecked(m.slackSound);
    for (int i = 0; i < kThresholdCount; ++i)
        thresholds_[std::size_t(i)]->setValue(m.thresholds[std::size_t(i)]); // the spin clamps
    const bool sensitivityShown = std::isfinite(m.sensitivity) && m.sensitivity >= kSensitivityRange.min
                                  && m.sensitivity <= kSensitivityRange.max;
    blank = blank || !sensitivityShown;
    sensitivity_->setValue(sensitivityShown ? double(m.sensitivity) : sensitivity_->minimum());
    shownSensitivity_ = sensitivity_->value(); // as the spin rounded it
    axleDirection_->button(m.strainAxleDown ? 1 : 0)->setChecked(true);
    showFloat(boomLength_, m.boomLength);
    showFloat(axisOffset_, m.axisOffset); // enables the correction button
    showFloat(axisHeight_, m.axisHeight);
    correctionButton_->setEnabled(false);
    showFloat(capacity_, m.craneCapacity);
    for (int t = 0; t < kCoefficientSets; ++t)
        for (int j = 0; j < kSetCoefficients; ++j) {
            const float v = m.coefficients[std::size_t(t)][std::size_t(j)];
            blank = blank || !std::isfinite(v);
            sets_[std::size_t(t)][std::size_t(j)] = v;
        }
    showCoefficientSet(coefficientTabs_->currentIndex());
    for (int k = 0; k < kChartPoints; ++k) {
        const PipelayerMode::Point& p = m.points[std::size_t(k)];
        blank = blank || !std::isfinite(p.reach) || !std::isfinite(p.load);
        setCell(loadGrid_, k, 0, QString::number(k), false);
        setCell(loadGrid_, k, 1, showCell(p.reach), false);
        setCell(loadGrid_, k, 2, showCell(p.load), false);
    }
    showFloat(moment_[0], m.momentA);
    showFloat(moment_[1], m.momentB);
    showFloat(moment_[2], m.momentC);
    showFloat(lMin_, m.lMin);
    showFloat(lMax_, m.lMax);
    showLoadCurve();
    for (int r = 0; r < kCorrections; ++r) {
        const float v = m.reachCorrections[std::size_t(r)];
        blank = blank || !std::isfinite(v);
        setCell(correctionGrid_, r, 1, showCell(v), true);
    }
    content_->setEnabled(true);
    if (blank && warnBlank)
        ui().showMessage(kBlankValues);
}

void PipelayerModePage::showCoefficientSet(int set)
{
    if (set < 0 || set >= kCoefficientSets)
        return;
    for (int j = 0; j < kSetCoefficients; ++j) {
        const QString text = showEdit(sets_[std::size_t(set)][std::size_t(j)]);
        setTexts_[std::size_t(set)][std::size_t(j)] = text;
        coefficientEdits_[std::size_t(j)]->setText(text);
    }
    shownSet_ = set;
}

bool PipelayerModePage::takeCoefficientSet(int set)
{
    std::array<float, kSetCoefficients> values{};
    for (int j = 0; j < kSetCoefficients; ++j) {
        const float held = sets_[std::size_t(set)][std::size_t(j)];
        const QString text = coefficientEdits_[std::size_t(j)]->text();
        std::optional<double> v;
        if (std::isfinite(held) && text == setTexts_[std::size_t(set)][std::size_t(j)])
            v = double(held);
        else
            v = readDecimal(text);
        if (!v || !std::isfinite(float(*v)))
            return false;
        values[std::size_t(j)] = float(*v);
    }
    sets_[std::size_t(set)] = values;
    return true;
}

void PipelayerModePage::onCoefficientTabChanged(int index)
{
    if (switchingBack_)
        return;
    const int left = shownSet_;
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
    const std::optional<double> offset = floatFrom(axisOffset_->text(), shownMode_.axisOffset, showEdit);
    if (!offset) {
        ui().showMessage(kBadOffset);
        return false;
    }
    const std::optional<double> height = floatFrom(axisHeight_->text(), shownMode_.axisHeight, showEdit);
    if (!height) {
        ui().showMessage(kBadHeight);
        return false;
    }
    correctionButton_->setEnabled(false);
    const auto dl = reachCorrections(float(*offset), float(*height));
    for (int r = 0; r < kCorrections; ++r)
        setCell(correctionGrid_, r, 1, showCell(double(dl[std::size_t(r)])), true);
    return true;
}

void PipelayerModePage::onCorrectionClicked()
{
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
    if (!editor_)
        return;
    editor_->load(loadRows(), moment_[0]->text(), moment_[1]->text(), moment_[2]->text());
    if (runEditor_(*editor_) == QDialog::Accepted) {
        chart_->setLine(editor_->chart()->curve().line);
        setLoadRows(editor_->rows());
        moment_[0]->setText(editor_->maText());
        moment_[1]->setText(editor_->mbText());
        moment_[2]->setText(editor_->mcText());
    }
    showLoadCurve();
}

// ---- Apply and write ----------------------------------------------------------------------

bool PipelayerModePage::collect(PipelayerMode& m, std::vector<const Field*>& keptAsRead, QString& error)
{
    m = shownMode_;
    m.equipment = kHook;
    // A relay mode the list does not hold stays as read.
    if (relay_->currentIndex() >= 0) {
        m.relayControl = relay_->currentIndex();
    } else {
        m.relayControl = 0;
        keptAsRead.push_back(&kRelayControl);
    }

    struct FloatControl {
        const QLineEdit* edit;
        float* value;
    };
    const FloatControl floats[] = {
        {boomLength_, &m.boomLength}, {axisOffset_, &m.axisOffset}, {axisHeight_, &m.axisHeight},
        {capacity_, &m.craneCapacity}, {moment_[0], &m.momentA},    {moment_[1], &m.momentB},
        {moment_[2], &m.momentC},      {lMin_, &m.lMin},            {lMax_, &m.lMax},
    };
    for (const FloatControl& c : floats) {
        const std::optional<double> v = floatFrom(c.edit->text(), *c.value, showEdit);
        if (!v) {
            error = notANumber(c.edit->objectName().toLatin1().constData(), c.edit->text());
            return false;
        }
        *c.value = float(*v);
        if (!std::isfinite(*c.value)) {
            error = QStringLiteral("Поле «%1»: «%2» вне диапазона.").arg(c.edit->objectName(), c.edit->text());
            return false;
        }
    }
    const int set = coefficientTabs_->currentIndex();
    if (!takeCoefficientSet(set)) {
        error = kBadCoefficient;
        return false;
    }
    m.coefficients = sets_;
    for (int i = 0; i < kThresholdCount; ++i) {
        const int stored = shownMode_.thresholds[std::size_t(i)];
        QSpinBox* s = thresholds_[std::size_t(i)];
        m.thresholds[std::size_t(i)] = s->value();
        // A stored value beyond the spin's range stays as read until the spin is changed.
        if (stored != s->value() && s->value() == std::clamp(stored, s->minimum(), s->maximum()))
            keptAsRead.push_back(&kThresholds[std::size_t(i)]);
    }
    m.preStopOn = preStop_->isChecked();
    m.autoCorrection = autoCorrection_->isChecked();
    m.slackSound = slackSound_->isChecked();
    m.winchesTogether = winchesTogether_->isChecked();
    m.strainAxleDown = axleDirection_->checkedId() == 1;

    if (sensitivity_->value() == sensitivity_->minimum()) {
        error = notANumber("eTenzo", QString());
        return false;
    }
    if (sensitivity_->value() != shownSensitivity_)
        m.sensitivity = float(sensitivity_->value());

    for (int k = 0; k < kChartPoints; ++k) {
        PipelayerMode::Point& p = m.points[std::size_t(k)];
        for (auto [column, value] : {std::pair{1, &p.reach}, std::pair{2, &p.load}}) {
            const QString text = cellText(loadGrid_, k, column);
            const std::optional<double> v = floatFrom(text, *value, showCell);
            if (!v) {
                error = notANumber("sgVylet", text);
                return false;
            }
            *value = float(*v);
        }
    }
    for (int r = 0; r < kCorrections; ++r) {
        float& value = m.reachCorrections[std::size_t(r)];
        const QString text = cellText(correctionGrid_, r, 1);
        const std::optional<double> v = floatFrom(text, value, showCell);
        if (!v) {
            error = notANumber("sgDeltaL", text);
            return false;
        }
        value = float(*v);
    }
    return true;
}

void PipelayerModePage::onApplyClicked()
{
    BlockStore& store = *session_.store;
    if (!store.canWrite(BlockId::Mode1) || !content_->isEnabled()) {
        window_.showErrorDlg(kModeNotLoaded);
        return;
    }
    if (correctionButton_->isEnabled() && !computeCorrections())
        return;
    PipelayerMode mode;
    std::vector<const Field*> keptAsRead;
    QString error;
    if (!collect(mode, keptAsRead, error)) {
        ui().showMessage(kApplyFailed + QLatin1Char('\n') + error);
        return;
    }
    const SetResult stored = [&] {
        const QScopedValueRollback<bool> own(ownExchange_, true); // the page's own store call
        return store.edit(BlockId::Mode1, [&](BlockView& view, BlockEdit& edit) {
            PipelayerBlockView block(view.bytes());
            edit.check(block.encode(mode));
            for (const Field* f : keptAsRead)
                edit.check(block.setRaw(*f, shownBlock_.mid(f->offset, byteSize(*f))));
            block.markApplied();
        });
    }();
    if (!stored) {
        ui().showMessage(kApplyFailed + QLatin1Char('\n') + stored.message());
        return;
    }
    ui().showMessage(kConfigured);
    writeButton_->setEnabled(true);
}

void PipelayerModePage::onWriteClicked()
{
    WriteOptions options;
    options.word = QStringLiteral("ZuDuWriteRegim");
    writeButton_->setEnabled(false);
    const WriteOutcome outcome = [&] {
        const QScopedValueRollback<bool> own(ownExchange_, true); // the page's own store call
        return session_.store->write(BlockId::Mode1, options);
    }();
    // Only a write the device accepted leaves the button off until the next apply.
    if (!outcome.ok())
        writeButton_->setEnabled(true);
    window_.reportWrite(outcome);
}

} // namespace luva
