// Every window of orsen a user can open, on a screen of 800 x 600: the player and its playlist
// manager at the first start and from places stored on a larger screen, and the dialogs of
// both windows, each within the screen's available area with its buttons visible, each Alt
// letter of its pages naming one control; and the program itself, started on a desktop of
// 800 x 600, shows both windows on it.

#include "mainwindow/windowfit/WindowFitSupport.h"

#include "player/OrsenProgramWorld.h"
#include "player/XvfbDisplay.h"
#include "player/mainform/MainFormSupport.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistHandler.h"
#include "player/core/PlaylistStore.h"
#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/PlaylistManagerForm.h"
#include "player/gui/PreferencesDialogForm.h"
#include "player/gui/SelectSkinDialogForm.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/DesktopColormap.h"
#include "foundation/gui/MessageBoxes.h"
#include "tools/gui/ExportPlaylistDialogForm.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <optional>
#include <utility>

namespace {

using windowfit::Faults;
using windowfit::OpenAndLook;

// The places a previous run stored: the player's corner, the manager's frame corner and inside
// size.
void storePlaces(TOrsenSettings &settings, const QPoint &player, const QRect &manager)
{
    settings.MainFormLeft = player.x();
    settings.MainFormTop = player.y();
    settings.PLMLeft = manager.x();
    settings.PLMTop = manager.y();
    settings.PLMWidth = manager.width();
    settings.PLMHeight = manager.height();
}

// What a run on a screen of 1280 x 1024 left: both windows far off a smaller screen.
const QPoint kPlayerOnALargerScreen(1100, 900);
const QRect kManagerOnALargerScreen(312, 500, 962, 520);

class PlayerWindowFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(windowfit::SmallScreen());
        // As the program's main() does (the colormap for a run on a real display).
        DesktopColormap::Install();
        WindowFit::Install();
        m_world.SetStorePath(QStringLiteral("data/store.ops"));
        QDir().mkpath(m_world.Resources() + QStringLiteral("/columns"));
        ASSERT_TRUE(QFile::copy(QFileInfo(mainformtest::builtBaseSkin()).absolutePath() +
                                    QStringLiteral("/../columns/orsencolumns.xml"),
                                m_world.Resources() + QStringLiteral("/columns/orsencolumns.xml")));
        m_language = TTranslationEngine::Create();
        m_language->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
        m_saved = TOrsenMainForm::Creators();
        TOrsenMainForm::Creators().PlaylistManager = [](TOrsenMainForm &owner) -> QWidget * {
            auto *manager = new TPlaylistManagerForm(*owner.DataModule(), &owner);
            manager->BuildPlaylistTree();
            manager->HidePluginsButton();
            return manager;
        };
        TOrsenMainForm::Creators().Preferences =
            [](TOrsenMainForm &owner) -> std::unique_ptr<IOrsenPreferencesDialog> {
            return std::make_unique<TPreferencesDialogBaseForm>(&owner, *owner.DataModule(), false);
        };
        TOrsenMainForm::Creators().SelectSkin = [](const QString &folder, TOrsenMainForm &owner) {
            return TSelectSkinDialogForm::SelectSkin(folder, &owner);
        };
        TContentsEmbedPanel::SetPlaylistExportCreator(
            [](QWidget *owner) { return std::make_unique<TExportPlaylistDialogBaseForm>(owner); });
    }
    void TearDown() override
    {
        TContentsEmbedPanel::SetPlaylistExportCreator({});
        TOrsenMainForm::Creators() = m_saved;
        m_language->LoadLanguageFile(QString());
    }

    // The settings file a previous run left.
    void writeSettings(const std::function<void(TOrsenSettings &)> &change)
    {
        TOrsenSettings settings;
        settings.SetDefaults();
        change(settings);
        QDir().mkpath(m_world.DataFolder());
        WriteStore(m_world.SettingsFile(), settings);
    }

    // The store of a previous run: the active playlist "Mine" with one file, which can be exported.
    void storeWithOneFile()
    {
        const QString file = m_world.WriteFile(QStringLiteral("music/Song.mp3"), QByteArray(1024, '\0'));
        TPlaylistHandler store;
        TPlaylistItem *mine = store.PlaylistCollection.Add(QStringLiteral("Mine"), QString(), QString());
        mine->AddEntry(file, QStringLiteral("Band"), QStringLiteral("Song"), QString(), QString(), QString(),
                       QString(), QString(), quint8(4), 0, 180, quint32(128), QString(), quint32(0));
        QDir().mkpath(m_world.File(QStringLiteral("data")));
        WriteStore(m_world.SetStorePath(QStringLiteral("data/store.ops")), store);
        writeSettings([](TOrsenSettings &s) { s.ActivePlaylistName = QStringLiteral("Mine"); });
    }

    static TPlaylistManagerForm *managerOf(const TOrsenMainForm &window)
    {
        return dynamic_cast<TPlaylistManagerForm *>(window.FindPlaylistManager());
    }

    // The player shown as the program starts it, with its manager once that has its place.
    static TPlaylistManagerForm *showBoth(TOrsenMainForm &window)
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        TPlaylistManagerForm *manager = managerOf(window);
        EXPECT_NE(manager, nullptr);
        if (!manager)
            return nullptr;
        EXPECT_TRUE(windowfit::waitFor([manager] { return manager->isVisible(); }));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(manager));
        // It places itself once the player has its skin's size.
        QCoreApplication::processEvents();
        windowfit::Settle(manager);
        windowfit::Settle(&window);
        return manager;
    }

    static std::string text(const QStringList &faults)
    {
        return faults.join(QStringLiteral("; ")).toStdString();
    }

    // Both windows on the screen, and the manager, which stays above the player, not over it;
    // under a window manager, once the program has placed both (a slow one answers late).
    static void expectStandingApart(const TOrsenMainForm &window, const TPlaylistManagerForm &manager)
    {
        if (windowfit::UnderWindowManager())
            windowfit::waitFor(
                [&] {
                    return Faults(&window).isEmpty() && Faults(&manager).isEmpty() &&
                           !windowfit::FrameOf(&manager).intersects(windowfit::FrameOf(&window));
                },
                5000);
        EXPECT_TRUE(Faults(&window).isEmpty()) << "the player: " << text(Faults(&window));
        EXPECT_TRUE(Faults(&manager).isEmpty()) << "the manager: " << text(Faults(&manager));
        EXPECT_FALSE(windowfit::FrameOf(&manager).intersects(windowfit::FrameOf(&window)))
            << windowfit::describe(windowfit::FrameOf(&manager)).toStdString() << " over the player at "
            << windowfit::describe(windowfit::FrameOf(&window)).toStdString();
    }

    mainformtest::SkinnedWorld m_world;
    std::shared_ptr<TTranslationEngine> m_language;
    TOrsenWindowCreators m_saved;
};

TEST_F(PlayerWindowFitTest, AtTheFirstStartBothWindowsStandOnTheScreenTheManagerBesideThePlayer)
{
    mainformtest::FakeEngineForm window;
    TPlaylistManagerForm *manager = showBoth(window);
    ASSERT_NE(manager, nullptr);
    expectStandingApart(window, *manager);
    // Each Alt letter names one control.
    EXPECT_EQ(windowfit::LetterClashes(manager), QStringList());
}

// The places a user left the windows in: on a screen of 1280 x 1024, or with the manager over
// the player (which then would stay hidden under it).
TEST_F(PlayerWindowFitTest, StoredPlacesOpenWithinThisScreenTheManagerApartFromThePlayer)
{
    struct StoredCase {
        const char *Name;
        QPoint Player;
        QRect Manager;
    };
    const StoredCase cases[] = {
        {"stored on a screen of 1280 x 1024", kPlayerOnALargerScreen, kManagerOnALargerScreen},
        // No side of the player has room for the manager: the player goes to the nearest edge.
        {"the player in the middle of this screen", QPoint(262, 240), QRect(50, 60, 700, 420)},
    };
    for (const StoredCase &c : cases) {
        SCOPED_TRACE(c.Name);
        writeSettings([&c](TOrsenSettings &s) { storePlaces(s, c.Player, c.Manager); });
        mainformtest::FakeEngineForm window;
        TPlaylistManagerForm *manager = showBoth(window);
        ASSERT_NE(manager, nullptr);
        expectStandingApart(window, *manager);
    }
}

// Where the two stored places keep the player uncovered, both windows stand there: the manager's
// frame at its stored corner (as the window gives it back at exit, not a title bar's height
// higher at each start), its inside at its stored size.
TEST_F(PlayerWindowFitTest, StoredPlacesThatFitStayAsTheyWere)
{
    writeSettings([](TOrsenSettings &s) {
        storePlaces(s, QPoint(0, 0), QRect(20, 150, 700, 420));
        // Framed, the window's bottom comes near the screen's: no magnet pulls it there.
        s.ScreenSnap = false;
    });
    mainformtest::FakeEngineForm window;
    TPlaylistManagerForm *manager = showBoth(window);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(window.pos(), QPoint(0, 0));
    EXPECT_EQ(windowfit::FrameOf(manager).topLeft(), QPoint(20, 150))
        << windowfit::describe(windowfit::FrameOf(manager)).toStdString();
    EXPECT_EQ(QPoint(manager->Left(), manager->Top()), QPoint(20, 150));
    EXPECT_EQ(manager->size(), QSize(700, 420));
}

// The manager keeps its size: from a size stored below its minimum (a hand edit's 1 x 1, or what a
// window manager that kept it to no minimum let a user drag it to) it opens at that minimum,
// usable there: on the screen, every button inside it and none over another; under a window
// manager, which is told that minimum.
TEST_F(PlayerWindowFitTest, TheManagerFromATinyStoredSizeOpensAtItsMinimumUsable)
{
    const QSize tiny[] = {QSize(1, 1), QSize(100, 100), QSize(280, 180), QSize(300, 200), QSize(700, 120)};
    for (const QSize &stored : tiny) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(stored.width()).arg(stored.height()).toStdString());
        writeSettings(
            [&stored](TOrsenSettings &s) { storePlaces(s, QPoint(0, 0), QRect(QPoint(0, 170), stored)); });
        mainformtest::FakeEngineForm window;
        TPlaylistManagerForm *manager = showBoth(window);
        ASSERT_NE(manager, nullptr);
        const QStringList faults = windowfit::UsableFromStoredSize(manager, stored);
        EXPECT_TRUE(faults.isEmpty()) << text(faults);
    }
}

// A user who drags the manager by its title bar as soon as it appears, while the program may still
// be placing it beside the player, finds it where he let go of it, as later.
TEST_F(PlayerWindowFitTest, AUsersDragOfTheManagerJustAfterItAppearsIsKept)
{
    if (!windowfit::UnderWindowManager())
        GTEST_SKIP() << "a drag reaches a window through a window manager";
    // No magnet pulls it to the player's or the screen's edge where it is let go.
    writeSettings([](TOrsenSettings &s) { s.ScreenSnap = false; });
    mainformtest::FakeEngineForm window;
    window.show();
    TPlaylistManagerForm *manager = managerOf(window);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(windowfit::waitFor([manager] { return manager->isVisible(); }));
    // Placed below the player, as wide as the screen: away from the player, which it stays clear of.
    const QStringList faults = windowfit::DragJustAfterItAppears(manager, QPoint(0, 20));
    EXPECT_TRUE(faults.isEmpty()) << text(faults);
}

// The same windows on a desktop with a window manager, which frames each: the frame, title bar
// and borders included, stands on the screen, and the manager beside the player.
TEST(PlayerWindowFitUnderWindowManager, EveryWindowStandsOnTheScreenWithItsFrame)
{
    if (windowfit::UnderWindowManager())
        GTEST_SKIP() << "this is the run under the window manager";
    windowfit::RunUnderWindowManager(QStringLiteral("PlayerWindowFitTest.*-PlayerWindowFitTest.AUser*"));
}

// A user's hand on the manager, through a window manager that answers at once: a stopped one
// would take a quick drag for none.
TEST(PlayerWindowFitUnderWindowManager, AUsersHandOnTheManagerIsKept)
{
    if (windowfit::UnderWindowManager())
        GTEST_SKIP() << "this is the run under the window manager";
    windowfit::RunUnderWindowManager(QStringLiteral("PlayerWindowFitTest.AUser*"), {}, false);
}

TEST_F(PlayerWindowFitTest, EveryDialogOfBothWindowsLiesWithinTheScreenWithItsButtonsShown)
{
    storeWithOneFile();
    mainformtest::FakeEngineForm window;
    TPlaylistManagerForm *manager = showBoth(window);
    ASSERT_NE(manager, nullptr);
    struct WindowCase {
        const char *Name;
        std::function<void()> Open;
    };
    const WindowCase cases[] = {
        {"preferences", [&] { window.actPreferences->trigger(); }},
        {"select skin", [&] { window.actSelectSkin->trigger(); }},
        {"new playlist", [&] { manager->actNewPlaylist->trigger(); }},
        {"password lock", [&] { manager->actPasswordLock->trigger(); }},
        {"configure columns", [&] { manager->ContentsEmbedPanel->actConfigureColumns->trigger(); }},
        {"export playlist", [&] { manager->actExportEntirePlaylist->trigger(); }},
        {"message box with a long text",
         [&] {
             MessageBoxes::Install();
             QStringList lines;
             for (int i = 1; i <= 80; ++i)
                 lines << QStringLiteral("Line %1 of a long question").arg(i);
             MessageService::AskYesNo(lines.join(QLatin1Char('\r')));
             MessageService::setPresenter({});
             MessageService::setChoiceHandler({});
             MessageService::setQuestionHandler({});
         }},
    };
    for (const WindowCase &c : cases) {
        if (!windowfit::Chosen(c.Name))
            continue;
        SCOPED_TRACE(c.Name);
        QStringList faults;
        if (!OpenAndLook(c.Open, [&](QWidget *shown) {
                faults = Faults(shown);
                faults << windowfit::LetterClashes(shown);
            }))
            faults << QStringLiteral("did not open");
        EXPECT_TRUE(faults.isEmpty()) << c.Name << ": " << text(faults);
    }
}

// The program as a user starts it on a desktop of 800 x 600: the player and its manager both
// stand on the screen, the manager not over the player, and stay so; with a window manager,
// framed. The places are fresh settings', or stored on a screen of 1280 x 1024; the window
// manager may be slow, stopped for moments while the program places its windows.
struct ProgramStart {
    bool WindowManager = false;
    bool SlowWindowManager = false;
    std::optional<std::pair<QPoint, QRect>> Stored;
};

void bothWindowsOfTheProgramStandOnTheScreen(const ProgramStart &start)
{
    qputenv("ZV_NO_MESSAGE_BOXES", "1");
    orsentest::OrsenProgramWorld world;
    if (start.Stored) {
        TOrsenSettings settings;
        settings.SetDefaults();
        storePlaces(settings, start.Stored->first, start.Stored->second);
        QDir().mkpath(world->DataFolder());
        WriteStore(world->SettingsFile(), settings);
    }
    zvtest::XvfbServer server;
    const QString display = server.Start(QStringLiteral("800x600x24"));
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    orsentest::DesktopWindowManager windowManager;
    if (start.WindowManager) {
        if (const QString why = windowManager.Start(display); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    std::optional<windowfit::WindowManagerPauses> pauses;
    if (start.SlowWindowManager) {
        pauses.emplace(windowfit::OwnChild(QStringLiteral("openbox")));
        ASSERT_TRUE(pauses->Pausing()) << "the window manager's process was not found";
    }
    const QString service =
        QStringLiteral("com.calverin.OrsenWindowFit%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("ZV_PLAYER_BUS_NAME"), service);
    QProcess player;
    player.setProgram(QStringLiteral(ORSEN_PROGRAM));
    player.setProcessEnvironment(environment);
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start();
    ASSERT_TRUE(player.waitForStarted(20000));

    const QString managerTitle = QStringLiteral("Orsen - Playlist Manager");
    const QRect screen(0, 0, 800, 600);
    const auto bothUp = [&](const QList<orsentest::ShownWindow> &shown) {
        // Both windows up (the splash gone).
        return shown.size() == 2 && std::any_of(shown.cbegin(), shown.cend(),
                                                [&](const auto &w) { return w.Title == managerTitle; });
    };
    const auto standing = [&](const QList<orsentest::ShownWindow> &shown) {
        return bothUp(shown) && screen.contains(shown[0].Frame) && screen.contains(shown[1].Frame) &&
               !shown[0].Frame.intersects(shown[1].Frame);
    };
    const windowfit::Standing both =
        windowfit::WaitUntilStanding(display, player, bothUp, standing, pauses ? &*pauses : nullptr, 8000);
    EXPECT_TRUE(both.Placed) << both.Seen();
    player.terminate();
    if (!player.waitForFinished(30000)) {
        player.kill();
        player.waitForFinished(10000);
    }
}

TEST(PlayerProgramWindowFit, OnASmallDesktopBothWindowsStandOnTheScreen)
{
    bothWindowsOfTheProgramStandOnTheScreen({});
}

TEST(PlayerProgramWindowFit, UnderAWindowManagerBothWindowsStandOnTheScreenWithTheirFrames)
{
    bothWindowsOfTheProgramStandOnTheScreen({.WindowManager = true});
}

TEST(PlayerProgramWindowFit, UnderAWindowManagerPlacesStoredOnALargerScreenOpenApartOnThisOne)
{
    bothWindowsOfTheProgramStandOnTheScreen(
        {.WindowManager = true, .Stored = std::pair(kPlayerOnALargerScreen, kManagerOnALargerScreen)});
}

// The player low on a screen of 1280 x 1024 with its manager above it, as wide as this screen
// and more: the manager's frame must neither cover the player nor reach past the edge, also
// while the window manager answers late.
TEST(PlayerProgramWindowFit, UnderASlowWindowManagerPlacesStoredOnALargerScreenOpenApartOnThisOne)
{
    bothWindowsOfTheProgramStandOnTheScreen(
        {.WindowManager = true,
         .SlowWindowManager = true,
         .Stored = std::pair(QPoint(900, 850), QRect(318, 506, 900, 418))});
}

} // namespace
