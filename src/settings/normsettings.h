#pragma once
// The sheet "Настройки" (sTabSheet2) beside the calibration table on tsNormir: the poll
// interval, pre-stop and filter edits, the LIN and RS-232/RS-485 port groups and the
// byte-order box of the held OptionsBlock, with their defaults, apply and write. The
// sheet reads block 5 when it is chosen and when the calibration page is shown with it
// as the chosen sheet; a window that is only restored reads nothing.
#include <QString>

#include "profile/profile.h"
#include "settings/optionspage.h"

class QPushButton;
class QTabWidget;
class QWidget;

namespace luva {

class Session;
class SettingsWindow;

// nullptr for a build without the sheet.
const NormSettingsLayout* normSettingsLayout(Build build);

class NormSettings : public OptionsSheetPage {
    Q_OBJECT
public:
    NormSettings(SettingsWindow& window, Session& session, QWidget* sheet, QTabWidget* tabs);

    // The sheet chosen, or the calibration page shown with it chosen: read block 5.
    void readBlock();
    // The defaults into the four edits; the held block changes with the next apply.
    void onDefaultsClicked();
    // The sheet's controls into the held block.
    void onApplyClicked();
    void onWriteClicked();

    QPushButton* defaultsButton() const { return defaults_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* writeButton() const { return write_; }

private:
    void build(QWidget* sheet);
    bool isChosen() const;

    const NormSettingsLayout& layout_;
    QWidget* sheet_;
    QTabWidget* tabs_;
    QPushButton* defaults_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* write_ = nullptr;
};

} // namespace luva
