/*
 * Builds a group of four captioned, read-only line edits on the sheet, one per journal operation,
 * and later fills or clears them from a journal block. The edits are linked to the operations only
 * through their object names, which come from LastOpsView::control, so show and clear depend on
 * the constructor having created an edit under each name they look up.
 */
#include "settings/journalpage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "blocks/lastops.h"

namespace luva {

namespace {

// One row of the group: the operation whose control name names the edit, and the caption shown to
// its left.
struct Row {
    LastOperation op;
    const char* label;
};

// Top to bottom.
const Row kRows[] = {
    {LastOperation::ClockSet, "Установка часов регистратора параметров"},
    {LastOperation::IdentChanged, "Изменение идентификационной информации"},
    {LastOperation::ProgramChanged, "Изменение программы микроконтроллера"},
    {LastOperation::CalibrationChanged, "Изменение значений нормировки датчиков"},
};

// The order in which a read fills the edits.
const LastOperation kFillOrder[] = {LastOperation::IdentChanged, LastOperation::ClockSet,
                                    LastOperation::ProgramChanged,
                                    LastOperation::CalibrationChanged};

} // namespace

// The page is a child of the sheet, so Qt deletes it with the sheet; sheet_ is kept for the name
// lookups in edit().
JournalPage::JournalPage(QWidget* sheet) : QObject(sheet), sheet_(sheet)
{
    auto* group = new QGroupBox(QStringLiteral(" Информация о последних произведенных операциях "),
                                sheet);
    group->setObjectName(QStringLiteral("gbLastOperations"));
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const Row& r : kRows) {
        auto* label = new QLabel(QString::fromUtf8(r.label), group);
        label->setTextFormat(Qt::PlainText);
        auto* edit = new QLineEdit(group);
        // This object name is the only link between the row and show/clear, which find the edit by
        // it.
        edit->setObjectName(QString::fromLatin1(LastOpsView::control(r.op)));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus); // no tab stop
        edit->setMinimumWidth(420);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    // Extra width goes to the edits, not to the captions.
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(group);
    // The trailing stretch keeps the group at the top of the sheet.
    layout->addStretch(1);
}

// findChild searches recursively, so edits inside the group box are found; it returns null when no
// child has the name.
QLineEdit* JournalPage::edit(const QString& objectName) const
{
    return sheet_->findChild<QLineEdit*>(objectName);
}

// The edits are filled in kFillOrder rather than row order; each text is whatever
// LastOpsView::entryText gives for its operation.
void JournalPage::show(const QByteArray& block)
{
    const LastOpsView view(block);
    for (LastOperation op : kFillOrder)
        edit(QString::fromLatin1(LastOpsView::control(op)))->setText(view.entryText(op));
}

void JournalPage::clear()
{
    for (const Row& r : kRows)
        edit(QString::fromLatin1(LastOpsView::control(r.op)))->clear();
}

} // namespace luva
