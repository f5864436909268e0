/*
 * Keeps the mouse wheel from changing controls that lack focus. One filter, shared by every widget
 * passed in, drops wheel events for any of them that does not hold focus.
 */
#include "platform/wheelguard.h"

#include <QEvent>
#include <QWidget>

namespace luva {

namespace {

class WheelFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && !w->hasFocus()) {
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void wheelOnlyWhenFocused(QWidget* widget)
{
    static WheelFilter* const filter = new WheelFilter; // one for the whole run
    // StrongFocus lets a click give the widget focus, and after that the wheel works on it.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(filter);
}

} // namespace luva
