// The playlist manager as the program hosts it: made by the main window through its
// creator, found through the module, shown and hidden by the window's button, its
// geometry saved at exit, and freed after the module without touching it.
#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/OrsenMainFormUnit.h"
#include "player/gui/PlaylistManagerForm.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"

#include "foundation/core/TranslationEngine.h"

#include "player/mainform/MainFormSupport.h"

#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(PlaylistManagerHosting, TheMainWindowMakesShowsHidesAndFreesTheManager)
{
    mainformtest::SkinnedWorld world;
    world.SetStorePath(QStringLiteral("data/store.ops"));
    const std::shared_ptr<TTranslationEngine> language = TTranslationEngine::Create();
    language->LoadLanguageFile(world.Resources() + QStringLiteral("/languages/english.etf"));
    TOrsenMainForm::Creators().PlaylistManager = [](TOrsenMainForm &owner) -> QWidget * {
        auto *manager = new TPlaylistManagerForm(*owner.DataModule(), &owner);
        manager->BuildPlaylistTree();
        manager->HidePluginsButton();
        return manager;
    };
    {
        mainformtest::FakeEngineForm window;
        auto *manager = dynamic_cast<TPlaylistManagerForm *>(window.FindPlaylistManager());
        ASSERT_NE(manager, nullptr);
        EXPECT_NE(manager->findChild<TContentsEmbedPanel *>(), nullptr);
        // The start made the active playlist; its card is there and selected.
        ASSERT_EQ(manager->NodeCount(), 1);
        EXPECT_EQ(manager->ActivePlaylistLabel->text(), TOrsenDataModule::DefaultPlaylistName());
        EXPECT_EQ(window.DataModule()->SelectedPlaylist(), window.DataModule()->ActivePlaylist());
        window.show();

        // No plug-in offers a query: neither button nor their separator shows, until one does.
        EXPECT_FALSE(manager->DBQueryButton->isVisibleTo(manager->ToolBar1));
        EXPECT_FALSE(manager->PluginsButton->isVisibleTo(manager->ToolBar1));
        EXPECT_FALSE(manager->PluginsSeparator->isVisible());
        window.DataModule()->Actions().SetVisible(TOrsenAction::DBQuery, true);
        window.DataModule()->Actions().SetVisible(TOrsenAction::Plugins, true);
        // The tool bar lays its widgets out anew when it next runs.
        QCoreApplication::processEvents();
        EXPECT_TRUE(manager->DBQueryButton->isVisibleTo(manager->ToolBar1));
        EXPECT_TRUE(manager->PluginsSeparator->isVisible());
        EXPECT_FALSE(manager->PluginsButton->isVisibleTo(manager->ToolBar1)) << "hidden for good";
        window.DataModule()->Actions().SetVisible(TOrsenAction::DBQuery, false);
        QCoreApplication::processEvents();
        EXPECT_FALSE(manager->DBQueryButton->isVisibleTo(manager->ToolBar1));

        const bool shown = manager->isVisible();
        window.actPLMWrapper->trigger();
        EXPECT_NE(manager->isVisible(), shown);
        EXPECT_EQ(window.PLMDIBButton->Down(), manager->isVisible());
        if (!manager->isVisible())
            window.actPLMWrapper->trigger();
        ASSERT_TRUE(manager->isVisible());
        manager->setGeometry(140, 90, 800, 450);
        QCoreApplication::processEvents();

        // The window's time and track reach the manager's status bar.
        window.UpdateTimeDisplay(QStringLiteral("00:10"), QStringLiteral("03:00"), QStringLiteral("02:50"));
        const QString state = manager->ContentsEmbedPanel->StatusPanels[1]->text();
        EXPECT_TRUE(state.startsWith(language->GetText(QStringLiteral("PlayerCmd"), 1).chopped(1) +
                                     QStringLiteral(": ")))
            << state.toStdString();
        EXPECT_TRUE(state.endsWith(window.PlayerTimeLabel->text())) << state.toStdString();
        window.Track.FileName = QStringLiteral("/music/some/Song.mp3");
        window.ShowTrackInfo();
        EXPECT_EQ(manager->ContentsEmbedPanel->StatusPanels[0]->text(), QStringLiteral("Song.mp3"));

        manager->close();
        EXPECT_FALSE(manager->isVisible());
        EXPECT_FALSE(window.PLMDIBButton->Down());
        window.actPLMWrapper->trigger();
        EXPECT_TRUE(manager->isVisible());
    }
    TOrsenMainForm::Creators().PlaylistManager = {};
    language->LoadLanguageFile(QString());

    TOrsenSettings saved;
    ReadStore(OrsenFolders::SettingsFile(), saved);
    EXPECT_TRUE(saved.PlaylistManager);
    EXPECT_EQ(saved.PLMWidth, 800);
    EXPECT_EQ(saved.PLMHeight, 450);
}
