#include "notifier.h"

#include <QTcpSocket>

#include <algorithm>

#include "cp1251.h"
#include "guard.h"

namespace luva {

namespace {

using enum Build;

const std::vector<Build> kMain{Zudu4, Zudu2w, Zudu1a, Norda};
const std::vector<Build> kNo1a{Zudu4, Zudu2w, Norda};
const std::vector<Build> kNoNorda{Zudu4, Zudu2w, Zudu1a};
const std::vector<Build> kTwoAndFour{Zudu4, Zudu2w};
const std::vector<Build> kOnly1a{Zudu1a};

bool isStem(const char* word)
{
    const QLatin1StringView w(word);
    return w.endsWith(QLatin1Char(' '));
}

} // namespace

const std::vector<WordEntry>& notificationWords()
{
    static const std::vector<WordEntry> words{
        {"ZuDuStart", kMain},
        {"ZuDuConnect", kMain},
        {"warden", kMain},
        {"Options", kMain},
        {"IPDef", kNo1a},
        {"ZuDuChanging", kMain},
        {"Tablo", kTwoAndFour},
        {"ZuDuReadRegistr", kMain},
        {"ZuDuRegim ", kMain}, // + mode tab index 0..3
        {"ZuDuRegSet", kNoNorda},
        {"ZuDuWriteRegim", kMain},
        {"Chanel1", kNoNorda},
        {"Chanel2", kNoNorda},
        {"Chanel3", kNoNorda},
        {"Chanel4", kMain},
        {"AllWork", kMain},
        {"ZuDuNormirLoad", kMain},
        {"ZuDuNormirWrite", kMain},
        {"ZuDuIndent", kMain},
        {"ZuDuIndentWrite", kMain},
        {"ZuDuRegDateSet", kMain},
        {"ZuDuTimeSet", kMain},
        {"ZuDuOptionsShow", kNo1a},
        {"ZuDuOptionsSet", kNo1a},
        {"ZuDuFilterDef", kNo1a},
        {"ZuDuOptionsWhrite", kMain},
        {"ZuDuServiceOn", kMain},
        {"ZuDuServiceOff", kMain},
        {"ZuDuBtn1", kMain},
        {"ZuDuBtn2", kMain},
        {"ZuDuBtn3", kMain},
        {"ZuDuPereschet", kMain},
        {"ZuDuReles", kMain},
        {"ZuDuTuningMass", kTwoAndFour},
        {"ZuDuPereschet2", kTwoAndFour},
        {"Monitoring ", kMain}, // + "True" or "False"
        {"MonGraf ", kMain},    // + "True" or "False"
        {"ZuDuTuningVilet", kOnly1a},
        {"GetGruzTable", kOnly1a},
        {"CalcACP", kOnly1a},
        {"SaveGruzTable", kOnly1a},
        {"EnterTable", kOnly1a},
        {"ViletClose", kOnly1a},
    };
    return words;
}

bool buildSendsWord(Build build, const QString& word)
{
    for (const WordEntry& e : notificationWords()) {
        const QLatin1StringView listed(e.word);
        const bool match = isStem(e.word) ? word.startsWith(listed) : word == listed;
        if (match)
            return std::find(e.builds.begin(), e.builds.end(), build) != e.builds.end();
    }
    return false;
}

Notifier::Notifier(const Profile& profile, QObject* parent)
    : QObject(parent), profile_(profile), finder_(desktopHasWindow)
{
    if (!profile_.hasNotifier)
        return;
    toolSocket_ = new QTcpSocket(this);
    connect(toolSocket_, &QTcpSocket::connected, this,
            guard([this] { onToolConnected(); }));
    // Socket errors are left alone on purpose: a refused or broken connection leaves the
    // socket unconnected, nothing is shown to the technician, and the next word while
    // the tool's window exists connects again.
}

Notifier::~Notifier() = default;

void Notifier::setWindowFinder(WindowFinder finder)
{
    finder_ = std::move(finder);
}

void Notifier::setToolAddress(const QString& host, quint16 port)
{
    host_ = host;
    port_ = port;
}

void Notifier::announce(const QString& word)
{
    if (!toolSocket_ || !buildSendsWord(profile_.build, word))
        return;
    sendWord(cp1251::encode(word));
}

void Notifier::sendWord(const QByteArray& word)
{
    if (!finder_ || !finder_(profile_.toolWindowTitle)) {
        // Connected: what was written still goes out before the close.
        if (toolSocket_->state() == QAbstractSocket::ConnectedState)
            toolSocket_->disconnectFromHost();
        else if (toolSocket_->state() != QAbstractSocket::UnconnectedState)
            toolSocket_->abort();
        return;
    }
    switch (toolSocket_->state()) {
    case QAbstractSocket::UnconnectedState:
        // Non-blocking; the word that opens the connection is not delivered.
        toolSocket_->connectToHost(host_, port_);
        return;
    case QAbstractSocket::ConnectedState:
        toolSocket_->write(word);
        toolSocket_->flush();
        return;
    default:
        // Still connecting or closing: the word is lost.
        return;
    }
}

void Notifier::onToolConnected()
{
    announce(QStringLiteral("ZuDuStart"));
}

} // namespace luva
