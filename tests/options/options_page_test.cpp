// The global settings page and the sheet "Настройки" against the simulated limiter: the
// frames of block 5, the read, apply and write of every build without an edit giving
// the device its own block back, the apply flags, the write refused after a failed
// read, the values refused, the defaults and what starts the sheet's read.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cstring>

#include "bytes.h"
#include "../settings/frame_fixture.h"
#include "locales.h"
#include "settings/normsettings.h"
#include "options_fixture.h"
#include "settings/optionspage.h"
#include "scriptedui.h"

namespace luva::test {
namespace {

// Text of the message expected when a write is pressed with nothing applied since the last read.
const QString kApplyFirst = QStringLiteral(
    "Сначала нажмите на кнопку \"Применить\", а после на кнопку \"Записать настройки в ЛУВА\"!");
// Text of the message expected when the block read gets no good answer.
const QString kNotLoaded = QStringLiteral(
    "Настройки не загружены! Повторите действие ещё раз. Если не поможет, то перезапустите прибор ЛУВА.");
// "Лапкин" in code page 1251, then zeros to 32 bytes.
const QByteArray kNameField = hex("CB E0 EF EA E8 ED") + QByteArray(26, '\0');
// The only request the page button may send for its read; compared byte for byte.
const QByteArray kReadFrame = hex("0B 01 05 00 00 10 02 22 0D 0A");
const QByteArray kWriteHeader = hex("0B 02 05 00 02 31 02 7F 0D 0A");

class OptionsPageTest : public FrameTest {
protected:
    // Restarts the simulator with the modes of the build and opens the window for it. It sets the
    // technician name that the write sends after the block. settings stays null for builds that
    // have no "Настройки" sheet (Zudu1a and Zudu1b, see DefaultsButtonPerBuild).
    void openPage(Build build)
    {
        sim::DeviceSimulator::Options options;
        options.modes = simulatedModesOf(build);
        restartSimulator(options);
        open(build);
        session->technicianName = QStringLiteral("Лапкин");
        page = window->findChild<OptionsPage*>(QStringLiteral("optionsPage"));
        ASSERT_NE(page, nullptr);
        settings = window->findChild<NormSettings*>(QStringLiteral("normSettings"));
    }

    // A missing control records a non-fatal failure that names it, and null is still returned to
    // the caller.
    template <class W> W* control(const char* name) const
    {
        W* w = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void readByPageButton() { window->pageButton(QStringLiteral("tsOptions"))->click(); }

    // The sheet "Настройки" chosen as the technician chooses it.
    void chooseSettingsSheet()
    {
        // When the sheet is already current, QTabWidget::setCurrentWidget changes nothing and
        // starts no read. The test then emits calibrationPageShown, which reads the block while
        // this sheet is chosen (see TheSheetReadsWhenChosen...).
        auto* tabs = control<QTabWidget>("sPageControl3");
        QWidget* sheet = control<QWidget>("sTabSheet2");
        if (tabs->currentWidget() == sheet)
            emit window->calibrationPageShown();
        else
            tabs->setCurrentWidget(sheet);
    }

    // The global sheet can be applied only when the tab widget is not hidden and its first tab is
    // visible; builds differ on both.
    bool globalSheetReachable() const
    {
        return !page->sheets()->isHidden() && page->sheets()->isTabVisible(0);
    }

    // Counts the recorded read requests (command 1) for block word 5; each matching request adds 1
    // to n.
    int blockReads() const
    {
        int n = 0;
        for (const sim::ReceivedRequest& r : sim->requests())
            n += r.command == 1 && r.word == 5;
        return n;
    }
    int writes() const { return sim->requestCount(2); }
    // The options block as the session stores it. An apply packs into it and a write sends it.
    QByteArray held() const { return session->store->bytes(BlockId::Options); }
    SettingsWindow::OptionsApplyFlags& flags() { return window->optionsApplied(); }

    OptionsPage* page = nullptr;
    NormSettings* settings = nullptr;
};

TEST_F(OptionsPageTest, BlockFiveIsReadAndWrittenWithItsFrames)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    const QByteArray device = sim->block(5);
    sim->clearRecord();
    readByPageButton();
    // clearRecord just before the read leaves exactly one request to check.
    ASSERT_EQ(sim->requests().size(), 1u);
    EXPECT_EQ(sim->requests()[0].bytes, kReadFrame);
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsOptions"));
    EXPECT_EQ(held(), device);

    page->applyButton()->click();
    auto* modeWrite = control<QPushButton>("sBitBtn7");
    // Enabled by hand, so the assertion after the write proves that the write turned it off.
    modeWrite->setEnabled(true);
    sim->clearRecord();
    page->writeButton()->click();
    EXPECT_FALSE(modeWrite->isEnabled()); // a mode is applied again before its write
    ASSERT_EQ(sim->requests().size(), 1u);
    const sim::ReceivedRequest w = sim->requests()[0];
    EXPECT_EQ(w.bytes, kWriteHeader);
    // The write sends the 528 device bytes and then the 32-byte name field, 560 bytes covered by
    // the CRC-8. The CRC byte and 0D 0A follow them.
    const QByteArray payload = device + kNameField;
    EXPECT_EQ(w.packet.toHex(' '), (payload + char(referenceCrc8(payload)) + hex("0D 0A")).toHex(' '));
    EXPECT_EQ(ui.shown().size(), 0u);
}

// Every build: the device's block read, every reachable apply pressed without an edit,
// the write: the device gets its own 528 bytes back.
TEST_F(OptionsPageTest, ReadApplyWriteWithoutEditsGivesTheDeviceItsOwnBlock)
{
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        for (Build build : kAllBuilds) {
            SCOPED_TRACE(profileFor(build).id.toStdString());
            openPage(build);
            ScriptedUi ui;
            const QByteArray device = sim->block(5);
            readByPageButton();
            ASSERT_EQ(window->currentSheet(), QStringLiteral("tsOptions"));
            if (settings)
                chooseSettingsSheet();
            if (globalSheetReachable())
                page->applyButton()->click();
            if (settings)
                settings->applyButton()->click();
            sim->clearRecord();
            page->writeButton()->click();
            EXPECT_EQ(writes(), 1);
            // All 528 bytes must match, including bits that no control owns.
            EXPECT_EQ(sim->block(5), device) << differences(sim->block(5), device);
            EXPECT_EQ(ui.shown().size(), 0u);
        }
    }
}

// Every build and both locales: the simulated limiter's block read, one control of a
// reachable sheet changed, that sheet applied and the block written: the device's 528
// bytes come back with only that control's field changed.
TEST_F(OptionsPageTest, OneChangedControlChangesOnlyItsFieldsBytes)
{
    enum class Sheet { Global, Settings, InputOutput };
    const struct {
        Build build;
        Sheet sheet;
        const char* control;
        const char* value; // a number, an item, a text; a point stands for the decimal mark
        int offset;
        const char* bytes; // the field's bytes after the write
        // For BoundRate at 33 with mask 0x3E: 0x11 & 0x3E is 0x10, so the expected byte is 0x10
        // together with the device's own bits 0, 6 and 7.
        std::uint8_t mask; // the bits of the first byte the field owns
    } cases[] = {
        {Build::Zudu4, Sheet::Global, "BoundRate", "3", 33, "11", 0x3E},
        {Build::Zudu4, Sheet::Global, "cbModBus", "1", 35, "08", 0x08},
        {Build::Zudu4, Sheet::Settings, "COMAddr", "200", 113, "c8", 0xFF},
        {Build::Zudu4, Sheet::InputOutput, "out3", "5", 18, "20", 0xFF},
        {Build::Zudu2w, Sheet::Global, "vesMeh2", "2.5", 40, "00002040", 0xFF},
        {Build::Zudu2w, Sheet::Global, "NameMeh1", "Кран", 73, "caf0e0ed00000000", 0xFF},
        {Build::Zudu2w, Sheet::Settings, "LINAddr", "77", 117, "4d", 0xFF},
        {Build::Zudu2w, Sheet::InputOutput, "out1", "3", 16, "08", 0xFF},
        {Build::Zudu5, Sheet::Settings, "LINInterval", "3000", 115, "1e", 0xFF},
        {Build::Zudu1a, Sheet::Global, "sePredvarTime", "250", 72, "fa", 0xFF},
        {Build::Zudu1b, Sheet::Global, "RTU_Addr", "254", 108, "fe", 0xFF},
        {Build::Norda, Sheet::Settings, "SecondFiltr", "100", 110, "64", 0xFF},
    };
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.control);
            SCOPED_TRACE(profileFor(c.build).id.toStdString());
            openPage(c.build);
            ScriptedUi ui;
            const QByteArray device = sim->block(5);
            QByteArray expected = device;
            // The whole field is replaced first; the next line then rebuilds its first byte,
            // keeping the device's bits outside the mask.
            const QByteArray bytes = QByteArray::fromHex(c.bytes);
            expected.replace(c.offset, bytes.size(), bytes);
            expected[c.offset] = char((device[c.offset] & ~c.mask) | (bytes[0] & c.mask));
            // A case that changes nothing would pass without proving anything, so each must differ
            // from the device.
            ASSERT_NE(expected, device);
            readByPageButton();
            if (c.sheet == Sheet::Settings)
                chooseSettingsSheet();

            QWidget* w = control<QWidget>(c.control);
            ASSERT_NE(w, nullptr);
            const QString value = QString::fromUtf8(c.value);
            // Sets the control the way its type allows: a spin box by number, a list by index, a
            // check box by "1", and a line edit by text with the point swapped for the locale's
            // decimal mark.
            if (auto* spin = qobject_cast<QSpinBox*>(w))
                spin->setValue(value.toInt());
            else if (auto* list = qobject_cast<QComboBox*>(w))
                list->setCurrentIndex(value.toInt());
            else if (auto* box = qobject_cast<QCheckBox*>(w))
                box->setChecked(value == QLatin1String("1"));
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setText(QString(value).replace(QLatin1Char('.'), locale.decimalPoint()));

            // Only the sheet the control sits on is applied; the input and output sheet applies
            // through sBitBtn13.
            switch (c.sheet) {
            case Sheet::Global:
                page->applyButton()->click();
                break;
            case Sheet::Settings:
                settings->applyButton()->click();
                break;
            case Sheet::InputOutput:
                control<QPushButton>("sBitBtn13")->click();
                break;
            }
            // Cleared so that writes() counts only the page's write.
            sim->clearRecord();
            page->writeButton()->click();
            EXPECT_EQ(writes(), 1);
            EXPECT_EQ(sim->block(5), expected) << differences(sim->block(5), expected);
            EXPECT_EQ(ui.shown().size(), 0u);
        }
    }
}

// A block with bits no control owns, a name with bytes after its zero, an unterminated
// name and a pre-stop of 200 s: what the sheets of a build change with no edit.
TEST_F(OptionsPageTest, HiddenGroupsPassThroughAndTheShownOnesPackAsTheyShow)
{
    const struct {
        Build build;
        const char* changed; // "offset:bytes" after the round trip
    } cases[] = {
        {Build::Zudu4, "33:05 107:09 114:03"},
        {Build::Zudu2w, "34:a5 68:03 76:0000 114:03"},
        {Build::Zudu5, "114:03"},
        {Build::Zudu1a, "33:05 107:09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        ScriptedUi ui;
        // The block is set after openPage, because openPage restarts the simulator.
        sim->setBlock(5, fixture());
        readByPageButton();
        if (settings)
            chooseSettingsSheet();
        page->applyButton()->click();
        if (settings)
            settings->applyButton()->click();
        if (c.build == Build::Zudu2w) {
            // The name shows only the bytes before its first zero, and the weight shows a comma as
            // its decimal mark.
            EXPECT_EQ(control<QLineEdit>("NameMeh1")->text(), QStringLiteral("AB"));
            EXPECT_EQ(control<QLineEdit>("vesMeh1")->text(), QStringLiteral("1,5"));
        }
        page->writeButton()->click();
        // Outside the listed chunks, every byte of the block, hidden groups and unowned bits
        // included, must come back as the device holds it.
        const QByteArray expected = overlaid(fixture(), c.changed);
        EXPECT_EQ(sim->block(5), expected) << differences(sim->block(5), expected);
        EXPECT_EQ(ui.shown().size(), 0u);
    }
}

// The sheet "Настройки" alone: chosen (its own read), applied and written by its own
// buttons, in both locales. What it gives the device back of a block as a device holds
// it, and of one never set up (every byte erased to FF).
TEST_F(OptionsPageTest, TheSettingsSheetAloneGivesTheDeviceItsBlockBack)
{
    const struct {
        Build build;
        const char* fixtureChanged; // "offset:bytes" after the round trip
        const char* erasedChanged;
    } cases[] = {
        {Build::Zudu4, "114:03", "114:21 118:21"},
        {Build::Zudu2w, "114:03", "114:21 118:21"},
        {Build::Zudu5, "114:03", "114:21 118:21"},
        {Build::Norda, "114:03", "114:21 118:21"},
    };
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        for (const auto& c : cases) {
            SCOPED_TRACE(profileFor(c.build).id.toStdString());
            for (const bool erased : {false, true}) {
                SCOPED_TRACE(erased ? "erased" : "fixture");
                openPage(c.build);
                ASSERT_NE(settings, nullptr);
                ScriptedUi ui;
                const QByteArray device = erased ? QByteArray(528, char(0xFF)) : fixture();
                sim->setBlock(5, device);
                // Cleared right before choosing, so blockReads sees only the read the choice
                // starts: exactly one.
                sim->clearRecord();
                chooseSettingsSheet();
                EXPECT_EQ(blockReads(), 1);
                // Only the sheet's own apply and write are used here, never the page's buttons.
                settings->applyButton()->click();
                settings->writeButton()->click();
                EXPECT_EQ(writes(), 1);
                const QByteArray expected = overlaid(device, erased ? c.erasedChanged : c.fixtureChanged);
                EXPECT_EQ(sim->block(5), expected) << differences(sim->block(5), expected);
                EXPECT_EQ(ui.shown().size(), 0u);
            }
        }
    }
}

// A device never set up: erased weights and capacities (all bits set) show blank and
// keep their bytes through an apply.
TEST_F(OptionsPageTest, ErasedWeightsShowBlankAndKeepTheirBytes)
{
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        openPage(Build::Zudu4);
        ScriptedUi ui;
        QByteArray device = fixture();
        // Bytes 36..67 are set to FF with every bit on.
        device.replace(36, 32, QByteArray(32, char(0xFF))); // vesMeh1..4, gruzMeh1..4
        sim->setBlock(5, device);
        readByPageButton();
        for (const char* name : {"vesMeh1", "vesMeh4", "gruzMeh1", "gruzMeh4"})
            EXPECT_EQ(control<QLineEdit>(name)->text(), QString()) << name;
        page->applyButton()->click();
        // The apply must not turn a blank edit into a number; the FF bytes stay in the store.
        EXPECT_EQ(held().mid(36, 32), device.mid(36, 32));
        EXPECT_EQ(ui.shown().size(), 0u);
    }
}

// A device never set up holds 0xFF in every byte of block 5. Every reachable apply of
// every build pressed without an edit: what the write gives back ("offset:bytes" that
// change), in both locales.
TEST_F(OptionsPageTest, AnErasedBlockComesBackWithOnlyWhatTheAppliesForce)
{
    const struct {
        Build build;
        bool assignment; // bytes 0..30 stored as the first item and no relay: zeros
        const char* changed;
    } cases[] = {
        // A speed with every bit set stores its last item, the spare bits cleared.
        {Build::Zudu4, true, "33:21 107:21 114:21 118:21"},
        // Mechanism 4 stored off, the spare bits of the bindings cleared.
        {Build::Zudu2w, true, "34:f7 68:1f1f1f1f 114:21 118:21"},
        {Build::Zudu5, false, "114:21 118:21"},
        {Build::Zudu1a, false, "33:21 107:21"},
        {Build::Zudu1b, false, "33:21 107:21"},
        {Build::Norda, false, "114:21 118:21"},
    };
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        for (const auto& c : cases) {
            SCOPED_TRACE(profileFor(c.build).id.toStdString());
            openPage(c.build);
            ScriptedUi ui;
            const QByteArray erased(528, char(0xFF));
            sim->setBlock(5, erased);
            readByPageButton();
            if (settings)
                chooseSettingsSheet();
            if (globalSheetReachable())
                page->applyButton()->click();
            if (settings)
                settings->applyButton()->click();
            // Only builds with the input and output sheet have this apply button; for the others
            // findChild returns null and nothing is clicked.
            if (auto* inputOutput = window->findChild<QPushButton*>(QStringLiteral("sBitBtn13")))
                inputOutput->click();
            sim->clearRecord();
            page->writeButton()->click();
            EXPECT_EQ(writes(), 1);
            QByteArray expected = erased;
            // Builds with the assignment sheet store bytes 0..30 as zeros; the changed chunks are
            // then laid over that.
            if (c.assignment)
                expected.replace(0, 31, QByteArray(31, '\0'));
            expected = overlaid(expected, c.changed);
            EXPECT_TRUE(sim->block(5) == expected) << differences(sim->block(5), expected);
            EXPECT_EQ(ui.shown().size(), 0u);
        }
    }
}

// The two-winch crane stores its weights: an erased one shown blank keeps its bytes
// while its edit is blank, typed in or not; a number typed in is stored.
TEST_F(OptionsPageTest, AnErasedWeightKeepsItsBytesWhileItsEditIsBlank)
{
    for (const QLocale& locale : pageLocales()) {
        const LocaleScope scope(locale);
        SCOPED_TRACE(localeName(locale));
        openPage(Build::Zudu2w);
        ScriptedUi ui;
        QByteArray device = sim->block(5);
        device.replace(36, 32, QByteArray(32, char(0xFF)));
        sim->setBlock(5, device);
        readByPageButton();
        // Index 0 is the global sheet, where the weight edits are.
        page->sheets()->setCurrentIndex(0);
        auto* weight = control<QLineEdit>("vesMeh1");
        EXPECT_EQ(weight->text(), QString());
        QTest::keyClicks(weight, QStringLiteral("5"));
        // Typing 5 and deleting it leaves the edit blank again, and a blank edit must keep the
        // erased bytes.
        QTest::keyClick(weight, Qt::Key_Backspace);
        page->applyButton()->click();
        EXPECT_EQ(held().mid(36, 32), device.mid(36, 32));
        EXPECT_EQ(ui.shown().size(), 0u);

        QTest::keyClicks(control<QLineEdit>("gruzMeh1"), QStringLiteral("2") + locale.decimalPoint() + QStringLiteral("5"));
        page->applyButton()->click();
        EXPECT_EQ(held().mid(52, 4).toHex(' '), "00 00 20 40");
        EXPECT_EQ(held().mid(36, 16), device.mid(36, 16));
        EXPECT_EQ(held().mid(56, 12), device.mid(56, 12));
        EXPECT_EQ(ui.shown().size(), 0u);
    }
}

// Device values an edit cannot hold are shown at its nearest bound; the apply keeps the
// byte as read until the technician changes the edit.
TEST_F(OptionsPageTest, AnEditThatCannotShowTheDevicesValueKeepsItsByteUntilChanged)
{
    const struct {
        Build build;
        const char* device; // "offset:bytes" over the fixture
        const char* forced; // what the apply changes all the same
        const char* shown;  // "control=value" of the edits at a bound
    } cases[] = {
        {Build::Zudu4, "31:0000 72:00 105:00 108:ff 109:c8 110:00 111:00 113:00 115:33 117:ff",
         "33:05 107:09 114:03",
         "Interval_Oprosa=5 sePredvarTime=1 seComInterval=100 RTU_Addr=254 FirstFiltr=32 SecondFiltr=1 "
         "COMInterval=100 COMAddr=1 LINInterval=5000 LINAddr=254"},
        {Build::Zudu1a, "31:0400 72:00 105:ff 108:00 109:00 110:00", "33:05 107:09",
         "Interval_Oprosa=5 sePredvarTime=1 seComInterval=5000 RTU_Addr=1 FirstFiltr=1 SecondFiltr=1"},
        {Build::Zudu5, "31:0000 109:00 113:ff 115:00", "114:03",
         "Interval_Oprosa=5 FirstFiltr=1 COMAddr=254 LINInterval=100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        ScriptedUi ui;
        const QByteArray device = overlaid(fixture(), c.device);
        sim->setBlock(5, device);
        readByPageButton();
        if (settings)
            chooseSettingsSheet();
        // Each entry is "name=value" for a QSpinBox; the value shown must be the bound.
        for (const QByteArray& pair : QByteArray(c.shown).split(' ')) {
            const QList<QByteArray> kv = pair.split('=');
            EXPECT_EQ(control<QSpinBox>(kv[0].constData())->value(), kv[1].toInt()) << kv[0].constData();
        }
        page->applyButton()->click();
        if (settings)
            settings->applyButton()->click();
        // Only the forced chunks may differ; every byte shown at a bound keeps the device's value.
        EXPECT_EQ(held(), overlaid(device, c.forced)) << differences(held(), overlaid(device, c.forced));
        EXPECT_EQ(ui.shown().size(), 0u);
    }

    // Changed by an arrow, by the defaults or by typing, the edit's value is stored.
    openPage(Build::Zudu4);
    ScriptedUi ui;
    sim->setBlock(5, overlaid(fixture(), "31:0000 109:c8 111:00 113:00"));
    readByPageButton();
    chooseSettingsSheet();
    control<QSpinBox>("FirstFiltr")->stepBy(-1);
    control<QSpinBox>("COMInterval")->stepBy(1);
    settings->defaultsButton()->click();
    auto* typed = control<QSpinBox>("COMAddr")->findChild<QLineEdit*>();
    typed->selectAll();
    // Typing the value already shown still marks the edit changed, so byte 113 is stored as 01 and
    // not kept at 00.
    QTest::keyClicks(typed, QStringLiteral("1")); // the edit showed 1 already
    settings->applyButton()->click();
    // The poll byte stores 7, the Zudu4 default (see DefaultsButtonPerBuild), instead of the
    // device's 0.
    EXPECT_EQ(held().mid(31, 2).toHex(' '), "07 00");
    EXPECT_EQ(held().mid(109, 1).toHex(), "08"); // the default after the arrow
    // Bytes 111 and 113 were zero on the device and are stored from the changed edits; byte 112
    // keeps 02.
    EXPECT_EQ(held().mid(111, 3).toHex(' '), "02 02 01");
}

TEST_F(OptionsPageTest, ApplyFlagsAreSetByTheApplyButtonsAndClearedByReadsAndWrites)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    readByPageButton();
    page->applyButton()->click();
    // Only the global sheet's flag is raised by its apply.
    EXPECT_TRUE(flags().globalSheet);
    chooseSettingsSheet(); // the sheet's read starts afresh
    EXPECT_FALSE(flags().any());
    settings->applyButton()->click();
    EXPECT_TRUE(flags().settingsSheet);
    readByPageButton();
    EXPECT_FALSE(flags().any());

    // Nothing applied since the read: refused, nothing sent.
    sim->clearRecord();
    // The refusal comes as this message and sends no request.
    ui.expectMessage(kApplyFirst);
    settings->writeButton()->click();
    EXPECT_EQ(writes(), 0);

    // A refused acknowledgement or a lost link keeps the flag, so the write can be repeated.
    const struct {
        sim::FaultKind fault;
        const char* told;
    } failures[] = {{sim::FaultKind::RefuseAck, "не принял"}, {sim::FaultKind::CloseBefore, "Неизвестно, записаны ли они"}};
    settings->applyButton()->click();
    for (const auto& f : failures) {
        sim->addFault({2, 5, -1}, {f.fault});
        ui.expectError();
        page->writeButton()->click();
        EXPECT_TRUE(ui.shown().back().text.contains(QString::fromUtf8(f.told))) << f.told;
        EXPECT_TRUE(flags().settingsSheet);
        // The closing fault drops the link, so the link is reopened to the simulator before the
        // next press.
        if (!session->link.isOpen())
            session->link.connectTo(kLoopback, sim->port());
    }
    sim->clearRecord();
    page->writeButton()->click();
    EXPECT_EQ(writes(), 1);
    // A write the device accepts clears every flag.
    EXPECT_FALSE(flags().any());
    // The second press after one apply is refused.
    ui.expectMessage(kApplyFirst);
    page->writeButton()->click();
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(OptionsPageTest, WriteRulesOfTheButtonsPerBuild)
{
    const struct {
        Build build;
        bool pageNeedsApply;
        bool sheetNeedsApply;
        const char* sheetRefusal;
    } cases[] = {
        {Build::Zudu2w, true, true, "Сначала"},
        {Build::Norda, true, true, "Сначала"},
        {Build::Zudu5, false, true, " Сначала"},
        {Build::Zudu1a, false, false, nullptr},
        {Build::Zudu1b, false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        ScriptedUi ui;
        readByPageButton();
        sim->clearRecord();
        if (c.pageNeedsApply)
            ui.expectMessage(kApplyFirst);
        page->writeButton()->click();
        // Zudu2w and Norda refuse the page write until an apply; Zudu5, Zudu1a and Zudu1b write at
        // once.
        EXPECT_EQ(writes(), c.pageNeedsApply ? 0 : 1);
        // Builds without the "Настройки" sheet stop here.
        if (!settings)
            continue;
        ui.expectMessage();
        settings->writeButton()->click();
        ASSERT_FALSE(ui.shown().empty());
        // The sheet's refusal must start with the case's text; for Zudu5 that text begins with a
        // space.
        EXPECT_TRUE(ui.shown().back().text.startsWith(QString::fromUtf8(c.sheetRefusal)));
        settings->applyButton()->click();
        sim->clearRecord();
        // luva-zudu-5 keeps its sheet's flag after a write; the others clear it
        if (c.build != Build::Zudu5)
            ui.expectMessage(kApplyFirst);
        settings->writeButton()->click();
        settings->writeButton()->click();
        // Zudu5 writes on both presses. The others write once, then refuse the second press with
        // kApplyFirst.
        EXPECT_EQ(writes(), c.build == Build::Zudu5 ? 2 : 1);
        EXPECT_EQ(ui.pending(), 0);
    }
}

TEST_F(OptionsPageTest, WriteAfterAFailedReadIsRefusedAndSendsNothing)
{
    const struct {
        Build build;
        bool message; // the read's failure is told
    } cases[] = {{Build::Zudu4, true}, {Build::Zudu5, true}, {Build::Zudu1a, true}, {Build::Norda, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        ScriptedUi ui;
        sim->addFault({1, 5, -1}, {sim::FaultKind::NoReply});
        if (c.message)
            ui.expectMessage(kNotLoaded);
        readByPageButton();
        EXPECT_EQ(window->currentSheet(), QStringLiteral("tsOptions"));
        // After a failed read the stored block stays all zeros; nothing from the device was taken
        // in.
        EXPECT_EQ(held(), QByteArray(528, '\0'));
        if (globalSheetReachable())
            page->applyButton()->click();
        // With a flag raised by hand, the write cannot be refused for a missing apply; the refusal
        // must come from the failed read itself.
        flags().inputOutput = true; // as if the assignment sheet had applied too
        sim->clearRecord();
        ui.expectError();
        page->writeButton()->click();
        EXPECT_EQ(writes(), 0);
        EXPECT_EQ(ui.pending(), 0);
    }
}

TEST_F(OptionsPageTest, ACrcMismatchShowsTheJournalPageAndFillsNothing)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    readByPageButton();
    const int before = control<QSpinBox>("Interval_Oprosa")->value();
    QByteArray other = sim->block(5);
    // Byte 31 is changed so that a read that filled the controls would change Interval_Oprosa;
    // after the CRC mismatch it must not.
    other[31] = char(0x77);
    sim->setBlock(5, other);
    sim->addFault({1, 5, -1}, {sim::FaultKind::WrongCrc});
    readByPageButton();
    // The mismatch switches the window to "tsNone", marks the title with the error text and shows
    // no dialog.
    EXPECT_EQ(window->currentSheet(), QStringLiteral("tsNone"));
    EXPECT_EQ(control<QSpinBox>("Interval_Oprosa")->value(), before);
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Ошибка прямой связи!")));
    EXPECT_EQ(ui.shown().size(), 0u);
}

TEST_F(OptionsPageTest, ValuesOutOfRangeAreRefusedNamingTheField)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    readByPageButton();
    chooseSettingsSheet();
    const QByteArray before = held();
    // QSpinBox::setValue clamps to the box's range, so the refusal below is reached only while
    // that range lets 70000 through.
    control<QSpinBox>("Interval_Oprosa")->setValue(70000);
    ui.expectMessage();
    settings->applyButton()->click();
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_TRUE(ui.shown()[0].text.contains(QStringLiteral("Interval_Oprosa")));
    // A refused apply stores nothing and raises no flag; 65535 is then accepted as FF FF.
    EXPECT_EQ(held(), before);
    EXPECT_FALSE(flags().settingsSheet);

    control<QSpinBox>("Interval_Oprosa")->setValue(65535);
    settings->applyButton()->click();
    EXPECT_EQ(held().mid(31, 2).toHex(' '), "ff ff");
    EXPECT_TRUE(flags().settingsSheet);
}

TEST_F(OptionsPageTest, ControlsShowTheBlockAsStored)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    readByPageButton();
    chooseSettingsSheet();
    EXPECT_EQ(control<QComboBox>("COMBoundRate")->currentIndex(), 1); // byte 114 of 0x05

    QByteArray b = sim->block(5);
    b[72] = char(200);
    // Byte 114 has its on bit with no speed bit, so the list shows no item (-1). Bytes 33 and 107
    // both have their on bits, so both outputs read as on.
    b[114] = char(0x01); // on, no speed bit
    b[33] = char(0x01);
    b[107] = char(0x01); // both outputs on
    sim->setBlock(5, b);
    readByPageButton();
    EXPECT_EQ(control<QSpinBox>("sePredvarTime")->value(), 200);
    EXPECT_EQ(control<QComboBox>("COMBoundRate")->currentIndex(), -1);
    // a read shows both as stored; a click keeps them apart
    EXPECT_TRUE(control<QCheckBox>("cbRS232")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("cbModBusRTU")->isChecked());
    settings->applyButton()->click();
    // An apply with no item chosen keeps only the on bit, 0x01.
    EXPECT_EQ(held().mid(114, 1).toHex(), "01");
    // Two clicks bring cbRS232 back to checked. The click handler unchecks cbModBusRTU, which the
    // read had left checked as well.
    control<QCheckBox>("cbRS232")->click();
    control<QCheckBox>("cbRS232")->click();
    EXPECT_FALSE(control<QCheckBox>("cbModBusRTU")->isChecked());
}

TEST_F(OptionsPageTest, DefaultsButtonPerBuild)
{
    const struct {
        Build build;
        const char* button;
        int poll, first, second, preStop;
    } cases[] = {
        {Build::Zudu4, "sBitBtn21", 7, 8, 32, 2},
        {Build::Zudu2w, "sBitBtn21", 10, 8, 32, 2},
        {Build::Zudu5, "sBitBtn22", 10, 16, 64, 2},
        {Build::Norda, "sBitBtn21", 10, 16, 64, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        ScriptedUi ui;
        ASSERT_NE(settings, nullptr);
        readByPageButton();
        chooseSettingsSheet();
        const QByteArray before = held();
        // The defaults button is named sBitBtn22 in Zudu5 and sBitBtn21 in the other builds with
        // the sheet.
        ASSERT_EQ(settings->defaultsButton()->objectName(), QString::fromLatin1(c.button));
        settings->defaultsButton()->click();
        EXPECT_EQ(control<QSpinBox>("Interval_Oprosa")->value(), c.poll);
        EXPECT_EQ(control<QSpinBox>("FirstFiltr")->value(), c.first);
        EXPECT_EQ(control<QSpinBox>("SecondFiltr")->value(), c.second);
        EXPECT_EQ(control<QSpinBox>("sePredvarTime")->value(), c.preStop);
        // Defaults change only the edits; the store changes with the next apply.
        EXPECT_EQ(held(), before); // only with the next apply
    }
    for (Build build : {Build::Zudu1a, Build::Zudu1b}) {
        openPage(build);
        EXPECT_EQ(settings, nullptr);
    }
}

TEST_F(OptionsPageTest, TheSheetReadsWhenChosenNotWhenTheWindowIsShownAgain)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    auto* tabs = control<QTabWidget>("sPageControl3");
    sim->clearRecord();
    tabs->setCurrentWidget(control<QWidget>("sTabSheet2"));
    // Choosing the sheet reads once, and showing the calibration page while the sheet is chosen
    // reads again. Showing or hiding the window does not read, and neither does the page shown
    // with another tab chosen.
    EXPECT_EQ(blockReads(), 1);
    emit window->calibrationPageShown(); // the calibration page shown with this sheet chosen
    EXPECT_EQ(blockReads(), 2);
    window->show();
    window->hide();
    window->show();
    EXPECT_EQ(blockReads(), 2);
    tabs->setCurrentWidget(control<QWidget>("sTabSheet1"));
    emit window->calibrationPageShown();
    EXPECT_EQ(blockReads(), 2);
    window->hide();
}

// What the page shows of its controls in each build, and their captions.
TEST_F(OptionsPageTest, ControlsPerBuild)
{
    const struct {
        Build build;
        const char* shown;  // visible with the global sheet chosen
        const char* hidden; // existing but never shown
        const char* absent;
        const char* apply;
        const char* write;
        bool inputOutputTab;
    } cases[] = {
        {Build::Zudu4, "cbRS232 BoundRate seComInterval rgCOMProtokol cbModBus cbModBusRTU BoundRate_RTU RTU_Addr",
         "GbCheckMeh CheckMehanizm NameMeh1 M4Cfg5 chbCheckLebs sCheckLeb4", "", "ПРИМЕНИТЬ",
         "ЗАПИСАТЬ НАСТРОЙКИ В ЛУВА", true},
        {Build::Zudu2w, "GbCheckMeh CheckMehanizm", "cbRS232 cbModBusRTU chbCheckLebs sCheckLeb1", "", "Применить",
         "Записать настройки в ЛУВА", true},
        {Build::Zudu5, "sBitBtn12", "GbCheckMeh NameMeh2", "cbRS232 cbModBusRTU RTU_Addr", "Применить",
         "Записать настройки в ЛУВА", false},
        {Build::Zudu1a, "Interval_Oprosa sePredvarTime FirstFiltr SecondFiltr cbRS232 cbModBusRTU", "GbCheckMeh",
         "LINAddr LSB", "Применить", "Записать настройки в ЛУВА", false},
        {Build::Zudu1b, "Interval_Oprosa cbRS232 RTU_Addr", "GbCheckMeh", "COMAddr", "Применить",
         "Записать настройки в ЛУВА", false},
        {Build::Norda, "sBitBtn15", "sPageControl2 sBitBtn12", "", "ПРИМЕНИТЬ", "ЗАПИСАТЬ НАСТРОЙКИ В ЛУВА", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        ScriptedUi ui;
        readByPageButton();
        page->sheets()->setCurrentIndex(0);
        // Splitting "" gives one empty entry; removeAll drops it, so an empty list checks nothing.
        auto names = [](const char* list) {
            QList<QByteArray> n = QByteArray(list).split(' ');
            n.removeAll(QByteArray());
            return n;
        };
        for (const QByteArray& name : names(c.shown))
            EXPECT_TRUE(control<QWidget>(name.constData())->isVisibleTo(window.get())) << name.constData();
        for (const QByteArray& name : names(c.hidden))
            EXPECT_FALSE(control<QWidget>(name.constData())->isVisibleTo(window.get())) << name.constData();
        for (const QByteArray& name : names(c.absent))
            EXPECT_EQ(window->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name.constData();
        EXPECT_EQ(page->applyButton()->text(), QString::fromUtf8(c.apply));
        EXPECT_EQ(page->writeButton()->text(), QString::fromUtf8(c.write));
        // Tab 1 is the input and output sheet; only Zudu4 and Zudu2w show it.
        EXPECT_EQ(page->sheets()->isTabVisible(1), c.inputOutputTab);
    }
}

TEST_F(OptionsPageTest, MechanismGroupOfTheTwoWinchCrane)
{
    openPage(Build::Zudu2w);
    ScriptedUi ui;
    // Before any read, the input and output sheet is the current tab.
    EXPECT_EQ(page->sheets()->currentWidget(), page->inputOutputSheet()); // shown first
    readByPageButton();
    page->sheets()->setCurrentIndex(0);
    auto visible = [this](const char* name) { return control<QWidget>(name)->isVisibleTo(window.get()); };
    EXPECT_TRUE(visible("CheckMehanizm"));
    EXPECT_TRUE(visible("NameMeh1")); // the sample block has mechanism control on
    EXPECT_TRUE(visible("M3Cfg5"));
    EXPECT_FALSE(visible("NameMeh4")); // mechanism 4's panel is hidden
    EXPECT_EQ(control<QLineEdit>("NameMeh2")->text(), QStringLiteral("Тележка1"));

    // Floats shown by a read come back exactly; a typed one takes a point or a comma.
    QByteArray b = sim->block(5);
    const QByteArray floats = hex("CD CC CC 3D"   // 36: 0.1
                                  "25 52 9A 44"   // 40: 1234.567
                                  "F6 3F 1C 46"   // 44: 9999.99
                                  "01 00 00 00"); // 48: the smallest single
    b.replace(36, floats.size(), floats);
    sim->setBlock(5, b);
    readByPageButton();
    page->applyButton()->click();
    // Floats that came from a read are stored back bit for bit, even values with no short decimal
    // form.
    EXPECT_EQ(held().mid(36, 16).toHex(' '), floats.toHex(' '));
    control<QLineEdit>("gruzMeh2")->setText(QStringLiteral("2.5"));
    control<QLineEdit>("gruzMeh3")->setText(QStringLiteral("7,25"));
    page->applyButton()->click();
    // 2.5 typed with a point and 7.25 typed with a comma are stored little-endian at 56..63 as 00
    // 00 20 40 and 00 00 E8 40.
    EXPECT_EQ(held().mid(56, 8).toHex(' '), "00 00 20 40 00 00 e8 40");
    // A semicolon is neither mark, so the apply is refused with a message naming gruzMeh3.
    control<QLineEdit>("gruzMeh3")->setText(QStringLiteral("7;25"));
    ui.expectMessage();
    page->applyButton()->click();
    EXPECT_TRUE(ui.shown().back().text.contains(QStringLiteral("gruzMeh3")));

    // Byte 35 cleared: after the next read, the mechanism panels are hidden.
    b[35] = char(0x00);
    sim->setBlock(5, b);
    readByPageButton();
    page->sheets()->setCurrentIndex(0);
    EXPECT_FALSE(visible("NameMeh1"));
}

TEST_F(OptionsPageTest, UnfocusedEditorsIgnoreTheWheel)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    for (const char* name : {"RTU_Addr", "BoundRate_RTU"}) {
        QWidget* w = control<QWidget>(name);
        const auto value = [w] {
            if (auto* s = qobject_cast<QSpinBox*>(w))
                return s->value();
            return qobject_cast<QComboBox*>(w)->currentIndex();
        };
        const int before = value();
        // An angle delta of (0, -120) is one notch down. The event goes straight to the unfocused
        // editor, and the editor's value must not move.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &wheel);
        EXPECT_EQ(value(), before) << name;
    }
}

// luva-zudu-5, -1a and -1b: the global sheet's apply raises no flag and moves the text
// colour of the calibration button on instead.
TEST_F(OptionsPageTest, JibApplyRecoloursTheCalibrationButton)
{
    for (Build build : {Build::Zudu5, Build::Zudu1a, Build::Zudu1b}) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        openPage(build);
        ScriptedUi ui;
        readByPageButton();
        QPushButton* norm = window->pageButton(QStringLiteral("tsNormir"));
        const QColor before = norm->palette().color(QPalette::ButtonText);
        page->applyButton()->click();
        const QColor once = norm->palette().color(QPalette::ButtonText);
        page->applyButton()->click();
        // Each press of apply changes the button's text colour again, so both presses are checked
        // against the colour before them.
        EXPECT_NE(once, before);
        EXPECT_NE(norm->palette().color(QPalette::ButtonText), once);
        EXPECT_FALSE(flags().any());
    }
}

// The words to the test tool: the sheet's read, its defaults and apply, and the write.
TEST_F(OptionsPageTest, WordsPerBuild)
{
    const struct {
        Build build;
        const char* stream;
    } cases[] = {
        {Build::Zudu4, "ZuDuOptionsShowZuDuFilterDefZuDuOptionsSetZuDuOptionsWhrite"},
        {Build::Zudu2w, "ZuDuOptionsShowZuDuFilterDefZuDuOptionsSetZuDuOptionsWhrite"},
        {Build::Norda, "ZuDuOptionsShowZuDuFilterDefZuDuOptionsSetZuDuOptionsWhrite"},
        {Build::Zudu1a, "ZuDuOptionsWhrite"},
        {Build::Zudu5, ""},
        {Build::Zudu1b, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openPage(c.build);
        ScriptedUi ui;
        // A local server collects every byte the notifier sends, whatever connection it comes on.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QByteArray bytes;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket* peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [&bytes, peer] { bytes += peer->readAll(); });
        });
        session->notifier.setToolAddress(kLoopback, server.serverPort());
        // The window finder always answers true.
        session->notifier.setWindowFinder([](const QString&) { return true; });
        // Only builds whose profile has a notifier are expected to send words; the others must
        // send none.
        const bool tool = session->profile.hasNotifier;
        // The first word opens the connection. Waiting for it proves the link works before the
        // bytes are cleared and the checked steps begin.
        session->announce(QStringLiteral("ZuDuStart")); // opens the connection
        if (tool) {
            ASSERT_TRUE(waitUntil([&] { return bytes == "ZuDuStart"; }));
        }
        bytes.clear();

        readByPageButton();
        if (globalSheetReachable())
            page->applyButton()->click();
        if (settings) {
            chooseSettingsSheet();
            settings->defaultsButton()->click();
            settings->applyButton()->click();
        }
        page->writeButton()->click();
        EXPECT_EQ(writes(), 1);
        // With a tool, up to 2000 ms are given for the whole stream. Without one, 200 ms are
        // given, so a word sent by mistake has time to arrive and fail the comparison.
        waitUntil([&] { return bytes.size() >= qsizetype(std::strlen(c.stream)); }, tool ? 2000 : 200);
        EXPECT_EQ(bytes, QByteArray(c.stream));
    }
}

TEST_F(OptionsPageTest, EveryGoodReadIsAnnouncedToTheAssignmentSheet)
{
    openPage(Build::Zudu4);
    ScriptedUi ui;
    int reads = 0;
    QObject::connect(window.get(), &SettingsWindow::optionsBlockRead, [&] { ++reads; });
    readByPageButton();
    chooseSettingsSheet();
    // The page read and the read started by choosing the sheet each emit optionsBlockRead; the
    // failed read that follows emits nothing.
    EXPECT_EQ(reads, 2);
    sim->addFault({1, 5, -1}, {sim::FaultKind::NoReply});
    ui.expectMessage(kNotLoaded);
    readByPageButton();
    EXPECT_EQ(reads, 2);
}

} // namespace
} // namespace luva::test
