#pragma once
// A date edit that may hold no date: its minimum date stands for "no date" and shows
// blank. Typing into the blank starts from 1 January of a leap year near today, so
// that no typed day is cut to a shorter month before the month and the year follow;
// the drop-down calendar of a blank edit opens at the current month. A typed date is
// announced once, when the edit is finished (Enter or leaving it), not section by
// section; a '.' typed right after a section filled itself up is taken as already
// typed.
#include <QDate>
#include <QDateEdit>

namespace luva {

// An empty date edit shows this date as a blank.
QDate blankDate();

class BlankDateEdit : public QDateEdit {
    Q_OBJECT
public:
    // `blank`: the date that stands for no date, also the minimum.
    BlankDateEdit(const QDate& blank, QWidget* parent = nullptr);

    bool isBlank() const { return date() == minimumDate(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDate announced_;            // the date last given out by dateChanged
    bool separatorTyped_ = false; // the section moved on by itself after a digit
};

} // namespace luva
