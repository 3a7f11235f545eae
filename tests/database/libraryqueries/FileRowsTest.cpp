// File rows through the library module: slices deleted and moved all or nothing,
// failures journalled, folders stored without trailing "/", names compared exactly,
// and the column updates that reach only files that are not on disk.
#include "LibraryQueriesSupport.h"

#include "foundation/core/ToolFileList.h"

#include <gtest/gtest.h>

using libraryqueries::Journal;
using libraryqueries::Library;

namespace {

// n rows on volume 1 named f1.mp3 ... fn.mp3 in "/m"; their ids are 1..n on a fresh library.
void insertRows(Library &lib, int n)
{
    // The recursive query counts from 1 and stops at n, so n = 3 gives f1.mp3 to f3.mp3 in a
    // single statement. Its first row does not depend on n, so n must be at least 1.
    ASSERT_TRUE(lib.db().Exec(
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                       "INSERT INTO tblDetail (id, alias_id, path, filename) "
                       "SELECT x, 1, '/m', 'f' || x || '.mp3' FROM c"),
        {n}))
        << lib.db().LastError().toStdString();
}

// Both ends are included: 3 gives 1, 2, 3, and 0 gives an empty list.
QList<qint64> idsUpTo(qint64 n)
{
    QList<qint64> ids;
    for (qint64 id = 1; id <= n; ++id)
        ids << id;
    return ids;
}

// A statement on the row with that id fails from now on.
void spoilRow(Library &lib, const char *event, qint64 id)
{
    // The event must be DELETE or UPDATE, since an INSERT has no OLD row. ABORT undoes the failing
    // statement but leaves an open transaction open, so any further undoing is up to the library.
    // The trigger name is fixed: a second trigger on the same connection needs another name.
    ASSERT_TRUE(
        lib.db().Exec(QStringLiteral("CREATE TEMP TRIGGER spoil BEFORE %1 ON tblDetail WHEN OLD.id = %2 "
                                     "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                          .arg(QLatin1String(event))
                          .arg(id)))
        << lib.db().LastError().toStdString();
}

} // namespace

// One row more than there are ids, so the survivor f40001.mp3 shows that the slices cover the list
// exactly and reach no further. An empty list counts as success.
TEST(LibraryFileRows, FortyThousandIdsGoInOneCall)
{
    Library lib;
    insertRows(lib, 40001);
    EXPECT_TRUE(lib.data().DeleteFileRecords(idsUpTo(40000)));
    EXPECT_EQ(lib.count("tblDetail"), 1);
    EXPECT_EQ(lib.scalar("SELECT filename FROM tblDetail").toString(), QStringLiteral("f40001.mp3"));
    EXPECT_TRUE(lib.data().DeleteFileRecords({}));
}

TEST(LibraryFileRows, AFailingSliceKeepsEveryRowAndIsJournalled)
{
    Library lib;
    insertRows(lib, 40000);
    // Far into the list, so that rows deleted before the failure have to come back for the count
    // to be 40000 again.
    spoilRow(lib, "DELETE", 30000);
    Journal journal;
    EXPECT_FALSE(lib.data().DeleteFileRecords(idsUpTo(40000)));
    EXPECT_EQ(lib.count("tblDetail"), 40000);
    // One entry for the whole call, naming the method and carrying the database's own error text.
    ASSERT_EQ(journal.errors().size(), 1);
    EXPECT_TRUE(journal.errors()[0].contains("DeleteFileRecords")) << journal.errors()[0].toStdString();
    EXPECT_TRUE(journal.errors()[0].contains("injected failure"));
    // A transaction left open here would swallow the caller's later work.
    EXPECT_FALSE(lib.db().InTransaction());
}

// Inside a transaction of the caller only this call's slices are undone.
TEST(LibraryFileRows, AFailingSliceInsideTheCallersTransactionUndoesOnlyItself)
{
    // The sum at the end is 2000 rows plus mine.mp3, less the two deleted after the failure: 1999.
    // Had the failure undone the caller's transaction, mine.mp3 would be gone; had it kept part of
    // the failed call, the count would be lower.
    Library lib;
    insertRows(lib, 2000);
    spoilRow(lib, "DELETE", 1500);
    ASSERT_TRUE(lib.db().BeginTrans());
    ASSERT_TRUE(
        lib.db().Exec("INSERT INTO tblDetail (alias_id, path, filename) VALUES (1, '/m', 'mine.mp3')"));
    EXPECT_FALSE(lib.data().DeleteFileRecords(idsUpTo(2000)));
    EXPECT_TRUE(lib.db().InTransaction());
    // The caller's transaction must remain usable after the failure, not merely open.
    EXPECT_TRUE(lib.data().DeleteFileRecords({1, 2}));
    ASSERT_TRUE(lib.db().CommitTrans());
    EXPECT_EQ(lib.count("tblDetail"), 1999);
    EXPECT_EQ(lib.scalar("SELECT count(*) FROM tblDetail WHERE filename = 'mine.mp3'").toInt(), 1);
}

TEST(LibraryFileRows, SwallowedFailuresAreJournalledAndAnsweredFalse)
{
    Library lib;
    insertRows(lib, 3);
    spoilRow(lib, "UPDATE", 2);
    // Written out by hand because spoilRow has already used the trigger name "spoil" on this
    // connection.
    ASSERT_TRUE(lib.db().Exec("CREATE TEMP TRIGGER spoilDelete BEFORE DELETE ON tblDetail WHEN OLD.id = 2 "
                              "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    Journal journal;
    EXPECT_FALSE(lib.data().DeleteFileRecord(2));
    EXPECT_FALSE(lib.data().SetFileLocation(2, "/n/g.mp3"));
    // Row 2 fails in the middle of the list, yet row 1 must not keep its new folder: the call
    // moves all its rows or none.
    EXPECT_FALSE(lib.data().SetPathOfIds({1, 2, 3}, "/n"));
    EXPECT_EQ(lib.column("SELECT path || '/' || filename FROM tblDetail ORDER BY id"),
              (QStringList{"/m/f1.mp3", "/m/f2.mp3", "/m/f3.mp3"}));
    const QStringList errors = journal.errors();
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].contains("DeleteFileRecord"));
    EXPECT_TRUE(errors[1].contains("SetFileLocation"));
    EXPECT_TRUE(errors[2].contains("SetPathOfIds"));

    // The rows that do not fail still move.
    EXPECT_TRUE(lib.data().SetFileLocation(1, "/n/other/g.mp3"));
    EXPECT_TRUE(lib.data().DeleteFileRecord(3));
    EXPECT_EQ(lib.column("SELECT path || '|' || filename FROM tblDetail ORDER BY id"),
              (QStringList{"/n/other|g.mp3", "/m|f2.mp3"}));
}

TEST(LibraryFileRows, FoldersAreStoredWithoutTrailingSeparator)
{
    Library lib;
    insertRows(lib, 3);
    // Row 2 is left out of the ids and gets its place from SetFileLocation, so the result shows
    // both methods side by side. The case of "Song.MP3" is kept.
    EXPECT_TRUE(lib.data().SetPathOfIds({1, 3}, "/new/place/"));
    EXPECT_TRUE(lib.data().SetFileLocation(2, "/other/Song.MP3"));
    EXPECT_EQ(lib.column("SELECT path || '|' || filename FROM tblDetail ORDER BY id"),
              (QStringList{"/new/place|f1.mp3", "/other|Song.MP3", "/new/place|f3.mp3"}));
    lib.data().SetFileVolume(2, 2);
    EXPECT_EQ(lib.scalar("SELECT alias_id FROM tblDetail WHERE id = 2").toInt(), 2);
}

TEST(LibraryFileRows, RenamedFilesMoveTheirRowsByExactName)
{
    Library lib;
    ASSERT_TRUE(
        lib.db().Exec("INSERT INTO tblDetail (alias_id, path, filename) VALUES "
                      "(1, '/m', 'A.MP3'), (1, '/m', 'a.mp3'), (1, '/m', 'b.mp3'), (1, '/m', 'c.mp3')"));
    // Positions in the list count from 0 and are not the row ids given to AddFile: position 1 is
    // row 3. Just position 0 is both renamed and processed, so one row moves, and a.mp3, which
    // differs from A.MP3 in case alone, stays.
    TToolFileList list;
    list.AddFile("/m/A.MP3", 1);
    list.AddFile("/m/b.mp3", 3);
    list.AddFile("/m/c.mp3", 4);
    list.SetRenamed(0, "/m/A.MP3", "/n/Renamed.mp3");
    list.SetProcessed(0, true);
    list.SetRenamed(1, "/m/b.mp3", "/n/b2.mp3"); // renamed but not marked processed
    list.SetProcessed(2, true);                  // processed, never renamed
    lib.data().MoveFileRecords(list);
    EXPECT_EQ(lib.column("SELECT path || '|' || filename FROM tblDetail ORDER BY id"),
              (QStringList{"/n|Renamed.mp3", "/m|a.mp3", "/m|b.mp3", "/m|c.mp3"}));

    // Takes just the folder from the second path: the row goes to "/x/y" but keeps the name a.mp3,
    // and "whatever.mp3" is ignored.
    lib.data().SetPathOfFile("/m/a.mp3", "/x/y/whatever.mp3");
    EXPECT_EQ(lib.column("SELECT path || '|' || filename FROM tblDetail ORDER BY id"),
              (QStringList{"/n|Renamed.mp3", "/x/y|a.mp3", "/m|b.mp3", "/m|c.mp3"}));
}

TEST(LibraryFileRows, PictureIdOfARow)
{
    Library lib;
    ASSERT_TRUE(lib.db().Exec("INSERT INTO tblPictures (Pic_ID, Album) VALUES (7, 'X')"));
    ASSERT_TRUE(lib.db().Exec("INSERT INTO tblDetail (id, alias_id, path, filename, PictureID) VALUES "
                              "(1, 1, '/m', 'a.mp3', 7), (2, 1, '/m', 'b.mp3', NULL)"));
    EXPECT_EQ(lib.data().GetFilePictureId(1), 7);
    // A row without a picture and an id without a row give the same answer, so -1 does not tell a
    // caller whether the file exists.
    EXPECT_EQ(lib.data().GetFilePictureId(2), -1);
    EXPECT_EQ(lib.data().GetFilePictureId(99), -1);
}

// The batch updates bring only the rows of unreachable files into line; empty texts
// are stored as ''.
TEST(LibraryFileRows, ColumnUpdatesReachOnlyMissingFiles)
{
    Library lib;
    const QString present = lib.write("present.mp3", {"A", "T", "X", "", ""});
    // Named but not written to disk. Both rows share one folder and the same starting values, so
    // the existence of the file is the one difference that can explain the results.
    const QString missing = lib.home.file("music/missing.mp3");
    const QString folder = QFileInfo(present).absolutePath();
    ASSERT_TRUE(
        lib.db().Exec("INSERT INTO tblDetail (alias_id, path, filename, artist, genre, rating, releasetype, "
                      "Quality, recyear) VALUES (1, ?, 'present.mp3', 'A', 'G', 1, 1, 1, 1990), "
                      "(1, ?, 'missing.mp3', 'A', 'G', 1, 1, 1, 1990)",
                      {folder, folder}));
    auto &data = lib.data();
    const QStringList both{present, missing};
    data.SetRatingOfFiles(both, 4);
    data.SetReleaseTypeOfFiles(both, 3);
    data.SetQualityOfFiles(both, 5);
    data.SetRecordingYearOfFiles(both, 2001);
    // A null QString must arrive as an empty text and not as NULL.
    data.SetArtistOfFiles(both, QString());
    data.SetGenreOfFiles(both, "Jazz");
    // quote() makes the difference visible: an empty text prints as '' and a NULL as the word
    // NULL. Without it, a NULL artist would turn the whole joined string into NULL.
    const QString sql = "SELECT rating || ',' || releasetype || ',' || Quality || ',' || recyear || ',' || "
                        "quote(artist) || ',' || genre FROM tblDetail WHERE filename = ?";
    EXPECT_EQ(lib.scalar(sql, {"present.mp3"}).toString(), QStringLiteral("1,1,1,1990,'A',G"));
    EXPECT_EQ(lib.scalar(sql, {"missing.mp3"}).toString(), QStringLiteral("4,3,5,2001,'',Jazz"));
}
