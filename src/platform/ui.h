#pragma once
// One seam for everything that talks to the person at the screen or the desktop:
// message boxes, input boxes, the file chooser, opening a folder, the beep and "now".
// The Qt implementation is the default; tests install a scripted double.
#include <QDateTime>
#include <QString>

class QWidget;

namespace luva {

class Ui {
public:
    virtual ~Ui() = default;
    // ShowMessage: plain information box with OK.
    virtual void showMessage(const QString& text) = 0;
    // The application's default error box (also ShowErrorDlg).
    virtual void showError(const QString& text) = 0;
    // Yes/no box; true for Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // InputQuery: edits value; false when cancelled. masked hides what is typed.
    virtual bool inputQuery(const QString& title, const QString& prompt, QString& value,
                            bool masked = false) = 0;
    // Open-file dialog starting in startDir; empty when cancelled.
    virtual QString openFileName(const QString& filter, const QString& startDir) = 0;
    // The file manager's "Open" on a folder.
    virtual void openFolder(const QString& path) = 0;
    virtual void beep() = 0;
    virtual QDateTime now() = 0;
};

// The Qt implementation: real boxes, parented to the active window.
class QtUi : public Ui {
public:
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    bool inputQuery(const QString& title, const QString& prompt, QString& value,
                    bool masked) override;
    QString openFileName(const QString& filter, const QString& startDir) override;
    void openFolder(const QString& path) override;
    void beep() override;
    QDateTime now() override;
};

// The seam in use. Never null: a QtUi until something else is installed.
Ui& ui();
// Installs another implementation (not owned); nullptr restores the Qt one.
void setUi(Ui* replacement);

} // namespace luva
