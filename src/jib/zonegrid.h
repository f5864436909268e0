#pragma once
// The jib builds' part of the mode page: the reach-zone grid sgVylet (not editable;
// the load-chart editor behind bbMakeGruz changes it), the reach and speed limits, and
// the apply's checks and packing of both into the packed copy of the mode block.
// The zones' check and packing are plain functions over the grid's texts; the limits'
// spin edits are bound to their fields and move through the binder.
#include <QByteArray>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "blocks/jibzones.h"
#include "settings/fieldbinder.h"
#include "settings/modepage.h"

class QDoubleSpinBox;
class QPushButton;
class QTableWidget;

namespace luva {

class LoadChartEditor;
class Session;

// One grid row per zone (row 0 is zone 1): zone number, reach in m, sensor code, load
// in t or percent, as the cells' texts.
using ZoneRow = std::array<QString, 4>;
enum ZoneColumn { ZoneNumberColumn = 0, ReachColumn = 1, CodeColumn = 2, LoadColumn = 3 };

struct JibPageState {
    std::vector<ZoneRow> zones;
    std::map<JibLimit, double> limits; // in t or m, as the spin edits show them
    std::set<JibLimit> touched;        // limits changed since the fill
};

// The grid's column captions of a build.
std::array<QString, 4> zoneHeaders(const Profile& profile);
// What the page shows after a read: the twelve zones' texts and the limits. Nothing
// is touched.
JibPageState showJibTail(const QByteArray& block, const Profile& profile);
// The limits' spin edits before the first read.
std::map<JibLimit, double> initialLimits(const Profile& profile);

// The apply's part for the zones and limits, on the packed copy in `edit`. The zones
// are packed only when a cell differs from what the fill showed; then every row with
// a reach text is checked (reach and load with one decimal at most and under 6553,6,
// codes 0 to 65535, percents 0 to 255), the nonzero reaches must rise from zone to
// zone and the unused zones (reach 0) come after the last one in use; a row whose
// reach cell is empty keeps its zone's bytes. Limits are stored
// only when touched. Returns the refusal's text, empty when everything was packed; a
// refusal changes nothing in `edit`.
QString packJibTail(const JibPageState& shown, const JibPageState& page, const Profile& profile, BlockEdit& edit);

class ZoneGrid : public QWidget, public ModePageExtension {
    Q_OBJECT
public:
    // modeIndex: the page's selected mode tab, 0..3.
    ZoneGrid(Session& session, std::function<int()> modeIndex, QWidget* parent = nullptr);

    // The editor bbMakeGruz opens; without one the button does nothing.
    void setEditor(LoadChartEditor* editor) { editor_ = editor; }

    QWidget* widget() override { return this; }
    void fill(const QByteArray& block) override;
    QString apply(BlockEdit& edit) override;

    JibPageState pageState() const;
    QTableWidget* grid() const { return grid_; }
    QPushButton* editorButton() const { return editorButton_; }
    QDoubleSpinBox* limitEdit(JibLimit limit) const;

private:
    void build();
    QDoubleSpinBox* limitSpin(JibLimit limit);
    void bindLimits();
    void setState(const JibPageState& state);
    std::vector<ZoneRow> zoneRows() const;
    void onEditorClicked();

    Session& session_;
    const Profile& profile_;
    std::function<int()> modeIndex_;
    LoadChartEditor* editor_ = nullptr;
    QTableWidget* grid_ = nullptr;         // sgVylet
    QPushButton* editorButton_ = nullptr;  // bbMakeGruz
    FieldBinder binder_{this};             // the limits' spin edits
    JibPageState shown_;                   // the zones the fill showed
};

} // namespace luva
