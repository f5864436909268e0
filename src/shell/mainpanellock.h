#pragma once
// The main window's panel lock as the service windows use it: after the device has
// been taken out of service mode the main panel's buttons start nothing for 10 s.
namespace luva {

class MainPanelLock {
public:
    virtual ~MainPanelLock() = default;
    // Disables the main panel and starts its 10-s lock unless it runs already.
    virtual void lockMainPanel() = 0;
};

} // namespace luva
