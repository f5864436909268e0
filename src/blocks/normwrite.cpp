#include "blocks/normwrite.h"

namespace luva {

QString normNotReadMessage()
{
    return QStringLiteral("Нормировки не загружены! Сначала прочитайте нормировки из прибора.");
}

NormWriteResult writeNormTable(BlockStore& store,
                               const std::function<void(NormTableView&, BlockEdit&)>& change,
                               const WriteOptions& options)
{
    NormWriteResult result;
    if (!store.canWrite(BlockId::NormTable)) {
        // Without a good read the cache holds zeros: they would wipe every code.
        result.outcome.status = WriteStatus::NotReadWell;
        result.message = normNotReadMessage();
        return result;
    }
    const SetResult edited = store.edit(BlockId::NormTable, [&](BlockView& view, BlockEdit& edit) {
        NormTableView table(edit.view().bytes(), store.profile());
        if (change)
            change(table, edit);
        table.markForWrite();
        (void)view;
    });
    if (!edited.ok()) {
        result.message = edited.message();
        return result;
    }
    result.outcome = store.write(BlockId::NormTable, options);
    result.sent = result.outcome.status == WriteStatus::Written
                  || result.outcome.status == WriteStatus::Refused
                  || result.outcome.status == WriteStatus::Failed;
    result.ok = result.outcome.ok();
    result.message = result.outcome.message;
    return result;
}

} // namespace luva
