// zelvar2 started as a process in a fresh home: its start-up creates the playlist
// object from the built library, which writes the player's empty store.
#include "foundation/startup/StartupFixture.h"
#include "player/PlaylistStoreFixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

using namespace zvstartup;

namespace {

TEST(ZelvarStartTest, AFreshHomePassesThePlaylistObjectCheckAndGetsAnEmptyStore)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zelvar2");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build zelvar2 first";
    StartupEnv env;
    ASSERT_TRUE(env.ok());
    const QString store = env.home().file(QStringLiteral("data/Calverin Design/Orsen/playlists.ops"));
    ASSERT_FALSE(QFileInfo::exists(store));

    QProcess zelvar;
    zelvar.setProcessEnvironment(env.processEnvironment());
    zelvar.start(program, {QStringLiteral("LOG_STARTUP")});
    ASSERT_TRUE(zelvar.waitForStarted(30000));

    // Generous: a sanitizer build starts slowly under load.
    QElapsedTimer clock;
    clock.start();
    QString journal;
    while (clock.elapsed() < 90000 && zelvar.state() == QProcess::Running) {
        journal = env.journalText();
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
