#pragma once
// The pipelayer's mode page (tsRegim): the controls of its single ModeBlock (block 1),
// the coefficient-set tabs, the reach corrections computed from the boom axis, the
// load-chart grid with its chart and the fit editor, the apply that packs the page into
// the session's cached block, and the write of that block.
//
// A control whose text or value is what the fill showed packs the bytes it was filled
// from, so a read and an apply without edits give the block back exactly; a float the
// device holds as NaN or infinity (an erased device) shows blank and must be entered.
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "blocks/blockstore.h"
#include "pipelayer/momentfit.h"
#include "blocks/pipelayerblock.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTableWidget;
class QTabWidget;
class QWidget;

namespace luva {

class FitEditor;
class LoadChartView;
class Session;
class SettingsWindow;

class PipelayerModePage : public QObject {
    Q_OBJECT
public:
    PipelayerModePage(SettingsWindow& window, Session& session, QWidget* sheet, FitEditor* editor);

    // The left button: show the sheet, read block 1 and fill the page.
    void onPageButtonClicked();
    // TabControl2 changed to `index`: keep the set of the tab left, show the new one.
    void onCoefficientTabChanged(int index);
    // bbCalcCorrForBoom
    void onCorrectionClicked();
    // bbRegSet: pack the controls into the cached block; sends nothing.
    void onApplyClicked();
    // sBitBtn7: write the cached block 1.
    void onWriteClicked();
    // bbMakeGruz: the fit editor, then the chart redrawn.
    void onEditorClicked();
    // Redraws chrGruz from sgVylet and the coefficient edits. A coefficient text that is
    // not a number raises a UserError before the chart changes; blank ones (never set)
    // draw the points only.
    void showLoadCurve();

    QWidget* content() const { return content_; }
    QPushButton* writeButton() const { return writeButton_; }
    QPushButton* applyButton() const { return applyButton_; }
    QPushButton* correctionButton() const { return correctionButton_; }
    QPushButton* editorButton() const { return editorButton_; }
    QTabBar* coefficientTabs() const { return coefficientTabs_; }
    LoadChartView* chart() const { return chart_; }
    QTableWidget* loadGrid() const { return loadGrid_; }
    QTableWidget* correctionGrid() const { return correctionGrid_; }
    // How the editor runs; by default modally. Tests drive it without a nested loop.
    void setEditorRunner(std::function<int(FitEditor&)> run) { runEditor_ = std::move(run); }

protected:

private:
    void build(QWidget* sheet);
    QWidget* buildTopRow(QWidget* parent);
    QWidget* buildCoefficients(QWidget* parent);
    QWidget* buildChartSheets(QWidget* parent);
    QWidget* buildThresholds(QWidget* parent);
    QWidget* buildFunctions(QWidget* parent);
    // typedLength: characters the technician may type; 0 for no limit.
    QLineEdit* edit(const char* name, int typedLength);
    void guardWheel(QWidget* editor);

    void showBlock(const QByteArray& block, bool warnBlank);
    void showCoefficientSet(int set);
    // The four coefficient edits as numbers for `set`; false: one is not a number.
    bool takeCoefficientSet(int set);
    bool computeCorrections();
    ChartRows loadRows() const;
    void setLoadRows(const ChartRows& rows);
    // The page as the block's values; the first control that does not convert is named
    // in `error`. Fields whose stored value no control can show and whose control was
    // left alone go into keptAsRead: their bytes stay as read.
    bool collect(PipelayerMode& mode, std::vector<const Field*>& keptAsRead, QString& error);

    SettingsWindow& window_;
    Session& session_;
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
    QComboBox* relay_ = nullptr;              // cbRelayCnt
    QLineEdit* capacity_ = nullptr;           // eSumGruz
    std::array<QLineEdit*, pipelayer::kSetCoefficients> coefficientEdits_{};
    QDoubleSpinBox* sensitivity_ = nullptr;   // eTenzo
    QButtonGroup* axleDirection_ = nullptr;   // NaprTenzo
    QLineEdit* boomLength_ = nullptr;         // eDlinaStr
    QLineEdit* axisOffset_ = nullptr;         // eAxisOffset
    QLineEdit* axisHeight_ = nullptr;         // eAxisHight
    std::array<QLineEdit*, 3> moment_{};      // eKGMa, eKGMb, eKGMc
    QLineEdit* lMin_ = nullptr;
    QLineEdit* lMax_ = nullptr;
    QTableWidget* loadGrid_ = nullptr;        // sgVylet
    QTableWidget* correctionGrid_ = nullptr;  // sgDeltaL
    LoadChartView* chart_ = nullptr;          // chrGruz
    std::array<QSpinBox*, pipelayer::kThresholdCount> thresholds_{};
    QCheckBox* preStop_ = nullptr;            // chbFuncPrevStop
    QCheckBox* autoCorrection_ = nullptr;     // chbFuncAutoCor
    QCheckBox* winchesTogether_ = nullptr;    // chbFuncAllWork
    QCheckBox* slackSound_ = nullptr;         // Sound

    // What the last fill showed, and the values it showed them from.
    QByteArray shownBlock_;
    PipelayerMode shownMode_;
    // The coefficient sets as the tabs keep them, with the texts each was shown as.
    std::array<std::array<float, pipelayer::kSetCoefficients>, pipelayer::kCoefficientSets> sets_{};
    std::array<std::array<QString, pipelayer::kSetCoefficients>, pipelayer::kCoefficientSets> setTexts_{};
    int shownSet_ = 0;
    double shownSensitivity_ = 0; // eTenzo's value after the fill
    bool switchingBack_ = false;
    bool ownExchange_ = false;
};

} // namespace luva
