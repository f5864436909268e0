#pragma once
// A scripted stand-in for every prompt: a test says which boxes it expects, in order,
// and what to answer; any box it did not expect fails the test. Installed for the
// life of the object. Outside one, every box fails the test (see testmain.cpp), so a
// test never hangs on a real modal box.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

#include "qtprint.h"
#include "platform/ui.h"

namespace luva::test {

class ScriptedUi : public Ui {
public:
    enum class Kind { Message, Error, YesNo, Input, OpenFile };

    struct Shown {
        Kind kind;
        QString title;
        QString text;
        bool masked = false;
        QString prefilled; // what an input box held when it opened; a file chooser's start folder
    };

    ScriptedUi();
    ~ScriptedUi() override;

    // Expectations, answered in order.
    void expectMessage(const QString& text = QString());     // empty: any text
    void expectError(const QString& text = QString());
    void expectYesNo(bool answer, const QString& title = QString());
    // nullopt: cancel
    void expectInput(const QString& title, std::optional<QString> answer);
    void expectOpenFile(const QString& path); // empty path: cancel

    // Every box shown, in order; the folders opened; the beeps.
    const std::vector<Shown>& shown() const { return shown_; }
    const QStringList& openedFolders() const { return folders_; }
    int beeps() const { return beeps_; }
    int pending() const { return int(script_.size()); }
    // A box lets the events that wait run while it is up, as a real box's own loop does
    // (a queued loss of the link, a timer that is due).
    void setBoxesRunEvents(bool run) { boxesRunEvents_ = run; }
    // Fixed clock; invalid: the real one.
    void setNow(const QDateTime& now) { now_ = now; }

    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    bool inputQuery(const QString& title, const QString& prompt, QString& value,
                    bool masked) override;
    QString openFileName(const QString& filter, const QString& startDir) override;
    void openFolder(const QString& path) override;
    void beep() override { ++beeps_; }
    QDateTime now() override;

private:
    struct Step {
        Kind kind;
        QString match; // text or title to match; empty: any
        bool yes = false;
        std::optional<QString> answer;
    };
    Step next(Kind kind, const QString& title, const QString& text);

    Ui* previous_ = nullptr;
    std::deque<Step> script_;
    std::vector<Shown> shown_;
    QStringList folders_;
    int beeps_ = 0;
    bool boxesRunEvents_ = false;
    QDateTime now_;
};

} // namespace luva::test
