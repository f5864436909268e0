#pragma once
// NormTable: device block 0, the calibration table. Per mode (1..4) four zero codes
// and four full-scale codes, 16-bit words: mode m, sensor s at 16(m-1) + 2(s-1) and
// 16(m-1) + 8 + 2(s-1). luva-zudu-4 and the pipelayer build take the codes as signed
// numbers, the others as unsigned; luva-zudu-2w uses modes 1, 2 and sensors 1, 2 and
// carries the other codes through. Bytes 72..74 are set to 02 00 00 before each write.
#include <array>

#include "blocks/blockview.h"
#include "profile/profile.h"

namespace luva {

namespace norm {

using T = FieldType;
inline constexpr int kModes = 4;
inline constexpr int kSensors = 4;

// Zero and full-scale code of each mode and sensor, in that order.
inline constexpr std::array<Field, 32> kSignedCodes{
    numberField("zeroCode1.1", nullptr, 0, T::S16),
    numberField("fullScaleCode1.1", nullptr, 8, T::S16),
    numberField("zeroCode1.2", nullptr, 2, T::S16),
    numberField("fullScaleCode1.2", nullptr, 10, T::S16),
    numberField("zeroCode1.3", nullptr, 4, T::S16),
    numberField("fullScaleCode1.3", nullptr, 12, T::S16),
    numberField("zeroCode1.4", nullptr, 6, T::S16),
    numberField("fullScaleCode1.4", nullptr, 14, T::S16),
    numberField("zeroCode2.1", nullptr, 16, T::S16),
    numberField("fullScaleCode2.1", nullptr, 24, T::S16),
    numberField("zeroCode2.2", nullptr, 18, T::S16),
    numberField("fullScaleCode2.2", nullptr, 26, T::S16),
    numberField("zeroCode2.3", nullptr, 20, T::S16),
    numberField("fullScaleCode2.3", nullptr, 28, T::S16),
    numberField("zeroCode2.4", nullptr, 22, T::S16),
    numberField("fullScaleCode2.4", nullptr, 30, T::S16),
    numberField("zeroCode3.1", nullptr, 32, T::S16),
    numberField("fullScaleCode3.1", nullptr, 40, T::S16),
    numberField("zeroCode3.2", nullptr, 34, T::S16),
    numberField("fullScaleCode3.2", nullptr, 42, T::S16),
    numberField("zeroCode3.3", nullptr, 36, T::S16),
    numberField("fullScaleCode3.3", nullptr, 44, T::S16),
    numberField("zeroCode3.4", nullptr, 38, T::S16),
    numberField("fullScaleCode3.4", nullptr, 46, T::S16),
    numberField("zeroCode4.1", nullptr, 48, T::S16),
    numberField("fullScaleCode4.1", nullptr, 56, T::S16),
    numberField("zeroCode4.2", nullptr, 50, T::S16),
    numberField("fullScaleCode4.2", nullptr, 58, T::S16),
    numberField("zeroCode4.3", nullptr, 52, T::S16),
    numberField("fullScaleCode4.3", nullptr, 60, T::S16),
    numberField("zeroCode4.4", nullptr, 54, T::S16),
    numberField("fullScaleCode4.4", nullptr, 62, T::S16),
};
inline constexpr std::array<Field, 32> kUnsignedCodes{
    numberField("zeroCode1.1", nullptr, 0, T::U16),
    numberField("fullScaleCode1.1", nullptr, 8, T::U16),
    numberField("zeroCode1.2", nullptr, 2, T::U16),
    numberField("fullScaleCode1.2", nullptr, 10, T::U16),
    numberField("zeroCode1.3", nullptr, 4, T::U16),
    numberField("fullScaleCode1.3", nullptr, 12, T::U16),
    numberField("zeroCode1.4", nullptr, 6, T::U16),
    numberField("fullScaleCode1.4", nullptr, 14, T::U16),
    numberField("zeroCode2.1", nullptr, 16, T::U16),
    numberField("fullScaleCode2.1", nullptr, 24, T::U16),
    numberField("zeroCode2.2", nullptr, 18, T::U16),
    numberField("fullScaleCode2.2", nullptr, 26, T::U16),
    numberField("zeroCode2.3", nullptr, 20, T::U16),
    numberField("fullScaleCode2.3", nullptr, 28, T::U16),
    numberField("zeroCode2.4", nullptr, 22, T::U16),
    numberField("fullScaleCode2.4", nullptr, 30, T::U16),
    numberField("zeroCode3.1", nullptr, 32, T::U16),
    numberField("fullScaleCode3.1", nullptr, 40, T::U16),
    numberField("zeroCode3.2", nullptr, 34, T::U16),
    numberField("fullScaleCode3.2", nullptr, 42, T::U16),
    numberField("zeroCode3.3", nullptr, 36, T::U16),
    numberField("fullScaleCode3.3", nullptr, 44, T::U16),
    numberField("zeroCode3.4", nullptr, 38, T::U16),
    numberField("fullScaleCode3.4", nullptr, 46, T::U16),
    numberField("zeroCode4.1", nullptr, 48, T::U16),
    numberField("fullScaleCode4.1", nullptr, 56, T::U16),
    numberField("zeroCode4.2", nullptr, 50, T::U16),
    numberField("fullScaleCode4.2", nullptr, 58, T::U16),
    numberField("zeroCode4.3", nullptr, 52, T::U16),
    numberField("fullScaleCode4.3", nullptr, 60, T::U16),
    numberField("zeroCode4.4", nullptr, 54, T::U16),
    numberField("fullScaleCode4.4", nullptr, 62, T::U16),
};
inline constexpr Field kWriteMark{"writeMark", nullptr, 72, T::Bytes, -1, 3, {}, Shown::Hidden};

} // namespace norm

const BlockLayout& normLayout(NormLayout kind);

class NormTableView : public BlockView {
public:
    NormTableView(QByteArray& bytes, const BlockLayout& layout) : BlockView(bytes), layout_(&layout) {}
    NormTableView(QByteArray& bytes, const Profile& profile)
        : NormTableView(bytes, normLayout(profile.layouts.norm)) {}

    const BlockLayout& layout() const { return *layout_; }
    // Modes and sensors the build shows (4 and 4, or 2 and 2).
    int modes() const;
    int sensors() const;
    bool signedCodes() const;
    // The codes the build's table holds: -32768..32767 or 0..65535.
    int lowestCode() const { return signedCodes() ? -32768 : 0; }
    int highestCode() const { return signedCodes() ? 32767 : 65535; }
    bool holdsCode(long long code) const { return code >= lowestCode() && code <= highestCode(); }

    // Mode and sensor count from 1. Throws std::out_of_range outside the build's table.
    int zeroCode(int mode, int sensor) const;
    int fullScaleCode(int mode, int sensor) const;
    SetResult setZeroCode(int mode, int sensor, int code);
    SetResult setFullScaleCode(int mode, int sensor, int code);
    // Bytes 72..74 := 02 00 00, as every writer of the table does before the write.
    void markForWrite();

private:
    const Field& code(const char* what, int mode, int sensor) const;
    const BlockLayout* layout_;
};

} // namespace luva
