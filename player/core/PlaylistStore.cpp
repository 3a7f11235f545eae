/*
 * Reads and writes the playlist store, a component stream whose root holds the playlists, their
 * entries and the entries' mix items. One field table per class drives both directions, with
 * callbacks for values that are more than a plain field. Reading parses the stream directly, falls
 * back to a component tree when that fails, and hands the result over only after the whole file
 * was read. Entries read directly stay as bytes until asked for. Writing first makes sure that the
 * file being replaced is the expected one and is either readable or kept aside.
 */
#include "PlaylistStore.h"

#include "PublishedProperties.h"

#include "platform/AppFolders.h"
#include "platform/CheckedSaveFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <optional>

using namespace ComponentStream;
using namespace PublishedProperties;

namespace {

// Indexed by the number of the TLockedState value and searched by name when reading, so the names
// must stand in the order of the enum: lsLocked is 1 both ways.
const char *const kLockedStateNames[] = {"lsNormal", "lsLocked", "lsPasswordLocked"};

constexpr int kMaxKeptStores = 100;

TStoreIdentity identityOf(const struct stat &info)
{
    TStoreIdentity identity;
    identity.Exists = true;
    identity.Size = qint64(info.st_size);
    // Seconds and nanoseconds in one number, so two writes within a second can still be told
    // apart: 2 s and 5 ns give 2000000005.
    identity.ModifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    identity.Device = quint64(info.st_dev);
    identity.Inode = quint64(info.st_ino);
    return identity;
}

// A large store's bytes go to huge pages where the kernel offers them: in a virtual
// machine the first touch of each small page of a fresh 40 MB buffer took longer
// than reading the file into it. Only advice: refused, the read takes longer.
void adviseHugePages(QByteArray &bytes)
{
    constexpr quintptr kHugePage = 2 * 1024 * 1024;
    const auto start = quintptr(bytes.data());
    // Rounds the start up and the end down to whole 2 MB pages, so no memory outside the buffer is
    // advised. A buffer from 5 MB to 13 MB yields 6 MB to 12 MB, three pages; one too small to
    // hold a whole page yields nothing.
    const quintptr begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (start + quintptr(bytes.size())) & ~(kHugePage - 1);
    if (end > begin)
        (void)::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

// The bytes of the file and what it was when they were read.
QByteArray readStoreFile(const QString &fileName, const QString &what, TStoreIdentity &identity)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open the %1 \"%2\": %3").arg(what, fileName, file.errorString()));
    struct stat info {};
    // Asked of the open handle and not of the name, so the identity belongs to the file being read
    // even if another takes its name meanwhile.
    if (::fstat(file.handle(), &info) != 0)
        throw Error(QStringLiteral("Cannot read the %1 \"%2\"").arg(what, fileName));
    identity = identityOf(info);
    // Sized by the file, so the buffer can be placed before it is filled; what the
    // file has more by now is read after it.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    adviseHugePages(bytes);
    const qint64 got = file.read(bytes.data(), bytes.size());
    if (got >= 0) {
        // A file that shrank since the size was taken gives fewer bytes, and the unfilled rest of
        // the buffer must not reach the parser.
        bytes.truncate(qsizetype(got));
        bytes += file.readAll();
    }
    if (got < 0 || file.error() != QFileDevice::NoError)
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
void checkStoreBytes(const QByteArray &bytes)
{
    TPlaylistHandler check;
    PlaylistStore::ReadStoreBytes(bytes, check);
}

// --- the stored properties of each class --------------------------------------------

// Properties whose value is more than a plain field: written and read by the class's own code.
enum StoreSpecial : int {
    // The numbers reach the callbacks of the field functions. The playlist callbacks treat a
    // number without a case of its own as the entry collection, so a new playlist special needs a
    // case in playlistProperties, streamPlaylist and readPlaylist.
    kStoreMixEntries = 1,
    kStoreEntries,
    kStorePlaylists,
    kStoreTimestamp,
    kStoreLockedState
};

// Built once on first use and shared by the tree and stream forms of reading and writing, so a
// field added to the table is handled by all four. The tables below work the same way.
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
            // A zero timestamp is left out; streamPlaylist does the same, and the two must agree
            // for both forms to describe the same store.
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
    const auto item = [&](const T &value) {
        out.beginItem();
        write(out, value);
    };
    if (const TPendingItems<T> *pending = collection.Pending()) {
        // Made one at a time for the writer, and not kept.
        pending->Make([&](std::unique_ptr<T> made) { item(*made); });
    } else {
        for (int i = 0; i < collection.Count(); ++i)
            item(*collection.GetItem(i));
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
    // Allows 256 bytes for the root and for each playlist, then 256 for each deferred entry, or
    // 160 plus text lengths and 96 per mix item for a made one. A single playlist with ten
    // deferred entries gives 256 + 256 + 2560 = 3072. Text lengths count characters, not encoded
    // bytes.
    qsizetype size = 256;
    const TPlaylistCollection &playlists = handler.PlaylistCollection;
    for (int i = 0; i < playlists.Count(); ++i) {
        const TPlaylistItem *p = playlists.GetItem(i);
        size += 256;
        if (p->EntryCollection.Pending()) {
            size += qsizetype(p->EntryCount()) * 256; // not made for a guess
            continue;
        }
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
    // The comparison is exact, case included, and the place in kLockedStateNames is the value:
    // lsPasswordLocked gives 2. An unknown name fails the whole read.
    const QString name = expectIdentifier(p, owner);
    for (int i = 0; i < 3; ++i) {
        if (name == QLatin1String(kLockedStateNames[i]))
            return TLockedState(i);
    }
    throw Error(QStringLiteral("Error reading %1.%2: Invalid property value %3").arg(owner, p.name, name));
}

// A collection property clears the collection before its items are read. In is
// where the properties come from (TreeProperties or StreamProperties).
template <typename In, typename Collection, typename Read>
void readCollection(In &in, const QString &owner, Collection &collection, Read &&read)
{
    // Clearing first means that a collection property met twice keeps the items of the last one,
    // and that the entry object reused by readEntries does not gather mix items from entry to
    // entry.
    collection.Clear();
    in.items(owner, [&](In &item) { read(item, *collection.Add()); });
}

template <typename In> void readMix(In &in, TPlaylistEntryMixItem &m)
{
    readFieldsFrom(mixFields(), in, m, [](int, In &, const QString &) {});
}

template <typename In> void readEntry(In &in, TPlaylistEntryItem &e)
{
    readFieldsFrom(entryFields(), in, e, [&](int, In &p, const QString &owner) {
        readCollection(p, owner, e.MixEntryCollection, readMix<In>);
    });
}

// The overload for the tree reads all entries at once, since the tree is already in memory; the
// stream overload below defers them. readPlaylist picks one by the type of its reader.
void readEntries(TreeProperties &in, const QString &owner, TPlaylistEntryCollection &entries)
{
    readCollection(in, owner, entries, readEntry<TreeProperties>);
}

// The entries of one playlist, made from the file's bytes when first asked for.
class TStoreEntries final : public TPendingItems<TPlaylistEntryItem> {
public:
    TStoreEntries(const QByteArray &file, StreamReader::Mark at, int count)
        : m_file(file), m_at(at), m_count(count)
    {
    }
    int Count() const override { return m_count; }
    void Make(const std::function<void(std::unique_ptr<TPlaylistEntryItem>)> &take) const override
    {
        // A fresh reader per call, set to the mark, leaves this object unchanged, so the entries
        // can be made several times: for each save while they are pending, and for their first
        // use.
        StreamReader reader(m_file, m_at);
        reader.beginCollection();
        StreamProperties::readItems(reader, [&](StreamProperties &item) {
            auto entry = std::make_unique<TPlaylistEntryItem>();
            readEntry(item, *entry);
            take(std::move(entry));
        });
    }

private:
    // Shares the buffer of the whole file, which therefore stays in memory at least as long as
    // this object does.
    QByteArray m_file;
    StreamReader::Mark m_at;
    int m_count;
};

// Straight from the file the entries are only checked, their texts unread, each read
// over the one before, and made when first asked for: most playlists of a large store
// are not looked at in a session, and making them all took most of the player's start.
void readEntries(StreamProperties &in, const QString &owner, TPlaylistEntryCollection &entries)
{
    StreamReader &reader = in.reader();
    // Taken before items() consumes the collection, because TStoreEntries has to start at its
    // beginning.
    const StreamReader::Mark at = reader.mark();
    TPlaylistEntryItem checked;
    int count = 0;
    reader.skipTexts(true);
    in.items(owner, [&](StreamProperties &item) {
        // Going through each entry here brings faults in its structure out while the store is
        // being read, and not later when the entries are first used.
        readEntry(item, checked);
        ++count;
    });
    // Texts are wanted again for the properties of this and the following playlists. An Error on
    // the way leaves skipping on, but the reader is then dropped with the failed read.
    reader.skipTexts(false);
    entries.Defer(std::make_shared<TStoreEntries>(reader.file(), at, count));
}

template <typename In> void readPlaylist(In &in, TPlaylistItem &playlist)
{
    readFieldsFrom(playlistFields(), in, playlist, [&](int special, In &p, const QString &owner) {
        switch (special) {
        case kStoreTimestamp:
            playlist.Timestamp = expectDouble(p.property(), owner);
            break;
        case kStoreLockedState:
            playlist.LockedState = readLockedState(p.property(), owner);
            break;
        default:
            readEntries(p, owner, playlist.EntryCollection);
            break;
        }
    });
}

// The root's properties into the handler, all or nothing: read aside, and taken once
// finish() has read the rest of the file.
template <typename In, typename Finish>
void readRoot(const QString &className, In &in, TPlaylistHandler &handler, Finish &&finish)
{
    const QString &handlerClass = handlerFields().className;
    if (className != handlerClass)
        throw Error(
            QStringLiteral("Not a playlist store: its root is a %1, not a %2").arg(className, handlerClass));
    // Filled instead of handler, so an Error at any point leaves the caller's data as it was. The
    // version is copied in so that a file without a Version property leaves the handler's own.
    TPlaylistHandler read;
    read.Version = handler.Version;
    bool hasPlaylists = false;
    readFieldsFrom(handlerFields(), in, read, [&](int, In &p, const QString &owner) {
        readCollection(p, owner, read.PlaylistCollection, readPlaylist<In>);
        hasPlaylists = true;
    });
    // This step may still throw, so it has to run before the first assignment to handler.
    finish();
    handler.Version = read.Version;
    // A file with no PlaylistCollection at all leaves the handler's playlists alone, whereas an
    // empty collection replaces them with none. Swapping hands the playlists over without copying;
    // the old ones go away with read.
    if (hasPlaylists)
        handler.PlaylistCollection.Swap(read.PlaylistCollection);
}

} // namespace

namespace PlaylistStore {

// A large store held once more as a component tree would cost several times the
// store itself.
void ReadStoreBytesDirect(const QByteArray &file, TPlaylistHandler &handler)
{
    StreamReader reader(file);
    StreamProperties in(reader);
    readRoot(reader.beginRoot(), in, handler, [&] { reader.endRoot(); });
}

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
    TreeProperties in(root.properties);
    // The tree was read completely before it got here, so there is nothing left for finish to do.
    readRoot(root.className, in, handler, [] {});
}

// Returns the name of a copy holding exactly these bytes, or an empty string when none could be
// kept. Names run from .bad and .bad2 to .bad100; a taken one met on the way with the same bytes
// is reused, which keeps repeated opening of a broken store from piling up copies.
QString KeepUnreadableStore(const QString &fileName, const QByteArray &bytes)
{
    for (int n = 1; n <= kMaxKeptStores; ++n) {
        const QString candidate =
            fileName + QStringLiteral(".bad") + (n == 1 ? QString() : QString::number(n));
        QFile file(candidate);
        // exists() follows links and is false for a dangling one, so the link itself is asked for
        // too; its name then counts as taken and the next one is tried.
        if (!file.exists() && !QFileInfo(candidate).isSymLink()) {
            // The bytes that failed, not whatever the file holds by now.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return QString();
            // Only a copy written in full and flushed counts; a partial one is removed, or it
            // would take up a name and look like a kept store.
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

void ReadStoreBytes(const QByteArray &file, TPlaylistHandler &handler)
{
    // A failed direct read leaves handler untouched, which is what makes a second read into it
    // possible. If the tree form reads the bytes after all, the store is accepted.
    try {
        ReadStoreBytesDirect(file, handler);
    } catch (const Error &) {
        // Read as a whole first, a file with several faults is told by the one it
        // always was.
        FromComponent(readResource(file), handler);
    }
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

// Writes the store as WriteStoreBytes would, but compares each piece with the bytes at the same
// offset in place of collecting it, so no second copy of the whole store is built and the work
// stops at the first difference.
bool StoreBytesEqual(const TPlaylistHandler &handler, const QByteArray &bytes)
{
    qsizetype at = 0;
    qsizetype sizeAt = -1;
    auto compare = [&](QByteArrayView piece) {
        if (at + piece.size() > bytes.size())
            throw TStoreDiffers();
        // The header's data size is sent as 0; it is compared at the end.
        QByteArray first;
        // Puts the size from bytes into a copy of the first piece, so those four bytes cannot
        // count as a difference yet. The copy is declared outside this block because piece, only a
        // view, refers to it afterwards.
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
            // The size is stored lowest byte first: 1000 is 0x3E8 and has to appear as E8 03 00
            // 00.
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
        fileName, storeWhat(),
        [&](const QByteArray &bytes) { PlaylistStore::ReadStoreBytes(bytes, handler); }, identity);
}

// The bytes are made by a callback, so a write that is refused earlier never serializes the
// handler.
void WriteStore(const QString &fileName, const TPlaylistHandler &handler, const TStoreIdentity *expected,
                TStoreIdentity *written)
{
    PlaylistStore::WriteFileBytes(
        fileName, storeWhat(), [&] { return PlaylistStore::WriteStoreBytes(handler); }, checkStoreBytes,
        expected, written);
}

// Takes bytes that are already made. They are written as given: checkStoreBytes looks at the file
// being replaced, not at storeBytes.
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
    // Handed out before parsing, so a caller has the identity of an unreadable file too; Verified
    // follows only once parse has returned.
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

// Refuses in this order: no name, no folder, a file changed by others, an unreadable file that
// cannot be kept. Only then are the bytes made and the file replaced, so each of these failures
// leaves the old file as it was.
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
    // Verified says that these contents were parsed or written earlier, and the comparison above
    // found the file unchanged, so reading and checking it again is spared. In other cases an
    // existing file is checked before it is lost.
    if (!(expected && expected->Verified) && QFileInfo::exists(fileName)) {
        TStoreIdentity now;
        const QByteArray bytes = readStoreFile(fileName, what, now);
        try {
            check(bytes);
        } catch (const Error &e) {
            // Once a copy is kept the write goes on and replaces the unreadable file; without one
            // it is refused, as the only copy would be lost.
            if (KeepUnreadableStore(fileName, bytes).isEmpty())
                throw EStoreUnreadable(
                    QStringLiteral("The %1 \"%2\" cannot be read (%3) and no copy of it could be "
                                   "kept, so it is not overwritten.")
                        .arg(what, fileName, e.message()),
                    QString());
        }
    }
    // Made before the target is opened for writing, so an Error while serializing leaves the old
    // file in place.
    const QByteArray data = bytesOf();
    CheckedSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
    if (written) {
        *written = TStoreIdentity::Of(fileName);
        // These contents came from this writer, so the next write that passes this identity as
        // expected needs no check of them.
        written->Verified = written->Exists;
    }
}

} // namespace PlaylistStore
