#pragma once
// The pipelayer build's parts of the windows: its mode page, the load-moment fit
// editor and its calibration.
#include <QWidget>

namespace luva {
class Session;
class CalibrationWindow;
class SettingsWindow;
class WindowSet;

// Called by the app after the common windows exist, in the pipelayer build: the mode
// page onto the settings window, the variant into the calibration window (either may be
// nullptr), the fit editor (the main window's) into `windows` under its kind.
void installPipelayerWindows(Session& session, QWidget* mainWindow, SettingsWindow* settings,
                             CalibrationWindow* calibration, WindowSet& windows);

} // namespace luva
