#pragma once
// The pipelayer build's parts of the windows: its mode page, the load-moment fit
// editor and its calibration.
#include <QDialog>
#include <memory>
#include <vector>

namespace luva {
class Session;

// Called by the app after the common windows exist, in the pipelayer build; new
// windows go into `windows` (the session learns of them).
void installPipelayerWindows(Session& session, std::vector<std::unique_ptr<QDialog>>& windows);

} // namespace luva
