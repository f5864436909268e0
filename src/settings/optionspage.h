#pragma once
// The global settings page (tsOptions): the sheet "Глобальные настройки" with the
// mechanism group and the serial output panels, the empty input and output sheet the
// assignment sheet fills, and the write of the held OptionsBlock (block 5). Also what
// the sheet "Настройки" beside the calibration table shares with it: the bindings of a
// sheet's fields by the build's groups, the read of block 5 and the write rules of
// every write button.
#include <QString>
#include <QStringList>

#include "blocks/optionsblock.h"
#include "profile/profile.h"
#include "settings/blockpage.h"
#include "settings/optioncontrols.h"
#include "settings/settingsframe.h"

class QCheckBox;
class QFormLayout;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace luva {

class Session;
class SettingsWindow;

// A form whose edits keep their own width.
QFormLayout* compactForm();
// The interval edits: 100 to 5000 ms in steps of 100, no typed text.
OptionSpin* makeIntervalSpin(QWidget* parent, const char* objectName);
// The speed lists of the ports ("4800" .. "115200").
extern const QStringList kPortSpeeds;

// The poll interval, pre-stop and filter edits of a build, in a form on parent.
void addDeviceSettingsRows(QWidget* parent, QVBoxLayout* into, Build build, bool withPollInterval = true);
void addPollIntervalRow(QWidget* parent, QVBoxLayout* into);

// The write buttons of the held block.
enum class OptionsWriteButton {
    Page,  // sBitBtn15 under the page control
    Sheet, // sBitBtn23 of the sheet "Настройки" (sBitBtn24 in luva-zudu-5)
};
// The rule of a write button (profile.pageRules.options).
const OptionsWriteRule& optionsWriteRule(const Profile& profile, OptionsWriteButton button);

// One of the two sheets that edit the held OptionsBlock. Its controls are bound under
// the window by the groups the profile has the sheet fill and store: a sheet may store
// a control that sits on the other one. Stored spare bits are cleared.
class OptionsSheetPage : public BlockPage {
    Q_OBJECT
public:
    OptionsSheetPage(SettingsWindow& window, Session& session, QWidget* sheet, OptionsSheet which);

    OptionsSheet optionsSheet() const { return which_; }
    // A read of this kind fills the sheet (the build's rule).
    bool filledBy(ReadKind kind) const;
    // The held block into the sheet's controls.
    void fillSheet();

protected:
    // A read of block 5 by its rule: the apply flags cleared, the window's steps after
    // it; after a good read every sheet the read fills, then
    // SettingsWindow::optionsBlockRead(). The store's outcome.
    ReadOutcome readHeldBlock(ReadKind kind);
    // The sheet's controls into the held block, all or nothing; a refusal is shown.
    // True when stored.
    bool applySheet();
    // The write of the held block by a write button, with its rule. True when written.
    bool writeHeldBlock(OptionsWriteButton button);

private:
    // Bound on first use: the other sheet's controls exist once the window is built.
    void bindSheet();

    const OptionsSheet which_;
    const OptionsSheetBinding fields_;
    bool bound_ = false;
};

class OptionsPage : public OptionsSheetPage {
    Q_OBJECT
public:
    OptionsPage(SettingsWindow& window, Session& session, QWidget* sheet);

    // sBitBtn14: read block 5, fill, show the page.
    void onPageButtonClicked();
    // sBitBtn12: the sheet's controls into the held block.
    void onApplyClicked();
    // sBitBtn15.
    void onWriteClicked();

    QTabWidget* sheets() const { return tabs_; }
    QWidget* inputOutputSheet() const { return inputOutput_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* writeButton() const { return write_; }

private:
    void build(QWidget* sheet);
    QWidget* buildMechanismGroup(QWidget* parent);
    QWidget* buildSerialGroup(QWidget* parent);
    void onRs232Clicked(bool ticked);
    void onModbusRtuClicked(bool ticked);
    void recolourCalibrationButton();

    QTabWidget* tabs_ = nullptr;      // sPageControl2
    QWidget* inputOutput_ = nullptr;  // tsInputOut
    QPushButton* apply_ = nullptr;    // sBitBtn12
    QPushButton* write_ = nullptr;    // sBitBtn15
    QCheckBox* rs232_ = nullptr;      // cbRS232
    QCheckBox* modbusRtu_ = nullptr;  // cbModBusRTU
    int calibrationColour_ = 0;       // text colour of sBitBtn4 as 0x00BBGGRR
};

} // namespace luva
