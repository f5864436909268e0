/*
 * Implements the date edit that can hold no date. The constructor makes the minimum date the
 * blank, and it keeps announced_ equal to the last date sent by dateChanged. keyPressEvent mutes
 * dateChanged while typed keys change the date, so the editingFinished handler emits the new date
 * once. The event filter turns the drop-down calendar of a blank edit to today's month.
 */
#include "settings/blankdateedit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "platform/ui.h"

namespace luva {

QDate blankDate() { return QDate(1752, 9, 14); }

namespace {

QDate typingStart()
{
    // Counts back to the nearest leap year not after the current one: 2023 steps back to 2020, and
    // 2024 stays 2024.
    int year = ui().now().date().year();
    while (!QDate::isLeapYear(year))
        --year;
    return QDate(year, 1, 1);
}

} // namespace

BlankDateEdit::BlankDateEdit(const QDate& blank, QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDate(blank);
    setSpecialValueText(QStringLiteral(" "));
    setDate(blank);
    announced_ = blank;
    calendarWidget()->installEventFilter(this);
    // announced_ follows every emitted dateChanged, setDate from code included; typed changes emit
    // nothing, so editingFinished re-emits only when typing moved the date.
    connect(this, &QDateEdit::dateChanged, this, [this](QDate d) { announced_ = d; });
    connect(this, &QDateEdit::editingFinished, this, [this] {
        if (date() != announced_)
            emit dateChanged(date());
    });
}

void BlankDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool printable = text.size() == 1 && text.at(0).isPrint()
                           && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (!printable || isReadOnly()) {
        separatorTyped_ = false;
        QDateEdit::keyPressEvent(event);
        return;
    }
    // Swallows a '.' right after a digit that already moved the section on, so the next section is
    // not skipped as well.
    if (text == QLatin1String(".") && separatorTyped_) {
        separatorTyped_ = false;
        return;
    }
    if (isBlank() && text.at(0).isDigit()) {
        // Muted so that the jump from the blank to the typing start is not announced.
        const QSignalBlocker quiet(this);
        setDate(typingStart());
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    const QDateTimeEdit::Section before = currentSection();
    {
        const QSignalBlocker quiet(this);
        QDateEdit::keyPressEvent(event);
    }
    separatorTyped_ = text.at(0).isDigit() && currentSection() != before;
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
