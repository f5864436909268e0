#pragma once
// The calibration table's read as the load-setting window asks the settings window for
// it, so that both show the one table the store holds.
#include "blocks/blockstore.h"

namespace luva {

class CalibrationTableReader {
public:
    virtual ~CalibrationTableReader() = default;
    // The word, the poll pause, the read, the page filled and shown, the message.
    virtual ReadOutcome readCalibrationTable() = 0;
};

} // namespace luva
