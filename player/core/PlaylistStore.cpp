#include "PlaylistStore.h"

#include "platform/AppFolders.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <limits>
#include <optional>

using namespace ComponentStream;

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
QByteArray readStoreFile(const QString &fileName, TStoreIdentity &identity)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Cannot open the playlist store \"%1\": %2").arg(fileName, file.errorString()));
    struct stat info {};
    if (::fstat(file.handle(), &info) != 0)
        throw Error(QStringLiteral("Cannot read the playlist store \"%1\"").arg(fileName));
    identity = identityOf(info);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(
            QStringLiteral("Cannot read the playlist store \"%1\": %2").arg(fileName, file.errorString()));
    return bytes;
}

// Bytes that are no store are kept aside first: they may be the user's only copy.
[[noreturn]] void throwUnreadable(const QString &fileName, const QByteArray &bytes, const Error &why)
{
    const QString kept = PlaylistStore::KeepUnreadableStore(fileName, bytes);
    throw EStoreUnreadable(QStringLiteral("The playlist store \"%1\" cannot be read: %2. %3")
                               .arg(fileName, why.message(),
                                    kept.isEmpty() ? QStringLiteral("No copy of it could be kept.")
                                                   : QStringLiteral("It is kept as \"%1\".").arg(kept)),
                           kept);
}

// --- the stored properties of each class --------------------------------------------

enum class FieldKind { Text, Int32, UInt32, Byte, Special };
// Properties whose value is more than a plain field: written and read by the class's own code.
enum class Special { None, MixEntries, Entries, Playlists, Timestamp, LockedState };

template <typename T> struct Field {
    QString name;
    FieldKind kind = FieldKind::Special;
    QString T::*text = nullptr;
    qint32 T::*int32 = nullptr;
    quint32 T::*uint32 = nullptr;
    quint8 T::*byte = nullptr;
    Special special = Special::None;
};

template <typename T> Field<T> textField(const QString &name, QString T::*member)
{
    Field<T> f{name, FieldKind::Text};
    f.text = member;
    return f;
}
template <typename T> Field<T> int32Field(const QString &name, qint32 T::*member)
{
    Field<T> f{name, FieldKind::Int32};
    f.int32 = member;
    return f;
}
template <typename T> Field<T> uint32Field(const QString &name, quint32 T::*member)
{
    Field<T> f{name, FieldKind::UInt32};
    f.uint32 = member;
    return f;
}
template <typename T> Field<T> byteField(const QString &name, quint8 T::*member)
{
    Field<T> f{name, FieldKind::Byte};
    f.byte = member;
    return f;
}
template <typename T> Field<T> specialField(const QString &name, Special special)
{
    Field<T> f{name, FieldKind::Special};
    f.special = special;
    return f;
}

// A class's name (for the reader's errors) and its published properties in
// declaration order, the order the writer keeps.
template <typename T> struct ClassFields {
    QString className;
    std::vector<Field<T>> fields;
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
            specialField<E>(QStringLiteral("MixEntryCollection"), Special::MixEntries),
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
            specialField<P>(QStringLiteral("Timestamp"), Special::Timestamp),
            textField<P>(QStringLiteral("DisplayName"), &P::DisplayName),
            textField<P>(QStringLiteral("Comment"), &P::Comment),
            specialField<P>(QStringLiteral("EntryCollection"), Special::Entries),
            textField<P>(QStringLiteral("PictureFilename"), &P::PictureFilename),
            specialField<P>(QStringLiteral("LockedState"), Special::LockedState),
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
            specialField<H>(QStringLiteral("PlaylistCollection"), Special::Playlists),
        }};
    return table;
}

// --- writing ----------------------------------------------------------------------

// Empty texts are left out, numbers always written; a special property is written
// when specialValue gives a value for it.
template <typename T, typename SpecialValue>
PropertyList writeFields(const ClassFields<T> &table, const T &object, SpecialValue &&specialValue)
{
    PropertyList out;
    out.reserve(table.fields.size());
    for (const Field<T> &f : table.fields) {
        switch (f.kind) {
        case FieldKind::Text:
            if (!(object.*f.text).isEmpty())
                out.push_back({f.name, Value::text(object.*f.text, TextForm::AsciiOrUtf8OrWide)});
            break;
        case FieldKind::Int32:
            out.push_back({f.name, Value::integer(object.*f.int32)});
            break;
        case FieldKind::UInt32: // as its signed bit pattern
            out.push_back({f.name, Value::integer(qint32(object.*f.uint32))});
            break;
        case FieldKind::Byte:
            out.push_back({f.name, Value::integer(object.*f.byte)});
            break;
        case FieldKind::Special:
            if (std::optional<Value> v = specialValue(f.special))
                out.push_back({f.name, std::move(*v)});
            break;
        }
    }
    return out;
}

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
    return writeFields(mixFields(), m, [](Special) { return std::optional<Value>(); });
}

PropertyList entryProperties(const TPlaylistEntryItem &e)
{
    return writeFields(entryFields(), e, [&](Special) -> std::optional<Value> {
        return collectionOf(e.MixEntryCollection, mixProperties);
    });
}

PropertyList playlistProperties(const TPlaylistItem &p)
{
    return writeFields(playlistFields(), p, [&](Special special) -> std::optional<Value> {
        switch (special) {
        case Special::Timestamp:
            if (p.Timestamp == 0)
                return std::nullopt;
            return Value::extended(p.Timestamp);
        case Special::LockedState:
            return Value::identifier(QString::fromLatin1(kLockedStateNames[int(p.LockedState)]));
        default:
            return collectionOf(p.EntryCollection, entryProperties);
        }
    });
}

// --- reading ----------------------------------------------------------------------

qint32 readInt32(const Property &p, const QString &owner)
{
    return qint32(
        expectInteger(p, owner, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Written as the signed pattern, so both readings of the 32 bits are taken.
quint32 readUnsigned32(const Property &p, const QString &owner)
{
    return quint32(
        expectInteger(p, owner, std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max()));
}

quint8 readByte(const Property &p, const QString &owner)
{
    return quint8(
        expectInteger(p, owner, std::numeric_limits<qint8>::min(), std::numeric_limits<quint8>::max()));
}

TLockedState readLockedState(const Property &p, const QString &owner)
{
    const QString name = expectIdentifier(p, owner);
    for (int i = 0; i < 3; ++i) {
        if (name == QLatin1String(kLockedStateNames[i]))
            return TLockedState(i);
    }
    throw Error(QStringLiteral("Error reading %1.%2: Invalid property value %3").arg(owner, p.name, name));
}

// Properties may come in any order; they mostly come in ours, so the search starts
// after the field found last.
template <typename T, typename ReadSpecial>
void readFields(const ClassFields<T> &table, const PropertyList &properties, T &object,
                ReadSpecial &&readSpecial)
{
    const size_t count = table.fields.size();
    size_t next = 0;
    for (const Property &p : properties) {
        const Field<T> *f = nullptr;
        for (size_t i = 0; i < count && !f; ++i) {
            const Field<T> &candidate = table.fields[(next + i) % count];
            if (candidate.name == p.name) {
                f = &candidate;
                next = (next + i + 1) % count;
            }
        }
        if (!f)
            unknownProperty(p, table.className);
        switch (f->kind) {
        case FieldKind::Text:
            object.*f->text = expectText(p, table.className);
            break;
        case FieldKind::Int32:
            object.*f->int32 = readInt32(p, table.className);
            break;
        case FieldKind::UInt32:
            object.*f->uint32 = readUnsigned32(p, table.className);
            break;
        case FieldKind::Byte:
            object.*f->byte = readByte(p, table.className);
            break;
        case FieldKind::Special:
            readSpecial(f->special, p, table.className);
            break;
        }
    }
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
    readFields(mixFields(), properties, m, [](Special, const Property &, const QString &) {});
}

void readEntry(const PropertyList &properties, TPlaylistEntryItem &e)
{
    readFields(entryFields(), properties, e, [&](Special, const Property &p, const QString &owner) {
        readCollection(p, owner, e.MixEntryCollection, readMix);
    });
}

void readPlaylist(const PropertyList &properties, TPlaylistItem &playlist)
{
    readFields(playlistFields(), properties, playlist,
               [&](Special special, const Property &p, const QString &owner) {
                   switch (special) {
                   case Special::Timestamp:
                       playlist.Timestamp = expectDouble(p, owner);
                       break;
                   case Special::LockedState:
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
    root.properties = writeFields(handlerFields(), handler, [&](Special) -> std::optional<Value> {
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
    readFields(handlerFields(), root.properties, read, [&](Special, const Property &p, const QString &owner) {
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

QByteArray WriteStoreBytes(const TPlaylistHandler &handler)
{
    return writeResource(ToComponent(handler));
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
    TStoreIdentity read;
    const QByteArray bytes = readStoreFile(fileName, read);
    if (identity)
        *identity = read;
    try {
        PlaylistStore::ReadStoreBytes(bytes, handler);
    } catch (const Error &e) {
        throwUnreadable(fileName, bytes, e);
    }
    if (identity)
        identity->Verified = true;
}

void WriteStore(const QString &fileName, const TPlaylistHandler &handler, const TStoreIdentity *expected,
                TStoreIdentity *written)
{
    if (fileName.isEmpty())
        throw Error(QStringLiteral("Cannot write the playlist store: no file name"));
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!AppFolders::ensureFolder(folder))
        throw Error(QStringLiteral("Cannot create the folder \"%1\" of the playlist store").arg(folder));
    if (expected && TStoreIdentity::Of(fileName) != *expected)
        throw EStoreChanged(
            QStringLiteral("The playlist store \"%1\" was written by another program meanwhile")
                .arg(fileName));
    if (!(expected && expected->Verified) && QFileInfo::exists(fileName)) {
        TStoreIdentity now;
        const QByteArray bytes = readStoreFile(fileName, now);
        try {
            TPlaylistHandler check;
            PlaylistStore::ReadStoreBytes(bytes, check);
        } catch (const Error &e) {
            if (PlaylistStore::KeepUnreadableStore(fileName, bytes).isEmpty())
                throw EStoreUnreadable(
                    QStringLiteral("The playlist store \"%1\" cannot be read (%2) and no copy of it could be "
                                   "kept, so it is not overwritten.")
                        .arg(fileName, e.message()),
                    QString());
        }
    }
    writeResourceFile(fileName, PlaylistStore::ToComponent(handler));
    if (written) {
        *written = TStoreIdentity::Of(fileName);
        written->Verified = written->Exists;
    }
}
