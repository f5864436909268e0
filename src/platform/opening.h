#pragma once
// A window's opening: what its show event does (an opening read and its boxes) runs
// before exec() has started the window's own loop. A close asked for meanwhile, say by
// the link's loss that a box's loop delivers, would hide the window inside its own
// show and leave exec() running a loop that nothing ends: the window could never be
// opened again. Held by the show event, the opening keeps such a close until it is
// over and then lets it run from the event loop, exec()'s loop once that runs.
#include <QPointer>

class QWidget;

namespace luva {

class WindowOpening {
public:
    explicit WindowOpening(QWidget* window);
    ~WindowOpening();
    WindowOpening(const WindowOpening&) = delete;
    WindowOpening& operator=(const WindowOpening&) = delete;

private:
    class CloseHold;
    QPointer<QWidget> window_;
    CloseHold* hold_;
};

} // namespace luva
