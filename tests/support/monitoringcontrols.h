#pragma once
// The monitoring window's controls as tests reach them: by their pinned object names
// (controls.h). A missing or doubled name throws; a bit list the build has no byte
// for reads as nullptr, though its widget is there.
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QWidget>

#include <array>
#include <cstddef>
#include <string>

#include "controls.h"
#include "service/chartview.h"
#include "service/monitoring.h"

namespace luva::test {

struct MonitoringControls {
    explicit MonitoringControls(const MonitoringWindow& w)
        : pollingCheck(findControl<QCheckBox>(w, "sCheckBox1")),
          receiveLamp(findControl<Lamp>(w, "Shape1")),
          sendLamp(findControl<Lamp>(w, "Shape2")),
          graphCheck(findControl<QCheckBox>(w, "sCheckBox2")),
          chartView(findControl<ChartView>(w, "Chart1")),
          saveChartButton(findControl<QPushButton>(w, "sBitBtn1")),
          closeEditorButton(findControl<QPushButton>(w, "sBitBtn2")),
          chartOnlyButton(findControl<QPushButton>(w, "sBitBtn3")),
          textLogButton(findControl<QPushButton>(w, "sBitBtn4")),
          chartSlider(findControl<QSlider>(w, "sTrackBar1")),
          loadViewCheck(findControl<QCheckBox>(w, "GNag")),
          seriesChecks{findControl<QCheckBox>(w, "cbD1"), findControl<QCheckBox>(w, "cbD2"),
                       findControl<QCheckBox>(w, "cbD3"), findControl<QCheckBox>(w, "cbD4")},
          valueList1(findControl<QTableWidget>(w, "ValueListEditor1")),
          valueList2(findControl<QTableWidget>(w, "ValueListEditor2")),
          chartStrip(findControl<QWidget>(w, "sPanel2")),
          bitListStrip(findControl<QWidget>(w, "sPanel4")),
          nameEditorPanel(findControl<QWidget>(w, "sPanel5")),
          nameEditor(findControl<QPlainTextEdit>(w, "sMemo1"))
    {
        // The group box of each list by the list's number.
        static constexpr std::array<const char*, 9> kGroupBoxNames{
            nullptr,      "sGroupBox3", "sGroupBox2", "sGroupBox1", "sGroupBox4",
            "sGroupBox6", "sGroupBox7", "sGroupBox8", "sGroupBox9"};
        for (std::size_t n = 1; n < bitLists.size(); ++n) {
            bitListGroups[n] = findControl<QGroupBox>(w, kGroupBoxNames[n]);
            const std::string list = "sCheckListBox" + std::to_string(n);
            QListWidget* widget = findControl<QListWidget>(w, list.c_str());
            if (w.viewLayout().listByte[n] >= 0)
                bitLists[n] = widget;
        }
    }

    QCheckBox* pollingCheck; // polling switch
    Lamp* receiveLamp; // reception and polling state
    Lamp* sendLamp; // transmission
    QCheckBox* graphCheck; // graph switch
    ChartView* chartView;
    QPushButton* saveChartButton; // "Сохранить"
    QPushButton* closeEditorButton; // "x" of the name editor
    QPushButton* chartOnlyButton; // chart-only view
    QPushButton* textLogButton; // text log
    QSlider* chartSlider;
    QCheckBox* loadViewCheck; // load view (builds with load series)
    std::array<QCheckBox*, 4> seriesChecks; // cbD1..cbD4
    QTableWidget* valueList1;
    QTableWidget* valueList2;
    QWidget* chartStrip; // strip below the chart
    QWidget* bitListStrip; // bottom strip with the bit lists
    QWidget* nameEditorPanel; // name editor
    QPlainTextEdit* nameEditor;
    // sCheckListBox1..8 by number; null where the build has no such list.
    std::array<QListWidget*, 9> bitLists{};
    // The group box holding list N.
    std::array<QGroupBox*, 9> bitListGroups{};
};

inline MonitoringControls controlsOf(const MonitoringWindow& w) { return MonitoringControls(w); }

} // namespace luva::test
