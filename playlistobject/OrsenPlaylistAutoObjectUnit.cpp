/*
 * Holds the playlist store in memory for its clients, together with a queue of additions that the
 * file does not have yet. Adding a playlist or an entry changes the memory and appends to
 * m_pending. Reading takes the file's content and replays the queue on it; saving writes the
 * memory, and when the file has changed meanwhile it reads, replays and tries again. m_identity
 * tells which state of the file the memory is based on. Errors travel as exceptions inside and
 * leave the public calls as a TOrsenResult.
 */
#include "OrsenPlaylistAutoObjectUnit.h"

#include "player/core/OrsenSettings.h"

#include "player/core/PlaylistStore.h"
#include "player/core/PlaylistSubtracks.h"

#include "platform/KeyStore.h"
#include "tagmodel/MP3Object.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Another program writing the store again and again between our read and write.
constexpr int kMaxSaveAttempts = 5;

} // namespace

TOrsenPlaylistAutoObject::TOrsenPlaylistAutoObject()
    : m_store(std::make_unique<TPlaylistHandler>()), m_subtracks(std::make_unique<TSubtrackManager>())
{
    m_storePath = OrsenRegistry::ReadPlaylistPath();
    try {
        readOrCreateStore();
    } catch (const std::exception &) {
        // The object still serves its clients; the next ReReadPlaylist says why.
    }
}

TOrsenPlaylistAutoObject::~TOrsenPlaylistAutoObject()
{
    m_subtracks.reset();
    m_clients.clear();
    // Saves only if additions are waiting, so an object that was merely read from leaves the file
    // alone.
    if (!m_pending.isEmpty() && !m_storePath.isEmpty()) {
        try {
            writeStore();
        } catch (const std::exception &) {
            // Nobody is left to tell.
        }
    }
}

void TOrsenPlaylistAutoObject::Release()
{
    // The object must have been made with new, and the caller may not touch it afterwards.
    delete this;
}

// Runs the body and turns whatever it throws into a Failure, so no exception reaches a client.
// Changes the body made before it threw are not undone.
TOrsenResult TOrsenPlaylistAutoObject::guarded(const std::function<void()> &body)
{
    try {
        body();
        return TOrsenResult::Success();
    } catch (const std::exception &e) {
        return TOrsenResult::Failure(QString::fromUtf8(e.what()));
    } catch (...) {
        return TOrsenResult::Failure(QString::fromLatin1("Unknown error"));
    }
}

// Without this check an empty path would look like a file that doesn't exist yet, and
// readOrCreateStore() would try to create it.
void TOrsenPlaylistAutoObject::requireStorePath() const
{
    if (m_storePath.isEmpty())
        throw ComponentStream::Error(
            QString::fromLatin1("The playlist store has no file: the setting PlaylistPath is empty"));
}

void TOrsenPlaylistAutoObject::readOrCreateStore()
{
    requireStorePath();
    if (!QFileInfo::exists(m_storePath)) {
        writeStore();
        return;
    }
    const QStringList dropped = readStore();
    // Thrown after the new content is in place: the caller gets a Failure, yet the store has been
    // read.
    if (!dropped.isEmpty())
        throw ComponentStream::Error(dropped.join(QLatin1Char(' ')));
}

// Reads into a separate store, so a failed read leaves the one in memory as it was. Returns a
// message for each waiting entry whose playlist has gone; those entries leave the queue.
QStringList TOrsenPlaylistAutoObject::readStore()
{
    TPlaylistHandler fresh;
    TStoreIdentity identity;
    try {
        ReadStore(m_storePath, fresh, &identity);
    } catch (const EStoreUnreadable &e) {
        // Its bytes are kept aside: a save may write over it.
        if (!e.KeptAs().isEmpty())
            m_identity = identity;
        throw;
    }
    QStringList dropped;
    QList<TPendingChange> kept;
    // The order matters: with "add playlist Mix" followed by "add a.mp3 to Mix", the first change
    // makes the playlist that the second one looks up.
    for (const TPendingChange &change : std::as_const(m_pending)) {
        if (applyChange(fresh, change)) {
            kept << change;
        } else {
            dropped << QStringLiteral(
                           "The playlist \"%1\" is no longer in the store: \"%2\" was not added to it.")
                           .arg(change.Playlist, change.Entry ? change.Entry->Filename : QString());
        }
    }
    // The members change together, only after the read and the replay have succeeded. The swap
    // replaces the playlists, so item pointers taken before this call must not be used after it.
    m_store->Version = fresh.Version;
    m_store->PlaylistCollection.Swap(fresh.PlaylistCollection);
    m_identity = identity;
    m_pending = kept;
    return dropped;
}

// Returns false only when the playlist for an entry is missing. The change itself stays untouched,
// so it can be replayed again on a later read.
bool TOrsenPlaylistAutoObject::applyChange(TPlaylistHandler &store, const TPendingChange &change)
{
    if (change.Kind == TPendingChange::TKind::AddPlaylist) {
        // The time of the first adding is put back, so a replay doesn't make the playlist look
        // newer.
        store.PlaylistCollection.Add(change.Playlist, change.Comment, change.Picture)->Timestamp =
            change.Timestamp;
        return true;
    }
    const int index = store.PlaylistCollection.IndexOfName(change.Playlist);
    if (index < 0)
        return false;
    TPlaylistItem *playlist = store.PlaylistCollection.GetItem(index);
    // An entry that the file already has counts as done, not as lost.
    if (change.ExistCheck && playlist->EntryCollection.IndexOfFile(change.Entry->Filename) >= 0)
        return true;
    playlist->EntryCollection.Add()->Assign(*change.Entry);
    return true;
}

// Tries up to five times. Each time the file turns out to have changed, its content is read in and
// our additions go on top, so the other program's changes are kept.
void TOrsenPlaylistAutoObject::writeStore()
{
    requireStorePath();
    QStringList dropped;
    for (int attempt = 1;; ++attempt) {
        try {
            // The identity is passed twice: as the state the file is expected to be in, and as the
            // place for its new state after the write.
            WriteStore(m_storePath, *m_store, &m_identity, &m_identity);
            break;
        } catch (const EStoreChanged &) {
            // Giving up leaves m_pending as it is, so a later save can try again.
            if (attempt == kMaxSaveAttempts)
                throw;
        }
        // The file has vanished, so there is nothing to merge: the next attempt starts with an
        // empty identity.
        if (!QFileInfo::exists(m_storePath)) {
            m_identity = TStoreIdentity();
            continue;
        }
        try {
            dropped += readStore();
            // Nothing of ours to make on it: the file holds the store as it now is.
            if (m_pending.isEmpty())
                break;
        } catch (const EStoreUnreadable &e) {
            // Kept aside: our store goes in its place. Not kept: it stays, and so do our changes.
            if (e.KeptAs().isEmpty())
                throw;
        }
    }
    // The queue is cleared before the report below, otherwise the next save would carry additions
    // that are already in the file. A Failure with this text therefore still means that the store
    // was saved.
    m_pending.clear();
    if (!dropped.isEmpty())
        throw ComponentStream::Error(QStringLiteral("The playlist store was saved, but another program had "
                                                    "changed it meanwhile. ") +
                                     dropped.join(QLatin1Char(' ')));
}

// Checks the index first, because QList's own subscript does not check it in release builds.
IOrsenPlaylistClient *TOrsenPlaylistAutoObject::clientAt(int index) const
{
    CheckListIndex(index, m_clients.size());
    return m_clients[index];
}

TOrsenResult TOrsenPlaylistAutoObject::PlaylistCount(int &AResult)
{
    return guarded([&] { AResult = m_store->PlaylistCollection.Count(); });
}

TOrsenResult TOrsenPlaylistAutoObject::PlaylistName(int AIndex, QString &AResult)
{
    return guarded([&] { AResult = m_store->PlaylistCollection.GetItem(AIndex)->DisplayName; });
}

TOrsenResult TOrsenPlaylistAutoObject::AddPlaylist(const QString &AName, const QString &,
                                                   const QString &AComment, const QString &APicture)
{
    return guarded([&] {
        TPlaylistItem *playlist = m_store->PlaylistCollection.Add(AName, AComment, APicture);
        // The ID is copied before any callback runs: a client that calls ReReadPlaylist from there
        // replaces the playlists, and the pointer would no longer hold.
        const QUuid id = playlist->ID();
        TPendingChange change;
        change.Kind = TPendingChange::TKind::AddPlaylist;
        change.Playlist = AName;
        change.Comment = AComment;
        change.Picture = APicture;
        change.Timestamp = playlist->Timestamp;
        m_pending << change;
        // A client may unregister another one from inside its callback.
        const QList<IOrsenPlaylistClient *> clients = m_clients;
        for (IOrsenPlaylistClient *client : clients) {
            // The loop runs over a copy, and this test skips a client that has left the list in
            // the meantime.
            if (m_clients.contains(client))
                client->OnAddPlaylist(id);
        }
    });
}

TOrsenResult TOrsenPlaylistAutoObject::AddItemToPlaylist(
    const QString &APlaylistName, const QString &AFilename, const QString &AArtist, const QString &ATitle,
    const QString &AAlbum, const QString &AGenre, int ALength, int AYear, const QString &ARemix,
    const QString &ASubtitle, int ABitrate, const QString &AComment, const QString &ATrack, int ARating,
    bool AExistCheck, bool AHasSubtracks)
{
    // Looked up before guarded(), so an unknown name gets its own message and nothing is added.
    const int index = m_store->PlaylistCollection.IndexOfName(APlaylistName);
    if (index < 0)
        return TOrsenResult::Failure(QStringLiteral("No such playlist (%1)").arg(APlaylistName));
    return guarded([&] {
        TPlaylistItem *playlist = m_store->PlaylistCollection.GetItem(index);
        if (AExistCheck && playlist->EntryCollection.IndexOfFile(AFilename) >= 0)
            return;
        // Only the low byte of the rating is kept: 261 would be stored as 5.
        TPlaylistEntryItem *entry =
            playlist->AddEntry(AFilename, AArtist, ATitle, AAlbum, AGenre, ARemix, ASubtitle, AComment,
                               quint8(ARating & 0xFF), AYear, quint32(ALength), quint32(ABitrate), ATrack, 0);
        TPendingChange change;
        change.Kind = TPendingChange::TKind::AddItem;
        change.Playlist = APlaylistName;
        change.ExistCheck = AExistCheck;
        // Queues a copy of the entry as it stands at the moment of the call, so it must run after
        // the subtracks are read. The queue needs its own copy because a later read replaces the
        // playlist's entries.
        auto remember = [&] {
            auto copy = std::make_shared<TPlaylistEntryItem>();
            copy->Assign(*entry);
            change.Entry = std::move(copy);
            m_pending << change;
        };
        if (!AHasSubtracks) {
            remember();
            return;
        }
        TMP3Object mp3;
        try {
            // The entry stands without its subtracks when they cannot be read.
            ReadEntrySubtracks(*entry, AFilename, mp3, *m_subtracks);
        } catch (...) {
            // The entry is already in the playlist, so it is queued as well before the error goes
            // on; the caller gets a Failure although the entry was added.
            remember();
            throw;
        }
        remember();
    });
}

// The others are told before the new client joins the list, so it gets no notice about itself. The
// ID it receives is its position in the list at that moment.
TOrsenResult TOrsenPlaylistAutoObject::RegisterClient(IOrsenPlaylistClient *AClient, int &AThisClientsID)
{
    return guarded([&] {
        if (!AClient)
            throw std::invalid_argument("RegisterClient: no client given");
        const QString name = AClient->PlaylistClientName();
        const QList<IOrsenPlaylistClient *> clients = m_clients;
        for (IOrsenPlaylistClient *client : clients) {
            if (m_clients.contains(client))
                client->OnClientConnected(name);
        }
        m_clients.append(AClient);
        AThisClientsID = int(m_clients.size()) - 1;
    });
}

TOrsenResult TOrsenPlaylistAutoObject::SavePlaylist()
{
    return guarded([&] { writeStore(); });
}

TOrsenResult TOrsenPlaylistAutoObject::ClientName(int AIndex, QString &AName)
{
    return guarded([&] { AName = clientAt(AIndex)->PlaylistClientName(); });
}

TOrsenResult TOrsenPlaylistAutoObject::UnregisterClient(int AIndex)
{
    return guarded([&] {
        // The name is fetched while the index still leads to the client. The client that leaves is
        // not told, only those that remain.
        const QString name = clientAt(AIndex)->PlaylistClientName();
        m_clients.removeAt(AIndex);
        const QList<IOrsenPlaylistClient *> clients = m_clients;
        for (IOrsenPlaylistClient *client : clients) {
            if (m_clients.contains(client))
                client->OnClientDisconnected(name);
        }
    });
}

// Additions not yet saved survive this, as they are replayed on what was read. If the file is
// missing, the store in memory is written out instead.
TOrsenResult TOrsenPlaylistAutoObject::ReReadPlaylist()
{
    return guarded([&] { readOrCreateStore(); });
}

TOrsenResult TOrsenPlaylistAutoObject::GetPlaylistLockState(const QString &APlaylistName, int &AResult)
{
    return guarded([&] {
        // An unknown playlist is no failure here; the result stays 0.
        AResult = 0;
        const int index = m_store->PlaylistCollection.IndexOfName(APlaylistName);
        if (index >= 0)
            AResult = int(m_store->PlaylistCollection.GetItem(index)->LockedState);
    });
}
