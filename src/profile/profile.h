#pragma once
// One value per deliverable decides its windows, variants and constants. Everything
// that differs between the six programs is read from here at run time.
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace luva {

enum class Build { Zudu4, Zudu2w, Zudu5, Zudu1a, Zudu1b, Norda };

inline constexpr std::array<Build, 6> kAllBuilds{Build::Zudu4, Build::Zudu2w, Build::Zudu5,
                                                 Build::Zudu1a, Build::Zudu1b, Build::Norda};

// Windows created at start, in the build's order.
enum class WindowKind {
    Main,          // Form1
    LoadSetting,   // Form2, load setting per winch
    ReachSetting,  // Form2, reach setting (jib builds)
    Calibration,   // FormNormir
    Monitoring,    // Form9
    Settings,      // Form10
    TextLog,       // Form11
    Board,         // fTablo
    LoadChart,     // fMakeGruz
};

// What closing the options panel does besides hiding it and restoring the height.
enum class OptionsClose { RunAddressExit, SetCaptionWhileDown, OnlyHide };

enum class KeepAliveStyle {
    IdleCount, // count idle 1-s ticks, send at the threshold
    EveryTick  // send on every (59-s) tick, nothing read, no error handling
};

enum class RecorderName { SerialAndTime, TempFile };

// Which field tables describe the device's blocks in a build (src/blocks holds the tables).
enum class ModeLayout { Crane, TwoWinch, Jib, Pipelayer };
enum class NormLayout { Signed4x4, Unsigned4x4, Unsigned2x2 };
enum class OptionsLayout { Crane, TwoWinch, Jib5, Jib2018, Pipelayer };
enum class IdentLayout { Crane, InstallerNotWritten };
// The live status record and what the monitoring window shows of it.
enum class StatusLayout { Crane, TwoWinch, JibWithCraneLoads, Jib, Pipelayer };

struct BlockLayouts {
    ModeLayout mode;
    NormLayout norm;
    OptionsLayout options;
    IdentLayout ident;
    StatusLayout status;
};

// The settings window's frame: the left buttons and how the window opens.
enum class SettingsButtons {
    Crane,    // capitals, the on/off log's button sBitBtn24
    TwoWinch, // two lines, the on/off log's button bOnOff
    Jib5,     // capitals, "ПРОЧИТАТЬ НОРМИРОВКИ", the on/off log's button sBitBtn21
    Jib1,     // two lines, "Прочитать нормировки датчиков", no on/off log
};
struct SettingsFrameFeatures {
    SettingsButtons buttons;
    bool onOffProgressBar;       // sProgressBar1 under the buttons, for the on/off log
    bool opensMaximised;
    bool opensAtDesignedPlace;   // restored at its designed place, else centred
    bool modeCaptionTimer;       // Timer1 of the mode page's captions
    bool modeCrcErrorNamesCrc;   // a mode read's CRC mismatch says "Ошибка CRC по прямой связи!"
};

// Groups of the OptionsBlock that a sheet fills from a read or stores on its apply.
struct OptionsGroups {
    bool poll = false;              // the poll interval
    bool serial = false;            // RS-232 output
    bool mechanisms = false;        // mechanisms on
    bool winches = false;           // winch control
    bool preStopAndFilters = false; // pre-stop time and the two filters
    bool ports = false;             // COM and LIN ports
};
// What the two sheets that edit the OptionsBlock do. A group a sheet fills and does not
// store is one whose controls the build hides.
struct OptionsSheetFeatures {
    OptionsGroups globalShown;    // "Глобальные настройки"
    OptionsGroups globalStored;
    OptionsGroups settingsShown;  // "Настройки" beside the calibration table
    OptionsGroups settingsStored;
    bool clearsFourthMechanism = false; // the global apply stores mechanism 4 off: its panel is hidden
    bool trimsNames = false;            // blanks at both ends of a name are dropped on apply
};

// The tail of a jib crane's ModeBlock after byte 91 (src/blocks/jibzones.h).
enum class ReachZones {
    None,
    SixByte,            // load in 0.1 t; Q1, Q2, QL1, QL2 and ePVM1, ePVM2 after the zones
    FiveByteWithLimits, // load in percent; Q1, Q2, QL1, QL2 after the zones
    FiveByte,           // load in percent, no limits
};
struct JibFeatures {
    ReachZones zones;
};

// How the calibration window runs its entry into service mode and its cycle.
struct CalibrationCycleRules {
    // The entry reads the status and the mode block first and sends its
    // ServiceControl (with the first present sensor) last.
    bool statusBeforeControl = false;
    // The entry clears the input after its ServiceControl's reply.
    bool entryClearsAfterControl = false;
    // The table is read in every tick (else only when ReloadTable is set).
    bool tableEveryTick = false;
    // The sensor search wraps from sensor 4 to sensor 1 (else it stops at sensor 4; the
    // choice of the next sensor wraps in every build).
    bool searchWraps = true;
    int showWaitMs = 50;    // after the codes are shown
    int statusWaitMs = 10;  // between the ServiceControl reply and the status request
    // eNeed and eFakt hold whole tonnes (eNeed truncated).
    bool wholeTonnes = false;
    // The input is cleared after the cycle's ServiceControl replies.
    bool clearAfterControl = true;
    // A relay exchange's error shows as the caption "Нет ответа!" (else the error box).
    bool relayErrorCaption = false;
    // bPeres4et's click disables it.
    bool recountClickDisables = true;
};

// The board (fTablo) of the builds that have one.
struct BoardFeatures {
    bool tenthsOnly = false;        // both indicators always with one decimal
    bool stopsAfterFailure = false; // a failed read ends the updates until the next opening
};

// The service windows of the main panel.
struct ServiceFeatures {
    bool restartEntersServiceMode;        // else the restart is the leave of service mode alone
    bool loadSettingShowsSecondIndicator; // and the mode number
};

// The words the test-tool notifier sends besides those of every build with a notifier.
struct NotifierWords {
    bool addressAndOptionsSheet; // "IPDef", "ZuDuOptionsShow", "ZuDuOptionsSet", "ZuDuFilterDef"
    bool modeChannels;           // "ZuDuRegSet", "Chanel1".."Chanel3"
    bool boardAndLoadSetting;    // "Tablo", "ZuDuTuningMass", "ZuDuPereschet2"
    bool reachSetting;           // "ZuDuTuningVilet", "GetGruzTable", ..., "ViletClose"
};

// The write of the global settings block by one of its buttons.
struct OptionsWriteRule {
    bool needsApply;       // refused while no apply flag counts
    bool onlySettingsFlag; // only the flag of the sheet "Настройки" counts
    bool clearsFlags;      // a write that went through clears the three flags
    QString word;          // empty: none
    QString refusal;       // the message while no flag counts
};

// The output panels (RS-232, ModBus RTU) of the global settings sheet.
enum class SerialOutputs {
    Absent, // the group is empty
    Hidden, // built, filled and stored, never shown
    Shown,
};

// Which lists the input and output assignment sheet offers; None: the sheet has no tab
// and its bytes go back as read.
enum class AssignmentSheet { None, Crane, TwoWinch };

// The global settings page (tsOptions) and the reads and writes of its block.
struct OptionsPageRules {
    bool capitalCaptions;  // "ПРИМЕНИТЬ", "ЗАПИСАТЬ НАСТРОЙКИ В ЛУВА"
    bool narrowFilters;    // filters of 1..32 and 1..128 (defaults 8, 32); else 1..255 (16, 64)
    bool globalSheetTab;   // "Глобальные настройки" has its tab
    AssignmentSheet assignment;
    bool opensOnAssignment; // the page control starts on the assignment sheet
    bool mechanismGroupShown;   // GbCheckMeh: shown from the start
    int mechanismPanels;        // panels of mechanisms 1..n on show (4, or 3)
    bool winchControlShown;     // chbCheckLebs and its group
    bool winchGroupFollowsBox;  // CheckLebs is enabled only while chbCheckLebs is ticked
    SerialOutputs serialOutputs;
    // Without the sheet "Настройки" its poll, pre-stop and filter edits sit in sGroupBox9.
    bool deviceSettingsOnGlobalSheet;
    // sBitBtn12 sets the global sheet's apply flag; without the flag each apply moves
    // the text colour of the calibration button on.
    bool globalApplyFlag;
    bool sheetReadWord;              // "ZuDuOptionsShow" before the read by the sheet "Настройки"
    bool sheetReadFillsGlobal;       // that read fills the global sheet too
    bool pageReadFillsSettingsSheet; // the page's read fills the sheet "Настройки" too
    OptionsWriteRule pageWrite;  // sBitBtn15 under the page control
    OptionsWriteRule sheetWrite; // the write button of the sheet "Настройки"
};

// The operating-mode page (tsRegim).
struct ModePageRules {
    bool capitalCaptions;          // "ПРИМЕНИТЬ", "ЗАПИСАТЬ РЕЖИМ В ЛУВА"
    bool writeWordBeforeConfirm;   // "ZuDuWriteRegim" before the confirmation, not after it
    // Controls kept off the page; their fields are filled and packed all the same.
    QStringList hiddenControls;
};

// The reach zones and limits under a jib crane's mode page.
struct ReachLimitValues {
    double q1, ql1, q2, ql2;
};
struct ZoneGridRules {
    QString speedLimitSuffix; // after the caption of the speed limit's row (its output)
    // What the limit edits show before any read; none: 0 in every edit the build has.
    std::optional<ReachLimitValues> limitsBeforeRead;
};

// What the identification, clock, calibration-table and on/off log pages of the
// settings window and the sheet "Настройки" do differently in a build.
struct IdentPageRules {
    bool testToolWords;          // "ZuDuIndent", "ZuDuIndentWrite", "ZuDuRegDateSet"
    bool capitalWriteCaption;    // "ЗАПИСАТЬ ИДЕНТИФИКАЦИОННУЮ ИНФОРМАЦИЮ В ЛУВА"
    bool installerResetShortcut; // Ctrl+Alt+N empties the installation record
    bool resetKeepsDateCleared;  // ... and the next write stores no installation date
};
struct ClockPageRules {
    bool readErrorsCaught; // a failed read shows its text and the refresh goes on
    bool testToolWord;     // "ZuDuTimeSet"
};
// The look of the calibration table page.
struct NormPageStyle {
    bool deltaColumn;       // the list has the column "Дельта"
    bool deltaShown;        // ... and fills it
    bool settingsSheet;     // the page is sPageControl3 with "Нормировки" and "Настройки"
    bool opensOnSettings;   // sPageControl3 starts on "Настройки"
    bool readShowsTable;    // a good read also selects "Нормировки"
};
// The sheet "Настройки": its buttons and the values of its defaults button.
struct NormSettingsLayout {
    const char* defaultsButton;
    const char* applyButton;
    const char* writeButton;
    int pollInterval, primaryFilter, secondaryFilter, preStop; // the defaults
    bool defaultsWord;    // "ZuDuFilterDef"
    bool applyWord;       // "ZuDuOptionsSet"
    bool byteOrderGroup;  // "Разное" with LSB
    bool opensOnSheet;    // the calibration page opens on this sheet
};
struct OnOffLogRules {
    bool progress;      // progress bar, the journal page first, messages between blocks
    int listedRecords;  // of the 3564 read
    bool shortForms;    // "Включен" / "Выключен"
};
struct SettingsPageRules {
    IdentPageRules ident;
    ClockPageRules clock;
    NormPageStyle norm;
    bool hasNormSettings; // the sheet "Настройки" beside the calibration table
    NormSettingsLayout normSettings;
    OnOffLogRules onOffLog;
    OptionsPageRules options;
    ModePageRules mode;
    ZoneGridRules zones;
};

struct Profile {
    Build build;
    QString id;      // "luva-zudu-4"
    QString version; // "4.4.1.2"
    std::vector<WindowKind> windows;

    // Main window
    int heightCollapsed;
    int heightLoggedIn;
    int heightOptions;
    int heightWithUpload; // 0: no upload button
    QString connectPrefix;    // "ПОДКЛЮЧИТЬСЯ К "
    QString disconnectCaption; // "ОТКЛЮЧИТЬСЯ"
    QString captionMonitoring, captionBoard, captionChanging, captionCalibration,
        captionLoad, captionRestart, captionRecorder;
    bool hasBoardButton;
    bool hasRestartButton;
    bool hasLoadButton;
    bool hasResetAddress; // "Сброс"
    bool hasStatusBar;
    bool hasUploadShortcut; // Ctrl+Alt+R shows "Записать файл в прибор"
    QString versionLabel;   // shown on the options panel; empty: none
    QString emptyNameCaption;
    OptionsClose optionsClose;
    bool changingWordAfterHandling; // "ZuDuChanging" after the button's handling, also without login
    bool copiesUnderVersionName;    // the pipelayer build's copy of itself

    // Connect and login
    bool clearsSetupDateOnConnect;
    bool disconnectsAfterFailedConnect;
    bool ignoresDisconnectErrors;
    bool loginSetsCaption;      // the login sets the caption "Наладчик: " + name
    bool wardenBeforeConnect;   // 1a: "warden" before Connect, "ZuDuConnect" after it
    bool hasDeviceInfo;
    bool resetsStatusOnDisconnect; // a closed link resets the status panels

    // Keep-alive
    KeepAliveStyle keepAliveStyle;
    int keepAliveTimerMs;
    int keepAliveIdleTicks;
    bool keepAliveReadsReply;

    // Test-tool notifier
    bool hasNotifier;
    QString toolWindowTitle; // "Stendo" or "Stendo-2"

    // Link and blocks
    int sensors;     // 4, or 2 in luva-zudu-2w
    int modeBlocks;  // 4, 2 or 1
    int statusSize;  // 64, or 32 in the pipelayer build
    bool hasLinkError;
    bool hasOnOffLog;

    // Monitoring and text log
    int monitoringHiddenList;       // a bit list decoded but not shown; 0: none
    bool monitoringWordAfterCaption; // "Monitoring ..." after the switch's new caption
    int chartClearSeries;           // series the chart's double click clears; -1: all
    bool wideTextLog;               // 534 wide and resizable; else 377 fixed
    BlockLayouts layouts;

    // Parameter recorder
    int recorderBlocks;   // 800 or 746
    int recorderBlockWaitMs; // 2 or 0
    RecorderName recorderName;
    QString recorderExtension; // ".bbu"
    bool recorderWord;         // "ZuDuReadRegistr" after a download
    bool hasUpload;

    SettingsFrameFeatures settings;
    OptionsSheetFeatures options;
    JibFeatures jib;
    CalibrationCycleRules calibration;
    BoardFeatures board;
    ServiceFeatures service;
    NotifierWords notifierWords; // with hasNotifier
    SettingsPageRules pageRules;

    bool has(WindowKind kind) const;
};

const Profile& profileFor(Build build);
// nullptr for an unknown id
const Profile* profileById(const QString& id);

} // namespace luva
