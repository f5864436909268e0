// The load-setting window against the simulated limiter: the status tick, the load of
// the mode, the winch's sensors from a fresh read of the table, the recount and its
// writes with the simulator's table checked afterwards, and every refusal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QComboBox>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWheelEvent>

#include "bytes.h"
#include "controls.h"
#include "link/frame.h"
#include "../settings/frame_fixture.h"
#include "builds/app.h"
#include "shell/mainwindow.h"
#include "service/loadsetting.h"
#include "blocks/normwrite.h"
#include "scriptedui.h"

namespace luva::test {
namespace {

// QByteArray::fromHex skips the spaces, so frames can be written as spaced groups.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// These are whole request frames as the simulator records them, compared byte for byte.
const char* const kStatusFrame = "0B 03 00 00 00 00 00 4C 0D 0A";
const char* const kTableRead = "0B 01 00 00 00 00 00 E2 0D 0A";
const char* const kTableWriteHeader = "0B 02 00 00 01 31 02 79 0D 0A";
const QString kModeNotLoaded = QStringLiteral("Режим не загружен!");
// This text is expected as an error when a write meets the changed mode, and as a plain message
// when a winch is chosen again.
const QString kModeChanged =
    QStringLiteral("Режим крана изменился после загрузки режима. Загрузите режим ещё раз.");

// A status record of mode index modeByte with the two load indicators.
QByteArray status(int modeByte, int indicator1, int indicator2)
{
    // The record is 64 zero bytes; only the mode byte, the two indicators and the CRC are set.
    QByteArray r(64, '\0');
    r[8] = char(modeByte);
    // Each indicator is stored low byte first, at 17..18 and 19..20; the window shows 1234 as
    // 12.34, a division by 100.
    r[17] = char(indicator1 & 0xFF);
    r[18] = char(indicator1 >> 8);
    r[19] = char(indicator2 & 0xFF);
    r[20] = char(indicator2 >> 8);
    // The last byte is the CRC8 of the first 63, so the record passes the window's check unless a
    // test changes it.
    r[63] = char(referenceCrc8(r.left(63)));
    return r;
}

// A configured mode with winch 1 of channels 1 and 2 (4.0 t and 6.0 t, the winch 10.0 t)
// and nothing else in use.
QByteArray winchMode()
{
    QByteArray b(kBlockSize, '\0');
    b.replace(6, 16, hex("00008040 0000C040 0000A040 0000F040"));
    b.replace(22, 8, hex("00002041 00004841"));
    // With byte 51 at 0xA0 the mode counts as configured; a test that sets it to 0x20 gets
    // "Выбранный режим не задан".
    b[51] = char(0xA0);
    b.replace(54, 4, hex("01010000"));
    return b;
}

// Mode 2: sensor 1 zero 1000, full scale 17000; sensor 2 zero 2000, full scale 10000;
// every other byte of no pattern.
QByteArray deviceTable()
{
    // The random bytes around the codes let the checks of the written table catch any write that
    // changes bytes other than the sensors' own.
    QByteArray t = randomBytes(kBlockSize);
    // Zeros sit at 16..19 and full scales at 24..27, two bytes per sensor, low byte first.
    t.replace(16, 4, hex("E803 D007"));
    t.replace(24, 4, hex("6842 1027"));
    return t;
}

class LoadSettingTest : public FrameTest {
protected:
    void TearDown() override
    {
        // The window is destroyed before the base fixture tears down the session it refers to.
        load.reset();
        FrameTest::TearDown();
    }

    void openWindow(Build build, bool show = true)
    {
        // Any earlier window goes first because it refers to the session that open replaces.
        load.reset();
        open(build);
        // Set before the window is built; each written table is followed by a name field.
        session->technicianName = QStringLiteral("Лапкин");
        load = std::make_unique<LoadSettingWindow>(*session);
        // Links the settings window to this one; the flow test checks that the session's store
        // ends up holding the written table.
        load->setCalibrationTable(window.get());
        if (show)
            load->show();
    }

    // The mode loaded from a good status of mode index modeByte.
    void loadMode(int modeByte, const QByteArray& block = winchMode())
    {
        sim->setStatus(status(modeByte, 1234, 567));
        // Mode byte n is mode n + 1 and is stored in block n + 1, so loadMode(1) loads block 2.
        sim->setBlock(modeByte + 1, block);
        loadButton()->click();
        // filledMode is the mode whose block was loaded, or 0 when none was.
        ASSERT_EQ(load->filledMode(), modeByte + 1);
    }

    void chooseWinch(int item)
    {
        const QList<QRadioButton*> items = winchItems();
        ASSERT_LT(item, items.size());
        items[item]->click();
    }

    // The window's controls by their object names.
    template <class W> W* control(const QString& name) const { return findControl<W>(*load, name); }
    QTimer* statusTimer() const { return control<QTimer>("Timer1"); }
    QPushButton* loadButton() const { return control<QPushButton>("sBitBtn1"); }
    QGroupBox* winchGroup() const { return control<QGroupBox>("sRadioGroup1"); }
    // The winch list's items, in list order.
    QList<QRadioButton*> winchItems() const
    {
        // Taking direct children only gives the winch buttons in their order within the group.
        return winchGroup()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    }
    QPushButton* recountButton() const { return control<QPushButton>("bbCalc"); }
    QDoubleSpinBox* nominalEdit() const { return control<QDoubleSpinBox>("deNominal"); }
    QDoubleSpinBox* realEdit() const { return control<QDoubleSpinBox>("deReal"); }
    // Sensor s's panel PDat<s> and its controls.
    struct SensorPanel {
        QGroupBox* panel;
        QSpinBox* zero;
        QSpinBox* fullScale;
        QDoubleSpinBox* perTonne;
        QSpinBox* delta;
        QPushButton* accept;
    };
    SensorPanel sensorPanel(int s) const
    {
        return {control<QGroupBox>(QStringLiteral("PDat%1").arg(s)),
                control<QSpinBox>(QStringLiteral("seD%1_0").arg(s)),
                control<QSpinBox>(QStringLiteral("seD%1_100").arg(s)),
                control<QDoubleSpinBox>(QStringLiteral("D%1AT").arg(s)),
                control<QSpinBox>(QStringLiteral("seDelta%1").arg(s)),
                control<QPushButton>(QStringLiteral("bbD%1").arg(s))};
    }

    // What reached the device besides the window's status ticks.
    std::vector<sim::ReceivedRequest> blockRequests() const
    {
        std::vector<sim::ReceivedRequest> out;
        // The status timer can tick at any moment, so its requests are filtered out, leaving only
        // block reads and writes.
        for (const sim::ReceivedRequest& r : sim->requests())
            if (r.command != CMD_READ_STATUS)
                out.push_back(r);
        return out;
    }

    std::unique_ptr<LoadSettingWindow> load;
};

// ---- The whole flow per build --------------------------------------------------------------

struct FlowCase {
    Build build;
    const char* modeRead; // the request for mode block 2
    bool secondIndicator;
};

TEST_F(LoadSettingTest, LoadChooseAndRecountWriteTheWinchsFullScaleCodes)
{
    // All three builds read mode block 2 with the same frame; only Zudu2w hides the second
    // indicator and the mode field.
    const FlowCase cases[] = {
        {Build::Zudu4, "0B 01 02 00 00 00 00 75 0D 0A", true},
        {Build::Zudu2w, "0B 01 02 00 00 00 00 75 0D 0A", false},
        {Build::Zudu1b, "0B 01 02 00 00 00 00 75 0D 0A", true},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        openWindow(c.build);
        EXPECT_EQ(load->size(), LoadSettingWindow::kSmallSize);
        EXPECT_TRUE(winchGroup()->isHidden());
        EXPECT_FALSE(statusTimer()->isActive());
        const QByteArray table = deviceTable();
        sim->setBlock(0, table);
        sim->setStatus(status(1, 1234, 567));
        sim->setBlock(2, winchMode());
        sim->clearRecord();

        // Loading sends two requests, the status and then the mode block, and leaves the status
        // timer off.
        loadButton()->click();
        std::vector<sim::ReceivedRequest> r = sim->requests();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].bytes, hex(kStatusFrame));
        EXPECT_EQ(r[1].bytes, hex(c.modeRead));
        EXPECT_FALSE(statusTimer()->isActive());
        EXPECT_EQ(load->windowTitle(), QStringLiteral("Изменение параметров"));
        EXPECT_EQ(load->currentMode(), 2);
        // 1234 / 100 = 12.34, and 567 / 100 = 5.67.
        EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("deIndicator")->value(), 12.34);
        EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("deIndicator2")->value(), 5.67);
        EXPECT_EQ(control<QLineEdit>("iRegim")->text(), QStringLiteral("2"));
        EXPECT_EQ(control<QWidget>("deIndicator2")->isHidden(), !c.secondIndicator);
        EXPECT_EQ(control<QWidget>("iRegim")->isHidden(), !c.secondIndicator);
        // The reply buffer holds the status record exactly as it arrived.
        EXPECT_EQ(session->replyBuffer, status(1, 1234, 567));
        ASSERT_EQ(winchItems().size(), 1);
        EXPECT_EQ(winchItems()[0]->text(), QStringLiteral("Лебёдка 1 - 10т"));
        EXPECT_FALSE(winchGroup()->isHidden());
        EXPECT_EQ(load->size(), LoadSettingWindow::kSmallSize);

        sim->clearRecord();
        // Choosing the winch reads the table again, grows the window, starts the status timer and
        // shows only the panels of the winch's channels 1 and 2.
        chooseWinch(0);
        r = blockRequests();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].bytes, hex(kTableRead));
        EXPECT_EQ(load->size(), LoadSettingWindow::kFullSize);
        EXPECT_TRUE(statusTimer()->isActive());
        EXPECT_FALSE(sensorPanel(1).panel->isHidden());
        EXPECT_FALSE(sensorPanel(2).panel->isHidden());
        EXPECT_TRUE(sensorPanel(3).panel->isHidden());
        EXPECT_TRUE(sensorPanel(4).panel->isHidden());
        EXPECT_EQ(sensorPanel(1).zero->value(), 1000);
        EXPECT_EQ(sensorPanel(1).fullScale->value(), 17000);
        // delta = 17000 − 1000 = 16000, and per tonne = 16000 / 4.0 t = 4000.
        EXPECT_EQ(sensorPanel(1).delta->value(), 16000);
        EXPECT_DOUBLE_EQ(sensorPanel(1).perTonne->value(), 4000.0);
        EXPECT_EQ(sensorPanel(2).delta->value(), 8000);
        // Sensor 2 has 10000 − 2000 = 8000, and 8000 / 6.0 t = 1333.33, which one decimal shows as
        // 1333.3.
        EXPECT_DOUBLE_EQ(sensorPanel(2).perTonne->value(), 1333.3);
        EXPECT_DOUBLE_EQ(nominalEdit()->value(), 10.0);
        // The nominal and the real load both start at the winch's 10.0 t.
        EXPECT_DOUBLE_EQ(realEdit()->value(), 10.0);
        EXPECT_TRUE(recountButton()->isEnabled());

        // A real load of 8.0 against the nominal 10.0 gives the factor 1.25 used by both writes.
        realEdit()->setValue(8.0);
        sim->clearRecord();
        recountButton()->click();
        r = blockRequests();
        ASSERT_EQ(r.size(), 2u);
        // Each accepted sensor writes the whole table: sensor 1 first, then both.
        QByteArray first = table;
        first.replace(24, 2, hex("0852")); // 1000 + 20000
        // Each write also changes bytes 72..74 to these values.
        first.replace(72, 3, hex("02 00 00"));
        QByteArray second = first;
        second.replace(26, 2, hex("E02E")); // 2000 + 10000
        // A 32-byte field, six bytes and then 26 zeros, follows the block in each write payload.
        const QByteArray name = hex("CB E0 EF EA E8 ED") + QByteArray(26, '\0');
        for (const auto& [request, block] : {std::pair{r[0], first}, std::pair{r[1], second}}) {
            EXPECT_EQ(request.bytes, hex(kTableWriteHeader));
            const QByteArray payload = block + name;
            // Each payload is the block and the name field, followed by their CRC8 and 0D 0A.
            EXPECT_EQ(request.packet.toHex(' '),
                      (payload + char(referenceCrc8(payload)) + hex("0D 0A")).toHex(' '));
        }
        // The device ends up holding the second table: both sensors' new codes and no other
        // change.
        EXPECT_EQ(sim->block(0), second);
        EXPECT_EQ(sensorPanel(1).fullScale->value(), 21000);
        EXPECT_EQ(sensorPanel(2).delta->value(), 10000);
        // After the recount the button is disabled while the status timer keeps running.
        EXPECT_FALSE(recountButton()->isEnabled());
        EXPECT_TRUE(statusTimer()->isActive());

        // The settings window's list shows the new codes too.
        EXPECT_EQ(session->store->bytes(BlockId::NormTable), second);
        load->close();
    }
}

// ---- Status ticks and the mode ---------------------------------------------------------------

struct UnknownModeCase {
    const char* name;
    Build build;
    QByteArray record;
    bool keepCrc; // the record's CRC as given
    const char* caption;
    int currentMode; // what the window takes for the crane's mode
};

TEST_F(LoadSettingTest, LoadWithoutAKnownModeReadsNoBlock)
{
    QByteArray badCrc = status(1, 0, 0);
    // XOR with 0x5A spoils the CRC while the mode byte stays 1.
    badCrc[63] = char(badCrc[63] ^ 0x5A);
    // In each case no mode can be loaded: a bad CRC, a mode byte beyond the build's modes, or the
    // third mode of a two-mode build, where currentMode still becomes 3 but no block is read.
    const UnknownModeCase cases[] = {
        {"no_good_status", Build::Zudu4, badCrc, true, "Ошибка CRC", 0},
        {"mode_byte_7", Build::Zudu4, status(7, 0, 0), false, "Настройка груза", 0},
        {"mode_byte_255", Build::Zudu1b, status(255, 0, 0), false, "Настройка груза", 0},
        {"third_mode_of_two", Build::Zudu2w, status(2, 0, 0), false, "Настройка груза", 3},
    };
    for (const UnknownModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        openWindow(c.build);
        sim->setStatus(c.record, c.keepCrc);
        sim->clearRecord();
        {
            ScriptedUi ui;
            ui.expectMessage(kModeNotLoaded);
            loadButton()->click();
            EXPECT_EQ(ui.pending(), 0);
        }
        // Only the status request went out, and no block was read.
        ASSERT_EQ(sim->requests().size(), 1u);
        EXPECT_EQ(sim->requests()[0].bytes, hex(kStatusFrame));
        EXPECT_EQ(load->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(load->currentMode(), c.currentMode);
        EXPECT_EQ(load->filledMode(), 0);
        EXPECT_TRUE(winchGroup()->isHidden());
    }
}

TEST_F(LoadSettingTest, ModeBlockThatDoesNotLoadOrIsNotConfiguredBuildsNoList)
{
    openWindow(Build::Zudu4);
    sim->setStatus(status(0, 0, 0));
    // The read of mode block 1 comes back with a wrong CRC, so loading fails and the title shows
    // the link error.
    sim->addFault({CMD_READ_BLOCK, 1}, {sim::FaultKind::WrongCrc});
    {
        ScriptedUi ui;
        ui.expectMessage(kModeNotLoaded);
        loadButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_TRUE(load->windowTitle().startsWith(QStringLiteral("Ошибка прямой связи! Перезапустите прибор ЛУВА!   ")));
    EXPECT_EQ(load->filledMode(), 0);

    QByteArray unset = winchMode();
    // Clearing the 0x80 bit of byte 51 leaves the block readable but not configured.
    unset[51] = char(0x20);
    sim->setBlock(1, unset);
    {
        ScriptedUi ui;
        ui.expectMessage(QStringLiteral("Выбранный режим не задан"));
        loadButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(load->filledMode(), 0);
    EXPECT_TRUE(winchItems().isEmpty());
}

TEST_F(LoadSettingTest, StatusTickWithABadCrcStopsAndKeepsTheMode)
{
    openWindow(Build::Zudu4);
    loadMode(2);
    statusTimer()->start();
    QByteArray bad = status(0, 0, 0);
    // Flipping a single bit is enough to fail the CRC check.
    bad[63] = char(bad[63] ^ 0x01);
    sim->setStatus(bad, true);
    // Called directly so that exactly one tick runs.
    load->onStatusTick();
    EXPECT_EQ(load->windowTitle(), QStringLiteral("Ошибка CRC"));
    EXPECT_FALSE(statusTimer()->isActive());
    // The mode stays 3, taken from the earlier good record of mode byte 2, even though the bad
    // record carries mode byte 0.
    EXPECT_EQ(load->currentMode(), 3);
    EXPECT_EQ(session->replyBuffer, bad); // the reply area holds what came
}

TEST_F(LoadSettingTest, ModeChangedAfterTheChoiceRefusesTheWrite)
{
    openWindow(Build::Zudu4);
    sim->setBlock(0, deviceTable());
    loadMode(1);
    chooseWinch(0);
    const QByteArray device = sim->block(0);
    sim->setStatus(status(0, 0, 0)); // the crane is now in mode 1
    load->onStatusTick();
    // The loaded mode is still 2, so the window now sees a mismatch.
    ASSERT_EQ(load->currentMode(), 1);
    sim->clearRecord();
    {
        ScriptedUi ui;
        ui.expectError(kModeChanged);
        sensorPanel(1).accept->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    {
        ScriptedUi ui;
        ui.expectError(kModeChanged);
        realEdit()->setValue(8.0);
        recountButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    // Both refusals come before any request, and the device table is unchanged.
    EXPECT_TRUE(blockRequests().empty());
    EXPECT_EQ(sim->block(0), device);

    // Chosen again, the winch shows no codes of the other mode and reads nothing.
    ASSERT_EQ(sensorPanel(1).zero->value(), 1000);
    {
        ScriptedUi ui;
        ui.expectMessage(kModeChanged);
        // Choosing the winch again is refused with a plain message; the codes are cleared and the
        // recount is disabled.
        chooseWinch(0);
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_TRUE(blockRequests().empty());
    EXPECT_EQ(sensorPanel(1).zero->value(), 0);
    EXPECT_EQ(sensorPanel(1).fullScale->value(), 0);
    EXPECT_FALSE(recountButton()->isEnabled());
}

// ---- Refusals of the write ------------------------------------------------------------------

TEST_F(LoadSettingTest, TableThatWasNotReadWellIsNeverWritten)
{
    openWindow(Build::Zudu4);
    sim->setBlock(0, deviceTable());
    loadMode(1);
    const QByteArray device = sim->block(0);
    // The table read gets no reply, so the winch has no codes to show.
    sim->addFault({CMD_READ_BLOCK, 0}, {sim::FaultKind::NoReply});
    {
        ScriptedUi ui;
        ui.expectMessage(QStringLiteral("Нормировки не загружены! Повторите действие ещё раз. Если не поможет, "
                                        "то перезапустите прибор ЛУВА."));
        chooseWinch(0);
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(sensorPanel(1).zero->value(), 0);
    EXPECT_EQ(sensorPanel(1).fullScale->value(), 0);
    EXPECT_FALSE(recountButton()->isEnabled());
    // Codes typed in by hand are still refused while the table is unread.
    sensorPanel(1).zero->setValue(1000);
    sensorPanel(1).fullScale->setValue(17000);
    sim->clearRecord();
    {
        ScriptedUi ui;
        ui.expectError(normNotReadMessage());
        sensorPanel(1).accept->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_TRUE(blockRequests().empty());
    EXPECT_EQ(sim->block(0), device);
}

struct RangeCase {
    const char* name;
    Build build;
    int zero;
    int fullScale;
    const char* message;
};

TEST_F(LoadSettingTest, CodesOutsideTheBuildsRangeAreRefused)
{
    // Zudu1b and Zudu2w codes are unsigned 16-bit and Zudu4 codes are signed 16-bit; each case
    // breaks its own build's range.
    const RangeCase cases[] = {
        {"unsigned_negative_zero", Build::Zudu1b, -5, 17000,
         "Датчик №1, «Нормировка 0%»: -5 вне диапазона от 0 до 65535."},
        {"unsigned_70000", Build::Zudu2w, 1000, 70000,
         "Датчик №1, «Нормировка 100%»: 70000 вне диапазона от 0 до 65535."},
        {"signed_40000", Build::Zudu4, 1000, 40000,
         "Датчик №1, «Нормировка 100%»: 40000 вне диапазона от -32768 до 32767."},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        openWindow(c.build);
        sim->setBlock(0, deviceTable());
        loadMode(1);
        chooseWinch(0);
        const QByteArray device = sim->block(0);
        sensorPanel(1).zero->setValue(c.zero);
        sensorPanel(1).fullScale->setValue(c.fullScale);
        sim->clearRecord();
        {
            ScriptedUi ui;
            ui.expectError(QString::fromUtf8(c.message));
            sensorPanel(1).accept->click();
            EXPECT_EQ(ui.pending(), 0);
        }
        EXPECT_TRUE(blockRequests().empty());
        EXPECT_EQ(sim->block(0), device);
        // A refused code touches neither the device nor the store.
        EXPECT_EQ(session->store->bytes(BlockId::NormTable), device);
    }
}

TEST_F(LoadSettingTest, RecountOutsideTheRangeWritesNoSensor)
{
    openWindow(Build::Zudu4);
    QByteArray table = deviceTable();
    table.replace(24, 4, hex("3075 1027")); // sensor 1: 1000 .. 30000
    sim->setBlock(0, table);
    loadMode(1);
    chooseWinch(0);
    realEdit()->setValue(8.0); // 29000 x 1.25 + 1000 = 37250
    sim->clearRecord();
    {
        ScriptedUi ui;
        ui.expectError(QStringLiteral("Датчик №1: пересчитанная нормировка 100% 37250 вне диапазона "
                                      "от -32768 до 32767. Ничего не записано."));
        // Every sensor is range-checked before the first write, so sensor 2 is not written either,
        // even though its 12000 fits.
        recountButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_TRUE(blockRequests().empty());
    EXPECT_EQ(sim->block(0), table);
    EXPECT_EQ(sensorPanel(2).fullScale->value(), 10000); // sensor 2 not touched either
    // The button stays enabled, so the recount can be tried again.
    EXPECT_TRUE(recountButton()->isEnabled());

    // A real load of 0 does nothing at all.
    realEdit()->setValue(0.0);
    // With a real load of 0 no request goes out, no message is expected and the button stays
    // enabled.
    recountButton()->click();
    EXPECT_TRUE(blockRequests().empty());
    EXPECT_TRUE(recountButton()->isEnabled());
}

TEST_F(LoadSettingTest, RecountAsksForEachSensorAndNoSkipsOnlyThatOne)
{
    openWindow(Build::Zudu4);
    const QByteArray table = deviceTable();
    sim->setBlock(0, table);
    loadMode(1);
    chooseWinch(0);
    // With confirmWrites set, the write of each sensor is asked for in turn, sensor 1 first.
    session->confirmWrites = true;
    realEdit()->setValue(8.0);
    sim->clearRecord();
    {
        ScriptedUi ui;
        // The answer is no for sensor 1 and yes for sensor 2.
        ui.expectYesNo(false);
        ui.expectYesNo(true);
        recountButton()->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    ASSERT_EQ(blockRequests().size(), 1u);
    QByteArray expected = table;
    // Only sensor 2's full scale changes, to 2000 + 8000 × 1.25 = 12000, along with bytes 72..74.
    expected.replace(26, 2, hex("E02E"));
    expected.replace(72, 3, hex("02 00 00"));
    EXPECT_EQ(sim->block(0), expected);
}

TEST_F(LoadSettingTest, RefusedAcknowledgementIsReportedAndTheTableStaysAsItWas)
{
    openWindow(Build::Zudu4);
    sim->setBlock(0, deviceTable());
    loadMode(1);
    chooseWinch(0);
    const QByteArray device = sim->block(0);
    // The device refuses to acknowledge the next table write.
    sim->addFault({CMD_WRITE_BLOCK, 0}, {sim::FaultKind::RefuseAck});
    sensorPanel(1).fullScale->setValue(18000);
    {
        ScriptedUi ui;
        ui.expectError(QStringLiteral("Прибор не принял запись (ответ 00 00 00). Повторите запись."));
        sensorPanel(1).accept->click();
        EXPECT_EQ(ui.pending(), 0);
    }
    EXPECT_EQ(sim->block(0), device);
    // A refused write leaves the status timer running.
    EXPECT_TRUE(statusTimer()->isActive());
    // Repeated, it is written.
    sensorPanel(1).accept->click();
    EXPECT_EQ(sim->block(0).mid(24, 2), hex("5046"));
}

// ---- Names, words and where the window lives --------------------------------------------------

TEST_F(LoadSettingTest, ControlsKeepTheirNamesAndCaptions)
{
    openWindow(Build::Zudu4);
    // These object names are the ones the tests use to find controls.
    EXPECT_EQ(load->objectName(), QStringLiteral("Form2"));
    EXPECT_EQ(load->windowTitle(), QStringLiteral("Настройка груза"));
    const std::pair<const char*, const char*> buttons[] = {
        {"sBitBtn1", "Загрузить режим"}, {"bbCalc", "Пересчитать и записать"},
        {"bbD1", "Принять"}, {"bbD2", "Принять"}, {"bbD3", "Принять"}, {"bbD4", "Принять"},
    };
    for (const auto& [name, text] : buttons)
        EXPECT_EQ(control<QPushButton>(QString::fromLatin1(name))->text(), QString::fromUtf8(text)) << name;
    EXPECT_EQ(control<QGroupBox>("sRadioGroup1")->title(), QStringLiteral("Выбор лебёдки для настройки"));
    auto* modes = control<QComboBox>("sComboBox1");
    ASSERT_EQ(modes->count(), 4);
    EXPECT_EQ(modes->itemText(3), QStringLiteral("Режим 4"));
    // Four modes are listed, but the combo box stays hidden.
    EXPECT_TRUE(modes->isHidden());
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(control<QGroupBox>(QStringLiteral("PDat%1").arg(s))->title(), QStringLiteral("Датчик №%1").arg(s));
        for (const QString& name : {QStringLiteral("seD%1_0"), QStringLiteral("seD%1_100"), QStringLiteral("seDelta%1")})
            EXPECT_NE(control<QSpinBox>(name.arg(s)), nullptr);
        EXPECT_EQ(control<QDoubleSpinBox>(QStringLiteral("D%1AT").arg(s))->decimals(), 1);
    }
    auto* real = control<QDoubleSpinBox>("deReal");
    EXPECT_EQ(real->decimals(), 1);
    EXPECT_DOUBLE_EQ(real->singleStep(), 0.1);
    EXPECT_DOUBLE_EQ(real->maximum(), 999.0);
    EXPECT_EQ(control<QDoubleSpinBox>("deNominal")->decimals(), 1);
    for (const char* name : {"deIndicator", "deIndicator2"})
        EXPECT_TRUE(control<QDoubleSpinBox>(QString::fromLatin1(name))->isReadOnly()) << name;
    EXPECT_TRUE(control<QLineEdit>("iRegim")->isReadOnly());
    auto* timer = control<QTimer>("Timer1");
    // The status timer ticks once a second and is off until a winch is chosen.
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(control<QPushButton>("bbCalc")->isEnabled());
    // The winch group is disabled when the window opens, before any mode is loaded.
    EXPECT_FALSE(control<QGroupBox>("sRadioGroup1")->isEnabled());
}

TEST_F(LoadSettingTest, WheelOverAnUnfocusedEditChangesNothing)
{
    openWindow(Build::Zudu4);
    sim->setBlock(0, deviceTable());
    loadMode(1);
    chooseWinch(0);
    // The timer is stopped so that no status tick changes the values during the wheel events.
    statusTimer()->stop();
    const auto wheel = [](QAbstractSpinBox* s) {
        // An angle delta of 120 is one standard wheel notch upward; the spin boxes do not have
        // focus.
        QWheelEvent e(QPointF(5, 5), s->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &e);
    };
    for (const char* name : {"seD1_0", "seD1_100", "seD2_0", "seD2_100"}) {
        auto* s = control<QSpinBox>(QString::fromLatin1(name));
        const int before = s->value();
        wheel(s);
        EXPECT_EQ(s->value(), before) << name;
    }
    for (const char* name : {"deNominal", "deReal"}) {
        auto* s = control<QDoubleSpinBox>(QString::fromLatin1(name));
        const double before = s->value();
        wheel(s);
        EXPECT_EQ(s->value(), before) << name;
    }
}

TEST_F(LoadSettingTest, WordsToTheTestTool)
{
    // Zudu4 and Zudu2w send the three words joined together; Zudu1b sends nothing.
    const std::pair<Build, const char*> cases[] = {
        {Build::Zudu4, "ZuDuTuningMassZuDuNormirLoadZuDuPereschet2"},
        {Build::Zudu2w, "ZuDuTuningMassZuDuNormirLoadZuDuPereschet2"},
        {Build::Zudu1b, ""},
    };
    for (const auto& [build, words] : cases) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        openWindow(build, false);
        // A local server stands in for the test tool and collects everything it receives.
        QTcpServer tool;
        ASSERT_TRUE(tool.listen(QHostAddress::LocalHost));
        QByteArray heard;
        QTcpSocket* peer = nullptr;
        QObject::connect(&tool, &QTcpServer::newConnection, [&] {
            peer = tool.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [&] { heard += peer->readAll(); });
        });
        session->notifier.setToolAddress(kLoopback, tool.serverPort());
        // Every window lookup is made to succeed.
        session->notifier.setWindowFinder([](const QString&) { return true; });
        if (session->profile.hasNotifier) {
            // Only builds with a notifier connect, and they do so on this first announcement.
            session->announce(QStringLiteral("ZuDuStart")); // opens the connection
            ASSERT_TRUE(waitUntil([&] { return peer != nullptr; }));
        }
        sim->setBlock(0, deviceTable());
        load->show();
        loadMode(1);
        chooseWinch(0);
        realEdit()->setValue(8.0);
        recountButton()->click();
        statusTimer()->stop();
        // An empty words string means nothing may arrive within 200 ms.
        if (*words)
            EXPECT_TRUE(waitUntil([&] { return heard == QByteArray("ZuDuStart") + words; }))
                << heard.toStdString();
        else
            EXPECT_FALSE(waitUntil([&] { return !heard.isEmpty(); }, 200));
        load->close();
    }
}

TEST(LoadSettingWindows, EveryBuildThatListsTheWindowCreatesIt)
{
    QTemporaryDir dir;
    for (Build build : kAllBuilds) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        // Each build's windows are created under a temporary directory.
        AppWindows windows = createWindows(profileFor(build), dir.filePath(QStringLiteral("LUVA_ZUDU")));
        QDialog* form = windows.window(WindowKind::LoadSetting);
        // The window exists exactly when the profile lists it, and then it is a LoadSettingWindow.
        EXPECT_EQ(form != nullptr, profileFor(build).has(WindowKind::LoadSetting));
        if (form) {
            EXPECT_NE(qobject_cast<LoadSettingWindow*>(form), nullptr);
        }
        // The other windows are cleared before the main one is destroyed.
        windows.others.clear();
        windows.main.reset();
    }
}

// ---- The window on the screen ----------------------------------------------------------------

TEST_F(LoadSettingTest, GrownWindowStaysInsideTheScreen)
{
    openWindow(Build::Zudu4);
    sim->setBlock(0, deviceTable());
    ASSERT_NE(load->screen(), nullptr);
    const QRect area = load->screen()->availableGeometry();
    // The frame's extra size over the client area is added to kFullSize to give the grown frame.
    const QSize frameExtra = load->frameGeometry().size() - load->size();
    const QSize fullFrame = LoadSettingWindow::kFullSize + frameExtra;
    const QSize smallFrame = load->frameGeometry().size();
    // QRect::bottomRight is inclusive, hence the + (1, 1) that places a frame flush with the
    // bottom right corner.
    const struct {
        const char* name;
        QPoint smallAt;  // the small window's frame
        QPoint fullAt;   // the full one's
    } cases[] = {
        {"top left: grows where it is", area.topLeft(), area.topLeft()},
        {"bottom right corner: moves up and left",
         area.bottomRight() + QPoint(1, 1) - QPoint(smallFrame.width(), smallFrame.height()),
         area.bottomRight() + QPoint(1, 1) - QPoint(fullFrame.width(), fullFrame.height())},
        {"near the bottom: moves up only", QPoint(area.left() + 10, area.bottom() + 1 - smallFrame.height()),
         QPoint(area.left() + 10, area.bottom() + 1 - fullFrame.height())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load->show();
        loadMode(1);
        ASSERT_EQ(load->size(), LoadSettingWindow::kSmallSize);
        load->move(c.smallAt);
        ASSERT_EQ(load->frameGeometry().topLeft(), c.smallAt);
        chooseWinch(0);
        EXPECT_EQ(load->size(), LoadSettingWindow::kFullSize);
        // Growing moves the window only as far as needed to keep the frame inside the available
        // area.
        EXPECT_EQ(load->frameGeometry().topLeft(), c.fullAt);
        EXPECT_TRUE(area.contains(load->frameGeometry()));
        load->close();
    }
}

// ---- Closing ---------------------------------------------------------------------------------

TEST_F(LoadSettingTest, ClosingStopsBothTimersAndClearsTheList)
{
    openWindow(Build::Zudu4);
    sim->setBlock(0, deviceTable());
    loadMode(1);
    chooseWinch(0);
    // The poll is switched on as well, so the test can see that closing stops it along with the
    // status timer.
    switchPollOn();
    ASSERT_TRUE(pollRunning());
    ASSERT_TRUE(statusTimer()->isActive());
    load->close();
    EXPECT_FALSE(statusTimer()->isActive());
    EXPECT_FALSE(pollRunning());
    EXPECT_TRUE(winchItems().isEmpty());
    // Closing returns the window to its small size.
    EXPECT_EQ(load->size(), LoadSettingWindow::kSmallSize);
}

} // namespace
} // namespace luva::test
