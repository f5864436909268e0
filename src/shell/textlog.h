#pragma once
// The text-log window "Текст лог": collects one line per status reading the poller
// decodes while its switch is ticked; copy to the clipboard, save as ADCLog<n>.txt,
// clear. Opens centred on the main window.
#include <QByteArray>
#include <QDialog>
#include <QString>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace luva {

class Session;
struct StatusReading;

// The first n from 0 for which dir + stem + n + suffix does not exist.
int firstFreeNumber(const QString& dir, const QString& stem, const QString& suffix);

// The memo's text as the log file holds it: each line followed by CR LF, code page 1251.
QByteArray logFileBytes(const QString& memoText);

class TextLogWindow : public QDialog {
    Q_OBJECT
public:
    explicit TextLogWindow(Session& session, QWidget* parent = nullptr);

    // Appends a line while the switch is ticked.
    void appendLine(const QString& line);
    // One decode tick: the time, then a TAB and each logged value of the first value
    // list, for a reading the last poll brought intact.
    void onReading(const StatusReading& reading);

    // The window it opens centred on (the main window); none: where it was.
    void setMainWindow(const QWidget* window) { mainWindow_ = window; }

    void onCopyClicked();
    void onSaveClicked();
    void onClearClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void centreOnMainWindow();

    Session& session_;
    const QWidget* mainWindow_ = nullptr;
    QCheckBox* loggingCheck_;
    QPlainTextEdit* logView_;
    QPushButton* copyButton_; // "Копировать в буфер обмена"
    QPushButton* saveButton_; // "Сохранить на диск"
    QPushButton* clearButton_; // "Очистить лог"
};

} // namespace luva
