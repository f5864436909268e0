// Sets keys of a program's settings file in place: every other line stays as it is,
// and the file stays in code page 1251 with CR LF. The demo points the configurator
// at the simulator's host and port with it on every run.
#include <QCoreApplication>

#include <cstdio>

#include "platform/inifile.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: luva-settings FILE SECTION KEY=VALUE...\n"
                             "Sets the keys in SECTION of FILE (created when missing), keeping\n"
                             "everything else in it.\n");
        return 2;
    }
    luva::IniFile ini;
    ini.load(args[1]);
    if (!ini.readWell()) {
        std::fprintf(stderr, "cannot read %s: nothing changed\n", qPrintable(args[1]));
        return 1;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        const qsizetype eq = args[i].indexOf(u'=');
        if (eq < 1) {
            std::fprintf(stderr, "not KEY=VALUE: %s\n", qPrintable(args[i]));
            return 2;
        }
        ini.writeString(args[2], args[i].left(eq), args[i].mid(eq + 1));
    }
    if (!ini.save()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
