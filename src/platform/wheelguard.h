#pragma once
// Editors, lists and tabs that take the mouse wheel only while focused, so scrolling a
// page never changes a device value or starts a read.
class QWidget;

namespace luva {

// Also gives the widget a strong focus: a click or Tab focuses it, the wheel does not.
void wheelOnlyWhenFocused(QWidget* widget);

} // namespace luva
