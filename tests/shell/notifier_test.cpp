// The test-tool notifier against a stand-in for the tool: a listening socket of the
// test's own on loopback, and a window finder double in place of the desktop.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <deque>
#include <memory>
#include <set>

#include "fixtures.h"
#include "shell/notifier.h"
#include "scriptedui.h"

namespace luva {
namespace {

using test::waitUntil;

// What the tool sees: every connection made to it and the bytes each one carried.
class FakeTool {
public:
    struct Connection {
        QTcpSocket* socket = nullptr;
        QByteArray bytes;
        bool closed = false;
    };

    FakeTool() { QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); }); }

    bool listen(quint16 port = 0) { return server_.listen(QHostAddress::LocalHost, port); }
    void stopListening() { server_.close(); }
    quint16 port() const { return server_.serverPort(); }

    const std::deque<Connection>& connections() const { return connections_; }
    const Connection& last() const { return connections_.back(); }
    bool lastReceived(const QByteArray& bytes) const
    {
        return !connections_.empty() && last().bytes == bytes;
    }
    // For failure messages.
    std::string lastBytes() const
    {
        return connections_.empty() ? "(no connection)" : last().bytes.toStdString();
    }

private:
    void accept()
    {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            connections_.push_back({s, {}, false});
            Connection* c = &connections_.back();
            QObject::connect(s, &QTcpSocket::readyRead, [c] { c->bytes += c->socket->readAll(); });
            QObject::connect(s, &QTcpSocket::disconnected, [c] { c->closed = true; });
        }
    }

    std::deque<Connection> connections_; // outlives the server's sockets
    QTcpServer server_;
};

// The desktop as the notifier sees it: whether a window of that title is open, and
// which titles were asked for.
struct Desktop {
    QString openTitle = QStringLiteral("Stendo");
    bool open = false;
    QStringList asked;

    WindowFinder finder()
    {
        return [this](const QString& title) {
            asked << title;
            return open && title == openTitle;
        };
    }
};

class NotifierTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tool.listen()); }

    std::unique_ptr<Notifier> makeNotifier(Build build)
    {
        auto n = std::make_unique<Notifier>(profileFor(build));
        n->setToolAddress(test::kLoopback, tool.port());
        n->setWindowFinder(desktop.finder());
        return n;
    }

    // The tool's window is open; a first word connects, "ZuDuStart" follows.
    void connectNotifier(Notifier& n, const QString& firstWord = QStringLiteral("ZuDuConnect"))
    {
        desktop.open = true;
        const size_t before = tool.connections().size();
        n.announce(firstWord);
        ASSERT_TRUE(waitUntil([&] {
            return tool.connections().size() == before + 1 && tool.lastReceived("ZuDuStart");
        })) << tool.connections().size() << " connection(s), last: " << tool.lastBytes();
    }

    FakeTool tool;
    Desktop desktop;
};

TEST_F(NotifierTest, NothingGoesOutWhileTheToolWindowIsAbsent)
{
    auto n = std::make_unique<Notifier>(profileFor(Build::Zudu4));
    n->setToolAddress(test::kLoopback, tool.port());

    // The desktop's own finder: off X11 no window is ever found.
    EXPECT_FALSE(desktopHasWindow(QStringLiteral("Stendo")));
    n->announce(QStringLiteral("ZuDuConnect"));
    n->announce(QStringLiteral("warden"));

    n->setWindowFinder(desktop.finder());
    n->announce(QStringLiteral("Options"));
    n->announce(QStringLiteral("ZuDuRegim 1"));
    EXPECT_EQ(desktop.asked, QStringList({"Stendo", "Stendo"}));

    // Had any of those connected, this word would have gone out on that connection.
    connectNotifier(*n, QStringLiteral("ZuDuChanging"));
    n->announce(QStringLiteral("AllWork"));
    ASSERT_TRUE(waitUntil([&] { return tool.lastReceived("ZuDuStartAllWork"); }))
        << tool.lastBytes();
    EXPECT_EQ(tool.connections().size(), 1u);
}

TEST_F(NotifierTest, FirstWordConnectsThenWordsArriveAsOneStream)
{
    auto n = makeNotifier(Build::Zudu4);
    desktop.open = true;
    n->announce(QStringLiteral("ZuDuConnect"));
    ASSERT_TRUE(waitUntil([&] { return tool.lastReceived("ZuDuStart"); })) << tool.lastBytes();

    // Back to back, nothing between them: eleven bytes, then fifteen.
    n->announce(QStringLiteral("ZuDuRegim 2"));
    n->announce(QStringLiteral("Monitoring True"));
    n->announce(QStringLiteral("MonGraf False"));
    const QByteArray expected = "ZuDuStartZuDuRegim 2Monitoring TrueMonGraf False";
    ASSERT_TRUE(waitUntil([&] { return tool.last().bytes.size() >= expected.size(); }));
    EXPECT_EQ(tool.last().bytes.toStdString(), expected.toStdString());
    EXPECT_EQ(tool.connections().size(), 1u);
}

TEST_F(NotifierTest, ClosedToolWindowClosesTheConnectionAndReopeningStartsAnew)
{
    auto n = makeNotifier(Build::Norda);
    connectNotifier(*n);
    n->announce(QStringLiteral("warden"));

    desktop.open = false;
    n->announce(QStringLiteral("Options"));
    ASSERT_TRUE(waitUntil([&] { return tool.last().closed; }));
    EXPECT_EQ(tool.last().bytes.toStdString(), "ZuDuStartwarden");

    n->announce(QStringLiteral("ZuDuTimeSet")); // still closed: nothing
    connectNotifier(*n, QStringLiteral("ZuDuIndent"));
    n->announce(QStringLiteral("ZuDuIndentWrite"));
    ASSERT_TRUE(waitUntil([&] { return tool.lastReceived("ZuDuStartZuDuIndentWrite"); }))
        << tool.lastBytes();
    ASSERT_EQ(tool.connections().size(), 2u);
    EXPECT_EQ(tool.connections().front().bytes.toStdString(), "ZuDuStartwarden");
}

// A tool that refuses or drops the connection gets retried by the next word, and the
// technician sees no box about it.
TEST_F(NotifierTest, RefusedOrDroppedConnectionIsRetriedSilently)
{
    test::ScriptedUi ui;
    auto n = makeNotifier(Build::Zudu2w);
    auto* socket = n->findChild<QTcpSocket*>();
    ASSERT_NE(socket, nullptr);
    const auto attemptOver = [&] {
        return waitUntil([&] { return socket->state() == QAbstractSocket::UnconnectedState; });
    };
    desktop.open = true;

    const quint16 port = tool.port();
    tool.stopListening();
    n->announce(QStringLiteral("ZuDuConnect"));
    ASSERT_TRUE(attemptOver()); // refused
    ASSERT_TRUE(tool.listen(port));
    connectNotifier(*n, QStringLiteral("Options"));

    tool.last().socket->close(); // the tool drops it
    ASSERT_TRUE(attemptOver());
    connectNotifier(*n, QStringLiteral("Options"));
    n->announce(QStringLiteral("Tablo"));
    ASSERT_TRUE(waitUntil([&] { return tool.lastReceived("ZuDuStartTablo"); })) << tool.lastBytes();
    EXPECT_EQ(tool.connections().size(), 2u);
    EXPECT_TRUE(ui.shown().empty());
}

// Who sends what. The word list is cut to the builds' columns; 5 and 1b send nothing.
struct WordRow {
    const char* word;
    std::set<Build> senders;
};

const std::set<Build> kFour{Build::Zudu4, Build::Zudu2w, Build::Zudu1a, Build::Norda};

const std::vector<WordRow> kWordRows{
    {"ZuDuStart", kFour},
    {"ZuDuConnect", kFour},
    {"IPDef", {Build::Zudu4, Build::Zudu2w, Build::Norda}},
    {"Tablo", {Build::Zudu4, Build::Zudu2w}},
    {"ZuDuRegim 0", kFour},
    {"ZuDuRegim 3", kFour},
    {"ZuDuRegSet", {Build::Zudu4, Build::Zudu2w, Build::Zudu1a}},
    {"Chanel1", {Build::Zudu4, Build::Zudu2w, Build::Zudu1a}},
    {"Chanel4", kFour},
    {"ZuDuOptionsShow", {Build::Zudu4, Build::Zudu2w, Build::Norda}},
    {"ZuDuOptionsWhrite", kFour},
    {"ZuDuPereschet", kFour},
    {"ZuDuPereschet2", {Build::Zudu4, Build::Zudu2w}},
    {"ZuDuTuningMass", {Build::Zudu4, Build::Zudu2w}},
    {"Monitoring False", kFour},
    {"MonGraf True", kFour},
    {"ZuDuTuningVilet", {Build::Zudu1a}},
    {"EnterTable", {Build::Zudu1a}},
    {"ViletClose", {Build::Zudu1a}},
    {"ZuDuStartX", {}}, // words match whole, only the valued ones by their stem
};

TEST(NotificationWords, EachBuildSendsItsColumn)
{
    for (Build b : kAllBuilds) {
        for (const WordRow& row : kWordRows) {
            SCOPED_TRACE(profileFor(b).id.toStdString() + " " + row.word);
            EXPECT_EQ(buildSendsWord(profileFor(b), QString::fromLatin1(row.word)), row.senders.count(b) == 1);
        }
    }
}

TEST(NotificationWords, ListedOnceAndNeverForTheBuildsWithoutNotifier)
{
    std::set<QByteArray> seen;
    for (const WordEntry& e : notificationWords()) {
        SCOPED_TRACE(e.word);
        EXPECT_TRUE(seen.insert(e.word).second);
        EXPECT_FALSE(e.builds.empty());
        for (Build b : e.builds)
            EXPECT_TRUE(kFour.count(b) == 1) << profileFor(b).id.toStdString();
    }
}

// On the wire: each build, with its own tool window, passes exactly its words.
TEST_F(NotifierTest, EachBuildPutsItsWordsOnTheWire)
{
    const std::vector<std::pair<Build, QString>> builds{
        {Build::Zudu4, "Stendo"},
        {Build::Zudu2w, "Stendo"},
        {Build::Zudu1a, "Stendo-2"},
        {Build::Norda, "Stendo"},
    };
    for (const auto& [build, title] : builds) {
        SCOPED_TRACE(profileFor(build).id.toStdString());
        desktop.openTitle = title;
        desktop.asked.clear();
        auto n = makeNotifier(build);
        connectNotifier(*n);

        QByteArray expected = "ZuDuStart";
        for (const WordRow& row : kWordRows) {
            n->announce(QString::fromLatin1(row.word));
            if (row.senders.count(build))
                expected += row.word;
        }
        n->announce(QStringLiteral("AllWork")); // every one of them sends it: the end mark
        expected += "AllWork";
        ASSERT_TRUE(waitUntil([&] { return tool.last().bytes.endsWith("AllWork"); }));
        EXPECT_EQ(tool.last().bytes.toStdString(), expected.toStdString());
        EXPECT_EQ(desktop.asked.size(), desktop.asked.count(title));
    }
}

TEST_F(NotifierTest, BuildsWithoutNotifierNeverLookForTheToolWindow)
{
    desktop.open = true;
    for (Build build : {Build::Zudu5, Build::Zudu1b}) {
        auto n = makeNotifier(build);
        EXPECT_EQ(n->findChild<QTcpSocket*>(), nullptr); // no socket at all
        for (const WordEntry& e : notificationWords())
            n->announce(QString::fromLatin1(e.word) + (QLatin1StringView(e.word).endsWith(' ')
                                                              ? QStringLiteral("1")
                                                              : QString()));
    }
    EXPECT_TRUE(desktop.asked.isEmpty());
}

} // namespace
} // namespace luva
