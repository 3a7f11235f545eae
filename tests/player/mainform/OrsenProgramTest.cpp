#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/SingleInstance.h"
#include "platform/LoggerUnit.h"
#include "platform/dbus/OrsenBusNames.h"

#include "player/OrsenProgramWorld.h"
#include "player/OrsenTestEnv.h"
#include "player/PrivateSessionBus.h"
#include "player/XvfbDisplay.h"
#include "player/core/OrsenSettings.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include "AudioFixtures.h"
#include "support/ProcessGuard.h"
#include "support/PulseServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The program orsen in a world of its own (the base skin the build draws).
class OrsenProgramTest : public ::testing::Test {
protected:
    OrsenProgramTest() { qputenv("ZV_NO_MESSAGE_BOXES", "1"); }
    ~OrsenProgramTest() override
    {
        for (auto &p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }

    QProcess *start(const QStringList &arguments = {},
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
                    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(ORSEN_PROGRAM));
        process->setArguments(arguments);
        process->setProcessChannelMode(channels);
        process->setProcessEnvironment(environment);
        process->start();
        EXPECT_TRUE(process->waitForStarted(20000));
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }
    // The display of this test's own X server, started at the first call; empty when none
    // could be started.
    QString desktop()
    {
        if (m_display.isEmpty())
            m_display = m_xServer.Start();
        return m_display;
    }
    // A named pipe in the world under a player's file name.
    QString namedPipe(const char *name)
    {
        const QString pipe = m_world->File(QLatin1String(name));
        EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        return pipe;
    }
    // orsen on an X server of its own, as a desktop shows it: its boxes come up there.
    QProcess *startOnDesktop(const QString &display, const QStringList &arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.remove(QStringLiteral("ZV_NO_MESSAGE_BOXES"));
        return start(arguments, QProcess::SeparateChannels, environment);
    }
    // The titles of the player's two windows before a track plays.
    static QString sloganTitle() { return QStringLiteral("Orsen - ...And the beat goes on!"); }
    static QString managerTitle() { return QStringLiteral("Orsen - Playlist Manager"); }
    // The player on the desktop, its playlist manager shown, once both windows stand. The
    // splash is a window of its own until the main window is up, so two windows shown are
    // not yet these two.
    QProcess *startWithManagerOnDesktop(const QString &display, const char *busPrefix, QString *service)
    {
        TOrsenSettings settings;
        settings.SetDefaults();
        settings.PlaylistManager = true;
        settings.Continious = false;
        WriteStore(m_world->SettingsFile(), settings);
        *service = useBusName(busPrefix);
        QProcess *player = startOnDesktop(display);
        qunsetenv("ZV_PLAYER_BUS_NAME");
        EXPECT_TRUE(waitForService(*service));
        const auto both = [](const QStringList &shown) {
            return shown.contains(sloganTitle()) && shown.contains(managerTitle());
        };
        const QStringList shown = waitForTitles(display, both);
        EXPECT_TRUE(both(shown)) << shown.join(QLatin1Char('|')).toStdString();
        return player;
    }
    // The titles shown on the display once they satisfy the condition (or at the deadline).
    static QStringList waitForTitles(const QString &display,
                                     const std::function<bool(const QStringList &)> &done)
    {
        const QDeadlineTimer deadline(60000);
        QStringList titles = orsentest::ShownWindowTitles(display);
        while (!done(titles) && !deadline.hasExpired()) {
            QThread::msleep(50);
            titles = orsentest::ShownWindowTitles(display);
        }
        return titles;
    }
    // Reads the running program's standard error into errors until it holds the line.
    static bool waitForErrorLine(QProcess *process, QString &errors, const QString &line)
    {
        process->setReadChannel(QProcess::StandardError);
        const QDeadlineTimer deadline(60000);
        errors += QString::fromLocal8Bit(process->readAllStandardError());
        while (!errors.contains(line) && !deadline.hasExpired()) {
            process->waitForReadyRead(100);
            errors += QString::fromLocal8Bit(process->readAllStandardError());
        }
        return errors.contains(line);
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

    // The player's bus name for this test, and a wait for it on the bus.
    QString useBusName(const char *prefix)
    {
        const QString service = QStringLiteral("com.calverin.%1%2")
                                    .arg(QLatin1String(prefix))
                                    .arg(QCoreApplication::applicationPid());
        qputenv("ZV_PLAYER_BUS_NAME", service.toUtf8());
        return service;
    }
    static bool waitForService(const QString &service)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QDeadlineTimer up(90000);
        while (!up.hasExpired() && !bus.interface()->isServiceRegistered(service).value())
            QThread::msleep(50);
        return bus.interface()->isServiceRegistered(service).value();
    }
    // The programs' folder beside this world's program files holds orsen: the link
    // starts it from there.
    bool linkThisWorldsPlayer()
    {
        return QDir().mkpath(m_world->File(QStringLiteral("bin"))) &&
               QFile::link(QStringLiteral(ORSEN_PROGRAM), m_world->File(QStringLiteral("bin/orsen")));
    }
    // An MP3 file of clicks with an ID3v2 title.
    QString clickFile(const char *name, double seconds, const QString &title)
    {
        const QString file = m_world->File(QLatin1String(name));
        EXPECT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, seconds), file.toStdString(), "libmp3lame"),
                  std::string());
        setTitle(file, title);
        return file;
    }
    // Writes the title as zelvar2's tag editors do: through a side file.
    void setTitle(const QString &file, const QString &title)
    {
        orsentest::EditAsTheEditorsDo(file, [&title](TMP3Object &tag) { tag.SetID32Title(title); });
    }
    // Waits with the event loop running: the link hears the player's callbacks.
    static bool waitFor(const std::function<bool()> &condition, int milliseconds = 60000)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired() && !condition())
            QTest::qWait(50);
        return condition();
    }
    // The player on the bus under that name (a new one after a restart).
    static QDBusInterface playerOn(const QString &service)
    {
        return QDBusInterface(service, QStringLiteral("/Player"), QLatin1String(OrsenBus::kPlayerInterface),
                              QDBusConnection::sessionBus());
    }
    static bool plays(const QString &service, const QString &file)
    {
        QDBusInterface player = playerOn(service);
        const QDBusReply<QString> mode = player.call(QStringLiteral("GetPlayerMode"));
        return mode.isValid() && mode.value() == QLatin1String("Playing: ") &&
               player.property("PlayingFilename").toString() == file;
    }
    static uint elapsedSeconds(const QString &service)
    {
        return QDBusReply<uint>(playerOn(service).call(QStringLiteral("GetTimeAsCardinal"))).value();
    }
    // Settings the player reads at its start; continuous play off, so a file plays once.
    void writeSettings(bool continuous)
    {
        TOrsenSettings settings;
        settings.SetDefaults();
        settings.Continious = continuous;
        WriteStore(m_world->SettingsFile(), settings);
    }

    orsentest::OrsenProgramWorld m_world;
    zvtest::XvfbServer m_xServer;
    QString m_display;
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
    QProcess *player = start({}, QProcess::SeparateChannels);
    ASSERT_TRUE(player->waitForFinished(60000));
    EXPECT_NE(player->exitCode(), 0);
    // Where no box may show, its line.
    const QString errors = QString::fromLocal8Bit(player->readAllStandardError());
    EXPECT_EQ(errors.count(QStringLiteral("Orsen: Error: Main Skin not found. Orsen could not be started.")),
              1)
        << errors.toStdString();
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
    ASSERT_TRUE(linkThisWorldsPlayer());
    EXPECT_EQ(TPlayerLink::PlayerProgram(), m_world->File(QStringLiteral("bin/orsen")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The player the link starts ends with the test, also when an assertion fails.
    zvtest::ProcessGuard started;
    {
        TPlayerLink link;
        link.SetStartupBound(90000);
        const bool got = link.GetPlayer();
        started.Add(link.StartedPlayerPid());
        ASSERT_TRUE(got);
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
    EXPECT_TRUE(started.End(pid.value()));
    EXPECT_FALSE(bus.interface()->isServiceRegistered(service).value());
}

// Counts the events of one number the event manager broadcasts.
class EventCounter : public IEventListener {
public:
    explicit EventCounter(quint8 event) : m_event(event) { EventManager().AddListener(this); }
    ~EventCounter() override { EventManager().RemoveListener(GetListenerName()); }
    QString GetListenerName() const override { return QStringLiteral("OrsenProgramTest.EventCounter"); }
    void HandleEvent(quint8 event, QObject *) override { Count += event == m_event ? 1 : 0; }
    int Count = 0;

private:
    quint8 m_event;
};

// The main program plays a file, the user closes the player, and plays again: the
// link takes the player's leaving for its close (it is not left waiting for a close
// that never ends), says so to the main program, and starts the player anew.
TEST_F(OrsenProgramTest, AfterThePlayerClosedTheLinksNextPlayStartsItAgain)
{
    const QString first = clickFile("first.mp3", 20.0, QStringLiteral("First"));
    const QString second = clickFile("second.mp3", 20.0, QStringLiteral("Second"));
    const QString service = useBusName("OrsenAgain");
    ASSERT_TRUE(linkThisWorldsPlayer());
    EventCounter closed(ZvEvent::PlayerClosed);
    zvtest::ProcessGuard started;
    TPlayerLink link;
    link.SetStartupBound(90000);

    link.PlayFileInAutoPlaylist(first);
    started.Add(link.StartedPlayerPid());
    ASSERT_TRUE(link.IsConnected());
    EXPECT_TRUE(waitFor([&] { return plays(service, first); }));

    // The user closes the player (its window closes on a termination request).
    const qint64 pid = link.StartedPlayerPid();
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    EXPECT_TRUE(waitFor([&] { return !zvtest::ProcessGuard::Running(pid) && !link.IsConnected(); }));
    EXPECT_FALSE(link.IsPlayerClosing());
    EXPECT_EQ(closed.Count, 1);

    link.PlayFileInAutoPlaylist(second);
    started.Add(link.StartedPlayerPid());
    EXPECT_NE(link.StartedPlayerPid(), pid);
    ASSERT_TRUE(link.IsConnected());
    EXPECT_TRUE(waitFor([&] { return plays(service, second); }));
    link.Disconnect();
    link.Close();
    qunsetenv("ZV_PLAYER_BUS_NAME");
    EXPECT_TRUE(started.EndAll());
}

// Saving the tags of the playing file: the player lets go of it for the write and
// plays on from where it was, and its entry, its store and what the main program
// hears of the current entry carry the new title.
TEST_F(OrsenProgramTest, SavingThePlayingFilesTitleKeepsItPlayingAndShowsTheNewTitle)
{
    const QString mp3 = clickFile("playing.mp3", 30.0, QStringLiteral("Old Title"));
    const QString service = useBusName("OrsenSave");
    ASSERT_TRUE(linkThisWorldsPlayer());
    zvtest::ProcessGuard started;
    TPlayerLink link;
    link.SetStartupBound(90000);
    // As in zelvar2: the tag writer asks the link about the playing file.
    const TagModelServices::ScopedServices services(nullptr, nullptr, &link);
    link.PlayFileInAutoPlaylist(mp3);
    started.Add(link.StartedPlayerPid());
    ASSERT_TRUE(link.IsConnected());
    ASSERT_TRUE(waitFor([&] { return plays(service, mp3) && elapsedSeconds(service) >= 2; }));

    setTitle(mp3, QStringLiteral("A New Title That Is Longer"));

    EXPECT_TRUE(waitFor([&] { return plays(service, mp3); }));
    EXPECT_GE(elapsedSeconds(service), 2u);
    const QVariantList current =
        playerOn(service)
            .call(QStringLiteral("GetItemInfo"), QLatin1String(OrsenBus::kCurrentEntryGuid))
            .arguments();
    EXPECT_EQ(current.value(0).toString(), mp3);
    EXPECT_EQ(current.value(2).toString(), QStringLiteral("A New Title That Is Longer"));

    link.Disconnect();
    link.Close();
    qunsetenv("ZV_PLAYER_BUS_NAME");
    EXPECT_TRUE(started.EndAll());
    QFile store(m_world->DataFolder() + QStringLiteral("/playlists.ops"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_TRUE(store.readAll().contains("A New Title That Is Longer"));
}

mvtest::Pcm recordedPcm(const QByteArray &bytes)
{
    mvtest::Pcm pcm;
    pcm.rate = zvtest::PulseServer::kRate;
    pcm.channels = zvtest::PulseServer::kChannels;
    pcm.samples.resize(size_t(bytes.size()) / 2);
    std::memcpy(pcm.samples.data(), bytes.constData(), pcm.samples.size() * 2);
    return pcm;
}

const char kNoDevice[] = "Could not find a proper output device.";
const char kServerLate[] = "The sound server is not running yet.";

// The player as a user starts it with a file: its sound reaches the desktop's sound server
// (here a private PulseAudio with a null sink, whose monitor the test records).
TEST_F(OrsenProgramTest, AFilesToneReachesTheDesktopsSoundServer)
{
    zvtest::PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Error().toStdString();
    const QString mp3 = m_world->File(QStringLiteral("tone.mp3"));
    ASSERT_EQ(mvtest::encodeFile(mvtest::tone(440.0, 3.0), mp3.toStdString(), "libmp3lame"), std::string());
    writeSettings(false);
    ASSERT_TRUE(server.StartRecording());
    qunsetenv("ZV_AUDIO_OUTPUT");
    const zvtest::ScopedPulseServer pointed(server.Address());
    QProcess *player = start({mp3}, QProcess::SeparateChannels);

    // Until the tone has come and gone again for a second.
    const QDeadlineTimer deadline(90000);
    mvtest::LoudSpan span;
    while (!deadline.hasExpired()) {
        QThread::msleep(500);
        const mvtest::Pcm heard = recordedPcm(server.Recorded());
        span = mvtest::loudSpan(heard, 1000);
        if (span.loudFrames > 0 && heard.frames() > span.endFrame + zvtest::PulseServer::kRate)
            break;
    }
    const mvtest::Pcm heard = recordedPcm(server.StopRecording());
    player->terminate();
    ASSERT_TRUE(player->waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(player->readAllStandardError());
    EXPECT_FALSE(errors.contains(QLatin1String(kNoDevice))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1String(kServerLate))) << errors.toStdString();

    // Loud enough at the engine's volume (192 of 255), at its pitch, about the file's length
    // (less the start of its fade-in, which the output's buffer takes at the fade's first
    // steps); a machine under load may leave gaps, which lengthen the span but never the tone.
    span = mvtest::loudSpan(heard, 1000);
    EXPECT_GT(span.loudestRms, 4000.0);
    const double loud = double(span.loudFrames) / zvtest::PulseServer::kRate;
    EXPECT_GT(loud, 2.5);
    EXPECT_LT(loud, 3.2);
    EXPECT_LT(double(span.endFrame - span.firstFrame) / zvtest::PulseServer::kRate, 6.0);
    EXPECT_NEAR(mvtest::toneFrequency(heard, span.firstFrame, span.endFrame - span.firstFrame, 1000), 440.0,
                3.0);
}

// Without a sound server the player says so once, and plays on into the null output.
TEST_F(OrsenProgramTest, WithoutASoundServerThePlayerSaysSoOnceAndPlaysSilently)
{
    const QString mp3 = m_world->File(QStringLiteral("tone.mp3"));
    ASSERT_EQ(mvtest::encodeFile(mvtest::tone(440.0, 8.0), mp3.toStdString(), "libmp3lame"), std::string());
    writeSettings(false);
    qunsetenv("ZV_AUDIO_OUTPUT");
    const zvtest::ScopedPulseServer nowhere(zvtest::PulseServer::UnreachableAddress(m_world.Runtime()));
    const QString service = useBusName("OrsenSilent");
    QProcess *player = start({mp3}, QProcess::SeparateChannels);
    qunsetenv("ZV_PLAYER_BUS_NAME");
    ASSERT_TRUE(waitForService(service));
    QDBusInterface orsen(service, QStringLiteral("/Player"),
                         QStringLiteral("com.calverin.Orsen.IOrsenPlayer"), QDBusConnection::sessionBus());
    const QDeadlineTimer deadline(60000);
    QString mode;
    while (!deadline.hasExpired() && !mode.startsWith(QStringLiteral("Playing:"))) {
        QThread::msleep(100);
        mode = QDBusReply<QString>(orsen.call(QStringLiteral("GetPlayerMode"))).value();
    }
    EXPECT_TRUE(mode.startsWith(QStringLiteral("Playing:"))) << mode.toStdString();
    EXPECT_EQ(orsen.property("PlayingFilename").toString(), mp3);
    player->terminate();
    ASSERT_TRUE(player->waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(player->readAllStandardError());
    // No server answers where the desktop's would be: it is not running (yet), which is what is
    // said, not that there is no device.
    EXPECT_EQ(errors.count(QLatin1String(kServerLate)), 1) << errors.toStdString();
    EXPECT_EQ(errors.count(QLatin1String(kNoDevice)), 0) << errors.toStdString();
}

// A named pipe in a playlist: the player refuses it at once and stays at the user's call.
TEST_F(OrsenProgramTest, APipeInAPlaylistLeavesThePlayerAnswering)
{
    const QString pipe = namedPipe("pipe.mp3");
    const QString service = useBusName("OrsenPipe");
    QProcess *player = start({}, QProcess::SeparateChannels);
    qunsetenv("ZV_PLAYER_BUS_NAME");
    ASSERT_TRUE(waitForService(service));
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusInterface player1(service, QStringLiteral("/Player"),
                           QStringLiteral("com.calverin.Orsen.IOrsenPlayer"), bus);
    QDBusInterface player2(service, QStringLiteral("/Player"),
                           QStringLiteral("com.calverin.Orsen.IOrsenPlayer2"), bus);
    const QDBusMessage item = player1.callWithArgumentList(
        QDBus::Block, QStringLiteral("AddItemToPlaylist"),
        QVariantList{QStringLiteral("Orsen Playlist"), pipe, QStringLiteral("Artist"), QStringLiteral("Pipe"),
                     QStringLiteral("Album"), QString(), 2, QStringLiteral("2001"), QString(), QString(), 128,
                     QString(), QStringLiteral("1"), 0, false, false});
    ASSERT_NE(item.type(), QDBusMessage::ErrorMessage) << item.errorMessage().toStdString();
    ASSERT_NE(player1.call(QStringLiteral("ReInitActivePlaylist")).type(), QDBusMessage::ErrorMessage);

    // Should the player block on the pipe, a writer lets it go after a while, so the test
    // fails rather than leaves a hung player behind.
    std::atomic<bool> answered{false};
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        const QDeadlineTimer patience(30000);
        while (!answered && !patience.hasExpired())
            QThread::msleep(10);
        while (!answered) {
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                released = true;
                ::close(fd);
            }
            QThread::msleep(10);
        }
    });
    player2.call(QStringLiteral("PlayPlaylist"), QStringLiteral("Orsen Playlist"));
    const QDeadlineTimer deadline(60000);
    QDBusReply<QString> mode;
    while (!deadline.hasExpired()) {
        mode = player1.call(QStringLiteral("GetPlayerMode"));
        if (mode.isValid() && player1.property("PlayingFilename").toString() == pipe)
            break;
        QThread::msleep(100);
    }
    answered = true;
    watchdog.join();
    EXPECT_FALSE(released);
    ASSERT_TRUE(mode.isValid()) << mode.error().message().toStdString();
    EXPECT_TRUE(mode.value().startsWith(QStringLiteral("Stopped:"))) << mode.value().toStdString();

    player->terminate();
    ASSERT_TRUE(player->waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(player->readAllStandardError());
    EXPECT_EQ(errors.count(QStringLiteral("Cannot play \"%1\": it is not a regular file.").arg(pipe)), 1)
        << errors.toStdString();
}

// A pipe or a folder named on the command line is refused as a play of it is: by the
// player's message (its standard-error line where no box may show), and the player
// starts without it.
TEST_F(OrsenProgramTest, APipeOrAFolderOnTheCommandLineIsRefusedAsAPlayRefusesIt)
{
    const QString pipe = namedPipe("named.mp3");
    const QString folder = m_world->File(QStringLiteral("folder.mp3"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &name : {pipe, folder}) {
        SCOPED_TRACE(name.toStdString());
        const QString service = useBusName("OrsenRefuses");
        QProcess *player = start({name}, QProcess::SeparateChannels);
        qunsetenv("ZV_PLAYER_BUS_NAME");
        const QString line =
            QStringLiteral("Orsen: Error: Cannot play \"%1\": it is not a regular file.").arg(name);
        QString errors;
        EXPECT_TRUE(waitForErrorLine(player, errors, line)) << errors.toStdString();
        EXPECT_TRUE(waitForService(service));
        player->terminate();
        ASSERT_TRUE(player->waitForFinished(60000));
        errors += QString::fromLocal8Bit(player->readAllStandardError());
        EXPECT_EQ(errors.count(line), 1) << errors.toStdString();
        EXPECT_EQ(player->exitCode(), 0);
    }
}

// A message of the libraries the player shares with zelvar2 bears the player's caption: here the
// playlist reader's, for a playlist file named on the command line that it cannot read.
TEST_F(OrsenProgramTest, ASharedLibrarysMessageBearsThePlayersCaption)
{
    const QString playlist =
        m_world->WriteFile(QStringLiteral("empty.bpl"),
                           QByteArrayLiteral("<?xml version=\"1.0\"?>\n<playlist num_entries=\"0\"/>\n"));
    const QString service = useBusName("OrsenCaption");
    QProcess *player = start({playlist}, QProcess::SeparateChannels);
    qunsetenv("ZV_PLAYER_BUS_NAME");
    QString errors;
    EXPECT_TRUE(waitForErrorLine(player, errors, QStringLiteral("Error loading BPL playlist")))
        << errors.toStdString();
    EXPECT_TRUE(waitForService(service));
    player->terminate();
    ASSERT_TRUE(player->waitForFinished(60000));
    errors += QString::fromLocal8Bit(player->readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Orsen: Information: Error loading BPL playlist")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("Zelvar 2"))) << errors.toStdString();
}

// On a desktop the same refusal is a box, as a play of the pipe shows it.
TEST_F(OrsenProgramTest, OnTheDesktopACommandLinesPipeIsRefusedInABox)
{
    const QString display = desktop();
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    const QString pipe = namedPipe("named.mp3");
    QProcess *player = startOnDesktop(display, {pipe});
    const QStringList titles = waitForTitles(
        display, [](const QStringList &shown) { return shown.contains(QStringLiteral("Orsen")); });
    EXPECT_TRUE(titles.contains(QStringLiteral("Orsen"))) << titles.join(QLatin1Char('|')).toStdString();
    QString errors;
    EXPECT_TRUE(waitForErrorLine(
        player, errors,
        QStringLiteral("Orsen: Error: Cannot play \"%1\": it is not a regular file.").arg(pipe)))
        << errors.toStdString();
    player->kill();
    player->waitForFinished(10000);
}

// A bus call whose play fails is answered at once; the box saying why comes after, and
// the player goes on answering while it stands (the main program's link waits 5 s).
TEST_F(OrsenProgramTest, ABusCallThatShowsABoxIsAnsweredBeforeTheBox)
{
    const QString display = desktop();
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    const QString pipe = namedPipe("pipe.mp3");
    QString service;
    QProcess *player = startWithManagerOnDesktop(display, "OrsenAnswers", &service);
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusInterface player1(service, QStringLiteral("/Player"), QLatin1String(OrsenBus::kPlayerInterface),
                           bus);
    player1.setTimeout(5000);
    const QDBusReply<QString> entry =
        player1.call(QStringLiteral("AddItemToInternalPlaylist"), pipe, QStringLiteral("Artist"),
                     QStringLiteral("Pipe"), QStringLiteral("Album"), QString(), 2, QStringLiteral("2001"),
                     QString(), QString(), QString(), QString(), 128, QString(), QStringLiteral("1"), 0);
    ASSERT_TRUE(entry.isValid()) << entry.error().message().toStdString();

    // Each of these plays the pipe, which is refused with a box of its own.
    struct Call {
        const char *member;
        QVariantList arguments;
    };
    const Call calls[] = {
        {"Play", {pipe, 2}},
        {"PlayItemByID", {entry.value()}},
        {"JumpToPosition", {1000}},
    };
    int boxes = 0;
    for (const Call &c : calls) {
        SCOPED_TRACE(c.member);
        QElapsedTimer clock;
        clock.start();
        const QDBusMessage answer =
            player1.callWithArgumentList(QDBus::Block, QLatin1String(c.member), c.arguments);
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_NE(answer.type(), QDBusMessage::ErrorMessage) << answer.errorMessage().toStdString();
        ++boxes;
        const QStringList titles = waitForTitles(display, [boxes](const QStringList &shown) {
            return shown.count(QStringLiteral("Orsen")) >= boxes;
        });
        EXPECT_EQ(titles.count(QStringLiteral("Orsen")), boxes)
            << titles.join(QLatin1Char('|')).toStdString();
        clock.restart();
        const QDBusReply<QString> mode = player1.call(QStringLiteral("GetPlayerMode"));
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(mode.value(), QStringLiteral("Stopped: "));
    }
    const QString line =
        QStringLiteral("Orsen: Error: Cannot play \"%1\": it is not a regular file.").arg(pipe);
    QString errors;
    waitForErrorLine(player, errors, line);
    player->kill();
    player->waitForFinished(10000);
    errors += QString::fromLocal8Bit(player->readAllStandardError());
    EXPECT_EQ(errors.count(line), boxes) << errors.toStdString();
}

// Only the main window carries the program's slogan, and later the playing track;
// the other windows keep their own titles.
TEST_F(OrsenProgramTest, OnlyTheMainWindowsTitleCarriesTheSloganOrTheTrack)
{
    const QString display = desktop();
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    const QString tune = clickFile("tune.mp3", 3.0, QStringLiteral("Tune"));
    QString service;
    startWithManagerOnDesktop(display, "OrsenTitles", &service);
    const QString manager = managerTitle();
    QStringList titles = orsentest::ShownWindowTitles(display);
    titles.sort();
    EXPECT_EQ(titles, QStringList({sloganTitle(), manager})) << titles.join(QLatin1Char('|')).toStdString();

    const QDBusMessage played = playerOn(service).call(QStringLiteral("Play"), tune, 3);
    ASSERT_NE(played.type(), QDBusMessage::ErrorMessage) << played.errorMessage().toStdString();
    titles = waitForTitles(display, [](const QStringList &shown) {
        return std::any_of(shown.cbegin(), shown.cend(),
                           [](const QString &title) { return title.contains(QStringLiteral("Tune")); });
    });
    ASSERT_EQ(titles.size(), 2) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(titles.contains(manager)) << titles.join(QLatin1Char('|')).toStdString();
    for (const QString &title : titles)
        if (title != manager)
            EXPECT_TRUE(title.endsWith(QStringLiteral("Tune [00:03]"))) << title.toStdString();
}

// A later start hands its files over and ends; what the running player has to say of
// them (here a playlist file it cannot read) comes after its answer, not before it.
TEST_F(OrsenProgramTest, ALaterStartIsAnsweredBeforeTheRunningPlayersBox)
{
    const QString display = desktop();
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    const QString damaged = m_world->File(QStringLiteral("damaged.bpl"));
    ASSERT_TRUE(zvtest::writeAll(damaged, "not a playlist"));
    QString service;
    startWithManagerOnDesktop(display, "OrsenLater", &service);
    const int before = int(orsentest::ShownWindowTitles(display).size());
    ASSERT_EQ(before, 2);

    QProcess *later = startOnDesktop(display, {QStringLiteral("--enqueue"), damaged});
    // Nobody closes the box here, so a start that waited for it would never end; the bound
    // only leaves a sanitized start on a loaded machine the seconds it takes.
    EXPECT_TRUE(later->waitForFinished(60000)) << "the later start waited";
    EXPECT_EQ(later->exitCode(), 0) << later->readAllStandardError().toStdString();
    const QStringList titles =
        waitForTitles(display, [before](const QStringList &shown) { return shown.size() > before; });
    EXPECT_EQ(titles.size(), before + 1) << titles.join(QLatin1Char('|')).toStdString();
}

// A login where the player starts before the sound server: its bus name is there and its
// main window stands without anyone pressing OK on a box (what it has to say of the missing
// output comes after, if at all).
TEST_F(OrsenProgramTest, StartedBeforeItsSoundServerThePlayerComesUpWithoutAnOk)
{
    const QString display = desktop();
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    const QString tune = clickFile("early.mp3", 20.0, QStringLiteral("Early"));
    writeSettings(false);
    qunsetenv("ZV_AUDIO_OUTPUT");
    const zvtest::ScopedPulseServer nowhere(zvtest::PulseServer::UnreachableAddress(m_world.Runtime()));
    const QString service = useBusName("OrsenEarly");
    QProcess *player = startOnDesktop(display, {tune});
    qunsetenv("ZV_PLAYER_BUS_NAME");
    EXPECT_TRUE(waitForService(service));
    const auto mainWindowShown = [](const QStringList &shown) {
        return std::any_of(shown.cbegin(), shown.cend(), [](const QString &title) {
            return title == sloganTitle() || title.contains(QStringLiteral("Early"));
        });
    };
    const QStringList titles = waitForTitles(display, mainWindowShown);
    EXPECT_TRUE(mainWindowShown(titles)) << titles.join(QLatin1Char('|')).toStdString();
    player->kill();
    player->waitForFinished(10000);
}

// A session that ends while the player's boxes are up (three play errors over each other, the
// sound output's loss, which is not shown twice while its box is open): SIGTERM, or the hangup
// of a logout, ends the player at once, and its settings and playlists are saved as its Exit
// saves them.
TEST_F(OrsenProgramTest, ATerminationEndsThePlayerAndSavesWhateverBoxIsOpen)
{
    const QString display = desktop();
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    const QString pipe = namedPipe("pipe.mp3");
    const QString tone = m_world->File(QStringLiteral("long.mp3"));
    ASSERT_EQ(mvtest::encodeFile(mvtest::tone(440.0, 60.0), tone.toStdString(), "libmp3lame"), std::string());
    const QString store = m_world->DataFolder() + QStringLiteral("/playlists.ops");

    enum Boxes { PlayErrors, SoundLost };
    struct Case {
        const char *name;
        Boxes boxes;
        int signal;
    };
    const Case cases[] = {
        {"three play errors, SIGTERM", PlayErrors, SIGTERM},
        {"three play errors, hangup", PlayErrors, SIGHUP},
        {"the sound output lost twice, SIGTERM", SoundLost, SIGTERM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_world->SettingsFile());
        QFile::remove(store);
        std::optional<zvtest::PulseServer> server;
        std::optional<zvtest::ScopedPulseServer> pointed;
        if (c.boxes == SoundLost) {
            server.emplace();
            ASSERT_TRUE(server->Ready()) << server->Error().toStdString();
            qunsetenv("ZV_AUDIO_OUTPUT");
            pointed.emplace(server->Address());
        }
        QString service;
        QProcess *player = startWithManagerOnDesktop(display, "OrsenEnds", &service);
        pointed.reset();
        qputenv("ZV_AUDIO_OUTPUT", "null");
        QDBusInterface orsen = playerOn(service);
        QString errors;
        if (c.boxes == PlayErrors) {
            for (int i = 0; i < 3; ++i)
                ASSERT_NE(orsen.call(QStringLiteral("Play"), pipe, 2).type(), QDBusMessage::ErrorMessage);
        } else {
            ASSERT_NE(orsen.call(QStringLiteral("Play"), tone, 60).type(), QDBusMessage::ErrorMessage);
            // Heard, lost, heard again once the server is back, and lost again.
            ASSERT_TRUE(server->StartRecording());
            for (int loss = 1; loss <= 2; ++loss) {
                const QDeadlineTimer heard(60000);
                while (!heard.hasExpired() &&
                       mvtest::loudSpan(recordedPcm(server->Recorded()), 1000).loudFrames == 0)
                    QThread::msleep(100);
                ASSERT_GT(mvtest::loudSpan(recordedPcm(server->Recorded()), 1000).loudFrames, 0u) << loss;
                server->Kill();
                const QDeadlineTimer said(60000);
                while (!said.hasExpired() && errors.count(QLatin1String("The sound output was lost")) < loss) {
                    player->waitForReadyRead(100);
                    errors += QString::fromLocal8Bit(player->readAllStandardError());
                }
                ASSERT_EQ(errors.count(QLatin1String("The sound output was lost")), loss) << errors.toStdString();
                if (loss == 1) {
                    ASSERT_TRUE(server->Restart()) << server->Error().toStdString();
                    ASSERT_TRUE(server->StartRecording());
                }
            }
        }
        const int boxes = c.boxes == PlayErrors ? 3 : 1;
        const QStringList shown = waitForTitles(display, [boxes](const QStringList &titles) {
            return titles.count(QStringLiteral("Orsen")) >= boxes;
        });
        EXPECT_EQ(shown.count(QStringLiteral("Orsen")), boxes) << shown.join(QLatin1Char('|')).toStdString();
        // What the user changed meanwhile (the player answers while its boxes stand).
        const QString kept = QStringLiteral("Kept at the end (%1)").arg(QLatin1String(c.name));
        ASSERT_NE(orsen.call(QStringLiteral("AddPlaylist"), kept, QString(), QString(), false, QString()).type(),
                  QDBusMessage::ErrorMessage);
        ASSERT_TRUE(orsen.setProperty("Volume", 77));

        ASSERT_EQ(::kill(pid_t(player->processId()), c.signal), 0);
        // Nobody answers the boxes; a bound for a sanitized player on a loaded machine.
        const bool ended = player->waitForFinished(60000);
        errors += QString::fromLocal8Bit(player->readAllStandardError());
        if (!ended) {
            player->kill();
            player->waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << "the player stayed with its box up";
        EXPECT_EQ(player->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player->exitCode(), 0) << errors.toStdString();
        TOrsenSettings settings;
        ASSERT_NO_THROW(ReadStore(m_world->SettingsFile(), settings));
        EXPECT_EQ(settings.Volume, 77);
        EXPECT_TRUE(zvtest::readAll(store).contains(kept.toUtf8())) << store.toStdString();
    }
}

// The session bus went first: a termination then ends the player with nothing to say about the
// name it held (the bus took it along), saving as always.
TEST_F(OrsenProgramTest, AfterTheSessionBusHasGoneATerminationEndsThePlayerWithoutABox)
{
    const QString display = desktop();
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    orsentest::PrivateSessionBus sessionBus;
    ASSERT_FALSE(sessionBus.Address().isEmpty()) << "no dbus-daemon";
    writeSettings(false);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus.Address());
    environment.remove(QStringLiteral("ZV_NO_MESSAGE_BOXES"));
    environment.remove(QStringLiteral("ZV_PLAYER_BUS_NAME"));
    QProcess *player = start({}, QProcess::SeparateChannels, environment);
    {
        QDBusConnection bus = QDBusConnection::connectToBus(sessionBus.Address(), QStringLiteral("ending"));
        ASSERT_TRUE(bus.isConnected());
        const QDeadlineTimer up(90000);
        while (!up.hasExpired() && !bus.interface()->isServiceRegistered(QStringLiteral("com.calverin.Orsen")).value())
            QThread::msleep(50);
        EXPECT_TRUE(bus.interface()->isServiceRegistered(QStringLiteral("com.calverin.Orsen")).value());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("ending"));
    const QStringList shown = waitForTitles(display, [](const QStringList &titles) { return titles.contains(sloganTitle()); });
    ASSERT_TRUE(shown.contains(sloganTitle())) << shown.join(QLatin1Char('|')).toStdString();

    sessionBus.Kill();
    player->terminate();
    const bool ended = player->waitForFinished(60000);
    const QString errors = QString::fromLocal8Bit(player->readAllStandardError());
    if (!ended) {
        player->kill();
        player->waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "the player waited for a box: " << errors.toStdString();
    EXPECT_EQ(player->exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1String("cannot be released"))) << errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_world->SettingsFile()));
}

} // namespace
