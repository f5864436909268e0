/*
 * Every calibration-table write goes through here. Nothing is sent unless the store can write
 * block 0. The caller's change then runs through a store edit on a NormTableView over the edit's
 * bytes, the table is marked for write, and only then does BlockStore::write() send the block.
 */
#include "blocks/normwrite.h"

namespace luva {

QString normNotReadMessage()
{
    return QStringLiteral("Нормировки не загружены! Сначала прочитайте нормировки из прибора.");
}

QString prepareNormTableWrite(BlockStore& store,
                              const std::function<void(NormTableView&, BlockEdit&)>& change)
{
    // Without a good read the cache holds zeros: they would wipe every code.
    if (!store.canWrite(BlockId::NormTable))
        return normNotReadMessage();
    // The table view wraps the edit's own bytes, not the passed view. A refusal the change records
    // in the edit fails the whole edit, and its message is returned.
    const SetResult edited = store.edit(BlockId::NormTable, [&](BlockView& view, BlockEdit& edit) {
        NormTableView table(edit.view().bytes(), store.profile());
        if (change)
            change(table, edit);
        // The mark comes after the change, so a change cannot leave bytes 72..74 unmarked.
        table.markForWrite();
        (void)view;
    });
    return edited.ok() ? QString() : edited.message();
}

NormWriteResult writeNormTable(BlockStore& store,
                               const std::function<void(NormTableView&, BlockEdit&)>& change,
                               const WriteOptions& options)
{
    NormWriteResult result;
    // The outcome is set before the early return, so a caller sees NotReadWell together with the
    // refusal message.
    if (!store.canWrite(BlockId::NormTable))
        result.outcome.status = WriteStatus::NotReadWell;
    result.message = prepareNormTableWrite(store, change);
    if (!result.message.isEmpty())
        return result;
    result.outcome = store.write(BlockId::NormTable, options);
    // Of the store's statuses, only these three count as sent.
    result.sent = result.outcome.status == WriteStatus::Written
                  || result.outcome.status == WriteStatus::Refused
                  || result.outcome.status == WriteStatus::Failed;
    result.ok = result.outcome.ok();
    result.message = result.outcome.message;
    return result;
}

} // namespace luva
