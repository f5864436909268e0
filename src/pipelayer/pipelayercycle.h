#pragma once
// The pipelayer's calibration cycle without widgets: the service-mode entry and tick for
// a limiter with one mode and the sensors 1, 3 and 4, the strain-axle sensitivity
// written into block 1 in place of a recomputed full-scale code for sensor 1, and the
// setting of the boom-angle sensor (sensor 4) from the reach the boom stands at. What
// the steps find goes to the cycle's display and to a PipelayerCalibrationDisplay.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

#include "service/servicecycle.h"

namespace luva {

// The entry's wait after its ServiceControl.
inline constexpr int kPipelayerEntryWaitMs = 4000;
// The wait after a reach code was sent.
inline constexpr int kReachCodeWaitMs = 2000;
// Sensors 1, 3 and 4; sensor 2 is never selected.
inline constexpr std::array<bool, 4> kPipelayerSensors{true, false, true, true};
// The tops of the capacity (eNeed, one decimal) and sensitivity (eFakt, six decimals)
// fields; both start at 0.
inline constexpr double kCapacityTop = 9999.9;
inline constexpr double kSensitivityTop = 999999.0;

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

// What the pipelayer's steps show besides the cycle's display.
class PipelayerCalibrationDisplay {
public:
    virtual ~PipelayerCalibrationDisplay() = default;
    // pD1, pD4 shown, bNol and bNominal enabled, for the selected sensor.
    virtual void showPanels(const PipelayerPanels& panels) = 0;
    // eFakt, then eNeed, from block 1; nothing: the field emptied.
    virtual void showSensitivity(std::optional<double> value) = 0;
    virtual void showCapacity(std::optional<double> value) = 0;
    // eNol, eNominal, eDelta (full scale - zero) and lRegim "1".
    virtual void showTableCodes(int zero, int fullScale) = 0;
    // UVilet's text; nothing without the field.
    virtual std::optional<QString> reachText() const = 0;
    // eCalcVal: the code about to be sent.
    virtual void showReachCode(int code) = 0;
    // sBitBtn3 greyed after its code went out (until UVilet changes).
    virtual void reachCodeSent() = 0;
    // A link error of the reach code, in the error box.
    virtual void showError(const QString& text) = 0;
};

class PipelayerCycleSteps : public CycleSteps {
public:
    explicit PipelayerCycleSteps(PipelayerCalibrationDisplay& display) : display_(display) {}

    void enter(CalibrationCycle& c) override;
    void tick(CalibrationCycle& c) override;
    std::uint16_t statusErrorWord(const QByteArray& replyArea) const override;
    // bPeres4et outside a tick: the sensitivity written, then the entry again.
    void recount(CalibrationCycle& c);
    // sBitBtn3: the code for the reach sent, the table read again by the next tick.
    // Ends quietly when the window closes or the link goes during its wait.
    void setReachCode(CalibrationCycle& c);

private:
    // The sensitivity of eFakt into block 1 and the block's write; true when the
    // device took it.
    bool writeSensitivity(CalibrationCycle& c);
    void showPanels(CalibrationCycle& c);
    void showCodes(CalibrationCycle& c);
    void sendReachCode(CalibrationCycle& c);

    PipelayerCalibrationDisplay& display_;
};

} // namespace luva
