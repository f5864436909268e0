#include "settings/blockpage.h"

#include <QPushButton>

#include "shell/session.h"
#include "settings/settingswindow.h"

namespace luva {

BlockPage::BlockPage(SettingsWindow& window, Session& session, BlockId id, QWidget* sheet)
    : BlockPage(window, session, id, sheet, sheet)
{
}

BlockPage::BlockPage(SettingsWindow& window, Session& session, BlockId id, QWidget* sheet, QWidget* controls)
    : QObject(sheet), window_(window), session_(session), id_(id), binder_(controls)
{
    connect(session_.store.get(), &BlockStore::changed, this, [this](BlockId changed) {
        if (changed == id_)
            updateOffered();
    });
}

bool BlockPage::readBlock(ReadKind kind, const ReadOptions& options, ReadOutcome* outcome)
{
    const ReadOutcome read = session_.store->read(id_, options);
    const bool good = window_.finishRead(kind, read);
    updateOffered();
    if (outcome)
        *outcome = read;
    return good;
}

std::vector<const Binding*> BlockPage::fillFromStore()
{
    return binder_.fill(session_.store->bytes(id_));
}

BindRefusal BlockPage::applyToStore(const std::function<void(BoundValues&)>& adjust)
{
    BoundValues values = binder_.collect();
    if (!values.ok())
        return values.refusal;
    if (adjust)
        adjust(values);
    BindRefusal refusal;
    (void)session_.store->edit(id_, [&](BlockView& view, BlockEdit& edit) {
        refusal = FieldBinder::store(view, edit, values);
    });
    return refusal;
}

WriteOutcome BlockPage::writeBlock(const WriteOptions& options)
{
    const WriteOutcome outcome = session_.store->write(id_, options);
    window_.reportWrite(outcome);
    updateOffered();
    return outcome;
}

void BlockPage::offerWithGoodRead(const QList<QPushButton*>& buttons)
{
    for (QPushButton* b : buttons)
        offered_ << b;
    updateOffered();
}

bool BlockPage::holdsGoodRead() const { return session_.store->canWrite(id_); }

void BlockPage::updateOffered()
{
    const bool good = holdsGoodRead();
    for (const QPointer<QPushButton>& b : offered_)
        if (b)
            b->setEnabled(good);
}

} // namespace luva
