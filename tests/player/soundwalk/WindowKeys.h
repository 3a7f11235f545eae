/*
 * Finds another program's window by its process id, gives it the input focus, and then feeds key
 * presses and releases to the server. One connection, opened by the constructor, and the key
 * symbol table made from it serve every call. FocusWindowOf comes before Chord, because the faked
 * keys name no window and land wherever the focus is. Requests are buffered, so both methods flush
 * before they return.
 */
#pragma once

// Keys pressed in another program's window on an X server, as a user does: the window is given
// the input focus (as a window manager does when it is clicked), and the keys go through the
// server's test extension.

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace soundwalk {

class WindowKeys {
public:
    static constexpr xcb_keysym_t kControlL = 0xffe3;
    static constexpr xcb_keysym_t kShiftL = 0xffe1;

    explicit WindowKeys(const QString &display) : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (!xcb_connection_has_error(m_connection))
            m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~WindowKeys()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        // A connection that failed to open is still an object that has to be released, so this
        // runs whether or not the symbol table was made.
        xcb_disconnect(m_connection);
    }
    WindowKeys(const WindowKeys &) = delete;
    WindowKeys &operator=(const WindowKeys &) = delete;

    // Must be true before FocusWindowOf or Chord is called: both need the setup data or symbol
    // table of a working connection.
    bool Ok() const { return m_symbols != nullptr; }

    // Gives the focus to the shown top-level window of the process whose title is not `notTitled`;
    // false when there is none.
    bool FocusWindowOf(qint64 pid, const QString &notTitled)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        const xcb_atom_t nameAtom = atom("_NET_WM_NAME");
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr);
        if (!tree)
            return false;
        xcb_window_t found = XCB_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        // Only direct children of the root are examined, and the first match ends the search.
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i) {
            const xcb_window_t window = children[i];
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
            // The reply is null when the window was destroyed after the tree was read; it then
            // counts as not shown.
            const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!shown)
                continue;
            const QByteArray owner = property(window, pidAtom, XCB_ATOM_CARDINAL);
            // A window without the property yields an empty array, while a process id takes 4
            // bytes.
            if (owner.size() < 4)
                continue;
            uint32_t ownerPid = 0;
            std::memcpy(&ownerPid, owner.constData(), 4);
            // An untitled window gives an empty string, so it still matches unless `notTitled` is
            // empty too.
            if (qint64(ownerPid) != pid || QString::fromUtf8(property(window, nameAtom, XCB_ATOM_ANY)) == notTitled)
                continue;
            found = window;
        }
        std::free(tree);
        if (found == XCB_NONE)
            return false;
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, found, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        return true;
    }

    // Presses the keys in order and lets go of them in reverse.
    void Chord(std::initializer_list<xcb_keysym_t> keys)
    {
        // Codes are looked up once, so each release uses the code that was pressed. For
        // {kControlL, kShiftL, key}, both modifiers are down while the key is struck, so modifiers
        // go first in the list.
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t key : keys) {
            xcb_keycode_t *found = xcb_key_symbols_get_keycode(m_symbols, key);
            codes.push_back(found ? found[0] : 0);
            std::free(found);
        }
        for (const xcb_keycode_t code : codes)
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char *name)
    {
        // The 1 asks for an existing atom only; XCB_ATOM_NONE means no client has created the
        // name, and property() then returns empty without asking the server.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return value;
    }
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        if (name == XCB_ATOM_NONE)
            return {};
        // The length counts 4-byte units, so at most 4096 bytes are read; the first 0 keeps the
        // property in place.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr);
        QByteArray value;
        // The bytes are copied because they lie inside the reply, which is freed below.
        if (reply)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols = nullptr;
};

} // namespace soundwalk
