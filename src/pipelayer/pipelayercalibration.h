#pragma once
// The pipelayer's sensor calibration window: the variant of the calibration window that
// runs the pipelayer's cycle steps (pipelayer/pipelayercycle.h) and shows what they
// find in its correction group: the crane capacity and the strain-axle sensitivity for
// sensor 1, the reach and the code sent for it for sensor 4.
#include <memory>

#include "pipelayer/pipelayercycle.h"
#include "service/calibrationwindow.h"

namespace luva {

std::unique_ptr<CalibrationVariant> pipelayerCalibrationVariant();

} // namespace luva
