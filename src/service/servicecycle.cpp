/*
 * Runs the service-mode calibration loop. CalibrationCycle owns the exchanges, the poller pause
 * and a cancellation token, while the CycleSteps, or the crane builds' CraneCycleSteps, decide
 * what entry and each timer tick send and show. Every wait and exchange records the token first
 * and throws CycleCancelled if cancel, a failed entry or destruction moved it meanwhile, so an
 * interrupted tick sends nothing more. A leave or relay change that comes while the link is busy
 * is kept pending and sent once the current exchange ends.
 */
#include "service/servicecycle.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

#include "blocks/blockstore.h"
#include "link/devicelink.h"
#include "poll/devicestatus.h"
#include "link/exchanges.h"
#include "blocks/modeblock.h"
#include "blocks/normtable.h"
#include "blocks/normwrite.h"
#include "platform/wait.h"

namespace luva {

// Mode bytes 0..3 select blocks 1..4, but only within the build's block count: byte 2 with
// modeBlocks 2 gives nullopt.
std::optional<int> modeBlockForStatus(int modeByte, int modeBlocks)
{
    if (modeByte < 0 || modeByte >= modeBlocks || modeByte > 3)
        return std::nullopt;
    return modeByte + 1;
}

// Starts from current, advanced by one when asked, and returns the first present sensor at or
// after it. Without wrap the search stops at the last sensor even if it is absent. Example:
// present {F,T,F,F}, sensors 3, current 1, advance gives s=2, which is absent. Without wrap it
// returns 2; with wrap it checks 0 and then returns 1. With no sensor present, the starting index
// returns.
int chooseSensor(const std::array<bool, 4>& present, int sensors, int current, bool advance,
                 bool wrap)
{
    sensors = std::clamp(sensors, 1, 4);
    int s = std::clamp(current, 0, sensors - 1);
    // The choice always goes round; only the search may stop at the last sensor.
    if (advance)
        s = (s + 1) % sensors;
    const int start = s;
    for (int examined = 0; examined < sensors; ++examined) {
        if (present[std::size_t(s)] || (!wrap && s == sensors - 1))
            return s;
        s = (s + 1) % sensors;
    }
    return start;
}

std::optional<int> firstPresentSensor(const std::array<bool, 4>& present, int sensors)
{
    for (int s = 0; s < std::clamp(sensors, 0, 4); ++s)
        if (present[std::size_t(s)])
            return s;
    return std::nullopt;
}

bool sensorPresent(float nominalLoad)
{
    return nominalLoad > 0.0f; // false for NaN
}

// Scales the zero-to-full span by need/fact and truncates toward zero. Example: zero 1000, full
// 5000, need 10, fact 8 give k 1.25 and code 6000. A zero or non-finite ratio, which fact 0 or
// need 0 produce, is refused. So is a code outside the table's signed or unsigned 16-bit range.
RecountResult recountFullScale(float zero, float full, float need, float fact, bool signedCodes)
{
    const float k = need / fact;
    if (!std::isfinite(k) || k == 0.0f)
        return {std::nullopt,
                QStringLiteral("Пересчёт не выполнен: отношение номинальной нагрузки к реальной "
                               "недопустимо.")};
    const float code = zero + (full - zero) * k;
    const long lo = signedCodes ? -32768 : 0;
    const long hi = signedCodes ? 32767 : 65535;
    const float cut = std::trunc(code);
    if (!std::isfinite(cut) || cut < float(lo) || cut > float(hi))
        return {std::nullopt,
                QStringLiteral("Пересчёт не выполнен: новый код нормировки %1 вне диапазона %2..%3.")
                    .arg(std::isfinite(cut) && std::fabs(cut) < 1e15f ? QString::number(qint64(cut))
                                                                   : QStringLiteral("—"))
                    .arg(lo)
                    .arg(hi)};
    return {int(cut), {}};
}

// A nonzero error word shows only the code, as "E-7". Otherwise mode byte 0, sensor 1 and adc 512
// give "1  Д2:512".
QString liveText(std::uint16_t errorWord, std::uint8_t errorCode, int modeByte, int sensorIdx,
                 std::uint16_t adc)
{
    if (errorWord != 0)
        return QStringLiteral("E-") + QString::number(errorCode);
    return QString::number(modeByte + 1) + QStringLiteral("  Д") + QString::number(sensorIdx + 1)
        + QLatin1Char(':') + QString::number(adc);
}

// Counts a failed tick but stops at limit: with limit 3 the count runs 1, 2, 3, 3.
int countFailedTick(int errors, int limit)
{
    return errors < limit ? errors + 1 : limit;
}

// Checkbox k sets bit k, so ticks at 0 and 2 give 0x05.
std::uint8_t relayBits(const std::array<bool, 8>& ticked)
{
    std::uint8_t bits = 0;
    for (std::size_t k = 0; k < ticked.size(); ++k)
        if (ticked[k])
            bits |= std::uint8_t(1u << k);
    return bits;
}

// ---- the steps every build shares ----------------------------------------------------

void CycleSteps::relaysChanged(CalibrationCycle& c)
{
    // The error reaches the error box.
    c.serviceControl(0, c.state().relays, true);
}

std::uint16_t CycleSteps::statusErrorWord(const QByteArray& replyArea) const
{
    return DeviceStatusRecord(replyArea).errorWord();
}

// ---- the crane builds -------------------------------------------------------------------

namespace {
const QString kCrcCaption = QStringLiteral("Ошибка CRC!");
}

int CraneCycleSteps::sensorCount(const CalibrationCycle& c) const
{
    return std::clamp(c.profile().sensors, 1, 4);
}

bool CraneCycleSteps::readEntryStatus(CalibrationCycle& c)
{
    if (!c.readStatus()) // sets the caption
        return false;
    // The outputs reported here are kept in enterRelays, which enter's first control command
    // sends.
    c.state().enterRelays = DeviceStatusRecord(c.replyArea()).OutputBits();
    return true;
}

bool CraneCycleSteps::readEntryBlock(CalibrationCycle& c, int modeByte)
{
    const std::optional<int> block = modeBlockForStatus(modeByte, c.profile().modeBlocks);
    if (!block)
        throw std::runtime_error("mode byte outside the build's modes"); // a failed entry
    if (!c.readBlock(*block)) {
        c.display().setCaption(QStringLiteral("Ошибка CRC! "));
        return false;
    }
    // Remembered so the later reads of this mode block in enter and showCodes use the block the
    // entry checked.
    entryBlock_ = *block;
    c.display().setCaption(QString());
    return true;
}

// The order follows statusBeforeControl: either control, wait and status, or status first with the
// control sent only after sensors are found. A failed read ends the entry early. An unconfigured
// mode block shows E - 13 but still starts the timer.
void CraneCycleSteps::enter(CalibrationCycle& c)
{
    CalibrationState& st = c.state();
    c.zeroReplyArea();
    if (!rules_.statusBeforeControl) {
        c.serviceControl(0, st.enterRelays, rules_.entryClearsAfterControl);
        c.wait(kServiceEntryWaitMs);
        if (!readEntryStatus(c))
            return;
    } else if (!readEntryStatus(c)) {
        return;
    }
    c.display().setCaption(QString());
    const QByteArray status = c.replyArea();
    const DeviceStatusRecord record(status);
    if (!readEntryBlock(c, record.Mode()))
        return;

    QByteArray block = c.store().bytes(modeBlockId(entryBlock_));
    const ModeBlockView mode(block, c.profile());
    if (!mode.configured()) {
        c.display().showLive(QStringLiteral("E - 13"));
        c.startCycle();
        return;
    }
    // A sensor counts as present when its nominal capacity in the mode block is positive.
    for (int i = 0; i < 4; ++i)
        st.sensorPresent[std::size_t(i)] = i < sensorCount(c) && sensorPresent(mode.channelCapacity(i + 1));
    const std::optional<int> first = firstPresentSensor(st.sensorPresent, sensorCount(c));
    // With no present sensor the entry stops here: no timer starts and entryFailed stays false.
    if (!first)
        return;
    st.sensorIdx = *first;
    st.activeMode = record.Mode();
    if (rules_.statusBeforeControl) {
        c.serviceControl(0, st.enterRelays, false);
        c.wait(kServiceEntryWaitMs);
    }
    st.relays = record.OutputBits();
    c.display().tickRelays(st.relays);
    // Makes the first tick read the norm table.
    st.reloadTable = true;
    c.startCycle();
    st.entryFailed = false;
}

void CraneCycleSteps::showCodes(CalibrationCycle& c)
{
    const CalibrationState& st = c.state();
    QByteArray table = c.store().bytes(BlockId::NormTable);
    const NormTableView view(table, c.profile());
    ShownCodes shown;
    // Table addresses are 1-based, while the state's mode and sensor indexes are 0-based.
    shown.zero = view.zeroCode(st.activeMode + 1, st.sensorIdx + 1);
    shown.fullScale = view.fullScaleCode(st.activeMode + 1, st.sensorIdx + 1);
    QByteArray block = c.store().bytes(modeBlockId(entryBlock_));
    const ModeBlockView mode(block, c.profile());
    const double nominal = mode.channelCapacity(st.sensorIdx + 1);
    // Builds with wholeTonnes show the nominal load cut toward zero, so 12.7 shows as 12.
    shown.need = rules_.wholeTonnes ? std::trunc(nominal) : nominal;
    shown.mode = st.activeMode + 1;
    c.display().showCodes(shown);
}

// Each tick picks the sensor, refreshes the table when needed and shows its codes. It runs a
// requested recount, then either one capture or the plain control and status read. Failed reads
// restart the timer; a changed mode re-enters instead.
void CraneCycleSteps::tick(CalibrationCycle& c)
{
    CalibrationState& st = c.state();
    CalibrationRequests& rq = c.requests();
    st.sensorIdx = chooseSensor(st.sensorPresent, sensorCount(c), st.sensorIdx, rq.chooseSensor,
                                rules_.searchWraps);
    rq.chooseSensor = false;

    if (!c.reloadTable(rules_.tableEveryTick))
        return;
    showCodes(c);
    c.wait(rules_.showWaitMs);
    if (rq.recount) {
        rq.recount = false;
        recount(c);
        st.reloadTable = true;
    }
    c.wait(10);
    if (rq.zero || rq.fullScale) {
        // Zero wins when both are asked; the full-scale request stays set for a later tick.
        const std::uint8_t action = rq.zero ? 1 : 2;
        (rq.zero ? rq.zero : rq.fullScale) = false;
        c.serviceControl(action, st.relays, rules_.clearAfterControl);
        c.wait(kCaptureWaitMs);
        // A capture changes the table on the device, so the next tick reads it again.
        st.reloadTable = true;
        c.startCycle();
        return;
    }
    c.serviceControl(0, st.relays, rules_.clearAfterControl);
    c.wait(rules_.statusWaitMs);
    if (!c.readStatus()) {
        c.startCycle();
        return;
    }
    const QByteArray status = c.replyArea();
    const DeviceStatusRecord record(status);
    // The device is in another mode than the one entered, so entry runs again to choose its block
    // and sensors.
    if (record.Mode() != st.activeMode) {
        c.enter();
        return;
    }
    c.display().showLive(liveText(record.errorWord(), record.ErrorCode(), record.Mode(), st.sensorIdx,
                                  record.Adc(st.sensorIdx)));
    c.startCycle();
    c.cycleSucceeded();
}

void CraneCycleSteps::recount(CalibrationCycle& c)
{
    const CalibrationState& st = c.state();
    const int mode = st.activeMode + 1;
    const int sensor = st.sensorIdx + 1;
    QByteArray table = c.store().bytes(BlockId::NormTable);
    const NormTableView view(table, c.profile());
    const RecountResult r = recountFullScale(
        float(view.zeroCode(mode, sensor)), float(view.fullScaleCode(mode, sensor)),
        float(c.display().neededLoad().value_or(0.0)), float(c.display().actualLoad().value_or(0.0)),
        view.signedCodes());
    if (!r.code) {
        c.display().showMessage(r.message);
        return;
    }
    WriteOptions options;
    options.confirm = false;
    options.pausePoll = false;
    // Taken before the write, so afterExchange cancels the tick if the token moved during it.
    const int token = c.token();
    const NormWriteResult written = writeNormTable(
        c.store(),
        [&](NormTableView& t, BlockEdit& edit) { edit.check(t.setFullScaleCode(mode, sensor, *r.code)); },
        options);
    c.afterExchange(token);
    if (!written.ok && !written.message.isEmpty())
        c.display().showMessage(written.message);
}

void CraneCycleSteps::relaysChanged(CalibrationCycle& c)
{
    // Without the caption rule the base version runs, and its link error goes up to the caller.
    if (!rules_.relayErrorCaption) {
        CycleSteps::relaysChanged(c);
        return;
    }
    try {
        c.serviceControl(0, c.state().relays, true);
        c.display().setCaption(QString());
    } catch (const LinkError&) {
        c.display().setCaption(QStringLiteral("Нет ответа!"));
    }
}

// ---- the cycle --------------------------------------------------------------------------

QString CalibrationCycle::entryFailedText()
{
    return QStringLiteral("Ошибка при входе служебный режим! Вход не выполнен, перезапустите форму.");
}

QString CalibrationCycle::restartEntryFailedText()
{
    return QStringLiteral("Ошибка при входе служебный режим! Вход не выполнен.");
}

QString CalibrationCycle::exchangeFailedText()
{
    return QStringLiteral("Ошибка при обмене данными, перезапустите форму.");
}

CalibrationCycle::CalibrationCycle(const Profile& profile, DeviceLink& link, BlockStore& store,
                                   StatusPoller& poller, CalibrationDisplay& display, CycleSteps& steps)
    : profile_(profile), link_(link), store_(store), poller_(poller), display_(display), steps_(steps)
{
}

CalibrationCycle::~CalibrationCycle()
{
    ++token_; // a wait still under way ends its tick
}

void CalibrationCycle::moveToken()
{
    ++token_;
    display_.stopTimer();
}

// Waits of a second or more use longDelay. Either way, a token moved during the wait throws
// CycleCancelled.
void CalibrationCycle::wait(int ms)
{
    const int since = token_;
    if (ms >= 1000)
        longDelay(ms);
    else
        delay(ms);
    checkToken(since);
}

void CalibrationCycle::checkToken(int since) const
{
    if (token_ != since)
        throw CycleCancelled();
}

// Sends the leave that leaveOnClose deferred, once the link is free; its error is ignored and the
// poller pause ends.
void CalibrationCycle::sendPendingLeave()
{
    if (!leavePending_ || link_.busy())
        return;
    leavePending_ = false;
    try {
        leave();
    } catch (const std::exception&) {
        // closing swallows the leave's error
    }
    pollPause_.reset();
}

void CalibrationCycle::afterExchange(int since)
{
    // The deferred leave goes out first, so service mode is left even when checkToken then cancels
    // the tick.
    sendPendingLeave();
    checkToken(since);
    // A relay click made during the exchange goes out now, unless checkToken has already cancelled
    // the tick.
    if (relaysPending_) {
        relaysPending_ = false;
        steps_.relaysChanged(*this);
    }
}

void CalibrationCycle::serviceControl(std::uint8_t action, std::uint8_t relays, bool clearInput)
{
    const int since = token_;
    luva::serviceCommand(link_, 0, std::uint8_t(state_.sensorIdx), action, relays, clearInput);
    afterExchange(since);
}

bool CalibrationCycle::readStatus()
{
    const int since = token_;
    // Zeroed before the request and refilled after it, so the reply area stays zeroed when the
    // request or afterExchange throws.
    poller_.zeroReply();
    const QByteArray record = poller_.requestStatus(StatusPoller::kServiceStatusByte, profile_.statusSize);
    afterExchange(since);
    poller_.keepReply(record);
    const bool ok = recordCrcOk(record);
    display_.setCaption(ok ? QString() : kCrcCaption);
    return ok;
}

// A bad read shows the CRC caption, restarts the timer and leaves reloadTable set, so the next
// tick tries again.
bool CalibrationCycle::reloadTable(bool always)
{
    if (!state_.reloadTable && !always)
        return true;
    if (!readBlock(blockNumber(BlockId::NormTable))) {
        display_.setCaption(kCrcCaption);
        startCycle();
        return false;
    }
    display_.setCaption(QString());
    state_.reloadTable = false;
    return true;
}

bool CalibrationCycle::readBlock(int block)
{
    const int since = token_;
    ReadOptions options;
    options.pausePoll = false;
    const ReadOutcome outcome = store_.read(BlockId(block), options);
    afterExchange(since);
    // A read that failed outright becomes a LinkError, while a merely bad reply returns false.
    if (outcome.status == ReadStatus::Failed)
        throw LinkError(LinkError::Kind::Closed, outcome.error);
    return outcome.ok();
}

bool CalibrationCycle::capturesRefused() const
{
    return steps_.statusErrorWord(replyArea()) != 0;
}

void CalibrationCycle::leave()
{
    // Out of service mode the cycle has nothing to keep up (the restart's leave).
    stopCycle();
    luva::serviceLeave(link_);
    pollPause_.reset();
}

void CalibrationCycle::enterToRestart()
{
    // restarting_ holds only during this entry, so its failure shows restartEntryFailedText
    // instead of entryFailedText.
    const QScopedValueRollback restarting(restarting_, true);
    enter();
}

void CalibrationCycle::enter()
{
    // The first entry pauses the poller, and re-entries keep that pause until a leave or a failed
    // entry resets it.
    if (!pollPause_)
        pollPause_.emplace(poller_);
    // Only this entry's own failure counts: an entry that put the device into service
    // mode and ended on a CRC mismatch still lets the window open, so its close leaves.
    state_.entryFailed = false;
    // running_ tells linkLost an entry is inside its exchanges, and the rollback clears it however
    // the entry ends.
    QScopedValueRollback running(running_, true);
    try {
        steps_.enter(*this);
    } catch (const CycleCancelled&) {
        // closed or link lost during the entry's waits: nothing more goes out
        sendPendingLeave();
    } catch (const std::exception&) {
        sendPendingLeave();
        failEntry();
    }
}

void CalibrationCycle::failEntry()
{
    state_.entryFailed = true;
    moveToken();
    relaysPending_ = false;
    // The device must not stay in service mode with no way out but a restart.
    if (!link_.busy()) {
        try {
            leave();
        } catch (const std::exception&) {
        }
    }
    pollPause_.reset();
    display_.showMessage(restarting_ ? restartEntryFailedText() : entryFailedText());
    if (display_.showing())
        display_.closeWindow();
}

void CalibrationCycle::tick()
{
    if (!display_.showing()) {
        stopCycle();
        return;
    }
    if (!display_.timerActive())
        return;
    // The timer stays stopped during the tick, and each path that should continue calls startCycle
    // again.
    display_.stopTimer();
    const int since = token_;
    QScopedValueRollback running(running_, true);
    try {
        steps_.tick(*this);
    } catch (const CycleCancelled&) {
        sendPendingLeave();
    } catch (const std::exception&) {
        sendPendingLeave();
        // A moved token means the cycle was cancelled meanwhile, so the error is not counted.
        if (tokenMoved(since))
            return;
        // Once the count reaches kErrorLimit the timer is not restarted, so the cycle stops with
        // the message shown.
        state_.exchangeErrors = countFailedTick(state_.exchangeErrors, kErrorLimit);
        if (state_.exchangeErrors < kErrorLimit)
            startCycle();
        else
            display_.showMessage(exchangeFailedText());
    }
}

void CalibrationCycle::relaysClicked(std::uint8_t bits)
{
    state_.relays = bits;
    // Inside another exchange's waits (the table write) it goes out when that one ends.
    if (link_.busy()) {
        relaysPending_ = true;
        return;
    }
    steps_.relaysChanged(*this);
}

void CalibrationCycle::cancel()
{
    moveToken();
    relaysPending_ = false;
}

void CalibrationCycle::leaveOnClose()
{
    // A failed entry has already tried its own leave, so closing sends nothing more.
    if (state_.entryFailed)
        return;
    if (link_.busy()) {
        // Closed inside the table write's waits: the leave follows its end.
        leavePending_ = true;
        return;
    }
    try {
        leave();
    } catch (const std::exception&) {
        // swallowed
    }
    pollPause_.reset();
}

void CalibrationCycle::linkLost()
{
    // The cycle counts as running while the timer is armed or an entry or tick is inside its
    // exchanges; only then does a visible window get the message.
    const bool wasRunning = display_.timerActive() || running_;
    cancel();
    if (wasRunning && display_.showing())
        display_.showMessage(exchangeFailedText());
}

} // namespace luva
