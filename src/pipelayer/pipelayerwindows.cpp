#include "pipelayerwindows.h"

#include "calibrationwindow.h"
#include "pipelayercalibration.h"
#include "session.h"

namespace luva {

void installPipelayerWindows(Session& session, std::vector<std::unique_ptr<QDialog>>&)
{
    if (auto* calibration = qobject_cast<CalibrationWindow*>(session.window(WindowKind::Calibration)))
        calibration->setVariant(pipelayerCalibrationVariant());
}

} // namespace luva
