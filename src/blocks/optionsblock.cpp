/*
 * Builds each build's field list for the options block, and from a profile the fields each sheet
 * fills and stores. Layouts are built once into a static table indexed by OptionsLayout. Bindings
 * are rebuilt on each call by looking up group field names in that layout, so a field the build's
 * layout lacks drops out of every group. decodeOptions reads the shown fields into a map keyed by
 * control name. packOptions writes the stored fields back through a BlockEdit, so one refused
 * value leaves the block as it was.
 */
#include "blocks/optionsblock.h"

#include <stdexcept>

#include "link/frame.h"

namespace luva {

namespace {

using namespace options;

// Appends every field of a fixed-size array, keeping the array's order.
template <std::size_t N> void add(std::vector<Field>& f, const std::array<Field, N>& fields)
{
    f.insert(f.end(), fields.begin(), fields.end());
}

// The input and output sheet: bytes 0..30 and bit 2 of byte 35.
void addInputsAndOutputs(std::vector<Field>& f)
{
    add(f, kInputs);
    add(f, kOutputs);
    f.push_back(kExternalInputBlock);
}

// The hidden mechanism and winch control group.
void addMechanisms(std::vector<Field>& f)
{
    f.push_back(kMechanismControl);
    add(f, kMechanismOn);
    add(f, kMechanismWeight);
    add(f, kMechanismCapacity);
    add(f, kMechanismName);
    add(f, kMechanismBinding);
    add(f, kMechanismBindingSpare);
    f.push_back(kWinchControlOn);
    add(f, kWinchControl);
}

// The RS-232 and ModBus RTU panels.
void addSerialOutputs(std::vector<Field>& f)
{
    f.insert(f.end(), {kRs232On, kRs232Speed, kRs232Spare, kModbusOnLin, kRs232Interval,
                       kRs232Protocol, kModbusRtuOn, kModbusRtuSpeed, kModbusRtuSpare,
                       kModbusRtuAddress});
}

// Only the Crane layout passes true, giving filter ranges 1..32 and 1..128. The others get the
// 1..255 variants.
void addDeviceSettings(std::vector<Field>& f, bool narrowFilters)
{
    f.insert(f.end(), {kPollInterval, kPreStopTime,
                       narrowFilters ? kPrimaryFilter : kPrimaryFilterWide,
                       narrowFilters ? kSecondaryFilter : kSecondaryFilterWide});
}

// The port groups of the sheet "Настройки".
void addPorts(std::vector<Field>& f)
{
    f.insert(f.end(), {kComOn, kComSpeed, kComSpare, kComInterval, kComAddress, kComProtocol,
                       kLinOn, kLinSpeed, kLinSpare, kLinInterval, kLinAddress, kLinProtocol});
}

// The cases differ only in which groups they append and in what order. A group left out here can
// never be found by name later, so its bytes are neither decoded nor written.
std::vector<Field> fieldsOf(OptionsLayout kind)
{
    std::vector<Field> f;
    switch (kind) {
    case OptionsLayout::Crane:
        addInputsAndOutputs(f);
        addMechanisms(f);
        addSerialOutputs(f);
        addDeviceSettings(f, true);
        addPorts(f);
        // Only the Crane layout holds the byte-order bit. The other layouts drop it from the port
        // group at lookup.
        f.push_back(kSwappedBytes);
        break;
    case OptionsLayout::TwoWinch: // no byte-order box
        addInputsAndOutputs(f);
        addMechanisms(f);
        addSerialOutputs(f);
        addDeviceSettings(f, false);
        addPorts(f);
        break;
    case OptionsLayout::Jib5: // no serial output panels, no input and output sheet
        addMechanisms(f);
        addDeviceSettings(f, false);
        addPorts(f);
        break;
    case OptionsLayout::Jib2018: // one sheet: no port groups, no input and output sheet
        addMechanisms(f);
        addSerialOutputs(f);
        addDeviceSettings(f, false);
        break;
    case OptionsLayout::Pipelayer: // only the sheet "Настройки" can be reached
        addDeviceSettings(f, false);
        addPorts(f);
        break;
    }
    return f;
}

} // namespace

const BlockLayout& optionsLayout(OptionsLayout kind)
{
    // The table is built on the first call only. Because it is indexed by int(kind), each entry's
    // position has to match its enumerator's value.
    static const BlockLayout layouts[] = {
        {BlockKind::Options, kBlockSize, fieldsOf(OptionsLayout::Crane)},
        {BlockKind::Options, kBlockSize, fieldsOf(OptionsLayout::TwoWinch)},
        {BlockKind::Options, kBlockSize, fieldsOf(OptionsLayout::Jib5)},
        {BlockKind::Options, kBlockSize, fieldsOf(OptionsLayout::Jib2018)},
        {BlockKind::Options, kBlockSize, fieldsOf(OptionsLayout::Pipelayer)},
    };
    return layouts[int(kind)];
}

namespace {

template <std::size_t N> void addNames(std::vector<const char*>& names, const std::array<Field, N>& fields)
{
    for (const Field& f : fields)
        names.push_back(f.name);
}

std::vector<const char*> serialNames()
{
    return {kRs232On.name,      kRs232Speed.name,     kRs232Spare.name,     kModbusOnLin.name,
            kRs232Interval.name, kRs232Protocol.name, kModbusRtuOn.name,    kModbusRtuSpeed.name,
            kModbusRtuSpare.name, kModbusRtuAddress.name};
}

std::vector<const char*> mechanismNames()
{
    std::vector<const char*> n{kMechanismControl.name};
    addNames(n, kMechanismOn);
    addNames(n, kMechanismWeight);
    addNames(n, kMechanismCapacity);
    addNames(n, kMechanismName);
    addNames(n, kMechanismBinding);
    addNames(n, kMechanismBindingSpare);
    return n;
}

std::vector<const char*> winchNames()
{
    std::vector<const char*> n{kWinchControlOn.name};
    addNames(n, kWinchControl);
    return n;
}

std::vector<const char*> portNames()
{
    return {kSwappedBytes.name, kComOn.name,     kComSpeed.name,   kComSpare.name,
            kComInterval.name,  kComAddress.name, kComProtocol.name, kLinOn.name,
            kLinSpeed.name,     kLinSpare.name,   kLinInterval.name, kLinAddress.name,
            kLinProtocol.name};
}

// The groups' fields in the layout, in the order of the sheets' fill and apply.
std::vector<const Field*> fieldsOfGroups(const BlockLayout& layout, const OptionsGroups& groups)
{
    // Names are collected group by group in a fixed order, which is the order the sheets fill and
    // apply. A name the layout does not hold is skipped rather than reported.
    std::vector<const char*> names;
    auto take = [&](bool group, const std::vector<const char*>& list) {
        if (group)
            names.insert(names.end(), list.begin(), list.end());
    };
    take(groups.poll, {kPollInterval.name});
    take(groups.serial, serialNames());
    take(groups.mechanisms, mechanismNames());
    // Only the narrow filter constants are named here. Fields are matched by name, so this finds
    // whichever filter field the layout holds.
    take(groups.preStopAndFilters, {kPreStopTime.name, kPrimaryFilter.name, kSecondaryFilter.name});
    take(groups.winches, winchNames());
    take(groups.ports, portNames());
    std::vector<const Field*> fields;
    for (const char* name : names)
        if (const Field* f = layout.find(name))
            fields.push_back(f);
    return fields;
}

} // namespace

OptionsSheetBinding optionsSheetBinding(const Profile& profile, OptionsSheet sheet)
{
    const BlockLayout& layout = optionsLayout(profile.layouts.options);
    const OptionsSheetFeatures& rule = profile.options;
    const bool global = sheet == OptionsSheet::Global;
    OptionsSheetBinding b;
    b.shown = fieldsOfGroups(layout, global ? rule.globalShown : rule.settingsShown);
    b.stored = fieldsOfGroups(layout, global ? rule.globalStored : rule.settingsStored);
    // Only the Global sheet can carry this. When the layout has no mechanism-4 bit, find yields
    // null and nothing is cleared.
    if (global && rule.clearsFourthMechanism)
        b.alwaysCleared = layout.find(kMechanismOn[3].name);
    b.trimsNames = rule.trimsNames;
    return b;
}

OptionsValues decodeOptions(const QByteArray& block, const Profile& profile, OptionsSheet sheet)
{
    const BlockReader reader(block);
    const OptionsSheetBinding binding = optionsSheetBinding(profile, sheet);
    OptionsValues values;
    // Spare-bit fields have no control and are skipped. Every other shown field yields one map
    // entry under its control name.
    for (const Field* f : binding.shown)
        if (f->control)
            values.insert(QString::fromLatin1(f->control), reader.value(*f));
    return values;
}

void packOptions(BlockView& view, BlockEdit& edit, const Profile& profile, OptionsSheet sheet,
                 const OptionsValues& values)
{
    const OptionsSheetBinding binding = optionsSheetBinding(profile, sheet);
    for (const Field* f : binding.stored) {
        // A stored field with no control is a group of spare bits, written as 0 on every apply.
        if (!f->control) {
            edit.check(view.setInteger(*f, 0));
            continue;
        }
        const auto it = values.constFind(QString::fromLatin1(f->control));
        // A control absent from the map leaves its bytes untouched, which is not the same as
        // writing 0.
        if (it == values.cend())
            continue;
        const QString* text = std::get_if<QString>(&*it);
        // Only text values are trimmed. For example, " Hook " is stored as "Hook" when the profile
        // trims names.
        if (text && binding.trimsNames)
            edit.check(view.setText(*f, text->trimmed()));
        else
            edit.check(view.setValue(*f, *it));
    }
    // This comes after the loop, so the bit ends up 0 even if the map carried a value for it.
    if (binding.alwaysCleared)
        edit.check(view.setFlag(*binding.alwaysCleared, false));
}

SetResult packOptions(QByteArray& block, const Profile& profile, OptionsSheet sheet,
                      const OptionsValues& values)
{
    // Every set goes into the edit's own copy. applyTo then decides whether the caller's block
    // receives it, per the all-or-nothing rule.
    BlockEdit edit(block);
    packOptions(edit.view(), edit, profile, sheet, values);
    return edit.applyTo(block);
}

int OptionsBlockView::inputFunction(int input) const
{
    // Inputs count from 1, so input 1 maps to kInputs[0] at byte 0, and input 16 to byte 15.
    if (input < 1 || input > int(kInputs.size()))
        throw std::out_of_range("no such input");
    // The field is looked up by name in this view's layout rather than taken from kInputs, so the
    // layout's definition is the one used.
    return int(integer(field(kInputs[std::size_t(input - 1)].name)));
}

QString OptionsBlockView::mechanismName(int mechanism) const
{
    // Mechanism m's name starts at byte 73 + 8(m-1). For example, mechanism 3 starts at byte 89
    // and runs 8 bytes.
    if (mechanism < 1 || mechanism > int(kMechanismName.size()))
        throw std::out_of_range("no such mechanism");
    return text(field(kMechanismName[std::size_t(mechanism - 1)].name));
}

} // namespace luva
