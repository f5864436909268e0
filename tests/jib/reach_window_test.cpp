// The reach-setting window against the simulated limiter: its status poll and what it
// shows, the load of the reported mode, the recompute from a fresh calibration table,
// the apply's write with its frames, and what is refused before anything is sent.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>

#include "bytes.h"
#include "controls.h"
#include "link/devicelink.h"
#include "link/frame.h"
#include "scriptedui.h"
#include "zones_fixture.h"

namespace luva::test {
namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the frames and tables below can
// be spaced and grouped for reading.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// "Лапкин" in code page 1251, then zeros to 32 bytes.
const QByteArray kNameField = hex("CB E0 EF EA E8 ED") + QByteArray(26, '\0');

// A status record: mode byte 8 (0 for mode 1), the reach sensor's code at 15-16, the
// two indicators at 17-18 and 19-20 in hundredths.
QByteArray statusRecord(int modeByte, int reachCode = 4660, int indicator1 = 1234, int indicator2 = 3000)
{
    // The record starts as 64 zero bytes, so any field not set here reads as zero.
    QByteArray r(64, '\0');
    r[8] = char(modeByte);
    // Each value is stored low byte first: the default reach code 4660 (0x1234) puts 0x34 at byte
    // 15 and 0x12 at byte 16.
    r[15] = char(reachCode & 0xFF);
    r[16] = char(reachCode >> 8);
    r[17] = char(indicator1 & 0xFF);
    r[18] = char(indicator1 >> 8);
    r[19] = char(indicator2 & 0xFF);
    r[20] = char(indicator2 >> 8);
    return r;
}

// These helpers drive the reach window through polls, loads and the grid, and find its controls by
// object name.
class ReachWindowTest : public JibWindowsTest {
protected:
    // Zudu5 is the default build; the reach window must exist before any test can use it.
    void openReach(Build build = Build::Zudu5)
    {
        open(build);
        ASSERT_NE(reach, nullptr);
    }
    // One poll answered with the record for this mode (1..4).
    void pollMode(int mode)
    {
        // The record's mode byte counts from zero: pollMode(2) sends byte 1 and then expects
        // reported mode 2.
        sim->setStatus(statusRecord(mode - 1));
        reach->pollStatus();
        ASSERT_EQ(reach->reportedMode(), mode);
    }
    // The poll has to come first, because a load without a reported mode is refused. A good load
    // also unlocks the sensor group.
    void load(int mode)
    {
        pollMode(mode);
        loadButton()->click();
        ASSERT_EQ(reach->loadedMode(), mode);
        ASSERT_TRUE(sensorGroup()->isEnabled());
    }
    // The item must exist; the loaded grid is expected to hold an item in every cell that is read
    // or set.
    QString cell(int row, int column) const { return grid()->item(row, column)->text(); }
    void setCell(int row, int column, const QString& text) { grid()->item(row, column)->setText(text); }
    // The window's controls by their object names.
    template <class W> W* control(const char* name) const { return findControl<W>(*reach, name); }
    QTimer* pollTimer() const { return control<QTimer>("Timer1"); }
    QTableWidget* grid() const { return control<QTableWidget>("StringGrid1"); }
    QGroupBox* sensorGroup() const { return control<QGroupBox>("gbVilet"); }
    QPushButton* loadButton() const { return control<QPushButton>("sBitBtn1"); }
    QPushButton* recomputeButton() const { return control<QPushButton>("sBitBtn2"); }
    QPushButton* applyButton() const { return control<QPushButton>("sBitBtn3"); }
};

TEST_F(ReachWindowTest, ThePollAsksWithItsOwnStatusByteAndShowsTheRecord)
{
    openReach();
    EXPECT_FALSE(pollTimer()->isActive());
    EXPECT_EQ(pollTimer()->interval(), 1000);
    // Mode byte 1 is shown as mode 2. The indicators are in hundredths, so 1234 and 3000 become
    // "12,34" and "30,00" with a comma as the decimal separator.
    sim->setStatus(statusRecord(1, 4660, 1234, 3000));
    // Clearing the request log makes the count below hold only this poll's request.
    sim->clearRecord();
    reach->pollStatus();
    ASSERT_EQ(sim->requests().size(), 1u);
    EXPECT_EQ(sim->requests()[0].bytes, hex("0B 03 00 00 00 00 00 4C 0D 0A"));
    EXPECT_EQ(control<QLineEdit>("deIndicator")->text(), QStringLiteral("12,34"));
    EXPECT_EQ(control<QLineEdit>("deIndicator2")->text(), QStringLiteral("30,00"));
    EXPECT_EQ(control<QSpinBox>("iVyletACP")->value(), 4660);
    EXPECT_EQ(control<QSpinBox>("iRegim")->value(), 2);
    EXPECT_EQ(reach->reportedMode(), 2);
    EXPECT_EQ(reach->windowTitle(), QStringLiteral("Настройка вылета"));
    // The session's reply buffer keeps exactly the status frame the simulator sent.
    EXPECT_EQ(session->replyBuffer, sim->lastStatusSent());

    // The moving record's reach code is the simulator's to set.
    sim->clearStatus();
    // With the fixed record cleared, the simulator builds the status itself, and the reach code
    // comes from here.
    sim->setReachSensorCode(31000);
    reach->pollStatus();
    EXPECT_EQ(control<QSpinBox>("iVyletACP")->value(), 31000);
}

TEST_F(ReachWindowTest, BadPollsSayWhatWentWrongAndLeaveTheModeAlone)
{
    openReach();
    pollMode(3);
    // This fault spoils the next status reply's CRC. The window names the error in its title but
    // keeps mode 3 as the reported mode.
    sim->addFault({CMD_READ_STATUS, -1, -1}, {sim::FaultKind::WrongCrc});
    reach->pollStatus();
    EXPECT_EQ(reach->windowTitle(), QStringLiteral("Ошибка CRC"));
    EXPECT_EQ(reach->reportedMode(), 3);
    sim->addFault({CMD_READ_STATUS, -1, -1}, {sim::FaultKind::NoReply});
    reach->pollStatus();
    EXPECT_EQ(reach->windowTitle(), QStringLiteral("Ошибка связи"));
    // A mode byte that names no mode block: the mode is unknown.
    sim->setStatus(statusRecord(7));
    reach->pollStatus();
    EXPECT_EQ(control<QSpinBox>("iRegim")->value(), 8);
    EXPECT_EQ(reach->reportedMode(), 0);
}

TEST_F(ReachWindowTest, WithoutAKnownModeNothingIsReadOrWritten)
{
    openReach();
    // No good status yet: the load is refused before any exchange.
    sim->clearRecord();
    {
        // Each ScriptedUi scope lists the boxes it expects; zero pending means each expected box
        // was shown.
        ScriptedUi ui;
        ui.expectError();
        loadButton()->click();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_TRUE(ui.shown()[0].text.contains(QStringLiteral("режим не загружен")));
    }
    // No request at all proves the load was refused before any exchange started.
    EXPECT_EQ(sim->requestCount(), 0);
    EXPECT_EQ(reach->loadedMode(), 0);
    EXPECT_FALSE(sensorGroup()->isEnabled());
    // The apply has no loaded mode to write either, whatever the grid holds.
    setCell(0, 0, QStringLiteral("3"));
    setCell(0, 1, QStringLiteral("1000"));
    {
        ScriptedUi ui;
        ui.expectError(QStringLiteral("Режим не загружен! Загрузите режим кнопкой «ЗАГРУЗИТЬ РЕЖИМ»."));
        reach->applyAndWrite();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(sim->requestCount(), 0);
    // The calibration table was never fetched, so its block stays Empty.
    EXPECT_EQ(session->store->state(BlockId::NormTable), BlockState::Empty);
}

TEST_F(ReachWindowTest, LoadEditApplyWritesTheLoadedModeWithItsFrames)
{
    // Both builds run through the same load, edit and apply; openReach opens the windows afresh
    // for each one.
    for (Build build : {Build::Zudu5, Build::Zudu1a}) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        openReach(build);
        // The device's block is copied before any change, and the expected write is derived from
        // this copy.
        const QByteArray device = sim->block(2);
        pollMode(2);
        sim->clearRecord();
        loadButton()->click();
        ASSERT_EQ(sim->requests().size(), 1u);
        EXPECT_EQ(sim->requests()[0].bytes, hex("0B 01 02 00 00 00 00 75 0D 0A"));
        ASSERT_TRUE(sensorGroup()->isEnabled());
        EXPECT_EQ(reach->windowTitle(), QStringLiteral("Изменение параметров"));
        EXPECT_EQ(cell(0, 0), QStringLiteral("3"));
        EXPECT_EQ(cell(0, 1), QStringLiteral("1000"));
        EXPECT_EQ(cell(1, 0), QStringLiteral("5"));
        EXPECT_EQ(cell(11, 1), QStringLiteral("4300"));
        // The reach column is read-only; only the code column can be edited.
        EXPECT_FALSE(grid()->item(0, 0)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(grid()->item(0, 1)->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(reach->modified());

        setCell(1, 1, QStringLiteral("1234"));
        EXPECT_TRUE(reach->modified());
        // The device has gone on to mode 3 meanwhile: the loaded mode 2 is written.
        sim->setStatus(statusRecord(2));
        reach->pollStatus();
        sim->clearRecord();
        applyButton()->click();
        ASSERT_EQ(sim->requests().size(), 1u);
        const sim::ReceivedRequest w = sim->requests()[0];
        EXPECT_EQ(w.bytes, hex("0B 02 02 00 02 31 02 24 0D 0A"));
        QByteArray expected = device;
        // Zone 2's code sits at offset 97 on Zudu5 and 96 on Zudu1a. 1234 is 0x04D2, which is
        // written as D2 04.
        expected.replace(build == Build::Zudu5 ? 97 : 96, 2, hex("D204")); // zone 2's code, nothing else
        // The sent packet is the block, then the 32-byte name field, then a CRC8 of both, then 0D
        // 0A.
        const QByteArray payload = expected + kNameField;
        // The packets are compared as spaced hex so that a mismatch prints readably.
        EXPECT_EQ(w.packet.toHex(' '), (payload + char(referenceCrc8(payload)) + hex("0D 0A")).toHex(' '));
        EXPECT_EQ(sim->block(2).toHex(' '), expected.toHex(' '));
        EXPECT_FALSE(reach->modified());
    }
}

TEST_F(ReachWindowTest, ALoadThatFailsLeavesNothingToRecomputeOrApply)
{
    openReach();
    const QByteArray device = sim->block(1);
    // The expected caption shows the good block's CRC and its bitwise complement as two uppercase
    // hex digits each.
    const std::uint8_t crc = referenceCrc8(device);
    auto hexByte = [](std::uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); };
    QByteArray undefined = device;
    // Clearing the high bit of byte 51 gives a block that the load reports as a mode that is not
    // set.
    undefined[51] = char(std::uint8_t(undefined[51]) & 0x7F);

    enum Failure { BadCrc, NoReply, NotDefined };
    const struct {
        Failure failure;
        bool error; // an error box, else a message box
        const char* text;
        QString title; // empty: the caption is not checked
    } cases[] = {
        {BadCrc, false, "Режим не загружен!",
         QStringLiteral("Ошибка прямой связи! Перезапустите прибор ЛУВА!   ") + hexByte(crc) + QStringLiteral(" и ")
             + hexByte(std::uint8_t(~crc))},
        {NoReply, true, nullptr, {}},
        {NotDefined, false, "Выбранный режим не задан", QStringLiteral("Изменение параметров")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.failure));
        // The device block is restored on every pass, because the NotDefined case replaces it.
        sim->setBlock(1, device);
        load(1); // a good load first: the failed one takes it back
        if (c.failure == BadCrc)
            sim->addFault({CMD_READ_BLOCK, 1, -1}, {sim::FaultKind::WrongCrc});
        else if (c.failure == NoReply)
            sim->addFault({CMD_READ_BLOCK, 1, -1}, {sim::FaultKind::NoReply});
        else
            sim->setBlock(1, undefined);
        {
            ScriptedUi ui;
            if (c.error)
                ui.expectError();
            else
                ui.expectMessage(QString::fromUtf8(c.text));
            loadButton()->click();
            EXPECT_EQ(ui.pending(), 0);
            // The size check keeps the index from reading past an empty list when the expected
            // error box never came.
            if (c.error && !ui.shown().empty()) {
                EXPECT_TRUE(ui.shown()[0].text.endsWith(QStringLiteral("Режим не загружен!")));
            }
        }
        // Only the BadCrc and NotDefined cases give a title to check.
        if (!c.title.isEmpty()) {
            EXPECT_EQ(reach->windowTitle(), c.title);
        }
        EXPECT_FALSE(sensorGroup()->isEnabled());
        EXPECT_EQ(reach->loadedMode(), 0);

        // Neither a recompute nor an apply reaches the device.
        sim->clearRecord();
        // The recompute and the apply must each show the same refusal and send nothing, because
        // the failed load left no loaded mode.
        for (QPushButton* b : {recomputeButton(), applyButton()}) {
            ScriptedUi ui;
            ui.expectError(QStringLiteral("Режим не загружен! Загрузите режим кнопкой «ЗАГРУЗИТЬ РЕЖИМ»."));
            if (b == recomputeButton())
                reach->recomputeCodes();
            else
                reach->applyAndWrite();
            EXPECT_EQ(ui.pending(), 0);
        }
        EXPECT_EQ(sim->requestCount(), 0);
        // The device block is untouched: it is the good block, or in the NotDefined case the block
        // set just above.
        EXPECT_EQ(sim->block(1), c.failure == NotDefined ? undefined : device);
    }
}

TEST_F(ReachWindowTest, RecomputeWithoutAZoneOrWhileAnotherExchangeRunsChangesNothing)
{
    openReach();
    load(1);
    // No row holds a reach: no row takes the full-scale code.
    for (int r = 0; r < 12; ++r)
        setCell(r, 0, r % 2 ? QStringLiteral(" 0 ") : QString());
    const QString before = cell(0, 1);
    {
        ScriptedUi ui;
        ui.expectError(QStringLiteral("Нет ни одной зоны с вылетом: коды не вычислены."));
        recomputeButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    // The refused recompute leaves the codes as they were.
    EXPECT_EQ(cell(0, 1), before);

    // A poll tick while another exchange holds the link is skipped without a word.
    pollMode(2);
    sim->clearRecord();
    const QString title = reach->windowTitle();
    {
        // For this scope the held exchange keeps the link busy, and the poll tick must give way
        // without sending anything or changing the title.
        const Exchange held(session->link);
        reach->pollStatus();
    }
    EXPECT_EQ(sim->requestCount(), 0);
    EXPECT_EQ(reach->windowTitle(), title);
    EXPECT_EQ(reach->reportedMode(), 2);
}

TEST_F(ReachWindowTest, RecomputeTakesTheLoadedModesRecordFromAFreshTable)
{
    openReach();
    // Mode 2: five zones at 2, 4, 6, 8, 10 m, the rest unused; the reach sensor's zero
    // and full-scale codes of record 2 are 1000 and 3000, of record 1 others.
    QByteArray mode2 = sim->block(2);
    // Each zone takes six bytes here, with the reach last in units of 0,1 m: 1400 is 20, which is
    // 2 m, and 6400 is 100, which is 10 m.
    const char* zones = "0000 0000 1400  0000 0000 2800  0000 0000 3C00  0000 0000 5000  0000 0000 6400";
    mode2.replace(91, 30, hex(zones));
    // The 42 bytes after the five zones zero the remaining seven zones, so their reach is 0.
    mode2.replace(121, 42, QByteArray(42, '\0'));
    sim->setBlock(2, mode2);
    QByteArray table = sim->block(0);
    // Record 2 begins at offset 16. Its zero code at +6 becomes 1000 (E803) and its full-scale
    // code at +14 becomes 3000 (B80B). Record 1 gets 10000 and 300, so taking the wrong record
    // would give different codes.
    table.replace(16 + 6, 2, hex("E803"));
    table.replace(16 + 14, 2, hex("B80B"));
    table.replace(6, 2, hex("1027"));
    table.replace(14, 2, hex("2C01"));
    sim->setBlock(0, table);
    // The loaded mode 2 must be taken from the reach window's own load, not from the settings tab.
    page->tabs()->setCurrentIndex(0); // the settings window's mode tab is not the loaded mode
    load(2);
    EXPECT_EQ(cell(4, 0), QStringLiteral("10"));
    EXPECT_EQ(cell(5, 0), QStringLiteral("0"));

    sim->clearRecord();
    recomputeButton()->click();
    ASSERT_EQ(sim->requests().size(), 1u);
    // The recompute reads block 0 fresh from the device before it computes.
    EXPECT_EQ(sim->requests()[0].bytes, referenceFrame({0x0B, 0x01, 0, 0, 0, 0, 0}));
    // The codes run linearly from the zero code at the nearest reach to the full-scale code at the
    // farthest: 6 m gives 1000 + 2000·(6−2)/(10−2) = 2000. The unused row gets 0.
    const char* codes[] = {"1000", "1500", "2000", "2500", "3000", "0"};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(cell(r, 1), QString::fromLatin1(codes[r])) << r;
    EXPECT_TRUE(reach->modified());
    // The table that was read is kept in the store.
    EXPECT_EQ(session->store->bytes(BlockId::NormTable), table);
}

TEST_F(ReachWindowTest, ACalibrationTableThatDidNotComeStopsTheRecompute)
{
    openReach();
    load(1);
    const QString before = cell(0, 1);
    // Each fault applies to one table read. After either fault, the codes loaded as 1000 + 300·r
    // stay (row 11 holds 4300), and the page is not marked modified.
    for (sim::FaultKind fault : {sim::FaultKind::NoReply, sim::FaultKind::WrongCrc}) {
        sim->addFault({CMD_READ_BLOCK, 0, -1}, {fault});
        ScriptedUi ui;
        ui.expectError();
        recomputeButton()->click();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_TRUE(ui.shown()[0].text.contains(QStringLiteral("коды не вычислены")));
        for (int r = 0; r < 12; ++r)
            EXPECT_EQ(cell(r, 1), QString::number(1000 + 300 * r));
        EXPECT_FALSE(reach->modified());
    }
    EXPECT_EQ(cell(0, 1), before);
}

TEST_F(ReachWindowTest, RefusedValuesAndARefusedWriteKeepThePageModified)
{
    openReach();
    load(1);
    const QByteArray device = sim->block(1);
    const struct {
        const char* code;
        const char* refusal;
    } bad[] = {
        {"65536", "Зона 3: показание АЦП «65536» не подходит: нужно целое число от 0 до 65535."},
        {"-1", "Зона 3: показание АЦП «-1» не подходит: нужно целое число от 0 до 65535."},
        {"12,5", "Зона 3: показание АЦП «12,5» не подходит: нужно целое число от 0 до 65535."},
    };
    for (const auto& c : bad) {
        setCell(2, 1, QString::fromUtf8(c.code));
        sim->clearRecord();
        ScriptedUi ui;
        ui.expectError(QString::fromUtf8(c.refusal));
        applyButton()->click();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(sim->requestCount(), 0);
        // The store's copy is unchanged as well as the device's.
        EXPECT_EQ(cached(1), device);
        EXPECT_TRUE(reach->modified());
    }

    setCell(2, 1, QStringLiteral("2000"));
    // The device refuses this one write. The page stays modified, so the second apply writes
    // again, and this time it succeeds.
    sim->addFault({CMD_WRITE_BLOCK, 1, -1}, {sim::FaultKind::RefuseAck});
    {
        ScriptedUi ui;
        ui.expectError(QStringLiteral("Прибор не принял запись (ответ 00 00 00). Повторите запись."));
        applyButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_TRUE(reach->modified());
    EXPECT_EQ(sim->block(1), device);
    applyButton()->click();
    EXPECT_FALSE(reach->modified());
    // Zone 3's code is at 91 + 12, since zones are six bytes apart on this build; 2000 is written
    // as D0 07.
    EXPECT_EQ(sim->block(1).mid(91 + 12, 2), hex("D007"));
}

TEST_F(ReachWindowTest, TheWindowsPollIsOffDuringTheApply)
{
    openReach();
    // Showing the window starts its one-second poll.
    reach->show();
    ASSERT_TRUE(pollTimer()->isActive());
    load(1);
    setCell(0, 1, QStringLiteral("999"));
    std::vector<bool> activeDuringWrite;
    // Each store change during the apply records whether the poll timer was running at that
    // moment.
    QObject::connect(session->store.get(), &BlockStore::changed, reach,
                     [&] { activeDuringWrite.push_back(pollTimer()->isActive()); });
    applyButton()->click();
    ASSERT_FALSE(activeDuringWrite.empty());
    for (bool active : activeDuringWrite)
        EXPECT_FALSE(active);
    // The poll is running again once the apply has finished.
    EXPECT_TRUE(pollTimer()->isActive());
    EXPECT_FALSE(reach->modified());
    reach->close();
    EXPECT_FALSE(pollTimer()->isActive());
}

TEST_F(ReachWindowTest, ClosingAsksOnlyWhileSomethingIsNotWritten)
{
    openReach();
    reach->show();
    load(1);
    setCell(0, 1, QStringLiteral("999"));
    {
        ScriptedUi ui;
        // Answering no keeps the window open with its edits.
        ui.expectYesNo(false, QStringLiteral("Внимание!"));
        reach->close();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(ui.shown()[0].text, QStringLiteral("Имеются не сохранённые данные, хотите их потерять? "));
    }
    EXPECT_TRUE(reach->isVisible());
    {
        ScriptedUi ui;
        // Answering yes closes the window without writing.
        ui.expectYesNo(true, QStringLiteral("Внимание!"));
        reach->close();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_FALSE(reach->isVisible());
    EXPECT_FALSE(sensorGroup()->isEnabled());
    EXPECT_FALSE(pollTimer()->isActive());
    // Closing stops the session's poller as well as the window's own timer.
    EXPECT_FALSE(session->poller.pollTimer()->isActive());
    EXPECT_TRUE(reach->modified()); // the next closing asks again

    // Opened again and loaded, applied: closing asks nothing.
    reach->show();
    load(1);
    setCell(0, 1, QStringLiteral("999"));
    applyButton()->click();
    // After a successful apply nothing is unwritten, so no question is scripted here.
    reach->close(); // a box would fail the test
    EXPECT_FALSE(reach->isVisible());
}

} // namespace
} // namespace luva::test
