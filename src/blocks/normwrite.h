#pragma once
// The one way every window writes the calibration table: the change runs on a copy of
// the cached block 0 and is kept only when every code fits; bytes 72..74 are marked;
// the write is refused (nothing sent) unless the cache holds a good read of block 0.
#include <functional>
#include "blocks/blockstore.h"
#include "blocks/normtable.h"

namespace luva {

struct NormWriteResult {
    bool ok = false;
    QString message;       // for the technician when not ok; empty after a cancel
    WriteOutcome outcome;  // the store's outcome when a write was tried
    bool sent = false;     // the write went out to the device
};

// The refusal of a table write (or edit) while the cache holds no good read of block 0.
QString normNotReadMessage();

// The refusal and the change before the store's write of the table: nothing while the
// cache holds no good read, else the change on a copy of the cached table, kept only
// when every code fits, and the mark. The message for the technician, empty when the
// cache is ready for BlockStore::write().
QString prepareNormTableWrite(BlockStore& store,
                              const std::function<void(NormTableView&, BlockEdit&)>& change);

// prepareNormTableWrite(), then the store's write.
NormWriteResult writeNormTable(BlockStore& store,
                               const std::function<void(NormTableView&, BlockEdit&)>& change,
                               const WriteOptions& options = {});

} // namespace luva
