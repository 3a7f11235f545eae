// The commands that hand the selected files to a tool: the filename changer,
// the picture extraction, and merging, exporting and importing tags.
#include "ActionDataModule.h"

#include "CLVContainer.h"
#include "CommandBusyScope.h"
#include "IMainForm.h"
#include "ToolFactory.h"

#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/LibraryWait.h"
#include "database/gui/PictureDestDirForm.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "tagmodel/MP3Object.h"
#include "foundation/core/PathHelpers.h"

#include <QAction>
#include <QDialog>
#include <QHash>
#include <QScopeGuard>


// The lambda own keeps the handler as a member function pointer, captured by value, so the five
// connections share one wrapper and differ just in the method they call. Going through
// runShowingErrors is part of that wrapper; a command connected directly would bypass it.
void TActionDataModule::connectToolCommands()
{
    auto own = [this](QAction *action, void (TActionDataModule::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runShowingErrors([this, handler] { (this->*handler)(); }); });
    };
    own(actExtractAttachedPictures, &TActionDataModule::actExtractAttachedPicturesExecute);
    own(actFilenameChanger, &TActionDataModule::actFilenameChangerExecute);
    own(actSynchronizeTags, &TActionDataModule::actSynchronizeTagsExecute);
    own(actExportTags, &TActionDataModule::actExportTagsExecute);
    own(actImportTags, &TActionDataModule::actImportTagsExecute);
}

// The selection is checked for pictures before the user is asked for a folder. Files whose names
// end in .ogg, in upper or lower case, are passed over; from the others each picture is written by
// its index.
void TActionDataModule::actExtractAttachedPicturesExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (!list || !list->SelectionHasPictures()) {
        MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Misc Strings"), 56,
            QStringLiteral("None of the selected files holds an attached picture.")));
        return;
    }
    QString folder;
    TPictureDestDirForm::SelectFolder(folder);
    // SelectFolder gives its answer through the string alone, so an empty folder ends the command
    // before a file is read.
    if (folder.isEmpty())
        return;
    QStringList names;
    m_main->GetSelectedFileNames(names, true, true);
    TMP3Object mp3;
    for (const QString &name : names) {
        if (name.endsWith(QStringLiteral(".ogg"), Qt::CaseInsensitive))
            continue;
        // One tag object serves the whole loop, so it is reset before loading; what the previous
        // file left must not count as this file's pictures.
        mp3.ResetTags();
        mp3.LoadTags(name, false, true, false, true);
        for (int i = 0; i < mp3.GetPictureCount(); ++i)
            mp3.ExtractPictureToFolder2(PathHelpers::WithTrailingSlash(folder), QString(), i);
    }
}

// The names go to the tool, and after acceptance the list is corrected row by row from the tool's
// record of what was renamed. Cancelling leaves the list as it was.
void TActionDataModule::actFilenameChangerExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (!list)
        return;
    const TCommandBusyScope hourglass(TCommandBusyScope::Hourglass);
    // Declared before the first later return, so the temporary tag files are also deleted when no
    // tool could be created or the dialog is cancelled.
    const auto cleanUp = qScopeGuard([this] { DeleteTempTagFiles(); });
    const bool database = m_main->GetViewKind() == 2;
    QStringList names;
    // A selection that could not be made does not end the command: names stays empty and the tool
    // opens without files, since it can take files of its own.
    if (m_main->EnsureSelection(false, true, true, false)) {
        if (database)
            selectedNamesForBatch(names);
        else
            list->GetSelectedFileNames(names, false, false);
    }
    std::unique_ptr<IFilenameChanger> tool = ToolFactory().FilenameChanger.Create(m_owner);
    if (!tool)
        return;
    for (const QString &name : names)
        tool->AddFile(name);
    tool->SetDatabaseMode(database);
    tool->OKCheck();
    const TCommandBusyScope playerBusy(TCommandBusyScope::PlayerBusy);
    // The library's rows of the renamed files follow them from the record of file
    // changes, in either view; the list shows the new names.
    if (tool->Execute() != QDialog::Accepted)
        return;
    const QStringList folders = tool->OldFolders();
    const QStringList oldNames = tool->OldNames();
    const QStringList newNames = tool->NewNames();
    // The three lists run in parallel, and the loop ends with the shortest. Folder "/music", old
    // name "a.mp3" and new name "b.mp3" turn the row "/music/a.mp3" into "/music/b.mp3".
    for (qsizetype i = 0; i < folders.size() && i < oldNames.size() && i < newNames.size(); ++i) {
        if (oldNames.at(i).isEmpty())
            continue;
        const QString oldName = PathHelpers::WithTrailingSlash(folders.at(i)) + oldNames.at(i);
        const QString newName = PathHelpers::WithTrailingSlash(folders.at(i)) + newNames.at(i);
        // A file added in the changer has no list row.
        if (list->FindItemByFileName(oldName).isValid())
            list->RenameItem(oldName, newName);
    }
    m_main->RefreshContainer(list);
}

// False means there is no main form or no selection, and callers must stop. Missing files do not
// stop the tool: in the database view the user is told, and the result is still true.
bool TActionDataModule::namesForTagTool(QStringList &names)
{
    if (!m_main || !m_main->EnsureSelection(true, true, true, false))
        return false;
    names.clear();
    const bool database = m_main->GetViewKind() == 2;
    if (m_main->GetSelectedFileNames(names, database, false) && database)
        MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Misc Strings"), 65,
            QStringLiteral(
                "Some of the selected files could not be found; only the files that exist are used.")));
    return true;
}

void TActionDataModule::actSynchronizeTagsExecute()
{
    QStringList names;
    if (!namesForTagTool(names))
        return;
    // Taken before the dialog is created and held until the method returns, so it also covers the
    // broadcast and the refresh of the list.
    const TCommandBusyScope playerBusy(TCommandBusyScope::PlayerBusy);
    std::unique_ptr<IFileListDialog> dialog = ToolFactory().MergeTags.Create(m_owner);
    if (!dialog)
        return;
    dialog->SetFiles(names);
    if (dialog->Execute() != QDialog::Accepted)
        return;
    // The broadcast goes out before the list is refreshed, and in the database view only.
    if (m_main->GetViewKind() == 2)
        EventManager().Broadcast(ZvEvent::TagsSynchronised);
    m_main->RefreshContainer(m_main->GetActiveContainer());
}

// The dialog's result is not looked at and the list is not refreshed, unlike after merging or
// importing.
void TActionDataModule::actExportTagsExecute()
{
    QStringList names;
    if (!namesForTagTool(names))
        return;
    if (std::unique_ptr<IFileListDialog> dialog = ToolFactory().ExportTags.Create(m_owner)) {
        dialog->SetFiles(names);
        dialog->Execute();
    }
}

void TActionDataModule::actImportTagsExecute()
{
    QStringList names;
    if (!namesForTagTool(names))
        return;
    std::unique_ptr<IFileListDialog> dialog = ToolFactory().ImportTags.Create(m_owner);
    if (!dialog)
        return;
    dialog->SetFiles(names);
    if (dialog->Execute() != QDialog::Accepted)
        return;
    // In the database view the file records are refreshed first, then the album details, and the
    // list last, so that it is redrawn after both updates. Without ZvGlobal or one of its modules
    // that update is left out and the list is still refreshed.
    if (m_main->GetViewKind() == 2 && ZvGlobal()) {
        if (TManagementDataModule *management = ZvGlobal()->GetManagementDataModule())
            LibraryWait::NoteNotUpdated(management->RefreshFileRecords(names));
        if (TAlbumDetailUpdateDataModule *albums = ZvGlobal()->GetAlbumDetailDataModule())
            LibraryWait::NoteAlbumsNotUpdated(albums->UpdateAlbumDetails(names));
    }
    m_main->RefreshContainer(m_main->GetActiveContainer());
}
