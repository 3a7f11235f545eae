/*
 * Carries the player members over the bus by handing an interface name, a method name and an
 * argument list to the link, then converting the first value of the reply. PlayingFilename and
 * PlaylistCount are bus properties and go through the link's Property instead. The code catches
 * nothing: with no player held, or with an error reply, the link throws EPlayerLinkError and it
 * passes straight to the caller, also from members that return nothing. Adding many items has two
 * forms, a plain loop in the base class and a batch over CallAll in the proxy.
 */
#include "OrsenPlayer3.h"

#include "PlayerLink.h"

#include "platform/dbus/OrsenBusNames.h"

#include <QDBusMessage>

namespace {

// QList::value gives an invalid QVariant when the reply carries no values, so a missing result
// reads as an empty string or 0 and does not index past the end.
QVariant firstResult(const QDBusMessage &reply)
{
    return reply.arguments().value(0);
}

// The position and type of each value make up the method's signature on the bus. The order must
// therefore match the list built in AddItemToInternalPlaylist, and the three numbers must stay
// int.
QVariantList arguments(const TInternalPlaylistItem &i)
{
    return {i.FileName, i.Artist,       i.Title,   i.Album, i.Genre,  i.Length,
            i.Year,     i.Remix,        i.Subtitle, i.PlaylistName, i.InternalPlaylistName,
            i.Bitrate,  i.Comment,      i.Track,   i.Rating};
}

} // namespace

// Serves implementations that define only the single call, such as a fake. When an item throws,
// the ids gathered so far are lost to the caller although the calls before it have already been
// made.
QStringList IOrsenPlayer3::AddItemsToInternalPlaylist(const QList<TInternalPlaylistItem> &items)
{
    QStringList ids;
    ids.reserve(items.size());
    for (const TInternalPlaylistItem &i : items)
        ids << AddItemToInternalPlaylist(i.FileName, i.Artist, i.Title, i.Album, i.Genre, i.Length, i.Year, i.Remix,
                                         i.Subtitle, i.PlaylistName, i.InternalPlaylistName, i.Bitrate, i.Comment,
                                         i.Track, i.Rating);
    return ids;
}

// Gives the same result as the base version without a round trip per item. One difference: CallAll
// asks for a player before it looks at the list, so even an empty list throws when none is held.
QStringList TOrsenPlayer3Proxy::AddItemsToInternalPlaylist(const QList<TInternalPlaylistItem> &items)
{
    QList<QVariantList> calls;
    calls.reserve(items.size());
    for (const TInternalPlaylistItem &item : items)
        calls << arguments(item);
    QStringList ids;
    ids.reserve(items.size());
    // CallAll returns one checked reply per call in the order of the calls, so ids.at(k) belongs
    // to items.at(k).
    for (const QDBusMessage &reply :
         m_link.CallAll(OrsenBus::kPlayerInterface, QStringLiteral("AddItemToInternalPlaylist"), calls))
        ids << firstResult(reply).toString();
    return ids;
}

QString TOrsenPlayer3Proxy::AddItemToInternalPlaylist(
    const QString &fileName, const QString &artist, const QString &title, const QString &album,
    const QString &genre, int length, const QString &year, const QString &remix, const QString &subtitle,
    const QString &playlistName, const QString &internalPlaylistName, int bitrate, const QString &comment,
    const QString &track, int rating)
{
    return firstResult(m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("AddItemToInternalPlaylist"),
                                   {fileName, artist, title, album, genre, length, year, remix, subtitle,
                                    playlistName, internalPlaylistName, bitrate, comment, track, rating}))
        .toString();
}

// The order differs from the internal playlist call: the playlist comes first, and bitrate follows
// subtitle directly. The reply is dropped, but the call still waits for it so that an error can be
// thrown.
void TOrsenPlayer3Proxy::AddItemToPlaylist(const QString &playlist, const QString &fileName,
                                           const QString &artist, const QString &title, const QString &album,
                                           const QString &genre, int length, const QString &year,
                                           const QString &remix, const QString &subtitle, int bitrate,
                                           const QString &comment, const QString &track, int rating,
                                           bool existCheck, bool hasSubtracks)
{
    m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("AddItemToPlaylist"),
                {playlist, fileName, artist, title, album, genre, length, year, remix, subtitle, bitrate,
                 comment, track, rating, existCheck, hasSubtracks});
}

int TOrsenPlayer3Proxy::AddPlaylist(const QString &name, const QString &internalName, const QString &comment,
                                    bool removable, const QString &picture)
{
    return firstResult(m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("AddPlaylist"),
                                   {name, internalName, comment, removable, picture}))
        .toInt();
}

int TOrsenPlayer3Proxy::GetPlaylistLockState(const QString &playlistName)
{
    return firstResult(m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("GetPlaylistLockState"),
                                   {playlistName}))
        .toInt();
}

// The division is on unsigned integers and cuts the rest off: 61999 ms gives 61.
uint TOrsenPlayer3Proxy::GetTimeAsCardinal()
{
    // The bus speaks milliseconds; callers count whole seconds.
    return firstResult(m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("GetTimeAsCardinal")))
               .toUInt() /
           1000;
}

void TOrsenPlayer3Proxy::Next()
{
    m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("Next"));
}

QString TOrsenPlayer3Proxy::GetPlayerMode()
{
    return m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("GetPlayerMode")).arguments().value(0).toString();
}

void TOrsenPlayer3Proxy::Pause()
{
    m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
}

void TOrsenPlayer3Proxy::Previous()
{
    m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("Previous"));
}

QString TOrsenPlayer3Proxy::PlayingFilename()
{
    return m_link.Property(QStringLiteral("PlayingFilename")).toString();
}

int TOrsenPlayer3Proxy::PlaylistCount()
{
    return m_link.Property(QStringLiteral("PlaylistCount")).toInt();
}

QString TOrsenPlayer3Proxy::PlaylistName(int index)
{
    return firstResult(m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("PlaylistName"), {index}))
        .toString();
}

void TOrsenPlayer3Proxy::RefreshSelectedPlaylist()
{
    m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("RefreshSelectedPlaylist"));
}

void TOrsenPlayer3Proxy::ReInitActivePlaylist()
{
    m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("ReInitActivePlaylist"));
}

void TOrsenPlayer3Proxy::SetCurrentEntryAndPlay(const QString &entryId)
{
    m_link.Call(OrsenBus::kPlayerInterface, QStringLiteral("SetCurrentEntryAndPlay"), {entryId});
}

// From here on the second interface is named in the call. A member moved between the groups needs
// its interface constant changed with it.
void TOrsenPlayer3Proxy::DisableUpdates()
{
    m_link.Call(OrsenBus::kPlayer2Interface, QStringLiteral("DisableUpdates"));
}

void TOrsenPlayer3Proxy::EnableUpdates()
{
    m_link.Call(OrsenBus::kPlayer2Interface, QStringLiteral("EnableUpdates"));
}

// The -1 for an unknown name is the player's own answer; nothing is translated here.
int TOrsenPlayer3Proxy::GetPlaylistIndex(const QString &name)
{
    return firstResult(m_link.Call(OrsenBus::kPlayer2Interface, QStringLiteral("GetPlaylistIndex"), {name}))
        .toInt();
}

int TOrsenPlayer3Proxy::GetPlaylistLockStateByIndex(int index)
{
    return firstResult(m_link.Call(OrsenBus::kPlayer2Interface, QStringLiteral("GetPlaylistLockStateByIndex"),
                                   {index}))
        .toInt();
}

void TOrsenPlayer3Proxy::PlayPlaylist(const QString &name)
{
    m_link.Call(OrsenBus::kPlayer2Interface, QStringLiteral("PlayPlaylist"), {name});
}

void TOrsenPlayer3Proxy::SetActivePlaylistByNameEx(const QString &playlistName, const QString &internalName,
                                                   const QString &picture)
{
    m_link.Call(OrsenBus::kPlayer2Interface, QStringLiteral("SetActivePlaylistByNameEx"),
                {playlistName, internalName, picture});
}

// This member and the next belong to the third interface.
QString TOrsenPlayer3Proxy::GetTimeForPosition(int position)
{
    return firstResult(
               m_link.Call(OrsenBus::kPlayer3Interface, QStringLiteral("GetTimeForPosition"), {position}))
        .toString();
}

void TOrsenPlayer3Proxy::GotoSongPosition(int position)
{
    m_link.Call(OrsenBus::kPlayer3Interface, QStringLiteral("GotoSongPosition"), {position});
}
