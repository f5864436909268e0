/*
 * Builds one fixed Profile for each of six device builds and looks them up by build or by id.
 * zudu4 fills every setting, starting from a value-initialised Profile. zudu2w, zudu5, zudu1a and
 * norda start from a copy of it, and zudu1b from a copy of zudu1a; each overrides only what
 * differs, so any field left untouched carries its parent's value. profiles() builds all six once,
 * on first use, into a function-local static array, and profileFor and profileById hand out
 * references or pointers into that array, which stay valid for the rest of the program.
 */
#include "profile/profile.h"

#include <algorithm>

namespace luva {

namespace {

using W = WindowKind;

// The groups of the OptionsBlock's two sheets.
constexpr OptionsGroups kGlobalGroups{
    .poll = true, .serial = true, .mechanisms = true, .winches = true, .preStopAndFilters = true};
// These are the settings sheet's groups: zudu4 both shows and stores them, norda and the others
// derived from zudu4 inherit that, and zudu1a empties both. In both initializers, any group not
// named keeps its default value.
constexpr OptionsGroups kSettingsGroups{.poll = true, .preStopAndFilters = true, .ports = true};

// The jib builds' calibration entry: status and mode block first, the ServiceControl last.
CalibrationCycleRules jibCalibrationCycle()
{
    // Starts from the type's defaults and sets each rule the jib builds rely on. zudu5 and zudu1a
    // assign the result, and zudu1b inherits it through its copy of zudu1a, so all three share one
    // set. The crane builds instead keep the plain CalibrationCycleRules{} that zudu4 assigns.
    CalibrationCycleRules c;
    c.statusBeforeControl = true;
    c.tableEveryTick = true;
    c.searchWraps = false;
    c.showWaitMs = 10;
    c.wholeTonnes = true;
    c.clearAfterControl = false;
    c.recountClickDisables = false; // 1a keeps bPeres4et enabled; 5 and 1b have no click rule
    return c;
}
// This is the refusal shown when a write needs an apply that has not happened. zudu5's sheet write
// uses it with one space in front.
const QString kApplyFirst = QStringLiteral(
    "Сначала нажмите на кнопку \"Применить\", а после на кнопку \"Записать настройки в ЛУВА\"!");
// This is the word carried by zudu4's two writes built by writeAfterApply, which zudu2w and norda
// inherit. zudu1a's page and sheet writes also carry it; zudu1b replaces both.
const QString kOptionsWriteWord = QStringLiteral("ZuDuOptionsWhrite");

// Both write buttons of the global settings block: refused until an apply, the flags
// cleared by a write that went through.
OptionsWriteRule writeAfterApply()
{
    // The rule is returned by value, so zudu4 assigns it separately to pageWrite and sheetWrite,
    // and a derived build can change one of them without touching the other.
    return {.needsApply = true,
            .onlySettingsFlag = false,
            .clearsFlags = true,
            .word = kOptionsWriteWord,
            .refusal = kApplyFirst};
}
// No apply is needed and the flags are left alone, so the write goes out on each press. The
// refusal is left empty because needsApply is false.
OptionsWriteRule writeWithoutApply(const QString& word)
{
    return {.needsApply = false,
            .onlySettingsFlag = false,
            .clearsFlags = false,
            .word = word,
            .refusal = {}};
}

// Fifteen mode-page control names hidden in the two-winch build; zudu2w assigns them as its
// hiddenControls.
const QStringList kTwoWinchHiddenModeControls{
    "eGruz3", "eGruz4", "chbChannel3", "chbChannel4", "L3", "L4", "eGruzL2", "cnbLeb2", "L6",
    "LowSpeed3", "LowSpeed4", "StopUnload3", "StopUnload4", "Edit3", "Edit4"};
// Ten mode-page control names hidden on the jib builds. zudu5 and zudu1a assign them, and zudu1b
// inherits them from zudu1a.
const QStringList kJibHiddenModeControls{
    "eGruz4", "chbChannel4", "L4", "eGruzL2", "cnbLeb2", "L5", "L6", "LowSpeed4", "StopUnload4", "Edit4"};

// This is the base profile: every other build is a copy of it or of a copy of it, so a value set
// here reaches each build that does not override it. Changing a field here therefore changes each
// derived build that leaves the field alone.
Profile zudu4()
{
    // Value-initialising first means that any field not assigned below starts from its default
    // instead of being indeterminate.
    Profile p{};
    p.build = Build::Zudu4;
    p.id = QStringLiteral("luva-zudu-4");
    p.version = QStringLiteral("4.4.1.2");
    p.windows = {W::Main, W::LoadSetting, W::Calibration, W::Monitoring,
                 W::Settings, W::TextLog, W::Board};
    p.heightCollapsed = 87;
    p.heightLoggedIn = 260;
    p.heightOptions = 245;
    // Zero goes with hasUpload being false below. zudu1a, which turns the upload on, sets 262.
    p.heightWithUpload = 0;
    p.connectPrefix = QStringLiteral("ПОДКЛЮЧИТЬСЯ К ");
    p.disconnectCaption = QStringLiteral("ОТКЛЮЧИТЬСЯ");
    p.captionMonitoring = QStringLiteral("МОНИТОРИНГ");
    p.captionBoard = QStringLiteral("ТАБЛО");
    p.captionChanging = QStringLiteral("ИЗМЕНЕНИЕ ПАРАМЕТРОВ");
    p.captionCalibration = QStringLiteral("НОРМИРОВКА ДАТЧИКОВ (СЛУЖЕБНЫЙ РЕЖИМ)");
    p.captionLoad = QStringLiteral("НАСТРОЙКА ГРУЗА");
    p.captionRestart = QStringLiteral("ПЕРЕЗАПУСТИТЬ ЛУВА");
    p.captionRecorder = QStringLiteral("ПРОЧИТАТЬ РЕГИСТРАТОР ПАРАМЕТРОВ");
    p.hasBoardButton = true;
    p.hasRestartButton = true;
    p.hasLoadButton = true;
    p.hasResetAddress = true;
    p.hasStatusBar = true;
    p.hasUploadShortcut = false;
    p.emptyNameCaption = QStringLiteral("LUVA Wi-Fi");
    p.optionsClose = OptionsClose::RunAddressExit;
    p.changingWordAfterHandling = false;
    p.copiesUnderVersionName = false;

    p.clearsSetupDateOnConnect = true;
    p.disconnectsAfterFailedConnect = true;
    p.ignoresDisconnectErrors = true;
    p.loginSetsCaption = false;
    p.wardenBeforeConnect = false;
    p.hasDeviceInfo = true;
    p.resetsStatusOnDisconnect = true;

    // Under IdleCount with a 1000 ms timer, 90 idle ticks span 90 s. zudu5 lowers the count to 60
    // ticks (60 s). zudu1a switches to EveryTick at 59000 ms, and zudu1b restores these three
    // values.
    p.keepAliveStyle = KeepAliveStyle::IdleCount;
    p.keepAliveTimerMs = 1000;
    p.keepAliveIdleTicks = 90;
    p.keepAliveReadsReply = true;

    p.hasNotifier = true;
    p.toolWindowTitle = QStringLiteral("Stendo");

    p.sensors = 4;
    p.modeBlocks = 4;
    // StatusPoller sizes its reply area from this value. Before each poll it pads or cuts the area
    // back to this size, and each decode reads a copy at this size. norda sets 32.
    p.statusSize = 64;
    // True here and, by inheritance, in zudu2w and norda. With it set, StatusPoller::pollOnce
    // zeroes the reply area only after a successful exchange, so a failed poll leaves the previous
    // record in place. zudu5, zudu1a and zudu1b set it false, and then the area is zeroed before
    // every poll.
    p.hasLinkError = true;
    p.hasOnOffLog = true;
    p.layouts = {.mode = ModeLayout::Crane,
                 .norm = NormLayout::Signed4x4,
                 .options = OptionsLayout::Crane,
                 .ident = IdentLayout::Crane,
                 .status = StatusLayout::Crane};

    // zudu1a, and zudu1b through it, read 746 blocks instead; the other builds keep 800.
    p.recorderBlocks = 800;
    p.recorderBlockWaitMs = 2;
    p.recorderName = RecorderName::SerialAndTime;
    p.recorderExtension = QStringLiteral(".bbu");
    p.recorderWord = true;
    p.hasUpload = false;
    p.monitoringHiddenList = 0;
    p.monitoringWordAfterCaption = false;
    p.chartClearSeries = -1;
    p.wideTextLog = true;

    p.settings = {.buttons = SettingsButtons::Crane,
                  .onOffProgressBar = true,
                  .opensMaximised = true,
                  .opensAtDesignedPlace = false,
                  .modeCaptionTimer = true,
                  .modeCrcErrorNamesCrc = false};
    // The global sheet shows all five of its groups but stores only the serial one. The settings
    // sheet, below, stores exactly the groups it shows.
    p.options.globalShown = kGlobalGroups;
    p.options.globalStored = {.serial = true};
    p.options.settingsShown = kSettingsGroups;
    p.options.settingsStored = kSettingsGroups;
    p.options.clearsFourthMechanism = false;
    p.options.trimsNames = true;
    p.jib.zones = ReachZones::None;
    // These are the crane builds' calibration rules at their defaults. zudu2w changes three fields
    // on top of them, and the jib builds replace the whole set.
    p.calibration = CalibrationCycleRules{};
    p.board = {.tenthsOnly = false, .stopsAfterFailure = false};
    p.service = {.restartEntersServiceMode = true, .loadSettingShowsSecondIndicator = true};
    p.notifierWords = {.addressAndOptionsSheet = true,
                       .modeChannels = true,
                       .boardAndLoadSetting = true,
                       .reachSetting = false};
    // This is a reference, so the assignments below write straight into p.pageRules.options.
    // Derived builds use the same pattern.
    OptionsPageRules& options = p.pageRules.options;
    options.capitalCaptions = true;
    options.narrowFilters = true;
    options.globalSheetTab = true;
    options.assignment = AssignmentSheet::Crane;
    options.opensOnAssignment = false;
    options.mechanismGroupShown = false;
    options.mechanismPanels = 4;
    options.winchControlShown = true;
    options.winchGroupFollowsBox = true;
    options.serialOutputs = SerialOutputs::Shown;
    options.deviceSettingsOnGlobalSheet = false;
    options.globalApplyFlag = true;
    options.sheetReadWord = true;
    options.sheetReadFillsGlobal = true;
    options.pageReadFillsSettingsSheet = true;
    // Both writes refuse until an apply has happened and clear the flags once they go through.
    // zudu2w and norda inherit both.
    options.pageWrite = writeAfterApply();
    options.sheetWrite = writeAfterApply();
    p.pageRules.mode = {.capitalCaptions = true,
                        .writeWordBeforeConfirm = false,
                        .hiddenControls = {}};
    // Settings window pages
    p.pageRules.ident = {.testToolWords = true, .capitalWriteCaption = true,
                         .installerResetShortcut = true, .resetKeepsDateCleared = true};
    p.pageRules.clock = {.readErrorsCaught = true, .testToolWord = true};
    p.pageRules.norm = {.deltaColumn = true, .deltaShown = true, .settingsSheet = true,
                        .opensOnSettings = false, .readShowsTable = false};
    // zudu1a turns this off, and zudu1b inherits that. The other builds keep the norm settings
    // page.
    p.pageRules.hasNormSettings = true;
    // These are the button names and defaults of the norm settings page. zudu2w and norda differ
    // here in pollInterval (10 against 7). zudu5 shifts each button name up by one number and
    // doubles both filters.
    p.pageRules.normSettings = {.defaultsButton = "sBitBtn21",
                                .applyButton = "sBitBtn22",
                                .writeButton = "sBitBtn23",
                                .pollInterval = 7,
                                .primaryFilter = 8,
                                .secondaryFilter = 32,
                                .preStop = 2,
                                .defaultsWord = true,
                                .applyWord = true,
                                .byteOrderGroup = true,
                                .opensOnSheet = false};
    // 54 blocks of 66 records
    p.pageRules.onOffLog = {.progress = true, .listedRecords = 3564, .shortForms = false};
    return p;
}

// This is the two-winch build: a copy of zudu4 with mixed-case captions, two sensors, two mode
// blocks and the two-winch layouts. Fields not set here keep zudu4's values, among them statusSize
// 64 and hasLinkError true.
Profile zudu2w()
{
    Profile p = zudu4();
    p.build = Build::Zudu2w;
    p.id = QStringLiteral("luva-zudu-2w");
    p.version = QStringLiteral("2.2.0.8");
    p.connectPrefix = QStringLiteral("Подключиться к ");
    p.disconnectCaption = QStringLiteral("Отключиться");
    p.captionMonitoring = QStringLiteral("Мониторинг");
    p.captionBoard = QStringLiteral("Табло");
    p.captionChanging = QStringLiteral("Изменение параметров");
    p.captionCalibration = QStringLiteral("Нормировка датчиков (Служебный режим)");
    p.captionLoad = QStringLiteral("Настройка груза");
    p.captionRestart = QStringLiteral("Перезапустить прибор");
    p.captionRecorder = QStringLiteral("Прочитать регистратор параметров");
    p.emptyNameCaption = QStringLiteral("LUVA-Online Wi-Fi");
    p.optionsClose = OptionsClose::SetCaptionWhileDown;
    p.resetsStatusOnDisconnect = true; // a lost link never leaves "ПОДКЛЮЧЕНО" on show
    p.clearsSetupDateOnConnect = false;
    p.disconnectsAfterFailedConnect = false;
    p.loginSetsCaption = true;
    p.sensors = 2;
    p.modeBlocks = 2;
    p.layouts = {.mode = ModeLayout::TwoWinch,
                 .norm = NormLayout::Unsigned2x2,
                 .options = OptionsLayout::TwoWinch,
                 .ident = IdentLayout::Crane,
                 .status = StatusLayout::TwoWinch};
    // Sets no wait between recorder blocks, against 2 ms in zudu4; zudu5 and zudu1a also set 0.
    p.recorderBlockWaitMs = 0;
    p.recorderExtension = QStringLiteral(".bbw");
    p.monitoringHiddenList = 3; // the БВС inputs
    p.wideTextLog = false;

    p.settings.buttons = SettingsButtons::TwoWinch;
    p.settings.onOffProgressBar = false;
    // Replaces zudu4's serial-only set: the global sheet now stores the poll and mechanism groups,
    // and not the serial one.
    p.options.globalStored = {.poll = true, .mechanisms = true};
    p.options.clearsFourthMechanism = true;
    p.options.trimsNames = false;
    // These three lines adjust the default calibration rules zudu4 assigned rather than replacing
    // them, so every other field keeps its default.
    p.calibration.entryClearsAfterControl = true;
    p.calibration.statusWaitMs = 100;
    p.calibration.relayErrorCaption = true;
    // Both board flags are set, where zudu4 leaves both unset.
    p.board = {.tenthsOnly = true, .stopsAfterFailure = true};
    p.service.restartEntersServiceMode = false; // the two-winch limiter restarts on the leave alone
    p.service.loadSettingShowsSecondIndicator = false;
    OptionsPageRules& options = p.pageRules.options;
    options.capitalCaptions = false;
    options.narrowFilters = false;
    options.assignment = AssignmentSheet::TwoWinch;
    options.opensOnAssignment = true;
    options.mechanismGroupShown = true;
    // Uses three mechanism panels, against zudu4's four.
    options.mechanismPanels = 3;
    options.winchControlShown = false;
    options.serialOutputs = SerialOutputs::Hidden;
    options.sheetReadFillsGlobal = false;
    options.pageReadFillsSettingsSheet = false;
    // Unlike the other builds, writeWordBeforeConfirm is set here, and the fifteen two-winch names
    // are hidden.
    p.pageRules.mode = {.capitalCaptions = false,
                        .writeWordBeforeConfirm = true,
                        .hiddenControls = kTwoWinchHiddenModeControls};
    p.pageRules.ident.capitalWriteCaption = false;
    p.pageRules.ident.installerResetShortcut = false;
    p.pageRules.ident.resetKeepsDateCleared = false;
    // The delta column is dropped, and the norm page opens on its settings sheet.
    p.pageRules.norm = {.deltaColumn = false, .deltaShown = false, .settingsSheet = true,
                        .opensOnSettings = true, .readShowsTable = false};
    p.pageRules.normSettings = {.defaultsButton = "sBitBtn21",
                                .applyButton = "sBitBtn22",
                                .writeButton = "sBitBtn23",
                                .pollInterval = 10,
                                .primaryFilter = 8,
                                .secondaryFilter = 32,
                                .preStop = 2,
                                .defaultsWord = true,
                                .applyWord = true,
                                .byteOrderGroup = false,
                                .opensOnSheet = true};
    // the first 50 blocks of 66 records
    p.pageRules.onOffLog = {.progress = false, .listedRecords = 3300, .shortForms = true};
    return p;
}

// This is the jib build with reach zones, copied from zudu4. Its window list swaps LoadSetting and
// Board for ReachSetting and LoadChart. That is why the board caption is cleared and
// hasBoardButton is false, matching has(W::Board) returning false.
Profile zudu5()
{
    Profile p = zudu4();
    p.build = Build::Zudu5;
    p.id = QStringLiteral("luva-zudu-5");
    p.version = QStringLiteral("5.5.0.0");
    p.windows = {W::Main, W::ReachSetting, W::Calibration, W::Monitoring,
                 W::Settings, W::TextLog, W::LoadChart};
    p.captionBoard.clear();
    p.captionLoad = QStringLiteral("НАСТРОЙКА ВЫЛЕТА");
    p.hasBoardButton = false;
    p.hasResetAddress = false;
    p.versionLabel = QStringLiteral("Версия ПО - Кайт 5.4");
    p.emptyNameCaption = QStringLiteral("LUVA-Online Wi-Fi");
    p.optionsClose = OptionsClose::OnlyHide;
    p.clearsSetupDateOnConnect = false;
    p.disconnectsAfterFailedConnect = false;
    p.ignoresDisconnectErrors = false;
    p.loginSetsCaption = true;
    // Sixty idle ticks of the inherited 1000 ms timer span 60 s, against 90 s in zudu4.
    p.keepAliveIdleTicks = 60;
    p.hasNotifier = false;
    p.toolWindowTitle.clear();
    // The reply area is zeroed before every poll here, so a failed poll shows an all-zero record
    // rather than the last one.
    p.hasLinkError = false;
    p.layouts = {.mode = ModeLayout::Jib,
                 .norm = NormLayout::Unsigned4x4,
                 .options = OptionsLayout::Jib5,
                 .ident = IdentLayout::InstallerNotWritten,
                 .status = StatusLayout::JibWithCraneLoads};
    p.recorderBlockWaitMs = 0;
    p.recorderName = RecorderName::TempFile;
    p.recorderExtension = QStringLiteral(".pk1");
    p.recorderWord = false;
    p.wideTextLog = false;

    p.settings.buttons = SettingsButtons::Jib5;
    p.settings.onOffProgressBar = false;
    p.settings.opensMaximised = false;
    p.settings.modeCrcErrorNamesCrc = true;
    p.options.globalShown = {.mechanisms = true, .winches = true};
    // The global sheet now shows only the mechanism and winch groups and stores none of them.
    p.options.globalStored = {};
    p.options.trimsNames = false;
    p.jib.zones = ReachZones::SixByte;
    // All notifier words are cleared, which goes with hasNotifier being false above.
    p.notifierWords = {};
    p.calibration = jibCalibrationCycle();
    OptionsPageRules& options = p.pageRules.options;
    options.capitalCaptions = false;
    options.narrowFilters = false;
    options.assignment = AssignmentSheet::None;
    options.winchGroupFollowsBox = false;
    options.serialOutputs = SerialOutputs::Absent;
    options.globalApplyFlag = false;
    options.sheetReadWord = false;
    options.pageReadFillsSettingsSheet = false;
    // The page write goes out without an apply and without a word. The sheet write, set below,
    // still needs an apply.
    options.pageWrite = writeWithoutApply({});
    // The sheet's flag stays set after a write: one apply lets every later press write.
    options.sheetWrite = {.needsApply = true,
                          .onlySettingsFlag = true,
                          .clearsFlags = false,
                          .word = {},
                          .refusal = QLatin1Char(' ') + kApplyFirst};
    p.pageRules.mode = {.capitalCaptions = false,
                        .writeWordBeforeConfirm = false,
                        .hiddenControls = kJibHiddenModeControls};
    // This is the only build that sets a speed-limit suffix on the zones page.
    p.pageRules.zones.speedLimitSuffix = QStringLiteral(" (3)");
    p.pageRules.ident.testToolWords = false;
    p.pageRules.ident.capitalWriteCaption = false;
    p.pageRules.ident.resetKeepsDateCleared = false;
    p.pageRules.clock = {.readErrorsCaught = false, .testToolWord = false};
    p.pageRules.norm = {.deltaColumn = true, .deltaShown = false, .settingsSheet = true,
                        .opensOnSettings = false, .readShowsTable = true};
    // Each button name is one number above the other builds' names, and the filters are 16 and 64
    // where zudu4 has 8 and 32.
    p.pageRules.normSettings = {.defaultsButton = "sBitBtn22",
                                .applyButton = "sBitBtn23",
                                .writeButton = "sBitBtn24",
                                .pollInterval = 10,
                                .primaryFilter = 16,
                                .secondaryFilter = 64,
                                .preStop = 2,
                                .defaultsWord = false,
                                .applyWord = false,
                                .byteOrderGroup = false,
                                .opensOnSheet = false};
    // Lists the same 3564 records as zudu4, but with the short forms.
    p.pageRules.onOffLog = {.progress = false, .listedRecords = 3564, .shortForms = true};
    return p;
}

// This is the earlier jib build. It copies zudu4, not zudu5, so it sets each jib-specific field
// itself, including the window list, captions, heights and keep-alive. Fields it does not set keep
// zudu4's values, for example sensors 4 and statusSize 64.
Profile zudu1a()
{
    Profile p = zudu4();
    p.build = Build::Zudu1a;
    p.id = QStringLiteral("luva-zudu-1a");
    p.version = QStringLiteral("1.0.0.0");
    p.windows = {W::Main, W::ReachSetting, W::Calibration, W::Monitoring,
                 W::Settings, W::TextLog, W::LoadChart};
    // These heights match norda's three; only this build and zudu1b, through its copy, have a
    // non-zero heightWithUpload.
    p.heightCollapsed = 67;
    p.heightLoggedIn = 242;
    p.heightOptions = 245;
    p.heightWithUpload = 262;
    p.connectPrefix = QStringLiteral("Подключиться к ");
    p.disconnectCaption = QStringLiteral("Отключиться");
    p.captionMonitoring = QStringLiteral("Мониторинг");
    p.captionBoard.clear();
    p.captionChanging = QStringLiteral("Изменение параметров");
    p.captionCalibration = QStringLiteral("Нормировка датчиков (Служебный режим)");
    p.captionLoad = QStringLiteral("Настройка вылета");
    p.captionRestart.clear();
    p.captionRecorder = QStringLiteral("Прочитать регистратор параметров");
    p.hasBoardButton = false;
    p.hasRestartButton = false;
    p.hasResetAddress = false;
    p.hasStatusBar = false;
    p.hasUploadShortcut = true;
    p.emptyNameCaption = QStringLiteral("LUVA-Online Wi-Fi");
    p.changingWordAfterHandling = true;
    p.disconnectsAfterFailedConnect = false;
    p.ignoresDisconnectErrors = false;
    p.loginSetsCaption = true;
    // Set only here: zudu1b clears it again.
    p.wardenBeforeConnect = true;
    p.hasDeviceInfo = false;
    p.resetsStatusOnDisconnect = false;
    // The keep-alive fires on every tick of a 59000 ms timer, instead of counting idle ticks as
    // zudu4 does.
    p.keepAliveStyle = KeepAliveStyle::EveryTick;
    p.keepAliveTimerMs = 59000;
    p.keepAliveReadsReply = false;
    p.toolWindowTitle = QStringLiteral("Stendo-2");
    p.hasLinkError = false;
    p.hasOnOffLog = false;
    p.layouts = {.mode = ModeLayout::Jib,
                 .norm = NormLayout::Unsigned4x4,
                 .options = OptionsLayout::Jib2018,
                 .ident = IdentLayout::InstallerNotWritten,
                 .status = StatusLayout::Jib};
    // Reads 746 recorder blocks; zudu1b inherits the count.
    p.recorderBlocks = 746;
    p.recorderBlockWaitMs = 0;
    p.recorderName = RecorderName::TempFile;
    p.recorderExtension = QStringLiteral(".pk1");
    p.hasUpload = true;
    p.monitoringWordAfterCaption = true;
    p.wideTextLog = false;

    p.settings.buttons = SettingsButtons::Jib1;
    p.settings.onOffProgressBar = false;
    p.settings.opensMaximised = false;
    // The global sheet stores the poll, serial and pre-stop/filter groups; the settings sheet,
    // below, neither shows nor stores any group.
    p.options.globalStored = {.poll = true, .serial = true, .preStopAndFilters = true};
    p.options.settingsShown = {};
    p.options.settingsStored = {};
    p.options.trimsNames = false;
    // FiveByte zones; zudu1b changes this to FiveByteWithLimits, and zudu5 uses SixByte.
    p.jib.zones = ReachZones::FiveByte;
    p.notifierWords = {.addressAndOptionsSheet = false,
                       .modeChannels = true,
                       .boardAndLoadSetting = false,
                       .reachSetting = true};
    p.calibration = jibCalibrationCycle();
    OptionsPageRules& options = p.pageRules.options;
    options.capitalCaptions = false;
    options.narrowFilters = false;
    options.assignment = AssignmentSheet::None;
    options.winchGroupFollowsBox = false;
    options.deviceSettingsOnGlobalSheet = true;
    options.globalApplyFlag = false;
    options.pageReadFillsSettingsSheet = false;
    // The sheet write is copied from the page write after that is set, so both carry
    // kOptionsWriteWord and neither needs an apply.
    options.pageWrite = writeWithoutApply(kOptionsWriteWord);
    options.sheetWrite = options.pageWrite;
    p.pageRules.mode = {.capitalCaptions = false,
                        .writeWordBeforeConfirm = false,
                        .hiddenControls = kJibHiddenModeControls};
    p.pageRules.ident.capitalWriteCaption = false;
    p.pageRules.ident.installerResetShortcut = false;
    p.pageRules.ident.resetKeepsDateCleared = false;
    p.pageRules.clock = {.readErrorsCaught = false, .testToolWord = true};
    // None of the norm page's options is set here. With hasNormSettings false below, this build
    // has no norm settings page.
    p.pageRules.norm = {.deltaColumn = false, .deltaShown = false, .settingsSheet = false,
                        .opensOnSettings = false, .readShowsTable = false};
    p.pageRules.hasNormSettings = false;
    p.pageRules.onOffLog = {.progress = false, .listedRecords = 3564, .shortForms = true};
    return p;
}

// This build copies zudu1a, not zudu4, so it inherits 1a's layouts, heights, jib calibration
// rules, recorder count and hasLinkError false. It swaps the reach window for the load window and
// returns the keep-alive to zudu4's idle count.
Profile zudu1b()
{
    Profile p = zudu1a();
    p.build = Build::Zudu1b;
    p.id = QStringLiteral("luva-zudu-1b");
    p.windows = {W::Main, W::LoadSetting, W::Calibration, W::Monitoring,
                 W::Settings, W::TextLog, W::LoadChart};
    p.captionLoad = QStringLiteral("Настройка груза");
    p.optionsClose = OptionsClose::OnlyHide;
    p.changingWordAfterHandling = false;
    p.wardenBeforeConnect = false;
    p.keepAliveStyle = KeepAliveStyle::IdleCount;
    p.keepAliveTimerMs = 1000;
    p.keepAliveIdleTicks = 90;
    p.keepAliveReadsReply = false;
    p.hasNotifier = false;
    p.toolWindowTitle.clear();
    p.recorderWord = false;
    p.monitoringWordAfterCaption = false;

    p.jib.zones = ReachZones::FiveByteWithLimits;
    p.notifierWords = {};
    p.pageRules.options.pageWrite = writeWithoutApply({});
    // This copy has to come after pageWrite is replaced; otherwise the sheet write would keep
    // zudu1a's word.
    p.pageRules.options.sheetWrite = p.pageRules.options.pageWrite;
    // These limit values apply before a read; only this build sets them, and ql2 alone differs
    // from the others (18 against 20).
    p.pageRules.zones.limitsBeforeRead =
        ReachLimitValues{.q1 = 20.0, .ql1 = 20.0, .q2 = 20.0, .ql2 = 18.0};
    p.pageRules.ident.testToolWords = false;
    p.pageRules.clock.testToolWord = false;
    return p;
}

// This is the pipelayer build, copied from zudu4. It drops LoadSetting, uses the pipelayer layouts
// and keeps zudu4's link-error handling, so a failed poll leaves its 32-byte record in place.
Profile norda()
{
    Profile p = zudu4();
    p.build = Build::Norda;
    p.id = QStringLiteral("luva-zudu-norda");
    p.version = QStringLiteral("0.0.0.21");
    p.windows = {W::Main, W::Calibration, W::Monitoring, W::Settings,
                 W::TextLog, W::Board, W::LoadChart};
    p.heightCollapsed = 67;
    p.heightLoggedIn = 242;
    p.heightOptions = 245;
    p.captionRestart.clear();
    p.hasBoardButton = false;
    p.hasRestartButton = false;
    p.hasLoadButton = false;
    p.hasStatusBar = false;
    p.emptyNameCaption = QStringLiteral("LUVA-Online Wi-Fi");
    p.copiesUnderVersionName = true;
    p.clearsSetupDateOnConnect = false;
    p.disconnectsAfterFailedConnect = false;
    p.loginSetsCaption = true;
    p.hasDeviceInfo = false;
    p.resetsStatusOnDisconnect = false;
    // Uses one mode block and a 32-byte status record, while sensors stays at zudu4's 4.
    p.modeBlocks = 1;
    p.statusSize = 32;
    p.layouts = {.mode = ModeLayout::Pipelayer,
                 .norm = NormLayout::Signed4x4,
                 .options = OptionsLayout::Pipelayer,
                 .ident = IdentLayout::Crane,
                 .status = StatusLayout::Pipelayer};
    p.recorderExtension = QStringLiteral(".tbu");
    // Uses 4 here, where every other build keeps zudu4's -1.
    p.chartClearSeries = 4;

    p.settings.onOffProgressBar = false;
    p.settings.opensAtDesignedPlace = true;
    p.settings.modeCaptionTimer = false;
    p.notifierWords.modeChannels = false;
    p.notifierWords.boardAndLoadSetting = false;
    p.pageRules.options.narrowFilters = false;
    // neither sheet has a tab: the page shows only its write button
    p.pageRules.options.globalSheetTab = false;
    p.pageRules.options.assignment = AssignmentSheet::None;
    p.pageRules.ident.resetKeepsDateCleared = false;
    // Keeps zudu4's button names but uses zudu5's interval and filters: 10, 16 and 64.
    p.pageRules.normSettings = {.defaultsButton = "sBitBtn21",
                                .applyButton = "sBitBtn22",
                                .writeButton = "sBitBtn23",
                                .pollInterval = 10,
                                .primaryFilter = 16,
                                .secondaryFilter = 64,
                                .preStop = 2,
                                .defaultsWord = true,
                                .applyWord = true,
                                .byteOrderGroup = false,
                                .opensOnSheet = false};
    p.pageRules.onOffLog = {.progress = false, .listedRecords = 3564, .shortForms = true};
    return p;
}

// The order must match Build's numeric values, because profileFor indexes this array with the cast
// enum. The array is built on the first call only, and C++ runs a function-local static's
// initialisation once even if several threads make that first call together.
const std::array<Profile, 6>& profiles()
{
    static const std::array<Profile, 6> all{zudu4(), zudu2w(), zudu5(), zudu1a(), zudu1b(), norda()};
    return all;
}

} // namespace

// This is a linear search of the build's window list. For example, it is true for W::Board in
// zudu4 and norda, and false in zudu5, zudu1a and zudu1b.
bool Profile::has(WindowKind kind) const
{
    return std::find(windows.begin(), windows.end(), kind) != windows.end();
}

// build must be one of the six values that index the array. The reference stays valid for the
// program's lifetime because the array is static.
const Profile& profileFor(Build build) { return profiles()[static_cast<std::size_t>(build)]; }

// Compares ids one by one and returns the first match, or nullptr when no build has this id. Since
// the six ids differ, at most one can match.
const Profile* profileById(const QString& id)
{
    for (const Profile& p : profiles())
        if (p.id == id)
            return &p;
    return nullptr;
}

} // namespace luva
