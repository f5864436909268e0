#pragma once
// The text-log window "Текст лог": collects one line per decoded status record while
// its switch is ticked; copy to the clipboard, save as ADCLog<n>.txt, clear.
#include <QByteArray>
#include <QDialog>
#include <QString>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace luva {

class Session;

// The first n from 0 for which dir + stem + n + suffix does not exist.
int firstFreeNumber(const QString& dir, const QString& stem, const QString& suffix);

// The memo's text as the log file holds it: each line followed by CR LF, code page 1251.
QByteArray logFileBytes(const QString& memoText);

class TForm11 : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(Session& session, QWidget* parent = nullptr);

    QCheckBox* cbTextLog;
    QPlainTextEdit* Memo1;
    QPushButton* sBitBtn1; // "Копировать в буфер обмена"
    QPushButton* sBitBtn2; // "Сохранить на диск"
    QPushButton* sBitBtn3; // "Очистить лог"

    // The monitoring window's decode tick: appends a line while the switch is ticked.
    void appendLine(const QString& line);

    void sBitBtn1Click();
    void sBitBtn2Click();
    void sBitBtn3Click();

private:
    Session& session_;
};

} // namespace luva
