// Every window the main window opens opens again after the link drops at its opening
// read: the window goes, the main window shows the link down, and after the reconnect
// the same button opens the window and the read that dropped is asked and answered.
#include "mainwindow_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "link/frame.h"
#include "monitoringcontrols.h"
#include "service/monitoring.h"

namespace luva::test {
namespace {

struct OpeningCase {
    const char* label;
    WindowKind kind;
    QPushButton* MainControls::*button;
    // What the technician does in the open window to start its first read.
    std::function<void(QDialog*)> start;
    // The read that the device answers by closing the link.
    sim::Match drop;
    // The boxes the drop brings, in order.
    std::vector<ScriptedUi::Kind> boxes;
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.label; }

void noAction(QDialog*) {}

void pressLoad(QDialog* w) { findControl<QPushButton>(*w, "sBitBtn1")->click(); }

void startPolling(QDialog* w) { controlsOf(*qobject_cast<MonitoringWindow*>(w)).pollingCheck->setChecked(true); }

using K = ScriptedUi::Kind;

// The window's first read of the device: the journal read in the settings window's
// opening, the calibration entry's status read (the window opens only after it), the
// load of the mode in the load setting window, the first status poll of the reach setting
// window, the board and the monitoring window.
const OpeningCase kOpenings[] = {
    {"settings", WindowKind::Settings, &MainControls::settingsButton, noAction, {CMD_READ_BLOCK}, {K::Error}},
    {"calibration", WindowKind::Calibration, &MainControls::calibrationButton, noAction, {CMD_READ_STATUS}, {K::Message}},
    {"load_setting", WindowKind::LoadSetting, &MainControls::loadSettingButton, pressLoad, {CMD_READ_STATUS}, {K::Error}},
    {"reach_setting", WindowKind::ReachSetting, &MainControls::loadSettingButton, noAction, {CMD_READ_STATUS}, {}},
    {"board", WindowKind::Board, &MainControls::boardButton, noAction, {CMD_READ_STATUS}, {}},
    {"monitoring", WindowKind::Monitoring, &MainControls::monitoringButton, startPolling, {CMD_READ_STATUS}, {}},
};

class ReopenTest : public MainWindowTest, public ::testing::WithParamInterface<OpeningCase> {
protected:
    // Presses the window's button; drive() runs once the window is up under its own loop,
    // or once the press has returned without it, or once the window shown has gone while
    // the press still runs. The window must be gone when the press returns: a window
    // hidden under a loop that runs on fails the test and is let go.
    void openAndRun(QDialog* window, const std::function<void()>& drive)
    {
        bool returned = false, driven = false, seenVisible = false;
        QTimer stuck;
        stuck.setSingleShot(true);
        stuck.setInterval(3000);
        QObject::connect(&stuck, &QTimer::timeout, [&] {
            if (returned || window->isVisible())
                return;
            ADD_FAILURE() << "the window was hidden but its loop runs on";
            window->show();
            window->hide();
        });
        std::function<void()> whenUp = [&] {
            seenVisible = seenVisible || window->isVisible();
            const bool up = QApplication::activeModalWidget() == window;
            if (!up && !returned && !(seenVisible && !window->isVisible())) {
                QTimer::singleShot(5, [&] { whenUp(); });
                return;
            }
            drive();
            driven = true;
            stuck.start();
        };
        QTimer::singleShot(0, [&] { whenUp(); });
        (controlsOf(form()).*GetParam().button)->click();
        returned = true;
        EXPECT_TRUE(waitUntil([&] { return driven; }));
    }
};

TEST_P(ReopenTest, DropAtTheOpeningReadThenReconnectAndTheWindowOpensAndReads)
{
    const OpeningCase& c = GetParam();
    for (Build build : kAllBuilds) {
        if (!profileFor(build).has(c.kind))
            continue;
        SCOPED_TRACE(profileFor(build).id.toStdString());
        freshFolder();
        MainWindow& f = loggedIn(build);
        QDialog* window = MainWindowTest::window(c.kind);
        ASSERT_NE(window, nullptr);

        sim->addFault(c.drop, {sim::FaultKind::CloseBefore});
        ui.setBoxesRunEvents(true);
        for (K box : c.boxes)
            box == K::Error ? ui.expectError() : ui.expectMessage();
        openAndRun(window, [&] {
            c.start(window);
            EXPECT_TRUE(waitUntil([&] { return !session().accessGranted; }));
            if (window->isVisible())
                window->close();
        });
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(session().link.isOpen());
        EXPECT_TRUE(controlsOf(f).connectButton->text().startsWith(profileFor(build).connectPrefix));
        QByteArray dropped;
        for (const sim::ReceivedRequest& r : sim->requests())
            if (r.command == c.drop.command && dropped.isEmpty())
                dropped = r.bytes;
        ASSERT_FALSE(dropped.isEmpty());
        ASSERT_EQ(ui.pending(), 0);

        f.onConnectClicked();
        ASSERT_TRUE(session().accessGranted);
        sim->clearRecord();
        bool reopened = false, answered = false;
        openAndRun(window, [&] {
            reopened = QApplication::activeModalWidget() == window;
            c.start(window);
            answered = waitUntil([&] {
                const auto requests = sim->requests();
                return std::any_of(requests.begin(), requests.end(),
                                   [&](const sim::ReceivedRequest& r) { return r.bytes == dropped; });
            });
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(session().link.isOpen());
            window->close();
        });
        EXPECT_TRUE(reopened);
        EXPECT_TRUE(answered) << dropped.toHex().toStdString();
        EXPECT_FALSE(window->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ReopenTest, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace luva::test
