#pragma once
// A monitoring window with its text log and session (and the session's status poller)
// in a folder of its own, and a scripted stand-in for every box (an unexpected box
// fails the test).
#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "service/monitoring.h"
#include "service/namefiles.h"
#include "monitoringcontrols.h"
#include "scriptedui.h"
#include "shell/session.h"
#include "shell/textlog.h"
#include "textlogcontrols.h"

namespace luva::test {

struct MonitoringRig {
    explicit MonitoringRig(Build build)
        : session(profileFor(build), dir.path())
    {
        QDir().mkpath(session.dataPath);
        log = std::make_unique<TextLogWindow>(session);
        form = std::make_unique<MonitoringWindow>(session);
        form->setTextLog(log.get());
    }
    ~MonitoringRig()
    {
        form.reset();
        log.reset();
    }

    StatusPoller& poller() { return session.poller; }
    // One decode tick of the given record.
    void decode(const QByteArray& record)
    {
        session.poller.replyBuffer = record;
        session.poller.decodeOnce();
    }
    QString boxPath(int n) const { return session.dataPath + "Box" + QString::number(n); }

    ScriptedUi ui;
    QTemporaryDir dir;
    Session session;
    std::unique_ptr<TextLogWindow> log;
    std::unique_ptr<MonitoringWindow> form;
};

} // namespace luva::test
