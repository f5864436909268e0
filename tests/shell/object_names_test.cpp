// Object names of every window and control: the test tool and anything else that
// finds controls by name rely on them, so each is pinned here.
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>

#include "service/chartview.h"
#include "mainwindow_fixture.h"
#include "monitoringcontrols.h"
#include "service/monitoring.h"
#include "shell/textlog.h"
#include "textlogcontrols.h"

namespace luva::test {
namespace {

// Pairs an object with the object name it must carry; the object is null when the lookup that
// produced it failed.
struct Named {
    const QObject* object;
    const char* name;
};

// Checks each pair in order. A null object stops the check with the expected name in the message,
// because there is no name to compare; otherwise the object's name must equal the Latin-1 name
// exactly.
void expectNames(std::initializer_list<Named> table)
{
    for (const Named& n : table) {
        // An ASSERT inside this void helper returns only from expectNames, so the tables after a
        // failed one still run in the test.
        ASSERT_NE(n.object, nullptr) << n.name;
        EXPECT_EQ(n.object->objectName(), QString::fromLatin1(n.name));
    }
}

// Builds the Zudu4 window and pins the names of its controls, then those of the text log and
// monitoring windows. The same names (sBitBtn1, sPanel2, Timer1, Timer2) recur in different
// windows, so a name is unique only within its own window.
TEST_F(MainWindowTest, EveryWindowAndControlKeepsItsObjectName)
{
    MainWindow& f = open(Build::Zudu4);
    // The main window's controls are found by name (maincontrols.h): each name is held
    // by exactly one control of its type, or the lookup gives nullptr.
    expectNames({
        {&f, "Form1"},
        {controlsOf(f).mainPanel, "sPanel2"},
        {controlsOf(f).connectButton, "sBitBtn10"},
        {controlsOf(f).optionsButton, "bOptions"},
        {controlsOf(f).monitoringButton, "sBitBtn12"},
        {controlsOf(f).boardButton, "sBitBtn5"},
        {controlsOf(f).settingsButton, "sBitBtn13"},
        {controlsOf(f).calibrationButton, "sBitBtn3"},
        {controlsOf(f).loadSettingButton, "sBitBtn2"},
        {controlsOf(f).restartButton, "sBitBtn6"},
        {controlsOf(f).downloadButton, "sBitBtn1"},
        {controlsOf(f).uploadButton, "sSpeedButton1"},
        {controlsOf(f).transferProgress, "sProgressBar1"},
        {controlsOf(f).linkStatusBar, "sStatusBar1"},
        {controlsOf(f).optionsPanel, "sPanel0"},
        {controlsOf(f).technicianEdit, "eNaladchik"},
        {controlsOf(f).hostEdit, "eIP"},
        {controlsOf(f).resetHostButton, "sButton1"},
        {controlsOf(f).portSpin, "ePort"},
        {controlsOf(f).pollIntervalSpin, "sSpinEdit1"},
        {controlsOf(f).confirmWritesCheck, "cbCheck"},
        {controlsOf(f).rememberPositionCheck, "cbOnMemo"},
        {controlsOf(f).skinCheck, "chbSkin"},
        {controlsOf(f).nextSkinButton, "sBitBtn4"},
        {controlsOf(f).closeOptionsButton, "sSpeedButton2"},
        {controlsOf(f).versionLabel, "lVersion"},
        {controlsOf(f).panelLockTimer, "Timer1"},
        {controlsOf(f).keepAliveTimer, "Timer2"},
    });

    // qobject_cast returns null unless the registered text log really is a TextLogWindow, and the
    // assert then stops the test.
    auto* log = qobject_cast<TextLogWindow*>(window(WindowKind::TextLog));
    ASSERT_NE(log, nullptr);
    expectNames({
        {log, "Form11"},
        {controlsOf(*log).loggingCheck, "cbTextLog"},
        {controlsOf(*log).logView, "Memo1"},
        {controlsOf(*log).copyButton, "sBitBtn1"},
        {controlsOf(*log).saveButton, "sBitBtn2"},
        {controlsOf(*log).clearButton, "sBitBtn3"},
    });

    // The monitoring window is taken with static_cast, so only a null result is caught by the next
    // line.
    auto* m = static_cast<MonitoringWindow*>(window(WindowKind::Monitoring));
    ASSERT_NE(m, nullptr);
    // The poll and decode timers belong to the session's poller, yet they carry the monitoring
    // window's names Timer1 and Timer2. bitLists and bitListGroups are indexed from 1 to 8, and
    // the group box numbers do not follow the list index: list 1 sits in sGroupBox3 and list 3 in
    // sGroupBox1.
    expectNames({
        {m, "Form9"},
        {session().poller.pollTimer(), "Timer1"},
        {session().poller.decodeTimer(), "Timer2"},
        {controlsOf(*m).pollingCheck, "sCheckBox1"},
        {controlsOf(*m).receiveLamp, "Shape1"},
        {controlsOf(*m).sendLamp, "Shape2"},
        {controlsOf(*m).graphCheck, "sCheckBox2"},
        {controlsOf(*m).chartView, "Chart1"},
        {controlsOf(*m).saveChartButton, "sBitBtn1"},
        {controlsOf(*m).closeEditorButton, "sBitBtn2"},
        {controlsOf(*m).chartOnlyButton, "sBitBtn3"},
        {controlsOf(*m).textLogButton, "sBitBtn4"},
        {controlsOf(*m).chartSlider, "sTrackBar1"},
        {controlsOf(*m).loadViewCheck, "GNag"},
        {controlsOf(*m).seriesChecks[0], "cbD1"},
        {controlsOf(*m).seriesChecks[1], "cbD2"},
        {controlsOf(*m).seriesChecks[2], "cbD3"},
        {controlsOf(*m).seriesChecks[3], "cbD4"},
        {controlsOf(*m).valueList1, "ValueListEditor1"},
        {controlsOf(*m).valueList2, "ValueListEditor2"},
        {controlsOf(*m).chartStrip, "sPanel2"},
        {controlsOf(*m).bitListStrip, "sPanel4"},
        {controlsOf(*m).nameEditorPanel, "sPanel5"},
        {controlsOf(*m).nameEditor, "sMemo1"},
        {controlsOf(*m).bitLists[1], "sCheckListBox1"},
        {controlsOf(*m).bitLists[2], "sCheckListBox2"},
        {controlsOf(*m).bitLists[3], "sCheckListBox3"},
        {controlsOf(*m).bitLists[4], "sCheckListBox4"},
        {controlsOf(*m).bitLists[5], "sCheckListBox5"},
        {controlsOf(*m).bitLists[6], "sCheckListBox6"},
        {controlsOf(*m).bitLists[7], "sCheckListBox7"},
        {controlsOf(*m).bitLists[8], "sCheckListBox8"},
        // each list's group box (the name editor opens on a double click on it)
        {controlsOf(*m).bitListGroups[6], "sGroupBox7"},
        {controlsOf(*m).bitListGroups[5], "sGroupBox6"},
        {controlsOf(*m).bitListGroups[3], "sGroupBox1"},
        {controlsOf(*m).bitListGroups[7], "sGroupBox8"},
        {controlsOf(*m).bitListGroups[2], "sGroupBox2"},
        {controlsOf(*m).bitListGroups[8], "sGroupBox9"},
        {controlsOf(*m).bitListGroups[1], "sGroupBox3"},
        {controlsOf(*m).bitListGroups[4], "sGroupBox4"},
    });
}

} // namespace
} // namespace luva::test
