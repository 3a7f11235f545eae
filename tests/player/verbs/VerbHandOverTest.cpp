/*
 * Runs the player as separate processes on the session bus and checks that files given to later
 * starts reach the player that is already running. The fixture starts the processes, waits for the
 * player's service name and reads the playlist and the playing file over D-Bus; handOver stands in
 * for a later start without a process of its own. Requests are served in another process, so a
 * result may show up late and is polled with waitFor. A check that nothing plays makes sense only
 * after the entries have arrived.
 */
#include "player/core/OrsenVerbLines.h"

#include "foundation/gui/SingleInstance.h"

#include "player/OrsenProgramWorld.h"
#include "player/OrsenTestEnv.h"

#include "AudioFixtures.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// The program orsen in a world of its own, reached on the private bus as the main
// program reaches it; later starts are more orsen processes.
class VerbHandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set in the test's own environment, which the started processes inherit; TearDown takes
        // it away again.
        qputenv("ZV_NO_MESSAGE_BOXES", "1");
        // The process id keeps test programs that run side by side from claiming the same service
        // name.
        m_service = QStringLiteral("com.calverin.OrsenVerbs%1").arg(QCoreApplication::applicationPid());
        for (const char *name : {"a.mp3", "b.mp3", "c.mp3"}) {
            const QString file = m_world->File(QLatin1String(name));
            ASSERT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, 20.0), file.toStdString(), "libmp3lame"),
                      std::string());
            m_files << file;
        }
    }
    void TearDown() override
    {
        for (auto &p : m_processes) {
            // A process is first asked to end and gets 30 s for it; after that it is killed, so
            // that no player outlives its test and answers the next one.
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(30000)) {
                    p->kill();
                    p->waitForFinished(10000);
                }
            }
        }
        qunsetenv("ZV_NO_MESSAGE_BOXES");
    }

    QProcess *start(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(ORSEN_PROGRAM));
        process->setArguments(arguments);
        // Lets a test pass bare names such as a.mp3, which the program then looks up in this
        // folder.
        process->setWorkingDirectory(m_world->File(QString()));
        // Keeps standard error apart from standard output, because tests search it for messages.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start();
        EXPECT_TRUE(process->waitForStarted(20000));
        // The fixture owns the process and the caller gets a plain pointer. When the vector grows
        // it moves the unique_ptrs, not the processes, so pointers handed out earlier stay valid.
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // The first player, once its automation object is on the bus.
    QProcess *startPlayer(const QStringList &arguments = {})
    {
        qputenv("ZV_PLAYER_BUS_NAME", m_service.toUtf8());
        QProcess *player = start(arguments);
        // The child got its copy of the environment when it started. Clearing the name here keeps
        // later starts from claiming the same service.
        qunsetenv("ZV_PLAYER_BUS_NAME");
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Up to 90 s for the name to appear. The query is a blocking call to the bus, so a plain
        // sleep between tries is enough and no event loop is needed.
        const QDeadlineTimer up(90000);
        while (!up.hasExpired() && !bus.interface()->isServiceRegistered(m_service).value())
            QThread::msleep(50);
        EXPECT_TRUE(bus.interface()->isServiceRegistered(m_service).value());
        return player;
    }

    // A later start: it ends once the running player took its files.
    static void finish(QProcess *later, int expectedCode = 0)
    {
        // (A process seen ending already answers false here.)
        if (later->state() != QProcess::NotRunning)
            ASSERT_TRUE(later->waitForFinished(90000));
        EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
        // Standard error is read only when this check fails, so after a pass the caller can still
        // read it.
        EXPECT_EQ(later->exitCode(), expectedCode) << later->readAllStandardError().toStdString();
    }

    QDBusInterface player(const char *interface) const
    {
        // A QDBusInterface can be neither copied nor moved; returning the newly built object
        // directly constructs it in the caller's variable.
        return QDBusInterface(m_service, QStringLiteral("/Player"), QLatin1String(interface),
                              QDBusConnection::sessionBus());
    }

    QStringList entries() const
    {
        QDBusInterface p1 = player("com.calverin.Orsen.IOrsenPlayer");
        QDBusInterface p2 = player("com.calverin.Orsen.IOrsenPlayer2");
        // The calls build on each other: the name of the active playlist gives its index, the
        // index gives the number of entries, and then each entry is fetched. A failed count reads
        // as 0 and so as an empty list, which lets waitFor simply try again.
        const QDBusReply<QString> active = p1.call(QStringLiteral("ActivePlaylistName"));
        const QDBusReply<int> index = p2.call(QStringLiteral("GetPlaylistIndex"), active.value());
        const QDBusReply<int> count = p2.call(QStringLiteral("GetNumberOfEntries"), index.value());
        QStringList names;
        for (int i = 0; i < count.value(); ++i) {
            const QDBusMessage entry = p2.call(QStringLiteral("GetEntry"), index.value(), i);
            // The file name is the first value of the reply. A reply without values adds an empty
            // name, so the number of names still matches the count.
            names << (entry.arguments().isEmpty() ? QString() : entry.arguments().first().toString());
        }
        return names;
    }

    // The playing file, or empty when nothing plays.
    QString playing() const
    {
        QDBusInterface p1 = player("com.calverin.Orsen.IOrsenPlayer");
        const QDBusReply<QString> mode = p1.call(QStringLiteral("GetPlayerMode"));
        // A failed call counts as not playing, the same as a mode that does not begin with
        // "Playing:".
        if (!mode.isValid() || !mode.value().startsWith(QStringLiteral("Playing:")))
            return QString();
        return p1.property("PlayingFilename").toString();
    }

    template <typename T, typename F> static T waitFor(const T &wanted, F read)
    {
        // Reads at least once, then about every 50 ms for up to 60 s. It returns the last value
        // read, not a yes or no, so a failing EXPECT_EQ prints what the player really held.
        const QDeadlineTimer deadline(60000);
        T value = read();
        while (value != wanted && !deadline.hasExpired()) {
            QTest::qWait(50);
            value = read();
        }
        return value;
    }

    orsentest::OrsenProgramWorld m_world;
    QString m_service;
    QStringList m_files;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// A later start's request as the guard hands it over.
bool handOver(const QStringList &lines)
{
    // The name has to be the one the running player holds; under another name Acquire would
    // succeed and nothing would be handed over.
    TSingleInstanceGuard later(QStringLiteral("Calverin.Orsen"));
    // The message must be set before Acquire, which is the call that passes it on.
    later.SetMessage(lines);
    // True needs both: another instance holds the guard, and it took the message. Without a
    // running player Acquire succeeds and the answer is false.
    return !later.Acquire() && later.MessageDelivered();
}

TEST_F(VerbHandOverTest, OneRequestOfOpenAndEnqueueAddsBothAndPlaysTheLast)
{
    startPlayer();
    const QString a = m_files.at(0), b = m_files.at(1);
    ASSERT_TRUE(handOver(
        {OrsenVerbs::MacroLine(TOrsenVerb::Open, a), OrsenVerbs::MacroLine(TOrsenVerb::Enqueue, b)}));
    EXPECT_EQ(waitFor(QStringList({a, b}), [&] { return entries(); }), QStringList({a, b}));
    EXPECT_EQ(waitFor(b, [&] { return playing(); }), b);
}

TEST_F(VerbHandOverTest, ThreePlayStartsAddAllThreeAndTheThirdPlays)
{
    startPlayer();
    for (const QString &file : m_files) {
        // Passes the bare file name, so this also checks that a later start looks it up in its own
        // working folder.
        QProcess *later = start({QStringLiteral("--play"), QFileInfo(file).fileName()});
        // The next start follows once this one's file is taken, so the order is known.
        finish(later);
        QTest::qWait(400);
    }
    EXPECT_EQ(waitFor(m_files, [&] { return entries(); }), m_files);
    EXPECT_EQ(waitFor(m_files.at(2), [&] { return playing(); }), m_files.at(2));
}

TEST_F(VerbHandOverTest, AnEnqueueStartEndsWellAndItsFileWaits)
{
    startPlayer();
    const QString x = m_world->File(QStringLiteral("x.mp3"));
    // A copy under a fourth name, so the entry cannot be mistaken for one of the fixture's files.
    ASSERT_TRUE(QFile::copy(m_files.at(0), x));
    finish(start({QStringLiteral("--enqueue"), x}));
    EXPECT_EQ(waitFor(QStringList({x}), [&] { return entries(); }), QStringList({x}));
    // Longer than an open's wait: still nothing plays.
    QTest::qWait(1500);
    EXPECT_EQ(playing(), QString());
    EXPECT_EQ(entries(), QStringList({x}));

    // The old second-start form enqueues too.
    finish(start({m_files.at(1), QStringLiteral("/ADD")}));
    EXPECT_EQ(waitFor(QStringList({x, m_files.at(1)}), [&] { return entries(); }),
              QStringList({x, m_files.at(1)}));
    EXPECT_EQ(playing(), QString());
}

TEST_F(VerbHandOverTest, AnUnknownMacroFirstIsIgnoredAndAfterAnEnqueueLineEnqueues)
{
    startPlayer();
    const QString a = m_files.at(0), b = m_files.at(1), c = m_files.at(2);
    // Delivery and effect are separate: the guard reports the line as delivered although the
    // player then ignores it.
    ASSERT_TRUE(handOver({QStringLiteral("[Delete(\"%1\")]").arg(a)}));
    ASSERT_TRUE(
        handOver({OrsenVerbs::MacroLine(TOrsenVerb::Enqueue, b), QStringLiteral("[Delete(\"%1\")]").arg(c)}));
    // Requests are served in order: once the second one shows, the first was passed over.
    EXPECT_EQ(waitFor(QStringList({b, c}), [&] { return entries(); }), QStringList({b, c}));
    EXPECT_EQ(playing(), QString());
}

TEST_F(VerbHandOverTest, TheFirstStartPlaysItsOwnFile)
{
    // The file comes with the first start itself, so no hand-over takes part here.
    startPlayer({m_files.at(0)});
    EXPECT_EQ(waitFor(QStringList({m_files.at(0)}), [&] { return entries(); }), QStringList({m_files.at(0)}));
    EXPECT_EQ(waitFor(m_files.at(0), [&] { return playing(); }), m_files.at(0));
}

TEST_F(VerbHandOverTest, AnM3UOnTheFirstStartListsItsFiles)
{
    const QString list = m_world->File(QStringLiteral("two.m3u"));
    QFile out(list);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_GT(out.write("#EXTM3U\na.mp3\nb.mp3\n"), 0);
    // Closing writes out what is still buffered; the player must find the whole list when it
    // starts.
    out.close();
    startPlayer({list});
    EXPECT_EQ(waitFor(m_files.mid(0, 2), [&] { return entries(); }), m_files.mid(0, 2));
}

TEST_F(VerbHandOverTest, ALaterStartWithANameThatIsNoFileSaysSoAndHandsOverTheRest)
{
    startPlayer();
    QProcess *later = start({QStringLiteral("--enqueue"), QStringLiteral("gone.mp3"), m_files.at(1)});
    // The exit code 1 reports the missing gone.mp3, yet the other file is still handed over, as
    // the last check shows.
    finish(later, 1);
    EXPECT_TRUE(later->readAllStandardError().contains("gone.mp3 is not a playable file"));
    EXPECT_EQ(waitFor(QStringList({m_files.at(1)}), [&] { return entries(); }), QStringList({m_files.at(1)}));
}

TEST_F(VerbHandOverTest, AStartDuringTheFirstOnesStartIsServedOnceTheWindowStands)
{
    // The enqueue may reach the first player before its window exists (it then waits
    // for the window), or win the race and be the first itself: the outcome is one.
    qputenv("ZV_PLAYER_BUS_NAME", m_service.toUtf8());
    // Both starts get the bus name, because either one may become the player that the test then
    // asks.
    QProcess *first = start({});
    QProcess *later = start({QStringLiteral("--enqueue"), m_files.at(0)});
    qunsetenv("ZV_PLAYER_BUS_NAME");
    const QDeadlineTimer deadline(90000);
    // Whichever process lost the race hands its request over and ends. The loop stops as soon as
    // one of the two is gone.
    while (!deadline.hasExpired() && first->state() != QProcess::NotRunning &&
           later->state() != QProcess::NotRunning)
        QTest::qWait(50);
    // If neither has ended by the deadline, this picks the later start, and finish() waits for it
    // once more before failing.
    QProcess *ended = first->state() == QProcess::NotRunning ? first : later;
    finish(ended);
    EXPECT_EQ(waitFor(QStringList({m_files.at(0)}), [&] { return entries(); }), QStringList({m_files.at(0)}));
    // In either order the file came with --enqueue alone, so it is listed but not played.
    EXPECT_EQ(playing(), QString());
}

} // namespace
