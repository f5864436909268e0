/*
 * Holds the shared rule table for the settings window's reads, the "not loaded" messages, the
 * CRC-error caption, the left-button sets of each build and the byte bit helpers. readRule() and
 * readOptions() look up one static table, built once, by the position of ReadKind. pageButtons()
 * likewise builds its button lists once and hands out references to them. frameLayout() joins a
 * profile's choices with the chosen button list.
 */
#include "settings/settingsframe.h"

#include <array>
#include <stdexcept>

namespace luva {

const QString kModeNotLoaded = QStringLiteral("Режим не загружен! Повторите действие ещё раз.");

namespace {

const QString kRestartHint = QStringLiteral(" Если не поможет, то перезапустите прибор ЛУВА.");
// Each failed-read message is the page's "not loaded" text followed by the restart hint.
const QString kNormNotLoaded = noDeviceDataText(BlockId::NormTable) + kRestartHint;
const QString kIdentNotLoaded = noDeviceDataText(BlockId::Ident) + kRestartHint;
const QString kOptionsNotLoaded = noDeviceDataText(BlockId::Options) + kRestartHint;

// One rule per ReadKind; readRule() rejects any kind at or past this count.
constexpr std::size_t kKinds = 7;
using RuleRow = std::array<ReadRule, kKinds>;

// In the order of ReadKind.
RuleRow rulesWithMessages()
{
    // Fields in ReadRule's order: pausePoll, noneOnMismatch, mismatchMessage, errorMessage,
    // resumeAfterError, errorToErrorBox. The OptionsSheet row differs from Options only in not
    // pausing the poll. The journal row alone sends the link's error to the error box.
    return {{
        // Mode: the poll stays stopped after an error
        {true, true, kModeNotLoaded, kModeNotLoaded + kRestartHint, false, false},
        {true, true, {}, kNormNotLoaded, true, false},
        {true, true, {}, kIdentNotLoaded, true, false},
        {true, true, {}, kOptionsNotLoaded, true, false},
        {false, true, {}, kOptionsNotLoaded, true, false},
        // Clock: what an error does is the clock page's
        {false, true, {}, {}, true, false},
        // Journal: caption only; an error goes to the error box, the poll stays stopped
        {true, false, {}, {}, false, true},
    }};
}

// Two upper-case hex digits, zero-padded: 10 gives "0A", 255 gives "FF".
QString hex2(std::uint8_t v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

// Jib1's set has no on/off button, so it has six buttons and the others seven. In every set the
// journal button (kSheetNone) comes last, which buildFrame relies on.
std::vector<PageButton> makeButtons(SettingsButtons kind)
{
    const QString journal = QStringLiteral(" Информация о последних произведенных операциях ");
    const QString nine(9, QLatin1Char(' '));
    switch (kind) {
    case SettingsButtons::Crane:
        return {{kSheetIdent, "sBitBtn2", QStringLiteral("ИДЕНТИФИКАЦИОННАЯ ИНФОРМАЦИЯ")},
                {kSheetMode, "sBitBtn1", QStringLiteral("РЕЖИМЫ \nРАБОТЫ КРАНА")},
                {kSheetNorm, "sBitBtn4", QStringLiteral("НОРМИРОВКИ \nИ НАСТРОЙКИ")},
                {kSheetTime, "sBitBtn17", QStringLiteral("НАСТРОЙКА ЧАСОВ")},
                {kSheetOptions, "sBitBtn14", QStringLiteral("ГЛОБАЛЬНЫЕ НАСТРОЙКИ")},
                {kSheetOnOff, "sBitBtn24", QStringLiteral("ВКЛЮЧЕНИЕ/ВЫКЛЮЧЕНИЕ ПРИБОРА")},
                {kSheetNone, "sBitBtn20", journal}};
    case SettingsButtons::TwoWinch:
        return {{kSheetIdent, "sBitBtn2", QStringLiteral("Идентификационная \nинформация")},
                {kSheetMode, "sBitBtn1", QStringLiteral("Режимы \nработы крана")},
                {kSheetNorm, "sBitBtn4", QStringLiteral("Нормировки \nи настройки")},
                {kSheetTime, "sBitBtn17", QStringLiteral("Настройка часов")},
                {kSheetOptions, "sBitBtn14", QStringLiteral("Глобальные настройки")},
                {kSheetOnOff, "bOnOff", QStringLiteral("Включение/Выключение  прибора")},
                {kSheetNone, "sBitBtn20", journal}};
    case SettingsButtons::Jib5:
        return {{kSheetIdent, "sBitBtn2", QStringLiteral("ИДЕНТИФИКАЦИОННАЯ \nИНФОРМАЦИЯ")},
                {kSheetMode, "sBitBtn1", QStringLiteral("РЕЖИМЫ \nРАБОТЫ КРАНА")},
                {kSheetNorm, "sBitBtn4", QStringLiteral("ПРОЧИТАТЬ НОРМИРОВКИ \n") + nine
                                             + QStringLiteral("НАСТРОЙКИ")},
                {kSheetTime, "sBitBtn17", QStringLiteral("НАСТРОЙКА ЧАСОВ")},
                {kSheetOptions, "sBitBtn14", QStringLiteral("ГЛОБАЛЬНЫЕ НАСТРОЙКИ")},
                {kSheetOnOff, "sBitBtn21", QStringLiteral("ВКЛЮЧЕНИЕ/ВЫКЛЮЧЕНИЕ ПРИБОРА")},
                {kSheetNone, "sBitBtn20", journal}};
    case SettingsButtons::Jib1:
        return {{kSheetIdent, "sBitBtn2", QStringLiteral("Идентификационная \nинформация")},
                {kSheetMode, "sBitBtn1", QStringLiteral("Режимы \nработы крана")},
                {kSheetNorm, "sBitBtn4", QStringLiteral("Прочитать нормировки\n") + nine
                                             + QStringLiteral("датчиков")},
                {kSheetTime, "sBitBtn17", QStringLiteral("Настройка часов")},
                {kSheetOptions, "sBitBtn14", QStringLiteral("Глобальные настройки")},
                {kSheetNone, "sBitBtn20", journal}};
    }
    // Reached only for a SettingsButtons value outside the four cases.
    throw std::invalid_argument("unknown button set");
}

} // namespace

const ReadRule& readRule(ReadKind kind)
{
    // Every build says a failed read in the same words.
    static const RuleRow rules = rulesWithMessages();
    // The rule's index is the numeric value of the ReadKind, so rulesWithMessages() must list its
    // rows in that order.
    const std::size_t k = std::size_t(kind);
    if (k >= kKinds)
        throw std::out_of_range("no such read");
    return rules[k];
}

QString noDeviceDataText(BlockId id)
{
    switch (kindOf(id)) {
    case BlockKind::Mode:
        return kModeNotLoaded;
    case BlockKind::NormTable:
        return QStringLiteral("Нормировки не загружены! Повторите действие ещё раз.");
    case BlockKind::Ident:
        return QStringLiteral("Информация не загружена! Повторите действие ещё раз.");
    case BlockKind::Options:
        return QStringLiteral("Настройки не загружены! Повторите действие ещё раз.");
    default:
        // Blocks of any other kind, such as the journal, have no such text.
        return {};
    }
}

// Only the pause and the resume-after-failure flags reach the store; the messages and the page
// switch stay with SettingsWindow::finishRead.
ReadOptions readOptions(ReadKind kind)
{
    const ReadRule& rule = readRule(kind);
    ReadOptions options;
    options.pausePoll = rule.pausePoll;
    options.resumeAfterFailure = rule.resumeAfterError;
    return options;
}

QString crcErrorCaption(const Profile& profile, ReadKind kind, std::uint8_t computed,
                        std::uint8_t received)
{
    // For example, a mode read with computed 0x3C and received 0x5A, on a profile that names the
    // CRC, gives the CRC lead followed by "3C и 5A". Any other read, or that profile flag off,
    // takes the restart lead instead.
    const QString lead = profile.settings.modeCrcErrorNamesCrc && kind == ReadKind::Mode
                             ? QStringLiteral("Ошибка CRC по прямой связи!   ")
                             : QStringLiteral("Ошибка прямой связи! Перезапустите прибор ЛУВА!   ");
    return lead + hex2(computed) + QStringLiteral(" и ") + hex2(received);
}

const std::vector<PageButton>& pageButtons(SettingsButtons kind)
{
    // The lists are indexed by the enum's numeric value, so this order must match SettingsButtons.
    // at() throws for any other index.
    static const std::array<std::vector<PageButton>, 4> all{
        makeButtons(SettingsButtons::Crane), makeButtons(SettingsButtons::TwoWinch),
        makeButtons(SettingsButtons::Jib5), makeButtons(SettingsButtons::Jib1)};
    return all.at(std::size_t(kind));
}

FrameLayout frameLayout(const Profile& profile)
{
    const SettingsFrameFeatures& f = profile.settings;
    return {pageButtons(f.buttons), f.onOffProgressBar, f.opensMaximised, f.opensAtDesignedPlace,
            f.modeCaptionTimer};
}

int bitIsSet(std::int8_t n, std::uint8_t b)
{
    // For example, n = 3 and b = 0x08 give 1.
    if (n < 0 || n > 7)
        return 0;
    return (b >> n) & 1;
}

int firstSetBit(std::uint8_t b)
{
    // 0xFF answers -1 although bit 0 is set; 0x0C answers 2, and 0 falls through the loop to 8.
    if (b == 0xFF)
        return -1;
    for (int n = 0; n < 8; ++n)
        if (b & (1u << n))
            return n;
    return 8;
}

std::uint8_t bitMask(std::int8_t n)
{
    // For example, n = 5 gives 0x20.
    if (n < 0 || n > 7)
        return 0;
    return std::uint8_t(1u << n);
}

std::uint8_t setBit(std::int8_t n, std::uint8_t b)
{
    // For example, n = 1 and b = 0x04 give 0x06.
    if (n < 0 || n > 7)
        return b;
    return std::uint8_t(b | (1u << n));
}

} // namespace luva
