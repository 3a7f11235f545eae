#include "MainFormFactories.h"

#include "MainViewStandIns.h"

#include "foundation/gui/StartupManager.h"

TMainFormFactories::TMainFormFactories()
{
    Reset();
}

void TMainFormFactories::Reset()
{
    Explorer = [](QWidget *owner, TZelvarDataModule *main, TStandardDatabaseDataModule *standard,
                  QWidget *toolbarHost) -> TMainViewBaseFrame * {
        return new TExplorerStandInView(owner, main, standard, toolbarHost);
    };
    Database = [](QWidget *owner, TZelvarDataModule *main, TStandardDatabaseDataModule *standard,
                  QWidget *toolbarHost) -> TMainViewBaseFrame * {
        return new TDatabaseStandInView(owner, main, standard, toolbarHost);
    };
    WelcomePage = {};
    PlaylistObject = &TStartupManager::CreatePlaylistObject;
}

TMainFormFactories &MainFormFactories()
{
    static TMainFormFactories factories;
    return factories;
}
