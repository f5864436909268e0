/*
 * Lets the user set the load sensors' normalisation codes for one winch of the crane's current
 * mode. Load mode polls one status record, reads that mode's block and fills the winch radio list.
 * Choosing a winch grows the window, starts the one-second status tick, sums the channel
 * capacities of the winch's sensors and fills each sensor panel from the normalisation table.
 * Accept writes one panel's zero and full-scale codes into the table, and Recount derives new
 * full-scale codes from the real load, then accepts each shown panel in turn. currentMode_ follows
 * the last good status and filledMode_ the mode whose block gave the winch list; writes go ahead
 * only while the two match.
 */
#include "platform/named.h"
#include "service/loadsetting.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include "blocks/blockstore.h"
#include "poll/devicestatus.h"
#include "link/exchanges.h"
#include "platform/guard.h"
#include "blocks/modeblock.h"
#include "blocks/normtable.h"
#include "blocks/normwrite.h"
#include "platform/opening.h"
#include "shell/session.h"
#include "settings/settingsframe.h"
#include "settings/calibrationtablereader.h"
#include "platform/ui.h"
#include "platform/wheelguard.h"
#include "platform/decimalspinbox.h"
#include "platform/numbers.h"
#include "platform/windowframe.h"

namespace luva {

namespace {

const QString kCaption = QStringLiteral("Настройка груза");
const QString kModeNotLoadedShort = QStringLiteral("Режим не загружен!");
const QString kModeNotSet = QStringLiteral("Выбранный режим не задан");
const QString kModeChanged =
    QStringLiteral("Режим крана изменился после загрузки режима. Загрузите режим ещё раз.");

// The view is built over an empty buffer, so the count comes from the profile alone; tableCodeFits
// and codeRangeText use the same trick for the code range.
int tableModes(const Profile& profile)
{
    QByteArray none;
    return NormTableView(none, profile).modes();
}

} // namespace

LoadSettingWindow::LoadSettingWindow(Session& session, QWidget* parent)
    : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Runs only while a winch is chosen; it is started in onWinchChosen and stopped while a write
    // or a closing is under way.
    statusTimer_ = named(new QTimer(this), QStringLiteral("Timer1"));
    statusTimer_->setInterval(1000);
    buildControls();
    connect(statusTimer_, &QTimer::timeout, this, guard([this] { onStatusTick(); }));
    // The window opens small: only the load button and the winch list show until a winch is
    // chosen.
    setFull(false);
}

void LoadSettingWindow::buildControls()
{
    // Scrolling over the window never changes a code or a load.
    const auto guardWheel = [](QWidget* w) { wheelOnlyWhenFocused(w); };
    auto* root = new QGridLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    // Top left: the load of the mode and the winch list.
    auto* loadGroup = new QWidget(this);
    auto* loadLayout = new QVBoxLayout(loadGroup);
    loadLayout->setContentsMargins(0, 0, 0, 0);
    loadButton_ = named(new QPushButton(QStringLiteral("Загрузить режим"), loadGroup), QStringLiteral("sBitBtn1"));
    loadButton_->setAutoDefault(false);
    loadLayout->addWidget(loadButton_);
    modeList_ = named(new QComboBox(loadGroup), QStringLiteral("sComboBox1"));
    for (int m = 1; m <= 4; ++m)
        modeList_->addItem(QStringLiteral("Режим %1").arg(m));
    // No mode is selected until a status tick sets one; the list stays hidden and only mirrors
    // currentMode_.
    modeList_->setCurrentIndex(-1);
    modeList_->setVisible(false);
    loadLayout->addWidget(modeList_);
    winchGroup_ = named(new QGroupBox(QStringLiteral("Выбор лебёдки для настройки"), loadGroup),
                        QStringLiteral("sRadioGroup1"));
    auto* winchGrid = new QGridLayout(winchGroup_);
    winchGrid->setContentsMargins(6, 4, 6, 4);
    winchGrid->setHorizontalSpacing(6);
    winchButtons_ = new QButtonGroup(winchGroup_);
    // Enabled once a configured mode block has been read and the list has been rebuilt from it.
    winchGroup_->setEnabled(false);
    loadLayout->addWidget(winchGroup_);
    loadLayout->addStretch(1);
    // Leaves 6 pixels on each side of the small window; the winch list's column count is later
    // worked out from this width.
    loadGroup->setFixedWidth(kSmallSize.width() - 12);
    root->addWidget(loadGroup, 0, 0, Qt::AlignTop);

    // Top right: the recount from the real load, and what the device shows.
    rightColumn_ = new QWidget(this);
    auto* right = new QVBoxLayout(rightColumn_);
    right->setContentsMargins(0, 0, 0, 0);
    correctionGroup_ = new QGroupBox(QStringLiteral("Коррекция нагрузки"), rightColumn_);
    auto* correction = new QGridLayout(correctionGroup_);
    nominal_ = named(new DecimalSpinBox(correctionGroup_), QStringLiteral("deNominal"));
    nominal_->setDecimals(1);
    nominal_->setRange(0.0, 99999.9);
    real_ = named(new DecimalSpinBox(correctionGroup_), QStringLiteral("deReal"));
    real_->setDecimals(1);
    real_->setRange(0.0, 999.0);
    real_->setSingleStep(0.1);
    for (QDoubleSpinBox* e : {nominal_, real_})
        guardWheel(e);
    correction->addWidget(new QLabel(QStringLiteral("Номинальная нагрузка \nдля лебёдки, т"), correctionGroup_), 0, 0);
    correction->addWidget(new QLabel(QStringLiteral("Реальная нагрузка\nна лебёдке, т"), correctionGroup_), 0, 1);
    correction->addWidget(nominal_, 1, 0);
    correction->addWidget(real_, 1, 1);
    recountButton_ = named(new QPushButton(QStringLiteral("Пересчитать и записать"), correctionGroup_),
                           QStringLiteral("bbCalc"));
    recountButton_->setAutoDefault(false);
    recountButton_->setEnabled(false);
    correction->addWidget(recountButton_, 2, 0, 1, 2);
    right->addWidget(correctionGroup_);

    indicatorGroup_ = new QGroupBox(QStringLiteral("Нагрузка в ЛУВА, т"), rightColumn_);
    auto* indicators = new QGridLayout(indicatorGroup_);
    // The upper bound is 65535 hundredths, the largest 16-bit reading that onStatusTick scales by
    // 0.01.
    const auto readOnlyLoad = [&](const char* name) {
        auto* e = named(new DecimalSpinBox(indicatorGroup_), QString::fromLatin1(name));
        e->setDecimals(2);
        e->setRange(0.0, 655.35);
        e->setReadOnly(true);
        e->setButtonSymbols(QAbstractSpinBox::NoButtons);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    indicator1_ = readOnlyLoad("deIndicator");
    indicator2_ = readOnlyLoad("deIndicator2");
    indicator2Label_ = new QLabel(QStringLiteral("Индикатор 2"), indicatorGroup_);
    modeShown_ = named(new QLineEdit(indicatorGroup_), QStringLiteral("iRegim"));
    modeShown_->setReadOnly(true);
    modeShown_->setFocusPolicy(Qt::NoFocus);
    modeLabel_ = new QLabel(QStringLiteral("Режим №"), indicatorGroup_);
    indicators->addWidget(new QLabel(QStringLiteral("Индикатор 1"), indicatorGroup_), 0, 0);
    indicators->addWidget(indicator1_, 0, 1);
    indicators->addWidget(indicator2Label_, 1, 0);
    indicators->addWidget(indicator2_, 1, 1);
    indicators->addWidget(modeLabel_, 2, 0);
    indicators->addWidget(modeShown_, 2, 1);
    indicators->setRowStretch(3, 1);
    // Without the profile flag, only the first indicator is shown.
    if (!session_.profile.service.loadSettingShowsSecondIndicator)
        for (QWidget* w : std::initializer_list<QWidget*>{indicator2Label_, indicator2_, modeLabel_, modeShown_})
            w->setVisible(false);
    right->addWidget(indicatorGroup_);
    root->addWidget(rightColumn_, 0, 1);

    // Below: one panel per sensor, from the top in sensor order.
    panelArea_ = new QWidget(this);
    auto* panelsLayout = new QVBoxLayout(panelArea_);
    panelsLayout->setContentsMargins(0, 0, 0, 0);
    panelsLayout->setSpacing(2);
    for (int s = 1; s <= 4; ++s) {
        SensorPanel& p = panels_[std::size_t(s - 1)];
        p.panel = named(new QGroupBox(QStringLiteral("Датчик №%1").arg(s), panelArea_), QStringLiteral("PDat%1").arg(s));
        auto* grid = new QGridLayout(p.panel);
        grid->setContentsMargins(6, 2, 6, 4);
        grid->setVerticalSpacing(2);
        const auto code = [&](const QString& name, bool editable) {
            auto* e = named(new QSpinBox(p.panel), name);
            // Wider than any code: one that does not fit the table is refused on accept.
            e->setRange(std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max());
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-888888")) + 30);
            if (editable) {
                guardWheel(e);
            } else {
                e->setReadOnly(true);
                e->setButtonSymbols(QAbstractSpinBox::NoButtons);
                e->setFocusPolicy(Qt::NoFocus);
            }
            return e;
        };
        p.zero = code(QStringLiteral("seD%1_0").arg(s), true);
        p.fullScale = code(QStringLiteral("seD%1_100").arg(s), true);
        // Read-only: it always shows full-scale minus zero, recomputed whenever either code is
        // filled or written.
        p.delta = code(QStringLiteral("seDelta%1").arg(s), false);
        p.perTonne = named(new DecimalSpinBox(p.panel), QStringLiteral("D%1AT").arg(s));
        p.perTonne->setDecimals(1);
        p.perTonne->setRange(-1e9, 1e9);
        p.perTonne->setReadOnly(true);
        p.perTonne->setButtonSymbols(QAbstractSpinBox::NoButtons);
        p.perTonne->setFocusPolicy(Qt::NoFocus);
        p.accept = named(new QPushButton(QStringLiteral("Принять"), p.panel), QStringLiteral("bbD%1").arg(s));
        p.accept->setAutoDefault(false);
        grid->addWidget(new QLabel(QStringLiteral("Нормировка 0%"), p.panel), 0, 0);
        grid->addWidget(p.zero, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Единиц АЦП на тонну"), p.panel), 0, 2);
        grid->addWidget(p.perTonne, 0, 3);
        grid->addWidget(new QLabel(QStringLiteral("Нормировка 100%"), p.panel), 1, 0);
        grid->addWidget(p.fullScale, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Дельта АЦП"), p.panel), 1, 2);
        grid->addWidget(p.delta, 1, 3);
        grid->addWidget(p.accept, 1, 4);
        grid->setColumnStretch(4, 1);
        p.panel->setVisible(false);
        panelsLayout->addWidget(p.panel);
        // s is captured by value, so each Accept button writes only its own sensor; the outcome is
        // needed only by the recount.
        connect(p.accept, &QPushButton::clicked, this, guard([this, s] { (void)acceptSensor(s); }));
    }
    panelsLayout->addStretch(1);
    root->addWidget(panelArea_, 1, 0, 1, 2);
    root->setRowStretch(1, 1);
    root->setColumnStretch(1, 1);

    connect(loadButton_, &QPushButton::clicked, this, guard([this] { onLoadModeClicked(); }));
    connect(winchButtons_, &QButtonGroup::idClicked, this, guard([this] { onWinchChosen(); }));
    connect(recountButton_, &QPushButton::clicked, this, guard([this] { onRecountClicked(); }));
}


void LoadSettingWindow::setFull(bool full)
{
    full_ = full;
    for (QWidget* w : std::initializer_list<QWidget*>{rightColumn_, panelArea_})
        w->setVisible(full);
    const QSize before = size();
    setFixedSize(full ? kFullSize : kSmallSize);
    // Grown at the bottom right, it must not reach past the screen.
    if (isVisible() && size() != before)
        keepInsideScreen(this);
}

int LoadSettingWindow::checkedWinch() const { return winchButtons_->checkedId(); }

void LoadSettingWindow::selectNoWinch()
{
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // for that one step.
    if (QAbstractButton* checked = winchButtons_->checkedButton()) {
        winchButtons_->setExclusive(false);
        checked->setChecked(false);
        winchButtons_->setExclusive(true);
    }
}

bool LoadSettingWindow::modeKnown(int mode) const
{
    // Valid modes run from 1 to the smaller of the profile's mode-block count and the table's mode
    // count; 0 is excluded.
    return mode >= 1 && mode <= session_.profile.modeBlocks && mode <= tableModes(session_.profile);
}

bool LoadSettingWindow::tableCodeFits(long long code) const
{
    QByteArray none;
    return NormTableView(none, session_.profile).holdsCode(code);
}

QString LoadSettingWindow::codeRangeText() const
{
    QByteArray none;
    const NormTableView shape(none, session_.profile);
    return QStringLiteral("от %1 до %2").arg(shape.lowestCode()).arg(shape.highestCode());
}

float LoadSettingWindow::sensorNominal(int sensor) const
{
    // Uses the stored bytes of the filled mode's block without asking the device again, so it is
    // meaningful only after onLoadModeClicked has read that block.
    QByteArray block = session_.store->bytes(modeBlockId(filledMode_));
    return ModeBlockView(block, session_.profile).channelCapacity(sensor);
}

// ---- Status tick ---------------------------------------------------------------------------

void LoadSettingWindow::onStatusTick()
{
    // A tick only counts while the timer runs; this is why onLoadModeClicked starts the timer
    // before calling here.
    if (!statusTimer_->isActive())
        return;
    // Stopped for the exchange; only the busy path and the path of a good record start it again.
    statusTimer_->stop();
    QByteArray record;
    try {
        record = session_.poller.requestStatus(StatusPoller::kServiceStatusByte,
                                               session_.profile.statusSize);
    } catch (const LinkError& error) {
        // Another exchange holds the link: the next tick asks again.
        if (error.kind() == LinkError::Kind::Busy) {
            statusTimer_->start();
            return;
        }
        throw; // reported by the handler's guard; the tick stays stopped
    }
    session_.poller.keepReply(record);
    if (!recordCrcOk(record)) {
        setWindowTitle(QStringLiteral("Ошибка CRC"));
        return;
    }
    setWindowTitle(kCaption);
    const BlockReader status(record);
    // The device reports hundredths of a tonne: 1234 shows as 12.34.
    indicator1_->setValue(double(status.integer(statusRecord::kIndicator1)) * 0.01);
    indicator2_->setValue(double(status.integer(statusRecord::kIndicator2)) * 0.01);
    const int modeByte = int(status.integer(statusRecord::kMode));
    // The byte counts modes from 0: a byte of 2 shows as mode 3.
    modeShown_->setText(QString::number(modeByte + 1));
    // A mode byte outside 0..3 names no mode: nothing is read or written for it.
    currentMode_ = modeByte <= 3 ? modeByte + 1 : 0;
    // currentMode_ 0 gives index -1, which clears the hidden list.
    modeList_->setCurrentIndex(currentMode_ - 1);
    statusTimer_->start();
}

// ---- Load of the mode ----------------------------------------------------------------------

void LoadSettingWindow::onLoadModeClicked()
{
    // One tick at once; the timer does not run afterwards.
    statusTimer_->start();
    onStatusTick();
    statusTimer_->stop();

    const int mode = currentMode_;
    if (!modeKnown(mode)) {
        // No good status yet (0 would name the calibration table) or no such mode.
        ui().showMessage(kModeNotLoadedShort);
        return;
    }
    ReadOptions options;
    options.pausePoll = false;
    const BlockId id = modeBlockId(mode);
    const ReadOutcome outcome = session_.store->read(id, options);
    if (outcome.status == ReadStatus::CrcMismatch) {
        setWindowTitle(
            crcErrorCaption(session_.profile, ReadKind::Mode, outcome.computedCrc, outcome.receivedCrc));
        ui().showMessage(kModeNotLoadedShort);
        return;
    }
    if (outcome.status == ReadStatus::Failed) {
        ui().showError(outcome.error);
        return;
    }
    // Reached only once the read has neither failed nor mismatched its CRC.
    setWindowTitle(kGoodReadCaption);
    QByteArray block = session_.store->bytes(id);
    if (!ModeBlockView(block, session_.profile).configured()) {
        ui().showMessage(kModeNotSet);
        return;
    }

    // Button ids are indices into winches_, so the old buttons and the old list are dropped
    // together before the new ones are built.
    for (QAbstractButton* b : winchButtons_->buttons()) {
        winchButtons_->removeButton(b);
        delete b;
    }
    winches_.clear();
    for (const SensorPanel& p : panels_)
        p.panel->setVisible(false);

    winches_ = winchList(block, session_.profile);
    filledMode_ = mode;
    auto* grid = static_cast<QGridLayout*>(winchGroup_->layout());
    std::vector<QRadioButton*> items;
    int widest = 0;
    for (int i = 0; i < int(winches_.size()); ++i) {
        auto* item = new QRadioButton(winchItemText(winches_[std::size_t(i)]), winchGroup_);
        // The id is the winch's index in winches_; checkedWinch reads it back.
        winchButtons_->addButton(item, i);
        widest = std::max(widest, item->sizeHint().width());
        items.push_back(item);
    }
    // Two columns where the texts fit in them, else one, so that no text is cut.
    const QMargins m = grid->contentsMargins();
    const int room = winchGroup_->parentWidget()->width() - m.left() - m.right() - grid->horizontalSpacing() - 4;
    // For example, with 300 pixels of room, items up to 150 wide go two per row, and a 160-wide
    // item forces a single column. In two columns, item 3 lands at row 1, column 1.
    const int columns = 2 * widest <= room ? 2 : 1;
    for (int i = 0; i < int(items.size()); ++i)
        grid->addWidget(items[std::size_t(i)], i / columns, i % columns);
    winchGroup_->setEnabled(true);
    winchGroup_->setVisible(true);
    // A new list starts with no winch chosen and the window small, so no panel keeps codes from
    // the previous mode.
    selectNoWinch();
    setFull(false);
}

// ---- A winch chosen ------------------------------------------------------------------------

void LoadSettingWindow::onWinchChosen()
{
    const int index = checkedWinch();
    // checkedId is -1 when no button is checked; the window then shrinks back.
    if (index < 0 || index >= int(winches_.size())) {
        setFull(false);
        return;
    }
    setFull(true);
    // While a winch is chosen, the tick keeps the indicators and currentMode_ up to date.
    if (!statusTimer_->isActive())
        statusTimer_->start();
    recountButton_->setEnabled(false);

    const WinchEntry& winch = winches_[std::size_t(index)];
    double nominal = 0.0;
    // Adds the capacities of the sensors in the winch's mask: sensors 1 and 3 with 5.0 and 7.5
    // give 12.5. The real load starts at the winch's own nominal.
    for (int s = 1; s <= 4; ++s)
        if (winch.sensors & sensorBit(s))
            nominal += double(sensorNominal(s));
    nominal_->setValue(nominal);
    real_->setValue(double(winch.nominal));
    for (int s = 1; s <= 4; ++s) {
        const SensorPanel& p = panels_[std::size_t(s - 1)];
        p.panel->setVisible(winch.sensors & sensorBit(s));
        // Nothing of an earlier choice stays on show.
        for (QSpinBox* code : {p.zero, p.fullScale, p.delta})
            code->setValue(0);
        p.perTonne->setValue(0.0);
    }

    // The codes shown belong to the mode whose block gave the winch list.
    if (!modeKnown(currentMode_)) {
        ui().showMessage(kModeNotLoadedShort);
        return;
    }
    if (currentMode_ != filledMode_) {
        ui().showMessage(kModeChanged);
        return;
    }

    // Whichever reader is used, whether the table came in is judged afterwards by canWrite.
    if (calibrationTable_)
        calibrationTable_->readCalibrationTable();
    else
        session_.store->read(BlockId::NormTable);
    const bool tableRead = session_.store->canWrite(BlockId::NormTable);
    for (int s = 1; s <= 4; ++s)
        if (winch.sensors & sensorBit(s))
            fillSensor(s);
    // Recount stays disabled unless the table was read.
    recountButton_->setEnabled(tableRead);
}

void LoadSettingWindow::fillSensor(int sensor)
{
    const SensorPanel& p = panels_[std::size_t(sensor - 1)];
    int zero = 0;
    int full = 0;
    // A table that was not read well shows no codes of its own.
    if (session_.store->canWrite(BlockId::NormTable)) {
        QByteArray bytes = session_.store->bytes(BlockId::NormTable);
        const NormTableView table(bytes, session_.profile);
        zero = table.zeroCode(filledMode_, sensor);
        full = table.fullScaleCode(filledMode_, sensor);
    }
    p.zero->setValue(zero);
    p.fullScale->setValue(full);
    // Zero 1200 and full-scale 9200 give a delta of 8000.
    p.delta->setValue(full - zero);
    setPerTonne(sensor);
}

void LoadSettingWindow::setPerTonne(int sensor)
{
    const SensorPanel& p = panels_[std::size_t(sensor - 1)];
    const float nominal = sensorNominal(sensor);
    // A sensor with capacity 0 keeps its previous value, which onWinchChosen has already zeroed.
    // Otherwise a delta of 8000 at 5.0 t gives 1600.0 ADC units per tonne.
    if (nominal != 0.0f)
        p.perTonne->setValue(double(p.delta->value()) / double(nominal));
}

// ---- Accept and recount --------------------------------------------------------------------

bool LoadSettingWindow::mayWrite() const
{
    // The checks run in order, and each failing one shows its own error and stops the rest.
    if (!session_.store->canWrite(BlockId::NormTable)) {
        ui().showError(normNotReadMessage());
        return false;
    }
    if (!modeKnown(currentMode_) || !modeKnown(filledMode_)) {
        ui().showError(kModeNotLoadedShort);
        return false;
    }
    // The codes shown are the filled mode's: they never go into another mode's.
    if (currentMode_ != filledMode_) {
        ui().showError(kModeChanged);
        return false;
    }
    return true;
}

LoadSettingWindow::Accepted LoadSettingWindow::acceptSensor(int sensor)
{
    BlockStore& store = *session_.store;
    const SensorPanel& p = panels_[std::size_t(sensor - 1)];
    // mayWrite makes sure this equals currentMode_ before anything is written.
    const int mode = filledMode_;
    if (!mayWrite())
        return Accepted::NotWritten;
    const int zero = p.zero->value();
    const int full = p.fullScale->value();
    // Both codes are checked before the confirmation is asked for; the first one out of range
    // stops the write.
    for (const auto& [value, title] : {std::pair{zero, "Нормировка 0%"}, std::pair{full, "Нормировка 100%"}})
        if (!tableCodeFits(value)) {
            ui().showError(QStringLiteral("Датчик №%1, «%2»: %3 вне диапазона %4.")
                               .arg(sensor)
                               .arg(QString::fromUtf8(title))
                               .arg(value)
                               .arg(codeRangeText()));
            return Accepted::NotWritten;
        }
    // Declining the confirmation leaves the device and the panel as they were.
    if (session_.confirmWrites && !confirmDeviceWrite())
        return Accepted::NotWritten;

    // No status exchange may run during the write; the timer is started again below unless the
    // link failed.
    statusTimer_->stop();
    // The delta and per-tonne values follow the codes being written, even if the write then fails.
    p.delta->setValue(full - zero);
    setPerTonne(sensor);
    WriteOptions options;
    options.confirm = false;
    options.pausePoll = false;
    const NormWriteResult result = writeNormTable(
        store,
        [&](NormTableView& table, BlockEdit& edit) {
            edit.check(table.setZeroCode(mode, sensor, zero));
            edit.check(table.setFullScaleCode(mode, sensor, full));
        },
        options);
    if (!result.ok) {
        if (!result.message.isEmpty())
            ui().showError(result.message);
        // After a lost link the tick stays stopped.
        if (result.outcome.status == WriteStatus::Failed)
            return Accepted::LinkFailed;
    }
    if (!statusTimer_->isActive())
        statusTimer_->start();
    return result.ok ? Accepted::Written : Accepted::NotWritten;
}

void LoadSettingWindow::onRecountClicked()
{
    const double real = real_->value();
    // A real load of 0 writes nothing and shows no message.
    if (real == 0.0 || !mayWrite())
        return;
    // Every shown sensor is recounted and checked before the first write.
    struct Planned {
        int sensor;
        int fullScale;
    };
    std::vector<Planned> planned;
    for (int s = 1; s <= 4; ++s) {
        const SensorPanel& p = panels_[std::size_t(s - 1)];
        // Only the panels of the chosen winch are shown, so those are the ones recounted.
        if (p.panel->isHidden())
            continue;
        const std::optional<long long> x = recountedDelta(p.delta->value(), nominal_->value(), real);
        // The new full-scale code is the zero code plus the recounted delta: zero 1000 and a delta
        // of 8400 give 10400.
        const long long full = x ? p.zero->value() + *x : 0;
        if (!x || !tableCodeFits(full)) {
            ui().showError(QStringLiteral("Датчик №%1: пересчитанная нормировка 100% %2 вне диапазона %3. "
                                          "Ничего не записано.")
                               .arg(s)
                               .arg(x ? QString::number(full) : QStringLiteral("—"))
                               .arg(codeRangeText()));
            return;
        }
        // Collected first, so that one sensor out of range leaves every sensor unwritten.
        planned.push_back({s, int(full)});
    }
    recountButton_->setEnabled(false);
    session_.announce(QStringLiteral("ZuDuPereschet2"));
    for (const Planned& step : planned) {
        const SensorPanel& p = panels_[std::size_t(step.sensor - 1)];
        p.fullScale->setValue(step.fullScale);
        p.delta->setValue(step.fullScale - p.zero->value());
        setPerTonne(step.sensor);
        // Each write repeats acceptSensor's checks and confirmation. A lost link ends the loop;
        // other failures go on to the next sensor.
        if (acceptSensor(step.sensor) == Accepted::LinkFailed)
            return;
    }
}

// ---- Opening and closing -------------------------------------------------------------------

void LoadSettingWindow::showEvent(QShowEvent* event)
{
    const WindowOpening opening(this);
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring the window, and
    // keeps its place.
    if (event->spontaneous())
        return;
    guarded([this] {
        if (QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        // The winch list stays hidden until a mode is loaded in this opening.
        winchGroup_->setVisible(false);
        session_.announce(QStringLiteral("ZuDuTuningMass"));
    });
}

bool LoadSettingWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        guarded([this] {
            if (checkedWinch() < 0)
                selectNoWinch();
            // Re-activation sizes the window by whether a winch is still checked.
            setFull(checkedWinch() >= 0);
        });
    return QDialog::event(event);
}

void LoadSettingWindow::onClosing()
{
    statusTimer_->stop();
    // Both the tick and the poller's timer stop, and the winch list is dropped, so the next
    // opening starts from Load mode.
    session_.poller.stopPollTimer();
    selectNoWinch();
    for (QAbstractButton* b : winchButtons_->buttons()) {
        winchButtons_->removeButton(b);
        delete b;
    }
    winches_.clear();
    setFull(false);
}

void LoadSettingWindow::closeEvent(QCloseEvent* event)
{
    guarded([this] { onClosing(); });
    QDialog::closeEvent(event);
}

void LoadSettingWindow::reject()
{
    // Escape and the close button reach the dialog by different paths, so both run the same
    // clean-up.
    guarded([this] { onClosing(); });
    QDialog::reject();
}

} // namespace luva
