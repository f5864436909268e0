#pragma once
// The capacity group's picture of how channels form winches: the captions L1 to L6
// beside the capacities, the edits they enable or zero, and the rules by which the
// channel and winch boxes keep each other consistent. No widgets.
#include <QString>
#include <QStringList>

#include <array>

#include "profile/profile.h"

namespace luva {

enum class CaptionStyle {
    Crane,    // luva-zudu-4
    TwoWinch, // luva-zudu-2w: no winch 2
    Jib,      // luva-zudu-5, -1a, -1b: channel 3 only as winch 2 beside winch 1
};
CaptionStyle captionStyleOf(ModeLayout layout);

struct CapacityPicture {
    std::array<bool, 4> channelTicked{}; // chbChannel1..4
    std::array<bool, 2> winchTicked{};   // cnbLeb1, cnbLeb2
    bool spreaderTicked = false;         // chbSpreder
    std::array<QString, 4> channelText;  // eGruz1..4
    std::array<QString, 2> winchText;    // eGruzL1, eGruzL2
    std::array<QString, 6> captions;     // L1..L6
    std::array<bool, 4> channelEnabled{true, true, true, true};
    std::array<bool, 2> winchVisible{true, true};
    bool operator==(const CapacityPicture&) const = default;
};

// The text of a capacity not in use: zero with one decimal in the user's locale ("0,0").
QString zeroCapacityText();
// A capacity edit that stands for "not in use": "", "0" or zeroCapacityText() once
// blanks are trimmed.
bool countsAsZero(const QString& text);

// The half-second refresh of the captions and the capacity edits.
CapacityPicture refreshCaptions(CapacityPicture picture, CaptionStyle style);

enum class CapacityBox { Channel1, Channel2, Channel3, Channel4, Winch1, Winch2 };

// The technician clicked `box`, whose tick in `picture` is already the new one: its
// rule runs, and every box it changes runs its own rule in turn. Returns the words for
// the test tool in the order they are announced.
QStringList clickCapacityBox(CapacityPicture& picture, CapacityBox box, CaptionStyle style);

// The equipment list of the crane builds ("0 - Специальный" .. "8 - Штанга штыревого крана").
const QStringList& craneEquipmentItems();

} // namespace luva
