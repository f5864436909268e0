/*
 * Carries out a block page's traffic with the session's store. Each read, edit and write runs with
 * ownCall_ raised only for the store call, so the page can tell its own changed() signals from
 * others. Each one ends by re-judging the offered buttons. Filling and collecting go through the
 * FieldBinder over the controls' root. The store's changed() for this page's block also re-judges
 * those buttons.
 */
#include "settings/blockpage.h"

#include <QPushButton>
#include <QScopedValueRollback>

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
    // Any change of this block re-judges the buttons, whether it comes from this page or from
    // elsewhere; changes of other blocks are ignored.
    connect(session_.store.get(), &BlockStore::changed, this, [this](BlockId changed) {
        if (changed == id_)
            updateOffered();
    });
}

bool BlockPage::readBlock(ReadKind kind, const ReadOptions& options, ReadOutcome* outcome)
{
    const ReadOutcome read = [&] {
        // The rollback restores ownCall_ when the lambda returns or throws, so only the store call
        // is flagged.
        const QScopedValueRollback<bool> own(ownCall_, true);
        return session_.store->read(id_, options);
    }();
    // The window's steps run with ownCall_ already cleared; outcome is filled whether or not the
    // read was good.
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
    return applyToStore(adjust, {});
}

BindRefusal BlockPage::applyToStore(const std::function<void(BoundValues&)>& adjust,
                                    const std::function<void(BlockView&, BlockEdit&)>& alsoStore)
{
    BoundValues values = binder_.collect();
    // A refusal in collecting returns before the store is touched, so nothing is half-applied.
    if (!values.ok())
        return values.refusal;
    if (adjust)
        adjust(values);
    BindRefusal refusal;
    const QScopedValueRollback<bool> own(ownCall_, true);
    const SetResult edited = session_.store->edit(id_, [&](BlockView& view, BlockEdit& edit) {
        refusal = FieldBinder::store(view, edit, values);
        if (alsoStore)
            alsoStore(view, edit);
    });
    // A binding's refusal wins. Only when every bound value was taken but the edit failed, for
    // instance through alsoStore's sets, does the store's message become the refusal.
    if (refusal.ok() && !edited.ok())
        refusal.message = edited.message(); // one of the page's own sets
    return refusal;
}

BindRefusal BlockPage::storeValues(const BoundValues& values, const std::function<QString(BlockEdit&)>& complete)
{
    if (!values.ok())
        return values.refusal;
    // The edit works on the store's current bytes, outside the store. A refusal from the bindings
    // or from complete returns before the store edit, so the store's entry is left as it was.
    BlockEdit edit(session_.store->bytes(id_));
    BindRefusal refusal = FieldBinder::store(edit.view(), edit, values);
    if (!refusal.ok())
        return refusal;
    if (complete) {
        const QString text = complete(edit);
        // complete refuses either by returning text or by leaving a refusal in the edit, whose
        // first message is used.
        if (!text.isEmpty() || !edit.ok()) {
            refusal.message = text.isEmpty() ? edit.firstRefusal().message() : text;
            return refusal;
        }
    }
    const QByteArray packed = edit.result();
    const SetResult stored = [&] {
        const QScopedValueRollback<bool> own(ownCall_, true);
        // The whole entry's bytes are replaced by the packed result in one store edit.
        return session_.store->edit(id_, [&](BlockView& view, BlockEdit&) { view.bytes() = packed; });
    }();
    if (!stored)
        refusal.message = stored.message();
    return refusal;
}

void BlockPage::setBlockId(BlockId id)
{
    // The same id does nothing; a new id re-judges the buttons against the new block's read.
    if (id == id_)
        return;
    id_ = id;
    updateOffered();
}

WriteOutcome BlockPage::writeBlock(const WriteOptions& options) { return writeBlock(options, {}); }

WriteOutcome BlockPage::writeBlock(const WriteOptions& options,
                                   const std::function<void(const WriteOutcome&)>& beforeReport)
{
    const WriteOutcome outcome = [&] {
        const QScopedValueRollback<bool> own(ownCall_, true);
        return session_.store->write(id_, options);
    }();
    // beforeReport sees the outcome after ownCall_ is cleared and before the window reports it.
    if (beforeReport)
        beforeReport(outcome);
    window_.reportWrite(outcome);
    updateOffered();
    return outcome;
}

void BlockPage::offerWithGoodRead(const QList<QPushButton*>& buttons)
{
    // Buttons are held through QPointer, so a deleted button is skipped in updateOffered.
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
