#pragma once
// What every page of the settings window shares without widgets: the rules of each
// read (poll pause, what a CRC mismatch and a failed read do, the messages), the
// CRC-error caption, the frame's left buttons as the profile chooses them, and the bit
// functions the pages use.
#include <QString>

#include <cstdint>
#include <vector>

#include "blocks/blockstore.h"
#include "profile/profile.h"

namespace luva {

// The message of a mode read that failed or did not match its CRC.
extern const QString kModeNotLoaded;

// The reads of the settings window.
enum class ReadKind {
    Mode,         // the mode of the selected tab
    NormTable,    // calibration table
    Ident,        // identification
    Options,      // global settings by their left button
    OptionsSheet, // global settings when the sheet "Настройки" is shown
    Clock,        // device clock
    LastOps,      // last-operations journal
};

struct ReadRule {
    bool pausePoll = true;
    // A CRC mismatch shows the journal page (and empties it).
    bool noneOnMismatch = true;
    QString mismatchMessage; // empty: none
    // After a time-out or a dropped link.
    QString errorMessage; // empty: none
    bool resumeAfterError = true;
    // The link's own error text goes to the error box (the journal read leaves its
    // errors to the caller).
    bool errorToErrorBox = false;
};

const ReadRule& readRule(ReadKind kind);
// What a page says while its block holds no good read; empty for the journal.
QString noDeviceDataText(BlockId id);
// The store's options for the read: pause and resumption after a failure.
ReadOptions readOptions(ReadKind kind);

inline const QString kGoodReadCaption = QStringLiteral("Изменение параметров");
inline const QString kDesignCaption = QStringLiteral("Изменение папаметров");

// The window's caption after a read whose CRC did not match.
QString crcErrorCaption(const Profile& profile, ReadKind kind, std::uint8_t computed,
                        std::uint8_t received);

// The sheets of the page area, in the order of the page control.
inline constexpr const char* kSheetIdent = "tsIndent";
inline constexpr const char* kSheetMode = "tsRegim";
inline constexpr const char* kSheetNorm = "tsNormir";
inline constexpr const char* kSheetOptions = "tsOptions";
inline constexpr const char* kSheetTime = "tsTime";
inline constexpr const char* kSheetNone = "tsNone";
inline constexpr const char* kSheetOnOff = "tsOnOff";

struct PageButton {
    const char* sheet;
    const char* objectName;
    QString caption; // '\n' between two lines
};

struct FrameLayout {
    // Top to bottom; the journal button (last) sits at the bottom of the panel.
    std::vector<PageButton> buttons;
    bool progressBar;       // sProgressBar1 under the buttons, for the on/off log
    bool opensMaximised;
    bool designedPosition;  // restored at its designed place, else centred
    bool captionTimer;      // Timer1 of the mode page's captions
};

// The left buttons of one button set, top to bottom.
const std::vector<PageButton>& pageButtons(SettingsButtons kind);
FrameLayout frameLayout(const Profile& profile);

// Bit functions over one byte; n is a signed 8-bit number, and every n is answered.
// Bit n of b as 0 or 1; 0 for n outside 0..7.
int bitIsSet(std::int8_t n, std::uint8_t b);
// -1 for 0xFF, 8 for 0, else the number of the lowest set bit.
int firstSetBit(std::uint8_t b);
// Only bit n set for n in 0..7; 0 for any other n.
std::uint8_t bitMask(std::int8_t n);
// b with bit n set for n in 0..7; b unchanged for any other n.
std::uint8_t setBit(std::int8_t n, std::uint8_t b);

} // namespace luva
