// Where the library database comes from, what happens when it cannot be opened,
// the safety copy, the upgrade driver and the compaction at the end.
#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/UpgradeDataModuleUnit.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QProcess>
#include <QSqlQuery>

using namespace dbtest;

namespace {

// A file's bytes as a hash, "missing" when there is none.
QByteArray hashOf(const QString &path)
{
    if (!QFileInfo::exists(path))
        return "missing";
    return QCryptographicHash::hash(zvtest::readAll(path), QCryptographicHash::Sha256).toHex();
}

TLibraryChoice choose(TLibraryChoice::TAnswer answer, const QString &file = QString())
{
    TLibraryChoice choice;
    choice.Answer = answer;
    choice.File = file;
    return choice;
}

class LibraryLifetime : public ::testing::Test {
protected:
    QString dataFolder() const { return home.file(QStringLiteral("data/Zelvar2")); }
    QString defaultDb() const { return dataFolder() + QStringLiteral("/dbe.zdf"); }
    std::unique_ptr<TZelvarDataModule> open(const QString &templates = builtTemplates())
    {
        TDatabaseHost host = recordingHost(rec, templates);
        if (answer)
            host.ResolveLibraryProblem = [this](const TLibraryProblem &problem) {
                problems << problem;
                return answer(problem);
            };
        return std::make_unique<TZelvarDataModule>(settings, QString(), host);
    }
    // A library of twelve files, opened once by the program, so that its safety copy
    // holds the twelve rows too; everything of its journal is in the file, as after a
    // clean end.
    QString libraryWithSafetyCopy()
    {
        const QString path = makeLibrary(QStringLiteral("dbe.zdf"), [](TSqlConnection &db) {
            ASSERT_TRUE(db.Exec("INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'L')"));
            ASSERT_TRUE(db.Exec("INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)"));
            ASSERT_TRUE(db.Exec("INSERT INTO tblPictures (Pic_ID, Album) VALUES (1, 'Twelve')"));
            for (int i = 0; i < 12; ++i)
                ASSERT_TRUE(db.Exec("INSERT INTO tblDetail (alias_id, path, filename, PictureID, comment) "
                                    "VALUES (1, '/m', ?, 1, ?)",
                                    {QStringLiteral("%1.mp3").arg(i), QString(600, QLatin1Char('c'))}));
        });
        settings.RecentDatabase = path;
        open().reset();
        settings.RecentWrites = 0;
        EXPECT_TRUE(rec.Errors.isEmpty());
        EXPECT_EQ(rowsOfCopy(path + "~"), 12);
        Peek(path, "checkpoint").db().Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        return path;
    }
    // The file rows of a copy of a file, which stays as it is (opening it would change
    // its journal mode).
    qint64 rowsOfCopy(const QString &path)
    {
        const QString copy = home.file(QStringLiteral("look.zdf"));
        QFile::remove(copy);
        if (!QFile::copy(path, copy))
            return -1;
        const qint64 rows = Peek(copy, "look").count("tblDetail");
        QFile::remove(copy);
        return rows;
    }
    // A library file made from the template and changed through a side connection.
    QString makeLibrary(const QString &name, const std::function<void(TSqlConnection &)> &change)
    {
        const QString path = settings.DataFolder + QLatin1Char('/') + name;
        makeLibraryFile(path, change);
        EXPECT_TRUE(QFileInfo(path).isFile());
        return path;
    }
    // A case of its own: fresh settings, records and answers, and a library of twelve
    // files with its safety copy.
    QString freshCaseWithSafetyCopy(int n)
    {
        settings = FakeSettings(home.file(QStringLiteral("case%1").arg(n)));
        rec = Recorder();
        problems.clear();
        return libraryWithSafetyCopy();
    }

    zvtest::ScopedHome home;
    Recorder rec;
    FakeSettings settings{home.file(QStringLiteral("data/Zelvar2"))};
    // The user's answer to a library problem; unset: the host has no dialogs.
    std::function<TLibraryChoice(const TLibraryProblem &)> answer;
    QList<TLibraryProblem> problems;
};

QString versionOf(const QString &file)
{
    Peek peek(file, QStringLiteral("version"));
    return peek.scalar(QStringLiteral("SELECT version FROM tblVersion")).toString();
}

} // namespace

TEST_F(LibraryLifetime, FirstStartMakesTheDatabaseFromItsTemplate)
{
    {
        auto module = open();
        EXPECT_TRUE(module->IsConnected());
        EXPECT_TRUE(module->UpgradeSucceeded());
        EXPECT_EQ(module->DBEConnection().ConnectionName(), QStringLiteral("DBEConnection"));
        EXPECT_TRUE(QSqlDatabase::contains(QStringLiteral("DBEConnection")));
        EXPECT_EQ(module->DBEConnection().Scalar("PRAGMA foreign_keys").toInt(), 1);
        EXPECT_EQ(module->DBEConnection().Scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
    }
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("DBEConnection")));
    EXPECT_EQ(settings.RecentDatabase, QDir(dataFolder()).absoluteFilePath("dbe.zdf"));
    EXPECT_TRUE(QFileInfo(defaultDb()).isFile());
    EXPECT_TRUE(QFileInfo(defaultDb() + "~").isFile());
    EXPECT_EQ(versionOf(defaultDb()), QStringLiteral("zv1.762"));
    EXPECT_EQ(versionOf(defaultDb() + "~"), QStringLiteral("zv1.762"));
    EXPECT_TRUE(rec.Errors.isEmpty());
    EXPECT_TRUE(rec.ExitCodes.isEmpty());
    // Up to date: the only progress text is the orphan clean-up.
    EXPECT_EQ(rec.Progress, QStringList{QStringLiteral("DBUpgrade 13")});
    EXPECT_EQ(rec.Splash, (QStringList{"Creating Player Object", "Connecting To Database"}));
}

// An unplugged drive: the library is asked about, nothing is made in its place, and the
// setting changes only to what the user chose.
TEST_F(LibraryLifetime, ALibraryThatCannotBeFoundIsAskedAboutAndTheSettingChangesOnlyByChoice)
{
    const QString existing = makeLibrary("dbe.zdf", [](TSqlConnection &db) {
        ASSERT_TRUE(db.Exec("INSERT INTO tblCollections (DisplayName) VALUES ('kept')"));
    });
    const QString other = makeLibrary("other.zdf", [](TSqlConnection &db) {
        ASSERT_TRUE(db.Exec("INSERT INTO tblCollections (DisplayName) VALUES ('other')"));
    });
    const QByteArray existingBytes = hashOf(existing);
    const QString gone = home.file(QStringLiteral("media/usbdisk/music/dbe.zdf"));
    const QString made = dataFolder() + QStringLiteral("/dbe 2.zdf");

    struct Case {
        const char *name;
        TLibraryChoice choice;
        QString opened; // empty: the start ends
    };
    const Case cases[] = {
        {"quit", choose(TLibraryChoice::Quit), QString()},
        {"found elsewhere, or another one", choose(TLibraryChoice::OpenFile, other), other},
        {"a new one", choose(TLibraryChoice::NewLibrary), made},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rec = Recorder();
        problems.clear();
        settings.RecentDatabase = gone;
        settings.RecentWrites = 0;
        answer = [&c](const TLibraryProblem &) { return c.choice; };
        auto module = open();

        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0].Kind, TLibraryProblem::Missing);
        EXPECT_EQ(problems[0].File, gone);
        EXPECT_TRUE(problems[0].Text.contains(gone)) << problems[0].Text.toStdString();
        EXPECT_TRUE(problems[0].Text.contains("cannot be found"));
        if (c.opened.isEmpty()) {
            EXPECT_EQ(rec.ExitCodes, QList<int>{1});
            EXPECT_FALSE(module->IsConnected());
            EXPECT_EQ(settings.RecentDatabase, gone);
            EXPECT_EQ(settings.RecentWrites, 0);
        } else {
            EXPECT_TRUE(rec.ExitCodes.isEmpty());
            EXPECT_TRUE(module->IsConnected());
            EXPECT_EQ(module->DBEConnection().FileName(), QFileInfo(c.opened).absoluteFilePath());
            EXPECT_EQ(settings.RecentDatabase, c.opened);
            EXPECT_EQ(settings.RecentWrites, 1);
        }
        // The library that happened to lie in the data folder was never taken instead.
        EXPECT_EQ(hashOf(existing), existingBytes);
        EXPECT_FALSE(QFileInfo::exists(gone));
    }
    EXPECT_EQ(Peek(made, "made").count("tblDetail"), 0);
}

// A library emptied, overwritten, cut short or with damaged pages is never taken for a
// new one nor used as if whole: the start stops and says so, and neither the file nor
// its safety copy changes by one byte.
TEST_F(LibraryLifetime, ADamagedLibraryIsKeptWithItsSafetyCopyAndTheStartStops)
{
    int n = 0;
    for (const Damage &damage : damages()) {
        SCOPED_TRACE(damage.name);
        const QString path = freshCaseWithSafetyCopy(++n);
        damage.apply(path);
        const QByteArray libraryBytes = hashOf(path);
        const QByteArray copyBytes = hashOf(path + "~");
        answer = [](const TLibraryProblem &) { return choose(TLibraryChoice::Quit); };

        auto module = open();

        EXPECT_FALSE(module->IsConnected());
        EXPECT_EQ(rec.ExitCodes, QList<int>{1});
        ASSERT_EQ(problems.size(), 1);
        const TLibraryProblem &problem = problems[0];
        EXPECT_EQ(problem.Kind, TLibraryProblem::Damaged);
        EXPECT_EQ(problem.File, path);
        EXPECT_FALSE(problem.Reason.isEmpty());
        EXPECT_TRUE(problem.Reason.contains(QLatin1String(damage.reason))) << problem.Reason.toStdString();
        EXPECT_EQ(problem.SafetyCopy, path + "~");
        EXPECT_TRUE(problem.Text.contains("is damaged")) << problem.Text.toStdString();
        EXPECT_TRUE(problem.Text.contains(path));
        EXPECT_TRUE(problem.Text.contains(problem.Reason));
        EXPECT_TRUE(problem.Text.contains(path + "~"));
        EXPECT_EQ(module->FailureText(), problem.Text);
        // No statement ran on it: nothing like "Error deleting unused albums".
        EXPECT_TRUE(rec.Errors.isEmpty()) << rec.Errors.join("|").toStdString();
        EXPECT_EQ(hashOf(path), libraryBytes);
        EXPECT_EQ(hashOf(path + "~"), copyBytes);
        EXPECT_EQ(settings.RecentWrites, 0);
        QStringList files = QDir(settings.DataFolder).entryList(QDir::Files);
        files.removeIf([](const QString &name) { return name.endsWith("-wal") || name.endsWith("-shm"); });
        EXPECT_EQ(files, (QStringList{"dbe.zdf", "dbe.zdf~"}));
        answer = nullptr;
    }
}

// Open Safety Copy: a copy of it, beside the damaged library, becomes the library; the
// damaged file and the safety copy stay as they were.
TEST_F(LibraryLifetime, TheSafetyCopyOfADamagedLibraryOpensAsACopyOfItsOwn)
{
    const QString path = libraryWithSafetyCopy();
    ASSERT_TRUE(zvtest::writeAll(path, QByteArray()));
    const QByteArray copyBytes = hashOf(path + "~");
    answer = [](const TLibraryProblem &) { return choose(TLibraryChoice::OpenSafetyCopy); };

    auto module = open();

    const QString restored = dataFolder() + QStringLiteral("/dbe restored.zdf");
    ASSERT_TRUE(module->IsConnected()) << module->FailureText().toStdString();
    EXPECT_TRUE(rec.ExitCodes.isEmpty());
    EXPECT_EQ(module->DBEConnection().FileName(), QFileInfo(restored).absoluteFilePath());
    EXPECT_EQ(module->DBEConnection().Scalar("SELECT count(*) FROM tblDetail").toInt(), 12);
    EXPECT_EQ(settings.RecentDatabase, restored);
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(hashOf(path + "~"), copyBytes);
}

// Without a safety copy that opens, none is offered, and the message says why.
TEST_F(LibraryLifetime, ADamagedLibraryWithoutAUsableSafetyCopyOffersNone)
{
    const QString path = libraryWithSafetyCopy();
    ASSERT_TRUE(zvtest::writeAll(path, QByteArray()));
    answer = [](const TLibraryProblem &) { return choose(TLibraryChoice::Quit); };
    struct Case {
        const char *name;
        std::function<void()> prepare;
        const char *says;
    };
    const Case cases[] = {
        {"an empty one", [&] { ASSERT_TRUE(zvtest::writeAll(path + "~", QByteArray())); }, "cannot be opened either"},
        {"none", [&] { ASSERT_TRUE(QFile::remove(path + "~")); }, "There is no safety copy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        problems.clear();
        auto module = open();
        ASSERT_EQ(problems.size(), 1);
        EXPECT_TRUE(problems[0].SafetyCopy.isEmpty());
        EXPECT_TRUE(problems[0].Text.contains(QLatin1String(c.says))) << problems[0].Text.toStdString();
    }
}

TEST_F(LibraryLifetime, ARecentDatabaseThatExistsIsUsedAndNoDefaultIsMade)
{
    const QString other = makeLibrary("other.zdf", [](TSqlConnection &) {});
    settings.RecentDatabase = other;
    auto module = open();
    EXPECT_EQ(module->DBEConnection().FileName(), QFileInfo(other).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(defaultDb()));
    EXPECT_EQ(settings.RecentWrites, 0);
}

TEST_F(LibraryLifetime, NoTemplateAndNoDatabaseEndsTheProgram)
{
    QTemporaryDir emptyTemplates;
    auto module = open(emptyTemplates.path());
    EXPECT_FALSE(module->IsConnected());
    EXPECT_EQ(rec.ExitCodes, QList<int>{1});
    ASSERT_EQ(rec.Errors.size(), 1);
    EXPECT_TRUE(rec.Errors.first().startsWith("FATAL ERROR: Could not connect to the Database (DBE Database).\r\r"
                                              "File: " + QDir(dataFolder()).absoluteFilePath("dbe.zdf") +
                                              "\rReason: the template"))
        << rec.Errors.first().toStdString();
    EXPECT_TRUE(rec.Errors.first().contains(emptyTemplates.path() + "/db.dat"));
    EXPECT_EQ(module->FailureText(), rec.Errors.first());
    // Nothing was made out of nothing.
    EXPECT_FALSE(QFileInfo::exists(defaultDb()));
}

// Without dialogs (the file-manager extension) a damaged library is only named.
TEST_F(LibraryLifetime, ADamagedDatabaseEndsTheProgramWithoutTouchingIt)
{
    QDir().mkpath(dataFolder());
    const QByteArray garbage = QByteArray("this is no database at all ").repeated(200);
    ASSERT_TRUE(zvtest::writeAll(defaultDb(), garbage));
    settings.RecentDatabase = defaultDb();
    settings.CompressDatabase = true;
    {
        auto module = open();
        EXPECT_EQ(rec.ExitCodes, QList<int>{1});
        ASSERT_EQ(rec.Errors.size(), 1);
        EXPECT_TRUE(rec.Errors[0].contains(defaultDb()));
        EXPECT_TRUE(rec.Errors[0].contains("file is not a database")) << rec.Errors[0].toStdString();
    }
    EXPECT_EQ(zvtest::readAll(defaultDb()), garbage);
    EXPECT_FALSE(QFileInfo::exists(defaultDb() + "~"));
}

// A library SQLite cannot write (its folder is read-only: a mount of the test's own where
// it may make one): nothing to choose, the reason is named with the file and what must be
// writable, and no word of other programs holding it.
TEST_F(LibraryLifetime, AnOpenFailureNamesTheFileAndSQLitesReason)
{
    const QString path = libraryWithSafetyCopy();
    Mounts mounts;
    if (!mounts.ReadOnly(settings.DataFolder))
        GTEST_SKIP() << "no folder can be mounted here";
    const QByteArray before = hashOf(path);
    answer = [](const TLibraryProblem &) { return choose(TLibraryChoice::NewLibrary); };

    auto module = open();

    EXPECT_EQ(rec.ExitCodes, QList<int>{1});
    EXPECT_TRUE(problems.isEmpty());
    ASSERT_EQ(rec.Errors.size(), 1);
    EXPECT_TRUE(rec.Errors[0].startsWith(
        "FATAL ERROR: Could not connect to the Database (DBE Database).\r\rFile: " + path + "\rReason: "))
        << rec.Errors[0].toStdString();
    EXPECT_TRUE(rec.Errors[0].contains("Zelvar must be able to write the file and the folder holding it."))
        << rec.Errors[0].toStdString();
    EXPECT_FALSE(rec.Errors[0].contains("close it down"));
    EXPECT_EQ(module->FailureText(), rec.Errors[0]);
    EXPECT_EQ(hashOf(path), before);
}

// A full disk, on a small file system of the test's own where it may mount one: SQLite
// says only "disk I/O error", and the message says what that means here.
TEST_F(LibraryLifetime, ALibraryOnAFullDiskSaysTheDiskIsFull)
{
    const QString mountPoint = home.file(QStringLiteral("smalldisk"));
    QDir().mkpath(mountPoint);
    Mounts mounts;
    if (!mounts.SmallDisk(mountPoint, QStringLiteral("512k")))
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString path = mountPoint + QStringLiteral("/dbe.zdf");
    ASSERT_TRUE(QFile::copy(builtTemplates() + QStringLiteral("/db.dat"), path));
    {
        Peek peek(path, QStringLiteral("fixture")); // in the library's journal mode
        ASSERT_TRUE(peek.ok());
    }
    {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const QByteArray before = hashOf(path);
    settings.RecentDatabase = path;
    auto module = open();
    EXPECT_EQ(rec.ExitCodes, QList<int>{1});
    ASSERT_EQ(rec.Errors.size(), 1);
    EXPECT_TRUE(rec.Errors[0].contains(path));
    EXPECT_TRUE(rec.Errors[0].contains("The disk is full")) << rec.Errors[0].toStdString();
    EXPECT_EQ(hashOf(path), before);
}

TEST_F(LibraryLifetime, EveryOpenPutsBackMissingIndexesAndRemovesOrphanAlbums)
{
    const QString path = makeLibrary("dbe.zdf", [](TSqlConnection &db) {
        ASSERT_TRUE(db.Exec("DROP INDEX idxDetailAlbum"));
        ASSERT_TRUE(db.Exec("INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'L')"));
        ASSERT_TRUE(db.Exec("INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)"));
        ASSERT_TRUE(db.Exec("INSERT INTO tblPictures (Pic_ID, Album) VALUES (1, 'used'), (2, 'orphan')"));
        ASSERT_TRUE(db.Exec("INSERT INTO tblDetail (alias_id, path, filename, PictureID) VALUES (1, '/m', 'a.mp3', 1)"));
    });
    settings.RecentDatabase = path;
    auto module = open();
    TSqlConnection &db = module->DBEConnection();
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM sqlite_master WHERE name='idxDetailAlbum'").toInt(), 1);
    QSqlQuery q = db.NewQuery();
    ASSERT_TRUE(db.Run(q, "SELECT Album FROM tblPictures"));
    QStringList albums;
    while (q.next())
        albums << q.value(0).toString();
    EXPECT_EQ(albums, QStringList{"used"});
    // The safety copy was taken before the clean-up.
    Peek copy(path + "~", QStringLiteral("copy"));
    EXPECT_EQ(copy.count("tblPictures"), 2);
}

TEST_F(LibraryLifetime, AnOlderVersionIsBroughtForwardAndEveryProgressTextIsPosted)
{
    // A library at zv1.7: the columns of the later steps are not there yet.
    const QString path = makeLibrary("dbe.zdf", [](TSqlConnection &db) {
        ASSERT_TRUE(db.Exec("UPDATE tblVersion SET version='zv1.7'"));
        ASSERT_TRUE(db.Exec("ALTER TABLE tblDetail DROP COLUMN PartOfSeries"));
        ASSERT_TRUE(db.Exec("ALTER TABLE tblDetail DROP COLUMN Quality"));
    });
    settings.RecentDatabase = path;
    {
        auto module = open();
        EXPECT_TRUE(module->IsConnected());
        EXPECT_TRUE(module->UpgradeSucceeded());
    }
    EXPECT_EQ(versionOf(path), QStringLiteral("zv1.762"));
    EXPECT_EQ(rec.Errors, QStringList());
    // Every progress text of the driver is posted, in its order, then the clean-up.
    const QStringList expected = {"DBUpgrade 1", "DBUpgrade 2", "DBUpgrade 3", "DBUpgrade 4", "DBUpgrade 5",
                                  "DBUpgrade 6", "Version 1.7", "Version 1.7.2", "DBUpgrade 8", "DBUpgrade 9",
                                  "DBUpgrade 10", "Version 1.7.6", "Version 1.7.6.1", "Version 1.7.6.2",
                                  "DBUpgrade 13"};
    EXPECT_EQ(rec.Progress, expected);
    EXPECT_EQ(rec.BusyDepth, 0);
}

TEST_F(LibraryLifetime, CompactionShrinksTheFileInPlaceAndKeepsTheIds)
{
    {
        auto module = open();
        TSqlConnection &db = module->DBEConnection();
        ASSERT_TRUE(db.Exec("INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'L')"));
        ASSERT_TRUE(db.Exec("INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)"));
        ASSERT_TRUE(db.BeginTrans());
        const QString padding(300, QLatin1Char('x'));
        for (int i = 0; i < 6000; ++i)
            ASSERT_TRUE(db.Exec("INSERT INTO tblDetail (alias_id, path, filename, comment) VALUES (1, '/m', ?, ?)",
                                {QString::number(i), padding}));
        ASSERT_TRUE(db.CommitTrans());
        ASSERT_TRUE(db.Exec("DELETE FROM tblDetail WHERE id > 1000"));
        ASSERT_TRUE(db.Exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        settings.CompressDatabase = true;
    }
    // Closing compacted the file: much smaller than 6000 rows of 300 bytes.
    const qint64 size = QFileInfo(defaultDb()).size();
    EXPECT_LT(size, 6000 * 300 / 2);
    {
        Peek peek(defaultDb(), "after");
        EXPECT_EQ(peek.count("tblDetail"), 1000);
        // A new file row never reuses the id of a deleted one.
        ASSERT_TRUE(peek.db().Exec("INSERT INTO tblDetail (alias_id, path, filename) VALUES (1, '/m', 'new')"));
        EXPECT_EQ(peek.scalar("SELECT max(id) FROM tblDetail").toLongLong(), 6001);
    }
}

TEST_F(LibraryLifetime, WithoutCompactionTheFileKeepsItsSize)
{
    qint64 before = 0;
    {
        auto module = open();
        TSqlConnection &db = module->DBEConnection();
        ASSERT_TRUE(db.Exec("INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'L')"));
        ASSERT_TRUE(db.Exec("INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)"));
        ASSERT_TRUE(db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 2000) "
                            "INSERT INTO tblDetail (alias_id, path, filename, comment) "
                            "SELECT 1, '/m', i, hex(zeroblob(150)) FROM n"));
        ASSERT_TRUE(db.Exec("DELETE FROM tblDetail"));
        ASSERT_TRUE(db.Exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        before = QFileInfo(defaultDb()).size();
    }
    EXPECT_EQ(QFileInfo(defaultDb()).size(), before);
}

TEST_F(LibraryLifetime, AStaleCompactedCopyNeverReplacesTheDatabase)
{
    settings.CompressDatabase = true;
    // An older state of the library left behind at the compaction's old target name.
    const QString stale = makeLibrary("dbe.zdf1", [](TSqlConnection &db) {
        ASSERT_TRUE(db.Exec("INSERT INTO tblCollections (DisplayName) VALUES ('stale')"));
    });
    const QByteArray staleBytes = zvtest::readAll(stale);
    {
        auto module = open();
        ASSERT_TRUE(module->DBEConnection().Exec("INSERT INTO tblCollections (DisplayName) VALUES ('current')"));
    }
    Peek peek(defaultDb(), "after");
    EXPECT_EQ(peek.column("SELECT DisplayName FROM tblCollections"), QStringList{"current"});
    EXPECT_EQ(zvtest::readAll(stale), staleBytes);
}

namespace {

// The standard database as the start-up makes it: an SQLite file with tables of its own.
QString standardDatabaseIn(const QString &folder)
{
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/zelvar2.mdb");
    EXPECT_TRUE(QFile::copy(builtTemplates() + QStringLiteral("/zelvar2.dat"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

// The lines a message takes, its own line breaks counted.
int MessageLines(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return int(shown.count(QLatin1Char('\n'))) + 1;
}

} // namespace

// A file the user picks that is no library (the standard database, say) is refused before
// anything is written to it or stored, and the question about the library comes again.
TEST_F(LibraryLifetime, AChosenFileThatIsNoLibraryIsRefusedAndTheQuestionComesAgain)
{
    const QString standard = standardDatabaseIn(home.file(QStringLiteral("elsewhere")));
    const QByteArray standardBytes = hashOf(standard);
    const QString gone = home.file(QStringLiteral("media/usbdisk/dbe.zdf"));
    settings.RecentDatabase = gone;
    answer = [&](const TLibraryProblem &) {
        return problems.size() == 1 ? choose(TLibraryChoice::OpenFile, standard)
                                    : choose(TLibraryChoice::Quit);
    };

    auto module = open();

    ASSERT_EQ(problems.size(), 2);
    EXPECT_EQ(problems[1].Kind, TLibraryProblem::Missing);
    EXPECT_EQ(problems[1].File, gone);
    ASSERT_EQ(rec.Errors.size(), 1) << rec.Errors.join("|").toStdString();
    EXPECT_TRUE(rec.Errors[0].contains(standard)) << rec.Errors[0].toStdString();
    EXPECT_TRUE(rec.Errors[0].contains("is not a library database")) << rec.Errors[0].toStdString();
    EXPECT_TRUE(rec.Errors[0].contains("tblDetail")) << rec.Errors[0].toStdString();
    EXPECT_EQ(hashOf(standard), standardBytes);
    EXPECT_FALSE(QFileInfo::exists(standard + "~"));
    EXPECT_EQ(settings.RecentDatabase, gone);
    EXPECT_EQ(settings.RecentWrites, 0);
    EXPECT_EQ(rec.ExitCodes, QList<int>{1});
    EXPECT_FALSE(module->IsConnected());
}

// What may lie where the library should be, with a good safety copy beside it: each is
// named, kept as it is, and the safety copy is offered as for a damaged library.
TEST_F(LibraryLifetime, WhatLiesInPlaceOfTheLibraryIsNamedAndItsSafetyCopyOffered)
{
    struct Case {
        const char *name;
        std::function<void(const QString &path)> replace;
        const char *says;
    };
    const QString gone = home.file(QStringLiteral("media/usbdisk/music/dbe.zdf"));
    const Case cases[] = {
        {"a folder",
         [](const QString &path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QDir().mkpath(path));
         },
         "is a folder"},
        {"a link to a file that is gone",
         [&gone](const QString &path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::link(gone, path));
         },
         "cannot be found"},
        {"the standard database",
         [](const QString &path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::copy(builtTemplates() + QStringLiteral("/zelvar2.dat"), path));
         },
         "is not a library database"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = freshCaseWithSafetyCopy(++n);
        c.replace(path);
        const QByteArray copyBytes = hashOf(path + "~");
        const QByteArray inPlace = QFileInfo(path).isFile() ? hashOf(path) : QByteArray();
        const QStringList filesBefore =
            QDir(settings.DataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        answer = [](const TLibraryProblem &) { return choose(TLibraryChoice::Quit); };

        auto module = open();

        ASSERT_EQ(problems.size(), 1) << rec.Errors.join("|").toStdString();
        EXPECT_EQ(problems[0].File, path);
        EXPECT_EQ(problems[0].SafetyCopy, path + "~");
        EXPECT_TRUE(problems[0].Text.contains(path)) << problems[0].Text.toStdString();
        EXPECT_TRUE(problems[0].Text.contains(QLatin1String(c.says))) << problems[0].Text.toStdString();
        EXPECT_TRUE(rec.Errors.isEmpty()) << rec.Errors.join("|").toStdString();
        EXPECT_EQ(rec.ExitCodes, QList<int>{1});
        EXPECT_EQ(hashOf(path + "~"), copyBytes);
        if (!inPlace.isEmpty())
            EXPECT_EQ(hashOf(path), inPlace);
        EXPECT_EQ(QDir(settings.DataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  filesBefore);
        EXPECT_EQ(settings.RecentWrites, 0);
        module.reset();

        // Open Safety Copy: its copy beside it becomes the library.
        problems.clear();
        answer = [](const TLibraryProblem &) { return choose(TLibraryChoice::OpenSafetyCopy); };
        module = open();
        ASSERT_TRUE(module->IsConnected()) << module->FailureText().toStdString();
        EXPECT_EQ(module->DBEConnection().Scalar("SELECT count(*) FROM tblDetail").toInt(), 12);
        EXPECT_EQ(settings.RecentDatabase, settings.DataFolder + QStringLiteral("/dbe restored.zdf"));
        EXPECT_EQ(hashOf(path + "~"), copyBytes);
    }
}

// A library a newer Zelvar made is named as such, and nothing is written to it or to its
// safety copy.
TEST_F(LibraryLifetime, ALibraryOfANewerVersionIsNamedAndNothingIsWritten)
{
    const QString path = libraryWithSafetyCopy();
    {
        Peek newer(path, QStringLiteral("newer"));
        ASSERT_TRUE(newer.db().Exec("UPDATE tblVersion SET version='zv9.999'"));
        ASSERT_TRUE(
            newer.db().Exec("INSERT INTO tblPictures (Pic_ID, Album) VALUES (2, 'orphan of a newer kind')"));
        ASSERT_TRUE(newer.db().Exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const QByteArray libraryBytes = hashOf(path);
    const QByteArray copyBytes = hashOf(path + "~");
    answer = [](const TLibraryProblem &) { return choose(TLibraryChoice::Quit); };

    auto module = open();

    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].Text.contains("newer version")) << problems[0].Text.toStdString();
    EXPECT_TRUE(problems[0].Text.contains("zv9.999")) << problems[0].Text.toStdString();
    EXPECT_TRUE(problems[0].Text.contains(path));
    EXPECT_TRUE(rec.Errors.isEmpty()) << rec.Errors.join("|").toStdString();
    EXPECT_EQ(rec.ExitCodes, QList<int>{1});
    module.reset();
    EXPECT_EQ(hashOf(path), libraryBytes);
    EXPECT_EQ(hashOf(path + "~"), copyBytes);
    EXPECT_EQ(Peek(path, "after").count("tblPictures"), 2);
}

// A larger library with many damaged pages: SQLite finds a hundred faults; the reason
// shows the first few and how many more there are, so its message stays short.
TEST_F(LibraryLifetime, TheReasonOfABadlyDamagedLibraryIsItsFirstFindingsAndTheirCount)
{
    const QString path = makeLibrary(QStringLiteral("dbe.zdf"), [](TSqlConnection &db) {
        ASSERT_TRUE(addFileRows(db, 20000));
        ASSERT_TRUE(db.Exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    });
    settings.RecentDatabase = path;
    // Every tenth page from the middle on gets a nonsense page header.
    ASSERT_TRUE(spoilPageHeaders(path, QFileInfo(path).size() / 4096 / 2, 10));
    answer = [](const TLibraryProblem &) { return choose(TLibraryChoice::Quit); };

    auto module = open();

    ASSERT_EQ(problems.size(), 1);
    const QString reason = problems[0].Reason;
    EXPECT_FALSE(reason.contains(QLatin1Char('\n'))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QLatin1Char('\r'))) << reason.toStdString();
    EXPECT_TRUE(reason.contains("more findings")) << reason.toStdString();
    EXPECT_LT(reason.size(), 400) << reason.toStdString();
    EXPECT_LT(MessageLines(problems[0].Text), 20) << problems[0].Text.toStdString();
}

// A library in the rollback journal mode (a copy of a safety copy is one) that turns out
// damaged keeps every byte, its header included.
TEST_F(LibraryLifetime, ADamagedLibraryInTheRollbackJournalModeKeepsEveryByte)
{
    const QString path = libraryWithSafetyCopy();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(path + "~", path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_GE(QFileInfo(path).size() / 4096, 4);
    ASSERT_TRUE(spoilPageHeaders(path, -1));
    const QByteArray libraryBytes = hashOf(path);
    answer = [](const TLibraryProblem &) { return choose(TLibraryChoice::Quit); };

    auto module = open();

    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].Text.contains("The file is kept as it is.")) << problems[0].Text.toStdString();
    module.reset();
    EXPECT_EQ(hashOf(path), libraryBytes);
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
}

// Without dialogs (the file-manager extension) the one message about a damaged library
// names no button it does not show, and says where the ways on are.
TEST_F(LibraryLifetime, WithoutDialogsTheMessageOffersOnlyWhatCanBeDone)
{
    const QString path = libraryWithSafetyCopy();
    ASSERT_TRUE(zvtest::writeAll(path, QByteArray()));
    auto module = open();
    EXPECT_EQ(rec.ExitCodes, QList<int>{1});
    ASSERT_EQ(rec.Errors.size(), 1);
    EXPECT_TRUE(rec.Errors[0].contains(path + "~")) << rec.Errors[0].toStdString();
    EXPECT_FALSE(rec.Errors[0].contains("Open Safety Copy")) << rec.Errors[0].toStdString();
    EXPECT_TRUE(rec.Errors[0].contains("Start Zelvar 2")) << rec.Errors[0].toStdString();
}
