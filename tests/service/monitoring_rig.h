#pragma once
// A monitoring window with its text log and session in a folder of its own, and a
// scripted stand-in for every box (an unexpected box fails the test).
#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "monitoring.h"
#include "namefiles.h"
#include "scriptedui.h"
#include "session.h"
#include "textlog.h"

namespace luva::test {

struct MonitoringRig {
    explicit MonitoringRig(Build build)
        : session(profileFor(build), dir.path())
    {
        QDir().mkpath(session.DataPath);
        log = std::make_unique<TForm11>(session);
        session.textLog = log.get();
        form = std::make_unique<TForm9>(session);
    }
    ~MonitoringRig()
    {
        form.reset();
        session.textLog = nullptr;
        log.reset();
    }

    // One decode tick of the given record.
    void decode(const QByteArray& record)
    {
        form->ReplyBuffer = record;
        form->Timer2Timer();
    }
    QString boxPath(int n) const { return session.DataPath + "Box" + QString::number(n); }

    ScriptedUi ui;
    QTemporaryDir dir;
    Session session;
    std::unique_ptr<TForm11> log;
    std::unique_ptr<TForm9> form;
};

} // namespace luva::test
