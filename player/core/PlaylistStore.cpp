#include "PlaylistStore.h"

#include "PublishedProperties.h"

#include "platform/AppFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <optional>

using namespace ComponentStream;
using namespace PublishedProperties;

namespace {

const char *const kLockedStateNames[] = {"lsNormal", "lsLocked", "lsPasswordLocked"};

constexpr int kMaxKeptStores = 100;

TStoreIdentity identityOf(const struct stat &info)
{
    TStoreIdentity identity;
    identity.Exists = true;
    identity.Size = qint64(info.st_size);
    identity.ModifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    identity.Device = quint64(info.st_dev);
    identity.Inode = quint64(info.st_ino);
    return identity;
}

// The bytes of the file and what it was when they were read.
QByteArray readStoreFile(const QString &fileName, const QString &what, TStoreIdentity &identity)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open the %1 \"%2\": %3").arg(what, fileName, file.errorString()));
    struct stat info {};
    if (::fstat(file.handle(), &info) != 0)
        throw Error(QStringLiteral("Cannot read the %1 \"%2\"").arg(what, fileName));
    identity = identityOf(info);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read the %1 \"%2\": %3").arg(what, fileName, file.errorString()));
    return bytes;
}

// Bytes that are no store are kept aside first: they may be the user's only copy.
[[noreturn]] void throwUnreadable(const QString &fileName, const QString &what, const QByteArray &bytes,
                                  const Error &why)
{
    const QString kept = PlaylistStore::KeepUnreadableStore(fileName, bytes);
    throw EStoreUnreadable(QStringLiteral("The %1 \"%2\" cannot be read: %3. %4")
                               .arg(what, fileName, why.message(),
                                    kept.isEmpty() ? QStringLiteral("No copy of it could be kept.")
                                                   : QStringLiteral("It is kept as \"%1\".").arg(kept)),
                           kept);
}

const QString &storeWhat()
{
    static const QString what = QStringLiteral("playlist store");
    return what;
}

// What a writer checks of a store it is about to replace.
void checkStoreBytes(QByteArrayView bytes)
{
    TPlaylistHandler check;
    PlaylistStore::ReadStoreBytes(bytes, check);
}

// --- the stored properties of each class --------------------------------------------

// Properties whose value is more than a plain field: written and read by the class's own code.
enum StoreSpecial : int {
    kStoreMixEntries = 1,
    kStoreEntries,
    kStorePlaylists,
    kStoreTimestamp,
    kStoreLockedState
};

const ClassFields<TPlaylistEntryMixItem> &mixFields()
{
    using M = TPlaylistEntryMixItem;
    static const ClassFields<M> table{QStringLiteral("TPlaylistEntryMixItem"),
                                      {
                                          textField<M>(QStringLiteral("Artist"), &M::Artist),
                                          textField<M>(QStringLiteral("Title"), &M::Title),
                                          textField<M>(QStringLiteral("Subtitle"), &M::Subtitle),
                                          textField<M>(QStringLiteral("Genre"), &M::Genre),
                                          textField<M>(QStringLiteral("Remix"), &M::Remix),
                                          int32Field<M>(QStringLiteral("Year"), &M::Year),
                                          uint32Field<M>(QStringLiteral("Length"), &M::Length),
                                          uint32Field<M>(QStringLiteral("PlayCounter"), &M::PlayCounter),
                                          byteField<M>(QStringLiteral("Rating"), &M::Rating),
                                      }};
    return table;
}

const ClassFields<TPlaylistEntryItem> &entryFields()
{
    using E = TPlaylistEntryItem;
    static const ClassFields<E> table{
        QStringLiteral("TPlaylistEntryItem"),
        {
            specialField<E>(QStringLiteral("MixEntryCollection"), kStoreMixEntries),
            textField<E>(QStringLiteral("Filename"), &E::Filename),
            textField<E>(QStringLiteral("Artist"), &E::Artist),
            textField<E>(QStringLiteral("Album"), &E::Album),
            textField<E>(QStringLiteral("Title"), &E::Title),
            textField<E>(QStringLiteral("Subtitle"), &E::Subtitle),
            textField<E>(QStringLiteral("Genre"), &E::Genre),
            textField<E>(QStringLiteral("Remix"), &E::Remix),
            textField<E>(QStringLiteral("Comment"), &E::Comment),
            int32Field<E>(QStringLiteral("Year"), &E::Year),
            uint32Field<E>(QStringLiteral("Bitrate"), &E::Bitrate),
            uint32Field<E>(QStringLiteral("Length"), &E::Length),
            uint32Field<E>(QStringLiteral("PlayCounter"), &E::PlayCounter),
            textField<E>(QStringLiteral("Track"), &E::Track),
            byteField<E>(QStringLiteral("Rating"), &E::Rating),
        }};
    return table;
}

const ClassFields<TPlaylistItem> &playlistFields()
{
    using P = TPlaylistItem;
    static const ClassFields<P> table{
        QStringLiteral("TPlaylistItem"),
        {
            specialField<P>(QStringLiteral("Timestamp"), kStoreTimestamp),
            textField<P>(QStringLiteral("DisplayName"), &P::DisplayName),
            textField<P>(QStringLiteral("Comment"), &P::Comment),
            specialField<P>(QStringLiteral("EntryCollection"), kStoreEntries),
            textField<P>(QStringLiteral("PictureFilename"), &P::PictureFilename),
            specialField<P>(QStringLiteral("LockedState"), kStoreLockedState),
            textField<P>(QStringLiteral("Password"), &P::Password),
        }};
    return table;
}

const ClassFields<TPlaylistHandler> &handlerFields()
{
    using H = TPlaylistHandler;
    static const ClassFields<H> table{
        QStringLiteral("TPlaylistHandler"),
        {
            textField<H>(QStringLiteral("Version"), &H::Version),
            specialField<H>(QStringLiteral("PlaylistCollection"), kStorePlaylists),
        }};
    return table;
}

// --- writing ----------------------------------------------------------------------

template <typename T, typename Write>
Value collectionOf(const TOwningCollection<T> &collection, Write &&write)
{
    std::vector<CollectionItem> items(size_t(collection.Count()));
    for (int i = 0; i < collection.Count(); ++i)
        items[size_t(i)].properties = write(*collection.GetItem(i));
    return Value::collection(std::move(items));
}

PropertyList mixProperties(const TPlaylistEntryMixItem &m)
{
    return writeFields(mixFields(), m, [](int) { return std::optional<Value>(); });
}

PropertyList entryProperties(const TPlaylistEntryItem &e)
{
    return writeFields(entryFields(), e, [&](int) -> std::optional<Value> {
        return collectionOf(e.MixEntryCollection, mixProperties);
    });
}

PropertyList playlistProperties(const TPlaylistItem &p)
{
    return writeFields(playlistFields(), p, [&](int special) -> std::optional<Value> {
        switch (special) {
        case kStoreTimestamp:
            if (p.Timestamp == 0)
                return std::nullopt;
            return Value::extended(p.Timestamp);
        case kStoreLockedState:
            return Value::identifier(QString::fromLatin1(kLockedStateNames[int(p.LockedState)]));
        default:
            return collectionOf(p.EntryCollection, entryProperties);
        }
    });
}

// The same tree written straight into the file's bytes: a large store would
// otherwise be built once more as components and copied twice.
template <typename T, typename Write>
void streamCollection(StreamWriter &out, const QString &name, const TOwningCollection<T> &collection,
                      Write &&write)
{
    out.beginCollection(name);
    for (int i = 0; i < collection.Count(); ++i) {
        out.beginItem();
        write(out, *collection.GetItem(i));
    }
    out.end();
}

void streamMix(StreamWriter &out, const TPlaylistEntryMixItem &m)
{
    streamFields(out, mixFields(), m, [](int) {});
}

void streamEntry(StreamWriter &out, const TPlaylistEntryItem &e)
{
    streamFields(out, entryFields(), e, [&](int) {
        streamCollection(out, QStringLiteral("MixEntryCollection"), e.MixEntryCollection, streamMix);
    });
}

void streamPlaylist(StreamWriter &out, const TPlaylistItem &p)
{
    streamFields(out, playlistFields(), p, [&](int special) {
        switch (special) {
        case kStoreTimestamp:
            if (p.Timestamp != 0)
                out.property(QStringLiteral("Timestamp"), Value::extended(p.Timestamp));
            break;
        case kStoreLockedState:
            out.property(QStringLiteral("LockedState"),
                         Value::identifier(QString::fromLatin1(kLockedStateNames[int(p.LockedState)])));
            break;
        default:
            streamCollection(out, QStringLiteral("EntryCollection"), p.EntryCollection, streamEntry);
            break;
        }
    });
}

// A size hint, so the bytes are not moved while they grow.
qsizetype estimatedStoreSize(const TPlaylistHandler &handler)
{
    qsizetype size = 256;
    const TPlaylistCollection &playlists = handler.PlaylistCollection;
    for (int i = 0; i < playlists.Count(); ++i) {
        const TPlaylistItem *p = playlists.GetItem(i);
        size += 256;
        for (int e = 0; e < p->EntryCount(); ++e) {
            const TPlaylistEntryItem *entry = p->EntryCollection.GetEntry(e);
            size += 160 + entry->Filename.size() + entry->Artist.size() + entry->Title.size() +
                    entry->Album.size() + entry->Genre.size() + entry->Comment.size() +
                    entry->MixEntryCollection.Count() * 96;
        }
    }
    return size;
}

// --- reading ----------------------------------------------------------------------

TLockedState readLockedState(const Property &p, const QString &owner)
{
    const QString name = expectIdentifier(p, owner);
    for (int i = 0; i < 3; ++i) {
        if (name == QLatin1String(kLockedStateNames[i]))
            return TLockedState(i);
    }
    throw Error(QStringLiteral("Error reading %1.%2: Invalid property value %3").arg(owner, p.name, name));
}

// A collection property clears the collection before its items are read.
template <typename Collection, typename Read>
void readCollection(const Property &p, const QString &owner, Collection &collection, Read &&read)
{
    const std::vector<CollectionItem> &items = expectCollection(p, owner);
    collection.Clear();
    collection.Reserve(int(items.size()));
    for (const CollectionItem &item : items)
        read(item.properties, *collection.Add());
}

void readMix(const PropertyList &properties, TPlaylistEntryMixItem &m)
{
    readFields(mixFields(), properties, m, [](int, const Property &, const QString &) {});
}

void readEntry(const PropertyList &properties, TPlaylistEntryItem &e)
{
    readFields(entryFields(), properties, e, [&](int, const Property &p, const QString &owner) {
        readCollection(p, owner, e.MixEntryCollection, readMix);
    });
}

void readPlaylist(const PropertyList &properties, TPlaylistItem &playlist)
{
    readFields(playlistFields(), properties, playlist,
               [&](int special, const Property &p, const QString &owner) {
                   switch (special) {
                   case kStoreTimestamp:
                       playlist.Timestamp = expectDouble(p, owner);
                       break;
                   case kStoreLockedState:
                       playlist.LockedState = readLockedState(p, owner);
                       break;
                   default:
                       readCollection(p, owner, playlist.EntryCollection, readEntry);
                       break;
                   }
               });
}

} // namespace

namespace PlaylistStore {

Component ToComponent(const TPlaylistHandler &handler)
{
    Component root;
    root.className = handlerFields().className;
    root.properties = writeFields(handlerFields(), handler, [&](int) -> std::optional<Value> {
        return collectionOf(handler.PlaylistCollection, playlistProperties);
    });
    return root;
}

void FromComponent(const Component &root, TPlaylistHandler &handler)
{
    const QString &handlerClass = handlerFields().className;
    if (root.className != handlerClass)
        throw Error(QStringLiteral("Not a playlist store: its root is a %1, not a %2")
                        .arg(root.className, handlerClass));
    // Read aside first, so a bad file changes nothing.
    TPlaylistHandler read;
    read.Version = handler.Version;
    bool hasPlaylists = false;
    readFields(handlerFields(), root.properties, read, [&](int, const Property &p, const QString &owner) {
        readCollection(p, owner, read.PlaylistCollection, readPlaylist);
        hasPlaylists = true;
    });
    handler.Version = read.Version;
    if (hasPlaylists)
        handler.PlaylistCollection.Swap(read.PlaylistCollection);
}

QString KeepUnreadableStore(const QString &fileName, const QByteArray &bytes)
{
    for (int n = 1; n <= kMaxKeptStores; ++n) {
        const QString candidate =
            fileName + QStringLiteral(".bad") + (n == 1 ? QString() : QString::number(n));
        QFile file(candidate);
        if (!file.exists() && !QFileInfo(candidate).isSymLink()) {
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

void ReadStoreBytes(QByteArrayView file, TPlaylistHandler &handler)
{
    FromComponent(readResource(file), handler);
}

namespace {

void streamStore(StreamWriter &out, const TPlaylistHandler &handler)
{
    const ClassFields<TPlaylistHandler> &table = handlerFields();
    out.beginComponent(table.className);
    streamFields(out, table, handler, [&](int) {
        streamCollection(out, QStringLiteral("PlaylistCollection"), handler.PlaylistCollection,
                         streamPlaylist);
    });
    out.end(); // no children
}

// Thrown out of the comparison at the first difference.
struct TStoreDiffers {};

} // namespace

bool StoreBytesEqual(const TPlaylistHandler &handler, const QByteArray &bytes)
{
    qsizetype at = 0;
    qsizetype sizeAt = -1;
    auto compare = [&](QByteArrayView piece) {
        if (at + piece.size() > bytes.size())
            throw TStoreDiffers();
        // The header's data size is sent as 0; it is compared at the end.
        QByteArray first;
        if (at == 0 && sizeAt + 4 <= piece.size()) {
            first = piece.toByteArray();
            std::memcpy(first.data() + sizeAt, bytes.constData() + sizeAt, 4);
            piece = first;
        }
        if (std::memcmp(piece.data(), bytes.constData() + at, size_t(piece.size())) != 0)
            throw TStoreDiffers();
        at += piece.size();
    };
    try {
        StreamWriter out(handlerFields().className, compare);
        sizeAt = out.SizeFieldOffset();
        streamStore(out, handler);
        out.finish();
        if (at != bytes.size())
            return false;
        const qsizetype size = out.StreamSize();
        for (int i = 0; i < 4; ++i) {
            if (quint8(bytes[sizeAt + i]) != quint8((quint64(size) >> (8 * i)) & 0xFF))
                return false;
        }
        return true;
    } catch (const TStoreDiffers &) {
        return false;
    }
}

QByteArray WriteStoreBytes(const TPlaylistHandler &handler)
{
    const ClassFields<TPlaylistHandler> &table = handlerFields();
    StreamWriter out(table.className, estimatedStoreSize(handler));
    streamStore(out, handler);
    return out.finish();
}

} // namespace PlaylistStore

TStoreIdentity TStoreIdentity::Of(const QString &fileName)
{
    struct stat info {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return TStoreIdentity();
    return identityOf(info);
}

void ReadStore(const QString &fileName, TPlaylistHandler &handler, TStoreIdentity *identity)
{
    PlaylistStore::ReadFile(
        fileName, storeWhat(), [&](QByteArrayView bytes) { PlaylistStore::ReadStoreBytes(bytes, handler); },
        identity);
}

void WriteStore(const QString &fileName, const TPlaylistHandler &handler, const TStoreIdentity *expected,
                TStoreIdentity *written)
{
    PlaylistStore::WriteFileBytes(
        fileName, storeWhat(), [&] { return PlaylistStore::WriteStoreBytes(handler); }, checkStoreBytes,
        expected, written);
}

void WriteStoreFile(const QString &fileName, const QByteArray &storeBytes, const TStoreIdentity *expected,
                    TStoreIdentity *written)
{
    PlaylistStore::WriteFileBytes(
        fileName, storeWhat(), [&] { return storeBytes; }, checkStoreBytes, expected, written);
}

namespace PlaylistStore {

void ReadFile(const QString &fileName, const QString &what, const TParse &parse, TStoreIdentity *identity)
{
    TStoreIdentity read;
    const QByteArray bytes = readStoreFile(fileName, what, read);
    if (identity)
        *identity = read;
    try {
        parse(bytes);
    } catch (const Error &e) {
        throwUnreadable(fileName, what, bytes, e);
    }
    if (identity)
        identity->Verified = true;
}

void WriteFile(const QString &fileName, const QString &what, const Component &root, const TParse &check,
               const TStoreIdentity *expected, TStoreIdentity *written)
{
    WriteFileBytes(
        fileName, what, [&] { return writeResource(root); }, check, expected, written);
}

void WriteFileBytes(const QString &fileName, const QString &what, const std::function<QByteArray()> &bytesOf,
                    const TParse &check, const TStoreIdentity *expected, TStoreIdentity *written)
{
    if (fileName.isEmpty())
        throw Error(QStringLiteral("Cannot write the %1: no file name").arg(what));
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!AppFolders::ensureFolder(folder))
        throw Error(QStringLiteral("Cannot create the folder \"%1\" of the %2").arg(folder, what));
    if (expected && TStoreIdentity::Of(fileName) != *expected)
        throw EStoreChanged(
            QStringLiteral("The %1 \"%2\" was written by another program meanwhile").arg(what, fileName));
    if (!(expected && expected->Verified) && QFileInfo::exists(fileName)) {
        TStoreIdentity now;
        const QByteArray bytes = readStoreFile(fileName, what, now);
        try {
            check(bytes);
        } catch (const Error &e) {
            if (KeepUnreadableStore(fileName, bytes).isEmpty())
                throw EStoreUnreadable(
                    QStringLiteral("The %1 \"%2\" cannot be read (%3) and no copy of it could be "
                                   "kept, so it is not overwritten.")
                        .arg(what, fileName, e.message()),
                    QString());
        }
    }
    const QByteArray data = bytesOf();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
    if (written) {
        *written = TStoreIdentity::Of(fileName);
        written->Verified = written->Exists;
    }
}

} // namespace PlaylistStore
