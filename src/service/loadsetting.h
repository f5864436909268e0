#pragma once
// The load-setting window (Form2, "Настройка груза"): the calibration of the load
// sensors winch by winch while the crane works. The current mode comes from a status
// tick of its own, the winches from that mode's block, the codes from the shared
// calibration table; each accepted sensor writes the whole table. The plain rules
// (the winch list, the recount of a full-scale code) are in service/loadsettingrules.h.
#include <QByteArray>
#include <QDialog>
#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "profile/profile.h"
#include "service/loadsettingrules.h"

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace luva {

class CalibrationTableReader;
class Session;

class LoadSettingWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoadSettingWindow(Session& session, QWidget* parent = nullptr);

    // The read that fills the settings window's calibration table page too; without
    // one the table is read through the store alone.
    void setCalibrationTable(CalibrationTableReader* reader) { calibrationTable_ = reader; }

    // Timer1: the status tick.
    void onStatusTick();
    // sBitBtn1: one status tick, the mode's block read, the winch list built.
    void onLoadModeClicked();
    // sRadioGroup1: the chosen winch's sensors filled from a fresh read of the table.
    void onWinchChosen();
    // bbD1..bbD4: the sensor's codes into the table and the table to the device.
    enum class Accepted { Written, NotWritten, LinkFailed };
    Accepted acceptSensor(int sensor);
    // bbCalc: each shown sensor's full-scale code recounted from the real load, accepted.
    void onRecountClicked();

    // The mode of the last good status (1..4); 0 before the first one, and after a
    // status whose mode byte is outside 0..3. Whether the build has that mode is
    // checked where it is used.
    int currentMode() const { return currentMode_; }
    // The mode whose block and codes the window shows; 0: none.
    int filledMode() const { return filledMode_; }
    const std::vector<WinchEntry>& winches() const { return winches_; }

    static constexpr QSize kSmallSize{280, 166};
    static constexpr QSize kFullSize{646, 557};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool event(QEvent* event) override;

private:
    struct SensorPanel {
        QGroupBox* panel = nullptr;     // PDat1
        QSpinBox* zero = nullptr;       // seD1_0
        QSpinBox* fullScale = nullptr;  // seD1_100
        QDoubleSpinBox* perTonne = nullptr; // D1AT
        QSpinBox* delta = nullptr;      // seDelta1
        QPushButton* accept = nullptr;  // bbD1
    };

    void buildControls();
    void setFull(bool full);
    void selectNoWinch();
    void onClosing();
    void fillSensor(int sensor);
    void setPerTonne(int sensor);
    float sensorNominal(int sensor) const;
    // A mode the window may use: a good status named it and the build has its block.
    bool modeKnown(int mode) const;
    // A write of the table may go out: a good read of it, a known mode, the one filled.
    // Says why not.
    bool mayWrite() const;
    bool tableCodeFits(long long code) const;
    QString codeRangeText() const;
    int checkedWinch() const;

    Session& session_;
    CalibrationTableReader* calibrationTable_ = nullptr;
    QTimer* statusTimer_ = nullptr;         // Timer1
    QPushButton* loadButton_ = nullptr;     // sBitBtn1
    QComboBox* modeList_ = nullptr;         // sComboBox1
    QGroupBox* winchGroup_ = nullptr;       // sRadioGroup1
    QButtonGroup* winchButtons_ = nullptr;
    QWidget* rightColumn_ = nullptr;
    QGroupBox* correctionGroup_ = nullptr;
    QDoubleSpinBox* nominal_ = nullptr;     // deNominal
    QDoubleSpinBox* real_ = nullptr;        // deReal
    QPushButton* recountButton_ = nullptr;  // bbCalc
    QGroupBox* indicatorGroup_ = nullptr;
    QDoubleSpinBox* indicator1_ = nullptr;  // deIndicator
    QDoubleSpinBox* indicator2_ = nullptr;  // deIndicator2
    QLabel* indicator2Label_ = nullptr;
    QLineEdit* modeShown_ = nullptr;        // iRegim
    QLabel* modeLabel_ = nullptr;
    QWidget* panelArea_ = nullptr;
    std::array<SensorPanel, 4> panels_;

    std::vector<WinchEntry> winches_;
    int currentMode_ = 0;
    int filledMode_ = 0;
    bool full_ = false;
};

} // namespace luva
