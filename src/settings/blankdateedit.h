#pragma once
// A date edit that may hold no date: its minimum date stands for "no date" and shows
// blank. Typing into the blank starts from today's date with the day section chosen,
// and the drop-down calendar of a blank edit opens at the current month.
#include <QDateEdit>

namespace luva {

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
    // Set while a date typed into the blank has not been taken: the start date was set
    // without a signal, so a typed date equal to it still has to be announced.
    bool typingFromBlank_ = false;
};

} // namespace luva
