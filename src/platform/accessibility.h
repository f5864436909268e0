#pragma once
// What a screen reader is told about the scroll areas (the settings window's page area).
// Qt's own object for a scroll area lists the viewport and only the scroll bars on show,
// and reads its list at a reader's index without a bound: a reader that counted two
// children before a page switch hid the scroll bar asks for the second and reaches no
// object. The object installed here lists every child widget, shown or hidden (its state
// says which), so the children stay the same while scroll bars come and go, and an index
// past the count gives no child.

namespace luva {

// Once per program, before the first window; later calls do nothing.
void installScrollAreaAccessibility();

} // namespace luva
