#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class IOrsenPlayer3;
class IOrsenPlaylistAutoObject;
class QWidget;
class TCLVContainer;
class TCLVFolderDialog;
class TZelvarDataModule;

// The one way in which commands, tools, views and the welcome page reach the main
// window. The main window is its only implementation; tests share one fake
// (tests/mainwindow/FakeMainForm.h). Callers get it from the main window once
// (MainFormInterface) and keep it: the window outlives everything that asks.
//
// View kinds (GetViewKind): 1 the file explorer, 2 the database explorer, 3 the
// welcome page, 0 none. The "active list" is the list container of the shown main
// view: the explorer list for kind 1, the database list for kind 2, none otherwise.
// Every member runs on the GUI thread. Player members throw EPlayerLinkError when
// the player answers with an error.
class IMainForm {
public:
    // The per-file callback of ForEachSelectedFile: one selected file (folder and
    // name) and its row id; true when the file was taken.
    using TSelectedFileCallback = std::function<bool(const QString &fileName, qint32 id)>;

    virtual ~IMainForm() = default;

    // 1. Re-reads the selected rows of the container (kind 1: from the files; kind
    // 2: from the library, then event 16) and, with one row selected, reloads the
    // view's single-selection state. Other kinds: nothing.
    virtual void RefreshContainer(TCLVContainer *container) = 0;
    // 2. Help for a topic of the help pages.
    virtual void ShowHelpTopic(const QString &topic) = 0;
    // 3. Shows the database view and browses it: kind 0 by artist, 1 by genre, 2 by
    // album; other kinds only show the view.
    virtual void BrowseDatabase(quint8 kind, const QString &text) = 0;
    // 4. The database view reads its selected files again.
    virtual void RereadSelectedFiles() = 0;
    // 5./6. The window busy flag: while set, the explorer ignores folder changes.
    // Distinct from the player-link busy flag of TZvGlobal::SetBusy.
    virtual bool IsBusy() = 0;
    virtual void SetBusy(bool busy) = 0;
    // 7. The window's shared folder browse dialog; it stays the window's.
    virtual TCLVFolderDialog *GetFolderDialog() = 0;
    // 8. The explorer view's current folder as its tree shows it.
    virtual QString GetExplorerFolder() = 0;
    // 9. Whether the quick tag editor of the shown view holds touched files.
    virtual bool HasPendingAlbumUpdates() = 0;
    // 10. Hands the touched files of both quick tag editors to the album bookkeeping.
    virtual void ApplyPendingAlbumUpdates() = 0;
    // 11./12. Takes away (and gives back) the selection-change handlers of both
    // lists, so that bulk selection changes raise no per-row work.
    virtual void DetachListChangeHandlers() = 0;
    virtual void AttachListChangeHandlers() = 0;
    // 13. The playlist object; it stays the window's (null while none exists).
    virtual IOrsenPlaylistAutoObject *GetPlaylistObject() = 0;
    // 14. The running player; with connect the player is started or connected
    // first. Null when none is connected.
    virtual IOrsenPlayer3 *GetPlayer(bool connect) = 0;
    // 15. The active list, or null.
    virtual TCLVContainer *GetActiveContainer() = 0;
    // 16. 1 the database list; any other index the explorer list.
    virtual TCLVContainer *GetContainer(int index) = 0;
    // 17. The selection check (EnsureSelection of SelectionCheck.h) on the active
    // list; false without one.
    virtual bool EnsureSelection(bool showMessage, bool includeOgg, bool includeMPC, bool includeWMA) = 0;
    // 18./19. Whether the selection (the whole active list) holds only WMA files;
    // false without an active list.
    virtual bool IsSelectionAllWMA() = 0;
    virtual bool IsListAllWMA() = 0;
    // 20. The kind of the shown main view (see above).
    virtual quint8 GetViewKind() = 0;
    // 21. Calls the callback for each selected row of the active list, top to
    // bottom: for every row with includeMissing, else only for rows whose file
    // exists. True when a call returned true. Missing rows or no taken file are
    // told in a message ("Misc Strings" 65 and 66); no active list: false, no call.
    virtual bool ForEachSelectedFile(bool includeMissing, const TSelectedFileCallback &callback) = 0;
    // 22. The database view's sub-view: 1 album, 3 search, 5 quick tag editor, 7 custom view.
    virtual int GetDatabaseSubViewKind() = 0;
    // 23. GetExplorerFolder with a trailing "/".
    virtual QString GetExplorerFolderPath() = 0;
    // 24./25. Library and volume of the node focused in the database view's custom
    // view; -1 for none and in other views.
    virtual int GetSelectedLibraryId() = 0;
    virtual int GetSelectedVolumeId() = 0;
    // 26. GetViewKind as an integer.
    virtual int GetViewKindAsInteger() = 0;
    // 27. Replaces the list by the playlist names: the player's while one is
    // connected, else the playlist object's.
    virtual void GetPlaylistNames(QStringList &names) = 0;
    // 28. Hands the active list to the player and starts playing its current row
    // (the first one with focusFirst when none is current).
    virtual void PlayFromCurrentView(bool focusFirst) = 0;
    // 29. Lets pending events through once.
    virtual void ProcessMessages() = 0;
    // 30. Focuses the control inside the window.
    virtual void SetActiveControl(QWidget *control) = 0;
    // 31. The text of a status-bar panel.
    virtual void SetStatusText(const QString &text, int panel) = 0;
    // 32. Re-reads the selected rows of the active list, reloads a single
    // selection, with broadcast posts event 16 (database view), and repaints.
    virtual void RefreshActiveView(bool broadcast) = 0;
    // 33. TCLVContainer::GetSelectedFileNames on the active list; false without one.
    virtual bool GetSelectedFileNames(QStringList &list, bool checkExists, bool skipMusepack) = 0;
    // 34. Asks every open tool window that can stop to stop.
    virtual void CancelToolForms() = 0;
    // 35./36. Whether the window follows changes in the shown folder.
    virtual void DisableShellNotifications() = 0;
    virtual void EnableShellNotifications() = 0;
    // 37./38. Set by the folder tree while a recursive scan fills the explorer list.
    virtual bool IsRecursiveScanRunning() = 0;
    virtual void SetRecursiveScanRunning(bool running) = 0;
    // 39. The setting "Recurse SubDirs" and the explorer list's recursive option.
    virtual void SetRecurseSubDirs(bool recurse) = 0;
    // 40. Brings the shared progress window to the front when it is shown.
    virtual void ShowProgressWindow() = 0;
    // 41. The explorer list drops the rows outside its folders, then reloads.
    virtual void RefreshAudioExplorer() = 0;
    // 42. The library database's data module; it stays the window's.
    virtual TZelvarDataModule *GetMainDataModule() = 0;
};

// The main window's interface: the application's main form, or the window still
// being built (TZvGlobal::SetMainForm). Null while there is none.
IMainForm *MainFormInterface();
