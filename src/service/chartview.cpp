/*
 * Puts the chart model on screen through the shared renderer. At a device pixel ratio of 1,
 * paintEvent draws into a cached RGB32 image of the widget's size and then copies that image to
 * the widget; at other ratios it draws straight onto the widget. picture renders the same drawing
 * into a fresh image. Both corner buttons are reparented to the view and moved back into the lower
 * corners on every resize.
 */
#include "service/chartview.h"

#include <QMouseEvent>
#include <QPainter>

#include "service/chartrender.h"

namespace luva {

ChartView::ChartView(const std::vector<SeriesStyle>& styles, QWidget* parent)
    : QWidget(parent), model_(styles)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
}

void ChartView::setCornerButtons(QWidget* lowerLeft, QWidget* lowerRight)
{
    lowerLeft_ = lowerLeft;
    lowerRight_ = lowerRight;
    // Either button may be null; each one given becomes a child of the view, so it is drawn over
    // the chart.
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
    // An image of size() pixels would be scaled at other ratios, so the chart is drawn straight
    // onto the widget.
    if (devicePixelRatioF() != 1.0) {
        PainterCanvas canvas(p);
        renderChart(model_, size(), canvas);
        return;
    }
    // drawn into an image of its own first, where the dense series are cheapest
    if (cache_.size() != size())
        cache_ = QImage(size(), QImage::Format_RGB32);
    {
        // The scope ends the canvas and the image painter before the image is drawn onto the
        // widget.
        QPainter ip(&cache_);
        PainterCanvas canvas(ip);
        renderChart(model_, size(), canvas);
    }
    p.drawImage(0, 0, cache_);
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
