#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TPlayerLink;

// The arguments of one AddItemToInternalPlaylist, in its order.
struct TInternalPlaylistItem {
    QString FileName, Artist, Title, Album, Genre;
    int Length = 0;
    QString Year, Remix, Subtitle, PlaylistName, InternalPlaylistName;
    int Bitrate = 0;
    QString Comment, Track;
    int Rating = 0;
};

// The running player as the main program calls it: the members of the player's
// three interfaces that views, commands and editors use. The global object hands
// one out only while a player is connected (TZvGlobal::GetPlayer); tests put a
// fake in its place. Members throw EPlayerLinkError when the player answers with
// an error or has gone. Times and positions in milliseconds unless said otherwise.
class IOrsenPlayer3 {
public:
    virtual ~IOrsenPlayer3() = default;

    // IOrsenPlayer
    // The new entry's id (GUID text).
    virtual QString AddItemToInternalPlaylist(const QString &fileName, const QString &artist,
                                              const QString &title, const QString &album,
                                              const QString &genre, int length, const QString &year,
                                              const QString &remix, const QString &subtitle,
                                              const QString &playlistName,
                                              const QString &internalPlaylistName, int bitrate,
                                              const QString &comment, const QString &track, int rating) = 0;
    // AddItemToInternalPlaylist of every item in order; the new ids in the same
    // order. The first failure is thrown. The bus proxy sends all of them before it
    // reads the answers, so a long list waits for the player once rather than once
    // per item (the failure then comes once all are answered).
    virtual QStringList AddItemsToInternalPlaylist(const QList<TInternalPlaylistItem> &items);
    // length in seconds. An unknown playlist adds nothing.
    virtual void AddItemToPlaylist(const QString &playlist, const QString &fileName, const QString &artist,
                                   const QString &title, const QString &album, const QString &genre,
                                   int length, const QString &year, const QString &remix,
                                   const QString &subtitle, int bitrate, const QString &comment,
                                   const QString &track, int rating, bool existCheck, bool hasSubtracks) = 0;
    // The new playlist's index.
    virtual int AddPlaylist(const QString &name, const QString &internalName, const QString &comment,
                            bool removable, const QString &picture) = 0;
    // 0, 1 or 2; 0 when there is no such playlist.
    virtual int GetPlaylistLockState(const QString &playlistName) = 0;
    // The elapsed time of the current track in whole seconds.
    virtual uint GetTimeAsCardinal() = 0;
    virtual void Next() = 0;
    // "Playing: ", "Stopped: ", "Paused: " or "Waiting: ".
    virtual QString GetPlayerMode() = 0;
    // Pauses a playing track, goes on with a paused one.
    virtual void Pause() = 0;
    virtual void Previous() = 0;
    virtual QString PlayingFilename() = 0;
    virtual int PlaylistCount() = 0;
    virtual QString PlaylistName(int index) = 0;
    virtual void RefreshSelectedPlaylist() = 0;
    virtual void ReInitActivePlaylist() = 0;
    virtual void SetCurrentEntryAndPlay(const QString &entryId) = 0;

    // IOrsenPlayer2
    virtual void DisableUpdates() = 0;
    virtual void EnableUpdates() = 0;
    // -1 when there is no such playlist.
    virtual int GetPlaylistIndex(const QString &name) = 0;
    virtual int GetPlaylistLockStateByIndex(int index) = 0;
    virtual void PlayPlaylist(const QString &name) = 0;
    virtual void SetActivePlaylistByNameEx(const QString &playlistName, const QString &internalName,
                                           const QString &picture) = 0;

    // IOrsenPlayer3
    // The player's time text of that position of the current track.
    virtual QString GetTimeForPosition(int position) = 0;
    virtual void GotoSongPosition(int position) = 0;
};

// The members above as calls over the link's bus connection to the player it
// holds. Lives as long as the link; calls made while no player is held throw.
class TOrsenPlayer3Proxy : public IOrsenPlayer3 {
public:
    explicit TOrsenPlayer3Proxy(TPlayerLink &link) : m_link(link) {}

    QString AddItemToInternalPlaylist(const QString &fileName, const QString &artist, const QString &title,
                                      const QString &album, const QString &genre, int length,
                                      const QString &year, const QString &remix, const QString &subtitle,
                                      const QString &playlistName, const QString &internalPlaylistName,
                                      int bitrate, const QString &comment, const QString &track,
                                      int rating) override;
    QStringList AddItemsToInternalPlaylist(const QList<TInternalPlaylistItem> &items) override;
    void AddItemToPlaylist(const QString &playlist, const QString &fileName, const QString &artist,
                           const QString &title, const QString &album, const QString &genre, int length,
                           const QString &year, const QString &remix, const QString &subtitle, int bitrate,
                           const QString &comment, const QString &track, int rating, bool existCheck,
                           bool hasSubtracks) override;
    int AddPlaylist(const QString &name, const QString &internalName, const QString &comment, bool removable,
                    const QString &picture) override;
    int GetPlaylistLockState(const QString &playlistName) override;
    uint GetTimeAsCardinal() override;
    void Next() override;
    QString GetPlayerMode() override;
    void Pause() override;
    void Previous() override;
    QString PlayingFilename() override;
    int PlaylistCount() override;
    QString PlaylistName(int index) override;
    void RefreshSelectedPlaylist() override;
    void ReInitActivePlaylist() override;
    void SetCurrentEntryAndPlay(const QString &entryId) override;
    void DisableUpdates() override;
    void EnableUpdates() override;
    int GetPlaylistIndex(const QString &name) override;
    int GetPlaylistLockStateByIndex(int index) override;
    void PlayPlaylist(const QString &name) override;
    void SetActivePlaylistByNameEx(const QString &playlistName, const QString &internalName,
                                   const QString &picture) override;
    QString GetTimeForPosition(int position) override;
    void GotoSongPosition(int position) override;

private:
    TPlayerLink &m_link;
};
