#pragma once
// The error guard for the windows: guarded() and guard() from the core, with the
// default error box of the interaction seam as the place escaped errors are shown.
#include "platform/errorguard.h"
#include "platform/ui.h"

namespace luva {

// Makes ui().showError() the error reporter. Every program with a file that includes
// this header runs it once at start-up.
bool installErrorBox();
inline const bool errorBoxInstalled = installErrorBox();

} // namespace luva
