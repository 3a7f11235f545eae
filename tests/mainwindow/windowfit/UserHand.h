#pragma once

// A user's hand on the X server the test program runs on: the pointer moved, its buttons pressed
// and a key held through the server's test extension, so that the window manager sees what it
// sees of a user's drag of a title bar or of a window's corner. And where the X server has a
// window's frame (the window manager's, title bar and borders included), not where the toolkit
// last heard it was.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <optional>

namespace windowfit {

inline xcb_connection_t *ProgramsXConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The program's connection and the window's own X window, once it is made on an X server.
struct XWindow {
    xcb_connection_t *Connection;
    xcb_window_t Id;
    xcb_window_t Root;
};

inline std::optional<XWindow> XWindowOf(const QWidget *window)
{
    xcb_connection_t *connection = ProgramsXConnection();
    const QWindow *handle = window->windowHandle();
    if (!connection || !handle || !handle->handle())
        return std::nullopt;
    return XWindow{connection, xcb_window_t(handle->winId()),
                   xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root};
}

// The window's frame as the X server has it: the root window's child that holds it (the window
// itself where nothing frames it). None off X or before the window is made.
inline std::optional<QRect> ServerFrameOf(const QWidget *window)
{
    const std::optional<XWindow> x = XWindowOf(window);
    if (!x)
        return std::nullopt;
    xcb_connection_t *connection = x->Connection;
    xcb_window_t outer = x->Id;
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, outer), nullptr);
        if (!tree)
            return std::nullopt;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == x->Root || parent == XCB_WINDOW_NONE)
            break;
        outer = parent;
    }
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, outer), nullptr);
    if (!geometry)
        return std::nullopt;
    const QRect frame(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width);
    std::free(geometry);
    return frame;
}

// Where the X server has the window's inside (its own rectangle, on the screen), or none.
inline std::optional<QRect> ServerInsideOf(const QWidget *window)
{
    const std::optional<XWindow> x = XWindowOf(window);
    if (!x)
        return std::nullopt;
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(x->Connection, xcb_get_geometry(x->Connection, x->Id), nullptr);
    xcb_translate_coordinates_reply_t *corner = xcb_translate_coordinates_reply(
        x->Connection, xcb_translate_coordinates(x->Connection, x->Id, x->Root, 0, 0), nullptr);
    std::optional<QRect> inside;
    if (geometry && corner)
        inside = QRect(corner->dst_x, corner->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(corner);
    return inside;
}

// The smallest size the window manager is told the window keeps (WM_NORMAL_HINTS), or none.
inline std::optional<QSize> AnnouncedMinimum(const QWidget *window)
{
    const std::optional<XWindow> x = XWindowOf(window);
    if (!x)
        return std::nullopt;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        x->Connection,
        xcb_get_property(x->Connection, 0, x->Id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
        nullptr);
    std::optional<QSize> minimum;
    // flags, x, y, width, height, min width, min height, ...; PMinSize is bit 4 of the flags.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 7 * 4) {
        const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply));
        if (values[0] & (1u << 4))
            minimum = QSize(int(values[5]), int(values[6]));
    }
    std::free(reply);
    return minimum;
}

// Lets the program (and the window manager, on its own time) answer for a moment.
inline void Answer(int ms)
{
    QElapsedTimer since;
    since.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    } while (since.elapsed() < ms);
}

class UserHand {
public:
    static constexpr xcb_keysym_t kAltL = 0xffe9;

    UserHand() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (!xcb_connection_has_error(m_connection))
            m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~UserHand()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    UserHand(const UserHand &) = delete;
    UserHand &operator=(const UserHand &) = delete;

    bool Ok() const { return m_symbols != nullptr; }

    // Presses button at from, moves to to in steps a hand takes (the program answering between
    // them), and lets go there; with a key held down the whole time when one is given.
    void Drag(const QPoint &from, const QPoint &to, quint8 button = 1, xcb_keysym_t held = 0)
    {
        xcb_keycode_t key = 0;
        if (held) {
            xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, held);
            key = codes ? codes[0] : 0;
            std::free(codes);
        }
        moveTo(from);
        Answer(30);
        if (key)
            fake(XCB_KEY_PRESS, key);
        fake(XCB_BUTTON_PRESS, button);
        Answer(30);
        constexpr int kSteps = 8;
        for (int step = 1; step <= kSteps; ++step) {
            moveTo(from + (to - from) * step / kSteps);
            Answer(15);
        }
        fake(XCB_BUTTON_RELEASE, button);
        if (key)
            fake(XCB_KEY_RELEASE, key);
        Answer(30);
    }

    // A click of the first button at place, as a user's on what stands there.
    void Click(const QPoint &place)
    {
        moveTo(place);
        Answer(30);
        fake(XCB_BUTTON_PRESS, 1);
        Answer(30);
        fake(XCB_BUTTON_RELEASE, 1);
        Answer(30);
    }

private:
    void moveTo(const QPoint &place)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(place.x()),
                            int16_t(place.y()), 0);
        xcb_flush(m_connection);
    }
    void fake(quint8 type, quint8 detail)
    {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols = nullptr;
};

} // namespace windowfit
