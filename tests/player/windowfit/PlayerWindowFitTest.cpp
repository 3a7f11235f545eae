// Every window of orsen a user can open, on a screen of 800 x 600: the player and its playlist
// manager at the first start and from places stored on a larger screen, and the dialogs of
// both windows, each within the screen's available area with its buttons visible; and the
// program itself, started on a desktop of 800 x 600, shows both windows on it.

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

namespace {

using windowfit::Faults;
using windowfit::OpenAndLook;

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
        return manager;
    }

    static std::string text(const QStringList &faults)
    {
        return faults.join(QStringLiteral("; ")).toStdString();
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
    EXPECT_TRUE(Faults(&window).isEmpty()) << "the player: " << text(Faults(&window));
    EXPECT_TRUE(Faults(manager).isEmpty()) << "the manager: " << text(Faults(manager));
    EXPECT_FALSE(manager->frameGeometry().intersects(window.frameGeometry()))
        << windowfit::describe(manager->frameGeometry()).toStdString() << " over the player at "
        << windowfit::describe(window.frameGeometry()).toStdString();
}

// The places a user left the windows in on a screen of 1280 x 1024.
TEST_F(PlayerWindowFitTest, PlacesStoredOnALargerScreenOpenWithinThisOne)
{
    writeSettings([](TOrsenSettings &s) {
        s.MainFormLeft = 1100;
        s.MainFormTop = 900;
        s.PLMLeft = 312;
        s.PLMTop = 500;
        s.PLMWidth = 962;
        s.PLMHeight = 520;
    });
    mainformtest::FakeEngineForm window;
    TPlaylistManagerForm *manager = showBoth(window);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(Faults(&window).isEmpty()) << "the player: " << text(Faults(&window));
    EXPECT_TRUE(Faults(manager).isEmpty()) << "the manager: " << text(Faults(manager));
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
        if (!OpenAndLook(c.Open, [&](QWidget *shown) { faults = Faults(shown); }))
            faults << QStringLiteral("did not open");
        EXPECT_TRUE(faults.isEmpty()) << c.Name << ": " << text(faults);
    }
}

// The program as a user starts it with fresh settings on a desktop of 800 x 600: the player and
// its manager both stand on the screen.
TEST(PlayerProgramWindowFit, OnASmallDesktopBothWindowsStandOnTheScreen)
{
    qputenv("ZV_NO_MESSAGE_BOXES", "1");
    orsentest::OrsenProgramWorld world;
    zvtest::XvfbServer server;
    const QString display = server.Start(QStringLiteral("800x600x24"));
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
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
    QList<orsentest::ShownWindow> shown;
    // Both windows up (the splash gone), and the manager placed beside the player.
    const auto standing = [&] {
        shown = orsentest::ShownWindows(display);
        bool manager = false;
        for (const orsentest::ShownWindow &w : shown)
            manager = manager || w.Title == managerTitle;
        if (shown.size() != 2 || !manager)
            return false;
        for (const orsentest::ShownWindow &w : shown)
            if (!screen.contains(w.Frame))
                return false;
        return true;
    };
    const QDeadlineTimer deadline(90000);
    bool both = false;
    // Past the first sight of both windows the manager has a moment to take its place.
    QDeadlineTimer settle(QDeadlineTimer::Forever);
    while (!deadline.hasExpired() && player.state() == QProcess::Running) {
        shown = orsentest::ShownWindows(display);
        if (shown.size() == 2 && settle.isForever())
            settle.setRemainingTime(5000);
        if ((both = standing()))
            break;
        if (!settle.isForever() && settle.hasExpired())
            break;
        QThread::msleep(50);
    }
    QStringList seen;
    for (const orsentest::ShownWindow &w : shown)
        seen << w.Title + QStringLiteral(" at ") + windowfit::describe(w.Frame);
    EXPECT_TRUE(both) << seen.join(QStringLiteral("; ")).toStdString();
    player.terminate();
    if (!player.waitForFinished(30000)) {
        player.kill();
        player.waitForFinished(10000);
    }
}

} // namespace
