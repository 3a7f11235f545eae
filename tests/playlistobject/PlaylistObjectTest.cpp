// The playlist object as a program sees it: the built library loaded by name, the
// object made through its entry point, the player's store file on disk.
#include "player/PlaylistStoreFixtures.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "player/core/PlaylistStore.h"
#include "playlistobject/OrsenPlaylistObject.h"

#include "platform/KeyStore.h"
#include "support/TestEnv.h"
#include "tagmodel/SubtrackManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace playlistfixture;

namespace {

using ObjectPtr = std::unique_ptr<IOrsenPlaylistAutoObject, TReleaseOrsenPlaylistObject>;

// Built from the folder of the test program, not the working directory, so the test can be started
// from anywhere. A program in /b/tests looks for /b/lib/liborsenplaylistobject.so.
QString libraryPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../lib/liborsenplaylistobject.so"));
}

// Gives null both when the library cannot be loaded and when it lacks the symbol. SetUp checks for
// that, which is why create() calls the result without looking.
TCreateOrsenPlaylistAutoObject entryPoint()
{
    // Static, so the library is loaded once and serves all later calls; a load that failed is
    // tried again on the next call.
    static QLibrary library(libraryPath());
    if (!library.isLoaded() && !library.load())
        return nullptr;
    // The symbol is resolved as a plain function pointer, and the compiler cannot check the cast:
    // the type must match what the library exports under that name.
    return reinterpret_cast<TCreateOrsenPlaylistAutoObject>(
        library.resolve(ORSEN_CREATE_PLAYLIST_OBJECT_SYMBOL));
}

// A client that writes down what the object tells it, in order, so a test can check who heard
// what. With failOnAdd set it plays a client that breaks while being notified.
class RecordingClient : public IOrsenPlaylistClient {
public:
    explicit RecordingClient(const QString &name) : m_name(name) {}

    QString PlaylistClientName() override { return m_name; }
    void OnAddPlaylist(const QUuid &id) override
    {
        // Thrown before the id is recorded, so a failed notification leaves no trace in added. The
        // exception must come back to the caller of AddPlaylist as a failed result carrying this
        // text.
        if (failOnAdd)
            throw std::runtime_error("the client's window is gone");
        added << id;
    }
    void OnClientConnected(const QString &name) override { connected << name; }
    void OnClientDisconnected(const QString &name) override { disconnected << name; }

    bool failOnAdd = false;
    QList<QUuid> added;
    QStringList connected;
    QStringList disconnected;

private:
    QString m_name;
};

// Gives each test a home of its own and a registry value that points to a store file in it. The
// object and the test, which plays the player, meet only through that file: the test writes it
// with a TPlaylistHandler, acts through the object, and reads the file back to see what was
// written. Resetting the ObjectPtr is the release that many tests examine.
class PlaylistObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When this fails, the test body is not run, so no test gets to call a null entry point.
        ASSERT_NE(entryPoint(), nullptr) << "cannot load " << libraryPath().toStdString();
        // Done before the path is written and again in TearDown, so that registry contents held in
        // the process do not pass from one test to the next.
        KeyStore::resetCache();
        // Only the path is set here. Its folders do not exist yet: the object has to make them, or
        // writeStore does.
        setStorePath(m_home.file(QStringLiteral("data/Calverin Design/Orsen/playlists.ops")));
    }
    void TearDown() override { KeyStore::resetCache(); }

    // Keeps m_store and the registry value equal; changing one alone would let the test look at
    // another file than the object. Call it before create(). An empty path is allowed and stands
    // for a player without a store.
    void setStorePath(const QString &path)
    {
        m_store = path;
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Calverin Design\\Orsen"), true));
        reg.writeString(QStringLiteral("PlaylistPath"), path);
    }

    // A failure is recorded with EXPECT, because ASSERT cannot be used in a function that returns
    // a value. The deleter in ObjectPtr hands the object back when the pointer is reset or goes
    // out of scope.
    ObjectPtr create()
    {
        QString error;
        ObjectPtr object(entryPoint()(&error));
        EXPECT_TRUE(object) << error.toStdString();
        return object;
    }

    // Makes the folder first, since tests call this before any object has created it. Tests that
    // need the file replaced the way the player does it call WriteStore instead.
    void writeStore(const TPlaylistHandler &handler)
    {
        QDir().mkpath(QFileInfo(m_store).absolutePath());
        ASSERT_TRUE(zvtest::writeAll(m_store, PlaylistStore::WriteStoreBytes(handler)));
    }

    // Reads the file into a fresh handler, so the checks see what is on disk and not what the
    // object holds in memory. Items taken from the result belong to it: keep the pointer as long
    // as they are used.
    std::unique_ptr<TPlaylistHandler> readStore() const
    {
        auto handler = std::make_unique<TPlaylistHandler>();
        ReadStore(m_store, *handler);
        return handler;
    }

    // Adds an entry whose other values are fixed; later checks rely on them, such as length 215
    // and track "03". The rating is passed as 0x104, which is 256 + 4, and is stored as 4. Without
    // a result pointer the call must succeed, which includes an entry skipped by the exist check;
    // with one, the caller judges the outcome.
    static void addItem(IOrsenPlaylistAutoObject &object, const QString &playlist, const QString &file,
                        bool existCheck, bool subtracks = false, TOrsenResult *result = nullptr)
    {
        const TOrsenResult r = object.AddItemToPlaylist(
            playlist, file, QStringLiteral("Artist"), QStringLiteral("Title"), QStringLiteral("Album"),
            QStringLiteral("Genre"), 215, 1999, QString(), QString(), 192, QString(), QStringLiteral("03"),
            0x104, existCheck, subtracks);
        if (result)
            *result = r;
        else
            EXPECT_TRUE(r.Ok) << r.Message.toStdString();
    }

    zvtest::ScopedHome m_home;
    // The path last given to setStorePath; empty in the test without a store.
    QString m_store;
};

TEST_F(PlaylistObjectTest, AMissingStoreIsCreatedEmptyAndReleaseLeavesItAlone)
{
    // Makes sure the object itself has to create the folders as well as the file.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(m_store).absolutePath()));
    ObjectPtr object = create();
    // Checked before any other call: making the object is enough to write the empty store.
    EXPECT_EQ(zvtest::readAll(m_store), emptyStoreBytes());
    // Starts at a value no count can have, so a call that succeeds without setting it is noticed.
    int count = -1;
    ASSERT_TRUE(object->PlaylistCount(count).Ok);
    EXPECT_EQ(count, 0);

    // Nothing changed: the file another writer put there meanwhile stays as it is.
    TPlaylistHandler player;
    // The object still holds the empty list it read. If release wrote regardless of changes, these
    // two playlists would be lost.
    fillTwoPlaylists(player);
    writeStore(player);
    const QByteArray players = zvtest::readAll(m_store);
    object.reset();
    EXPECT_EQ(zvtest::readAll(m_store), players);
}

TEST_F(PlaylistObjectTest, ReadsThePlayersStoreAndAnswersNamesAndLocks)
{
    TPlaylistHandler player;
    // Puts "Evening" at position 0 and "Locked" at position 1; the tests below count on this
    // order.
    fillTwoPlaylists(player);
    writeStore(player);
    ObjectPtr object = create();

    int count = 0;
    ASSERT_TRUE(object->PlaylistCount(count).Ok);
    EXPECT_EQ(count, 2);
    QString name;
    ASSERT_TRUE(object->PlaylistName(1, name).Ok);
    EXPECT_EQ(name, QStringLiteral("Locked"));
    // Position 2 equals the count and is the first one outside. The error arrives as a result with
    // a message, not as an exception.
    const TOrsenResult outside = object->PlaylistName(2, name);
    EXPECT_FALSE(outside.Ok);
    EXPECT_EQ(outside.Message, QStringLiteral("List index out of bounds (2)"));

    struct Case {
        const char *name;
        int state;
    };
    // Names are compared with case, so "locked" is not found. An unknown name is answered with
    // success and state 0, the same as an unlocked playlist: a 0 does not prove that the playlist
    // exists.
    for (const Case c : {Case{"Locked", 1}, Case{"Evening", 0}, Case{"locked", 0}, Case{"Nowhere", 0}}) {
        int state = -1;
        ASSERT_TRUE(object->GetPlaylistLockState(QString::fromLatin1(c.name), state).Ok);
        EXPECT_EQ(state, c.state) << c.name;
    }
}

TEST_F(PlaylistObjectTest, ClientsAreNumberedByPositionAndHearOfEachOther)
{
    ObjectPtr object = create();
    RecordingClient a(QStringLiteral("A")), b(QStringLiteral("B")), c(QStringLiteral("C"));
    int id = -1;
    ASSERT_TRUE(object->RegisterClient(&a, id).Ok);
    EXPECT_EQ(id, 0);
    ASSERT_TRUE(object->RegisterClient(&b, id).Ok);
    EXPECT_EQ(id, 1);
    // The second registration told only the first.
    EXPECT_EQ(a.connected, QStringList{QStringLiteral("B")});
    EXPECT_TRUE(b.connected.isEmpty());
    ASSERT_TRUE(object->RegisterClient(&c, id).Ok);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(a.connected, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(b.connected, QStringList{QStringLiteral("C")});

    // Ids are positions, not lasting handles. Once A at 0 is gone, B moves from 1 to 0 and C from
    // 2 to 1, so an id obtained earlier may name another client or none.
    ASSERT_TRUE(object->UnregisterClient(0).Ok);
    EXPECT_EQ(b.disconnected, QStringList{QStringLiteral("A")});
    EXPECT_EQ(c.disconnected, QStringList{QStringLiteral("A")});
    // The client that leaves is not told of its own departure.
    EXPECT_TRUE(a.disconnected.isEmpty());
    QString name;
    ASSERT_TRUE(object->ClientName(0, name).Ok);
    EXPECT_EQ(name, QStringLiteral("B"));
    ASSERT_TRUE(object->ClientName(1, name).Ok);
    EXPECT_EQ(name, QStringLiteral("C"));
    EXPECT_FALSE(object->ClientName(2, name).Ok);
    EXPECT_FALSE(object->UnregisterClient(-1).Ok);
    EXPECT_FALSE(object->RegisterClient(nullptr, id).Ok);
}

TEST_F(PlaylistObjectTest, AddPlaylistTellsTheClientsAndWritesNothingUntilSaved)
{
    ObjectPtr object = create();
    RecordingClient a(QStringLiteral("A")), b(QStringLiteral("B"));
    int id = 0;
    object->RegisterClient(&a, id);
    object->RegisterClient(&b, id);

    ASSERT_TRUE(object
                    ->AddPlaylist(QStringLiteral("Road"), QStringLiteral("internal"), QStringLiteral("note"),
                                  QStringLiteral("/p/road.jpg"))
                    .Ok);
    ASSERT_EQ(a.added.size(), 1);
    EXPECT_FALSE(a.added[0].isNull());
    // Both clients must be given the same id for the one new playlist.
    EXPECT_EQ(b.added, a.added);
    EXPECT_EQ(zvtest::readAll(m_store), emptyStoreBytes());

    // A client that fails ends the notification: the ones after it hear nothing.
    a.failOnAdd = true;
    // A is notified first and throws, so B stays at the one id it has. The name is the same as
    // before, which is allowed.
    const TOrsenResult failed = object->AddPlaylist(QStringLiteral("Road"), QString(), QString(), QString());
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.Message, QStringLiteral("the client's window is gone"));
    EXPECT_EQ(b.added.size(), 1);

    ASSERT_TRUE(object->SavePlaylist().Ok);
    const auto saved = readStore();
    // Two, because the second "Road" was added before the clients were told: a failed result from
    // AddPlaylist does not mean that the playlist is absent.
    ASSERT_EQ(saved->PlaylistCollection.Count(), 2);
    const TPlaylistItem *road = saved->PlaylistCollection.GetItem(0);
    EXPECT_EQ(road->DisplayName, QStringLiteral("Road"));
    EXPECT_EQ(road->Comment, QStringLiteral("note"));
    EXPECT_EQ(road->PictureFilename, QStringLiteral("/p/road.jpg"));
    EXPECT_GT(road->Timestamp, 36526.0);
    // The second argument of AddPlaylist must not reach the file. The whole content is searched,
    // so it cannot hide in another field.
    EXPECT_FALSE(PlaylistStore::WriteStoreBytes(*saved).contains("internal"));
}

TEST_F(PlaylistObjectTest, TheExistCheckComparesPathsExactly)
{
    ObjectPtr object = create();
    object->AddPlaylist(QStringLiteral("Mix"), QString(), QString(), QString());
    // Of the four calls, the first adds, the second adds because its path differs in case, the
    // third is skipped as already present, and the fourth adds because the check is off. That
    // makes the three entries expected below.
    addItem(*object, QStringLiteral("Mix"), QStringLiteral("/m/Song.mp3"), true);
    addItem(*object, QStringLiteral("Mix"), QStringLiteral("/m/song.mp3"), true);
    addItem(*object, QStringLiteral("Mix"), QStringLiteral("/m/Song.mp3"), true);
    addItem(*object, QStringLiteral("Mix"), QStringLiteral("/m/Song.mp3"), false);
    ASSERT_TRUE(object->SavePlaylist().Ok);

    const auto saved = readStore();
    const TPlaylistItem *mix = saved->PlaylistCollection.GetItem(0);
    ASSERT_EQ(mix->EntryCount(), 3);
    EXPECT_EQ(mix->EntryCollection.GetEntry(0)->Filename, QStringLiteral("/m/Song.mp3"));
    EXPECT_EQ(mix->EntryCollection.GetEntry(1)->Filename, QStringLiteral("/m/song.mp3"));
    const TPlaylistEntryItem *e = mix->EntryCollection.GetEntry(0);
    EXPECT_EQ(e->Artist, QStringLiteral("Artist"));
    EXPECT_EQ(e->Album, QStringLiteral("Album"));
    EXPECT_EQ(e->Length, 215u);
    EXPECT_EQ(e->Year, 1999);
    EXPECT_EQ(e->Bitrate, 192u);
    EXPECT_EQ(e->Track, QStringLiteral("03"));
    EXPECT_EQ(e->Rating, 4); // the low byte
    EXPECT_EQ(e->PlayCounter, 0u);
}

TEST_F(PlaylistObjectTest, AnUnknownPlaylistIsAFailureAndAddsNothing)
{
    ObjectPtr object = create();
    object->AddPlaylist(QStringLiteral("Mix"), QString(), QString(), QString());
    // Handed to addItem so that it does not itself demand success; "mix" differs from "Mix" only
    // in case.
    TOrsenResult result;
    addItem(*object, QStringLiteral("mix"), QStringLiteral("/m/a.mp3"), false, false, &result);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, QStringLiteral("No such playlist (mix)"));
    ASSERT_TRUE(object->SavePlaylist().Ok);
    EXPECT_EQ(readStore()->PlaylistCollection.GetItem(0)->EntryCount(), 0);
}

TEST_F(PlaylistObjectTest, AFileWithThreeSubtracksGivesThreeMixItems)
{
    QList<TSubtrack> subtracks;
    // Every field depends on i, so swapped subtracks or fields show up: the years are 2001 to 2003
    // and the lengths 60, 120 and 180.
    for (int i = 1; i <= 3; ++i) {
        TSubtrack s;
        s.Artist = QStringLiteral("Sub Artist %1").arg(i);
        s.Title = QStringLiteral("Part %1").arg(i);
        s.Genre = QStringLiteral("Trance");
        s.ReleaseYear = 2000 + i;
        s.SongLength = 60 * i;
        s.Rating = quint8(i);
        subtracks << s;
    }
    const QString mp3 = m_home.file(QStringLiteral("mix.mp3"));
    // The subtracks travel as XML in a user text frame of an ID3v2.3 tag, followed by four MPEG
    // frames. The plain file has the same audio and no tag, so the tag alone makes the difference.
    ASSERT_TRUE(zvtest::writeAll(mp3, mp3fixture::id3v23(mp3fixture::txxxFrame23(
                                          "#Zelvar2 MixTag", BuildTracksXML(subtracks).toUtf8())) +
                                          mp3fixture::mpegFrames(4)));
    const QString plain = m_home.file(QStringLiteral("plain.mp3"));
    ASSERT_TRUE(zvtest::writeAll(plain, mp3fixture::mpegFrames(4)));

    ObjectPtr object = create();
    object->AddPlaylist(QStringLiteral("Sets"), QString(), QString(), QString());
    addItem(*object, QStringLiteral("Sets"), mp3, true, true);
    addItem(*object, QStringLiteral("Sets"), mp3, true, true); // already there: nothing read
    addItem(*object, QStringLiteral("Sets"), plain, true, true);
    // A file that does not exist is still added, only without mix items; addItem expects success
    // here.
    addItem(*object, QStringLiteral("Sets"), m_home.file(QStringLiteral("missing.mp3")), true, true);
    addItem(*object, QStringLiteral("Sets"), mp3, false, false);
    ASSERT_TRUE(object->SavePlaylist().Ok);

    const auto saved = readStore();
    const TPlaylistItem *sets = saved->PlaylistCollection.GetItem(0);
    // Five calls give four entries, as the exist check skips the second: the tagged file, the
    // plain one, the missing one, and the tagged one again.
    ASSERT_EQ(sets->EntryCount(), 4);
    const TPlaylistEntryMixCollection &mixes = sets->EntryCollection.GetEntry(0)->MixEntryCollection;
    ASSERT_EQ(mixes.Count(), 3);
    // Counts from 0 while the subtracks were numbered from 1, so mix item 0 must have year 2001,
    // length 60 and rating 1.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TPlaylistEntryMixItem *m = mixes.GetItem(i);
        EXPECT_EQ(m->Artist, QStringLiteral("Sub Artist %1").arg(i + 1));
        EXPECT_EQ(m->Title, QStringLiteral("Part %1").arg(i + 1));
        EXPECT_EQ(m->Genre, QStringLiteral("Trance"));
        EXPECT_EQ(m->Year, 2001 + i);
        EXPECT_EQ(m->Length, quint32(60 * (i + 1)));
        EXPECT_EQ(m->Rating, i + 1);
        EXPECT_EQ(m->PlayCounter, 0u);
    }
    // No mix items for three different reasons: no tag, no file, and subtracks not asked for.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(sets->EntryCollection.GetEntry(i)->MixEntryCollection.Count(), 0) << i;
}

TEST_F(PlaylistObjectTest, ReleaseWritesOnlyWhatTheObjectChanged)
{
    TPlaylistHandler player;
    fillTwoPlaylists(player);
    writeStore(player);

    ObjectPtr object = create();
    // Never saved, so only the release can bring it to the file. "Evening" had one entry and must
    // then have two.
    addItem(*object, QStringLiteral("Evening"), QStringLiteral("/m/new.mp3"), true);
    object.reset();
    ASSERT_EQ(readStore()->PlaylistCollection.GetItem(0)->EntryCount(), 2);

    // Saved, then the player writes: the player's file stands.
    object = create();
    addItem(*object, QStringLiteral("Evening"), QStringLiteral("/m/newer.mp3"), true);
    ASSERT_TRUE(object->SavePlaylist().Ok);
    // The player's handler has seen neither new.mp3 nor newer.mp3, so this write drops both. As
    // the save left the object without pending changes, release must not bring them back.
    writeStore(player);
    const QByteArray players = zvtest::readAll(m_store);
    object.reset();
    EXPECT_EQ(zvtest::readAll(m_store), players);

    // Re-read after the player closed: its content replaces the object's, and the
    // object's unsaved change is made again on it and saved at release.
    object = create();
    object->AddPlaylist(QStringLiteral("Unsaved"), QString(), QString(), QString());
    // Filling the same handler again appends, giving Evening, Locked, Evening, Locked. With the
    // object's "Unsaved" made again at the end, the count is 5, and position 2 is the second
    // "Evening".
    fillTwoPlaylists(player);
    writeStore(player);
    ASSERT_TRUE(object->ReReadPlaylist().Ok);
    int count = 0;
    object->PlaylistCount(count);
    EXPECT_EQ(count, 5);
    object.reset();
    const auto released = readStore();
    ASSERT_EQ(released->PlaylistCollection.Count(), 5);
    EXPECT_EQ(released->PlaylistCollection.GetItem(4)->DisplayName, QStringLiteral("Unsaved"));
    EXPECT_EQ(released->PlaylistCollection.GetItem(2)->DisplayName, QStringLiteral("Evening"));
}

// The player writes its store between the object's read and its save: both keep
// what they did.
TEST_F(PlaylistObjectTest, ASaveOverTheStoreThePlayerRewroteKeepsEveryChange)
{
    // The object reads the first state of the store, then both sides change "Evening" and the
    // player adds playlists. The save must start from the file as it is now and make the object's
    // changes on top, not write its own older copy.
    TPlaylistHandler player;
    fillTwoPlaylists(player);
    writeStore(player);

    ObjectPtr object = create();
    for (const char *file : {"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"})
        addItem(*object, QStringLiteral("Evening"), QString::fromLatin1(file), true);
    player.PlaylistCollection.Add(QStringLiteral("Party"), QString(), QString());
    player.PlaylistCollection.Add(QStringLiteral("Road"), QString(), QString());
    player.PlaylistCollection.GetItem(0)->AddEntry(QStringLiteral("/m/players.mp3"), QString(), QString(),
                                                   QString(), QString(), QString(), QString(), QString(), 0,
                                                   0, 0, 0, QString(), 0);
    WriteStore(m_store, player); // as the player writes: a new file moved into place

    const TOrsenResult saved = object->SavePlaylist();
    ASSERT_TRUE(saved.Ok) << saved.Message.toStdString();
    const auto store = readStore();
    ASSERT_EQ(store->PlaylistCollection.Count(), 4);
    EXPECT_EQ(store->PlaylistCollection.GetItem(2)->DisplayName, QStringLiteral("Party"));
    EXPECT_EQ(store->PlaylistCollection.GetItem(3)->DisplayName, QStringLiteral("Road"));
    const TPlaylistItem *evening = store->PlaylistCollection.GetItem(0);
    QStringList files;
    for (int i = 0; i < evening->EntryCount(); ++i)
        files << evening->EntryCollection.GetEntry(i)->Filename;
    // The player's entries come first, in the player's order, then the object's in the order they
    // were added.
    EXPECT_EQ(files, (QStringList{"/music/Set.mp3", "/m/players.mp3", "/m/1.mp3", "/m/2.mp3", "/m/3.mp3"}));
    // The mix items of the entry that was there from the start must come through the merge too.
    EXPECT_EQ(evening->EntryCollection.GetEntry(0)->MixEntryCollection.Count(), 2);
    // Position 2 is /m/1.mp3, one of the entries made again on the newer store: it must keep all
    // its values, not just its file name.
    EXPECT_EQ(evening->EntryCollection.GetEntry(2)->Length, 215u);
    EXPECT_EQ(evening->EntryCollection.GetEntry(2)->Rating, 4);

    // Saved: a release after the player's next write leaves that write alone.
    player.PlaylistCollection.Delete(3);
    WriteStore(m_store, player);
    const QByteArray players = zvtest::readAll(m_store);
    object.reset();
    EXPECT_EQ(zvtest::readAll(m_store), players);
}

TEST_F(PlaylistObjectTest, AReleaseOverANewerStoreMakesItsChangesOnIt)
{
    TPlaylistHandler player;
    fillTwoPlaylists(player);
    writeStore(player);
    ObjectPtr object = create();
    // Two changes that depend on each other: the entry belongs to a playlist that the player's
    // file does not know. The playlist has to be made again before its entry, or the entry finds
    // no place.
    object->AddPlaylist(QStringLiteral("Mine"), QStringLiteral("internal"), QStringLiteral("note"),
                        QString());
    addItem(*object, QStringLiteral("Mine"), QStringLiteral("/m/mine.mp3"), false);
    player.PlaylistCollection.Add(QStringLiteral("Theirs"), QString(), QString());
    WriteStore(m_store, player);
    // No save came before, so release alone must do the same merge as SavePlaylist.
    object.reset();
    const auto store = readStore();
    ASSERT_EQ(store->PlaylistCollection.Count(), 4);
    EXPECT_EQ(store->PlaylistCollection.GetItem(2)->DisplayName, QStringLiteral("Theirs"));
    // The object's playlist follows those in the file, so it moves from position 2, where it was
    // created, to 3 behind "Theirs".
    const TPlaylistItem *mine = store->PlaylistCollection.GetItem(3);
    EXPECT_EQ(mine->DisplayName, QStringLiteral("Mine"));
    EXPECT_EQ(mine->Comment, QStringLiteral("note"));
    ASSERT_EQ(mine->EntryCount(), 1);
    EXPECT_EQ(mine->EntryCollection.GetEntry(0)->Filename, QStringLiteral("/m/mine.mp3"));
}

// An entry whose playlist the player removed meanwhile cannot be kept: the save says so.
TEST_F(PlaylistObjectTest, AChangeWhosePlaylistIsGoneIsNamedBySave)
{
    TPlaylistHandler player;
    fillTwoPlaylists(player);
    writeStore(player);
    ObjectPtr object = create();
    // One change will lose its playlist and one will not, to show that the first does not hold
    // back the second.
    addItem(*object, QStringLiteral("Locked"), QStringLiteral("/m/orphan.mp3"), false);
    addItem(*object, QStringLiteral("Evening"), QStringLiteral("/m/kept.mp3"), false);
    player.PlaylistCollection.Delete(1);
    WriteStore(m_store, player);

    const TOrsenResult saved = object->SavePlaylist();
    // Here a failed result does not mean that nothing was written: the store checked below holds
    // kept.mp3. The message has to name both the playlist and the file, so the user knows which
    // entry was lost.
    EXPECT_FALSE(saved.Ok);
    EXPECT_TRUE(saved.Message.contains(QStringLiteral("\"Locked\"")) &&
                saved.Message.contains("/m/orphan.mp3"))
        << saved.Message.toStdString();
    const auto store = readStore();
    ASSERT_EQ(store->PlaylistCollection.Count(), 1);
    EXPECT_EQ(store->PlaylistCollection.GetItem(0)->EntryCount(), 2);
    // The change that could not be made is dropped after it was reported; otherwise every later
    // save would fail for the same entry.
    EXPECT_TRUE(object->SavePlaylist().Ok) << "reported once, then gone";
}

TEST_F(PlaylistObjectTest, AnUnreadableStoreIsKeptAsideAndNeverOverwrittenByRelease)
{
    TPlaylistHandler player;
    fillTwoPlaylists(player);
    const QByteArray good = PlaylistStore::WriteStoreBytes(player);
    // Cuts off the last 20 bytes of a valid store, like a write that was broken off.
    const QByteArray truncated = good.left(good.size() - 20);
    QDir().mkpath(QFileInfo(m_store).absolutePath());
    ASSERT_TRUE(zvtest::writeAll(m_store, truncated));

    // A store that cannot be read does not prevent the object from being made. It starts with no
    // playlists, and the bytes it could not read are copied to a file ending in ".bad".
    ObjectPtr object = create();
    int count = -1;
    object->PlaylistCount(count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(zvtest::readAll(m_store + QStringLiteral(".bad")), truncated);
    const TOrsenResult reread = object->ReReadPlaylist();
    EXPECT_FALSE(reread.Ok);
    EXPECT_TRUE(reread.Message.contains(QStringLiteral("It is kept as \"%1.bad\"").arg(m_store)))
        << reread.Message.toStdString();
    // The object is empty and unchanged. Writing that state here would replace a damaged store,
    // which may still hold something, with nothing.
    object.reset();
    EXPECT_EQ(zvtest::readAll(m_store), truncated);
    // The same bytes are kept once; other bad bytes get the next name.
    EXPECT_FALSE(QFileInfo::exists(m_store + QStringLiteral(".bad2")));
    ASSERT_TRUE(zvtest::writeAll(m_store, "not a store"));
    object = create();
    EXPECT_EQ(zvtest::readAll(m_store + QStringLiteral(".bad2")), QByteArray("not a store"));

    // A failed re-read leaves the object's playlists as they were.
    object->AddPlaylist(QStringLiteral("Mine"), QString(), QString(), QString());
    // These bytes are already in the first ".bad" file, so the save further down can replace the
    // store without losing them.
    ASSERT_TRUE(zvtest::writeAll(m_store, truncated));
    EXPECT_FALSE(object->ReReadPlaylist().Ok);
    object->PlaylistCount(count);
    // The one playlist is "Mine": the failed read neither emptied the object nor dropped its
    // unsaved change.
    EXPECT_EQ(count, 1);
    // Saving now writes over the bad file, whose bytes are kept already.
    ASSERT_TRUE(object->SavePlaylist().Ok);
    EXPECT_EQ(readStore()->PlaylistCollection.Count(), 1);
    EXPECT_EQ(zvtest::readAll(m_store + QStringLiteral(".bad")), truncated);
}

TEST_F(PlaylistObjectTest, WithoutAStorePathSaveAndReReadFail)
{
    // The registry value exists but is empty; further down the whole key is removed. Both must
    // lead to the same failures.
    setStorePath(QString());
    ObjectPtr object = create();
    EXPECT_FALSE(object->SavePlaylist().Ok);
    const TOrsenResult reread = object->ReReadPlaylist();
    EXPECT_FALSE(reread.Ok);
    // The message names the registry value, so that the user can tell what has to be set.
    EXPECT_TRUE(reread.Message.contains(QStringLiteral("PlaylistPath"))) << reread.Message.toStdString();
    // Changes in memory work without a store; only reading and writing the file fail.
    ASSERT_TRUE(object->AddPlaylist(QStringLiteral("Nowhere"), QString(), QString(), QString()).Ok);
    object.reset(); // nothing to write to, nothing goes wrong

    // No key at all reads the same way.
    {
        // Kept in a block of its own, so the key object is gone before the next playlist object is
        // made.
        RegistryKey reg;
        ASSERT_TRUE(reg.deleteKey(QStringLiteral("\\Software\\Calverin Design\\Orsen")));
    }
    object = create();
    EXPECT_FALSE(object->SavePlaylist().Ok);
}

} // namespace

namespace {

// The main program when the player says it closed: save, then read again.
TEST_F(PlaylistObjectTest, WhenThePlayerClosesNoUnsavedChangeIsLost)
{
    // Follows the whole sequence at the player's exit: both sides have changes, the player writes
    // last, then the object saves and reads again. Saving first merges the object's changes into
    // the player's final file, which the read then takes over.
    TPlaylistHandler player;
    fillTwoPlaylists(player);
    writeStore(player);
    ObjectPtr object = create();
    object->AddPlaylist(QStringLiteral("Mine"), QString(), QString(), QString());
    addItem(*object, QStringLiteral("Mine"), QStringLiteral("/m/mine.mp3"), true);
    addItem(*object, QStringLiteral("Evening"), QStringLiteral("/m/evening.mp3"), true);

    player.PlaylistCollection.Add(QStringLiteral("Closing"), QString(), QString());
    WriteStore(m_store, player); // the player's last write on its way out
    ASSERT_TRUE(object->SavePlaylist().Ok);
    const QByteArray saved = zvtest::readAll(m_store);
    // The save has settled the pending changes, so this read must not make them a second time:
    // "Mine" may appear only once in the names collected below.
    ASSERT_TRUE(object->ReReadPlaylist().Ok);
    QStringList names;
    int count = 0;
    object->PlaylistCount(count);
    for (int i = 0; i < count; ++i) {
        QString name;
        object->PlaylistName(i, name);
        names << name;
    }
    // The three playlists from the player's file in their order, then the object's own.
    EXPECT_EQ(names, (QStringList{"Evening", "Locked", "Closing", "Mine"}));
    const auto store = readStore();
    // "Evening" has its first entry and the object's one, and "Mine" its single entry. A change
    // made twice would raise these counts.
    EXPECT_EQ(store->PlaylistCollection.GetItem(0)->EntryCount(), 2);
    EXPECT_EQ(store->PlaylistCollection.GetItem(3)->EntryCount(), 1);
    object.reset();
    EXPECT_EQ(zvtest::readAll(m_store), saved) << "nothing left to write at release";
}

} // namespace
