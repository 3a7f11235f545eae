#include "MainFormFactories.h"

#include "MP3ExplorerViewBaseFrame.h"
#include "MainViewStandIns.h"

#include "foundation/gui/StartupManager.h"

namespace {

// The file explorer with what the window asks of it beyond IAudioExplorer.
class TWindowExplorerView final : public TMP3ExplorerViewBaseFrame, public IExplorerViewServices {
public:
    using TMP3ExplorerViewBaseFrame::TMP3ExplorerViewBaseFrame;
    // The base class is named in these three calls because an unqualified call would find the
    // override itself and recurse without end.
    QString GetCurrentFolder() override { return TMP3ExplorerViewBaseFrame::GetCurrentFolder(); }
    bool HasAlbumUpdates() override { return TMP3ExplorerViewBaseFrame::HasAlbumUpdates(); }
    void ApplyAlbumUpdates() override { TMP3ExplorerViewBaseFrame::ApplyAlbumUpdates(); }
};

} // namespace

TMainFormFactories::TMainFormFactories()
{
    Reset();
}

void TMainFormFactories::Reset()
{
    Explorer = [](QWidget *owner, TZelvarDataModule *main, TStandardDatabaseDataModule *standard,
                  QWidget *toolbarHost) -> TMainViewBaseFrame * {
        return new TWindowExplorerView(owner, main, standard, toolbarHost);
    };
    Database = [](QWidget *owner, TZelvarDataModule *main, TStandardDatabaseDataModule *standard,
                  QWidget *toolbarHost) -> TMainViewBaseFrame * {
        return new TDatabaseStandInView(owner, main, standard, toolbarHost);
    };
    // An empty function, so test it before calling: invoking it throws std::bad_function_call.
    WelcomePage = {};
    PlaylistObject = &TStartupManager::CreatePlaylistObject;
}

TMainFormFactories &MainFormFactories()
{
    // Built on the first call and shared afterwards, so a replaced factory stays in force until
    // Reset.
    static TMainFormFactories factories;
    return factories;
}
