/*
 * Hooks the core's error reporting to the interaction seam's error box.
 */
#include "platform/guard.h"

namespace luva {

namespace {
void showInErrorBox(const QString& text) { ui().showError(text); }
} // namespace

bool installErrorBox()
{
    setErrorReporter(&showInErrorBox);
    return true;
}

} // namespace luva
