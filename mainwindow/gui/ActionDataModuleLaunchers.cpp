// The commands of the command list that run a tool window, one launcher row each.

#include "ActionDataModule.h"

#include "CLVContainer.h"
#include "IMainForm.h"
#include "ToolFactory.h"

#include "controls/SharedMessageBoxes.h"
#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/FileGatherer.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/LibraryWait.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/IntegerList.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/PathHelpers.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

namespace {

using TFeed = TLaunchRow::TFeed;
using TSuccess = TLaunchRow::TSuccess;

// Sends the events one after another in the order of the list, so the place of an event in the
// braces decides when its listeners hear of it relative to the others.
void broadcast(std::initializer_list<quint8> events)
{
    for (quint8 event : events)
        EventManager().Broadcast(event);
}

// The ids count within the "Command List" section. This module uses 2 and 3 for the Lyrics 3
// editor and 5 and 6 for folders without audio files, so a new text needs an id of its own.
QString commandText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Command List"), id,
                                                    QString::fromUtf8(english));
}

// The add-to-database wizard's preset library and volume: those focused in the
// database view, -1 elsewhere.
void presetLibraryAndVolume(TLaunch &launch)
{
    // The launch must already hold the add-to-database wizard, since ToolAs reads its window as
    // one. That is why the rows call this from Prepare and not from Before, which runs while there
    // is no window yet.
    auto &wizard = launch.ToolAs<IAddToDatabaseWizard>();
    wizard.SetLibraryId(launch.Main.GetSelectedLibraryId());
    wizard.SetVolumeId(launch.Main.GetSelectedVolumeId());
}

// The add-to-database wizard over the selected files of the explorer folder.
TLaunchRow addToDatabaseRow(bool withFiles)
{
    TLaunchRow row;
    // The wizard starts with an empty file list and an empty folder. Prepare hands over the real
    // ones once the window exists.
    row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
        return ToolFactory().AddToDatabase.Create(launch.Owner(), QStringList(), QString());
    };
    // The flag is captured by value because the row keeps this step long after the function that
    // built it has returned.
    row.Prepare = [withFiles](TLaunch &launch) {
        IMainForm &main = launch.Main;
        // The command for selected files passes them on in whichever view is active. The plain
        // command does so only in view kind 1, the explorer's folder list; elsewhere the wizard
        // keeps the empty list it was created with.
        if (withFiles || launch.ViewKind() == 1) {
            // The result is not looked at, so the plain command opens the wizard even when nothing
            // could be selected. The other command has made sure of its selection in its own
            // Before.
            if (!withFiles)
                main.EnsureSelection(false, true, true, true);
            QStringList files;
            main.GetSelectedFileNames(files, true, true);
            // The last argument is the reverse of withFiles: true for the plain command in the
            // explorer, false for the one that was given its files.
            launch.ToolAs<IAddToDatabaseWizard>().SetFiles(files, main.GetExplorerFolder(), !withFiles);
        }
        // Stands outside the condition so that the library and volume are preset even when no
        // files were handed over.
        presetLibraryAndVolume(launch);
        return true;
    };
    row.PlayerBusy = true;
    row.Succeeded = [](TLaunch &) { broadcast({ZvEvent::FilesRenamedOrAdded, ZvEvent::FileDetailsChanged}); };
    return row;
}

// The audio files of the explorer folder into the add-to-database wizard.
TLaunchRow addDirectoryRow(bool recursive)
{
    // Before gathers the files and Create uses them. As both are separate steps stored in the row,
    // the list lives in a shared pointer that each of them holds, and copies of the row share it
    // too.
    auto files = std::make_shared<QStringList>();
    TLaunchRow row;
    row.Before = [files, recursive](TLaunch &launch) {
        // Without a folder (the computer is shown) there is nothing to gather.
        const QString folder = launch.Main.GetExplorerFolder();
        if (folder.isEmpty())
            return false;
        *files =
            TFileGatherer(TFileGatherer::AudioMasks).Gather(launch.Main.GetExplorerFolderPath(), recursive);
        // An empty result is told to the user here, and the false below then ends the command, so
        // the wizard does not open over an empty list.
        if (files->isEmpty())
            MessageService::ShowInformation(TActionDataModule::NoAudioFilesText(folder, recursive));
        return !files->isEmpty();
    };
    row.Create = [files](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
        // The row outlives the command, so the list is moved out instead of copied; a large folder
        // would otherwise stay in memory until the next run. The clear() that follows gives the
        // moved-from list a defined, empty state.
        const QStringList list = std::move(*files);
        files->clear();
        return ToolFactory().AddToDatabase.Create(launch.Owner(), list, launch.Main.GetExplorerFolder());
    };
    // Unlike the rows for selected files there is no SetFiles here: the files and their folder
    // already went in through Create.
    row.Prepare = [](TLaunch &launch) {
        presetLibraryAndVolume(launch);
        return true;
    };
    row.PlayerBusy = true;
    row.Succeeded = [](TLaunch &) {
        // The global object can be absent, in which case there is no database view to refresh and
        // the step does nothing.
        if (ZvGlobal())
            ZvGlobal()->RefreshDatabaseView();
    };
    return row;
}

} // namespace

// Without recursion the subfolders were not searched, so that text speaks only of files "of its
// own". The folder's trailing slash is dropped first, so that for example /music/live/ is shown in
// the sentence as /music/live.
QString TActionDataModule::NoAudioFilesText(const QString &folder, bool recursive)
{
    return FormatLogText(recursive ? commandText(6, "The folder %s and its subfolders hold no audio files.")
                                   : commandText(5, "The folder %s holds no audio files of its own."),
                         {PathHelpers::WithoutTrailingSlash(folder)});
}

// Fills m_rows, keyed by action name. Nothing is launched here: each row only describes its
// command through flags and steps, and the steps run later, when the command does. They must
// therefore not capture locals of this method by reference; what has to pass from one step to
// another sits in a shared pointer captured by value. A second row under the same name would
// replace the first.
void TActionDataModule::addLaunchRows()
{
    // The last of the four flags stands for WMA files and the first for MPEG files, which is how
    // noWMA and mpegOnly differ from this one. The order matters, as the values are given without
    // names.
    const TSelectionFlags all{true, true, true, true};
    const TSelectionFlags noWMA{true, true, true, false};
    const TSelectionFlags mpegOnly{true, false, false, false};

    {
        TLaunchRow row;
        row.WindowBusy = true;
        row.Selection = all;
        row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
            // The report gets the list and the view kind on creation, so this row needs neither a
            // feed nor a Prepare step.
            return ToolFactory().Report.Create(launch.Owner(), launch.Container(), launch.ViewKind());
        };
        m_rows[QStringLiteral("actBasicReport")] = row;
    }
    {
        TLaunchRow row;
        row.WmaPreCheck = true;
        row.Selection = noWMA;
        row.WmaMessageWhenUnselected = true;
        row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
            return ToolFactory().CDDBWizard.Create(launch.Owner(), launch.ViewKind());
        };
        row.Feed = TFeed::AvailableFiles;
        row.Prepare = [](TLaunch &launch) {
            // The row leaves WindowBusy unset and marks the window busy here instead, so the mark
            // comes only once the wizard has been created.
            launch.SetWindowBusy();
            launch.ToolAs<ICDDBWizard>().ShowResults();
            return true;
        };
        row.PlayerBusy = true;
        // The view is refreshed only when the wizard was closed with OK; closing it otherwise
        // leaves the list as it is.
        row.Success = TSuccess::ModalOK;
        row.Succeeded = [](TLaunch &launch) { launch.Main.RefreshActiveView(true); };
        m_rows[QStringLiteral("actCDDBWizard")] = row;
    }
    {
        TLaunchRow row;
        row.Selection = mpegOnly;
        row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
            return ToolFactory().MPEGAnalyzer.Create(launch.Owner());
        };
        row.Feed = TFeed::AvailableFiles;
        row.Prepare = [](TLaunch &launch) {
            launch.ToolAs<IMPEGAnalyzer>().AnalyzeAll();
            return true;
        };
        row.Succeeded = [](TLaunch &launch) {
            // Listeners hear of the changed details before the active view reloads.
            broadcast({ZvEvent::FileDetailsChanged});
            launch.Main.RefreshActiveView(true);
        };
        m_rows[QStringLiteral("actMPEGAnalyzer")] = row;
    }
    {
        TLaunchRow row;
        row.Selection = mpegOnly;
        row.WindowBusy = true;
        row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
            return ToolFactory().Lyrics3Editor.Create(launch.Owner());
        };
        row.Feed = TFeed::AvailableFiles;
        // Takes the case where the editor accepts none of the files it was fed. A mixed selection
        // is not refused; Prepare tells the user about the files left out.
        row.FeedRefused = [](TLaunch &) {
            MessageService::ShowInformation(
                commandText(2, "The Lyrics 3 Tag Editor can only be used with MPEG files."));
        };
        row.Prepare = [](TLaunch &launch) {
            if (launch.Container() && launch.Container()->SelectionHasNonMPEG())
                MessageService::ShowInformation(commandText(
                    3,
                    "Not all files was included, since the selection\rcontained more than just MPEG files."));
            // The editor gets a function to call back for capitalizing text. It captures nothing
            // and looks up the global object on each call, so it stays valid however long the
            // editor keeps it; without a global object the text comes back unchanged.
            launch.ToolAs<ILyrics3Editor>().Prepare([](const QString &text) {
                return ZvGlobal() ? ZvGlobal()->ApplyCapitalizer(true, text) : text;
            });
            return true;
        };
        row.PlayerBusy = true;
        row.Succeeded = [](TLaunch &launch) {
            launch.Main.RefreshActiveView(true);
            // Each view is refreshed, but the library's records are brought up to date only from
            // view kind 2, the database view, and only when there is a global object to ask for
            // the data modules.
            if (launch.ViewKind() != 2 || !ZvGlobal())
                return;
            const QStringList files = launch.ToolAs<ILyrics3Editor>().GetFiles();
            // The two data modules are checked separately, so when one is absent the other still
            // does its part. What each update returns goes to LibraryWait, which takes note of
            // what was not updated.
            if (TManagementDataModule *management = ZvGlobal()->GetManagementDataModule())
                LibraryWait::NoteNotUpdated(management->RefreshFileRecords(files));
            if (TAlbumDetailUpdateDataModule *albums = ZvGlobal()->GetAlbumDetailDataModule())
                LibraryWait::NoteAlbumsNotUpdated(albums->UpdateAlbumDetails(files));
        };
        // The cache files are removed in Finally and not in Succeeded, so they also go when the
        // editor was closed without success.
        row.Finally = [](TLaunch &) {
            if (ZvGlobal())
                ZvGlobal()->DeleteLyricsCacheFiles();
        };
        m_rows[QStringLiteral("actLyrics3TagEditor")] = row;
    }
    {
        TLaunchRow row;
        row.WindowBusy = true;
        row.Selection = noWMA;
        row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
            return ToolFactory().FileRenameWizard.Create(launch.Owner());
        };
        row.Feed = TFeed::AvailableFiles;
        row.PlayerBusy = true;
        // The explorer reloads its folder only once the window is no longer busy:
        // a refresh inside the run changes nothing, and its header would go on
        // counting the rows it had before.
        auto reloadExplorer = std::make_shared<bool>(false);
        row.Succeeded = [reloadExplorer](TLaunch &launch) {
            const IFileRenameWizard &wizard = launch.ToolAs<IFileRenameWizard>();
            // Each entry carries a file's name before and after the run. When the wizard copied, a
            // processed entry that went from a.mp3 to b.mp3 is added as b.mp3, while one that was
            // not processed or kept its name is passed over, since its row is already in the list.
            const TToolFileList &files = wizard.GetFileList();
            // The library's rows of moved files follow them from the record of file
            // changes, each once and in the wizard's order, as each file moved.
            if (wizard.MovedFiles()) {
                if (launch.Container())
                    launch.Container()->ApplyRenamedFiles(files);
            } else if (launch.ViewKind() == 1 && launch.Container()) {
                // The originals keep their rows; the copies are new files of the folder
                // list (the library's list shows the rows the wizard gave them).
                for (int i = 0; i < files.Count(); ++i)
                    if (files.GetProcessed(i) && files.GetFileName(i) != files.GetOldFileName(i))
                        launch.Container()->AddFile(files.GetFileName(i));
            }
            // Only noted here and done in Finally. The list shown in the other views does not
            // depend on the explorer's folder, so they leave the flag alone.
            if (launch.ViewKind() == 1)
                *reloadExplorer = true;
            launch.Main.RefreshActiveView(true);
            broadcast({ZvEvent::FilesRenamedOrAdded, ZvEvent::FileDetailsChanged});
        };
        row.Finally = [reloadExplorer](TLaunch &launch) {
            // Reads and resets the flag in one step. The flag lives as long as the row, so without
            // the reset a later run that was cancelled would reload the explorer too.
            if (std::exchange(*reloadExplorer, false))
                launch.Main.RefreshAudioExplorer();
        };
        m_rows[QStringLiteral("actFRWizard")] = row;
    }
    {
        // The control that had the focus gets it back at the end, unless an all-WMA
        // message ended the command.
        auto focused = std::make_shared<QPointer<QWidget>>();
        TLaunchRow row;
        row.Before = [focused](TLaunch &launch) {
            IMainForm &main = launch.Main;
            TCLVContainer *list = launch.Container();
            // Waiting album updates are written before the editor opens. The selection is
            // remembered by id and set again afterwards, because the rows may change meanwhile.
            // The change handlers are detached while it is being restored, so that this does not
            // count as the user selecting something; attach and detach must stay paired, with no
            // return between them.
            if (list && main.HasPendingAlbumUpdates()) {
                TIntegerList ids;
                list->GetSelectedIds(ids);
                main.ApplyPendingAlbumUpdates();
                main.DetachListChangeHandlers();
                list->SelectItemsByIds(ids);
                main.AttachListChangeHandlers();
            }
            *focused = QApplication::focusWidget();
            // The focus has to be taken down in this first step, before a message or the editor's
            // window can draw it away.
            return true;
        };
        row.WmaPreCheck = true;
        row.Selection = noWMA;
        row.WmaMessageWhenUnselected = true;
        // Stops the command when the selection holds nothing but WMA files. StoppedByWMA is set as
        // well as returning false, because Finally reads it to tell this ending from the others.
        row.AfterSelection = [](TLaunch &launch) {
            if (!launch.Main.IsSelectionAllWMA())
                return true;
            launch.StoppedByWMA = true;
            SharedMessageBoxes::ShowOnlyWMAFiles();
            return false;
        };
        row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
            return ToolFactory().TagEditor.Create(launch.Owner(), launch.ViewKind());
        };
        row.Feed = TFeed::AllFiles;
        row.Prepare = [](TLaunch &launch) {
            // As in the CDDB wizard's row, the window is marked busy only once the tool exists,
            // not through the row's WindowBusy flag.
            launch.SetWindowBusy();
            launch.ToolAs<ITagEditorWizard>().SetupFileSteps();
            return true;
        };
        row.PlayerBusy = true;
        row.Succeeded = [](TLaunch &launch) { launch.Main.RefreshActiveView(false); };
        row.Finally = [focused](TLaunch &launch) {
            // The pointer is copied and then cleared, so the row does not carry a widget over into
            // the next run. QPointer turns null by itself if the control was destroyed while the
            // editor was open, which the check below relies on.
            QPointer<QWidget> control = *focused;
            focused->clear();
            if (!launch.StoppedByWMA && control)
                control->setFocus();
        };
        m_rows[QStringLiteral("actDTEWizard")] = row;
    }
    {
        TLaunchRow row;
        row.WmaPreCheck = true;
        row.WindowBusy = true;
        row.Selection = noWMA;
        row.WmaMessageWhenUnselected = true;
        row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
            return ToolFactory().TagRemoveWizard.Create(launch.Owner());
        };
        row.Feed = TFeed::AvailableFiles;
        row.PlayerBusy = true;
        row.Succeeded = [this](TLaunch &launch) {
            // The records and albums are updated before the view is refreshed, so that the view
            // reads the state without the removed tags.
            RefreshRecordsAndAlbums(launch.ToolAs<ITagRemoveWizard>().GetFiles());
            launch.Main.RefreshActiveView(true);
        };
        m_rows[QStringLiteral("actTagRemoveWizard")] = row;
    }
    {
        TLaunchRow row;
        row.WindowBusy = true;
        row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
            return ToolFactory().SubtrackWizard.Create(launch.Owner());
        };
        row.Prepare = [](TLaunch &launch) {
            TCLVContainer *list = launch.Container();
            // The wizard works on one file, the first selected one; further selected files play no
            // part. Without a list it gets an empty name and still opens.
            launch.ToolAs<ISubtrackWizard>().LoadFile(list ? list->GetFirstSelectedFileName() : QString());
            return true;
        };
        row.PlayerBusy = true;
        row.Succeeded = [](TLaunch &launch) {
            TManagementDataModule *management = ZvGlobal() ? ZvGlobal()->GetManagementDataModule() : nullptr;
            TCLVContainer *list = launch.Container();
            // Needs both the data module and the list. Keep the order of the calls: the temporary
            // lists are emptied first, then the file's record is refreshed, and only then are the
            // album changes committed.
            if (management && list) {
                management->ClearTempLists();
                LibraryWait::NoteNotUpdated(management->RefreshFileRecord(list->GetFirstSelectedFileName(), true));
                management->CommitAlbumChanges(true);
            }
            launch.Main.RefreshActiveView(true);
        };
        m_rows[QStringLiteral("actNewSTE")] = row;
    }
    {
        TLaunchRow row;
        row.Selection = mpegOnly;
        row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
            return ToolFactory().SFVChecker.Create(launch.Owner());
        };
        row.Feed = TFeed::AvailableFiles;
        m_rows[QStringLiteral("SFVManagerAction")] = row;
    }
    {
        TLaunchRow row;
        row.WindowBusy = true;
        row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
            return ToolFactory().CDWriteWizard.Create(launch.Owner());
        };
        // This row runs the wizard itself, because it has two ways to start and one way not to:
        // with nothing selected it executes as it is, with files it is filled first, and with only
        // missing files it does not execute at all.
        row.Run = [](TLaunch &launch) {
            IMainForm &main = launch.Main;
            auto &wizard = launch.ToolAs<ICDWriteWizard>();
            QStringList files;
            // This first request only decides whether there is a selection at all. The files that
            // go to the wizard come from the second request below, which also reports missing
            // ones.
            main.GetSelectedFileNames(files, true, false);
            if (files.isEmpty()) {
                wizard.Execute();
                return;
            }
            // The database view tells of files that are missing.
            const bool missing = main.GetSelectedFileNames(files, launch.ViewKind() == 2, false);
            // Text 66 is for the case where no file is left after the missing ones were dropped,
            // text 65 for the case where some remain and the wizard goes on with them.
            if (missing && ZvGlobal())
                MessageService::ShowInformation(ZvGlobal()->GetMiscText(files.isEmpty() ? 66 : 65));
            if (files.isEmpty())
                return;
            // The work mode and the source paths are set before the jump to page 2, so the page
            // opens with its files in place.
            wizard.SetWorkMode(1);
            for (const QString &file : files)
                wizard.AddSourcePath(file);
            wizard.GotoPage(2);
            // Marked only now, so that neither the empty wizard nor the early return above touches
            // the player.
            launch.SetPlayerBusy();
            wizard.Execute();
        };
        m_rows[QStringLiteral("actCDBWizard")] = row;
    }
    m_rows[QStringLiteral("actAddToDBAssist")] = addToDatabaseRow(false);
    {
        TLaunchRow row = addToDatabaseRow(true);
        // Sets the first step that addToDatabaseRow leaves empty. With a selection the row goes on
        // as usual; without one the plain command is triggered in its place and the false ends
        // this one, so only one wizard opens.
        row.Before = [this](TLaunch &launch) {
            if (launch.Main.EnsureSelection(false, true, true, false))
                return true;
            actAddToDBAssist->trigger();
            return false;
        };
        m_rows[QStringLiteral("actAddToDBAssistWithFile")] = row;
    }
    m_rows[QStringLiteral("actAddDirectoryToDatabase")] = addDirectoryRow(false);
    m_rows[QStringLiteral("actAddDirectoryRecursivelyToDatabase")] = addDirectoryRow(true);
    {
        TLaunchRow row;
        row.Before = [](TLaunch &launch) {
            // Marked by hand in the first step, so the player already counts as busy before the
            // window is created.
            launch.SetPlayerBusy();
            EventManager().Broadcast(ZvEvent::PicturesAdded);
            return true;
        };
        row.Create = [](TLaunch &launch) { return ToolFactory().AddPictures.Create(launch.Owner()); };
        m_rows[QStringLiteral("actNewDBPic")] = row;
    }
    {
        // Holds the volume for all three steps below, with -1 for none. Before sets it anew at the
        // start of each run, so a value from an earlier run is not used again.
        auto volume = std::make_shared<int>(-1);
        TLaunchRow row;
        row.Before = [volume](TLaunch &launch) {
            *volume = launch.Main.GetSelectedVolumeId();
            // The user is asked only when no volume is focused. If the chooser cannot be created,
            // or gives back -1, the value stays -1 and the check after this block ends the
            // command.
            if (*volume == -1) {
                if (auto chooser = ToolFactory().SelectVolume.Create(launch.Owner(), false)) {
                    chooser->Execute();
                    *volume = chooser->VolumeId();
                }
            }
            if (*volume == -1)
                return false;
            TZelvarDataModule *library = launch.Main.GetMainDataModule();
            // An empty volume ends the command whether or not its message can be shown. Without a
            // library to ask, the check is passed over and the command goes on.
            if (library && library->IsVolumeEmpty(*volume)) {
                if (ZvGlobal())
                    MessageService::ShowInformation(ZvGlobal()->GetDatabaseViewText(25));
                return false;
            }
            return true;
        };
        row.Create = [volume](TLaunch &launch) {
            // The volume is read when the step runs. Capturing the number itself would fix it at
            // the -1 it has while the rows are being built.
            return ToolFactory().SynchronizeVolume.Create(launch.Owner(), *volume);
        };
        row.PlayerBusy = true;
        row.Success = TSuccess::ModalOK;
        row.Succeeded = [volume](TLaunch &) {
            // The item lives on the stack and listeners get its address, so they may read it
            // during the broadcast but must not keep it. Only the volume id is of use in it; both
            // texts are empty.
            TNewVolumeItem item(QString(), QString(), *volume, 0, -1);
            EventManager().Broadcast(ZvEvent::VolumeSynchronised, &item);
            broadcast({ZvEvent::AlbumsChanged, ZvEvent::AlbumDetailsRecomputed});
        };
        m_rows[QStringLiteral("actSyncVolume")] = row;
    }
    {
        TLaunchRow row;
        row.Create = [](TLaunch &launch) -> std::unique_ptr<IToolWindow> {
            return ToolFactory().Statistics.Create(launch.Owner(), TStatisticsScope::WholeLibrary);
        };
        row.Prepare = [](TLaunch &launch) {
            auto &statistics = launch.ToolAs<IStatisticsWindow>();
            // The graph and the summary are worked out before the window is executed, so it opens
            // with its figures in place.
            statistics.CalculateGraph();
            statistics.FillSummary();
            return true;
        };
        m_rows[QStringLiteral("actDBStatistics")] = row;
    }
    {
        TLaunchRow row;
        row.PlayerBusy = true;
        row.Create = [](TLaunch &launch) { return ToolFactory().Backup.Create(launch.Owner()); };
        m_rows[QStringLiteral("actBackup")] = row;
    }
    {
        TLaunchRow row;
        // This wizard is created without an owner, unlike the other tools here.
        row.Create = [](TLaunch &) { return ToolFactory().AudioCDWizard.Create(); };
        m_rows[QStringLiteral("actAddAudioCD")] = row;
    }
    {
        TLaunchRow row;
        row.Create = [](TLaunch &launch) { return ToolFactory().AboutBox.Create(launch.Owner()); };
        m_rows[QStringLiteral("actAbout")] = row;
    }
    {
        TLaunchRow row;
        // The whole command happens in this step: the settings dialog runs at page 1, and the
        // false that follows, whether it was accepted or not, keeps the launch from looking for a
        // window. The row therefore has no Create.
        row.Before = [](TLaunch &launch) {
            if (ToolFactory().ExecuteSettingsAtPage(launch.Owner(), 1) == QDialog::Accepted)
                EventManager().Broadcast(ZvEvent::SettingsChanged);
            return false;
        };
        m_rows[QStringLiteral("actSettings")] = row;
    }
    {
        TLaunchRow row;
        row.Create = [](TLaunch &launch) { return ToolFactory().DatabaseManagement.Create(launch.Owner()); };
        // The row names no Success condition of its own, so the default one decides whether the
        // event goes out.
        row.Succeeded = [](TLaunch &) { EventManager().Broadcast(ZvEvent::DatabaseManagementClosed); };
        m_rows[QStringLiteral("actDBManagement")] = row;
    }
}
