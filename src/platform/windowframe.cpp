/*
 * Keeps a top-level window's frame on its screen, and stops an empty caption from showing as the
 * program's name. placedInside does the clamping arithmetic; keepInsideScreen applies it to a
 * widget's frame and its screen's available area.
 */
#include "platform/windowframe.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace luva {

QPoint placedInside(const QRect& frame, const QRect& area)
{
    // right() is left+width-1, hence the +1. A 300-wide frame at 1800 in an area 0..1919 gets
    // max(0, 1620), so it lands at 1620. A frame wider than the area makes the upper bound fall
    // back to the area's left.
    const int left = std::clamp(frame.left(), area.left(),
                                std::max(area.left(), area.right() + 1 - frame.width()));
    const int top = std::clamp(frame.top(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - frame.height()));
    return {left, top};
}

void keepInsideScreen(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QPoint topLeft = placedInside(frame, screen->availableGeometry());
    if (topLeft != frame.topLeft())
        window->move(topLeft); // a window's position is its frame's
}

void showEmptyCaptionBlank(QWidget* window)
{
    if (!window)
        return;
    // Setting " " emits windowTitleChanged again with a non-empty caption, so the handler does not
    // loop.
    auto blankWhenEmpty = [window](const QString& caption) {
        if (caption.isEmpty())
            window->setWindowTitle(QStringLiteral(" "));
    };
    QObject::connect(window, &QWidget::windowTitleChanged, window, blankWhenEmpty);
    // The current caption is handled once here; later changes arrive through the connection.
    blankWhenEmpty(window->windowTitle());
}

} // namespace luva
