#pragma once
// Finding another program's top-level window by its exact title. On X11 this reads
// the window manager's client list, or the root window's children where no window
// manager publishes one; elsewhere no window is ever found.
#include <QString>

#include <functional>

namespace luva {

using WindowFinder = std::function<bool(const QString& title)>;

// The desktop's finder (X11 lookup, or "absent" off X11).
bool desktopHasWindow(const QString& title);

// The X11 lookup over an open xcb connection (an xcb_connection_t*); false without
// xcb support.
bool x11HasWindow(void* connection, const QString& title);

} // namespace luva
