#pragma once
// The monitoring chart on screen: draws its ChartModel with the shared renderer and
// holds the two glyph buttons in its lower corners.
#include <QImage>
#include <QWidget>

#include "service/chartmodel.h"

namespace luva {

class ChartView : public QWidget {
    Q_OBJECT
public:
    ChartView(const std::vector<SeriesStyle>& styles, QWidget* parent = nullptr);

    ChartModel& model() { return model_; }
    const ChartModel& model() const { return model_; }

    // 0 normal view, 1 chart-only view.
    int Tag = 0;

    // Buttons kept at the lower left and the lower right of the chart.
    void setCornerButtons(QWidget* lowerLeft, QWidget* lowerRight);
    // The chart as drawn at the given size.
    QImage picture(const QSize& size) const;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void placeButtons();

    ChartModel model_;
    QImage cache_;
    QWidget* lowerLeft_ = nullptr;
    QWidget* lowerRight_ = nullptr;
};

} // namespace luva
