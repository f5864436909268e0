/*
 * Decides which action words each build sends to the maker's test tool and delivers them over the
 * socket. notificationWords() builds the word table once and lists under each word the builds
 * whose profile sends its group. buildSendsWord() finds a word in that table and asks the profile
 * through sendsGroup(). A Notifier passes a word to sendWord() only when both hold, and sendWord()
 * writes it only while the tool's window exists and the socket is connected. The first word while
 * the window is open only opens the connection, and the connected signal then sends "ZuDuStart".
 */
#include "shell/notifier.h"

#include <QTcpSocket>

#include <algorithm>

#include "platform/cp1251.h"
#include "platform/guard.h"

namespace luva {

namespace {

bool sendsGroup(const Profile& profile, WordGroup group)
{
    // A build without a notifier sends no group, not even Every.
    if (!profile.hasNotifier)
        return false;
    const NotifierWords& words = profile.notifierWords;
    switch (group) {
    case WordGroup::Every:
        return true;
    case WordGroup::AddressAndOptionsSheet:
        return words.addressAndOptionsSheet;
    case WordGroup::ModeChannels:
        return words.modeChannels;
    case WordGroup::BoardAndLoadSetting:
        return words.boardAndLoadSetting;
    case WordGroup::ReachSetting:
        return words.reachSetting;
    }
    // Reached only for a value outside the named groups.
    return false;
}

// A word that takes a value is listed by its stem, which ends in the blank before the value, such
// as "ZuDuRegim ".
bool isStem(const char* word)
{
    const QLatin1StringView w(word);
    return w.endsWith(QLatin1Char(' '));
}

} // namespace

const std::vector<WordEntry>& notificationWords()
{
    // Built once, on the first call; the builds of each entry are worked out from profileFor() of
    // every build in kAllBuilds.
    static const std::vector<WordEntry> words = [] {
        using enum WordGroup;
        std::vector<WordEntry> list{
            {"ZuDuStart", Every},
            {"ZuDuConnect", Every},
            {"warden", Every},
            {"Options", Every},
            {"IPDef", AddressAndOptionsSheet},
            {"ZuDuChanging", Every},
            {"Tablo", BoardAndLoadSetting},
            {"ZuDuReadRegistr", Every},
            {"ZuDuRegim ", Every}, // + mode tab index 0..3
            {"ZuDuRegSet", ModeChannels},
            {"ZuDuWriteRegim", Every},
            {"Chanel1", ModeChannels},
            {"Chanel2", ModeChannels},
            {"Chanel3", ModeChannels},
            {"Chanel4", Every},
            {"AllWork", Every},
            {"ZuDuNormirLoad", Every},
            {"ZuDuNormirWrite", Every},
            {"ZuDuIndent", Every},
            {"ZuDuIndentWrite", Every},
            {"ZuDuRegDateSet", Every},
            {"ZuDuTimeSet", Every},
            {"ZuDuOptionsShow", AddressAndOptionsSheet},
            {"ZuDuOptionsSet", AddressAndOptionsSheet},
            {"ZuDuFilterDef", AddressAndOptionsSheet},
            {"ZuDuOptionsWhrite", Every},
            {"ZuDuServiceOn", Every},
            {"ZuDuServiceOff", Every},
            {"ZuDuBtn1", Every},
            {"ZuDuBtn2", Every},
            {"ZuDuBtn3", Every},
            {"ZuDuPereschet", Every},
            {"ZuDuReles", Every},
            {"ZuDuTuningMass", BoardAndLoadSetting},
            {"ZuDuPereschet2", BoardAndLoadSetting},
            {"Monitoring ", Every}, // + "True" or "False"
            {"MonGraf ", Every},    // + "True" or "False"
            {"ZuDuTuningVilet", ReachSetting},
            {"GetGruzTable", ReachSetting},
            {"CalcACP", ReachSetting},
            {"SaveGruzTable", ReachSetting},
            {"EnterTable", ReachSetting},
            {"ViletClose", ReachSetting},
        };
        for (WordEntry& e : list)
            for (Build b : kAllBuilds)
                if (sendsGroup(profileFor(b), e.group))
                    e.builds.push_back(b);
        return list;
    }();
    return words;
}

bool buildSendsWord(const Profile& profile, const QString& word)
{
    for (const WordEntry& e : notificationWords()) {
        const QLatin1StringView listed(e.word);
        // A stem matches by prefix, so "ZuDuRegim 2" matches "ZuDuRegim "; any other entry must
        // equal the word exactly, so "ZuDuPereschet2" does not match "ZuDuPereschet". The first
        // matching entry decides.
        const bool match = isStem(e.word) ? word.startsWith(listed) : word == listed;
        if (match)
            return sendsGroup(profile, e.group);
    }
    // A word that is not in the table is never sent.
    return false;
}

Notifier::Notifier(const Profile& profile, QObject* parent)
    : QObject(parent), profile_(profile), finder_(desktopHasWindow)
{
    // With no socket, announce() returns at once, so such a build never looks for the tool's
    // window.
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
    if (!toolSocket_ || !buildSendsWord(profile_, word))
        return;
    // The word goes out in the CP1251 encoding, with nothing added around it.
    sendWord(cp1251::encode(word));
}

void Notifier::sendWord(const QByteArray& word)
{
    // With no finder, or no window with the tool's title, the word is dropped and any connection
    // is ended: an open one is closed gracefully, and a pending lookup or connect is aborted.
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
    // This goes through announce() again, so the window is looked up once more before "ZuDuStart"
    // is written on the new connection.
    announce(QStringLiteral("ZuDuStart"));
}

} // namespace luva
