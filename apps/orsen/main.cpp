#include "controls/ContextMenuKey.h"
#include "foundation/gui/DesktopColormap.h"
#include "foundation/gui/WindowFit.h"
#include "platform/audio/pulse/PulseAudioOutput.h"
#include "player/core/OrsenHelpers.h"
#include "player/core/OrsenPlayer3.h"
#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/OrsenApplication.h"
#include "player/gui/OrsenMainFormUnit.h"
#include "player/gui/OrsenProgram.h"
#include "player/gui/PreferencesDialogForm.h"
#include "player/gui/SelectSkinDialogForm.h"
#include "player/readers/PlaylistFileReaders.h"

#include "player/gui/OrsenMainFormUnit.h"
#include "player/gui/PlaylistManagerForm.h"

#include "tools/core/FilenameToTag.h"
#include "tools/gui/ExportPlaylistDialogForm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    TOrsenApplication app(argc, argv);
    DesktopColormap::Install();
    WindowFit::Install();
    ContextMenuKey::Install();
    QCoreApplication::setApplicationName(QStringLiteral("orsen"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kOrsenVersion));
    // Sound goes to the desktop's sound server; the data module's engine finds it there.
    TPulseAudioDeviceOutput::install();
    TOrsenHost host;
    host.MakeFilenameParser = &MakeFilenameToTag;
    InstallPlaylistFileReaders(host);
    // The playlist manager window, owned by the main window, its cards built at once.
    TOrsenMainForm::Creators().PlaylistManager = [](TOrsenMainForm &owner) -> QWidget * {
        auto *manager = new TPlaylistManagerForm(*owner.DataModule(), &owner);
        manager->BuildPlaylistTree();
        manager->HidePluginsButton();
        return manager;
    };
    // The automation server on the session bus, published as the window makes it.
    host.MakeAutomationObject = OrsenAutomation::SessionBusMaker();
    // The entry list exports through the tools' dialog, as the main program does.
    TContentsEmbedPanel::SetPlaylistExportCreator(
        [](QWidget *owner) { return std::make_unique<TExportPlaylistDialogBaseForm>(owner); });
    TOrsenMainForm::Creators().Preferences =
        [](TOrsenMainForm &owner) -> std::unique_ptr<IOrsenPreferencesDialog> {
        return std::make_unique<TPreferencesDialogBaseForm>(&owner, *owner.DataModule(),
                                                            owner.GlobalHotKeysAvailable());
    };
    TOrsenMainForm::Creators().SelectSkin = [](const QString &folder, TOrsenMainForm &owner) {
        return TSelectSkinDialogForm::SelectSkin(folder, &owner);
    };
    return OrsenMain(host);
}
