#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/SingleInstance.h"
#include "platform/LoggerUnit.h"

#include "player/OrsenTestEnv.h"

#include "AudioFixtures.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <memory>
#include <optional>
#include <vector>

namespace {

// The program orsen in a world of its own (the base skin the build draws).
class OrsenProgramTest : public ::testing::Test {
protected:
    OrsenProgramTest()
    {
        // A runtime folder of its own: players of other test programs running at the
        // same time must not be taken for this test's first instance.
        if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
            m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qunsetenv("ZV_RESOURCES_DIR");
        m_builtSkin = AppFolders::resourcesFolder() + QStringLiteral("/skins/BaseSkin.osp");
        m_world = std::make_unique<orsentest::OrsenWorld>(false);
        EXPECT_TRUE(QFile::copy(m_builtSkin, m_world->BaseSkin()));
        qputenv("ZV_NO_MESSAGE_BOXES", "1");
    }
    ~OrsenProgramTest() override
    {
        for (auto &p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        if (m_savedRuntime)
            qputenv("XDG_RUNTIME_DIR", *m_savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    QProcess *start(const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(ORSEN_PROGRAM));
        process->setArguments(arguments);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start();
        EXPECT_TRUE(process->waitForStarted(20000));
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // The first instance listens once its guard holds the lock.
    static bool waitForListener()
    {
        const QString socket = TSingleInstanceGuard::SocketPath(QStringLiteral("Calverin.Orsen"));
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (QFileInfo::exists(socket))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QTemporaryDir m_runtime;
    std::optional<QByteArray> m_savedRuntime;
    QString m_builtSkin;
    std::unique_ptr<orsentest::OrsenWorld> m_world;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(OrsenProgramTest, ASecondStartRestoresTheFirstAndEnds)
{
    QProcess *first = start({QStringLiteral("LOG_STARTUP")});
    ASSERT_TRUE(waitForListener());
    // The window stands once the store is written at the data module's start.
    const QDeadlineTimer up(60000);
    while (!up.hasExpired() && !QFileInfo::exists(m_world->DataFolder() + QStringLiteral("/playlists.ops")))
        QThread::msleep(50);
    QProcess *second = start();
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    QThread::msleep(500);
    EXPECT_EQ(first->state(), QProcess::Running);

    const QString journal =
        TJournal::journalFileName(m_world->DataFolder(), QStringLiteral("orsen-log"), QDate::currentDate());
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << journal.toStdString();
    EXPECT_TRUE(file.readAll().contains("Another start: restore"));
}

TEST_F(OrsenProgramTest, OfThreePlayersStartedTogetherOneRuns)
{
    std::vector<QProcess *> players;
    for (int i = 0; i < 3; ++i)
        players.push_back(start());
    int ended = 0;
    const QDeadlineTimer deadline(90000);
    while (!deadline.hasExpired() && ended < 2) {
        ended = 0;
        for (QProcess *p : players) {
            p->waitForFinished(100);
            if (p->state() == QProcess::NotRunning) {
                ++ended;
                EXPECT_EQ(p->exitCode(), 0);
            }
        }
    }
    EXPECT_EQ(ended, 2);
    QThread::msleep(500);
    int running = 0;
    for (QProcess *p : players)
        running += p->state() == QProcess::Running ? 1 : 0;
    EXPECT_EQ(running, 1);
}

TEST_F(OrsenProgramTest, WithoutTheBaseSkinItSaysSoAndWritesNothing)
{
    QFile::remove(m_world->BaseSkin());
    QProcess *player = start();
    player->setProcessChannelMode(QProcess::SeparateChannels);
    ASSERT_TRUE(player->waitForFinished(60000));
    EXPECT_NE(player->exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_world->DataFolder() + QStringLiteral("/playlists.ops")));
    EXPECT_FALSE(QFileInfo::exists(m_world->SettingsFile()));
}

// A settings store another program damaged, a crash cut short, or that cannot be read:
// the player says which file (and where in it), keeps it as it is and ends with a
// non-zero code; it never aborts.
TEST_F(OrsenProgramTest, ASettingsStoreThatCannotBeReadEndsTheStartAndIsKept)
{
    const QString hive = KeyStore::hiveFile(RegistryHive::CurrentUser);
    {
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Calverin Design\\Orsen"), true));
        for (int i = 0; i < 40; ++i)
            reg.writeString(QStringLiteral("Value %1").arg(i), QStringLiteral("text of value %1").arg(i));
    }
    const QByteArray whole = zvtest::readAll(hive);
    ASSERT_GT(whole.size(), 1000);
    QByteArray noise(3000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 97 + 13) % 256);
    struct Case {
        const char *name;
        std::function<void()> damage;
        const char *says;
    };
    const Case cases[] = {
        {"random bytes", [&] { ASSERT_TRUE(zvtest::writeAll(hive, noise)); }, "is damaged at line"},
        {"cut in half", [&] { ASSERT_TRUE(zvtest::writeAll(hive, whole.left(whole.size() / 2 + 7))); },
         "is damaged at line"},
        {"unreadable", [&] { ASSERT_TRUE(QFile::remove(hive) && QDir().mkpath(hive)); }, "Cannot read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        const QByteArray before = zvtest::readAll(hive);
        QProcess player;
        player.setProgram(QStringLiteral(ORSEN_PROGRAM));
        player.start();
        ASSERT_TRUE(player.waitForStarted(20000));
        const bool ended = player.waitForFinished(60000);
        if (!ended)
            player.kill();
        ASSERT_TRUE(ended);
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(player.readAllStandardError());
        EXPECT_TRUE(errors.contains(QStringLiteral("Orsen: Error: Orsen could not read its settings:")))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(hive)) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(c.says))) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("terminate called")));
        EXPECT_EQ(zvtest::readAll(hive), before);
        EXPECT_FALSE(QFileInfo::exists(m_world->SettingsFile()));
        if (QFileInfo(hive).isDir())
            QDir(hive).removeRecursively();
    }
}

TEST_F(OrsenProgramTest, TerminatingClosesTheWindowAndSavesBothFiles)
{
    QProcess *player = start();
    ASSERT_TRUE(waitForListener());
    const QString store = m_world->DataFolder() + QStringLiteral("/playlists.ops");
    const QDeadlineTimer up(60000);
    while (!up.hasExpired() && !QFileInfo::exists(store))
        QThread::msleep(50);
    QThread::msleep(1000);
    EXPECT_FALSE(QFileInfo::exists(m_world->SettingsFile()));
    player->terminate();
    ASSERT_TRUE(player->waitForFinished(60000));
    EXPECT_EQ(player->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player->exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(m_world->SettingsFile()));
    EXPECT_TRUE(QFileInfo::exists(store));
}

TEST_F(OrsenProgramTest, APlaylistFromTheBusPlaysThroughAndTheCloseSavesIt)
{
    const QString wav = m_world->File(QStringLiteral("first.wav"));
    const QString mp3 = m_world->File(QStringLiteral("second.mp3"));
    ASSERT_TRUE(mvtest::writeBytes(wav.toStdString(), mvtest::wavBytes(mvtest::clickTrack(120.0, 2.0))));
    ASSERT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, 2.0), mp3.toStdString(), "libmp3lame"),
              std::string());
    const QString service =
        QStringLiteral("com.calverin.OrsenTest%1").arg(QCoreApplication::applicationPid());
    qputenv("ZV_PLAYER_BUS_NAME", service.toUtf8());
    QProcess *player = start();
    qunsetenv("ZV_PLAYER_BUS_NAME");
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    const QDeadlineTimer up(60000);
    while (!up.hasExpired() && !bus.interface()->isServiceRegistered(service).value())
        QThread::msleep(50);
    ASSERT_TRUE(bus.interface()->isServiceRegistered(service).value());

    QDBusInterface player1(service, QStringLiteral("/Player"),
                           QStringLiteral("com.calverin.Orsen.IOrsenPlayer"), bus);
    QDBusInterface player2(service, QStringLiteral("/Player"),
                           QStringLiteral("com.calverin.Orsen.IOrsenPlayer2"), bus);
    // The playlist operations read no tags of a WAV file: it comes with its values.
    const QDBusMessage item = player1.callWithArgumentList(
        QDBus::Block, QStringLiteral("AddItemToPlaylist"),
        QVariantList{QStringLiteral("Orsen Playlist"), wav, QStringLiteral("Artist"), QStringLiteral("Wave"),
                     QStringLiteral("Album"), QString(), 2, QStringLiteral("2001"), QString(), QString(),
                     1411, QString(), QStringLiteral("1"), 0, false, false});
    ASSERT_NE(item.type(), QDBusMessage::ErrorMessage) << item.errorMessage().toStdString();
    const QDBusMessage added =
        player1.call(QStringLiteral("AddFileToPlaylist"), QStringLiteral("Orsen Playlist"), mp3);
    ASSERT_NE(added.type(), QDBusMessage::ErrorMessage) << added.errorMessage().toStdString();
    // The play order of the active playlist is built again with the new entries.
    const QDBusMessage rebuilt = player1.call(QStringLiteral("ReInitActivePlaylist"));
    ASSERT_NE(rebuilt.type(), QDBusMessage::ErrorMessage) << rebuilt.errorMessage().toStdString();
    const QDBusMessage played =
        player2.call(QStringLiteral("PlayPlaylist"), QStringLiteral("Orsen Playlist"));
    ASSERT_NE(played.type(), QDBusMessage::ErrorMessage) << played.errorMessage().toStdString();

    const auto playing = [&](const QString &file) {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            const QDBusReply<QString> mode = player1.call(QStringLiteral("GetPlayerMode"));
            if (mode.isValid() && mode.value().startsWith(QStringLiteral("Playing:")) &&
                player1.property("PlayingFilename").toString() == file)
                return true;
            QThread::msleep(50);
        }
        return false;
    };
    EXPECT_TRUE(playing(wav));
    EXPECT_TRUE(playing(mp3));

    player->terminate();
    ASSERT_TRUE(player->waitForFinished(60000));
    EXPECT_EQ(player->exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(m_world->SettingsFile()));
    QFile store(m_world->DataFolder() + QStringLiteral("/playlists.ops"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_TRUE(store.readAll().contains("second.mp3"));
}

// As zelvar2's in-place player meets it: no player runs, the link starts orsen from
// the App Paths entry (the programs' folder) and has it play the file in "Zelvar 2".
TEST_F(OrsenProgramTest, TheMainProgramsLinkStartsThePlayerAndPlaysTheFile)
{
    const QString mp3 = m_world->File(QStringLiteral("picked.mp3"));
    ASSERT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, 3.0), mp3.toStdString(), "libmp3lame"),
              std::string());
    const QString service =
        QStringLiteral("com.calverin.OrsenLink%1").arg(QCoreApplication::applicationPid());
    qputenv("ZV_PLAYER_BUS_NAME", service.toUtf8());
    // The programs' folder beside this world's program files holds orsen.
    ASSERT_TRUE(QDir().mkpath(m_world->File(QStringLiteral("bin"))));
    ASSERT_TRUE(QFile::link(QStringLiteral(ORSEN_PROGRAM), m_world->File(QStringLiteral("bin/orsen"))));
    EXPECT_EQ(TPlayerLink::PlayerProgram(), m_world->File(QStringLiteral("bin/orsen")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    {
        TPlayerLink link;
        link.SetStartupBound(90000);
        ASSERT_TRUE(link.GetPlayer());
        link.PlayFileInAutoPlaylist(mp3);
        QDBusInterface player(service, QStringLiteral("/Player"),
                              QStringLiteral("com.calverin.Orsen.IOrsenPlayer"), bus);
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && player.property("PlayingFilename").toString() != mp3)
            QTest::qWait(50);
        EXPECT_EQ(player.property("PlayingFilename").toString(), mp3);
        const QDBusReply<QString> active = player.call(QStringLiteral("ActivePlaylistName"));
        EXPECT_EQ(active.value(), QStringLiteral("Zelvar 2"));
        link.Disconnect();
        link.Close();
    }
    const QDBusReply<uint> pid = bus.interface()->servicePid(service);
    qunsetenv("ZV_PLAYER_BUS_NAME");
    ASSERT_TRUE(pid.isValid());
    ::kill(pid_t(pid.value()), SIGTERM);
    const QDeadlineTimer gone(60000);
    while (!gone.hasExpired() && bus.interface()->isServiceRegistered(service).value())
        QThread::msleep(50);
    EXPECT_FALSE(bus.interface()->isServiceRegistered(service).value());
}

} // namespace
