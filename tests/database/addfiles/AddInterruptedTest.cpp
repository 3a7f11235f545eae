// Adds that do not run to their end: a disk that fills up, a program that is killed.
// What went in stays, with right album totals, and the user learns why and what.
#include "AddFilesSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>

using namespace addfiles;

namespace {

// Every album's stored totals against the rows it holds.
void expectTotalsMatchTheRows(TSqlConnection &db)
{
    QSqlQuery q = db.NewQuery();
    ASSERT_TRUE(db.Run(q, "SELECT p.Pic_ID, p.Album, p.NumFiles, p.TotalLength, count(d.id), sum(d.songlength) "
                          "FROM tblPictures p JOIN tblDetail d ON d.PictureID = p.Pic_ID GROUP BY p.Pic_ID"));
    int albums = 0;
    while (q.next()) {
        ++albums;
        SCOPED_TRACE(q.value(1).toString().toStdString());
        EXPECT_FALSE(q.value(2).isNull());
        EXPECT_EQ(q.value(2).toLongLong(), q.value(4).toLongLong());
        EXPECT_EQ(q.value(3).toLongLong(), q.value(5).toLongLong());
    }
    EXPECT_GT(albums, 0);
}

// Files of three albums, taking turns, so that every batch adds to each of them.
QStringList writeThreeAlbums(Library &lib, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QByteArray album = "Album " + QByteArray::number(i % 3);
        files << lib.write(QStringLiteral("k%1.mp3").arg(i), {"A", "T" + QByteArray::number(i), album, "", ""});
    }
    return files;
}

} // namespace

// SQLite's page limit fails a write the way a full disk does ("database or disk is full",
// SQLITE_FULL), on any machine: the add stops at it instead of trying every file, says
// why, and what went in before stays with its albums counted.
TEST(LibraryAddInterrupted, AFullDiskStopsTheAddWithItsReasonAndKeepsWhatWentIn)
{
    Library lib;
    const QStringList files = writeThreeAlbums(lib, 300);
    const qint64 pages = lib.scalar("PRAGMA page_count").toLongLong();
    // Room for a few batches of rows, not for all of them.
    ASSERT_TRUE(lib.db().Exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 6)));

    EXPECT_TRUE(lib.module->AddFiles(1, files, false, false));

    const qint64 stored = lib.count("tblDetail");
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 300);
    EXPECT_EQ(lib.module->InsertedCount(), stored);
    EXPECT_TRUE(lib.module->StopReason().contains("database or disk is full"))
        << lib.module->StopReason().toStdString();
    // It stopped at the first file that could not go in: the batch holding it is listed
    // as failed, and the files after it were never tried.
    EXPECT_LE(lib.module->ErrorList().size(), 48);
    EXPECT_FALSE(lib.module->NotTried().isEmpty());
    EXPECT_EQ(stored + lib.module->ErrorList().size() + lib.module->NotTried().size(), 300);
    EXPECT_EQ(lib.module->NotTried().last(), files.last());
    for (const QString &failed : lib.module->ErrorList() + lib.module->NotTried())
        EXPECT_EQ(lib.scalar("SELECT count(*) FROM tblDetail WHERE filename = ?", {QFileInfo(failed).fileName()})
                      .toInt(),
                  0);
    expectTotalsMatchTheRows(lib.db());
    EXPECT_FALSE(lib.db().InTransaction());

    // The reason reaches the user: in the dialog's subtitle and on its page.
    ASSERT_EQ(lib.errorLogs.size(), 1);
    EXPECT_TRUE(lib.errorLogs[0].subtitle.contains("database or disk is full")) << lib.errorLogs[0].subtitle.toStdString();
    const QString page = QString::fromUtf8(zvtest::readAll(lib.errorLogs[0].file));
    EXPECT_TRUE(page.contains("database or disk is full"));
    // One count of what went in, in the words the wizard's page uses; the files of the
    // batch the full disk took back caused no error of their own.
    EXPECT_TRUE(page.contains(QStringLiteral("%1 of 300 files were added to the library.").arg(stored)));
    EXPECT_TRUE(page.contains(QStringLiteral("These files were not added (%1 files)").arg(300 - stored)));
    EXPECT_FALSE(page.contains(QStringLiteral("caused errors")));
    EXPECT_EQ(lib.module->NotAdded(), lib.module->ErrorList() + lib.module->NotTried());
}

// A kill in the middle of an add leaves what its committed batches wrote: taken as the
// files stand on disk at that moment, every album holds right totals, and the next
// start says that the add did not finish (once).
TEST(LibraryAddInterrupted, AKilledAddLeavesRightTotalsAndTheNextStartSaysSo)
{
    Library lib;
    const QStringList files = writeThreeAlbums(lib, 130);
    const QString image = lib.home.file(QStringLiteral("killed/dbe.zdf"));
    QDir().mkpath(QFileInfo(image).absolutePath());
    bool killed = false;
    // As the wizard runs it: the progress handler only shows the count, inside the batch.
    lib.module->QuietAddProgress = true;
    lib.module->OnAddProgress = [&](int written) {
        if (written != 100 || killed)
            return;
        killed = true;
        // The library's files as a kill would leave them now.
        const QString source = lib.db().FileName();
        ASSERT_TRUE(QFile::copy(source, image));
        if (QFileInfo::exists(source + "-wal"))
            ASSERT_TRUE(QFile::copy(source + "-wal", image + "-wal"));
    };
    ASSERT_TRUE(lib.module->AddFiles(1, files, false, false));
    ASSERT_TRUE(killed);
    EXPECT_EQ(lib.count("tblAddRuns"), 0);
    lib.module.reset();
    lib.zelvar.reset();

    dbtest::Recorder rec;
    dbtest::FakeSettings settings(lib.home.file(QStringLiteral("killed")));
    settings.RecentDatabase = image;
    {
        TZelvarDataModule next(settings, QString(), dbtest::recordingHost(rec));
        ASSERT_TRUE(next.IsConnected()) << next.FailureText().toStdString();
        const qint64 stored = next.DBEConnection().Scalar("SELECT count(*) FROM tblDetail").toLongLong();
        EXPECT_GT(stored, 0);
        EXPECT_LT(stored, 100);
        expectTotalsMatchTheRows(next.DBEConnection());
        ASSERT_EQ(rec.Information.size(), 1);
        EXPECT_TRUE(rec.Information[0].contains("did not finish")) << rec.Information[0].toStdString();
        EXPECT_TRUE(rec.Information[0].contains("130 files")) << rec.Information[0].toStdString();
        EXPECT_TRUE(rec.Errors.isEmpty());
    }
    rec = dbtest::Recorder();
    TZelvarDataModule again(settings, QString(), dbtest::recordingHost(rec));
    EXPECT_TRUE(rec.Information.isEmpty());
}

// An add under way in another program (the file-manager extension) is not taken for
// one that was killed.
TEST(LibraryAddInterrupted, AnAddRunningElsewhereIsLeftAlone)
{
    Library lib;
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted());
    struct End {
        QProcess &p;
        ~End()
        {
            p.kill();
            p.waitForFinished();
        }
    } end{sleeper};
    ASSERT_TRUE(lib.db().Exec("INSERT INTO tblAddRuns (pid, started, files) VALUES (?, '2024-03-07T10:00:00', 5)",
                              {sleeper.processId()}));
    const QString file = lib.db().FileName();
    lib.module.reset();
    lib.zelvar.reset();
    dbtest::Recorder rec;
    lib.settings.RecentDatabase = file;
    TZelvarDataModule next(lib.settings, QString(), dbtest::recordingHost(rec));
    EXPECT_TRUE(rec.Information.isEmpty());
    EXPECT_EQ(next.DBEConnection().Scalar("SELECT count(*) FROM tblAddRuns").toInt(), 1);
}

namespace {

const char *const kKillLibrary = "ZV_KILL_LIBRARY";
const char *const kKillList = "ZV_KILL_LIST";
const char *const kKillMarker = "ZV_KILL_MARKER";
const int kKillAt = 100;

// Each album row's id and GUID, a line each.
std::string albumRows(TSqlConnection &db)
{
    QStringList rows;
    QSqlQuery q = db.NewQuery();
    if (db.Run(q, "SELECT Pic_ID || ' ' || id_guid FROM tblPictures ORDER BY Pic_ID"))
        while (q.next())
            rows << q.value(0).toString();
    return rows.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// Run by the test below: adds the listed files as the wizards do, and waits to be killed
// once a hundred are written.
TEST(LibraryAddKilledHelper, AddUntilKilled)
{
    const QString library = qEnvironmentVariable(kKillLibrary);
    if (library.isEmpty())
        GTEST_SKIP()
            << "run by LibraryAddInterrupted.AddingTheFilesOfAKilledAddAgainStoresEachOnceInItsAlbum";
    const QStringList files = QString::fromUtf8(zvtest::readAll(qEnvironmentVariable(kKillList)))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    dbtest::FakeSettings settings(QFileInfo(library).absolutePath());
    settings.RecentDatabase = library;
    dbtest::Recorder rec;
    TZelvarDataModule zelvar(settings, QString(), dbtest::recordingHost(rec));
    ASSERT_TRUE(zelvar.IsConnected()) << zelvar.FailureText().toStdString();
    Settings management(QFileInfo(library).absolutePath());
    TManagementDataModule module(zelvar.DBEConnection(), management);
    module.QuietAddProgress = true;
    module.OnAddProgress = [](int written) {
        if (written < kKillAt)
            return;
        zvtest::writeAll(qEnvironmentVariable(kKillMarker), QByteArray::number(written));
        for (;;)
            QThread::sleep(1);
    };
    module.AddFiles(1, files, false, false);
    FAIL() << "the add ran to its end";
}

// A real kill in the middle of an add, then "Add them again" as the next start says: every
// file is stored once, the files of the killed add keep their rows and the new ones join
// their albums (no second album of the same name), and every album's totals agree with
// its rows. Adding them again from the file-manager extension (existing files not
// skipped), from the main program with "Do not add existing files", or in another order.
TEST(LibraryAddInterrupted, AddingTheFilesOfAKilledAddAgainStoresEachOnceInItsAlbum)
{
    struct Case {
        const char *name;
        bool checkDuplicates;
        bool reversed;
    };
    for (const Case &c :
         {Case{"existing files not skipped", false, false}, Case{"do not add existing files", true, false},
          Case{"in another order", false, true}}) {
        SCOPED_TRACE(c.name);
        Library lib;
        const QStringList files = writeThreeAlbums(lib, 300);
        const QString library = lib.db().FileName();
        lib.module.reset();
        lib.zelvar.reset();
        const QString list = lib.home.file(QStringLiteral("files.txt"));
        ASSERT_TRUE(zvtest::writeAll(list, files.join(QLatin1Char('\n')).toUtf8()));
        const QString marker = lib.home.file(QStringLiteral("killed-at"));

        QProcess adder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKillLibrary), library);
        env.insert(QString::fromLatin1(kKillList), list);
        env.insert(QString::fromLatin1(kKillMarker), marker);
        adder.setProcessEnvironment(env);
        adder.setProcessChannelMode(QProcess::MergedChannels);
        adder.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LibraryAddKilledHelper.AddUntilKilled")});
        ASSERT_TRUE(adder.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(marker) && adder.state() == QProcess::Running && clock.elapsed() < 300000)
            adder.waitForFinished(50);
        ASSERT_TRUE(QFileInfo::exists(marker)) << adder.readAll().toStdString();
        adder.kill();
        ASSERT_TRUE(adder.waitForFinished(60000));
        ASSERT_EQ(adder.exitStatus(), QProcess::CrashExit);

        dbtest::Recorder rec;
        dbtest::FakeSettings settings(QFileInfo(library).absolutePath());
        settings.RecentDatabase = library;
        TZelvarDataModule next(settings, QString(), dbtest::recordingHost(rec));
        ASSERT_TRUE(next.IsConnected()) << next.FailureText().toStdString();
        TSqlConnection &db = next.DBEConnection();
        const qint64 kept = db.Scalar("SELECT count(*) FROM tblDetail").toLongLong();
        ASSERT_GT(kept, 0);
        ASSERT_LT(kept, 300);
        ASSERT_EQ(db.Scalar("SELECT count(*) FROM tblPictures").toInt(), 3);
        const std::string albums = albumRows(db);
        ASSERT_EQ(rec.Information.size(), 1);
        EXPECT_TRUE(rec.Information[0].contains("Add them again")) << rec.Information[0].toStdString();
        EXPECT_TRUE(rec.Information[0].contains("not added twice")) << rec.Information[0].toStdString();

        Settings management(lib.home.file(QStringLiteral("temp")));
        TManagementDataModule again(db, management);
        QStringList order = files;
        if (c.reversed)
            std::reverse(order.begin(), order.end());
        EXPECT_TRUE(again.AddFiles(1, order, c.checkDuplicates, false));

        EXPECT_EQ(again.InsertedCount(), 300 - kept);
        EXPECT_EQ(again.RewrittenCount(), c.checkDuplicates ? 0 : kept);
        EXPECT_TRUE(again.ErrorList().isEmpty());
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM tblDetail").toInt(), 300);
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM (SELECT DISTINCT path, filename FROM tblDetail)").toInt(),
                  300);
        QStringList stored;
        again.GetVolumeFiles(1, stored);
        stored.sort();
        QStringList expected = files;
        expected.sort();
        EXPECT_EQ(stored.join(QLatin1Char('\n')).toStdString(),
                  expected.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(albumRows(db), albums);
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM tblPictures WHERE NumFiles = 100").toInt(), 3);
        expectTotalsMatchTheRows(db);
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM tblAddRuns").toInt(), 0);
    }
}
