#pragma once

// The programs' windows as the desktop sees them on a private X server (support/XvfbServer.h):
// the titles and places of the windows shown, read back through xcb. Without a window manager
// every window a program maps is a child of the root window; with one (DesktopWindowManager),
// the root's children are the frames it put around them, title bar and borders included.

#include "support/XvfbServer.h"

#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace orsentest {

namespace xdisplay {

inline xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// The first 32-bit value of a window's property, when it has one.
inline bool cardinal(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, quint32 *value)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr);
    const bool found = reply && reply->type != XCB_ATOM_NONE && reply->format == 32 &&
                       xcb_get_property_value_length(reply) >= 4;
    if (found)
        std::memcpy(value, xcb_get_property_value(reply), 4);
    std::free(reply);
    return found;
}

inline bool hasProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 0), nullptr);
    const bool found = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return found;
}

inline xcb_window_t rootOf(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Waits until the server has carried out what the connection sent: a connection closed just
// after its last request may be dropped, on a busy machine, before the server reads them.
inline bool carriedOut(xcb_connection_t *connection)
{
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool done = reply != nullptr;
    std::free(reply);
    return done;
}

// What the window manager sends when the user clicks a window's close button; true once the
// server has passed it on.
inline bool askToClose(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_generic_error_t *error =
        xcb_request_check(connection, xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                             reinterpret_cast<const char *>(&event)));
    std::free(error);
    return !error;
}

} // namespace xdisplay

// A window shown on the display (a mapped child of the root): its title as a title bar would
// read it (_NET_WM_NAME, else WM_NAME; under a window manager the framed program window's) and
// its place on the screen (under a window manager its frame's).
struct ShownWindow {
    QString Title;
    QRect Frame;
};

inline QList<ShownWindow> ShownWindows(const QString &display)
{
    QList<ShownWindow> windows;
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return windows;
    }
    const xcb_atom_t netName = xdisplay::atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = xdisplay::atom(connection, "UTF8_STRING");
    const xcb_atom_t wmState = xdisplay::atom(connection, "WM_STATE");
    const auto text = [connection](xcb_window_t window, xcb_atom_t property, xcb_atom_t type, QString *out) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr);
        const bool found = reply && reply->type != XCB_ATOM_NONE;
        if (found)
            *out = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                     xcb_get_property_value_length(reply));
        std::free(reply);
        return found;
    };
    const auto title = [&](xcb_window_t window, QString *out) {
        return text(window, netName, utf8, out) || text(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, out);
    };
    // The program's window inside a window manager's frame: the one it gave WM_STATE.
    const std::function<bool(xcb_window_t, int, QString *)> framedTitle = [&](xcb_window_t window, int depth,
                                                                              QString *out) {
        if (xdisplay::hasProperty(connection, window, wmState))
            return title(window, out);
        xcb_query_tree_reply_t *tree =
            depth > 0 ? xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr)
                      : nullptr;
        bool found = false;
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
                found = framedTitle(children[i], depth - 1, out);
            std::free(tree);
        }
        return found;
    };
    const xcb_window_t root = xdisplay::rootOf(connection);
    // A window manager's own window that names it (mapped, off the screen) is none of the programs'.
    quint32 windowManager = XCB_WINDOW_NONE;
    xdisplay::cardinal(connection, root, xdisplay::atom(connection, "_NET_SUPPORTING_WM_CHECK"),
                       &windowManager);
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            if (children[i] == windowManager)
                continue;
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!shown)
                continue;
            ShownWindow window;
            if (!title(children[i], &window.Title))
                framedTitle(children[i], 3, &window.Title);
            xcb_get_geometry_reply_t *geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
            if (geometry)
                window.Frame = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                                     geometry->height + 2 * geometry->border_width);
            std::free(geometry);
            windows << window;
        }
        std::free(tree);
    }
    xcb_disconnect(connection);
    return windows;
}

// The titles of the windows shown on the display.
inline QStringList ShownWindowTitles(const QString &display)
{
    QStringList titles;
    for (const ShownWindow &window : ShownWindows(display))
        titles << window.Title;
    return titles;
}

// A window manager on the display, as a user's desktop has one: openbox, which frames every
// window with a title bar and borders and keeps the whole screen as the available area.
class DesktopWindowManager {
public:
    ~DesktopWindowManager() { Stop(); }

    // Empty once the window manager runs on the display, else why it does not.
    QString Start(const QString &display)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (program.isEmpty())
            return QStringLiteral("openbox is not installed (deps/debian-packages.txt lists it)");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(10000))
            return QStringLiteral("openbox did not start: ") + m_process.errorString();
        // It runs once it names itself on the root (_NET_SUPPORTING_WM_CHECK) and has given the
        // desktop its work area.
        const QDeadlineTimer deadline(30000);
        while (m_process.state() == QProcess::Running && !deadline.hasExpired()) {
            if (running(display))
                return QString();
            QThread::msleep(50);
        }
        Stop();
        return QStringLiteral("openbox did not take the display ") + display;
    }

    void Stop() { zvtest::EndServerProcess(m_process); }

private:
    static bool running(const QString &display)
    {
        xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        bool named = false;
        if (!xcb_connection_has_error(connection)) {
            const xcb_window_t root = xdisplay::rootOf(connection);
            quint32 check = 0;
            named = xdisplay::cardinal(connection, root,
                                       xdisplay::atom(connection, "_NET_SUPPORTING_WM_CHECK"), &check) &&
                    check != 0 &&
                    xdisplay::hasProperty(connection, root, xdisplay::atom(connection, "_NET_WORKAREA"));
        }
        xcb_disconnect(connection);
        return named;
    }

    QProcess m_process;
};

} // namespace orsentest
