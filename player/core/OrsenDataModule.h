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
// .cpp for each. The playlist operations are in OrsenPlaylistOperations.cpp, the
// track operations in OrsenTrackControl.cpp, the tag write-back in OrsenTagWriteBack.cpp.

#include "player/core/OrsenModuleInterfaces.h"
#include "player/core/OrsenPlayerImpl.h"
#include "player/core/OrsenPluginLoader.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistHandler.h"

#include "playlistobject/OrsenPlaylistObject.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class IFilenameTagParser;
class QMimeData;
class TFMODClass;
class TMP3Object;
class TOrsenTagModelServices;
class TSubtrackManager;
struct TFilenameTagFields;
namespace FileOps {
struct TFileChange;
}

// The values of one new playlist entry, as the tags or a caller give them.
struct TOrsenEntryValues {
    QString FileName;
    QString Artist;
    QString Title;
    QString Album;
    QString Genre;
    QString Remix;
    QString Subtitle;
    QString Comment;
    quint8 Rating = 0;
    qint32 Year = 0;
    quint32 Length = 0; // seconds
    quint32 Bitrate = 0;
    QString Track;
};

// What reading a playlist file's names came to.
struct TPlaylistFileNamesResult {
    enum TOutcome {
        Loaded,      // the list holds the playlist's names
        NotPlaylist, // not an .m3u, .pls or .bpl file: the list is unchanged
        NoReader,    // no reader for the format was handed in: the list is unchanged
        Failed,      // the file could not be read (Message says why): the list is unchanged
    };
    TOutcome Outcome = NotPlaylist;
    QString Message;
};

// The names of the files dropped on a window: the data's local file URLs, whole, in
// drop order, replacing the list's contents. Data without file URLs leaves the list.
void ReadDroppedFileNames(const QMimeData *data, QStringList &target);

// Replaces the list with the playlist file's names: stream addresses ("http://")
// followed by "|" and the entry's title, relative names (either separator) made
// full against the playlist file's folder. makeReader gives the reader for the
// file's extension (".m3u", ".pls", ".bpl", as the file name spells it).
TPlaylistFileNamesResult LoadPlaylistFileNames(
    const QString &playlistFile, QStringList &target,
    const std::function<std::unique_ptr<IPlaylistFileReader>(const QString &extension)> &makeReader);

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

    // --- playlists (OrsenPlaylistOperations.cpp) ---------------------------------
    // Fixed names of the playlist operations.
    static QString DefaultPlaylistName() { return QStringLiteral("Orsen Playlist"); }
    static QString DefaultPlaylistComment() { return QStringLiteral("Autogenerated list"); }
    static QString MainProgramPlaylistName() { return QStringLiteral("Zelvar 2"); }
    static QString MainProgramPlaylistComment() { return QStringLiteral("Zelvar 2 auto created playlist"); }
    static QString FolderScanMasks() { return QStringLiteral("*.mp3;*.ogg;*.wma"); }

    // Appends a playlist; the managers show it and the clients hear of it.
    TPlaylistItem *AddPlaylist(const QString &name, const QString &comment, const QString &picture);
    // False when no playlist has that identity.
    bool DeletePlaylist(const QUuid &id);
    int PlaylistCount() const;
    // Throws EListError for an index out of range.
    QString PlaylistNameAt(int index) const;
    // Exact; -1 when none.
    int PlaylistIndexOf(const QString &name) const;
    // The name, or "Copy of " before it as often as needed to be free.
    QString GetUniquePlaylistName(const QString &name) const;
    // 0 normal, 1 locked, 2 password-locked; 0 when no playlist has the name.
    int GetLockState(const QString &name) const;
    int GetLockStateAt(int index) const;
    // The selected playlist is the one the main program asks for as "Zelvar 2".
    bool IsMainProgramPlaylist() const;
    void RefreshSelected();
    void DisableUpdates();
    void EnableUpdates();
    void RefreshPlaylistManagers();

    // --- activation --------------------------------------------------------------
    void SetActive(TPlaylistItem *playlist);
    void ActivateByID(const QUuid &id);
    // An empty name is "Orsen Playlist"; a missing playlist is made (its comment the
    // internal name when the name is "Zelvar 2"); clear empties it first.
    void SetActivePlaylist(const QString &name, const QString &internalName, bool clear);
    // As SetActivePlaylist, always clearing; a new playlist gets the picture.
    void SetActivePlaylistEx(const QString &name, const QString &internalName, const QString &picture);
    void EnsureActivePlaylist();
    // The next playlist after the active one with an existing file; after the last
    // comes the first, whatever it holds.
    void NextPlaylistWithFiles();
    bool PlaylistSwitched() const { return m_playlistSwitched; }
    void SetPlaylistSwitched(bool switched) { m_playlistSwitched = switched; }
    // Shuffled or sequential as the settings' Random says; reset starts at the top.
    void RebuildActiveOrder(bool reset);
    void RebuildSelectedOrder(bool reset);
    // Where the splash window's status line goes while it stands (set by the start).
    using TStatusHook = std::function<void(const QString &text)>;
    static void SetSplashStatusHook(TStatusHook hook);

    // --- entries -----------------------------------------------------------------
    // Null when no playlist is given. hasSubtracks reads the file's mix tag (from
    // loaded when that reader holds the file's tags already).
    TPlaylistEntryItem *AddEntryValues(TPlaylistItem *playlist, const TOrsenEntryValues &values,
                                       bool hasSubtracks, const TMP3Object *loaded = nullptr);
    // The automation member's order; an index out of range throws EListError.
    TPlaylistEntryItem *AddEntryValuesAt(int playlistIndex, const QString &fileName, const QString &artist,
                                         const QString &title, const QString &album, const QString &genre,
                                         int length, int year, const QString &remix, const QString &subtitle,
                                         int bitrate, const QString &comment, const QString &track,
                                         int rating);
    // Nothing when no playlist has the name, or with existCheck when it holds the file.
    TPlaylistEntryItem *AddItemToPlaylist(const QString &playlistName, const TOrsenEntryValues &values,
                                          bool existCheck, bool hasSubtracks);
    // The new entry's identity; throws std::runtime_error without an active playlist.
    QUuid AddItemToActive(const TOrsenEntryValues &values);
    // An entry from the file's tags (or its name, for an untagged file); null for a
    // missing or unreadable file.
    TPlaylistEntryItem *BuildEntry(const QString &fileName, TMP3Object &reader, TPlaylistItem *playlist);
    // The same, inserted at that index of the selected playlist.
    TPlaylistEntryItem *BuildEntryAt(const QString &fileName, TMP3Object &reader, int entryIndex);
    void EnqueueFile(const QString &fileName, bool makeCurrent);
    TPlaylistEntryItem *AddFileToActive(const QString &fileName);
    TPlaylistEntryItem *AddFileToPlaylist(const QString &playlistName, const QString &fileName);
    // One file name, or several on CR LF separated lines.
    void AddFilesToPlaylistAt(int playlistIndex, const QString &text);
    TPlaylistEntryItem *AddFileToSelected(const QString &fileName);
    TPlaylistEntryItem *InsertFileToSelected(const QString &fileName, int entryIndex);
    void AddFolderToSelected(const QString &folder);
    // The number of files found; throws std::runtime_error without an active playlist.
    int AddFolderToActive(const QString &folder);
    void InsertFolderToSelected(const QString &folder, int entryIndex);
    void AddFilesToSelected(const QStringList &fileNames, bool onlyExisting);
    // The entry's texts and rating read again; bitrate, length and play count stay.
    void RefreshEntry(TMP3Object &reader, TPlaylistEntryItem *entry);

    // --- outside lists -----------------------------------------------------------
    // LoadPlaylistFileNames with the host's readers; a missing reader or a file that
    // cannot be read is said to the user.
    TPlaylistFileNamesResult LoadPlaylistFileNames(const QString &playlistFile, QStringList &target);

    // --- automation --------------------------------------------------------------
    // Makes a new automation object (TOrsenHost::MakeAutomationObject); says that it
    // is not available yet when no maker was handed in.
    void RecreateAutomationObject();
    IOrsenAutomationObject *AutomationObject() const { return m_automation.get(); }
    // Appends the client; its id counts from 0 and is never given again in the run.
    int RegisterClient(std::shared_ptr<IOrsenClientCallback> client);
    void UnregisterClient(const IOrsenClientCallback *client);
    // False, with nothing removed, for an id no registered client has.
    bool UnregisterClientID(int id);
    // Removes the first client of that exact name; its id, or -1 when none has it.
    int UnregisterClientByName(const QString &name);
    const std::vector<TOrsenClientSlot> &Clients() const { return m_clients; }
    // Called on every position tick (set by the automation object).
    void SetClientTimerEvent(std::function<void()> event) { m_clientTimerEvent = std::move(event); }
    // The clients' switch for this run: while off, no timer, stop, position, rebuild
    // or GUI-update call goes to any client. Never stored: the file keeps True.
    void SetClientUpdates(bool on);
    bool ClientUpdates() const { return m_clientUpdates; }

    // --- notifications (OrsenClientNotifications.cpp) ----------------------------
    // Each walks the client list as it stood when it began, skipping clients that are
    // busy or left meanwhile, so a client that calls back while told is safe.
    // The engine's time texts.
    void NotifyClientsTimer();
    // The total time text three times; after the automation stop and the window's.
    void NotifyClientsStop();
    // Position and track length in milliseconds; whenever the window's slider moves.
    void NotifyClientsPosition();
    void NotifyClientsPlaylistRebuild();
    // A client that cannot be reached is dropped; every other one is told once.
    void NotifyClientsUpdateGUI();
    // To every client, busy or not; a client's failure is ignored.
    void NotifyClientsBeginClose();

    // --- services ----------------------------------------------------------------
    // The actions' captions; after the start also the language's now-playing format.
    void Translate();
    // The plug-ins of PluginFolder(); shows and hides "DB Query" and "Plugins".
    void LoadPlugins();
    void UnloadPlugins();
    // "orsen" in the program's plug-in folder.
    static QString PluginFolder();
    QStringList PluginNames() const { return m_plugins.PluginNames(); }
    const TOrsenPluginLoader &PluginLoader() const { return m_plugins; }
    // ".MP3", ".MP2", ".OGG" or ".WMA", in any case.
    static bool IsSupportedAudioFile(const QString &fileName);

    // --- action handlers ---------------------------------------------------------
    void actPlaylistManagerExecute();
    void actRandomExecute();
    void actContinuousExecute();
    void actDBQueryExecute();
    // One action a plug-in offers.
    void PluginLoaderNewAction(const TOrsenPluginItem &item);

    // --- track control (OrsenTrackControl.cpp) -----------------------------------
    // Values of the playing track as the main window shows them.
    struct TNowPlaying {
        QString Artist;
        QString Album;
        QString Title;
        QString Remix;
        QString Genre;
        QString YearText;
        QString TrackText;
        quint32 Bitrate = 0;     // kbit/s
        quint32 Duration = 0;    // seconds
        QString BitrateModeText; // "CBR" or "VBR"
        bool VBR = false;
        bool HasMix = false;
        quint8 Rating = 0;
        QString PictureFile; // in the temp folder, or empty
    };

    // Starts the file (length in seconds, 0 keeps the engine's); the paused playing
    // file resumes instead. An empty name plays the active playlist's current entry.
    void Play(const QString &fileName, quint32 length, int = 0, int = 0);
    // The now-playing values of a file without playing it.
    void Preload(const QString &fileName, quint32 length);
    void PlayCurrent();
    void Next();
    void Previous();
    void PlayEntryByID(const QUuid &id);
    void PlayEntryByIDText(const QString &idText);
    void PlayLastEntry();
    void PlayEntryAt(int index);
    void PlayCurrentEntry();
    void PlayLastEntryOf(const QString &playlistName);
    void PlayPlaylist(const QString &playlistName);
    void Stop();
    void PauseResume();
    // Remembers the position and stops; ResumeStopped plays the file from there.
    void StopAndStore();
    void ResumeStopped();
    // Reads the playing file's tags again into the now-playing values and the active
    // playlist's entries of the file: a client wrote them while the file was let go of.
    void RereadPlayingFile();
    // A file or folder was renamed or moved (full paths), by the main program or by this one:
    // every entry of it or below it, the playing file, the engine's and the preloaded follower
    // take the new name, so a play plays it there.
    void FollowRenamedFile(const QString &oldName, const QString &newName);
    // A file or folder this program removed (moved to the trash): the sound of a file it held
    // plays on from what is open, but nothing plays the removed file again. The engine names
    // no file any more, so the main window's Play takes the playlist's current entry, and the
    // follower continuous play held ready is chosen anew.
    void FollowRemovedFile(const QString &path);
    // What this program did to a file (the file operations' change hook): moves and removals
    // are followed as above.
    void FollowFileChange(const FileOps::TFileChange &change);
    qint64 StoredPosition() const { return m_storedPosition; }

    // Slider units 0-255; the engine takes 255 minus the value while inverted.
    void SetVolume(int sliderValue);
    void SetVolumeInverted(bool inverted) { m_volumeInverted = inverted; }
    bool VolumeInverted() const { return m_volumeInverted; }
    quint8 GetVolume() const;
    void ToggleMute();
    bool IsMuted() const { return m_muted; }

    // Positions are engine units; a slider position is position / 100 on streams
    // longer than 10,000,000 units.
    void Seek(qint64 position);
    void SeekScaled(qint64 sliderPosition);
    QString TimeTextForPosition(qint64 sliderPosition) const;
    // Milliseconds into the playing file; a stopped file starts again first.
    void JumpToPosition(qint64 milliseconds);
    // The playing track's length in milliseconds: the stream's own when the track's whole
    // seconds are that length without its fraction, else those seconds. Milliseconds and
    // engine units convert on it.
    qint64 TrackMilliseconds() const;
    qint64 PositionAtMilliseconds(qint64 milliseconds) const;
    qint64 MillisecondsAtPosition(qint64 position) const;
    void ResetPosition();
    void ReinitSound();
    void SkipForwards();
    void SkipBackwards();

    quint8 GetPlayerState() const;
    bool IsPlaying() const;
    bool IsPlayingFile(const QString &fileName) const;
    QString PlayingFile() const { return m_playingFile; }
    qint64 StreamLength() const;
    qint64 StreamPosition() const;
    quint32 TotalSeconds() const;
    qint64 ElapsedSeconds() const;
    bool HasMixText() const { return !m_mixText.isEmpty(); }
    QString MixText() const { return m_mixText; }
    const TNowPlaying &NowPlaying() const { return m_nowPlaying; }
    void SetRating(quint8 rating) { m_nowPlaying.Rating = rating; }
    quint32 BytesPerSecond() const { return m_bytesPerSecond; }
    quint32 BytesPerSecondDiv100() const { return m_bytesPerSecondDiv100; }
    bool IsChangingTrack() const { return m_changingTrack.load(); }
    bool TrackEndedByStream() const { return m_trackEndedByStream.load(); }
    void SetSkipNextTrackFinished(bool skip) { m_skipNextTrackFinished = skip; }
    bool SkipNextTrackFinished() const { return m_skipNextTrackFinished; }
    // The file's "#Zelvar2 MixTag" becomes the mix text; the window rebuilds its subtracks.
    void ExtractMixText(const QString &fileName);

    // --- tag write-back (OrsenTagWriteBack.cpp) -----------------------------------
    // The mix text into the playing file, which plays on from where it was (also
    // when it was paused or stopped). The cache handler's result: kCommitDone (0)
    // is written; anything else means the file was not written and nothing may
    // show the new text as saved.
    int WriteMixTag(const QString &mixText);
    // After StopAndStore of a paused file, for a write: the file open again at the stored
    // position and paused, as its pause left it, without a sound.
    void ResumeStoppedPaused();

    // --- IOrsenPlayerImpl ---------------------------------------------------------
    void HandleStreamEnd(int stream) override;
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
    // The file's tags into reader; with a parsed name, parsed holds the name's fields.
    bool readEntryTags(const QString &fileName, TMP3Object &reader, TFilenameTagFields &parsed,
                       bool &nameParsed);
    TOrsenEntryValues valuesFromTags(const QString &fileName, const TMP3Object &reader,
                                     const TFilenameTagFields *parsed) const;
    void addEntryNode(TPlaylistItem *playlist, const TPlaylistEntryItem *entry, bool hasChildren);
    void notifyPlaylistRebuild();
    void activateLookedUp(const QString &name, const QString &comment, const QString &picture, bool clear,
                          const QString &logPrefix, const QString &foundLog);
    QStringList scanFolder(const QString &folder) const;
    int addFolderTo(TPlaylistItem *playlist, const QString &folder);
    void endOfBatch();
    void rebuildOrder(TPlaylistItem *playlist, bool reset);
    TPlaylistItem *requireActive(const char *operation) const;

    void readSettings();
    void readOrCreateStore();
    void saveWindowState();
    void fadeOut();
    // The engine reads its times on the track's exact length where it stands.
    void followTrackMilliseconds();
    void writeFilesAtExit(bool settingsToo);
    void notifyClientsOfClose();
    bool isRegisteredClient(int id) const;
    // The four plain notifications: guarded by the switch, busy clients skipped.
    void notifyEachClient(const char *what, const std::function<void(IOrsenClientCallback &)> &call);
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
    QByteArray m_writtenStoreBytes; // what the exit wrote first, while it writes again
    QString m_templateFolder;
    std::unique_ptr<TOrsenSettings> m_settings;
    std::unique_ptr<TFMODClass> m_player;
    std::unique_ptr<TPlaylistHandler> m_playlistHandler;
    std::unique_ptr<TSubtrackManager> m_subtracks;
    std::unique_ptr<IFilenameTagParser> m_filenameParser;
    std::unique_ptr<IOrsenActionSet> m_actions;
    std::unique_ptr<IOrsenAutomationObject> m_automation;
    std::vector<TOrsenClientSlot> m_clients;
    int m_nextClientId = 0;
    bool m_clientUpdates = true;
    std::function<void()> m_clientTimerEvent;
    std::function<void()> m_dbQueryCallback;
    TOrsenPluginLoader m_plugins;

    // The next start or resume rises from fadeStart() to the user's volume.
    void prepareFadeIn();
    void fadeOutForStop();
    // The volume a start or resume begins at: where the fade-in starts, never above the user's.
    quint8 fadeStart() const;
    // Tells the engine the files continuous play goes on with (none when nothing follows now).
    void prepareFollower();
    // The module catches up with the engine: a follower it handed the channel to and the
    // listener hears is the track now (the play order moves on as Next moves it). True when one
    // was taken.
    bool syncHeardTrack();
    void makeCurrentAndTell(TPlaylistItem *playlist, TPlaylistEntryItem *entry);
    // Rebuilds the active playlist's order when its entries changed since it was built.
    void orderFollowsActive();
    void readNowPlaying(const QString &fileName, bool withMixFlag);
    // The rating a file's tags hold, read as it starts: every entry of the file shows it, as
    // the main window's stars do (another program may have rated it since it was added).
    void entriesTakeFileRating(const QString &fileName, quint8 rating);
    void tellPlaylistSwitched();
    void notifyClientsOfUpdate();
    void installTagModelServices();
    void removeTagModelServices();
    // A user's stop or change of track: an end the timer has not acted on yet is dropped.
    void cancelPendingTrackEnd();

    std::unique_ptr<TOrsenTagModelServices> m_tagServices;
    TNowPlaying m_nowPlaying;
    QString m_playingFile;
    QString m_mixText;
    qint64 m_storedPosition = 0;
    quint32 m_bytesPerSecond = 0;
    quint32 m_bytesPerSecondDiv100 = 0;
    quint8 m_fadeValue = 0;
    bool m_faded = false;
    bool m_muted = false;
    bool m_volumeInverted = false;
    bool m_skipNextTrackFinished = false;
    bool m_syncingHeard = false;
    // Read by the end-of-stream signal, which may come from the engine's thread.
    std::atomic<bool> m_changingTrack{false};
    std::atomic<bool> m_trackEndedByStream{false};
    std::atomic<int> m_endedStream{0}; // the engine's stream whose end armed the timer

    TPlaylistItem *m_activePlaylist = nullptr;
    TPlaylistItem *m_selectedPlaylist = nullptr;
    quint8 m_volume = 0;
    bool m_constructed = false;
    bool m_creating = false;
    std::atomic<bool> m_closing{false};
    bool m_fading = false;
    bool m_storeInMemory = false;
    bool m_useClientPlaylist = false;
    bool m_playlistSwitched = false;
    bool m_noParserJournaled = false;
};
