#pragma once
// The monitoring window "Мониторинг работы прибора": a view of the session's status
// poller. Its switch turns polling on and off; each decoded reading shows as the
// caption with the CRC verdict, eight bit lists with editable names kept in
// Box1..Box8, two value lists and the chart of the ADC codes or loads. Owns the two
// lamps that the link's traffic paints.
#include <QByteArray>
#include <QColor>
#include <QDialog>

#include <array>
#include <cstdint>

#include "service/chartmodel.h"
#include "poll/devicestatus.h"
#include "shell/linklamps.h"
#include "shell/session.h"

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTableWidget;

namespace luva {

class ChartView;
class TextLogWindow;

// A round lamp of one colour.
class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget* parent = nullptr);
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_{255, 0, 0};
};

class MonitoringWindow : public QDialog, public LinkLamps {
    Q_OBJECT
public:
    explicit MonitoringWindow(Session& session, QWidget* parent = nullptr);
    ~MonitoringWindow() override;

    // Decode ticks since the chart was last cleared: the label of the chart points.
    std::uint32_t pollCount() const { return pollCount_; }
    // The list whose names the editor shows.
    int editedList() const { return editedList_; }

    const MonitorLayout& viewLayout() const { return layout_; }
    ChartModel& chart();
    // The value text of a row (1-based) of value list 1 or 2.
    QString valueText(int list, int row) const;
    QStringList listNames(int list) const;
    // Bit i of list N ticked.
    bool listTicked(int list, int item) const;

    // Handlers
    void onPollingToggled();
    // One decode tick of the poller.
    void showReading(const StatusReading& reading);
    void onShown();
    void onCloseRequested();
    void onListTitleDoubleClicked(int list);
    void onCloseEditorClicked();
    void onChartDoubleClicked();
    void onChartOnlyClicked();
    void onSaveChartClicked();
    void onSliderMoved();
    void onSeriesBoxClicked();
    void updateLegend();
    void onTextLogClicked();
    // The text log its button opens; none: the button does nothing.
    void setTextLog(TextLogWindow* log) { textLog_ = log; }
    TextLogWindow* textLog() const { return textLog_; }
    void onGraphToggled();
    void onLoadViewToggled();

    // LinkLamps
    void paintSendLamp(const QColor& colour) override;
    void paintReceiveLamp(const QColor& colour) override;

public slots:
    // Closing runs the close rules; so does every other way out (Esc).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildBitLists();
    QWidget* buildEditor();
    void setListNames(int list, QStringList names);
    void fitListWidth(int list, bool asMinimum);
    void loadNameFiles();
    void saveNameFiles();
    void showDecoded(const DecodedStatus& d);
    void keepTextLogUsable(bool monitoringOpen);

    Session& session_;
    StatusPoller& poller_;
    const Profile& profile_;
    const MonitorLayout& layout_;
    ChartFeed chartFeed_;
    QHBoxLayout* bitListRow_ = nullptr;
    std::uint32_t pollCount_ = 0;
    int editedList_ = 0;

    QCheckBox* pollingCheck_; // polling switch
    Lamp* receiveLamp_; // reception and polling state
    Lamp* sendLamp_; // transmission

    QCheckBox* graphCheck_; // graph switch
    ChartView* chartView_;
    QPushButton* saveChartButton_; // "Сохранить"
    QPushButton* closeEditorButton_; // "x" of the name editor
    QPushButton* chartOnlyButton_; // chart-only view
    QPushButton* textLogButton_; // text log
    QSlider* chartSlider_;
    QCheckBox* loadViewCheck_; // load view (builds with load series)
    std::array<QCheckBox*, 4> seriesChecks_; // cbD1..cbD4
    QTableWidget* valueList1_;
    QTableWidget* valueList2_;
    QWidget* chartStrip_; // strip below the chart
    QWidget* bitListStrip_; // bottom strip with the bit lists
    QWidget* nameEditorPanel_; // name editor
    QPlainTextEdit* nameEditor_;
    // sCheckListBox1..8 by number; null where the build has no such list.
    std::array<QListWidget*, 9> bitLists_{};
    // The group box holding list N.
    std::array<QGroupBox*, 9> bitListGroups_{};
    TextLogWindow* textLog_ = nullptr;
};

} // namespace luva
