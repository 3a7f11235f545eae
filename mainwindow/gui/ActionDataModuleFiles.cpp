// The commands on the selected files themselves: copy, move, delete, properties,
// the remapping of stored locations, and the application links.
#include "ActionDataModule.h"

#include "CLVContainer.h"
#include "CommandBusyScope.h"
#include "FilePropertiesDialog.h"
#include "IMainForm.h"
#include "SelectionCheck.h"
#include "ToolFactory.h"

#include "controls/FolderDialog.h"
#include "controls/ImageList.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/IntegerList.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/GuiHelpers.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/AppLinks.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMenu>
#include <QProcess>

namespace {

// Carries out the file commands on the selection: copying, moving, trashing, showing properties,
// correcting stored locations and starting linked programs. The batch operations return one result
// per item, from which the error text is built and, for move and trash, the list rows are updated.
// View kind 2, the database view, matters throughout, since only its ids name library rows.
// Program links travel from BuildAppLinkMenus to AppLinkClick inside each action's status tip, and
// startProgram launches them.
QString fileCommandText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("File Commands"), id,
                                                    QString::fromUtf8(english));
}

// Returns an empty string when nothing failed, without the heading, so callers need just one
// isEmpty test to decide whether to show a message.
QString failureBox(const QString &heading, const FileOps::TResults &results)
{
    const QString failures = FileOps::FailureText(results);
    return failures.isEmpty() ? QString() : heading + QStringLiteral("\n\n") + failures;
}

// A module that exists but is not connected counts as absent, so callers can use its connection
// after a single null test.
TStandardDatabaseDataModule *standardDatabase()
{
    TStandardDatabaseDataModule *standard = ZvGlobal() ? ZvGlobal()->GetStandardDataModule() : nullptr;
    return standard && standard->IsConnected() ? standard : nullptr;
}

} // namespace

void TActionDataModule::connectFileCommands()
{
    auto own = [this](QAction *action, void (TActionDataModule::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runShowingErrors([this, handler] { (this->*handler)(); }); });
    };
    own(actCopyFiles, &TActionDataModule::actCopyFilesExecute);
    own(actMoveFiles, &TActionDataModule::actMoveFilesExecute);
    own(actDeleteFiles, &TActionDataModule::actDeleteFilesExecute);
    own(actProperties, &TActionDataModule::actPropertiesExecute);
    own(actRemapPath, &TActionDataModule::actRemapPathExecute);
    own(actRemapFilename, &TActionDataModule::actRemapFilenameExecute);
    own(actLaunchDefaultApp, &TActionDataModule::actLaunchDefaultAppExecute);
}

// ---- copy, move, delete

void TActionDataModule::actCopyFilesExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (!list || !EnsureSelection(*list, true, true, true, false))
        return;
    TCLVFolderDialog *dialog = m_main->GetFolderDialog();
    // Cancelling and accepting without a folder are treated alike, so no file operation starts
    // with an empty destination.
    if (!dialog || !dialog->Execute(m_owner) || dialog->Folder.isEmpty())
        return;
    const QString destination = dialog->Folder;
    // Filled inside the block below and shown after it, so the busy scope has ended before the
    // message waits for the user.
    QString failures;
    {
        const TCommandBusyScope busy;
        QStringList names;
        list->GetSelectedFileNames(names, true, false);
        failures = failureBox(fileCommandText(4, "These files could not be copied:"),
                              FileOps::Copy(names, destination, FileOps::TCollision::Rename));
    }
    if (!failures.isEmpty())
        MessageService::ShowError(failures);
}

void TActionDataModule::actMoveFilesExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (!list || !EnsureSelection(*list, true, true, true, false))
        return;
    TCLVFolderDialog *dialog = m_main->GetFolderDialog();
    if (!dialog || !dialog->Execute(m_owner) || dialog->Folder.isEmpty())
        return;
    const QString destination = dialog->Folder;
    // Read before the move, because the two views treat a moved file differently: the database
    // list still holds it, while the explorer list shows a folder it has left.
    const bool database = m_main->GetViewKind() == 2;
    QString failures;
    {
        const TCommandBusyScope busy(TCommandBusyScope::PlayerBusy | TCommandBusyScope::Hourglass, list);
        QStringList names;
        list->GetSelectedFileNames(names, true, false);
        // The library's rows follow each moved file (renamed ones too) from the record of
        // file changes, now or once the library is free; the list shows the files where
        // they are.
        const FileOps::TResults results = FileOps::Move(names, destination, FileOps::TCollision::Rename);
        failures = failureBox(
            TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), 11,
                                                     QStringLiteral("Some of the files could not be moved:")),
            results);
        // Handled item by item so that a partly failed move leaves the failed files in the list
        // under their old names.
        for (const FileOps::TItemResult &result : results) {
            if (!result.Succeeded())
                continue;
            // Target is used and not the destination plus the old name, because a collision
            // renames the file: a.mp3 may arrive under another name, and the row must follow it.
            if (database)
                list->RenameItem(result.Source, result.Target);
            else
                list->DeleteItemByFileName(result.Source);
        }
        if (database)
            m_main->RefreshContainer(list);
    }
    if (!failures.isEmpty())
        MessageService::ShowInformation(failures);
}

void TActionDataModule::actDeleteFilesExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (!list || !EnsureSelection(*list, true, true, true, false))
        return;
    // The question is built from these names and the same list is trashed, so what the user
    // confirms is what is removed.
    QStringList names;
    list->GetSelectedFileNames(names, true, false);
    if (names.isEmpty())
        return;
    if (!MessageService::AskYesNo(FileOps::TrashQuestion(names)))
        return;
    QString failures;
    {
        const TCommandBusyScope busy(TCommandBusyScope::PlayerBusy | TCommandBusyScope::Hourglass, list);
        // The library forgets the trashed files in either view and counts their albums
        // again, from the record of file changes, now or once the library is free.
        const FileOps::TResults results = Desktop.Trash ? Desktop.Trash(names) : FileOps::Trash(names);
        failures = failureBox(fileCommandText(3, "These files could not be moved to the trash:"), results);
        // Rows of files that could not be trashed stay in the list, matching what is still on
        // disk.
        for (const FileOps::TItemResult &result : results)
            if (result.Succeeded())
                list->DeleteItemByFileName(result.Source);
    }
    if (!failures.isEmpty())
        MessageService::ShowError(failures);
}

void TActionDataModule::actPropertiesExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    // With nothing selected the action also disables itself, so code elsewhere must enable it
    // again once there is a selection.
    if (!list || list->GetSelectedCount() == 0) {
        actProperties->setEnabled(false);
        return;
    }
    const QString name = list->GetFirstSelectedFileName();
    // Folders and files that no longer exist end here without a message.
    if (!QFileInfo(name).isFile())
        return;
    if (Desktop.ShowProperties) {
        Desktop.ShowProperties(m_owner, name);
        return;
    }
    TFilePropertiesDialog dialog(m_owner, name);
    dialog.exec();
}

// ---- stored locations

void TActionDataModule::actRemapPathExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (!list || !EnsureSelection(*list, true, true, true, false))
        return;
    std::unique_ptr<IRemapPathTool> tool = ToolFactory().RemapPath.Create(m_owner);
    if (!tool)
        return;
    tool->SetMode(IRemapPathTool::RemapFolder);
    // Outside the database view the dialog may be accepted, but nothing is stored and no event is
    // sent, because the list's ids are not library ids there.
    if (tool->Execute() != QDialog::Accepted || m_main->GetViewKind() != 2)
        return;
    const QString folder = tool->NewPath();
    const TCommandBusyScope busy(TCommandBusyScope::PlayerBusy);
    TIntegerList selected;
    list->GetSelectedIds(selected);
    // SetPathOfIds takes 64-bit ids, so the selected ones are copied into a wider list.
    QList<qint64> ids;
    for (int i = 0; i < selected.Count(); ++i)
        ids << selected.Get(i);
    // The chain fails only when a store was tried and refused. Without a library or without ids it
    // is skipped and the broadcast below still goes out; after a refusal the method returns, so
    // listeners do not hear of a path that was not stored.
    if (TZelvarDataModule *library = m_main->GetMainDataModule();
        library && !ids.isEmpty() && !library->SetPathOfIds(ids, folder)) {
        MessageService::ShowError(
            fileCommandText(8, "The folder of the selected files could not be stored: %s")
                .replace(QStringLiteral("%s"), library->DBEConnection().LastError()));
        return;
    }
    // The payload lives on the stack and its address is passed, so a listener must not keep the
    // pointer after Broadcast returns.
    TGeneralEventObject payload(folder);
    EventManager().Broadcast(ZvEvent::RemapPath, &payload);
}

void TActionDataModule::actRemapFilenameExecute()
{
    std::unique_ptr<IRemapPathTool> tool = ToolFactory().RemapPath.Create(m_owner);
    if (!tool)
        return;
    tool->SetMode(IRemapPathTool::RemapFileName);
    if (tool->Execute() != QDialog::Accepted)
        return;
    const QString fileName = tool->NewPath();
    // Only the database list's ids name library rows; the explorer's are row numbers.
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    // -1 stands for no library row, which applies without a list, outside the database view or
    // with nothing selected. The store is then skipped, but the new name is still broadcast.
    const qint32 id =
        list && m_main->GetViewKind() == 2 && list->GetSelectedCount() > 0 ? list->GetFirstSelectedId() : -1;
    if (TZelvarDataModule *library = m_main ? m_main->GetMainDataModule() : nullptr;
        library && id >= 0 && !library->SetFileLocation(id, fileName)) {
        MessageService::ShowError(fileCommandText(9, "The new name of the file could not be stored: %s")
                                      .replace(QStringLiteral("%s"), library->DBEConnection().LastError()));
        return;
    }
    TGeneralEventObject payload(fileName);
    EventManager().Broadcast(ZvEvent::RemapFileName, &payload);
}

// ---- application links

void TActionDataModule::BuildAppLinkMenus(QMenu *explorerMenu, QMenu *databaseMenu)
{
    // Menus are emptied and disabled before the links are read, so a missing database leaves them
    // disabled and not filled with old entries. A null menu is allowed and skipped.
    for (QMenu *menu : {explorerMenu, databaseMenu, AppsToolbarPopupMenu}) {
        if (!menu)
            continue;
        menu->clear();
        menu->setEnabled(false);
    }
    AppsImageList->Clear();
    TStandardDatabaseDataModule *standard = standardDatabase();
    if (!standard)
        return;
    const QList<AppLinks::TAppLink> links = AppLinks::ReadLinks(standard->ADOConnection());
    QList<QIcon> icons;
    for (int i = 0; i < links.size(); ++i) {
        const AppLinks::TAppLink &link = links.at(i);
        AddFileIconToImageList(link.Program, icons);
        // QList::value gives a null icon when the index is out of range, where at() would assert.
        // An image is added for each link even then, so image i keeps belonging to link i.
        const QIcon icon = icons.value(i);
        AppsImageList->Add(icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage());
        // The first two menus get numbered object names, for example MIAFEAFE0 and MIDBEDBE0 for
        // the first link, while the toolbar entries share the name ADM.
        const struct {
            QMenu *Menu;
            QString Name;
        } items[] = {{explorerMenu, QStringLiteral("MIAFEAFE%1").arg(i)},
                     {databaseMenu, QStringLiteral("MIDBEDBE%1").arg(i)},
                     {AppsToolbarPopupMenu, QStringLiteral("ADM")}};
        for (const auto &item : items) {
            if (!item.Menu)
                continue;
            QAction *action = item.Menu->addAction(icon, link.Name);
            action->setObjectName(item.Name);
            // This text is more than a hint: it is copied to the status tip, from which
            // AppLinkClick takes the program and parameters. Changing the tip's format without
            // SplitHint would break the launch.
            action->setToolTip(AppLinks::MakeHint(link));
            action->setStatusTip(action->toolTip());
            if (link.IsDefault) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
            connect(action, &QAction::triggered, this,
                    [this, action] { runShowingErrors([this, action] { AppLinkClick(action); }); });
            // Enabled from inside the loop, so a menu becomes usable only once it has an entry.
            item.Menu->setEnabled(true);
        }
    }
}

void TActionDataModule::AppLinkClick(QAction *item)
{
    if (!item)
        return;
    QString program;
    QString parameters;
    AppLinks::SplitHint(item->statusTip(), program, parameters);
    QStringList files;
    if (TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr)
        list->GetSelectedFileNames(files, false, false);
    // Launches turns the parameters and files into a list of argument lists, and startProgram
    // starts the program once for each of them.
    startProgram(program, AppLinks::Launches(parameters, files));
}

// Starts the program once, with the first selected file or an empty name when there is none. If no
// database or default link is found, link.Program should still be empty, and startProgram then
// does nothing.
void TActionDataModule::LaunchDefaultApp()
{
    AppLinks::TAppLink link;
    if (TStandardDatabaseDataModule *standard = standardDatabase())
        AppLinks::ReadDefaultLink(standard->ADOConnection(), link);
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    const QString first = list ? list->GetFirstSelectedFileName() : QString();
    startProgram(link.Program, {AppLinks::FirstFileLaunch(link.Parameters, first)});
}

void TActionDataModule::actLaunchDefaultAppExecute()
{
    // The toolbar menu has entries only after BuildAppLinkMenus found links, so an empty one means
    // there is no program to start; the settings open instead.
    if (!AppsToolbarPopupMenu->actions().isEmpty())
        LaunchDefaultApp();
    else
        ToolFactory().ExecuteSettingsAtPage(m_owner, 4);
}

void TActionDataModule::startProgram(const QString &program, const QList<QStringList> &launches)
{
    if (program.isEmpty())
        return;
    for (const QStringList &arguments : launches) {
        const bool started = Desktop.StartProgram ? Desktop.StartProgram(program, arguments)
                                                  : QProcess::startDetached(program, arguments);
        // Stops at the first launch that fails: with three launches and a failure on the second,
        // the third is not tried and the user sees one message instead of two.
        if (!started) {
            MessageService::ShowError(fileCommandText(2, "The program %s could not be started.")
                                          .replace(QStringLiteral("%s"), program));
            return;
        }
    }
}

// Shell notifications are turned off around the deletion, so the two calls must stay paired; a
// return added between them would leave notifications off.
void TActionDataModule::DeleteTempTagFiles()
{
    if (m_main)
        m_main->DisableShellNotifications();
    if (ZvGlobal()) {
        const QDir cache(ZvGlobal()->Settings().GetCachePath());
        // Matches names that start with a tilde and have .ID3 later on, such as ~12.ID3a. Hidden
        // files are asked for explicitly because QDir leaves them out otherwise.
        const QStringList left = cache.entryList({QStringLiteral("~*.ID3*")}, QDir::Files | QDir::Hidden);
        // The first file that cannot be removed ends the loop, and the remaining ones stay in the
        // cache until a later call.
        for (const QString &name : left)
            if (!QFile::remove(cache.filePath(name)))
                break;
    }
    if (m_main)
        m_main->EnableShellNotifications();
}
