// The mode page against the simulated limiter: the frames of each mode's read and
// write, the round trip of every build's blocks through the page, the refusals of a
// write, the fill's edge cases, the user's rules and the words they announce.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <functional>


#include "bytes.h"
#include "link/frame.h"
#include "frame_fixture.h"
#include "locales.h"
#include "settings/modepage.h"
#include "scriptedui.h"

namespace luva::test {
namespace {

// Tests drive the mode page of the settings window against a simulated limiter device and compare
// the session's cached block and the simulator's block byte for byte. Each test first calls
// openPage, which restarts the simulator for a build and sets the page member. The test then
// changes the page's controls or the simulator's stored block, and usually presses apply and
// write. The fixture builds on FrameTest, whose sim, window and session members hold the shared
// state. apply expects exactly the configured message from the page, and cached reads the store's
// copy of a mode block. firstDifference turns a failed comparison into the first mismatching byte.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// The one message a successful apply shows; apply() scripts the UI to expect exactly this text.
const QString kConfigured = QStringLiteral("Режим сконфигурирован!");

// Walks the common prefix and reports the first differing index as "byte i: xx instead of yy",
// with a's byte first. If the prefix matches, it returns "same" for equal sizes or "sizes differ"
// otherwise. For example, a = 01 02 and b = 01 03 give "byte 1: 02 instead of 03". It is only
// streamed into failed EXPECT_TRUE checks, so a mismatch names one byte instead of dumping whole
// blocks.
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + QByteArray(1, a[i]).toHex().toStdString() + " instead of "
                   + QByteArray(1, b[i]).toHex().toStdString();
    return a.size() == b.size() ? "same" : "sizes differ";
}
// "Лапкин" in code page 1251, then zeros to 32 bytes.
const QByteArray kNameField = hex("CB E0 EF EA E8 ED") + QByteArray(26, '\0');

// Fixture on top of FrameTest that opens the mode page for a build and gives the tests short ways
// to show a mode, apply it and read the cached block.
class ModePageTest : public FrameTest {
protected:
    // Restarts the simulator with the build's simulated modes before opening the window, so that
    // each call starts from the build's fresh blocks. A failed ASSERT_NE here returns only from
    // openPage.
    void openPage(Build build)
    {
        sim::DeviceSimulator::Options options;
        options.modes = simulatedModesOf(build);
        restartSimulator(options);
        open(build);
        // The write frame carries this technician name as its name field, which is why the
        // expected write payload ends with kNameField.
        session->technicianName = QStringLiteral("Лапкин");
        page = window->sheet(QStringLiteral("tsRegim"))->findChild<ModePage*>();
        ASSERT_NE(page, nullptr);
        // The probe reads the fixture's shift flag each time the page asks. No test here sets it,
        // so the page always sees false.
        page->setShiftProbe([this] { return shift; });
    }

    // Finds a widget by object name anywhere in the window. If it is missing, this records a
    // non-fatal failure naming it and returns null.
    template <class W> W* control(const char* name) const
    {
        W* w = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The left button, or a tab: the mode is read and shown.
    void showMode(int mode)
    {
        // Setting a QTabBar to its current index emits no change, so when the mode's tab is
        // already current the page button is clicked to make the page read the mode again.
        if (page->tabs()->currentIndex() == mode - 1)
            window->pageButton(QStringLiteral("tsRegim"))->click();
        else
            page->tabs()->setCurrentIndex(mode - 1);
    }

    // The ScriptedUi lives only for this click; pending() being zero proves the configured message
    // was actually shown.
    void apply()
    {
        ScriptedUi ui;
        ui.expectMessage(kConfigured);
        page->applyButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }

    // The store's bytes for the mode's block: whatever the last read brought in or the last apply
    // put there.
    QByteArray cached(int mode) const { return session->store->bytes(modeBlockId(mode)); }

    ModePage* page = nullptr;
    // Returned by the shift probe installed in openPage.
    bool shift = false;
};

// ---- Frames ---------------------------------------------------------------------------

struct ModeFrames {
    int mode;
    const char* read;   // CRC-8 over the seven bytes before it
    // The frame the write request itself must match; the block payload travels separately in the
    // request's packet.
    const char* header;
};

// On the four-mode build, each mode's tab sends exactly one read with that mode's frame. An apply
// without edits then enables the write button. One click sends one write with the mode's header
// and a payload of the device block plus the name field. The button is disabled once the write
// goes through.
TEST_F(ModePageTest, EachModeIsReadAndWrittenWithItsFrames)
{
    const ModeFrames frames[] = {
        {1, "0B 01 01 00 00 00 00 31 0D 0A", "0B 02 01 00 02 31 02 60 0D 0A"},
        {2, "0B 01 02 00 00 00 00 75 0D 0A", "0B 02 02 00 02 31 02 24 0D 0A"},
        {3, "0B 01 03 00 00 00 00 A6 0D 0A", "0B 02 03 00 02 31 02 F7 0D 0A"},
        {4, "0B 01 04 00 00 00 00 FD 0D 0A", "0B 02 04 00 02 31 02 AC 0D 0A"},
    };
    openPage(Build::Zudu4);
    for (const ModeFrames& f : frames) {
        SCOPED_TRACE(f.mode);
        // Captured before the read so the write payload can be compared with what the device held.
        const QByteArray device = sim->block(f.mode);
        // Clearing the record leaves only this mode's traffic in requests().
        sim->clearRecord();
        showMode(f.mode);
        ASSERT_EQ(sim->requests().size(), 1u);
        EXPECT_EQ(sim->requests()[0].bytes, hex(f.read));
        EXPECT_EQ(window->currentSheet(), QStringLiteral("tsRegim"));

        apply();
        ASSERT_TRUE(page->writeButton()->isEnabled());
        sim->clearRecord();
        page->writeButton()->click();
        ASSERT_EQ(sim->requests().size(), 1u);
        const sim::ReceivedRequest w = sim->requests()[0];
        EXPECT_EQ(w.bytes, hex(f.header));
        const QByteArray payload = device + kNameField;
        // Expected packet: the device block, then the name field, then CRC-8 over both, then 0D
        // 0A. Comparing hex strings makes a failure readable.
        EXPECT_EQ(w.packet.toHex(' '), (payload + char(referenceCrc8(payload)) + hex("0D 0A")).toHex(' '));
        // Nothing was edited, so the simulator's block must be unchanged after the write.
        EXPECT_EQ(sim->block(f.mode), device);
        EXPECT_FALSE(page->writeButton()->isEnabled());
    }
}

// The two-winch build has only two mode tabs, and its second mode is read with the same frame as
// the four-mode build's mode 2.
TEST_F(ModePageTest, TwoWinchHasTwoModes)
{
    openPage(Build::Zudu2w);
    ASSERT_EQ(page->tabs()->count(), 2);
    EXPECT_EQ(page->tabs()->tabText(1), QStringLiteral("Режим №2"));
    sim->clearRecord();
    showMode(2);
    ASSERT_EQ(sim->requests().size(), 1u);
    EXPECT_EQ(sim->requests()[0].bytes, hex("0B 01 02 00 00 00 00 75 0D 0A"));
}

// ---- Round trip -----------------------------------------------------------------------

TEST_F(ModePageTest, EveryBuildsBlocksComeBackUnchangedThroughThePage)
{
    // Repeated in every page locale, because numbers are shown and parsed according to the locale.
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        for (Build build : {Build::Zudu4, Build::Zudu2w, Build::Zudu5, Build::Zudu1a, Build::Zudu1b}) {
            openPage(build);
            // The profile's modeBlocks bounds the modes, so the two-mode build is walked over two
            // tabs only.
            for (int mode = 1; mode <= session->profile.modeBlocks; ++mode) {
                SCOPED_TRACE(profileFor(build).id.toStdString() + " mode " + std::to_string(mode));
                const QByteArray device = sim->block(mode);
                showMode(mode);
                ASSERT_EQ(cached(mode), device);
                // Captions are refreshed as a shown page would do, and the apply that follows must
                // still leave the block exactly as read.
                page->refreshCaptions();
                apply();
                // EXPECT_TRUE with firstDifference is used instead of EXPECT_EQ so that a mismatch
                // over the whole block reports its first byte.
                EXPECT_TRUE(cached(mode) == device) << firstDifference(cached(mode), device);
                page->writeButton()->click();
                EXPECT_TRUE(sim->block(mode) == device) << firstDifference(sim->block(mode), device);
            }
        }
    }
}

// Stored values the controls cannot show exactly must survive an apply without edits byte for
// byte. Once the capacity is retyped, its field and the percents derived from it are rewritten.
TEST_F(ModePageTest, OddStoredValuesSurviveAnApplyWithoutEdits)
{
    openPage(Build::Zudu4);
    QByteArray odd = sim->block(1);
    odd.replace(0, 2, hex("0B 05"));   // no such device, no such relay control
    odd.replace(2, 4, hex("00509A44")); // 1234.5 t, shown with a group separator
    odd.replace(6, 4, hex("A4704541")); // 12.34 t, shown "12,3"
    odd[30] = char(0x7F);              // above the spin edit's range
    odd[52] = char(0x5C);              // both current-module bits
    odd[51] = char(0x83);              // winch 1 not of channels 1 and 2
    odd[54] = char(0x02);              // channel 1 in use as 2
    // The hook's 0.5 t in percent of 1234.5 t, as the apply derives it.
    odd.replace(75, 16, hex("AAE5253D AAE5253D AAE5253D AAE5253D"));
    // Set before showMode so that the page's read brings in the odd block.
    sim->setBlock(1, odd);
    showMode(1);
    EXPECT_EQ(control<QLineEdit>("eSumGruz")->text(), QStringLiteral("1\u00A0234,5"));
    EXPECT_EQ(control<QLineEdit>("eGruz1")->text(), QStringLiteral("12,3"));
    // The stored device value has no item in the combo, so nothing is selected.
    EXPECT_EQ(control<QComboBox>("chbEquipment")->currentIndex(), -1);
    // The spin box shows 125 while the stored byte is 0x7F; the apply below must still keep 0x7F.
    EXPECT_EQ(control<QSpinBox>("PrevStop")->value(), 125);
    page->refreshCaptions();
    apply();
    // Every odd byte comes back, so controls the user did not touch leave their stored bytes as
    // they were.
    EXPECT_TRUE(cached(1) == odd) << firstDifference(cached(1), odd);

    // Retyped, the crane's capacity reads back with its group separator.
    control<QLineEdit>("eSumGruz")->setText(QStringLiteral("1\u00A0234,0"));
    // QLineEdit::setText does not emit textEdited, so it is emitted by hand to make the page treat
    // the field as typed.
    emit control<QLineEdit>("eSumGruz")->textEdited(QString());
    apply();
    EXPECT_EQ(cached(1).mid(2, 4), hex("00 40 9A 44"));
    // The percents at offset 75 are derived anew from the retyped capacity.
    EXPECT_EQ(cached(1).mid(75, 16), hex("DFF6253D DFF6253D DFF6253D DFF6253D"));
}

// A device never set up: erased floats (all bits set) in the capacities and weights.
TEST_F(ModePageTest, ErasedFloatsShowBlankAndKeepTheirBytesThroughAnApply)
{
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        openPage(Build::Zudu4);
        QByteArray erased = sim->block(1);
        erased.replace(2, 4, QByteArray(4, char(0xFF)));   // the crane's capacity
        erased.replace(58, 16, QByteArray(16, char(0xFF))); // the weights
        erased.replace(75, 16, QByteArray(16, char(0xFF))); // and their percents
        sim->setBlock(1, erased);
        showMode(1);
        // An erased float shows as an empty edit rather than as a number.
        for (const char* name : {"eSumGruz", "Edit1", "Edit2", "Edit3", "Edit4"})
            EXPECT_EQ(control<QLineEdit>(name)->text(), QString()) << name;
        page->refreshCaptions();
        apply();
        EXPECT_TRUE(cached(1) == erased) << firstDifference(cached(1), erased);

        // Typed, the crane's capacity is stored, and with it the weights' percents stay.
        control<QLineEdit>("eSumGruz")->setText(QStringLiteral("50.0"));
        emit control<QLineEdit>("eSumGruz")->textEdited(QString());
        apply();
        EXPECT_EQ(cached(1).mid(2, 4), hex("00 00 48 42"));
        // An erased weight gives nothing to derive a percent from, so the weights and their
        // percents stay erased although the capacity changed.
        EXPECT_EQ(cached(1).mid(58, 16), erased.mid(58, 16));
        EXPECT_EQ(cached(1).mid(75, 16), erased.mid(75, 16));
    }
}

// One control changed: exactly its field's bytes change, and with a weight the percent
// the apply derives from it; every build, both locales.
TEST_F(ModePageTest, OneChangedControlChangesExactlyItsFieldsBytes)
{
    // One edit made through a control's own signals, and the offset and size of the only block
    // bytes it may change.
    struct Change {
        const char* name;
        std::function<void()> edit;
        int offset;
        int size;
    };
    const Change changes[] = {
        {"PrevStop",
         [&] {
             auto* s = control<QSpinBox>("PrevStop");
             // Toggles between two values, so the field changes whatever the device held.
             s->setValue(s->value() == 90 ? 91 : 90);
         },
         30, 1},
        {"DopPorog",
         [&] {
             auto* s = control<QSpinBox>("DopPorog");
             s->setValue(s->value() == -7 ? -8 : -7);
         },
         49, 1},
        {"cbRelayCnt",
         [&] {
             auto* c = control<QComboBox>("cbRelayCnt");
             const int item = c->currentIndex() == 1 ? 0 : 1;
             c->setCurrentIndex(item);
             // setCurrentIndex does not emit activated, so the signal is emitted by hand as a
             // user's pick would.
             emit c->activated(item);
         },
         1, 1},
        {"chbLowSpeed_Inv", [&] { control<QCheckBox>("chbLowSpeed_Inv")->click(); }, 53, 1},
        {"GTok",
         [&] {
             auto* group = control<QGroupBox>("GTok")->findChild<QButtonGroup*>();
             const int item = group->checkedId() == 2 ? 1 : 2;
             // setChecked does not emit idClicked, so the group's click signal is emitted by hand
             // after the check is moved.
             group->button(item)->setChecked(true);
             emit group->idClicked(item);
         },
         52, 1},
        {"Edit4",
         [&] {
             auto* e = control<QLineEdit>("Edit4");
             // Typed with a comma; the expected stored bytes are the same in both locales.
             e->setText(QStringLiteral("1,25"));
             emit e->textEdited(e->text());
         },
         70, 4},
    };
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        for (Build build : {Build::Zudu4, Build::Zudu2w, Build::Zudu5, Build::Zudu1a, Build::Zudu1b}) {
            openPage(build);
            // Taken once per build. showMode(1) rereads mode 1 before each change, and the ASSERT
            // confirms the cache is back to the device bytes, so each change is judged alone.
            const QByteArray device = sim->block(1);
            for (const Change& c : changes) {
                SCOPED_TRACE(localeName(locale) + " " + profileFor(build).id.toStdString() + " " + c.name);
                showMode(1);
                ASSERT_EQ(cached(1), device);
                c.edit();
                apply();
                QByteArray expected = device;
                // The expectation is the device block with just this field taken from the cache.
                // The EXPECT_NE below makes sure the field really changed.
                expected.replace(c.offset, c.size, cached(1).mid(c.offset, c.size));
                EXPECT_NE(cached(1).mid(c.offset, c.size), device.mid(c.offset, c.size));
                // Only the weight at offset 70 carries a derived percent.
                if (c.offset == 70) {
                    EXPECT_EQ(cached(1).mid(70, 4), hex("0000A03F")); // 1.25 t
                    // The weight's percent of the crane's capacity follows it.
                    float crane;
                    // The crane's capacity is the float at bytes 2 to 5, copied in host byte
                    // order.
                    std::memcpy(&crane, device.constData() + 2, 4);
                    // A zero or erased (non-finite) capacity gives no percent, so those bytes are
                    // expected as the device held them. With a capacity of 50, the weight of 1.25
                    // gives 1.25 / 50 × 100 = 2.5.
                    if (crane != 0 && std::isfinite(crane)) {
                        const float percent = 1.25f / crane * 100.0f;
                        // The fourth weight sits at 58 + 3 × 4 = 70, so its percent is the fourth
                        // of those at 75, that is 75 + 3 × 4 = 87.
                        expected.replace(87, 4, QByteArray(reinterpret_cast<const char*>(&percent), 4));
                    }
                }
                EXPECT_TRUE(cached(1) == expected) << firstDifference(cached(1), expected);
            }
        }
    }
}

// A device never set up, in every build: the erased capacity, weights, their percents
// and (in the jib builds) reach limits come back as they were.
TEST_F(ModePageTest, ErasedFloatsComeBackUnchangedInEveryBuild)
{
    // Like the single-build erased test, but in every build and through the write too. The jib
    // builds also erase their extra ranges: 24 bytes from 163 on Zudu5, and 16 bytes from 151 on
    // Zudu1b.
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        for (Build build : {Build::Zudu4, Build::Zudu2w, Build::Zudu5, Build::Zudu1a, Build::Zudu1b}) {
            SCOPED_TRACE(localeName(locale) + " " + profileFor(build).id.toStdString());
            openPage(build);
            QByteArray erased = sim->block(1);
            erased.replace(2, 4, QByteArray(4, char(0xFF)));
            erased.replace(58, 16, QByteArray(16, char(0xFF)));
            erased.replace(75, 16, QByteArray(16, char(0xFF)));
            if (build == Build::Zudu5)
                erased.replace(163, 24, QByteArray(24, char(0xFF)));
            if (build == Build::Zudu1b)
                erased.replace(151, 16, QByteArray(16, char(0xFF)));
            sim->setBlock(1, erased);
            showMode(1);
            for (const char* name : {"eSumGruz", "Edit1", "Edit2", "Edit3", "Edit4"})
                EXPECT_EQ(control<QLineEdit>(name)->text(), QString()) << name;
            page->refreshCaptions();
            apply();
            EXPECT_TRUE(cached(1) == erased) << firstDifference(cached(1), erased);
            // The write must send the erased bytes back to the simulator unchanged as well.
            page->writeButton()->click();
            EXPECT_TRUE(sim->block(1) == erased) << firstDifference(sim->block(1), erased);
        }
    }
}

// ---- Writes that do not go through ----------------------------------------------------

TEST_F(ModePageTest, ARefusedWriteIsReportedAndCanBeRepeated)
{
    // The simulator refuses the acknowledgement of a write to block 1. The page reports it, keeps
    // the write button enabled, and the repeated click writes and disables it.
    openPage(Build::Zudu4);
    showMode(1);
    apply();
    sim->addFault({CMD_WRITE_BLOCK, 1, -1}, {sim::FaultKind::RefuseAck});
    {
        ScriptedUi ui;
        ui.expectError(QStringLiteral("Прибор не принял запись (ответ 00 00 00). Повторите запись."));
        page->writeButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_TRUE(page->writeButton()->isEnabled());
    page->writeButton()->click();
    EXPECT_FALSE(page->writeButton()->isEnabled());
    // Both attempts reached the simulator as write requests.
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK), 2);
}

// With confirmations on, answering No sends nothing and keeps the write button enabled; answering
// Yes then sends exactly one write.
TEST_F(ModePageTest, AnsweringNoSendsNothingAndKeepsTheButton)
{
    openPage(Build::Zudu4);
    session->confirmWrites = true;
    showMode(1);
    apply();
    sim->clearRecord();
    {
        ScriptedUi ui;
        ui.expectYesNo(false, QStringLiteral("Внимание!"));
        page->writeButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(sim->requestCount(), 0);
    EXPECT_TRUE(page->writeButton()->isEnabled());
    {
        ScriptedUi ui;
        ui.expectYesNo(true, QStringLiteral("Внимание!"));
        page->writeButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK), 1);
    EXPECT_FALSE(page->writeButton()->isEnabled());
}

// A read of mode 2 with no reply shows the load message and disables the page content. The write
// button left enabled by mode 1's apply then refuses to send anything for mode 2.
TEST_F(ModePageTest, AfterAFailedReadNothingIsAppliedOrWritten)
{
    openPage(Build::Zudu4);
    showMode(1);
    apply();
    sim->addFault({CMD_READ_BLOCK, 2, -1}, {sim::FaultKind::NoReply});
    {
        ScriptedUi ui;
        ui.expectMessage(QStringLiteral(
            "Режим не загружен! Повторите действие ещё раз. Если не поможет, то перезапустите прибор ЛУВА."));
        showMode(2);
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_FALSE(page->content()->isEnabled());
    // The write button kept from mode 1's apply now stands for mode 2, not read well.
    ASSERT_TRUE(page->writeButton()->isEnabled());
    sim->clearRecord();
    {
        ScriptedUi ui;
        ui.expectError(QStringLiteral(
            "Данные не записаны: блок 2 не прочитан из прибора без ошибок. Прочитайте его ещё раз."));
        page->writeButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(sim->requestCount(), 0);
    // The cached entry for block 2 is still 528 zero bytes; nothing from the failed read or from
    // mode 1 was put there.
    EXPECT_EQ(cached(2), QByteArray(528, '\0'));
}

// An apply on mode 1 keeps the write button enabled across the switch to mode 2. The click then
// writes the freshly read mode 2, and mode 1's applied edit never reaches the device.
TEST_F(ModePageTest, TheButtonKeptAcrossTabsWritesTheFreshlyReadMode)
{
    openPage(Build::Zudu4);
    showMode(1);
    control<QSpinBox>("PrevStop")->setValue(80);
    apply();
    EXPECT_EQ(std::uint8_t(cached(1)[30]), 80);
    const QByteArray mode2 = sim->block(2);
    showMode(2);
    ASSERT_TRUE(page->writeButton()->isEnabled());
    sim->clearRecord();
    page->writeButton()->click();
    ASSERT_EQ(sim->requests().size(), 1u);
    // The single write addresses block 2.
    EXPECT_EQ(sim->requests()[0].word, 2);
    EXPECT_EQ(sim->block(2), mode2);
    // Mode 1 on the device still holds its original 90, not the applied 80.
    EXPECT_EQ(std::uint8_t(sim->block(1)[30]), 90);
}

// An out-of-range weight refuses the whole apply: the spin box edit made alongside it is not
// stored either, and the write button stays disabled.
TEST_F(ModePageTest, ACheckRefusalChangesNeitherTheBlockNorTheButton)
{
    openPage(Build::Zudu4);
    showMode(1);
    const QByteArray before = cached(1);
    control<QLineEdit>("eGruz1")->setText(QStringLiteral("-3"));
    emit control<QLineEdit>("eGruz1")->textEdited(QString());
    control<QSpinBox>("PrevStop")->setValue(70);
    {
        ScriptedUi ui;
        // The range's upper bound is formatted with a no-break space as the group separator.
        ui.expectError(QStringLiteral("Поле «eGruz1»: -3 вне диапазона от 0 до 9\u00A0999,9."));
        page->applyButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(cached(1), before);
    EXPECT_FALSE(page->writeButton()->isEnabled());
}

// The page follows the shared store entry of the mode it shows. Another read replaces the
// unapplied edit of 70 with the device's 100, a failed read disables the content, and a failure on
// another mode leaves the page alone.
TEST_F(ModePageTest, AnotherReadOfTheShownModeReplacesWhatThePageShows)
{
    openPage(Build::Zudu4);
    showMode(1);
    control<QSpinBox>("PrevStop")->setValue(70);
    QByteArray changed = sim->block(1);
    changed[30] = char(100);
    sim->setBlock(1, changed);
    // Another window reads mode 1 into the shared entry.
    ASSERT_TRUE(session->store->read(BlockId::Mode1).ok());
    EXPECT_EQ(control<QSpinBox>("PrevStop")->value(), 100);
    EXPECT_TRUE(page->content()->isEnabled());
    // A failed read of it leaves nothing on the page to edit.
    sim->addFault({CMD_READ_BLOCK, 1, -1}, {sim::FaultKind::NoReply});
    EXPECT_FALSE(session->store->read(BlockId::Mode1).ok());
    EXPECT_FALSE(page->content()->isEnabled());
    // A read of another mode changes nothing here.
    showMode(1);
    ASSERT_TRUE(page->content()->isEnabled());
    sim->addFault({CMD_READ_BLOCK, 2, -1}, {sim::FaultKind::NoReply});
    EXPECT_FALSE(session->store->read(BlockId::Mode2).ok());
    EXPECT_TRUE(page->content()->isEnabled());
}

// ---- Fill and the user's rules --------------------------------------------------------

TEST_F(ModePageTest, FillEdgeCases)
{
    // Signed bytes, an out-of-range equipment code and a spreader setting are filled into the
    // controls, and the fill runs none of the rules that user actions trigger.
    openPage(Build::Zudu4);
    QByteArray b = sim->block(1);
    // As signed bytes, 0xFC is -4 and 0x05 is 5, the values NullDown and NullUp must show.
    b[46] = char(0xFC);
    b[47] = char(0x05);
    b[0] = char(0xFF);
    sim->setBlock(1, b);
    b = sim->block(2);
    // Item 6 is the pick that the next test shows resets the thresholds when the user makes it.
    b[0] = char(6);
    b[50] = char(100);
    b[53] = char(0x08);
    sim->setBlock(2, b);

    showMode(1);
    EXPECT_EQ(control<QSpinBox>("NullDown")->value(), -4);
    EXPECT_EQ(control<QSpinBox>("NullUp")->value(), 5);
    EXPECT_EQ(control<QComboBox>("chbEquipment")->currentIndex(), -1);
    EXPECT_FALSE(control<QCheckBox>("chbSpreder")->isVisibleTo(page->content()));
    // The fill runs no box rule: winch 1 and its two channels all stay ticked.
    EXPECT_TRUE(control<QCheckBox>("cnbLeb1")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chbChannel1")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chbChannel2")->isChecked());

    showMode(2);
    EXPECT_EQ(control<QComboBox>("chbEquipment")->currentIndex(), 6);
    EXPECT_TRUE(control<QCheckBox>("chbSpreder")->isVisibleTo(page->content()));
    EXPECT_TRUE(control<QCheckBox>("chbSpreder")->isChecked());
    // Filled from the block, PsSound keeps 100; a user's pick of the same item would set it to 95.
    EXPECT_EQ(control<QSpinBox>("PsSound")->value(), 100); // nothing reset
}

// Picking item 6 as a user sets the thresholds to their fixed values and shows the spreader box.
TEST_F(ModePageTest, PickingTheSpreaderResetsTheThresholds)
{
    openPage(Build::Zudu4);
    showMode(1);
    QComboBox* equipment = control<QComboBox>("chbEquipment");
    equipment->setCurrentIndex(6);
    emit equipment->activated(6);
    EXPECT_EQ(control<QSpinBox>("PsSound")->value(), 95);
    EXPECT_EQ(control<QSpinBox>("Stop")->value(), 110);
    EXPECT_EQ(control<QSpinBox>("StopUnload2")->value(), -4);
    EXPECT_TRUE(control<QCheckBox>("chbSpreder")->isVisibleTo(page->content()));
}

// Captions of the six labels follow the channel and winch boxes, but only while the mode page is
// shown.
TEST_F(ModePageTest, CaptionsFollowTheBoxesWhileThePageIsShown)
{
    openPage(Build::Zudu4);
    showMode(1);
    page->refreshCaptions();
    // Winch 1 of channels 1 and 2, channels 3 and 4 of their own, winch 2 a sum.
    const std::pair<const char*, const char*> expected[] = {
        {"L1", "Канал 1"}, {"L2", "Канал 2"}, {"L3", "Лебёдка 2"},
        {"L4", "Лебёдка 3"}, {"L5", "Лебёдка 1"}, {"L6", "Суммарно"},
    };
    for (const auto& [label, text] : expected)
        EXPECT_EQ(control<QLabel>(label)->text(), QString::fromUtf8(text)) << label;

    // Ticking channel 2 unticks winch 1; the next refresh numbers the winches anew.
    QCheckBox* channel2 = control<QCheckBox>("chbChannel2");
    // The first click unticks channel 2 and leaves winch 1 ticked; the second ticks it again, and
    // only then is winch 1 unticked.
    channel2->click();
    EXPECT_TRUE(control<QCheckBox>("cnbLeb1")->isChecked()); // unticking runs no rule
    channel2->click();
    ASSERT_TRUE(channel2->isChecked());
    EXPECT_FALSE(control<QCheckBox>("cnbLeb1")->isChecked());
    window->show();
    window->showSheet(QStringLiteral("tsRegim"));
    // The refresh is not immediate, so the test waits up to two seconds for L2's new caption.
    ASSERT_TRUE(waitUntil([&] { return control<QLabel>("L2")->text() == QStringLiteral("Лебёдка 2"); }, 2000));
    EXPECT_EQ(control<QLabel>("L5")->text(), QStringLiteral("Суммарно"));

    // On another page the captions keep their texts.
    window->showSheet(QStringLiteral("tsIndent"));
    control<QCheckBox>("chbChannel1")->click();
    // After the wait, L1 still has the caption from the last refresh although channel 1 was
    // clicked.
    QTest::qWait(700);
    EXPECT_EQ(control<QLabel>("L1")->text(), QStringLiteral("Лебёдка 1"));
    window->close();
}

// Each module box enables its group: the current-module group follows TokModul and the indication
// group follows DopIndic. Bits of byte 52 pick the current module's radio button.
TEST_F(ModePageTest, ModuleBoxesEnableTheirGroups)
{
    openPage(Build::Zudu4);
    QByteArray b = sim->block(1);
    b[52] = char(0x10 | 0x02 | 0x08); // current modules, by crane
    sim->setBlock(1, b);
    showMode(1);
    auto* currents = control<QGroupBox>("GTok");
    EXPECT_TRUE(currents->isEnabled());
    // The third radio button is checked, matching the bits set in byte 52 above.
    EXPECT_TRUE(currents->findChildren<QRadioButton*>().at(2)->isChecked());
    EXPECT_FALSE(control<QGroupBox>("GInd")->isEnabled());
    control<QCheckBox>("DopIndic")->click();
    EXPECT_TRUE(control<QGroupBox>("GInd")->isEnabled());
    control<QCheckBox>("TokModul")->click();
    EXPECT_FALSE(currents->isEnabled());
}

// A spin box and the mode tab bar both ignore the wheel unless they have focus, so scrolling over
// the page neither edits a value nor reads another mode.
TEST_F(ModePageTest, TheWheelEditsOnlyAFocusedEditor)
{
    openPage(Build::Zudu4);
    showMode(1);
    window->show();
    window->showSheet(QStringLiteral("tsRegim"));
    QSpinBox* s = control<QSpinBox>("PrevStop");
    const int before = s->value();
    auto wheel = [&] {
        // An angle delta of 120 is one standard wheel notch, which steps a focused spin box by
        // one.
        QWheelEvent e(QPointF(5, 5), s->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &e);
    };
    wheel();
    EXPECT_EQ(s->value(), before);
    s->setFocus();
    ASSERT_TRUE(waitUntil([&] { return s->hasFocus(); }, 1000));
    wheel();
    EXPECT_EQ(s->value(), before + 1);

    // Nor does it switch the mode tab of an unfocused tab bar (which would read a mode).
    auto* tabs = control<QTabBar>("TabControl1");
    const int reads = sim->requestCount(CMD_READ_BLOCK);
    QWheelEvent overTabs(QPointF(5, 5), tabs->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tabs, &overTabs);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // No read request was sent, which confirms the tab did not move.
    EXPECT_EQ(sim->requestCount(CMD_READ_BLOCK), reads);
    window->close();
}

// Text set by code keeps all seven characters, while typing stops at six: "12345,67" ends as
// "12345,".
TEST_F(ModePageTest, CapacityLengthLimitsTypingOnly)
{
    openPage(Build::Zudu4);
    showMode(1);
    QLineEdit* crane = control<QLineEdit>("eSumGruz");
    crane->setText(QStringLiteral("1\u00A0234,5"));
    EXPECT_EQ(crane->text(), QStringLiteral("1\u00A0234,5")); // seven characters, set by code
    crane->clear();
    QTest::keyClicks(crane, QStringLiteral("12345,67"));
    EXPECT_EQ(crane->text(), QStringLiteral("12345,"));
}

// ---- Words ----------------------------------------------------------------------------

TEST_F(ModePageTest, TheModeWordsGoToTheTestTool)
{
    // A local TCP server stands in for the test tool and collects every byte it receives in order.
    struct Tool {
        QTcpServer server;
        QByteArray bytes;
        QTcpSocket* peer = nullptr;
    } tool;
    ASSERT_TRUE(tool.server.listen(QHostAddress::LocalHost));
    QObject::connect(&tool.server, &QTcpServer::newConnection, [&] {
        tool.peer = tool.server.nextPendingConnection();
        // Each readyRead appends everything available; words arrive with no separators between
        // them.
        QObject::connect(tool.peer, &QTcpSocket::readyRead, [&] { tool.bytes += tool.peer->readAll(); });
    });
    openPage(Build::Zudu4);
    window->show();
    window->showSheet(QStringLiteral("tsRegim"));
    session->notifier.setToolAddress(kLoopback, tool.server.serverPort());
    // The window finder always answers true, so the notifier sends its words.
    session->notifier.setWindowFinder([](const QString&) { return true; });
    // The first word opens the tool's connection and is not delivered.
    session->announce(QStringLiteral("ZuDuRegSet"));
    ASSERT_TRUE(waitUntil([&] { return tool.bytes == "ZuDuStart"; }));

    // Tab index 2 is what the expected sequence announces as "ZuDuRegim 2".
    page->tabs()->setCurrentIndex(2);
    control<QCheckBox>("cnbLeb1")->click(); // was ticked: unticked, no rule
    control<QCheckBox>("cnbLeb1")->click(); // ticked: channels 1 and 2 unticked in turn
    control<QCheckBox>("chbFuncAllWork")->click();
    // Channel 4 speaks when the mouse button is released over it: ticked, then not.
    QCheckBox* channel4 = control<QCheckBox>("chbChannel4");
    // Two full clicks on channel 4 announce it twice and leave it unticked.
    QTest::mouseClick(channel4, Qt::LeftButton, {}, channel4->rect().center());
    QTest::mouseClick(channel4, Qt::LeftButton, {}, channel4->rect().center());
    ASSERT_FALSE(channel4->isChecked());
    apply();
    page->writeButton()->click();
    const QByteArray expected =
        "ZuDuStartZuDuRegim 2Chanel1Chanel2AllWorkChanel4Chanel4ZuDuRegSetZuDuWriteRegim";
    // The wait's result is not checked; a short sequence still fails the EXPECT_EQ below.
    waitUntil([&] { return tool.bytes.size() >= expected.size(); }, 2000);
    EXPECT_EQ(tool.bytes, expected);
    window->close();
}

// ---- Names and what each build shows -------------------------------------------------

TEST_F(ModePageTest, ControlsKeepTheirNamesAndEachBuildHidesItsOwn)
{
    // Object names every build must keep; control() fails the test for any that is missing.
    const char* everywhere[] = {
        "TabControl1", "sBitBtn7", "bbRegSet", "chbEquipment", "cbRelayCnt", "cbBrutto", "eSumGruz",
        "eGruz1", "eGruz2", "eGruz3", "eGruz4", "eGruzL1", "eGruzL2", "chbChannel1", "chbChannel2",
        "chbChannel3", "chbChannel4", "cnbLeb1", "cnbLeb2", "L1", "L2", "L3", "L4", "L5", "L6",
        "chbFunSwitch", "chbSpreder", "LowSpeed1", "LowSpeed4", "StopUnload1", "StopUnload4",
        "chbLowSpeed_Inv", "chbUnload_Inv", "DopIndic", "GInd", "TokModul", "GTok", "BVS", "GBVS",
        "PrevStop", "Stop", "StopMax", "UpEnable", "Perekos", "Perekos2", "CycleStart", "CycleEnd",
        "NullDown", "NullUp", "PerIndFix", "DopPorog", "PsSound", "Edit1", "Edit4", "chbFuncPerekos",
        "chbFuncPrevStop", "chbFuncAutoCor", "Sound", "chbFuncAllWork", "chbFuncIndFix", "BipPower",
    };
    // Per build: the number of mode tabs, the button captions and the controls that must be
    // hidden. Zudu1a is not among the cases.
    const struct {
        Build build;
        int tabs;
        const char* write;
        const char* apply;
        std::vector<const char*> hidden;
    } cases[] = {
        {Build::Zudu4, 4, "ЗАПИСАТЬ РЕЖИМ В ЛУВА", "ПРИМЕНИТЬ", {"BVS", "GBVS", "chbSpreder"}},
        {Build::Zudu2w, 2, "Записать режим в ЛУВА", "Применить",
         {"eGruz3", "eGruz4", "chbChannel3", "chbChannel4", "L3", "L4", "eGruzL2", "cnbLeb2", "L6",
          "LowSpeed3", "LowSpeed4", "StopUnload3", "StopUnload4", "Edit3", "Edit4"}},
        {Build::Zudu5, 4, "Записать режим в ЛУВА", "Применить",
         {"eGruz4", "chbChannel4", "L4", "eGruzL2", "cnbLeb2", "L5", "L6", "LowSpeed4", "StopUnload4", "Edit4"}},
        {Build::Zudu1b, 4, "Записать режим в ЛУВА", "Применить", {"eGruz4", "L5", "L6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        for (const char* n : everywhere)
            control<QWidget>(n);
        EXPECT_EQ(page->tabs()->count(), c.tabs);
        EXPECT_EQ(page->writeButton()->text(), QString::fromUtf8(c.write));
        EXPECT_EQ(page->applyButton()->text(), QString::fromUtf8(c.apply));
        // Before any apply, the write button is disabled in every build.
        EXPECT_FALSE(page->writeButton()->isEnabled());
        for (const char* n : c.hidden)
            EXPECT_TRUE(control<QWidget>(n)->isHidden()) << n;
        // These controls stay visible in each of the listed builds.
        for (const char* n : {"eGruz1", "chbChannel2", "eGruzL1", "cnbLeb1", "PrevStop", "Edit1"})
            EXPECT_FALSE(control<QWidget>(n)->isHidden()) << n;
    }
}

TEST_F(ModePageTest, ThePageFitsTheWindowsDesignedWidth)
{
    for (Build build : {Build::Zudu4, Build::Zudu2w, Build::Zudu5, Build::Zudu1a, Build::Zudu1b}) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        openPage(build);
        {
            ScriptedUi ui;
            window->show();
            window->pageButton(QStringLiteral("tsRegim"))->click();
        }
        QTest::qWait(50); // the layouts settle
        // What the window takes beside its page area does not depend on its width, so at
        // the designed 1180 px the area is this wide.
        auto* area = window->findChild<QScrollArea*>(QStringLiteral("sScrollBox2"));
        ASSERT_NE(area, nullptr);
        // The window's width minus the viewport's width is what the window takes beside its page
        // area. For example, a 1000 px window with a 900 px viewport gives 100 px, so at 1180 px
        // the area is 1080 px.
        const int designedArea = 1180 - (window->width() - area->viewport()->width());
        // The mode sheet's minimum width must fit that area, so no horizontal scrolling is needed
        // at the designed width.
        EXPECT_LE(window->sheet(QStringLiteral("tsRegim"))->minimumSizeHint().width(), designedArea);
        window->hide();
    }
}

} // namespace
} // namespace luva::test
