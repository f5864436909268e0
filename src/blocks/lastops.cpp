/*
 * Builds the read-only layouts of the last-operations block and of one on/off record, and reads a
 * journal entry's stamp and technician name.
 */
#include "blocks/lastops.h"

#include "link/clockrecord.h"
#include "link/frame.h"

namespace luva {

namespace {

// Indexes kRecords by the enum's value, 0 to 3, so LastOperation must keep the same order as the
// table.
const lastops::Record& recordOf(LastOperation op) { return lastops::kRecords[std::size_t(op)]; }

} // namespace

const BlockLayout& lastOpsLayout()
{
    static const BlockLayout layout = [] {
        std::vector<Field> f;
        // Each record contributes its stamp field, then its name field.
        for (const auto& r : lastops::kRecords) {
            f.push_back(r.stamp);
            f.push_back(r.name);
        }
        return BlockLayout(BlockKind::LastOps, kBlockSize, f);
    }();
    return layout;
}

const BlockLayout& onOffRecordLayout()
{
    static const BlockLayout layout(BlockKind::OnOffRecord, lastops::kOnOffRecordSize,
                                    {lastops::kOnOffClock, lastops::kOnOffEvent});
    return layout;
}

QByteArray LastOpsView::stamp(LastOperation op) const { return raw(recordOf(op).stamp); }

QString LastOpsView::technician(LastOperation op) const { return text(recordOf(op).name); }

QString LastOpsView::entryText(LastOperation op) const
{
    const QByteArray s = stamp(op);
    // Formats the five stamp bytes, then appends one blank and the technician's name.
    return clock::formatStamp5(reinterpret_cast<const std::uint8_t*>(s.constData()))
        + QLatin1Char(' ') + technician(op);
}

const char* LastOpsView::control(LastOperation op) { return recordOf(op).control; }

} // namespace luva
