#pragma once

#include "IMainForm.h"

#include "foundation/core/EventManagerUnit.h"
#include "playlistobject/OrsenPlaylistObject.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class IAudioExplorer;
class IDatabaseExplorer;
class IExplorerViewServices;
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class TSxTrayIcon;
class QToolBar;
class QToolButton;
class TActionDataModule;
class TCLVFolderDialog;
class TFolderChangeWatcher;
class TImageList;
class TMainFormDataModules;
class TMainViewBaseFrame;
class TPlaylistObjectBusAdaptor;
class TSqlCondition;

// The one main window of Zelvar2: it owns the program's data modules, the command
// list and the two main views (file explorer "AFE", database explorer "DBE"),
// switches between them through the view manager, carries the main menu, the
// header line, the status bar and the tray icon, follows changes of the folder
// the explorer shows, and is what every other part reaches through IMainForm.
// It is the client of the playlist object (which it also puts on the session
// bus) and the remote control of the player.
//
// Its own operations are spread over three files: the window and its life
// (ZelvarMainForm.cpp), IMainForm and the playlist client (ZelvarMainFormService.cpp),
// its commands and the view switching (ZelvarMainFormCommands.cpp).
class TZelvarMainForm : public QMainWindow, public IMainForm, public IEventListener, public IOrsenPlaylistClient {
    Q_OBJECT
public:
    static constexpr const char *kProductName = "Zelvar 2";
    static constexpr const char *kVersion = "1.7.7";
    static constexpr int kSideBarOpenWidth = 380;
    static constexpr int kSummaryHeight = 128;

    explicit TZelvarMainForm(QWidget *owner = nullptr);
    ~TZelvarMainForm() override;

    // ---- IMainForm
    void RefreshContainer(TCLVContainer *container) override;
    void ShowHelpTopic(const QString &topic) override;
    void BrowseDatabase(quint8 kind, const QString &text) override;
    void RereadSelectedFiles() override;
    bool IsBusy() override { return m_busy; }
    void SetBusy(bool busy) override { m_busy = busy; }
    TCLVFolderDialog *GetFolderDialog() override;
    QString GetExplorerFolder() override;
    bool HasPendingAlbumUpdates() override;
    void ApplyPendingAlbumUpdates() override;
    void DetachListChangeHandlers() override;
    void AttachListChangeHandlers() override;
    IOrsenPlaylistAutoObject *GetPlaylistObject() override { return m_playlistObject.get(); }
    IOrsenPlayer3 *GetPlayer(bool connect) override;
    TCLVContainer *GetActiveContainer() override;
    TCLVContainer *GetContainer(int index) override;
    bool EnsureSelection(bool showMessage, bool includeOgg, bool includeMPC, bool includeWMA) override;
    bool IsSelectionAllWMA() override;
    bool IsListAllWMA() override;
    quint8 GetViewKind() override;
    bool ForEachSelectedFile(bool includeMissing, const TSelectedFileCallback &callback) override;
    int GetDatabaseSubViewKind() override;
    QString GetExplorerFolderPath() override;
    int GetSelectedLibraryId() override;
    int GetSelectedVolumeId() override;
    int GetViewKindAsInteger() override { return GetViewKind(); }
    void GetPlaylistNames(QStringList &names) override;
    void PlayFromCurrentView(bool focusFirst) override;
    void ProcessMessages() override;
    void SetActiveControl(QWidget *control) override;
    void SetStatusText(const QString &text, int panel) override;
    void RefreshActiveView(bool broadcast) override;
    bool GetSelectedFileNames(QStringList &list, bool checkExists, bool skipMusepack) override;
    void CancelToolForms() override;
    void DisableShellNotifications() override { m_shellNotificationsOn = false; }
    void EnableShellNotifications() override { m_shellNotificationsOn = true; }
    bool IsRecursiveScanRunning() override { return m_recursiveScanRunning; }
    void SetRecursiveScanRunning(bool running) override { m_recursiveScanRunning = running; }
    void SetRecurseSubDirs(bool recurse) override;
    void ShowProgressWindow() override;
    void RefreshAudioExplorer() override;
    TZelvarDataModule *GetMainDataModule() override;

    // ---- IEventListener
    QString GetListenerName() const override { return m_listenerName; }
    void HandleEvent(quint8 event, QObject *sender) override;

    // ---- IOrsenPlaylistClient
    QString PlaylistClientName() override;
    void OnAddPlaylist(const QUuid &id) override;
    void OnClientConnected(const QString &) override {}
    void OnClientDisconnected(const QString &) override {}

    // ---- operations for the views and the welcome page
    // Status panel 1 by kind: 0 empty, 1 "Scanning...", 2 "Updating...", 3
    // "Caching...", 4 "Reading Database...", 5 "Rating files...", 6 "Deleting
    // tags...", 7 "Updating Database...", 8 "Reindexing..."; other kinds keep it.
    void ShowActivityStatus(int kind);
    // Event 26 when a player is connected, else 27.
    void BroadcastPlaylistSource();
    // Shows the database view listing the records of one value. The artist,
    // album and genre are bound as they are given (the "untitled" display texts
    // meaning none); a year that is not a whole number lists nothing and says so.
    void BrowseArtistInDatabase(const QString &artist);
    void BrowseAlbumInDatabase(const QString &album);
    void BrowseGenreInDatabase(const QString &genre);
    void BrowseYearInDatabase(const QString &year);
    // 0 album view, 1 custom view, 2 search; then the database view is shown.
    void OpenDatabaseSubView(int kind);
    void RunAddToDatabaseAssistant();
    void EnableExplorerCommands();
    // The "External Applications" item of the merged File menu (tag 9999) refilled
    // from the command list's applications pop-up.
    void RebuildApplicationsMenu();
    // The drop-down tool buttons' default commands of both views, from the settings.
    void SetupToolbarDefaults();
    void ApplyTraySettings();
    void ApplyChangedSettings();

    // ---- the window's parts
    TMainViewBaseFrame *ExplorerView() const;
    TMainViewBaseFrame *DatabaseView() const;
    IAudioExplorer *Explorer() const;
    IDatabaseExplorer *Database() const;
    TActionDataModule *Commands() const { return m_commands.get(); }
    TMainFormDataModules *DataModules() const { return m_modules.get(); }
    TFolderChangeWatcher *ShellNotifier() const { return SHChangeNotify; }
    TPlaylistObjectBusAdaptor *PlaylistObjectBus() const { return m_playlistBus; }
    bool ShellNotificationsOn() const { return m_shellNotificationsOn; }
    bool IsClosed() const { return m_closed; }
    bool IsMinimizedToTray() const { return m_minimized; }
    bool TransferAll() const { return m_transferAll; }
    // The header line's whole text (the label shows it cut with an ellipsis).
    QString HeaderText() const { return m_headerText; }
    void SetHeaderText(const QString &text);

    // The 1000 ms pause before the player starts the playlist; tests replace it.
    std::function<void(int milliseconds)> Sleeper;
    // Where "Window Options" takes the window; left at the design's size for tests.
    void ApplyWindowPlacement(const QString &options);
    QString WindowPlacementText() const;

    QStatusBar *MainStatusBar = nullptr;
    QLabel *StatusPanels[3] = {};
    QWidget *ClientContainerPanel = nullptr;
    QLabel *PLSPicImage = nullptr;
    QToolBar *MainControlBar = nullptr;
    QWidget *ToolbarHostPanel = nullptr;
    QWidget *HeaderMainPanel = nullptr;
    QWidget *MainTopPanel = nullptr;
    QLabel *HeaderPanelImage = nullptr;
    QLabel *HeaderTopLabel = nullptr;
    QMenu *TrayPopupMenu = nullptr;
    QAction *miTrayMinimizeRestore = nullptr;
    TSxTrayIcon *SxTrayIcon = nullptr;
    TFolderChangeWatcher *SHChangeNotify = nullptr;
    TCLVFolderDialog *PBFolderDialog = nullptr;
    TImageList *RatingImageList = nullptr;

    QMenu *FileEmbedItem = nullptr;
    QMenu *EditEmbedItem = nullptr;
    QMenu *ToolsEmbedItem = nullptr;
    QMenu *View1 = nullptr;
    QMenu *PlayEmbedItem = nullptr;
    QMenu *Help1 = nullptr;
    QAction *miView[4] = {};
    QAction *VisitZelvarWebsite1 = nullptr;
    QAction *Support1 = nullptr;
    QAction *CDDBWebsite1 = nullptr;

    QAction *actCreateMP3ExplorerView = nullptr;
    QAction *actCreateDBExplorerView = nullptr;
    QAction *actShowStartPage = nullptr;
    QAction *actHideShowFolders = nullptr;
    QAction *actSummaryPanel = nullptr;
    QAction *actHideShowDBEFilter = nullptr;
    QAction *actHideShowDBEAlbumSummary = nullptr;
    QAction *actGenericRefresh = nullptr;
    QAction *actWordPrefs = nullptr;
    QAction *actSelectAll = nullptr;
    QAction *actSelectNone = nullptr;
    QAction *actSelectInverted = nullptr;
    QAction *actSelectNoTags = nullptr;
    QAction *actSelectAllID31 = nullptr;
    QAction *actSelectAllID32 = nullptr;
    QAction *actSelectAllLyrics3 = nullptr;
    QAction *actSelectAllUnavailable = nullptr;
    QAction *actExit = nullptr;
    QAction *actHelp = nullptr;
    QAction *actVolume = nullptr;
    QAction *actVolumeUp = nullptr;
    QAction *actVolumeDown = nullptr;
    QAction *actOrsenPrevious = nullptr;
    QAction *actOrsenNext = nullptr;
    QAction *actOrsenPlay = nullptr;
    QAction *actOrsenPause = nullptr;
    QAction *actOrsenStop = nullptr;
    QAction *actOrsenFFW = nullptr;
    QAction *actOrsenREW = nullptr;
    QAction *actShowOrsen = nullptr;
    QAction *actTrayDblClickHandler = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    // ZelvarMainForm.cpp: the window's parts and its life.
    void createComponents();
    void createActions();
    void createMenus();
    void createTray();
    void createPlaylistObject();
    // Takes back what the constructor handed out before it gave up.
    void abandonConstruction();
    void createViews();
    void FormActivate();
    void FormClose();
    void deleteSessionFiles();
    void minimizeHandler();
    // A text setting of the preferences that only this window reads (addresses, the mixer).
    static QString preferenceText(const char *name, const char *defaultValue);
    void restoreHandler();

    // ZelvarMainFormCommands.cpp: view switching and the window's commands.
    void connectCommands();
    void switchMainView(bool toDatabase);
    void bindSubViewSlots(bool toDatabase);
    void toggleSideBar();
    void toggleSummaryPanel();
    void toggleQuickFilter();
    void toggleAlbumSummary();
    void runOnActiveList(const std::function<void(TCLVContainer &)> &operation);
    // Focuses the list's current row (the first when none) and adds it to the selection.
    static void FocusAndSelectCurrent(TCLVContainer &list);
    void setupViewToolbar(TMainViewBaseFrame *view, bool database);
    static QMenu *applicationsMenu(TMainViewBaseFrame *view, const char *name);
    void buildApplicationLinks();
    void browseByCondition(const TSqlCondition &condition, const QString &headerFormat, const QString &value);
    void onFileCreated(const QString &path);
    void onFileDeleted(const QString &path);
    void onFileRenamed(const QString &oldPath, const QString &newPath);
    void watchExplorerFolder();
    bool inExplorerFolder(const QString &path);
    void openWebAddress(const char *settingName, const char *defaultAddress);
    // The "Mixer Program" setting split into the program and its arguments.
    QStringList mixerCommand();
    void startMixer();

    // ZelvarMainFormService.cpp
    void refreshSelection(TCLVContainer *list, bool broadcast);
    void playFromCurrentView(bool focusFirst);
    void writePlaylistPicture(const QString &fileName) const;
    IExplorerViewServices *explorerServices() const;

    QString m_listenerName;
    std::unique_ptr<TMainFormDataModules> m_modules;
    std::unique_ptr<TActionDataModule> m_commands;
    std::unique_ptr<IOrsenPlaylistAutoObject, TReleaseOrsenPlaylistObject> m_playlistObject;
    TPlaylistObjectBusAdaptor *m_playlistBus = nullptr;
    QPointer<TMainViewBaseFrame> m_explorerView;
    QPointer<TMainViewBaseFrame> m_databaseView;
    // Menu slots and tool buttons bound to a command, with what keeps them in step.
    QHash<QObject *, QMetaObject::Connection> m_bindings;
    QString m_headerText;
    QString m_helpAddress;
    bool m_closed = false;
    bool m_busy = false;
    bool m_recursiveScanRunning = false;
    bool m_transferAll = true;
    bool m_minimized = false;
    bool m_firstActivationPending = false;
    bool m_shellNotificationsOn = false;
};
