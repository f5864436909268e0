#pragma once
// The calibration table page (tsNormir): the list of every mode's and sensor's zero and
// full-scale codes, its row editor and the write of block 0. The list is a view of the
// session's cached table: it follows every change of the cache that holds a good read,
// whichever window made it, and the row editor changes the cache itself, all or nothing.
// The read and the write go through the block page base; the codes are no fields of
// a binder (two editors show whichever row is chosen), and the write button is not
// greyed by a failed read: pressed then, it says that the table was not read.
#include <QString>

#include <utility>

#include "blocks/blockstore.h"
#include "profile/profile.h"
#include "settings/blockpage.h"

class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace luva {

class Session;
class SettingsWindow;


class NormPage : public BlockPage {
    Q_OBJECT
public:
    NormPage(SettingsWindow& window, Session& session, QWidget* sheet);

    // The table through the store with its word, the window's steps after the read;
    // after a good one the page shown on the inner sheet the build selects.
    ReadOutcome readTable();
    // lvCalibr's double click: the row editor for the selected row.
    void openEditor();
    // sBitBtn6: the two codes into the cached table, the editor closed.
    void onApplyClicked();
    // sBitBtn16: the editor closed, nothing changed.
    void onCancelClicked();
    // sBitBtn5: the cached table to the device.
    void onWriteClicked();

    QTreeWidget* list() const { return list_; }
    QFrame* editor() const { return editor_; }
    QSpinBox* zeroEdit() const { return zeroEdit_; }
    QSpinBox* fullScaleEdit() const { return fullScaleEdit_; }
    QPushButton* writeButton() const { return writeButton_; }
    QTabWidget* tabs() const { return tabs_; } // nullptr without the sheet "Настройки"

private:
    void build(QWidget* sheet);
    QWidget* buildTable(QWidget* parent);
    void refreshList();
    // Mode and sensor (from 1) of list row r.
    std::pair<int, int> rowCell(int row) const;

    NormPageStyle style_;
    QTabWidget* tabs_ = nullptr;       // sPageControl3
    QWidget* tableSheet_ = nullptr;    // sTabSheet1
    QTreeWidget* list_ = nullptr;      // lvCalibr
    QFrame* editor_ = nullptr;         // sPanel8
    QLabel* editorCaption_ = nullptr;  // sLabel8
    QSpinBox* zeroEdit_ = nullptr;     // Q0
    QSpinBox* fullScaleEdit_ = nullptr; // Q100
    QPushButton* applyButton_ = nullptr;  // sBitBtn6
    QPushButton* cancelButton_ = nullptr; // sBitBtn16
    QPushButton* writeButton_ = nullptr;  // sBitBtn5
    int editedRow_ = -1;
};

} // namespace luva
