// Every build's field tables held against the fields of the device's block descriptions,
// written out in described_blocks.h: every described field is in the build's layout at
// its byte and bit with its type, width and control, and every field of the layout is
// described. A wrong offset, a field too many or one missing fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "described_blocks.h"
#include "poll/devicestatus.h"
#include "blocks/jibzones.h"
#include "blocks/lastops.h"
#include "blocks/layouts.h"

namespace luva::test {
namespace {

using described::BuildDescription;
using described::Pin;

// Runs a test suite with one case per described build and block kind, and checks each build's
// field tables against the fields described in described_blocks.h. The on/off record is left out
// for builds without an on/off log. For each case, describedFields builds the expected pins, while
// layoutsOf and fieldsOf gather the build's actual field tables; a jib crane's mode block brings
// two tables. Pins and fields are matched by byte offset and bit in both directions, then type,
// width, control name and written flag are compared. A separate test checks each profile's flags
// against its description and that the number of descriptions equals the number of builds.
enum class Kind { NormTable, Mode, Options, Ident, LastOps, OnOffRecord, Status };

// Gives each kind the name that caseName adds to the test name; the empty string after the switch
// is returned only for a value outside the enum.
const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::NormTable:
        return "NormTable";
    case Kind::Mode:
        return "ModeBlock";
    case Kind::Options:
        return "OptionsBlock";
    case Kind::Ident:
        return "IdentBlock";
    case Kind::LastOps:
        return "LastOpsBlock";
    case Kind::OnOffRecord:
        return "OnOffRecord";
    case Kind::Status:
        return "StatusRecord";
    }
    return "";
}

struct Case {
    const BuildDescription* build;
    Kind kind;
};

// Test names may hold only letters, digits and underscores, so every '-' in the profile id becomes
// '_'; an id "x-1" with Kind::Mode gives "x_1_ModeBlock".
std::string caseName(const Case& c)
{
    std::string id = profileFor(c.build->build).id.toStdString();
    std::replace(id.begin(), id.end(), '-', '_');
    return id + "_" + kindName(c.kind);
}

// Lets gtest print a failing case by its name instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << caseName(c); }

// Each build gets six cases, or seven when its description has an on/off log; the cases point into
// described::kBuilds, so they stay valid for the whole test run.
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const BuildDescription& b : described::kBuilds)
        for (Kind k : {Kind::NormTable, Kind::Mode, Kind::Options, Kind::Ident, Kind::LastOps,
                       Kind::OnOffRecord, Kind::Status})
            if (k != Kind::OnOffRecord || b.onOffLog)
                cases.push_back({&b, k});
    return cases;
}

// For Status, pipelayer builds get their own record; every other build gets statusRecord, with the
// crane-load fields chosen by the flag.
std::vector<Pin> describedFields(const Case& c)
{
    const BuildDescription& b = *c.build;
    switch (c.kind) {
    case Kind::NormTable:
        return described::normTable(b.normModes, b.normSensors, b.normCode);
    case Kind::Mode:
        return described::modeBlock(b.mode);
    case Kind::Options:
        return described::options(b.options);
    case Kind::Ident:
        return described::identBlock(b.installerStored);
    case Kind::LastOps:
        return described::lastOps();
    case Kind::OnOffRecord:
        return described::onOffRecord();
    case Kind::Status:
        return b.status == described::StatusKind::Pipelayer
                   ? described::pipelayerStatusRecord()
                   : described::statusRecord(b.status == described::StatusKind::CraneLoads);
    }
    return {};
}

// On/off records are 8 bytes, status records 32 bytes for pipelayers and 64 otherwise, and every
// other block is 528 bytes; ProfilesAgreeWithTheDescriptions checks the same 32/64 rule against
// the profile.
int describedSize(const Case& c)
{
    if (c.kind == Kind::OnOffRecord)
        return 8;
    if (c.kind == Kind::Status)
        return c.build->status == described::StatusKind::Pipelayer ? 32 : 64;
    return 528;
}

// The build's field tables for the block: for a jib crane's mode block its bytes 0 to 90
// and its reach-zone tail.
std::vector<const BlockLayout*> layoutsOf(const Case& c)
{
    const Build build = c.build->build;
    const Profile& profile = profileFor(build);
    switch (c.kind) {
    case Kind::NormTable:
        return {&layoutFor(BlockKind::NormTable, profile)};
    case Kind::Mode:
        if (jibTailOf(profile))
            return {&layoutFor(BlockKind::Mode, profile), &jibZonesLayout(profile)};
        return {&layoutFor(BlockKind::Mode, profile)};
    case Kind::Options:
        return {&layoutFor(BlockKind::Options, profile)};
    case Kind::Ident:
        return {&layoutFor(BlockKind::Ident, profile)};
    case Kind::LastOps:
        return {&layoutFor(BlockKind::LastOps, profile)};
    case Kind::OnOffRecord:
        return {&onOffRecordLayout()};
    case Kind::Status:
        return {&statusLayout(profile.layouts.status)};
    }
    return {};
}

// The fields of all the case's tables are put into one list, in table order, so a jib tail's
// fields are matched like the mode block's own.
std::vector<const Field*> fieldsOf(const Case& c)
{
    std::vector<const Field*> fields;
    for (const BlockLayout* layout : layoutsOf(c))
        for (const Field& f : layout->fields())
            fields.push_back(&f);
    return fields;
}

// A negative bit marks a field that is not a single bit, so only the byte is printed: (12, -1)
// gives "byte 12" and (12, 3) gives "byte 12 bit 3".
std::string where(int offset, int bit)
{
    std::ostringstream s;
    s << "byte " << offset;
    if (bit >= 0)
        s << " bit " << bit;
    return s.str();
}

// The array is indexed by the enumerator's integer value, so its order has to follow FieldType's
// declaration order; comparing names rather than enum values makes a failure readable.
const char* typeName(FieldType type)
{
    static const char* const names[] = {"S8",       "U8",       "S16",  "U16",      "S32",
                                        "U32",      "F32",      "Bit",  "Bits",     "OneBitOf",
                                        "Flag",     "Text",     "DayCount", "Stamp5", "ClockRecord",
                                        "Bytes"};
    return names[int(type)];
}

// The width is compared only for these four types; for every other type the test checks the type
// alone.
bool widthMatters(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Bytes || type == FieldType::Bits
           || type == FieldType::OneBitOf;
}

class PinnedLayouts : public ::testing::TestWithParam<Case> {};

// When a jib tail is present, both the mode table and the tail table must each have the described
// size.
TEST_P(PinnedLayouts, LayoutsHaveTheDescribedSize)
{
    for (const BlockLayout* layout : layoutsOf(GetParam()))
        EXPECT_EQ(layout->size(), describedSize(GetParam()));
}

TEST_P(PinnedLayouts, EveryDescribedFieldIsInTheLayoutAsDescribed)
{
    // The fields are gathered once and searched for every pin.
    const std::vector<const Field*> fields = fieldsOf(GetParam());
    for (const Pin& pin : describedFields(GetParam())) {
        SCOPED_TRACE(pin.name + " at " + where(pin.offset, pin.bit));
        std::vector<const Field*> found;
        for (const Field* f : fields)
            if (f->offset == pin.offset && f->bit == pin.bit)
                found.push_back(f);
        // ASSERT leaves the whole test, so the first pin that has no field, or more than one, ends
        // the checks for the rest of this case.
        ASSERT_EQ(found.size(), 1u) << "no field, or more than one, at that place";
        const Field& f = *found.front();
        EXPECT_STREQ(typeName(f.type), typeName(pin.type)) << f.name << ": another type";
        if (widthMatters(pin.type)) {
            EXPECT_EQ(f.size, pin.size) << f.name << ": another width";
        }
        // A shown pin's name must equal the field's control name; a pin that is not shown must
        // have no control.
        if (pin.shown) {
            ASSERT_NE(f.control, nullptr) << f.name << ": no control";
            EXPECT_EQ(std::string(f.control), pin.name) << f.name;
        } else {
            EXPECT_EQ(f.control, nullptr) << f.name << " is shown by " << f.control;
        }
        // The status records are never written by anyone; their tables do not say so.
        if (GetParam().kind != Kind::Status) {
            // The written flag is compared with the pin's stored flag for every kind except
            // Status.
            EXPECT_EQ(f.written, pin.stored) << f.name;
        }
    }
}

// Works in the reverse direction: every field of the layout is counted against the pins at its
// place, so an extra field gives 0 and a place described twice gives 2 or more.
TEST_P(PinnedLayouts, EveryLayoutFieldIsDescribed)
{
    const std::vector<Pin> pins = describedFields(GetParam());
    for (const Field* f : fieldsOf(GetParam())) {
        const auto n = std::count_if(pins.begin(), pins.end(), [&](const Pin& p) {
            return p.offset == f->offset && p.bit == f->bit;
        });
        EXPECT_EQ(n, 1) << f->name << " at " << where(f->offset, f->bit)
                        << (n == 0 ? " is not described" : " is described more than once");
    }
}

// Each instance is named by caseName, so a failure names its build and block kind.
INSTANTIATE_TEST_SUITE_P(AllBuilds, PinnedLayouts, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return caseName(info.param); });

// What the descriptions tell of a build beyond the field tables.
TEST(PinnedBuilds, ProfilesAgreeWithTheDescriptions)
{
    // Each description is looked up by its build, so the profile checked here is the one the
    // layout tests used.
    for (const BuildDescription& b : described::kBuilds) {
        const Profile& p = profileFor(b.build);
        SCOPED_TRACE(p.id.toStdString());
        EXPECT_EQ(p.hasOnOffLog, b.onOffLog);
        EXPECT_EQ(p.statusSize, b.status == described::StatusKind::Pipelayer ? 32 : 64);
        EXPECT_EQ(p.sensors, b.normSensors);
        // Only these three mode kinds carry a reach-zone tail; the profile must report a jib tail
        // exactly for them.
        const bool jib = b.mode == described::ModeKind::JibSixByte
                         || b.mode == described::ModeKind::JibFiveByte
                         || b.mode == described::ModeKind::JibFiveByteLimits;
        EXPECT_EQ(jibTailOf(profileFor(b.build)) != nullptr, jib);
    }
    // Only the counts are compared: the number of descriptions must equal the number of builds.
    EXPECT_EQ(std::size(described::kBuilds), kAllBuilds.size());
}

} // namespace
} // namespace luva::test
