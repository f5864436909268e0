#pragma once
// LastOpsBlock: device block 7, the journal of the last operations, read only. Four
// records of a Stamp5 and the technician's 32-byte name. The on/off log (blocks 746
// to 799) is made of 8-byte OnOffRecords: a ClockRecord and the event byte.
#include <array>

#include "blocks/blockview.h"

namespace luva {

namespace lastops {

using T = FieldType;

struct Record {
    Field stamp;
    Field name;
    const char* control; // the edit that shows stamp and name together
};

// In the order of the block.
inline constexpr std::array<Record, 4> kRecords{{
    {notWritten(Field{"clockSetAt", nullptr, 5, T::Stamp5, -1, 0, {}, Shown::Stamp}),
     notWritten(textField("clockSetBy", nullptr, 10, 32)), "eChangeRTC"},
    {notWritten(Field{"identChangedAt", nullptr, 42, T::Stamp5, -1, 0, {}, Shown::Stamp}),
     notWritten(textField("identChangedBy", nullptr, 47, 32)), "eChangePassport"},
    {notWritten(Field{"programChangedAt", nullptr, 79, T::Stamp5, -1, 0, {}, Shown::Stamp}),
     notWritten(textField("programChangedBy", nullptr, 84, 32)), "eProgramChange"},
    {notWritten(Field{"calibrationChangedAt", nullptr, 116, T::Stamp5, -1, 0, {}, Shown::Stamp}),
     notWritten(textField("calibrationChangedBy", nullptr, 121, 32)), "eNormChange"},
}};

inline constexpr int kOnOffFirstBlock = 746;
inline constexpr int kOnOffBlocks = 54;
inline constexpr int kOnOffRecordSize = 8;
inline constexpr Field kOnOffClock = notWritten(Field{"clock", nullptr, 0, T::ClockRecord, -1, 0, {}, Shown::Stamp});
inline constexpr Field kOnOffEvent = notWritten(numberField("event", nullptr, 7, T::U8)); // 1 on, 2 off

} // namespace lastops

enum class LastOperation { ClockSet, IdentChanged, ProgramChanged, CalibrationChanged };

const BlockLayout& lastOpsLayout();
const BlockLayout& onOffRecordLayout();

class LastOpsView : public BlockReader {
public:
    explicit LastOpsView(const QByteArray& bytes) : BlockReader(bytes) {}

    QByteArray stamp(LastOperation op) const;
    QString technician(LastOperation op) const;
    // The journal edit's text: the stamp as "dd.mm.20yy  hh:nn" (empty when not a valid
    // stamp), one blank and the name.
    QString entryText(LastOperation op) const;
    static const char* control(LastOperation op);
};

// One 8-byte record of the on/off log.
class OnOffRecordView : public BlockReader {
public:
    explicit OnOffRecordView(const QByteArray& record) : BlockReader(record) {}
    QByteArray clock() const { return raw(lastops::kOnOffClock); }
    int event() const { return int(integer(lastops::kOnOffEvent)); }
};

} // namespace luva
