#pragma once

#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEViewQueries.h"

#include "foundation/core/FileOps.h"
#include "mainwindow/core/ListEventPayloads.h"
#include "mainwindow/gui/MainViewBaseFrame.h"
#include "mainwindow/gui/MiniPlayerSkin.h"
#include "mainwindow/gui/SubViewFrame.h"
#include "mainwindow/gui/ViewInterfaces.h"

#include <QPointer>

#include <functional>
#include <memory>

class IJobProgress;
class IMainForm;
class IQuickTagEditor;
class QAction;
class QMenu;
class QModelIndex;
class QToolButton;
class TCLVDBEContainer;
class TDBEListView;
class TDBENewAlbumFrameFrame;
class TDBENewCustomViewFrame;
class TDBSearchMainForm;
class TInplacePlayerSubViewFrame;
class TManagementDataModule;
class TPlaylistTarget;
class TViewManager;

// The main view "DBE": the list of the library's files (subtracks as child rows)
// with a side bar of four sub-views (albums, custom browse tree, search, quick tag
// editor), the quick filter, the summary and a status bar. Whatever a sub-view, a
// browse command or another window wants listed, it hands over as a statement on
// the standard record query (RunQuery); the view runs it and lets its list
// container turn the rows into list rows. The view also keeps the commands'
// enabled states for its selection, answers the program's events and offers the
// list's menus and tool bar.
//
// The main window makes one at start-up (its owner, which implements IMainForm)
// and keeps it to the end. Commands of the program's command list and the main
// window's own actions (found by name among the owner's children) appear in the
// view's menus; either may be missing, and their places then stay empty.
class TDBEViewBaseFrame : public TMainViewBaseFrame, public IDatabaseExplorer, public IFileNavigator {
    Q_OBJECT
public:
    // Sub-view kinds.
    enum : int { AlbumKind = 1, SearchKind = 3, QuickTagKind = 5, CustomKind = 7 };
    // Larger results are read under the progress window, with Cancel.
    static constexpr int kDirectFillLimit = 1500;
    // How long a fill goes on between two questions to the progress window's Cancel.
    static constexpr int kCancelPollMilliseconds = 20;
    static constexpr int kSideBarButtonsWidth = 116;
    static constexpr int kSideBarDoubleClickWidth = 380;

    TDBEViewBaseFrame(QWidget *owner, TZelvarDataModule *mainDataModule,
                      TStandardDatabaseDataModule *standardDataModule, QWidget *toolbarHostPanel);
    ~TDBEViewBaseFrame() override;

    // ---- the view hooks. InitializeView registers the pop-up menus for the
    // window's menu look.
    void InitializeView() override;
    void PrepareClose() override {}
    void ApplySettings() override;
    void HandleEvent(quint8 event, QObject *sender) override;

    // ---- IBaseView
    QAbstractItemView *GetListView() override;
    void ClearSummary() override;
    void FillPlaylistMenuFromPlaylistObject(IOrsenPlaylistAutoObject *playlistObject) override;
    void FillPlaylistMenuFromPlayer(IOrsenPlayer3 *player) override;

    // ---- IDatabaseExplorer
    TCLVContainer *GetContainer() override;
    int GetSubViewKind() override { return m_subViewKind; }
    void ClearSortColumn() override;
    // More than kDirectFillLimit rows are read under the progress window; Cancel
    // leaves the list empty. The header text is updated in either case. A failing
    // statement is shown and leaves the list empty.
    void RunQuery(const TSqlStatement &statement, bool reuseCurrent, const TSqlCondition &extraWhere,
                  bool skipExtraWhere) override;
    // Appends subtrack search rows (DBEStatements::SubtrackSearch narrowed) after the
    // files, always under the progress window.
    void RunSubtrackQuery(const TSqlStatement &statement) override;
    void Refresh() override;
    void UpdateHeaderText() override;
    void SetSkipNextRefresh(bool skip) override { m_skipNextRefresh = skip; }
    bool RequeryChangedRecords() override;
    void ClearResults() override;
    void EnableDeleteAction(bool enabled) override;
    void GetSelectionSummary(TSearchSummary &summary) override;

    // What the main window and IMainForm call.
    // forceReload: the summary shows a single selected file again even when it
    // showed that file already.
    void UpdateSelection(bool broadcast, bool forceReload) override;
    void RunStandardQuery(const TSqlCondition &condition) override;
    // The selected rows read again from the list's statement.
    void RequerySelectedItems() override;
    void SetAlbumSummaryVisible(bool visible) override;
    // Reads the selected files' tags into their rows again, recounts their albums,
    // then refreshes the view.
    void RereadSelectedFiles() override;
    // The quick tag editor's touched files go to the album bookkeeping.
    void CommitQuickTagFiles() override;
    bool HasQuickTagFiles() override;
    // Every file with that album (artist, genre); "" lists those without.
    void BrowseByAlbum(const QString &album) override;
    void BrowseByArtist(const QString &artist) override;
    void BrowseByGenre(const QString &genre) override;
    // Of the custom view's focused node while it is the sub-view; else -1.
    int GetSelectedLibraryId() override;
    int GetSelectedVolumeId() override;

    // ---- IFileNavigator: the in-place player's row
    QString SelectPreviousFile() override;
    QString SelectNextFile() override;
    QString SelectCurrentFile() override;
    qint32 GetCurrentSongLength() override;

    // ---- for the commands and the sub-views
    // The selection summary recomputed; with broadcast, event 2 carries it.
    void UpdateSelection(bool broadcast);
    // RereadSelectedFiles after a tag synchronisation, with its own notice and no refresh.
    void RereadSelectedAfterSync();
    // 1 album, 3 search, 5 quick tag editor, 7 custom view; any other kind the album view.
    void ShowSubView(int kind);
    // The row of the record read again; the whole list when the record left the
    // statement's result.
    void RefreshRecordById(qint32 id);
    // Renames the selected file to the summary's name box (its extension stays).
    void RenameFromSummary();
    // Asks, then removes the selected rows from the library (and the files to the trash).
    void DeleteSelectedItems();

    // ---- state
    TCLVDBEContainer *Container() const { return m_container; }
    // The statement the list shows (DBECustRS); none when closed.
    const TDBEDataset &CurrentDataset() const { return *m_dataset; }
    const TSelectedItems &Selection() const { return m_selectedItems; }
    IQuickTagEditor *QuickTagEditor() const { return m_quickTagEditor.get(); }
    TSubViewFrame *CurrentSubViewFrame() const { return m_currentSubViewFrame; }
    TViewManager *SubViewManager() const;
    int DoubleClickAction() const { return m_doubleClickAction; }
    bool SkipNextRefresh() const { return m_skipNextRefresh; }
    // False while a subtrack row is selected: the list offers no pop-up menu then.
    bool IsListPopupEnabled() const { return m_listPopupEnabled; }
    // The progress window of long fills; the program's when none is set.
    void SetProgress(IJobProgress *progress) { m_progressOverride = progress; }

    // ---- components
    TDBEListView *DBEListView;
    TDBENewCustomViewFrame *CustomView;
    TDBENewAlbumFrameFrame *AlbumView;
    TDBSearchMainForm *SearchForm;
    TInplacePlayerSubViewFrame *MiniPlayer = nullptr;

    // ---- DBEActionList
    QAction *actDelete;
    QAction *actRefresh;
    QAction *actMoveUp;
    QAction *actMoveDown;
    QAction *actDBLClick;
    QAction *actBrowseArtistListView;
    QAction *actBrowseAlbumListView;
    QAction *actBrowseGenreListView;
    QAction *actAlbumView;
    QAction *actNewCustomView;
    QAction *actSearchView;
    QAction *actQuickTagEditor;
    QAction *actSyncVolDelegate;

    // ---- menus
    QMenu *ListViewPopupMenu;
    QMenu *HeaderPopupMenu;
    QMenu *ViewsPopupMenu;
    QMenu *ToolbarTagToolsPopupMenu;
    QMenu *ToolbarDeleteTagsPopupMenu;
    QMenu *ToolbarToolsPopupMenu;
    QMenu *ToolbarDatabasePopupMenu;
    QMenu *BrowseByPopupMenu;
    QMenu *FileEmbedMenu;
    QMenu *EditEmbedMenu;
    QMenu *ToolsEmbedMenu;
    // "Add to Playlist", rebuilt from the player or the playlist object.
    QMenu *miPlaylists;
    // "External Applications" ("miApplicationsDBE") of the list's pop-up and the
    // File menu; the command list fills it with the application links.
    QMenu *ExternalApplicationsMenu;
    QMenu *RatingMenu;
    QMenu *ReleaseTypeMenu;
    QMenu *QualityMenu;
    // The items the selection of a subtrack row disables.
    QMenu *AddMenu;
    QMenu *BrowseMenu;
    QMenu *SwitchTagsMenu;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // DBEViewBaseFrameMenus.cpp
    void createActions();
    void createMenus();
    void createToolbar();
    QMenu *newMenu(const QString &name, const QString &title, QWidget *parent = nullptr);
    // A tool-bar button running the action, dropping down the menu; glyph -1
    // keeps the action's picture.
    QToolButton *addToolButton(const QString &name, QAction *action, QMenu *menu, int glyph);
    void addSetValueItems(QMenu *menu, const char *command, int value, const QString &caption,
                          const QKeySequence &shortcut = {});
    void rebuildPlaylistMenu(const TPlaylistTarget &source);
    void setSubtrackMenus(bool subtrackSelected);
    // The command list's commands that depend on the selection, from this list
    // while this view is the one in use.
    void enableCommandsForSelection();

    // DBEViewBaseFrameEvents.cpp
    void databaseSelectionChanged();
    void browseNodeFocused();
    void listContentChanged();
    void sideBarShownAgain();
    void ratingCellClicked(QObject *sender);
    void albumFocused(QObject *sender);
    void customViewNodeChosen(QObject *sender);
    void filesReread(QObject *sender);
    void quickTagEditorOptions(QObject *sender);
    // A selected row whose file the player rated takes the file's rating.
    void followSelectedFileRating();
    void listChange();
    void connectListSignals();
    // Enter runs the double-click action, releasing Delete the delete command.
    bool listKeyEvent(QEvent *event);
    void connectQuickFilter();
    void doubleClick();
    void updateMoveActions();
    void moveSelection(int delta);
    void rereadSelected(bool afterSync);
    // What the program did to files: the rows of those files read again from the
    // library, the gone ones dropped; they wait while the list fills or the window
    // is busy.
    void followFileChanges(const QList<FileOps::TFileChange> &changes);
    void followPendingFileChanges();

    // DBEViewBaseFrame.cpp
    void createSubViews();
    void createMiniPlayer();
    void freeMiniPlayer();
    void switchSubView(int kind);
    void beforeViewChange(int kind);
    void subViewChanged();
    void updateSubViewChecks();
    void refreshExecute();
    void browse(DBEViewQueries::TBrowseField field, const QString &text);
    void browseFromFirstSelected(DBEViewQueries::TBrowseField field);
    void quickFilterFieldChange();
    void applyQuickFilter();
    void resetQuickFilter();
    void loadFirstSelectedIntoQuickTagEditor();
    // The list filled under the hourglass and the activity text, and filtered
    // again; a cancelled or failed fill leaves it empty. The header follows.
    void fillList(const std::function<bool()> &fill, const std::function<bool()> &withProgress);
    // False when the fill was cancelled.
    bool fillWithProgress(const std::function<bool()> &fill, bool withProgress);
    IJobProgress &progress() const;
    TManagementDataModule *management() const;
    QAction *command(const char *name) const;
    QAction *mainWindowAction(const char *name) const;
    void setActivity(const QString &text);
    void broadcastStatusText(const QString &text);
    // The first selected row when it is a subtrack.
    bool firstSelectedIsSubtrack() const;
    void storeSettings();

    QPointer<QWidget> m_owner;
    IMainForm *m_main = nullptr;
    TCLVDBEContainer *m_container = nullptr;
    std::unique_ptr<TDBEDataset> m_dataset;
    std::unique_ptr<TDBEDataset> m_subtrackDataset;
    TSelectedItems m_selectedItems;
    std::unique_ptr<IQuickTagEditor> m_quickTagEditor;
    QPointer<TSubViewFrame> m_currentSubViewFrame;
    QWidget *m_subViewHost = nullptr;
    TMiniPlayerSkin m_miniPlayerSkin;
    IJobProgress *m_progressOverride = nullptr;
    int m_subViewKind = AlbumKind;
    quint8 m_doubleClickAction = 0;
    bool m_skipNextRefresh = false;
    bool m_listPopupEnabled = true;
    QList<FileOps::TFileChange> m_pendingFileChanges;
    bool m_followScheduled = false;
};
