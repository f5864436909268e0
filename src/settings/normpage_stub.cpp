#include "settingswindow.h"

namespace luva {

// Replaced by the calibration table page.
ReadOutcome SettingsWindow::readCalibrationTable() { return readBlock(ReadKind::NormTable, BlockId::NormTable); }

} // namespace luva
