#pragma once
// The device clock page (tsTime): the limiter's clock beside the computer's, refreshed
// every second by Timer2 while the page is shown, and the button that sets the
// limiter's clock from the computer's. The clock travels as the 7-byte ClockRecord,
// outside the block store; the page shows the record through its field bindings.
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

#include "settings/blankdateedit.h"
#include "settings/fieldbinder.h"
#include "profile/profile.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace luva {

class DeviceLink;
class Session;
class SettingsWindow;

struct ClockReply {
    QByteArray record; // 7 bytes
    std::uint8_t crc = 0;
    std::uint8_t computed = 0;
    bool crcOk() const { return crc == computed; }
};

// Block 0, OpByte 4, bytes 5 and 6 = 00 07: the 7 bytes and their CRC, input clear.
// Link errors are the caller's.
ClockReply clockRead(DeviceLink& link);

// The record a write sends for this moment: second, minute, hour, day, month, the
// year byte, day of week (1 = Sunday). nullopt for a year outside 2001..2100, which
// the year byte cannot tell apart from another.
std::optional<QByteArray> clockRecordFor(const QDateTime& now);

// Sends the record with the technician's 32-byte name: header, input clear, 3 ms,
// packet, 3 ms, acknowledgement. Throws LinkError, or WriteRefused when not accepted.
void clockWrite(DeviceLink& link, const QByteArray& record, const QByteArray& technicianName);

class ClockPage : public QObject {
    Q_OBJECT
public:
    ClockPage(SettingsWindow& window, Session& session, QWidget* sheet);

    // sBitBtn17: the page, then the refresh on.
    void onPageButtonClicked();
    // One Timer2 step.
    void refreshStep();
    // sBitBtn10: one read and its display; link errors escape in the builds that do
    // not catch them.
    void readDeviceClock();
    // sBitBtn11.
    void onSyncClicked();

    // The record read or written last, shown in the device's time and date edits.
    void showRecord(const QByteArray& record);

    const QByteArray& record() const { return record_; }
    QTimeEdit* deviceTime() const { return deviceTime_; }
    QDateEdit* deviceDate() const { return deviceDate_; }
    QTimeEdit* computerTime() const { return computerTime_; }
    QDateEdit* computerDate() const { return computerDate_; }
    QPushButton* syncButton() const { return syncButton_; }
    QLabel* linkState() const { return linkState_; }

private:
    void build(QWidget* sheet);
    bool catchesReadErrors() const;
    bool announcesWrite() const;

    SettingsWindow& window_;
    Session& session_;
    QByteArray record_ = QByteArray(7, '\0');
    bool writing_ = false;
    FieldBinder binder_;

    QTimeEdit* deviceTime_ = nullptr;   // RTCTime
    QDateEdit* deviceDate_ = nullptr;   // sRTCDate
    QTimeEdit* computerTime_ = nullptr; // sTimePicker1
    QDateEdit* computerDate_ = nullptr; // sDateEdit1
    QPushButton* syncButton_ = nullptr; // sBitBtn11
    QPushButton* readButton_ = nullptr; // sBitBtn10, clicked by the refresh only
    QLabel* linkState_ = nullptr;       // the last read's link error, empty after a good one
};

} // namespace luva
