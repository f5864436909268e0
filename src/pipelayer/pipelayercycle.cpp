/*
 * Runs the pipelayer's calibration cycle without widgets, through CalibrationCycle and the
 * PipelayerCalibrationDisplay it was given. enter reads the status and the Mode1 block, fills the
 * sensitivity and capacity fields, resets the shared CalibrationState and starts the cycle. Each
 * tick chooses the sensor and its panels, shows its table codes and serves at most one request. A
 * successful recount re-enters; a zero or full-scale capture and a plain status poll each restart
 * the cycle. writeSensitivity and sendReachCode change the device outside the plain poll.
 */
#include "pipelayer/pipelayercycle.h"

#include <cmath>

#include "blocks/blockstore.h"
#include "blocks/normtable.h"
#include "blocks/pipelayerblock.h"
#include "link/devicelink.h"
#include "pipelayer/reachcode.h"
#include "poll/devicestatus.h"

namespace luva {

PipelayerPanels pipelayerPanels(int sensorIdx)
{
    // Sensor index 0 and index 3 each have their own panel set; all others share the default. The
    // last member is false in every case.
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
    // Example: error word non-zero with code 7, sensor index 0 and ADC 1234 give "E-7", two
    // spaces, the sensor letter, "1:1234". With no error the mode part is "1".
    const QString mode = errorWord != 0 ? QStringLiteral("E-") + QString::number(errorCode)
                                        : QStringLiteral("1");
    return mode + QStringLiteral("  Д") + QString::number(sensorIdx + 1) + QLatin1Char(':')
        + QString::number(adc);
}

ShownFloat shownFloat(float value, double lowest, double highest)
{
    const double v = value;
    // A value that is not finite or lies outside the range, as from an erased block, is not shown
    // and carries 0.
    if (!std::isfinite(v) || v < lowest || v > highest)
        return {false, 0.0};
    return {true, v};
}

namespace {

const QString kRecountRefused = QStringLiteral(
    "Значение в поле \"Реально нагружено\" отсутствует или равно нулю! Пересчёт не будет произведён.");
const QString kGeometryNotRead =
    QStringLiteral("Длина стрелы и смещение оси не прочитаны из прибора без ошибок. Код не отправлен.");

std::optional<double> fieldValue(float value, double top)
{
    const ShownFloat shown = shownFloat(value, 0.0, top);
    return shown.shown ? std::optional<double>(shown.value) : std::nullopt;
}

} // namespace

void PipelayerCycleSteps::enter(CalibrationCycle& c)
{
    CalibrationState& st = c.state();
    c.zeroReplyArea();
    // The relays are set back to the state saved at the previous entry before the wait and status
    // read.
    c.serviceControl(0, st.enterRelays, false);
    c.wait(kPipelayerEntryWaitMs);
    if (!c.readStatus()) // sets the caption
        return;
    c.display().setCaption(QString());
    const std::uint8_t outputs = PipelayerStatusRecord(c.replyArea()).OutputBits();
    // The outputs read now become the relays restored on the next entry.
    st.enterRelays = outputs;
    if (!c.readBlock(blockNumber(BlockId::Mode1))) {
        // Returning here leaves entryFailed as it was; it is cleared only once every step has
        // succeeded.
        c.display().setCaption(QStringLiteral("Ошибка CRC! "));
        return;
    }
    c.display().setCaption(QString());
    const PipelayerBlockReader mode(c.store().bytes(BlockId::Mode1));
    display_.showSensitivity(fieldValue(mode.sensitivity(), kSensitivityTop));
    display_.showCapacity(fieldValue(mode.craneCapacity(), kCapacityTop));
    st.sensorPresent = kPipelayerSensors;
    st.sensorIdx = 0;
    st.activeMode = 0;
    st.relays = outputs;
    c.display().tickRelays(outputs);
    // reloadTable makes the first tick read and show the table codes.
    st.reloadTable = true;
    c.startCycle();
    st.entryFailed = false;
}

std::uint16_t PipelayerCycleSteps::statusErrorWord(const QByteArray& replyArea) const
{
    return PipelayerStatusRecord(replyArea).errorWord();
}

void PipelayerCycleSteps::showPanels(CalibrationCycle& c)
{
    const PipelayerPanels panels = pipelayerPanels(c.state().sensorIdx);
    display_.showPanels(panels);
    // a capture asked for before the sensor changed is not made on one that has none
    CalibrationRequests& rq = c.requests();
    // A zero asked for on sensor 1 is dropped if the user has switched to a sensor whose panel has
    // no zero capture.
    rq.zero = rq.zero && panels.zeroCapture;
    rq.fullScale = rq.fullScale && panels.fullScaleCapture;
}

void PipelayerCycleSteps::showCodes(CalibrationCycle& c)
{
    const int sensor = c.state().sensorIdx + 1;
    // The view reads a local copy of the table. Mode 1 and the 1-based sensor number pick the
    // codes.
    QByteArray table = c.store().bytes(BlockId::NormTable);
    const NormTableView view(table, c.profile());
    display_.showTableCodes(view.zeroCode(1, sensor), view.fullScaleCode(1, sensor));
}

void PipelayerCycleSteps::tick(CalibrationCycle& c)
{
    CalibrationState& st = c.state();
    CalibrationRequests& rq = c.requests();
    st.sensorIdx = chooseSensor(st.sensorPresent, 4, st.sensorIdx, rq.chooseSensor, true);
    rq.chooseSensor = false;
    showPanels(c);

    // When reloadTable() is false the tick stops here, before codes, requests or live text.
    if (!c.reloadTable())
        return;
    showCodes(c);
    c.wait(50);
    if (rq.recount) {
        rq.recount = false;
        if (writeSensitivity(c)) {
            // After a successful write, enter re-reads Mode1, so the new sensitivity is shown.
            c.enter(); // restarts the cycle
            return;
        }
    }
    c.wait(10);
    if (rq.zero || rq.fullScale) {
        // Zero wins when both are asked; both requests are cleared so neither repeats.
        const std::uint8_t action = rq.zero ? 1 : 2;
        rq.zero = rq.fullScale = false;
        c.serviceControl(action, st.relays, true);
        c.wait(kCaptureWaitMs);
        // The next tick reloads the table, showing the codes the capture changed.
        st.reloadTable = true;
        c.startCycle();
        return;
    }
    // Action 0 is the plain poll with the current relays.
    c.serviceControl(0, st.relays, true);
    c.wait(10);
    if (!c.readStatus()) {
        c.startCycle();
        return;
    }
    const QByteArray status = c.replyArea();
    const PipelayerStatusRecord record(status);
    c.display().showLive(pipelayerLiveText(record.errorWord(), record.ErrorCode(), st.sensorIdx,
                                           record.Adc(st.sensorIdx)));
    c.startCycle();
    // Reported only after the live text is shown; a failed status read skips it.
    c.cycleSucceeded();
}

bool PipelayerCycleSteps::writeSensitivity(CalibrationCycle& c)
{
    const std::optional<double> value = c.display().actualLoad();
    // A missing or zero actual load refuses the recount before anything is edited.
    if (!value || *value == 0.0) {
        c.display().showMessage(kRecountRefused);
        return false;
    }
    const SetResult set = c.store().edit(BlockId::Mode1, [&](BlockView& v, BlockEdit& edit) {
        PipelayerBlockView mode(v.bytes());
        // check records a refusal from setSensitivity, which the SetResult then carries.
        edit.check(mode.setSensitivity(*value));
    });
    if (!set.ok()) {
        c.display().showMessage(set.message());
        return false;
    }
    WriteOptions options;
    options.confirm = false;
    options.pausePoll = false; // the cycle holds the poll paused
    // The token is taken before the write so afterExchange can tell what happened during it.
    const int token = c.token();
    const WriteOutcome written = c.store().write(BlockId::Mode1, options);
    c.afterExchange(token);
    if (!written.ok()) {
        c.display().showMessage(written.message);
        return false;
    }
    return true;
}

void PipelayerCycleSteps::recount(CalibrationCycle& c)
{
    if (writeSensitivity(c))
        c.enter();
}

void PipelayerCycleSteps::setReachCode(CalibrationCycle& c)
{
    try {
        // CycleCancelled ends the send silently and the cycle is not restarted here.
        sendReachCode(c);
    } catch (const CycleCancelled&) {
        // closed or link lost during the wait: nothing more goes out
    }
}

void PipelayerCycleSteps::sendReachCode(CalibrationCycle& c)
{
    // The cycle is stopped so no poll runs alongside the send. Every refusal path restarts it.
    c.stopCycle();
    const int token = c.token();
    // the geometry of a block that did not read well would set a wrong code
    if (!c.store().canWrite(BlockId::Mode1)) {
        c.display().showMessage(kGeometryNotRead);
        c.startCycle();
        return;
    }
    const PipelayerBlockReader mode(c.store().bytes(BlockId::Mode1));
    const std::optional<QString> reach = display_.reachText();
    const ReachCode code = reachCode(mode.boomLength(), mode.axisOffset(),
                                     reach ? reachFromText(*reach) : std::nullopt);
    if (!code.ok()) {
        c.display().showMessage(reachRefusalMessage(code.refusal));
        c.startCycle();
        return;
    }
    display_.showReachCode(*code.code);
    try {
        // The luva:: qualifier calls the free function, not this member of the same name.
        luva::sendReachCode(c.link(), *code.code);
    } catch (const LinkError& error) {
        // reported; the cycle goes on
        display_.showError(error.text());
        // If the token moved during the failed exchange, the cycle is not restarted here.
        if (!c.tokenMoved(token))
            c.startCycle();
        return;
    }
    c.afterExchange(token);
    c.wait(kReachCodeWaitMs);
    // The next tick reloads the table; the button stays disabled until the reach is edited again.
    c.state().reloadTable = true;
    display_.reachCodeSent();
    c.startCycle();
}

} // namespace luva
