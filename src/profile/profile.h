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

    SettingsPageRules pageRules;

    bool has(WindowKind kind) const;
};

const Profile& profileFor(Build build);
// nullptr for an unknown id
const Profile* profileById(const QString& id);

} // namespace luva
