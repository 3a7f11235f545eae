#include "PlaylistStore.h"

#include "platform/AppFolders.h"

#include <QFileInfo>

#include <limits>
#include <optional>

using namespace ComponentStream;

namespace {

const QString kHandlerClass = QStringLiteral("TPlaylistHandler");
const QString kPlaylistClass = QStringLiteral("TPlaylistItem");
const QString kEntryClass = QStringLiteral("TPlaylistEntryItem");
const QString kMixClass = QStringLiteral("TPlaylistEntryMixItem");

const char *const kLockedStateNames[] = {"lsNormal", "lsLocked", "lsPasswordLocked"};

// --- writing ----------------------------------------------------------------------

// Published properties in declaration order; empty texts and a zero date are left
// out, numbers and collections always written.
class PropertyWriter {
public:
    explicit PropertyWriter(PropertyList &out) : m_out(out) {}

    void text(const QString &name, const QString &value)
    {
        if (!value.isEmpty())
            m_out.push_back({name, Value::text(value, TextForm::AsciiOrUtf8OrWide)});
    }
    void integer(const QString &name, qint64 value) { m_out.push_back({name, Value::integer(value)}); }
    // 32-bit unsigned values go out as their signed bit pattern.
    void unsigned32(const QString &name, quint32 value) { integer(name, qint32(value)); }
    void dateTime(const QString &name, double value)
    {
        if (value != 0)
            m_out.push_back({name, Value::extended(value)});
    }
    void identifier(const QString &name, const QString &value)
    {
        m_out.push_back({name, Value::identifier(value)});
    }
    void collection(const QString &name, std::vector<CollectionItem> items)
    {
        m_out.push_back({name, Value::collection(std::move(items))});
    }

private:
    PropertyList &m_out;
};

CollectionItem mixItem(const TPlaylistEntryMixItem &m)
{
    CollectionItem item;
    item.properties.reserve(9);
    PropertyWriter w(item.properties);
    w.text(QStringLiteral("Artist"), m.Artist);
    w.text(QStringLiteral("Title"), m.Title);
    w.text(QStringLiteral("Subtitle"), m.Subtitle);
    w.text(QStringLiteral("Genre"), m.Genre);
    w.text(QStringLiteral("Remix"), m.Remix);
    w.integer(QStringLiteral("Year"), m.Year);
    w.unsigned32(QStringLiteral("Length"), m.Length);
    w.unsigned32(QStringLiteral("PlayCounter"), m.PlayCounter);
    w.integer(QStringLiteral("Rating"), m.Rating);
    return item;
}

CollectionItem entryItem(const TPlaylistEntryItem &e)
{
    std::vector<CollectionItem> mixes;
    mixes.reserve(size_t(e.MixEntryCollection.Count()));
    for (int i = 0; i < e.MixEntryCollection.Count(); ++i)
        mixes.push_back(mixItem(*e.MixEntryCollection.GetItem(i)));

    CollectionItem item;
    item.properties.reserve(15);
    PropertyWriter w(item.properties);
    w.collection(QStringLiteral("MixEntryCollection"), std::move(mixes));
    w.text(QStringLiteral("Filename"), e.Filename);
    w.text(QStringLiteral("Artist"), e.Artist);
    w.text(QStringLiteral("Album"), e.Album);
    w.text(QStringLiteral("Title"), e.Title);
    w.text(QStringLiteral("Subtitle"), e.Subtitle);
    w.text(QStringLiteral("Genre"), e.Genre);
    w.text(QStringLiteral("Remix"), e.Remix);
    w.text(QStringLiteral("Comment"), e.Comment);
    w.integer(QStringLiteral("Year"), e.Year);
    w.unsigned32(QStringLiteral("Bitrate"), e.Bitrate);
    w.unsigned32(QStringLiteral("Length"), e.Length);
    w.unsigned32(QStringLiteral("PlayCounter"), e.PlayCounter);
    w.text(QStringLiteral("Track"), e.Track);
    w.integer(QStringLiteral("Rating"), e.Rating);
    return item;
}

CollectionItem playlistItem(const TPlaylistItem &p)
{
    std::vector<CollectionItem> entries;
    entries.reserve(size_t(p.EntryCount()));
    for (int i = 0; i < p.EntryCount(); ++i)
        entries.push_back(entryItem(*p.EntryCollection.GetEntry(i)));

    CollectionItem item;
    PropertyWriter w(item.properties);
    w.dateTime(QStringLiteral("Timestamp"), p.Timestamp);
    w.text(QStringLiteral("DisplayName"), p.DisplayName);
    w.text(QStringLiteral("Comment"), p.Comment);
    w.collection(QStringLiteral("EntryCollection"), std::move(entries));
    w.text(QStringLiteral("PictureFilename"), p.PictureFilename);
    w.identifier(QStringLiteral("LockedState"), QString::fromLatin1(kLockedStateNames[int(p.LockedState)]));
    w.text(QStringLiteral("Password"), p.Password);
    return item;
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

void readMix(const PropertyList &properties, TPlaylistEntryMixItem &m)
{
    for (const Property &p : properties) {
        if (p.name == u"Artist")
            m.Artist = expectText(p, kMixClass);
        else if (p.name == u"Title")
            m.Title = expectText(p, kMixClass);
        else if (p.name == u"Subtitle")
            m.Subtitle = expectText(p, kMixClass);
        else if (p.name == u"Genre")
            m.Genre = expectText(p, kMixClass);
        else if (p.name == u"Remix")
            m.Remix = expectText(p, kMixClass);
        else if (p.name == u"Year")
            m.Year = readInt32(p, kMixClass);
        else if (p.name == u"Length")
            m.Length = readUnsigned32(p, kMixClass);
        else if (p.name == u"PlayCounter")
            m.PlayCounter = readUnsigned32(p, kMixClass);
        else if (p.name == u"Rating")
            m.Rating = readByte(p, kMixClass);
        else
            unknownProperty(p, kMixClass);
    }
}

void readEntry(const PropertyList &properties, TPlaylistEntryItem &e)
{
    for (const Property &p : properties) {
        if (p.name == u"Filename") {
            e.Filename = expectText(p, kEntryClass);
        } else if (p.name == u"Artist") {
            e.Artist = expectText(p, kEntryClass);
        } else if (p.name == u"Album") {
            e.Album = expectText(p, kEntryClass);
        } else if (p.name == u"Title") {
            e.Title = expectText(p, kEntryClass);
        } else if (p.name == u"Subtitle") {
            e.Subtitle = expectText(p, kEntryClass);
        } else if (p.name == u"Genre") {
            e.Genre = expectText(p, kEntryClass);
        } else if (p.name == u"Remix") {
            e.Remix = expectText(p, kEntryClass);
        } else if (p.name == u"Comment") {
            e.Comment = expectText(p, kEntryClass);
        } else if (p.name == u"Year") {
            e.Year = readInt32(p, kEntryClass);
        } else if (p.name == u"Bitrate") {
            e.Bitrate = readUnsigned32(p, kEntryClass);
        } else if (p.name == u"Length") {
            e.Length = readUnsigned32(p, kEntryClass);
        } else if (p.name == u"PlayCounter") {
            e.PlayCounter = readUnsigned32(p, kEntryClass);
        } else if (p.name == u"Track") {
            e.Track = expectText(p, kEntryClass);
        } else if (p.name == u"Rating") {
            e.Rating = readByte(p, kEntryClass);
        } else if (p.name == u"MixEntryCollection") {
            const auto &items = expectCollection(p, kEntryClass);
            e.MixEntryCollection.Clear();
            e.MixEntryCollection.Reserve(int(items.size()));
            for (const CollectionItem &item : items)
                readMix(item.properties, *e.MixEntryCollection.Add());
        } else {
            unknownProperty(p, kEntryClass);
        }
    }
}

void readPlaylist(const PropertyList &properties, TPlaylistItem &playlist)
{
    for (const Property &p : properties) {
        if (p.name == u"Timestamp") {
            playlist.Timestamp = expectDouble(p, kPlaylistClass);
        } else if (p.name == u"DisplayName") {
            playlist.DisplayName = expectText(p, kPlaylistClass);
        } else if (p.name == u"Comment") {
            playlist.Comment = expectText(p, kPlaylistClass);
        } else if (p.name == u"PictureFilename") {
            playlist.PictureFilename = expectText(p, kPlaylistClass);
        } else if (p.name == u"LockedState") {
            playlist.LockedState = readLockedState(p, kPlaylistClass);
        } else if (p.name == u"Password") {
            playlist.Password = expectText(p, kPlaylistClass);
        } else if (p.name == u"EntryCollection") {
            const auto &items = expectCollection(p, kPlaylistClass);
            playlist.EntryCollection.Clear();
            playlist.EntryCollection.Reserve(int(items.size()));
            for (const CollectionItem &item : items)
                readEntry(item.properties, *playlist.EntryCollection.Add());
        } else {
            unknownProperty(p, kPlaylistClass);
        }
    }
}

} // namespace

namespace PlaylistStore {

Component ToComponent(const TPlaylistHandler &handler)
{
    std::vector<CollectionItem> playlists;
    playlists.reserve(size_t(handler.PlaylistCollection.Count()));
    for (int i = 0; i < handler.PlaylistCollection.Count(); ++i)
        playlists.push_back(playlistItem(*handler.PlaylistCollection.GetItem(i)));

    Component root;
    root.className = kHandlerClass;
    PropertyWriter w(root.properties);
    w.text(QStringLiteral("Version"), handler.Version);
    w.collection(QStringLiteral("PlaylistCollection"), std::move(playlists));
    return root;
}

void FromComponent(const Component &root, TPlaylistHandler &handler)
{
    if (root.className != kHandlerClass)
        throw Error(QStringLiteral("Not a playlist store: its root is a %1, not a %2")
                        .arg(root.className, kHandlerClass));
    // Everything is read aside first, so a bad file changes nothing.
    QString version = handler.Version;
    std::optional<TPlaylistCollection> playlists;
    for (const Property &p : root.properties) {
        if (p.name == u"Version") {
            version = expectText(p, kHandlerClass);
        } else if (p.name == u"PlaylistCollection") {
            const auto &items = expectCollection(p, kHandlerClass);
            playlists.emplace();
            playlists->Reserve(int(items.size()));
            for (const CollectionItem &item : items)
                readPlaylist(item.properties, *playlists->Add());
        } else {
            unknownProperty(p, kHandlerClass);
        }
    }
    handler.Version = version;
    if (playlists)
        handler.PlaylistCollection.Swap(*playlists);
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

void ReadStore(const QString &fileName, TPlaylistHandler &handler)
{
    const Component root = readResourceFile(fileName);
    try {
        PlaylistStore::FromComponent(root, handler);
    } catch (const Error &e) {
        throw Error(QStringLiteral("%1 (%2)").arg(e.message(), fileName));
    }
}

void WriteStore(const QString &fileName, const TPlaylistHandler &handler)
{
    if (fileName.isEmpty())
        throw Error(QStringLiteral("Cannot write the playlist store: no file name"));
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!AppFolders::ensureFolder(folder))
        throw Error(QStringLiteral("Cannot create the folder \"%1\" of the playlist store").arg(folder));
    writeResourceFile(fileName, PlaylistStore::ToComponent(handler));
}
