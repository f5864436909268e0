#include "chartview.h"

#include <QMouseEvent>
#include <QPainter>

#include "chartrender.h"

namespace luva {

ChartView::ChartView(const std::vector<SeriesSpec>& specs, QWidget* parent)
    : QWidget(parent), model_(specs)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
}

void ChartView::setCornerButtons(QWidget* lowerLeft, QWidget* lowerRight)
{
    lowerLeft_ = lowerLeft;
    lowerRight_ = lowerRight;
    for (QWidget* w : {lowerLeft_, lowerRight_})
        if (w)
            w->setParent(this);
    placeButtons();
}

void ChartView::placeButtons()
{
    if (lowerLeft_)
        lowerLeft_->move(2, height() - lowerLeft_->height() - 2);
    if (lowerRight_)
        lowerRight_->move(width() - lowerRight_->width() - 2, height() - lowerRight_->height() - 2);
}

QImage ChartView::picture(const QSize& size) const
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    PainterCanvas canvas(p);
    renderChart(model_, size, canvas);
    return image;
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PainterCanvas canvas(p);
    renderChart(model_, size(), canvas);
}

void ChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

} // namespace luva
