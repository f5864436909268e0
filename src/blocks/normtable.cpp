/*
 * Builds the calibration-code layouts for a signed 4x4, an unsigned 4x4 and an unsigned 2x2 table.
 * NormTableView reads and sets a code by mode and sensor, and it learns the table's shape from
 * which field names its layout holds.
 */
#include "blocks/normtable.h"

#include <stdexcept>
#include <string>

#include "link/frame.h"

namespace luva {

namespace {

// all holds two fields per sensor and eight per mode, and this keeps the first sensors of the
// first modes. For example, 2 modes and 2 sensors take indices 0, 1, 2, 3, 8, 9, 10 and 11. The
// write mark is always added last.
std::vector<Field> codes(const std::array<Field, 32>& all, int modes, int sensors)
{
    std::vector<Field> f;
    for (int m = 0; m < modes; ++m)
        for (int s = 0; s < sensors; ++s) {
            f.push_back(all[std::size_t(8 * m + 2 * s)]);
            f.push_back(all[std::size_t(8 * m + 2 * s + 1)]);
        }
    f.push_back(norm::kWriteMark);
    return f;
}

} // namespace

const BlockLayout& normLayout(NormLayout kind)
{
    static const BlockLayout signed4(BlockKind::NormTable, kBlockSize, codes(norm::kSignedCodes, 4, 4));
    static const BlockLayout unsigned4(BlockKind::NormTable, kBlockSize, codes(norm::kUnsignedCodes, 4, 4));
    static const BlockLayout unsigned2(BlockKind::NormTable, kBlockSize, codes(norm::kUnsignedCodes, 2, 2));
    switch (kind) {
    case NormLayout::Signed4x4:
        return signed4;
    case NormLayout::Unsigned4x4:
        return unsigned4;
    case NormLayout::Unsigned2x2:
        return unsigned2;
    }
    return signed4;
}

// A 2x2 layout lacks "zeroCode3.1" and "zeroCode1.3", while a 4x4 layout has both.
int NormTableView::modes() const { return layout_->has("zeroCode3.1") ? 4 : 2; }
int NormTableView::sensors() const { return layout_->has("zeroCode1.3") ? 4 : 2; }
bool NormTableView::signedCodes() const
{
    // The signed table stores S16 codes; any other type counts as unsigned.
    return layout_->field("zeroCode1.1").type == FieldType::S16;
}

const Field& NormTableView::code(const char* what, int mode, int sensor) const
{
    // Mode 2, sensor 3 gives "zeroCode2.3". A name not in the layout, such as sensor 3 in a 2x2
    // table, throws std::out_of_range.
    const std::string name = std::string(what) + std::to_string(mode) + "." + std::to_string(sensor);
    if (const Field* f = layout_->find(name))
        return *f;
    throw std::out_of_range("no code for mode " + std::to_string(mode) + ", sensor "
                            + std::to_string(sensor));
}

int NormTableView::zeroCode(int mode, int sensor) const
{
    return int(integer(code("zeroCode", mode, sensor)));
}
int NormTableView::fullScaleCode(int mode, int sensor) const
{
    return int(integer(code("fullScaleCode", mode, sensor)));
}
SetResult NormTableView::setZeroCode(int mode, int sensor, int value)
{
    return setInteger(code("zeroCode", mode, sensor), value);
}
SetResult NormTableView::setFullScaleCode(int mode, int sensor, int value)
{
    return setInteger(code("fullScaleCode", mode, sensor), value);
}

// Writes the fixed three bytes to the write-mark field and discards the result.
void NormTableView::markForWrite()
{
    (void)setRaw(norm::kWriteMark, QByteArray("\x02\x00\x00", 3));
}

} // namespace luva
