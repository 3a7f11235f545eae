/*
 * Builds the program's commands from one table and ties each to the code that runs it. The
 * constructor makes pictures and menus, then the actions, translates them, adds the tool-window
 * rows when there is a main window interface, and connects the handlers; each step uses what the
 * earlier ones made. A triggered command goes either through launch to the command launcher or to
 * a method or list operation of its own. Commands look up the active list when they run, so they
 * follow the view the user is in.
 */
#include "ActionDataModule.h"

#include "ActionImages.h"
#include "CLVContainer.h"
#include "ColumnChooser.h"
#include "IMainForm.h"
#include "PlaylistExport.h"
#include "SelectionCheck.h"
#include "ToolFactory.h"

#include "controls/ImageList.h"
#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/LibraryWait.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ZvGlobal.h"

#include <QAction>
#include <QDialog>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QUuid>

#include <exception>

namespace {

// Set by the constructor's last statement, so ActionDataModule() gives null to code that runs
// while the module is still being built.
TActionDataModule *g_module = nullptr;

// One command's fixed data. Member says which public field receives the action, so a new command
// needs a field in the class and a row here. The order of the rows becomes the order of
// MainActionList.
struct TActionRow {
    QAction *TActionDataModule::*Member;
    const char *Name;
    const char *Category;
    const char *Caption;
    QKeyCombination Shortcut;
    const char *Hint;
    TActionGlyph Glyph;
};

// Marks a row without a shortcut; createActions compares against it and then sets none.
constexpr QKeyCombination kNone{};
constexpr QKeyCombination ctrl(Qt::Key key)
{
    return Qt::CTRL | key;
}
constexpr QKeyCombination ctrlShift(Qt::Key key)
{
    return Qt::CTRL | Qt::SHIFT | key;
}

using G = TActionGlyph;
using M = TActionDataModule;

// Ctrl+Shift+W belongs to actCDDBWizard alone: a second action with the same
// shortcut would make it ambiguous, and Qt then runs neither.
// clang-format off
const TActionRow kActionRows[] = {
    {&M::actAddToDBAssist, "actAddToDBAssist", "Wizards", "Add To Database...", kNone, "Add Items To The Database", G::Database},
    {&M::actAddToDBAssistWithFile, "actAddToDBAssistWithFile", "Wizards", "Add To Database...", kNone, "Add Items To The Database", G::Database},
    {&M::actBasicReport, "actBasicReport", "Tools", "Report Wizard...", kNone, "Create a basic text, HTML or PDF report", G::Document},
    {&M::actAutoFitColumns, "actAutoFitColumns", "Columns", "Auto-Fit", kNone, "", G::Columns},
    {&M::actAddDirectoryToDatabase, "actAddDirectoryToDatabase", "DBE Tools", "Add Selected Folder to Database...", kNone, "Add the selected directory's contents to the database", G::Folder},
    {&M::actAddDirectoryRecursivelyToDatabase, "actAddDirectoryRecursivelyToDatabase", "DBE Tools", "Add Selected Folder Recursively to Database...", kNone, "", G::Folder},
    {&M::actCDDBWizard, "actCDDBWizard", "Wizards", "CDDB Wizard...", ctrlShift(Qt::Key_W), "", G::Disc},
    {&M::actDBStatistics, "actDBStatistics", "DBE Tools", "Statistics...", kNone, "Statistics...", G::Bars},
    {&M::actDTEWizard, "actDTEWizard", "Wizards", "Tag Editor...", ctrl(Qt::Key_E), "", G::Tag},
    {&M::actExtractAttachedPictures, "actExtractAttachedPictures", "Files", "Extract Attached Pictures", kNone, "", G::Picture},
    {&M::actAddToDefaultPlaylist, "actAddToDefaultPlaylist", "Playlist", "Add To Default Playlist", kNone, "Add the selected items to the default playlist", G::Playlist},
    {&M::actAddToNewPlaylist, "actAddToNewPlaylist", "Playlist", "Add To New Playlist...", kNone, "Add to new playlist", G::Playlist},
    {&M::actFRWizard, "actFRWizard", "Wizards", "File Rename Wizard...", ctrlShift(Qt::Key_R), "", G::Wand},
    {&M::actMPEGAnalyzer, "actMPEGAnalyzer", "Tools", "MPEG Analyzer...", kNone, "", G::Bars},
    {&M::actLyrics3TagEditor, "actLyrics3TagEditor", "Tools", "Lyrics3 v2.0 Tag Editor...", ctrlShift(Qt::Key_L), "", G::Document},
    {&M::actCDBWizard, "actCDBWizard", "Wizards", "CD-Write Wizard...", kNone, "Burn your Audio Files on CD/CD-RW/DVD", G::Disc},
    {&M::actBackup, "actBackup", "Tools", "Backup...", kNone, "Backup your Settings, Databases and Templates", G::Save},
    {&M::actNewSTE, "actNewSTE", "Wizards", "Subtrack Editor...", ctrl(Qt::Key_M), "", G::Wand},
    {&M::actNewDBPic, "actNewDBPic", "DBE Tools", "Add Pictures Wizard...", kNone, "", G::Picture},
    {&M::actCopyFiles, "actCopyFiles", "Files", "Copy Files...", kNone, "", G::Copy},
    {&M::actDeleteCD, "actDeleteCD", "Batch-Tools", "Delete CD", kNone, "", G::Cross},
    {&M::actMoveFiles, "actMoveFiles", "Files", "Move Files...", kNone, "", G::Arrow},
    {&M::actDeleteFiles, "actDeleteFiles", "Files", "Delete Files...", kNone, "", G::Cross},
    {&M::actProperties, "actProperties", "Files", "Properties...", kNone, "", G::Document},
    {&M::actAbout, "actAbout", "Tools", "About...", kNone, "", G::Info},
    {&M::actFilenameChanger, "actFilenameChanger", "Tools", "Filename Changer...", kNone, "", G::Wand},
    {&M::actSynchronizeTags, "actSynchronizeTags", "Tools", "Merge ID3 Tags...", kNone, "", G::Tag},
    {&M::actTagRemoveWizard, "actTagRemoveWizard", "Wizards", "Customize...", kNone, "Remove Tags Wizard", G::Wand},
    {&M::actDuplicateFinder, "actDuplicateFinder", "DBE Tools", "Find Duplicates...", kNone, "", G::Copy},
    {&M::actSyncVolume, "actSyncVolume", "DBE Tools", "Synchronize Volume...", kNone, "", G::Database},
    {&M::actRating, "actRating", "Batch-Tools", "", kNone, "", G::Star},
    {&M::actDeleteTrack, "actDeleteTrack", "Batch-Tools", "Delete Track", kNone, "", G::Cross},
    {&M::actReleaseType, "actReleaseType", "Batch-Tools", "", kNone, "", G::Blank},
    {&M::actExportPlaylist, "actExportPlaylist", "Tools", "Export Playlist", kNone, "Export Playlist", G::Playlist},
    {&M::actRemapPath, "actRemapPath", "DBE Tools", "Remap Paths...", kNone, "Change the path for the selected files", G::Arrow},
    {&M::actRemapFilename, "actRemapFilename", "DBE Tools", "Remap Filename...", kNone, "", G::Arrow},
    {&M::actMarkAsUniqueRecord, "actMarkAsUniqueRecord", "DBE Tools", "Mark As New Album", kNone, "", G::Database},
    {&M::actConfigureColumns, "actConfigureColumns", "Columns", "Configure Columns...", kNone, "", G::Columns},
    {&M::actLoadColumns, "actLoadColumns", "Columns", "Load...", kNone, "", G::Folder},
    {&M::actSaveColumnsAs, "actSaveColumnsAs", "Columns", "Save As...", kNone, "", G::Save},
    {&M::actSaveColumns, "actSaveColumns", "Columns", "Save...", kNone, "", G::Save},
    {&M::actApplyFrontCover, "actApplyFrontCover", "Batch-Tools", "", kNone, "", G::Picture},
    {&M::actAddToAlbum, "actAddToAlbum", "DBE Tools", "Add Files To Album...", kNone, "", G::Disc},
    {&M::actSetAsAlbumPicture, "actSetAsAlbumPicture", "DBE Tools", "Set Album Picture From Tag", kNone, "", G::Picture},
    {&M::actSwitchTagsCustom, "actSwitchTagsCustom", "Batch-Tools", "Customize...", kNone, "", G::Arrow},
    {&M::actSwitchArtistTitle, "actSwitchArtistTitle", "Batch-Tools", "Artist <->Title", kNone, "", G::Arrow},
    {&M::actAddAudioCD, "actAddAudioCD", "Wizards", "Add Audio CD...", kNone, "", G::Disc},
    {&M::actSwitchArtistAlbum, "actSwitchArtistAlbum", "Batch-Tools", "Artist <-> Album", kNone, "", G::Arrow},
    {&M::actSwitchCommentTitle, "actSwitchCommentTitle", "Batch-Tools", "Comment <-> Title", kNone, "", G::Arrow},
    {&M::actSwitchCommentRemix, "actSwitchCommentRemix", "Batch-Tools", "Comment <-> Remix", kNone, "", G::Arrow},
    {&M::actLaunchDefaultApp, "actLaunchDefaultApp", "", "Launch Default Application", kNone, "", G::Play},
    {&M::actSettings, "actSettings", "", "Settings...", kNone, "", G::Gear},
    {&M::actDeleteID31, "actDeleteID31", "Batch-Tools", "Delete ID3 v1.x Tags", kNone, "", G::Cross},
    {&M::actDeleteID32, "actDeleteID32", "Batch-Tools", "Delete ID3 v2.x Tags", kNone, "", G::Cross},
    {&M::actDeleteL3, "actDeleteL3", "Batch-Tools", "Delete Lyrics3 v2.0 Tags", kNone, "", G::Cross},
    {&M::actDeleteOgg, "actDeleteOgg", "Batch-Tools", "Delete Ogg Vorbis Tags", kNone, "", G::Cross},
    {&M::actDeleteAllTags, "actDeleteAllTags", "Batch-Tools", "Delete All Tags", kNone, "", G::Cross},
    {&M::actDeleteArtist, "actDeleteArtist", "Batch-Tools", "Delete Artist", kNone, "", G::Cross},
    {&M::actDeleteTitle, "actDeleteTitle", "Batch-Tools", "Delete Title", kNone, "", G::Cross},
    {&M::actDeleteAlbum, "actDeleteAlbum", "Batch-Tools", "Delete Album", kNone, "", G::Cross},
    {&M::actDeleteComment, "actDeleteComment", "Batch-Tools", "Delete Comment", kNone, "", G::Cross},
    {&M::actDeleteGenre, "actDeleteGenre", "Batch-Tools", "Delete Genre", kNone, "", G::Cross},
    {&M::actDeleteRecYear, "actDeleteRecYear", "Batch-Tools", "Delete Recording Year", kNone, "", G::Cross},
    {&M::actDeleteRelYear, "actDeleteRelYear", "Batch-Tools", "Delete Release Year", kNone, "", G::Cross},
    {&M::actExportTags, "actExportTags", "Batch-Tools", "Export Tags...", kNone, "", G::Save},
    {&M::actImportTags, "actImportTags", "Batch-Tools", "Import Tags...", kNone, "", G::Folder},
    {&M::actSetQuality, "actSetQuality", "Batch-Tools", "", kNone, "", G::Star},
    {&M::actDBManagement, "actDBManagement", "DBE Tools", "Database Management...", kNone, "", G::Gear},
    {&M::SFVManagerAction, "SFVManagerAction", "Files", "SFV Checker...", kNone, "", G::Check},
    {&M::MoveUpAction, "MoveUpAction", "", "Move Up", kNone, "", G::Up},
    {&M::MoveDownAction, "MoveDownAction", "", "Move Down", kNone, "", G::Down},
    {&M::actMLWizard, "actMLWizard", "Wizards", "actMLWizard", kNone, "", G::Wand},
    {&M::PlayInOrsenAction, "PlayInOrsenAction", "Orsen2", "Play", kNone, "", G::Play},
};
// clang-format on

} // namespace

// Callers must expect null before the module is built and after it is destroyed.
TActionDataModule *ActionDataModule()
{
    return g_module;
}

// When no interface is passed, the owner is asked for it; an owner that does not implement
// IMainForm leaves m_main null. The listener name is a fresh UUID, so removing this module's
// listener by name cannot hit that of another module.
TActionDataModule::TActionDataModule(QWidget *owner, IMainForm *mainForm)
    : QObject(owner), m_owner(owner), m_main(mainForm ? mainForm : dynamic_cast<IMainForm *>(owner)),
      m_listenerName(QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
{
    setObjectName(QStringLiteral("ActionDataModule"));
    createImagesAndMenus();
    createActions();
    // Works on finished actions, so it has to follow createActions. Text set on an action after
    // this point is not translated here.
    FormTranslation::TranslateActions(*TTranslationEngine::Create(), this);
    // Without a main window interface there is no launcher and m_rows stays empty, so the loop in
    // connectHandlers connects nothing. The rows must be there before connectHandlers runs.
    if (m_main) {
        m_launcher = std::make_unique<TCommandLauncher>(*m_main, owner);
        addLaunchRows();
    }
    connectHandlers();
    // Done after the menus and actions exist, because events 26 and 27 rebuild the playlists menu
    // and may arrive as soon as the module listens.
    EventManager().AddListener(this);
    g_module = this;
}

TActionDataModule::~TActionDataModule()
{
    // Comes before the menus are deleted, so that no event can reach a rebuild of a menu that is
    // gone.
    EventManager().RemoveListener(m_listenerName);
    // A module made later has put itself in g_module; destroying the older one then leaves the
    // newer one in place.
    if (g_module == this)
        g_module = nullptr;
    // These menus have no parent, so nothing else deletes them. The actions and image lists are
    // children of the module and go with QObject's destructor.
    delete AppsToolbarPopupMenu;
    delete PlaylistsToolbarPopupMenu;
}

void TActionDataModule::createImagesAndMenus()
{
    ImageList2424 = new TImageList(24, 24, this);
    ImageList2424->setObjectName(QStringLiteral("ImageList2424"));
    ImageList1616 = new TImageList(16, 16, this);
    ImageList1616->setObjectName(QStringLiteral("ImageList1616"));
    SmallImageList = new TImageList(16, 16, this);
    SmallImageList->setObjectName(QStringLiteral("SmallImageList"));
    AppsImageList = new TImageList(16, 16, this);
    AppsImageList->setObjectName(QStringLiteral("AppsImageList"));
    // The glyphs go into the lists first, so that a TActionGlyph value is also the index of its
    // picture. createActions relies on this when it casts a row's Glyph to int.
    AddActionGlyphs(*ImageList2424);
    AddActionGlyphs(*ImageList1616);
    AddActionGlyphs(*SmallImageList);
    // Follows the glyphs, since pictures added before them would shift the indexes that the
    // actions use.
    addPlaylistImages();

    // Pop-up menus are windows of their own: the module frees them.
    AppsToolbarPopupMenu = new QMenu();
    AppsToolbarPopupMenu->setObjectName(QStringLiteral("AppsToolbarPopupMenu"));
    // An empty menu is not offered; whatever fills it must enable it again.
    AppsToolbarPopupMenu->setEnabled(false);
    PlaylistsToolbarPopupMenu = new QMenu();
    PlaylistsToolbarPopupMenu->setObjectName(QStringLiteral("PlaylistsToolbarPopupMenu"));
    PlaylistsToolbarPopupMenu->setEnabled(false);
}

void TActionDataModule::createActions()
{
    // Makes one action per row, owned by the module. The images must already be loaded, because
    // each icon is built from two of the lists.
    for (const TActionRow &row : kActionRows) {
        auto *action = new QAction(this);
        // The object name is the key for FindAction and for the launch rows, so it must be unique
        // and must match the names used there.
        action->setObjectName(QString::fromLatin1(row.Name));
        action->setProperty("category", QString::fromLatin1(row.Category));
        action->setText(QString::fromUtf8(row.Caption));
        // Where the hint is empty no tooltip is set, and Qt then derives one from the action's
        // text, which also follows a later translation.
        if (*row.Hint)
            action->setToolTip(QString::fromUtf8(row.Hint));
        if (row.Shortcut != kNone)
            action->setShortcut(QKeySequence(row.Shortcut));
        // The icon holds a 16 and a 24 pixel picture, and Qt picks the one that suits the place: a
        // menu can take the small one and a large tool bar the other.
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(SmallImageList->Image(int(row.Glyph))));
        icon.addPixmap(QPixmap::fromImage(ImageList2424->Image(int(row.Glyph))));
        action->setIcon(icon);
        // Stores the action in the field the row names: the row of actAbout fills this->actAbout.
        // From here on the handlers can use the fields directly.
        this->*row.Member = action;
        m_actions << action;
    }
}

QAction *TActionDataModule::FindAction(const QString &name) const
{
    // An exact, case-sensitive search that gives null for an unknown name. connectHandlers does
    // not test the result, so every key in m_rows must be a name from kActionRows.
    for (QAction *action : m_actions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void TActionDataModule::connectHandlers()
{
    // Each tool-window command is bound by name, not to its row. The lambda keeps its own copy of
    // the name, which outlives the loop, and launch finds the row when the command is triggered.
    for (const auto &[name, row] : m_rows) {
        const QString action = name;
        connect(FindAction(action), &QAction::triggered, this, [this, action] { launch(action); });
    }
    // Binds an action to one of the module's own methods. The call goes through runShowingErrors,
    // because an exception must not travel out of a slot into Qt's event loop.
    auto own = [this](QAction *action, void (TActionDataModule::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runShowingErrors([this, handler] { (this->*handler)(); }); });
    };
    connectFileCommands();
    connectBatchCommands();
    connectAlbumCommands();
    connectToolCommands();
    own(actConfigureColumns, &TActionDataModule::actConfigureColumnsExecute);
    own(actLoadColumns, &TActionDataModule::actLoadColumnsExecute);
    own(actSaveColumnsAs, &TActionDataModule::actSaveColumnsAsExecute);
    own(actSaveColumns, &TActionDataModule::actSaveColumnsExecute);
    own(actExportPlaylist, &TActionDataModule::actExportPlaylistExecute);
    own(actAddToNewPlaylist, &TActionDataModule::actAddToNewPlaylistExecute);
    // Binds an action to an operation of the list. The active list is asked for at each trigger,
    // not when connecting, so the same action serves both views; with no active list it does
    // nothing.
    auto onList = [this](QAction *action, void (TCLVContainer::*operation)()) {
        connect(action, &QAction::triggered, this, [this, operation] {
            if (TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr)
                (list->*operation)();
        });
    };
    onList(actAutoFitColumns, &TCLVContainer::AutoFitColumns);
    onList(MoveUpAction, &TCLVContainer::MoveSelectionUp);
    onList(MoveDownAction, &TCLVContainer::MoveSelectionDown);
    // "Play" of the list's menu plays the focused row through the player, as a
    // double click does.
    connect(PlayInOrsenAction, &QAction::triggered, this, [this] {
        if (m_main)
            m_main->PlayFromCurrentView(true);
    });
    // actAddToDefaultPlaylist, actDuplicateFinder and actMLWizard have no handler:
    // they do nothing. "Find Duplicates..." stands in the database menus, where a user
    // would look for it, but is offered disabled: nothing in the suite finds duplicates.
    actDuplicateFinder->setEnabled(false);
}

void TActionDataModule::launch(const QString &action)
{
    // The row is looked up again at each call. An unknown name, or a module without a launcher,
    // ends here with nothing done.
    const auto row = m_rows.find(action);
    if (!m_launcher || row == m_rows.end())
        return;
    // Lives until Launch has returned, so that library writes made by the tool belong to this
    // command, as in runShowingErrors.
    const TLibraryCommandScope library;
    m_launcher->Launch(action, row->second);
}

void TActionDataModule::runShowingErrors(const std::function<void()> &command)
{
    // What the command's writes to the library could not do is said once, at its end.
    const TLibraryCommandScope library;
    // The scope above stands outside the try block, so it ends after the handlers: the command's
    // own error is shown first, and the summary of failed library writes follows. The handlers are
    // tried in order, so the general std::exception has to stay last or it would take errors meant
    // for the special ones.
    try {
        command();
    } catch (const EDatabaseError &e) {
        LibraryWait::Say(LibraryWait::FailureText(e));
    } catch (const EColumnTemplateError &e) {
        MessageService::ShowError(e.message());
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
}

// The files' rows are read again before their albums are updated, so that the album details are
// worked out from the new rows. Either data module may be absent; then only its own step is left
// out. Updates that fail are noted with LibraryWait and not thrown from here.
void TActionDataModule::RefreshRecordsAndAlbums(const QStringList &files)
{
    TZvGlobal *global = ZvGlobal();
    if (TManagementDataModule *management = global ? global->GetManagementDataModule() : nullptr) {
        management->ClearTempLists();
        LibraryWait::NoteNotUpdated(management->RefreshFileRecords(files));
    }
    if (TAlbumDetailUpdateDataModule *albums = global ? global->GetAlbumDetailDataModule() : nullptr)
        LibraryWait::NoteAlbumsNotUpdated(albums->UpdateAlbumDetails(files));
}

// ---- columns

void TActionDataModule::actConfigureColumnsExecute()
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    // Only one column dialog may be open at a time; a second call while one exists returns without
    // a message.
    if (!list || TSelectColumnsDialogBaseForm::Instance())
        return;
    // The dialog works from the columns file, so layout changes made in the list are written
    // first; otherwise it would start from the older layout. This save stays even if the user then
    // cancels.
    if (list->LayoutChanged())
        list->SaveColumnSettings();
    // View kinds 1 and 2 are passed on as they are and every other kind becomes 0: kind 2 gives 2,
    // kind 5 gives 0.
    const quint8 viewKind = m_main->GetViewKind();
    TSelectColumnsDialogBaseForm dialog(m_owner, list->ColumnsFile(),
                                        LibraryColumnsSetup(viewKind == 1 || viewKind == 2 ? viewKind : 0));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The template must be on disk before the list builds its columns, because the list is given
    // only the file's name.
    dialog.SaveTemplate();
    list->CreateColumnsFromFile(dialog.TemplateFile());
}

void TActionDataModule::actLoadColumnsExecute()
{
    // A list can only come from m_main, so testing the list is enough before m_main is used below.
    // If no template is chosen, the columns stay as they are.
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    QString path;
    QString description;
    if (list && ChooseColumnTemplate(m_owner, m_main->GetViewKind(), false, path, description))
        list->CreateColumnsFromFile(path);
}

void TActionDataModule::actSaveColumnsAsExecute()
{
    // The same chooser as in actLoadColumnsExecute, with true for saving. The list writes its
    // present layout to the chosen path under the chosen description.
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    QString path;
    QString description;
    if (list && ChooseColumnTemplate(m_owner, m_main->GetViewKind(), true, path, description))
        list->SaveColumnSettings(path, description);
}

void TActionDataModule::actSaveColumnsExecute()
{
    // Without a path and description the list saves to its own place, so no dialog is needed.
    if (TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr)
        list->SaveColumnSettings();
}

void TActionDataModule::actExportPlaylistExecute()
{
    // The export starts only when there is an active list and EnsureSelection accepts its
    // selection.
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (list && EnsureSelection(*list, true, true, true, true))
        ExportPlaylist(m_owner, *list, QString());
}
