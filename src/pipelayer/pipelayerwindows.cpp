#include "pipelayerwindows.h"

namespace luva {

void installPipelayerWindows(Session&, std::vector<std::unique_ptr<QDialog>>&) {}

} // namespace luva
