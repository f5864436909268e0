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
#include "service/monitoring.h"
#include "shell/textlog.h"

namespace luva::test {
namespace {

struct Named {
    const QObject* object;
    const char* name;
};

void expectNames(std::initializer_list<Named> table)
{
    for (const Named& n : table) {
        ASSERT_NE(n.object, nullptr) << n.name;
        EXPECT_EQ(n.object->objectName(), QString::fromLatin1(n.name));
    }
}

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

    auto* log = qobject_cast<TextLogWindow*>(window(WindowKind::TextLog));
    ASSERT_NE(log, nullptr);
    expectNames({
        {log, "Form11"},
        {log->loggingCheck, "cbTextLog"},
        {log->logView, "Memo1"},
        {log->copyButton, "sBitBtn1"},
        {log->saveButton, "sBitBtn2"},
        {log->clearButton, "sBitBtn3"},
    });

    auto* m = static_cast<MonitoringWindow*>(window(WindowKind::Monitoring));
    ASSERT_NE(m, nullptr);
    expectNames({
        {m, "Form9"},
        {session().poller.pollTimer(), "Timer1"},
        {session().poller.decodeTimer(), "Timer2"},
        {m->pollingCheck, "sCheckBox1"},
        {m->receiveLamp, "Shape1"},
        {m->sendLamp, "Shape2"},
        {m->graphCheck, "sCheckBox2"},
        {m->chartView, "Chart1"},
        {m->saveChartButton, "sBitBtn1"},
        {m->closeEditorButton, "sBitBtn2"},
        {m->chartOnlyButton, "sBitBtn3"},
        {m->textLogButton, "sBitBtn4"},
        {m->chartSlider, "sTrackBar1"},
        {m->loadViewCheck, "GNag"},
        {m->seriesChecks[0], "cbD1"},
        {m->seriesChecks[1], "cbD2"},
        {m->seriesChecks[2], "cbD3"},
        {m->seriesChecks[3], "cbD4"},
        {m->valueList1, "ValueListEditor1"},
        {m->valueList2, "ValueListEditor2"},
        {m->chartStrip, "sPanel2"},
        {m->bitListStrip, "sPanel4"},
        {m->nameEditorPanel, "sPanel5"},
        {m->nameEditor, "sMemo1"},
        {m->bitLists[1], "sCheckListBox1"},
        {m->bitLists[2], "sCheckListBox2"},
        {m->bitLists[3], "sCheckListBox3"},
        {m->bitLists[4], "sCheckListBox4"},
        {m->bitLists[5], "sCheckListBox5"},
        {m->bitLists[6], "sCheckListBox6"},
        {m->bitLists[7], "sCheckListBox7"},
        {m->bitLists[8], "sCheckListBox8"},
        // each list's group box (the name editor opens on a double click on it)
        {m->bitListGroups[6], "sGroupBox7"},
        {m->bitListGroups[5], "sGroupBox6"},
        {m->bitListGroups[3], "sGroupBox1"},
        {m->bitListGroups[7], "sGroupBox8"},
        {m->bitListGroups[2], "sGroupBox2"},
        {m->bitListGroups[8], "sGroupBox9"},
        {m->bitListGroups[1], "sGroupBox3"},
        {m->bitListGroups[4], "sGroupBox4"},
    });
}

} // namespace
} // namespace luva::test
