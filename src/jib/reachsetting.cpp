/*
 * Runs the reach-sensor setup dialog (Form2). While the dialog is visible, a one-second timer
 * polls the device's status record and fills the two indicators, the reach sensor's ADC code and
 * the mode number. "Load" reads the block of the last polled mode and fills the two-column grid
 * with the zone reaches and codes. "Recompute" reads the calibration table and interpolates the
 * codes. "Apply" checks every row, edits the block and writes it. The rest shares three pieces of
 * state: loadedMode_ enables the sensor group and must be set before recompute or apply, modified_
 * drives the prompt on close, and filling_ keeps programmatic fills from counting as edits.
 */
#include "platform/named.h"
#include "platform/opening.h"
#include "jib/reachsetting.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "poll/devicestatus.h"
#include "link/exchanges.h"
#include "platform/guard.h"
#include "blocks/jibzones.h"
#include "jib/loadchartmath.h"
#include "blocks/modeblock.h"
#include "blocks/normtable.h"
#include "shell/session.h"
#include "platform/trim.h"
#include "platform/ui.h"
#include "platform/numbers.h"

namespace luva {

namespace {

const QString kCaption = QStringLiteral("Настройка вылета");
const QString kNoModeKnown = QStringLiteral(
    "Прибор ещё не сообщил, в каком режиме он работает: режим не загружен. "
    "Дождитесь показаний режима и повторите загрузку.");
const QString kNotLoaded = QStringLiteral("Режим не загружен! Загрузите режим кнопкой «ЗАГРУЗИТЬ РЕЖИМ».");
constexpr int kReachSensor = 4; // the fourth load-cell channel
constexpr qint64 kMaxCode = 65535;

// Both checksums appear as two uppercase hex digits each, the computed one first and then the
// received one.
QString crcCaption(const ReadOutcome& o)
{
    auto hex = [](std::uint8_t v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    return QStringLiteral("Ошибка прямой связи! Перезапустите прибор ЛУВА!   ") + hex(o.computedCrc)
        + QStringLiteral(" и ") + hex(o.receivedCrc);
}

} // namespace

ReachSettingWindow::ReachSettingWindow(Session& session, QWidget* parent)
    : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(kCaption);
    // The title bar has only a close box, with no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
    setFixedSize(695, 535);

    pollTimer_ = named(new QTimer(this), "Timer1");
    pollTimer_->setInterval(1000);
    connect(pollTimer_, &QTimer::timeout, this, guard([this] {
                // Off for its own cycle, so that the poll never starts inside itself.
                if (!pollTimer_->isActive())
                    return;
                pollTimer_->stop();
                // The guard runs when pollStatus returns or throws, so the poll resumes unless the
                // window was hidden in the meantime.
                const auto restart = qScopeGuard([this] {
                    if (isVisible())
                        pollTimer_->start();
                });
                pollStatus();
            }));
}

void ReachSettingWindow::build()
{
    auto* root = new QVBoxLayout(this);
    loadButton_ = named(new QPushButton(QStringLiteral("ЗАГРУЗИТЬ РЕЖИМ"), this), "sBitBtn1");
    // Pressing Enter in the dialog does not press this button.
    loadButton_->setAutoDefault(false);
    loadButton_->setMinimumHeight(36);
    root->addWidget(loadButton_);

    auto* columns = new QHBoxLayout;
    root->addLayout(columns, 1);

    auto* indication = new QGroupBox(QStringLiteral("Индикация ЛУВА"), this);
    auto* left = new QVBoxLayout(indication);
    auto display = [&](const char* name) {
        auto* e = named(new QLineEdit(showFixed(0.0, 2), indication), name);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        QFont f = e->font();
        f.setPointSizeF(f.pointSizeF() * 2.2);
        f.setBold(true);
        e->setFont(f);
        // This is wide enough for 655,35, the largest value a 16-bit reading divided by 100 can
        // show.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("655,35")) + 16);
        return e;
    };
    left->addWidget(new QLabel(QStringLiteral("Индикатор 1 (Нагрузка)"), indication));
    indicator1_ = display("deIndicator");
    left->addWidget(indicator1_);
    left->addWidget(new QLabel(QStringLiteral("Индикатор 2 (Вылет)"), indication));
    indicator2_ = display("deIndicator2");
    left->addWidget(indicator2_);
    left->addWidget(new QLabel(QStringLiteral("Режим №"), indication));
    modeNumber_ = named(new QSpinBox(indication), "iRegim");
    // pollStatus shows the mode byte plus one, so a byte of 255 reads as 256.
    modeNumber_->setRange(0, 256);
    modeNumber_->setReadOnly(true);
    modeNumber_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    modeNumber_->setFocusPolicy(Qt::NoFocus);
    left->addWidget(modeNumber_);
    left->addStretch(1);
    columns->addWidget(indication);

    sensorGroup_ = named(new QGroupBox(QStringLiteral("Настройка датчика вылета"), this), "gbVilet");
    auto* right = new QVBoxLayout(sensorGroup_);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Показания АЦП датчика вылета"), sensorGroup_));
    sensorCode_ = named(new QSpinBox(sensorGroup_), "iVyletACP");
    sensorCode_->setRange(0, int(kMaxCode));
    sensorCode_->setReadOnly(true);
    sensorCode_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    sensorCode_->setFocusPolicy(Qt::NoFocus);
    sensorCode_->setMinimumWidth(sensorCode_->fontMetrics().horizontalAdvance(QStringLiteral("65535")) + 20);
    codeRow->addWidget(sensorCode_);
    codeRow->addStretch(1);
    right->addLayout(codeRow);
    recomputeButton_ = named(
        new QPushButton(QStringLiteral("Вычислить значение АЦП для всех вылетов по линейной зависимости"), sensorGroup_),
        "sBitBtn2");
    recomputeButton_->setAutoDefault(false);
    right->addWidget(recomputeButton_);

    // The reach column is read-only and the code column can be edited by any trigger.
    grid_ = named(new QTableWidget(kReachZones, 2, sensorGroup_), "StringGrid1");
    grid_->setHorizontalHeaderLabels({QStringLiteral("Вылет, m"), QStringLiteral("Показания АЦП")});
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 10);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Every cell gets an item here, because setCell silently does nothing for a cell that has
    // none.
    for (int r = 0; r < kReachZones; ++r) {
        auto* reach = new QTableWidgetItem;
        reach->setFlags(reach->flags() & ~Qt::ItemIsEditable); // reaches come from the device
        grid_->setItem(r, 0, reach);
        grid_->setItem(r, 1, new QTableWidgetItem);
    }
    right->addWidget(grid_, 1);
    applyButton_ = named(new QPushButton(QStringLiteral("ПРИМЕНИТЬ"), sensorGroup_), "sBitBtn3");
    applyButton_->setAutoDefault(false);
    right->addWidget(applyButton_);
    // The group stays disabled until loadMode succeeds, so recompute and apply cannot be pressed
    // before a load.
    sensorGroup_->setEnabled(false);
    columns->addWidget(sensorGroup_, 1);

    connect(loadButton_, &QPushButton::clicked, this, guard([this] { loadMode(); }));
    connect(recomputeButton_, &QPushButton::clicked, this, guard([this] { recomputeCodes(); }));
    connect(applyButton_, &QPushButton::clicked, this, guard([this] { applyAndWrite(); }));
    // Only user edits reach this branch; loadMode and recomputeCodes set filling_ while they write
    // cells.
    connect(grid_, &QTableWidget::itemChanged, this, guard([this](QTableWidgetItem*) {
                if (filling_)
                    return;
                modified_ = true;
                session_.announce(QStringLiteral("EnterTable"));
            }));
}

// A cell without an item reads as an empty text.
QString ReachSettingWindow::cell(int row, int column) const
{
    const QTableWidgetItem* item = grid_->item(row, column);
    return item ? item->text() : QString();
}

void ReachSettingWindow::setCell(int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = grid_->item(row, column))
        item->setText(text);
}

// Disables recompute and apply but leaves the grid texts and modified_ as they were.
void ReachSettingWindow::forgetLoad()
{
    loadedMode_ = 0;
    sensorGroup_->setEnabled(false);
}

// ---- Status poll -------------------------------------------------------------------------

void ReachSettingWindow::pollStatus()
{
    QByteArray record;
    try {
        record = session_.poller.requestStatus(StatusPoller::kServiceStatusByte,
                                               session_.profile.statusSize);
    } catch (const LinkError& error) {
        // Another exchange is running: this cycle is skipped.
        if (error.kind() != LinkError::Kind::Busy)
            setWindowTitle(QStringLiteral("Ошибка связи"));
        return;
    }
    session_.poller.keepReply(record);
    // On a bad checksum the indicators keep the values of the last good record.
    if (!recordCrcOk(record)) {
        setWindowTitle(QStringLiteral("Ошибка CRC"));
        return;
    }
    setWindowTitle(kCaption);
    const BlockReader r(record);
    // The indicators arrive in hundredths, so 1234 shows as 12.34.
    indicator1_->setText(showFixed(double(r.integer(statusRecord::kIndicator1)) / 100.0, 2));
    indicator2_->setText(showFixed(double(r.integer(statusRecord::kIndicator2)) / 100.0, 2));
    // The fourth ADC channel, at index 3, is the reach sensor.
    sensorCode_->setValue(int(r.integer(statusRecord::kAdc[kReachSensor - 1])));
    const int mode = int(r.integer(statusRecord::kMode)) + 1;
    modeNumber_->setValue(mode);
    // A mode byte that names no mode block leaves the mode unknown.
    reportedMode_ = mode >= 1 && mode <= session_.profile.modeBlocks ? mode : 0;
}

// ---- Load ------------------------------------------------------------------------------------

void ReachSettingWindow::loadMode()
{
    // The mode comes from the last good poll, not from the spin box, which also shows mode numbers
    // outside the profile's blocks.
    const int mode = reportedMode_;
    if (mode < 1) {
        ui().showError(kNoModeKnown);
        return;
    }
    // Whatever the grid showed belongs to the earlier load.
    forgetLoad();
    const BlockId id = modeBlockId(mode);
    ReadOptions options;
    options.pausePoll = false;
    const ReadOutcome outcome = session_.store->read(id, options);
    // forgetLoad has already run, so after any failure the sensor group stays disabled until a
    // load succeeds.
    if (outcome.status == ReadStatus::CrcMismatch) {
        setWindowTitle(crcCaption(outcome));
        ui().showMessage(QStringLiteral("Режим не загружен!"));
        return;
    }
    if (outcome.status == ReadStatus::Failed) {
        ui().showError(outcome.error + QStringLiteral("\nРежим не загружен!"));
        return;
    }
    setWindowTitle(QStringLiteral("Изменение параметров"));
    QByteArray block = session_.store->bytes(id);
    // A mode that is not configured leaves the earlier grid texts on screen, but the group stays
    // disabled.
    if (!ModeBlockView(block, session_.profile).configured()) {
        ui().showMessage(QStringLiteral("Выбранный режим не задан"));
        return;
    }
    const JibZonesView zones(block, session_.profile);
    {
        // The scope guard clears filling_ even if filling throws, so later user edits are not lost
        // to it.
        filling_ = true;
        const auto done = qScopeGuard([this] { filling_ = false; });
        for (int k = 1; k <= kReachZones; ++k) {
            const ReachZone z = zones.zone(k);
            // Reaches are kept in tenths: 125 shows as 12,5.
            setCell(k - 1, 0, loadchart::tenfoldText(z.reach));
            setCell(k - 1, 1, QString::number(z.code));
        }
    }
    // loadedMode_ is set only once the whole grid has been filled.
    loadedMode_ = mode;
    sensorGroup_->setEnabled(true);
    session_.announce(QStringLiteral("GetGruzTable"));
}

// ---- Recompute -----------------------------------------------------------------------------

void ReachSettingWindow::recomputeCodes()
{
    if (loadedMode_ < 1) {
        ui().showError(kNotLoaded);
        return;
    }
    // The table is read fresh; codes are never worked out from a table that did not come.
    ReadOptions options;
    options.pausePoll = false;
    const ReadOutcome outcome = session_.store->read(BlockId::NormTable, options);
    if (outcome.status == ReadStatus::CrcMismatch) {
        setWindowTitle(crcCaption(outcome));
        ui().showError(QStringLiteral("Таблица нормировки пришла с ошибкой CRC: коды не вычислены."));
        return;
    }
    if (outcome.status == ReadStatus::Failed) {
        ui().showError(QStringLiteral("Таблица нормировки не прочитана: коды не вычислены.\n") + outcome.error);
        return;
    }
    setWindowTitle(kCaption);
    QByteArray table = session_.store->bytes(BlockId::NormTable);
    const NormTableView norm(table, session_.profile);
    // The calibration record of the mode whose zones the grid shows.
    const qint64 zero = norm.zeroCode(loadedMode_, kReachSensor);
    const qint64 fullScale = norm.fullScaleCode(loadedMode_, kReachSensor);

    // This counts the used rows anywhere in the grid, but only the first that many rows are taken
    // below. With reaches 10, blank, 30 the count is 2, the list becomes 10 and blank, and
    // interpolateCodes refuses zone 2.
    int zonesInUse = 0;
    for (int r = 0; r < kReachZones; ++r) {
        const QString t = trimBlanks(cell(r, 0));
        if (!t.isEmpty() && t != QLatin1String("0"))
            ++zonesInUse;
    }
    if (zonesInUse == 0) {
        // No zone to take the full-scale code: nothing is computed.
        ui().showError(QStringLiteral("Нет ни одной зоны с вылетом: коды не вычислены."));
        return;
    }
    QStringList reaches;
    for (int r = 0; r < zonesInUse; ++r)
        reaches << cell(r, 0);
    // The first zone gets the zero code and the last used zone gets the full-scale code; rows
    // after the used zones keep their codes.
    const loadchart::CodesResult codes = loadchart::interpolateCodes(reaches, zero, fullScale);
    if (!codes.error.isEmpty()) {
        ui().showError(codes.error);
        return;
    }
    {
        filling_ = true;
        const auto done = qScopeGuard([this] { filling_ = false; });
        for (int r = 0; r < int(codes.codes.size()); ++r)
            setCell(r, 1, QString::number(codes.codes[std::size_t(r)]));
    }
    // Set here by hand, because filling_ kept itemChanged from marking the change.
    modified_ = true;
    session_.announce(QStringLiteral("CalcACP"));
}

// ---- Apply -------------------------------------------------------------------------------------

void ReachSettingWindow::applyAndWrite()
{
    // The poll stays out of the write's waits.
    const bool polling = pollTimer_->isActive();
    pollTimer_->stop();
    // The poll restarts only if it was running before and the window is still visible.
    const auto restart = qScopeGuard([this, polling] {
        if (polling && isVisible() && !pollTimer_->isActive())
            pollTimer_->start();
    });

    BlockStore& store = *session_.store;
    // The block must be loadable for writing, otherwise nothing is checked or changed.
    if (loadedMode_ < 1 || !store.canWrite(modeBlockId(loadedMode_))) {
        ui().showError(kNotLoaded);
        return;
    }
    const BlockId id = modeBlockId(loadedMode_);

    struct Row {
        int zone;
        qint64 reach;
        qint64 code;
    };
    std::vector<Row> rows;
    for (int r = 0; r < kReachZones; ++r) {
        const QString reachText = cell(r, 0);
        // Only a fully empty reach skips its row; a row of blanks goes on to tenfold and is
        // refused.
        if (reachText.isEmpty())
            continue;
        const std::optional<long long> reach = loadchart::tenfold(reachText);
        // A reach is stored as tenths from 0 to 65535, which is 0 to 6553.5 m; for example 12,5 is
        // stored as 125.
        if (!reach || *reach < 0 || *reach > kMaxCode) {
            ui().showError(QStringLiteral("Зона %1: вылет «%2» не подходит: нужно число от 0 до 6553,5 "
                                          "с одним знаком после запятой.")
                               .arg(r + 1)
                               .arg(reachText));
            return;
        }
        const std::optional<long long> code = loadchart::readWhole(cell(r, 1));
        if (!code || *code < 0 || *code > kMaxCode) {
            ui().showError(QStringLiteral("Зона %1: показание АЦП «%2» не подходит: нужно целое число от 0 до 65535.")
                               .arg(r + 1)
                               .arg(cell(r, 1)));
            return;
        }
        // Every row is checked before the block is touched, so the first bad row stops the apply
        // with nothing changed.
        rows.push_back({r + 1, *reach, *code});
    }
    // edit.check gathers any setter that fails; on failure stored is false and nothing is written.
    const SetResult stored = store.edit(id, [&](BlockView& view, BlockEdit& edit) {
        JibZonesView zones(view.bytes(), session_.profile);
        for (const Row& row : rows) {
            edit.check(zones.setReach(row.zone, row.reach));
            edit.check(zones.setCode(row.zone, row.code));
        }
    });
    if (!stored) {
        ui().showError(stored.message());
        return;
    }
    WriteOptions options;
    options.confirm = false;
    options.pausePoll = false;
    const WriteOutcome outcome = store.write(id, options);
    if (!outcome.ok()) {
        // Still to be written: the page stays modified and the apply can be repeated.
        ui().showError(outcome.message);
        return;
    }
    // modified_ is cleared only after the device has taken the write.
    modified_ = false;
    session_.announce(QStringLiteral("SaveGruzTable"));
}

// ---- Showing and closing ---------------------------------------------------------------------

void ReachSettingWindow::showEvent(QShowEvent* event)
{
    const WindowOpening opening(this);
    QDialog::showEvent(event);
    // The poll starts on every showing and is stopped again in closeEvent.
    guarded([this] {
        if (!pollTimer_->isActive())
            pollTimer_->start();
        session_.announce(QStringLiteral("ZuDuTuningVilet"));
    });
}

void ReachSettingWindow::reject()
{
    // Esc closes through the close rules as the close box does.
    close();
}

void ReachSettingWindow::closeEvent(QCloseEvent* event)
{
    guarded([this, event] {
        // The question is asked only when there are unsaved edits, recomputed codes, or an apply
        // whose write failed.
        if (modified_
            && !ui().askYesNo(QStringLiteral("Внимание!"),
                              QStringLiteral("Имеются не сохранённые данные, хотите их потерять? "))) {
            event->ignore();
            return;
        }
        event->accept();
        pollTimer_->stop();
        // The session poller's own timer is stopped as well.
        session_.poller.stopPollTimer();
        sensorGroup_->setEnabled(false);
        // The next opening needs a fresh load before recompute or apply.
        loadedMode_ = 0;
        session_.announce(QStringLiteral("ViletClose"));
    });
    // QDialog::reject is called directly because the overridden reject would call close again; it
    // runs only for an accepted close, so the dialog ends as Rejected.
    if (event->isAccepted())
        QDialog::reject();
}

} // namespace luva
