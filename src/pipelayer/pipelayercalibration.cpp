#include "pipelayer/pipelayercalibration.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "blocks/blockstore.h"
#include "poll/devicestatus.h"
#include "platform/guard.h"
#include "blocks/normtable.h"
#include "blocks/pipelayerblock.h"
#include "pipelayer/reachcode.h"
#include "service/servicecycle.h"
#include "shell/session.h"
#include "platform/ui.h"
#include "platform/wheelguard.h"
#include "platform/decimalspinbox.h"
#include "platform/numbers.h"

namespace luva {

PipelayerPanels pipelayerPanels(int sensorIdx)
{
    switch (sensorIdx) {
    case 0:
        return {true, false, true, false};
    case 3:
        return {false, true, false, false};
    default:
        return {false, false, true, false};
    }
}

QString pipelayerLiveText(std::uint16_t errorWord, std::uint8_t errorCode, int sensorIdx,
                          std::uint16_t adc)
{
    const QString mode = errorWord != 0 ? QStringLiteral("E-") + QString::number(errorCode)
                                        : QStringLiteral("1");
    return mode + QStringLiteral("  Д") + QString::number(sensorIdx + 1) + QLatin1Char(':')
        + QString::number(adc);
}

ShownFloat shownFloat(float value, double lowest, double highest)
{
    const double v = value;
    if (!std::isfinite(v) || v < lowest || v > highest)
        return {false, 0.0};
    return {true, v};
}

namespace {

const QString kCrcCaption = QStringLiteral("Ошибка CRC!");
const QString kRecountRefused = QStringLiteral(
    "Значение в поле \"Реально нагружено\" отсутствует или равно нулю! Пересчёт не будет произведён.");
const QString kGeometryNotRead =
    QStringLiteral("Длина стрелы и смещение оси не прочитаны из прибора без ошибок. Код не отправлен.");

constexpr double kCapacityTop = 9999.9;
constexpr double kSensitivityTop = 999999.0;

template <class Box> Box* guardWheel(Box* box)
{
    wheelOnlyWhenFocused(box);
    return box;
}

QDoubleSpinBox* decimalField(QWidget* parent, const char* name, int decimals, double lowest,
                             double highest, double step)
{
    auto* box = guardWheel(new DecimalSpinBox(parent));
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setRange(lowest, highest);
    box->setSingleStep(step);
    return box;
}

// The value as the field's text reads; nothing when empty or no number.
std::optional<double> fieldValue(const QDoubleSpinBox* box)
{
    if (!box)
        return std::nullopt;
    return readDecimal(box->cleanText(), GroupsTyped::Accepted);
}

// A push button whose caption wraps over several lines.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, width - 2 * kMargin, 10000),
                                                   Qt::TextWordWrap | Qt::AlignCenter, text());
        return r.height() + 2 * kMargin;
    }
    QSize sizeHint() const override { return {kWidth, heightForWidth(kWidth)}; }
    QSize minimumSizeHint() const override { return {kWidth - 60, heightForWidth(kWidth)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        p.drawControl(QStyle::CE_PushButton, option);
        p.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                   Qt::TextWordWrap | Qt::AlignCenter, text());
    }

private:
    static constexpr int kMargin = 4;
    static constexpr int kWidth = 300;
};

class PipelayerCalibration : public CalibrationVariant {
public:
    void enter(CalibrationWindow& w) override;
    void cycle(CalibrationWindow& w) override;
    void recount(CalibrationWindow& w) override;
    void buildCorrectionGroup(CalibrationWindow& w, QGroupBox* group) override;
    std::uint16_t statusErrorWord(const QByteArray& replyArea) const override
    {
        return PipelayerStatusRecord(replyArea).errorWord();
    }
    bool recountClickDisables() const override { return false; }

private:
    // The sensitivity of eFakt into block 1 and the block's write; true when the
    // device took it.
    bool writeSensitivity(CalibrationWindow& w);
    void showPanels(CalibrationWindow& w);
    void showCodes(CalibrationWindow& w);
    void onReachSetClicked(CalibrationWindow& w);
    void setReachCode(CalibrationWindow& w);
};

void showFloat(QDoubleSpinBox* box, float value)
{
    if (!box)
        return;
    const ShownFloat shown = shownFloat(value, box->minimum(), box->maximum());
    if (shown.shown)
        box->setValue(shown.value);
    else
        box->clear();
}

void PipelayerCalibration::enter(CalibrationWindow& w)
{
    CalibrationState& st = w.state();
    Session& s = w.session();
    w.cycle().zeroReplyArea();
    w.cycle().serviceControl(0, st.enterRelays, false);
    w.cycle().wait(kPipelayerEntryWaitMs);
    if (!w.cycle().readStatus()) // sets the caption
        return;
    w.setWindowTitle(QString());
    const std::uint8_t outputs = PipelayerStatusRecord(w.cycle().replyArea()).OutputBits();
    st.enterRelays = outputs;
    if (!w.cycle().readBlock(blockNumber(BlockId::Mode1))) {
        w.setWindowTitle(QStringLiteral("Ошибка CRC! "));
        return;
    }
    w.setWindowTitle(QString());
    const PipelayerBlockReader mode(s.store->bytes(BlockId::Mode1));
    showFloat(w.control<QDoubleSpinBox>("eFakt"), mode.sensitivity());
    showFloat(w.control<QDoubleSpinBox>("eNeed"), mode.craneCapacity());
    st.sensorPresent = kPipelayerSensors;
    st.sensorIdx = 0;
    st.activeMode = 0;
    st.relays = outputs;
    for (int k = 1; k <= 8; ++k)
        if (auto* box = w.control<QCheckBox>(QStringLiteral("sCheckBox%1").arg(k)))
            box->setChecked(outputs & (1u << (k - 1))); // the boxes' rule runs on clicks only
    st.reloadTable = true;
    w.cycle().startCycle();
    st.entryFailed = false;
}

void PipelayerCalibration::showPanels(CalibrationWindow& w)
{
    const PipelayerPanels panels = pipelayerPanels(w.state().sensorIdx);
    if (auto* p = w.control("pD1"))
        p->setVisible(panels.sensitivity);
    if (auto* p = w.control("pD4"))
        p->setVisible(panels.reach);
    if (auto* b = w.control("bNol"))
        b->setEnabled(panels.zeroCapture);
    if (auto* b = w.control("bNominal"))
        b->setEnabled(panels.fullScaleCapture);
    // a capture asked for before the sensor changed is not made on one that has none
    CalibrationRequests& rq = w.requests();
    rq.zero = rq.zero && panels.zeroCapture;
    rq.fullScale = rq.fullScale && panels.fullScaleCapture;
}

void PipelayerCalibration::showCodes(CalibrationWindow& w)
{
    Session& s = w.session();
    const int sensor = w.state().sensorIdx + 1;
    QByteArray table = s.store->bytes(BlockId::NormTable);
    const NormTableView view(table, s.profile);
    const int zero = view.zeroCode(1, sensor);
    const int full = view.fullScaleCode(1, sensor);
    w.control<QLineEdit>("eNol")->setText(QString::number(zero));
    w.control<QLineEdit>("eNominal")->setText(QString::number(full));
    w.control<QLineEdit>("eDelta")->setText(QString::number(full - zero));
    w.control<QLabel>("lRegim")->setText(QStringLiteral("1"));
}

void PipelayerCalibration::cycle(CalibrationWindow& w)
{
    CalibrationState& st = w.state();
    CalibrationRequests& rq = w.requests();
    st.sensorIdx = chooseSensor(st.sensorPresent, 4, st.sensorIdx, rq.chooseSensor, true);
    rq.chooseSensor = false;
    showPanels(w);

    if (st.reloadTable) {
        if (!w.cycle().readBlock(blockNumber(BlockId::NormTable))) {
            w.setWindowTitle(kCrcCaption);
            w.cycle().startCycle();
            return;
        }
        w.setWindowTitle(QString());
        st.reloadTable = false;
    }
    showCodes(w);
    w.cycle().wait(50);
    if (rq.recount) {
        rq.recount = false;
        if (writeSensitivity(w)) {
            w.enterServiceMode(); // restarts the cycle
            return;
        }
    }
    w.cycle().wait(10);
    if (rq.zero || rq.fullScale) {
        const std::uint8_t action = rq.zero ? 1 : 2;
        rq.zero = rq.fullScale = false;
        w.cycle().serviceControl(action, st.relays, true);
        w.cycle().wait(kCaptureWaitMs);
        st.reloadTable = true;
        w.cycle().startCycle();
        return;
    }
    w.cycle().serviceControl(0, st.relays, true);
    w.cycle().wait(10);
    if (!w.cycle().readStatus()) {
        w.cycle().startCycle();
        return;
    }
    const QByteArray status = w.cycle().replyArea();
    const PipelayerStatusRecord record(status);
    w.showLive(pipelayerLiveText(record.errorWord(), record.ErrorCode(), st.sensorIdx,
                                             record.Adc(st.sensorIdx)));
    w.cycle().startCycle();
    w.cycle().cycleSucceeded();
}

bool PipelayerCalibration::writeSensitivity(CalibrationWindow& w)
{
    Session& s = w.session();
    const std::optional<double> value = fieldValue(w.control<QDoubleSpinBox>("eFakt"));
    if (!value || *value == 0.0) {
        ui().showMessage(kRecountRefused);
        return false;
    }
    const SetResult set = s.store->edit(BlockId::Mode1, [&](BlockView& v, BlockEdit& edit) {
        PipelayerBlockView mode(v.bytes());
        edit.check(mode.setSensitivity(*value));
    });
    if (!set.ok()) {
        ui().showMessage(set.message());
        return false;
    }
    WriteOptions options;
    options.confirm = false;
    options.pausePoll = false; // the window holds the poll paused
    const int token = w.cycle().token();
    const WriteOutcome written = s.store->write(BlockId::Mode1, options);
    w.cycle().afterExchange(token);
    if (!written.ok()) {
        ui().showMessage(written.message);
        return false;
    }
    return true;
}

void PipelayerCalibration::recount(CalibrationWindow& w)
{
    if (writeSensitivity(w))
        w.enterServiceMode();
}

void PipelayerCalibration::onReachSetClicked(CalibrationWindow& w)
{
    try {
        setReachCode(w);
    } catch (const CycleCancelled&) {
        // closed or link lost during the wait: nothing more goes out
    }
}

void PipelayerCalibration::setReachCode(CalibrationWindow& w)
{
    Session& s = w.session();
    w.cycle().stopCycle();
    const int token = w.cycle().token();
    // the geometry of a block that did not read well would set a wrong code
    if (!s.store->canWrite(BlockId::Mode1)) {
        ui().showMessage(kGeometryNotRead);
        w.cycle().startCycle();
        return;
    }
    const PipelayerBlockReader mode(s.store->bytes(BlockId::Mode1));
    const auto* reachBox = w.control<QDoubleSpinBox>("UVilet");
    const ReachCode code = reachCode(mode.boomLength(), mode.axisOffset(),
                                     reachBox ? reachFromText(reachBox->cleanText()) : std::nullopt);
    if (!code.ok()) {
        ui().showMessage(reachRefusalMessage(code.refusal));
        w.cycle().startCycle();
        return;
    }
    if (auto* shown = w.control<QSpinBox>("eCalcVal"))
        shown->setValue(*code.code);
    try {
        sendReachCode(s.link, *code.code);
    } catch (const LinkError& error) {
        // reported; the cycle goes on
        ui().showError(error.text());
        if (!w.cycle().tokenMoved(token))
            w.cycle().startCycle();
        return;
    }
    w.cycle().afterExchange(token);
    w.cycle().wait(kReachCodeWaitMs);
    w.state().reloadTable = true;
    if (auto* button = w.control("sBitBtn3"))
        button->setEnabled(false);
    w.cycle().startCycle();
}

void PipelayerCalibration::buildCorrectionGroup(CalibrationWindow& w, QGroupBox* group)
{
    auto* column = new QVBoxLayout(group);

    // sensor 1: the crane capacity and the strain axle's sensitivity
    auto* sensitivity = new QWidget(group);
    sensitivity->setObjectName(QStringLiteral("pD1"));
    auto* grid = new QGridLayout(sensitivity);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* need = decimalField(sensitivity, "eNeed", 1, 0.0, kCapacityTop, 1.0);
    auto* fact = decimalField(sensitivity, "eFakt", 6, 0.0, kSensitivityTop, 1.0);
    auto* recountButton = new SpeedButton(sensitivity);
    recountButton->setObjectName(QStringLiteral("bPeres4et"));
    recountButton->setToolTip(QStringLiteral("Выполнить пересчёт Qном"));
    recountButton->setIcon(group->style()->standardIcon(QStyle::SP_BrowserReload));
    recountButton->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("Номинальное нагрузка на датчик, т"), sensitivity), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Чувствительность тензооси"), sensitivity), 0, 1);
    grid->addWidget(need, 1, 0);
    grid->addWidget(fact, 1, 1);
    grid->addWidget(recountButton, 1, 2);
    sensitivity->hide();
    column->addWidget(sensitivity);

    // sensor 4: the reach the boom stands at and the code sent for it
    auto* reach = new QWidget(group);
    reach->setObjectName(QStringLiteral("pD4"));
    auto* reachGrid = new QGridLayout(reach);
    reachGrid->setContentsMargins(0, 0, 0, 0);
    auto* reachBox = decimalField(reach, "UVilet", 1, -9999.9, 9999.9, 0.1);
    reachBox->setValue(2.0);
    auto* send = new WrappingButton(
        QStringLiteral("Убедитесь, что фактический вылет стрелы равен заданному в окне и нажмите на эту кнопку."),
        reach);
    send->setObjectName(QStringLiteral("sBitBtn3"));
    auto* computed = guardWheel(new QSpinBox(reach));
    computed->setObjectName(QStringLiteral("eCalcVal"));
    computed->setRange(0, 65535);
    computed->setValue(kReachCodeHorizontal);
    reachGrid->addWidget(new QLabel(QStringLiteral("Вылет для настройки, м"), reach), 0, 0);
    reachGrid->addWidget(reachBox, 1, 0);
    reachGrid->addWidget(send, 0, 1, 2, 1);
    reachGrid->addWidget(new QLabel(QStringLiteral("Расч. АЦП"), reach), 0, 2);
    reachGrid->addWidget(computed, 1, 2);
    reachGrid->setColumnStretch(1, 1);
    reach->hide();
    column->addWidget(reach);

    QObject::connect(reachBox, &QDoubleSpinBox::textChanged, send, [send] { send->setEnabled(true); });
    QObject::connect(send, &QPushButton::clicked, send,
                     guard([this, &w] { onReachSetClicked(w); }));
    w.wireRecountControls();
}

} // namespace

std::unique_ptr<CalibrationVariant> pipelayerCalibrationVariant()
{
    return std::make_unique<PipelayerCalibration>();
}

} // namespace luva
