// The library's schema steps on libraries written by older versions: where each
// version ends up, what the steps do to the rows, and how failures are handled.
#include "UpgradeFixtures.h"

#include "database/addtodbwizard/LibraryLockHolder.h"

#include "database/core/DetailColumns.h"
#include "database/core/Megabytes.h"
#include "database/core/UpgradeDataModuleUnit.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace dbtest;

namespace {

// Everything of a library's tables that the program relies on.
struct Shape {
    // Kept in the order TableNames() gives. EveryOlderVersionEndsWithTheTablesOfANewLibrary
    // compares the two lists as lists, so a different order fails as well as a different set.
    QStringList Tables;
    // Per table, one text per column: name, type, not-null flag, default and primary key flag
    // joined by spaces. The list follows the table's own column order, so two tables with the same
    // columns in another order are not equal.
    QMap<QString, QStringList> Columns;
    // Sorted by the referring column, so the order in which a table declares its references does
    // not count as a difference.
    QMap<QString, QStringList> ForeignKeys;
    QStringList Indexes;
    // Member by member comparison. AFailingStepLeavesNothingHalfDone and
    // AnUnknownVersionIsLeftAsItIs use it to show that a library's tables are as they were before.
    bool operator==(const Shape &) const = default;
};

// Runs a query and returns each row as one text, its fields joined by a space and NULL written as
// "-". An empty text leaves two spaces side by side: id 3, empty album, quality 0 reads "3  0".
// Where '' and NULL must be told apart beyond doubt, callers select quote(column) instead.
QStringList rows(TSqlConnection &db, const QString &sql, const QVariantList &values = {})
{
    QStringList out;
    QSqlQuery q = db.NewQuery();
    // A query that fails becomes a one-entry list with the database's message. The caller's
    // comparison then fails and shows the reason, where an empty list could pass for "no rows".
    if (!db.Run(q, sql, values))
        return {QStringLiteral("failed: ") + db.LastError()};
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        out << fields.join(QLatin1Char(' '));
    }
    return out;
}

// Reads the shape through a connection of its own that is closed again on return, so the result
// can be kept and compared after the library has been upgraded.
Shape shapeOf(const QString &path)
{
    Peek peek(path, QStringLiteral("shape"));
    Shape shape;
    shape.Tables = peek.db().TableNames();
    for (const QString &table : shape.Tables) {
        shape.Columns[table] = rows(
            peek.db(), "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", {table});
        shape.ForeignKeys[table] = rows(peek.db(),
                                        "SELECT \"table\", \"from\", \"to\", on_update, on_delete "
                                        "FROM pragma_foreign_key_list(?) ORDER BY \"from\"",
                                        {table});
    }
    // Indexes that SQLite makes by itself for UNIQUE and PRIMARY KEY have no SQL text in
    // sqlite_master. Leaving them out limits the comparison to indexes made by a CREATE INDEX
    // statement.
    shape.Indexes =
        rows(peek.db(), "SELECT tbl_name, name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL "
                        "ORDER BY name");
    return shape;
}

// The base sequence of progress texts. A run from the oldest library reports more than these,
// because some steps report their inner stages too; the test that uses this list inserts those
// texts at their places.
const QStringList kAllProgress = {"DBUpgrade 1",   "DBUpgrade 2",     "DBUpgrade 3",    "DBUpgrade 4",
                                  "DBUpgrade 5",   "DBUpgrade 6",     "Version 1.7",    "Version 1.7.2",
                                  "Version 1.7.6", "Version 1.7.6.1", "Version 1.7.6.2"};

class LibraryUpgradeChain : public ::testing::Test {
protected:
    QString dataFolder() const { return dir.filePath(QStringLiteral("data")); }

    // Makes a library of the given version in the test's folder, runs the fill statements on it
    // and returns its path. An empty version stands for a library from before versions were
    // recorded. A test that makes several libraries must pass a different name for each, since
    // they share one folder.
    QString fixture(const QString &version, const QStringList &fill = {}, const QString &name = "dbe.zdf")
    {
        const QString path = dir.filePath(name);
        const QString error = upgradefixture::make(path, version, fill);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot be
        // used in a function that returns one. A failed fixture is reported here and the test runs
        // on.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path;
    }

    // The driver, as the main data module runs it after opening the file.
    bool upgrade(const QString &path)
    {
        TSqlConnection db(QStringLiteral("DBEConnection"));
        EXPECT_TRUE(db.Open(path)) << db.LastError().toStdString();
        const bool ok = UpgradeLibraryDatabase(db, host, dataFolder());
        // Both checks hold for failing runs too, since tests of failures also go through here.
        // They must be made on the connection that ran the steps: SQLite keeps the open
        // transaction and the foreign_keys setting per connection, so a later Peek could not see
        // them.
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(db.Scalar("PRAGMA foreign_keys").toInt(), 1);
        return ok;
    }

    // One step alone, so that what the later steps and the clean-up do stays out of view.
    TVersionStepRunner::Outcome runStep(const QString &path, const QString &target)
    {
        TSqlConnection db(QStringLiteral("DBEConnection"));
        EXPECT_TRUE(db.Open(path)) << db.LastError().toStdString();
        TUpgradeDataModule upgrade(db, host, dataFolder());
        // The step is found by the version it leads to, spelled as it is stored in tblVersion,
        // such as "1.2mr1" or "zv1.61". The fixture must already be at the version the step starts
        // from, because nothing here checks that or runs the steps before it.
        for (const auto &driverStep : upgrade.Steps()) {
            if (driverStep.Step.Target == target) {
                const auto outcome = upgrade.RunStep(driverStep.Step);
                // Checked before the outcome is returned, so a failed step too has to leave
                // reference checking switched on.
                EXPECT_EQ(db.Scalar("PRAGMA foreign_keys").toInt(), 1);
                return outcome;
            }
        }
        // A target that no step has fails the test outright. The Failed result alone would not do,
        // since a test that expects a failure would accept it.
        ADD_FAILURE() << "no step to " << target.toStdString();
        return TVersionStepRunner::Outcome::Failed;
    }

    // A new library as the programs make it: from the template, opened once.
    QString freshLibrary()
    {
        // A name that the fixtures do not use, so this library can stand beside them in the same
        // folder.
        const QString path = dir.filePath(QStringLiteral("fresh.zdf"));
        EXPECT_TRUE(QFile::copy(builtTemplates() + QStringLiteral("/db.dat"), path));
        // QFile::copy carries the permissions of the source over to the copy. If the template is
        // read-only, the copy would be as well, and the upgrade could not write to it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // A recorder of its own keeps whatever this run reports out of rec, whose lists the tests
        // compare exactly.
        Recorder quiet;
        TDatabaseHost quietHost = recordingHost(quiet);
        TSqlConnection db(QStringLiteral("fresh"));
        EXPECT_TRUE(db.Open(path));
        EXPECT_TRUE(UpgradeLibraryDatabase(db, quietHost, dataFolder()));
        return path;
    }

    // Reads the stored version through a connection with its own name, so it can be called while
    // the test still has a Peek open on the same library, as several tests do.
    static QString version(const QString &path)
    {
        Peek peek(path, QStringLiteral("version"));
        return peek.scalar("SELECT version FROM tblVersion").toString();
    }

    // Removed with its contents when the test object goes, which gives each test an empty folder.
    QTemporaryDir dir;
    // Must be declared before host, which is built from it. Tests with a loop assign a new
    // Recorder to it between rounds: that empties the object in place, and host goes on recording
    // into it.
    Recorder rec;
    TDatabaseHost host = recordingHost(rec);
};

// Rows every fixture can hold, whatever its version.
const QStringList kVolumeAndFiles = {
    "INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'Music')",
    "INSERT INTO tblAliases (alias_id, collection_id, DisplayName) VALUES (1, 1, 'Disk'), (2, 1, 'Other')",
    "INSERT INTO tblDetail (id, alias_id, path, filename, artist, album, songlength, filesize) VALUES "
    "(1, 1, '/m/a', '01.mp3', 'Ann', 'Blue', 100, 1048576), (2, 1, '/m/a', '02.mp3', 'Bob', 'Blue', 50, "
    "1048576), "
    "(3, 2, '/m/b', '01.mp3', 'Cy', '', 10, 100), (4, 1, '/m/c', 'gone.mp3', 'Dee', 'Gone', 1, 1)",
    // A deleted row: its id is never handed out again.
    "DELETE FROM tblDetail WHERE id=4",
    "INSERT INTO tblFavAlias (fav_alias_id, DisplayName) VALUES (1, 'Best')",
    "INSERT INTO tblFav (fk_fav_alias_id, mp3detail_id) VALUES (1, 1), (1, 3)",
};

} // namespace

TEST_F(LibraryUpgradeChain, EveryOlderVersionEndsWithTheTablesOfANewLibrary)
{
    // The yardstick is a library made from the template and not a list written out here, so a
    // change of the template has to be matched by the upgrade steps before this test passes again.
    const Shape expected = shapeOf(freshLibrary());
    // Stops the test if the template yields no tables or too few. With an empty list the loop over
    // the tables below would check nothing and pass.
    ASSERT_EQ(expected.Tables.size(), 12);
    for (const QString &v : upgradefixture::versions()) {
        SCOPED_TRACE(v.isEmpty() ? std::string("no version") : v.toStdString());
        // The checks on errors and busy depth are meant for this version alone, so what earlier
        // rounds recorded is dropped first.
        rec = Recorder();
        const QString path = fixture(v, kVolumeAndFiles, QStringLiteral("lib-%1.zdf").arg(v));
        EXPECT_TRUE(upgrade(path));
        EXPECT_EQ(rec.Errors, QStringList());
        EXPECT_EQ(version(path), QStringLiteral("zv1.762"));
        const Shape shape = shapeOf(path);
        EXPECT_EQ(shape.Tables, expected.Tables);
        for (const QString &table : expected.Tables) {
            // value() gives an empty list for a table the upgraded library lacks, so the check
            // reports that table by name and the loop goes on to the next.
            EXPECT_EQ(shape.Columns.value(table), expected.Columns.value(table)) << table.toStdString();
            EXPECT_EQ(shape.ForeignKeys.value(table), expected.ForeignKeys.value(table))
                << table.toStdString();
        }
        EXPECT_EQ(shape.Indexes, expected.Indexes);
        // Each busy call that the run opened has been closed again.
        EXPECT_EQ(rec.BusyDepth, 0);
    }
}

TEST_F(LibraryUpgradeChain, TheOldestLibraryKeepsItsRowsThroughEveryStep)
{
    // After the fill, files 1 to 3 are left and id 4 has been used and deleted. Files 1 and 2
    // share volume 1 and album 'Blue', and file 3 is on volume 2 without an album text.
    const QString path = fixture(QString(), kVolumeAndFiles);
    EXPECT_TRUE(upgrade(path));
    QStringList expectedProgress = kAllProgress;
    expectedProgress.insert(6, "DBUpgrade 7");
    // Each text goes directly in front of "Version 1.7", which moves back by one every time, so 8
    // to 12 end up in rising order. indexOf compares whole entries, so "Version 1.7" does not
    // match "Version 1.7.2".
    for (const char *text : {"DBUpgrade 8", "DBUpgrade 9", "DBUpgrade 10", "DBUpgrade 11", "DBUpgrade 12"})
        expectedProgress.insert(expectedProgress.indexOf("Version 1.7"), text);
    // Stages 8 to 10 are reported a second time, after "Version 1.7.2": that step also makes album
    // rows and counts them.
    for (const char *text : {"DBUpgrade 8", "DBUpgrade 9", "DBUpgrade 10"})
        expectedProgress.insert(expectedProgress.indexOf("Version 1.7.6"), text);
    expectedProgress << "DBUpgrade 13";
    EXPECT_EQ(rec.Progress, expectedProgress);
    // The 1.2 maintenance notice is shown, with nothing to export.
    EXPECT_EQ(rec.Information.size(), 1);

    // The album rows expected below follow from the fill. 'Blue' has two files, 100 + 50 = 150 in
    // length and 2 x 1048576 bytes = 2 megabytes, and its artists Ann and Bob differ, hence
    // "Various Artists". File 3 has one artist, who is kept, and its 100 bytes round to 0.
    Peek peek(path);
    EXPECT_EQ(
        rows(peek.db(),
             "SELECT id, alias_id, path, filename, artist, album, Quality FROM tblDetail ORDER BY id"),
        (QStringList{"1 1 /m/a 01.mp3 Ann Blue 0", "2 1 /m/a 02.mp3 Bob Blue 0", "3 2 /m/b 01.mp3 Cy  0"}));
    // The highest id ever given out has to survive the rebuild of the table. Copying rows 1 to 3
    // alone would leave 3 here, and the next new file would get the id of the deleted one.
    EXPECT_EQ(peek.scalar("SELECT seq FROM sqlite_sequence WHERE name='tblDetail'").toInt(), 4);
    // Files without album rows got theirs (per volume and album text).
    EXPECT_EQ(rows(peek.db(),
                   "SELECT d.id, p.Alias_ID, p.Album, p.artist, p.NumFiles, p.TotalLength, p.TotalSize "
                   "FROM tblDetail d JOIN tblPictures p ON p.Pic_ID = d.PictureID ORDER BY d.id"),
              (QStringList{"1 1 Blue Various Artists 2 150 2", "2 1 Blue Various Artists 2 150 2",
                           "3 2 [Untitled Album] Cy 1 10 0"}));
    // The references to the rebuilt file table still hold and still cascade.
    EXPECT_EQ(peek.count("tblFav"), 2);
    // Deleting file 1 has to take its favourite entry along, which leaves the entry for file 3. An
    // entry for file 99, which does not exist, has to be refused. Both depend on tblFav still
    // referring to the rebuilt tblDetail.
    EXPECT_TRUE(peek.db().Exec("DELETE FROM tblDetail WHERE id=1"));
    EXPECT_EQ(peek.count("tblFav"), 1);
    EXPECT_FALSE(peek.db().Exec("INSERT INTO tblFav (fk_fav_alias_id, mp3detail_id) VALUES (1, 99)"));
}

TEST_F(LibraryUpgradeChain, PicturesOfAVersion12LibraryAreExportedIntoTheDataFolderBeforeTheyAreCleared)
{
    // The folder is made beforehand only so that a file can be put in the way of picture 3.
    const QString folder = dataFolder() + "/zv_12_pics/";
    ASSERT_TRUE(QDir().mkpath(folder));
    // A file of that name is already there: its picture cannot be written and stays.
    ASSERT_TRUE(zvtest::writeAll(folder + "Taken003.jpg", "older file"));
    // File names are the album text with unsuitable characters turned into "_", followed by the
    // Pic_ID padded to three digits: 'AC/DC: "Live"?' with id 1 gives "AC_DC_ _Live__001.jpg". Row
    // 2 holds an empty picture and row 1234 none at all, so neither gives a file.
    const QString path = fixture(
        "1.2", {"INSERT INTO tblCollections (collection_id) VALUES (1)",
                "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)",
                "INSERT INTO tblPictures (Pic_ID, Alias_ID, Album, OriginalLocation, Picture) VALUES "
                "(1, 1, 'AC/DC: \"Live\"?', '/p/1.jpg', x'FFD8FF01'), (2, 1, 'Empty', '/p/2.jpg', x''), "
                "(3, 1, 'Taken', '/p/3.jpg', x'FFD8FF03'), (4, 1, '../../up', '/p/4.jpg', x'FFD8FF04'), "
                "(1234, 1, 'Long', '/p/5.jpg', NULL)"});

    EXPECT_EQ(runStep(path, "1.2mr1"), TVersionStepRunner::Outcome::Done);
    EXPECT_EQ(zvtest::readAll(folder + "AC_DC_ _Live__001.jpg"), QByteArray::fromHex("FFD8FF01"));
    // The slashes of '../../up' are replaced and the dots kept, so the album text stays one file
    // name inside the folder and does not act as a path.
    EXPECT_EQ(zvtest::readAll(folder + ".._.._up004.jpg"), QByteArray::fromHex("FFD8FF04"));
    EXPECT_EQ(zvtest::readAll(folder + "Taken003.jpg"), QByteArray("older file"));
    // Pictures 1 and 4 plus the older file. QDir::Hidden is needed because ".._.._up004.jpg"
    // starts with a dot, which makes it a hidden file on Unix, and the count would otherwise be 2.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files).size(), 0);

    Peek peek(path);
    // Only the row whose picture could not be written is left, with its bytes intact, so no
    // picture is lost. The rows that were exported and those with nothing to export are gone.
    EXPECT_EQ(rows(peek.db(), "SELECT Pic_ID, hex(Picture), artist FROM tblPictures"),
              QStringList{"3 FFD8FF03 -"});
    // The step changes the one version row in place: its ID stays 1 and no second row is added.
    EXPECT_EQ(rows(peek.db(), "SELECT ID, version FROM tblVersion"), QStringList{"1 1.2mr1"});
    ASSERT_EQ(rec.Information.size(), 1);
    EXPECT_TRUE(rec.Information.first().startsWith("Database maintenance has been made.\r\r"));
    // The message names the folder that was really used, written with the platform's separators,
    // and not a fixed Windows path.
    EXPECT_EQ(rec.Information.first().count(QDir::toNativeSeparators(folder)), 2);
    EXPECT_FALSE(rec.Information.first().contains("c:\\"));
}

TEST_F(LibraryUpgradeChain, Version122KeepsEveryOriginalLocationAndGivesEachAlbumAGuid)
{
    // Texts that a copy through SQL could damage: backslashes, both kinds of quotes with a
    // statement behind them, letters outside ASCII, and an empty text.
    const QStringList locations = {"C:\\pics\\a.jpg", "it's \"quoted\"; DROP TABLE tblDetail; --",
                                   QString::fromUtf8("/mü/路径/c.jpg"), ""};
    QStringList fill = {"INSERT INTO tblCollections (collection_id) VALUES (1)",
                        "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)"};
    for (int i = 0; i < locations.size(); ++i) {
        QString quoted = locations.at(i);
        // Inside an SQL text literal a single quote is written twice.
        quoted.replace("'", "''");
        // The number is filled in first and replaces every %1, so row 2 gets album 'A2' and
        // picture x'02'. The location comes last, so nothing in it can be taken for a placeholder.
        // A picture literal needs an even count of hex digits, so this works for up to nine
        // locations.
        fill << QStringLiteral(
                    "INSERT INTO tblPictures (Pic_ID, Alias_ID, Album, OriginalLocation, Picture, artist) "
                    "VALUES (%1, 1, 'A%1', '%2', x'0%1', 'Art')")
                    .arg(i + 1)
                    .arg(quoted);
    }
    const QString path = fixture("1.2mr1", fill);
    EXPECT_EQ(runStep(path, "zv1.22"), TVersionStepRunner::Outcome::Done);

    Peek peek(path);
    EXPECT_EQ(peek.column("SELECT OriginalLocation FROM tblPictures ORDER BY Pic_ID"), locations);
    EXPECT_EQ(rows(peek.db(), "SELECT Pic_ID, Album, hex(Picture), artist FROM tblPictures ORDER BY Pic_ID"),
              (QStringList{"1 A1 01 Art", "2 A2 02 Art", "3 A3 03 Art", "4 A4 04 Art"}));
    const QStringList guids = peek.column("SELECT id_guid FROM tblPictures");
    // A set drops duplicates, so four entries mean that each of the four albums got a GUID of its
    // own.
    EXPECT_EQ(QSet<QString>(guids.begin(), guids.end()).size(), 4);
    static const QRegularExpression form("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$");
    for (const QString &guid : guids)
        EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
    // The location may now be empty; albums still go with their volume until 1.61.
    EXPECT_TRUE(peek.db().Exec("INSERT INTO tblPictures (Alias_ID, Album) VALUES (1, 'no file')"));
    // The link from albums to volumes is still there after this step.
    // Version161LinksFilesToTheirAlbumsAndCountsOnlyUncountedAlbums checks that a later step
    // removes it.
    EXPECT_EQ(rows(peek.db(), "SELECT \"table\", on_delete FROM pragma_foreign_key_list('tblPictures')"),
              QStringList{"tblAliases CASCADE"});
    EXPECT_EQ(version(path), QStringLiteral("zv1.22"));
}

TEST_F(LibraryUpgradeChain, Version161LinksFilesToTheirAlbumsAndCountsOnlyUncountedAlbums)
{
    // NumFiles -1 marks an album that has not been counted. The files cover a name that differs in
    // case, an empty album text, the same album name on another volume, an album already counted
    // and a name without an album row.
    const QString path = fixture(
        "zv1.6", {"INSERT INTO tblCollections (collection_id) VALUES (1)",
                  "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1), (2, 1)",
                  "INSERT INTO tblPictures (Pic_ID, Alias_ID, Album, OriginalLocation, NumFiles) VALUES "
                  "(1, 1, 'Blue', '', -1), (2, 1, '[Untitled Album]', '', -1), (3, 2, 'Blue', '', -1), "
                  "(4, 1, 'Nobody', '', -1), (5, 1, 'Counted', '', 7)",
                  "INSERT INTO tblDetail (id, alias_id, path, filename, album, songlength, filesize) VALUES "
                  "(1, 1, '/a', '1', 'Blue', 100, 1048576), (2, 1, '/a', '2', 'blue', 50, 524288), "
                  "(3, 1, '/a', '3', '', 1, 10), (4, 2, '/b', '4', 'Blue', 200, 3145728), "
                  "(5, 1, '/a', '5', 'Counted', 1, 1), (6, 1, '/a', '6', 'No row', 1, 1)"});
    EXPECT_EQ(runStep(path, "zv1.61"), TVersionStepRunner::Outcome::Done);
    EXPECT_EQ(rec.Errors, QStringList());
    EXPECT_EQ(rec.Progress, (QStringList{"DBUpgrade 7", "DBUpgrade 8", "DBUpgrade 9", "DBUpgrade 10",
                                         "DBUpgrade 11", "DBUpgrade 12"}));
    EXPECT_EQ(rec.BusyDepth, 0);
    // Without this, a depth of 0 would also be the result if the step made no busy calls at all.
    EXPECT_GT(rec.BusyCalls, 0);

    // Albums are matched by volume and name, ignoring case: 'blue' goes to album 1, while 'Blue'
    // on volume 2 goes to album 3. An empty text goes to '[Untitled Album]' but stays empty in the
    // file's row, and 'No row' gets no link. Album 1 adds up to 100 + 50 = 150 and 1.5 megabytes,
    // stored as 2.
    Peek peek(path);
    EXPECT_EQ(
        rows(peek.db(), "SELECT id, PictureID, album, releasetype FROM tblDetail ORDER BY id"),
        (QStringList{"1 1 Blue 0", "2 1 blue 0", "3 2  0", "4 3 Blue 0", "5 5 Counted 0", "6 - No row 0"}));
    // An album without files keeps -1; an album counted before is left alone.
    EXPECT_EQ(
        rows(peek.db(), "SELECT Pic_ID, NumFiles, TotalLength, TotalSize FROM tblPictures ORDER BY Pic_ID"),
        (QStringList{"1 2 150 2", "2 1 1 0", "3 1 200 3", "4 -1 - -", "5 7 - -"}));
    EXPECT_EQ(peek.scalar("SELECT count(*) FROM pragma_foreign_key_list('tblPictures')").toInt(), 0);
    // The rows come in the table's column order, not in that of the IN list, so the check also
    // fixes track in front of mood.
    EXPECT_EQ(rows(peek.db(), "SELECT name, type FROM pragma_table_info('tblDetail') WHERE name IN "
                              "('album', 'genre', 'mood', 'track')"),
              (QStringList{"album TEXT(128)", "genre TEXT(255)", "track TEXT(5)", "mood TEXT(64)"}));
    // Files now need an existing album row.
    EXPECT_FALSE(peek.db().Exec("UPDATE tblDetail SET PictureID=99 WHERE id=1"));
    EXPECT_EQ(version(path), QStringLiteral("zv1.61"));
}

TEST_F(LibraryUpgradeChain, Version17TurnsMissingTextsIntoEmptyOnes)
{
    // Between them the two rows have NULL in artist, conductor and bpm, each beside a filled value
    // in the other row, so the test shows both that gaps are filled and that existing texts stay.
    const QString path = fixture(
        "zv1.61", {"INSERT INTO tblCollections (collection_id) VALUES (1)",
                   "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)",
                   "INSERT INTO tblDetail (id, alias_id, path, filename, artist, conductor, bpm) VALUES "
                   "(1, 1, '/a', '1', NULL, NULL, '120'), (2, 1, '/a', '2', 'Ann', 'Karl', NULL)"});
    EXPECT_EQ(runStep(path, "zv1.7"), TVersionStepRunner::Outcome::Done);
    Peek peek(path);
    // In the first row artist and conductor are empty texts, seen as three spaces before 120; a
    // NULL would show as "-". The bpm of the second row becomes an empty text and not 0, and
    // rating keeps its NULL.
    EXPECT_EQ(rows(peek.db(),
                   "SELECT id, artist, conductor, bpm, quote(lang), quote(org_lyricist), quote(rating) "
                   "FROM tblDetail ORDER BY id"),
              (QStringList{"1   120 '' '' NULL", "2 Ann Karl  '' '' NULL"}));
    EXPECT_TRUE(peek.db().Exec("INSERT INTO tblPictures (Album) VALUES ('no volume')"));
    // An album may now be added without a volume, and its Alias_ID is then 0 and not NULL.
    EXPECT_EQ(peek.scalar("SELECT Alias_ID FROM tblPictures").toInt(), 0);
}

// A library that an earlier build left at the current version, with NULL texts from before
// empty texts were enforced and a file table without their default: opening it mends both,
// and leaves numbers and the rows' other values alone.
TEST_F(LibraryUpgradeChain, ALibraryAtTheCurrentVersionHasItsMissingTextsMendedOnOpen)
{
    const QString path = fixture(
        "zv1.762", {"INSERT INTO tblCollections (collection_id) VALUES (1)",
                    "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)",
                    "INSERT INTO tblPictures (Pic_ID, Album) VALUES (1, 'Blue')",
                    "INSERT INTO tblDetail (id, alias_id, path, filename, artist, album, PictureID) VALUES "
                    "(1, 1, '/a', '1', 'Ann', NULL, 1), (2, 1, '/a', '2', NULL, 'Blue', 1)",
                    "INSERT INTO tblFavAlias (fav_alias_id, DisplayName) VALUES (1, 'Best')",
                    "INSERT INTO tblFav (fk_fav_alias_id, mp3detail_id) VALUES (1, 2)"});
    // The version is already current, so no step has to run; the mending is done on every opening
    // of a known version.
    EXPECT_TRUE(upgrade(path));
    EXPECT_EQ(rec.Errors, QStringList());
    Peek peek(path);
    for (const QString &column : DetailColumns::EmptyTextColumns()) {
        EXPECT_EQ(peek.scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE %1 IS NULL").arg(column))
                      .toInt(),
                  0)
            << column.toStdString();
        EXPECT_EQ(
            peek.scalar("SELECT dflt_value FROM pragma_table_info('tblDetail') WHERE name = ?", {column})
                .toString(),
            "''")
            << column.toStdString();
    }
    EXPECT_EQ(rows(peek.db(),
                   "SELECT id, artist, quote(album), PictureID, quote(rating) FROM tblDetail ORDER BY id"),
              (QStringList{"1 Ann '' 1 NULL", "2  'Blue' 1 NULL"}));
    // In SQL a NULL is not equal to '', so this search would have missed file 1 before the
    // mending.
    EXPECT_EQ(peek.column("SELECT id FROM tblDetail WHERE album = ''"), QStringList{"1"});
    // The favourite entry refers to file 2. Dropping the old file table with foreign keys switched
    // on would delete its rows first and take this entry along.
    EXPECT_EQ(peek.count("tblFav"), 1);
    // Leaves the text columns out on purpose: the new row can get its empty texts only from the
    // mended defaults.
    EXPECT_TRUE(peek.db().Exec("INSERT INTO tblDetail (alias_id, path, filename) VALUES (1, '/b', 'new')"));
    EXPECT_EQ(peek.scalar("SELECT quote(PartOfSeries) FROM tblDetail WHERE filename = 'new'").toString(),
              "''");

    // Another program writes a NULL again: the next open mends it without rebuilding.
    ASSERT_TRUE(peek.db().Exec("UPDATE tblDetail SET genre = NULL WHERE id = 2"));
    EXPECT_TRUE(upgrade(path));
    EXPECT_EQ(peek.scalar("SELECT quote(genre) FROM tblDetail WHERE id = 2").toString(), "''");
}

// Album sizes are whole megabytes, an exact half going to the even number, whichever step
// or operation counts them.
TEST_F(LibraryUpgradeChain, HalfMegabytesRoundAlikeInEveryStepAndInTheBookkeeping)
{
    // One run: the version to start from, the one step to run, and the rows that make this step
    // count albums.
    struct Case {
        const char *version;
        const char *target;
        QStringList fill;
    };
    // Placeholder 1 adds a column, 2 and 3 its values for the two albums. 'Two' holds 1572864 +
    // 1048576 = 2621440 bytes, exactly 2.5 megabytes, and 'Three' holds 3670016, exactly 3.5.
    const QString files =
        "INSERT INTO tblDetail (alias_id, path, filename, album, songlength, filesize%1) VALUES "
        "(1, '/a', '1', 'Two', 1, 1572864%2), (1, '/a', '2', 'Two', 1, 1048576%2), "
        "(1, '/b', '1', 'Three', 1, 3670016%3)";
    // Three ways to an album count: rows marked -1 that are linked by name, no album rows at all
    // so that the step makes them, and linked rows without totals.
    const Case cases[] = {
        {"zv1.6",
         "zv1.61",
         {"INSERT INTO tblPictures (Pic_ID, Alias_ID, Album, OriginalLocation, NumFiles) VALUES "
          "(1, 1, 'Two', '', -1), (2, 1, 'Three', '', -1)",
          files.arg("", "", "")}},
        {"zv1.7", "zv1.72", {files.arg("", "", "")}},
        {"zv1.761",
         "zv1.762",
         {"INSERT INTO tblPictures (Pic_ID, Alias_ID, Album) VALUES (1, 1, 'Two'), (2, 1, 'Three')",
          files.arg(", PictureID", ", 1", ", 2")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        QStringList fill = {"INSERT INTO tblCollections (collection_id) VALUES (1)",
                            "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)"};
        fill << c.fill;
        const QString path = fixture(c.version, fill, QStringLiteral("mb-%1.zdf").arg(c.version));
        // The bytes are added up before rounding. Rounding each file of 'Two' first would give 2 +
        // 1 = 3, and so would rounding halves up; only the even rule on the sum gives 2.
        EXPECT_EQ(runStep(path, c.target), TVersionStepRunner::Outcome::Done);
        Peek peek(path);
        // 2.5 MB and 3.5 MB.
        EXPECT_EQ(rows(peek.db(), "SELECT Album, TotalSize FROM tblPictures ORDER BY Album"),
                  (QStringList{"Three 4", "Two 2"}));
    }
    // The same two sums put directly to the program's own rounding function, which has to agree
    // with what the steps stored: 2.5 goes down to 2 and 3.5 up to 4.
    EXPECT_EQ(WholeMegabytes(2621440), 2);
    EXPECT_EQ(WholeMegabytes(3670016), 4);
}

TEST_F(LibraryUpgradeChain, Version172MakesAlbumRowsForFilesThatHaveNone)
{
    // Files 1 to 3 have the same volume and album name as the existing row 9 but no link to it.
    // The remaining files cover a single artist, a second volume, an empty album and an empty
    // artist.
    const QString path = fixture(
        "zv1.7",
        {"INSERT INTO tblCollections (collection_id) VALUES (1)",
         "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1), (2, 1)",
         "INSERT INTO tblPictures (Pic_ID, Alias_ID, Album, artist, NumFiles) VALUES (9, 1, 'Mix', 'Old', 1)",
         "INSERT INTO tblDetail (id, alias_id, path, filename, album, artist, songlength, filesize, "
         "PictureID) VALUES "
         "(1, 1, '/a', '1', 'Mix', 'Ann', 10, 1048576, NULL), (2, 1, '/a', '2', 'Mix', 'Ann', 20, 1048576, "
         "NULL), "
         "(3, 1, '/a', '3', 'Mix', 'Bob', 30, 2097152, NULL), (4, 1, '/a', '4', 'Mix', 'Cy', 1, 1, 9), "
         "(5, 1, '/s', '5', 'Solo', 'Ann', 5, 524288, NULL), (6, 1, '/s', '6', 'Solo', 'Ann', 5, 524288, "
         "NULL), "
         "(7, 2, '/m', '7', 'Mix', 'Ann', 7, 7, NULL), (8, 1, '/u', '8', '', 'Dee', 8, 8, NULL), "
         "(9, 1, '/n', '9', 'Nameless', '', 9, 9, NULL)"});
    EXPECT_EQ(runStep(path, "zv1.72"), TVersionStepRunner::Outcome::Done);
    EXPECT_EQ(rec.Errors, QStringList());

    // Files 1 to 3 get a new 'Mix' row with 10 + 20 + 30 = 60 and 1 + 1 + 2 = 4 megabytes; row 9
    // keeps file 4 and its old values. The two halves of 'Solo' make 1 megabyte, and as both files
    // are by Ann her name is kept. Empty names get the "[Untitled ...]" texts in the album row
    // only.
    Peek peek(path);
    EXPECT_EQ(
        rows(peek.db(),
             "SELECT d.id, d.album, p.Alias_ID, p.Album, p.artist, p.NumFiles, p.TotalLength, "
             "p.TotalSize FROM tblDetail d JOIN tblPictures p ON p.Pic_ID = d.PictureID ORDER BY d.id"),
        (QStringList{"1 Mix 1 Mix Various Artists 3 60 4", "2 Mix 1 Mix Various Artists 3 60 4",
                     "3 Mix 1 Mix Various Artists 3 60 4", "4 Mix 1 Mix Old 1 - -",
                     "5 Solo 1 Solo Ann 2 10 1", "6 Solo 1 Solo Ann 2 10 1", "7 Mix 2 Mix Ann 1 7 0",
                     "8  1 [Untitled Album] Dee 1 8 0", "9 Nameless 1 Nameless [Untitled Artist] 1 9 0"}));
    // Row 9 and five new ones: 'Mix' and 'Solo', 'Mix' on volume 2, the untitled album and
    // 'Nameless'.
    EXPECT_EQ(peek.count("tblPictures"), 6);
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters. The five new rows each have their
    // own GUID; row 9 was made without one and is not counted.
    EXPECT_EQ(peek.scalar("SELECT count(DISTINCT id_guid) FROM tblPictures WHERE length(id_guid)=38").toInt(),
              5);
}

TEST_F(LibraryUpgradeChain, Version1762CountsAlbumsWithoutTotals)
{
    // Album 1 has no totals, album 2 only lacks its length, album 3 has all three and album 4 has
    // no files.
    const QString path = fixture(
        "zv1.761",
        {"INSERT INTO tblCollections (collection_id) VALUES (1)",
         "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)",
         "INSERT INTO tblPictures (Pic_ID, Alias_ID, Album, NumFiles, TotalLength, TotalSize) VALUES "
         "(1, 1, 'A', NULL, NULL, NULL), (2, 1, 'B', 5, NULL, 1), (3, 1, 'C', 9, 9, 9), (4, 1, 'D', NULL, "
         "NULL, NULL)",
         "INSERT INTO tblDetail (alias_id, path, filename, songlength, filesize, PictureID) VALUES "
         "(1, '/a', '1', 60, 1572864, 1), (1, '/a', '2', NULL, 1, 1), (1, '/b', '1', 30, 1048576, 2), "
         "(1, '/c', '1', 1, 1, 3)"});
    EXPECT_EQ(runStep(path, "zv1.762"), TVersionStepRunner::Outcome::Done);
    Peek peek(path);
    // One NULL total is enough for a new count, so the 5 files of album 2 become 1. Album 3 keeps
    // 9 9 9 although its only file does not add up to that. In album 1 the file without a length
    // adds 0, giving 60, and 1.5 megabytes and one byte round to 2. Album 4 stays NULL.
    EXPECT_EQ(
        rows(peek.db(), "SELECT Pic_ID, NumFiles, TotalLength, TotalSize FROM tblPictures ORDER BY Pic_ID"),
        (QStringList{"1 2 60 2", "2 1 30 1", "3 9 9 9", "4 - - -"}));
    EXPECT_TRUE(peek.db().ColumnNames("tblDetail").contains("PartOfSeries"));
}

TEST_F(LibraryUpgradeChain, AFailingStepIsReportedOnceAndTheChainGoesOn)
{
    // The inject statements make one step fail; report is how the message has to begin, and reason
    // is a piece of the database's own text that it has to pass on.
    struct Case {
        const char *version;
        QStringList inject;
        const char *report;
        const char *reason;
    };
    // Two means are used: a column that the step wants to add is already there, or a trigger
    // aborts one of its updates. SQLite ignores case in column names, so the planted "quality"
    // clashes with "Quality".
    const Case cases[] = {
        {"1.2",
         {"ALTER TABLE tblPictures ADD COLUMN artist TEXT"},
         "Error upgrading DB to v1.2mr1\r\r",
         "duplicate column"},
        {"1.2mr1",
         {"INSERT INTO tblCollections (collection_id) VALUES (1)",
          "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)",
          "INSERT INTO tblPictures (Alias_ID, Album, OriginalLocation) VALUES (1, 'A', '/a.jpg')",
          "CREATE TRIGGER noGuid BEFORE UPDATE OF id_guid ON tblPictures BEGIN SELECT RAISE(ABORT, 'no "
          "guid'); END"},
         "Error upgrading DB to v1.22\r\r",
         "no guid"},
        {"zv1.3",
         {"ALTER TABLE tblMix ADD COLUMN Rating INTEGER"},
         "Error upgrading DB to v1.6\r\r",
         "duplicate column"},
        {"zv1.72",
         {"ALTER TABLE tblDetail ADD COLUMN quality INTEGER"},
         "Error upgrading DB to v1.7.6\r\r",
         "duplicate column"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        rec = Recorder();
        const QString path = fixture(c.version, c.inject, QStringLiteral("lib-%1.zdf").arg(c.version));
        // False although the library reaches the current version: the result says whether every
        // step worked, not where the chain ended.
        EXPECT_FALSE(upgrade(path));
        ASSERT_EQ(rec.Errors.size(), 1);
        EXPECT_TRUE(rec.Errors.first().startsWith(c.report));
        EXPECT_TRUE(rec.Errors.first().contains(c.reason));
        EXPECT_EQ(version(path), QStringLiteral("zv1.762"));
        Peek peek(path);
        // The version text alone would not prove that the tables were changed along with it, so a
        // column of the current version is looked for as well.
        EXPECT_TRUE(peek.db().ColumnNames("tblDetail").contains("PartOfSeries"));
    }
}

TEST_F(LibraryUpgradeChain, AFailureOfTheFirstStepIsReportedAndTheVersionStillMovesOn)
{
    const QString path = fixture(QString(), {"ALTER TABLE tblDetail ADD COLUMN mixmaster INTEGER"});
    EXPECT_FALSE(upgrade(path));
    // Unlike in the test before, the number of errors is left open, because later steps may
    // stumble over what the first one did not do. Only the first message is fixed.
    ASSERT_FALSE(rec.Errors.isEmpty());
    EXPECT_TRUE(rec.Errors.first().startsWith("Error upgrading DB to v1.2\r\r"));
    EXPECT_EQ(version(path), QStringLiteral("zv1.762"));
}

TEST_F(LibraryUpgradeChain, AFailingStepLeavesNothingHalfDone)
{
    // The file table already has the album link: the step fails after it has
    // rebuilt tblDetail, added a column and renamed albums.
    const QString path =
        fixture("zv1.6", {"INSERT INTO tblCollections (collection_id) VALUES (1)",
                          "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)",
                          "INSERT INTO tblDetail (alias_id, path, filename, album) VALUES (1, '/a', '1', '')",
                          "ALTER TABLE tblDetail ADD COLUMN PictureID INTEGER"});
    // Taken with the planted PictureID column in place, so the comparison after the step expects
    // that column to be there still.
    const Shape before = shapeOf(path);
    EXPECT_EQ(runStep(path, "zv1.61"), TVersionStepRunner::Outcome::Failed);
    ASSERT_EQ(rec.Errors.size(), 1);
    EXPECT_TRUE(rec.Errors.first().startsWith("Error upgrading DB to v1.61\r\r"));
    // The busy calls are balanced on the way out of a failure too.
    EXPECT_EQ(rec.BusyDepth, 0);
    // The work of the step is undone but the version is still moved on, so the next start does not
    // run the same step again.
    EXPECT_EQ(version(path), QStringLiteral("zv1.61"));
    EXPECT_EQ(shapeOf(path), before);
    Peek peek(path);
    EXPECT_EQ(peek.column("SELECT quote(album) FROM tblDetail"), QStringList{"''"});
}

TEST_F(LibraryUpgradeChain, AFailingOrphanDeleteIsReported)
{
    // The library is current, so the one thing left to fail is the clean-up of albums without
    // files, which the trigger stops.
    const QString path = fixture("zv1.762", {"INSERT INTO tblPictures (Album) VALUES ('orphan')",
                                             "CREATE TRIGGER keep BEFORE DELETE ON tblPictures "
                                             "BEGIN SELECT RAISE(ABORT, 'kept by trigger'); END"});
    // A clean-up refused by the database makes the run fail. One kept out by another program's
    // lock does not, as the next test shows.
    EXPECT_FALSE(upgrade(path));
    ASSERT_EQ(rec.Errors.size(), 1);
    EXPECT_TRUE(rec.Errors.first().startsWith("Error deleting unused albums\r\r"));
    EXPECT_TRUE(rec.Errors.first().contains("kept by trigger"));
    Peek peek(path);
    EXPECT_EQ(peek.count("tblPictures"), 1);
}

// Another program writes to the library while it is opened, and nobody waits for it here:
// a library that needs no upgrade still opens, the one message names the library and the
// other program, and the albums stay for the next start; nothing else is tried that would
// meet the same write.
TEST_F(LibraryUpgradeChain, AnOrphanDeleteKeptOutByAnotherProgramNamesTheLibraryAndFailsNothing)
{
    const QString path = freshLibrary();
    {
        // The block closes this connection before the lock is taken, so the test itself has
        // nothing open that could get in the holder's way.
        Peek peek(path);
        ASSERT_TRUE(peek.db().Exec("INSERT INTO tblPictures (Album) VALUES ('orphan')"));
    }
    TSqlConnection db(QStringLiteral("DBEConnection"));
    ASSERT_TRUE(db.Open(path)) << db.LastError().toStdString();
    // SQLite then reports a busy library at once, where it would otherwise wait for the lock to
    // go.
    ASSERT_TRUE(db.Exec("PRAGMA busy_timeout = 0"));
    locktest::TLockHolder holder;
    ASSERT_TRUE(holder.Hold(path, dir.path()));
    // Called directly and not through upgrade(), which would open a connection without the zero
    // timeout and return only a bool, while this test needs Reason and KeptOut.
    const TLibraryUpgradeOutcome outcome = RunLibraryUpgrade(db, host, dataFolder());
    EXPECT_TRUE(outcome.Ok) << outcome.Reason.toStdString();
    const QString said = "Another program is writing to the library \"" +
                         QDir::toNativeSeparators(db.FileName()) +
                         "\". The albums left without files are deleted at the next start.";
    // The same text goes to the user once and back to the caller in KeptOut.
    EXPECT_EQ(rec.Errors, QStringList{said});
    EXPECT_EQ(outcome.KeptOut, said);
    db.Close();
    // The other program has to have ended and let go of its lock before the library is opened
    // again for the last check.
    ASSERT_TRUE(holder.Finished());
    Peek peek(path);
    EXPECT_EQ(peek.count("tblPictures"), 1);
}

// A version this program does not know (a newer program wrote it): nothing is done to the
// library, not even the orphan clean-up or the safety copy, and the run says it failed.
TEST_F(LibraryUpgradeChain, AnUnknownVersionIsLeftAsItIs)
{
    // Apart from its version the library offers work to do: an album without files that the
    // clean-up would delete, and a used album without totals.
    const QString path = fixture(
        "zv1.762",
        {"UPDATE tblVersion SET version='zv9.9'", "INSERT INTO tblCollections (collection_id) VALUES (1)",
         "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)",
         "INSERT INTO tblPictures (Pic_ID, Album, NumFiles) VALUES (1, 'used', NULL), (2, 'orphan', NULL)",
         "INSERT INTO tblDetail (alias_id, path, filename, PictureID) VALUES (1, '/m', 'a.mp3', 1)"});
    const Shape before = shapeOf(path);
    EXPECT_FALSE(upgrade(path));
    // The failure is told by the return value alone; no message, notice, progress text or busy
    // call goes to the host.
    EXPECT_EQ(rec.Errors, QStringList());
    EXPECT_EQ(rec.BusyCalls, 0);
    EXPECT_EQ(rec.Information, QStringList());
    EXPECT_EQ(rec.Progress, QStringList());
    EXPECT_EQ(version(path), QStringLiteral("zv9.9"));
    EXPECT_EQ(shapeOf(path), before);
    Peek peek(path);
    EXPECT_EQ(peek.column("SELECT Album FROM tblPictures ORDER BY Pic_ID"), (QStringList{"used", "orphan"}));
    EXPECT_TRUE(peek.scalar("SELECT NumFiles FROM tblPictures").isNull());
    // The name a safety copy would have: the library's own with "~" added.
    EXPECT_FALSE(QFileInfo::exists(path + "~"));
}

TEST_F(LibraryUpgradeChain, AFailedAlbumCountEndsTheCountButNotTheStep)
{
    // The trigger refuses the new count of album 2 only, so albums 1 and 3 could both be counted
    // if the loop reached them.
    const QString path = fixture(
        "zv1.6", {"INSERT INTO tblCollections (collection_id) VALUES (1)",
                  "INSERT INTO tblAliases (alias_id, collection_id) VALUES (1, 1)",
                  "INSERT INTO tblPictures (Pic_ID, Alias_ID, Album, NumFiles) VALUES (1, 1, 'A', -1), (2, "
                  "1, 'B', -1), "
                  "(3, 1, 'C', -1)",
                  "INSERT INTO tblDetail (alias_id, path, filename, album, songlength, filesize) VALUES "
                  "(1, '/a', '1', 'A', 1, 1), (1, '/b', '1', 'B', 2, 2), (1, '/c', '1', 'C', 3, 3)",
                  "CREATE TRIGGER stuck BEFORE UPDATE OF NumFiles ON tblPictures WHEN NEW.Pic_ID = 2 "
                  "BEGIN SELECT RAISE(ABORT, 'album 2 is stuck'); END"});
    // The outcome is Done even though a message was given: the count does not decide whether the
    // step succeeded.
    EXPECT_EQ(runStep(path, "zv1.61"), TVersionStepRunner::Outcome::Done);
    ASSERT_EQ(rec.Errors.size(), 1);
    EXPECT_TRUE(rec.Errors.first().startsWith("Upgrade DB Error: "));
    EXPECT_TRUE(rec.Errors.first().contains("album 2 is stuck"));
    // The index counts from 0, so 1 is the second album, B.
    EXPECT_TRUE(rec.Errors.first().endsWith(" - Index: 1"));
    Peek peek(path);
    // A was counted before the failure and keeps its 1. B kept its -1 because its update was
    // refused, and C because the count stopped before it.
    EXPECT_EQ(peek.column("SELECT NumFiles FROM tblPictures ORDER BY Pic_ID"),
              (QStringList{"1", "-1", "-1"}));
    // Everything else of the step stays.
    EXPECT_EQ(peek.column("SELECT PictureID FROM tblDetail ORDER BY id"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(version(path), QStringLiteral("zv1.61"));
}
