#pragma once

// The player's windows as the desktop sees them on a private X server (support/XvfbServer.h):
// the titles of the windows it shows, read back through xcb. No window manager runs, so every
// window the player maps is a child of the root window.

#include "support/XvfbServer.h"

#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace orsentest {

// The titles of the windows shown on the display (mapped children of the root), as
// a title bar would read them: _NET_WM_NAME, else WM_NAME.
inline QStringList ShownWindowTitles(const QString &display)
{
    QStringList titles;
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return titles;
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
            QString title;
            if (!text(children[i], netName, utf8, &title))
                text(children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, &title);
            titles << title;
        }
        std::free(tree);
    }
    xcb_disconnect(connection);
    return titles;
}

} // namespace orsentest
