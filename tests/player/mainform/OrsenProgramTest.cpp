#include "foundation/gui/SingleInstance.h"
#include "platform/LoggerUnit.h"

#include "player/OrsenTestEnv.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The program orsen in a world of its own (the base skin the build draws).
class OrsenProgramTest : public ::testing::Test {
protected:
    OrsenProgramTest()
    {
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

} // namespace
