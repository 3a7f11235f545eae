#pragma once

#include "foundation/core/FileOps.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

#include <functional>

class IAudioExplorer;
class IMainForm;
class QAction;
class QDropEvent;
class QMenu;
class QMimeData;
class QToolBar;
class QTreeView;
class TCLVFolderDialog;
class TFolderTreeModel;
class TFolderTreeView;

// The folder tree in the file explorer's side bar ("AFE Folder View"). Focusing a
// folder loads its audio files into the explorer's list; the frame also scans a
// folder with its subfolders, runs the folder commands (new, copy, move, delete,
// rename, open in the file manager), makes playlists of a folder's files, starts
// the CD-writing wizard for a folder, and takes rows of the explorer list dropped
// on a folder (moved, or copied with Ctrl).
class TAudioExplorerTreeFrame : public QFrame {
    Q_OBJECT
public:
    // explorer: the view whose list the tree fills; it outlives the frame.
    TAudioExplorerTreeFrame(QWidget *owner, IAudioExplorer *explorer);
    ~TAudioExplorerTreeFrame() override;

    // Called by the view's first activation; browses to the setting "LastPath".
    void Initialize(IMainForm *mainForm);

    // The focused node's folder with a trailing '/', empty for "Computer".
    QString CurrentFolder() const;
    // The folder whose files the list shows, with a trailing '/'; empty when the
    // list was emptied.
    QString LoadedFolder() const;
    // The focused node's caption (the header shows it where there is no folder).
    QString FocusedCaption() const;
    void SetShowHiddenFolders(bool show);
    void SetShowTreeLines(bool show);

    void CreatePlaylistFromFolder(const QString &folder, bool recursive);
    // The source folder goes into the destination folder, under a new name when
    // its name is taken there; failures are shown. Nothing happens when the source
    // is no existing folder.
    void CopyFolder(const QString &source, const QString &destination);
    void MoveFolder(const QString &source, const QString &destination);

    // Reads the folders of the tree's open nodes again, the focus and the file list
    // left as they are: a folder came or went.
    void ReadFoldersAgain();

    // Expands the tree down to the folder and focuses it (which loads it); false
    // when the folder is not in the tree.
    bool BrowseTo(const QString &folder);

    // The program itself moved, renamed, trashed or wrote into these files and
    // folders: the tree's folders, the list's rows and the folder shown follow them
    // without the folder being read again (a folder shown that went is left for its
    // nearest parent still there). While a scan or the window is busy they wait.
    // A list that changed is announced as after a folder's focus (event 65).
    void FollowFileChanges(const QList<FileOps::TFileChange> &changes);
    int PendingFileChanges() const { return int(m_pendingChanges.size()); }

    // "/m/Music/Album/" and "/m/Music/Album" give "/m/Music/"; "/" gives "/".
    static QString GetParentFolder(const QString &path);
    // "/m/Best/" gives "Best".
    static QString GetLastFolderName(const QString &folder);

    QTreeView *VirtualExplorerTreeview = nullptr;
    TFolderTreeModel *Model = nullptr;
    QToolBar *FolderViewToolBar = nullptr;
    QMenu *TreeViewPopupMenu = nullptr;
    QMenu *AddToDBPopupMenu = nullptr;
    TCLVFolderDialog *CLVFolderDialog = nullptr;

    QAction *actRefresh = nullptr;
    QAction *actToggleRecurseScan = nullptr;
    QAction *actRenameFolder = nullptr;
    QAction *actDeleteFolder = nullptr;
    QAction *actRecurse = nullptr;
    QAction *actCopyFolder = nullptr;
    QAction *actMoveFolder = nullptr;
    QAction *actNewFolder = nullptr;
    QAction *actExplore = nullptr;
    QAction *actCreateSinglePlaylist = nullptr;
    QAction *actCreateRecursePlaylist = nullptr;
    QAction *actBurnContents = nullptr;

    // Who started a drag: QDropEvent::source() unless set (tests hand in the
    // list, since no real drag runs on the offscreen platform).
    std::function<const QObject *(const QDropEvent *)> DragSourceOf;

private:
    friend class TFolderTreeView;

    void buildActions();
    void buildMenus();
    void addCommandListActions();

    // The folder of a node with a trailing '/': empty for "Computer".
    QString folderOf(const QModelIndex &node) const;
    void focusChanged(const QModelIndex &node);
    // Fills the list from the folder (recursive: the whole tree below it); the
    // progress window, cursor, status text and marks are restored on every path.
    // False when the scan failed (the message was shown).
    bool scanInto(const QString &folder, bool wholeTree);
    // The folder commands as the node allows them, their hints naming it.
    void setFolderActionsEnabled(const QModelIndex &node);
    QList<QAction *> folderActions() const;
    // What the folder commands act on: the focused node's folder with a trailing '/'
    // (after a right click, the node clicked; else the listed folder). Empty for none.
    QString commandFolder() const;
    // The folder to list after a command changed the folder at changed: the listed
    // one, unless that one was changed or lay inside it (then otherwise).
    QString listedFolderAfter(const QString &changed, const QString &otherwise) const;
    // The command list's command, which takes the listed folder, offered for the
    // focused node: its folder is listed first.
    QAction *forFocusedFolder(QAction *command);
    bool isFixedFolder(const QString &path) const;

    void refresh();
    void recurse();
    // Lists every audio file under the folder (nothing for none).
    void scanWholeTree(const QString &folder);
    void renameFolder();
    void deleteFolder();
    void copyOrMoveFolder(bool move);
    void newFolder();
    void explore();
    void burnContents();
    void transferFolder(const QString &source, const QString &destination, bool move);
    void showFailures(const FileOps::TResults &results);
    bool followingBlocked() const;
    void followPending();
    // True when the list or its folder changed.
    bool follow(const QList<FileOps::TFileChange> &changes);
    // Whether the list shows a file of that name where it is now.
    bool listsFileAt(const QString &fileName) const;
    // The list takes the audio files that came to path (a file or a folder) and
    // that it would have found there itself; true when any came.
    bool addArrivedFiles(const QString &path);

    // Drag and drop: a drag of explorer rows or of a folder node over a node.
    // The folder a drop there would go to, empty when it cannot take one.
    QString dropTargetAt(const QPoint &position) const;
    bool acceptsSource(const QDropEvent *event) const;
    void dragOver(QDropEvent *event);
    void drop(QDropEvent *event);
    void dragEnded();
    static QStringList localFiles(const QMimeData *data);

    void rightClicked(const QPoint &position);

    IAudioExplorer *m_explorer;
    IMainForm *m_mainForm = nullptr;
    TFolderTreeView *m_tree = nullptr;
    QString m_folderToSelect;
    bool m_rightClickPending = false;
    QString m_loadedFolder;
    // The list holds the loaded folder's whole tree, not only its own files.
    bool m_loadedWholeTree = false;
    QList<FileOps::TFileChange> m_pendingChanges;
    bool m_followScheduled = false;
    bool m_scanRunning = false;
    bool m_refreshing = false;
    // While the model changes, focus changes wait until it is whole again.
    bool m_modelChanging = false;
    QString m_rootCaption;
    QString m_currentFolder;
    QPersistentModelIndex m_rightClickedNode;
    // The folder commands' own hints, before a folder's name is added.
    QHash<QAction *, QString> m_hints;
    // Panel 2 shows a drag's target.
    bool m_dragStatusShown = false;
};
