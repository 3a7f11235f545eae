// A rewrite killed before its end leaves its hidden temporary file in the user's folder; the
// next rewrite in that folder removes it, and nothing else: not a rewrite still running
// in another program, not a file of the user's that only looks alike.
#include "tagmodel/SafeFileRewrite.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <functional>
#include <memory>

namespace {

const char *const kNextVariable = "ZV_STALE_NEXT";
const char *const kFileVariable = "ZV_STALE_FILE";
const char *const kReleaseVariable = "ZV_STALE_RELEASE";

// Run as separate processes by the test below; skipped otherwise. Rewrites the file
// with more data than it had (a tag that grows) and stops while the new file is read
// back, until the release file appears (or the process is killed).
TEST(StaleTemporaryFilesHelper, RewriteAndWaitWhileChecking)
{
    const QString file = qEnvironmentVariable(kFileVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "helper of AKilledRewritesTemporaryFileIsRemovedByTheNextRewriteInItsFolder";
    const QString release = qEnvironmentVariable(kReleaseVariable);
    const bool ok = SafeFileRewrite::RewriteFileWith(
        file,
        [](SafeFileRewrite::TSink &sink, QString *) {
            return sink.write(QByteArray(1 << 20, 'a')) && sink.write(QByteArray(1 << 20, 'b'));
        },
        nullptr,
        [&release](const QString &, QString *) {
            while (!QFileInfo::exists(release))
                QThread::msleep(20);
            return true;
        });
    EXPECT_TRUE(ok);
}

TEST(StaleTemporaryFilesHelper, RewriteOnce)
{
    const QString file = qEnvironmentVariable(kNextVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "helper of AKilledRewritesTemporaryFileIsRemovedByTheNextRewriteInItsFolder";
    QString error;
    EXPECT_TRUE(SafeFileRewrite::RewriteFile(file, {SafeFileRewrite::TPiece::literal("new tags")}, &error))
        << error.toStdString();
}

// The temporary files of a rewrite of fileName, as QTemporaryFile names them.
QStringList temporaryFilesOf(const QDir &folder, const QString &fileName)
{
    const QRegularExpression own(
        QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}\\.zvtmp$").arg(QRegularExpression::escape(fileName)));
    return folder.entryList(QDir::Files | QDir::Hidden | QDir::System).filter(own);
}

bool waitFor(const std::function<bool()> &ready)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > 120000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST(StaleTemporaryFiles, AKilledRewritesTemporaryFileIsRemovedByTheNextRewriteInItsFolder)
{
    zvtest::ScopedHome home;
    const QString music = home.file(QStringLiteral("music"));
    QDir().mkpath(music);
    const QDir folder(music);
    const QString killed = folder.filePath(QStringLiteral("killed.mp3"));
    const QString running = folder.filePath(QStringLiteral("running.mp3"));
    const QString next = folder.filePath(QStringLiteral("next.mp3"));
    for (const QString &song : {killed, running, next})
        ASSERT_TRUE(zvtest::writeAll(song, "old tags and audio"));
    // Files of the user's that only look like the temporary ones.
    const QStringList lookalikes = {
        QStringLiteral(".killed.mp3.zvtmp"),        QStringLiteral("killed.mp3.Ab12Cd.zvtmp"),
        QStringLiteral(".killed.mp3.Ab12C.zvtmp"),  QStringLiteral(".killed.mp3.Ab12Cd.zvtmp.txt"),
        QStringLiteral(".killed.mp3.Ab-2Cd.zvtmp"),
    };
    for (const QString &name : lookalikes)
        ASSERT_TRUE(zvtest::writeAll(folder.filePath(name), "the user's"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral(".folder.Ab12Cd.zvtmp"))));
    ASSERT_TRUE(zvtest::writeAll(folder.filePath(QStringLiteral("target.txt")), "the user's"));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("target.txt")),
                            folder.filePath(QStringLiteral(".link.Ab12Cd.zvtmp"))));

    auto helper = [&](const QString &test, const char *variable, const QString &value) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(variable), value);
        env.insert(QString::fromLatin1(kReleaseVariable), folder.filePath(QStringLiteral("release")));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
        EXPECT_TRUE(p->waitForStarted(30000));
        return std::unique_ptr<QProcess>(p);
    };
    const QString halfWay = QStringLiteral("StaleTemporaryFilesHelper.RewriteAndWaitWhileChecking");
    auto killedRun = helper(halfWay, kFileVariable, killed);
    auto runningRun = helper(halfWay, kFileVariable, running);
    // Both stand still while their new files are checked.
    auto beingChecked = [&](const QString &song) {
        const QStringList temps = temporaryFilesOf(folder, QFileInfo(song).fileName());
        return temps.size() == 1 && QFileInfo(folder.filePath(temps.first())).size() == (2 << 20);
    };
    ASSERT_TRUE(waitFor([&] { return beingChecked(killed) && beingChecked(running); }));
    const QString killedTemp = temporaryFilesOf(folder, QStringLiteral("killed.mp3")).first();
    const QString runningTemp = temporaryFilesOf(folder, QStringLiteral("running.mp3")).first();
    killedRun->kill();
    ASSERT_TRUE(killedRun->waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(folder.filePath(killedTemp)));

    // The next program that writes a file of the folder.
    auto nextRun = helper(QStringLiteral("StaleTemporaryFilesHelper.RewriteOnce"), kNextVariable, next);
    ASSERT_TRUE(nextRun->waitForFinished(120000));
    EXPECT_EQ(nextRun->exitCode(), 0) << nextRun->readAllStandardOutput().toStdString();
    EXPECT_EQ(zvtest::readAll(next), QByteArray("new tags"));

    EXPECT_FALSE(QFileInfo::exists(folder.filePath(killedTemp))) << killedTemp.toStdString();
    EXPECT_EQ(zvtest::readAll(killed), QByteArray("old tags and audio"));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(runningTemp))) << "a rewrite still running keeps its file";
    for (const QString &name : lookalikes)
        EXPECT_EQ(zvtest::readAll(folder.filePath(name)), QByteArray("the user's")) << name.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral(".folder.Ab12Cd.zvtmp"))).isDir());
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral(".link.Ab12Cd.zvtmp"))).isSymLink());
    EXPECT_EQ(zvtest::readAll(folder.filePath(QStringLiteral("target.txt"))), QByteArray("the user's"));

    // The running rewrite finishes as if nothing had happened.
    ASSERT_TRUE(zvtest::writeAll(folder.filePath(QStringLiteral("release")), ""));
    ASSERT_TRUE(runningRun->waitForFinished(120000));
    EXPECT_EQ(runningRun->exitCode(), 0) << runningRun->readAllStandardOutput().toStdString();
    EXPECT_EQ(QFileInfo(running).size(), 2 << 20);
    EXPECT_TRUE(temporaryFilesOf(folder, QStringLiteral("running.mp3")).isEmpty());
}
