// The input and output assignment sheet against the simulated limiter: the lists each
// build offers, the fill from block 5 at its edges, the apply's bytes, the round trip,
// the apply flag, and the technician's rules (exclusive outputs, Delete keys, the
// external input block, opening a list, defaults, the wheel).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <vector>

#include "bytes.h"
#include "link/frame.h"
#include "../settings/frame_fixture.h"
#include "settings/inputoutput.h"
#include "locales.h"
#include "scriptedui.h"

namespace luva::test {
namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the space-separated strings
// below parse; adjacent literals joined without a space still split correctly into pairs.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Reports the first mismatching index with a's byte first, e.g. held 05 against expected 00 at
// index 4 gives "byte 4: 05 instead of 00"; with equal common bytes it tells only whether the
// sizes match.
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + QByteArray(1, a[i]).toHex().toStdString() + " instead of "
                   + QByteArray(1, b[i]).toHex().toStdString();
    return a.size() == b.size() ? "same" : "sizes differ";
}

// A block 5 whose bytes 0..35 are given and whose other bytes have no pattern.
QByteArray blockWith(const char* first36)
{
    // replace overwrites exactly head.size() bytes in place, so the block keeps kBlockSize; the
    // random tail shows that bytes past the sheet's range come back untouched rather than merely
    // zero.
    QByteArray b = randomBytes(kBlockSize);
    const QByteArray head = hex(first36);
    b.replace(0, head.size(), head);
    return b;
}

using Inputs = std::array<int, 16>;
using Outputs = std::array<int, 15>;

// host owns the sheet through Qt parenting; TearDown resets host before FrameTest's own teardown,
// so the sheet, built on *window and *session, is destroyed first.
class InOutTest : public FrameTest {
protected:
    void TearDown() override
    {
        host.reset();
        FrameTest::TearDown();
    }

    // The sheet of a build on its own widget, the device holding `block` as block 5.
    void openSheet(Build build, const QByteArray& block)
    {
        // The previous sheet is destroyed before open replaces window and session; the simulator
        // gets the block first, so later reads return it.
        host.reset();
        sim->setBlock(5, block);
        open(build);
        host = std::make_unique<QWidget>();
        // The sheet has host as its parent, so it is deleted by host.reset(); the raw pointer must
        // not be used after that until openSheet sets it again.
        sheet = new InputOutputSheet(*window, *session, host.get());
    }

    // A good read of block 5, announced as the page announces it.
    void read()
    {
        // ASSERT in a void helper only leaves the helper; the calling test goes on.
        ASSERT_TRUE(session->store->read(BlockId::Options).ok());
        // The sheet fills from this signal, so a store read alone does not change the lists.
        emit window->optionsBlockRead();
    }

    Inputs inputs() const
    {
        // An entry of -1 means the list shows no item.
        Inputs shown{};
        for (int k = 1; k <= 16; ++k)
            shown[std::size_t(k - 1)] = sheet->input(k)->currentIndex();
        return shown;
    }
    Outputs outputs() const
    {
        Outputs shown{};
        for (int k = 1; k <= 15; ++k)
            shown[std::size_t(k - 1)] = sheet->output(k)->currentIndex();
        return shown;
    }
    // The technician picks an item of a list.
    static void pick(QComboBox* list, int item)
    {
        // setCurrentIndex does not emit activated, so it is emitted by hand; this runs the sheet's
        // picking rules, which a bare setCurrentIndex skips.
        list->setCurrentIndex(item);
        emit list->activated(item);
    }
    void apply() { sheet->applyButton()->click(); }
    // The store's copy of the options block, which apply changes; the device is not written.
    QByteArray held() const { return session->store->bytes(BlockId::Options); }

    std::unique_ptr<QWidget> host;
    InputOutputSheet* sheet = nullptr;
};

// ---- The fill ------------------------------------------------------------------------------

struct DecodeCase {
    Build build;
    Inputs inputs;
    Outputs outputs;
};

// Inputs: 0xFF, 0x80, 0x7F, 19, 20, 18, 0, 5, 9, 10, 11, 12, 0x81, 25, 1, 2.
// Outputs: 04, 00, FF, 90, 80, 08, 06, 01, 10, FE, 20, 40, 02, 03, 0C. Byte 35: E4.
const char* const kEdges = "FF 80 7F 13 14 12 00 05 09 0A 0B 0C 81 19 01 02"
                           "04 00 FF 90 80 08 06 01 10 FE 20 40 02 03 0C"
                           "32 00 03 00 E4";

// Inputs with the top bit set (0xFF, 0x80, 0x81) show item 0; codes past the list show none: 19
// shows 19 on Zudu4 (20 items) and none on Zudu2w (19 items). Outputs show the lowest set bit
// while it is inside the list: 0x90 shows 4 on Zudu4 but none on Zudu2w with four items; 0x00 and
// 0xFF show none.
TEST_F(InOutTest, TheFillShowsTheFirstItemOrNoneAndNeverAnIndexOutsideTheList)
{
    const DecodeCase cases[] = {
        {Build::Zudu4,
         {0, 0, -1, 19, -1, 18, 0, 5, 9, 10, 11, 12, 0, -1, 1, 2},
         {2, -1, -1, 4, 7, 3, 1, 0, 4, 1, 5, 6, 1, 0, 2}},
        // 19 inputs and four outputs
        {Build::Zudu2w,
         {0, 0, -1, -1, -1, 18, 0, 5, 9, 10, 11, 12, 0, -1, 1, 2},
         {2, -1, -1, -1, -1, 3, 1, 0, -1, 1, -1, -1, 1, 0, 2}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openSheet(c.build, blockWith(kEdges));
        read();
        EXPECT_EQ(inputs(), c.inputs);
        EXPECT_EQ(outputs(), c.outputs);
        // Byte 35 of kEdges (E4) ticks the external block box.
        EXPECT_TRUE(sheet->externalBlockBox()->isChecked());
        EXPECT_TRUE(sheet->content()->isEnabled());
    }
}

TEST_F(InOutTest, ANewReadReplacesWhatTheListsShowed)
{
    openSheet(Build::Zudu4, blockWith(kEdges));
    read();
    // Picks made before a second read must not survive it.
    pick(sheet->input(8), 3);
    pick(sheet->output(2), 6);
    // Input codes 1..16 show as the same indices, single-bit outputs as their bit numbers, and
    // byte 35 of 00 clears the box.
    sim->setBlock(5, blockWith("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"
                               "01 02 04 08 10 20 40 80 01 02 04 08 10 20 40"
                               "32 00 03 00 00"));
    read();
    EXPECT_EQ(inputs(), (Inputs{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(outputs(), (Outputs{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(sheet->externalBlockBox()->isChecked());
}

// ---- The apply -----------------------------------------------------------------------------

struct PackCase {
    Build build;
    const char* packed; // bytes 0..30 after the apply
};

// Traced on Zudu4: input 3 (0x7F, no item) is written FF, 0x80 becomes 00; output 0x90 shown as
// item 4 is written 0x10, 0xFE shown as 1 becomes 0x02, and 0xFF with no item becomes 00. Only the
// first input without an item keeps FF; later ones become 0, as the duplicate rule below shows.
TEST_F(InOutTest, TheApplyPacksEachBuildsListsByteExact)
{
    // Inputs 5 and 14 show no item like input 3, so they fall back to "Не используется";
    // outputs beyond the build's list come back as 0.
    const PackCase cases[] = {
        {Build::Zudu4, "00 00 FF 13 00 12 00 05 09 0A 0B 0C 00 00 01 02"
                       "04 00 00 10 80 08 02 01 10 02 20 40 02 01 04"},
        {Build::Zudu2w, "00 00 FF 00 00 12 00 05 09 0A 0B 0C 00 00 01 02"
                        "04 00 00 00 00 08 02 01 00 02 00 00 02 01 04"},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        const QByteArray device = blockWith(kEdges);
        openSheet(c.build, device);
        read();
        apply();
        // expected starts as the whole device block, so bytes 31..527 must come back unchanged.
        QByteArray expected = device;
        expected.replace(0, 31, hex(c.packed));
        EXPECT_TRUE(held() == expected) << firstDifference(held(), expected);
        EXPECT_EQ(sheet->input(5)->currentIndex(), 0);
        EXPECT_EQ(sheet->input(3)->currentIndex(), -1);
    }
}

// Input numbers start at 1 and byte offsets at 0, so input k is byte k-1.
struct DuplicateCase {
    const char* what;
    std::vector<std::pair<int, int>> picks; // input, item (-1: Delete)
    std::vector<std::pair<int, int>> bytes; // offset, value after the apply
    std::vector<std::pair<int, int>> shown; // input, item after the apply
};

// Traced: inputs 3 and 5 both on item 5 keep byte 2 at 5 and clear byte 4 to 0; of inputs 4 and 7
// without an item, byte 3 becomes FF and byte 6 becomes 0, and input 7 then shows item 0; a single
// input without an item stays FF.
TEST_F(InOutTest, TheApplyKeepsEachFunctionOnTheFirstInputOnly)
{
    // every input its own function, no two alike
    const char* const distinct = "00 01 02 03 04 06 07 08 09 0A 0B 0C 0D 0E 0F 10"
                                 "01 02 04 08 10 20 40 80 01 02 04 08 10 20 40"
                                 "32 00 03 00 00";
    const DuplicateCase cases[] = {
        // "Блокировка" on inputs 3 and 5, set without the picking rule (as a fill would)
        {"same function", {{3, 5}, {5, 5}}, {{2, 5}, {4, 0}}, {{3, 5}, {5, 0}}},
        {"two inputs without an item", {{4, -1}, {7, -1}}, {{3, 0xFF}, {6, 0}}, {{4, -1}, {7, 0}}},
        {"one input without an item", {{12, -1}}, {{11, 0xFF}}, {{12, -1}}},
    };
    for (const DuplicateCase& c : cases) {
        SCOPED_TRACE(c.what);
        openSheet(Build::Zudu4, blockWith(distinct));
        read();
        // setCurrentIndex emits no activated, so these picks leave duplicates in place for the
        // apply to resolve.
        for (auto [input, item] : c.picks) {
            if (item < 0)
                QTest::keyClick(sheet->input(input), Qt::Key_Delete);
            else
                sheet->input(input)->setCurrentIndex(item);
        }
        apply();
        for (auto [offset, value] : c.bytes)
            EXPECT_EQ(std::uint8_t(held()[offset]), value) << "byte " << offset;
        for (auto [input, item] : c.shown)
            EXPECT_EQ(sheet->input(input)->currentIndex(), item) << "In" << input;
    }
}

// Each block is one the sheet re-encodes byte for byte; it runs under every page locale, so
// packing must not depend on locale. The second apply shows applying twice changes nothing.
TEST_F(InOutTest, EveryBuildsBlockComesBackUnchangedThroughTheSheet)
{
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        const std::pair<Build, const char*> cases[] = {
            {Build::Zudu4, "00 06 03 01 02 05 00 04 07 08 0D 13 00 00 11 12"
                           "01 02 04 08 10 10 10 10 20 40 80 00 00 01 02"
                           "E8 03 03 F1 1F"},
            {Build::Zudu2w, "00 09 0A 0B 00 00 00 00 0C 0D 0E 0F 10 11 12 00"
                            "01 02 00 00 04 08 00 00 04 08 01 00 00 00 02"
                            "0A 00 00 03 FB"},
        };
        for (auto [build, head] : cases) {
            SCOPED_TRACE(profileFor(build).id.toStdString());
            const QByteArray device = blockWith(head);
            openSheet(build, device);
            read();
            apply();
            EXPECT_TRUE(held() == device) << firstDifference(held(), device);
            // again, the lists untouched since
            apply();
            EXPECT_TRUE(held() == device) << firstDifference(held(), device);
        }
    }
}

// Apply only updates the store and marks the block Changed; the device is written elsewhere, so no
// request is sent.
TEST_F(InOutTest, TheApplyRaisesItsFlagAndSendsNothing)
{
    openSheet(Build::Zudu4, blockWith(kEdges));
    // Before a good read the lists are not the device's: nothing to apply.
    EXPECT_FALSE(sheet->content()->isEnabled());
    read();
    EXPECT_FALSE(window->optionsApplied().inputOutput);
    // The record is cleared after the read, so requestCount counts only what apply sends.
    sim->clearRecord();
    apply();
    EXPECT_TRUE(window->optionsApplied().inputOutput);
    EXPECT_FALSE(window->optionsApplied().globalSheet);
    EXPECT_FALSE(window->optionsApplied().settingsSheet);
    EXPECT_EQ(session->store->state(BlockId::Options), BlockState::Changed);
    EXPECT_EQ(sim->requestCount(), 0);
}

TEST_F(InOutTest, AfterAFailedReadTheSheetAppliesNothing)
{
    for (auto fault : {sim::FaultKind::NoReply, sim::FaultKind::WrongCrc}) {
        SCOPED_TRACE(int(fault));
        openSheet(Build::Zudu4, blockWith(kEdges));
        read();
        sim->addFault({CMD_READ_BLOCK, 5, -1}, {fault});
        EXPECT_FALSE(session->store->read(BlockId::Options).ok());
        // The snapshot is taken after the failed read, so the check is that apply leaves the store
        // as the failure left it.
        const QByteArray after = held();
        EXPECT_FALSE(sheet->content()->isEnabled());
        apply();
        EXPECT_FALSE(window->optionsApplied().inputOutput);
        EXPECT_TRUE(held() == after);
        // a good read brings the sheet back
        read();
        // The following read() asserts success, and a good read enables the content again.
        EXPECT_TRUE(sheet->content()->isEnabled());
    }
}

// ---- The technician's rules ----------------------------------------------------------------

// Bytes 0..35 after the inputs' and outputs' defaults of luva-zudu-4.
const char* const kCraneDefaults = "00 06 03 01 02 05 00 04 00 00 00 00 00 00 00 00"
                                   "01 02 04 08 10 10 10 10 20 40 00 00 00 00 00"
                                   "32 00 03 00 00";

// item is the index picked in output number output; after is all fifteen lists afterwards.
struct PickCase {
    int output;
    int item;
    Outputs after;
};

// From the defaults {0,1,2,3,4,4,4,4,5,6,...}: out6 picking 4 frees only out8; out1 picking 5
// frees out9; out9 picking 6 frees out10; out12 picking 0 leaves out1, which lies outside 8..11;
// out8 re-picking its own 4 changes nothing.
TEST_F(InOutTest, OutputsEightToElevenGiveUpARelayPickedElsewhere)
{
    const PickCase cases[] = {
        // out5..out8 share "Out 5": only out8 gives it up
        {6, 4, {0, 1, 2, 3, 4, 4, 4, -1, 5, 6, -1, -1, -1, -1, -1}},
        {1, 5, {5, 1, 2, 3, 4, 4, 4, 4, -1, 6, -1, -1, -1, -1, -1}},
        {9, 6, {0, 1, 2, 3, 4, 4, 4, 4, 6, -1, -1, -1, -1, -1, -1}},
        {12, 0, {0, 1, 2, 3, 4, 4, 4, 4, 5, 6, -1, 0, -1, -1, -1}},
        {8, 4, {0, 1, 2, 3, 4, 4, 4, 4, 5, 6, -1, -1, -1, -1, -1}},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE("out" + std::to_string(c.output));
        openSheet(Build::Zudu4, blockWith(kCraneDefaults));
        read();
        pick(sheet->output(c.output), c.item);
        EXPECT_EQ(outputs(), c.after);
    }
}

// In3 taking item 5 clears In6 to 0; item 0 is allowed on many inputs, so picking it on In10
// clears nothing.
TEST_F(InOutTest, APickedInputFunctionLeavesEveryOtherInput)
{
    openSheet(Build::Zudu4, blockWith(kCraneDefaults));
    read();
    pick(sheet->input(3), 5); // "Блокировка", held by In6
    EXPECT_EQ(inputs(), (Inputs{0, 6, 5, 1, 2, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    pick(sheet->input(10), 0); // "Не используется" changes nothing
    EXPECT_EQ(inputs(), (Inputs{0, 6, 5, 1, 2, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
}

struct KeyCase {
    const char* box;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Inputs inputs;
    Outputs outputs;
};

// Traced: plain Delete or Backspace clears one list, but plain Delete on In1 changes nothing;
// Shift+Delete on In5 clears In5 and every output; Shift on In1 sets every input to item 0 and
// leaves the outputs; Shift+Delete on out3 clears every output; Shift+Escape does nothing.
TEST_F(InOutTest, DeleteClearsOneListAndWithShiftAllOutputsOrAllInputs)
{
    const Inputs in{0, 6, 3, 1, 2, 5, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    const Outputs out{0, 1, 2, 3, 4, 4, 4, 4, 5, 6, -1, -1, -1, -1, -1};
    const Outputs none{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    const KeyCase cases[] = {
        {"In5", Qt::Key_Delete, Qt::NoModifier, {0, 6, 3, 1, -1, 5, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}, out},
        {"In5", Qt::Key_Delete, Qt::ShiftModifier, {0, 6, 3, 1, -1, 5, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}, none},
        {"In12", Qt::Key_Backspace, Qt::ShiftModifier, {0, 6, 3, 1, 2, 5, 0, 4, 0, 0, 0, -1, 0, 0, 0, 0}, none},
        {"In1", Qt::Key_Delete, Qt::NoModifier, in, out},
        {"In1", Qt::Key_Delete, Qt::ShiftModifier, {}, out},
        {"out3", Qt::Key_Backspace, Qt::NoModifier, in, {0, 1, -1, 3, 4, 4, 4, 4, 5, 6, -1, -1, -1, -1, -1}},
        {"out3", Qt::Key_Delete, Qt::ShiftModifier, in, none},
        {"out3", Qt::Key_Escape, Qt::ShiftModifier, in, out},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " key " + std::to_string(c.key) + " modifiers "
                     + std::to_string(c.modifiers.toInt()));
        openSheet(Build::Zudu4, blockWith(kCraneDefaults));
        read();
        // Lists are found by object name, so the names the sheet gives its widgets are checked
        // too.
        auto* box = host->findChild<QComboBox*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, c.key, c.modifiers);
        EXPECT_EQ(inputs(), c.inputs);
        EXPECT_EQ(outputs(), c.outputs);
    }
    // Cleared outputs are stored as 0.
    QTest::keyClick(sheet->output(1), Qt::Key_Delete, Qt::ShiftModifier);
    apply();
    EXPECT_EQ(held().mid(16, 15), QByteArray(15, '\0'));
}

// Rows BVS1..BVS8 follow byte 35: 00 hides them and 04 shows them. Input codes 07 08 0D 13 00 00
// 11 12 show as 7, 8, 13, 19, 0, 0, 17, 18, except that 19 is past Zudu2w's list and shows none
// there.
TEST_F(InOutTest, TheExternalBlockRowsFollowTheReadAndTheTechniciansClick)
{
    auto rowsShown = [this] {
        int shown = 0;
        for (int n = 1; n <= 8; ++n)
            shown += !host->findChild<QWidget*>(QStringLiteral("BVS%1").arg(n))->isHidden();
        return shown;
    };
    const char* const withoutBlock = "00 06 03 01 02 05 00 04 07 08 0D 13 00 00 11 12"
                                     "01 02 04 08 10 10 10 10 20 40 80 00 00 01 02"
                                     "32 00 03 00 00";
    const char* const withBlock = "00 06 03 01 02 05 00 04 07 08 0D 13 00 00 11 12"
                                  "01 02 04 08 10 10 10 10 20 40 80 00 00 01 02"
                                  "32 00 03 00 04";
    for (Build build : {Build::Zudu4, Build::Zudu2w}) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        openSheet(build, blockWith(withoutBlock));
        read();
        EXPECT_EQ(rowsShown(), 0);
        sim->setBlock(5, blockWith(withBlock));
        read();
        EXPECT_EQ(rowsShown(), 8);
        for (int k = 9; k <= 16; ++k)
            EXPECT_EQ(sheet->input(k)->currentIndex(),
                      (std::array{7, 8, 13, build == Build::Zudu4 ? 19 : -1, 0, 0, 17, 18})[std::size_t(k - 9)])
                << "In" << k;
        // Zudu2w hides the checkbox but still shows the rows from the read.
        EXPECT_EQ(sheet->externalBlockBox()->isHidden(), build == Build::Zudu2w);
    }

    // Ticked by hand: the rows appear with "Не используется"; cleared: hidden, and
    // their codes are still stored.
    openSheet(Build::Zudu4, blockWith(withoutBlock));
    read();
    // Ticking by hand shows inputs 9..16 as item 0, not the codes held in bytes 8..15.
    sheet->externalBlockBox()->click();
    EXPECT_EQ(rowsShown(), 8);
    EXPECT_EQ(inputs(), (Inputs{0, 6, 3, 1, 2, 5, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    pick(sheet->input(9), 7);
    sheet->externalBlockBox()->click();
    EXPECT_EQ(rowsShown(), 0);
    apply();
    // The rows are hidden again, yet apply still packs them: In9's pick gives 07 and the rest 00,
    // and the untick clears byte 35.
    EXPECT_EQ(held().mid(8, 8), hex("07 00 00 00 00 00 00 00"));
    EXPECT_EQ(std::uint8_t(held()[35]), 0x00);
}

TEST_F(InOutTest, OpeningAListShowsTheHeldBlocksValue)
{
    // In10 holds 8, In13 0x81; out12 holds 0x28 and out13 0xFF
    openSheet(Build::Zudu4, blockWith("00 06 03 01 02 05 00 04 07 08 0D 13 81 00 11 12"
                                      "01 02 04 08 10 10 10 10 20 40 80 28 FF 01 02"
                                      "32 00 03 00 04"));
    read();
    host->show();
    // Opening and closing the popup is enough for the list to take the held value; the lambda
    // returns what it shows afterwards.
    auto open = [](QComboBox* list) {
        list->showPopup();
        list->hidePopup();
        return list->currentIndex();
    };
    // an output opens on the lowest set bit of its byte, also when it shows no item
    pick(sheet->output(12), 0);
    // out12 holds 0x28, whose lowest set bit is 3, so opening goes back to 3 after a pick of 0 or
    // after Delete; out13 holds 0xFF and opens on no item.
    EXPECT_EQ(open(sheet->output(12)), 3);
    QTest::keyClick(sheet->output(12), Qt::Key_Delete);
    EXPECT_EQ(open(sheet->output(12)), 3);
    pick(sheet->output(13), 2);
    EXPECT_EQ(open(sheet->output(13)), -1);
    // an input showing an item opens on its byte's code; one showing none stays so
    pick(sheet->input(10), 2);
    // In10 holds 8, so opening it restores 8 after picking 2; after Delete it stays empty.
    EXPECT_EQ(open(sheet->input(10)), 8);
    QTest::keyClick(sheet->input(10), Qt::Key_Delete);
    EXPECT_EQ(open(sheet->input(10)), -1);
    // a byte of 0x81 is shown as the first item, and opens on no item
    EXPECT_EQ(sheet->input(13)->currentIndex(), 0);
    // 0x81 shows item 0 but opens on no item.
    EXPECT_EQ(open(sheet->input(13)), -1);
}

struct DefaultsCase {
    Build build;
    Inputs inputs;
    Outputs outputs;
};

// sSpeedButton2 resets only the inputs and sSpeedButton1 only the outputs. Zudu4's defaults give
// out5..out8 all item 4, which the picking rule would not allow. Neither button touches the store
// or raises the apply flag.
TEST_F(InOutTest, DefaultsSetTheListsWithoutTheRulesAndLeaveTheBlock)
{
    const DefaultsCase cases[] = {
        {Build::Zudu4, {0, 6, 3, 1, 2, 5, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 4, 4, 4, 5, 6, -1, -1, -1, -1, -1}},
        {Build::Zudu2w, {}, {0, 1, -1, -1, -1, -1, -1, -1, 2, 3, -1, -1, -1, -1, -1}},
    };
    for (const DefaultsCase& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        const QByteArray device = blockWith(kEdges);
        openSheet(c.build, device);
        read();
        const Outputs filled = outputs();
        host->findChild<QPushButton*>(QStringLiteral("sSpeedButton2"))->click();
        EXPECT_EQ(inputs(), c.inputs);
        EXPECT_EQ(outputs(), filled);
        host->findChild<QPushButton*>(QStringLiteral("sSpeedButton1"))->click();
        EXPECT_EQ(outputs(), c.outputs);
        EXPECT_TRUE(held() == device);
        EXPECT_FALSE(window->optionsApplied().inputOutput);
    }
}

TEST_F(InOutTest, TheWheelChangesOnlyAFocusedList)
{
    openSheet(Build::Zudu4, blockWith(kCraneDefaults));
    read();
    host->show();
    QComboBox* list = sheet->input(4);
    const int before = list->currentIndex();
    auto wheel = [&] {
        // An angleDelta of (0, -120) is one notch downward, which moves a focused list to the next
        // item.
        QWheelEvent e(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &e);
    };
    wheel();
    EXPECT_EQ(list->currentIndex(), before);
    // The wheel on an unfocused list is ignored and does not take focus.
    EXPECT_FALSE(list->hasFocus());
    host->activateWindow();
    list->setFocus();
    // Focus arrives through the window system, so this waits for it for up to 1000 ms.
    ASSERT_TRUE(waitUntil([&] { return list->hasFocus(); }, 1000));
    wheel();
    EXPECT_EQ(list->currentIndex(), before + 1);
}

// ---- What each build shows ------------------------------------------------------------------

TEST_F(InOutTest, EachBuildsListsRowsAndNames)
{
    // outputs is the number of items in each output list; shownInputs and shownOutputs are the
    // rows left visible; apply is the apply button's caption.
    struct Case {
        Build build;
        QStringList items;
        int outputs;
        QList<int> shownInputs;
        QList<int> shownOutputs;
        QString apply;
    };
    const QStringList crane{"Не используется", "Режим 2", "Режим 3", "Вес тары", "Показать инфо регистратора",
                            "Блокировка", "Анемометр", "Контроль подъёма груза 1", "Контроль подъёма груза 2",
                            "Механизм 1", "Механизм 2", "Механизм 3", "Механизм 4", "Лебёдка 1", "Лебёдка 2",
                            "Лебёдка 3", "Лебёдка 4", "Консоль 1", "Консоль 2", "Дат. скорости"};
    const QStringList twoWinch{"Не используется", "Режим 2", "Режим 3", "Вес тары", "Показать инфо регистратора",
                               "Блокировка", "Анемометр", "Контроль подъёма груза 1", "Контроль подъёма груза 2",
                               "Мост", "Тележка 1", "Тележка 2", "Механизм 4", "Лебёдка 1", "Лебёдка 2",
                               "Лебёдка 3", "Лебёдка 4", "Консоль 1", "Консоль 2"};
    const Case cases[] = {
        {Build::Zudu4, crane, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         "ПРИМЕНИТЬ"},
        {Build::Zudu2w, twoWinch, 4, {1, 2, 3}, {1, 2, 5, 6, 9, 10}, "Применить"},
    };
    const QStringList outputCaptions{
        "Запрет подъёма Л1", "Запрет подъёма Л2", "Запрет подъёма Л3", "Запрет подъёма Л4",
        "Ограничение скорости Л1", "Ограничение скорости Л2", "Ограничение скорости Л3", "Ограничение скорости Л4",
        "Запрет по слабине Л1", "Запрет по слабине Л2", "Запрет по слабине Л3", "Запрет по слабине Л4",
        "Дополнительный пороговый сигнал", "Ограничение Консоль 1", "Ограничение Консоль 2"};
    // Takes the first QLabel under the list's parent widget as the row's caption.
    auto rowCaption = [](QWidget* list) { return list->parentWidget()->findChild<QLabel*>()->text(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openSheet(c.build, blockWith(kCraneDefaults));
        for (int k = 1; k <= 16; ++k) {
            auto* list = host->findChild<QComboBox*>(QStringLiteral("In%1").arg(k));
            ASSERT_NE(list, nullptr) << k;
            EXPECT_FALSE(list->isEditable());
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i);
            EXPECT_EQ(items, c.items) << "In" << k;
            EXPECT_EQ(rowCaption(list), k <= 8 ? QStringLiteral("Вход ПМ IN%1").arg(k)
                                                : QStringLiteral("Вход БВС IN%1").arg(k - 8));
            // Only rows 1..8 depend on the build; rows 9..16 sit in the BVS rows that follow the
            // external block.
            if (k <= 8)
                EXPECT_EQ(!list->parentWidget()->isHidden(), c.shownInputs.contains(k)) << "In" << k;
            else
                EXPECT_EQ(list->parentWidget()->objectName(), QStringLiteral("BVS%1").arg(k - 8));
        }
        for (int k = 1; k <= 15; ++k) {
            auto* list = host->findChild<QComboBox*>(QStringLiteral("out%1").arg(k));
            ASSERT_NE(list, nullptr) << k;
            EXPECT_FALSE(list->isEditable());
            // Each output list holds "Out 1" to "Out N", with N being 8 on Zudu4 and 4 on Zudu2w.
            ASSERT_EQ(list->count(), c.outputs);
            EXPECT_EQ(list->itemText(0), QStringLiteral("Out 1"));
            EXPECT_EQ(list->itemText(c.outputs - 1), QStringLiteral("Out %1").arg(c.outputs));
            EXPECT_EQ(rowCaption(list), outputCaptions[k - 1]);
            EXPECT_EQ(!list->parentWidget()->isHidden(), c.shownOutputs.contains(k)) << "out" << k;
        }
        EXPECT_EQ(host->findChild<QCheckBox*>(QStringLiteral("chbBVS"))->text(), QStringLiteral("Использовать внешний БВС"));
        EXPECT_EQ(host->findChild<QPushButton*>(QStringLiteral("sSpeedButton1"))->text(), QStringLiteral("По умолчанию"));
        EXPECT_EQ(host->findChild<QPushButton*>(QStringLiteral("sSpeedButton2"))->text(), QStringLiteral("По умолчанию"));
        EXPECT_EQ(host->findChild<QPushButton*>(QStringLiteral("sBitBtn13"))->text(), c.apply);
        QStringList groups;
        for (auto* g : host->findChildren<QGroupBox*>())
            groups << g->title();
        // Titles are compared in order and exactly, including the double space in the first.
        EXPECT_EQ(groups, (QStringList{"Конфигурация  входов/выходов", "Конфигурация выходов"}));
    }
}

} // namespace
} // namespace luva::test
