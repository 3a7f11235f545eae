#pragma once

#include "MainViewBaseFrame.h"
#include "MiniPlayerSkin.h"
#include "ViewInterfaces.h"

#include "foundation/core/FileOps.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class IMainForm;
class IQuickTagEditor;
class QMenu;
class QMimeData;
class QToolButton;
class QTreeView;
class TAudioExplorerTreeFrame;
class TCLVMP3Container;
class TInplacePlayerSubViewFrame;
class TSelectedItems;
class TViewManager;

// The audio-file explorer ("AFE"): the folder tree and the quick tag editor in the
// side bar above the in-place player, the files of the tree's folder in the list
// on the right. It turns the list's selection into event 3, keeps the enabled
// states of its commands, writes the status and header texts and hands ratings,
// release types and qualities picked in its menus to the command list.
//
// Its menus hold the command list's actions and the main window's; the window's
// are found by name among the owner's children when the view is made, and again
// whenever the window calls BindWindowActions (after it made them).
class TMP3ExplorerViewBaseFrame : public TMainViewBaseFrame, public IAudioExplorer, public IFileNavigator {
    Q_OBJECT
public:
    static constexpr int kDefaultSideBarWidth = 280;
    static constexpr int kWideSideBarWidth = 380;
    static constexpr int kFolderSubView = 0;
    static constexpr int kQuickTagSubView = 5;

    TMP3ExplorerViewBaseFrame(QWidget *owner, TZelvarDataModule *mainDataModule,
                              TStandardDatabaseDataModule *standardDataModule, QWidget *toolbarHostPanel);
    ~TMP3ExplorerViewBaseFrame() override;

    // ---- the view hooks
    // Starts the folder tree at the last folder; returns once the list is filled.
    void InitializeView() override;
    void PrepareClose() override;
    void ApplySettings() override;
    void HandleEvent(quint8 event, QObject *sender) override;

    // ---- IAudioExplorer
    QAbstractItemView *GetListView() override;
    void ClearSummary() override;
    void FillPlaylistMenuFromPlaylistObject(IOrsenPlaylistAutoObject *playlistObject) override;
    void FillPlaylistMenuFromPlayer(IOrsenPlayer3 *player) override;
    bool IsBusy() override;
    TCLVContainer *GetContainer() override;
    void UpdateHeaderText(bool listingSubfolders) override;
    void DisableMoveActions() override;
    void ReloadCurrentFolder() override;

    // ---- IFileNavigator
    QString SelectPreviousFile() override;
    QString SelectNextFile() override;
    QString SelectCurrentFile() override;
    qint32 GetCurrentSongLength() override;

    // ---- for the main window
    // The folder tree's current folder, with a trailing '/'.
    QString GetCurrentFolder() const;
    void SetShowHiddenFolders(bool show);
    // The quick tag editor's touched files to the album bookkeeping.
    void ApplyAlbumUpdates();
    bool HasAlbumUpdates() const;
    // Puts the window's actions (found by name below the window) into the menus
    // and the tool bar.
    void BindWindowActions(QWidget *window);

    // ---- parts
    TCLVMP3Container *Container() const { return m_list; }
    TAudioExplorerTreeFrame *FolderTree() const { return m_folderTree; }
    IQuickTagEditor *QuickTagEditor() const { return m_quickTagEditor.get(); }
    TInplacePlayerSubViewFrame *InplacePlayer() const { return m_inplacePlayer; }
    TSelectedItems *SelectedItems() const { return m_selection; }
    // The side bar's manager: that of the view's record as "AFE".
    TViewManager *SubViewManager() const;
    int ShownSubView() const { return m_shownSubView; }
    quint8 DoubleClickAction() const { return m_doubleClickAction; }
    // The file URLs of the selected rows whose files exist, as a drag out of the
    // list carries them; null when there are none.
    QMimeData *CreateDragData() const;
    // The summary panel's rename (the typed name, the first selected file's
    // extension kept).
    void RenameFromSummary();

    QTreeView *MP3ExplorerListView;
    QAction *actMoveUp;
    QAction *actMoveDown;
    QAction *actWipeTags;
    QAction *actDBLClick;
    QAction *actRecurse;
    QAction *actFolderView;
    QAction *actQuickTagEditor;
    QAction *actQuickFilter;
    QAction *actBrowseArtist;
    QAction *actBrowseAlbum;
    QAction *actBrowseGenre;
    QAction *actRefresh;

    QMenu *ListviewPopupMenu;
    QMenu *HeaderPopupMenu;
    QMenu *FileEmbedMenu;
    QMenu *EditEmbedMenu;
    QMenu *ToolsEmbedMenu;
    QMenu *BrowsePopupMenu;
    // "Add to an Existing Playlist"; events 26 and 27 fill it.
    QMenu *miPlaylists;
    // "External Applications" of the pop-up and the File menu; the command list fills it.
    QMenu *ExternalApplicationsMenu;
    QMenu *RatingMenu;
    QMenu *ReleaseTypeMenu;
    QMenu *QualityMenu;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TSetItem {
        const char *Name;
        const char *Caption;
        int Value;
        QKeyCombination Shortcut;
    };

    void collectWindowActions(QWidget *window);
    void createActions();
    void createSetMenus();
    QMenu *createSetMenu(const char *name, const char *title, const std::vector<TSetItem> &items,
                         void (TMP3ExplorerViewBaseFrame::*apply)(int));
    void createList();
    void createQuickTagEditor();
    void createInplacePlayer();
    void freeInplacePlayer();
    void buildMenus();
    void buildToolBar();
    void connectList();
    void connectQuickFilter();

    // The selection of the list into the selection object, then event 3; fromChange
    // when the list reported a change (the quick tag editor follows it then).
    void selectionChanged(bool fromChange);
    void explorerSelectionChanged(const TSelectedItems &items);
    void updateCommands(const TSelectedItems &items) const;
    void showStatusText();
    void updateMoveActions();
    void sideBarShownAgain();
    void followFileChanges(const QList<FileOps::TFileChange> &changes);
    void refreshQuickTagRow();
    void loadFirstSelectedIntoQuickTagEditor();

    void moveSelection(bool up);
    void showFolderView();
    void showQuickTagEditor();
    void browse(quint8 kind);
    void runDoubleClickAction();
    void applyPendingRating(int rating);
    void applyPendingReleaseType(int releaseType);
    void applyPendingQuality(int quality);
    void quickFilterFieldChanged();
    void applyQuickFilter();
    void resetQuickFilter();
    bool isActiveView() const;
    // Starts dragging the selected files out of the list.
    void dragFilesOut();

    // The command list's action of that name, null without one.
    QAction *command(const char *name) const;
    void enableCommand(const char *name, bool enabled) const;
    void runCommand(const char *name) const;
    // A main-window action bound by BindWindowActions, or null.
    QAction *windowAction(const char *name) const;

    IMainForm *m_main = nullptr;
    TInplacePlayerSubViewFrame *m_inplacePlayer = nullptr;
    std::unique_ptr<IQuickTagEditor> m_quickTagEditor;
    TAudioExplorerTreeFrame *m_folderTree = nullptr;
    TSelectedItems *m_selection = nullptr;
    int m_shownSubView = -1;
    quint8 m_doubleClickAction = 0;
    bool m_rebuildQuickTagEditor = false;
    bool m_constructing = false;
    TCLVMP3Container *m_list = nullptr;

    TMiniPlayerSkin m_playerSkin;
    // The row the quick tag editor was given.
    QPersistentModelIndex m_quickTagRow;
    std::vector<std::pair<QString, QPointer<QAction>>> m_windowActions;
    std::vector<QToolButton *> m_toolButtons;
    // A left press over a row of the list: leaving the list with it drags files.
    bool m_pressOnRow = false;
};
