// The database view's answers: to the program's events, to the list's selection,
// clicks and keys, and its commands on the selected rows (delete, rename, re-read,
// move).
#include "DBEViewBaseFrame.h"

#include "DBEListView.h"
#include "DBENewAlbumFrameFrame.h"
#include "DBENewCustomViewFrame.h"
#include "DBSearchMainForm.h"

#include "dbexplorer/core/CustomViewQueryItem.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/core/FileRating.h"
#include "dbexplorer/gui/CLVDBEContainer.h"

#include "controls/SharedMessageBoxes.h"
#include "database/core/AlbumViewDataModule.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "database/core/JobProgress.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/LibraryWait.h"
#include "database/gui/RemoveItemsForm.h"
#include "foundation/core/FileChangeQueue.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/IntegerList.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/UpdateSelectionItem.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/FileChangeFollow.h"
#include "mainwindow/gui/IMainForm.h"
#include "mainwindow/gui/IQuickTagEditor.h"
#include "mainwindow/gui/ListItemModel.h"
#include "mainwindow/gui/QuickFilterFrame.h"
#include "mainwindow/gui/QuickTagEditorStandIn.h"
#include "mainwindow/gui/SummaryFrame.h"
#include "mainwindow/gui/SummaryRename.h"
#include "mainwindow/gui/ViewManager.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/TagModelServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <optional>
#include <utility>

// --- the list's signals

void TDBEViewBaseFrame::connectListSignals()
{
    // Each selection change goes through listChange. While the quick tag editor is the sub-view,
    // that call also writes the edited file and loads the next one.
    m_container->SetChangeHandler([this] { listChange(); });
    // Renamed, moved or deleted rows: the status line and the summary follow.
    m_container->SetContentChangeHandler([this] { UpdateSelection(true); });
    DBEListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped through the viewport and not
    // through the list itself, which would shift the menu by the header's height.
    connect(DBEListView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_listPopupEnabled)
            return;
        if (m_main)
            m_main->SetActiveControl(DBEListView);
        ListViewPopupMenu->popup(DBEListView->viewport()->mapToGlobal(pos));
    });
    QHeaderView *header = DBEListView->header();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint &pos) { HeaderPopupMenu->popup(header->mapToGlobal(pos)); });
    connect(DBEListView, &TDBEListView::middleButtonPressed, this, [this] {
        if (m_main)
            m_main->SetActiveControl(DBEListView);
    });
    // A double-click goes through actDBLClick, while Enter calls doubleClick() directly from
    // listKeyEvent. Both ignore subtrack rows.
    connect(DBEListView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // The row clicked is the focused one; a subtrack row does nothing.
        const TListItemData *item = m_container->ItemData(index);
        if (item && !item->IsSubtrack)
            actDBLClick->trigger();
    });
    // The filter sees the list's events before the list does, which lets the view take Enter and
    // Delete for itself.
    DBEListView->installEventFilter(this);
}

void TDBEViewBaseFrame::connectQuickFilter()
{
    TQuickFilterFrame *filter = QuickFilterFrame;
    // currentIndexChanged also fires when code sets the field, so quickFilterFieldChange runs then
    // too. The check box below uses clicked, which setChecked() does not emit, so changing it from
    // code does not filter the list.
    connect(filter->FieldComboBox, &QComboBox::currentIndexChanged, this,
            [this] { quickFilterFieldChange(); });
    connect(filter->ApplyButton, &QPushButton::clicked, this, [this] { applyQuickFilter(); });
    connect(filter->FieldFilterEdit, &QLineEdit::returnPressed, this, [this] { applyQuickFilter(); });
    connect(filter->ExactWithCLVFlatCheckBox, &QCheckBox::clicked, this, [this] { applyQuickFilter(); });
    connect(filter->ResetButton, &QPushButton::clicked, this, [this] { resetQuickFilter(); });
}

// Returns true when the key was used up and should not reach the list. The cast checks nothing, so
// the event type is tested before the key is read.
bool TDBEViewBaseFrame::listKeyEvent(QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        doubleClick();
        return true;
    }
    // Holding Delete down sends releases marked as auto-repeat. They are passed over so that one
    // long press asks for the removal once, at the real release. With the delete action disabled
    // the key is left to the list.
    if (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_Delete && !key->isAutoRepeat() &&
        actDelete->isEnabled()) {
        actDelete->trigger();
        return true;
    }
    return false;
}

// --- selection

bool TDBEViewBaseFrame::firstSelectedIsSubtrack() const
{
    // Only the first selected row is looked at, so a mixed selection counts as files or as
    // subtracks according to its first row.
    const TListItemData *item = m_container->GetFirstSelectedItemData();
    return item && item->IsSubtrack;
}

void TDBEViewBaseFrame::UpdateSelection(bool broadcast, bool forceReload)
{
    // The summary leaves a file it shows as it is; after its row was read again
    // it is to show it anew.
    if (forceReload && m_container->GetSelectedCount() == 1)
        SummaryFrame->ShowNoSelection();
    UpdateSelection(broadcast);
}

// Recomputes m_selectedItems from the list. A selection that starts with a subtrack is reported as
// Count 0, although rows are selected. Item and Selection are not reset and may hold an earlier
// selection, so a reader has to look at Count first: 1 means Item is current, more than 1 means
// Selection is.
void TDBEViewBaseFrame::UpdateSelection(bool broadcast)
{
    const int count = m_container->GetSelectedCount();
    m_selectedItems.Count = count;
    m_selectedItems.FileAvailable = false;
    m_selectedItems.HasPictures = false;
    if (count == 1) {
        if (firstSelectedIsSubtrack()) {
            m_selectedItems.Count = 0;
        } else {
            m_selectedItems.Item = *m_container->GetFirstSelectedItemData();
            m_selectedItems.FileAvailable = m_container->IsFirstSelectedAvailable();
            m_selectedItems.HasPictures = m_container->FirstSelectedHasPictures();
        }
    } else if (count > 1) {
        if (firstSelectedIsSubtrack())
            m_selectedItems.Count = 0;
        else
            m_container->GetSelectionSummary(m_selectedItems.Selection);
    }
    // HandleEvent answers this event with databaseSelectionChanged, which broadcasts
    // BrowseNodeFocused, and the answer to that calls UpdateSelection again with false. Passing
    // true there would make the events go round without end. The payload is the member itself, not
    // a copy.
    if (broadcast)
        EventManager().Broadcast(ZvEvent::DatabaseSelectionChanged, &m_selectedItems);
}

// Brings the rating in the row up to the one FollowFileRating returns for the file. It acts on a
// single available row only, and an empty result leaves the row as it is. Database errors are
// shown here, so the callers carry on with the selection.
void TDBEViewBaseFrame::followSelectedFileRating()
{
    if (m_container->GetSelectedCount() != 1 || !m_container->IsFirstSelectedAvailable())
        return;
    TListItemData *item = m_container->GetFirstSelectedItemData();
    if (!item)
        return;
    try {
        if (const std::optional<quint8> rating = FollowFileRating(m_dataset->Connection(), *item)) {
            item->Rating = *rating;
            // The rating was written straight into the row's data, so the model has to be told or
            // the list would go on drawing the old one.
            m_container->Model()->RowChanged(m_container->GetFirstSelectedNode());
        }
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
    }
}

void TDBEViewBaseFrame::listChange()
{
    // Outside the quick tag editor the rating is followed first, so that the broadcast summary
    // already carries it.
    if (m_subViewKind != QuickTagKind) {
        followSelectedFileRating();
        UpdateSelection(true);
        return;
    }
    // The pending edit belongs to the file shown before the selection moved. It has to be written
    // before loadFirstSelectedIntoQuickTagEditor replaces the editor's content, or it would be
    // lost.
    if (m_quickTagEditor->CanApply()) {
        // The rows must stay where they are while the editor writes the file it
        // showed; the lock goes once the write is done.
        m_container->SetDragLocked(true);
        const auto unlock = qScopeGuard([this] { m_container->SetDragLocked(false); });
        m_quickTagEditor->Apply();
    }
    followSelectedFileRating();
    loadFirstSelectedIntoQuickTagEditor();
    UpdateSelection(true);
    // listContentChanged answers this by putting the editor's status text, now that of the newly
    // loaded file, into the status bar.
    EventManager().Broadcast(ZvEvent::DatabaseListContentChanged);
}

// Sets the commands for the selection. Browsing needs exactly one file, deleting takes any number:
// with three files selected the browse actions are off and delete is on, and with a subtrack first
// both are off.
void TDBEViewBaseFrame::databaseSelectionChanged()
{
    const int count = m_container->GetSelectedCount();
    const bool subtrack = firstSelectedIsSubtrack();
    const bool oneFile = count == 1 && !subtrack;
    for (QAction *browse : {actBrowseArtistListView, actBrowseAlbumListView, actBrowseGenreListView})
        browse->setEnabled(oneFile);
    actDelete->setEnabled(count > 0 && !subtrack);
    updateMoveActions();
    EventManager().Broadcast(ZvEvent::BrowseNodeFocused);
    setSubtrackMenus(subtrack);
    enableCommandsForSelection();
}

void TDBEViewBaseFrame::browseNodeFocused()
{
    // Recomputes without broadcasting, because this method is itself reached from the selection
    // broadcast.
    UpdateSelection(false);
    const int count = m_container->GetSelectedCount();
    TListItemData one;
    TSelectionStruct many;
    if (const TListItemData *item = m_container->GetFirstSelectedItemData(); item && count == 1)
        one = *item;
    else if (count > 1)
        m_container->GetSelectionSummary(many);
    // The status line gets the real number of selected rows. For one selected subtrack that is 1,
    // while m_selectedItems.Count is 0.
    ShowSelectionStatus(count, m_container->GetVisibleCount(), m_container->GetTotalSize(), one, many);
}

// --- events

void TDBEViewBaseFrame::HandleEvent(quint8 event, QObject *sender)
{
    // The sender is the event's payload, not the object that raised it, and its class depends on
    // the event. The qobject_cast in the branches and handlers gives null for a missing or
    // different payload, which they have to allow for.
    switch (event) {
    case ZvEvent::AlbumFocused:
        albumFocused(sender);
        break;
    case ZvEvent::DatabaseSelectionChanged:
        databaseSelectionChanged();
        break;
    case ZvEvent::CustomViewNodeChosen:
        customViewNodeChosen(sender);
        break;
    case ZvEvent::DatabaseListCleared:
        m_container->Clear();
        UpdateSelection(true);
        break;
    case ZvEvent::FilesReread:
        filesReread(sender);
        break;
    case ZvEvent::BrowseNodeFocused:
        browseNodeFocused();
        break;
    case ZvEvent::DatabaseContentChanged:
        actRefresh->trigger();
        break;
    case ZvEvent::AlbumViewReload:
        AlbumView->FillFilterLibraries();
        break;
    case ZvEvent::DatabaseListContentChanged:
        listContentChanged();
        break;
    case ZvEvent::PlaylistsChangedPlayer:
        FillPlaylistMenuFromPlayer(m_main ? m_main->GetPlayer(false) : nullptr);
        break;
    case ZvEvent::PlaylistsChangedObject:
        FillPlaylistMenuFromPlaylistObject(m_main ? m_main->GetPlaylistObject() : nullptr);
        break;
    case ZvEvent::TagsSynchronised:
        RereadSelectedAfterSync();
        break;
    case ZvEvent::RatingCellClicked:
        ratingCellClicked(sender);
        break;
    case ZvEvent::RemapPath:
        if (auto *path = qobject_cast<TGeneralEventObject *>(sender))
            m_container->SetSelectedPaths(path->Text);
        break;
    case ZvEvent::RemapFileName:
        if (auto *name = qobject_cast<TGeneralEventObject *>(sender))
            m_container->SetFirstSelectedFileName(name->Text);
        break;
    case ZvEvent::FileDetailsChanged:
        if (m_main)
            m_main->RefreshContainer(m_container);
        m_container->Repaint();
        break;
    case ZvEvent::MainViewSwitched:
        // Sends the stored selection again without recomputing it, so that the listeners take up
        // this view's state after the switch.
        EventManager().Broadcast(ZvEvent::DatabaseSelectionChanged, &m_selectedItems);
        break;
    case ZvEvent::SidebarShownAgain:
        sideBarShownAgain();
        break;
    case ZvEvent::ShellFolderDeleted:
        // Only the deletion of exactly the path open in the editor resets it; the comparison is
        // case-sensitive.
        if (auto *path = qobject_cast<TGeneralEventObject *>(sender);
            path && path->Text == m_quickTagEditor->GetFileName())
            m_quickTagEditor->Reset();
        break;
    case ZvEvent::QuickTagEditorOptions:
        quickTagEditorOptions(sender);
        break;
    case ZvEvent::QuickTagEditorApplied:
        if (m_main && m_main->GetViewKind() == 2)
            RefreshRecordById(m_quickTagEditor->GetRecordId());
        break;
    case ZvEvent::DatabaseManagementClosed:
        Refresh();
        EventManager().Broadcast(ZvEvent::DatabaseContentChanged);
        EventManager().Broadcast(ZvEvent::AlbumViewReload);
        break;
    case ZvEvent::FilesChangedByProgram:
        if (auto *changes = qobject_cast<TFileChangesEventObject *>(sender))
            followFileChanges(changes->Changes);
        break;
    default:
        break;
    }
}

void TDBEViewBaseFrame::followFileChanges(const QList<FileOps::TFileChange> &changes)
{
    // The editor follows the change at once, even if the rows have to wait, so that it does not
    // keep the old path in the meantime.
    FollowQuickTagEditorFile(*m_quickTagEditor, changes);
    m_pendingFileChanges += changes;
    followPendingFileChanges();
}

void TDBEViewBaseFrame::followPendingFileChanges()
{
    if (m_pendingFileChanges.isEmpty())
        return;
    if (m_container->IsLoading() || (m_main && m_main->IsBusy())) {
        // One timer serves all waiting changes. If three batches arrive while the list loads, the
        // first starts the timer and the other two only join the queue. With this view as its
        // context, the timer's call is dropped if the view is destroyed.
        if (!std::exchange(m_followScheduled, true))
            QTimer::singleShot(TFileChangeQueue::kHoldRetryMilliseconds, this, [this] {
                // Cleared before the retry, so that a list that is still busy can start the next
                // timer.
                m_followScheduled = false;
                followPendingFileChanges();
            });
        return;
    }
    // The list keeps what the library keeps: a row whose file moved shows where the
    // library has it now, one the library forgot goes, one whose file is gone and
    // whose record stays is drawn as missing.
    QList<QPersistentModelIndex> rows;
    // The exchange empties the queue before the rows are read again, so a batch is handled once
    // even if it matches no row or the query fails. The indexes are persistent because rows may be
    // dropped on the way, which shifts the ones below.
    for (const FileOps::TFileChange &change : std::exchange(m_pendingFileChanges, {}))
        rows += m_container->Model()->RowsAt(change.Path);
    if (rows.isEmpty())
        return;
    try {
        m_container->RequeryRows(*m_dataset, rows);
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
    }
    // The header line and the commands are the shown view's.
    if (m_main && m_main->GetViewKind() == 2) {
        UpdateHeaderText();
        UpdateSelection(true, true);
    } else {
        // While another view is shown, only this view's own summary data and selection status are
        // brought up to date, with no selection broadcast.
        browseNodeFocused();
    }
}

void TDBEViewBaseFrame::albumFocused(QObject *sender)
{
    auto *album = qobject_cast<TDBAlbumItem *>(sender);
    // A focus event without an album empties the list, so that it does not go on showing the files
    // of the album before.
    if (!album) {
        m_container->Clear();
        return;
    }
    RunQuery(DBEStatements::StandardRecords().And(DBEViewQueries::AlbumFiles(album->PictureId)), false,
             AlbumView->GetFileListWhere(), false);
    EventManager().Broadcast(ZvEvent::BrowseNodeFocused);
}

void TDBEViewBaseFrame::customViewNodeChosen(QObject *sender)
{
    auto *node = qobject_cast<TCustomViewQueryItem *>(sender);
    if (!node) {
        // Statements travel with their values only in this payload.
        if (sender)
            Log(QStringLiteral("DBE: custom view node without its statement"), LogLevel::Warning);
        return;
    }
    // The last argument is skipExtraWhere: nodes of kind 38 are listed without the custom view's
    // filter, all others with it.
    RunQuery(node->Statement, false, CustomView->GetFilterWhere(), node->Kind == 38);
    // RunSubtrackQuery appends to what is listed, so it has to follow RunQuery, which fills the
    // list with the files.
    if (!node->SubtrackStatement.IsEmpty())
        RunSubtrackQuery(node->SubtrackStatement);
    EventManager().Broadcast(ZvEvent::DatabaseListContentChanged);
}

void TDBEViewBaseFrame::filesReread(QObject *sender)
{
    auto *update = qobject_cast<TUpdateSelectionItem *>(sender);
    if (update && update->Kind == 1) {
        RequerySelectedItems();
        actRefresh->trigger();
    }
    // Also runs for the other kinds of update: a single selected row has its details in the
    // summary, which are broadcast again.
    if (m_container->GetSelectedCount() == 1)
        UpdateSelection(true);
}

void TDBEViewBaseFrame::listContentChanged()
{
    // rowCount() without a parent counts top-level rows only, so subtracks hanging under a file
    // are not in the number.
    const int count = m_container->Model()->rowCount();
    QString text;
    if (m_subViewKind == QuickTagKind) {
        text = m_quickTagEditor->GetStatusText();
    } else if (m_subViewKind == SearchKind) {
        // The search view shows its result through the header text and leaves the status text
        // untouched. In the other cases the text is broadcast even when it is empty.
        UpdateHeaderText();
        return;
    } else if (m_currentSubViewFrame) {
        m_currentSubViewFrame->GetStatusText(count, text);
    }
    broadcastStatusText(text);
}

void TDBEViewBaseFrame::ratingCellClicked(QObject *sender)
{
    auto *point = qobject_cast<TPointObject *>(sender);
    TActionDataModule *module = ActionDataModule();
    if (!point || !m_main || m_main->GetViewKind() != 2 || !module)
        return;
    // Every 16 units of X stand for one rating step, counted from 1: X = 5 gives 1, and X = 37
    // gives 37 / 16 = 2, plus 1, so 3. The value has to be set before actRating is triggered.
    module->SetPendingRating(quint8(point->X / 16 + 1));
    module->actRating->trigger();
    m_main->RefreshContainer(m_container);
    m_container->Repaint();
}

void TDBEViewBaseFrame::quickTagEditorOptions(QObject *sender)
{
    if (auto *options = qobject_cast<TQTESettingsEventObject *>(sender))
        ApplyQuickTagEditorOptions(*m_quickTagEditor, *options);
}

void TDBEViewBaseFrame::sideBarShownAgain()
{
    for (QAction *action : {actAlbumView, actNewCustomView, actSearchView, actQuickTagEditor})
        action->setEnabled(true);
    if (TViewManager *subViews = SubViewManager()) {
        const QString name = subViews->GetCurrentViewName();
        // ForceShow is on for this one ShowView call only. The guard takes it back at the end of
        // the block, so later calls behave normally.
        subViews->ForceShow = true;
        const auto done = qScopeGuard([subViews] { subViews->ForceShow = false; });
        subViews->ShowView(name, false, true, false, 0);
    }
    switch (m_subViewKind) {
    case AlbumKind:
        AlbumView->RepaintFilter();
        break;
    case SearchKind:
        SearchForm->RecreateActiveFrame();
        break;
    case QuickTagKind:
        m_quickTagEditor->RebuildFieldPanel();
        break;
    case CustomKind:
        CustomView->RepaintFilter();
        break;
    default:
        break;
    }
    // The old player frame goes before the new one is made, because MiniPlayer holds just one.
    freeMiniPlayer();
    createMiniPlayer();
}

// --- double-click, moving

void TDBEViewBaseFrame::doubleClick()
{
    // Works on the focused row, not on the selection.
    const TListItemData *focused = m_container->ItemData(DBEListView->currentIndex());
    if (!focused || focused->IsSubtrack)
        return;
    // Indexed by m_doubleClickAction, so 3 runs actSynchronizeTags. Slot 0 is empty because 0
    // means play and is handled first. A number past the end, or a command the program does not
    // have, does nothing. New entries belong at the end, or the existing numbers change their
    // meaning.
    static const char *const commands[] = {nullptr,
                                           "actDTEWizard",
                                           "actFRWizard",
                                           "actSynchronizeTags",
                                           "actTagRemoveWizard",
                                           "actLaunchDefaultApp"};
    if (m_doubleClickAction == 0) {
        if (m_main)
            m_main->PlayFromCurrentView(true);
    } else if (m_doubleClickAction < std::size(commands)) {
        if (QAction *run = command(commands[m_doubleClickAction]))
            run->trigger();
    }
}

void TDBEViewBaseFrame::updateMoveActions()
{
    const int count = m_container->GetSelectedCount();
    const int rows = m_container->Model()->rowCount();
    const bool files = count > 0 && !firstSelectedIsSubtrack();
    QItemSelectionModel *selection = DBEListView->selectionModel();
    // A selection that touches an edge cannot move past it. With rows 0 and 3 of ten selected,
    // moving up is off and moving down is on. The rows > 0 test below keeps an empty list from
    // asking about row -1.
    actMoveUp->setEnabled(files && !selection->isRowSelected(0, QModelIndex()));
    actMoveDown->setEnabled(files && rows > 0 && !selection->isRowSelected(rows - 1, QModelIndex()));
}

void TDBEViewBaseFrame::moveSelection(int delta)
{
    const QModelIndex first = m_container->GetFirstSelectedNode();
    if (!first.isValid() || firstSelectedIsSubtrack())
        return;
    // The target is counted from the first selected row: a selection starting at row 4 with delta
    // -1 goes to row 3.
    m_container->MoveSelectionTo(first.row() + delta);
    m_container->ScrollToFirstSelected();
    // The same rows stay selected but may have reached an edge, so the two move actions are set
    // again here.
    updateMoveActions();
}

// --- delete

void TDBEViewBaseFrame::DeleteSelectedItems()
{
    const int count = m_container->GetSelectedCount();
    if (count == 0 || firstSelectedIsSubtrack())
        return;
    bool databaseOnly = true;
    if (TRemoveItemsForm::AskForItems(count, databaseOnly) != QDialog::Accepted)
        return;
    // Lets the closed dialog disappear from the screen before the long work below blocks painting.
    QApplication::processEvents();
    // One wait for the whole removal, and what it could not do is said once, at its end,
    // naming another program that kept it out.
    const TLibraryCommandScope library;
    // Used only for failures before any record is gone, which is what its wording promises.
    const auto nothingRemoved = [](const EDatabaseError &e) {
        LibraryWait::Say(QStringLiteral("Remove Items: nothing was removed.\n\n") +
                         LibraryWait::FailureText(e));
    };

    QList<TFileItem> files;
    TIntegerList pictureIds;
    {
        TagModelServices::BusyCursor wait;
        // File names and their Exists flags are copied now, because the trash step needs them
        // after the records are deleted.
        m_container->GetSelectedFileItems(files);
        QList<qint64> ids;
        for (const TFileItem &file : files)
            ids << file.Id;
        TManagementDataModule *albums = management();
        try {
            // The albums have to be looked up while the file records still exist. The ids are kept
            // for recounting the totals after the deletion.
            if (albums)
                albums->GetPictureIdsOfFiles(m_container->GetSelectedIdsList(), pictureIds);
        } catch (const EDatabaseError &e) {
            nothingRemoved(e);
            return;
        }
        // Records go first and files second. If the library refuses, the method ends with rows,
        // records and files all still in place.
        if (!MainDataModule->DeleteFileRecords(ids)) {
            // The rows stay, so the files stay too.
            const TSqlConnection &connection = MainDataModule->DBEConnection();
            nothingRemoved(EDatabaseError(connection.LastError(), connection.LastErrorCode()));
            return;
        }
        if (!databaseOnly) {
            QStringList present;
            for (const TFileItem &file : files) {
                if (file.Exists)
                    present << file.FileName;
            }
            // The records are already deleted here, so a file that cannot be trashed is only
            // reported; its row still leaves the list.
            const FileOps::TResults trashed = FileOps::Trash(present);
            if (const QString failures = FileOps::FailureText(trashed); !failures.isEmpty())
                LibraryWait::Say(failures);
        }
        try {
            // An error ends the recount for the remaining albums, but the rows are still removed
            // below.
            for (int i = 0; albums && i < pictureIds.Count(); ++i)
                albums->UpdateAlbumTotals(pictureIds[i]);
        } catch (const EDatabaseError &e) {
            LibraryWait::Say(LibraryWait::FailureText(e));
        }
    }

    m_container->DeleteSelectedItems();
    try {
        if (TManagementDataModule *albums = management())
            albums->DeleteOrphanPictures();
        // Album and custom lists are queried again. In the search and quick tag sub-views the list
        // just loses the deleted rows.
        if (m_subViewKind == AlbumKind || m_subViewKind == CustomKind)
            actRefresh->trigger();
        AlbumView->ReloadAlbums();
        if (TManagementDataModule *albums = management())
            albums->DeleteOrphanMixes();
    } catch (const EDatabaseError &e) {
        LibraryWait::Say(LibraryWait::FailureText(e));
    }
    // Reached after a failed clean-up as well, so the activity text, header and selection match
    // the shortened list in any case.
    setActivity(QString());
    UpdateHeaderText();
    UpdateSelection(true);
}

// --- rename from the summary

void TDBEViewBaseFrame::RenameFromSummary()
{
    const QModelIndex row = m_container->GetFirstSelectedNode();
    const TListItemData *item = m_container->ItemData(row);
    if (!item || item->IsSubtrack)
        return;
    if (m_main)
        m_main->DisableShellNotifications();
    // Shell notifications are switched on again by this guard on each way out below, including the
    // early returns.
    const auto notifications = qScopeGuard([this] {
        if (m_main)
            m_main->EnableShellNotifications();
    });

    // Taken as a separate string before the rename, because the error text needs the old name and
    // the row may change meanwhile.
    const QString oldName = item->FullName();
    // The file's row follows it from the record of file changes; what keeps it out is said
    // once, with the command.
    const TLibraryCommandScope library;
    const TSummaryRename renamed = RenameToTypedName(this, oldName, SummaryFrame->FilenameEdit->text());
    // The user kept the name or said no, so nothing is shown and the row stays as it is.
    if (renamed.Kind == TSummaryRename::Unchanged || renamed.Kind == TSummaryRename::Declined)
        return;
    if (renamed.Kind != TSummaryRename::Renamed) {
        // The typed name is put into the old file's folder for the message: D:/Music/a.mp3 renamed
        // to b.mp3 is reported as D:/Music/b.mp3.
        const QString newName = QFileInfo(oldName).path() + QLatin1Char('/') + renamed.NewFileName;
        MessageService::ShowError(SharedMessageBoxes::UnableToRenameFileText(oldName, newName) +
                                  QStringLiteral("\r\r") + renamed.Error);
        return;
    }
    m_container->SetFirstSelectedFileName(renamed.Target);
    // The editor has the same file open and needs its new path, or its next write would go to the
    // old name.
    if (m_subViewKind == QuickTagKind)
        m_quickTagEditor->SetFileName(renamed.Target);
    UpdateSelection(true);
}

// --- re-reading the selected files

void TDBEViewBaseFrame::rereadSelected(bool afterSync)
{
    TManagementDataModule *albums = management();
    if (!albums)
        return;
    // The rows not read again are said once, after the progress window.
    const TLibraryCommandScope library;
    // While this is set, followPendingFileChanges holds back its changes, so rows are not dropped
    // or re-read in the middle of the loop.
    m_container->SetLoading(true);
    IJobProgress &window = progress();
    if (afterSync) {
        TZvGlobal *global = ZvGlobal();
        window.ShowMessageProgress(14, global ? global->GetMiscText(6) : QString());
    } else {
        window.ShowProgress(6, false);
    }
    TagModelServices::BusyCursor wait;
    // Runs on success and on a database error alike. Without it the list would stay marked as
    // loading and later file changes would keep waiting.
    const auto done = qScopeGuard([&] {
        m_container->SetLoading(false);
        window.CloseProgress();
    });
    try {
        albums->ClearTempLists();
        for (const QModelIndex &node : m_container->SelectedNodes()) {
            const TListItemData *item = m_container->ItemData(node);
            // Subtracks and rows whose file is not available are passed over, and the loop goes on
            // with the next row.
            if (!item || item->IsSubtrack || !m_container->IsItemAvailable(node))
                continue;
            LibraryWait::NoteNotUpdated(albums->RefreshFileRecord(item->FullName(), true));
        }
        // Called once after all the files, so the album changes are settled for the whole run. A
        // database error in the loop skips this step and the re-reading of the rows.
        albums->CommitAlbumChanges(true);
        // The rows show what is stored now.
        m_container->RequeryItems(*m_dataset);
    } catch (const EDatabaseError &e) {
        LibraryWait::Say(LibraryWait::FailureText(e));
    }
}

void TDBEViewBaseFrame::RereadSelectedFiles()
{
    rereadSelected(false);
    // The refresh comes after rereadSelected has returned, when the loading mark is off and the
    // progress window is closed.
    actRefresh->trigger();
}

void TDBEViewBaseFrame::RereadSelectedAfterSync()
{
    rereadSelected(true);
}
