#pragma once
// The device's service mode as the main window uses it (the calibration button and the
// restart); the calibration window provides it.
namespace luva {

class ServiceModeControl {
public:
    virtual ~ServiceModeControl() = default;
    // Puts the device into service mode and starts the calibration cycle; catches its
    // own errors and reports them through entryFailed().
    virtual void enterServiceMode() = 0;
    // As enterServiceMode(), for the device restart: with no calibration window open, a
    // failed entry is said without sending the technician back to one.
    virtual void enterServiceModeToRestart() = 0;
    // Takes the device out of service mode; a link error reaches the caller.
    virtual void leaveServiceMode() = 0;
    // An exchange of the last entry failed.
    virtual bool entryFailed() const = 0;
};

} // namespace luva
