/*
 * Looks for a top-level window whose title equals a given string, and does so only on X11.
 * findOnX11 gathers window ids from every screen. For each screen it takes the window manager's
 * _NET_CLIENT_LIST where the root publishes one, and the root's children otherwise. It then sends
 * one name request per window before reading any reply. A window's UTF-8 _NET_WM_NAME is
 * preferred, with WM_NAME used when that is empty. x11HasWindow works on a caller's connection,
 * desktopHasWindow on Qt's own when the platform is xcb, and both return false without xcb
 * support.
 */
#include "platform/windowfinder.h"

#include <QGuiApplication>

#ifdef LUVA_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#endif

namespace luva {

#ifdef LUVA_HAVE_XCB
namespace {

// xcb hands replies over as malloc'ed memory that the caller must free(); XcbReply ties that to
// scope, so every early return releases the reply.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // With only_if_exists set to 1, a name the server does not know is not created and comes back
    // as XCB_ATOM_NONE; a failed request (null reply) also yields NONE, which every caller treats
    // as "not available".
    const auto cookie = xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name);
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property's text; UTF8_STRING as UTF-8, anything else (STRING) as Latin-1.
QString propertyText(xcb_get_property_reply_t* reply, xcb_atom_t utf8)
{
    // An absent property has type NONE, and a property not made of 8-bit items is not text; both
    // give an empty string, which findOnX11 treats as no name.
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE)
        return QString();
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    const int size = xcb_get_property_value_length(reply);
    return reply->type == utf8 ? QString::fromUtf8(data, size) : QString::fromLatin1(data, size);
}

// The window manager's list of top-level windows; nullopt when the root has none (no
// window manager that publishes its clients).
std::optional<std::vector<xcb_window_t>> clientList(xcb_connection_t* c, xcb_window_t root,
                                                    xcb_atom_t list)
{
    if (list == XCB_ATOM_NONE)
        return std::nullopt;
    // Length in 32-bit units: room for far more windows than a desktop holds.
    const auto cookie = xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 1u << 16);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    // A property of another type or item size yields nullopt, so the caller falls back to the
    // root's children. A present but empty list passes this check and gives an empty vector, with
    // no fallback.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32)
        return std::nullopt;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so it is divided by the id size: 12 bytes give 3 windows.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_window_t));
    return std::vector<xcb_window_t>(ids, ids + count);
}

// Without a window manager the top-level windows are the root's children.
std::vector<xcb_window_t> rootChildren(xcb_connection_t* c, xcb_window_t root)
{
    // A failed query tree gives a null reply and so an empty list.
    XcbReply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!reply)
        return {};
    const xcb_window_t* ids = xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(ids, ids + xcb_query_tree_children_length(reply.get()));
}

bool findOnX11(xcb_connection_t* c, const QString& title)
{
    const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");

    std::vector<xcb_window_t> windows;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        const auto managed = clientList(c, it.data->root, list);
        // Ids from all screens are appended into one list, in screen order.
        const auto onScreen = managed ? *managed : rootChildren(c, it.data->root);
        windows.insert(windows.end(), onScreen.begin(), onScreen.end());
    }

    // Ask for every name first, then read the answers: one round trip for all.
    struct Pending {
        bool askedNetName = false;
        xcb_get_property_cookie_t netName{};
        xcb_get_property_cookie_t wmName{};
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (xcb_window_t w : windows) {
        Pending p;
        // _NET_WM_NAME is requested only when both its atom and UTF8_STRING exist; otherwise only
        // WM_NAME is asked for.
        p.askedNetName = netName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE;
        if (p.askedNetName)
            p.netName = xcb_get_property(c, 0, w, netName, utf8, 0, 1024);
        // The length argument counts 32-bit units, so 1024 covers 4096 bytes; a longer title comes
        // back cut short and cannot match.
        p.wmName = xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        pending.push_back(p);
    }

    bool found = false;
    for (const Pending& p : pending) {
        // Every reply is collected, also after a match, so none is left queued.
        QString name;
        if (p.askedNetName) {
            XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, p.netName, nullptr));
            name = propertyText(r.get(), utf8);
        }
        // The WM_NAME reply is read for every window, even when _NET_WM_NAME already gave a name.
        XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, p.wmName, nullptr));
        if (name.isEmpty())
            name = propertyText(r.get(), utf8);
        // The comparison is exact and case-sensitive. An empty title matches any window that has
        // neither name.
        if (name == title)
            found = true;
    }
    return found;
}

} // namespace
#endif

bool x11HasWindow(void* connection, const QString& title)
{
#ifdef LUVA_HAVE_XCB
    // A null connection returns false without touching xcb.
    return connection && findOnX11(static_cast<xcb_connection_t*>(connection), title);
#else
    Q_UNUSED(connection);
    Q_UNUSED(title);
    return false;
#endif
}

bool desktopHasWindow(const QString& title)
{
#ifdef LUVA_HAVE_XCB
    // With no application object, or on any platform other than xcb (Wayland, for example),
    // nothing is searched.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // nativeInterface returns null when the application has no X11 interface, so both it and its
    // connection are checked.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    return findOnX11(x11->connection(), title);
#else
    Q_UNUSED(title);
    return false;
#endif
}

} // namespace luva
