#pragma once

// The player's non-visual centre. One module exists per process, made by the main
// window and living until it goes: it owns the settings (read at start, written at
// exit), the playback engine, the playlist store (read or created at start, written
// twice at exit), the automation clients, the file-name-to-tag engine, the subtrack
// parser and the plug-ins. Windows reach playback only through the module; the
// module reaches the windows only through IOrsenMainFormInterface and
// IPlaylistManager (OrsenModuleInterfaces.h).
//
// Construction runs the start steps in order, destruction the exit steps; see the
// .cpp for each. Later work adds the track operations (next, previous, play entry)
// and the playlist operations on top of the accessors below.

#include "player/core/OrsenModuleInterfaces.h"
#include "player/core/OrsenPlayerImpl.h"
#include "player/core/OrsenPluginLoader.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistHandler.h"

#include "playlistobject/OrsenPlaylistObject.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IFilenameTagParser;
class TFMODClass;
class TSubtrackManager;

class TOrsenDataModule : public QObject, public IOrsenPlayerImpl, public IOrsenPlaylistClient {
    Q_OBJECT
public:
    // The start: settings, engine, store, file-name-to-tag engine, translation.
    // The owner is the main window (may be null in tests and benchmarks).
    explicit TOrsenDataModule(QObject *owner, TOrsenHost host = {});
    // The exit: fade, window state, both files, the close notification.
    ~TOrsenDataModule() override;

    // The process's module while one exists (set by the main window after construction).
    static TOrsenDataModule *Instance();
    static void SetInstance(TOrsenDataModule *module);

    // --- the windows -------------------------------------------------------------
    void SetMainForm(IOrsenMainFormInterface *mainForm) { m_mainForm = mainForm; }
    IOrsenMainFormInterface *MainForm() const { return m_mainForm; }
    // Every open playlist manager registers itself while it exists.
    void RegisterPlaylistManager(IPlaylistManager *manager);
    void UnregisterPlaylistManager(IPlaylistManager *manager);
    // The first registered playlist manager, or null.
    IPlaylistManager *FindPlaylistManager() const;
    const QList<IPlaylistManager *> &PlaylistManagers() const { return m_playlistManagers; }

    // --- owned parts -------------------------------------------------------------
    TOrsenSettings &Settings() { return *m_settings; }
    TFMODClass *Player() const { return m_player.get(); }
    TPlaylistHandler &PlaylistHandler() { return *m_playlistHandler; }
    TSubtrackManager *SubtrackManager() const { return m_subtracks.get(); }
    // Null while no engine was handed in (TOrsenHost::MakeFilenameParser).
    IFilenameTagParser *FilenameParser() const { return m_filenameParser.get(); }
    IOrsenActionSet &Actions() { return *m_actions; }
    const TOrsenHost &Host() const { return m_host; }
    QString SettingsFileName() const { return m_settingsFile; }
    QString StoreFileName() const { return m_storeFile; }
    // True when the store could not be written at start: the module keeps it in
    // memory and writes nothing at exit.
    bool StoreInMemory() const { return m_storeInMemory; }
    QString TemplateFolder() const { return m_templateFolder; }

    // --- state shared with the track and playlist operations ---------------------
    TPlaylistItem *ActivePlaylist() const { return m_activePlaylist; }
    void SetActivePlaylist(TPlaylistItem *playlist) { m_activePlaylist = playlist; }
    TPlaylistItem *SelectedPlaylist() const { return m_selectedPlaylist; }
    void SetSelectedPlaylist(TPlaylistItem *playlist) { m_selectedPlaylist = playlist; }
    quint8 RememberedVolume() const { return m_volume; }
    bool IsCreating() const { return m_creating; }
    bool IsClosing() const { return m_closing; }
    bool IsFading() const { return m_fading; }
    bool UseClientPlaylist() const { return m_useClientPlaylist; }
    void SetUseClientPlaylist(bool use) { m_useClientPlaylist = use; }

    // --- automation --------------------------------------------------------------
    // Makes a new automation object (TOrsenHost::MakeAutomationObject); says that it
    // is not available yet when no maker was handed in.
    void RecreateAutomationObject();
    IOrsenAutomationObject *AutomationObject() const { return m_automation.get(); }
    void RegisterClient(std::shared_ptr<IOrsenClientCallback> client)
    {
        m_clients.push_back(std::move(client));
    }
    void UnregisterClient(const IOrsenClientCallback *client);
    const std::vector<std::shared_ptr<IOrsenClientCallback>> &Clients() const { return m_clients; }
    // Called on every position tick (set by the automation object).
    void SetClientTimerEvent(std::function<void()> event) { m_clientTimerEvent = std::move(event); }

    // --- services ----------------------------------------------------------------
    // The actions' captions; after the start also the language's now-playing format.
    void Translate();
    // The plug-ins of PluginFolder(); shows and hides "DB Query" and "Plugins".
    void LoadPlugins();
    void UnloadPlugins();
    // "orsen" in the program's plug-in folder.
    static QString PluginFolder();
    QStringList PluginNames() const { return m_plugins.PluginNames(); }
    // ".MP3", ".MP2", ".OGG" or ".WMA", in any case.
    static bool IsSupportedAudioFile(const QString &fileName);

    // --- action handlers ---------------------------------------------------------
    void actPlaylistManagerExecute();
    void actRandomExecute();
    void actContinuousExecute();
    void actDBQueryExecute();
    // One action a plug-in offers.
    void PluginLoaderNewAction(const TOrsenPluginItem &item);

    // --- IOrsenPlayerImpl (the track operations fill these in) --------------------
    void HandleStreamEnd() override;
    void TrackFinished() override;
    void PositionTick() override;

    // --- IOrsenPlaylistClient ----------------------------------------------------
    QString PlaylistClientName() override { return QStringLiteral("OrsenPlayer"); }
    void OnAddPlaylist(const QUuid &id) override;
    void OnClientConnected(const QString &) override {}
    void OnClientDisconnected(const QString &) override {}

    // Every message of the module carries this caption.
    static QString Caption() { return QStringLiteral("Orsen"); }

private:
    void readSettings();
    void readOrCreateStore();
    void saveWindowState();
    void fadeOut();
    void writeFilesAtExit(bool settingsToo);
    void notifyClientsOfClose();
    void writeStoreFile();
    // Sets the main window's button without its click handler; journaled without a window.
    void setButton(void (IOrsenMainFormInterface::*set)(bool), bool down, const char *what);

    QObject *m_owner;
    TOrsenHost m_host;
    IOrsenMainFormInterface *m_mainForm = nullptr;
    QList<IPlaylistManager *> m_playlistManagers;

    QString m_settingsFile;
    QString m_storeFile;
    TStoreIdentity m_storeIdentity; // the store as the module last read or wrote it
    QString m_templateFolder;
    std::unique_ptr<TOrsenSettings> m_settings;
    std::unique_ptr<TFMODClass> m_player;
    std::unique_ptr<TPlaylistHandler> m_playlistHandler;
    std::unique_ptr<TSubtrackManager> m_subtracks;
    std::unique_ptr<IFilenameTagParser> m_filenameParser;
    std::unique_ptr<IOrsenActionSet> m_actions;
    std::unique_ptr<IOrsenAutomationObject> m_automation;
    std::vector<std::shared_ptr<IOrsenClientCallback>> m_clients;
    std::function<void()> m_clientTimerEvent;
    std::function<void()> m_dbQueryCallback;
    TOrsenPluginLoader m_plugins;

    TPlaylistItem *m_activePlaylist = nullptr;
    TPlaylistItem *m_selectedPlaylist = nullptr;
    quint8 m_volume = 0;
    bool m_constructed = false;
    bool m_creating = false;
    bool m_closing = false;
    bool m_fading = false;
    bool m_storeInMemory = false;
    bool m_useClientPlaylist = false;
};
