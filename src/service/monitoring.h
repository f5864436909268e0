#pragma once
// The monitoring window "Мониторинг работы прибора": polls the live status record
// while its switch is ticked (pollTimer, one exchange per tick into replyBuffer) and
// decodes it on its own timer 5 ms behind (decodeTimer): caption with the CRC verdict,
// eight bit lists with editable names kept in Box1..Box8, two value lists, the chart
// of the ADC codes or loads, one line per record to the text-log window. Owns the
// two lamps that the link's traffic paints.
#include <QByteArray>
#include <QColor>
#include <QDialog>

#include <array>
#include <cstdint>

#include "devicestatus.h"
#include "session.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;

namespace luva {

class ChartView;
class ChartModel;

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
    static constexpr std::uint8_t kStatusByte = 0xA2;

    explicit MonitoringWindow(Session& session, QWidget* parent = nullptr);
    ~MonitoringWindow() override;

    // The reply area of every status request of the program (64 bytes, 32 in the
    // pipelayer build); after a connect bytes 0..14 hold the device information.
    // The session keeps it, so the connect can fill it before this window polls.
    QByteArray& replyBuffer;
    // A poll exchange is running.
    bool busy = false;
    // The last poll failed (only builds that track it; always false in the others).
    bool lastPollFailed = false;
    // Decode ticks since the chart was last cleared: the label of the chart points.
    std::uint32_t pollCount = 0;
    // The list whose names the editor shows.
    int editedList = 0;

    QTimer* pollTimer; // poll
    QTimer* decodeTimer; // decode, 5 ms behind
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

    const MonitorLayout& viewLayout() const { return layout_; }
    ChartModel& chart();
    // The value text of a row (1-based) of valueList1 (list 1) or 2.
    QString valueText(int list, int row) const;
    QStringList listNames(int list) const;
    // Bit i of list N ticked.
    bool listTicked(int list, int item) const;

    // Handlers
    void onPollingToggled();
    void onPollTick();
    void onDecodeTick();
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
    void loadNameFiles();
    void saveNameFiles();
    void showDecoded(const DecodedStatus& d);
    void keepTextLogUsable(bool monitoringOpen);

    Session& session_;
    const Profile& profile_;
    const MonitorLayout& layout_;
};

} // namespace luva
