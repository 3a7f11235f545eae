#pragma once

// The main window's replaceable pieces: its two main views, the welcome page and
// the playlist object. The program's main() sets what later folders build; tests
// set fakes and call Reset() afterwards.

#include <QString>

#include <functional>
#include <memory>

class IOrsenPlaylistAutoObject;
class QDialog;
class QWidget;
class TMainViewBaseFrame;
class TStandardDatabaseDataModule;
class TZelvarDataModule;

// What the main window asks of its file-explorer view beyond IAudioExplorer.
class IExplorerViewServices {
public:
    virtual ~IExplorerViewServices() = default;
    // The folder the view's tree shows, with a trailing "/"; empty for none.
    virtual QString GetCurrentFolder() = 0;
    // The quick tag editor holds touched files; hands them to the album bookkeeping.
    virtual bool HasAlbumUpdates() = 0;
    virtual void ApplyAlbumUpdates() = 0;
};

struct TMainFormFactories {
    // A main view, owned by owner, that registers itself with the view manager
    // ("AFE" or "DBE") with its menus. The explorer implements IAudioExplorer,
    // IFileNavigator and IExplorerViewServices (by default the file explorer view);
    // the database view IDatabaseExplorer and IFileNavigator (until the program
    // sets it, a stand-in that says the view is not available yet).
    using ViewFactory = std::function<TMainViewBaseFrame *(QWidget *owner, TZelvarDataModule *mainDataModule,
                                                           TStandardDatabaseDataModule *standardDataModule,
                                                           QWidget *toolbarHostPanel)>;
    ViewFactory Explorer;
    ViewFactory Database;
    // The welcome page window, shown modally and freed by the caller. While none
    // is set the window's "Welcome page" command is disabled.
    using WelcomePageFactory = std::function<std::unique_ptr<QDialog>(QWidget *owner)>;
    WelcomePageFactory WelcomePage;
    // A new playlist object (released by the caller), or null with why it failed.
    using PlaylistObjectFactory = std::function<IOrsenPlaylistAutoObject *(QString *why)>;
    PlaylistObjectFactory PlaylistObject;

    TMainFormFactories();
    // Every piece back to its default.
    void Reset();
};

TMainFormFactories &MainFormFactories();
