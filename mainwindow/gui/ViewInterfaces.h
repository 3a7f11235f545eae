#pragma once

#include <QString>
#include <QtGlobal>

class IOrsenPlayer3;
class IOrsenPlaylistAutoObject;
class QAbstractItemView;
class TCLVContainer;

// What the main window, the commands and the other views may ask of either main
// view. The views are frames owned by the main window; these interfaces never own.
class IBaseView {
public:
    virtual ~IBaseView() = default;

    // The view's list control.
    virtual QAbstractItemView *GetListView() = 0;
    // The summary panel shows no selection and no covers.
    virtual void ClearSummary() = 0;
    // Rebuild the "Add to an Existing Playlist" menu from the playlist object or the
    // player. Either may be null (nothing reachable): the menu then holds only the
    // new-playlist entry.
    virtual void FillPlaylistMenuFromPlaylistObject(IOrsenPlaylistAutoObject *playlistObject) = 0;
    virtual void FillPlaylistMenuFromPlayer(IOrsenPlayer3 *player) = 0;
};

// The file-explorer view ("AFE").
class IAudioExplorer : public IBaseView {
public:
    // True while the list is being filled from a folder.
    virtual bool IsBusy() = 0;
    virtual TCLVContainer *GetContainer() = 0;
    // Header text with the count and folder; listingSubfolders when the list holds
    // a whole folder tree.
    virtual void UpdateHeaderText(bool listingSubfolders) = 0;
    virtual void DisableMoveActions() = 0;
    // Every top-level row's folder becomes the tree's current folder.
    virtual void ReloadCurrentFolder() = 0;
};

// Stepping through a view's list from the in-place player. Each Select* moves the
// focus (and selection) and gives the focused row's full file name, empty when
// there is none.
class IFileNavigator {
public:
    virtual ~IFileNavigator() = default;

    virtual QString SelectPreviousFile() = 0;
    virtual QString SelectNextFile() = 0;
    virtual QString SelectCurrentFile() = 0;
    // The focused row's length in seconds.
    virtual qint32 GetCurrentSongLength() = 0;
};

class TSearchSummary;
class TSqlCondition;
class TSqlStatement;

// The database view ("DBE"). The main window declares what it, IMainForm and the
// commands call; the sub-views add what they need. The window finds the view's
// commands by their names: the sub-view switches actAlbumView, actNewCustomView,
// actSearchView and actQuickTagEditor, actRefresh, the browse commands and the
// tool-bar buttons of its defaults (TagEditorsToolButton and the others).
class IDatabaseExplorer : public IBaseView {
public:
    virtual TCLVContainer *GetContainer() = 0;
    // 1 album, 3 search, 5 quick tag editor, 7 custom view.
    virtual int GetSubViewKind() = 0;
    virtual void ClearSortColumn() = 0;
    // Fills the list from a statement of the standard record query. With
    // reuseCurrent the last statement (with its values) runs again; extraWhere is
    // added to the statement's condition unless skipExtraWhere.
    virtual void RunQuery(const TSqlStatement &statement, bool reuseCurrent, const TSqlCondition &extraWhere,
                          bool skipExtraWhere) = 0;
    virtual void RunSubtrackQuery(const TSqlStatement &statement) = 0;
    virtual void Refresh() = 0;
    virtual void UpdateHeaderText() = 0;
    virtual void SetSkipNextRefresh(bool skip) = 0;
    // True when the first selected row vanished and was removed.
    virtual bool RequeryChangedRecords() = 0;
    virtual void ClearResults() = 0;
    virtual void EnableDeleteAction(bool enabled) = 0;
    // Over all rows of the list, not only the selected ones.
    virtual void GetSelectionSummary(TSearchSummary &summary) = 0;

    // ---- what the main window and IMainForm call
    // The standard record query restricted by the condition, run as a new
    // statement (not reusing the current one) without the extra condition.
    virtual void RunStandardQuery(const TSqlCondition &condition) = 0;
    // Every record with that album, artist or genre; an empty text lists the
    // records without one.
    virtual void BrowseByAlbum(const QString &album) = 0;
    virtual void BrowseByArtist(const QString &artist) = 0;
    virtual void BrowseByGenre(const QString &genre) = 0;
    // The quick tag editor holds touched files; hands them to the album bookkeeping.
    virtual bool HasQuickTagFiles() = 0;
    virtual void CommitQuickTagFiles() = 0;
    // Reads the tags of the selected files into the library again, then refreshes.
    virtual void RereadSelectedFiles() = 0;
    // The selected rows read again from the library's list dataset.
    virtual void RequerySelectedItems() = 0;
    // Recomputes the selection state (summary included); forceReload reloads a
    // single selection even when it is the same row; broadcast posts event 2.
    virtual void UpdateSelection(bool broadcast, bool forceReload) = 0;
    // Library and volume of the custom view's focused node; -1 outside the
    // custom view and without a node.
    virtual int GetSelectedLibraryId() = 0;
    virtual int GetSelectedVolumeId() = 0;
    // The album sub-view's summary panel.
    virtual void SetAlbumSummaryVisible(bool visible) = 0;
};
