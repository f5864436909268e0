#include "calibrationwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "exchanges.h"
#include "guard.h"
#include "modeblock.h"
#include "normtable.h"
#include "normwrite.h"
#include "opening.h"
#include "servicecycle.h"
#include "session.h"
#include "ui.h"
#include "wait.h"
#include "wheelguard.h"
#include "decimalspinbox.h"
#include "numbers.h"
#include "windowframe.h"

namespace luva {

namespace {

constexpr int kWidth = 503;
constexpr int kHeight = 488;
constexpr int kCycleMs = 1000;

const QString kCrcCaption = QStringLiteral("Ошибка CRC!");

// The value of a decimal field as its text reads; nothing when empty or unreadable.
std::optional<double> fieldValue(const QDoubleSpinBox* box)
{
    if (!box)
        return std::nullopt;
    return readDecimal(box->cleanText(), GroupsTyped::Accepted);
}

QDoubleSpinBox* makeDecimalField(QWidget* parent, const char* name, int decimals)
{
    auto* box = new DecimalSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setRange(0.0, 9999.9);
    box->setSingleStep(1.0);
    wheelOnlyWhenFocused(box);
    return box;
}

} // namespace

// --- SpeedButton -------------------------------------------------------------

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent)
{
    // Connected first, so the request comes before the click's other handlers.
    connect(this, &QToolButton::clicked, this, [this] {
        if (!releasingMouse_)
            emit requested();
    });
}

void SpeedButton::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    QToolButton::mousePressEvent(event);
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = std::exchange(pressed_, false);
    if (wasPressed && rect().contains(event->position().toPoint()))
        emit requested();
    QScopedValueRollback releasing(releasingMouse_, true);
    QToolButton::mouseReleaseEvent(event);
}

// --- the variant's shared parts -------------------------------------------------

std::uint16_t CalibrationVariant::statusErrorWord(const QByteArray& replyArea) const
{
    return DeviceStatusRecord(replyArea).errorWord();
}

void CalibrationVariant::relaysChanged(CalibrationWindow& w)
{
    // The error reaches the error box.
    w.serviceControl(0, w.state().relays, true);
}

// --- the crane builds ------------------------------------------------------------

namespace {

class CraneCalibration : public CalibrationVariant {
public:
    explicit CraneCalibration(const Profile& profile) : rules_(profile.calibration) {}

    void enter(CalibrationWindow& w) override;
    void cycle(CalibrationWindow& w) override;
    void recount(CalibrationWindow& w) override;
    void buildCorrectionGroup(CalibrationWindow& w, QGroupBox* group) override;
    void relaysChanged(CalibrationWindow& w) override;
    bool recountClickDisables() const override { return rules_.recountClickDisables; }

private:
    // Steps shared by both entry orders. False: the entry ends here.
    bool readEntryStatus(CalibrationWindow& w);
    bool readEntryBlock(CalibrationWindow& w, const DeviceStatusRecord& status);
    void showCodes(CalibrationWindow& w);
    void tickRelayBoxes(CalibrationWindow& w, std::uint8_t bits);
    int sensorCount(CalibrationWindow& w) const;

    CalibrationCycle rules_;
    int entryBlock_ = 1; // the mode block the last entry read
};

int CraneCalibration::sensorCount(CalibrationWindow& w) const
{
    return std::clamp(w.session().profile.sensors, 1, 4);
}

void CraneCalibration::tickRelayBoxes(CalibrationWindow& w, std::uint8_t bits)
{
    for (int k = 1; k <= 8; ++k)
        if (auto* box = w.control<QCheckBox>(QStringLiteral("sCheckBox%1").arg(k)))
            box->setChecked(bits & (1u << (k - 1))); // the boxes' rule runs on clicks only
}

bool CraneCalibration::readEntryStatus(CalibrationWindow& w)
{
    if (!w.readStatus()) // sets the caption
        return false;
    w.state().enterRelays = DeviceStatusRecord(w.replyArea()).OutputBits();
    return true;
}

bool CraneCalibration::readEntryBlock(CalibrationWindow& w, const DeviceStatusRecord& status)
{
    const std::optional<int> block = modeBlockForStatus(status.Mode(), w.session().profile.modeBlocks);
    if (!block)
        throw std::runtime_error("mode byte outside the build's modes"); // a failed entry
    if (!w.readBlock(*block)) {
        w.setWindowTitle(QStringLiteral("Ошибка CRC! "));
        return false;
    }
    entryBlock_ = *block;
    w.setWindowTitle(QString());
    return true;
}

void CraneCalibration::enter(CalibrationWindow& w)
{
    CalibrationState& st = w.state();
    Session& s = w.session();
    w.replyArea().fill('\0');
    if (!rules_.statusBeforeControl) {
        w.serviceControl(0, st.enterRelays, rules_.entryClearsAfterControl);
        w.wait(kServiceEntryWaitMs);
        if (!readEntryStatus(w))
            return;
    } else if (!readEntryStatus(w)) {
        return;
    }
    w.setWindowTitle(QString());
    const QByteArray status = w.replyArea();
    const DeviceStatusRecord record(status);
    if (!readEntryBlock(w, record))
        return;

    QByteArray block = s.store->bytes(modeBlockId(entryBlock_));
    const ModeBlockView mode(block, s.profile);
    if (!mode.configured()) {
        w.liveLabel()->setText(QStringLiteral("E - 13"));
        w.startCycle();
        return;
    }
    for (int i = 0; i < 4; ++i)
        st.sensorPresent[std::size_t(i)] = i < sensorCount(w) && sensorPresent(mode.channelCapacity(i + 1));
    const std::optional<int> first = firstPresentSensor(st.sensorPresent, sensorCount(w));
    if (!first)
        return;
    st.sensorIdx = *first;
    st.activeMode = record.Mode();
    if (rules_.statusBeforeControl) {
        w.serviceControl(0, st.enterRelays, false);
        w.wait(kServiceEntryWaitMs);
    }
    st.relays = record.OutputBits();
    tickRelayBoxes(w, st.relays);
    st.reloadTable = true;
    w.startCycle();
    st.entryFailed = false;
}

void CraneCalibration::showCodes(CalibrationWindow& w)
{
    Session& s = w.session();
    const CalibrationState& st = w.state();
    QByteArray table = s.store->bytes(BlockId::NormTable);
    const NormTableView view(table, s.profile);
    const int zero = view.zeroCode(st.activeMode + 1, st.sensorIdx + 1);
    const int full = view.fullScaleCode(st.activeMode + 1, st.sensorIdx + 1);
    w.control<QLineEdit>("eNol")->setText(QString::number(zero));
    w.control<QLineEdit>("eNominal")->setText(QString::number(full));
    w.control<QLineEdit>("eDelta")->setText(QString::number(full - zero));
    QByteArray block = s.store->bytes(modeBlockId(entryBlock_));
    const ModeBlockView mode(block, s.profile);
    const double nominal = mode.channelCapacity(st.sensorIdx + 1);
    if (auto* need = w.control<QDoubleSpinBox>("eNeed"))
        need->setValue(rules_.wholeTonnes ? std::trunc(nominal) : nominal);
    w.control<QLabel>("lRegim")->setText(QString::number(st.activeMode + 1));
}

void CraneCalibration::cycle(CalibrationWindow& w)
{
    CalibrationState& st = w.state();
    CalibrationRequests& rq = w.requests();
    st.sensorIdx = chooseSensor(st.sensorPresent, sensorCount(w), st.sensorIdx, rq.chooseSensor,
                                rules_.searchWraps);
    rq.chooseSensor = false;

    if (st.reloadTable || rules_.tableEveryTick) {
        if (!w.readBlock(0)) {
            w.setWindowTitle(kCrcCaption);
            w.startCycle();
            return;
        }
        w.setWindowTitle(QString());
        st.reloadTable = false;
    }
    showCodes(w);
    w.wait(rules_.showWaitMs);
    if (rq.recount) {
        rq.recount = false;
        recount(w);
        st.reloadTable = true;
    }
    w.wait(10);
    if (rq.zero || rq.fullScale) {
        const std::uint8_t action = rq.zero ? 1 : 2;
        (rq.zero ? rq.zero : rq.fullScale) = false;
        w.serviceControl(action, st.relays, rules_.clearAfterControl);
        w.wait(kCaptureWaitMs);
        st.reloadTable = true;
        w.startCycle();
        return;
    }
    w.serviceControl(0, st.relays, rules_.clearAfterControl);
    w.wait(rules_.statusWaitMs);
    if (!w.readStatus()) {
        w.startCycle();
        return;
    }
    const QByteArray status = w.replyArea();
    const DeviceStatusRecord record(status);
    if (record.Mode() != st.activeMode) {
        w.enterServiceMode();
        return;
    }
    w.liveLabel()->setText(liveText(record.errorWord(), record.ErrorCode(), record.Mode(), st.sensorIdx,
                                    record.Adc(st.sensorIdx)));
    w.startCycle();
    w.cycleSucceeded();
}

void CraneCalibration::recount(CalibrationWindow& w)
{
    Session& s = w.session();
    const CalibrationState& st = w.state();
    const int mode = st.activeMode + 1;
    const int sensor = st.sensorIdx + 1;
    QByteArray table = s.store->bytes(BlockId::NormTable);
    const NormTableView view(table, s.profile);
    const RecountResult r = recountFullScale(
        float(view.zeroCode(mode, sensor)), float(view.fullScaleCode(mode, sensor)),
        float(fieldValue(w.control<QDoubleSpinBox>("eNeed")).value_or(0.0)),
        float(fieldValue(w.control<QDoubleSpinBox>("eFakt")).value_or(0.0)), view.signedCodes());
    if (!r.code) {
        ui().showMessage(r.message);
        return;
    }
    WriteOptions options;
    options.confirm = false;
    options.pausePoll = false;
    const int token = w.cycleToken();
    const NormWriteResult written = writeNormTable(
        *s.store,
        [&](NormTableView& t, BlockEdit& edit) { edit.check(t.setFullScaleCode(mode, sensor, *r.code)); },
        options);
    w.afterExchange(token);
    if (!written.ok && !written.message.isEmpty())
        ui().showMessage(written.message);
}

void CraneCalibration::relaysChanged(CalibrationWindow& w)
{
    if (!rules_.relayErrorCaption) {
        CalibrationVariant::relaysChanged(w);
        return;
    }
    try {
        w.serviceControl(0, w.state().relays, true);
        w.setWindowTitle(QString());
    } catch (const LinkError&) {
        w.setWindowTitle(QStringLiteral("Нет ответа!"));
    }
}

void CraneCalibration::buildCorrectionGroup(CalibrationWindow& w, QGroupBox* group)
{
    const int decimals = rules_.wholeTonnes ? 0 : 1;
    auto* grid = new QGridLayout(group);
    auto* needLabel = new QLabel(QStringLiteral("Номинальное нагрузка на датчик, т"), group);
    auto* factLabel = new QLabel(QStringLiteral("Реально нагружено, т"), group);
    auto* need = makeDecimalField(group, "eNeed", decimals);
    auto* fact = makeDecimalField(group, "eFakt", decimals);
    auto* button = new SpeedButton(group);
    button->setObjectName(QStringLiteral("bPeres4et"));
    button->setToolTip(QStringLiteral("Выполнить пересчёт Qном"));
    button->setIcon(group->style()->standardIcon(QStyle::SP_BrowserReload));
    button->setEnabled(false);
    grid->addWidget(needLabel, 0, 0);
    grid->addWidget(factLabel, 0, 1);
    grid->addWidget(need, 1, 0);
    grid->addWidget(fact, 1, 1);
    grid->addWidget(button, 1, 2);
    w.wireRecountControls();
}

} // namespace

std::unique_ptr<CalibrationVariant> craneCalibrationVariant(const Profile& profile)
{
    return std::make_unique<CraneCalibration>(profile);
}

// --- the window ------------------------------------------------------------------

QString CalibrationWindow::entryFailedText()
{
    return QStringLiteral("Ошибка при входе служебный режим! Вход не выполнен, перезапустите форму.");
}

QString CalibrationWindow::restartEntryFailedText()
{
    return QStringLiteral("Ошибка при входе служебный режим! Вход не выполнен.");
}

QString CalibrationWindow::exchangeFailedText()
{
    return QStringLiteral("Ошибка при обмене данными, перезапустите форму.");
}

CalibrationWindow::CalibrationWindow(Session& session, QWidget* parent)
    : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("FormNormir"));
    setWindowTitle(QStringLiteral("Нормировка датчиков"));
    // The entry's empty caption must not show the program's name.
    showEmptyCaptionBlank(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    buildWindow();
    cycleTimer_ = new QTimer(this);
    cycleTimer_->setObjectName(QStringLiteral("Timer1"));
    cycleTimer_->setInterval(kCycleMs);
    connect(cycleTimer_, &QTimer::timeout, this, guard([this] { onTick(); }));
    connect(&session_.link, &DeviceLink::socketClosed, this, guard([this] { onLinkLost(); }));
    setVariant(craneCalibrationVariant(session_.profile));
}

CalibrationWindow::~CalibrationWindow()
{
    moveToken();
}

void CalibrationWindow::buildWindow()
{
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);

    auto* codes = new QGroupBox(QStringLiteral("Текущие нормировки по выбранному датчику для данного режима"), this);
    auto* codesGrid = new QGridLayout(codes);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("Режим №"), codes));
    auto* mode = new QLabel(codes);
    mode->setObjectName(QStringLiteral("lRegim"));
    modeRow->addWidget(mode);
    modeRow->addStretch();
    codesGrid->addLayout(modeRow, 0, 0, 1, 3);
    const char* names[] = {"eNol", "eDelta", "eNominal"};
    const QString captions[] = {QStringLiteral("Нормировка   0%"), QStringLiteral("Дельта"),
                                QStringLiteral("Нормировка   100%")};
    for (int i = 0; i < 3; ++i) {
        codesGrid->addWidget(new QLabel(captions[i], codes), 1, i);
        auto* edit = new QLineEdit(codes);
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setReadOnly(true);
        codesGrid->addWidget(edit, 2, i);
    }
    column->addWidget(codes);

    auto* live = new QGroupBox(this);
    auto* liveColumn = new QVBoxLayout(live);
    auto* adcGroup = new QGroupBox(QStringLiteral("Текущий код АЦП с выбранного датчика"), live);
    auto* adcColumn = new QVBoxLayout(adcGroup);
    liveLabel_ = new QLabel(adcGroup);
    liveLabel_->setObjectName(QStringLiteral("Label1"));
    liveLabel_->setAlignment(Qt::AlignCenter);
    liveLabel_->setTextFormat(Qt::PlainText);
    QFont big(QStringLiteral("Verdana"));
    big.setPixelSize(48);
    big.setBold(true);
    liveLabel_->setFont(big);
    liveLabel_->setMinimumHeight(64);
    adcColumn->addWidget(liveLabel_);
    liveColumn->addWidget(adcGroup);
    auto* buttons = new QHBoxLayout;
    const char* buttonNames[] = {"bVibor", "bNol", "bNominal"};
    const QString buttonTexts[] = {QStringLiteral("Выбор датчика"), QStringLiteral("Нормировка  \"0%\""),
                                   QStringLiteral("Нормировка \"100%\"")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new SpeedButton(live);
        b->setObjectName(QString::fromLatin1(buttonNames[i]));
        b->setText(buttonTexts[i]);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(28);
        buttons->addWidget(b);
        connect(b, &SpeedButton::requested, this, guard([this, b] { onSpeedButtonReleased(b); }));
        static const char* words[] = {"ZuDuBtn3", "ZuDuBtn1", "ZuDuBtn2"};
        const QString word = QString::fromLatin1(words[i]);
        connect(b, &QToolButton::clicked, this, guard([this, word] { session_.announce(word); }));
    }
    liveColumn->addLayout(buttons);
    column->addWidget(live);

    correctionGroup_ = new QGroupBox(QStringLiteral("Коррекция значений нормировки"), this);
    correctionGroup_->setObjectName(QStringLiteral("gbCorrection"));
    column->addWidget(correctionGroup_);

    auto* relays = new QGroupBox(QStringLiteral("Управление выходами (Реле)"), this);
    auto* relayGrid = new QGridLayout(relays);
    for (int k = 1; k <= 8; ++k) {
        auto* label = new QLabel(QString::number(k), relays);
        label->setAlignment(Qt::AlignCenter);
        relayGrid->addWidget(label, 0, k - 1);
        auto* box = new QCheckBox(relays);
        box->setObjectName(QStringLiteral("sCheckBox%1").arg(k));
        relayGrid->addWidget(box, 1, k - 1, Qt::AlignHCenter);
        // The user's release only: ticks from the entry send nothing.
        connect(box, &QCheckBox::clicked, this, guard([this] { onRelayClicked(); }));
    }
    column->addWidget(relays);
    column->addStretch();
}

void CalibrationWindow::setVariant(std::unique_ptr<CalibrationVariant> variant)
{
    if (!variant)
        return;
    variant_ = std::move(variant);
    // The group's old controls and layout go; the variant builds new ones.
    const QObjectList old = correctionGroup_->children(); // deleting shortens the list
    for (QObject* child : old)
        if (child->isWidgetType())
            delete child;
    delete correctionGroup_->layout();
    variant_->buildCorrectionGroup(*this, correctionGroup_);
}

void CalibrationWindow::wireRecountControls()
{
    auto* button = control<SpeedButton>("bPeres4et");
    auto* fact = control<QDoubleSpinBox>("eFakt");
    if (button) {
        connect(button, &SpeedButton::requested, this, guard([this] { onRecountReleased(); }));
        connect(button, &QToolButton::clicked, this, guard([this, button] {
                    session_.announce(QStringLiteral("ZuDuPereschet"));
                    if (variant_->recountClickDisables())
                        button->setEnabled(false);
                }));
    }
    if (fact && button)
        connect(fact, &QDoubleSpinBox::textChanged, this, guard([fact, button] {
                    const std::optional<double> v = fieldValue(fact);
                    if (v && *v != 0.0)
                        button->setEnabled(true);
                }));
}

QByteArray& CalibrationWindow::replyArea() const
{
    return session_.replyBuffer;
}

void CalibrationWindow::startCycle()
{
    cycleTimer_->start();
}

void CalibrationWindow::stopCycle()
{
    cycleTimer_->stop();
}

void CalibrationWindow::moveToken()
{
    ++token_;
    cycleTimer_->stop();
}

void CalibrationWindow::wait(int ms)
{
    const int since = token_;
    if (ms >= 1000)
        longDelay(ms);
    else
        delay(ms);
    checkToken(since);
}

void CalibrationWindow::checkToken(int since) const
{
    if (token_ != since)
        throw CycleCancelled();
}

void CalibrationWindow::sendPendingLeave()
{
    if (!leavePending_ || session_.link.busy())
        return;
    leavePending_ = false;
    try {
        leaveServiceMode();
    } catch (const std::exception&) {
        // closing swallows the leave's error
    }
    pollPause_.reset();
}

void CalibrationWindow::afterExchange(int since)
{
    sendPendingLeave();
    checkToken(since);
    if (relaysPending_) {
        relaysPending_ = false;
        variant_->relaysChanged(*this);
    }
}

void CalibrationWindow::serviceControl(std::uint8_t action, std::uint8_t relays, bool clearInput)
{
    const int since = token_;
    luva::serviceCommand(session_.link, 0, std::uint8_t(state_.sensorIdx), action, relays, clearInput);
    afterExchange(since);
}

bool CalibrationWindow::readStatus()
{
    const int since = token_;
    QByteArray& area = replyArea();
    area.fill('\0');
    const QByteArray record = statusPoll(session_.link, 0, session_.profile.statusSize);
    afterExchange(since);
    area = record;
    const bool ok = recordCrcOk(record);
    setWindowTitle(ok ? QString() : kCrcCaption);
    return ok;
}

bool CalibrationWindow::readBlock(int block)
{
    const int since = token_;
    ReadOptions options;
    options.pausePoll = false;
    const ReadOutcome outcome = session_.store->read(BlockId(block), options);
    afterExchange(since);
    if (outcome.status == ReadStatus::Failed)
        throw LinkError(LinkError::Kind::Closed, outcome.error);
    return outcome.ok();
}

void CalibrationWindow::leaveServiceMode()
{
    // Out of service mode the cycle has nothing to keep up (the restart's leave).
    stopCycle();
    luva::serviceLeave(session_.link);
    pollPause_.reset();
}

void CalibrationWindow::enterServiceMode()
{
    if (!pollPause_)
        pollPause_.emplace(session_.poller);
    // Only this entry's own failure counts: an entry that put the device into service
    // mode and ended on a CRC mismatch still lets the window open, so its close leaves.
    state_.entryFailed = false;
    QScopedValueRollback running(running_, true);
    try {
        variant_->enter(*this);
    } catch (const CycleCancelled&) {
        // closed or link lost during the entry's waits: nothing more goes out
        sendPendingLeave();
    } catch (const std::exception&) {
        sendPendingLeave();
        failEntry();
    }
}

void CalibrationWindow::enterServiceModeToRestart()
{
    const QScopedValueRollback restarting(restarting_, true);
    enterServiceMode();
}

void CalibrationWindow::failEntry()
{
    state_.entryFailed = true;
    moveToken();
    relaysPending_ = false;
    // The device must not stay in service mode with no way out but a restart.
    if (!session_.link.busy()) {
        try {
            leaveServiceMode();
        } catch (const std::exception&) {
        }
    }
    pollPause_.reset();
    ui().showMessage(restarting_ ? restartEntryFailedText() : entryFailedText());
    if (isVisible())
        close();
}

void CalibrationWindow::onTick()
{
    if (!isVisible()) {
        stopCycle();
        return;
    }
    if (!cycleTimer_->isActive())
        return;
    cycleTimer_->stop();
    const int since = token_;
    QScopedValueRollback running(running_, true);
    try {
        variant_->cycle(*this);
    } catch (const CycleCancelled&) {
        sendPendingLeave();
    } catch (const std::exception&) {
        sendPendingLeave();
        if (tokenMoved(since))
            return;
        state_.exchangeErrors = countFailedTick(state_.exchangeErrors, kErrorLimit);
        if (state_.exchangeErrors < kErrorLimit)
            startCycle();
        else
            ui().showMessage(exchangeFailedText());
    }
}

void CalibrationWindow::onRelayClicked()
{
    session_.announce(QStringLiteral("ZuDuReles"));
    std::array<bool, 8> ticked{};
    for (int k = 1; k <= 8; ++k)
        if (auto* box = control<QCheckBox>(QStringLiteral("sCheckBox%1").arg(k)))
            ticked[std::size_t(k - 1)] = box->isChecked();
    state_.relays = relayBits(ticked);
    // Inside another exchange's waits (the table write) it goes out when that one ends.
    if (session_.link.busy()) {
        relaysPending_ = true;
        return;
    }
    variant_->relaysChanged(*this);
}

void CalibrationWindow::onSpeedButtonReleased(QToolButton* button)
{
    const QString name = button->objectName();
    if (name == QLatin1String("bVibor"))
        requests_.chooseSensor = true;
    else if (name == QLatin1String("bNol"))
        requests_.zero = true;
    else if (name == QLatin1String("bNominal"))
        requests_.fullScale = true;
    if (variant_->statusErrorWord(replyArea()) != 0) {
        requests_.zero = false;
        requests_.fullScale = false;
    }
}

void CalibrationWindow::onRecountReleased()
{
    const std::optional<double> fact = fieldValue(control<QDoubleSpinBox>("eFakt"));
    if (!fact || *fact == 0.0) {
        ui().showMessage(QStringLiteral("Значение в поле \"Реально нагружено\" отсутствует или равно нулю! "
                                        "Пересчёт не будет произведён."));
        return;
    }
    requests_.recount = true;
}

void CalibrationWindow::onLinkLost()
{
    const bool running = cycleTimer_->isActive() || running_;
    moveToken();
    relaysPending_ = false;
    if (running && isVisible())
        ui().showMessage(exchangeFailedText());
}

void CalibrationWindow::showEvent(QShowEvent* event)
{
    const WindowOpening opening(this);
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    for (const char* name : {"eNol", "eNominal", "eDelta"}) {
        if (auto* edit = control<QLineEdit>(name)) {
            edit->clear();
            if (qstrcmp(name, "eDelta") != 0) {
                QPalette p = edit->palette();
                p.setColor(QPalette::Base, Qt::white);
                edit->setPalette(p);
            }
        }
    }
    for (const char* name : {"eNeed", "eFakt"})
        if (auto* box = control<QDoubleSpinBox>(name))
            box->clear();
    session_.announce(QStringLiteral("ZuDuServiceOn"));
}

void CalibrationWindow::done(int result)
{
    if (isVisible() && !closing_) {
        closing_ = true;
        guarded([this] { onClosed(); });
        closing_ = false;
    }
    QDialog::done(result);
}

void CalibrationWindow::onClosed()
{
    liveLabel_->clear();
    moveToken();
    relaysPending_ = false;
    if (mainPanelLock_)
        mainPanelLock_->lockMainPanel();
    session_.announce(QStringLiteral("ZuDuServiceOff"));
    if (state_.entryFailed)
        return;
    if (session_.link.busy()) {
        // Closed inside the table write's waits: the leave follows its end.
        leavePending_ = true;
        return;
    }
    try {
        leaveServiceMode();
    } catch (const std::exception&) {
        // swallowed
    }
    pollPause_.reset();
}

} // namespace luva
