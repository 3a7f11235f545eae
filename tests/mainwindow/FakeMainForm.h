/*
 * Stands in for the main window by answering queries from public fields that a test sets, and by
 * writing calls with outside effects as text into one list. ViewKind steers most selection
 * queries: it picks the active list, and the selection check, the file walk and the file name
 * query all go through that list. Calls that only change state, such as the busy flag or the shell
 * notifications, set a field and leave the text list alone. A test therefore sets the lists and
 * ViewKind first, runs the command, then compares Calls, BusyValues and the fields.
 */
#pragma once

#include <functional>

// The main window as commands, tools and views see it, for tests: a window that
// answers IMainForm over the lists and modules a test hands it, and notes the
// calls that have effects elsewhere.

#include "mainwindow/gui/CLVContainer.h"
#include "mainwindow/gui/IMainForm.h"
#include "mainwindow/gui/SelectionCheck.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace mainformtest {

// The pointers below are borrowed: the class deletes none of them, so the test must keep each
// object alive for as long as the fake is used.
class FakeMainForm : public QWidget, public IMainForm {
public:
    // The lists of the two main views and what the view kind makes active.
    TCLVContainer *ExplorerList = nullptr;
    TCLVContainer *DatabaseList = nullptr;
    // 1 makes ExplorerList active and 2 DatabaseList. With other values no list is active, and the
    // queries that need one return false or null.
    quint8 ViewKind = 1;
    TZelvarDataModule *MainDataModule = nullptr;
    TCLVFolderDialog *FolderDialog = nullptr;
    IOrsenPlayer3 *Player = nullptr;
    IOrsenPlaylistAutoObject *PlaylistObject = nullptr;
    QString ExplorerFolder;
    // Both ids are reported only while ViewKind is 2; in other views the getters answer -1,
    // whatever is set here.
    int SelectedLibraryId = -1;
    int SelectedVolumeId = -1;
    int DatabaseSubViewKind = 0;
    bool PendingAlbumUpdates = false;
    QStringList PlaylistNames;

    // Every call with an effect outside the fake: "RefreshActiveView(true)" and so on.
    QStringList Calls;
    // Every value SetBusy was given, in order.
    std::vector<bool> BusyValues;
    bool Busy = false;
    bool ShellNotifications = true;
    bool RecursiveScanRunning = false;
    // What the window's explorer refresh does, when a test has the real view.
    std::function<void()> OnRefreshAudioExplorer;

    // Matches the whole text, arguments included: Count("RefreshActiveView(true)") does not count
    // a recorded "RefreshActiveView(false)".
    int Count(const QString &call) const { return int(Calls.count(call)); }

    void RefreshContainer(TCLVContainer *container) override
    {
        // Lists are noted by number, 1 for DatabaseList and 0 for any other pointer, so
        // DatabaseList must be set before a test relies on the number.
        Calls << QStringLiteral("RefreshContainer(%1)").arg(container == DatabaseList ? 1 : 0);
    }
    void ShowHelpTopic(const QString &topic) override
    {
        Calls << QStringLiteral("ShowHelpTopic(%1)").arg(topic);
    }
    void BrowseDatabase(quint8 kind, const QString &text) override
    {
        // The kind is filled in first, so a "%1" inside the text is kept as it is.
        Calls << QStringLiteral("BrowseDatabase(%1,%2)").arg(kind).arg(text);
    }
    void RereadSelectedFiles() override { Calls << QStringLiteral("RereadSelectedFiles"); }
    bool IsBusy() override { return Busy; }
    void SetBusy(bool busy) override
    {
        // Busy holds only the latest value; the history beside it lets a test see that a command
        // went busy and came back, as true then false.
        Busy = busy;
        BusyValues.push_back(busy);
    }
    TCLVFolderDialog *GetFolderDialog() override { return FolderDialog; }
    QString GetExplorerFolder() override { return ExplorerFolder; }
    bool HasPendingAlbumUpdates() override { return PendingAlbumUpdates; }
    void ApplyPendingAlbumUpdates() override
    {
        // Once applied, HasPendingAlbumUpdates answers false, so a command that asks again does
        // not apply twice.
        PendingAlbumUpdates = false;
        Calls << QStringLiteral("ApplyPendingAlbumUpdates");
    }
    void DetachListChangeHandlers() override
    {
        // Either list may be null, since a test often sets up just one view.
        for (TCLVContainer *list : {ExplorerList, DatabaseList})
            if (list)
                list->DetachChangeHandler();
        Calls << QStringLiteral("DetachListChangeHandlers");
    }
    void AttachListChangeHandlers() override
    {
        for (TCLVContainer *list : {ExplorerList, DatabaseList})
            if (list)
                list->AttachChangeHandler();
        Calls << QStringLiteral("AttachListChangeHandlers");
    }
    IOrsenPlaylistAutoObject *GetPlaylistObject() override { return PlaylistObject; }
    IOrsenPlayer3 *GetPlayer(bool) override { return Player; }
    TCLVContainer *GetActiveContainer() override
    {
        return ViewKind == 1 ? ExplorerList : ViewKind == 2 ? DatabaseList : nullptr;
    }
    // Goes by index alone, not by ViewKind: 1 is the database list and every other index the
    // explorer list.
    TCLVContainer *GetContainer(int index) override { return index == 1 ? DatabaseList : ExplorerList; }
    bool EnsureSelection(bool showMessage, bool includeOgg, bool includeMPC, bool includeWMA) override
    {
        TCLVContainer *list = GetActiveContainer();
        // The leading :: selects the free function from SelectionCheck.h. Without it the name
        // would resolve to this member, which hides the free one and takes no list.
        return list && ::EnsureSelection(*list, showMessage, includeOgg, includeMPC, includeWMA);
    }
    bool IsSelectionAllWMA() override
    {
        return GetActiveContainer() && GetActiveContainer()->IsSelectionAllWMA();
    }
    bool IsListAllWMA() override { return GetActiveContainer() && GetActiveContainer()->IsListAllWMA(); }
    quint8 GetViewKind() override { return ViewKind; }
    // The walk without its messages.
    bool ForEachSelectedFile(bool includeMissing, const TSelectedFileCallback &callback) override
    {
        TCLVContainer *list = GetActiveContainer();
        if (!list)
            return false;
        // True as soon as one callback returns true. The walk still goes on to the last selected
        // row, so a callback cannot end it early.
        bool taken = false;
        // The next row is looked up from the current one after the callback has run, so a callback
        // must not remove or move rows in the list.
        for (QModelIndex node = list->GetNextSelectedNode(QModelIndex()); node.isValid();
             node = list->GetNextSelectedNode(node)) {
            if (!includeMissing && !list->IsItemAvailable(node))
                continue;
            QString name;
            list->GetItemFileName(node, name);
            if (callback(name, list->GetItemId(node)))
                taken = true;
        }
        return taken;
    }
    int GetDatabaseSubViewKind() override { return DatabaseSubViewKind; }
    QString GetExplorerFolderPath() override
    {
        // Ends in exactly one added slash at most: "/music" becomes "/music/", "/music/" stays,
        // and an empty folder gives "/".
        return ExplorerFolder.endsWith(QLatin1Char('/')) ? ExplorerFolder : ExplorerFolder + QLatin1Char('/');
    }
    int GetSelectedLibraryId() override { return ViewKind == 2 ? SelectedLibraryId : -1; }
    int GetSelectedVolumeId() override { return ViewKind == 2 ? SelectedVolumeId : -1; }
    int GetViewKindAsInteger() override { return ViewKind; }
    void GetPlaylistNames(QStringList &names) override { names = PlaylistNames; }
    void PlayFromCurrentView(bool focusFirst) override
    {
        Calls << QStringLiteral("PlayFromCurrentView(%1)").arg(focusFirst ? "true" : "false");
    }
    void ProcessMessages() override { QApplication::processEvents(); }
    void SetActiveControl(QWidget *control) override
    {
        if (control)
            control->setFocus();
    }
    void SetStatusText(const QString &text, int panel) override
    {
        Calls << QStringLiteral("SetStatusText(%1,%2)").arg(text).arg(panel);
    }
    void RefreshActiveView(bool broadcast) override
    {
        Calls << QStringLiteral("RefreshActiveView(%1)").arg(broadcast ? "true" : "false");
    }
    bool GetSelectedFileNames(QStringList &list, bool checkExists, bool skipMusepack) override
    {
        // Cleared before the list is looked up, so that with no active view the caller gets false
        // and no names left from an earlier call.
        list.clear();
        TCLVContainer *active = GetActiveContainer();
        return active && active->GetSelectedFileNames(list, checkExists, skipMusepack);
    }
    void CancelToolForms() override { Calls << QStringLiteral("CancelToolForms"); }
    void DisableShellNotifications() override { ShellNotifications = false; }
    void EnableShellNotifications() override { ShellNotifications = true; }
    bool IsRecursiveScanRunning() override { return RecursiveScanRunning; }
    void SetRecursiveScanRunning(bool running) override { RecursiveScanRunning = running; }
    void SetRecurseSubDirs(bool recurse) override
    {
        Calls << QStringLiteral("SetRecurseSubDirs(%1)").arg(recurse ? "true" : "false");
    }
    void ShowProgressWindow() override { Calls << QStringLiteral("ShowProgressWindow"); }
    void RefreshAudioExplorer() override
    {
        Calls << QStringLiteral("RefreshAudioExplorer");
        // The call is noted before the hook runs, so anything the hook records comes after it. An
        // empty std::function would throw when called, hence the check.
        if (OnRefreshAudioExplorer)
            OnRefreshAudioExplorer();
    }
    TZelvarDataModule *GetMainDataModule() override { return MainDataModule; }
};

} // namespace mainformtest
