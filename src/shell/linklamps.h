#pragma once
// The monitoring window's two lamps as the main window paints them on the link's send
// and receive events.
#include <QColor>

namespace luva {

class LinkLamps {
public:
    virtual ~LinkLamps() = default;
    virtual void paintSendLamp(const QColor& colour) = 0;    // Shape2
    virtual void paintReceiveLamp(const QColor& colour) = 0; // Shape1
};

} // namespace luva
