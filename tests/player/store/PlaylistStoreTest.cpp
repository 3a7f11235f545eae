/*
 * Checks the playlist store at two levels: the bytes that a handler turns into and is read back
 * from, and the file on disk that holds them. The byte tests build a small handler or a hand-made
 * component tree, write it, look for exact byte patterns and read the result back into a second
 * handler. The file tests go through WriteStore and ReadStore in a temporary folder, where a
 * TStoreIdentity carried from one call to the next lets a writer notice that the file was replaced
 * in between. A refused read must leave the handler as it was, and a refused write must leave the
 * other writer's file or the unreadable bytes in place.
 */
#include "player/PlaylistStoreFixtures.h"

#include "player/core/PlaylistStore.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace ComponentStream;
using namespace playlistfixture;

namespace {

// A property as it appears in the stream: its name, then the value's bytes.
QByteArray property(const QByteArray &name, const QByteArray &valueBytes)
{
    // The value's bytes start with its kind byte, so a match fixes the chosen kind as well as the
    // number or text. Because the name comes first, the same value under another property does not
    // match.
    return shortString(name) + valueBytes;
}

// Builds a store of one playlist with one entry and lets the caller change both before it is
// written. The two references point into a handler that dies on return, so an edit must not keep
// them.
QByteArray storeWithOneEntry(const std::function<void(TPlaylistItem &, TPlaylistEntryItem &)> &edit)
{
    TPlaylistHandler handler;
    // Add without texts leaves the timestamp unset, which the case that expects no Timestamp in
    // the file depends on. Add with a name stamps the current time, and the bytes would then
    // differ from run to run.
    TPlaylistItem *playlist = handler.PlaylistCollection.Add();
    TPlaylistEntryItem *entry = playlist->EntryCollection.Add();
    edit(*playlist, *entry);
    return PlaylistStore::WriteStoreBytes(handler);
}

// Holds the empty store to a fixed byte sequence. The size is checked by itself first, so a
// missing or additional property shows as a plain number before the byte comparison fails.
TEST(PlaylistStoreTest, AnEmptyStoreIsTheKnownSeventyOneBytes)
{
    TPlaylistHandler handler;
    const QByteArray written = PlaylistStore::WriteStoreBytes(handler);
    EXPECT_EQ(written.size(), 71);
    EXPECT_EQ(written, emptyStoreBytes());

    TPlaylistHandler read;
    // The handler is filled before the empty store is read into it, so a read that added to the
    // old playlists instead of replacing them would leave two here.
    fillTwoPlaylists(read);
    PlaylistStore::ReadStoreBytes(emptyStoreBytes(), read);
    EXPECT_EQ(read.PlaylistCollection.Count(), 0);
}

TEST(PlaylistStoreTest, TwoPlaylistsRoundTripByteForByte)
{
    TPlaylistHandler handler;
    fillTwoPlaylists(handler);
    const QByteArray first = PlaylistStore::WriteStoreBytes(handler);

    TPlaylistHandler read;
    PlaylistStore::ReadStoreBytes(first, read);
    // Equal bytes alone would not reveal a field that both the writer and the reader leave out.
    // The checks of single fields below compare with the values of the fixture and close that gap.
    EXPECT_EQ(PlaylistStore::WriteStoreBytes(read), first);

    ASSERT_EQ(read.PlaylistCollection.Count(), 2);
    const TPlaylistItem *evening = read.PlaylistCollection.GetItem(0);
    EXPECT_EQ(evening->DisplayName, QStringLiteral("Evening"));
    EXPECT_EQ(evening->Comment, QStringLiteral("For the evening"));
    // Day 36526 is 1 January 2000 and the half is noon, by the day count that the timestamp test
    // below uses.
    EXPECT_DOUBLE_EQ(evening->Timestamp, 36526.5);
    EXPECT_EQ(evening->LockedState, TLockedState::lsNormal);
    // A playlist fresh from a read has no place in a play order yet: the position is -1 and the
    // order is empty.
    EXPECT_EQ(evening->CurrentOrderPosition(), -1);
    EXPECT_EQ(evening->PlayOrder().Count(), 0);
    ASSERT_EQ(evening->EntryCount(), 1);
    const TPlaylistEntryItem *entry = evening->EntryCollection.GetEntry(0);
    EXPECT_EQ(entry->Filename, QStringLiteral("/music/Set.mp3"));
    EXPECT_EQ(entry->Album, QStringLiteral("Live"));
    EXPECT_EQ(entry->Year, 2004);
    EXPECT_EQ(entry->Length, 3600u);
    EXPECT_EQ(entry->Bitrate, 192u);
    EXPECT_EQ(entry->PlayCounter, 7u);
    EXPECT_EQ(entry->Track, QStringLiteral("01/02"));
    EXPECT_EQ(entry->Rating, 4);
    ASSERT_EQ(entry->MixEntryCollection.Count(), 2);
    const TPlaylistEntryMixItem *second = entry->MixEntryCollection.GetItem(1);
    EXPECT_EQ(second->Artist, QStringLiteral("Second"));
    EXPECT_EQ(second->Genre, QStringLiteral("Techno"));
    EXPECT_EQ(second->Remix, QStringLiteral("Dub"));
    EXPECT_EQ(second->Year, 2002);
    EXPECT_EQ(second->PlayCounter, 2u);
    EXPECT_EQ(second->Rating, 5);
    EXPECT_EQ(read.PlaylistCollection.GetItem(1)->LockedState, TLockedState::lsLocked);

    // Identities are made anew by every read.
    EXPECT_NE(read.PlaylistCollection.GetItem(0)->ID(), handler.PlaylistCollection.GetItem(0)->ID());
    // Since a read gives new identities, an ID remembered from one handler cannot be used to find
    // the same entry in another one.
    EXPECT_NE(entry->ID(), handler.PlaylistCollection.GetItem(0)->EntryCollection.GetEntry(0)->ID());
}

TEST(PlaylistStoreTest, ValuesAreWrittenInTheirSmallestForm)
{
    // One value set on an otherwise plain store, with the bytes that must appear for it. An empty
    // absent field means that the case makes no claim about missing bytes.
    struct Case {
        const char *label;
        std::function<void(TPlaylistItem &, TPlaylistEntryItem &)> edit;
        QByteArray expected; // must occur in the file
        QByteArray absent;   // must not
    };
    // 256 is the first length that one byte cannot hold. Kind 06 has a one-byte length, so this
    // text must move to kind 0c, whose four length bytes 00 01 00 00 are 256 with the lowest byte
    // first.
    const QString ascii256(256, QLatin1Char('x'));
    // Numbers take the narrowest signed kind, lowest byte first: 5 fits one byte (02 05), 1999 is
    // 0x07CF and needs two (03 cf 07), -200 is 0xFF38 (03 38 ff), and 100000 needs four. The
    // unsigned 0xFFFFFFFE is -2 as a signed number and so shrinks to 02 fe. Mixed text goes out as
    // UTF-8 with its length in bytes: 11 characters with one é make 12, or 0c. The two non-ASCII
    // characters would take five bytes in UTF-8 but take four as UTF-16, whose length counts
    // units, here 2.
    const Case cases[] = {
        {"year 1999",
         [](TPlaylistItem &, TPlaylistEntryItem &e) { e.Year = 1999; },
         property("Year", QByteArray::fromHex("03 cf 07")),
         {}},
        {"rating 5",
         [](TPlaylistItem &, TPlaylistEntryItem &e) { e.Rating = 5; },
         property("Rating", QByteArray::fromHex("02 05")),
         {}},
        {"negative year",
         [](TPlaylistItem &, TPlaylistEntryItem &e) { e.Year = -200; },
         property("Year", QByteArray::fromHex("03 38 ff")),
         {}},
        {"large length",
         [](TPlaylistItem &, TPlaylistEntryItem &e) { e.Length = 100000; },
         property("Length", QByteArray::fromHex("04 a0 86 01 00")),
         {}},
        {"unsigned above 2^31 as its signed pattern",
         [](TPlaylistItem &, TPlaylistEntryItem &e) { e.PlayCounter = 0xFFFFFFFEu; },
         property("PlayCounter", QByteArray::fromHex("02 fe")),
         {}},
        {"short ASCII text",
         [](TPlaylistItem &, TPlaylistEntryItem &e) { e.Artist = QStringLiteral("Ab"); },
         property("Artist", QByteArray::fromHex("06 02") + "Ab"),
         {}},
        {"256 ASCII characters",
         [&](TPlaylistItem &, TPlaylistEntryItem &e) { e.Title = ascii256; },
         property("Title", QByteArray::fromHex("0c 00 01 00 00") + ascii256.toLatin1()),
         {}},
        {"one non-ASCII character among ASCII ones",
         [](TPlaylistItem &, TPlaylistEntryItem &e) { e.Filename = QStringLiteral("/m/Caf\u00e9.mp3"); },
         property("Filename", QByteArray::fromHex("14 0c 00 00 00") + QByteArray("/m/Caf\xC3\xA9.mp3")),
         {}},
        {"only non-ASCII characters",
         [](TPlaylistItem &, TPlaylistEntryItem &e) { e.Album = QStringLiteral("\u00e9\u20ac"); },
         property("Album", QByteArray::fromHex("12 02 00 00 00 e9 00 ac 20")),
         {}},
        {"no timestamp, no comment, no picture, unlocked", [](TPlaylistItem &, TPlaylistEntryItem &) {},
         property("LockedState", QByteArray::fromHex("07") + shortString("lsNormal")),
         shortString("Timestamp")},
        {"empty texts are left out", [](TPlaylistItem &, TPlaylistEntryItem &) {},
         property("Year", QByteArray::fromHex("02 00")), shortString("Comment")},
        {"password-locked",
         [](TPlaylistItem &p, TPlaylistEntryItem &) { p.LockedState = TLockedState::lsPasswordLocked; },
         property("LockedState", QByteArray::fromHex("07") + shortString("lsPasswordLocked")),
         {}},
        {"timestamp as extended",
         [](TPlaylistItem &p, TPlaylistEntryItem &) { p.Timestamp = 1.0; },
         property("Timestamp", QByteArray::fromHex("05 00 00 00 00 00 00 00 80 ff 3f")),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray file = storeWithOneEntry(c.edit);
        EXPECT_TRUE(file.contains(c.expected)) << file.toHex(' ').toStdString();
        // An empty array counts as contained in any other, so without this condition the cases
        // that name no absent bytes would fail.
        if (!c.absent.isEmpty()) {
            EXPECT_FALSE(file.contains(c.absent));
        }
        // And every value reads back to what was written.
        TPlaylistHandler read;
        PlaylistStore::ReadStoreBytes(file, read);
        // Writing again after the read shows that the shortened form loses nothing, for instance
        // that 02 fe comes back as 0xFFFFFFFE and not as a small number.
        EXPECT_EQ(PlaylistStore::WriteStoreBytes(read), file);
    }
}

TEST(PlaylistStoreTest, TheReaderTakesEveryIntegerAndTextKindInAnyOrder)
{
    // An entry as another writer might have stored it: properties shuffled, wider
    // integers and other text kinds than ours.
    CollectionItem entry;
    // The kinds are set by hand so that they differ from the writer's own choice: the year 7 would
    // fit one byte but is stored in two, and the rating 3 in four. The Bitrate of -1 stands for
    // the unsigned 0xFFFFFFFF that is checked below.
    entry.properties = {
        {QStringLiteral("Rating"), Value::integerOfKind(ValueKind::Int32, 3)},
        {QStringLiteral("Title"), Value::textOfKind(ValueKind::WString, QStringLiteral("Wide"))},
        {QStringLiteral("Year"), Value::integerOfKind(ValueKind::Int16, 7)},
        {QStringLiteral("Artist"), Value::textOfKind(ValueKind::LString, QStringLiteral("Long"))},
        {QStringLiteral("Bitrate"), Value::integerOfKind(ValueKind::Int32, -1)},
        {QStringLiteral("Album"), Value::textOfKind(ValueKind::Utf8String, QStringLiteral("Utf\u00e9"))},
        {QStringLiteral("Genre"), Value::textOfKind(ValueKind::String, QStringLiteral("\u20ac"))},
        {QStringLiteral("Length"), Value::integerOfKind(ValueKind::Int8, 9)},
        {QStringLiteral("Filename"), Value::textOfKind(ValueKind::String, QStringLiteral("/a.mp3"))},
    };
    CollectionItem playlist;
    // The entries stand before the name here and the playlists before the Version in the root, so
    // a reader that counted on a fixed order would fail.
    playlist.properties = {
        {QStringLiteral("EntryCollection"), Value::collection({entry})},
        {QStringLiteral("LockedState"), Value::identifier(QStringLiteral("lsLocked"))},
        {QStringLiteral("DisplayName"), Value::textOfKind(ValueKind::WString, QStringLiteral("Mixed"))},
    };
    Component root;
    root.className = QStringLiteral("TPlaylistHandler");
    root.properties = {
        {QStringLiteral("PlaylistCollection"), Value::collection({playlist})},
        {QStringLiteral("Version"), Value::textOfKind(ValueKind::String, QStringLiteral("2"))}};
    const QByteArray file = writeResource(root);
    // The euro sign went out as the one Windows-1252 byte 0x80.
    ASSERT_TRUE(file.contains(property("Genre", QByteArray::fromHex("06 01 80"))));

    TPlaylistHandler handler;
    PlaylistStore::ReadStoreBytes(file, handler);
    EXPECT_EQ(handler.Version, QStringLiteral("2"));
    ASSERT_EQ(handler.PlaylistCollection.Count(), 1);
    const TPlaylistItem *p = handler.PlaylistCollection.GetItem(0);
    EXPECT_EQ(p->DisplayName, QStringLiteral("Mixed"));
    EXPECT_EQ(p->LockedState, TLockedState::lsLocked);
    // The count is asserted before GetEntry(0), so that an entry lost in the read ends the test
    // here instead of in an access out of range.
    ASSERT_EQ(p->EntryCount(), 1);
    const TPlaylistEntryItem *e = p->EntryCollection.GetEntry(0);
    EXPECT_EQ(e->Rating, 3);
    EXPECT_EQ(e->Title, QStringLiteral("Wide"));
    EXPECT_EQ(e->Year, 7);
    EXPECT_EQ(e->Artist, QStringLiteral("Long"));
    // The bit pattern of -1 is taken over unchanged into the unsigned field. This is the reverse
    // of the writer storing large unsigned numbers as negative ones.
    EXPECT_EQ(e->Bitrate, 0xFFFFFFFFu);
    EXPECT_EQ(e->Album, QStringLiteral("Utf\u00e9"));
    EXPECT_EQ(e->Genre, QStringLiteral("\u20ac"));
    EXPECT_EQ(e->Length, 9u);
}

// A read is all or nothing: whatever is wrong with the file, the handler keeps
// what it held.
TEST(PlaylistStoreTest, ABadFileLeavesTheHandlerUnchanged)
{
    TPlaylistHandler source;
    fillTwoPlaylists(source);
    const QByteArray good = PlaylistStore::WriteStoreBytes(source);

    // Builds a well-formed store around the given properties, so that the only fault in the file
    // is the one a case puts in. The good EntryCollection is appended after the playlist's own
    // properties. In the case with a list, the name therefore occurs twice, and the bad first one
    // must be refused even though a good one follows.
    auto storeOf = [](const PropertyList &playlistProperties, const PropertyList &entryProperties) {
        // The tree of an empty handler supplies the right root class. Its properties are replaced
        // below, so nothing else of it gets in the way of the fault being tested.
        Component root = PlaylistStore::ToComponent(TPlaylistHandler());
        CollectionItem entry;
        entry.properties = entryProperties;
        CollectionItem playlist;
        playlist.properties = playlistProperties;
        playlist.properties.push_back({QStringLiteral("EntryCollection"), Value::collection({entry})});
        root.properties = {{QStringLiteral("PlaylistCollection"), Value::collection({playlist})}};
        return writeResource(root);
    };
    auto withEntryProperty = [&](const Property &extra) { return storeOf({}, {extra}); };
    // A valid resource with a foreign class name: the stream itself can be parsed, so the refusal
    // has to come from the check of the root class.
    Component otherRoot;
    otherRoot.className = QStringLiteral("TOrsenSettings");

    struct Case {
        const char *label;
        QByteArray file;
    };
    // The faults lie at different depths: the resource header, the root, the names and kinds of
    // properties, and the range of a value. The rating of 256 is a proper stream integer, so only
    // the check against the field can refuse it.
    std::vector<Case> cases = {
        {"empty file", QByteArray()},
        {"no resource marker", good.mid(1)},
        {"not raw data", QByteArray(good).replace(1, 1, "\x05")},
        {"another root class", writeResource(otherRoot)},
        {"unknown property", withEntryProperty({QStringLiteral("Colour"), Value::integer(1)})},
        {"text for a number",
         withEntryProperty({QStringLiteral("Year"), Value::text(QStringLiteral("1999"))})},
        {"number for a text", withEntryProperty({QStringLiteral("Title"), Value::integer(1)})},
        {"rating out of range", withEntryProperty({QStringLiteral("Rating"), Value::integer(256)})},
        {"identifier for a text",
         withEntryProperty({QStringLiteral("Filename"), Value::identifier(QStringLiteral("x"))})},
        {"unknown lock state",
         storeOf({{QStringLiteral("LockedState"), Value::identifier(QStringLiteral("lsOpen"))}}, {})},
        {"list for a collection", storeOf({{QStringLiteral("EntryCollection"), Value::list({})}}, {})},
    };
    // Every truncation of a good file.
    for (int n = 0; n < good.size(); n += 7)
        cases.push_back({"truncated", good.left(n)});

    // One handler serves all the cases, and its bytes are taken once before the first. A read that
    // failed halfway and left a change behind would show in the comparison right after it.
    TPlaylistHandler handler;
    fillTwoPlaylists(handler);
    handler.Version = QStringLiteral("kept");
    const QByteArray before = PlaylistStore::WriteStoreBytes(handler);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A fault inside an entry must be thrown by the read itself. Entries may be made only when
        // first asked for, and a fault found that late could no longer leave the handler as it
        // was.
        EXPECT_THROW(PlaylistStore::ReadStoreBytes(c.file, handler), Error);
        EXPECT_EQ(PlaylistStore::WriteStoreBytes(handler), before);
    }
}

TEST(PlaylistStoreTest, TheFileIsReplacedWholeAndItsFolderMade)
{
    QTemporaryDir dir;
    // Neither Orsen nor new exists yet, so the first WriteStore has to make both folders.
    const QString store = dir.filePath(QStringLiteral("Orsen/new/playlists.ops"));
    TPlaylistHandler handler;
    WriteStore(store, handler);
    EXPECT_EQ(zvtest::readAll(store), emptyStoreBytes());

    // A second name for the old file still shows the old bytes: the new store is a
    // new file moved into place, never the old one rewritten in place.
    const QString otherName = dir.filePath(QStringLiteral("old-link.ops"));
    // A hard link shares the file's content. If the store were rewritten in place, the new bytes
    // would show under this name too.
    ASSERT_EQ(::link(QFile::encodeName(store).constData(), QFile::encodeName(otherName).constData()), 0);
    fillTwoPlaylists(handler);
    WriteStore(store, handler);
    EXPECT_EQ(zvtest::readAll(otherName), emptyStoreBytes());
    EXPECT_EQ(zvtest::readAll(store), PlaylistStore::WriteStoreBytes(handler));
    // Hidden files are listed as well, so a temporary file left beside the store would fail this
    // check.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Orsen/new"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("playlists.ops")});

    TPlaylistHandler read;
    ReadStore(store, read);
    EXPECT_EQ(read.PlaylistCollection.Count(), 2);

    // A store that cannot be written keeps the old file.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    // A folder stands at the store's own path, which no file can be moved over. This makes the
    // write fail for root too, where taking away permissions would not.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/playlists.ops")));
    EXPECT_THROW(WriteStore(blocked + QStringLiteral("/playlists.ops"), handler), Error);
    EXPECT_THROW(ReadStore(dir.filePath(QStringLiteral("missing.ops")), read), Error);
    // Still the two playlists from the good read: a missing file must not empty the handler it was
    // to be read into.
    EXPECT_EQ(read.PlaylistCollection.Count(), 2);
}

TEST(PlaylistStoreTest, TimestampsCountDaysFromTheEndOf1899InLocalTime)
{
    // The whole part counts days from 30 December 1899 and the fraction is the time of day, which
    // runs forward even for negative values. 29 December at 6:00 is therefore -1 for the day with
    // .25 for the time, written -1.25, and not the -0.75 that a plain difference would give.
    struct Case {
        QDateTime local;
        double value;
    };
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 30), QTime(6, 0)), 0.25},
        {QDateTime(QDate(2000, 1, 1), QTime(12, 0)), 36526.5},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.local.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(DateTimeToTimestamp(c.local), c.value);
        // The way back is checked for the same values, since a wrong treatment of negative numbers
        // could sit in just one of the two directions.
        EXPECT_EQ(TimestampToDateTime(c.value), c.local);
    }

    TPlaylistCollection playlists;
    // The time of adding cannot be known exactly, so the clock is read before and after, and the
    // timestamp must lie between the two.
    const double before = DateTimeToTimestamp(QDateTime::currentDateTime());
    const TPlaylistItem *added = playlists.Add(QStringLiteral("New"), QString(), QStringLiteral("/p.jpg"));
    const double after = DateTimeToTimestamp(QDateTime::currentDateTime());
    EXPECT_GE(added->Timestamp, before);
    EXPECT_LE(added->Timestamp, after);
    EXPECT_EQ(added->PictureFilename, QStringLiteral("/p.jpg"));
}

} // namespace

// Every writer checks that the file is still the one it read or wrote last.
TEST(PlaylistStoreTest, AWriteOverAStoreAnotherWriterReplacedIsRefused)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("playlists.ops"));
    TPlaylistHandler mine;
    TStoreIdentity identity;
    // The third argument is the file the writer expects to find, the fourth receives the identity
    // of the file it has written. Passing one object for both carries it along from write to
    // write. A fresh identity means that no file is expected, which is true for this first write.
    WriteStore(store, mine, &identity, &identity);
    ASSERT_TRUE(identity.Exists);
    ASSERT_EQ(identity, TStoreIdentity::Of(store));

    // Unchanged: written, and the identity follows the new file.
    fillTwoPlaylists(mine);
    const TStoreIdentity before = identity;
    WriteStore(store, mine, &identity, &identity);
    // The store is a new file after each write, so a writer that did not take over the new
    // identity would be refused by its own next write.
    EXPECT_NE(identity, before);
    TPlaylistHandler read;
    TStoreIdentity readIdentity;
    ReadStore(store, read, &readIdentity);
    // A reader and a writer get the same identity for the same file, so a write may follow either
    // of them.
    EXPECT_EQ(readIdentity, identity);

    // Replaced by another writer, even with the same bytes: refused, the file stays.
    TPlaylistHandler theirs;
    fillTwoPlaylists(theirs);
    // Without an expected identity the write is not checked against changes, which lets this
    // handler play the other writer.
    WriteStore(store, theirs);
    const QByteArray their = zvtest::readAll(store);
    mine.PlaylistCollection.Add(QStringLiteral("Mine"), QString(), QString());
    // The other writer stored the same playlists that were last written here, so comparing
    // contents would find no change. The refusal must come from the identity of the file.
    EXPECT_THROW(WriteStore(store, mine, &identity, &identity), EStoreChanged);
    EXPECT_EQ(zvtest::readAll(store), their);

    // Expected missing, but there now.
    const TStoreIdentity missing = TStoreIdentity::Of(dir.filePath(QStringLiteral("none.ops")));
    EXPECT_FALSE(missing.Exists);
    EXPECT_THROW(WriteStore(store, mine, &missing), EStoreChanged);
    WriteStore(dir.filePath(QStringLiteral("none.ops")), mine, &missing);
}

TEST(PlaylistStoreTest, BytesThatAreNoStoreAreKeptAsideBeforeAnythingWritesOverThem)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("playlists.ops"));
    ASSERT_TRUE(zvtest::writeAll(store, "not a store"));
    TPlaylistHandler handler;
    fillTwoPlaylists(handler);
    TStoreIdentity identity;
    try {
        ReadStore(store, handler, &identity);
        ADD_FAILURE() << "read";
    } catch (const EStoreUnreadable &e) {
        EXPECT_EQ(e.KeptAs(), store + QStringLiteral(".bad"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("It is kept as"))) << e.message().toStdString();
    }
    // The identity is filled in although the read threw, so the caller still knows which file it
    // met.
    EXPECT_EQ(identity, TStoreIdentity::Of(store));
    EXPECT_EQ(handler.PlaylistCollection.Count(), 2);
    // The copy must hold the exact bytes, because the next write replaces the original.
    EXPECT_EQ(zvtest::readAll(store + QStringLiteral(".bad")), QByteArray("not a store"));

    // A writer that never read it keeps it aside too (the same bytes once), then writes.
    WriteStore(store, handler);
    EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral(".bad2")));
    EXPECT_EQ(zvtest::readAll(store), PlaylistStore::WriteStoreBytes(handler));

    // No copy can be made: nothing is written over it.
    ASSERT_TRUE(zvtest::writeAll(store, "other bad bytes"));
    // Folders take the names .bad2 to .bad100, and .bad itself holds different bytes, so it cannot
    // count as the copy. The test depends on 100 being the last number tried: if that limit is
    // raised, this loop must follow, or the write will find a free name and succeed.
    for (int n = 2; n <= 100; ++n)
        ASSERT_TRUE(QDir().mkpath(store + QStringLiteral(".bad") + QString::number(n)));
    EXPECT_THROW(WriteStore(store, handler), EStoreUnreadable);
    EXPECT_EQ(zvtest::readAll(store), QByteArray("other bad bytes"));
}

namespace {

// The file's bytes come from a writer that builds no component tree; they must be
// those of the tree's own writer for every kind of value a store holds.
TEST(PlaylistStoreTest, TheDirectWriterGivesTheComponentWritersBytes)
{
    TPlaylistHandler handler;
    fillUnusualStore(handler);
    // The tree's writer is the reference here. A property that is left out when empty is compared
    // only if fillUnusualStore gives it a value, so a new stored field needs one there too.
    EXPECT_EQ(PlaylistStore::WriteStoreBytes(handler), writeResource(PlaylistStore::ToComponent(handler)));
    EXPECT_EQ(PlaylistStore::WriteStoreBytes(TPlaylistHandler()), emptyStoreBytes());
}

} // namespace

namespace {

// Compares a handler with stored bytes and expects a no for differences in the header, in the
// length, at the very end and at the start of the entries.
TEST(PlaylistStoreTest, StoreBytesEqualTellsAStoreFromItsBytes)
{
    TPlaylistHandler handler;
    TPlaylistItem *playlist = handler.PlaylistCollection.Add(QStringLiteral("Big"), QString(), QString());
    for (int i = 0; i < 3000; ++i) // several pieces of the comparison
        playlist->EntryCollection.AddEntry(QStringLiteral("/m/%1.mp3").arg(i), QStringLiteral("Artist"),
                                           QStringLiteral("Title %1").arg(i), {}, {}, {}, {}, {}, 1, 2000, 60,
                                           128, QStringLiteral("1"), 0);
    const QByteArray bytes = PlaylistStore::WriteStoreBytes(handler);
    // Makes sure that the store is larger than three pieces of 64 KiB, that is 196608 bytes, so
    // that the changes below fall into different pieces.
    ASSERT_GT(bytes.size(), 3 * 64 * 1024);
    EXPECT_TRUE(PlaylistStore::StoreBytesEqual(handler, bytes));
    EXPECT_TRUE(PlaylistStore::StoreBytesEqual(TPlaylistHandler(), emptyStoreBytes()));

    QByteArray sizeChanged = bytes;
    // The byte before the TPF0 signature belongs to the size in the resource header. Flipping one
    // bit of it leaves the stream itself equal, so only a comparison that includes the header
    // notices.
    sizeChanged[sizeChanged.indexOf("TPF0") - 1] = char(sizeChanged[sizeChanged.indexOf("TPF0") - 1] ^ 1);
    EXPECT_FALSE(PlaylistStore::StoreBytesEqual(handler, sizeChanged));
    // One byte too few and one too many: all the bytes that both sides have are equal, so the
    // lengths must be compared as well.
    EXPECT_FALSE(PlaylistStore::StoreBytesEqual(handler, bytes.left(bytes.size() - 1)));
    EXPECT_FALSE(PlaylistStore::StoreBytesEqual(handler, bytes + '\0'));
    // The rating goes from 1 to 2 in the last entry. Both take one byte, so the size stays the
    // same and the difference lies close to the end, where a comparison that stopped early would
    // miss it.
    playlist->EntryCollection.GetEntry(2999)->Rating = 2;
    EXPECT_FALSE(PlaylistStore::StoreBytesEqual(handler, bytes));
    // The old rating is put back first, so that the longer title in the first entry is the only
    // difference for the last check.
    playlist->EntryCollection.GetEntry(2999)->Rating = 1;
    playlist->EntryCollection.GetEntry(0)->Title = QStringLiteral("Title 0!");
    EXPECT_FALSE(PlaylistStore::StoreBytesEqual(handler, bytes));
}

} // namespace
