// The words the main window announces to the test tool, per build.
#include "mainwindow_fixture.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace luva::test {
namespace {

class MainWindowWordsTest : public MainWindowTest {
protected:
    // A stand-in for the test tool on a port of its own.
    struct Tool {
        QTcpServer server;
        QByteArray bytes;
        QTcpSocket* peer = nullptr;
        Tool()
        {
            EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
            QObject::connect(&server, &QTcpServer::newConnection, [this] {
                peer = server.nextPendingConnection();
                QObject::connect(peer, &QTcpSocket::readyRead, [this] { bytes += peer->readAll(); });
            });
        }
    };
};

TEST_F(MainWindowWordsTest, ConnectLoginAndOptionsWords)
{
    const struct {
        Build build;
        const char* title;  // the tool window looked for; nullptr: none
        const char* stream; // after "ZuDuStart" of the connection
        bool reset;         // the options panel has "Сброс"
    } cases[] = {
        {Build::Zudu4, "Stendo", "ZuDuConnectwardenIPDefOptions", true},
        {Build::Zudu2w, "Stendo", "ZuDuConnectwardenIPDefOptions", true},
        {Build::Zudu1a, "Stendo-2", "wardenZuDuConnectOptions", false},
        {Build::Norda, "Stendo", "ZuDuConnectwardenIPDefOptions", true},
        {Build::Zudu5, nullptr, "", false},
        {Build::Zudu1b, nullptr, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        freshFolder();
        writeSettings(QStringLiteral("Иванов"));
        setAccessCode();
        Tool tool;
        MainWindow& f = open(c.build);
        session().notifier.setToolAddress(kLoopback, tool.server.serverPort());
        QStringList asked;
        session().notifier.setWindowFinder([&](const QString& title) {
            asked << title;
            return true;
        });
        f.show(); // "ZuDuStart" opens the connection, which then says "ZuDuStart"
        if (c.title)
            ASSERT_TRUE(waitUntil([&] { return tool.bytes == "ZuDuStart"; }));
        login();
        f.onOptionsClicked();
        EXPECT_EQ(controlsOf(f).resetHostButton->isVisibleTo(controlsOf(f).optionsPanel), c.reset);
        if (c.reset)
            f.onResetHostClicked();
        f.onCloseOptionsClicked();
        const QByteArray expected = c.title ? "ZuDuStart" + QByteArray(c.stream) : QByteArray();
        waitUntil([&] { return tool.bytes.size() >= expected.size(); }, 1000);
        EXPECT_EQ(tool.bytes, expected);
        if (c.title)
            EXPECT_EQ(asked.value(0), QString::fromUtf8(c.title));
        else
            EXPECT_TRUE(asked.isEmpty());
        f.onConnectClicked();
        closeWindows();
    }
}

TEST_F(MainWindowWordsTest, BoardAndSettingsWordsWithoutLogin)
{
    const struct {
        Build build;
        const char* stream;
    } cases[] = {
        {Build::Zudu4, "Tablo"},          // the board button says its word even without login
        {Build::Zudu1a, "ZuDuChanging"},  // the settings word comes after the handling, always
        {Build::Norda, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        freshFolder();
        Tool tool;
        MainWindow& f = open(c.build);
        session().notifier.setToolAddress(kLoopback, tool.server.serverPort());
        session().notifier.setWindowFinder([](const QString&) { return true; });
        f.show();
        ASSERT_TRUE(waitUntil([&] { return tool.bytes == "ZuDuStart"; }));
        f.onBoardClicked();
        f.onSettingsClicked();
        const QByteArray expected = "ZuDuStart" + QByteArray(c.stream);
        waitUntil([&] { return tool.bytes.size() >= expected.size(); }, 1000);
        EXPECT_EQ(tool.bytes, expected);
    }
}

} // namespace
} // namespace luva::test
