#pragma once
// The global settings page (tsOptions): the sheet "Глобальные настройки" with the
// mechanism group and the serial output panels, the empty input and output sheet the
// assignment sheet fills, and the write of the held OptionsBlock (block 5). Also what
// the sheet "Настройки" beside the calibration table shares with it: the controls
// found by object name under the window, their fill and packing through the build's
// sheet binding, the read of block 5 and the write rules of every write button.
#include <QComboBox>
#include <QGroupBox>
#include <QObject>
#include <QSpinBox>
#include <QString>
#include <QStringList>

#include "settings/optioncontrols.h"
#include "blocks/optionsblock.h"
#include "profile/profile.h"
#include "settings/settingsframe.h"

class QButtonGroup;
class QCheckBox;
class QFormLayout;
class QLineEdit;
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

// The sheet's fields into the controls found under root (hidden ones included).
void showOptions(QWidget* root, Build build, OptionsSheet sheet, const QByteArray& block);
// The controls under root as the sheet's apply stores them. A float that is no number
// is refused, its field named.
struct ControlValues {
    OptionsValues values;
    SetResult refusal;
};
ControlValues optionControlValues(QWidget* root, Build build, OptionsSheet sheet);

// The write buttons of the held block.
enum class OptionsWriteButton {
    Page,  // sBitBtn15 under the page control
    Sheet, // sBitBtn23 of the sheet "Настройки" (sBitBtn24 in luva-zudu-5)
};
// The rule of a write button (profile.pageRules.options).
const OptionsWriteRule& optionsWriteRule(const Profile& profile, OptionsWriteButton button);

// A read of block 5 by its rule: the apply flags cleared, the caption, the journal page
// after a mismatch, the message; after a good read the sheets the read fills and
// SettingsWindow::optionsBlockRead(). True when the read was good.
bool readOptionsBlock(SettingsWindow& window, Session& session, ReadKind kind);
// The write of the held block by a write button, with its rule. True when written.
bool writeOptionsBlock(SettingsWindow& window, Session& session, OptionsWriteButton button);

class OptionsPage : public QObject {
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

    SettingsWindow& window_;
    Session& session_;
    QTabWidget* tabs_ = nullptr;      // sPageControl2
    QWidget* inputOutput_ = nullptr;  // tsInputOut
    QPushButton* apply_ = nullptr;    // sBitBtn12
    QPushButton* write_ = nullptr;    // sBitBtn15
    QCheckBox* rs232_ = nullptr;      // cbRS232
    QCheckBox* modbusRtu_ = nullptr;  // cbModBusRTU
    int calibrationColour_ = 0;       // text colour of sBitBtn4 as 0x00BBGGRR
};

} // namespace luva
