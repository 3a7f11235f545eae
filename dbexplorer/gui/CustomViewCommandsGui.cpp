/*
 * Runs the commands of the custom view's tree on libraries, volumes, folders, stored queries and
 * dropped files. The constructor creates or adopts the actions and popup menus, and UpdateActions
 * switches many of them for the node given to it. Commands ask for the focused node through
 * m_hooks when they run, change the database or the disk, and then broadcast events or refresh the
 * tree through the hooks. File, folder and name questions go through callbacks with defaults from
 * the constructor, so a caller can replace them. Hooks may be unset and are tested before each
 * call.
 */
#include "CustomViewCommandsGui.h"

#include "CVSelectFieldsDialogForm.h"
#include "CustomViewCommandsDrag.h"

#include "controls/FolderDialog.h"
#include "controls/NameQuestion.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "database/core/FileGatherer.h"
#include "database/core/ITagUpdateManager.h"
#include "database/core/JobProgress.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/GeneralDataModule.h"
#include "database/gui/LibraryDialogBaseForm.h"
#include "database/gui/LibraryWait.h"
#include "database/gui/NewCollectionToolBaseForm.h"
#include "database/gui/NewVolumeDialogForm.h"
#include "database/gui/RemoveItemsForm.h"
#include "database/gui/VolumeDialogBaseForm.h"
#include "dbexplorer/core/CustomViewCommands.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/PathHelpers.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/UpdateSelectionItem.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/CommandBusyScope.h"
#include "mainwindow/gui/ToolFactory.h"
#include "mainwindow/gui/ToolInterfaces.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

namespace {

using namespace CustomViewCommands;

// Ids other than 1 and 2 give text 3. Without the global object the text is empty.
QString customViewFrameText(int id)
{
    TZvGlobal *global = ZvGlobal();
    if (!global)
        return QString();
    switch (id) {
    case 1:
        return global->GetCustomViewFrameText(1);
    case 2:
        return global->GetCustomViewFrameText(2);
    default:
        return global->GetCustomViewFrameText(3);
    }
}

// AddFolders strips its folder in the same way, so both commands hand addToVolume a path of the
// same form.
QString folderOf(const QString &fileName)
{
    return PathHelpers::WithoutTrailingSlash(QFileInfo(fileName).absolutePath());
}

// The volume's files were read again: its node lists them anew, and the albums, whose counts
// and files changed with them, are read again wherever they are shown.
void volumeSynchronised(int volumeId)
{
    // Only the volume id is filled in; the names stay empty and the library id is -1. The item
    // lives on the stack, so its pointer is valid only until this function returns.
    TNewVolumeItem item(QString(), QString(), volumeId, 0, -1);
    EventManager().Broadcast(ZvEvent::VolumeSynchronised, &item);
    EventManager().Broadcast(ZvEvent::AlbumsChanged);
    EventManager().Broadcast(ZvEvent::AlbumDetailsRecomputed);
}

} // namespace

// The order matters: the actions must exist before the menus take their pointers. The frame is the
// QObject parent, so this object is deleted with it.
TCustomViewCommandsGui::TCustomViewCommandsGui(QWidget *frame, TCustomViewTreeHooks hooks)
    : QObject(frame), m_frame(frame), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("CustomViewCommands"));
    actNewLibrary =
        action("actNewLibrary", QStringLiteral("New Library..."), &TCustomViewCommandsGui::NewLibrary);
    actNewVolume =
        action("actNewVolume", QStringLiteral("New Volume..."), &TCustomViewCommandsGui::NewVolume);
    actDelete = action("actDelete", QStringLiteral("Delete"), &TCustomViewCommandsGui::DeleteLibraryOrVolume);
    actProperties =
        action("actProperties", QStringLiteral("Properties..."), &TCustomViewCommandsGui::Properties);
    actLibraryProperties = action("actLibraryProperties", QStringLiteral("Library Properties..."),
                                  &TCustomViewCommandsGui::Properties);
    actVolumeProperties = action("actVolumeProperties", QStringLiteral("Volume Properties..."),
                                 &TCustomViewCommandsGui::Properties);
    actSynchronizeVolume = action("actSynchronizeVolume", QStringLiteral("Synchronize Volume"),
                                  &TCustomViewCommandsGui::SynchronizeVolume);
    actSynchronizeVolume->setToolTip(QStringLiteral("Syncronize Volume"));
    actRecurse = action("actRecurse", QStringLiteral("List All Files"), &TCustomViewCommandsGui::Recurse);
    actAddFiles = action("actAddFiles", QStringLiteral("Add Files..."), &TCustomViewCommandsGui::AddFiles);
    actAddFolders =
        action("actAddFolders", QStringLiteral("Add Folders..."), &TCustomViewCommandsGui::AddFolders);
    actRecurseFolder =
        action("actRecurseFolder", QStringLiteral("Recurse Folder"), &TCustomViewCommandsGui::RecurseFolder);
    actRecurseFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    actExploreFolder =
        action("actExploreFolder", QStringLiteral("Explore Folder"), &TCustomViewCommandsGui::ExploreFolder);
    RenameFolderAction = action("RenameFolderAction", QStringLiteral("Rename Folder..."),
                                &TCustomViewCommandsGui::RenameFolder);
    RenameFolderAction->setShortcut(QKeySequence(Qt::Key_F2));
    MoveFolderAction =
        action("MoveFolderAction", QStringLiteral("Move Folder..."), &TCustomViewCommandsGui::MoveFolder);
    actPathDelete = action("actPathDelete", QStringLiteral("Delete"), &TCustomViewCommandsGui::PathDelete);
    actDeleteQuery =
        action("actDeleteQuery", QStringLiteral("Delete Query"), &TCustomViewCommandsGui::DeleteQuery);
    actCustomize = action("actCustomize", QStringLiteral("Customize"), &TCustomViewCommandsGui::Customize);
    actCustomize->setToolTip(QStringLiteral("Customize Custom Fields"));
    // A shortcut works only for an action that belongs to a widget, hence addAction. The context
    // limits Ctrl+R and F2 to the time when the frame or one of its children has the focus.
    for (QAction *a : {actRecurseFolder, RenameFolderAction}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_frame->addAction(a);
    }
    // Off until a focused node turns them on.
    for (QAction *a : {actNewLibrary, actNewVolume, actAddFiles, actAddFolders, actDelete, actRecurse,
                       actProperties, actRecurseFolder, actExploreFolder})
        a->setEnabled(false);

    // A nullptr in these lists becomes a separator.
    DrivesPopupMenu = menu("DrivesPopupMenu", {actExploreFolder, actRecurseFolder, RenameFolderAction,
                                               MoveFolderAction, nullptr, actPathDelete});
    LibVolPopupMenu =
        menu("LibVolPopupMenu", {actNewLibrary, actNewVolume, actDelete, nullptr, actAddFiles, actAddFolders,
                                 nullptr, actRecurse, actSynchronizeVolume, actProperties});
    SCPopupMenu = menu("SCPopupMenu", {actDeleteQuery});
    CustomPopupMenu = menu("CustomPopupMenu", {actCustomize});
    NewDropDownPopupMenu = menu("NewDropDownPopupMenu", {actNewLibrary, actNewVolume});
    AddDropDownPopupMenu = menu("AddDropDownPopupMenu", {actAddFiles, actAddFolders});

    // The default callbacks follow. Each returns false on cancel and writes its output arguments
    // only once the dialog was accepted.
    AskFolderName = [this](const QString &caption, QString &name) {
        const std::optional<QString> typed = AskName(m_frame, QStringLiteral("Rename Folder"), QStringLiteral("Name: "),
                                                     caption, QStringLiteral("RenameFolderDialog"));
        if (!typed)
            return false;
        name = *typed;
        return true;
    };
    // The folder is opened with a slash at its end: D:/Music goes out as D:/Music/.
    OpenFolder = [](const QString &folder) { return TZvGlobal::ShellOpen(folder + QLatin1Char('/')); };
    ChooseMoveTarget = [this](const QString &start, QString &folder) {
        TCLVFolderDialog dialog;
        dialog.Flags = TCLVFolderDialog::ShowPath;
        dialog.RecurseVisible = false;
        dialog.Folder = start;
        if (!dialog.Execute(m_frame))
            return false;
        folder = dialog.Folder;
        return true;
    };
    ChooseFiles = [this](QStringList &files) {
        TGeneralDataModule *general = DatabaseGuiContext().General;
        if (!general || !general->AddFilesOpenDialog)
            return false;
        // The dialog comes from the general data module and is used again on later calls, so the
        // filters and the start folder are set anew each time.
        general->ApplyFileFilters();
        QFileDialog *dialog = general->AddFilesOpenDialog;
        dialog->setFileMode(QFileDialog::ExistingFiles);
        if (ZvGlobal())
            dialog->setDirectory(ZvGlobal()->Settings().GetLastImportPath());
        if (dialog->exec() != QDialog::Accepted)
            return false;
        // An accepted dialog without files counts as cancelled.
        files = dialog->selectedFiles();
        return !files.isEmpty();
    };
    ChooseFolder = [this](QString &folder, QString &mask, bool &recurse) {
        TGeneralDataModule *general = DatabaseGuiContext().General;
        if (!general || !general->FolderDialog)
            return false;
        // As with the file dialog, this one is shared, so its filters and folder are set before
        // each run.
        general->ApplyFileFilters();
        TCLVFolderDialog *dialog = general->FolderDialog;
        if (ZvGlobal())
            dialog->Folder = PathHelpers::WithoutTrailingSlash(ZvGlobal()->Settings().GetLastImportPath());
        if (!dialog->Execute(m_frame))
            return false;
        folder = dialog->Folder;
        mask = dialog->Filter();
        recurse = dialog->Recurse;
        return true;
    };
}

// An action of this name already in the frame is adopted and keeps its own text unless that is
// empty; otherwise a new one is made. Each call connects the command once more, so calling it
// twice for one name would run the command twice per trigger.
QAction *TCustomViewCommandsGui::action(const char *name, const QString &caption,
                                        void (TCustomViewCommandsGui::*command)())
{
    const QString objectName = QString::fromLatin1(name);
    auto *a = m_frame->findChild<QAction *>(objectName);
    if (!a) {
        a = new QAction(caption, m_frame);
        a->setObjectName(objectName);
    } else if (a->text().isEmpty()) {
        a->setText(caption);
    }
    connect(a, &QAction::triggered, this, command);
    return a;
}

// Like action(), this adopts a menu the frame already has under the name.
QMenu *TCustomViewCommandsGui::menu(const char *name, std::initializer_list<QAction *> actions)
{
    const QString objectName = QString::fromLatin1(name);
    auto *m = m_frame->findChild<QMenu *>(objectName);
    if (!m) {
        m = new QMenu(m_frame);
        m->setObjectName(objectName);
    }
    // A menu that already has entries keeps them and their order; the list fills only an empty
    // one.
    if (m->isEmpty())
        for (QAction *a : actions) {
            if (a)
                m->addAction(a);
            else
                m->addSeparator();
        }
    return m;
}

// Without the hook a default node is returned, so callers test its Kind or Valid before they use
// the rest.
TCVNode TCustomViewCommandsGui::focused() const
{
    return m_hooks.FocusedNode ? m_hooks.FocusedNode() : TCVNode();
}

// The module of the GUI context wins over the one of the global object. The result can be null,
// and the commands here stop in that case.
TZelvarDataModule *TCustomViewCommandsGui::library() const
{
    if (TZelvarDataModule *main = DatabaseGuiContext().Main)
        return main;
    return ZvGlobal() ? ZvGlobal()->GetMainDataModule() : nullptr;
}

// Same order of sources as library(), and it can be null too.
TManagementDataModule *TCustomViewCommandsGui::management() const
{
    if (TManagementDataModule *module = DatabaseGuiContext().Management)
        return module;
    return ZvGlobal() ? ZvGlobal()->GetManagementDataModule() : nullptr;
}

// Unlike the module getters this has a last resort: a Progress set by the caller comes first, then
// the general data module, then the inert one. Callers need no null test.
IJobProgress &TCustomViewCommandsGui::progress() const
{
    if (Progress)
        return *Progress;
    if (TGeneralDataModule *general = DatabaseGuiContext().General)
        return *general;
    return IJobProgress::Inert();
}

// Call this when the focus moves to another node. It leaves actSynchronizeVolume alone, because
// that command asks for a volume when none is focused.
void TCustomViewCommandsGui::UpdateActions(const TCVNode &node)
{
    // The kind of an invalid node is not read; it counts as 0.
    const int kind = node.Valid ? node.Kind : 0;
    const bool folder = kind == FolderNode;
    actRecurseFolder->setEnabled(folder);
    actExploreFolder->setEnabled(folder);
    // A drive can be explored, recursed and emptied like a folder, but not renamed or moved. The
    // commands test IsDrive again themselves, since they can be reached without the action.
    RenameFolderAction->setEnabled(folder && !node.IsDrive);
    MoveFolderAction->setEnabled(folder && !node.IsDrive);
    actPathDelete->setEnabled(folder);
    switch (kind) {
    case LibrariesRoot:
        actRecurse->setEnabled(true);
        actNewLibrary->setEnabled(true);
        for (QAction *a : {actNewVolume, actAddFiles, actAddFolders, actDelete, actProperties})
            a->setEnabled(false);
        break;
    case LibraryNode:
    case VolumeNode:
        for (QAction *a : {actNewLibrary, actNewVolume, actAddFiles, actAddFolders, actDelete, actProperties})
            a->setEnabled(true);
        // Recurse sends a statement for the root and for a library only, so the action is off on a
        // volume.
        actRecurse->setEnabled(kind == LibraryNode);
        break;
    default:
        for (QAction *a :
             {actRecurse, actNewLibrary, actNewVolume, actAddFiles, actAddFolders, actDelete, actProperties})
            a->setEnabled(false);
        break;
    }
}

// Gives null for a kind without a menu. Kind 9 shares the folder menu, but UpdateActions has
// switched its entries off there because the node is no folder.
QMenu *TCustomViewCommandsGui::PopupMenuFor(int kind) const
{
    switch (kind) {
    case 9:
    case FolderNode:
        return DrivesPopupMenu;
    case LibrariesRoot:
    case LibraryNode:
    case VolumeNode:
        return LibVolPopupMenu;
    case 25:
        return SCPopupMenu;
    case 26:
    case 27:
        return CustomPopupMenu;
    default:
        return nullptr;
    }
}

// Sends the key to the delete command that fits the node. Each of these reads the focused node
// again and asks its own question, so nothing is confirmed here.
void TCustomViewCommandsGui::DeleteKey()
{
    switch (focused().Kind) {
    case FolderNode:
        PathDelete();
        break;
    case LibraryNode:
    case VolumeNode:
        DeleteLibraryOrVolume();
        break;
    case 25:
        DeleteQuery();
        break;
    default:
        break;
    }
}

// ---- libraries and volumes

void TCustomViewCommandsGui::NewLibrary()
{
    QString name;
    ExecuteNewLibraryDialog(name);
}

void TCustomViewCommandsGui::NewVolume()
{
    const TCVNode node = focused();
    // The library handed to the dialog is the focused one or the one holding the focused volume. A
    // volume with Value 12 and LibraryId 3 gives 3, and other nodes give -1.
    const int libraryId = node.Kind == LibraryNode  ? node.Value
                          : node.Kind == VolumeNode ? node.LibraryId
                                                    : -1;
    QString name;
    ExecuteNewVolumeDialog(libraryId, name);
}

void TCustomViewCommandsGui::DeleteLibraryOrVolume()
{
    const TCVNode node = focused();
    TZelvarDataModule *db = library();
    if (!db || (node.Kind != LibraryNode && node.Kind != VolumeNode))
        return;
    try {
        if (node.Kind == LibraryNode) {
            if (!MessageService::AskYesNo(customViewFrameText(1)))
                return;
            // The name is read before the row is deleted, because the event needs it and it could
            // not be looked up afterwards.
            QString name;
            db->GetLibraryName(node.Value, name);
            db->DeleteLibrary(node.Value);
            TNewLibraryItem item(name, QString(), node.Value);
            EventManager().Broadcast(ZvEvent::LibraryRemoved, &item);
        } else {
            if (!MessageService::AskYesNo(customViewFrameText(3)))
                return;
            // As above, the name has to be fetched before the delete. The event also carries the
            // library the volume belonged to.
            QString name;
            db->GetVolumeName(node.Value, name);
            db->DeleteVolume(node.Value);
            TNewVolumeItem item(name, QString(), node.Value, 0, node.LibraryId);
            EventManager().Broadcast(ZvEvent::VolumeRemoved, &item);
        }
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
        return;
    }
    // Reached only after a delete that went through: a refused question and a database error have
    // returned before.
    EventManager().Broadcast(ZvEvent::DatabaseContentChanged);
    EventManager().Broadcast(ZvEvent::DatabaseListCleared);
}

// Three actions share this command, and the node alone decides which dialog opens. Other nodes are
// ignored.
void TCustomViewCommandsGui::Properties()
{
    const TCVNode node = focused();
    if (node.Kind == LibraryNode)
        ShowLibraryProperties(node.Value);
    else if (node.Kind == VolumeNode)
        ShowVolumeProperties(node.LibraryId, node.Value);
}

// A focused volume is taken without a question; on other nodes the user chooses one. The result is
// -1 when the chooser cannot be made or is cancelled, so callers must test for a negative id
// before using it.
int TCustomViewCommandsGui::volumeForCommand(bool allowEditing)
{
    const TCVNode node = focused();
    if (node.Kind == VolumeNode)
        return node.Value;
    auto chooser = ToolFactory().SelectVolume.Create(m_frame, allowEditing);
    if (!chooser || chooser->Execute() != QDialog::Accepted)
        return -1;
    return chooser->VolumeId();
}

void TCustomViewCommandsGui::SynchronizeVolume()
{
    const int volumeId = volumeForCommand(false);
    TZelvarDataModule *db = library();
    if (volumeId < 0 || !db)
        return;
    try {
        // An empty volume gets a message and no dialog. The check reads the database and therefore
        // has its own error handling.
        if (db->IsVolumeEmpty(volumeId)) {
            MessageService::ShowInformation(ZvGlobal() ? ZvGlobal()->GetDatabaseViewText(25) : QString());
            return;
        }
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
        return;
    }
    auto dialog = ToolFactory().SynchronizeVolume.Create(m_frame, volumeId);
    if (!dialog || dialog->Execute() != QDialog::Accepted)
        return;
    // Announced only when the dialog was accepted; a cancelled one leaves the lists as they are.
    volumeSynchronised(volumeId);
}

void TCustomViewCommandsGui::Recurse()
{
    const TCVNode node = focused();
    // The root passes -1 in place of a library id. The statement is handed over before the events
    // go out, and the events follow even when the node gave no statement.
    if (m_hooks.SendStatement) {
        if (node.Kind == LibrariesRoot)
            m_hooks.SendStatement(RecurseLibraryStatement(-1));
        else if (node.Kind == LibraryNode)
            m_hooks.SendStatement(RecurseLibraryStatement(node.Value));
    }
    EventManager().Broadcast(ZvEvent::DatabaseListContentChanged);
    EventManager().Broadcast(ZvEvent::BrowseNodeFocused);
}

// ---- adding files

void TCustomViewCommandsGui::addToVolume(int volumeId, const QStringList &files, const QString &folder,
                                         const QString &caption)
{
    // Common end of AddFiles and AddFolders. The folder is recorded as a path of the volume even
    // when the list of files is empty; only the progress window and the adding are skipped then.
    TManagementDataModule *adder = management();
    TZelvarDataModule *db = library();
    if (!adder || !db)
        return;
    try {
        if (!files.isEmpty()) {
            IJobProgress &window = progress();
            TJobProgressScope scope(window, 6, false);
            window.SetProgressRange(int(files.size()), 1, caption);
            // The callback refers to the local progress window, so it must be removed however the
            // block is left, also by an exception. Being declared after the progress scope, this
            // object is destroyed first, and the callback is gone before the scope ends.
            struct TCallbackOff {
                TManagementDataModule *module;
                ~TCallbackOff() { module->OnAddProgress = nullptr; }
            } off{adder};
            adder->OnAddProgress = [&window, adder](int count) {
                window.SetProgress(count, adder->CurrentFile());
                // The files are added on this thread, so pending events are handled here to keep
                // the window painted.
                QCoreApplication::processEvents();
            };
            adder->AddFiles(volumeId, files, true, true);
        }
        db->AddVolumePath(volumeId, folder);
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
    }
    // The steps from here on also run after a database error, so the views are read again and the
    // folder is remembered in either case.
    if (m_hooks.ClearLastQuery)
        m_hooks.ClearLastQuery();
    volumeSynchronised(volumeId);
    if (ZvGlobal())
        ZvGlobal()->Settings().SetLastImportPath(folder);
}

void TCustomViewCommandsGui::AddFiles()
{
    // The volume is settled first; without one the file dialog does not open.
    const int volumeId = volumeForCommand(true);
    if (volumeId < 0)
        return;
    QStringList files;
    if (!ChooseFiles || !ChooseFiles(files) || files.isEmpty())
        return;
    // The folder of the first file stands for the whole selection: D:/Music/a.mp3 records
    // D:/Music.
    addToVolume(volumeId, files, folderOf(files.first()), QString());
}

void TCustomViewCommandsGui::AddFolders()
{
    const int volumeId = volumeForCommand(true);
    if (volumeId < 0)
        return;
    QString folder;
    QString mask;
    bool recurse = false;
    // A callback that returns true with an empty folder is treated as a cancel.
    if (!ChooseFolder || !ChooseFolder(folder, mask, recurse) || folder.isEmpty())
        return;
    folder = PathHelpers::WithoutTrailingSlash(folder);
    QStringList files;
    {
        // The block ends the hourglass before addToVolume opens its progress window.
        const TCommandBusyScope hourglass(TCommandBusyScope::Hourglass);
        // Without a mask from the dialog the gatherer's audio masks apply.
        TFileGatherer(mask.isEmpty() ? TFileGatherer::AudioMasks : mask).Gather(folder, recurse, files);
    }
    const QString caption = ZvGlobal() ? ZvGlobal()->GetCustomViewCaptionText(28) : QString();
    addToVolume(volumeId, files, folder, caption);
}

// ---- folders

void TCustomViewCommandsGui::RecurseFolder()
{
    const TCVNode node = focused();
    if (node.Kind != FolderNode)
        return;
    // The statement goes out before the event that says the list content changed. A drive is
    // accepted here as well.
    if (m_hooks.SendStatement)
        m_hooks.SendStatement(RecurseFolderStatement(node.FolderPath));
    EventManager().Broadcast(ZvEvent::DatabaseListContentChanged);
}

void TCustomViewCommandsGui::ExploreFolder()
{
    const TCVNode node = focused();
    if (node.Kind == FolderNode && OpenFolder)
        OpenFolder(node.FolderPath);
}

// Last step of a rename or move that succeeded, which may still carry a warning. Refresh has to
// come before FocusFolder, because the node with the new path is not in the tree until it has been
// read again.
void TCustomViewCommandsGui::afterFolderChange(const TOutcome &outcome)
{
    if (!outcome.Warning.isEmpty())
        MessageService::ShowWarning(outcome.Warning);
    if (m_hooks.Refresh)
        m_hooks.Refresh();
    // The tree keeps its state by caption: the folder's node under its new path is
    // focused and listed, so the list shows no old path.
    if (m_hooks.FocusFolder)
        m_hooks.FocusFolder(outcome.NewPath);
}

void TCustomViewCommandsGui::RenameFolder()
{
    const TCVNode node = focused();
    if (node.Kind != FolderNode || node.IsDrive)
        return;
    QString name;
    // The dialog only supplies the name. RenameFolderTo does the work and reads the focused node
    // again, so it can also be called without the question.
    if (AskFolderName && AskFolderName(node.Caption, name))
        RenameFolderTo(name);
}

// Returns false without a message when the node is no folder, is a drive, or no library is open; a
// failed rename is reported first. The library is needed only as a precondition and is not used
// further.
bool TCustomViewCommandsGui::RenameFolderTo(const QString &name)
{
    const TCVNode node = focused();
    TZelvarDataModule *db = library();
    if (node.Kind != FolderNode || node.IsDrive || !db)
        return false;
    // Its rows follow from the record of file changes; what keeps them out is said with
    // the command.
    const TLibraryCommandScope command;
    // The namespace must be written out: the plain name would find the member function, which
    // takes no arguments.
    const TOutcome outcome = CustomViewCommands::RenameFolder(node.FolderPath, name);
    if (!outcome.Ok) {
        MessageService::ShowError(outcome.Error);
        return false;
    }
    afterFolderChange(outcome);
    return true;
}

void TCustomViewCommandsGui::MoveFolder()
{
    const TCVNode node = focused();
    if (node.Kind != FolderNode || node.IsDrive)
        return;
    QString folder;
    // The target chooser starts in the folder that is to be moved.
    if (ChooseMoveTarget && ChooseMoveTarget(node.FolderPath, folder))
        MoveFolderTo(folder);
}

// Same conditions and same reporting as RenameFolderTo. The argument is the folder that receives
// the focused one, not its new full path.
bool TCustomViewCommandsGui::MoveFolderTo(const QString &destinationFolder)
{
    const TCVNode node = focused();
    TZelvarDataModule *db = library();
    if (node.Kind != FolderNode || node.IsDrive || !db)
        return false;
    const TLibraryCommandScope command;
    const TOutcome outcome = CustomViewCommands::MoveFolder(node.FolderPath, destinationFolder);
    if (!outcome.Ok) {
        MessageService::ShowError(outcome.Error);
        return false;
    }
    // When the path comes out unchanged the tree still fits, so there is no refresh, yet the call
    // counts as a success.
    if (outcome.NewPath != node.FolderPath)
        afterFolderChange(outcome);
    return true;
}

void TCustomViewCommandsGui::PathDelete()
{
    const TCVNode node = focused();
    TZelvarDataModule *db = library();
    if (node.Kind != FolderNode || !db)
        return;
    try {
        // The count is taken first because the question shows it. A folder without files in the
        // library ends the command silently.
        const int count = CountFolderFiles(db->DBEConnection(), node.FolderPath);
        if (count == 0)
            return;
        // Starts as removal from the database only; the dialog can change it.
        bool databaseOnly = true;
        if (TRemoveItemsForm::AskForPath(count, databaseOnly) != QDialog::Accepted)
            return;
        // Set after the question, so the hourglass does not show over the dialog.
        const TCommandBusyScope hourglass(TCommandBusyScope::Hourglass);
        // The rows go before their files, and come back for files that stay.
        const TOutcome outcome = DeleteFolderFiles(*db, management(), node.FolderPath, databaseOnly);
        // Error and Ok are tested apart because an outcome can have both: then the message is
        // shown and the change is still announced below.
        if (!outcome.Error.isEmpty())
            MessageService::ShowError(outcome.Error);
        if (!outcome.Ok)
            return;
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
        return;
    }
    EventManager().Broadcast(ZvEvent::DatabaseContentChanged);
}

// ---- stored queries and the hierarchy

void TCustomViewCommandsGui::DeleteQuery()
{
    const TCVNode node = focused();
    // The kind is tested first, so other nodes never bring up the question.
    if (node.Kind != 25 || !MessageService::AskYesNo(customViewFrameText(2)))
        return;
    const QString file = m_hooks.StoredQueryFile ? m_hooks.StoredQueryFile(node.Value) : QString();
    // A file that is already gone is no failure, and the node is removed all the same. Only a file
    // that exists and cannot be deleted keeps its node.
    if (!file.isEmpty() && QFileInfo::exists(file) && !QFile::remove(file)) {
        MessageService::ShowError(QStringLiteral("%1 could not be deleted.").arg(file));
        return;
    }
    if (m_hooks.DeleteFocusedNode)
        m_hooks.DeleteFocusedNode();
}

void TCustomViewCommandsGui::Customize()
{
    // Without the hook the dialog starts with no levels chosen.
    const QStringList levels = m_hooks.Hierarchy ? m_hooks.Hierarchy() : QStringList();
    QStringList chosen;
    if (TCVSelectFieldsDialogForm::Execute(levels, chosen, m_frame) != QDialog::Accepted)
        return;
    // The new levels are set before the event, so whoever reacts to it finds them in place.
    if (m_hooks.SetHierarchy)
        m_hooks.SetHierarchy(chosen);
    EventManager().Broadcast(ZvEvent::CustomViewCustomised);
}

// ---- drops

bool TCustomViewCommandsGui::CanDrop(const QMimeData *data, const TCVNode &source,
                                     const TCVNode &target) const
{
    // Decides from the format of the data and the two nodes, without reading the ids.
    if (!DBEListDrag::HasIds(data) || !target.Valid)
        return false;
    // All four fields have to match. Two volumes with the same caption but Values 3 and 4 are
    // different nodes.
    const bool sameNode = source.Valid && source.Kind == target.Kind && source.Value == target.Value &&
                          source.Caption == target.Caption && source.FolderPath == target.FolderPath;
    return AcceptsDrop(source.Valid ? source.Kind : 0, target.Kind, sameNode);
}

// Returns true when the drop changed something. The early returns skip the refresh at the end
// because nothing has been done by then.
bool TCustomViewCommandsGui::Drop(const QList<qint64> &ids, const TCVNode &source, const TCVNode &target)
{
    TZelvarDataModule *db = library();
    if (!db || ids.isEmpty())
        return false;
    // The writer can be null. Targets with an empty DropCaption go on without one; the others stop
    // below.
    ITagUpdateManager *writer = IsTagUpdateManagerInstalled() ? &ToolFactory().TagUpdate() : nullptr;
    // A drop that writes tags says so before anything changes while no writer is there.
    if (!writer && !DropCaption(target.Kind).isEmpty()) {
        MessageService::ShowInformation(TagUpdateUnavailableText(DropCaption(target.Kind)));
        return false;
    }
    bool done = false;
    try {
        const QList<TStoredFile> files = FilesOfIds(db->DBEConnection(), ids, true);
        switch (target.Kind) {
        case ArtistNode:
        case ArtistOfAlbumsNode:
        case GenreNode:
        case RatingNode:
        case ReleaseTypeNode: {
            // These kinds share one path: the kind goes along with the node's caption and value,
            // so DropValue can tell them apart.
            const TOutcome outcome =
                DropValue(db->DBEConnection(), writer, files, target.Kind, target.Caption, target.Value);
            if (!outcome.Ok)
                MessageService::ShowError(outcome.Error);
            done = outcome.Ok;
            break;
        }
        case AlbumNode:
        case AlbumOfArtistNode:
        case AlbumOfReleaseTypeNode: {
            TManagementDataModule *albums = management();
            if (!albums)
                return false;
            // Albums need the management module on top of the tag writer; without it the drop is
            // refused.
            const TOutcome outcome =
                DropOnAlbum(db->DBEConnection(), *albums, writer, files, target.Caption, target.Value);
            if (!outcome.Ok)
                MessageService::ShowError(outcome.Error);
            done = outcome.Ok;
            break;
        }
        case VolumeNode: {
            const TOutcome outcome = DropOnVolume(db->DBEConnection(), files, target.Value);
            if (!outcome.Ok) {
                MessageService::ShowError(outcome.Error);
                // Leaves the switch, not the function, so the lists are still read again while
                // done stays false.
                break;
            }
            done = true;
            TUpdateSelectionItem item(1);
            EventManager().Broadcast(ZvEvent::FilesReread, &item);
            break;
        }
        case FolderNode: {
            // A drop on a folder needs the path the files come from, which only a folder node
            // supplies.
            if (source.Kind != FolderNode)
                return false;
            const TLibraryCommandScope command;
            const FileOps::TResults results = DropOnFolder(files, source.FolderPath, target.FolderPath);
            if (const QString failures = FileOps::FailureText(results); !failures.isEmpty())
                MessageService::ShowError(failures);
            // One success is enough. If two of three files succeed and one fails, the failure is
            // shown and the result is still true.
            done = std::any_of(results.begin(), results.end(),
                               [](const FileOps::TItemResult &r) { return r.Succeeded(); });
            break;
        }
        default:
            return false;
        }
    } catch (const EDatabaseError &e) {
        // No return here: the views are read again after an error too, so they show what the
        // database really holds.
        MessageService::ShowError(e.message());
    }
    // The list of the selected node read again, then the tree.
    if (m_hooks.RequeryFocused)
        m_hooks.RequeryFocused();
    if (m_hooks.Refresh)
        m_hooks.Refresh();
    return done;
}
