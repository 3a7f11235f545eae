/*
 * Drives TPlayerLink against a fake player on the D-Bus session bus. Calls made by the link are
 * checked in the fake's record, and callbacks sent by the fake are checked as events in the
 * Recorder. The fixture gives the test its own bus name, settings files and home through
 * environment variables, which must be set before a link or a player is created. A typical test
 * starts the fake, waits for the link to connect, then steers the fake with control. Results that
 * arrive over the bus are awaited with a time limit, while spin gives unwanted ones time to show
 * up.
 */
#include "PlayerLinkTestSupport.h"

#include "foundation/core/PlayerLinkContract.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/KeyStore.h"
#include "platform/dbus/OrsenBusNames.h"
#include "support/ProcessGuard.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace playerlinktest;

namespace {

const QString kClient = QString::fromLatin1(TPlayerLink::kClientName);

// Owns the fake player, the link and the event recorder of a test, together with the private
// environment they run in. Tests that hand the link to another owner leave m_link empty, which
// TearDown allows for.
class PlayerLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before the environment is touched. TearDown still runs, and the
        // empty bus name tells it that there is no bus to ask.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no D-Bus session bus (run the tests under dbus-run-session)";
        m_busName = uniqueBusName();
        m_oldBusName = qgetenv(OrsenBus::kServiceNameVariable);
        qputenv(OrsenBus::kServiceNameVariable, m_busName.toUtf8());
        qputenv("ZV_HKCU_FILE", m_home.file(QStringLiteral("user.zks")).toLocal8Bit());
        qputenv("ZV_FAKE_ORSEN_WATCH_PID", QByteArray::number(QCoreApplication::applicationPid()));
        // This file does not exist, so a test that names no program of its own cannot start a real
        // player by accident.
        setPlayerProgram(m_home.file(QStringLiteral("no-such-player")));
        m_recorder = std::make_unique<Recorder>();
    }

    void TearDown() override
    {
        // A player the link started detached ends with the test, whatever the test left.
        zvtest::ProcessGuard started(5000);
        if (m_link)
            started.Add(m_link->StartedPlayerPid());
        m_link.reset();
        m_fake.reset();
        m_recorder.reset();
        if (!m_busName.isEmpty()) {
            // A player the link started detached is ours to stop.
            QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
            // The fake held by the fixture has been released by now, so an owner of the name is a
            // player started by the link. The name belongs to this test alone, which keeps Quit
            // from reaching another player.
            const QString owner = bus->serviceOwner(m_busName).value();
            if (!owner.isEmpty())
                QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                    owner, QStringLiteral("/Test"), QStringLiteral("com.calverin.OrsenTest"),
                    QStringLiteral("Quit")));
        }
        qputenv(OrsenBus::kServiceNameVariable, m_oldBusName);
        qunsetenv("ZV_HKLM_FILE");
        qunsetenv("ZV_HKCU_FILE");
        qunsetenv("ZV_FAKE_ORSEN_WATCH_PID");
        KeyStore::resetCache();
    }

    // The machine-wide App Paths entry of the player names this program.
    void setPlayerProgram(const QString &program)
    {
        // The file is written anew on each call, so a later call replaces the default entry from
        // SetUp. The cache must be dropped afterwards, or the old program could still be found.
        const QString file = m_home.file(QStringLiteral("machine.zks"));
        zvtest::writeAll(
            file, QStringLiteral("[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\orsen.exe]\n"
                                 "\"\"=sz:\"%1\"\n")
                      .arg(program)
                      .toUtf8());
        qputenv("ZV_HKLM_FILE", file.toLocal8Bit());
        KeyStore::resetCache();
    }

    // A start script that notes each start, then becomes the fake player.
    QString writeStartScript(const QString &marker, int delayMs, bool becomePlayer = true)
    {
        const QString script = m_home.file(QStringLiteral("orsen-start.sh"));
        // Each start appends a line, so the marker file also counts the starts: two starts would
        // leave two lines.
        QString text = QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(marker);
        // With exec the player takes over the process of the script, so the process id the link
        // got at the start is also that of the player. Without this line the script notes the
        // start and ends, and no player appears.
        if (becomePlayer)
            text += QStringLiteral("ZV_FAKE_ORSEN_DELAY_MS=%1 exec '%2' </dev/null >/dev/null 2>&1\n")
                        .arg(delayMs)
                        .arg(QStringLiteral(ZV_FAKE_ORSEN));
        zvtest::writeAll(script, text.toUtf8());
        // The script is started as a program, which fails without the execute permission.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    // The returned reference is valid until m_fake is reset or replaced. Tests that need a second
    // player release the first one before calling this again, because both use the same bus name.
    FakePlayer &startFake()
    {
        m_fake = std::make_unique<FakePlayer>(m_busName);
        EXPECT_TRUE(m_fake->start());
        return *m_fake;
    }

    // Expects a running fake, as nothing would answer otherwise. The check does not end the test,
    // so a link that failed to connect is still returned and the following checks fail on it.
    TPlayerLink &connectedLink()
    {
        m_link = std::make_unique<TPlayerLink>();
        EXPECT_TRUE(waitFor([&] { return m_link->IsConnected(); }, 5000));
        return *m_link;
    }

    // Members are destroyed in reverse order, so the temporary home outlives everything below that
    // may use files in it.
    zvtest::ScopedHome m_home;
    QString m_busName;
    QByteArray m_oldBusName;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<FakePlayer> m_fake;
    std::unique_ptr<TPlayerLink> m_link;
};

TEST_F(PlayerLinkTest, ConnectsToARunningPlayerWithinASecondAndRegistersOnce)
{
    FakePlayer &fake = startFake();
    m_link = std::make_unique<TPlayerLink>();
    // Creating the link does not connect it at once; that happens later, while waitFor is waiting.
    EXPECT_FALSE(m_link->IsConnected());

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitFor([&] { return m_link->IsConnected(); }, 1500));
    EXPECT_LT(clock.elapsed(), 1500);
    // The link holds the unique name of the connection that owns the service name, which ties it
    // to this one player and not to whoever takes the name next.
    EXPECT_EQ(m_link->PlayerService(), fake.uniqueName());
    EXPECT_EQ(m_link->ClientId(), 0);

    // Long enough for further reconnect ticks, as a connection is expected within the same 1500
    // ms.
    spin(1500); // more reconnect ticks must not register again
    const QStringList registrations = fake.callsNamed(QStringLiteral("RegisterClient"));
    ASSERT_EQ(registrations.size(), 1);
    EXPECT_EQ(registrations[0],
              QStringLiteral("RegisterClient(%1|%2|true)").arg(m_link->ClientPath(), kClient));
    // The player calls back whoever registered: this process's own connection.
    EXPECT_EQ(fake.clients(), QStringList{QStringLiteral("%1|%2|%3|free")
                                              .arg(QDBusConnection::sessionBus().baseService(),
                                                   m_link->ClientPath(), kClient)});
}

TEST_F(PlayerLinkTest, PlayWithoutPlayerStartsTheConfiguredProgramThenSendsThePlaylistCalls)
{
    const QString marker = m_home.file(QStringLiteral("starts.txt"));
    // The player shows up 400 ms after its start, so the link has to wait for it; the bound of
    // 20000 ms leaves ample room on a slow machine.
    setPlayerProgram(writeStartScript(marker, 400));
    m_link = std::make_unique<TPlayerLink>();
    m_link->SetStartupBound(20000);

    m_link->PlayFileInAutoPlaylist(QStringLiteral("/music/One Song.mp3"));

    // There is no waiting here: the play call returns only after the player was started, connected
    // and called.
    ASSERT_TRUE(m_link->IsConnected());
    EXPECT_EQ(zvtest::readAll(marker), QByteArray("started\n"));
    // Attaches to the player that the script started instead of starting another one, in order to
    // read its record of calls.
    m_fake = std::make_unique<FakePlayer>(m_busName);
    ASSERT_TRUE(m_fake->attach(5000));
    QStringList playlistCalls;
    for (const QString &c : m_fake->calls()) {
        // Registration is followed by the client's busy state.
        if (!c.startsWith(QLatin1String("RegisterClient")) && !c.startsWith(QLatin1String("SetClientBusy")))
            playlistCalls << c;
    }
    // The order matters: the playlist is made active before the file is added, and the last entry
    // is played after that. The third argument is empty because no picture writer was set.
    EXPECT_EQ(
        playlistCalls,
        (QStringList{QStringLiteral("SetActivePlaylistByNameEx(Zelvar 2|Zelvar 2 auto created playlist|)"),
                     QStringLiteral("AddFileToPlaylist(Zelvar 2|/music/One Song.mp3)"),
                     QStringLiteral("PlayLastEntryInInternalList(Zelvar 2)")}));
    EXPECT_EQ(m_fake->callsNamed(QStringLiteral("RegisterClient")).size(), 1);
}

TEST_F(PlayerLinkTest, PlayerThatNeverAppearsEndsAtTheBoundLikeNoPlayer)
{
    const QString marker = m_home.file(QStringLiteral("starts.txt"));
    setPlayerProgram(writeStartScript(marker, 0, false));
    m_link = std::make_unique<TPlayerLink>();
    // The script ends without a player, so the wait runs until this bound.
    m_link->SetStartupBound(800);

    QElapsedTimer clock;
    clock.start();
    EXPECT_NO_THROW(m_link->PlayFileInAutoPlaylist(QStringLiteral("/music/a.mp3")));
    // The lower limit shows that the link really waited for the player; it lies 100 ms under the
    // bound to allow for timer tolerance. The upper one shows that it gave up.
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(m_link->IsConnected());
    // The script runs on its own and may write its marker after the play call has returned.
    EXPECT_TRUE(waitFor([&] { return QFile::exists(marker); }, 3000));
    // Giving up ends the wait but not the link: the timer goes on looking for a player that may be
    // started later.
    EXPECT_TRUE(m_link->IsReconnectTimerActive());
}

TEST_F(PlayerLinkTest, MissingPlayerProgramEndsAtTheBoundWithoutAPlayer)
{
    m_link = std::make_unique<TPlayerLink>();
    m_link->SetStartupBound(600);
    QElapsedTimer clock;
    clock.start();
    // The App Paths entry still names the missing file from SetUp. Both calls report the absent
    // player by their result and do not throw.
    EXPECT_FALSE(m_link->GetPlayer());
    EXPECT_FALSE(m_link->WaitForPlayer());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(m_link->IsConnected());
    EXPECT_TRUE(m_link->IsReconnectTimerActive());
}

TEST_F(PlayerLinkTest, AutoPlaylistGetsAFreshPictureFileFromTheSettingsFolder)
{
    // The slash at the end is needed because the pattern below expects the file name directly
    // after this text.
    const QString pictures = m_home.file(QStringLiteral("plspics/"));
    zvtest::writeAll(m_home.file(QStringLiteral("user.zks")),
                     QStringLiteral("[Software\\Calverin Design\\Zelvar2\\Preferences\\Paths]\n"
                                    "\"PLSPicsPath\"=sz:\"%1\"\n")
                         .arg(pictures)
                         .toUtf8());
    // The settings file was written after SetUp had already filled or dropped the cache, so it is
    // dropped again before the settings are read.
    KeyStore::resetCache();
    TRegZelvar settings;
    FakePlayer &fake = startFake();
    m_link = std::make_unique<TPlayerLink>(&settings);
    ASSERT_TRUE(waitFor([&] { return m_link->IsConnected(); }, 5000));
    QStringList written;
    // The writer only notes the name it is given. No picture is made, so the test is about the
    // name and when it is asked for.
    m_link->SetPlaylistPictureWriter([&](const QString &file) { written << file; });

    m_link->PlayFileInAutoPlaylist(QStringLiteral("/m/a.mp3"));
    m_link->PlayFileInAutoPlaylist(QStringLiteral("/m/b.mp3"));

    ASSERT_EQ(written.size(), 2);
    // A new name for each play call keeps the second picture from replacing the first.
    EXPECT_NE(written[0], written[1]);
    // The 36 characters between the braces are 32 hexadecimal digits and 4 hyphens. The folder is
    // escaped because a path may contain characters that mean something in a pattern.
    const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(pictures) + QStringLiteral("\\{[0-9A-F-]{36}\\}\\.bmp")));
    EXPECT_TRUE(shape.match(written[0]).hasMatch()) << written[0].toStdString();
    // The name passed to the player must be the one that was given to the writer in the same play
    // call.
    EXPECT_EQ(
        fake.callsNamed(QStringLiteral("SetActivePlaylistByNameEx")),
        (QStringList{QStringLiteral("SetActivePlaylistByNameEx(Zelvar 2|Zelvar 2 auto created playlist|%1)")
                         .arg(written[0]),
                     QStringLiteral("SetActivePlaylistByNameEx(Zelvar 2|Zelvar 2 auto created playlist|%1)")
                         .arg(written[1])}));
}

TEST_F(PlayerLinkTest, StopCallbackBecomesStatusWithNegatedRemainingThenStopEvent)
{
    struct Row {
        bool hasCurrentEntry;
        QString artist, title;
    };
    // Without a current entry the item query fails; the stop must still be told.
    const Row rows[] = {{true, QStringLiteral("Fake Artist"), QStringLiteral("Fake Title")},
                        {false, QString(), QString()}};
    FakePlayer &fake = startFake();
    TPlayerLink &link = connectedLink();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.hasCurrentEntry);
        // Clearing per row makes the counts below apply to this row alone.
        m_recorder->records.clear();
        fake.control(QStringLiteral("SetPlaying"), {QStringLiteral("/m/x.mp3")});
        fake.control(QStringLiteral("SetHasCurrentEntry"), {row.hasCurrentEntry});
        fake.control(QStringLiteral("NotifyStop"), {QStringLiteral("03:21")});

        // The stop event is the second of the two, so once it is there the status has arrived as
        // well.
        ASSERT_TRUE(waitFor([&] { return m_recorder->count(ZvEvent::PlayerStopped) == 1; }, 5000));
        EXPECT_EQ(m_recorder->numbers(),
                  (std::vector<quint8>{ZvEvent::PlayerStatus, ZvEvent::PlayerStopped}));
        const EventRecord *status = m_recorder->last(ZvEvent::PlayerStatus);
        ASSERT_TRUE(status && status->hasItem);
        // The player sends a single time with the stop. It is used for elapsed and total time
        // alike, and with a minus sign for the remaining time: "03:21" gives "-03:21".
        EXPECT_EQ(status->item.ElapsedTime, QStringLiteral("03:21"));
        EXPECT_EQ(status->item.TotalTime, QStringLiteral("03:21"));
        EXPECT_EQ(status->item.RemainingTime, QStringLiteral("-03:21"));
        EXPECT_EQ(status->item.PlayerMode, QStringLiteral("Stopped: "));
        // The file name is still known when the item query fails; only artist and title are then
        // empty.
        EXPECT_EQ(status->item.PlayingFile, QStringLiteral("/m/x.mp3"));
        EXPECT_EQ(status->item.Artist, row.artist);
        EXPECT_EQ(status->item.Title, row.title);
    }
    EXPECT_TRUE(link.IsConnected());
}

TEST_F(PlayerLinkTest, TimerAndPositionCallbacksCarryTheirValues)
{
    FakePlayer &fake = startFake();
    connectedLink();
    // Unlike the stop callback, this one brings three times, and they must arrive unchanged and in
    // their own fields.
    fake.control(QStringLiteral("NotifyTimer"),
                 {QStringLiteral("00:01"), QStringLiteral("03:00"), QStringLiteral("02:59")});
    ASSERT_TRUE(waitFor([&] { return m_recorder->count(ZvEvent::PlayerStatus) == 1; }, 5000));
    const EventRecord *status = m_recorder->last(ZvEvent::PlayerStatus);
    EXPECT_EQ(status->item.ElapsedTime, QStringLiteral("00:01"));
    EXPECT_EQ(status->item.TotalTime, QStringLiteral("03:00"));
    EXPECT_EQ(status->item.RemainingTime, QStringLiteral("02:59"));

    fake.control(QStringLiteral("NotifyPosition"), {1500, 180000});
    ASSERT_TRUE(waitFor([&] { return m_recorder->count(ZvEvent::PlayerPosition) == 1; }, 5000));
    const EventRecord *position = m_recorder->last(ZvEvent::PlayerPosition);
    EXPECT_EQ(position->item.Position, 1500);
    EXPECT_EQ(position->item.Length, 180000);
    EXPECT_EQ(m_recorder->count(ZvEvent::PlayerStopped), 0);
}

TEST_F(PlayerLinkTest, RebuildNotificationPostsThePlayerPlaylistEvent)
{
    FakePlayer &fake = startFake();
    connectedLink();
    fake.control(QStringLiteral("NotifyRebuild"));
    ASSERT_TRUE(waitFor([&] { return !m_recorder->records.empty(); }, 5000));
    // Comparing the whole list shows that the notification posts this one event and no other.
    EXPECT_EQ(m_recorder->numbers(), std::vector<quint8>{ZvEvent::PlaylistsChangedPlayer});
}

TEST_F(PlayerLinkTest, CloseNotificationUnregistersDropsThePlayerAndPostsClosed)
{
    FakePlayer &fake = startFake();
    TPlayerLink &link = connectedLink();
    // The announcement only sets the closing flag; the link is dropped by the close notification
    // that follows.
    fake.control(QStringLiteral("NotifyBeginClose"));
    ASSERT_TRUE(waitFor([&] { return link.IsPlayerClosing(); }, 5000));

    // The record is emptied so that the unregistration found below can only come from the close
    // notification.
    fake.control(QStringLiteral("ClearCalls"));
    fake.control(QStringLiteral("NotifyClose"));
    ASSERT_TRUE(waitFor([&] { return m_recorder->count(ZvEvent::PlayerClosed) == 1; }, 5000));
    EXPECT_FALSE(link.IsConnected());
    // The flag belongs to the player that went away and must not stay set for the next one.
    EXPECT_FALSE(link.IsPlayerClosing());
    // The unregistration may reach the player after the closed event was posted, so it is awaited
    // and not checked at once.
    EXPECT_TRUE(waitFor(
        [&] {
            return fake.callsNamed(QStringLiteral("UnregisterClientByName")) ==
                   QStringList{QStringLiteral("UnregisterClientByName(%1)").arg(kClient)};
        },
        5000));
}

TEST_F(PlayerLinkTest, ListenerMayDropTheLinkFromInsideACallback)
{
    FakePlayer &fake = startFake();
    connectedLink();
    // The link is destroyed while one of its own callbacks is still running further up the stack.
    // Code in the link that runs after posting an event must therefore not touch its members
    // without checking that it still exists.
    m_recorder->onEvent = [&](quint8 event) {
        if (event == ZvEvent::PlayerClosed)
            m_link.reset();
    };
    fake.control(QStringLiteral("NotifyClose"));
    ASSERT_TRUE(waitFor([&] { return !m_link; }, 5000));
    spin(300); // the deferred clean-up runs here
    // The fake may still know the old client, so this goes to an object that no longer exists and
    // must not produce an event.
    fake.control(QStringLiteral("NotifyStop"), {QStringLiteral("01:00")});
    spin(300);
    EXPECT_EQ(m_recorder->count(ZvEvent::PlayerStatus), 0);
}

// Two ways to lose a player: its process ends, or it gives up the service name and lives on under
// its unique name.
enum class Vanish { Killed, NameReleased };

class PlayerLinkVanishTest : public PlayerLinkTest, public ::testing::WithParamInterface<Vanish> {};

TEST_P(PlayerLinkVanishTest, VanishedPlayerIsNoticedAndNeverCalledAgain)
{
    FakePlayer &fake = startFake();
    TPlayerLink &link = connectedLink();
    int dropped = 0;
    // Counts only the changes to "not connected": up adds 0, down adds 1. The check below wants
    // exactly one, so the loss must not be reported twice.
    QObject::connect(&link, &TPlayerLink::ConnectionChanged, [&](bool up) { dropped += up ? 0 : 1; });

    if (GetParam() == Vanish::Killed)
        fake.kill();
    else
        ASSERT_TRUE(fake.control(QStringLiteral("ReleaseName")).arguments().value(0).toBool());
    // Nobody calls the player here, so the link has to notice the loss by itself.
    ASSERT_TRUE(waitFor([&] { return !link.IsConnected(); }, 5000));
    EXPECT_EQ(dropped, 1);

    // Only the player that released its name can still be asked for its calls; the killed one has
    // no process left to answer.
    if (GetParam() == Vanish::NameReleased) {
        // Still alive under its unique name: prove the link leaves it alone.
        fake.control(QStringLiteral("ClearCalls"));
        // Without a player these calls do nothing, return empty text or just store the state. They
        // must not throw and must not go to the old unique name.
        EXPECT_NO_THROW(link.PlayerPause());
        EXPECT_EQ(link.GetPlayingFileName(), QString());
        EXPECT_NO_THROW(link.StopIfPlaying());
        link.SetBusy(true);
        EXPECT_NO_THROW(link.PlayerStop());
        spin(1500); // reconnect ticks find no owner of the name
        EXPECT_EQ(fake.calls(), QStringList());
        EXPECT_FALSE(link.IsConnected());
        // Its callbacks no longer count as the player's.
        m_recorder->records.clear();
        fake.control(QStringLiteral("NotifyStop"), {QStringLiteral("01:00")});
        spin(500);
        EXPECT_EQ(m_recorder->count(ZvEvent::PlayerStatus), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PlayerLinkVanishTest, ::testing::Values(Vanish::Killed, Vanish::NameReleased));

TEST_F(PlayerLinkTest, CallbacksFromAnotherPeerAreIgnored)
{
    startFake();
    TPlayerLink &link = connectedLink();
    // A second connection of the same process has its own unique name on the bus, so its messages
    // come from a sender other than the player.
    QDBusConnection rogue =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("rogue-") + m_busName);
    ASSERT_TRUE(rogue.isConnected());
    for (const char *member : {"OnStopTrack", "OnCloseNotification", "OnBeginClose"}) {
        QVariantList args;
        if (QByteArray(member) == "OnStopTrack")
            args = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        // Address, object path and member are the right ones, so the sender is the only thing by
        // which the link can reject the message.
        OrsenBus::NotifyClient(rogue, QDBusConnection::sessionBus().baseService(), link.ClientPath(),
                               QString::fromLatin1(member), args);
    }
    spin(700);
    // Each of the three callbacks would have left a trace: a stop event, a lost connection or the
    // closing flag.
    EXPECT_TRUE(m_recorder->records.empty());
    EXPECT_TRUE(link.IsConnected());
    EXPECT_FALSE(link.IsPlayerClosing());
    QDBusConnection::disconnectFromBus(QStringLiteral("rogue-") + m_busName);
}

TEST_F(PlayerLinkTest, ClientBlockedInACallbackDoesNotStallThePlayer)
{
    FakePlayer &fake = startFake();
    connectedLink();
    // Written by the test thread and read by the probe thread, hence atomic. The flag slept is
    // used on the test thread alone.
    std::atomic<bool> blocked{false};
    bool slept = false;
    m_recorder->onEvent = [&](quint8 event) {
        // The probe sends a stop of its own, which raises this event again. Without slept the
        // thread would sleep a second time.
        if (event == ZvEvent::PlayerStopped && !slept) {
            slept = true;
            blocked = true;
            QThread::msleep(3000);
            blocked = false;
        }
    };

    // While this thread sits in the callback, another connection drives the player.
    std::atomic<qint64> worst{-1};
    std::atomic<bool> probedWhileBlocked{false};
    const QString unique = fake.uniqueName();
    std::unique_ptr<QThread> probe(QThread::create([&] {
        // The limit ends the probe even if the callback never comes.
        QDeadlineTimer wait(10000);
        while (!blocked && !wait.hasExpired())
            QThread::msleep(10);
        // The probe needs its own connection, so that its calls do not depend on the one served by
        // the blocked thread.
        QDBusConnection conn =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("probe-") + unique);
        qint64 longest = 0;
        for (const QString &member :
             {QStringLiteral("NotifyStop"), QStringLiteral("NotifyTimer"), QStringLiteral("Calls")}) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                unique, QStringLiteral("/Test"), QStringLiteral("com.calverin.OrsenTest"), member);
            if (member == QLatin1String("NotifyStop"))
                call.setArguments({QStringLiteral("01:00")});
            else if (member == QLatin1String("NotifyTimer"))
                call.setArguments({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
            QElapsedTimer clock;
            clock.start();
            const QDBusMessage reply = conn.call(call, QDBus::Block, 10000);
            // An error or timeout counts as 99999 ms and thus fails the limit of 1500, instead of
            // passing as a quick answer.
            longest = qMax(longest, reply.type() == QDBusMessage::ReplyMessage ? clock.elapsed() : 99999);
        }
        // Read after the last call: if it is still true, the client was asleep during all the
        // measured calls.
        probedWhileBlocked = blocked.load();
        worst = longest;
    }));
    probe->start();
    // Sent without waiting for the reply, because this thread has to get back to its event loop to
    // receive the callback that blocks it.
    QDBusConnection::sessionBus().send(
        QDBusMessage::createMethodCall(unique, QStringLiteral("/Test"),
                                       QStringLiteral("com.calverin.OrsenTest"), QStringLiteral("NotifyStop"))
        << QStringLiteral("02:00"));
    ASSERT_TRUE(waitFor([&] { return probe->isFinished(); }, 20000));
    probe->wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("probe-") + unique);
    EXPECT_TRUE(probedWhileBlocked);
    EXPECT_GE(worst, 0);
    // The callback sleeps for 3000 ms. A player that waited for its client would answer the probe
    // only after most of that time, well above this limit.
    EXPECT_LT(worst, 1500);
}

TEST_F(PlayerLinkTest, StopIfPlayingStopsOnlyAPlayingPlayerAndResumesOnlyWhatItStopped)
{
    struct Row {
        const char *mode;
        bool stops;
    };
    const Row rows[] = {{"Playing: ", true}, {"Paused: ", false}, {"Stopped: ", false}, {"Waiting: ", false}};
    FakePlayer &fake = startFake();
    TPlayerLink &link = connectedLink();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.mode);
        fake.control(QStringLiteral("SetMode"), {QString::fromLatin1(row.mode)});
        fake.control(QStringLiteral("ClearCalls"));
        // For "Playing: " this gives one StopAndStore, the first resume gives one ResumeStopped
        // and the second resume nothing. In the other modes nothing was stopped, so there is
        // nothing to resume and both counts stay 0.
        link.StopIfPlaying();
        link.ResumeIfStopped();
        link.ResumeIfStopped(); // only once
        EXPECT_EQ(fake.callsNamed(QStringLiteral("StopAndStore")).size(), row.stops ? 1 : 0);
        EXPECT_EQ(fake.callsNamed(QStringLiteral("ResumeStopped")).size(), row.stops ? 1 : 0);
    }
}

TEST_F(PlayerLinkTest, TagModelPlayerControlReadsThePlayingFileAndStops)
{
    FakePlayer &fake = startFake();
    TPlayerLink &link = connectedLink();
    // The calls go through the interface that the tag model knows, so it gets the behaviour of the
    // link without depending on its class.
    TagModelServices::IPlayerControl &control = link;
    fake.control(QStringLiteral("SetPlaying"), {QStringLiteral("/m/Playing Now.ogg")});
    EXPECT_EQ(control.playingFileName(), QStringLiteral("/m/Playing Now.ogg"));
    control.stop();
    EXPECT_EQ(fake.callsNamed(QStringLiteral("Stop")).size(), 1);
    // Checked without waiting: the event is posted before stop() returns.
    EXPECT_EQ(m_recorder->count(ZvEvent::PlayerStopped), 1);

    // Without a player: no name, and the stop is still told to the program.
    link.Close();
    EXPECT_EQ(control.playingFileName(), QString());
    control.stop();
    EXPECT_EQ(m_recorder->count(ZvEvent::PlayerStopped), 2);
    // The count is still 1, so the second stop was told to the program but did not reach the
    // player.
    EXPECT_EQ(fake.callsNamed(QStringLiteral("Stop")).size(), 1);
}

TEST_F(PlayerLinkTest, JumpToPositionRestoresTheVolumeOnEveryPath)
{
    struct Row {
        const char *name;
        bool playing;
        int failures;
        int jumps;
        bool throws;
    };
    // With one failure, jump 1 fails and jump 2 works, which makes 2 jumps and no error. With two
    // failures, jump 2 fails as well, no third is tried, and the error reaches the caller. If the
    // file never plays, no jump is made and no error is raised.
    const Row rows[] = {{"first try", true, 0, 1, false},
                        {"retry succeeds", true, 1, 2, false},
                        {"retry fails", true, 2, 2, true},
                        {"file never plays", false, 0, 0, false}};
    FakePlayer &fake = startFake();
    TPlayerLink &link = connectedLink();
    // Also limits how long the link waits for the file to start playing, which the last row uses
    // up in full.
    link.SetStartupBound(1000);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fake.control(QStringLiteral("SetPlaying"),
                     {row.playing ? QStringLiteral("/m/mix.mp3") : QStringLiteral("/m/other.mp3")});
        fake.control(QStringLiteral("FailJumps"), {row.failures});
        fake.control(QStringLiteral("ClearCalls"));
        if (row.throws) {
            EXPECT_THROW(link.PlayerJumpToPosition(61000, QStringLiteral("/m/mix.mp3")), EPlayerLinkError);
        } else {
            EXPECT_NO_THROW(link.PlayerJumpToPosition(61000, QStringLiteral("/m/mix.mp3")));
        }
        const QStringList calls = fake.calls();
        EXPECT_EQ(fake.callsNamed(QStringLiteral("JumpToPosition")).size(), row.jumps);
        if (row.jumps > 0) {
            EXPECT_TRUE(calls.contains(QStringLiteral("JumpToPosition(61000)")));
        }
        const QStringList volumes = fake.callsNamed(QStringLiteral("SetVolume"));
        // The sound is turned off before the jump and set back to the 200 it had. Exactly two
        // calls are allowed, also when the jump is retried.
        ASSERT_EQ(volumes.size(), 2);
        EXPECT_EQ(volumes[0], QStringLiteral("SetVolume(0)"));
        EXPECT_EQ(volumes[1], QStringLiteral("SetVolume(200)"));
        // Restoring must be the last thing the player hears, even when an error leaves the
        // function; otherwise it would stay silent.
        EXPECT_EQ(calls.constLast(), QStringLiteral("SetVolume(200)"));
        if (!row.playing) {
            // The wait for the file pauses between its questions.
            const qsizetype polls = fake.callsNamed(QStringLiteral("PlayingFilename")).size();
            // At least two questions show that the link asks again, and at most 60 in 1000 ms that
            // it does not ask without a pause.
            EXPECT_GE(polls, 2);
            EXPECT_LE(polls, 60);
        }
    }
}

TEST_F(PlayerLinkTest, VolumeStepsAndTransportCallsReachThePlayer)
{
    FakePlayer &fake = startFake();
    TPlayerLink &link = connectedLink();
    link.PlayerVolumeUp();
    link.PlayerVolumeDown();
    link.PlayerVolumeDown();
    link.PlayerPause();
    link.PlayerSkipForwards();
    link.PlayerSkipBackwards();
    link.ShowPlayer();
    // A step is 4, starting at 200: up gives 204, down gives 200, down again gives 196.
    EXPECT_EQ(fake.callsNamed(QStringLiteral("SetVolume")),
              (QStringList{QStringLiteral("SetVolume(204)"), QStringLiteral("SetVolume(200)"),
                           QStringLiteral("SetVolume(196)")}));
    EXPECT_EQ(fake.callsNamed(QStringLiteral("Pause")).size(), 1);
    EXPECT_EQ(fake.callsNamed(QStringLiteral("SkipForwards")).size(), 1);
    EXPECT_EQ(fake.callsNamed(QStringLiteral("SkipBackWards")).size(), 1);
    EXPECT_EQ(fake.callsNamed(QStringLiteral("ShowOrsenWindow")).size(), 1);
}

TEST_F(PlayerLinkTest, BusyIsToldToThePlayerForThisClientOnly)
{
    FakePlayer &fake = startFake();
    TPlayerLink &link = connectedLink();
    link.SetBusy(true);
    EXPECT_TRUE(link.IsBusy());
    ASSERT_EQ(fake.clients().size(), 1);
    // The player keeps the state in its entry for this client, whose last field is "busy" or
    // "free".
    EXPECT_TRUE(fake.clients().constFirst().endsWith(QLatin1String("|busy")));
    link.SetBusy(false);
    EXPECT_TRUE(fake.clients().constFirst().endsWith(QLatin1String("|free")));
    // The player's own persisted switch for all its clients is never touched.
    EXPECT_EQ(fake.callsNamed(QStringLiteral("SetClientUpdates")), QStringList());
}

TEST_F(PlayerLinkTest, BusyChangedWhileThePlayerIsAwayIsToldWhenItComesBack)
{
    startFake();
    connectedLink();
    TZvGlobal global;
    // The global object now owns the link and m_link is empty, so TearDown leaves it alone. The
    // plain pointer taken below is valid until the global object drops the link at the end of the
    // test.
    global.SetPlayerLink(std::unique_ptr<IZvPlayerLink>(m_link.release()));
    auto *link = static_cast<TPlayerLink *>(global.PlayerLink());

    global.SetBusy(true);
    ASSERT_TRUE(m_fake->clients().constFirst().endsWith(QLatin1String("|busy")));
    m_fake.reset(); // the player quits
    ASSERT_TRUE(waitFor([&] { return !link->IsConnected(); }, 5000));
    // No player is there to be told, so the link has to keep the state and pass it on at the next
    // registration.
    global.SetBusy(false);
    EXPECT_FALSE(global.IsBusy());

    FakePlayer &again = startFake();
    ASSERT_TRUE(waitFor([&] { return link->IsConnected(); }, 5000));
    ASSERT_EQ(again.clients().size(), 1);
    EXPECT_TRUE(again.clients().constFirst().endsWith(QLatin1String("|free")));
    // The new player starts with an empty record, so this single call is the one made on
    // reconnecting.
    EXPECT_EQ(again.callsNamed(QStringLiteral("SetClientBusy")),
              QStringList{QStringLiteral("SetClientBusy(false)")});
    // Shows that the new player can reach the client, so the registration works in both directions
    // again.
    again.control(QStringLiteral("NotifyTimer"),
                  {QStringLiteral("00:01"), QStringLiteral("03:00"), QStringLiteral("02:59")});
    EXPECT_TRUE(waitFor([&] { return m_recorder->count(ZvEvent::PlayerStatus) == 1; }, 5000));

    // And the other way round: busy set while away reaches the next player too.
    global.SetBusy(true);
    m_fake.reset();
    ASSERT_TRUE(waitFor([&] { return !link->IsConnected(); }, 5000));
    FakePlayer &third = startFake();
    ASSERT_TRUE(waitFor([&] { return link->IsConnected(); }, 5000));
    EXPECT_TRUE(third.clients().constFirst().endsWith(QLatin1String("|busy")));
    // Closes the link while the fake and the recorder still exist.
    global.SetPlayerLinkClosed(true);
}

TEST_F(PlayerLinkTest, DisconnectUnregistersByNameAndKeepsTheReference)
{
    FakePlayer &fake = startFake();
    TPlayerLink &link = connectedLink();
    link.UnregisterFromPlayer();
    // After unregistering, the link counts as closing and busy but is still connected. The
    // reference to the player is kept, unlike after a close notification.
    EXPECT_TRUE(link.IsPlayerClosing());
    EXPECT_TRUE(link.IsBusy());
    EXPECT_TRUE(link.IsConnected());
    EXPECT_EQ(fake.callsNamed(QStringLiteral("UnregisterClientByName")),
              QStringList{QStringLiteral("UnregisterClientByName(%1)").arg(kClient)});
    EXPECT_TRUE(fake.clients().isEmpty());
}

TEST_F(PlayerLinkTest, GlobalObjectBusyAndClosingGoThroughTheLink)
{
    FakePlayer &fake = startFake();
    connectedLink();
    TZvGlobal global;
    // Ownership moves to the global object on the next line. The plain pointer must not be used
    // after the link is closed below.
    TPlayerLink *link = m_link.release();
    global.SetPlayerLink(std::unique_ptr<IZvPlayerLink>(link));
    ASSERT_TRUE(global.PlayerLink()->HasPlayer());

    global.SetBusy(true);
    EXPECT_TRUE(link->IsBusy());
    EXPECT_TRUE(fake.clients().constFirst().endsWith(QLatin1String("|busy")));

    // Closing without the main window's unregistration still leaves the player's list.
    global.SetPlayerLinkClosed(true);
    // Closing destroys the link and leaves a null pointer, so callers have to check it before use.
    EXPECT_EQ(global.PlayerLink(), nullptr);
    EXPECT_EQ(fake.callsNamed(QStringLiteral("UnregisterClientByName")),
              QStringList{QStringLiteral("UnregisterClientByName(%1)").arg(kClient)});
    EXPECT_TRUE(fake.clients().isEmpty());
}

TEST_F(PlayerLinkTest, ClosedLinkStopsItsTimerAndNeverCallsThePlayer)
{
    FakePlayer &fake = startFake();
    TPlayerLink &link = connectedLink();
    link.Close();
    EXPECT_FALSE(link.IsReconnectTimerActive());
    EXPECT_FALSE(link.IsConnected());
    fake.control(QStringLiteral("ClearCalls"));
    // Closing is final: neither a direct connect nor a play call brings the link back, although
    // the player is still running.
    EXPECT_FALSE(link.Connect());
    link.PlayFileInAutoPlaylist(QStringLiteral("/m/a.mp3"));
    // Longer than it takes an open link to connect, so a timer that was still running would show
    // up in the calls.
    spin(1500);
    EXPECT_EQ(fake.calls(), QStringList());
    fake.control(QStringLiteral("NotifyStop"), {QStringLiteral("01:00")});
    spin(300);
    EXPECT_EQ(m_recorder->count(ZvEvent::PlayerStatus), 0);
}

TEST_F(PlayerLinkTest, PlayerAndClientObjectsShowTheContract)
{
    QFile file(QStringLiteral(ZV_ORSEN_CONTRACT));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QMap<QString, QSet<QString>> contract = interfaceMembers(QString::fromUtf8(file.readAll()));
    // Three interfaces belong to the player and one to the client. The check also catches a
    // contract file that was read but not understood.
    ASSERT_EQ(contract.size(), 4);

    FakePlayer &fake = startFake();
    TPlayerLink &link = connectedLink();
    // Both sides are asked over the bus for what they really offer, so the fake is held to the
    // same contract as the link.
    const QMap<QString, QSet<QString>> player =
        interfaceMembers(introspect(fake.uniqueName(), QString::fromLatin1(OrsenBus::kPlayerPath)));
    const QMap<QString, QSet<QString>> client =
        interfaceMembers(introspect(QDBusConnection::sessionBus().baseService(), link.ClientPath()));

    for (const char *name :
         {OrsenBus::kPlayerInterface, OrsenBus::kPlayer2Interface, OrsenBus::kPlayer3Interface}) {
        SCOPED_TRACE(name);
        const QString iface = QString::fromLatin1(name);
        ASSERT_TRUE(player.contains(iface));
        // Whole sets are compared, so a missing member and an additional one both fail.
        EXPECT_EQ(player.value(iface), contract.value(iface));
    }
    const QString clientIface = QString::fromLatin1(OrsenBus::kClientInterface);
    ASSERT_TRUE(client.contains(clientIface));
    EXPECT_EQ(client.value(clientIface), contract.value(clientIface));
    EXPECT_FALSE(player.contains(clientIface));
}

TEST_F(PlayerLinkTest, TheConnectedPlayersMembersGoOverTheBus)
{
    m_link = std::make_unique<TPlayerLink>();
    // Asking for the connected player does not wait for one or start one, unlike the play calls.
    EXPECT_EQ(m_link->ConnectedPlayer(), nullptr); // no player: nothing to call, nothing started
    FakePlayer &fake = startFake();
    ASSERT_TRUE(waitFor([&] { return m_link->IsConnected(); }, 5000));
    IOrsenPlayer3 *player = m_link->ConnectedPlayer();
    ASSERT_NE(player, nullptr);

    player->SetActivePlaylistByNameEx(QStringLiteral("Mix"), QStringLiteral("Mix internal"), QString());
    EXPECT_EQ(player->GetPlaylistIndex(QStringLiteral("Mix")), 0);
    EXPECT_EQ(player->GetPlaylistIndex(QStringLiteral("Other")), -1);
    EXPECT_EQ(player->PlaylistCount(), 1);
    EXPECT_EQ(player->PlaylistName(0), QStringLiteral("Mix"));
    // The id is made by the player and comes back as the result; the fake answers with this fixed
    // one.
    EXPECT_EQ(player->AddItemToInternalPlaylist(QStringLiteral("/m/a.mp3"), {}, {}, {}, {}, 10, {}, {}, {},
                                                QStringLiteral("Mix"), {}, 128, {}, {}, 0),
              QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    player->AddItemToPlaylist(QStringLiteral("Mix"), QStringLiteral("/m/b.mp3"), {}, {}, {}, {}, 10, {}, {},
                              {}, 128, {}, {}, 0, true, false);
    player->GotoSongPosition(42000);
    EXPECT_EQ(player->GetTimeForPosition(42000), QStringLiteral("00:00"));
    player->Next();
    player->PlayPlaylist(QStringLiteral("Mix"));
    EXPECT_EQ(fake.callsNamed(QStringLiteral("SetActivePlaylistByNameEx")),
              QStringList{QStringLiteral("SetActivePlaylistByNameEx(Mix|Mix internal|)")});
    EXPECT_EQ(fake.callsNamed(QStringLiteral("AddItemToPlaylist")),
              QStringList{QStringLiteral("AddItemToPlaylist(Mix|/m/b.mp3)")});
    EXPECT_EQ(fake.callsNamed(QStringLiteral("GotoSongPosition")),
              QStringList{QStringLiteral("GotoSongPosition(42000)")});
    EXPECT_EQ(fake.callsNamed(QStringLiteral("Next")).size(), 1);
    EXPECT_EQ(fake.callsNamed(QStringLiteral("PlayPlaylist")),
              QStringList{QStringLiteral("PlayPlaylist(Mix)")});
    // The player's failure comes back as the link's error.
    try {
        // Only one playlist exists, so index 7 fails inside the player. The next line is reached
        // only if no error came back.
        player->PlaylistName(7);
        ADD_FAILURE() << "no error";
    } catch (const EPlayerLinkError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("List index out of bounds (7)")))
            << e.message().toStdString();
    }

    fake.kill();
    ASSERT_TRUE(waitFor([&] { return !m_link->IsConnected(); }, 5000));
    EXPECT_EQ(m_link->ConnectedPlayer(), nullptr);
    // The pointer taken earlier may still be used after the player is gone, but a call through it
    // throws.
    EXPECT_THROW(player->Next(), EPlayerLinkError);
}

TEST_F(PlayerLinkTest, ManyItemsForTheInternalPlaylistGoOutBeforeTheAnswersAreRead)
{
    m_link = std::make_unique<TPlayerLink>();
    FakePlayer &fake = startFake();
    ASSERT_TRUE(waitFor([&] { return m_link->IsConnected(); }, 5000));
    IOrsenPlayer3 *player = m_link->ConnectedPlayer();
    QList<TInternalPlaylistItem> items;
    for (const char *name : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}) {
        TInternalPlaylistItem item;
        item.FileName = QLatin1String(name);
        item.PlaylistName = QStringLiteral("Mix");
        items << item;
    }
    const QStringList ids = player->AddItemsToInternalPlaylist(items);
    // One id comes back per item. The fake gives the same id each time, so three items make three
    // equal texts.
    EXPECT_EQ(ids, QStringList(3, QStringLiteral("{11111111-2222-3333-4444-555555555555}")));
    // The items must reach the player in list order, as that decides their order in the playlist.
    EXPECT_EQ(fake.callsNamed(QStringLiteral("AddItemToInternalPlaylist")),
              QStringList({"AddItemToInternalPlaylist(/m/a.mp3)", "AddItemToInternalPlaylist(/m/b.mp3)",
                           "AddItemToInternalPlaylist(/m/c.mp3)"}));
    // An empty list is no error and gives an empty result.
    EXPECT_TRUE(player->AddItemsToInternalPlaylist({}).isEmpty());

    fake.kill();
    ASSERT_TRUE(waitFor([&] { return !m_link->IsConnected(); }, 5000));
    // A batch without a player throws like a single call, so the caller cannot mistake it for an
    // empty result.
    EXPECT_THROW(player->AddItemsToInternalPlaylist(items), EPlayerLinkError);
}

} // namespace
