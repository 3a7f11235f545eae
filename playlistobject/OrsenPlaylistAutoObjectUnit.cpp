#include "OrsenPlaylistAutoObjectUnit.h"

#include "player/core/PlaylistStore.h"

#include "platform/KeyStore.h"
#include "tagmodel/MP3Object.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kMaxKeptStores = 100;

// A store that could not be read is the user's only copy of their playlists: it is
// kept beside itself before anything can be written over it. Returns the name it
// is kept under (an earlier copy of the same bytes counts), empty when it could not.
QString keepUnreadableStore(const QString &path, const QByteArray &bytes)
{
    for (int n = 1; n <= kMaxKeptStores; ++n) {
        const QString candidate = path + QStringLiteral(".bad") + (n == 1 ? QString() : QString::number(n));
        QFile file(candidate);
        if (!file.exists()) {
            // The bytes that failed, not whatever the file holds by now.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return QString();
            if (file.write(bytes) == bytes.size() && file.flush())
                return candidate;
            file.close();
            file.remove();
            return QString();
        }
        if (file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes)
            return candidate;
    }
    return QString();
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ComponentStream::Error(
            QStringLiteral("Cannot open the playlist store \"%1\": %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ComponentStream::Error(
            QStringLiteral("Cannot read the playlist store \"%1\": %2").arg(path, file.errorString()));
    return bytes;
}

} // namespace

TOrsenPlaylistAutoObject::TOrsenPlaylistAutoObject()
    : m_store(std::make_unique<TPlaylistHandler>()), m_subtracks(std::make_unique<TSubtrackManager>())
{
    m_storePath = ReadStorePath();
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
    if (m_changed && !m_storePath.isEmpty()) {
        try {
            writeStore();
        } catch (const std::exception &) {
            // Nobody is left to tell.
        }
    }
}

void TOrsenPlaylistAutoObject::Release()
{
    delete this;
}

QString TOrsenPlaylistAutoObject::ReadStorePath()
{
    RegistryKey reg(RegistryHive::CurrentUser, true);
    if (!reg.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design\\Orsen")))
        return QString();
    return reg.readString(QStringLiteral("PlaylistPath"));
}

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
    const QByteArray bytes = readWholeFile(m_storePath);
    try {
        PlaylistStore::ReadStoreBytes(bytes, *m_store);
    } catch (const ComponentStream::Error &e) {
        const QString kept = keepUnreadableStore(m_storePath, bytes);
        throw ComponentStream::Error(QStringLiteral("The playlist store \"%1\" cannot be read: %2. %3")
                                         .arg(m_storePath, e.message(),
                                              kept.isEmpty()
                                                  ? QStringLiteral("No copy of it could be kept.")
                                                  : QStringLiteral("It is kept as \"%1\".").arg(kept)));
    }
    m_changed = false;
}

void TOrsenPlaylistAutoObject::writeStore()
{
    requireStorePath();
    WriteStore(m_storePath, *m_store);
    m_changed = false;
}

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
        const QUuid id = m_store->PlaylistCollection.Add(AName, AComment, APicture)->ID();
        m_changed = true;
        // A client may unregister another one from inside its callback.
        const QList<IOrsenPlaylistClient *> clients = m_clients;
        for (IOrsenPlaylistClient *client : clients) {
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
    const int index = m_store->PlaylistCollection.IndexOfName(APlaylistName);
    if (index < 0)
        return TOrsenResult::Failure(QStringLiteral("No such playlist (%1)").arg(APlaylistName));
    return guarded([&] {
        TPlaylistItem *playlist = m_store->PlaylistCollection.GetItem(index);
        if (AExistCheck && playlist->EntryCollection.IndexOfFile(AFilename) >= 0)
            return;
        TPlaylistEntryItem *entry =
            playlist->AddEntry(AFilename, AArtist, ATitle, AAlbum, AGenre, ARemix, ASubtitle, AComment,
                               quint8(ARating & 0xFF), AYear, quint32(ALength), quint32(ABitrate), ATrack, 0);
        m_changed = true;
        if (!AHasSubtracks)
            return;
        TMP3Object mp3;
        if (!mp3.LoadTags(AFilename, false, true, false, false))
            return; // the entry stands without its subtracks
        m_subtracks->SetXML(mp3.GetMixTag());
        for (int i = 0; i < m_subtracks->GetCount(); ++i) {
            const TSubtrack *s = m_subtracks->GetSubtrack(i);
            entry->MixEntryCollection.AddMixEntry(s->Artist, s->Title, s->Genre, s->Remix, s->Subtitle,
                                                  s->Rating, s->ReleaseYear, quint32(s->SongLength), 0);
        }
    });
}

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
        const QString name = clientAt(AIndex)->PlaylistClientName();
        m_clients.removeAt(AIndex);
        const QList<IOrsenPlaylistClient *> clients = m_clients;
        for (IOrsenPlaylistClient *client : clients) {
            if (m_clients.contains(client))
                client->OnClientDisconnected(name);
        }
    });
}

TOrsenResult TOrsenPlaylistAutoObject::ReReadPlaylist()
{
    return guarded([&] { readOrCreateStore(); });
}

TOrsenResult TOrsenPlaylistAutoObject::GetPlaylistLockState(const QString &APlaylistName, int &AResult)
{
    return guarded([&] {
        AResult = 0;
        const int index = m_store->PlaylistCollection.IndexOfName(APlaylistName);
        if (index >= 0)
            AResult = int(m_store->PlaylistCollection.GetItem(index)->LockedState);
    });
}
