// The pipelayer's mode page against the simulated limiter: the frames of its read and
// write, the round trip of block 1 through the page, the fill of a written-out block,
// an erased device, the writes that do not go through, the coefficient tabs, the
// reach corrections and the fit editor.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "bytes.h"
#include "pipelayer/fiteditor.h"
#include "fixtures.h"
#include "link/frame.h"
#include "locales.h"
#include "pipelayer/pipelayermodepage.h"
#include "pipelayer/pipelayerwindows.h"
#include "shell/windowset.h"
#include "scriptedui.h"
#include "shell/session.h"
#include "settings/settingswindow.h"

namespace luva::test {
namespace {

// Turns hex digit pairs into bytes. QByteArray::fromHex skips characters that are not hex digits,
// so the tables below can be written with spaces between the bytes.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Both messages are compared as whole strings. kApplyFailed is only the head of a failed apply's
// message: a second line naming the field or the fault follows it.
const QString kConfigured = QStringLiteral("Режим сконфигурирован!");
const QString kApplyFailed = QStringLiteral("Ошибка при обработке данных!\nПроверьте введёные значения.");
// "Лапкин" in code page 1251, then zeros to 32 bytes.
const QByteArray kNameField = hex("CB E0 EF EA E8 ED") + QByteArray(26, '\0');

// Gives the failure text for a byte comparison: the first index where the bytes differ, with both
// bytes in hex. For example, a = 01 02 and b = 01 03 give "byte 1: 02 instead of 03". Callers pass
// the actual bytes first and the expected bytes second.
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    // Only the shorter length is walked. When one array is a prefix of the other, the result is
    // "sizes differ" rather than an index.
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + QByteArray(1, a[i]).toHex().toStdString() + " instead of "
                   + QByteArray(1, b[i]).toHex().toStdString();
    return a.size() == b.size() ? "same" : "sizes differ";
}

// Reads four bytes at `at` as a float in host byte order. The caller must keep `at + 4` within the
// array.
float floatAt(const QByteArray& b, int at)
{
    float v;
    // memcpy avoids the alignment and aliasing trouble of casting the byte pointer. The tables
    // write 1.0 as 00 00 80 3F, low byte first, so on a little-endian host this reads back the
    // values in the comments.
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// A block as a device may hold it; bytes no field owns 0x5A.
QByteArray writtenOutBlock()
{
    // Every byte starts as 0x5A, so a byte the page writes without owning it shows up as a
    // difference after an apply.
    QByteArray b(528, '\x5A');
    // replace with a value of equal length overwrites in place, so the block stays 528 bytes long.
    auto put = [&](int at, const char* bytes) {
        const QByteArray v = hex(bytes);
        b.replace(at, v.size(), v);
    };
    put(0, "05 01");                                                        // device code 5, all relays
    put(2, "00 00 22 42");                                                  // 40.5 t
    put(6, "00 00 80 3F 33 33 73 3F 66 66 66 3F 9A 99 59 3F");              // 1; 0.95; 0.9; 0.85
    put(22, "CD CC 8C 3F 00 00 80 3F EC 51 78 3F 1F 85 6B 3F");             // 1.1; 1; 0.97; 0.92
    // Eleven one-byte fields, 38 to 48. Later tests show that 38 is PrevStop's byte and 46
    // CycleEnd's. FE and FC are the only bytes here that are negative as signed bytes, -2 and -4,
    // and the fill test expects those values in StopUnload and NullDown.
    put(38, "5A 50 64 5A 6E 78 FE 03 02 FC 05");
    put(49, "FB 26");                                                       // down; pre-stop, sound; all together
    put(51, "00 C0 04 44 BE E2 4B C0 08 8B AF 3C");                         // 531; -3.1857143; 0.0214286
    // Six floats from 63: the sgDeltaL corrections, row r at 63 + 4r. The tests on 67 (row 1) and
    // 79 (row 4) bear this out.
    put(63, "00 00 00 00 F3 8E D3 3D 47 77 50 3E 00 E3 99 3E 70 B6 C9 3E 2D 95 F7 3E");
    put(87, "00 00 48 41 00 00 80 3F 00 00 00 40 00 00 00 40 00 00 30 41"); // 12.5; 1; 2; 2; 11
    // Five (reach, load) pairs of sgVylet. Row r's reach is at 109 + 8r and its load at 113 + 8r;
    // for example, row 2's load is at 129.
    put(109, "00 00 20 41 00 00 48 42 00 00 A0 41 00 00 C0 41 00 00 F0 41 00 00 70 41 "
             "00 00 20 42 00 00 30 41 00 00 48 42 00 00 08 41");            // (10, 50) .. (50, 8.5)
    // The other eleven of the sixteen grid rows, 11 × 8 = 88 bytes, are zero and run to 236. Bytes
    // 237 to 256 keep their 0x5A.
    b.replace(149, 88, QByteArray(88, '\0'));
    put(257, "00 80 C8 42"); // 100.25
    return b;
}

// Each test gets a simulator holding pipelayer mode content, then a fresh session and settings
// window built over it.
class PipelayerPageTest : public SimulatorTest {
protected:
    void SetUp() override
    {
        SimulatorTest::SetUp();
        sim::DeviceSimulator::Options options;
        options.modes = sim::ModeContent::Pipelayer;
        options.statusSize = 32;
        // The options take effect only on a restart, so the simulator set up by the base fixture
        // is replaced here.
        restartSimulator(options);
        openWindow();
    }
    // The session and its windows, made anew under the default locale of the moment.
    void openWindow()
    {
        // The windows are built over *session, so they go before the session is replaced. No
        // window then outlives the session it refers to.
        window.reset();
        others.clear();
        if (session)
            session->link.disconnect();
        session = std::make_unique<Session>(profileFor(Build::Norda), dir.path());
        // A NoReply fault makes a read or a write wait one timeout, so a short timeout keeps those
        // cases brief.
        session->link.setReadTimeout(150);
        session->link.connectTo(kLoopback, sim->port());
        ASSERT_TRUE(session->link.isOpen());
        // The write appends this name to the block as 32 more bytes; kNameField holds the same
        // name.
        session->technicianName = QStringLiteral("Лапкин");
        window = std::make_unique<SettingsWindow>(*session);
        // Puts the mode page into the settings window and the fit editor into `others`, where the
        // next lines find them.
        installPipelayerWindows(*session, nullptr, window.get(), nullptr, others);
        page = window->findChild<PipelayerModePage*>();
        ASSERT_NE(page, nullptr);
        editor = others.find<FitEditor>(WindowKind::LoadChart);
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        window.reset();
        others.clear();
        session->link.disconnect();
        session.reset();
        SimulatorTest::TearDown();
    }

    // Looks a control up by object name. It uses EXPECT because gtest allows ASSERT only in
    // functions returning void.
    template <class W> W* control(const char* name) const
    {
        W* w = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* edit) const { return control<QLineEdit>(edit)->text(); }
    // setText sets the text as code would, not through keystrokes.
    void type(const char* edit, const QString& value) const { control<QLineEdit>(edit)->setText(value); }
    QString cell(QTableWidget* grid, int row, int column) const { return grid->item(row, column)->text(); }
    void setCell(QTableWidget* grid, int row, int column, const QString& value) const
    {
        grid->item(row, column)->setText(value);
    }
    // Every edit given a value, the coefficients of both sets, the reach grid's columns and
    // the strain axle's sensitivity.
    void enterEveryValue() const
    {
        // The eCoef* edits are typed here while the first tab is current, so this pass fills the
        // first set.
        for (const char* edit : {"eSumGruz", "eDlinaStr", "eAxisOffset", "eAxisHight", "eKGMa", "eKGMb",
                                 "eKGMc", "eLmin", "eLmax", "eCoefMode", "eCoefOpBack", "eCoefOpMiddle",
                                 "eCoefOpUp"})
            type(edit, QStringLiteral("1"));
        // The page keeps each tab's set apart, so the second pass below does not overwrite the
        // first set's values.
        control<QTabBar>("TabControl2")->setCurrentIndex(1);
        for (const char* edit : {"eCoefMode", "eCoefOpBack", "eCoefOpMiddle", "eCoefOpUp"})
            type(edit, QStringLiteral("2"));
        // Column 0 is left alone; only the reach and load columns of all sixteen rows are filled.
        for (int r = 0; r < 16; ++r)
            for (int c : {1, 2})
                setCell(control<QTableWidget>("sgVylet"), r, c, QStringLiteral("0"));
        control<QDoubleSpinBox>("eTenzo")->setValue(100);
    }

    // The tsRegim page button starts the block read. `message`, when given, is a message the read
    // must show; pending() returning zero means the message appeared.
    void read(const QString& message = {})
    {
        ScriptedUi ui;
        if (!message.isEmpty())
            ui.expectMessage(message);
        window->pageButton(QStringLiteral("tsRegim"))->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    // Every apply must show a message: kConfigured when it succeeds, or the failure text it is
    // given.
    void apply(const QString& message = kConfigured)
    {
        ScriptedUi ui;
        ui.expectMessage(message);
        control<QPushButton>("bbRegSet")->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    // The session's copy of block 1. A read fills it, an apply packs the controls into it, and
    // sBitBtn7 sends it.
    QByteArray cached() const { return session->store->bytes(BlockId::Mode1); }

    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    std::unique_ptr<SettingsWindow> window;
    WindowSet others;
    PipelayerModePage* page = nullptr;
    FitEditor* editor = nullptr;
};

// ---- Frames and the round trip ------------------------------------------------------------

TEST_F(PipelayerPageTest, ReadsAndWritesBlockOneWithItsFramesAndGivesItBackUnchanged)
{
    // openWindow runs inside the loop, so the page is rebuilt under each locale in turn.
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        openWindow();
        // The block is taken before the read, so the checks below can compare the cache and the
        // simulator with it.
        const QByteArray device = sim->block(1);
        // Clearing the record leaves exactly one request to count, the read's.
        sim->clearRecord();
        read();
        ASSERT_EQ(sim->requests().size(), 1u);
        EXPECT_EQ(sim->requests()[0].bytes, hex("0B 01 01 00 00 00 00 31 0D 0A"));
        EXPECT_EQ(window->currentSheet(), QStringLiteral("tsRegim"));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Изменение параметров"));
        ASSERT_EQ(cached(), device);
        // Until an apply there is nothing to write, so the write button starts disabled.
        EXPECT_FALSE(control<QPushButton>("sBitBtn7")->isEnabled());

        apply();
        // An apply with no control changed must pack exactly the bytes that were read.
        EXPECT_TRUE(cached() == device) << firstDifference(cached(), device);
        ASSERT_TRUE(control<QPushButton>("sBitBtn7")->isEnabled());
        sim->clearRecord();
        control<QPushButton>("sBitBtn7")->click();
        ASSERT_EQ(sim->requests().size(), 1u);
        const sim::ReceivedRequest w = sim->requests()[0];
        EXPECT_EQ(w.bytes, hex("0B 02 01 00 02 31 02 60 0D 0A"));
        // The written payload is the 528 block bytes followed by the 32 name bytes; a CRC byte and
        // the 0D 0A ending come after it.
        const QByteArray payload = device + kNameField;
        // Comparing the hex texts gives a readable diff when the bytes disagree.
        EXPECT_EQ(w.packet.toHex(' '), (payload + char(referenceCrc8(payload)) + hex("0D 0A")).toHex(' '));
        EXPECT_EQ(sim->block(1), device);
        // After a write that succeeds, the button is disabled again until the next apply.
        EXPECT_FALSE(control<QPushButton>("sBitBtn7")->isEnabled());
    }
}

TEST_F(PipelayerPageTest, FillShowsTheBlockAndAnApplyStoresTheHookAndTheForcedBits)
{
    sim->setBlock(1, writtenOutBlock());
    read();
    // Values as the page formats them: a comma separator, and at most four decimals. For example,
    // -3.1857143 shows as "-3,1857" and 0.0214286 as "0,0214".
    const std::pair<const char*, const char*> edits[] = {
        {"eSumGruz", "40,5"},   {"eCoefMode", "1,0"},     {"eCoefOpBack", "0,95"}, {"eCoefOpUp", "0,85"},
        {"eDlinaStr", "12,5"},  {"eAxisOffset", "1,0"},   {"eAxisHight", "2,0"},   {"eKGMa", "531,0"},
        {"eKGMb", "-3,1857"},   {"eKGMc", "0,0214"},      {"eLmin", "2,0"},        {"eLmax", "11,0"},
    };
    for (const auto& [edit, shown] : edits)
        EXPECT_EQ(text(edit), QString::fromUtf8(shown)) << edit;
    // Byte 0 holds 5, yet the combo shows index 1, and the apply below stores 1 in that byte.
    EXPECT_EQ(control<QComboBox>("chbEquipment")->currentIndex(), 1);
    EXPECT_EQ(control<QComboBox>("cbRelayCnt")->currentIndex(), 1);
    // These spins read their bytes as signed, so FE shows as -2 and FC as -4.
    EXPECT_EQ(control<QSpinBox>("StopUnload")->value(), -2);
    EXPECT_EQ(control<QSpinBox>("NullDown")->value(), -4);
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("eTenzo")->value(), 100.25);
    QTableWidget* loads = control<QTableWidget>("sgVylet");
    // Column 0 holds the row's own label rather than a value from the block.
    EXPECT_EQ(cell(loads, 0, 0), QStringLiteral("0"));
    // Row 4 is the fifth and last pair written, (50, 8.5).
    EXPECT_EQ(cell(loads, 4, 1), QStringLiteral("50,0"));
    EXPECT_EQ(cell(loads, 4, 2), QStringLiteral("8,5"));
    // Rows filled with zero bytes show "0,0", not blanks.
    EXPECT_EQ(cell(loads, 15, 1), QStringLiteral("0,0"));
    QTableWidget* corrections = control<QTableWidget>("sgDeltaL");
    // In sgDeltaL, column 0 of row r reads 3r: row 2 shows 6, and row 4 is the 12-degree row used
    // below.
    EXPECT_EQ(cell(corrections, 2, 0), QStringLiteral("6"));
    // Row 2's correction comes from the float at 71 and is shown with five decimals.
    EXPECT_EQ(cell(corrections, 2, 1), QStringLiteral("0,20358"));
    // A read leaves the correction button disabled until the offset is typed.
    EXPECT_FALSE(control<QPushButton>("bbCalcCorrForBoom")->isEnabled());
    // Five points and the curve: rows 1 and 2, then ten steps to 50 m.
    EXPECT_EQ(control<LoadChartView>("chrGruz")->curve().points.size(), 5u);
    EXPECT_EQ(control<LoadChartView>("chrGruz")->curve().line.size(), 12u);

    apply();
    QByteArray expected = writtenOutBlock();
    expected[0] = 1; // whatever the device held, the page stores the hook
    EXPECT_TRUE(cached() == expected) << firstDifference(cached(), expected);

    // Bits the apply forces, the others as read.
    QByteArray bits = writtenOutBlock();
    bits.replace(49, 2, hex("13 C7"));
    sim->setBlock(1, bits);
    read();
    apply();
    EXPECT_EQ(cached().mid(49, 2), hex("FB E6"));
}

TEST_F(PipelayerPageTest, ValuesTheControlsRoundOrClampGoBackAsRead)
{
    QByteArray odd = writtenOutBlock();
    odd[0] = 1;
    // The combo has no entry for 7 and shows index -1, yet byte 1 goes back as 7.
    odd[1] = 7;                          // no such relay mode
    odd[38] = char(127);                 // above PrevStop's range
    odd.replace(2, 4, hex("B7 E6 45 41"));   // 12.3688268... t, shown "12,3688"
    odd.replace(257, 4, hex("D3 E9 F6 42")); // 123.4566879..., six decimals in the spin
    odd.replace(113, 4, hex("0A D7 A3 3C")); // 0.02 as a single, shown "0,02"
    sim->setBlock(1, odd);
    read();
    EXPECT_EQ(control<QComboBox>("cbRelayCnt")->currentIndex(), -1);
    // The spin clamps 127 to 125 for display. Since the spin is not touched, the apply stores the
    // 127 that was read.
    EXPECT_EQ(control<QSpinBox>("PrevStop")->value(), 125);
    apply();
    // A control that is not changed packs the bytes it was filled from, not its rounded or clamped
    // display.
    EXPECT_TRUE(cached() == odd) << firstDifference(cached(), odd);

    // Changed, each control stores what it shows.
    control<QSpinBox>("PrevStop")->setValue(100);
    type("eSumGruz", QStringLiteral("12,5"));
    control<QDoubleSpinBox>("eTenzo")->setValue(99.5);
    apply();
    EXPECT_EQ(std::uint8_t(cached()[38]), 100);
    EXPECT_EQ(cached().mid(2, 4), hex("00 00 48 41"));
    EXPECT_EQ(cached().mid(257, 4), hex("00 00 C7 42"));
    EXPECT_EQ(std::uint8_t(cached()[1]), 7);
}

TEST_F(PipelayerPageTest, AnErasedDeviceShowsBlanksOnceAndCanBeConfigured)
{
    // Every byte 0xFF stands for a device that was never written.
    QByteArray erased(528, '\xFF');
    sim->setBlock(1, erased);
    read(QStringLiteral("В приборе не заданы некоторые значения режима (прибор не настраивался). Они оставлены "
                        "пустыми: задайте их перед применением режима."));
    EXPECT_EQ(text("eSumGruz"), QString());
    EXPECT_EQ(text("eCoefMode"), QString());
    EXPECT_EQ(cell(control<QTableWidget>("sgVylet"), 0, 1), QString());
    EXPECT_EQ(control<QDoubleSpinBox>("eTenzo")->text().trimmed(), QString());
    EXPECT_TRUE(control<LoadChartView>("chrGruz")->curve().points.empty());

    // Nothing blank is packed: the apply names the first blank and stores nothing.
    apply(kApplyFailed + QStringLiteral("\nПоле «eDlinaStr»: «» не число."));
    // A failed apply leaves the cache as it was read, and leaves the write button disabled.
    EXPECT_EQ(cached(), erased);
    EXPECT_FALSE(control<QPushButton>("sBitBtn7")->isEnabled());

    // Everything entered, both coefficient sets included.
    enterEveryValue();
    // The offset was typed: the apply computes the corrections.
    ASSERT_TRUE(control<QPushButton>("bbCalcCorrForBoom")->isEnabled());
    apply();
    const QByteArray b = cached();
    // Offsets of every float field: 2 to 37 hold the capacity and both coefficient sets; 51 to 106
    // hold the three fit coefficients, the six corrections and the five geometry values; 109 to
    // 236 hold the grid; 257 holds eTenzo.
    std::vector<int> floats;
    for (int at = 2; at <= 34; at += 4)
        floats.push_back(at);
    for (int at = 51; at <= 103; at += 4)
        floats.push_back(at);
    for (int at = 109; at <= 233; at += 4)
        floats.push_back(at);
    floats.push_back(257);
    // Every field must be packed as a finite float; none may keep the 0xFF pattern.
    for (int at : floats)
        EXPECT_TRUE(std::isfinite(floatAt(b, at))) << "float at " << at;
    // Offset 22 starts the second set, typed as 2; offset 6 starts the first set, typed as 1.
    EXPECT_EQ(floatAt(b, 22), 2.0f);
    EXPECT_EQ(floatAt(b, 6), 1.0f);
    // Row 0's reach, at 109, was typed as 0.
    EXPECT_EQ(floatAt(b, 109), 0.0f);
    EXPECT_EQ(floatAt(b, 257), 100.0f);
    EXPECT_EQ(b.mid(261), erased.mid(261)); // bytes no field owns as read
}

// ---- Round trips control by control -------------------------------------------------------

// Every byte outside `owned` as before, and at least one inside changed.
void expectOnlyChanged(const QByteArray& before, const QByteArray& after, const std::vector<std::pair<int, int>>& owned)
{
    ASSERT_EQ(after.size(), before.size());
    bool changed = false;
    // A byte counts as owned when it lies in any of the ranges. Sound and NaprTenzo, for example,
    // both own byte 49.
    for (int i = 0; i < before.size(); ++i) {
        const bool own = std::any_of(owned.begin(), owned.end(),
                                     [i](const auto& o) { return i >= o.first && i < o.first + o.second; });
        if (own)
            changed = changed || after[i] != before[i];
        else
            EXPECT_EQ(std::uint8_t(after[i]), std::uint8_t(before[i])) << "byte " << i;
    }
    EXPECT_TRUE(changed);
}

// The simulator's block, and a device never set up once configured through the page:
// filled and applied back it gives the same 528 bytes, and one control changed changes
// exactly the bytes of its field; in the C and the Russian locale.
TEST_F(PipelayerPageTest, OneControlChangedChangesExactlyItsBytes)
{
    struct Change {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<int, int>> bytes;
    };
    // Builds the decimal text with the current locale's separator, so the typed text parses under
    // the C locale as well as the Russian one.
    auto number = [](const char* whole, const char* fraction) {
        return QString::fromLatin1(whole) + QLocale().decimalPoint() + QString::fromLatin1(fraction);
    };
    // Each range is (offset, length) in the block. For example, the crane's eCoefOpMiddle is third
    // in the first set: 6 + 4·2 = 14. The column's eCoefOpUp is fourth in the second set: 22 + 4·3
    // = 34.
    const std::vector<Change> changes{
        {"eSumGruz", [&] { type("eSumGruz", number("41", "5")); }, {{2, 4}}},
        {"eDlinaStr", [&] { type("eDlinaStr", number("13", "25")); }, {{87, 4}}},
        {"eAxisHight", [&] { type("eAxisHight", number("2", "75")); }, {{95, 4}}},
        {"eKGMb", [&] { type("eKGMb", number("-3", "5")); }, {{55, 4}}},
        {"eLmax", [&] { type("eLmax", number("12", "75")); }, {{103, 4}}},
        {"eCoefOpMiddle of the crane", [&] { type("eCoefOpMiddle", number("0", "7")); }, {{14, 4}}},
        {"eCoefOpUp of the column",
         [&] {
             control<QTabBar>("TabControl2")->setCurrentIndex(1);
             type("eCoefOpUp", number("0", "6"));
         },
         {{34, 4}}},
        {"CycleEnd",
         [&] {
             auto* s = control<QSpinBox>("CycleEnd");
             // Switching between 5 and 6 changes the value whatever the block held.
             s->setValue(s->value() == 5 ? 6 : 5);
         },
         {{46, 1}}},
        {"Sound", [&] { control<QCheckBox>("Sound")->toggle(); }, {{49, 1}}},
        {"NaprTenzo",
         [&] {
             // Checks the first radio that is not checked, so the group's choice always changes.
             for (QRadioButton* r : control<QGroupBox>("NaprTenzo")->findChildren<QRadioButton*>())
                 if (!r->isChecked()) {
                     r->setChecked(true);
                     break;
                 }
         },
         {{49, 1}}},
        {"eTenzo", [&] { control<QDoubleSpinBox>("eTenzo")->setValue(123.5); }, {{257, 4}}},
        {"sgVylet load 3", [&] { setCell(control<QTableWidget>("sgVylet"), 2, 2, number("7", "25")); }, {{129, 4}}},
        {"sgDeltaL 12 degrees", [&] { setCell(control<QTableWidget>("sgDeltaL"), 4, 1, number("0", "3")); },
         {{79, 4}}},
    };
    // First checks that a plain read and apply give the device's block back. Each change then
    // starts from a fresh read, so the changes before it do not carry over into its bytes.
    auto checkDevice = [&] {
        const QByteArray device = sim->block(1);
        read();
        apply();
        EXPECT_TRUE(cached() == device) << firstDifference(cached(), device);
        for (const Change& c : changes) {
            SCOPED_TRACE(c.what);
            read();
            // A read keeps the coefficient tab, and the first set's edits need the first tab, so
            // each change starts there.
            control<QTabBar>("TabControl2")->setCurrentIndex(0);
            c.change();
            apply();
            // Compared with `device`, because each fresh read refills the cache with it.
            expectOnlyChanged(device, cached(), c.bytes);
        }
    };
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        // A fresh simulator for each locale restores the block that the previous pass overwrote.
        restartSimulator({.statusSize = 32, .modes = sim::ModeContent::Pipelayer});
        openWindow();
        {
            SCOPED_TRACE("the simulator's block");
            checkDevice();
        }

        // A device never set up: everything entered once, written, then read again.
        sim->setBlock(1, QByteArray(528, '\xFF'));
        read(QStringLiteral("В приборе не заданы некоторые значения режима (прибор не настраивался). Они оставлены "
                            "пустыми: задайте их перед применением режима."));
        enterEveryValue();
        apply();
        control<QPushButton>("sBitBtn7")->click();
        // The write sent exactly the cache. Bytes 261 to 527, 267 of them, stay 0xFF because no
        // field owns them.
        ASSERT_EQ(sim->block(1), cached());
        EXPECT_EQ(sim->block(1).mid(261), QByteArray(267, '\xFF'));
        {
            SCOPED_TRACE("a device never set up");
            // This second pass works on the block the page itself wrote from blanks.
            checkDevice();
        }
    }
}

// A coefficient typed over and typed back to what the fill showed stores the value it
// was filled from, not the one typed in between.
TEST_F(PipelayerPageTest, ACoefficientTypedBackStoresWhatItShows)
{
    sim->setBlock(1, writtenOutBlock());
    read();
    type("eCoefOpBack", QStringLiteral("0,5"));
    apply();
    // "0,5" packs as 00 00 00 3F.
    EXPECT_EQ(cached().mid(10, 4), hex("00 00 00 3F"));
    type("eCoefOpBack", QStringLiteral("0,95"));
    apply();
    EXPECT_EQ(cached().mid(10, 4), hex("33 33 73 3F"));
    // and the same through a switch of the tabs
    type("eCoefOpBack", QStringLiteral("0,5"));
    control<QTabBar>("TabControl2")->setCurrentIndex(1);
    control<QTabBar>("TabControl2")->setCurrentIndex(0);
    // Switching away from the tab and back keeps the typed text, not the value the fill showed.
    EXPECT_EQ(text("eCoefOpBack"), QStringLiteral("0,5"));
    type("eCoefOpBack", QStringLiteral("0,95"));
    apply();
    EXPECT_EQ(cached().mid(10, 4), hex("33 33 73 3F"));
}

// With several faults at once the message names the first the page checks: the
// edits above the coefficients, the coefficients, eTenzo, the grids; then, among
// values the block refuses, the first in the block's order.
TEST_F(PipelayerPageTest, OfSeveralFaultsTheFirstCheckedIsNamed)
{
    sim->setBlock(1, writtenOutBlock());
    // Each call starts from a fresh read, adds the faults and clicks apply, expecting a message.
    // It returns the text of the last message shown, or an empty text if none was shown.
    auto messageOf = [&](const std::function<void()>& faults) {
        read();
        faults();
        ScriptedUi ui;
        ui.expectMessage();
        control<QPushButton>("bbRegSet")->click();
        EXPECT_EQ(ui.pending(), 0);
        // A failed apply must leave the cache as read.
        EXPECT_EQ(cached(), writtenOutBlock());
        return ui.shown().empty() ? QString() : ui.shown().back().text;
    };
    // At its minimum the spin shows an empty text, which the apply reports as «» not being a
    // number.
    auto blankTenzo = [&] {
        auto* s = control<QDoubleSpinBox>("eTenzo");
        s->setValue(s->minimum());
    };
    // An edit fault is named before a coefficient fault.
    EXPECT_EQ(messageOf([&] {
                  type("eCoefMode", QStringLiteral("y"));
                  type("eDlinaStr", QStringLiteral("x"));
              }),
              kApplyFailed + QStringLiteral("\nПоле «eDlinaStr»: «x» не число."));
    // A coefficient fault is named before eTenzo.
    EXPECT_EQ(messageOf([&] {
                  type("eCoefMode", QStringLiteral("y"));
                  blankTenzo();
              }),
              kApplyFailed + QStringLiteral("\nОдин из коэффициентов введён не верно."));
    // eTenzo is named before a grid cell.
    EXPECT_EQ(messageOf([&] {
                  blankTenzo();
                  setCell(control<QTableWidget>("sgVylet"), 1, 1, QStringLiteral("z"));
              }),
              kApplyFailed + QStringLiteral("\nПоле «eTenzo»: «» не число."));
    // 1e39 is above the largest single-precision float, about 3.4e38, so it parses but cannot be
    // packed.
    EXPECT_EQ(messageOf([&] { type("eSumGruz", QStringLiteral("1e39")); }),
              kApplyFailed + QStringLiteral("\nПоле «eSumGruz»: «1e39» вне диапазона."));
    // Refused by the block: the crane's capacity before the boom and the grid.
    const QString capacity = messageOf([&] { type("eSumGruz", QStringLiteral("-1")); });
    EXPECT_TRUE(capacity.startsWith(kApplyFailed + QStringLiteral("\nПоле «"))) << capacity.toStdString();
    // The capacity at offset 2 comes before eDlinaStr at 87 and the grid cell at 117, so it is
    // named even with both of those faults present.
    EXPECT_EQ(messageOf([&] {
                  setCell(control<QTableWidget>("sgVylet"), 1, 1, QStringLiteral("1e39"));
                  type("eDlinaStr", QStringLiteral("-2"));
                  type("eSumGruz", QStringLiteral("-1"));
              }),
              capacity);
    const QString cell = messageOf([&] { setCell(control<QTableWidget>("sgVylet"), 1, 1, QStringLiteral("1e39")); });
    EXPECT_NE(cell, capacity);
    // sgDeltaL row 1 lies at 67, before sgVylet row 1 at 117, so both faults together give the
    // correction's message alone.
    EXPECT_EQ(messageOf([&] {
                  setCell(control<QTableWidget>("sgVylet"), 1, 1, QStringLiteral("1e39"));
                  setCell(control<QTableWidget>("sgDeltaL"), 1, 1, QStringLiteral("1e39"));
              }),
              messageOf([&] { setCell(control<QTableWidget>("sgDeltaL"), 1, 1, QStringLiteral("1e39")); }));
}

// ---- Writes that do not go through --------------------------------------------------------

TEST_F(PipelayerPageTest, AfterAFailedReadNothingIsAppliedOrWritten)
{
    // A good read and apply come first, so the write button is enabled before the failed read.
    read();
    apply();
    ASSERT_TRUE(control<QPushButton>("sBitBtn7")->isEnabled());
    sim->addFault({CMD_READ_BLOCK, 1, -1}, {sim::FaultKind::NoReply});
    read(QStringLiteral(
        "Режим не загружен! Повторите действие ещё раз. Если не поможет, то перезапустите прибор ЛУВА."));
    EXPECT_FALSE(page->showsDeviceData());
    // After a failed read the cache is zero bytes, not the earlier block.
    EXPECT_EQ(cached(), QByteArray(528, '\0'));
    // the page marks that its controls hold no device data
    ASSERT_TRUE(window->noDeviceDataMark()->isVisibleTo(window.get()));
    EXPECT_EQ(window->noDeviceDataMark()->text(), QStringLiteral("Режим не загружен! Повторите действие ещё раз."));
    sim->clearRecord();
    EXPECT_FALSE(control<QPushButton>("bbRegSet")->isEnabled());
    {
        ScriptedUi ui;
        ui.expectError(QStringLiteral("Режим не загружен! Повторите действие ещё раз."));
        ui.expectError(QStringLiteral(
            "Данные не записаны: блок 1 не прочитан из прибора без ошибок. Прочитайте его ещё раз."));
        // Called directly because the apply button is disabled; the page must still refuse.
        page->onApplyClicked(); // as if the button could be pressed
        // The write is refused too, with its own message, and no request reaches the simulator.
        control<QPushButton>("sBitBtn7")->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(sim->requestCount(), 0);
    // The write button stays enabled after a failed read, but a click only shows the refusal.
    EXPECT_TRUE(control<QPushButton>("sBitBtn7")->isEnabled());

    // A CRC mismatch: the journal page, the caption, the same refusals.
    sim->addFault({CMD_READ_BLOCK, 1, -1}, {sim::FaultKind::WrongCrc});
    read(QStringLiteral("Режим не загружен! Повторите действие ещё раз."));
    // After the CRC fault the window shows the tsNone sheet, and the store marks block 1 as not
    // writable.
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNone"));
    EXPECT_FALSE(session->store->canWrite(BlockId::Mode1));
}

TEST_F(PipelayerPageTest, AWriteThatFailsIsReportedAndCanBeRepeated)
{
    read();
    apply();
    struct Case {
        sim::FaultKind fault;
        const char* message;
    };
    const Case cases[] = {
        {sim::FaultKind::RefuseAck, "Прибор не принял запись (ответ 00 00 00). Повторите запись."},
        {sim::FaultKind::NoReply, nullptr},
    };
    for (const Case& c : cases) {
        // The fault matches writes of block 1. Each case adds its own fault before the click.
        sim->addFault({CMD_WRITE_BLOCK, 1, -1}, {c.fault});
        ScriptedUi ui;
        ui.expectError(c.message ? QString::fromUtf8(c.message) : QString());
        control<QPushButton>("sBitBtn7")->click();
        EXPECT_EQ(ui.pending(), 0);
        ASSERT_FALSE(ui.shown().empty());
        // The message for a write that got no reply is checked only by its first sentence.
        if (!c.message) {
            EXPECT_TRUE(ui.shown().back().text.startsWith(
                QStringLiteral("Данные блока 1 переданы в прибор, но подтверждение записи не получено.")));
        }
        // A failed write keeps the button enabled, so the write can be repeated.
        EXPECT_TRUE(control<QPushButton>("sBitBtn7")->isEnabled());
        // Reconnecting gives the next case, and the final write, a fresh link.
        session->link.disconnect();
        session->link.connectTo(kLoopback, sim->port());
    }
    // This write succeeds, so the faults added above no longer act on it. After it the simulator
    // holds the cache and the button is disabled.
    control<QPushButton>("sBitBtn7")->click();
    EXPECT_FALSE(control<QPushButton>("sBitBtn7")->isEnabled());
    EXPECT_EQ(sim->block(1), cached());
}

// ---- The page's rules ---------------------------------------------------------------------

TEST_F(PipelayerPageTest, CoefficientTabsKeepEachSet)
{
    sim->setBlock(1, writtenOutBlock());
    read();
    QTabBar* tabs = control<QTabBar>("TabControl2");
    type("eCoefOpBack", QStringLiteral("0,5"));
    tabs->setCurrentIndex(1);
    // The second tab shows the second set from bytes 22 to 37: 1,1 and 0,97.
    EXPECT_EQ(text("eCoefMode"), QStringLiteral("1,1"));
    EXPECT_EQ(text("eCoefOpMiddle"), QStringLiteral("0,97"));
    type("eCoefOpUp", QStringLiteral("0,125"));
    tabs->setCurrentIndex(0);
    EXPECT_EQ(text("eCoefOpBack"), QStringLiteral("0,5"));

    // A letter after the digits keeps the tab and stores nothing.
    type("eCoefMode", QStringLiteral("1,2x"));
    {
        ScriptedUi ui;
        ui.expectMessage(QStringLiteral("Один из коэффициентов введён не верно."));
        tabs->setCurrentIndex(1);
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(text("eCoefMode"), QStringLiteral("1,2x"));
    type("eCoefMode", QStringLiteral("1"));
    apply();
    // First set: 1, the typed 0.5, and 0.9 and 0.85 as read. Second set: only its last value
    // changed, to the typed 0.125, 00 00 00 3E.
    EXPECT_EQ(cached().mid(6, 16), hex("00 00 80 3F 00 00 00 3F 66 66 66 3F 9A 99 59 3F"));
    EXPECT_EQ(cached().mid(22, 16), hex("CD CC 8C 3F 00 00 80 3F EC 51 78 3F 00 00 00 3E"));
    // A read keeps the tab and shows its set.
    tabs->setCurrentIndex(1);
    read();
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(text("eCoefMode"), QStringLiteral("1,1"));
}

TEST_F(PipelayerPageTest, ReachCorrectionsFollowTheOffsetButtonAndTheApply)
{
    sim->setBlock(1, writtenOutBlock());
    read();
    QPushButton* correction = control<QPushButton>("bbCalcCorrForBoom");
    QTableWidget* grid = control<QTableWidget>("sgDeltaL");
    // The height has no change rule: the corrections stay stale.
    type("eAxisHight", QStringLiteral("0"));
    EXPECT_FALSE(correction->isEnabled());
    // After a read, hand edits of the table are packed as typed.
    setCell(grid, 1, 1, QStringLiteral("0,5"));
    apply();
    EXPECT_EQ(cached().mid(67, 4), hex("00 00 00 3F"));

    // Typing in the offset enables the button even when the text is not a number.
    type("eAxisOffset", QStringLiteral("x"));
    ASSERT_TRUE(correction->isEnabled());
    {
        ScriptedUi ui;
        // An offset that is not a number gives a message. It leaves the grid and the enabled
        // button as they were.
        ui.expectMessage(QStringLiteral("Смещение оси задано неверно"));
        correction->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_TRUE(correction->isEnabled());
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("0,5"));

    // Offset 0 and height 2: h sin A, computed by the button.
    type("eAxisOffset", QStringLiteral("0"));
    type("eAxisHight", QStringLiteral("2"));
    control<QTabWidget>("PageControl3")->setCurrentIndex(1);
    // The click brings PageControl3 back to its first tab and disables the button until the offset
    // changes again.
    correction->click();
    EXPECT_EQ(control<QTabWidget>("PageControl3")->currentIndex(), 0);
    EXPECT_FALSE(correction->isEnabled());
    EXPECT_EQ(cell(grid, 5, 1), QStringLiteral("0,51764"));

    // With the button enabled the apply recomputes the table over hand edits.
    type("eAxisOffset", QStringLiteral("1"));
    // The hand edit of 7 is overwritten, because the apply recomputes the table while the button
    // is enabled.
    setCell(grid, 1, 1, QStringLiteral("7"));
    apply();
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("0,1033"));
    EXPECT_FLOAT_EQ(floatAt(cached(), 67), 0.1033f);
    EXPECT_FLOAT_EQ(floatAt(cached(), 83), 0.48356f);
    // Row 0, at 0 degrees, stays exactly 0 with offset 1 as well.
    EXPECT_EQ(floatAt(cached(), 63), 0.0f);
}

TEST_F(PipelayerPageTest, TheFitEditorWorksOnCopiesAndHandsBackOnOk)
{
    sim->setBlock(1, writtenOutBlock());
    read();
    QTableWidget* pageGrid = control<QTableWidget>("sgVylet");
    struct Run {
        bool ok;
        QString ma;
    };
    // The first run cancels and must leave the page as read; the second run accepts and hands the
    // editor's values back.
    for (const Run& run : {Run{false, QStringLiteral("531,0")}, Run{true, QStringLiteral("16,0004")}}) {
        // The page calls this runner with the editor and takes its return value as the dialog's
        // result, which bbOk or bbCancel set.
        page->setEditorRunner([&](FitEditor& e) {
            // The editor's grid is filled from the page's sixteen rows, so row 4 shows the page's
            // 50,0.
            auto* grid = e.findChild<QTableWidget*>(QStringLiteral("sgMakeGruz"));
            EXPECT_EQ(grid->rowCount(), 16);
            EXPECT_EQ(grid->item(4, 1)->text(), QStringLiteral("50,0"));
            EXPECT_EQ(e.maText(), QStringLiteral("531,0"));
            // bbClear empties the editor's points but leaves its coefficient texts.
            e.findChild<QPushButton*>(QStringLiteral("bbClear"))->click();
            EXPECT_TRUE(e.curve().points.empty());
            EXPECT_EQ(e.maText(), QStringLiteral("531,0"));
            // Fewer than three points: a message, nothing changes.
            grid->item(1, 1)->setText(QStringLiteral("2"));
            grid->item(1, 2)->setText(QStringLiteral("10"));
            {
                ScriptedUi ui;
                ui.expectMessage(kFitTooFewPoints);
                e.findChild<QPushButton*>(QStringLiteral("bbCalc"))->click();
                EXPECT_EQ(ui.pending(), 0);
            }
            EXPECT_EQ(e.maText(), QStringLiteral("531,0"));
            // With the points (1, 12), (2, 10), (4, 6) and (5, 5.2), the fit gives ma 16,0004 and
            // mb 1,9997.
            for (auto [row, reach, load] :
                 {std::tuple{0, "1", "12"}, std::tuple{2, "4", "6"}, std::tuple{3, "5", "5,2"}}) {
                grid->item(row, 1)->setText(QString::fromUtf8(reach));
                grid->item(row, 2)->setText(QString::fromUtf8(load));
            }
            e.findChild<QPushButton*>(QStringLiteral("bbCalc"))->click();
            EXPECT_EQ(e.maText(), QStringLiteral("16,0004"));
            EXPECT_EQ(e.mbText(), QStringLiteral("1,9997"));
            EXPECT_EQ(e.curve().line.size(), 12u);
            e.show();
            e.findChild<QPushButton*>(run.ok ? QStringLiteral("bbOk") : QStringLiteral("bbCancel"))->click();
            return e.result();
        });
        control<QPushButton>("bbMakeGruz")->click();
        EXPECT_EQ(text("eKGMa"), run.ma);
        // After Cancel, row 1 keeps the 20,0 that was read. After OK, it holds the 2 typed in the
        // editor, and row 4 holds the 0 left by bbClear.
        EXPECT_EQ(cell(pageGrid, 1, 1), run.ok ? QStringLiteral("2") : QStringLiteral("20,0"));
        EXPECT_EQ(cell(pageGrid, 4, 2), run.ok ? QStringLiteral("0") : QStringLiteral("8,5"));
    }
    // The page's chart follows the new points and coefficients.
    EXPECT_EQ(control<LoadChartView>("chrGruz")->curve().points.size(), 4u);
    EXPECT_EQ(control<LoadChartView>("chrGruz")->curve().line.size(), 12u);
    apply();
    // Row 1's pair is at 117 and ma at 51. Row 4's pair, at 141, is packed as zeros.
    EXPECT_EQ(cached().mid(117, 8), hex("00 00 00 40 00 00 20 41"));     // (2, 10)
    EXPECT_FLOAT_EQ(floatAt(cached(), 51), 16.0004f);
    EXPECT_EQ(cached().mid(141, 8), QByteArray(8, '\0'));
}

TEST_F(PipelayerPageTest, ACoefficientThatIsNotANumberReachesTheErrorBox)
{
    sim->setBlock(1, writtenOutBlock());
    read();
    // "-" passes the editor's key filter but is not a number, so taking it back must end in the
    // error box.
    page->setEditorRunner([](FitEditor& e) {
        auto* ma = e.findChild<QLineEdit*>(QStringLiteral("eKoefGruzMa"));
        ma->setText(QStringLiteral("-"));
        e.show();
        e.findChild<QPushButton*>(QStringLiteral("bbOk"))->click();
        return e.result();
    });
    const std::size_t before = control<LoadChartView>("chrGruz")->curve().line.size();
    {
        ScriptedUi ui;
        ui.expectError(QStringLiteral("«-» — не число."));
        control<QPushButton>("bbMakeGruz")->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    // The page keeps the text as handed back, and the chart keeps its old curve. The apply then
    // names eKGMa.
    EXPECT_EQ(text("eKGMa"), QStringLiteral("-"));
    EXPECT_EQ(control<LoadChartView>("chrGruz")->curve().line.size(), before);
    apply(kApplyFailed + QStringLiteral("\nПоле «eKGMa»: «-» не число."));
}

TEST_F(PipelayerPageTest, TheReadAndTheWriteAnnounceTheirWords)
{
    // A TCP listener that collects every byte the session's notifier sends.
    struct Tool {
        QTcpServer server;
        QByteArray bytes;
        QTcpSocket* peer = nullptr;
    } tool;
    ASSERT_TRUE(tool.server.listen(QHostAddress::LocalHost));
    QObject::connect(&tool.server, &QTcpServer::newConnection, [&] {
        tool.peer = tool.server.nextPendingConnection();
        QObject::connect(tool.peer, &QTcpSocket::readyRead, [&] { tool.bytes += tool.peer->readAll(); });
    });
    session->notifier.setToolAddress(kLoopback, tool.server.serverPort());
    // The finder reports every window as found.
    session->notifier.setWindowFinder([](const QString&) { return true; });
    // The first word opens the tool's connection and is not delivered.
    session->announce(QStringLiteral("AllWork"));
    // Only after this start word arrives do the read and the write send theirs.
    ASSERT_TRUE(waitUntil([&] { return tool.bytes == "ZuDuStart"; }));
    read();
    // Neither the apply, the set switch, the correction nor the editor says a word.
    control<QTabBar>("TabControl2")->setCurrentIndex(1);
    // The button is enabled by hand so its click runs the correction.
    control<QPushButton>("bbCalcCorrForBoom")->setEnabled(true);
    control<QPushButton>("bbCalcCorrForBoom")->click();
    // The runner returns the editor's result without pressing a button.
    page->setEditorRunner([](FitEditor& e) { return e.result(); });
    control<QPushButton>("bbMakeGruz")->click();
    apply();
    control<QPushButton>("sBitBtn7")->click();
    // The start word, the read's word and the write's word, with nothing between them.
    const QByteArray expected = "ZuDuStartZuDuRegim -1ZuDuWriteRegim";
    // The wait's outcome is not asserted; the comparison below reports any shortfall.
    waitUntil([&] { return tool.bytes.size() >= expected.size(); }, 2000);
    EXPECT_EQ(tool.bytes, expected);
}

TEST_F(PipelayerPageTest, ThePageFitsTheWindowsWidthAndScrollsOnlyDownwards)
{
    sim->setBlock(1, writtenOutBlock());
    {
        ScriptedUi ui;
        window->show();
        window->pageButton(QStringLiteral("tsRegim"))->click();
    }
    // The short wait lets the layouts settle, as the original comment says.
    QTest::qWait(50); // the layouts settle
    // What the window takes beside its page area does not depend on its width, so at
    // the designed 1180 px the area is this wide.
    auto* area = control<QScrollArea>("sScrollBox2");
    // For example, a window 1000 px wide with a 940 px viewport takes 60 px beside it, which gives
    // a designed area of 1180 − 60 = 1120 px.
    const int designedArea = 1180 - (window->width() - area->viewport()->width());
    QWidget* sheet = window->sheet(QStringLiteral("tsRegim"));
    EXPECT_LE(sheet->minimumSizeHint().width(), designedArea);
    // The sheet's minimum height exceeds the viewport, so the area scrolls vertically, while its
    // width fits.
    EXPECT_GT(sheet->minimumSizeHint().height(), area->viewport()->height()); // it scrolls downwards
    // the thresholds lie below the chart; the apply stays in view under the page area
    const int chartBottom = control<LoadChartView>("chrGruz")->mapTo(sheet, QPoint(0, control<LoadChartView>("chrGruz")->height())).y();
    EXPECT_GT(control<QSpinBox>("PrevStop")->mapTo(sheet, QPoint(0, 0)).y(), chartBottom);
    // bbRegSet sits outside the scrolled sheet and below the area's bottom edge, so it stays in
    // view.
    EXPECT_FALSE(sheet->isAncestorOf(control<QPushButton>("bbRegSet")));
    EXPECT_GE(control<QPushButton>("bbRegSet")->mapTo(window.get(), QPoint(0, 0)).y(),
              area->mapTo(window.get(), QPoint(0, area->height())).y());
    window->hide();
}

TEST(FitEditorKeys, CoefficientEditsTakeDigitsMinusAndEitherSeparator)
{
    FitEditor e;
    auto* ma = e.findChild<QLineEdit*>(QStringLiteral("eKoefGruzMa"));
    ma->clear();
    // Letters are dropped and the dot becomes a comma: "-1a2.5,x" becomes "-12,5,".
    QTest::keyClicks(ma, QStringLiteral("-1a2.5,x"));
    EXPECT_EQ(ma->text(), QStringLiteral("-12,5,"));
    QTest::keyClicks(ma, QStringLiteral("6789"));
    // Keys stop at seven characters, so of "6789" only the 6 is added.
    EXPECT_EQ(ma->text(), QStringLiteral("-12,5,6")); // seven characters
    QTest::keyClick(ma, Qt::Key_Backspace);
    EXPECT_EQ(ma->text(), QStringLiteral("-12,5,"));
    // Code sets longer texts whole.
    ma->setText(QStringLiteral("-1234,5678"));
    EXPECT_EQ(ma->text(), QStringLiteral("-1234,5678"));
}

TEST_F(PipelayerPageTest, ControlsCarryTheirNames)
{
    // Every control the tests look up by name must carry it, including the one-letter "a".
    for (const char* name : {"TabControl1", "TabControl2", "bbRegSet", "sBitBtn7", "chbEquipment", "cbRelayCnt",
                             "eSumGruz", "eCoefMode", "eCoefOpBack", "eCoefOpMiddle", "eCoefOpUp", "eTenzo",
                             "NaprTenzo", "PageControl3", "TabSheet2", "TabSheet4", "sgVylet", "sgDeltaL", "chrGruz",
                             "bbMakeGruz", "eKGMa", "eKGMb", "eKGMc", "eLmin", "eLmax", "PrevStop", "Stop", "StopMax",
                             "UpEnable", "LowSpeed", "Perekos", "StopUnload", "CycleStart", "CycleEnd", "NullDown",
                             "NullUp", "chbFuncPrevStop", "chbFuncAutoCor", "chbFuncAllWork", "Sound", "a",
                             "eDlinaStr", "eAxisOffset", "eAxisHight", "bbCalcCorrForBoom"})
        EXPECT_NE(window->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    for (const char* name : {"sgMakeGruz", "chrGruz", "eKoefGruzMa", "eKoefGruzMb", "eKoefGruzMc", "bbCalc",
                             "bbClear", "bbOk", "bbCancel"})
        EXPECT_NE(editor->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(editor->objectName(), QStringLiteral("fMakeGruz"));
    EXPECT_EQ(control<QTabBar>("TabControl2")->tabText(1), QStringLiteral("Колонна"));
    // TabControl1 exists under its name but has no tabs; TabControl2's second tab is the column
    // set.
    EXPECT_EQ(control<QTabBar>("TabControl1")->count(), 0);
}

} // namespace
} // namespace luva::test
