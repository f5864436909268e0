#pragma once
// The on/off log page (tsOnOff): blocks 746 to 799 read through the session's store,
// in order, into one buffer of 8-byte records (a ClockRecord and the event byte), and
// the valid records listed in storage order, one line each.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "profile/profile.h"

class QPlainTextEdit;
class QWidget;

namespace luva {

class Session;
class SettingsWindow;

// "Включение" / "Выключение" (or the short forms), empty for any other event.
QString onOffEventText(int event, bool shortForms);
// The lines of the valid records among the first maxRecords of the buffer.
QStringList onOffLines(const QByteArray& buffer, int maxRecords, bool shortForms);

class OnOffLogPage : public QObject {
    Q_OBJECT
public:
    // Repeats of a block whose CRC does not match.
    static constexpr int kRepeats = 3;

    OnOffLogPage(SettingsWindow& window, Session& session, QWidget* sheet);

    // The left button: read the log and list it. A press while a read runs is ignored.
    void onPageButtonClicked();

    QPlainTextEdit* memo() const { return memo_; }
    const QByteArray& buffer() const { return buffer_; }
    bool reading() const { return reading_; }

private:
    // Reads every block into the buffer; false when the read ended early.
    bool readBlocks();

    SettingsWindow& window_;
    Session& session_;
    QPlainTextEdit* memo_ = nullptr; // mOnOff
    QByteArray buffer_;
    bool reading_ = false;
    bool stop_ = false;
    bool linkFailed_ = false;
};

} // namespace luva
