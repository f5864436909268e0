#pragma once
// The settings window (Form10): left page buttons, the page area in a scroll box,
// the journal page it opens on, and the steps every page's reads and writes share.
// Pages fill the empty sheets they are given; blocks go through the session's store.
#include <QDialog>
#include <QMargins>
#include <QRect>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

#include "blocks/blockstore.h"
#include "settings/calibrationtablereader.h"
#include "settings/settingsframe.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;

namespace luva {

class JournalPage;
class Session;

// The window's inside when it opens: the designed size, at most what the available
// area leaves once the window system's frame is around it, at least the minimum;
// at `designedPosition` as near as the area allows, else centred in the area.
QRect openingGeometry(const QSize& designed, const QSize& minimum, const QRect& available,
                      const QMargins& frame, const QPoint* designedPosition);

class SettingsWindow : public QDialog, public CalibrationTableReader {
    Q_OBJECT
public:
    explicit SettingsWindow(Session& session, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // The main window, whose frame margins the window allows for when it first opens.
    void setMainWindow(const QWidget* window) { mainWindow_ = window; }

    Session& session() const { return session_; }
    Build build() const;

    // The sheet of the page area by its object name ("tsRegim"); nullptr when the
    // build has no such sheet.
    QWidget* sheet(const QString& objectName) const;
    // Makes the sheet the active page.
    void showSheet(const QString& objectName);
    QString currentSheet() const;
    // The left button of a sheet; nullptr when the build has none.
    QPushButton* pageButton(const QString& sheetName) const;
    // Moves a page's apply and write buttons into the strip under the page area,
    // which does not scroll; they show while `owner` (their sheet, or one tab of it)
    // is shown. A sheet outside this window's page area keeps its buttons. With
    // `enabledWith`, the buttons are offered only while that part of the page is.
    void pinButtons(QWidget* owner, const QList<QPushButton*>& buttons, QWidget* enabledWith = nullptr);
    // The page area's view: the width the pages arrange themselves for.
    QWidget* pageView() const;

    // The yes/no box before a write; true for Yes.
    bool confirmDeviceWrite();
    // The error box with one OK button.
    void showErrorDlg(const QString& text);
    // The journal page, its four edits emptied.
    void showNonePage();
    // "Изменение параметров" after a good read, the CRC-error caption after a
    // mismatch; a failed read leaves the caption. The mode page passes
    // ReadKind::Mode (one build words the mode read's caption its own way).
    void setReadCaption(const ReadOutcome& outcome, ReadKind kind);
    // Everything the window does after a read by its rule: the caption, the journal
    // page after a mismatch, the message. True when the read was good.
    bool finishRead(ReadKind kind, const ReadOutcome& outcome);
    // A write that did not go through says so; true when written or cancelled.
    bool reportWrite(const WriteOutcome& outcome);

    // Above the page area while the shown page's block holds no good read (after a
    // failed or mismatched read, until a good one): the page's "not loaded" words, so
    // that what its controls show is not taken for the device's values.
    QLabel* noDeviceDataMark() const { return noDataMark_; }
    // The block the shown page holds; nullopt for a page of no block.
    std::optional<BlockId> shownBlock() const;

    // Timer1 (500 ms, on while the window is open; nullptr in the build without it)
    // and Timer2 (1000 ms, the clock page's; off when the window closes).
    QTimer* captionTimer() const { return captionTimer_; }
    QTimer* clockTimer() const { return clockTimer_; }

    // Reads the journal and fills its page; its errors are the caller's.
    ReadOutcome readLastOperations();
    JournalPage* journal() const { return journal_; }

    // The calibration table's read, as its left button runs it (also while the window
    // is closed): the word, the poll pause, the list filled, the page shown, the
    // message. Other windows refresh the shared table through it.
    ReadOutcome readCalibrationTable() override;

    // Set by the apply buttons of the global settings block's sheets; its write needs
    // one of them and clears them all after a write, and every read clears them.
    struct OptionsApplyFlags {
        bool globalSheet = false;   // sBitBtn12
        bool settingsSheet = false; // sBitBtn22 (sBitBtn23 in luva-zudu-5)
        bool inputOutput = false;   // sBitBtn13
        bool any() const { return globalSheet || settingsSheet || inputOutput; }
        void clear() { *this = {}; }
    };
    OptionsApplyFlags& optionsApplied() { return optionsApplied_; }

    void reject() override;
    void setVisible(bool visible) override;

signals:
    // The calibration table's read has made its page the active one.
    void calibrationPageShown();
    // A read of the global settings block has refilled the held block (good CRC).
    void optionsBlockRead();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void placeOnScreen();
    void onFirstShown();
    void onClosing();
    void onJournalClicked();
    void onWheel(int delta);
    void updateNoDeviceDataMark();
    void updateButtonStrip();
    // Builds the mode page on tsRegim and wires its left button (defined with the page).
    void installModePage();
    // The device clock page on tsTime (defined with the page).
    void installClockPage();
    // The identification page on tsIndent (defined with the page).
    void installIdentPage();
    // The on/off log on tsOnOff (defined with the page).
    void installOnOffLog();
    // The calibration table page on tsNormir and its left button (defined with the page).
    void installNormPage();
    // The global settings page on tsOptions and its left button (defined with the page).
    void installOptionsPage();
    // The sheet "Настройки" inside tsNormir, where the build has it (defined with it).
    void installNormSettings();
    // The input and output assignment on tsInputOut of tsOptions, where the build has it
    // (defined with the sheet).
    void installInputOutputSheet();

    Session& session_;
    const QWidget* mainWindow_ = nullptr;
    QStackedWidget* pages_ = nullptr;   // sPageControl1
    QScrollArea* scrollBox_ = nullptr;  // sScrollBox2
    QProgressBar* progress_ = nullptr;  // sProgressBar1
    QLabel* noDataMark_ = nullptr;
    QTimer* captionTimer_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    JournalPage* journal_ = nullptr;
    QMap<QString, QWidget*> sheets_;
    QMap<QString, QPushButton*> buttons_;
    QWidget* buttonStrip_ = nullptr;    // the pinned buttons of the shown page
    QList<QPair<QWidget*, QWidget*>> pinnedRows_; // owner, its row in the strip
    QList<QWidget*> stripWatched_;      // owners and their parents up to the sheet
    QMultiMap<QWidget*, QPushButton*> enabledWith_; // a page part and its pinned buttons
    bool placed_ = false;
    OptionsApplyFlags optionsApplied_;
};

} // namespace luva
