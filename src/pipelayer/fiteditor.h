#pragma once
// The load-moment fit editor (fMakeGruz): the 16 (reach, load) points of the load
// chart in an editable grid, the fit of Ma, Mb and Mc to them, and the chart of points
// and curve. It works on copies of the mode page's grid and coefficient texts; the
// page takes them back after OK. No device exchange. Also the load chart itself, as
// both the page and the editor draw it.
#include <QDialog>
#include <QImage>
#include <QWidget>

#include "pipelayer/momentfit.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace luva {

// A (reach, load) chart: the line (series 0, red, small crosses) and the table points
// (series 1, teal, small circles), axes fitted to what is drawn, the bottom axis
// labelled with the points' labels. Drawn with the chart renderer's canvas.
class LoadChartView : public QWidget {
    Q_OBJECT
public:
    LoadChartView(const QString& pointSeriesTitle, QWidget* parent = nullptr);

    void setCurve(const LoadCurve& curve);
    const LoadCurve& curve() const { return curve_; }
    // Only the line (series 0), the points kept.
    void setLine(const std::vector<CurvePoint>& line);
    QString pointSeriesTitle() const { return pointTitle_; }
    QImage picture(const QSize& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LoadCurve curve_;
    QString pointTitle_;
};

class FitEditor : public QDialog {
    Q_OBJECT
public:
    explicit FitEditor(QWidget* parent = nullptr);

    // Copies in (the page's grid rows 1..16 and its coefficient texts), then redraws.
    void load(const ChartRows& rows, const QString& ma, const QString& mb, const QString& mc);
    ChartRows rows() const;
    QString maText() const;
    QString mbText() const;
    QString mcText() const;
    // What the chart draws: the points and the curve.
    const LoadCurve& curve() const { return chart_->curve(); }

    // bbCalc, bbClear
    void onCalcClicked();
    void onClearClicked();
    // Redraws the chart from the grid and the coefficient edits; a coefficient text
    // that is not a number raises a UserError before anything is drawn, a blank one
    // leaves the chart empty.
    void redrawMomentChart();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* grid_ = nullptr;   // sgMakeGruz
    LoadChartView* chart_ = nullptr; // chrGruz
    QLineEdit* ma_ = nullptr;        // eKoefGruzMa
    QLineEdit* mb_ = nullptr;
    QLineEdit* mc_ = nullptr;
};

// A coefficient text as the charts read it: not a number raises a UserError.
double coefficientOf(const QString& text);

} // namespace luva
