#pragma once
// The load-chart editor of the jib builds (fMakeGruz, "Задание грузовой
// характеристики"): the zones of one mode laid out, typed and computed in a grid of
// its own (sgMakeGruz), drawn as permitted load against reach (chrGruz), and copied
// back into the mode page's zone grid on OK. "Вычислить" reads the calibration table
// into the session's store and interpolates each zone's reach-sensor code between the
// sensor's zero and full-scale codes of the selected mode. Builds that keep the load
// in percent of a reference capacity show it in tonnes here.
//
// Created once at start (src/jib/jibwindows.cpp) and kept; the mode page's button
// bbMakeGruz calls editChart() and does nothing else.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPushButton;
class QSpinBox;
class QTableWidget;

namespace luva {

class Session;
class ZoneCellDelegate;

// chrGruz: permitted load against reach, a red line through the zones in ascending
// reach with a cross at each, the reach texts under the bottom axis; drawn with the
// project's chart primitives (chartrender.h).
class LoadChartPlot : public QWidget {
    Q_OBJECT
public:
    struct Point {
        double reach;
        double load;
        QString label;
    };
    explicit LoadChartPlot(QWidget* parent = nullptr);

    // Kept in ascending reach (points of equal reach in the order given).
    void setPoints(std::vector<Point> points);
    const std::vector<Point>& points() const { return points_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Point> points_;
};

class LoadChartEditor : public QDialog {
    Q_OBJECT
public:
    LoadChartEditor(Session& session, QWidget* parent = nullptr);
    ~LoadChartEditor() override;

    // The main window it opens centred on; none: where it was.
    void setMainWindow(const QWidget* window) { mainWindow_ = window; }

    // What the mode page shows of the capacities: the texts of eGruz1 (channel 1) and
    // eGruzL1 (winch 1) and whether cnbLeb1 (winch 1 of channels 1 and 2) is ticked.
    struct Capacities {
        QString channel1;
        QString winch1;
        bool winch1Paired = false;
    };

    // The whole press of bbMakeGruz on the mode page: the capacity check (an error box
    // and no dialog when eGruz1 reads as 0, or the reference capacity is not above 0),
    // then the dialog, modal, filled from pageGrid; OK copies the table back into it.
    //
    // pageGrid: the mode page's sgVylet, 4 columns (zone number, reach in m, sensor
    // code, load in t or %), one row per zone: row 0 is zone 1, the captions are its
    // horizontal header. Cells are read and written as texts (QTableWidgetItem).
    // modeIndex: the selected mode tab, 0..3 (mode block 1..4).
    // Returns QDialog::Accepted when the table was copied back, else Rejected.
    //
    // The first form reads the capacities from the controls eGruz1, eGruzL1 and
    // cnbLeb1 found by object name in pageGrid's window.
    int editChart(QTableWidget& pageGrid, int modeIndex);
    int editChart(QTableWidget& pageGrid, int modeIndex, const Capacities& capacities);

    // The parts of the dialog, for the window's own tests.
    QTableWidget* grid() const { return grid_; }
    QSpinBox* zoneCountEdit() const { return zoneCount_; }
    LoadChartPlot* plot() const { return plot_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    // The text typed into a cell, committed before a button reads the grid.
    void commitOpenEditor();
    void copyIn(const QTableWidget& pageGrid);
    void fitColumns();
    // False (and a message) when a cell is not filled or a load does not convert;
    // then the page grid is left as it was.
    bool copyBack(QTableWidget& pageGrid);
    void onClearClicked();
    void onCalcClicked();
    void onOkClicked();
    void redrawChart();
    // The rows whose reach, trimmed, is neither empty nor "0".
    int countZones() const;
    // row from 0 (zone row + 1); column 0..3.
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    // The reach sensor's zero and full-scale code of the mode from the cached table;
    // false when the cache holds no good read.
    bool sensorCodes(int& zero, int& fullScale) const;

    Session& session_;
    const QWidget* mainWindow_ = nullptr;
    QTableWidget* grid_ = nullptr;    // sgMakeGruz
    QSpinBox* zoneCount_ = nullptr;   // cseZoneCount
    LoadChartPlot* plot_ = nullptr;   // chrGruz
    QPushButton* calcButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    ZoneCellDelegate* delegate_ = nullptr;

    // State of one opening.
    int modeIndex_ = 0;
    double referenceCapacity_ = 0;
    bool loadInPercent_ = false;
    bool copiedBack_ = false;
    QTableWidget* pageGrid_ = nullptr;
    // Per zone, the page's percent text and the tonne text shown for it at opening:
    // an unedited tonne text gives the percent back as it was.
    std::vector<QString> pagePercent_;
    std::vector<std::optional<QString>> shownTonnes_;
};

} // namespace luva
