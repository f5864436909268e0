#pragma once
// The monitoring window "Мониторинг работы прибора": polls the live status record
// while its switch is ticked (Timer1, one exchange per tick into ReplyBuffer) and
// decodes it on its own timer 5 ms behind (Timer2): caption with the CRC verdict,
// eight bit lists with editable names kept in Box1..Box8, two value lists, the chart
// of the ADC codes or loads, one line per record to the text-log window. Owns the
// two lamps that the link's traffic paints.
#include <QByteArray>
#include <QColor>
#include <QDialog>

#include <array>
#include <cstdint>

#include "devicestatus.h"
#include "session.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;

namespace luva {

class ChartView;
class ChartModel;

// A round lamp of one colour.
class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget* parent = nullptr);
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_{255, 0, 0};
};

class TForm9 : public QDialog, public LinkLamps {
    Q_OBJECT
public:
    static constexpr std::uint8_t kStatusByte = 0xA2;

    explicit TForm9(Session& session, QWidget* parent = nullptr);
    ~TForm9() override;

    // The reply area of every status request of the program (64 bytes, 32 in the
    // pipelayer build); after a connect bytes 0..14 hold the device information.
    // The session keeps it, so the connect can fill it before this window polls.
    QByteArray& ReplyBuffer;
    // A poll exchange is running.
    bool Busy = false;
    // The last poll failed (builds with LinkError; always false in the others).
    bool LinkError = false;
    // Decode ticks since the chart was last cleared: the label of the chart points.
    std::uint32_t PollCount = 0;
    // The list whose names the editor shows.
    int EditedBox = 0;

    QTimer* Timer1; // poll
    QTimer* Timer2; // decode, 5 ms behind
    QCheckBox* sCheckBox1; // polling switch
    Lamp* Shape1; // reception and polling state
    Lamp* Shape2; // transmission

    QCheckBox* sCheckBox2; // graph switch
    ChartView* Chart1;
    QPushButton* sBitBtn1; // "Сохранить"
    QPushButton* sBitBtn2; // "x" of the name editor
    QPushButton* sBitBtn3; // chart-only view
    QPushButton* sBitBtn4; // text log
    QSlider* sTrackBar1;
    QCheckBox* GNag; // load view (builds with load series)
    std::array<QCheckBox*, 4> cbD; // cbD1..cbD4
    QTableWidget* ValueListEditor1;
    QTableWidget* ValueListEditor2;
    QWidget* sPanel2; // strip below the chart
    QWidget* sPanel4; // bottom strip with the bit lists
    QWidget* sPanel5; // name editor
    QPlainTextEdit* sMemo1;
    // sCheckListBox1..8 by number; null where the build has no such list.
    std::array<QListWidget*, 9> sCheckListBox{};
    // The group box holding list N.
    std::array<QGroupBox*, 9> listGroupBox{};

    const MonitorLayout& viewLayout() const { return layout_; }
    ChartModel& chart();
    // The value text of a row (1-based) of ValueListEditor1 (list 1) or 2.
    QString valueText(int list, int row) const;
    QStringList listNames(int list) const;
    // Bit i of list N ticked.
    bool listTicked(int list, int item) const;

    // Handlers
    void sCheckBox1Click();
    void Timer1Timer();
    void Timer2Timer();
    void FormShow();
    void FormCloseQuery();
    void sGroupBoxDblClick(int list);
    void sBitBtn2Click();
    void Chart1DblClick();
    void sBitBtn3Click();
    void sBitBtn1Click();
    void sTrackBar1Change();
    void cbD1Click();
    void UpdateLegend();
    void sBitBtn4Click();
    void sCheckBox2Click();
    void GNagClick();

    // LinkLamps
    void paintSendLamp(const QColor& colour) override;
    void paintReceiveLamp(const QColor& colour) override;

public slots:
    // Closing runs the close rules; so does every other way out (Esc).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildBitLists();
    QWidget* buildEditor();
    void setListNames(int list, QStringList names);
    void loadNameFiles();
    void saveNameFiles();
    void showDecoded(const DecodedStatus& d);
    void keepTextLogUsable(bool monitoringOpen);

    Session& session_;
    const Profile& profile_;
    const MonitorLayout& layout_;
};

} // namespace luva
