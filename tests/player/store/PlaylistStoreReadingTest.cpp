// The store read straight from its bytes, its playlists' entries made when first
// asked for, against the component tree's reader it replaces.
#include "player/PlaylistStoreFixtures.h"

#include "player/core/PlaylistStore.h"

#include "support/TestEnv.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace ComponentStream;
using namespace playlistfixture;

namespace {

// The tree's reader, as every store was read before.
void readAsTree(const QByteArray &file, TPlaylistHandler &handler)
{
    PlaylistStore::FromComponent(readResource(file), handler);
}

// Another writer's store, small: properties in its own order, wider integers, other
// text kinds, item orders, a root with flags, a child position and children, two
// entry collections in one playlist (the last counts) and texts of the 8-bit code page.
QByteArray otherWritersStore()
{
    CollectionItem mix;
    mix.order = Value::integer(1);
    mix.properties = {
        {QStringLiteral("Title"), Value::textOfKind(ValueKind::WString, QStringLiteral("Intro"))},
        {QStringLiteral("Rating"), Value::integerOfKind(ValueKind::Int32, 2)},
        {QStringLiteral("Length"), Value::integerOfKind(ValueKind::Int32, -1)}};
    CollectionItem first;
    first.properties = {
        {QStringLiteral("Year"), Value::integerOfKind(ValueKind::Int32, 1999)},
        {QStringLiteral("MixEntryCollection"), Value::collection({mix})},
        {QStringLiteral("Filename"),
         Value::textOfKind(ValueKind::String, QString::fromUtf8("/m/\u20ac \u0160.mp3"))},
        {QStringLiteral("Artist"), Value::textOfKind(ValueKind::LString, QStringLiteral("Long"))},
        {QStringLiteral("Album"), Value::textOfKind(ValueKind::Utf8String, QString::fromUtf8("Caf\u00e9"))},
        {QStringLiteral("Title"), Value::textOfKind(ValueKind::String, QString())},
        {QStringLiteral("Track"), Value::textOfKind(ValueKind::WString, QStringLiteral("03/12"))},
        {QStringLiteral("PlayCounter"), Value::integerOfKind(ValueKind::Int8, -2)}};
    CollectionItem second = first;
    second.order = Value::integerOfKind(ValueKind::Int16, 1000);
    second.properties.push_back({QStringLiteral("Rating"), Value::integer(5)});
    second.properties.push_back({QStringLiteral("Year"), Value::integer(-5)}); // the later one counts
    CollectionItem dropped;
    dropped.properties = {{QStringLiteral("Filename"), Value::text(QStringLiteral("/gone.mp3"))}};
    CollectionItem playlist;
    playlist.properties = {
        {QStringLiteral("EntryCollection"), Value::collection({dropped})},
        {QStringLiteral("LockedState"), Value::identifier(QStringLiteral("lsPasswordLocked"))},
        {QStringLiteral("EntryCollection"), Value::collection({first, second})},
        {QStringLiteral("DisplayName"),
         Value::textOfKind(ValueKind::Utf8String, QString::fromUtf8("\u65e5\u672c"))},
        {QStringLiteral("Timestamp"), Value::extended(45000.75)},
        {QStringLiteral("Password"), Value::text(QStringLiteral("verifier"))}};
    CollectionItem empty;
    empty.properties = {{QStringLiteral("EntryCollection"), Value::collection({})},
                        {QStringLiteral("DisplayName"), Value::text(QStringLiteral("Empty"))}};
    Component child;
    child.className = QStringLiteral("TChild");
    Component root;
    root.flags = 2;
    root.childPos = Value::integer(3);
    root.className = QStringLiteral("TPlaylistHandler");
    root.properties = {{QStringLiteral("PlaylistCollection"), Value::collection({empty})},
                       {QStringLiteral("Version"), Value::text(QStringLiteral("7"))},
                       {QStringLiteral("PlaylistCollection"), Value::collection({playlist, empty})}};
    root.children = {child};
    return writeResource(root);
}

QByteArray unusualStore()
{
    TPlaylistHandler handler;
    fillUnusualStore(handler);
    return PlaylistStore::WriteStoreBytes(handler);
}

// Every entry made, the playlists in order.
void makeEveryEntry(const TPlaylistHandler &handler)
{
    for (int i = 0; i < handler.PlaylistCollection.Count(); ++i) {
        const TPlaylistItem *playlist = handler.PlaylistCollection.GetItem(i);
        if (playlist->EntryCount() > 0)
            playlist->EntryCollection.GetEntry(0);
    }
}

} // namespace

// The store through the old path (tree reader, tree writer) and the new one (direct
// reader, direct writer, with the entries still held back and once made): the same
// bytes every way.
TEST(PlaylistStoreReadingTest, UnusualStoresGiveTheSameBytesThroughTheOldAndTheNewReader)
{
    const struct {
        const char *label;
        QByteArray file;
    } cases[] = {
        {"ours, unusual entries", unusualStore()},
        {"another writer's", otherWritersStore()},
        {"empty", emptyStoreBytes()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TPlaylistHandler old;
        readAsTree(c.file, old);
        const QByteArray expected = writeResource(PlaylistStore::ToComponent(old));
        EXPECT_EQ(PlaylistStore::WriteStoreBytes(old), expected);

        TPlaylistHandler direct;
        PlaylistStore::ReadStoreBytesDirect(c.file, direct);
        EXPECT_EQ(direct.Version, old.Version);
        EXPECT_EQ(PlaylistStore::WriteStoreBytes(direct), expected);
        EXPECT_TRUE(PlaylistStore::StoreBytesEqual(direct, expected));
        makeEveryEntry(direct);
        EXPECT_EQ(PlaylistStore::WriteStoreBytes(direct), expected);
        EXPECT_EQ(writeResource(PlaylistStore::ToComponent(direct)), expected);
    }
}

// Any damage: both readers refuse the same files and read the same from the rest, so
// a store the player starts without is one it started without before.
TEST(PlaylistStoreReadingTest, EveryChangedByteIsReadAlikeByBothReaders)
{
    const QByteArray original = otherWritersStore();
    std::vector<QByteArray> files;
    for (qsizetype n = 0; n < original.size(); n += 3)
        files.push_back(original.left(n));
    for (qsizetype at = 0; at < original.size(); ++at) {
        for (int value : {0x00, 0x02, 0x06, 0x0E, 0x12, 0xFF}) {
            QByteArray file = original;
            file[at] = char(value);
            if (file != original)
                files.push_back(file);
        }
    }
    int accepted = 0;
    for (const QByteArray &file : files) {
        std::optional<QByteArray> old;
        std::optional<QByteArray> direct;
        try {
            TPlaylistHandler handler;
            readAsTree(file, handler);
            old = PlaylistStore::WriteStoreBytes(handler);
        } catch (const Error &) {
        }
        try {
            TPlaylistHandler handler;
            PlaylistStore::ReadStoreBytesDirect(file, handler);
            direct = PlaylistStore::WriteStoreBytes(handler);
        } catch (const Error &) {
        }
        ASSERT_EQ(direct.has_value(), old.has_value()) << file.toHex(' ').toStdString();
        if (old) {
            EXPECT_EQ(*direct, *old) << file.toHex(' ').toStdString();
            ++accepted;
        }
    }
    EXPECT_GT(accepted, 100); // damaged texts and numbers still read
}

// A file with two faults: the direct reader meets the one in the first entry, the
// tree reader the broken end; the player still says what it always said.
TEST(PlaylistStoreReadingTest, ABadStoreIsToldByTheFaultItWasAlwaysToldBy)
{
    TPlaylistHandler source;
    fillTwoPlaylists(source);
    QByteArray file = PlaylistStore::WriteStoreBytes(source);
    const qsizetype title = file.indexOf("\x05Title");
    ASSERT_GT(title, 0);
    file.replace(title, 6, "\x05Tytle");
    file.chop(3);

    auto messageOf = [&](void (*read)(const QByteArray &, TPlaylistHandler &)) {
        TPlaylistHandler handler;
        try {
            read(file, handler);
        } catch (const Error &e) {
            return e.message();
        }
        return QString();
    };
    const QString tree = messageOf(readAsTree);
    const QString direct = messageOf(PlaylistStore::ReadStoreBytesDirect);
    EXPECT_TRUE(tree.startsWith(QStringLiteral("Stream read error"))) << tree.toStdString();
    EXPECT_TRUE(direct.contains(QStringLiteral("Tytle"))) << direct.toStdString();
    EXPECT_EQ(messageOf(PlaylistStore::ReadStoreBytes), tree);
}

TEST(PlaylistStoreReadingTest, EntriesAreMadeWhenFirstAskedFor)
{
    TPlaylistHandler source;
    fillTwoPlaylists(source);
    TPlaylistItem *big = source.PlaylistCollection.Add(QStringLiteral("Big"), QString(), QString());
    for (int i = 0; i < 50; ++i)
        big->EntryCollection.AddEntry(QStringLiteral("/m/%1.mp3").arg(i), QStringLiteral("Artist"),
                                      QStringLiteral("Title %1").arg(i), {}, {}, {}, {}, {}, 1, 2000, 60 + i,
                                      128, QStringLiteral("1"), 0);
    TPlaylistHandler old;
    readAsTree(PlaylistStore::WriteStoreBytes(source), old);

    TPlaylistHandler handler;
    // The handler keeps the bytes: the caller's copy may go at once.
    PlaylistStore::ReadStoreBytes(PlaylistStore::WriteStoreBytes(source), handler);
    ASSERT_EQ(handler.PlaylistCollection.Count(), 3);
    TPlaylistItem *evening = handler.PlaylistCollection.GetItem(0);
    TPlaylistItem *locked = handler.PlaylistCollection.GetItem(1);
    TPlaylistItem *read = handler.PlaylistCollection.GetItem(2);
    EXPECT_EQ(read->DisplayName, QStringLiteral("Big"));
    EXPECT_NE(read->EntryCollection.Pending(), nullptr);
    EXPECT_EQ(locked->EntryCollection.Pending(), nullptr); // nothing to hold back
    // Counted, and the play order's bookkeeping as after reading them all, unmade.
    EXPECT_EQ(read->EntryCount(), 50);
    EXPECT_EQ(read->EntryCollection.Changes(), old.PlaylistCollection.GetItem(2)->EntryCollection.Changes());
    EXPECT_EQ(read->EntryCollection.LastChangeAppended(), true);
    EXPECT_NE(read->EntryCollection.Pending(), nullptr);

    // Asked for, they are made once; they stay what they were made as.
    const TPlaylistEntryItem *tenth = read->EntryCollection.GetEntry(10);
    EXPECT_EQ(read->EntryCollection.Pending(), nullptr);
    EXPECT_EQ(tenth->Title, QStringLiteral("Title 10"));
    EXPECT_EQ(tenth->Length, 70u);
    EXPECT_EQ(read->EntryCollection.GetEntry(10), tenth);
    EXPECT_EQ(read->EntryCollection.IndexOfID(tenth->ID()), 10);
    EXPECT_EQ(read->EntryCollection.Changes(), old.PlaylistCollection.GetItem(2)->EntryCollection.Changes());

    // Every change works on held-back entries as on made ones.
    EXPECT_EQ(evening->EntryCollection.IndexOfFile(QStringLiteral("/music/Set.mp3")), 0);
    EXPECT_EQ(evening->EntryCollection.GetEntry(0)->MixEntryCollection.Count(), 2);
    TPlaylistHandler edited;
    PlaylistStore::ReadStoreBytes(PlaylistStore::WriteStoreBytes(source), edited);
    TPlaylistItem *insertedInto = edited.PlaylistCollection.GetItem(2);
    insertedInto->EntryCollection.InsertEntry(1, QStringLiteral("/m/new.mp3"), {}, {}, {}, {}, {}, {}, {}, 0,
                                              0, 0, 0, {}, 0);
    EXPECT_EQ(insertedInto->EntryCount(), 51);
    EXPECT_EQ(insertedInto->EntryCollection.GetEntry(2)->Filename, QStringLiteral("/m/1.mp3"));
    edited.PlaylistCollection.GetItem(0)->EntryCollection.Delete(0);
    EXPECT_EQ(edited.PlaylistCollection.GetItem(0)->EntryCount(), 0);
    TPlaylistHandler cleared;
    PlaylistStore::ReadStoreBytes(PlaylistStore::WriteStoreBytes(source), cleared);
    cleared.PlaylistCollection.GetItem(2)->Clear();
    EXPECT_EQ(cleared.PlaylistCollection.GetItem(2)->EntryCount(), 0);
    EXPECT_EQ(cleared.PlaylistCollection.GetItem(2)->EntryCollection.Pending(), nullptr);
}

namespace {

// Items that count how often they are made, and fail the first time when asked to.
class TCountedItems final : public TPendingItems<TPlaylistEntryMixItem> {
public:
    explicit TCountedItems(int count, bool failFirst = false) : m_count(count), m_fail(failFirst) {}
    int Count() const override { return m_count; }
    void Make(const std::function<void(std::unique_ptr<TPlaylistEntryMixItem>)> &take) const override
    {
        ++Made;
        for (int i = 0; i < m_count; ++i) {
            if (m_fail && Made == 1 && i == 1)
                throw std::runtime_error("made badly");
            auto item = std::make_unique<TPlaylistEntryMixItem>();
            item->Year = 2000 + i;
            take(std::move(item));
        }
    }
    mutable int Made = 0;

private:
    int m_count;
    bool m_fail;
};

// The collection's held-back items, for the test: the reader defers entries only.
class TDeferringMixes : public TPlaylistEntryMixCollection {
public:
    void DeferMixes(std::shared_ptr<const TPendingItems<TPlaylistEntryMixItem>> pending)
    {
        deferItems(std::move(pending));
    }
};

} // namespace

TEST(PlaylistStoreReadingTest, HeldBackItemsAreCountedUnmadeAndMadeOnceWhole)
{
    auto counted = std::make_shared<TCountedItems>(3);
    TDeferringMixes mixes;
    mixes.DeferMixes(counted);
    EXPECT_EQ(mixes.Count(), 3);
    EXPECT_EQ(counted->Made, 0);
    EXPECT_EQ(mixes.GetItem(2)->Year, 2002);
    EXPECT_EQ(mixes.GetItem(0)->Year, 2000);
    EXPECT_EQ(counted->Made, 1);
    EXPECT_THROW(mixes.GetItem(3), EListError);

    // A making that fails leaves them held back, to be made whole next time.
    auto failing = std::make_shared<TCountedItems>(3, true);
    TDeferringMixes other;
    other.DeferMixes(failing);
    EXPECT_THROW(other.GetItem(0), std::runtime_error);
    EXPECT_EQ(other.Count(), 3);
    EXPECT_NE(other.Pending(), nullptr);
    EXPECT_EQ(other.GetItem(2)->Year, 2002);
    EXPECT_EQ(failing->Made, 2);
}

// A store file as the player writes it, read back as the player reads it at its start:
// the same store, every field of every held-back entry included. Damaged on disk, it
// is refused with a message that names the file and the fault, the player's playlists
// stay as they were, and the damaged bytes stay where they are and are kept aside.
TEST(PlaylistStoreReadingTest, AStoreFileReadsBackAsWrittenAndADamagedOneIsRefusedWithNothingLost)
{
    TPlaylistHandler source;
    fillUnusualStore(source);
    TPlaylistItem *large = source.PlaylistCollection.Add(QStringLiteral("Large"), QString(), QString());
    for (int i = 0; i < 300; ++i)
        large->EntryCollection.AddEntry(
            QStringLiteral("/m/%1.mp3").arg(i), QString::fromUtf8("Ærtist %1").arg(i),
            QStringLiteral("Title %1").arg(i), QStringLiteral("Album"), {}, {}, {}, {}, 3, 1990 + i % 30,
            100 + i, 192, QString::number(i % 20), quint32(i));
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("playlists.ops"));
    WriteStore(store, source);
    const QByteArray good = zvtest::readAll(store);

    TPlaylistHandler read;
    ReadStore(store, read);
    ASSERT_EQ(read.PlaylistCollection.Count(), source.PlaylistCollection.Count());
    const TPlaylistItem *readLarge = read.PlaylistCollection.GetItem(read.PlaylistCollection.Count() - 1);
    EXPECT_NE(readLarge->EntryCollection.Pending(), nullptr);
    EXPECT_EQ(PlaylistStore::WriteStoreBytes(read), good); // written from the held-back entries
    const TPlaylistEntryItem *entry = readLarge->EntryCollection.GetEntry(299);
    EXPECT_EQ(entry->Artist, QString::fromUtf8("Ærtist 299"));
    EXPECT_EQ(entry->PlayCounter, 299u);
    EXPECT_EQ(PlaylistStore::WriteStoreBytes(read), good);

    // Faults at the start, inside held-back entries and at the very end.
    const qsizetype lastEntries = good.lastIndexOf("EntryCollection");
    const qsizetype title = good.indexOf("\x05Title", lastEntries);
    ASSERT_GT(lastEntries, 0);
    ASSERT_GT(title, lastEntries);
    const struct {
        const char *label;
        QByteArray file;
        const char *fault;
    } cases[] = {
        {"cut in the header", good.left(10), "Invalid stream format"},
        {"cut in the first playlist's entries", good.left(good.indexOf("EntryCollection") + 400),
         "Stream read error"},
        {"cut in the last playlist's entries", good.left(good.size() - 2000), "Stream read error"},
        {"its last byte missing", good.chopped(1), "Stream read error"},
        {"an entry's property renamed", QByteArray(good).replace(title, 6, "\x05Tytle"), "Tytle"},
        {"a text's length changed", QByteArray(good).replace(title + 7, 1, "\xFF"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NE(c.file, good);
        QTemporaryDir caseDir;
        const QString damaged = caseDir.filePath(QStringLiteral("playlists.ops"));
        ASSERT_TRUE(zvtest::writeAll(damaged, c.file));
        TPlaylistHandler player;
        fillTwoPlaylists(player);
        const QByteArray before = PlaylistStore::WriteStoreBytes(player);
        try {
            ReadStore(damaged, player);
            ADD_FAILURE() << "read";
        } catch (const EStoreUnreadable &e) {
            const QString message = e.message();
            EXPECT_TRUE(
                message.startsWith(QStringLiteral("The playlist store \"%1\" cannot be read: ").arg(damaged)))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QLatin1String(c.fault))) << message.toStdString();
            EXPECT_TRUE(message.endsWith(QStringLiteral("It is kept as \"%1.bad\".").arg(damaged)))
                << message.toStdString();
            EXPECT_EQ(zvtest::readAll(e.KeptAs()), c.file);
        }
        EXPECT_EQ(PlaylistStore::WriteStoreBytes(player), before);
        EXPECT_EQ(zvtest::readAll(damaged), c.file);
    }
}
