#pragma once

#include <QtGlobal>

// The numbers of the program-wide broadcasts. They are fixed: the player link,
// the views and the welcome page agree on them. Numbers 44, 47, 48 and 53 are not used.
namespace ZvEvent {
enum : quint8 {
    FilesRenamedOrAdded = 0,
    AlbumFocused = 1,             // album entry of the album view, or none
    DatabaseSelectionChanged = 2, // TSelectedItems
    ExplorerSelectionChanged = 3, // TSelectedItems
    CustomViewNodeChosen = 4,     // TCustomViewItem
    DatabaseListCleared = 5,
    LibraryAdded = 6,        // TNewLibraryItem
    LibraryRemoved = 7,      // TNewLibraryItem
    LibraryRenamed = 8,      // TNewLibraryItem
    VolumeAdded = 9,         // TNewVolumeItem
    VolumeRemoved = 10,      // TNewVolumeItem
    VolumeSynchronised = 11, // TNewVolumeItem
    VolumeChanged = 12,      // TNewVolumeItem
    FilesReread = 13,        // TUpdateSelectionItem
    CustomViewCustomised = 14,
    BrowseNodeFocused = 15, // TCustomViewItem or none
    DatabaseContentChanged = 16,
    AlbumViewReload = 17,
    PlayerStatus = 18,   // TPlayerUpdateItem
    PlayerPosition = 19, // TPlayerUpdateItem
    DatabaseListContentChanged = 20,
    ToggleSidebar = 21,
    SearchQuerySaved = 22, // TTextNotificationItem (name, SQL)
    AlbumsChanged = 23,
    AlbumDetailsRecomputed = 24, // album-detail data module, or none
    AlbumSummaryClosed = 25,
    PlaylistsChangedPlayer = 26,
    PlaylistsChangedObject = 27,
    TagsSynchronised = 28,
    PlayerStopped = 29,
    PlayerClosed = 30,
    StatusText = 31, // TGeneralEventObject
    OpenCapitalizerSettings = 32,
    SearchSummary = 33, // TSearchSummary
    ToggleSummaryPanel = 34,
    ToggleQuickFilter = 35,
    SidebarVisibility = 36, // TGeneralEventObject ("Visible" or empty)
    PicturesAdded = 37,
    PopupMenuBuilt = 38,    // the menu, or a component owning menus
    StartupProgress = 39,   // TTextNotificationItem
    RatingCellClicked = 40, // TPointObject
    RemapPath = 41,         // TGeneralEventObject
    RemapFileName = 42,     // TGeneralEventObject
    FileDetailsChanged = 43,
    MainViewSwitched = 45,
    SidebarShownAgain = 46,
    ShellFileDeleted = 49,      // TStringEventObject
    ShellFolderDeleted = 50,    // TStringEventObject
    QuickTagEditorOptions = 51, // TQTESettingsEventObject
    WelcomeTutorial = 52,
    WelcomeHelp = 54,
    WelcomeDatabaseStatistics = 55,
    WelcomeBackup = 56,
    WelcomeRestore = 57,
    WelcomeFileExplorer = 58,
    WelcomeDatabaseExplorer = 59,
    WelcomeStartWorkingExplorer = 60,
    WelcomeStartWorkingDatabase = 61,
    ShowFileExplorer = 62,
    ShowDatabaseExplorer = 63,
    TagUpdateFinished = 64,
    ExplorerFolderFocused = 65,
    QuickTagEditorApplied = 66,
    DatabaseManagementClosed = 67,
    SettingsChanged = 68,
    // Files and folders this program moved, renamed, trashed or wrote its tags into, since
    // the last such event; every open list and tree follows them. TFileChangesEventObject
    FilesChangedByProgram = 69,
};
}
