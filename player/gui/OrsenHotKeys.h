#pragma once

// System-wide hot keys of the player: key grabs on the X server's root window, read
// from the application's own connection before Qt sees the events. Under Wayland or
// offscreen there is no such grab; the object then says so once in the journal and
// registers nothing.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols; // xcb_key_symbols_t

class TOrsenHotKeys : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TOrsenHotKeys(QObject *parent = nullptr);
    ~TOrsenHotKeys() override;
    TOrsenHotKeys(const TOrsenHotKeys &) = delete;
    TOrsenHotKeys &operator=(const TOrsenHotKeys &) = delete;

    bool Available() const { return m_connection != nullptr; }

    // Grabs the key with Alt and/or Meta (the "Win" key) on the root window. False when
    // the server refused it (another program holds it) or there are no grabs here; a
    // refused key is journaled as "<text> couldn't be assigned to a hotkey.".
    bool Register(Qt::KeyboardModifiers modifiers, Qt::Key key);
    int RegisteredCount() const { return int(m_grabs.size()); }

    // "Alt+Win+Left": the text a pressed hot key is reported with.
    static QString HotKeyText(Qt::KeyboardModifiers modifiers, Qt::Key key);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void HotKeyPressed(const QString &text);

private:
    struct Grab {
        std::uint8_t KeyCode;
        std::uint16_t Modifiers;
        QString Text;
    };
    void readModifierMasks();
    std::uint16_t maskOf(Qt::KeyboardModifiers modifiers) const;
    void ungrab(std::uint8_t keyCode, std::uint16_t modifiers);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    _XCBKeySymbols *m_symbols = nullptr;
    std::vector<Grab> m_grabs;
    std::uint16_t m_altMask = 0;
    std::uint16_t m_superMask = 0;
    std::uint16_t m_numLockMask = 0;
};
