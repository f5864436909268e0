#pragma once
// The pipelayer's mode page (tsRegim): the controls of its single ModeBlock (block 1)
// bound to the block's fields, the coefficient-set tabs, the reach corrections computed
// from the boom axis, the load-chart grid with its chart and the fit editor, the apply
// that stores the page into the session's cached block, and the write of that block.
//
// A control whose text or value is what the fill showed stores the value it was filled
// from, so a read and an apply without edits give the block back exactly; a float the
// device holds as NaN or infinity (an erased device) shows blank and must be entered.
#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "blocks/pipelayerblock.h"
#include "pipelayer/momentfit.h"
#include "settings/blockpage.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTabWidget;
class QWidget;

namespace luva {

class FitEditor;
class LoadChartView;
class Session;
class SettingsWindow;

class PipelayerModePage : public BlockPage {
    Q_OBJECT
public:
    PipelayerModePage(SettingsWindow& window, Session& session, QWidget* sheet, FitEditor* editor);

    // The left button: show the sheet, read block 1 and fill the page.
    void onPageButtonClicked();
    // TabControl2 changed to `index`: keep the set of the tab left, show the new one.
    void onCoefficientTabChanged(int index);
    // bbCalcCorrForBoom
    void onCorrectionClicked();
    // bbRegSet: store the controls into the cached block; sends nothing.
    void onApplyClicked();
    // sBitBtn7: write the cached block 1.
    void onWriteClicked();
    // bbMakeGruz: the fit editor, then the chart redrawn.
    void onEditorClicked();
    // Redraws chrGruz from sgVylet and the coefficient edits. A coefficient text that is
    // not a number raises a UserError before the chart changes; blank ones (never set)
    // draw the points only.
    void showLoadCurve();

    // The page shows what the device holds and may be edited: false after a read that
    // failed, until a good one.
    bool showsDeviceData() const;
    // How the editor runs; by default modally. Tests drive it without a nested loop.
    void setEditorRunner(std::function<int(FitEditor&)> run) { runEditor_ = std::move(run); }

private:
    void build(QWidget* sheet);
    QWidget* buildTopRow(QWidget* parent);
    QWidget* buildCoefficients(QWidget* parent);
    QWidget* buildChartSheets(QWidget* parent);
    QWidget* buildThresholds(QWidget* parent);
    QWidget* buildFunctions(QWidget* parent);
    // typedLength: characters the technician may type; 0 for no limit.
    QLineEdit* edit(const char* name, int typedLength);
    void bindFields(QWidget* sheet);

    void showBlock(const QByteArray& block, bool warnBlank);
    void showCoefficientSet(int set);
    // The four coefficient edits into the set the tabs keep for `set`, all or none;
    // false: one is not a number.
    bool takeCoefficientSet(int set);
    bool computeCorrections();
    ChartRows loadRows() const;
    void setLoadRows(const ChartRows& rows);
    // The page's rules on the values before they are stored: the hook, the sets the
    // tabs keep, numbers as singles, the fields in the order the block takes them.
    void adjustValues(BoundValues& values) const;
    // The refusal is one of the edits checked before the coefficients.
    bool refusedBeforeCoefficients(const BindRefusal& refusal) const;

    FitEditor* editor_ = nullptr;
    std::function<int(FitEditor&)> runEditor_;

    QWidget* content_ = nullptr;
    QPushButton* writeButton_ = nullptr;      // sBitBtn7
    QPushButton* applyButton_ = nullptr;      // bbRegSet
    QPushButton* correctionButton_ = nullptr; // bbCalcCorrForBoom
    QPushButton* editorButton_ = nullptr;     // bbMakeGruz
    QTabBar* modeTabs_ = nullptr;             // TabControl1, without tabs here
    QTabBar* coefficientTabs_ = nullptr;      // TabControl2
    QTabWidget* chartSheets_ = nullptr;       // PageControl3
    QComboBox* equipment_ = nullptr;          // chbEquipment
    QLineEdit* axisOffset_ = nullptr;         // eAxisOffset
    std::array<QLineEdit*, 3> moment_{};      // eKGMa, eKGMb, eKGMc
    QTableWidget* loadGrid_ = nullptr;        // sgVylet
    QTableWidget* correctionGrid_ = nullptr;  // sgDeltaL
    LoadChartView* chart_ = nullptr;          // chrGruz

    // The edits checked before the coefficients, and the boom axis.
    std::vector<const Binding*> leadingEdits_;
    const Binding* offsetBinding_ = nullptr;
    const Binding* heightBinding_ = nullptr;
    // Each coefficient set on the four shared edits; the sets as the tabs keep them.
    std::array<std::unique_ptr<FieldBinder>, pipelayer::kCoefficientSets> setBinders_;
    QByteArray heldSets_;
    int shownSet_ = 0;
    bool switchingBack_ = false;
    bool ownExchange_ = false;
};

} // namespace luva
