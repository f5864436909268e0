// luva-devsim: the simulated limiter as a program, on 127.0.0.1 only, until killed.
//   luva-devsim --port N [--status-size 32|64] [--blocks N] [--modes crane|two-winch|jib6|jib5|pipelayer]
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#include "devsim.h"

// Reads the options, builds the simulator's Options from them, starts it and runs Qt's event loop
// until the process is killed; it exits with 2 for bad arguments and 1 when the port cannot be
// listened on.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("luva-devsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated ЛУВА load limiter on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"),
                                     QStringLiteral("TCP port to listen on (0: any free port)."),
                                     QStringLiteral("N"), QStringLiteral("8888"));
    const QCommandLineOption statusOpt(QStringLiteral("status-size"),
                                       QStringLiteral("Status record size: 64, or 32 for the pipelayer limiter."),
                                       QStringLiteral("N"), QStringLiteral("64"));
    const QCommandLineOption blocksOpt(QStringLiteral("blocks"),
                                       QStringLiteral("Number of 528-byte memory blocks."),
                                       QStringLiteral("N"), QStringLiteral("800"));
    const QCommandLineOption modesOpt(QStringLiteral("modes"),
                                      QStringLiteral("Mode blocks of a crane (crane), a two-channel crane "
                                                     "(two-winch), a jib crane with 6- or 5-byte zones "
                                                     "(jib6, jib5) or a pipelayer (pipelayer)."),
                                      QStringLiteral("KIND"), QStringLiteral("crane"));
    parser.addOption(portOpt);
    parser.addOption(statusOpt);
    parser.addOption(blocksOpt);
    parser.addOption(modesOpt);
    // process() handles --help itself and ends the process, as it also does on an unknown option.
    parser.process(app);

    // Each numeric option must parse as an int within lo to hi inclusive; anything else, such as
    // --blocks 0 or --port abc, prints the option's first name with the range and exits at once
    // with code 2, before any simulator exists.
    auto number = [&](const QCommandLineOption& o, int lo, int hi) {
        bool ok = false;
        const int v = parser.value(o).toInt(&ok);
        if (!ok || v < lo || v > hi) {
            std::fprintf(stderr, "luva-devsim: --%s must be a number from %d to %d\n",
                         qPrintable(o.names().constFirst()), lo, hi);
            std::exit(2);
        }
        return v;
    };

    luva::sim::DeviceSimulator::Options options;
    // Port 0 passes the check and lets start() take any free port, which is why the port printed
    // below comes from sim.port() and not from the option.
    options.port = quint16(number(portOpt, 0, 65535));
    // Only the range is checked here, so any size from 2 to 1024 is accepted, not just 32 or 64.
    options.statusSize = number(statusOpt, 2, 1024);
    options.blocks = number(blocksOpt, 1, 65536);
    // Mode names must match exactly, case included; an unknown name ends the program with 2, like
    // a bad number.
    const QString modes = parser.value(modesOpt);
    if (modes == QLatin1String("crane")) {
        options.modes = luva::sim::ModeContent::Crane;
    } else if (modes == QLatin1String("two-winch")) {
        options.modes = luva::sim::ModeContent::TwoWinch;
    } else if (modes == QLatin1String("jib6")) {
        options.modes = luva::sim::ModeContent::JibZones6;
    } else if (modes == QLatin1String("jib5")) {
        options.modes = luva::sim::ModeContent::JibZones5;
    } else if (modes == QLatin1String("pipelayer")) {
        options.modes = luva::sim::ModeContent::Pipelayer;
    } else {
        std::fprintf(stderr, "luva-devsim: --modes must be crane, two-winch, jib6, jib5 or pipelayer\n");
        return 2;
    }

    luva::sim::DeviceSimulator sim(options);
    if (!sim.start()) {
        std::fprintf(stderr, "luva-devsim: cannot listen on 127.0.0.1:%u\n", unsigned(options.port));
        return 1;
    }
    // The line is flushed at once so a parent reading stdout through a pipe learns the actual port
    // before the event loop blocks.
    std::printf("listening on 127.0.0.1:%u\n", unsigned(sim.port()));
    std::fflush(stdout);
    // The simulator serves on its own thread; exec() keeps the process alive until it is killed.
    return app.exec();
}
