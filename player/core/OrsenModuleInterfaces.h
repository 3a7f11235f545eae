#pragma once

// What the player's data module needs of the windows and of the pieces that later
// work supplies. The module reaches a window only through these; each may be null,
// and a step that has no window to tell is journaled and skipped.

#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

#include <functional>
#include <memory>

class IFilenameTagParser;
class QImage;
class TAudioEngine;
class TOrsenDataModule;

// The main window as the module drives it. Button states are set without firing
// the buttons' click handlers.
class IOrsenMainFormInterface {
public:
    virtual ~IOrsenMainFormInterface() = default;
    virtual void SetPlaylistManagerButtonDown(bool down) = 0;
    virtual void SetShuffleButtonDown(bool down) = 0;
    virtual void SetContinuousButtonDown(bool down) = 0;
    virtual bool ContinuousButtonDown() const = 0;
    virtual int Top() const = 0;
    virtual int Left() const = 0;

    // What the track operations tell the window; a window that shows none of it
    // keeps the defaults.
    // The time texts of the position tick and of a position reset.
    virtual void UpdateTimeDisplay(const QString & /*elapsed*/, const QString & /*total*/,
                                   const QString & /*remaining*/)
    {
    }
    // The position slider from the engine (never called while a track changes).
    virtual void UpdatePositionSlider() {}
    // The now-playing record changed: labels, bit rate, cover, rating.
    virtual void ShowTrackInfo() {}
    // The playing file's mix text changed: rebuild the subtrack display.
    virtual void SetupSubtracks() {}
    virtual void RefreshSubtracks() {}
    virtual void GotoSubtrack(int /*index*/) {}
    // The volume slider from the engine's volume, unconverted.
    virtual void UpdateVolumeSlider() {}
    virtual void EnableSkipShortcuts(bool /*enable*/) {}
    // The slider follows a position the module has already sought to (engine
    // units; above 10,000,000 units the slider shows position / 100).
    virtual void SetPosition(qint64 /*position*/) {}
    // Position slider to 0 after the module's own reset.
    virtual void ResetPosition() {}
    virtual void RestoreIfMinimized() {}
    virtual void ShowSettings() {}
    // The window's skip actions (five seconds on or back).
    virtual void SkipForwards() {}
    virtual void SkipBackwards() {}
    // The stop action: the module's Stop and ResetPosition, slider to 0. Also what
    // the tag writer runs to release a file the player holds.
    virtual void StopAndReset() = 0;
    // The window's restore action: shown normally and activated.
    virtual void ShowAndActivate() {}
};

// A playlist manager window. Window states are TWindowState numbers (OrsenSettings.h).
class IPlaylistManager {
public:
    virtual ~IPlaylistManager() = default;
    // A playlist added to the store by another program: show it.
    virtual void AddPlaylistByID(const QUuid &id) = 0;
    virtual int WindowState() const = 0;
    virtual void ShowWithState(int windowState) = 0;
    virtual void SetManagerVisible(bool visible) = 0;
    virtual int Top() const = 0;
    virtual int Left() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // What the playlist operations tell the window; a window that shows none of it
    // keeps the defaults.
    // A playlist added by the module, at that index of the store.
    virtual void AddPlaylistNode(const QUuid & /*id*/, int /*index*/) {}
    // An entry appended to the selected playlist.
    virtual void AddEntryNode(const QUuid & /*entryId*/, int /*entryIndex*/, bool /*fileExists*/,
                              bool /*hasChildren*/)
    {
    }
    virtual void ClearContents() {}
    virtual void RepaintContents() {}
    virtual void RepaintPlaylists() {}
    virtual void UpdateActivePlaylistLabel() {}
    virtual void FocusPlaylist(const QUuid & /*id*/) {}
    // Reloads the selected playlist's entries.
    virtual void RefreshSelectedPlaylist() {}
    virtual void SetStatusText(const QString & /*text*/) {}
    // The player's state and time, as the main window shows them.
    virtual void SetPlayerStateText(const QString & /*text*/) {}
    virtual void StartProgress(int /*maximum*/) {}
    virtual void ShowProgress(int /*index*/, int /*total*/, const QString & /*fileName*/) {}
    virtual void EndProgress() {}
    virtual void BeginContentsUpdate() {}
    virtual void EndContentsUpdate() {}
    // The window's repeat switch: at the end of the play order the same playlist
    // starts again instead of the next one.
    virtual bool GetRepeatPlaylist() const { return false; }
    // The active playlist's current entry changed: bring its row into view.
    virtual void ScrollToCurrentEntry() {}
    // The active playlist's picture as the window keeps it (a small thumbnail) into
    // target; false when it has none.
    virtual bool DrawActivePlaylistPicture(QImage & /*target*/) const { return false; }
    // The first show: the active playlist's first entry selected, made current and
    // shown without playing; false when there is none to show.
    virtual bool SelectAndPreload() { return false; }
    // Writes the rating (0-5) into the files' tags (one name per line) and shows it;
    // with updateCurrentEntry the active playlist's current entry takes it too. What
    // a file refused was said to the user. False when the window cannot rate.
    virtual bool RateFiles(const QString & /*fileNames*/, int /*rating*/, bool /*updateCurrentEntry*/)
    {
        return false;
    }
};

// A playlist file (M3U, PLS, BPL) read for its file names. The program hands in
// readers through TOrsenHost::MakePlaylistReader.
class IPlaylistFileReader {
public:
    virtual ~IPlaylistFileReader() = default;
    // Reads the file's entries; throws std::runtime_error naming the file and the
    // reason when it cannot be read.
    virtual void LoadFromFile(const QString &fileName) = 0;
    // The entries' file names (or stream addresses), in file order.
    virtual QStringList GetFileNames() const = 0;
    // The title of the entry at that index; empty when it has none.
    virtual QString GetEntryTitle(int index) const = 0;
};

// The module's actions. The widget library's TOrsenActions holds them as QActions;
// without it the module keeps their states itself.
enum class TOrsenAction { PlaylistManager, QuickFilter, Random, Continuous, DBQuery, Plugins };

// One menu item that a plug-in offers (see OrsenPluginInterface.h).
struct TOrsenPluginItem {
    QString Name;
    QString Caption;
    bool Enabled = true;
    bool Checked = false;
    std::function<void()> Handler;
};

class IOrsenActionSet {
public:
    virtual ~IOrsenActionSet() = default;
    virtual bool Checked(TOrsenAction action) const = 0;
    virtual void SetChecked(TOrsenAction action, bool checked) = 0;
    virtual bool Visible(TOrsenAction action) const = 0;
    virtual void SetVisible(TOrsenAction action, bool visible) = 0;
    // A new item of the plug-ins' popup menu.
    virtual void AddPluginItem(const TOrsenPluginItem &item) = 0;
    virtual void ClearPluginItems() = 0;
    // The current language's captions and hints.
    virtual void Translate() = 0;
};

// A registered automation client as the module's notifications reach it. Every
// call may throw; what follows a throw is told at each notification of the module.
class IOrsenClientCallback {
public:
    virtual ~IOrsenClientCallback() = default;
    // The player closes. Whatever a client throws here is ignored.
    virtual void OnClose() = 0;
    // Playlists were added to or deleted from the store.
    virtual void OnPlaylistRebuild() {}
    // A track started or was preloaded: the now-playing values changed.
    virtual void OnUpdateGUI() {}

    // The name the client registered with.
    virtual QString ClientName() const { return QString(); }
    // A busy client hears nothing but the begin-close and close calls.
    virtual bool IsBusy() const { return false; }
    // The position tick's time texts.
    virtual void OnTimer(const QString & /*elapsed*/, const QString & /*total*/,
                         const QString & /*remaining*/)
    {
    }
    virtual void OnStopTrack(const QString & /*elapsed*/, const QString & /*total*/,
                             const QString & /*remaining*/)
    {
    }
    // Position and track length in milliseconds.
    virtual void OnSetPosition(qint64 /*position*/, qint64 /*length*/) {}
    // The main window starts closing, before anything is saved.
    virtual void OnBeginClose() {}
};

// A client in the module's list: its id is given at registration and never reused
// in the run, so removing one client never moves another's.
struct TOrsenClientSlot {
    int Id = -1;
    std::shared_ptr<IOrsenClientCallback> Client;
};

// The automation object of the player's bus service.
class IOrsenAutomationObject {
public:
    virtual ~IOrsenAutomationObject() = default;
    virtual int ReferenceCount() const = 0;
    // Takes the object off the bus; false with the reason when that failed.
    virtual bool Revoke(QString *error) = 0;
};

// Pieces handed in by the program (and by tests). Every member may stay empty.
struct TOrsenHost {
    // The audio engine; null is the process's engine.
    TAudioEngine *Engine = nullptr;
    // The module's actions; empty keeps them in the module.
    std::function<std::unique_ptr<IOrsenActionSet>(TOrsenDataModule &module)> MakeActions;
    // The file-name-to-tag engine over a template folder; empty leaves the module
    // without one.
    std::function<std::unique_ptr<IFilenameTagParser>(const QString &templateFolder)> MakeFilenameParser;
    // A reader of playlist files of that extension (".m3u", ".pls", ".bpl"); null
    // for an extension it does not know.
    std::function<std::unique_ptr<IPlaylistFileReader>(const QString &extension)> MakePlaylistReader;
    // The automation object; RecreateAutomationObject says it is not available
    // while this is empty.
    std::function<std::unique_ptr<IOrsenAutomationObject>(TOrsenDataModule &module)> MakeAutomationObject;
    // Waits between the fade's volume steps; empty sleeps.
    std::function<void(int milliseconds)> Sleep;
};
