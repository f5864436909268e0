// Sets the access code that the configurator's login accepts: stores a salted hash of
// it in deployment.ini in the program's folder. The code is read from standard input
// so that it stays out of the shell's history.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

#include "shell/deployment.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: luva-access-code PROGRAM_FOLDER < code\n"
                             "Reads the access code from standard input and stores its salted\n"
                             "hash in PROGRAM_FOLDER/deployment.ini.\n");
        return 2;
    }
    const QString dir = args[1];
    if (!QDir(dir).exists()) {
        std::fprintf(stderr, "no such folder: %s\n", qPrintable(dir));
        return 1;
    }
    QTextStream in(stdin);
    const QString code = in.readLine();
    if (code.isEmpty()) {
        std::fprintf(stderr, "empty code: nothing changed\n");
        return 1;
    }
    const QString path = luva::Deployment::fileIn(dir);
    luva::Deployment d = luva::Deployment::read(path);
    if (!d.refusal().isEmpty())
        std::fprintf(stderr, "the stored access code was not valid; it is replaced\n");
    d.setAccessCode(code);
    if (!d.write(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("access code set in %s\n", qPrintable(path));
    return 0;
}
