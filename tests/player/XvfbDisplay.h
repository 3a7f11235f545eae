#pragma once

// The player's windows as the desktop sees them on a private X server (support/XvfbServer.h):
// the titles and places of the windows it shows, read back through xcb. No window manager
// runs, so every window the player maps is a child of the root window.

#include "support/XvfbServer.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace orsentest {

// A window shown on the display (a mapped child of the root): its title as a title bar would
// read it (_NET_WM_NAME, else WM_NAME) and its place on the screen.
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
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    const xcb_atom_t netName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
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
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!shown)
                continue;
            ShownWindow window;
            if (!text(children[i], netName, utf8, &window.Title))
                text(children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, &window.Title);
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

} // namespace orsentest
