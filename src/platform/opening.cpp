#include "platform/opening.h"

#include <QCloseEvent>
#include <QMetaObject>
#include <QWidget>

namespace luva {

class WindowOpening::CloseHold : public QObject {
public:
    explicit CloseHold(QWidget* window) : window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Close) {
            event->ignore();
            held_ = true;
            return true;
        }
        return false;
    }

    QWidget* window_;
    bool held_ = false;
};

WindowOpening::WindowOpening(QWidget* window) : window_(window), hold_(new CloseHold(window)) {}

WindowOpening::~WindowOpening()
{
    const bool held = hold_->held_;
    delete hold_; // its filter goes with it
    if (!held || !window_)
        return;
    QWidget* window = window_;
    // Posted: the first loop to run after the show is the window's own.
    QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
}

} // namespace luva
