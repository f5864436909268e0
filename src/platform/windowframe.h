#pragma once
// The frame of a top-level window: where it stands on the screen and what its title
// bar says.
#include <QPoint>
#include <QRect>

class QWidget;

namespace luva {

// The top-left corner for `frame` moved as little as needed to lie inside `area`, its
// size kept. A frame larger than the area starts at the area's top or left edge, so
// its title bar stays reachable.
QPoint placedInside(const QRect& frame, const QRect& area);

// Moves a window (frame included) inside its screen's available area, keeping its
// size; for a window that has just grown.
void keepInsideScreen(QWidget* window);

// The window system shows an empty caption as the program's name. From now on an empty
// caption of `window` becomes a single blank, which shows nothing.
void showEmptyCaptionBlank(QWidget* window);

} // namespace luva
