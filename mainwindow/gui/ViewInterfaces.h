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
// commands call; the sub-views add what they need.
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
};
