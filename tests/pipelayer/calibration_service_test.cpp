// The pipelayer's calibration against the simulated limiter on 127.0.0.1: the service
// entry and the cycle with their frames, the sensor walk and its panels, the captures,
// the strain-axle sensitivity written into block 1, the reach code set from the reach,
// and what a failure, a refusal or a close leaves on the wire.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

#include <cstring>
#include <limits>

#include "builds/app.h"
#include "bytes.h"
#include "serviceframes.h"
#include "controls.h"
#include "service/calibrationwindow.h"
#include "fixtures.h"
#include "link/frame.h"
#include "shell/mainwindow.h"
#include "pipelayer/pipelayercalibration.h"
#include "scriptedui.h"
#include "shell/session.h"
#include "platform/wait.h"

namespace luva {
namespace {

using test::kLeave;
using test::kModeRead;
using test::kStatusRequest;
using test::kTableRead;
using test::referenceFrame;
using test::serviceControl;

// The 32-byte record: outputs (byte 1), error word (4-5), mode (6), ADC codes (7 + 2s),
// error code (19); the simulator makes its CRC.
QByteArray pipelayerStatus(std::array<int, 4> adc, int outputs = 0, int errorWord = 0,
                           int errorCode = 0, int mode = 0)
{
    QByteArray r(32, '\0');
    r[1] = char(outputs);
    r[4] = char(errorWord & 0xFF);
    r[5] = char(errorWord >> 8);
    r[6] = char(mode);
    for (int s = 0; s < 4; ++s) {
        r[7 + 2 * s] = char(adc[std::size_t(s)] & 0xFF);
        r[8 + 2 * s] = char(adc[std::size_t(s)] >> 8);
    }
    r[19] = char(errorCode);
    return r;
}

QByteArray floatBytes(float v)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}

class PipelayerCalibrationTest : public test::SimulatorTest {
protected:
    void SetUp() override
    {
        SimulatorTest::SetUp();
        restartSimulator({.statusSize = 32, .modes = sim::ModeContent::Pipelayer});
        // block 1: capacity 40 t, boom 20 m on an axis 1 m off, sensitivity 2,5
        setGeometry(20.0f, 1.0f);
        QByteArray b = sim->block(1);
        b.replace(2, 4, floatBytes(40.0f));
        b.replace(257, 4, floatBytes(2.5f));
        sim->setBlock(1, b);
        sim->setStatus(pipelayerStatus({12345, 0, 15000, 19500}, 0x05));

        session = std::make_unique<Session>(profileFor(Build::Norda), dir.path());
        session->link.setReadTimeout(200);
        session->link.connectTo(test::kLoopback, sim->port());
        ASSERT_TRUE(session->link.isOpen());
        window = std::make_unique<CalibrationWindow>(*session);
        window->setVariant(pipelayerCalibrationVariant());
        // ticks come from tick() only
        window->cycleTimer()->setInterval(600000);
        setLongWaiter([this](int ms) {
            longWaits.push_back(ms);
            if (onLongWait)
                onLongWait(ms);
        });
    }
    void TearDown() override
    {
        setLongWaiter({});
        window.reset();
        session->link.disconnect();
        session.reset();
        SimulatorTest::TearDown();
    }

    void setGeometry(float boom, float offset)
    {
        QByteArray b = sim->block(1);
        b.replace(87, 4, floatBytes(boom));
        b.replace(91, 4, floatBytes(offset));
        sim->setBlock(1, b);
    }

    // The entry as the main window's button runs it, then the window shown.
    void enterAndShow()
    {
        window->enterServiceMode();
        ASSERT_FALSE(window->entryFailed());
        relays = std::uint8_t(sim->lastStatusSent()[1]);
        window->show();
        ASSERT_TRUE(window->cycleTimer()->isActive());
    }
    // One tick of the cycle's timer, run to its end.
    void tick()
    {
        QTimer* t = window->cycleTimer();
        ASSERT_TRUE(t->isActive());
        QTimerEvent event(t->timerId());
        QCoreApplication::sendEvent(t, &event);
    }
    std::vector<QByteArray> frames() const
    {
        std::vector<QByteArray> out;
        for (const auto& r : sim->requests())
            out.push_back(r.bytes);
        return out;
    }
    // The window's controls by their object names.
    template <class T = QWidget> T* control(const QString& name) const { return test::findControl<T>(*window, name); }
    // A speed button released as the mouse does it.
    void release(const char* name) { QTest::mouseClick(control<QToolButton>(name), Qt::LeftButton); }
    bool shown(const char* name) const { return !control(name)->isHidden(); }
    bool enabled(const char* name) const { return control(name)->isEnabled(); }
    QString text(const char* name) const { return control<QLineEdit>(name)->text(); }
    QDoubleSpinBox* spin(const char* name) const { return control<QDoubleSpinBox>(name); }

    test::ScriptedUi ui;
    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    std::unique_ptr<CalibrationWindow> window;
    std::vector<int> longWaits;
    std::function<void(int)> onLongWait;
    // The outputs of the status the last entry read: the relay bits it goes on with.
    int relays = -1;
};

TEST_F(PipelayerCalibrationTest, EntryFramesWaitAndWhatItShows)
{
    window->enterServiceMode();
    EXPECT_EQ(frames(), (std::vector<QByteArray>{serviceControl(0, 0, 0), kStatusRequest, kModeRead}));
    EXPECT_EQ(longWaits, std::vector<int>{4000});
    EXPECT_FALSE(window->entryFailed());
    EXPECT_TRUE(window->cycleTimer()->isActive());
    EXPECT_TRUE(sim->serviceMode());
    EXPECT_EQ(window->windowTitle(), " "); // empty, but never the program's name
    // the block's capacity and sensitivity; the relay boxes from the status outputs
    EXPECT_EQ(spin("eNeed")->text(), "40,0");
    EXPECT_EQ(spin("eFakt")->text(), "2,500000");
    relays = std::uint8_t(sim->lastStatusSent()[1]);
    EXPECT_EQ(window->state().relays, relays);
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(control<QCheckBox>(QStringLiteral("sCheckBox%1").arg(k))->isChecked(),
                  bool(relays & (1 << (k - 1)))) << k;
    EXPECT_EQ(window->state().sensorPresent, (std::array<bool, 4>{true, false, true, true}));
    EXPECT_EQ(window->state().sensorIdx, 0);

    // the window's opening empties both; the next entry sends the outputs it read
    window->show();
    EXPECT_EQ(spin("eNeed")->text(), "");
    EXPECT_EQ(spin("eFakt")->text(), "");
    sim->clearRecord();
    window->state().sensorIdx = 2;
    window->enterServiceMode();
    ASSERT_FALSE(frames().empty());
    EXPECT_EQ(frames().front(), serviceControl(2, 0, relays));
    EXPECT_EQ(window->state().sensorIdx, 0);
    EXPECT_EQ(spin("eFakt")->text(), "2,500000");
}

TEST_F(PipelayerCalibrationTest, ErasedFloatsShowEmpty)
{
    QByteArray b = sim->block(1);
    b.replace(2, 4, floatBytes(std::numeric_limits<float>::quiet_NaN()));
    b.replace(257, 4, floatBytes(std::numeric_limits<float>::infinity()));
    sim->setBlock(1, b);
    window->enterServiceMode();
    EXPECT_FALSE(window->entryFailed());
    EXPECT_EQ(spin("eNeed")->text(), "");
    EXPECT_EQ(spin("eFakt")->text(), "");
    // and the recount button stays as it was: nothing to write
    EXPECT_FALSE(enabled("bPeres4et"));
}

TEST_F(PipelayerCalibrationTest, CycleFramesCodesAndLiveText)
{
    QByteArray table = sim->block(0);
    table[2] = char(0x10); table[3] = char(0xF0); // sensor 2 zero: not shown
    table[0] = char(0x30); table[1] = char(0xF8); // sensor 1 zero -2000
    table[8] = char(0x20); table[9] = char(0x4E); // sensor 1 full scale 20000
    sim->setBlock(0, table);
    enterAndShow();
    sim->clearRecord();
    tick();
    EXPECT_EQ(frames(), (std::vector<QByteArray>{kTableRead, serviceControl(0, 0, relays), kStatusRequest}));
    EXPECT_EQ(text("eNol"), "-2000");
    EXPECT_EQ(text("eNominal"), "20000");
    EXPECT_EQ(text("eDelta"), "22000");
    EXPECT_EQ(control<QLabel>("lRegim")->text(), "1");
    EXPECT_EQ(control<QLabel>("Label1")->text(), "1  Д1:12345");
    EXPECT_TRUE(window->cycleTimer()->isActive());

    // the table is read only when asked for; the status's mode is not used
    sim->setStatus(pipelayerStatus({12345, 0, 15000, 19500}, 0x05, 0, 0, 2));
    sim->clearRecord();
    tick();
    EXPECT_EQ(frames(), (std::vector<QByteArray>{serviceControl(0, 0, relays), kStatusRequest}));
    EXPECT_EQ(control<QLabel>("Label1")->text(), "1  Д1:12345");
    EXPECT_EQ(longWaits, std::vector<int>{4000}); // no re-entry

    // a device error replaces the mode number only
    sim->setStatus(pipelayerStatus({12345, 0, 15000, 19500}, 0x05, 0x0100, 7));
    tick();
    EXPECT_EQ(control<QLabel>("Label1")->text(), "E-7  Д1:12345");
}

TEST_F(PipelayerCalibrationTest, SensorWalkSkipsSensorTwoAndShowsItsPanels)
{
    enterAndShow();
    struct Step {
        int sensorIdx;
        bool pD1, pD4, zero, fullScale;
        const char* live;
    };
    const Step steps[] = {
        {0, true, false, true, false, "1  Д1:12345"},
        {2, false, false, true, false, "1  Д3:15000"},
        {3, false, true, false, false, "1  Д4:19500"},
        {0, true, false, true, false, "1  Д1:12345"},
    };
    bool first = true;
    for (const Step& s : steps) {
        if (!first)
            release("bVibor");
        first = false;
        sim->clearRecord();
        tick();
        EXPECT_EQ(window->state().sensorIdx, s.sensorIdx);
        EXPECT_EQ(shown("pD1"), s.pD1) << s.sensorIdx;
        EXPECT_EQ(shown("pD4"), s.pD4) << s.sensorIdx;
        EXPECT_EQ(enabled("bNol"), s.zero) << s.sensorIdx;
        EXPECT_EQ(enabled("bNominal"), s.fullScale) << s.sensorIdx;
        EXPECT_EQ(control<QLabel>("Label1")->text(), s.live);
        // the tick's ServiceControl names the sensor, its status request follows
        const auto f = frames();
        ASSERT_GE(f.size(), 2u);
        EXPECT_EQ(f[f.size() - 2], serviceControl(s.sensorIdx, 0, relays));
        EXPECT_EQ(f.back(), kStatusRequest);
    }
}

TEST_F(PipelayerCalibrationTest, ZeroCaptureOnlyWhereTheSensorHasOne)
{
    enterAndShow();
    tick();
    // sensor 1: the zero capture goes out, waits and reloads the table
    release("bNol");
    sim->clearRecord();
    longWaits.clear();
    tick();
    EXPECT_EQ(frames(), (std::vector<QByteArray>{serviceControl(0, 1, relays)}));
    EXPECT_EQ(longWaits, std::vector<int>{2000});
    EXPECT_EQ(sim->block(0).mid(0, 2), QByteArray::fromHex("3930")); // 12345 taken as zero
    sim->clearRecord();
    tick();
    ASSERT_FALSE(frames().empty());
    EXPECT_EQ(frames().front(), kTableRead);

    // a device error withdraws the request
    sim->setStatus(pipelayerStatus({12345, 0, 15000, 19500}, 0x05, 0x0001, 3));
    tick();
    release("bNol");
    EXPECT_FALSE(window->requests().zero);

    // sensor 4: a request made on sensor 3 is not served there
    sim->setStatus(pipelayerStatus({12345, 0, 15000, 19500}, 0x05));
    tick();
    release("bVibor");
    tick(); // sensor 3
    ASSERT_EQ(window->state().sensorIdx, 2);
    release("bNol");
    release("bVibor");
    sim->clearRecord();
    tick(); // sensor 4
    EXPECT_EQ(window->state().sensorIdx, 3);
    EXPECT_EQ(frames(), (std::vector<QByteArray>{serviceControl(3, 0, relays), kStatusRequest}));
    release("bNol"); // disabled: nothing
    release("bNominal");
    EXPECT_FALSE(window->requests().zero);
    EXPECT_FALSE(window->requests().fullScale);
}

TEST_F(PipelayerCalibrationTest, SensitivityIsWrittenIntoBlockOneThenTheEntryRuns)
{
    enterAndShow();
    tick();
    const QByteArray before = sim->block(1);
    spin("eFakt")->setValue(3.125);
    ASSERT_TRUE(enabled("bPeres4et"));
    release("bPeres4et"); // the click's word is announced; the button stays usable
    EXPECT_TRUE(enabled("bPeres4et"));
    sim->clearRecord();
    longWaits.clear();
    tick();
    const auto requests = sim->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].bytes, referenceFrame({0x0B, 0x02, 0x01, 0x00, 0x02, 0x31, 0x02}));
    EXPECT_EQ(requests[0].bytes.left(8), QByteArray::fromHex("0B02010002310260"));
    EXPECT_EQ(requests[0].packet.size(), 563);
    // only the sensitivity changed
    QByteArray expected = before;
    expected.replace(257, 4, QByteArray::fromHex("00004840")); // 3,125
    EXPECT_EQ(sim->block(1), expected);
    // then the entry: its ServiceControl, the wait, the status and block 1
    EXPECT_EQ(requests[1].bytes, serviceControl(0, 0, relays));
    EXPECT_EQ(requests[2].bytes, kStatusRequest);
    EXPECT_EQ(requests[3].bytes, kModeRead);
    EXPECT_EQ(longWaits, std::vector<int>{4000});
    EXPECT_EQ(spin("eFakt")->text(), "3,125000");
    EXPECT_EQ(sim->requestCount(CMD_WRITE_BLOCK), 1); // the table is not written
    EXPECT_TRUE(window->cycleTimer()->isActive());
}

TEST_F(PipelayerCalibrationTest, RefusedSensitivityWriteIsReportedAndTheCycleGoesOn)
{
    enterAndShow();
    tick();
    spin("eFakt")->setValue(3.125);
    release("bPeres4et");
    sim->addFault({CMD_WRITE_BLOCK, 1, -1}, {sim::FaultKind::RefuseAck});
    ui.expectMessage(); // the store's refusal text
    sim->clearRecord();
    longWaits.clear();
    tick();
    EXPECT_EQ(ui.pending(), 0);
    ASSERT_FALSE(ui.shown().empty());
    EXPECT_TRUE(ui.shown().back().text.contains("не принял")) << ui.shown().back().text.toStdString();
    // no entry; the tick went on with its ServiceControl and status
    EXPECT_TRUE(longWaits.empty());
    const auto f = frames();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[1], serviceControl(0, 0, relays));
    EXPECT_EQ(f[2], kStatusRequest);
    EXPECT_TRUE(window->cycleTimer()->isActive());
}

TEST_F(PipelayerCalibrationTest, ReachCodeFromTheTypedReach)
{
    enterAndShow();
    tick();
    release("bVibor");
    tick();
    release("bVibor");
    tick();
    ASSERT_TRUE(shown("pD4"));
    auto* reach = spin("UVilet");
    auto* send = control<QPushButton>("sBitBtn3");
    EXPECT_EQ(reach->text(), "2,0");
    ASSERT_TRUE(send->isEnabled());
    reach->setValue(11.0);
    sim->clearRecord();
    longWaits.clear();
    send->click();
    EXPECT_EQ(frames(), std::vector<QByteArray>{QByteArray::fromHex("0B05020000E44CAD0D0A")});
    EXPECT_EQ(sim->reachCode(), 19684);
    EXPECT_EQ(control<QSpinBox>("eCalcVal")->value(), 19684);
    EXPECT_EQ(longWaits, std::vector<int>{2000});
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(window->cycleTimer()->isActive());
    // the next tick reads the table again; an edit of the reach enables the button
    sim->clearRecord();
    tick();
    ASSERT_FALSE(frames().empty());
    EXPECT_EQ(frames().front(), kTableRead);
    reach->setValue(12.0);
    EXPECT_TRUE(send->isEnabled());
}

TEST_F(PipelayerCalibrationTest, ReachRefusalsSendNothing)
{
    struct Case {
        float boom, offset;
        double reach;
        const char* message;
    };
    const Case cases[] = {
        {0.09f, 1.0f, 1.0, "Длина стрелы задана менее 0,1 метра"},
        {-20.0f, 1.0f, 11.0, "Длина стрелы задана менее 0,1 метра"},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 11.0, "Длина стрелы задана менее 0,1 метра"},
        {20.0f, 1.0f, 21.1, "Проверьте правильность введённых значений"},
        {20.0f, 1.0f, -19.1, "Проверьте правильность введённых значений"},
        {20.0f, std::numeric_limits<float>::infinity(), 11.0, "Проверьте правильность введённых значений"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        setGeometry(c.boom, c.offset);
        window->enterServiceMode();
        ASSERT_FALSE(window->entryFailed());
        if (!window->isVisible())
            window->show();
        spin("UVilet")->setValue(c.reach);
        sim->clearRecord();
        ui.expectMessage(QString::fromUtf8(c.message));
        control<QPushButton>("sBitBtn3")->click();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_TRUE(frames().empty());
        EXPECT_TRUE(window->cycleTimer()->isActive()); // the cycle goes on
        EXPECT_TRUE(control<QPushButton>("sBitBtn3")->isEnabled());
    }
    // a reach that is no number
    spin("UVilet")->findChild<QLineEdit*>()->clear();
    ui.expectMessage("Вылет задан неверно");
    control<QPushButton>("sBitBtn3")->click();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_TRUE(frames().empty());
}

TEST_F(PipelayerCalibrationTest, FailedReachCodeExchangeIsReportedAndTheCycleGoesOn)
{
    enterAndShow();
    tick();
    spin("UVilet")->setValue(11.0);
    sim->addFault({CMD_SERVICE, 2, -1}, {sim::FaultKind::NoReply});
    ui.expectError();
    control<QPushButton>("sBitBtn3")->click();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_TRUE(window->cycleTimer()->isActive());
    EXPECT_TRUE(control<QPushButton>("sBitBtn3")->isEnabled());
    sim->clearRecord();
    tick();
    EXPECT_EQ(frames(), (std::vector<QByteArray>{serviceControl(0, 0, relays), kStatusRequest}));
}

TEST_F(PipelayerCalibrationTest, EntryFailures)
{
    // a spoilt status: caption, no cycle, the failed flag as it was
    sim->addFault({CMD_READ_STATUS, -1, -1}, {sim::FaultKind::WrongCrc});
    window->enterServiceMode();
    EXPECT_EQ(window->windowTitle(), "Ошибка CRC!");
    EXPECT_FALSE(window->cycleTimer()->isActive());
    EXPECT_FALSE(window->entryFailed());
    // a spoilt block 1: the caption with its blank
    sim->addFault({CMD_READ_BLOCK, 1, -1}, {sim::FaultKind::WrongCrc});
    window->enterServiceMode();
    EXPECT_EQ(window->windowTitle(), "Ошибка CRC! ");
    EXPECT_FALSE(window->cycleTimer()->isActive());
    EXPECT_FALSE(window->entryFailed());
    relays = std::uint8_t(sim->lastStatusSent()[1]);
    // no geometry from a block that did not read well
    window->show();
    ui.expectMessage("Длина стрелы и смещение оси не прочитаны из прибора без ошибок. Код не отправлен.");
    sim->clearRecord();
    control<QPushButton>("sBitBtn3")->click();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_TRUE(frames().empty());
    window->cycleTimer()->stop();

    // a silent device: failed, the message, a best-effort leave, then nothing
    sim->addFault({CMD_READ_STATUS, -1, -1}, {sim::FaultKind::NoReply});
    ui.expectMessage(CalibrationWindow::entryFailedText());
    sim->clearRecord();
    window->enterServiceMode();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_TRUE(window->entryFailed());
    EXPECT_FALSE(window->cycleTimer()->isActive());
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(sim->waitForRequests(3, 2000));
    QTest::qWait(100);
    const auto f = frames();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], serviceControl(0, 0, relays));
    EXPECT_EQ(f[1], kStatusRequest);
    EXPECT_EQ(f[2], kLeave);
}

TEST_F(PipelayerCalibrationTest, NothingFollowsTheLeave)
{
    // closed during the entry's wait: the leave, then nothing
    window->show();
    onLongWait = [this](int) { window->close(); };
    sim->clearRecord();
    window->enterServiceMode();
    QTest::qWait(50);
    EXPECT_EQ(frames(), (std::vector<QByteArray>{serviceControl(0, 0, 0), kLeave}));
    EXPECT_FALSE(window->cycleTimer()->isActive());

    // closed during the wait after a reach code
    onLongWait = nullptr;
    enterAndShow();
    spin("UVilet")->setValue(11.0);
    onLongWait = [this](int) { window->close(); };
    sim->clearRecord();
    control<QPushButton>("sBitBtn3")->click();
    QTest::qWait(50);
    EXPECT_EQ(frames(), (std::vector<QByteArray>{QByteArray::fromHex("0B05020000E44CAD0D0A"), kLeave}));
    EXPECT_FALSE(window->cycleTimer()->isActive());
}

// The program of each build: only the pipelayer's calibration window has the reach panel.
TEST(PipelayerCalibrationProgram, OnlyThePipelayerBuildCalibratesWithItsVariant)
{
    std::vector<Build> checked;
    for (Build build : kAllBuilds) {
        const Profile& profile = profileFor(build);
        if (!profile.has(WindowKind::Calibration))
            continue;
        checked.push_back(build);
        SCOPED_TRACE(profile.id.toStdString());
        QTemporaryDir dir;
        AppWindows windows = createWindows(profile, dir.filePath("LUVA_ZUDU"));
        auto* calibration = windows.others.find<CalibrationWindow>(WindowKind::Calibration);
        ASSERT_NE(calibration, nullptr);
        const bool pipelayer = build == Build::Norda;
        EXPECT_EQ(test::ownChild<QWidget>(*calibration, "pD1") != nullptr, pipelayer);
        EXPECT_EQ(test::ownChild<QWidget>(*calibration, "pD4") != nullptr, pipelayer);
        EXPECT_EQ(test::ownChild<QWidget>(*calibration, "UVilet") != nullptr, pipelayer);
        EXPECT_NE(test::ownChild<QWidget>(*calibration, "eFakt"), nullptr);
        EXPECT_NE(test::ownChild<QWidget>(*calibration, "bPeres4et"), nullptr);
        if (pipelayer) {
            EXPECT_FALSE(calibration->variant().recountClickDisables());
        }
        windows.others.clear();
        windows.main.reset();
    }
    // the pipelayer and at least one crane build
    EXPECT_NE(std::find(checked.begin(), checked.end(), Build::Norda), checked.end());
    EXPECT_GE(checked.size(), 2u);
}

} // namespace
} // namespace luva
