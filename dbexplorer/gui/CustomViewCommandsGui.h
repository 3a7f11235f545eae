#pragma once

#include "dbexplorer/core/CustomViewCommands.h"

#include "database/core/SqlStatement.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class IJobProgress;
class QAction;
class QMenu;
class QMimeData;
class QWidget;
class TManagementDataModule;
class TZelvarDataModule;

// One node of the browse tree as the commands see it.
struct TCVNode {
    bool Valid = false;
    int Kind = 0;
    int Value = -1;
    QString Caption;
    // Drive and folder nodes: the folder, without a trailing "/".
    QString FolderPath;
    // A drive node (a folder node otherwise), among kind-10 nodes.
    bool IsDrive = false;
    // Volume nodes: the library node's Value.
    int LibraryId = -1;
};

// What the commands need of the browse tree; the custom view fills them in.
struct TCustomViewTreeHooks {
    // The focused (selected) node; an invalid node when there is none.
    std::function<TCVNode()> FocusedNode;
    // actDoRefresh: the tree built again, its state kept.
    std::function<void()> Refresh;
    // The focus handling of the focused node again, even with an unchanged statement.
    std::function<void()> RequeryFocused;
    // Focuses the folder's node and lists its files (after a rename or move).
    std::function<void(const QString &folder)> FocusFolder;
    // Forgets the statement sent last, so the next focus sends it again.
    std::function<void()> ClearLastQuery;
    // Event 4 with the view's payload holding the statement (Kind and Value of
    // the focused node stay).
    std::function<void(const TSqlStatement &)> SendStatement;
    // The stored query's file by its node's Value; "" when none.
    std::function<QString(int index)> StoredQueryFile;
    // Removes the focused node from the tree.
    std::function<void()> DeleteFocusedNode;
    // The levels of the user-defined hierarchy; setting them also renames its root.
    std::function<QStringList()> Hierarchy;
    std::function<void(const QStringList &)> SetHierarchy;
};

// The commands of the custom view (libraries and volumes, adding files, folders,
// stored queries, the hierarchy) with their actions and pop-up menus, and the drop
// of database-list rows on a node. The actions are the frame's own when it has them
// (found by name), else made here under the frame.
class TCustomViewCommandsGui : public QObject {
    Q_OBJECT
public:
    TCustomViewCommandsGui(QWidget *frame, TCustomViewTreeHooks hooks);

    // The enabled states for a focused node of this kind (folder commands for
    // folders, library commands on the library branch).
    void UpdateActions(const TCVNode &node);
    // The pop-up menu for the node's kind; null for none.
    QMenu *PopupMenuFor(int kind) const;
    // Delete pressed on the focused node.
    void DeleteKey();

    // ---- commands (the actions run these)
    void NewLibrary();
    void NewVolume();
    void DeleteLibraryOrVolume();
    void Properties();
    void SynchronizeVolume();
    void Recurse();
    void AddFiles();
    void AddFolders();
    void RecurseFolder();
    void ExploreFolder();
    // Asks for the name, then RenameFolderTo.
    void RenameFolder();
    // False (after showing why) when the folder was not renamed.
    bool RenameFolderTo(const QString &name);
    void MoveFolder();
    bool MoveFolderTo(const QString &destinationFolder);
    void PathDelete();
    void DeleteQuery();
    void Customize();

    // ---- dropping rows of the database list
    // Whether the data may land on the target while source is the selected node.
    bool CanDrop(const QMimeData *data, const TCVNode &source, const TCVNode &target) const;
    // Gives the rows of the ids the target's value; true when anything was done.
    bool Drop(const QList<qint64> &ids, const TCVNode &source, const TCVNode &target);

    // ---- the frame's actions and menus
    QAction *actNewLibrary;
    QAction *actNewVolume;
    QAction *actDelete;
    QAction *actProperties;
    QAction *actLibraryProperties;
    QAction *actVolumeProperties;
    QAction *actSynchronizeVolume;
    QAction *actRecurse;
    QAction *actAddFiles;
    QAction *actAddFolders;
    QAction *actRecurseFolder;
    QAction *actExploreFolder;
    QAction *RenameFolderAction;
    QAction *MoveFolderAction;
    QAction *actPathDelete;
    QAction *actDeleteQuery;
    QAction *actCustomize;
    QMenu *DrivesPopupMenu;
    QMenu *LibVolPopupMenu;
    QMenu *SCPopupMenu;
    QMenu *CustomPopupMenu;
    QMenu *NewDropDownPopupMenu;
    QMenu *AddDropDownPopupMenu;

    // ---- what the commands ask the user; tests put in their answers
    // The files to add (shared open dialog, file-type filters, "Last Import Path").
    std::function<bool(QStringList &files)> ChooseFiles;
    // The folder to add, its mask (";"-separated) and whether subfolders count.
    std::function<bool(QString &folder, QString &mask, bool &recurse)> ChooseFolder;
    // The folder a folder moves into, starting at the folder itself.
    std::function<bool(const QString &start, QString &folder)> ChooseMoveTarget;
    // The new name of a folder, starting with its caption.
    std::function<bool(const QString &caption, QString &name)> AskFolderName;
    // Opens a folder in the desktop's file manager.
    std::function<bool(const QString &folder)> OpenFolder;
    // The progress window of adding files; the program's when none is set.
    IJobProgress *Progress = nullptr;

private:
    QAction *action(const char *name, const QString &caption, void (TCustomViewCommandsGui::*command)());
    QMenu *menu(const char *name, std::initializer_list<QAction *> actions);
    TCVNode focused() const;
    TZelvarDataModule *library() const;
    TManagementDataModule *management() const;
    IJobProgress &progress() const;
    // The selected volume, else the one chosen in the select-volume dialog; -1 when none.
    int volumeForCommand(bool allowEditing);
    void addToVolume(int volumeId, const QStringList &files, const QString &folder, const QString &caption);
    void afterFolderChange(const CustomViewCommands::TOutcome &outcome);

    QWidget *m_frame;
    TCustomViewTreeHooks m_hooks;
};
