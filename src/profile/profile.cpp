#include "profile.h"

#include <algorithm>

namespace luva {

namespace {

using W = WindowKind;

// The groups of the OptionsBlock's two sheets.
constexpr OptionsGroups kGlobalGroups{
    .poll = true, .serial = true, .mechanisms = true, .winches = true, .preStopAndFilters = true};
constexpr OptionsGroups kSettingsGroups{.poll = true, .preStopAndFilters = true, .ports = true};

// The jib builds' calibration entry: status and mode block first, the ServiceControl last.
CalibrationCycleRules jibCalibrationCycle()
{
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

Profile zudu4()
{
    Profile p{};
    p.build = Build::Zudu4;
    p.id = QStringLiteral("luva-zudu-4");
    p.version = QStringLiteral("4.4.1.2");
    p.windows = {W::Main, W::LoadSetting, W::Calibration, W::Monitoring,
                 W::Settings, W::TextLog, W::Board};
    p.heightCollapsed = 87;
    p.heightLoggedIn = 260;
    p.heightOptions = 245;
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

    p.keepAliveStyle = KeepAliveStyle::IdleCount;
    p.keepAliveTimerMs = 1000;
    p.keepAliveIdleTicks = 90;
    p.keepAliveReadsReply = true;

    p.hasNotifier = true;
    p.toolWindowTitle = QStringLiteral("Stendo");

    p.sensors = 4;
    p.modeBlocks = 4;
    p.statusSize = 64;
    p.hasLinkError = true;
    p.hasOnOffLog = true;
    p.layouts = {ModeLayout::Crane, NormLayout::Signed4x4, OptionsLayout::Crane, IdentLayout::Crane,
                 StatusLayout::Crane};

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
    p.options.globalShown = kGlobalGroups;
    p.options.globalStored = {.serial = true};
    p.options.settingsShown = kSettingsGroups;
    p.options.settingsStored = kSettingsGroups;
    p.options.clearsFourthMechanism = false;
    p.options.trimsNames = true;
    p.jib.zones = ReachZones::None;
    p.calibration = CalibrationCycleRules{};
    p.board = {.tenthsOnly = false, .stopsAfterFailure = false};
    p.service = {.restartEntersServiceMode = true, .loadSettingShowsSecondIndicator = true};
    p.notifierWords = {.addressAndOptionsSheet = true,
                       .modeChannels = true,
                       .boardAndLoadSetting = true,
                       .reachSetting = false};
    return p;
}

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
    p.layouts = {ModeLayout::TwoWinch, NormLayout::Unsigned2x2, OptionsLayout::TwoWinch,
                 IdentLayout::Crane, StatusLayout::TwoWinch};
    p.recorderBlockWaitMs = 0;
    p.recorderExtension = QStringLiteral(".bbw");
    p.monitoringHiddenList = 3; // the БВС inputs
    p.wideTextLog = false;

    p.settings.buttons = SettingsButtons::TwoWinch;
    p.settings.onOffProgressBar = false;
    p.options.globalStored = {.poll = true, .mechanisms = true};
    p.options.clearsFourthMechanism = true;
    p.options.trimsNames = false;
    p.calibration.entryClearsAfterControl = true;
    p.calibration.statusWaitMs = 100;
    p.calibration.relayErrorCaption = true;
    p.board = {.tenthsOnly = true, .stopsAfterFailure = true};
    p.service.restartEntersServiceMode = false; // the two-winch limiter restarts on the leave alone
    p.service.loadSettingShowsSecondIndicator = false;
    return p;
}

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
    p.keepAliveIdleTicks = 60;
    p.hasNotifier = false;
    p.toolWindowTitle.clear();
    p.hasLinkError = false;
    p.layouts = {ModeLayout::Jib, NormLayout::Unsigned4x4, OptionsLayout::Jib5,
                 IdentLayout::InstallerNotWritten, StatusLayout::JibWithCraneLoads};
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
    p.options.globalStored = {};
    p.options.trimsNames = false;
    p.jib.zones = ReachZones::SixByte;
    p.notifierWords = {};
    p.calibration = jibCalibrationCycle();
    return p;
}

Profile zudu1a()
{
    Profile p = zudu4();
    p.build = Build::Zudu1a;
    p.id = QStringLiteral("luva-zudu-1a");
    p.version = QStringLiteral("1.0.0.0");
    p.windows = {W::Main, W::ReachSetting, W::Calibration, W::Monitoring,
                 W::Settings, W::TextLog, W::LoadChart};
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
    p.wardenBeforeConnect = true;
    p.hasDeviceInfo = false;
    p.resetsStatusOnDisconnect = false;
    p.keepAliveStyle = KeepAliveStyle::EveryTick;
    p.keepAliveTimerMs = 59000;
    p.keepAliveReadsReply = false;
    p.toolWindowTitle = QStringLiteral("Stendo-2");
    p.hasLinkError = false;
    p.hasOnOffLog = false;
    p.layouts = {ModeLayout::Jib, NormLayout::Unsigned4x4, OptionsLayout::Jib2018,
                 IdentLayout::InstallerNotWritten, StatusLayout::Jib};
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
    p.options.globalStored = {.poll = true, .serial = true, .preStopAndFilters = true};
    p.options.settingsShown = {};
    p.options.settingsStored = {};
    p.options.trimsNames = false;
    p.jib.zones = ReachZones::FiveByte;
    p.notifierWords = {.addressAndOptionsSheet = false,
                       .modeChannels = true,
                       .boardAndLoadSetting = false,
                       .reachSetting = true};
    p.calibration = jibCalibrationCycle();
    return p;
}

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
    return p;
}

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
    p.modeBlocks = 1;
    p.statusSize = 32;
    p.layouts = {ModeLayout::Pipelayer, NormLayout::Signed4x4, OptionsLayout::Pipelayer,
                 IdentLayout::Crane, StatusLayout::Pipelayer};
    p.recorderExtension = QStringLiteral(".tbu");
    p.chartClearSeries = 4;

    p.settings.onOffProgressBar = false;
    p.settings.opensAtDesignedPlace = true;
    p.settings.modeCaptionTimer = false;
    p.notifierWords.modeChannels = false;
    p.notifierWords.boardAndLoadSetting = false;
    return p;
}

const std::array<Profile, 6>& profiles()
{
    static const std::array<Profile, 6> all{zudu4(), zudu2w(), zudu5(), zudu1a(), zudu1b(), norda()};
    return all;
}

} // namespace

bool Profile::has(WindowKind kind) const
{
    return std::find(windows.begin(), windows.end(), kind) != windows.end();
}

const Profile& profileFor(Build build) { return profiles()[static_cast<std::size_t>(build)]; }

const Profile* profileById(const QString& id)
{
    for (const Profile& p : profiles())
        if (p.id == id)
            return &p;
    return nullptr;
}

} // namespace luva
