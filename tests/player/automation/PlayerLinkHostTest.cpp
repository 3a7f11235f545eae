// The main program's player link against the player's core on the bus: it connects,
// registers once, plays a file in its own playlist and hears the ticks.
#include "AutomationTestSupport.h"

#include "player/OrsenTestEnv.h"
#include "player/core/PlaylistHandler.h"
#include "player/core/PlaylistStore.h"

#include "foundation/core/EventNumbers.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/PlayerLink.h"
#include "platform/dbus/OrsenBusNames.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <memory>

using namespace automationtest;
using playerlinktest::Recorder;

namespace {

// Each test runs against its own player host process, reached over the session bus under a name
// used by that test alone. The pointers stay null until SetUp fills them, so TearDown can run
// after a skipped or half finished SetUp.
class PlayerLinkHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once and the test body is not run, though gtest still
        // calls TearDown.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no D-Bus session bus (run the tests under dbus-run-session)";
        m_world = std::make_unique<orsentest::OrsenWorld>(false);
        m_store = m_world->SetStorePath(QStringLiteral("orsen/store.ops"));
        m_busName = uniqueBusName();
        // The old value is read before the next line overwrites it for the whole process. The new
        // one must be in place before the host starts and before a test builds its link.
        m_oldBusName = qgetenv(OrsenBus::kServiceNameVariable);
        qputenv(OrsenBus::kServiceNameVariable, m_busName.toUtf8());
        m_host = std::make_unique<OrsenHost>(m_busName);
        ASSERT_TRUE(m_host->start()) << m_host->errors().toStdString();
        m_recorder = std::make_unique<Recorder>();
    }

    // The order matters: the link goes while its player is still running, the recorder and the
    // host follow, and the variable is put back once nothing is left that was started under the
    // test's name. The world goes last because it supplied the store path.
    void TearDown() override
    {
        m_link.reset();
        m_recorder.reset();
        m_host.reset();
        qputenv(OrsenBus::kServiceNameVariable, m_oldBusName);
        m_world.reset();
    }

    // EXPECT and not ASSERT, because an ASSERT cannot return from a function that has a return
    // value. After a timeout the caller therefore carries on with a link that is not connected.
    TPlayerLink &connectedLink()
    {
        m_link = std::make_unique<TPlayerLink>();
        EXPECT_TRUE(waitFor([&] { return m_link->IsConnected(); }, 5000));
        return *m_link;
    }

    // Asks the host directly, past the link, so the answers show the player's own state and not
    // what the link believes.
    QDBusMessage call(const char *interface, const QString &member, const QVariantList &arguments = {})
    {
        return playerCall(QDBusConnection::sessionBus(), m_host->uniqueName(), interface, member, arguments);
    }

    // The elapsed text of the last tick the link broadcast.
    QString lastElapsed() const
    {
        // Before the first tick there is no record and the text is empty, so a wait may poll this
        // from the start.
        const playerlinktest::EventRecord *r = m_recorder->last(ZvEvent::PlayerStatus);
        return r ? r->item.ElapsedTime : QString();
    }

    std::unique_ptr<orsentest::OrsenWorld> m_world;
    QString m_store;
    QString m_busName;
    QByteArray m_oldBusName;
    std::unique_ptr<OrsenHost> m_host;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<TPlayerLink> m_link;
};

TEST_F(PlayerLinkHostTest, ConnectsWithinOneAndAHalfSecondsAndRegistersOnce)
{
    m_link = std::make_unique<TPlayerLink>();
    ASSERT_TRUE(waitFor([&] { return m_link->IsConnected(); }, 1500));
    EXPECT_EQ(m_link->PlayerService(), m_host->uniqueName());
    // The link's reconnect timer runs on: still one registration.
    spin(1200);
    // The host lists its clients as "id:name". A second registration would appear as a further
    // entry with the next id, so comparing the whole list proves there was just one.
    EXPECT_EQ(m_host->clients(), QStringList{QStringLiteral("0:") + QLatin1String(TPlayerLink::kClientName)});
    EXPECT_EQ(m_link->ClientId(), 0);
}

TEST_F(PlayerLinkHostTest, PlaysAFileInTheMainProgramsPlaylistAndHearsTheTicks)
{
    const QString song = m_world->File(QStringLiteral("song.mp3"));
    ASSERT_TRUE(writeFile(song, silentMpeg1Frames(600)));
    TPlayerLink &link = connectedLink();
    link.PlayFileInAutoPlaylist(song);

    // The test never creates a playlist itself, so finding this name at index 0 shows that the
    // link's call made it inside the host.
    EXPECT_EQ(call(OrsenBus::kPlayerInterface, QStringLiteral("PlaylistName"), {0}).arguments().value(0),
              QVariant(QStringLiteral("Zelvar 2")));
    EXPECT_EQ(call(OrsenBus::kPlayerInterface, QStringLiteral("GetPlayerMode")).arguments().value(0),
              QVariant(QStringLiteral("Playing: ")));
    EXPECT_EQ(link.GetPlayingFileName(), song);
    // Ticks reach the link, which asks back for the rest while the player goes on.
    ASSERT_TRUE(waitFor([&] { return m_recorder->count(ZvEvent::PlayerStatus) >= 3; }, 10000));
    const playerlinktest::EventRecord *tick = m_recorder->last(ZvEvent::PlayerStatus);
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->item.PlayerMode, QStringLiteral("Playing: "));
    EXPECT_EQ(tick->item.ActivePlaylist, QStringLiteral("Zelvar 2"));
    EXPECT_EQ(tick->item.PlayingFile, song);

    m_link.reset();
    // The module writes the store on its exit, so the file can be read for the new playlist only
    // after the host has ended.
    ASSERT_TRUE(m_host->quit()) << m_host->errors().toStdString();
    TPlaylistHandler store;
    ReadStore(m_store, store);
    const int index = store.PlaylistCollection.IndexOfName(QStringLiteral("Zelvar 2"));
    // ASSERT here and on the entry count below, since the lines after them use the index and the
    // first entry.
    ASSERT_GE(index, 0);
    const TPlaylistItem *playlist = store.PlaylistCollection.GetItem(index);
    EXPECT_EQ(playlist->Comment, QStringLiteral("Zelvar 2 auto created playlist"));
    ASSERT_EQ(playlist->EntryCount(), 1);
    EXPECT_EQ(playlist->EntryCollection.GetEntry(0)->Filename, song);
}

// The file is longer than an hour so that the hours field is exercised too. 3723400 ms is 3723 s,
// that is 3600 + 2 * 60 + 3, shown as 01:02:03; the odd 400 ms appear neither in the text nor in
// the count.
TEST_F(PlayerLinkHostTest, TheProxyCountsTheElapsedTimeInSeconds)
{
    const QString longSong = m_world->File(QStringLiteral("long.mp3"));
    ASSERT_TRUE(writeFile(longSong, silentMpeg2Seconds(3800)));
    TPlayerLink &link = connectedLink();
    call(OrsenBus::kPlayerInterface, QStringLiteral("SetActivePlaylist"),
         {QStringLiteral("Mine"), QString()});
    call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {longSong, 3800});
    // Pausing before the jump holds the position still. While playing, the clock could move past
    // 01:02:03 before the wait looked at it.
    call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
    call(OrsenBus::kPlayer3Interface, QStringLiteral("GotoSongPosition"), {3723400});
    ASSERT_TRUE(waitFor([&] { return lastElapsed() == QLatin1String("01:02:03"); }, 10000))
        << lastElapsed().toStdString();
    ASSERT_NE(link.ConnectedPlayer(), nullptr);
    EXPECT_EQ(link.ConnectedPlayer()->GetTimeAsCardinal(), 3723u);
}

} // namespace
