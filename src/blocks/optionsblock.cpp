#include "optionsblock.h"

#include <stdexcept>

#include "frame.h"

namespace luva {

namespace {

using namespace options;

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
    static const BlockLayout layouts[] = {
        {BlockKind::Options, kBlockSize, fieldsOf(OptionsLayout::Crane)},
        {BlockKind::Options, kBlockSize, fieldsOf(OptionsLayout::TwoWinch)},
        {BlockKind::Options, kBlockSize, fieldsOf(OptionsLayout::Jib5)},
        {BlockKind::Options, kBlockSize, fieldsOf(OptionsLayout::Jib2018)},
        {BlockKind::Options, kBlockSize, fieldsOf(OptionsLayout::Pipelayer)},
    };
    return layouts[int(kind)];
}

int OptionsBlockView::inputFunction(int input) const
{
    if (input < 1 || input > int(kInputs.size()))
        throw std::out_of_range("no such input");
    return int(integer(field(kInputs[std::size_t(input - 1)].name)));
}

QString OptionsBlockView::mechanismName(int mechanism) const
{
    if (mechanism < 1 || mechanism > int(kMechanismName.size()))
        throw std::out_of_range("no such mechanism");
    return text(field(kMechanismName[std::size_t(mechanism - 1)].name));
}

} // namespace luva
