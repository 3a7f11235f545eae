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
#include "database/core/LibraryRowsFollow.h"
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
#include <QHash>
#include <QMenu>
#include <QProcess>

namespace {

QString fileCommandText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("File Commands"), id,
                                                    QString::fromUtf8(english));
}

// The row id of every selected file, by full name.
QHash<QString, qint32> selectedIds(const TCLVContainer &list)
{
    QHash<QString, qint32> ids;
    for (QModelIndex node = list.GetNextSelectedNode(QModelIndex()); node.isValid();
         node = list.GetNextSelectedNode(node)) {
        QString name;
        list.GetItemFileName(node, name);
        ids.insert(name, list.GetItemId(node));
    }
    return ids;
}

QString failureBox(const QString &heading, const FileOps::TResults &results)
{
    const QString failures = FileOps::FailureText(results);
    return failures.isEmpty() ? QString() : heading + QStringLiteral("\n\n") + failures;
}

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

QString LibraryRowsLeftText(const QStringList &files)
{
    return fileCommandText(6, "These files were moved or renamed, but their library rows still name the old "
                              "place:") +
           QStringLiteral("\n\n") + files.join(QLatin1Char('\n'));
}

void TActionDataModule::actCopyFilesExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (!list || !EnsureSelection(*list, true, true, true, false))
        return;
    TCLVFolderDialog *dialog = m_main->GetFolderDialog();
    if (!dialog || !dialog->Execute(m_owner) || dialog->Folder.isEmpty())
        return;
    const QString destination = dialog->Folder;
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
    const bool database = m_main->GetViewKind() == 2;
    QString failures;
    QStringList rowsLeft;
    {
        const TCommandBusyScope busy(TCommandBusyScope::PlayerBusy | TCommandBusyScope::Hourglass, list);
        const TLibraryRowsKept kept;
        QStringList names;
        list->GetSelectedFileNames(names, true, false);
        const QHash<QString, qint32> ids = database ? selectedIds(*list) : QHash<QString, qint32>();
        const FileOps::TResults results = FileOps::Move(names, destination, FileOps::TCollision::Rename);
        failures = failureBox(
            TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), 11,
                                                     QStringLiteral("Some of the files could not be moved:")),
            results);
        TZelvarDataModule *library = m_main->GetMainDataModule();
        const bool stored = library && library->DBEConnection().IsOpen();
        if (database) {
            // Each moved file's row is stored as the file moves (renamed ones
            // too): the files are moved already, so a row that fails leaves the
            // rows before and after it right. Only stored rows change in the list.
            for (const FileOps::TItemResult &result : results) {
                if (!result.Succeeded() || !ids.contains(result.Source))
                    continue;
                if (stored && library->SetFileLocation(ids.value(result.Source), result.Target))
                    list->RenameItem(result.Source, result.Target);
                else
                    rowsLeft << result.Source;
            }
            m_main->RefreshContainer(list);
        } else {
            QList<LibraryRowsFollow::TMovedFile> moved;
            for (const FileOps::TItemResult &result : results)
                if (result.Succeeded()) {
                    moved.append({result.Source, result.Target});
                    list->DeleteItemByFileName(result.Source);
                }
            // The library rows of these very files follow them.
            if (stored)
                rowsLeft = LibraryRowsFollow::FollowMovedFiles(library->DBEConnection(), moved);
        }
    }
    if (!failures.isEmpty())
        MessageService::ShowInformation(failures);
    if (!rowsLeft.isEmpty())
        MessageService::ShowError(LibraryRowsLeftText(rowsLeft));
}

void TActionDataModule::actDeleteFilesExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (!list || !EnsureSelection(*list, true, true, true, false))
        return;
    QStringList names;
    list->GetSelectedFileNames(names, true, false);
    if (names.isEmpty())
        return;
    if (!MessageService::AskYesNo(FileOps::TrashQuestion(names)))
        return;
    const bool database = m_main->GetViewKind() == 2;
    QString failures;
    QString databaseError;
    {
        const TCommandBusyScope busy(TCommandBusyScope::PlayerBusy | TCommandBusyScope::Hourglass, list);
        const TLibraryRowsKept kept;
        const FileOps::TResults results = Desktop.Trash ? Desktop.Trash(names) : FileOps::Trash(names);
        failures = failureBox(fileCommandText(3, "These files could not be moved to the trash:"), results);
        QStringList trashed;
        for (const FileOps::TItemResult &result : results) {
            if (result.Succeeded())
                trashed << result.Source;
        }
        TZelvarDataModule *library = m_main->GetMainDataModule();
        bool rowsDeleted = true;
        if (library && library->DBEConnection().IsOpen()) {
            // The library forgets these very files in either view (by their names: the
            // explorer's row ids are only row numbers), and their albums are counted
            // again, so an album's card counts what is left.
            const QStringList left = LibraryRowsFollow::ForgetRemovedFiles(
                library->DBEConnection(), ZvGlobal() ? ZvGlobal()->GetManagementDataModule() : nullptr, trashed);
            rowsDeleted = left.isEmpty();
            if (!left.isEmpty())
                databaseError = fileCommandText(7, "These files were moved to the trash, but their library "
                                                   "rows could not be removed:") +
                                QStringLiteral("\n\n") + left.join(QLatin1Char('\n'));
        }
        // The list keeps what the library keeps; the explorer shows the disk.
        if (rowsDeleted || !database)
            for (const QString &name : trashed)
                list->DeleteItemByFileName(name);
    }
    if (!failures.isEmpty())
        MessageService::ShowError(failures);
    if (!databaseError.isEmpty())
        MessageService::ShowError(databaseError);
}

void TActionDataModule::actPropertiesExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (!list || list->GetSelectedCount() == 0) {
        actProperties->setEnabled(false);
        return;
    }
    const QString name = list->GetFirstSelectedFileName();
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
    if (tool->Execute() != QDialog::Accepted || m_main->GetViewKind() != 2)
        return;
    const QString folder = tool->NewPath();
    const TCommandBusyScope busy(TCommandBusyScope::PlayerBusy);
    TIntegerList selected;
    list->GetSelectedIds(selected);
    QList<qint64> ids;
    for (int i = 0; i < selected.Count(); ++i)
        ids << selected.Get(i);
    if (TZelvarDataModule *library = m_main->GetMainDataModule();
        library && !ids.isEmpty() && !library->SetPathOfIds(ids, folder)) {
        MessageService::ShowError(
            fileCommandText(8, "The folder of the selected files could not be stored: %s")
                .replace(QStringLiteral("%s"), library->DBEConnection().LastError()));
        return;
    }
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
        const QIcon icon = icons.value(i);
        AppsImageList->Add(icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage());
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
            action->setToolTip(AppLinks::MakeHint(link));
            action->setStatusTip(action->toolTip());
            if (link.IsDefault) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
            connect(action, &QAction::triggered, this,
                    [this, action] { runShowingErrors([this, action] { AppLinkClick(action); }); });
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
    startProgram(program, AppLinks::Launches(parameters, files));
}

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
        if (!started) {
            MessageService::ShowError(fileCommandText(2, "The program %s could not be started.")
                                          .replace(QStringLiteral("%s"), program));
            return;
        }
    }
}

void TActionDataModule::DeleteTempTagFiles()
{
    if (m_main)
        m_main->DisableShellNotifications();
    if (ZvGlobal()) {
        const QDir cache(ZvGlobal()->Settings().GetCachePath());
        const QStringList left = cache.entryList({QStringLiteral("~*.ID3*")}, QDir::Files | QDir::Hidden);
        for (const QString &name : left)
            if (!QFile::remove(cache.filePath(name)))
                break;
    }
    if (m_main)
        m_main->EnableShellNotifications();
}
