#include "platform/accessibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

namespace luva {

namespace {

// Children, their count and their index come from QAccessibleWidget: every child widget
// in creation order (viewport, horizontal and vertical scroll-bar container, corner),
// bounds checked.
class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area)
        : QAccessibleWidget(area, QAccessible::Client)
    {
    }
};

QAccessibleInterface* scrollAreaFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(object);
    return area ? new ScrollAreaAccessible(area) : nullptr;
}

} // namespace

void installScrollAreaAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(scrollAreaFactory);
}

} // namespace luva
