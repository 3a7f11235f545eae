/*
 * Connects the tag tools to the main program through callbacks and creator functions.
 * InstallTagTools first fills the host callbacks that batch jobs use for progress, library refresh
 * and player control, then registers a creator for each tool in the factory. No dialog is built
 * here; a creator builds one when it is called. The host callbacks look up the global object when
 * they run, and without it they do nothing or return null or an empty string.
 */
#include "InstallTagTools.h"

#include "BackupToolBaseFormUnit.h"
#include "BasicReportBaseForm.h"
#include "DTEPicFormatsDialogBaseForm.h"
#include "ExportPlaylistDialogForm.h"
#include "ExportTagsToolBaseForm.h"
#include "FileRenameWizardDialog.h"
#include "FilenameChangerToolBaseForm.h"
#include "FilenameToTagTools.h"
#include "ImportTagsToolBaseForm.h"
#include "Lyrics3ToolBaseFormUnit.h"
#include "MPEGAnalyzeForm.h"
#include "MergeID3TagsForm.h"
#include "ProgramCapitalizer.h"
#include "SFVManagerForm.h"
#include "SaveWizardTemplateDialogForm.h"
#include "SettingsForm.h"
#include "StatisticsToolBaseForm.h"
#include "SwitchTagsToolBaseForm.h"
#include "TagDeleteTool.h"
#include "TagRemoveWizardDialog.h"

#include "tools/core/TagToolsHost.h"
#include "tools/core/TagUpdateManager.h"

#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/GeneralDataModule.h"
#include "database/gui/LibraryWait.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/DatabaseToolAdapters.h"
#include "mainwindow/gui/ToolFactory.h"
#include "platform/LoggerUnit.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// The data modules and the player are looked up at each use: they come and go
// with the main window, after this installer ran.
TPlayerLink *tagToolsPlayer()
{
    // Null stands for three cases: no global object yet, a link of another type, or a player that
    // is not connected. Callers therefore need a single test.
    TZvGlobal *global = ZvGlobal();
    auto *link = global ? dynamic_cast<TPlayerLink *>(global->PlayerLink()) : nullptr;
    return link && link->IsConnected() ? link : nullptr;
}

// A player that does not answer must not end a batch: the write goes on.
template <typename Call> void callPlayer(const char *what, Call call)
{
    // Without a connected player the call is skipped and nothing is logged.
    TPlayerLink *player = tagToolsPlayer();
    if (!player)
        return;
    // Only player link errors are absorbed here; another kind of exception still reaches the
    // caller. The text in "what" tells the log entries apart.
    try {
        call(*player);
    } catch (const EPlayerLinkError &e) {
        Log(QStringLiteral("Player link: %1: %2").arg(QLatin1String(what), e.message()), LogLevel::Error);
    }
}

void installTagToolsHost()
{
    TTagToolsHost &host = TagToolsHost();
    // The general data module itself acts as the progress display. The result is null while there
    // is no global object.
    host.Progress = []() -> IJobProgress * {
        TZvGlobal *global = ZvGlobal();
        return global ? global->GetGeneralDataModule() : nullptr;
    };
    host.ClearTempLists = [] {
        if (TManagementDataModule *management = ZvGlobal() ? ZvGlobal()->GetManagementDataModule() : nullptr)
            management->ClearTempLists();
    };
    host.RefreshFileRecord = [](const QString &fileName) {
        // The outcome of the refresh is passed on to LibraryWait rather than returned, so a batch
        // goes on whether or not the record could be updated.
        if (TManagementDataModule *management = ZvGlobal() ? ZvGlobal()->GetManagementDataModule() : nullptr)
            LibraryWait::NoteNotUpdated(management->RefreshFileRecord(fileName, true));
    };
    host.UpdateAlbumDetails = [](const QStringList &files) {
        if (TAlbumDetailUpdateDataModule *albums =
                ZvGlobal() ? ZvGlobal()->GetAlbumDetailDataModule() : nullptr)
            LibraryWait::NoteAlbumsNotUpdated(albums->UpdateAlbumDetails(files));
    };
    host.PlayerFileName = [] {
        TPlayerLink *player = tagToolsPlayer();
        // An empty name means that no connected player is there to ask.
        return player ? player->playingFileName() : QString();
    };
    host.PausePlayerIfPlaying = [] { callPlayer("pause", [](TPlayerLink &p) { p.PausePlayerIfPlaying(); }); };
    host.ResumePausedPlayer = [] { callPlayer("resume", [](TPlayerLink &p) { p.ResumePausedPlayer(); }); };
    // Repaints between two files; input waits, so no second command starts
    // inside a batch.
    host.ProcessEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
}

} // namespace

void InstallTagTools()
{
    installTagToolsHost();
    InstallCapitalizer();
    // The manager is handed over by address and must outlive this function, hence the static. A
    // local object would leave a dangling pointer behind.
    static TTagUpdateManager tagUpdate;
    SetTagUpdateManager(&tagUpdate);
    ToolFactory().TagDelete.Set([] { return std::make_unique<TTagDeleteTool>(); });
    // The lambda names the interface as its return type, so the concrete dialog stays unknown to
    // the callers. The caller owns the result through the unique_ptr, and the owner widget is
    // passed on to the dialog's constructor.
    ToolFactory().PlaylistExport.Set([](QWidget *owner) -> std::unique_ptr<IPlaylistExportDialog> {
        return std::make_unique<TExportPlaylistDialogBaseForm>(owner);
    });
    ToolFactory().TemplateDialog.Set([](QWidget *owner) -> std::unique_ptr<ITemplateDialog> {
        return std::make_unique<TTemplateDialogTool>(owner);
    });
    InstallFilenameToTag();
    ToolFactory().FileRenameWizard.Set([](QWidget *owner) -> std::unique_ptr<IFileRenameWizard> {
        return std::make_unique<TFileRenameWizardDialog>(owner);
    });
    ToolFactory().Backup.Set(DatabaseTools::DialogCreator<TBackupToolBaseForm>());
    InstallSettingsDialog();
    ToolFactory().MPEGAnalyzer.Set([](QWidget *owner) -> std::unique_ptr<IMPEGAnalyzer> {
        return std::make_unique<TMPEGAnalyzeForm>(owner);
    });
    ToolFactory().Lyrics3Editor.Set([](QWidget *owner) -> std::unique_ptr<ILyrics3Editor> {
        return std::make_unique<TLyrics3ToolBaseForm>(owner);
    });
    // This tool takes no owner widget, unlike the switch dialog registered next, which is a
    // separate factory entry.
    ToolFactory().TagSwitch.Set([] { return std::make_unique<TTagSwitchTool>(); });
    ToolFactory().SwitchTagsDialog.Set([](QWidget *owner) -> std::unique_ptr<ISwitchTagsDialog> {
        return std::make_unique<TSwitchTagsToolBaseForm>(owner);
    });
    ToolFactory().MergeTags.Set([](QWidget *owner) -> std::unique_ptr<IFileListDialog> {
        return std::make_unique<TMergeID3TagsForm>(owner);
    });
    ToolFactory().ExportTags.Set([](QWidget *owner) -> std::unique_ptr<IFileListDialog> {
        return std::make_unique<TExportTagsToolBaseForm>(owner);
    });
    // Callers reach the import dialog through IFileListDialog: SetFiles, then Execute, then
    // Changed to learn whether an import was run.
    ToolFactory().ImportTags.Set([](QWidget *owner) -> std::unique_ptr<IFileListDialog> {
        return std::make_unique<TImportTagsToolBaseForm>(owner);
    });
    ToolFactory().SFVChecker.Set([](QWidget *owner) -> std::unique_ptr<ISFVChecker> {
        return std::make_unique<TSFVManagerForm>(owner);
    });
    // This form and the statistics form are built by CreateProgramTool instead of make_unique.
    ToolFactory().FilenameChanger.Set([](QWidget *owner) -> std::unique_ptr<IFilenameChanger> {
        return TToolBaseForm::CreateProgramTool<TFilenameChangerToolBaseForm>(owner);
    });
    ToolFactory().PictureFormats.Set([](QWidget *owner) -> std::unique_ptr<IToolWindow> {
        return std::make_unique<TDTEPicFormatsDialogBaseForm>(owner);
    });
    ToolFactory().TagRemoveWizard.Set([](QWidget *owner) -> std::unique_ptr<ITagRemoveWizard> {
        return std::make_unique<TTagRemoveWizardDialog>(owner);
    });
    // The factory passes the list before the view kind, but the form's constructor takes the view
    // kind first, so the two arguments change places.
    ToolFactory().Report.Set(
        [](QWidget *owner, TCLVContainer *list, int viewKind) -> std::unique_ptr<IReportWindow> {
            return std::make_unique<TBasicReportBaseForm>(owner, viewKind, list);
        });
    // The whole library is the only scope.
    ToolFactory().Statistics.Set([](QWidget *owner, TStatisticsScope) -> std::unique_ptr<IStatisticsWindow> {
        // The scope parameter has no name because the form is built the same way for whichever
        // scope is asked for.
        return TToolBaseForm::CreateProgramTool<TStatisticsToolBaseForm>(owner);
    });
}
