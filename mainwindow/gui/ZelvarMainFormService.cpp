// IMainForm and the playlist object's client side of the main window.
#include "ZelvarMainForm.h"

#include "CLVContainer.h"
#include "CLVMP3Container.h"
#include "MainFormDataModules.h"
#include "MainFormFactories.h"
#include "MainViewBaseFrame.h"
#include "SelectionCheck.h"
#include "ToolCancel.h"
#include "ViewInterfaces.h"
#include "ViewManager.h"

#include "mainwindow/core/PlaylistEntryValues.h"

#include <QLabel>

#include "database/gui/GeneralDataModule.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QUrl>
#include <QUuid>

#include <stdexcept>

namespace {

// The same name goes to the player as the active playlist, into each item handed over, and out
// through PlaylistClientName, so all three uses change together.
const QString kAutoPlaylist = QStringLiteral("Zelvar 2");
const QString kAutoPlaylistInternal = QStringLiteral("Zelvar 2 auto created playlist");
// Passed to the player as the entry to play when the current row was not handed over or no id came
// back for it.
const QString kNoEntry = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

// The cast gives null when the global link is absent or of another type, so both users test the
// result before calling it.
TPlayerLink *servicePlayerLink()
{
    return dynamic_cast<TPlayerLink *>(ZvGlobal()->PlayerLink());
}

} // namespace

// FocusCurrent comes first because CurrentRow is read from the list afterwards. Without a valid
// row, a tree or a selection model the selection stays as it is.
void TZelvarMainForm::FocusAndSelectCurrent(TCLVContainer &list)
{
    list.FocusCurrent();
    const QModelIndex row = list.CurrentRow();
    QTreeView *tree = list.GetTree();
    if (!row.isValid() || !tree || !tree->selectionModel())
        return;
    // Select without Clear adds the row to the selection, so rows selected before remain selected.
    tree->selectionModel()->setCurrentIndex(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

TMainViewBaseFrame *TZelvarMainForm::ExplorerView() const
{
    return m_explorerView;
}

TMainViewBaseFrame *TZelvarMainForm::DatabaseView() const
{
    return m_databaseView;
}

// Casts from the frame to an interface it may implement. The result is null for a missing frame as
// well as for one without the interface, which is why the callers check it each time.
IAudioExplorer *TZelvarMainForm::Explorer() const
{
    return dynamic_cast<IAudioExplorer *>(m_explorerView.data());
}

IDatabaseExplorer *TZelvarMainForm::Database() const
{
    return dynamic_cast<IDatabaseExplorer *>(m_databaseView.data());
}

IExplorerViewServices *TZelvarMainForm::explorerServices() const
{
    return dynamic_cast<IExplorerViewServices *>(m_explorerView.data());
}

// Re-reads the selected rows and reloads a single selection's state.
void TZelvarMainForm::refreshSelection(TCLVContainer *list, bool broadcast)
{
    // The branch follows the view now shown, not the list passed in, so the list has to belong to
    // that view. The broadcast flag matters only for the database view; the explorer view sends
    // its event for a single selection whatever the flag says.
    switch (GetViewKind()) {
    case 1:
        list->RefreshSelected();
        // The explorer view reloads its selection state when a folder was focused.
        if (list->GetSelectedCount() == 1)
            EventManager().Broadcast(ZvEvent::ExplorerFolderFocused);
        break;
    case 2:
        if (IDatabaseExplorer *database = Database()) {
            database->RequerySelectedItems();
            if (broadcast)
                EventManager().Broadcast(ZvEvent::DatabaseContentChanged);
            if (list->GetSelectedCount() == 1)
                database->UpdateSelection(true, true);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- IMainForm

void TZelvarMainForm::RefreshContainer(TCLVContainer *container)
{
    if (container)
        refreshSelection(container, true);
}

// The topic becomes the fragment of the help address, so topic "tags" opens the page with "#tags"
// appended. An empty topic opens the address unchanged.
void TZelvarMainForm::ShowHelpTopic(const QString &topic)
{
    QUrl page(m_helpAddress);
    if (!topic.isEmpty())
        page.setFragment(topic);
    QDesktopServices::openUrl(page);
}

// The database view is asked for only after the action has run, so a frame set up by the action's
// handler is found. If there is still none, the text is dropped.
void TZelvarMainForm::BrowseDatabase(quint8 kind, const QString &text)
{
    actCreateDBExplorerView->trigger();
    IDatabaseExplorer *database = Database();
    if (!database)
        return;
    // Kind 0 browses by artist, 1 by genre and 2 by album; another value ends with the view action
    // triggered and nothing browsed.
    switch (kind) {
    case 0:
        database->BrowseByArtist(text);
        break;
    case 1:
        database->BrowseByGenre(text);
        break;
    case 2:
        database->BrowseByAlbum(text);
        break;
    default:
        break;
    }
}

void TZelvarMainForm::RereadSelectedFiles()
{
    if (IDatabaseExplorer *database = Database())
        database->RereadSelectedFiles();
}

TCLVFolderDialog *TZelvarMainForm::GetFolderDialog()
{
    return PBFolderDialog;
}

QString TZelvarMainForm::GetExplorerFolder()
{
    IExplorerViewServices *explorer = explorerServices();
    return explorer ? explorer->GetCurrentFolder() : QString();
}

QString TZelvarMainForm::GetExplorerFolderPath()
{
    return TRegZelvar::AddTrailingBackslash(GetExplorerFolder());
}

// Asks only the view now shown, while ApplyPendingAlbumUpdates hands over the pending work of both
// views. Outside the explorer and database views the answer is false.
bool TZelvarMainForm::HasPendingAlbumUpdates()
{
    switch (GetViewKind()) {
    case 1:
        return explorerServices() && explorerServices()->HasAlbumUpdates();
    case 2:
        return Database() && Database()->HasQuickTagFiles();
    default:
        return false;
    }
}

// Does not look at the current view: each view that exists is told to apply its updates, the
// explorer first.
void TZelvarMainForm::ApplyPendingAlbumUpdates()
{
    if (IExplorerViewServices *explorer = explorerServices())
        explorer->ApplyAlbumUpdates();
    if (IDatabaseExplorer *database = Database())
        database->CommitQuickTagFiles();
}

// Counterpart of AttachListChangeHandlers. Both lists are covered, whichever view is shown, and a
// view that does not exist is passed over.
void TZelvarMainForm::DetachListChangeHandlers()
{
    for (TCLVContainer *list : {GetContainer(0), GetContainer(1)})
        if (list)
            list->DetachChangeHandler();
}

void TZelvarMainForm::AttachListChangeHandlers()
{
    for (TCLVContainer *list : {GetContainer(0), GetContainer(1)})
        if (list)
            list->AttachChangeHandler();
}

// With connect set, the link is first asked to ensure a player; otherwise only a player already
// known to the globals is returned. The result can be null either way, so callers test it.
IOrsenPlayer3 *TZelvarMainForm::GetPlayer(bool connect)
{
    if (connect) {
        if (TPlayerLink *link = servicePlayerLink())
            link->EnsurePlayer();
    }
    return ZvGlobal()->GetPlayer();
}

// View kinds and container indexes are offset by one: kind 1 is container 0 and kind 2 is
// container 1. The start page and unknown views have no list, so callers must expect null.
TCLVContainer *TZelvarMainForm::GetActiveContainer()
{
    switch (GetViewKind()) {
    case 1:
        return GetContainer(0);
    case 2:
        return GetContainer(1);
    default:
        return nullptr;
    }
}

// Index 1 is the database list; every other index falls through to the explorer list.
TCLVContainer *TZelvarMainForm::GetContainer(int index)
{
    if (index == 1) {
        IDatabaseExplorer *database = Database();
        return database ? database->GetContainer() : nullptr;
    }
    IAudioExplorer *explorer = Explorer();
    return explorer ? explorer->GetContainer() : nullptr;
}

bool TZelvarMainForm::EnsureSelection(bool showMessage, bool includeOgg, bool includeMPC, bool includeWMA)
{
    TCLVContainer *list = GetActiveContainer();
    // The leading :: is needed to reach the free function, as the plain name would find this
    // method. Without an active list the result is false and the function, with its message, is
    // not called.
    return list && ::EnsureSelection(*list, showMessage, includeOgg, includeMPC, includeWMA);
}

bool TZelvarMainForm::IsSelectionAllWMA()
{
    TCLVContainer *list = GetActiveContainer();
    return list && list->IsSelectionAllWMA();
}

bool TZelvarMainForm::IsListAllWMA()
{
    TCLVContainer *list = GetActiveContainer();
    return list && list->IsListAllWMA();
}

// Turns the view name into the number the other methods switch on: 1 explorer, 2 database, 3 start
// page, 0 for anything else. The comparison is exact and case-sensitive, so a renamed view would
// silently become 0.
quint8 TZelvarMainForm::GetViewKind()
{
    const QString name = ViewManager().GetCurrentViewName();
    if (name == QLatin1String("AFE"))
        return 1;
    if (name == QLatin1String("DBE"))
        return 2;
    if (name == QLatin1String("Start Page"))
        return 3;
    return 0;
}

// Walks the selected rows and counts those for which the callback returns true; the result says
// whether there was at least one. The callback sees missing files only if includeMissing is set.
bool TZelvarMainForm::ForEachSelectedFile(bool includeMissing, const TSelectedFileCallback &callback)
{
    TCLVContainer *list = GetActiveContainer();
    if (!list)
        return false;
    bool missingMet = false;
    int taken = 0;
    // An invalid index starts the walk. The next node is looked up from the current one after the
    // callback has returned, so the callback must not remove or move rows of the list.
    for (QModelIndex node = list->GetNextSelectedNode(QModelIndex()); node.isValid();
         node = list->GetNextSelectedNode(node)) {
        if (!includeMissing && !list->IsItemAvailable(node)) {
            missingMet = true;
            continue;
        }
        QString name;
        list->GetItemFileName(node, name);
        if (callback(name, list->GetItemId(node)))
            ++taken;
    }
    // If no file was missing, a message appears only when nothing was taken. Otherwise there is
    // one in either case: with three rows selected, one missing and one accepted, taken is 1 and
    // text 65 is shown; with none accepted it is text 66.
    if (!missingMet) {
        if (taken == 0)
            MessageService::ShowInformation(QStringLiteral("The selection does not containt any\rMPEG files."));
    } else {
        MessageService::ShowInformation(taken > 0 ? ZvGlobal()->GetMiscText(65) : ZvGlobal()->GetMiscText(66));
    }
    return taken > 0;
}

int TZelvarMainForm::GetDatabaseSubViewKind()
{
    IDatabaseExplorer *database = Database();
    return database ? database->GetSubViewKind() : 0;
}

// The id counts only while the database view is shown; in another view the result is -1 even if
// that view still has a selection.
int TZelvarMainForm::GetSelectedLibraryId()
{
    IDatabaseExplorer *database = Database();
    return GetViewKind() == 2 && database ? database->GetSelectedLibraryId() : -1;
}

int TZelvarMainForm::GetSelectedVolumeId()
{
    IDatabaseExplorer *database = Database();
    return GetViewKind() == 2 && database ? database->GetSelectedVolumeId() : -1;
}

// A running player is the preferred source, and the playlist object is asked only without one.
// With neither, the list comes back empty.
void TZelvarMainForm::GetPlaylistNames(QStringList &names)
{
    names.clear();
    if (IOrsenPlayer3 *player = ZvGlobal()->GetPlayer()) {
        const int count = player->PlaylistCount();
        for (int i = 0; i < count; ++i)
            names << player->PlaylistName(i);
        return;
    }
    if (!m_playlistObject)
        return;
    int count = 0;
    if (TOrsenResult result = m_playlistObject->PlaylistCount(count); !result)
        throw std::runtime_error(result.Message.toStdString());
    for (int i = 0; i < count; ++i) {
        QString name;
        // A failed call ends the whole query with an exception; names read before it are still in
        // the caller's list.
        if (TOrsenResult result = m_playlistObject->PlaylistName(i, name); !result)
            throw std::runtime_error(result.Message.toStdString());
        names << name;
    }
}

void TZelvarMainForm::PlayFromCurrentView(bool focusFirst)
{
    // Playing is refused while the player is closing. Without a link this test is skipped and the
    // start goes on.
    if (TPlayerLink *link = servicePlayerLink(); link && link->IsPlayerClosing())
        return;
    Log(QStringLiteral("PlayFromCurrentView"), LogLevel::Begin);
    playFromCurrentView(focusFirst);
    Log(QStringLiteral("PlayFromCurrentView"), LogLevel::End);
}

void TZelvarMainForm::playFromCurrentView(bool focusFirst)
{
    TCLVContainer *list = GetActiveContainer();
    if (!list || !list->HasAvailableItems()) {
        MessageService::ShowInformation(TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("ZelvarMainForm"), 10, QStringLiteral("There is nothing in the list to play.")));
        return;
    }
    IOrsenPlayer3 *player = GetPlayer(true);
    if (!player) {
        Log(QStringLiteral("PlayFromCurrentView: no player"), LogLevel::Error);
        return;
    }
    // Must run before the current row is read below, because it can move the tree's current index.
    if (focusFirst)
        FocusAndSelectCurrent(*list);
    // Index equality in Qt includes the column, so the current cell is reduced to column 0 before
    // it is compared with the rows walked below. Otherwise a click in another column would leave
    // the current row unrecognised.
    const QModelIndex current =
        list->GetTree() ? list->GetTree()->currentIndex().siblingAtColumn(0) : list->CurrentRow();

    // A new GUID for each call gives each picture its own file name. The picture is written before
    // its path is passed to the player.
    const QString picture = TRegZelvar::AddTrailingBackslash(ZvGlobal()->Settings().GetPLSPicsPath()) +
                            QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + QStringLiteral(".bmp");
    writePlaylistPicture(picture);
    player->SetActivePlaylistByNameEx(kAutoPlaylist, kAutoPlaylistInternal, picture);
    Log(QStringLiteral("Set active playlist") + kAutoPlaylist, LogLevel::Info);

    // The rows to hand over, and which of them is the current row.
    QList<TInternalPlaylistItem> items;
    qsizetype currentItem = -1;
    // The position is taken before the append, so it equals the item's index in the list. If the
    // first of three rows is unavailable and the third is current, currentItem becomes 1, not 2.
    auto add = [&](const QModelIndex &row, const TListItemData &data) {
        const TPlaylistEntryValues v = TPlaylistEntryValues::OfListItem(kAutoPlaylist, data, false, false);
        if (row == current)
            currentItem = items.size();
        // The values are matched by position, so their order must follow TInternalPlaylistItem. A
        // year of 0 is handed over as an empty text.
        items.append({v.FileName, v.Artist, v.Title, v.Album, v.Genre, v.Length,
                      v.Year ? QString::number(v.Year) : QString(), v.Remix, v.Subtitle, kAutoPlaylist,
                      kAutoPlaylist, v.Bitrate, v.Comment, v.Track, v.Rating});
    };
    QStringList ids;
    if (m_transferAll) {
        Log(QStringLiteral("Transfer all"), LogLevel::Info);
        // Unavailable rows and rows without data are left out. If the current row is one of them,
        // currentItem stays -1 and kNoEntry is used.
        for (QModelIndex row = list->GetFirstNode(); row.isValid(); row = list->GetNextSibling(row)) {
            const TListItemData *data = list->GetItemData(row);
            if (data && list->IsItemAvailable(row))
                add(row, *data);
        }
        // Updates are switched off for the bulk transfer and must be switched on again on both
        // ways out, which is why the exception is caught and rethrown.
        player->DisableUpdates();
        try {
            ids = player->AddItemsToInternalPlaylist(items);
        } catch (...) {
            player->EnableUpdates();
            throw;
        }
        player->EnableUpdates();
    } else {
        Log(QStringLiteral("Transfer single"), LogLevel::Info);
        if (const TListItemData *data = list->GetItemData(current))
            add(current, *data);
        ids = player->AddItemsToInternalPlaylist(items);
    }
    // Ids belong to items by position. The default covers a result shorter than the list that was
    // sent.
    const QString entry = currentItem >= 0 ? ids.value(currentItem, kNoEntry) : kNoEntry;
    player->ReInitActivePlaylist();
    // The player takes its time to build the playlist; the window waits without
    // handling anything meanwhile.
    if (Sleeper)
        Sleeper(1000);
    player->SetCurrentEntryAndPlay(entry);
}

void TZelvarMainForm::ProcessMessages()
{
    // Pending events are handled inside this call, so slots can run and change the form's state
    // before the caller continues.
    QCoreApplication::processEvents();
}

void TZelvarMainForm::SetActiveControl(QWidget *control)
{
    if (control)
        control->setFocus();
}

void TZelvarMainForm::SetStatusText(const QString &text, int panel)
{
    // Only panels 0 to 2 exist here; other numbers are ignored.
    if (panel >= 0 && panel < 3)
        StatusPanels[panel]->setText(text);
}

void TZelvarMainForm::RefreshActiveView(bool broadcast)
{
    TCLVContainer *list = GetActiveContainer();
    if (!list)
        return;
    refreshSelection(list, broadcast);
    list->Repaint();
}

bool TZelvarMainForm::GetSelectedFileNames(QStringList &list, bool checkExists, bool skipMusepack)
{
    TCLVContainer *active = GetActiveContainer();
    if (!active) {
        // Clears the caller's list so that names from an earlier call are not taken for the
        // current selection.
        list.clear();
        return false;
    }
    return active->GetSelectedFileNames(list, checkExists, skipMusepack);
}

void TZelvarMainForm::CancelToolForms()
{
    // Only top-level windows are looked at, hidden ones included; a tool embedded in another
    // window is not reached.
    for (QWidget *form : QApplication::topLevelWidgets())
        if (auto *tool = dynamic_cast<IToolCancel *>(form))
            tool->CancelTool();
}

void TZelvarMainForm::SetRecurseSubDirs(bool recurse)
{
    // The setting is stored even without an explorer list; the list is told only if it exists and
    // is an MP3 container.
    ZvGlobal()->Settings().SetRecurseSubDirs(recurse);
    if (auto *list = dynamic_cast<TCLVMP3Container *>(GetContainer(0)))
        list->SetRecursive(recurse);
}

void TZelvarMainForm::ShowProgressWindow()
{
    if (TGeneralDataModule *general = m_modules ? m_modules->General() : nullptr)
        general->ShowProgressWindow();
}

void TZelvarMainForm::RefreshAudioExplorer()
{
    if (auto *list = dynamic_cast<TCLVMP3Container *>(GetContainer(0)))
        list->RemoveRowsOutsideFolders();
    // The action is found by its object name, so renaming it would silently end the refresh. Rows
    // outside the folders are removed before it is triggered.
    if (QAction *refresh = m_explorerView ? m_explorerView->findChild<QAction *>(QStringLiteral("actRefresh")) : nullptr)
        refresh->trigger();
}

TZelvarDataModule *TZelvarMainForm::GetMainDataModule()
{
    return m_modules ? m_modules->Main() : nullptr;
}

// ---------------------------------------------------------------- IOrsenPlaylistClient

QString TZelvarMainForm::PlaylistClientName()
{
    return kAutoPlaylist;
}

// Called by the playlist object; nothing may leave towards it.
void TZelvarMainForm::OnAddPlaylist(const QUuid &)
{
    try {
        BroadcastPlaylistSource();
    } catch (const std::exception &e) {
        Log(QStringLiteral("OnAddPlaylist: ") + QString::fromLocal8Bit(e.what()), LogLevel::Error);
    }
}

void TZelvarMainForm::BroadcastPlaylistSource()
{
    // The event tells listeners which source holds the playlists, with the same preference for the
    // player as in GetPlaylistNames.
    EventManager().Broadcast(ZvGlobal()->GetPlayer() ? ZvEvent::PlaylistsChangedPlayer
                                                     : ZvEvent::PlaylistsChangedObject);
}
