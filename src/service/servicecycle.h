#pragma once
// The calibration cycle's decisions without widgets: the recount of a full-scale code,
// the sensor search, the live text, the checks of what the device reports. What each
// build does in its entry and cycle is its profile's CalibrationCycle.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>


namespace luva {

// The entry's wait after its ServiceControl, and the capture's.
inline constexpr int kServiceEntryWaitMs = 2000;
inline constexpr int kCaptureWaitMs = 2000;

// The mode block (1..modeBlocks) for the status record's mode byte (0..modeBlocks-1);
// nothing for a byte outside that range.
std::optional<int> modeBlockForStatus(int modeByte, int modeBlocks);

// The sensor a tick uses: a pending choice moves one on, from the last sensor to the
// first; then absent sensors are skipped, examining each of `sensors` at most once.
// With wrap the search goes from the last sensor to the first; without it the search
// stops at the last sensor, present or not. When no sensor is present the start index
// is kept.
int chooseSensor(const std::array<bool, 4>& present, int sensors, int current, bool advance,
                 bool wrap);

// The first present sensor, or nothing.
std::optional<int> firstPresentSensor(const std::array<bool, 4>& present, int sensors);

// A sensor is present when its nominal load is above 0 (a value that is not a number
// is absent).
bool sensorPresent(float nominalLoad);

// The recount of a full-scale code from a load that differs from the nominal one:
// k = need / fact, code = zero + (full - zero) * k in float32, truncated toward zero.
// Refused (message, no code) for a zero or non-finite factor and for a code outside
// the build's 16-bit range.
struct RecountResult {
    std::optional<int> code;
    QString message; // for the technician when refused
};
RecountResult recountFullScale(float zero, float full, float need, float fact, bool signedCodes);

// Label1 while the device reports no error: mode + 1, two blanks, "Д", sensor + 1,
// ":", the ADC code; with an error word: "E-" and the error code.
QString liveText(std::uint16_t errorWord, std::uint8_t errorCode, int modeByte, int sensorIdx,
                 std::uint16_t adc);

// One more failed tick: the count, never past the limit.
int countFailedTick(int errors, int limit);

// Relay bits from the eight boxes (box k is bit k-1).
std::uint8_t relayBits(const std::array<bool, 8>& ticked);

} // namespace luva
