// Two programs that open the same library at the same moment (the main program and the
// file-manager extension, or two extensions): each makes its safety copy and brings the
// library up to date, and neither breaks the other's work.
#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/UpgradeDataModuleUnit.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

using namespace dbtest;

namespace {

// Tries of two processes each; every try used to meet the other process's safety copy.
constexpr int kTries = 10;

// Run as a separate process by the test below; skipped otherwise.
TEST(LibraryConcurrencyHelper, OpenTheLibraryAtTheSignal)
{
    const QString data = qEnvironmentVariable("ZV_CONCURRENT_DATA");
    if (data.isEmpty())
        GTEST_SKIP() << "helper of TwoProgramsOpeningOneLibraryAtOnceBothSucceed";
    const QString go = qEnvironmentVariable("ZV_CONCURRENT_GO");
    while (!QFileInfo::exists(go))
        QThread::usleep(100);
    FakeSettings settings(data);
    settings.RecentDatabase = qEnvironmentVariable("ZV_CONCURRENT_RECENT");
    Recorder rec;
    {
        TZelvarDataModule module(settings, QString(), recordingHost(rec));
        EXPECT_TRUE(module.IsConnected()) << module.FailureText().toStdString();
        EXPECT_TRUE(module.UpgradeSucceeded());
    }
    EXPECT_TRUE(rec.Errors.isEmpty()) << rec.Errors.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(rec.ExitCodes.isEmpty());
}

// A library of some thousand files one step behind the current version, so that both
// programs copy it and both find the step due.
void makeOlderLibrary(const QString &path)
{
    makeLibraryFile(path, [](TSqlConnection &db) {
        ASSERT_TRUE(addFileRows(db, 4000));
        ASSERT_TRUE(db.Exec("ALTER TABLE tblDetail DROP COLUMN PartOfSeries"));
        ASSERT_TRUE(db.Exec("UPDATE tblVersion SET version='zv1.761'"));
        ASSERT_TRUE(db.Exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    });
    ASSERT_TRUE(QFileInfo(path).isFile());
}

} // namespace

TEST(LibraryConcurrency, TwoProgramsOpeningOneLibraryAtOnceBothSucceed)
{
    zvtest::ScopedHome home;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // Odd tries are a first start of both: no library yet, both make it.
        const bool firstStart = attempt % 2 == 1;
        SCOPED_TRACE(firstStart ? "first start" : "an older library");
        const QString data = home.file(QStringLiteral("try%1").arg(attempt));
        QDir().mkpath(data);
        const QString library = data + QStringLiteral("/dbe.zdf");
        if (!firstStart)
            makeOlderLibrary(library);
        const QString go = data + QStringLiteral("/go");

        QProcess a, b;
        for (QProcess *p : {&a, &b}) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ZV_CONCURRENT_DATA"), data);
            env.insert(QStringLiteral("ZV_CONCURRENT_GO"), go);
            env.insert(QStringLiteral("ZV_CONCURRENT_RECENT"), firstStart ? QString() : library);
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=LibraryConcurrencyHelper.OpenTheLibraryAtTheSignal")});
            ASSERT_TRUE(p->waitForStarted(30000));
        }
        // Both are up and waiting (a sanitizer build starts slowly): then both go at once.
        QThread::msleep(1500);
        ASSERT_TRUE(zvtest::writeAll(go, "go"));
        ASSERT_TRUE(a.waitForFinished(120000));
        ASSERT_TRUE(b.waitForFinished(120000));
        for (QProcess *p : {&a, &b}) {
            const QString output =
                QString::fromLocal8Bit(p->readAllStandardOutput() + p->readAllStandardError());
            EXPECT_EQ(p->exitCode(), 0) << output.toStdString();
            EXPECT_FALSE(output.contains(QLatin1String("[  SKIPPED ]"))) << output.toStdString();
        }
        Peek peek(library, QStringLiteral("after"));
        EXPECT_EQ(peek.scalar("SELECT version FROM tblVersion").toString(), QStringLiteral("zv1.762"));
        EXPECT_EQ(peek.count("tblDetail"), firstStart ? 0 : 4000);
        EXPECT_TRUE(peek.db().ColumnNames("tblDetail").contains(QStringLiteral("PartOfSeries")));
        EXPECT_EQ(CheckLibraryFile(library + QLatin1Char('~')).Verdict, TLibraryCheck::Whole);
        EXPECT_EQ(QDir(data).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden),
                  QStringList());
    }
}
