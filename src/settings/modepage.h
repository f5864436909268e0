#pragma once
// The operating-mode page (tsRegim): the mode tabs, the controls of bytes 0 to 90 of
// the selected ModeBlock bound to its fields, the apply that checks the bound values
// and stores them into the session's cached block, and the write of that block. The
// page serves the selected mode's block (BlockPage::setBlockId on every read); the
// check, the rules and the captions are the plain functions of modecheck.h and
// modecaptions.h.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "blocks/blockstore.h"
#include "settings/blockpage.h"
#include "settings/modecaptions.h"
#include "settings/modecheck.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class QVBoxLayout;
class QWidget;

namespace luva {

class Session;
class SettingsWindow;

// A build's part of the mode page beyond bytes 0 to 90: controls under the base
// fields, shown after every good read and packed by the apply.
class ModePageExtension {
public:
    virtual ~ModePageExtension() = default;
    // The controls, placed under the base fields.
    virtual QWidget* widget() = 0;
    // After a good read, once the base fields are shown.
    virtual void fill(const QByteArray& block) = 0;
    // After the base checks and packing, on the packed copy. A refusal's text (empty:
    // none) leaves the cached block, the page and the write button as they were.
    virtual QString apply(BlockEdit& edit) = 0;
};

class ModePage : public BlockPage {
    Q_OBJECT
public:
    ModePage(SettingsWindow& window, Session& session, QWidget* sheet);

    // The left button: show the sheet, then read the selected mode.
    void onPageButtonClicked();
    // TabControl1Change: read the selected mode and show it.
    void readSelectedMode();
    // bbRegSet: check, store into the cached block, enable the write.
    void onApplyClicked();
    // sBitBtn7: write the cached block to the selected mode's block.
    void onWriteClicked();
    // Timer1, while the page is the active one.
    void refreshCaptions();

    // The controls as a plain value, with what the technician and the rules touched.
    ModePageState pageState() const;
    int selectedMode() const; // 1..4; 0: none
    QTabBar* tabs() const { return tabs_; }
    QWidget* content() const { return content_; }
    QPushButton* writeButton() const { return writeButton_; }
    QPushButton* applyButton() const { return applyButton_; }
    float weightPercent() const { return weightPercent_; }
    // The build's part of the page; the page takes its widget, not the object.
    void setExtension(ModePageExtension* extension);
    ModePageExtension* extension() const { return extension_; }
    // Whether Shift is held when the apply runs (tests answer it).
    void setShiftProbe(std::function<bool()> probe) { shiftHeld_ = std::move(probe); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(QWidget* sheet);
    QWidget* buildCapacityGroup(QWidget* parent);
    QWidget* buildWinchThresholds(QWidget* parent);
    QWidget* buildModules(QWidget* parent);
    QWidget* buildThresholds(QWidget* parent);
    QWidget* buildFunctions(QWidget* parent);
    QCheckBox* box(QWidget* parent, const char* name, const QString& caption = {});
    QSpinBox* spin(const char* name);
    QLineEdit* tonnesEdit(const char* name, bool typedLimit);
    QGroupBox* radioGroup(QWidget* parent, const char* name, const QString& title,
                          const QStringList& items);
    void bindFields();
    void guardWheel(QWidget* editor);
    void hideForBuild();
    // The groups in as many columns as the page area's width takes (one to three).
    void arrange(int viewWidth);
    void placeGroups(int columns);

    // A bound control by its object name.
    template <class W> W* bound(const QString& control) const;
    void showBlock();
    // Sets the controls a page rule changed and counts them touched.
    void applyRuleState(const ModePageState& state);
    void onBoxClicked(CapacityBox box);
    void onEquipmentActivated(int item);
    void updateGroups();
    void updateSpreaderBox();
    CapacityPicture picture() const;
    void setPicture(const CapacityPicture& picture);
    BlockId selectedBlock() const;

    QPointer<QWidget> pageView_; // the window's page area, whose width the columns follow
    ModePageKind kind_;
    CaptionStyle style_;

    QWidget* sheet_ = nullptr;
    QTabBar* tabs_ = nullptr;         // TabControl1
    QWidget* content_ = nullptr;      // the tab control's client area
    QPushButton* writeButton_ = nullptr; // sBitBtn7
    QPushButton* applyButton_ = nullptr; // bbRegSet
    QComboBox* equipment_ = nullptr;  // chbEquipment
    QCheckBox* spreader_ = nullptr;   // chbSpreder

    QHash<QString, QLabel*> labels_;      // the caption beside a control, by the control
    std::array<QLabel*, 6> captions_{};   // L1..L6

    float weightPercent_ = 0.0f;
    std::function<bool()> shiftHeld_;
    ModePageExtension* extension_ = nullptr;
    QVBoxLayout* extensionArea_ = nullptr; // under the base fields or beside them
    QWidget* extensionBox_ = nullptr;       // holds extensionArea_
    std::array<QWidget*, 5> groups_{};      // capacity, winch thresholds, modules, functions, thresholds
    std::array<QVBoxLayout*, 3> columns_{};
    std::array<int, 4> neededWidth_{};      // the page's width for 1 to 3 columns; 0 unknown
    int placedColumns_ = 0;
    bool arranging_ = false;
};

} // namespace luva
