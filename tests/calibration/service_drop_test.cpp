// A link the device drops while it may be in service mode: at the entry's frames, at a
// tick, inside the capture's wait, during the recount's table write or the pipelayer's
// sensitivity write, at the close's leave, and in the restart. The device ends outside
// service mode through a leave on a fresh connection; with reconnects refused the
// technician is told, and the next connect asks and on Yes leaves.
#include <QPushButton>
#include <QTimer>

#include "../shell/mainwindow_fixture.h"
#include "service_fixture.h"

#include "service/calibrationwindow.h"
#include "link/frame.h"
#include "platform/wait.h"

namespace luva::test {
namespace {

enum class Via { Calibration, Restart };

enum class Point {
    EntryControl,      // the entry's ServiceControl
    EntryStatus,       // the entry's status request
    EntryBlock,        // the entry's read of the mode block
    TickTable,         // the first tick's table read
    TickControl,       // a later tick's ServiceControl
    TickStatus,        // a later tick's status request
    CaptureWait,       // between exchanges, inside the zero capture's wait
    RecountWrite,      // the recount's table write
    SensitivityWrite,  // the pipelayer's write of block 1
    CloseLeave,        // the close's own leave
    RestartWait,       // between exchanges, inside the restart's wait
    RestartLeave,      // the restart's leave
};

const char* pointName(Point p)
{
    switch (p) {
    case Point::EntryControl: return "EntryControl";
    case Point::EntryStatus: return "EntryStatus";
    case Point::EntryBlock: return "EntryBlock";
    case Point::TickTable: return "TickTable";
    case Point::TickControl: return "TickControl";
    case Point::TickStatus: return "TickStatus";
    case Point::CaptureWait: return "CaptureWait";
    case Point::RecountWrite: return "RecountWrite";
    case Point::SensitivityWrite: return "SensitivityWrite";
    case Point::CloseLeave: return "CloseLeave";
    case Point::RestartWait: return "RestartWait";
    case Point::RestartLeave: return "RestartLeave";
    }
    return "?";
}

// The request the drop meets (or, for a drop between exchanges, the last one before it).
sim::Match droppedAt(Point p)
{
    switch (p) {
    case Point::EntryControl:
    case Point::TickControl:
    case Point::CaptureWait:
    case Point::RestartWait:
        return {CMD_SERVICE, 0};
    case Point::EntryStatus:
    case Point::TickStatus:
        return {CMD_READ_STATUS};
    case Point::EntryBlock:
        return {CMD_READ_BLOCK, 1, 0};
    case Point::TickTable:
        return {CMD_READ_BLOCK, 0, 0};
    case Point::RecountWrite:
        return {CMD_WRITE_BLOCK, 0};
    case Point::SensitivityWrite:
        return {CMD_WRITE_BLOCK, 1};
    case Point::CloseLeave:
    case Point::RestartLeave:
        return {CMD_SERVICE, 1};
    }
    return {};
}

// The builds whose entry reads the status and the block before its ServiceControl.
bool statusFirst(Build b) { return b == Build::Zudu5 || b == Build::Zudu1a || b == Build::Zudu1b; }

struct DropCase {
    Build build;
    Via via;
    Point point;
    bool refused; // reconnects refused after the drop
};

std::string caseName(const testing::TestParamInfo<DropCase>& info)
{
    const DropCase& c = info.param;
    std::string id = profileFor(c.build).id.toStdString();
    std::erase_if(id, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
    return id + (c.via == Via::Restart ? "_Restart" : "") + "_" + pointName(c.point)
        + (c.refused ? "_Refused" : "");
}

std::vector<DropCase> dropCases()
{
    std::vector<DropCase> out;
    for (bool refused : {false, true}) {
        for (Build b : kAllBuilds) {
            std::vector<Point> points{Point::EntryControl, Point::EntryStatus, Point::EntryBlock,
                                      Point::TickTable,    Point::TickControl, Point::TickStatus,
                                      Point::CaptureWait,  Point::CloseLeave};
            points.push_back(b == Build::Norda ? Point::SensitivityWrite : Point::RecountWrite);
            for (Point p : points)
                out.push_back({b, Via::Calibration, p, refused});
        }
        // The restarts that enter service mode before their leave.
        for (Build b : {Build::Zudu4, Build::Zudu5})
            for (Point p : {Point::EntryControl, Point::EntryStatus, Point::EntryBlock,
                            Point::RestartWait, Point::RestartLeave})
                out.push_back({b, Via::Restart, p, refused});
    }
    return out;
}

class ServiceDrop : public MainWindowTest, public testing::WithParamInterface<DropCase> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        setLongWaiter([this](int ms) {
            longWaits.push_back(ms);
            if (onLongWait)
                onLongWait(ms);
        });
    }
    void TearDown() override
    {
        setLongWaiter({});
        MainWindowTest::TearDown();
    }

    // Logged in to a simulator of the build's limiter, in mode 1.
    MainWindow& ready(Build build)
    {
        sim = std::make_unique<sim::DeviceSimulator>(sim::DeviceSimulator::Options{
            .statusSize = build == Build::Norda ? 32 : 64, .modes = simulatedModesOf(build)});
        EXPECT_TRUE(sim->start());
        if (build == Build::Norda) {
            sim->setStatus(QByteArray(32, '\0'));
        } else {
            luva::test::deviceInMode1(*sim);
        }
        MainWindow& f = loggedIn(build);
        // The simulator has taken up the login's connection before any refusal is armed.
        EXPECT_TRUE(waitUntil([&] { return sim->openConnectionCount() == 1; }));
        session().link.setReadTimeout(150);
        calibration()->cycleTimer()->setInterval(20);
        return f;
    }
    CalibrationWindow* calibration()
    {
        return dynamic_cast<CalibrationWindow*>(window(WindowKind::Calibration));
    }
    int lastIndexOf(const sim::Match& m, int before) const
    {
        const auto r = sim->requests();
        for (int i = std::min(before, int(r.size())) - 1; i >= 0; --i) {
            const auto& q = r[std::size_t(i)];
            if ((m.command < 0 || q.command == m.command) && (m.block < 0 || q.word == m.block)
                && (m.op < 0 || q.op == m.op))
                return i;
        }
        return -1;
    }
    int countOf(const QString& text) const
    {
        int n = 0;
        for (const auto& s : ui.shown())
            n += s.text == text;
        return n;
    }

    std::vector<int> longWaits;
    std::function<void(int)> onLongWait;
};

// What the windows say of the drop before the link's own words: the failed entry, the
// failed tick, the failed write and the tick's end.
int windowMessages(Point p)
{
    switch (p) {
    case Point::EntryControl:
    case Point::EntryStatus:
    case Point::EntryBlock:
    case Point::TickTable:
    case Point::TickControl:
    case Point::TickStatus:
    case Point::CaptureWait:
        return 1;
    case Point::RecountWrite:
    case Point::SensitivityWrite:
        return 2;
    case Point::CloseLeave:
    case Point::RestartWait:
    case Point::RestartLeave:
        return 0;
    }
    return 0;
}

TEST_P(ServiceDrop, TheDeviceEndsOutsideServiceMode)
{
    const DropCase c = GetParam();
    MainWindow& f = ready(c.build);
    CalibrationWindow* w = calibration();
    const sim::Fault drop{sim::FaultKind::CloseBefore};
    const bool inEntry = c.point == Point::EntryControl || c.point == Point::EntryStatus
        || c.point == Point::EntryBlock;
    // The device got a frame that may have put it into service mode.
    const bool entered = !(statusFirst(c.build) && (c.point == Point::EntryStatus || c.point == Point::EntryBlock));
    // The leave frame itself took the device out, though its answer never came.
    const bool leaveFrameIn = c.point == Point::CloseLeave || c.point == Point::RestartLeave;
    const bool leftOpen = entered && c.refused; // the link could not leave

    if (c.via == Via::Restart)
        ui.expectYesNo(true, QStringLiteral("Внимание!"));
    for (int i = 0; i < windowMessages(c.point); ++i)
        ui.expectMessage();
    if (c.point == Point::RestartLeave)
        ui.expectError(); // the restart's leave error reaches the error box, as before
    if (leftOpen)
        ui.expectMessage(ConnectionController::serviceModeLeftOpenText());

    auto armDrop = [&] {
        if (c.refused)
            sim->setRefuseConnections(true);
        sim->addFault(droppedAt(c.point), drop);
    };
    if (inEntry || c.point == Point::TickTable || c.point == Point::RestartLeave)
        armDrop();
    // A drop between exchanges: the device closes the link inside a long wait.
    bool dropInWait = false;
    int waitsSeen = 0;
    onLongWait = [&](int) {
        ++waitsSeen;
        if (!(dropInWait || (c.point == Point::RestartWait && waitsSeen == 2)))
            return;
        dropInWait = false;
        if (c.refused)
            sim->setRefuseConnections(true);
        sim->closeConnections();
        EXPECT_TRUE(waitUntil([&] { return !session().link.isOpen(); }));
    };

    int lostAt = -1; // requests in when the loss is reported
    QObject::connect(&session().link, &DeviceLink::socketClosed, w,
                     [&] { lostAt = int(sim->requests().size()); });

    if (c.via == Via::Restart) {
        controlsOf(f).restartButton->click();
    } else {
        // Drives the open window: arms the drop once a few ticks went by, closes it
        // once the loss is reported.
        bool armed = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!w->isVisible())
                return;
            if (lostAt >= 0) {
                w->close();
                return;
            }
            if (armed || sim->requestCount(CMD_READ_STATUS) < 3)
                return;
            armed = true;
            switch (c.point) {
            case Point::TickControl:
            case Point::TickStatus:
                armDrop();
                break;
            case Point::CaptureWait:
                dropInWait = true;
                w->requests().zero = true;
                break;
            case Point::RecountWrite:
            case Point::SensitivityWrite:
                armDrop();
                findControl<QDoubleSpinBox>(*w, "eFakt")->setValue(c.point == Point::RecountWrite ? 8.0 : 2.5);
                w->requests().recount = true;
                break;
            case Point::CloseLeave:
                armDrop();
                w->close();
                break;
            default:
                break;
            }
        });
        driver.start(10);
        controlsOf(f).calibrationButton->click();
        driver.stop();
    }
    ASSERT_TRUE(waitUntil([&] { return lostAt >= 0 && !f.linkShownUp(); }));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(session().accessGranted);
    EXPECT_EQ(ui.pending(), 0);

    // The dropped request, then only the leave on a fresh connection, when one can be had.
    const bool leaveSent = entered && !c.refused;
    const auto requests = sim->requests();
    EXPECT_EQ(int(requests.size()), lostAt) << "nothing goes out after the loss is reported";
    const int dropped = lostAt - 1 - (leaveSent ? 1 : 0);
    ASSERT_GE(dropped, 0);
    const sim::Match m = droppedAt(c.point);
    const auto& at = requests[std::size_t(dropped)];
    if (c.point != Point::RestartWait) {
        EXPECT_EQ(at.command, m.command) << hexBytes(at.bytes).toStdString();
        if (m.block >= 0)
            EXPECT_EQ(at.word, m.block) << hexBytes(at.bytes).toStdString();
    }
    if (leaveSent)
        EXPECT_EQ(requests.back().bytes, kServiceLeave);
    EXPECT_EQ(sim->connectionCount(), leaveSent ? 2 : 1);
    EXPECT_EQ(sim->serviceMode(), leftOpen && !leaveFrameIn);

    // The words: the calibration window's only where it was opened.
    const bool calibrating = c.via == Via::Calibration;
    EXPECT_EQ(countOf(CalibrationWindow::entryFailedText()), inEntry && calibrating ? 1 : 0);
    EXPECT_EQ(countOf(CalibrationWindow::restartEntryFailedText()), inEntry && !calibrating ? 1 : 0);

    // The next connect asks only about a device that may have stayed in service mode,
    // and on Yes the leave is the only request between the firmware query and the login.
    sim->setRefuseConnections(false);
    sim->clearRecord();
    if (leftOpen) {
        ui.expectYesNo(true, QStringLiteral("Внимание!"));
        ui.expectMessage(ConnectionController::serviceLeftText());
    }
    f.onConnectClicked();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_TRUE(session().accessGranted);
    if (leftOpen)
        EXPECT_EQ(ui.shown()[ui.shown().size() - 2].text, ConnectionController::serviceLeaveQuestion());
    std::vector<QByteArray> expected;
    if (profileFor(c.build).hasDeviceInfo)
        expected.push_back(frame({0x0B, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00}));
    if (leftOpen)
        expected.push_back(kServiceLeave);
    std::vector<QByteArray> got;
    for (const auto& r : sim->requests())
        got.push_back(r.bytes);
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(sim->serviceMode());
}

INSTANTIATE_TEST_SUITE_P(Drops, ServiceDrop, testing::ValuesIn(dropCases()), caseName);

// The load-setting and reach-setting windows work outside service mode: a drop in their
// exchanges sends no service command, and nothing is left to ask at the next connect.
struct PlainDropCase {
    Build build;
    std::uint8_t command; // the exchange the drop meets: the status or the mode's read
    int messages;         // what the window says of it
};

class PlainWindowDrop : public ServiceDrop {};

TEST_F(PlainWindowDrop, LoadAndReachWindowsLeaveNothingInServiceMode)
{
    const PlainDropCase cases[] = {
        {Build::Zudu4, CMD_READ_STATUS, 1},  {Build::Zudu4, CMD_READ_BLOCK, 1},
        {Build::Zudu2w, CMD_READ_STATUS, 1}, {Build::Zudu2w, CMD_READ_BLOCK, 1},
        {Build::Zudu1b, CMD_READ_STATUS, 1}, {Build::Zudu1b, CMD_READ_BLOCK, 1},
        {Build::Zudu5, CMD_READ_STATUS, 0},  {Build::Zudu5, CMD_READ_BLOCK, 1},
        {Build::Zudu1a, CMD_READ_STATUS, 0}, {Build::Zudu1a, CMD_READ_BLOCK, 1},
    };
    for (const PlainDropCase& c : cases) {
        SCOPED_TRACE(testing::Message() << profileFor(c.build).id.toStdString() << " command "
                                        << int(c.command));
        freshFolder();
        MainWindow& f = ready(c.build);
        const bool reach = profileFor(c.build).has(WindowKind::ReachSetting);
        QDialog* w = window(reach ? WindowKind::ReachSetting : WindowKind::LoadSetting);
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < c.messages; ++i)
            ui.expectError();
        int lostAt = -1;
        QObject::connect(&session().link, &DeviceLink::socketClosed, w,
                         [&] { lostAt = int(sim->requests().size()); });
        bool armed = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!w->isVisible())
                return;
            if (lostAt >= 0) {
                w->close();
                return;
            }
            // The reach window polls from its opening; the load window at its load.
            if (armed || (reach && sim->requestCount(CMD_READ_STATUS) < 2))
                return;
            armed = true;
            sim->setRefuseConnections(true);
            sim->addFault(sim::Match{c.command}, sim::Fault{sim::FaultKind::CloseBefore});
            if (c.command == CMD_READ_BLOCK || !reach)
                w->findChild<QPushButton*>(QStringLiteral("sBitBtn1"))->click();
        });
        driver.start(10);
        controlsOf(f).loadSettingButton->click();
        driver.stop();
        ASSERT_TRUE(waitUntil([&] { return lostAt >= 0 && !f.linkShownUp(); }));
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(sim->requestCount(CMD_SERVICE), 0);
        EXPECT_EQ(countOf(ConnectionController::serviceModeLeftOpenText()), 0);
        EXPECT_FALSE(sim->serviceMode());

        sim->setRefuseConnections(false);
        sim->clearRecord();
        f.onConnectClicked(); // asks nothing
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_TRUE(session().accessGranted);
        EXPECT_EQ(sim->requestCount(CMD_SERVICE), 0);
    }
}

} // namespace
} // namespace luva::test
