// Where the library database comes from, what happens when it cannot be opened,
// the safety copy, the upgrade driver and the compaction at the end.
#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/UpgradeDataModuleUnit.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

using namespace dbtest;

namespace {

class LibraryLifetime : public ::testing::Test {
protected:
    QString dataFolder() const { return home.file(QStringLiteral("data/Zelvar2")); }
    QString defaultDb() const { return dataFolder() + QStringLiteral("/dbe.zdf"); }
    std::unique_ptr<TZelvarDataModule> open(const QString &templates = builtTemplates())
    {
        return std::make_unique<TZelvarDataModule>(settings, QString(), recordingHost(rec, templates));
    }
    // A library file made from the template and changed through a side connection.
    QString makeLibrary(const QString &name, const std::function<void(TSqlConnection &)> &change)
    {
        QDir().mkpath(dataFolder());
        const QString path = dataFolder() + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(builtTemplates() + QStringLiteral("/db.dat"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        Peek peek(path, QStringLiteral("fixture"));
        EXPECT_TRUE(peek.ok());
        change(peek.db());
        return path;
    }

    zvtest::ScopedHome home;
    Recorder rec;
    FakeSettings settings{home.file(QStringLiteral("data/Zelvar2"))};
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

TEST_F(LibraryLifetime, ARecentDatabaseThatIsGoneFallsBackToAnExistingDefault)
{
    const QString existing = makeLibrary("dbe.zdf", [](TSqlConnection &db) {
        ASSERT_TRUE(db.Exec("INSERT INTO tblCollections (DisplayName) VALUES ('kept')"));
    });
    settings.RecentDatabase = dataFolder() + QStringLiteral("/deleted.zdf");
    auto module = open();
    EXPECT_EQ(settings.RecentDatabase, QFileInfo(existing).absoluteFilePath());
    EXPECT_EQ(module->DBEConnection().Scalar("SELECT DisplayName FROM tblCollections").toString(), QStringLiteral("kept"));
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
    EXPECT_EQ(rec.Errors.first(), TZelvarDataModule::ConnectFailureText("(DBE Database)"));
    EXPECT_TRUE(rec.Errors.first().startsWith("FATAL ERROR: Could not connect to the Database.\rMessage: (DBE Database).\r\r"));
    // Nothing was made out of nothing.
    EXPECT_FALSE(QFileInfo::exists(defaultDb()));
}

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
        EXPECT_EQ(rec.Errors.size(), 1);
    }
    EXPECT_EQ(zvtest::readAll(defaultDb()), garbage);
    EXPECT_FALSE(QFileInfo::exists(defaultDb() + "~"));
}

TEST_F(LibraryLifetime, AnEmptyFileBecomesANewLibrary)
{
    QDir().mkpath(dataFolder());
    ASSERT_TRUE(zvtest::writeAll(defaultDb(), QByteArray()));
    settings.RecentDatabase = defaultDb();
    auto module = open();
    EXPECT_TRUE(module->UpgradeSucceeded());
    EXPECT_EQ(module->DBEConnection().Scalar("SELECT version FROM tblVersion").toString(), QStringLiteral("zv1.762"));
    EXPECT_TRUE(module->DBEConnection().TableExists("tblDetail"));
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
