#pragma once

#include "dbexplorer/core/CustomViewModel.h"
#include "dbexplorer/core/CustomViewQueryItem.h"

#include "database/core/SqlCondition.h"
#include "foundation/core/FileOps.h"
#include "mainwindow/gui/SubViewFrame.h"

#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeView;
class TFilterFrame;
class TZelvarDataModule;

// One node of the tree kept across a rebuild.
struct TStoredNodeClass {
    QString Caption;
    quint8 Kind = 0;
    qint32 Value = -1;
    bool Expanded = false;
    bool NoFocus = false;  // only in the last entry: no node was focused
    QString ParentCaption; // only in the last entry
};

// The sub-view "DBE Custom View" of the database view: a browse tree over the
// library (artists, albums, genres, folders, ratings, libraries, decades, stored
// queries, the user's own field hierarchy, ...) under a filter frame. Children
// are read when a node is first expanded; focusing a node posts its statement
// (event 4) for the database view to list. The roots and their order come from
// the settings; the tree's expanded and focused nodes survive a rebuild.
//
// The commands on libraries, volumes, folders and stored queries, and drops on
// the nodes, are wired onto the actions and menus below by their own unit; this
// frame enables them by the focused node's kind and shows the node's menu.
class TDBENewCustomViewFrame : public TSubViewFrame {
    Q_OBJECT
public:
    // owner: the database view; library: its main data module (the program's
    // when null). Without a library the tree stays empty.
    explicit TDBENewCustomViewFrame(QWidget *owner, TZelvarDataModule *library = nullptr);
    ~TDBENewCustomViewFrame() override;

    void GetStatusText(int itemCount, QString &text) override;
    void HandleEvent(quint8 event, QObject *sender) override;

    // Runs the focus handling of the focused node again, even when its statement
    // is the one it sent last, so the list shows that node's files again.
    void RequeryFocusedNode();
    // Focuses the folder's node (reading the folder levels down to it) and lists
    // its files; false when the tree has no node for it.
    bool FocusFolder(const QString &folder);
    // The focus handling: the node's statement, the commands' states, events 4
    // (or 20 and 5) and 15.
    void VSTFocusChanged(const QModelIndex &node);
    // Library or volume of the focused node; -1 when it is none.
    int GetSelectedLibraryId() const;
    int GetSelectedVolumeId() const;
    // Kind of the focused node; 0 for none.
    int GetSelectedNodeKind() const;
    // The filter's condition; empty when it restricts nothing.
    TSqlCondition GetFilterWhere() const;
    void SetShowTreeLines(bool show);
    bool ShowTreeLines() const { return m_treeLines; }
    void RepaintFilter();

    // ---- the tree
    TCustomViewModel *Model() const { return m_model.get(); }
    QModelIndex FocusedNode() const;
    const TCustomViewNode *FocusedNodeData() const;
    QString GetFolderPath(const QModelIndex &node, bool excludeTrailingSeparator, bool replaceBrackets) const;
    void BuildRootNodes();
    void SaveTreeState();
    void RestoreTreeState();
    QModelIndex FindLibraryNode(qint32 libraryId) const;
    QModelIndex FindVolumeNode(qint32 libraryId, qint32 volumeId) const;
    QModelIndex FindRootNode(quint8 kind) const;
    // Expands the node, reading its children first.
    void ExpandNode(const QModelIndex &node);
    // The hierarchy's levels (column names); setting them renames its root.
    const QStringList &Hierarchy() const;
    void SetHierarchy(const QStringList &levels);
    // Event 4 with the payload holding the statement; its Kind and Value stay
    // those of the focused node.
    void SendStatement(const TSqlStatement &statement);
    void DeleteFocusedNode();
    // The file of a stored-query node's Value; "" when none.
    QString StoredQueryFile(int index) const;

    // ---- hooks of the commands' unit
    // The popup menu of a node kind; the frame's own menus when unset.
    std::function<QMenu *(int kind)> PopupMenuFor;
    // Told after each focus handling, with the focused node (invalid for none).
    std::function<void(const QModelIndex &node)> NodeFocused;

    // ---- state
    bool RightButtonDown = false;
    QString LastQuery;
    bool SaveStateOnRefresh = true;
    bool ForceQuery = false;
    QList<TStoredNodeClass> SavedState;
    // The one payload of events 4 and 15.
    TCustomViewQueryItem Payload;
    QPersistentModelIndex DropTarget;
    QPersistentModelIndex DragSource;
    int ProgressTotal = 0;
    int ProgressPosition = 0;
    QString ProgressCaption;

    // ---- components
    TFilterFrame *FilterFrame;
    QTreeView *VST;
    QToolBar *ToolBar;
    QToolButton *ToolButton1;
    QToolButton *NewToolButton;
    QToolButton *FoldersToolButton;
    QToolButton *AddToolButton;
    QToolButton *ToolButton4;

    // ---- CVActionList
    QAction *actDoRefresh;
    QAction *actApplyFilter;
    QAction *actReset;
    QAction *actSynchronizeVolume;
    QAction *actNewLibrary;
    QAction *actNewVolume;
    QAction *actDelete;
    QAction *actProperties;
    QAction *actAddFiles;
    QAction *actAddFolders;
    QAction *actRecurse;
    QAction *actRecurseFolder;
    QAction *actExploreFolder;
    QAction *RenameFolderAction;
    QAction *MoveFolderAction;
    QAction *actPathDelete;
    QAction *actDeleteQuery;
    QAction *actCustomize;

    // ---- popup menus by node kind
    QMenu *DrivesPopupMenu;
    QMenu *LibVolPopupMenu;
    QMenu *SCPopupMenu;
    QMenu *CustomPopupMenu;
    QMenu *NewDropDownPopupMenu;
    QMenu *AddDropDownPopupMenu;
    // The menu of the focused node; none when it has none.
    QMenu *NodePopupMenu() const { return m_nodeMenu; }

private:
    void createActions();
    void createToolBar();
    void refresh();
    // Folders the program moved, renamed or trashed: the tree is built again (its
    // state kept) and a focused folder that moved stays focused under its new name.
    // While another sub-view is shown that waits until this one is shown again.
    void followFileChanges(const QList<FileOps::TFileChange> &changes);
    void rebuildFollowing(const QString &focusFolder);
    bool isShownSubView() const;
    void enableCommands(quint8 kind, const TCustomViewNode &node);
    void showError(const QString &message);
    QModelIndex topLevelOf(const QModelIndex &node) const;

    std::unique_ptr<TCustomViewModel> m_model;
    // The database view this is a sub-view of (null on its own).
    QPointer<QWidget> m_owner;
    // Folder changes waiting for the view to be shown; the folder to focus then.
    bool m_foldersStale = false;
    QString m_focusAfterRebuild;
    QMenu *m_nodeMenu = nullptr;
    bool m_treeLines = true;
};
