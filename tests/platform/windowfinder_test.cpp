// The window lookup by title against a real X server: a bare Xvfb of the test's own,
// with no window manager, and the same server with a client list on its root as a
// window manager publishes it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <vector>

#include "platform/windowfinder.h"

#ifdef LUVA_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace luva {
namespace {

// An Xvfb on the first free display, which it names itself (-displayfd).
class BareXServer {
public:
    // On any failure the constructor stores a reason in failure_ and returns with display_ empty;
    // SetUp then skips the test instead of failing it.
    BareXServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            failure_ = "Xvfb is not installed";
            return;
        }
        process_.setProgram(xvfb);
        // With -displayfd 1, Xvfb picks a free display and writes its number and a newline to
        // descriptor 1, its standard output. "-nolisten tcp" keeps the server off the network, and
        // one small 24-bit screen is enough for windows that are only looked up.
        process_.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
        // Separate channels keep stderr out of the stdout that carries the number, so the number
        // parses, and stderr is still there for the failure message.
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        if (!process_.waitForStarted(10000)) {
            failure_ = "Xvfb does not start: " + process_.errorString().toStdString();
            return;
        }
        QByteArray out;
        // The number can arrive in pieces, so reading continues until a newline appears, the
        // process exits, or ten seconds pass with no output.
        while (!out.contains('\n') && process_.state() == QProcess::Running
               && process_.waitForReadyRead(10000))
            out += process_.readAllStandardOutput();
        bool ok = false;
        // trimmed() drops the newline; toInt fails on empty output, which is what remains when
        // Xvfb exits or stays silent.
        const int number = out.trimmed().toInt(&ok);
        if (!ok) {
            failure_ = "Xvfb named no display: " + process_.readAllStandardError().toStdString();
            return;
        }
        // For example, a number of 99 gives ":99", the form xcb_connect takes.
        display_ = ":" + std::to_string(number);
    }
    // Stops the server gently first and kills it only if it has not ended within five seconds; a
    // server that never started is left alone.
    ~BareXServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    // Each object owns exactly one server process, and only that object stops it.
    BareXServer(const BareXServer&) = delete;
    BareXServer& operator=(const BareXServer&) = delete;

    // Empty when the server runs.
    const std::string& failure() const { return failure_; }
    const std::string& display() const { return display_; }

private:
    QProcess process_;
    std::string failure_;
    std::string display_;
};

// Lets Connection call xcb_disconnect when a Client is destroyed.
struct XcbDisconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// One X client: the program whose window is looked for, or the one looking.
class Client {
public:
    // xcb_connect returns a connection object even when it fails, so ok() must also check
    // xcb_connection_has_error.
    explicit Client(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
    bool ok() const { return c_ && !xcb_connection_has_error(c_.get()); }
    xcb_connection_t* get() const { return c_.get(); }
    // The root window of the first screen, which is the only screen the server was started with.
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_.get())).data->root; }

    // only_if_exists is 0, so a name the server does not know yet is created. A missing reply
    // gives XCB_ATOM_NONE. The reply is allocated by xcb and released with free, which also
    // accepts null.
    xcb_atom_t atom(const char* name) const
    {
        const auto cookie = xcb_intern_atom(c_.get(), 0, uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_.get(), cookie, nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    // A mapped top-level window; the title goes into _NET_WM_NAME (UTF-8), or into the
    // older WM_NAME (Latin-1) only.
    xcb_window_t window(const QString& title, bool netName = true)
    {
        // The window is a child of the root, so it is top-level; with no window manager it is
        // found among the root's children.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_.get())).data;
        const xcb_window_t w = xcb_generate_id(c_.get());
        xcb_create_window(c_.get(), XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 100, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // With format 8 the length counts bytes, so it is the size of the encoded title, not its
        // character count.
        if (netName) {
            const QByteArray utf8 = title.toUtf8();
            xcb_change_property(c_.get(), XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"),
                                atom("UTF8_STRING"), 8, uint32_t(utf8.size()), utf8.constData());
        } else {
            const QByteArray latin1 = title.toLatin1();
            xcb_change_property(c_.get(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                                8, uint32_t(latin1.size()), latin1.constData());
        }
        // The finder uses a connection of its own, and its requests are not ordered with this
        // one's; without the sync it could look before the window and its title exist.
        xcb_map_window(c_.get(), w);
        sync();
        return w;
    }

    // What a window manager publishes: the windows it manages, on the root.
    void publishClientList(const std::vector<xcb_window_t>& windows)
    {
        // With format 32 the count is the number of window ids; an empty vector still creates the
        // property, with no entries.
        xcb_change_property(c_.get(), XCB_PROP_MODE_REPLACE, root(), atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, uint32_t(windows.size()), windows.data());
        sync();
    }

    // Waits until the server has done everything asked so far.
    void sync() const { std::free(xcb_get_input_focus_reply(c_.get(), xcb_get_input_focus(c_.get()), nullptr)); }

private:
    // Closed by XcbDisconnect when the Client goes away.
    Connection c_;
};

// Each test gets a server of its own and two clients: program makes the windows, and finder looks
// for them over a separate connection, as the real lookup runs apart from the watched program.
class WindowLookupOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.failure().empty())
            GTEST_SKIP() << "no X server can start here: " << server.failure();
        program = std::make_unique<Client>(server.display());
        finder = std::make_unique<Client>(server.display());
        ASSERT_TRUE(program->ok() && finder->ok()) << "cannot connect to " << server.display();
    }
    // The lookup is always run over the finder's connection, never over the connection that made
    // the windows.
    bool found(const QString& title) const { return x11HasWindow(finder->get(), title); }

    BareXServer server;
    std::unique_ptr<Client> program;
    std::unique_ptr<Client> finder;
};

// Each case creates its windows, looks up one title, then destroys the windows and syncs, so the
// next case starts with a bare root. The table shows the match is on the whole title and is
// case-sensitive.
TEST_F(WindowLookupOnX, BareServerFindsTheTitleAmongTheRootsChildren)
{
    struct Case {
        const char* label;
        std::vector<const char*> windows; // titles in _NET_WM_NAME
        const char* title;
        bool expected;
    };
    const Case cases[] = {
        {"the test tool", {"Stendo"}, "Stendo", true},
        {"its second edition is another title", {"Stendo"}, "Stendo-2", false},
        {"the second edition", {"Stendo-2"}, "Stendo-2", true},
        {"a longer title is no match", {"Stendo-2"}, "Stendo", false},
        {"the title only whole", {"Stendo"}, "Stend", false},
        {"letter case counts", {"Stendo"}, "stendo", false},
        {"among other windows", {"Терминал", "Stendo-2", "Stendo"}, "Stendo", true},
        {"no window", {}, "Stendo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<xcb_window_t> made;
        for (const char* title : c.windows)
            made.push_back(program->window(QString::fromUtf8(title)));
        EXPECT_EQ(found(QString::fromUtf8(c.title)), c.expected);
        for (xcb_window_t w : made)
            xcb_destroy_window(program->get(), w);
        // The destroys must be done before the next case looks, or windows from the previous case
        // could still be found.
        program->sync();
    }
}

TEST_F(WindowLookupOnX, OlderNamePropertyIsReadWhereTheUtf8OneIsMissing)
{
    // The title is Latin, so toLatin1 keeps it whole in WM_NAME.
    program->window(QStringLiteral("Stendo"), false);
    EXPECT_TRUE(found(QStringLiteral("Stendo")));
    EXPECT_FALSE(found(QStringLiteral("Stendo-2")));
}

// Once _NET_CLIENT_LIST exists on the root, only the windows it lists count: the unlisted window
// with the searched title is not found.
TEST_F(WindowLookupOnX, WithAWindowManagerOnlyItsClientsCount)
{
    program->window(QStringLiteral("Stendo"));
    const xcb_window_t managed = program->window(QStringLiteral("Stendo-2"));
    program->publishClientList({managed});
    EXPECT_TRUE(found(QStringLiteral("Stendo-2")));
    EXPECT_FALSE(found(QStringLiteral("Stendo")));
    // the list is what counts, also when it names no window at all
    program->publishClientList({});
    // The window titled with the searched title still exists; it is not found only because the
    // list is empty.
    EXPECT_FALSE(found(QStringLiteral("Stendo-2")));
}

TEST(WindowLookup, NoConnectionFindsNothing)
{
    // A null connection gives false; no server is needed for this test.
    EXPECT_FALSE(x11HasWindow(nullptr, QStringLiteral("Stendo")));
}

} // namespace
} // namespace luva

#else

// Without xcb the file builds only this skipped test, so the suite still reports the lookup.
TEST(WindowLookupOnX, NeedsXcb)
{
    GTEST_SKIP() << "built without xcb: the lookup finds no window anywhere";
}

#endif
