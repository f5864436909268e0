/*
 * Works out, without widgets, the captions beside the channel and winch capacity edits, which of
 * those edits are enabled or zeroed, and the chain of tick changes a click on a channel or winch
 * box sets off. refreshCaptions takes a CapacityPicture by value and returns the corrected copy.
 * clickCapacityBox changes the picture in place through the mutually recursive runRule and setBox,
 * and collects the words announced for the test tool. The caption style from captionStyleOf
 * decides how channel 3 may join winch 2 and whether winch 2's edit is zeroed.
 */
#include "settings/modecaptions.h"

#include "platform/numbers.h"
#include "platform/trim.h"

namespace luva {

// Every layout other than TwoWinch and Jib, Pipelayer included, gets the Crane style.
CaptionStyle captionStyleOf(ModeLayout layout)
{
    switch (layout) {
    case ModeLayout::TwoWinch:
        return CaptionStyle::TwoWinch;
    case ModeLayout::Jib:
        return CaptionStyle::Jib;
    default:
        return CaptionStyle::Crane;
    }
}

QString zeroCapacityText() { return showFixed(0.0, 1); }

// Only the three exact texts match once trimmed: " 0 " counts as zero, "0.00" does not.
bool countsAsZero(const QString& text)
{
    const QString t = trimBlanks(text);
    return t.isEmpty() || t == QLatin1String("0") || t == zeroCapacityText();
}

namespace {

QString winchCaption(int n) { return QStringLiteral("Лебёдка %1").arg(n); }
QString channelCaption(int n) { return QStringLiteral("Канал %1").arg(n); }
const QString kTotal = QStringLiteral("Суммарно");

} // namespace

// Captions are first set from the channel ticks alone and then overwritten where a winch is
// ticked. Example: channels 1 and 2 ticked with winch 1 unticked give L1 "Лебёдка 1" and L2
// "Лебёдка 2"; with winch 1 ticked they become "Канал 1" and "Канал 2", and L5 becomes "Лебёдка
// 1".
CapacityPicture refreshCaptions(CapacityPicture p, CaptionStyle style)
{
    auto& L = p.captions;
    const auto& ch = p.channelTicked;
    const bool winch1 = p.winchTicked[0];
    const bool winch2 = p.winchTicked[1];
    // An unticked channel keeps a caption only while its edit holds a nonzero capacity; an empty
    // caption later zeroes and disables that edit.
    auto idle = [&](int k, int n) { // a channel of its own, unticked
        return countsAsZero(p.channelText[std::size_t(k)]) ? QString() : channelCaption(n);
    };

    L[0] = ch[0] ? winchCaption(1) : idle(0, 1);
    L[1] = ch[1] ? winchCaption(2) : idle(1, 2);
    // In Jib style, channel 3 ticked without winch 1 is unticked and zeroed; an unticked channel 3
    // with a nonzero capacity keeps the caption it already had.
    if (style == CaptionStyle::Jib) {
        if (ch[2]) {
            if (winch1) {
                L[2] = winchCaption(2);
            } else {
                p.channelTicked[2] = false;
                p.channelText[2] = QStringLiteral("0");
                L[2].clear();
            }
        } else if (countsAsZero(p.channelText[2])) {
            L[2].clear();
        }
    } else {
        // The winch numbering moves down by one once winch 1 is ticked: channel 3 ticked then
        // reads "Лебёдка 2" instead of "Лебёдка 3".
        L[2] = ch[2] ? winchCaption(winch1 ? 2 : 3) : idle(2, 3);
    }
    L[3] = ch[3] ? winchCaption(winch1 ? 3 : 4) : idle(3, 4);

    if (winch1) {
        L[4] = winchCaption(1);
        L[0] = channelCaption(1);
        L[1] = channelCaption(2);
    } else {
        L[4] = countsAsZero(p.winchText[0]) ? QString() : kTotal;
    }
    if (winch2) {
        // Winch 2 is numbered 3 only when channels 1 and 2 are both ticked, otherwise 2.
        L[5] = winchCaption(p.channelTicked[0] && p.channelTicked[1] ? 3 : 2);
        L[2] = channelCaption(3);
        L[3] = channelCaption(4);
    } else {
        L[5] = countsAsZero(p.winchText[1]) ? QString() : kTotal;
    }

    // An empty caption sets the capacity text to "0,0" and disables the edit; a captioned edit is
    // enabled again.
    for (std::size_t k = 0; k < 4; ++k) {
        const bool inUse = !L[k].isEmpty();
        if (!inUse)
            p.channelText[k] = zeroCapacityText();
        p.channelEnabled[k] = inUse;
    }
    if (L[4].isEmpty()) {
        p.winchText[0] = zeroCapacityText();
        p.winchVisible[0] = true;
    }
    // Winch 2's capacity is zeroed only in Crane style.
    if (style == CaptionStyle::Crane && L[5].isEmpty()) {
        p.winchText[1] = zeroCapacityText();
        p.winchVisible[1] = true;
    }
    // This runs after the zeroing above, so a spreader shows "Лебёдка 1" on both winch captions
    // even when their capacities were just zeroed.
    if (p.spreaderTicked) {
        L[4] = winchCaption(1);
        L[5] = winchCaption(1);
    }
    return p;
}

namespace {

// Declared ahead because runRule and setBox call each other.
void runRule(CapacityPicture& p, CapacityBox box, CaptionStyle style, QStringList& words);

// A box set by another box's rule runs its own rule only when its tick really changes.
void setBox(CapacityPicture& p, CapacityBox box, bool ticked, CaptionStyle style, QStringList& words)
{
    // The two winch boxes follow the four channels in CapacityBox, so Winch1 (4) maps to
    // winchTicked[0].
    bool& tick = box >= CapacityBox::Winch1 ? p.winchTicked[std::size_t(box) - 4]
                                            : p.channelTicked[std::size_t(box)];
    // The cascade stops here: the rules only ever untick, so each box changes at most once and the
    // recursion ends.
    if (tick == ticked)
        return;
    tick = ticked;
    runRule(p, box, style, words);
}

void runRule(CapacityPicture& p, CapacityBox box, CaptionStyle style, QStringList& words)
{
    switch (box) {
    case CapacityBox::Channel1:
    case CapacityBox::Channel2:
    case CapacityBox::Channel3:
    case CapacityBox::Channel4: {
        const int k = int(box);
        // Channel 4's word goes with the mouse release, except in luva-zudu-2w.
        if (k < 3 || style == CaptionStyle::TwoWinch)
            words << QStringLiteral("Chanel%1").arg(k + 1);
        // A ticked channel unticks the winch it belongs to: channels 1 and 2 go with winch 1,
        // channels 3 and 4 with winch 2.
        if (p.channelTicked[std::size_t(k)])
            setBox(p, k < 2 ? CapacityBox::Winch1 : CapacityBox::Winch2, false, style, words);
        break;
    }
    case CapacityBox::Winch1:
        // Clicking winch 1 on while channels 1 and 2 are ticked unticks both; their rules then add
        // "Chanel1" and "Chanel2" and change nothing further, since those channels are now
        // unticked.
        if (p.winchTicked[0]) {
            setBox(p, CapacityBox::Channel1, false, style, words);
            setBox(p, CapacityBox::Channel2, false, style, words);
        }
        break;
    case CapacityBox::Winch2:
        if (p.winchTicked[1]) {
            setBox(p, CapacityBox::Channel3, false, style, words);
            setBox(p, CapacityBox::Channel4, false, style, words);
        }
        break;
    }
}

} // namespace

QStringList clickCapacityBox(CapacityPicture& picture, CapacityBox box, CaptionStyle style)
{
    QStringList words;
    runRule(picture, box, style, words);
    return words;
}

// The list is built once, on the first call, and shared by every later caller.
const QStringList& craneEquipmentItems()
{
    static const QStringList items{
        QStringLiteral("0 - Специальный"),
        QStringLiteral("1 - Крюк"),
        QStringLiteral("2 - Грейфер одноканатный, захват, магнит"),
        QStringLiteral("3 - Грейфер двухканатный"),
        QStringLiteral("4 - Траверса"),
        QStringLiteral("5 - Траверса сменная"),
        QStringLiteral("6 - Спредер"),
        QStringLiteral("7 - Вилы крана-штабелёра"),
        QStringLiteral("8 - Штанга штыревого крана"),
    };
    return items;
}

} // namespace luva
