// The global hot keys on a real X server: the test starts Xvfb and runs this program
// again on it, where the child tests press keys through XTest.

#include "DesktopTestSupport.h"
#include "support/XvfbServer.h"

#include "player/gui/OrsenHotKeys.h"

#include "platform/LoggerUnit.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

// Set only for the child run. The parent test skips itself when it is there, and the child tests
// skip themselves when it isn't, so each process runs its own half.
constexpr char kChildVariable[] = "ORSEN_HOTKEYS_X11_CHILD";

// Only keys without a character need a constant. For a Latin letter the keysym equals the
// character code, as in xcb_keysym_t('x').
constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr xcb_keysym_t kSuperL = 0xffeb;
constexpr xcb_keysym_t kUp = 0xff52;

TEST(HotKeysUnderX, GrabbedKeysRunTheirCommands)
{
    // Without this the child would start another server and another child if its filter ever let
    // this test through.
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "this is the child on the X server";
    zvtest::XvfbServer server;
    const QString display = server.Start();
    if (display.isEmpty())
        GTEST_SKIP() << "no X server could be started";
    const zvtest::XvfbServer::ChildRun child =
        zvtest::XvfbServer::RunThisProgramOn(display, kChildVariable, QStringLiteral("HotKeysX11Child.*"));
    ASSERT_TRUE(child.ended) << "the child did not end";
    EXPECT_FALSE(child.crashed) << child.output.toStdString();
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    // The number is the count of HotKeysX11Child tests and has to change with them. It catches a
    // filter that matches too few tests, which would still end with exit code 0.
    EXPECT_TRUE(child.output.contains(QStringLiteral("[  PASSED  ] 4 tests"))) << child.output.toStdString();
    EXPECT_FALSE(child.output.contains(QStringLiteral("[  SKIPPED ]"))) << child.output.toStdString();
}

// Presses keys as a user would, through the server's test extension.
class XTestKeyboard {
public:
    // Connects to the display named by DISPLAY. xcb_connect returns an object even when it fails,
    // so the destructor may disconnect it in either case, while m_symbols stays null and Ok()
    // answers false.
    XTestKeyboard() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (!xcb_connection_has_error(m_connection))
            m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~XTestKeyboard()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    bool Ok() const { return m_symbols != nullptr; }

    // Presses the keys in order and lets go of them in reverse.
    void Chord(std::initializer_list<xcb_keysym_t> keys)
    {
        // All codes are looked up before the first press, so no lookup comes between the key
        // events of one chord.
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t key : keys)
            codes.push_back(CodeOf(key));
        for (const xcb_keycode_t code : codes)
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // xcb buffers requests; without the flush the server might not see the keys while the test
        // waits for them.
        xcb_flush(m_connection);
    }
    // Takes the first keycode that carries the keysym, or 0 when the keymap has none. The array is
    // allocated by xcb and must be freed by the caller; freeing null is harmless.
    xcb_keycode_t CodeOf(xcb_keysym_t key) const
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, key);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }
    // Holds the key as another program would, so the player's grab is refused.
    bool GrabOnRoot(xcb_keycode_t code, std::uint16_t modifiers)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, root, modifiers, code,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols = nullptr;
};

class HotKeysX11Child : public desktoptest::DesktopTest {
protected:
    void SetUp() override
    {
        // Skipping leaves before the base set-up, yet TearDown still runs, which is why the base
        // checks m_language before using it.
        if (!qEnvironmentVariableIsSet(kChildVariable))
            GTEST_SKIP() << "runs on the X server HotKeysUnderX starts";
        DesktopTest::SetUp();
        ASSERT_TRUE(m_keyboard.Ok());
    }
    // Waits for the hot key to arrive.
    static bool pressed(QSignalSpy &spy, int count = 1)
    {
        return trackcontrol::processUntil([&spy, count] { return spy.count() >= count; }, 10000);
    }

    // A connection of its own, separate from Qt's, so the keys come from another client. It is
    // made even when the test is skipped and must therefore cope with having no display.
    XTestKeyboard m_keyboard;
};

TEST_F(HotKeysX11Child, AltWinXPlaysOnce)
{
    desktoptest::DesktopForm form;
    ASSERT_TRUE(form.GlobalHotKeysAvailable());
    // The full set of hot keys; the test with a key held elsewhere expects one fewer.
    ASSERT_EQ(form.HotKeyManager->RegisteredCount(), 12);
    QSignalSpy keys(form.HotKeyManager, &TOrsenHotKeys::HotKeyPressed);
    QSignalSpy play(form.actPlay, &QAction::triggered);
    m_keyboard.Chord({kAltL, kSuperL, xcb_keysym_t('x')});
    ASSERT_TRUE(pressed(keys));
    // Leaves time for a second signal, so that a key reported twice would be seen in the count.
    QTest::qWait(100);
    EXPECT_EQ(keys.count(), 1);
    EXPECT_EQ(keys.at(0).at(0).toString(), QStringLiteral("Alt+Win+X"));
    EXPECT_EQ(play.count(), 1);
    // Without the modifiers X is no hot key.
    m_keyboard.Chord({xcb_keysym_t('x')});
    QTest::qWait(200);
    EXPECT_EQ(play.count(), 1);
}

TEST_F(HotKeysX11Child, AltWinUpOnAnInvertedBarStopsAtTheEnd)
{
    OrsenRegistry::WriteOrsenSkinFile(mainformtest::writeSkin(
        m_world.File(QStringLiteral("inverted.osp")), mainformtest::option("invert-volume-bar", "yes")));
    desktoptest::DesktopForm form;
    ASSERT_TRUE(form.RuntimeSkin().InvertVolumeBar());
    // On an inverted bar "up" lowers the position. From 3 the press has to end exactly on 0 and
    // not go below it.
    form.VolDIBSlider->SetPosition(3);
    QSignalSpy keys(form.HotKeyManager, &TOrsenHotKeys::HotKeyPressed);
    m_keyboard.Chord({kAltL, kSuperL, kUp});
    ASSERT_TRUE(pressed(keys));
    EXPECT_EQ(form.VolDIBSlider->Position(), 0);
}

TEST_F(HotKeysX11Child, AltWinAWhileTheSettingsAreAppliedDoesNothing)
{
    desktoptest::DesktopForm form;
    QAction *manager = form.ModuleActions().Action(TOrsenAction::PlaylistManager);
    const bool shown = manager->isChecked();
    QSignalSpy keys(form.HotKeyManager, &TOrsenHotKeys::HotKeyPressed);
    bool arrivedWhileApplying = false;
    // Runs inside ApplySettingsToWindows. Waiting for the key here handles events in the middle of
    // that call, so the key arrives while ApplyingSettings is still true.
    form.Manager()->DuringSetVisible = [&] {
        m_keyboard.Chord({kAltL, kSuperL, xcb_keysym_t('a')});
        arrivedWhileApplying = pressed(keys) && form.ApplyingSettings();
    };
    form.ApplySettingsToWindows();
    // Taken away before the second chord, since showing or hiding the manager again could run it
    // and press the key once more.
    form.Manager()->DuringSetVisible = {};
    ASSERT_TRUE(arrivedWhileApplying);
    EXPECT_EQ(manager->isChecked(), shown);
    // Afterwards the same key switches the manager.
    m_keyboard.Chord({kAltL, kSuperL, xcb_keysym_t('a')});
    // The spy still holds the press from the first half, so the new one is the second.
    ASSERT_TRUE(pressed(keys, 2));
    EXPECT_NE(manager->isChecked(), shown);
}

TEST_F(HotKeysX11Child, AKeyAnotherProgramHoldsIsJournaledAndTheRestAreRegistered)
{
    // Alt and Super as this server maps them; Mod1 and Mod4 on a usual keymap.
    ASSERT_TRUE(m_keyboard.GrabOnRoot(m_keyboard.CodeOf(xcb_keysym_t('z')), XCB_MOD_MASK_1 | XCB_MOD_MASK_4));
    TJournal *journal = Logger::startJournal(m_world.File(QStringLiteral("journal")), QStringLiteral("keys"));
    const QString journalFile = journal->fileName();
    {
        // The grab above comes first because the window registers its keys while it is made. X
        // refuses a second grab of the same key and modifiers, which leaves 11 of the 12.
        desktoptest::DesktopForm form;
        EXPECT_TRUE(form.GlobalHotKeysAvailable());
        EXPECT_EQ(form.HotKeyManager->RegisteredCount(), 11);
    }
    Logger::stopJournal();
    const QString written = QString::fromUtf8(zvtest::readAll(journalFile));
    EXPECT_TRUE(written.contains(QStringLiteral("Alt+Win+Z couldn't be assigned to a hotkey.")))
        << written.toStdString();
    EXPECT_EQ(written.count(QStringLiteral("couldn't be assigned")), 1);
    EXPECT_FALSE(written.contains(QStringLiteral("not available on this desktop")));
}

} // namespace
