#pragma once

#include "mainwindow/core/PlaylistEntryValues.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

class IMainForm;
class IOrsenPlayer3;
class IOrsenPlaylistAutoObject;

// A failed call of the playlist object, with its message.
class EPlaylistTargetError : public std::runtime_error {
public:
    explicit EPlaylistTargetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Where the playlist commands find the playlists: the running player or, when
// none is connected, the playlist store through the playlist object. Both are
// borrowed. Player calls throw EPlayerLinkError, object calls that fail throw
// EPlaylistTargetError.
class TPlaylistTarget {
public:
    TPlaylistTarget() = default;
    explicit TPlaylistTarget(IOrsenPlayer3 *player) : m_player(player) {}
    explicit TPlaylistTarget(IOrsenPlaylistAutoObject *object) : m_object(object) {}
    // The window's player when one is connected (never connecting), else its
    // playlist object; neither leaves the target invalid.
    static TPlaylistTarget Of(IMainForm &main);

    bool IsValid() const { return m_player || m_object; }
    IOrsenPlayer3 *Player() const { return m_player; }
    IOrsenPlaylistAutoObject *Object() const { return m_object; }

    // Store order. An invalid target has none.
    QStringList PlaylistNames() const;
    // 0 normal, 1 locked, 2 locked with a password; 0 for an unknown name.
    int LockState(const QString &playlistName) const;
    void AddItem(const TPlaylistEntryValues &entry) const;
    // The name is also the internal name; the player's playlist is removable.
    void AddPlaylist(const QString &name, const QString &comment, const QString &picture) const;
    // The playlist object only: reads the store file again, writes it back.
    void ReRead() const;
    void Save() const;

private:
    IOrsenPlayer3 *m_player = nullptr;
    IOrsenPlaylistAutoObject *m_object = nullptr;
};
