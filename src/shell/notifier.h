#pragma once
// Announces the technician's actions, as short ASCII words, to the maker's test tool
// while that tool's window is open: the words go over a local TCP socket as one
// unbroken stream (no separator, no terminator).
#include <QObject>
#include <QString>

#include <vector>

#include "profile/profile.h"
#include "platform/windowfinder.h"

class QTcpSocket;

namespace luva {

// The words and who sends them. A word that takes a value ("ZuDuRegim 2",
// "Monitoring True") is listed by its stem, which ends in the blank before the value.
enum class WordGroup {
    Every, // every build with a notifier
    AddressAndOptionsSheet,
    ModeChannels,
    BoardAndLoadSetting,
    ReachSetting,
};
struct WordEntry {
    const char* word;
    WordGroup group;
    std::vector<Build> builds; // the builds whose profile sends the group
};
const std::vector<WordEntry>& notificationWords();
bool buildSendsWord(const Profile& profile, const QString& word);

class Notifier : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kToolPort = 33568;

    explicit Notifier(const Profile& profile, QObject* parent = nullptr);
    ~Notifier() override;

    // announce: the word goes out when this build sends it and the tool's window exists.
    void announce(const QString& word);

    // Seams for tests: the window lookup and the tool's address.
    void setWindowFinder(WindowFinder finder);
    void setToolAddress(const QString& host, quint16 port);

private:
    void sendWord(const QByteArray& word);
    void onToolConnected();

    const Profile& profile_;
    WindowFinder finder_;
    QString host_ = QStringLiteral("127.0.0.1");
    quint16 port_ = kToolPort;
    QTcpSocket* toolSocket_ = nullptr; // none in the builds without a notifier
};

} // namespace luva
