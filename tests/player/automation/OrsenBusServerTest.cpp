// The automation server as its clients meet it on a private bus: the contract's
// members, client ids, busy and silent clients, a client process that dies, and the
// members' values and errors.
#include "AutomationTestSupport.h"

#include "player/OrsenTestEnv.h"
#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenPlayer3.h"
#include "player/core/PlaylistHandler.h"
#include "player/core/PlaylistStore.h"

#include "platform/ComponentStream.h"
#include "platform/audio/AudioEngine.h"
#include "platform/dbus/OrsenBusNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>

using namespace automationtest;

namespace {

// Gives each test a fresh world, a host under a unique bus name that is not started yet, and
// clients made on demand. A test calls startHost itself, since some pass options, and only then
// makes clients or calls.
class OrsenBusServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs and then finds
        // null pointers, which reset accepts.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no D-Bus session bus (run the tests under dbus-run-session)";
        m_world = std::make_unique<orsentest::OrsenWorld>(false);
        m_store = m_world->SetStorePath(QStringLiteral("orsen/store.ops"));
        m_host = std::make_unique<OrsenHost>(uniqueBusName());
    }

    void TearDown() override
    {
        // The clients drop their connections first, then the host is asked to quit and waited for.
        // The world goes last, because the running host may still read the songs that mp3 wrote
        // into it.
        m_clients.clear();
        m_host.reset();
        m_world.reset();
    }

    void startHost(const QStringList &arguments = {})
    {
        // start fills in the unique name that client and call read, so this comes before both.
        ASSERT_TRUE(m_host->start(arguments)) << m_host->errors().toStdString();
    }

    TestClient &client(const QString &name)
    {
        // Held by pointer, so a reference a test keeps stays valid when a later client makes the
        // vector grow. The client is on the bus but not registered yet.
        m_clients.push_back(std::make_unique<TestClient>(name, m_host->uniqueName()));
        return *m_clients.back();
    }

    QDBusMessage call(const char *interface, const QString &member, const QVariantList &arguments = {})
    {
        // Goes out on the test's shared connection, which is no registered client; what concerns
        // one client goes through TestClient::call instead.
        return playerCall(QDBusConnection::sessionBus(), m_host->uniqueName(), interface, member, arguments);
    }

    QString mp3(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_world->File(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    static void expectOk(const QDBusMessage &reply)
    {
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    std::unique_ptr<orsentest::OrsenWorld> m_world;
    QString m_store;
    std::unique_ptr<OrsenHost> m_host;
    std::vector<std::unique_ptr<TestClient>> m_clients;
};

TEST_F(OrsenBusServerTest, ShowsTheContractsThreeInterfacesAndAnEmptyStoreHasNoPlaylists)
{
    startHost();
    QFile contract(QStringLiteral(ZV_ORSEN_CONTRACT));
    ASSERT_TRUE(contract.open(QIODevice::ReadOnly));
    const auto expected = playerlinktest::interfaceMembers(QString::fromUtf8(contract.readAll()));
    const auto shown = playerlinktest::interfaceMembers(
        introspect(m_host->uniqueName(), QString::fromLatin1(OrsenBus::kPlayerPath)));
    for (const char *name :
         {OrsenBus::kPlayerInterface, OrsenBus::kPlayer2Interface, OrsenBus::kPlayer3Interface}) {
        const QString interface = QString::fromLatin1(name);
        ASSERT_TRUE(shown.contains(interface)) << name;
        // Compared in both directions: a member the contract lacks fails as much as one the player
        // does not offer, and the message names both lists.
        QStringList missing, extra;
        for (const QString &member : expected.value(interface))
            if (!shown.value(interface).contains(member))
                missing << member;
        for (const QString &member : shown.value(interface))
            if (!expected.value(interface).contains(member))
                extra << member;
        EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
            << name << " missing: " << missing.join(QLatin1Char(' ')).toStdString()
            << " extra: " << extra.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(
        playerProperty(QDBusConnection::sessionBus(), m_host->uniqueName(), QStringLiteral("PlaylistCount")),
        QVariant(0));
}

TEST_F(OrsenBusServerTest, ClientIdsCountOnAndAreNeverGivenTwice)
{
    startHost();
    EXPECT_EQ(client(QStringLiteral("A")).registerClient(), 0);
    EXPECT_EQ(client(QStringLiteral("B")).registerClient(), 1);
    EXPECT_EQ(client(QStringLiteral("C")).registerClient(), 2);

    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("UnregisterClient"), {0}));
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("UnregisterClient"), {1}));
    EXPECT_EQ(m_host->clients(), QStringList{QStringLiteral("2:C")});

    // An id no client has fails and removes nothing.
    const QDBusMessage unknown = call(OrsenBus::kPlayerInterface, QStringLiteral("UnregisterClient"), {1});
    // Id 1 was given out above and then freed, so this shows that a used id stops working instead
    // of passing to another client.
    EXPECT_EQ(unknown.errorName(), QLatin1String(OrsenBus::kErrorFailed));
    EXPECT_EQ(unknown.errorMessage(), QStringLiteral("Unknown client id (1)"));
    EXPECT_EQ(m_host->clients(), QStringList{QStringLiteral("2:C")});

    // Ids 0 and 1 are free by now, yet D gets 3: the count goes on from the last id given.
    EXPECT_EQ(client(QStringLiteral("D")).registerClient(), 3);
    // Removal by name answers without an error even when nobody has the name, unlike removal by
    // id.
    expectOk(
        call(OrsenBus::kPlayer3Interface, QStringLiteral("UnregisterClientByName"), {QStringLiteral("C")}));
    EXPECT_EQ(m_host->clients(), QStringList{QStringLiteral("3:D")});
    // No client of that name: nothing happens.
    expectOk(
        call(OrsenBus::kPlayer3Interface, QStringLiteral("UnregisterClientByName"), {QStringLiteral("C")}));
    EXPECT_EQ(m_host->clients(), QStringList{QStringLiteral("3:D")});
}

TEST_F(OrsenBusServerTest, ABusyClientHearsOnlyTheCloseWhileTheOtherHearsEverything)
{
    startHost({QStringLiteral("--window")});
    TestClient &a = client(QStringLiteral("A"));
    TestClient &b = client(QStringLiteral("B"));
    ASSERT_EQ(a.registerClient(), 0);
    ASSERT_EQ(b.registerClient(), 1);
    expectOk(a.call(OrsenBus::kPlayer3Interface, QStringLiteral("SetClientBusy"), {true}));

    // 400 frames of 26 ms are 10.4 seconds, in line with the 10 given to Play, so the song is long
    // enough to still run while the ticks are counted.
    const QString song = mp3(QStringLiteral("song.mp3"), silentMpeg1Frames(400));
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("SetActivePlaylist"),
                  {QStringLiteral("Mine"), QString()}));
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {song, 10}));
    // Two of each from B show that the notifications keep coming, which gives the zeros expected
    // of A their meaning.
    ASSERT_TRUE(waitFor(
        [&] {
            return b.count(QStringLiteral("OnTimerNotification")) >= 2 &&
                   b.count(QStringLiteral("OnSetPosition")) >= 2;
        },
        10000))
        << b.calls().join(QLatin1Char(' ')).toStdString();
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("Stop")));
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("AddPlaylist"),
                  {QStringLiteral("New"), QString(), QString(), true, QString()}));
    expectOk(m_host->control(QStringLiteral("BeginClose")));
    // The host ends before the counts are read. D-Bus keeps the order of messages from one sender
    // to one receiver, so once OnCloseNotification is there, whatever the host sent that client
    // earlier has arrived too, and a zero for A is final.
    ASSERT_TRUE(m_host->quit()) << m_host->errors().toStdString();
    ASSERT_TRUE(waitFor(
        [&] {
            return b.count(QStringLiteral("OnCloseNotification")) == 1 &&
                   a.count(QStringLiteral("OnCloseNotification")) == 1;
        },
        5000));

    for (const char *member : {"OnTimerNotification", "OnStopTrack", "OnSetPosition",
                               "OnPlaylistRebuildNotification", "OnUpdateGUINotification"}) {
        EXPECT_EQ(a.count(QLatin1String(member)), 0) << member;
        EXPECT_GE(b.count(QLatin1String(member)), 1) << member;
    }
    for (TestClient *c : {&a, &b}) {
        EXPECT_EQ(c->count(QStringLiteral("OnBeginClose")), 1);
        EXPECT_EQ(c->count(QStringLiteral("OnCloseNotification")), 1);
        // The player never asks a client anything.
        EXPECT_EQ(c->count(QStringLiteral("GetNextFilename")) + c->count(QStringLiteral("OnNewTrack")), 0);
    }
}

TEST_F(OrsenBusServerTest, AKilledClientIsDroppedAndTheNextGuiUpdateReachesTheOtherOnce)
{
    startHost();
    // The host program in its client mode: a process of its own, so it can be killed without
    // touching the test's connections. It gets the host's bus name through the environment.
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(OrsenBus::kServiceNameVariable), m_host->busName());
    other.setProcessEnvironment(env);
    other.start(QStringLiteral(ZV_ORSEN_HOST), {QStringLiteral("--client"), QStringLiteral("Doomed")});
    ASSERT_TRUE(other.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return m_host->clients() == QStringList{QStringLiteral("0:Doomed")}; }, 10000));
    TestClient &b = client(QStringLiteral("B"));
    ASSERT_EQ(b.registerClient(), 1);

    ::kill(pid_t(other.processId()), SIGKILL);
    // SIGKILL leaves the client no chance to unregister, so the player has to drop it by itself
    // once its connection is gone.
    ASSERT_TRUE(other.waitForFinished(5000));
    ASSERT_TRUE(waitFor([&] { return m_host->clients() == QStringList{QStringLiteral("1:B")}; }, 5000))
        << m_host->clients().join(QLatin1Char(' ')).toStdString();

    expectOk(m_host->control(QStringLiteral("UpdateGUI")));
    ASSERT_TRUE(waitFor([&] { return b.count(QStringLiteral("OnUpdateGUINotification")) >= 1; }, 5000));
    // The wait above ends at the first notification; this pause gives a second one time to show up
    // before the count is taken.
    spin(300);
    EXPECT_EQ(b.count(QStringLiteral("OnUpdateGUINotification")), 1);
    EXPECT_EQ(m_host->clients(), QStringList{QStringLiteral("1:B")});
}

TEST_F(OrsenBusServerTest, UpdatesSwitchedOffSilenceTheFiveNotificationsForTheRunAndTheFileKeepsTrue)
{
    startHost({QStringLiteral("--window")});
    TestClient &a = client(QStringLiteral("A"));
    TestClient &b = client(QStringLiteral("B"));
    ASSERT_EQ(a.registerClient(), 0);
    ASSERT_EQ(b.registerClient(), 1);
    // A sends this, but B is silenced as well: unlike SetClientBusy, the switch holds for the
    // whole player.
    expectOk(a.call(OrsenBus::kPlayer3Interface, QStringLiteral("SetClientUpdates"), {false}));

    const QString song = mp3(QStringLiteral("song.mp3"), silentMpeg1Frames(200));
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("SetActivePlaylist"),
                  {QStringLiteral("Mine"), QString()}));
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {song, 5}));
    // 200 frames last 5.2 seconds, so the song outlasts this pause and notifications would have
    // time to come.
    spin(1300);
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("Stop")));
    expectOk(m_host->control(QStringLiteral("WindowStop")));
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("AddPlaylist"),
                  {QStringLiteral("New"), QString(), QString(), true, QString()}));
    expectOk(m_host->control(QStringLiteral("UpdateGUI")));
    // Asked for while the host runs, since control needs it to answer; the file itself is read
    // after the host has ended.
    const QString settings = m_host->control(QStringLiteral("SettingsFile")).arguments().value(0).toString();
    ASSERT_TRUE(m_host->quit()) << m_host->errors().toStdString();
    ASSERT_TRUE(waitFor([&] { return b.count(QStringLiteral("OnCloseNotification")) == 1; }, 5000));

    for (TestClient *c : {&a, &b}) {
        // The whole log is compared, so a notification of any other kind fails here too.
        // OnBeginClose is not expected, because this test does not send BeginClose.
        EXPECT_EQ(c->calls(), QStringList{QStringLiteral("OnCloseNotification")})
            << c->calls().join(QLatin1Char(' ')).toStdString();
    }
    const ComponentStream::Component written = ComponentStream::readResourceFile(settings);
    const ComponentStream::Value *notify =
        ComponentStream::findProperty(written.properties, u"NotifyClients");
    ASSERT_NE(notify, nullptr);
    EXPECT_EQ(notify->toBoolean(), std::optional<bool>(true));
}

TEST_F(OrsenBusServerTest, MembersAnswerInTheContractsUnitsAndFailWithTheirCause)
{
    startHost();
    TestClient &a = client(QStringLiteral("A"));
    ASSERT_EQ(a.registerClient(), 0);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString player = m_host->uniqueName();
    // Checks that the reply is a failure of the expected kind and hands back its text, so each use
    // below compares the cause alone.
    auto error = [&](const QDBusMessage &reply) {
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), QLatin1String(OrsenBus::kErrorFailed));
        return reply.errorMessage();
    };
    // Given as an id, this constant asks for the current entry. The same GetItemInfo call
    // therefore fails for want of a playlist, then for want of a current entry, and at last
    // returns entry 3.
    const QString zero = QString::fromLatin1(OrsenBus::kCurrentEntryGuid);

    // Without an active playlist.
    EXPECT_EQ(error(call(OrsenBus::kPlayerInterface, QStringLiteral("GetItemInfo"), {zero})),
              QStringLiteral("No active playlist"));
    EXPECT_EQ(
        error(call(OrsenBus::kPlayerInterface, QStringLiteral("AddItemToInternalPlaylist"),
                   {QStringLiteral("/m/x.mp3"), QString(), QString(), QString(), QString(), 1, QString(),
                    QString(), QString(), QString(), QString(), 128, QString(), QString(), 0})),
        QStringLiteral("No active playlist"));
    EXPECT_EQ(error(call(OrsenBus::kPlayerInterface, QStringLiteral("PlaylistName"), {99})),
              QStringLiteral("List index out of bounds (99)"));

    // Twenty entries, none current yet.
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("SetActivePlaylist"),
                  {QStringLiteral("Twenty"), QString()}));
    QStringList ids;
    // Each entry carries its index in path, artist, title and length, so an answer shows which
    // entry it came from: entry 5 has length 105, entry 7 has 107. ids keeps the returned ids in
    // the same order.
    for (int i = 0; i < 20; ++i) {
        const QDBusMessage added =
            call(OrsenBus::kPlayerInterface, QStringLiteral("AddItemToInternalPlaylist"),
                 {QStringLiteral("/m/%1.mp3").arg(i), QStringLiteral("Artist %1").arg(i),
                  QStringLiteral("Title %1").arg(i), QString(), QString(), 100 + i, QStringLiteral("1999"),
                  QString(), QString(), QString(), QString(), 128, QString(), QString(), 3});
        expectOk(added);
        ids << added.arguments().value(0).toString();
    }
    EXPECT_EQ(error(call(OrsenBus::kPlayerInterface, QStringLiteral("GetItemInfo"), {zero})),
              QStringLiteral("No current entry"));
    EXPECT_EQ(
        error(call(OrsenBus::kPlayerInterface, QStringLiteral("GetItemInfo"), {QStringLiteral("no guid")})),
        QStringLiteral("Not a GUID: no guid"));
    // A well-formed id that no entry has is no error, unlike the text above that is not a GUID:
    // the call succeeds with empty strings.
    const QDBusMessage unknown = call(OrsenBus::kPlayerInterface, QStringLiteral("GetItemInfo"),
                                      {QStringLiteral("{12345678-1234-1234-1234-123456789ABC}")});
    expectOk(unknown);
    EXPECT_EQ(unknown.arguments().mid(0, 3), (QVariantList{QString(), QString(), QString()}));
    const QDBusMessage known = call(OrsenBus::kPlayerInterface, QStringLiteral("GetItemInfo"), {ids.at(5)});
    EXPECT_EQ(known.arguments(), (QVariantList{QStringLiteral("/m/5.mp3"), QStringLiteral("Artist 5"),
                                               QStringLiteral("Title 5"), 105, 3, QString()}));

    // The missing file plays nothing, but its entry becomes the current one.
    call(OrsenBus::kPlayerInterface, QStringLiteral("SetCurrentEntryAndPlay"), {ids.at(3)});
    // Entry 3 is current and 16 follow it, but only the next ten come back: ids 4 to 13, joined by
    // CR LF with none at the end.
    EXPECT_EQ(
        call(OrsenBus::kPlayerInterface, QStringLiteral("GetNextItems")).arguments().value(0).toString(),
        ids.mid(4, 10).join(QStringLiteral("\r\n")));
    EXPECT_EQ(call(OrsenBus::kPlayerInterface, QStringLiteral("GetItemInfo"), {zero}).arguments().value(0),
              QVariant(QStringLiteral("/m/3.mp3")));

    QVariantList entry = call(OrsenBus::kPlayer2Interface, QStringLiteral("GetEntry"), {0, 7}).arguments();
    EXPECT_EQ(entry.value(0), QVariant(QStringLiteral("/m/7.mp3")));
    EXPECT_EQ(entry.value(9), QVariant(QStringLiteral("1999")));
    EXPECT_EQ(entry.value(10), QVariant(107));
    EXPECT_EQ(error(call(OrsenBus::kPlayer2Interface, QStringLiteral("GetEntry"), {0, 20})),
              QStringLiteral("List index out of bounds (20)"));

    struct VolumeCase {
        int put;
        int read;
    };
    // Values outside 0 to 255 are accepted and pulled to the nearer end, 300 to 255 and -5 to 0;
    // setting them is not an error.
    for (const VolumeCase c : {VolumeCase{300, 255}, VolumeCase{-5, 0}, VolumeCase{128, 128}}) {
        expectOk(setPlayerProperty(bus, player, QStringLiteral("Volume"), c.put));
        EXPECT_EQ(playerProperty(bus, player, QStringLiteral("Volume")), QVariant(c.read)) << c.put;
    }
    // 3723000 ms are 3723 seconds: one hour (3600), two minutes (120) and 3 seconds.
    EXPECT_EQ(call(OrsenBus::kPlayer3Interface, QStringLiteral("GetTimeForPosition"), {3723000})
                  .arguments()
                  .value(0),
              QVariant(QStringLiteral("01:02:03")));
    // 245999 ms are cut, not rounded, to 245 seconds, which is 4 minutes and 5 seconds; below one
    // hour the hours are left out.
    EXPECT_EQ(call(OrsenBus::kPlayer3Interface, QStringLiteral("GetTimeForPosition"), {245999})
                  .arguments()
                  .value(0),
              QVariant(QStringLiteral("04:05")));
}

TEST_F(OrsenBusServerTest, StopTellsTheTotalTimeThreeTimes)
{
    startHost();
    TestClient &a = client(QStringLiteral("A"));
    ASSERT_EQ(a.registerClient(), 0);
    // 61 s of frames, as the entry says (a length the file contradicts would give way to the
    // file's own).
    const QString song = mp3(QStringLiteral("song.mp3"), silentMpeg1Frames(2336));
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("SetActivePlaylist"),
                  {QStringLiteral("Mine"), QString()}));
    // 2336 frames of 1152 samples at 44100 Hz last 61.02 seconds, which agrees with the 61 given
    // here.
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {song, 61}));
    ASSERT_TRUE(waitFor([&] { return a.count(QStringLiteral("OnTimerNotification")) >= 1; }, 10000));
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("Stop")));
    ASSERT_TRUE(waitFor([&] { return a.count(QStringLiteral("OnStopTrack")) == 1; }, 5000));
    // 61 seconds read as 01:01. Elapsed and remaining carry the total as well, although the song
    // was stopped early.
    EXPECT_EQ(a.lastOf(QStringLiteral("OnStopTrack")), QStringLiteral("OnStopTrack(01:01|01:01|01:01)"));
    EXPECT_EQ(call(OrsenBus::kPlayerInterface, QStringLiteral("GetPlayerMode")).arguments().value(0),
              QVariant(QStringLiteral("Stopped: ")));
}

TEST_F(OrsenBusServerTest, TheElapsedTimeComesInMilliseconds)
{
    startHost();
    TestClient &a = client(QStringLiteral("A"));
    ASSERT_EQ(a.registerClient(), 0);
    // 3800 seconds make 105555 frames of 36 bytes, about 3.8 MB, and leave room beyond the
    // position of 3723.4 seconds sought below.
    const QString longSong = mp3(QStringLiteral("long.mp3"), silentMpeg2Seconds(3800));
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("SetActivePlaylist"),
                  {QStringLiteral("Mine"), QString()}));
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("Play"), {longSong, 3800}));
    // Paused before the jump, or the position would move on from the second the test expects.
    expectOk(call(OrsenBus::kPlayerInterface, QStringLiteral("Pause")));
    // Paused, the ticks go on reading the one position.
    expectOk(call(OrsenBus::kPlayer3Interface, QStringLiteral("GotoSongPosition"), {3723400}));
    ASSERT_TRUE(waitFor(
        [&] {
            return a.lastOf(QStringLiteral("OnTimerNotification"))
                .startsWith(QStringLiteral("OnTimerNotification(01:02:03|"));
        },
        10000))
        << a.lastOf(QStringLiteral("OnTimerNotification")).toStdString();
    // The position was set to 3723400, but the answer is 3723000: the unit is the millisecond, the
    // value a whole second.
    EXPECT_EQ(call(OrsenBus::kPlayerInterface, QStringLiteral("GetTimeAsCardinal")).arguments().value(0),
              QVariant(3723000u));
}

TEST_F(OrsenBusServerTest, ASecondPlayerWhoseNameIsTakenRunsOnWithoutTheBus)
{
    startHost();
    const QString before = qEnvironmentVariable(OrsenBus::kServiceNameVariable);
    // The second player lives in the test's own process, so the name it will ask for is set here;
    // it is the one the host already holds.
    qputenv(OrsenBus::kServiceNameVariable, m_host->busName().toUtf8());
    TAudioEngine engine;
    TOrsenHost host;
    host.Engine = &engine;
    host.MakeAutomationObject = OrsenAutomation::SessionBusMaker();
    // The module has to go before the engine it was given a pointer to: the reset below sees to
    // that, or the order of declaration if an assertion ends the test early.
    auto module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
    module->RecreateAutomationObject();

    auto *server = dynamic_cast<TOrsenPlayer3 *>(module->AutomationObject());
    ASSERT_NE(server, nullptr);
    EXPECT_FALSE(server->OwnsName());
    QString error;
    EXPECT_FALSE(server->Publish(&error));
    qputenv(OrsenBus::kServiceNameVariable, before.toUtf8());
    EXPECT_TRUE(error.contains(m_host->busName())) << error.toStdString();
    // The first player keeps its name and its clients; this one still works.
    EXPECT_EQ(QDBusConnection::sessionBus().interface()->serviceOwner(m_host->busName()).value(),
              m_host->uniqueName());
    // Asked directly and not over the bus, the unpublished server still answers.
    EXPECT_EQ(server->PlaylistCount(), 0);
    // Destroying the player that never got the name must not release it from its owner, which is
    // checked once more after this.
    module.reset();
    EXPECT_EQ(QDBusConnection::sessionBus().interface()->serviceOwner(m_host->busName()).value(),
              m_host->uniqueName());
}

} // namespace
