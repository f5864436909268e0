#pragma once
// The pipelayer's sensor calibration: its service-mode entry and cycle for a limiter
// with one mode and the sensors 1, 3 and 4, the strain-axle sensitivity written into
// block 1 in place of a recomputed full-scale code for sensor 1, and the setting of the
// boom-angle sensor (sensor 4) from the reach the boom stands at. A variant of the
// calibration window.
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "service/calibrationwindow.h"

namespace luva {

// The entry's wait after its ServiceControl.
inline constexpr int kPipelayerEntryWaitMs = 4000;
// The wait after a reach code was sent.
inline constexpr int kReachCodeWaitMs = 2000;
// Sensors 1, 3 and 4; sensor 2 is never selected.
inline constexpr std::array<bool, 4> kPipelayerSensors{true, false, true, true};

// What the window shows for the selected sensor.
struct PipelayerPanels {
    bool sensitivity;  // pD1: capacity, strain-axle sensitivity, its write
    bool reach;        // pD4: the reach and the code sent for it
    bool zeroCapture;  // bNol
    bool fullScaleCapture; // bNominal
    bool operator==(const PipelayerPanels&) const = default;
};
PipelayerPanels pipelayerPanels(int sensorIdx);

// Label1: "E-" and the error code while the error word is not 0, else the mode "1";
// then two blanks, "Д", the sensor number, ":" and its ADC code.
QString pipelayerLiveText(std::uint16_t errorWord, std::uint8_t errorCode, int sensorIdx,
                          std::uint16_t adc);

// A float of the block in a decimal field: nothing when it is not finite or does not
// fit the field (an erased device), so it is never written back as garbage.
struct ShownFloat {
    bool shown;
    double value;
};
ShownFloat shownFloat(float value, double lowest, double highest);

std::unique_ptr<CalibrationVariant> pipelayerCalibrationVariant();

} // namespace luva
