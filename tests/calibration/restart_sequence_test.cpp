// The device restart from the main window: the confirmation, the panel's 10-s lock,
// the service-mode entry, the wait and the leave, per build.
#include "../shell/mainwindow_fixture.h"

#include "bytes.h"
#include "wait.h"

namespace luva::test {
namespace {

const QByteArray kLeave = QByteArray::fromHex("0B0501000000005C0D0A");
const QByteArray kStatus = QByteArray::fromHex("0B0300000000004C0D0A");
const QByteArray kControl = QByteArray::fromHex("0B050000000000" "8F" "0D0A");
const QByteArray kBlock1 = QByteArray::fromHex("0B010100000000" "31" "0D0A");

class RestartTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        setLongWaiter([this](int ms) { longWaits.push_back(ms); });
    }
    void TearDown() override
    {
        setLongWaiter({});
        MainWindowTest::TearDown();
    }
    // Mode 1 configured with channel 1 of 5 t; the status in mode 0.
    void deviceInMode1()
    {
        QByteArray block = sim->block(1);
        block[6] = 0;
        block[7] = 0;
        block[8] = char(0xA0);
        block[9] = char(0x40); // 5.0f
        block[51] = char(std::uint8_t(block[51]) | 0x80);
        sim->setBlock(1, block);
        QByteArray status(64, '\0');
        sim->setStatus(status);
    }
    std::vector<QByteArray> frames() const
    {
        std::vector<QByteArray> out;
        for (const auto& r : sim->requests())
            out.push_back(r.bytes);
        return out;
    }
    std::vector<int> longWaits;
};

struct RestartCase {
    Build build;
    std::vector<QByteArray> frames;
    std::vector<int> waits;
};

TEST_F(RestartTest, ConfirmedRestartLocksThePanelAndRunsItsSteps)
{
    const RestartCase cases[] = {
        {Build::Zudu4, {kControl, kStatus, kBlock1, kLeave}, {2000, 2000}},
        {Build::Zudu5, {kStatus, kBlock1, kControl, kLeave}, {2000, 2000}},
        {Build::Zudu2w, {kLeave}, {}}, // the leave alone
    };
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        freshFolder();
        MainWindow& f = loggedIn(c.build);
        deviceInMode1();
        sim->clearRecord();
        longWaits.clear();
        ui.expectYesNo(true, QStringLiteral("Внимание!"));
        f.restartButton->click();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(ui.shown().back().text, QStringLiteral("Произойдёт перезапуск прибора. Подтверждаете? "));
        EXPECT_EQ(frames(), c.frames);
        EXPECT_EQ(longWaits, c.waits);
        EXPECT_FALSE(sim->serviceMode());
        EXPECT_FALSE(f.mainPanel->isEnabled());
        EXPECT_TRUE(f.panelLockTimer->isActive());
        EXPECT_EQ(f.panelLockTimer->interval(), 10000);
        // Nothing of the service mode runs on after the leave.
        delay(1100);
        EXPECT_EQ(frames().size(), c.frames.size());
    }
}

TEST_F(RestartTest, DeclinedRestartSendsNothing)
{
    MainWindow& f = loggedIn(Build::Zudu4);
    ui.expectYesNo(false, QStringLiteral("Внимание!"));
    f.restartButton->click();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(sim->requests().size(), 0u);
    EXPECT_TRUE(f.mainPanel->isEnabled());
    EXPECT_FALSE(f.panelLockTimer->isActive());
}

TEST_F(RestartTest, LeaveErrorReachesTheErrorBox)
{
    MainWindow& f = loggedIn(Build::Zudu2w);
    sim->addFault(sim::Match{0x05, 1}, sim::Fault{sim::FaultKind::NoReply});
    ui.expectYesNo(true, QStringLiteral("Внимание!"));
    ui.expectError();
    f.restartButton->click();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_FALSE(f.mainPanel->isEnabled());
}

} // namespace
} // namespace luva::test
