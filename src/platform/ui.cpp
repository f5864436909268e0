/*
 * Implements the UI seam with Qt dialogs. ui() returns the installed replacement if there is one,
 * and otherwise a QtUi built on first use. Each box is modal and parented to whichever window is
 * active when it is called.
 */
#include "platform/ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

namespace luva {

namespace {
// Null when none of the application's windows is active; the boxes then open without a parent.
QWidget* owner() { return QApplication::activeWindow(); }

QtUi& qtUi()
{
    static QtUi instance;
    return instance;
}
Ui* current = nullptr;
} // namespace

Ui& ui() { return current ? *current : qtUi(); }
void setUi(Ui* replacement) { current = replacement; }

void QtUi::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner());
    // Plain text keeps a message that holds '<' from being taken as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtUi::showError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtUi::askYesNo(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Yes | QMessageBox::No,
                    owner());
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

bool QtUi::inputQuery(const QString& title, const QString& prompt, QString& value, bool masked)
{
    bool ok = false;
    const QString text = QInputDialog::getText(owner(), title, prompt,
                                               masked ? QLineEdit::Password : QLineEdit::Normal,
                                               value, &ok);
    // On cancel the caller's value stays as it was.
    if (ok)
        value = text;
    return ok;
}

QString QtUi::openFileName(const QString& filter, const QString& startDir)
{
    return QFileDialog::getOpenFileName(owner(), QString(), startDir, filter);
}

void QtUi::openFolder(const QString& path)
{
    // The result of openUrl is dropped, so a failure goes unreported.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtUi::beep() { QApplication::beep(); }

QDateTime QtUi::now() { return QDateTime::currentDateTime(); }

} // namespace luva
