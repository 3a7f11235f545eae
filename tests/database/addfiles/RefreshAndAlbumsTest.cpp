// Bringing rows and albums back in step: refresh, totals, the album commit, the
// audio-CD insert and the small album queries.
#include "AddFilesSupport.h"

#include "database/addtodbwizard/LibraryLockHolder.h"

#include "tagmodel/SubtrackManager.h"

#include <gtest/gtest.h>

using namespace addfiles;

namespace {

// The two titles come back as tblMix rows, in this order, in the tests that put this text into a
// file's "#Zelvar2 MixTag" tag. It is turned into Latin-1 bytes because the tag values handed to
// Library::write are byte texts.
QByteArray twoSubtracks()
{
    TSubtrack a;
    a.Title = QStringLiteral("first");
    TSubtrack b;
    b.Title = QStringLiteral("second");
    return BuildTracksXML({a, b}).toLatin1();
}

// Writes a bare tblDetail row behind the module's back, so the album's stored totals stay as they
// were until a test calls UpdateAlbumTotals or CommitAlbumChanges. The insert is checked with
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
int insertFileRow(Library &lib, int pictureId, qint64 size, int length, const QString &artist)
{
    // The counter lives as long as the process, so file names differ across tests as well as
    // within one. No test may count on a particular number.
    static int n = 0;
    EXPECT_TRUE(
        lib.db().Exec("INSERT INTO tblDetail (alias_id, path, filename, filesize, songlength, artist, "
                      "PictureID) VALUES (1, '/x', ?, ?, ?, ?, ?)",
                      {QStringLiteral("f%1.mp3").arg(++n), size, length, artist, pictureId}));
    // The highest id is the new row's as long as ids only grow. After a failed insert this would
    // be an older row's id, or 0 in an empty table.
    return lib.scalar("SELECT max(id) FROM tblDetail").toInt();
}

} // namespace

TEST(RowRefresh, EveryRowOfAFileOnTwoVolumesIsUpdated)
{
    Library lib;
    const QString file = lib.write("both.mp3", {"Old", "Title", "Album", "1990", "03/10"});
    ASSERT_TRUE(lib.module->AddFiles(1, {file}, false, false));
    // The same path on a second volume gets its own row and its own album, which is why two
    // distinct PictureIDs are expected below.
    ASSERT_TRUE(lib.module->AddFiles(2, {file}, false, false));
    lib.write("both.mp3", {"New", "Other", "Album", "1991", "04/10"});
    // The refresh is given only the path, no volume or row id, so it has to reach both rows by
    // itself.
    const TRowRefresh refresh = lib.module->RefreshFileRecord(file);
    EXPECT_EQ(refresh.Outcome, TRowRefresh::Updated);
    EXPECT_EQ(refresh.FileName, file);
    EXPECT_EQ(lib.column("SELECT artist FROM tblDetail"), (QStringList{"New", "New"}));
    EXPECT_EQ(lib.column("SELECT title FROM tblDetail"), (QStringList{"Other", "Other"}));
    EXPECT_EQ(lib.column("SELECT recyear FROM tblDetail"), (QStringList{"1991", "1991"}));
    EXPECT_EQ(lib.column("SELECT track FROM tblDetail"), (QStringList{"04/10", "04/10"}));
    EXPECT_EQ(lib.column("SELECT artistsortorder FROM tblDetail"), (QStringList{"New", "New"}));
    // A refresh does not move a file to another album.
    EXPECT_EQ(lib.scalar("SELECT count(DISTINCT PictureID) FROM tblDetail").toInt(), 2);
    EXPECT_TRUE(lib.rec.Errors.isEmpty());
}

TEST(RowRefresh, AFileWithoutRowChangesNothing)
{
    Library lib;
    const QString stored = lib.write("stored.mp3", {"A", "T", "X", "", ""});
    ASSERT_TRUE(lib.module->AddFiles(1, {stored}, false, false));
    const QString other = lib.write("other.mp3", {"B", "T", "X", "", ""});
    // A file without a row has an outcome of its own, apart from a refused update, and the refresh
    // does not add it to the library.
    EXPECT_EQ(lib.module->RefreshFileRecord(other).Outcome, TRowRefresh::NotStored);
    // The list returned holds only the files whose rows should have changed and did not. Neither
    // file has a row, so neither is in it, although gone.mp3 is not even on disk.
    EXPECT_TRUE(lib.module->RefreshFileRecords({other, lib.home.file("music/gone.mp3")}).isEmpty());
    EXPECT_EQ(lib.count("tblDetail"), 1);
    EXPECT_EQ(lib.scalar("SELECT artist FROM tblDetail").toString(), "A");
    EXPECT_TRUE(lib.rec.Errors.isEmpty());
}

// The caller is told, and says it once for all its files: the module shows nothing.
TEST(RowRefresh, AFileThatCannotBeReadIsToldToTheCaller)
{
    Library lib;
    const QString file = lib.write("vanishing.mp3", {"A", "T", "X", "", ""});
    ASSERT_TRUE(lib.module->AddFiles(1, {file}, false, false));
    // Two rows for one file: the result below still has one entry, since refusals are counted by
    // file and not by row.
    ASSERT_TRUE(lib.module->AddFiles(2, {file}, false, false));
    QFile::remove(file);
    const QList<TRowRefresh> refused = lib.module->RefreshFileRecords({file});
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0].Outcome, TRowRefresh::NotUpdated);
    EXPECT_EQ(refused[0].FileName, file);
    EXPECT_FALSE(refused[0].Reason.isEmpty());
    // This flag separates a locked library from a fault of the file itself. Only the first kind is
    // put aside in StaleFiles for another try, and RowsNotUpdatedText words the two differently.
    EXPECT_FALSE(refused[0].LibraryBusy());
    EXPECT_TRUE(lib.rec.Errors.isEmpty()) << lib.rec.Errors.join("|").toStdString();
    EXPECT_EQ(lib.column("SELECT artist FROM tblDetail"), (QStringList{"A", "A"}));
    // Not the library's fault: nothing to try again later.
    EXPECT_TRUE(lib.module->StaleFiles().isEmpty());
    const QString text = lib.module->RowsNotUpdatedText(refused);
    EXPECT_TRUE(text.startsWith("The library rows of these files were not updated:")) << text.toStdString();
    EXPECT_TRUE(text.contains(file + ": " + refused[0].Reason)) << text.toStdString();
}

// Another program writes to the library and nobody waits for it here: the rows keep their
// values, the caller is told why, and the files wait until the library is free again.
TEST(RowRefresh, RowsAnotherProgramsWriteKeptOutFollowOnceTheLibraryIsFree)
{
    Library lib;
    const QString first = lib.write("first.mp3", {"Old", "T", "X", "", ""});
    const QString second = lib.write("second.mp3", {"Old", "T", "X", "", ""});
    ASSERT_TRUE(lib.module->AddFiles(1, {first, second}, false, false));
    lib.write("first.mp3", {"New", "T", "X", "", ""});
    lib.write("second.mp3", {"New", "T", "X", "", ""});
    // With no busy timeout SQLite reports the lock at once. Otherwise each refused write below
    // could first wait for the lock to go away.
    ASSERT_TRUE(lib.db().Exec("PRAGMA busy_timeout = 0"));
    locktest::TLockHolder holder;
    // The lock is taken only now because the adds above have to write to the library themselves.
    ASSERT_TRUE(holder.Hold(lib.db().FileName(), lib.home.path()));

    const TRowRefresh refused = lib.module->RefreshFileRecord(first);
    EXPECT_EQ(refused.Outcome, TRowRefresh::NotUpdated);
    EXPECT_TRUE(refused.LibraryBusy()) << refused.Reason.toStdString();
    const QList<TRowRefresh> refusedToo = lib.module->RefreshFileRecords({second});
    ASSERT_EQ(refusedToo.size(), 1);
    // The single refresh and the list refresh feed the same queue, which keeps the order in which
    // the files were refused.
    EXPECT_EQ(lib.module->StaleFiles(), (QStringList{first, second}));
    // The return value counts the files brought up to date. A try that meets the lock again
    // returns 0 and leaves both files in the queue, each still there once.
    EXPECT_EQ(lib.module->RefreshStaleFiles(), 0);
    EXPECT_EQ(lib.module->StaleFiles(), (QStringList{first, second}));
    EXPECT_EQ(lib.column("SELECT artist FROM tblDetail ORDER BY id"), (QStringList{"Old", "Old"}));
    EXPECT_TRUE(lib.rec.Errors.isEmpty()) << lib.rec.Errors.join("|").toStdString();
    // For a busy library the reason is given once, at the top, and the files follow as bare paths.
    // In the test above, with an unreadable file, each path carries its own reason.
    const QString text = lib.module->RowsNotUpdatedText({refused, refusedToo[0]});
    EXPECT_EQ(text, "Another program is writing to the library \"" + lib.db().FileName() +
                        "\". The library rows of these files were not updated; they are brought up to "
                        "date once it has finished:\n\n" +
                        first + "\n" + second);

    ASSERT_TRUE(holder.Finished());
    // Both files go through now and leave the queue. The new tags are read from the files at this
    // point, so the rows get "New" although the first tries failed.
    EXPECT_EQ(lib.module->RefreshStaleFiles(), 2);
    EXPECT_TRUE(lib.module->StaleFiles().isEmpty());
    EXPECT_EQ(lib.column("SELECT artist FROM tblDetail ORDER BY id"), (QStringList{"New", "New"}));
}

TEST(RowRefresh, TheEditorsRefreshKeepsTheSubtracks)
{
    Library lib;
    const QString file =
        lib.write("mix.mp3", {"DJ", "Set", "Live", "", "", {{"#Zelvar2 MixTag", twoSubtracks()}}});
    ASSERT_TRUE(lib.module->AddFiles(1, {file}, false, false));
    const QString id = lib.scalar("SELECT id FROM tblDetail").toString();
    // Read before the next statement overwrites it, so that the check further down can show that 5
    // is not by chance the file's true size.
    const qint64 size = lib.scalar("SELECT filesize FROM tblDetail").toLongLong();
    // Planted values that no refresh would produce from this file: whichever column still holds
    // its value afterwards was not written.
    lib.db().Exec("UPDATE tblDetail SET tags = 77, filesize = 5");

    lib.write("mix.mp3", {"DJ2", "Set", "Live", "", "", {{"#Zelvar2 MixTag", twoSubtracks()}}});
    lib.module->RefreshFileRecordFromEditor(id, file);
    EXPECT_EQ(lib.scalar("SELECT artist FROM tblDetail").toString(), "DJ2");
    EXPECT_EQ(lib.scalar("SELECT mixmaster FROM tblDetail").toInt(), 1);
    // The subtracks are rebuilt from the tag and replace the old ones. If the old rows were left
    // in place there would be four here, and four links in tblDetail_mix.
    EXPECT_EQ(lib.column("SELECT title FROM tblMix ORDER BY mix_id"), (QStringList{"first", "second"}));
    EXPECT_EQ(lib.count("tblDetail_mix"), 2);
    // Neither the tag kind nor the file size is touched from the editor.
    EXPECT_EQ(lib.scalar("SELECT tags FROM tblDetail").toInt(), 77);
    EXPECT_EQ(lib.scalar("SELECT filesize FROM tblDetail").toInt(), 5);
    EXPECT_NE(size, 5);

    // The ordinary refresh rebuilds them the same way.
    EXPECT_EQ(lib.module->RefreshFileRecord(file).Outcome, TRowRefresh::Updated);
    EXPECT_EQ(lib.count("tblMix"), 2);
    // Here the two refreshes part: the ordinary one writes the real size over the planted 5, which
    // the editor's refresh had left alone.
    EXPECT_EQ(lib.scalar("SELECT filesize FROM tblDetail").toLongLong(), QFileInfo(file).size());

    // Not a number, or a file that is gone: nothing happens.
    lib.module->RefreshFileRecordFromEditor("x", file);
    // The id is a good one this time and only the file is missing. The subtracks must survive
    // that, so the old ones may not be deleted before the file is known to be readable.
    lib.module->RefreshFileRecordFromEditor(id, lib.home.file("music/none.mp3"));
    EXPECT_EQ(lib.count("tblMix"), 2);
}

TEST(AlbumBookkeeping, TotalsRoundToWholeMegabytesAndNameTheArtist)
{
    Library lib;
    const int album = lib.module->AddAlbumRow(TManagementDataModule::NewGuid(), "Three");
    // Three files of 1,000,000 bytes make 3,000,000 bytes, which is 2.86 MB of 1,048,576 bytes
    // each and rounds to 3. Cutting off the fraction would give 2.
    for (int i = 0; i < 3; ++i)
        insertFileRow(lib, album, 1000000, 100, "Same");
    lib.module->UpdateAlbumTotals(album);
    EXPECT_EQ(lib.scalar("SELECT TotalSize FROM tblPictures WHERE Pic_ID = ?", {album}).toInt(), 3);
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {album}).toInt(), 3);
    EXPECT_EQ(lib.scalar("SELECT TotalLength FROM tblPictures WHERE Pic_ID = ?", {album}).toInt(), 300);
    EXPECT_EQ(lib.scalar("SELECT Artist FROM tblPictures WHERE Pic_ID = ?", {album}).toString(), "Same");
    // With no size and no length this row leaves those totals alone and brings in only a second
    // artist.
    insertFileRow(lib, album, 0, 0, "Other");
    lib.module->UpdateAlbumTotals(album);
    // An album with more than one artist gets this fixed text in its Artist column instead of a
    // name. It is stored data, so changing it would no longer match the rows that existing
    // libraries hold.
    EXPECT_EQ(lib.scalar("SELECT Artist FROM tblPictures WHERE Pic_ID = ?", {album}).toString(),
              "DBENewAlbumFrameFrame 15");

    // 2.5 MB: an exact half goes to the even number, as in the upgrade steps.
    const int half = lib.module->AddAlbumRow(TManagementDataModule::NewGuid(), "Half");
    // 2,097,152 and 524,288 bytes add up to 2,621,440, exactly 2.5 MB. The even neighbour is 2,
    // where rounding halves up would give 3.
    insertFileRow(lib, half, 2 * 1048576, 1, "Same");
    insertFileRow(lib, half, 524288, 1, "Same");
    lib.module->UpdateAlbumTotals(half);
    EXPECT_EQ(lib.scalar("SELECT TotalSize FROM tblPictures WHERE Pic_ID = ?", {half}).toInt(), 2);

    // No files: the old totals stay.
    const int empty = lib.module->AddAlbumRow(TManagementDataModule::NewGuid(), "Empty");
    lib.db().Exec("UPDATE tblPictures SET NumFiles = 9, Artist = 'kept' WHERE Pic_ID = ?", {empty});
    lib.module->UpdateAlbumTotals(empty);
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {empty}).toInt(), 9);
    EXPECT_EQ(lib.scalar("SELECT Artist FROM tblPictures WHERE Pic_ID = ?", {empty}).toString(), "kept");

    // The cases sit around the halves. 524,287 bytes are just under half a megabyte and give 0,
    // 524,288 are exactly half and go to the even 0, and 524,289 give 1. 1.5 MB goes up to 2 and
    // 2.5 MB goes down to 2.
    const struct {
        qint64 bytes;
        qint64 mb;
    } rounding[] = {{0, 0}, {524287, 0}, {524288, 0}, {524289, 1}, {1572864, 2}, {2621440, 2}, {3000000, 3}};
    for (const auto &r : rounding)
        EXPECT_EQ(WholeMegabytes(r.bytes), r.mb) << r.bytes;
}

TEST(AlbumBookkeeping, CommitPassesOverAnAlbumWithoutFiles)
{
    Library lib;
    const QString emptyGuid = TManagementDataModule::NewGuid();
    const QString fullGuid = TManagementDataModule::NewGuid();
    const int empty = lib.module->FindOrCreateAlbumByGuid(-1, emptyGuid, "Nothing");
    const int full = lib.module->FindOrCreateAlbumByGuid(-1, fullGuid, "Something");
    // The row is inserted after the album was made and without touching its totals, so the numbers
    // checked below can only come from the commit.
    insertFileRow(lib, full, 2 * 1048576, 42, "Art");
    EXPECT_NO_THROW(lib.module->CommitAlbumChanges(false));
    // NULL, not 0: the commit did not write to this album at all.
    EXPECT_TRUE(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {empty}).isNull());
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {full}).toInt(), 1);
    EXPECT_EQ(lib.scalar("SELECT TotalSize FROM tblPictures WHERE Pic_ID = ?", {full}).toInt(), 2);
    EXPECT_EQ(lib.scalar("SELECT TotalLength FROM tblPictures WHERE Pic_ID = ?", {full}).toInt(), 42);
}

TEST(AlbumBookkeeping, FindOrCreateByGuidMakesOneRowAndRecordsItOnce)
{
    Library lib;
    const QString guid = TManagementDataModule::NewGuid();
    const int first = lib.module->FindOrCreateAlbumByGuid(7, guid, QString());
    // The GUID is compared without regard to case, and the name passed for an album that exists
    // already is not used: the row keeps the name it was created with.
    EXPECT_EQ(lib.module->FindOrCreateAlbumByGuid(7, guid.toLower(), "ignored"), first);
    EXPECT_EQ(lib.count("tblPictures"), 1);
    // The first call passed no name, so the placeholder was stored in its place.
    EXPECT_EQ(lib.scalar("SELECT album FROM tblPictures").toString(), "[Untitled Album]");
    ASSERT_EQ(lib.module->NewAlbumList().Count(), 1);
    // Two calls but one entry, since only the call that creates the row records the pair.
    // CommitAlbumChanges uses such pairs to carry pictures over from a replaced album, as a later
    // test shows.
    ASSERT_EQ(lib.module->OldNewIdList().Count(), 1);
    // No album in this fresh library was replaced, so the 7 shows that the old id is noted just as
    // the caller gave it.
    EXPECT_EQ(lib.module->OldNewIdList().Items(0).OldId, 7);
    EXPECT_EQ(lib.module->OldNewIdList().Items(0).NewId, first);
    EXPECT_EQ(lib.module->GetLastPictureId(), first);
    lib.module->ClearTempLists();
    EXPECT_EQ(lib.module->NewAlbumList().Count(), 0);
    EXPECT_EQ(lib.module->OldNewIdList().Count(), 0);
}

TEST(AlbumBookkeeping, UntitledFilesShareOneAlbumAcrossBatches)
{
    Library lib;
    ASSERT_TRUE(lib.module->AddFiles(1, {lib.write("u1.mp3", {"A", "T", "", "", ""})}, false, false));
    // A separate call with another artist. A file without an album name has to find the untitled
    // album made by the earlier call instead of starting a second one.
    ASSERT_TRUE(lib.module->AddFiles(1, {lib.write("u2.mp3", {"B", "T", "", "", ""})}, false, false));
    EXPECT_EQ(lib.count("tblPictures"), 1);
    const int id = lib.module->FindUntitledAlbumId();
    ASSERT_NE(id, -1);
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {id}).toInt(), 2);
    QString guid;
    // The GUID is handed back through the argument. As the album exists, the call returns its id
    // and its stored GUID and creates nothing.
    EXPECT_EQ(lib.module->FindOrCreateUntitledAlbum(guid), id);
    EXPECT_EQ(lib.scalar("SELECT id_guid FROM tblPictures").toString(), guid);
}

TEST(AlbumBookkeeping, OrphansGo)
{
    Library lib;
    const QString file = lib.write("m.mp3", {"A", "T", "X", "", "", {{"#Zelvar2 MixTag", twoSubtracks()}}});
    ASSERT_TRUE(lib.module->AddFiles(1, {file}, false, false));
    lib.module->AddAlbumRow(TManagementDataModule::NewGuid(), "orphan");
    // This row has no link in tblDetail_mix, unlike the two subtracks that came in with the file.
    // The clean-up tells them apart by that.
    lib.db().Exec("INSERT INTO tblMix (title) VALUES ('orphan')");
    lib.module->DeleteOrphanPictures();
    lib.module->DeleteOrphanMixes();
    EXPECT_EQ(lib.column("SELECT album FROM tblPictures"), QStringList{"X"});
    EXPECT_EQ(lib.column("SELECT title FROM tblMix ORDER BY mix_id"), (QStringList{"first", "second"}));
    // Removes the subtracks of one file together with their links, so that no link is left
    // pointing to a missing subtrack.
    lib.module->DeleteFileMixes(lib.scalar("SELECT id FROM tblDetail").toInt());
    EXPECT_EQ(lib.count("tblMix"), 0);
    EXPECT_EQ(lib.count("tblDetail_mix"), 0);
}

TEST(AudioCDInsert, AYearThatIsNoNumberStoresZeroAndTheImportGoesOn)
{
    Library lib;
    QList<TAudioCDItem> items;
    // Only the first is a whole number. The others store 0 and not their leading digits, so "19x9"
    // does not become 19, and an odd year does not keep the items after it from being added.
    const char *years[] = {"1999", "19x9", "", "20#01"};
    for (int i = 0; i < 4; ++i) {
        TAudioCDItem item;
        item.Folder = lib.home.file("cd/");
        item.FileName = QStringLiteral("Track%1.cda").arg(i + 1);
        item.Track = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        item.Artist = QStringLiteral("Art");
        // A NUL character in the middle of the title: the stored text ends before it, so "Ti" is
        // left.
        item.Title = QStringLiteral("Ti") + QChar(0) + QStringLiteral("tle");
        item.Year = QString::fromLatin1(years[i]);
        item.SongLength = 100;
        items << item;
    }
    QString guid;
    // The empty GUID is filled in by the call, and the checks below use it to find the new album.
    // The folder was given with a trailing slash and is stored without it.
    lib.module->AddAudioCDItems(2, QString(), guid, items);
    EXPECT_EQ(lib.count("tblDetail"), 4);
    EXPECT_EQ(lib.column("SELECT relyear FROM tblDetail ORDER BY id"), (QStringList{"1999", "0", "0", "0"}));
    EXPECT_EQ(lib.column("SELECT recyear FROM tblDetail ORDER BY id"), (QStringList{"1999", "0", "0", "0"}));
    EXPECT_EQ(lib.column("SELECT DISTINCT title FROM tblDetail"), QStringList{"Ti"});
    EXPECT_EQ(lib.column("SELECT DISTINCT path FROM tblDetail"), QStringList{lib.home.file("cd")});
    EXPECT_EQ(lib.scalar("SELECT album FROM tblPictures WHERE id_guid = ?", {guid}).toString(),
              "[Untitled Album]");
    // The call writes the totals itself, with no commit after it: 4 tracks of 100 make 400.
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE id_guid = ?", {guid}).toInt(), 4);
    EXPECT_EQ(lib.scalar("SELECT TotalLength FROM tblPictures WHERE id_guid = ?", {guid}).toInt(), 400);
    // Every call makes a new album.
    QString second;
    lib.module->AddAudioCDItems(2, "Named", second, items.mid(0, 1));
    EXPECT_NE(second, guid);
    EXPECT_EQ(lib.count("tblPictures"), 2);
}

TEST(ManagementQueries, VolumePathsAreStoredWithoutTrailingSeparatorAndOnce)
{
    Library lib;
    // Three entries give two rows. Trailing slashes are removed before comparing, so "/music/" and
    // "/music" are the same path, and "/other//" loses both of its slashes.
    lib.module->AddVolumePaths(1, {"/music/", "/other//", "/music"});
    QStringList paths;
    lib.module->GetVolumePaths(1, paths);
    EXPECT_EQ(paths, (QStringList{"/music", "/other"}));
    // The comparison also covers what earlier calls stored, not just the entries of one list.
    lib.module->AddVolumePaths(1, {"/other/"});
    EXPECT_EQ(lib.count("tblVolumePaths"), 2);
}

// Folder names differ by their letters' case on Linux: two names, two folders.
TEST(ManagementQueries, FoldersThatDifferOnlyInCaseAreBothStored)
{
    Library lib;
    lib.module->AddVolumePaths(1, {"/music/Rock", "/music/rock"});
    // Of these two only "/music/ROCK/" is new. The other one is in the table already, with exactly
    // the same letters, so three paths are left and not four.
    lib.module->AddVolumePaths(1, {"/music/ROCK/", "/music/rock"});
    QStringList paths;
    lib.module->GetVolumePaths(1, paths);
    EXPECT_EQ(paths, (QStringList{"/music/Rock", "/music/rock", "/music/ROCK"}));
}

TEST(ManagementQueries, AlbumLookUpsTakeTextsAsValues)
{
    Library lib;
    // The quote in this name would end an SQL string if the name were pasted into the statement.
    // Passed as a bound value it is plain text, so it has to be found again letter for letter.
    const QString hostile = QStringLiteral("It's'); DROP TABLE tblDetail; --");
    const QStringList files = {lib.write("q1.mp3", {"A", "T", hostile.toLatin1(), "", ""}),
                               lib.write("q2.mp3", {"B", "T", hostile.toLatin1(), "", ""})};
    ASSERT_TRUE(lib.module->AddFiles(1, files, false, false));
    int id = -1;
    QString guid;
    lib.module->FindAlbumsNamed(hostile, id, guid);
    ASSERT_NE(id, -1);
    EXPECT_EQ(lib.module->CountAlbumsNamed(hostile), 1);
    EXPECT_EQ(lib.module->CountAlbumsNamed(QString()), 0);
    QString text;
    lib.module->GetAlbumGuid(id, text);
    EXPECT_EQ(text, guid);
    lib.module->GetAlbumArtist(id, text);
    // The album's two files have different artists, and for that case the look-up gives this
    // readable text.
    EXPECT_EQ(text, "Various Artists");
    lib.module->GetAlbumVolumes(id, text);
    EXPECT_EQ(text, "Vol1");
    lib.module->GetAlbumLibraries(id, text);
    EXPECT_EQ(text, "Lib");
    // The old entry shows that the list is emptied before it is filled; otherwise it would come
    // first in the result.
    QStringList list{"stale"};
    lib.module->GetAlbumFiles(id, list, true);
    EXPECT_EQ(list, files);
    lib.module->RenameAlbumRow(QString(), id);
    lib.module->GetAlbumName(id, text);
    EXPECT_EQ(text, "[Untitled Album]");
    QString plain;
    // The way back from the placeholder: the text shown for an album without a name turns into an
    // empty name again.
    TManagementDataModule::AlbumFromDisplayName(text, plain);
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_EQ(lib.count("tblDetail"), 2);
}

TEST(ManagementQueries, PictureIdsOfALongIdListComeInChunksOfBoundNumbers)
{
    Library lib;
    const int a = lib.module->AddAlbumRow(TManagementDataModule::NewGuid(), "a");
    const int b = lib.module->AddAlbumRow(TManagementDataModule::NewGuid(), "b");
    const int first = insertFileRow(lib, a, 1, 1, "x");
    const int last = insertFileRow(lib, b, 1, 1, "x");
    QStringList ids;
    ids << QString::number(first);
    // Each filler adds seven characters with its comma, so close to three thousand ids are needed
    // to reach 20,000. None of them belongs to a row. The two real ids stand at the very ends, so
    // an answer that left out the first or last chunk would lack an album.
    while (ids.join(',').size() < 20000)
        ids << QStringLiteral("999999");
    ids << QString::number(last);
    TIntegerList result;
    lib.module->GetPictureIdsOfFiles(ids.join(','), result);
    EXPECT_EQ(result.values(), (QList<qint32>{a, b}));
    // The list arrives as text, so anything in it that is not a number must be refused with an
    // exception before it can become part of a statement.
    EXPECT_THROW(lib.module->GetPictureIdsOfFiles(QStringLiteral("1,2) OR (1=1"), result), EManagementError);
}

TEST(AlbumBookkeeping, CommitCopiesPicturesFromReplacedAlbumsOrRenamesByGuid)
{
    Library lib;
    const int old = lib.module->AddAlbumRow(TManagementDataModule::NewGuid(), "Old");
    lib.db().Exec("UPDATE tblPictures SET picture = ?, OriginalLocation = '/covers/a.jpg' WHERE Pic_ID = ?",
                  {QByteArray("jpegbytes"), old});
    // Empties the record of created albums, so that the commit below deals only with the one made
    // after this line.
    lib.module->ClearTempLists();
    const QString guid = TManagementDataModule::NewGuid();
    // Passing the old album's id pairs it with the new one. The commit needs this pair to know
    // whose picture and original location to copy.
    const int fresh = lib.module->FindOrCreateAlbumByGuid(old, guid, "New");
    insertFileRow(lib, fresh, 1048576, 7, "Art");
    lib.module->CommitAlbumChanges(true);
    EXPECT_EQ(lib.scalar("SELECT picture FROM tblPictures WHERE Pic_ID = ?", {fresh}).toByteArray(),
              "jpegbytes");
    EXPECT_EQ(lib.scalar("SELECT OriginalLocation FROM tblPictures WHERE Pic_ID = ?", {fresh}).toString(),
              "/covers/a.jpg");
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {fresh}).toInt(), 1);

    // Nothing created since the lists were cleared: the album list renames by GUID.
    lib.module->ClearTempLists();
    // The GUID picks the row and the text is its new name. The album was created before the lists
    // were cleared, so this entry is the only thing that leads the commit to it.
    lib.module->AlbumList().Add("Renamed", guid);
    lib.module->CommitAlbumChanges(true);
    EXPECT_EQ(lib.scalar("SELECT album FROM tblPictures WHERE Pic_ID = ?", {fresh}).toString(), "Renamed");
}

TEST(AlbumBookkeeping, CopyAlbumPictureOverwritesOnlyWhenAsked)
{
    Library lib;
    const int from = lib.module->AddAlbumRow(TManagementDataModule::NewGuid(), "from");
    const int to = lib.module->AddAlbumRow(TManagementDataModule::NewGuid(), "to");
    const int empty = lib.module->AddAlbumRow(TManagementDataModule::NewGuid(), "empty");
    lib.db().Exec("UPDATE tblPictures SET picture = ? WHERE Pic_ID = ?", {QByteArray("source"), from});
    lib.db().Exec("UPDATE tblPictures SET picture = ? WHERE Pic_ID = ?", {QByteArray("target"), to});
    auto pictureOf = [&](int id) {
        return lib.scalar("SELECT picture FROM tblPictures WHERE Pic_ID = ?", {id}).toByteArray();
    };
    lib.module->CopyAlbumPicture(from, to, false);
    EXPECT_EQ(pictureOf(to), "target");
    // The same call without overwriting, but to an album that has no picture: there is nothing to
    // protect, so it is copied.
    lib.module->CopyAlbumPicture(from, empty, false);
    EXPECT_EQ(pictureOf(empty), "source");
    lib.module->CopyAlbumPicture(from, to, true);
    EXPECT_EQ(pictureOf(to), "source");
    lib.module->CopyAlbumPicture(to, 9999, true); // no target row: nothing
    EXPECT_EQ(lib.count("tblPictures"), 3);
}
