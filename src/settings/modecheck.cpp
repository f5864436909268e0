/*
 * Moves the mode block to and from the page's state, a set of maps from control name to text,
 * number or tick plus the set of controls touched since the fill. showModeBlock fills that state
 * from the bytes. applyModePage converts every capacity, checks them against each other and the
 * boxes, applies the weight rule of the chosen equipment, then writes only the controls changed
 * since the fill and the derived bytes. Any refusal returns the input block and page unchanged.
 * checkModeBlock runs the same checks on bytes already packed, and completeModeBlock derives the
 * dependent bytes of a block being edited.
 */
#include "settings/modecheck.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/numbers.h"

namespace luva {

// Crane and Pipelayer keep the member defaults of ModePageKind.
ModePageKind ModePageKind::of(ModeLayout layout)
{
    ModePageKind k;
    k.layout = layout;
    switch (layout) {
    case ModeLayout::Crane:
    case ModeLayout::Pipelayer:
        break;
    case ModeLayout::TwoWinch:
        k.equipmentItems = 4;
        k.winchForcesChannels = false;
        k.equipmentChangeClears = true;
        break;
    case ModeLayout::Jib:
        k.winchForcesChannels = false;
        k.jibTraverseRule = true;
        break;
    }
    return k;
}

// Each setter records the control in touched, which changed() treats as changed even when the
// value equals the one shown.
void ModePageState::setText(const QString& control, const QString& text)
{
    texts[control] = text;
    touched.insert(control);
}

void ModePageState::setNumber(const QString& control, int value)
{
    numbers[control] = value;
    touched.insert(control);
}

void ModePageState::setBox(const QString& control, bool ticked)
{
    boxes[control] = ticked;
    touched.insert(control);
}

namespace {

QString controlOf(const Field& f) { return QString::fromLatin1(f.control); }

// Each of these kinds needs a control; F32 fields are texts whatever their Shown value.
bool isText(const Field& f) { return f.control && f.type == FieldType::F32; }
bool isBox(const Field& f) { return f.control && f.shown == Shown::Check; }
bool isNumber(const Field& f)
{
    return f.control && (f.shown == Shown::Percent || f.shown == Shown::Index);
}

// A list of the S8 kind: its item count is the top of its range plus one.
bool isList(const Field& f) { return f.shown == Shown::Index && f.type == FieldType::S8; }

} // namespace

std::optional<double> readNumber(const QString& text)
{
    return readDecimal(text, GroupsTyped::Accepted);
}

QString showTonnes(double value, int decimals)
{
    return showFixed(value, decimals, Grouping::Shown);
}

// Each field is shown according to its kind; fields with no control match none of the kinds and
// are skipped.
ModePageState showModeBlock(const QByteArray& block, const ModePageKind& kind)
{
    const BlockLayout& layout = kind.blockLayout();
    ModePageState s;
    const BlockReader r(block);
    for (const Field& f : layout.fields()) {
        if (isText(f)) {
            s.texts[controlOf(f)] = showTonnes(r.real(f), f.shown == Shown::Tonnes2 ? 2 : 1);
        } else if (isBox(f)) {
            s.boxes[controlOf(f)] = r.isSet(f);
        } else if (isNumber(f)) {
            const qint64 v = r.integer(f);
            const Range l = limits(f);
            // A list value outside 0..max shows as -1, so no item is selected; other numbers are
            // clamped, so a stored 150 with a range of 0..120 shows as 120.
            if (isList(f))
                s.numbers[controlOf(f)] = (v >= 0 && v <= qint64(l.max)) ? int(v) : -1;
            else
                s.numbers[controlOf(f)] = int(std::clamp<qint64>(v, qint64(l.min), qint64(l.max)));
        }
    }
    if (layout.has("currentByChannels")) {
        QByteArray copy = block;
        // The view is built on a copy, which leaves the caller's block unchanged.
        s.numbers[kCurrentInfoGroup] = ModeBlockView(copy, layout).currentInfoItem();
    }
    return s;
}

namespace {

// The numbers the apply works with, single precision as stored.
struct Capacities {
    float crane = 0;
    std::array<float, 4> channel{};
    std::array<float, 2> winch{};
    std::array<float, 4> weight{};
};

// A touched control counts as changed. Otherwise a value that differs from the fill, or that the
// fill never showed, counts; a control that is in none of the page's maps is unchanged.
bool changed(const ModePageState& shown, const ModePageState& page, const QString& c)
{
    if (page.touched.contains(c))
        return true;
    if (page.texts.contains(c))
        return page.texts.value(c) != shown.texts.value(c) || !shown.texts.contains(c);
    if (page.boxes.contains(c))
        return page.boxes.value(c) != shown.boxes.value(c) || !shown.boxes.contains(c);
    if (page.numbers.contains(c))
        return page.numbers.value(c) != shown.numbers.value(c) || !shown.numbers.contains(c);
    return false;
}

// The value of one capacity or weight edit: what the block holds while its text is the
// one the fill showed, else the text converted. Refusals name the field.
std::optional<float> capacityValue(const Field& f, const ModeApplyInput& in, QStringList& errors)
{
    const QString c = controlOf(f);
    double v;
    // An unchanged edit takes the stored value rather than its shown text, so a stored 12.34 shown
    // as "12,3" keeps 12.34.
    if (!changed(in.shown, in.page, c)) {
        v = BlockReader(in.block).real(f);
        // An erased float (shown blank) keeps its bytes; it takes part in no rule.
        if (!std::isfinite(v))
            return float(v);
    } else {
        const std::optional<double> read = readNumber(in.page.text(c));
        if (!read) {
            errors << QStringLiteral("Поле «%1»: «%2» не число.").arg(c, in.page.text(c));
            return std::nullopt;
        }
        v = *read;
    }
    // The field's own check: finite, within its range as a single.
    QByteArray scratch = in.block;
    if (SetResult r = BlockView(scratch).setReal(f, v); !r) {
        errors << r.message();
        return std::nullopt;
    }
    return float(v);
}

QString channelsText(int first) // "№1, №2"
{
    return QStringLiteral("Неправильно задан режим! Каналы №%1, №%2").arg(first).arg(first + 1);
}
QString channelText(int n) { return QStringLiteral("Неправильно задан режим! Канал №%1").arg(n); }
QString eitherChannelText(int first)
{
    return QStringLiteral("Неправильно задан режим! Канал №%1 или №%2").arg(first).arg(first + 1);
}

QString channelBox(int n) { return QStringLiteral("chbChannel%1").arg(n); }
QString winchBox(int n) { return QStringLiteral("cnbLeb%1").arg(n); }

// The channels' and winches' boxes.
struct Ticks {
    std::array<bool, 4> channel{};
    std::array<bool, 2> winch{};
};

Ticks ticksOf(const ModePageState& page)
{
    Ticks t;
    for (int k = 0; k < 4; ++k)
        t.channel[std::size_t(k)] = page.box(channelBox(k + 1));
    for (int k = 0; k < 2; ++k)
        t.winch[std::size_t(k)] = page.box(winchBox(k + 1));
    return t;
}

// The ticks as the block stores them, used when checking bytes already packed.
Ticks ticksOf(const ModeBlockView& view)
{
    Ticks t;
    for (int k = 0; k < 4; ++k)
        t.channel[std::size_t(k)] = view.channelInUse(k + 1);
    for (int k = 0; k < 2; ++k)
        t.winch[std::size_t(k)] = view.winchPaired(k + 1);
    return t;
}

// The capacities and weights as stored, single precision.
Capacities capacitiesOf(const ModeBlockView& view)
{
    Capacities v;
    v.crane = view.craneCapacity();
    for (int k = 0; k < 4; ++k) {
        v.channel[std::size_t(k)] = view.channelCapacity(k + 1);
        v.weight[std::size_t(k)] = view.deviceWeight(k + 1);
    }
    for (int k = 0; k < 2; ++k)
        v.winch[std::size_t(k)] = view.winchCapacity(k + 1);
    return v;
}

// Steps 4 to 12: the capacities against each other and the boxes.
std::optional<QString> capacityRefusal(const Capacities& v, const Ticks& ticks)
{
    const auto& ch = v.channel;
    const auto& w = v.winch;
    // Any channel or winch capacity above the crane's is refused; a NaN compares false and is
    // never refused here.
    for (float c : {ch[0], ch[1], ch[2], ch[3], w[0], w[1]})
        if (c > v.crane)
            return modetext::kWinchAboveCrane;
    // Checked only for winches with a nonzero capacity.
    if ((w[0] > 0 && (ch[0] > w[0] || ch[1] > w[0])) || (w[1] > 0 && (ch[2] > w[1] || ch[3] > w[1])))
        return modetext::kChannelAboveWinch;
    for (int k = 0; k < 4; ++k)
        if (ticks.channel[std::size_t(k)] && ch[std::size_t(k)] == 0)
            return modetext::kZeroInUse;
    for (int k = 0; k < 2; ++k)
        if (ticks.winch[std::size_t(k)] && w[std::size_t(k)] == 0)
            return modetext::kZeroInUse;
    // A winch with capacity needs both of its channels nonzero. Example: winch 1 = 10, channel 1 =
    // 5, channel 2 = 0 gives "Канал №2".
    for (int p = 0; p < 2; ++p) {
        const float a = ch[std::size_t(2 * p)], b = ch[std::size_t(2 * p + 1)];
        const int first = 2 * p + 1;
        if (w[std::size_t(p)] != 0) {
            if (a == 0 && b == 0)
                return channelsText(first);
            if (a == 0)
                return channelText(first);
            if (b == 0)
                return channelText(first + 1);
        }
    }
    // True when pair p has a channel with capacity whose box is unticked.
    auto unticked = [&](int p) {
        const int first = 2 * p + 1;
        return (ch[std::size_t(2 * p)] != 0 && !ticks.channel[std::size_t(first - 1)])
               || (ch[std::size_t(2 * p + 1)] != 0 && !ticks.channel[std::size_t(first)]);
    };
    // A winch with capacity but an unticked box is refused when one of its channels with capacity
    // is also unticked.
    for (int p = 0; p < 2; ++p)
        if (w[std::size_t(p)] != 0 && !ticks.winch[std::size_t(p)] && unticked(p))
            return eitherChannelText(2 * p + 1);
    // Without a winch capacity, any channel of the pair that has capacity must be ticked.
    for (int p = 0; p < 2; ++p)
        if (w[std::size_t(p)] == 0 && unticked(p))
            return eitherChannelText(2 * p + 1);
    return std::nullopt;
}

// Item indices in the equipment list: 4 is "4 - Траверса" and 6 is "6 - Спредер".
constexpr int kTraverse = 4;
constexpr int kSpreader = 6;
constexpr int kGross = 0; // cbBrutto "Миди"

// The recording-cycle and zero thresholds from the device's weight percent, each
// within its spin edit's range.
void setCycleThresholds(ModePageState& page, const BlockLayout& layout, float weightPercent)
{
    // The percent is truncated: 12.7 gives 12, so the cycle start is 18, the cycle end 17 and the
    // upward zero drift 17, each clamped to its field's range.
    const int p = int(std::trunc(weightPercent));
    auto put = [&](const Field& f, int v) {
        // The field is looked up by name in this build's layout, so the control and range are
        // those of the build.
        const Field& own = layout.field(f.name);
        const Range l = limits(own);
        page.setNumber(controlOf(own), std::clamp(v, int(l.min), int(l.max)));
    };
    put(mode::kCycleStart, p + 6);
    put(mode::kCycleEnd, p + 5);
    put(mode::kZeroDriftUp, p + 5);
}


// The weight rule's outcome: refusals, else the weight percent and whether the
// recording-cycle thresholds follow it.
struct WeightRule {
    QStringList errors;
    float weightPercent = 0;
    bool setsThresholds = false;
};

WeightRule weightRule(const Capacities& v, int equipment, int netOrGross, float weightPercent, bool shiftHeld,
                      const ModePageKind& kind)
{
    WeightRule rule;
    rule.weightPercent = weightPercent;
    const float w = v.weight[0];
    const auto& ch = v.channel;
    // With no winch capacity, channel 1 at zero and channel 2 nonzero, channel 2 is the traverse's
    // reference.
    const bool onlySecondChannel =
        v.winch[0] == 0 && v.winch[1] == 0 && ch[0] == 0 && ch[1] != 0;
    // An erased weight, kept as read, takes part in no weight rule.
    if (!std::isfinite(w)) {
    } else if (equipment == kTraverse && (kind.jibTraverseRule || netOrGross == kGross)) {
        const float reference = onlySecondChannel ? ch[1] : ch[0];
        if (w > reference) {
            rule.errors << modetext::kTraverseTooHeavy << modetext::kNotSaved;
            return rule;
        }
        // No capacity to refer to: the percent of an earlier apply is not carried on.
        if (kind.jibTraverseRule)
            rule.weightPercent = reference != 0 ? w * 100.0f / reference : 0.0f;
        else if (ch[0] != 0 && ch[1] != 0)
            rule.weightPercent = w * 100.0f / (ch[0] + ch[1]);
        else if (ch[0] != 0)
            rule.weightPercent = w * 100.0f / ch[0];
        else if (ch[1] != 0)
            rule.weightPercent = w * 100.0f / ch[1];
        else
            rule.weightPercent = 0.0f;
        // The thresholds follow the percent only in gross mode and only when Shift is not held.
        rule.setsThresholds = netOrGross == kGross && !shiftHeld;
    } else if (equipment == kSpreader) {
        // The spreader refers to winch 1's capacity: weight 3 on 30 gives 10 %, and any positive
        // weight with a winch capacity of 0 is refused.
        const float reference = v.winch[0];
        if (w > reference) {
            rule.errors << modetext::kSpreaderTooHeavy << modetext::kNotSaved;
            return rule;
        }
        rule.weightPercent = reference == 0 ? 0.0f : w * 100.0f / reference;
        rule.setsThresholds = netOrGross == kGross && !shiftHeld;
    }
    return rule;
}

// After the packing: both channels of a paired winch in use (where the build has it),
// the weights in percent of the crane's capacity, the configured bit.
void deriveBytes(ModeBlockView& view, BlockEdit& edit, const Capacities& v, const ModePageKind& kind)
{
    const BlockLayout& layout = kind.blockLayout();
    const auto& ch = v.channel;
    // Done after the packing, so a paired winch forces both its channels in use whatever the
    // page's boxes say.
    if (kind.winchForcesChannels) {
        for (int winch = 1; winch <= 2; ++winch)
            if (view.winchPaired(winch)) {
                edit.check(view.setChannelInUse(2 * winch - 1, true));
                edit.check(view.setChannelInUse(2 * winch, true));
            }
    }
    // Example: a device weight of 2 on a crane capacity of 50 stores 4 %; nothing is written when
    // the crane capacity is zero or not finite.
    if (v.crane != 0 && std::isfinite(v.crane)) {
        for (int k = 0; k < 4; ++k) {
            if (!std::isfinite(v.weight[std::size_t(k)]))
                continue;
            const Field& f = layout.field(mode::kDeviceWeightPercent[std::size_t(k)].name);
            edit.check(view.setReal(f, double(v.weight[std::size_t(k)] / v.crane * 100.0f)));
        }
    }
    // The configured bit is set when any channel capacity is positive.
    edit.check(view.setConfigured(std::any_of(ch.begin(), ch.end(), [](float c) { return c > 0; })));
}

} // namespace

ModeCheckResult checkModeBlock(const QByteArray& packed, const ModePageKind& kind, float weightPercent,
                               bool shiftHeld)
{
    // The weight percent passed in is returned unchanged when a check refuses.
    ModeCheckResult result;
    result.weightPercent = weightPercent;
    QByteArray copy = packed;
    // The capacities, ticks and equipment come from the packed bytes, read through a local copy;
    // packed itself is never written.
    const ModeBlockView view(copy, kind.blockLayout());
    const Capacities v = capacitiesOf(view);
    if (const std::optional<QString> refusal = capacityRefusal(v, ticksOf(view))) {
        result.errors << *refusal;
        return result;
    }
    const WeightRule rule = weightRule(v, view.equipment(), int(view.integer(view.field("netOrGross"))),
                                       weightPercent, shiftHeld, kind);
    if (!rule.errors.isEmpty()) {
        result.errors = rule.errors;
        return result;
    }
    result.weightPercent = rule.weightPercent;
    // Thresholds go into result.ruled, for the caller to use; the block is not changed.
    if (rule.setsThresholds)
        setCycleThresholds(result.ruled, kind.blockLayout(), rule.weightPercent);
    return result;
}

// Capacities are read from the edit's own bytes, as they now stand.
void completeModeBlock(BlockEdit& edit, const ModePageKind& kind)
{
    ModeBlockView view(edit.view().bytes(), kind.blockLayout());
    deriveBytes(view, edit, capacitiesOf(view), kind);
}

ModeApplyResult applyModePage(const ModeApplyInput& in, const ModePageKind& kind)
{
    const BlockLayout& layout = kind.blockLayout();
    ModeApplyResult result;
    result.block = in.block;
    result.page = in.page;
    result.weightPercent = in.weightPercent;

    // Every number first, so that one bad field changes nothing.
    Capacities v;
    QStringList errors;
    // A refused field leaves its value at zero and adds its message to errors.
    auto take = [&](const Field& f, float& into) {
        if (const std::optional<float> x = capacityValue(layout.field(f.name), in, errors))
            into = *x;
    };
    for (int k = 0; k < 4; ++k)
        take(mode::kChannelCapacity[std::size_t(k)], v.channel[std::size_t(k)]);
    take(mode::kCraneCapacity, v.crane);
    for (int k = 0; k < 2; ++k)
        take(mode::kWinchCapacity[std::size_t(k)], v.winch[std::size_t(k)]);
    for (int k = 0; k < 4; ++k)
        take(mode::kDeviceWeight[std::size_t(k)], v.weight[std::size_t(k)]);
    if (!errors.isEmpty()) {
        // Only the first conversion refusal is reported, in the order channels, crane, winches,
        // weights.
        result.errors = errors.mid(0, 1);
        return result;
    }
    if (const std::optional<QString> refusal = capacityRefusal(v, ticksOf(in.page))) {
        result.errors << *refusal;
        return result;
    }

    // The weight of the load-handling device against the capacity that carries it.
    ModePageState page = in.page;
    const WeightRule rule = weightRule(v, page.number(QStringLiteral("chbEquipment")),
                                       page.number(QStringLiteral("cbBrutto")), in.weightPercent, in.shiftHeld, kind);
    if (!rule.errors.isEmpty()) {
        result.errors = rule.errors;
        return result;
    }
    const float weightPercent = rule.weightPercent;
    if (rule.setsThresholds)
        setCycleThresholds(page, layout, weightPercent);

    // Packing: every control that changed since the fill, then the derived bytes.
    BlockEdit edit(in.block);
    ModeBlockView view(edit.view().bytes(), layout);
    // Only controls changed since the fill are written, so untouched fields keep their stored
    // bytes exactly.
    for (const Field& f : layout.fields()) {
        if (!f.control)
            continue;
        const QString c = controlOf(f);
        if (!changed(in.shown, page, c))
            continue;
        if (isText(f)) {
            // Converted above; an untouched text is skipped before this.
            edit.check(view.setReal(f, *readNumber(page.text(c))));
        } else if (isBox(f)) {
            edit.check(view.setFlag(f, page.box(c)));
        } else if (isNumber(f)) {
            edit.check(view.setInteger(f, page.number(c)));
        }
    }
    // The current info group is written only when it changed.
    if (layout.has("currentByChannels") && changed(in.shown, page, kCurrentInfoGroup))
        edit.check(view.setCurrentInfoItem(page.number(kCurrentInfoGroup)));
    deriveBytes(view, edit, v, kind);
    // BlockEdit gathers every refusal passed to check; the first is reported and the result keeps
    // the input block.
    if (!edit.ok()) {
        result.errors << edit.firstRefusal().message();
        return result;
    }
    result.block = edit.result();
    result.page = page;
    result.weightPercent = weightPercent;
    return result;
}

// The threshold defaults are set through setNumber, so each is marked touched and written by the
// next apply even if it equals the value shown.
ModePageState chooseEquipment(ModePageState page, int item, const ModePageKind& kind)
{
    page.setNumber(QStringLiteral("chbEquipment"), item);
    struct Default {
        const Field& field;
        int value;
    };
    using namespace mode;
    const Default defaults[] = {
        {kPreStop, 90},       {kStopByMean, 110},    {kStopByMax, 120},    {kLiftEnable, 90},
        {kLowSpeed[0], 90},   {kLowSpeed[1], 90},    {kLowSpeed[2], 90},   {kLowSpeed[3], 90},
        {kSlackStop[0], -4},  {kSlackStop[1], -4},   {kSlackStop[2], -4},  {kSlackStop[3], -4},
        {kTiltOffset, 30},    {kTiltStop, 30},       {kCycleStart, 6},     {kCycleEnd, 5},
        {kZeroDriftDown, -4}, {kZeroDriftUp, 5},     {kLoadShownWhileLowering, 80},
        {kExtraThreshold, 50}, {kSoundThreshold, 95},
    };
    for (const Default& d : defaults)
        page.setNumber(controlOf(d.field), d.value);
    // Builds that clear on an equipment change also zero the capacity and weight texts and untick
    // the winch, channel and option boxes.
    if (kind.equipmentChangeClears) {
        for (const char* c : {"eSumGruz", "eGruz1", "eGruz2", "eGruz3", "eGruz4", "eGruzL1",
                              "eGruzL2", "Edit1", "Edit2", "Edit3", "Edit4"})
            page.setText(QString::fromLatin1(c), QStringLiteral("0"));
        for (const char* c : {"cnbLeb1", "cnbLeb2", "chbChannel1", "chbChannel2", "chbChannel3",
                              "chbChannel4", "chbFunSwitch", "chbSpreder", "DopIndic", "TokModul"})
            page.setBox(QString::fromLatin1(c), false);
    }
    return page;
}

} // namespace luva
