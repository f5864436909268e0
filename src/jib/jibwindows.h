#pragma once
// The jib builds' parts of the windows: the reach zones on the mode page, the
// load-chart editor and the reach-setting window.
#include <QWidget>

namespace luva {
class Session;
class SettingsWindow;
class WindowSet;

// Called by the app after the common windows exist, in the builds whose profile has
// jib zones: the zones go onto the settings window's mode page (when there is one),
// new windows into `windows` under their kinds; the editor opens centred on
// `mainWindow`.
void installJibWindows(Session& session, const QWidget* mainWindow, SettingsWindow* settings,
                       WindowSet& windows);

} // namespace luva
