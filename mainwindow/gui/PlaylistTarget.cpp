/*
 * Sends each playlist command to the running player or to the playlist object, so that callers
 * need not know which one they have. Of picks the backend once; the methods that either can serve
 * test the player pointer first and then the object. The object reports failures as results, which
 * check turns into exceptions. An invalid target gives empty or zero answers and ignores commands.
 */
#include "PlaylistTarget.h"

#include "IMainForm.h"

#include "foundation/gui/OrsenPlayer3.h"
#include "playlistobject/OrsenPlaylistObject.h"

namespace {

void check(const TOrsenResult &result)
{
    if (!result)
        throw EPlaylistTargetError(result.Message);
}

} // namespace

TPlaylistTarget TPlaylistTarget::Of(IMainForm &main)
{
    // With a player connected the object is not even fetched, so ReRead and Save do nothing on
    // such a target.
    if (IOrsenPlayer3 *player = main.GetPlayer(false))
        return TPlaylistTarget(player);
    return TPlaylistTarget(main.GetPlaylistObject());
}

QStringList TPlaylistTarget::PlaylistNames() const
{
    QStringList names;
    if (m_player) {
        const int count = m_player->PlaylistCount();
        for (int i = 0; i < count; ++i)
            names << m_player->PlaylistName(i);
    } else if (m_object) {
        int count = 0;
        check(m_object->PlaylistCount(count));
        for (int i = 0; i < count; ++i) {
            QString name;
            // A failure part way throws away the names gathered so far: the caller gets the whole
            // list or an exception, never a shortened one.
            check(m_object->PlaylistName(i, name));
            names << name;
        }
    }
    return names;
}

int TPlaylistTarget::LockState(const QString &playlistName) const
{
    if (m_player)
        return m_player->GetPlaylistLockState(playlistName);
    // Stays 0, the normal state, when the target has neither backend.
    int state = 0;
    if (m_object)
        check(m_object->GetPlaylistLockState(playlistName, state));
    return state;
}

void TPlaylistTarget::AddItem(const TPlaylistEntryValues &e) const
{
    if (m_player)
        // The player takes the year as text; no year is no text, not "0".
        m_player->AddItemToPlaylist(e.PlaylistName, e.FileName, e.Artist, e.Title, e.Album, e.Genre, e.Length,
                                    e.Year ? QString::number(e.Year) : QString(), e.Remix, e.Subtitle,
                                    e.Bitrate, e.Comment, e.Track, e.Rating, e.ExistCheck, e.HasSubtracks);
    else if (m_object)
        check(m_object->AddItemToPlaylist(e.PlaylistName, e.FileName, e.Artist, e.Title, e.Album, e.Genre,
                                          e.Length, e.Year, e.Remix, e.Subtitle, e.Bitrate, e.Comment,
                                          e.Track, e.Rating, e.ExistCheck, e.HasSubtracks));
}

void TPlaylistTarget::AddPlaylist(const QString &name, const QString &comment, const QString &picture) const
{
    if (m_player)
        m_player->AddPlaylist(name, name, comment, true, picture);
    else if (m_object)
        check(m_object->AddPlaylist(name, name, comment, picture));
}

void TPlaylistTarget::ReRead() const
{
    // Tests the object alone, so a caller may call this on a player target too, without effect.
    if (m_object)
        check(m_object->ReReadPlaylist());
}

void TPlaylistTarget::Save() const
{
    if (m_object)
        check(m_object->SavePlaylist());
}
