/*
 * Records every box the program shows and answers it from a queue of scripted steps, each checked
 * in order against the box's kind and, when the step gives one, its text or title. Construction
 * installs the object as the current Ui, and destruction puts back the one before and reports any
 * steps left unused. All five box methods log the box to shown_ first and then take the next step,
 * so a box that fails its match still appears in shown().
 */
#include "scriptedui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace luva::test {

namespace {
const char* kindName(ScriptedUi::Kind k)
{
    switch (k) {
    case ScriptedUi::Kind::Message: return "message";
    case ScriptedUi::Kind::Error: return "error box";
    case ScriptedUi::Kind::YesNo: return "yes/no box";
    case ScriptedUi::Kind::Input: return "input box";
    case ScriptedUi::Kind::OpenFile: return "file chooser";
    }
    return "?";
}
} // namespace

// previous_ is taken before setUi so the destructor can restore it.
ScriptedUi::ScriptedUi() : previous_(&ui()) { setUi(this); }

ScriptedUi::~ScriptedUi()
{
    setUi(previous_);
    if (!script_.empty()) {
        ADD_FAILURE() << script_.size() << " expected box(es) never shown, first: "
                      << kindName(script_.front().kind) << " "
                      << script_.front().match.toStdString();
    }
}

void ScriptedUi::expectMessage(const QString& text) { script_.push_back({Kind::Message, text}); }
void ScriptedUi::expectError(const QString& text) { script_.push_back({Kind::Error, text}); }
void ScriptedUi::expectYesNo(bool answer, const QString& title)
{
    Step s{Kind::YesNo, title};
    s.yes = answer;
    script_.push_back(s);
}
void ScriptedUi::expectInput(const QString& title, std::optional<QString> answer)
{
    Step s{Kind::Input, title};
    s.answer = std::move(answer);
    script_.push_back(s);
}
void ScriptedUi::expectOpenFile(const QString& path)
{
    Step s{Kind::OpenFile, QString()};
    s.answer = path;
    script_.push_back(s);
}

ScriptedUi::Step ScriptedUi::next(Kind kind, const QString& title, const QString& text)
{
    if (boxesRunEvents_)
        QCoreApplication::processEvents();
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(kind) << ": " << title.toStdString() << " / "
                      << text.toStdString();
        // An unscripted box gets an empty step: no for a yes/no box, and cancel for an input box
        // or file chooser.
        return Step{kind, QString()};
    }
    Step s = script_.front();
    script_.pop_front();
    // A kind mismatch fails the test but still uses up the step, so the steps after it keep their
    // order.
    EXPECT_EQ(int(s.kind), int(kind)) << "expected " << kindName(s.kind) << " but got "
                                      << kindName(kind) << ": " << text.toStdString();
    // Yes/no and input boxes are matched by title; messages, errors and file choosers by text,
    // which for a file chooser is the filter.
    const QString& subject = (kind == Kind::YesNo || kind == Kind::Input) ? title : text;
    if (!s.match.isEmpty()) {
        EXPECT_EQ(s.match.toStdString(), subject.toStdString());
    }
    return s;
}

void ScriptedUi::showMessage(const QString& text)
{
    shown_.push_back({Kind::Message, QString(), text});
    next(Kind::Message, QString(), text);
}

void ScriptedUi::showError(const QString& text)
{
    shown_.push_back({Kind::Error, QString(), text});
    next(Kind::Error, QString(), text);
}

bool ScriptedUi::askYesNo(const QString& title, const QString& text)
{
    shown_.push_back({Kind::YesNo, title, text});
    return next(Kind::YesNo, title, text).yes;
}

bool ScriptedUi::inputQuery(const QString& title, const QString& prompt, QString& value,
                            bool masked)
{
    // value is recorded before it is overwritten, so prefilled shows what the box opened with.
    shown_.push_back({Kind::Input, title, prompt, masked, value});
    const Step s = next(Kind::Input, title, prompt);
    if (!s.answer)
        return false;
    value = *s.answer;
    return true;
}

QString ScriptedUi::openFileName(const QString& filter, const QString& startDir)
{
    // The start folder goes into prefilled and the filter into text.
    shown_.push_back({Kind::OpenFile, QString(), filter, false, startDir});
    const Step s = next(Kind::OpenFile, QString(), filter);
    return s.answer.value_or(QString());
}

void ScriptedUi::openFolder(const QString& path) { folders_ << path; }

QDateTime ScriptedUi::now() { return now_.isValid() ? now_ : QDateTime::currentDateTime(); }

} // namespace luva::test
