/*
 * Grabs key combinations on the X11 root window and turns their presses into the HotKeyPressed
 * signal. The constructor borrows Qt's connection, finds the root window, reads which modifier
 * bits stand for Alt, Super and NumLock, and then installs the event filter. Register translates a
 * Qt key into key codes, grabs them and records them in m_grabs; nativeEventFilter compares
 * incoming presses with that list, and the destructor releases it. A null m_connection means that
 * no hot keys work here.
 */
#include "OrsenHotKeys.h"

#include "platform/LoggerUnit.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace {

// Key symbols of the X protocol's Latin-1 and function-key sets.
constexpr xcb_keysym_t kSymLeft = 0xff51;
constexpr xcb_keysym_t kSymUp = 0xff52;
constexpr xcb_keysym_t kSymRight = 0xff53;
constexpr xcb_keysym_t kSymDown = 0xff54;
constexpr xcb_keysym_t kSymNumLock = 0xff7f;
constexpr xcb_keysym_t kSymAltL = 0xffe9;
constexpr xcb_keysym_t kSymAltR = 0xffea;
constexpr xcb_keysym_t kSymSuperL = 0xffeb;
constexpr xcb_keysym_t kSymSuperR = 0xffec;

// Modifier bits a grab is compared on; the lock keys are not among them.
constexpr std::uint16_t kModifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                        XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

// Letters become lower-case symbols: Qt::Key_C gives 'a' + 2 = 'c'. Zero marks a key that is not
// supported, which Register refuses.
xcb_keysym_t keySymOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return xcb_keysym_t('0' + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Left:
        return kSymLeft;
    case Qt::Key_Right:
        return kSymRight;
    case Qt::Key_Up:
        return kSymUp;
    case Qt::Key_Down:
        return kSymDown;
    default:
        return 0;
    }
}

QString keyName(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Left:
        return QStringLiteral("Left");
    case Qt::Key_Right:
        return QStringLiteral("Right");
    case Qt::Key_Up:
        return QStringLiteral("Up");
    case Qt::Key_Down:
        return QStringLiteral("Down");
    default:
        // For letters and digits the Qt key value equals the character code, so Qt::Key_P gives
        // "P".
        return QString(QChar(key));
    }
}

xcb_connection_t *x11Connection()
{
    // The connection belongs to Qt and is not closed here. The result is null without a GUI
    // application or on a platform plug-in other than xcb.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

TOrsenHotKeys::TOrsenHotKeys(QObject *parent) : QObject(parent)
{
    m_connection = x11Connection();
    if (!m_connection) {
        Log(QStringLiteral("Global hot keys are not available on this desktop."), LogLevel::Warning);
        return;
    }
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) {
        Log(QStringLiteral("Global hot keys are not available on this desktop."), LogLevel::Warning);
        // Available, Register, the filter and the destructor test this pointer, so clearing it
        // switches the object off.
        m_connection = nullptr;
        return;
    }
    // The grabs go to the root window of the first screen.
    m_root = screens.data->root;
    m_symbols = xcb_key_symbols_alloc(m_connection);
    // Looks key codes up in m_symbols, so it has to follow the allocation.
    readModifierMasks();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TOrsenHotKeys::~TOrsenHotKeys()
{
    if (!m_connection)
        return;
    // The filter goes first, so that no press is matched against grabs that are being released.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const Grab &grab : m_grabs)
        ungrab(grab.KeyCode, grab.Modifiers);
    // Ungrab requests wait in the connection's buffer; the flush sends them off.
    xcb_flush(m_connection);
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

void TOrsenHotKeys::readModifierMasks()
{
    // The customary places, kept when the server does not reply or its mapping lacks the key.
    m_altMask = XCB_MOD_MASK_1;
    m_superMask = XCB_MOD_MASK_4;
    m_numLockMask = XCB_MOD_MASK_2;
    // The server's own mapping decides where Alt, Super and NumLock sit.
    const std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr),
        &std::free);
    if (!reply)
        return;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    std::uint16_t alt = 0, super = 0, numLock = 0;
    // Shift, Lock and Control (the first three) are fixed.
    for (int modifier = 3; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            // The table holds perModifier codes for each modifier in turn: with 4 codes each, Mod1
            // (modifier 3) fills places 12 to 15. Unused places are 0.
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code == 0)
                continue;
            const xcb_keysym_t sym = xcb_key_symbols_get_keysym(m_symbols, code, 0);
            // The shift yields the protocol's own mask: modifier 3 gives 8, which is
            // XCB_MOD_MASK_1, and modifier 6 gives 64, XCB_MOD_MASK_4.
            const auto bit = std::uint16_t(1u << modifier);
            if (sym == kSymAltL || sym == kSymAltR)
                alt |= bit;
            else if (sym == kSymSuperL || sym == kSymSuperR)
                super |= bit;
            else if (sym == kSymNumLock)
                numLock |= bit;
        }
    }
    // The lowest modifier holding the key, as the server reports its state.
    const auto lowest = [](std::uint16_t bits) { return std::uint16_t(bits & -int(bits)); };
    // With Super on both Mod3 and Mod4 the bits are 32 + 64 = 96, and 96 & -96 keeps 32, Mod3.
    // Zero means the key was not found, and the default stays.
    if (alt)
        m_altMask = lowest(alt);
    if (super)
        m_superMask = lowest(super);
    if (numLock)
        m_numLockMask = lowest(numLock);
}

std::uint16_t TOrsenHotKeys::maskOf(Qt::KeyboardModifiers modifiers) const
{
    // Control and Shift have fixed bits in X, while Alt and Super use those read from the server.
    // Other Qt modifiers are dropped.
    std::uint16_t mask = 0;
    if (modifiers & Qt::AltModifier)
        mask |= m_altMask;
    if (modifiers & Qt::MetaModifier)
        mask |= m_superMask;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}

QString TOrsenHotKeys::HotKeyText(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    // The order of the parts is fixed, however the flags were combined, so one hot key has one
    // text: Alt and Control with P give "Ctrl+Alt+P".
    QString text;
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("Win+");
    return text + keyName(key);
}

void TOrsenHotKeys::ungrab(std::uint8_t keyCode, std::uint16_t modifiers)
{
    // These must be the same four lock states that Register grabs. Releasing one that is not held
    // has no effect, so this also serves after a partly failed grab.
    for (const std::uint16_t lock : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK), m_numLockMask,
                                     std::uint16_t(XCB_MOD_MASK_LOCK | m_numLockMask)})
        xcb_ungrab_key(m_connection, keyCode, m_root, std::uint16_t(modifiers | lock));
}

bool TOrsenHotKeys::Register(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    if (!m_connection)
        return false;
    const QString text = HotKeyText(modifiers, key);
    const auto refused = [&text] {
        Log(text + QStringLiteral(" couldn't be assigned to a hotkey."), LogLevel::Warning);
        return false;
    };
    const xcb_keysym_t sym = keySymOf(key);
    // One symbol can sit on several keys, so the library returns a list ended by XCB_NO_SYMBOL. It
    // is allocated with malloc, hence std::free.
    const std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
        sym ? xcb_key_symbols_get_keycode(m_symbols, sym) : nullptr, &std::free);
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL)
        return refused();
    const std::uint16_t mask = maskOf(modifiers);
    bool any = false;
    for (const xcb_keycode_t *code = codes.get(); *code != XCB_NO_SYMBOL; ++code) {
        // NumLock and CapsLock change the state the server compares, so each
        // combination of them is grabbed as well.
        bool grabbed = true;
        // With Alt on Mod1 (8), CapsLock as 2 and NumLock on Mod2 (16), the grabbed masks are 8,
        // 10, 24 and 26.
        for (const std::uint16_t lock : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK), m_numLockMask,
                                         std::uint16_t(XCB_MOD_MASK_LOCK | m_numLockMask)}) {
            const xcb_void_cookie_t cookie =
                xcb_grab_key_checked(m_connection, 1, m_root, std::uint16_t(mask | lock), *code,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Waits for the server's answer, so a combination held by another client shows up here
            // as an error, which the caller has to free.
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                std::free(error);
                grabbed = false;
                break;
            }
        }
        if (!grabbed) {
            // Half a grab would fire only with some lock states: none of it stays.
            ungrab(*code, mask);
            // Another key code with the same symbol may still be free, so the loop goes on.
            continue;
        }
        // The mask is stored without lock bits, since the filter removes them from a press before
        // comparing.
        m_grabs.push_back({*code, mask, text});
        any = true;
    }
    xcb_flush(m_connection);
    // One grabbed key code is enough for success; the warning is logged only when none could be
    // had.
    return any ? true : refused();
}

bool TOrsenHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_connection || eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Bit 0x80 marks events sent through SendEvent; it is masked off to leave the bare event type.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // CapsLock and the mouse buttons are not in kModifierBits, and NumLock is taken out here: Alt
    // with NumLock arrives as 8 + 16 = 24 and is compared as 8.
    const std::uint16_t state = press->state & kModifierBits & std::uint16_t(~m_numLockMask);
    for (const Grab &grab : m_grabs) {
        if (grab.KeyCode == press->detail && grab.Modifiers == state) {
            emit HotKeyPressed(grab.Text);
            // Returning true ends the event's handling, so Qt does not see the key press as well.
            return true;
        }
    }
    return false;
}
