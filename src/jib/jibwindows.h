#pragma once
// The jib builds' parts of the windows: the reach zones on the mode page, the
// load-chart editor and the reach-setting window.
#include <QDialog>
#include <memory>
#include <vector>

namespace luva {
class Session;

// Called by the app after the common windows exist, in the builds whose profile has
// jib zones; new windows go into `windows` (the session learns of them).
void installJibWindows(Session& session, std::vector<std::unique_ptr<QDialog>>& windows);

} // namespace luva
