#pragma once
// What every page of one device block shares: its controls bound to the block's fields,
// the read and write of the block through the session's store with the window's rules,
// the fill from the store, the all-or-nothing apply into the store, and the buttons
// that are offered only while the store holds a good read of the block (greyed after
// a read that failed or did not match its CRC). A page keeps only its own rules.
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

#include "blocks/blockstore.h"
#include "settings/fieldbinder.h"
#include "settings/settingsframe.h"

class QPushButton;
class QWidget;

namespace luva {

class Session;
class SettingsWindow;

class BlockPage : public QObject {
    Q_OBJECT
public:
    BlockPage(SettingsWindow& window, Session& session, BlockId id, QWidget* sheet);
    // A page whose bound controls are looked up under `controls` rather than its sheet
    // (a sheet that stores controls shown on another one).
    BlockPage(SettingsWindow& window, Session& session, BlockId id, QWidget* sheet, QWidget* controls);

    BlockId blockId() const { return id_; }
    // A page over several blocks of one layout (one per crane mode) serves the one
    // selected: reads, fills, applies, writes and offers its buttons for that block.
    void setBlockId(BlockId id);
    FieldBinder& binder() { return binder_; }
    const FieldBinder& binder() const { return binder_; }

protected:
    // The store's read with the options given, then the window's steps for `kind`
    // (caption, journal page after a mismatch, message). True when the read was good;
    // the store's outcome into `outcome` when given.
    bool readBlock(ReadKind kind, const ReadOptions& options, ReadOutcome* outcome = nullptr);
    // The store's bytes into the bound controls; the bindings that could not show
    // their value.
    std::vector<const Binding*> fillFromStore();
    // The bound controls into the store's entry, all or nothing. `adjust` may replace
    // values by the page's rules before they are stored. The refusal, or ok.
    BindRefusal applyToStore(const std::function<void(BoundValues&)>& adjust = {});
    // The same, with the page's own sets in the same edit after the bound values (the
    // bits every apply forces).
    BindRefusal applyToStore(const std::function<void(BoundValues&)>& adjust,
                             const std::function<void(BlockView&, BlockEdit&)>& alsoStore);
    // Values already collected (and judged by the page's check) into the store's entry,
    // all or nothing. `complete` then sets the bytes the page derives, in the same edit,
    // and may refuse with a text of its own. The refusal, or ok.
    BindRefusal storeValues(const BoundValues& values, const std::function<QString(BlockEdit&)>& complete = {});
    // The store's write; a write that did not go through says so. The outcome.
    WriteOutcome writeBlock(const WriteOptions& options);
    // As above; `beforeReport` sees the outcome before the technician is told of it.
    WriteOutcome writeBlock(const WriteOptions& options, const std::function<void(const WriteOutcome&)>& beforeReport);

    // Buttons enabled only while the entry holds a good read (or a complete fill).
    void offerWithGoodRead(const QList<QPushButton*>& buttons);
    bool holdsGoodRead() const;
    void updateOffered();

    // Whether the store's changed() comes from this page's own read, edit or write.
    bool inOwnStoreCall() const { return ownCall_; }

    SettingsWindow& window_;
    Session& session_;

private:
    BlockId id_;
    bool ownCall_ = false;
    FieldBinder binder_;
    QList<QPointer<QPushButton>> offered_;
};

} // namespace luva
