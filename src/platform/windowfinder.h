#pragma once
// Finding another program's top-level window by its exact title. On X11 this reads
// the window manager's client list; elsewhere no window is ever found.
#include <QString>

#include <functional>

namespace luva {

using WindowFinder = std::function<bool(const QString& title)>;

// The desktop's finder (X11 lookup, or "absent" off X11).
bool desktopHasWindow(const QString& title);

} // namespace luva
