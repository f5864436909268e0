#include "jibwindows.h"

namespace luva {

void installJibWindows(Session&, std::vector<std::unique_ptr<QDialog>>&) {}

} // namespace luva
