#pragma once
// The reach-setting window (Form2, "Настройка вылета") of luva-zudu-5 and luva-zudu-1a:
// a status poll of its own every second showing the indicators, the device's mode and
// the reach sensor's live code; the load of that mode's zones from the device; the
// codes of the zones typed or interpolated between the sensor's zero and full-scale
// codes; and the write of the zones' reaches and codes back into the loaded mode.
//
// The mode loaded is recorded at the load, and the recompute and the apply work on
// that block only: a mode the device reports later, or none reported yet, never
// decides which block is written.
#include <QDialog>
#include <QString>

class QLineEdit;
class QGroupBox;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace luva {

class Session;

class ReachSettingWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReachSettingWindow(Session& session, QWidget* parent = nullptr);

    // Timer1: the status poll and its display.
    void pollStatus();
    // sBitBtn1 "ЗАГРУЗИТЬ РЕЖИМ": reads the reported mode's block and shows its zones.
    void loadMode();
    // sBitBtn2: the codes of all zones between the sensor's zero and full-scale codes.
    void recomputeCodes();
    // sBitBtn3 "ПРИМЕНИТЬ": the zones' reaches and codes into the loaded block, and its
    // write.
    void applyAndWrite();

    int reportedMode() const { return reportedMode_; } // 1..4; 0: none known
    int loadedMode() const { return loadedMode_; }     // 0: none loaded
    bool modified() const { return modified_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void setCell(int row, int column, const QString& text);
    QString cell(int row, int column) const;
    void forgetLoad();

    Session& session_;
    QTimer* pollTimer_ = nullptr;        // Timer1
    QLineEdit* indicator1_ = nullptr;    // deIndicator
    QLineEdit* indicator2_ = nullptr;    // deIndicator2
    QSpinBox* modeNumber_ = nullptr;     // iRegim
    QSpinBox* sensorCode_ = nullptr;     // iVyletACP
    QGroupBox* sensorGroup_ = nullptr;   // gbVilet
    QTableWidget* grid_ = nullptr;       // StringGrid1
    QPushButton* loadButton_ = nullptr;  // sBitBtn1
    QPushButton* recomputeButton_ = nullptr; // sBitBtn2
    QPushButton* applyButton_ = nullptr; // sBitBtn3

    int reportedMode_ = 0;
    int loadedMode_ = 0;
    bool modified_ = false;
    bool filling_ = false;
};

} // namespace luva
