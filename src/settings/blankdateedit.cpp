#include "blankdateedit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "ui.h"

namespace luva {

BlankDateEdit::BlankDateEdit(const QDate& blank, QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDate(blank);
    setSpecialValueText(QStringLiteral(" "));
    setDate(blank);
    calendarWidget()->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, [this] { typingFromBlank_ = false; });
    connect(this, &QDateEdit::editingFinished, this, [this] {
        if (!typingFromBlank_)
            return;
        typingFromBlank_ = false;
        emit dateChanged(date());
    });
}

void BlankDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (isBlank() && !isReadOnly() && text.size() == 1 && text.at(0).isDigit()) {
        {
            const QSignalBlocker quiet(this);
            setDate(ui().now().date());
        }
        typingFromBlank_ = true;
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::keyPressEvent(event);
}

bool BlankDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == calendarWidget() && event->type() == QEvent::Show && isBlank()) {
        const QDate today = ui().now().date();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace luva
