// zelvar2 started as a process in a fresh home: its start-up creates the playlist
// object from the built library, which writes the player's empty store.
#include "foundation/startup/StartupFixture.h"
#include "player/PlaylistStoreFixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

using namespace zvstartup;

namespace {

QString journalText(const QString &folder)
{
    const QStringList journals = QDir(folder).entryList({QStringLiteral("zelvar2-log_*.mjf")}, QDir::Files);
    return journals.isEmpty() ? QString()
                              : QString::fromUtf8(zvtest::readAll(QDir(folder).filePath(journals.first())));
}

TEST(ZelvarStartTest, AFreshHomePassesThePlaylistObjectCheckAndGetsAnEmptyStore)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zelvar2");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build zelvar2 first";
    StartupEnv env;
    ASSERT_TRUE(env.ok());
    const QString store = env.home().file(QStringLiteral("data/Calverin Design/Orsen/playlists.ops"));
    ASSERT_FALSE(QFileInfo::exists(store));

    QProcessEnvironment environment =
        QProcessEnvironment::systemEnvironment(); // the fresh home's XDG folders
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), env.runtimeFolder());
    environment.insert(QStringLiteral("ZV_RESOURCES_DIR"), env.resources());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ZV_NO_MESSAGE_BOXES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    environment.remove(QStringLiteral("ZV_HKCU_FILE"));
    environment.remove(QStringLiteral("ZV_HKLM_FILE"));

    QProcess zelvar;
    zelvar.setProcessEnvironment(environment);
    zelvar.start(program, {QStringLiteral("LOG_STARTUP")});
    ASSERT_TRUE(zelvar.waitForStarted(30000));

    // Generous: a sanitizer build starts slowly under load.
    QElapsedTimer clock;
    clock.start();
    QString journal;
    while (clock.elapsed() < 90000 && zelvar.state() == QProcess::Running) {
        journal = journalText(env.dataFolder());
        if (journal.contains(QStringLiteral("Init instance")))
            break;
        QThread::msleep(50);
    }
    const bool running = zelvar.state() == QProcess::Running;
    zelvar.kill();
    zelvar.waitForFinished(10000);

    EXPECT_TRUE(running) << zelvar.readAllStandardError().toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("Init instance"))) << journal.toStdString();
    EXPECT_FALSE(journal.contains(QStringLiteral("Missing DLL"))) << journal.toStdString();
    EXPECT_EQ(QFileInfo(store).size(), 71);
    EXPECT_EQ(zvtest::readAll(store), playlistfixture::emptyStoreBytes());
}

} // namespace
