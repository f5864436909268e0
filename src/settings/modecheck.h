#pragma once
// The mode page as a plain value: what its controls show after a read, the apply's
// check and packing into the cached ModeBlock, and the reset when the technician picks
// another load-handling device. No widgets; the page moves values between these and
// its controls.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include "blocks/modeblock.h"
#include "profile/profile.h"

namespace luva {

// How a build's mode page differs, from its mode layout.
struct ModePageKind {
    ModeLayout layout = ModeLayout::Crane;
    int equipmentItems = 9;            // 4 in luva-zudu-2w
    bool winchForcesChannels = true;   // a two-channel winch stores both channels in use
    bool jibTraverseRule = false;      // traverse: whatever cbBrutto shows, one channel
    bool equipmentChangeClears = false; // picking a device also empties capacities, boxes

    static ModePageKind of(ModeLayout layout);
    const BlockLayout& blockLayout() const { return modeLayout(layout); }
};

// The page's controls by object name: capacity and weight edits' texts; spin edits',
// lists' and radio groups' values (an item index, -1 for none); boxes' ticks.
// `touched` names the controls the technician or a page rule changed since the fill:
// a control neither touched nor changed keeps its field's stored bytes.
struct ModePageState {
    QHash<QString, QString> texts;
    QHash<QString, int> numbers;
    QHash<QString, bool> boxes;
    QSet<QString> touched;

    QString text(const QString& control) const { return texts.value(control); }
    int number(const QString& control) const { return numbers.value(control, -1); }
    bool box(const QString& control) const { return boxes.value(control); }
    void setText(const QString& control, const QString& text);
    void setNumber(const QString& control, int value);
    void setBox(const QString& control, bool ticked);
};

// The radio group of byte 52 bits 2 and 3 (no field of its own).
inline const QString kCurrentInfoGroup = QStringLiteral("GTok");

// What the controls show after a read: lists and radio groups at the stored item (-1
// beyond the list), spin edits at the stored value brought into their range,
// capacities as "#,##0.0" and weights as "#,##0.00" in the user's locale. Nothing is
// touched.
ModePageState showModeBlock(const QByteArray& block, const ModePageKind& kind);

// A capacity or weight text to a number: a comma or a point as the decimal mark, group
// separators accepted, blanks at both ends ignored. nullopt: not a number.
std::optional<double> readNumber(const QString& text);
// "#,##0.0" (decimals 1) or "#,##0.00" in the user's locale; empty when not finite.
QString showTonnes(double value, int decimals);

struct ModeApplyInput {
    QByteArray block;          // the cached block the page was filled from
    ModePageState shown;       // what the fill showed
    ModePageState page;        // what the controls hold now
    float weightPercent = 0;   // from the previous apply
    bool shiftHeld = false;    // the weight rules leave the spin edits alone
};

struct ModeApplyResult {
    QStringList errors;        // error boxes, in turn; empty: applied
    QByteArray block;          // the packed block (the input's when refused)
    ModePageState page;        // the page after the weight rules (the input's when refused)
    float weightPercent = 0;
    bool ok() const { return errors.isEmpty(); }
};

// The apply: every number converted and range-checked, the capacities checked against
// each other and the boxes, the weight rules, then the packing. All or nothing: a
// refusal changes neither the block nor the page.
ModeApplyResult applyModePage(const ModeApplyInput& input, const ModePageKind& kind);

// The check of an apply on the block as it would be stored (`packed`: the controls'
// values set in a copy of the cached block): the capacities against each other and the
// boxes, then the weight rules on the load-handling device and net or gross as stored.
// `ruled` holds what the rules set (the recording-cycle thresholds), every one touched.
struct ModeCheckResult {
    QStringList errors;        // error boxes, in turn; empty: passed
    ModePageState ruled;
    float weightPercent = 0;   // the input's when refused
    bool ok() const { return errors.isEmpty(); }
};
ModeCheckResult checkModeBlock(const QByteArray& packed, const ModePageKind& kind, float weightPercent,
                               bool shiftHeld);
// The bytes the apply derives from the packed values: both channels of a paired winch in
// use (where the build has it), the weights in percent of the crane's capacity, the
// configured bit. A refusal is recorded in the edit.
void completeModeBlock(BlockEdit& edit, const ModePageKind& kind);

// Picking item `item` in chbEquipment: the threshold defaults (and in luva-zudu-2w the
// emptied capacities and boxes). Every control it sets counts as touched.
ModePageState chooseEquipment(ModePageState page, int item, const ModePageKind& kind);

// The refusals of the apply, as the technician reads them.
namespace modetext {
inline const QString kWinchAboveCrane =
    QStringLiteral("Грузоподъёмность лебёдки не может превышать грузоподъёмность крана!!!");
inline const QString kChannelAboveWinch =
    QStringLiteral("Грузоподъёмность канала не может превышать грузоподъёмность лебёдки!!!");
inline const QString kZeroInUse =
    QStringLiteral("Данные лебёдок при использовании не должны равняться нулю!");
inline const QString kTraverseTooHeavy = QStringLiteral("Вес траверсы больше грузопобъёмности лебёдки!");
inline const QString kSpreaderTooHeavy = QStringLiteral("Вес спредера больше грузопобъёмности лебёдки!");
inline const QString kNotSaved = QStringLiteral("Данные не сохранены! Сконфигурируйте режим заново!");
inline const QString kConfigured = QStringLiteral("Режим сконфигурирован!");
} // namespace modetext

} // namespace luva
