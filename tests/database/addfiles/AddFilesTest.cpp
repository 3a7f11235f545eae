// Adding files into the library: rows, albums, duplicates, errors and subtracks.
#include "AddFilesSupport.h"

#include "database/core/DetailColumns.h"
#include "tagmodel/SubtrackManager.h"
#include "tagmodel/oggwma/OggPictureFiles.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/LoggerUnit.h"

using namespace addfiles;

namespace {

// The user text under this description holds the GUID of the album a file belongs to.
const QByteArray kAlbumID = "#Zelvar2 AlbumID";
// The user text under this description holds the list of subtracks as XML.
const QByteArray kMixTag = "#Zelvar2 MixTag";

// Makes three subtracks whose texts, year, length and rating all depend on the number, so that a
// swapped or repeated row shows. The result is Latin-1 because that is what the TXXX frame in mp3
// declares.
QByteArray threeSubtracks()
{
    QList<TSubtrack> list;
    for (int i = 1; i <= 3; ++i) {
        TSubtrack s;
        s.Artist = QStringLiteral("Sub Artist %1").arg(i);
        s.Title = QStringLiteral("Part %1").arg(i);
        s.CurrentCD = 1;
        s.TotalCD = 2;
        s.ReleaseYear = 2000 + i;
        s.SongLength = 60 * i;
        s.Rating = quint8(i);
        list << s;
    }
    return BuildTracksXML(list).toLatin1();
}

} // namespace

TEST(LibraryAddFiles, TwelveFilesInTwoBatchesMakeTheirAlbums)
{
    Library lib;
    struct F {
        const char *name;
        const char *artist;
        const char *album;
    };
    // Alpha is spelled in two ways to show that case does not split an album, Beta has two
    // artists, and the last file has no album.
    const F first[] = {
        {"a1.mp3", "Ann", "Alpha"}, {"a2.mp3", "Ann", "ALPHA"}, {"a3.mp3", "Ann", "Alpha"},
        {"b1.mp3", "Bob", "Beta"},  {"b2.mp3", "Bea", "Beta"},  {"u1.mp3", "Uno", ""},
    };
    QStringList batch1;
    for (const F &f : first)
        batch1 << lib.write(f.name, {f.artist, "T", f.album, "1999", "01/09"});
    ASSERT_TRUE(lib.module->AddFiles(1, batch1, true, false));
    EXPECT_TRUE(lib.module->ErrorList().isEmpty());
    // The file without album appears under the empty name, which comes first although the file was
    // listed last.
    EXPECT_EQ(lib.module->AlbumNames(), (QStringList{"", "Alpha", "Beta"}));

    // The GUID that the first add gave Beta is written into b3.mp3, so the second add can find the
    // stored album by its id.
    const QString betaGuid = lib.scalar("SELECT id_guid FROM tblPictures WHERE album = 'Beta'").toString();
    QStringList batch2;
    batch2 << lib.write("b3.mp3", {"Bob", "T", "Beta", "1999", "", {{kAlbumID, betaGuid.toLatin1()}}});
    for (const char *name : {"g1.mp3", "g2.mp3", "g3.mp3"})
        batch2 << lib.write(name, {"Gus", "T", "Gamma", "2001", ""});
    batch2 << lib.write("u2.mp3", {"Uno", "T", "", "", ""});
    // A file without any tag at all; it shares the untitled album with u1.mp3 and u2.mp3.
    batch2 << lib.write("u3.mp3", {"", "", "", "", ""});
    ASSERT_TRUE(lib.module->AddFiles(1, batch2, true, false));
    EXPECT_TRUE(lib.module->ErrorList().isEmpty());

    // 6 files from the first batch and 1 + 3 + 2 from the second. Only Gamma is a new album in the
    // second batch, which makes four.
    EXPECT_EQ(lib.count("tblDetail"), 12);
    EXPECT_EQ(lib.count("tblPictures"), 4);
    const QRegularExpression guidForm(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    for (const QString &guid : lib.column("SELECT id_guid FROM tblPictures"))
        EXPECT_TRUE(guidForm.match(guid).hasMatch()) << guid.toStdString();
    EXPECT_EQ(lib.column("SELECT DISTINCT album FROM tblPictures ORDER BY Pic_ID"),
              (QStringList{"Alpha", "Beta", "[Untitled Album]", "Gamma"}));

    // One file stands for all. The lengths are equal because each file has the same 20 frames, and
    // the tags' few bytes of difference do not show in whole megabytes.
    const qint64 fileSize = lib.scalar("SELECT filesize FROM tblDetail LIMIT 1").toLongLong();
    const qint64 length = lib.scalar("SELECT songlength FROM tblDetail LIMIT 1").toLongLong();
    EXPECT_GT(fileSize, 20 * 417);
    // The recording host answers a text request with its category and number, so
    // "DBENewAlbumFrameFrame 15" shows which text was asked for. The untitled album gets it too:
    // its artists are Uno, Uno and an empty one, and the empty one counts as different.
    const struct {
        const char *album;
        int files;
        const char *artist;
    } expected[] = {
        {"Alpha", 3, "Ann"},
        {"Beta", 3, "DBENewAlbumFrameFrame 15"}, // two artists: the various-artists text
        {"[Untitled Album]", 3, "DBENewAlbumFrameFrame 15"},
        {"Gamma", 3, "Gus"},
    };
    for (const auto &e : expected) {
        QSqlQuery q = lib.db().NewQuery();
        ASSERT_TRUE(lib.db().Run(q,
                                 "SELECT NumFiles, TotalSize, TotalLength, Artist, Pic_ID FROM tblPictures "
                                 "WHERE album = ?",
                                 {e.album}));
        ASSERT_TRUE(q.next()) << e.album;
        EXPECT_EQ(q.value(0).toInt(), e.files) << e.album;
        // The stored size is in whole megabytes, worked out from the sum of the bytes and not
        // added up from rounded sizes.
        EXPECT_EQ(q.value(1).toLongLong(), WholeMegabytes(e.files * fileSize))
            << e.album;
        EXPECT_EQ(q.value(2).toLongLong(), e.files * length) << e.album;
        EXPECT_EQ(q.value(3).toString(), QString::fromLatin1(e.artist)) << e.album;
        // The count kept in the album row must agree with the file rows that point to it.
        EXPECT_EQ(lib.scalar("SELECT count(*) FROM tblDetail WHERE PictureID = ?", {q.value(4)}).toInt(),
                  e.files);
    }
    // Stored without a trailing separator, found again with one.
    const QString folder = lib.home.file("music");
    EXPECT_EQ(lib.column("SELECT DISTINCT path FROM tblDetail"), QStringList{folder});
    QStringList stored;
    lib.module->GetVolumeFiles(1, stored);
    // GetVolumeFiles has to put the separator back between the stored folder and the name.
    EXPECT_TRUE(stored.contains(folder + "/a1.mp3"));
}

namespace {

// The text columns that hold NULL in the rows, by name.
QStringList nullTextColumns(Library &lib)
{
    QStringList found;
    // The column name goes into the statement as text because SQL parameters can stand for values
    // only.
    for (const QString &column : DetailColumns::EmptyTextColumns())
        if (lib.scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE %1 IS NULL").arg(column)).toInt() > 0)
            found << column;
    return found;
}

} // namespace

// No value is an empty text, so `album = ''` finds the files without album and a
// grouping does not split NULL from ''.
TEST(LibraryAddFiles, MissingTextsAreStoredEmptyOnInsertAndRefresh)
{
    Library lib;
    // One file lacks every text and the other has an artist and an album, so both an empty row and
    // a mixed one are covered.
    const QString untagged = lib.write("untagged.mp3", {"", "", "", "", ""});
    const QString partly = lib.write("partly.mp3", {"Artist", "", "Album", "", ""});
    ASSERT_TRUE(lib.module->AddFiles(1, {untagged, partly}, false, false));
    EXPECT_EQ(nullTextColumns(lib), QStringList());
    EXPECT_EQ(lib.column("SELECT filename FROM tblDetail WHERE album = ''"), QStringList{"untagged.mp3"});
    // Two files without genre form a single group; a NULL next to an empty text would make two.
    EXPECT_EQ(lib.scalar("SELECT count(*) FROM (SELECT genre FROM tblDetail GROUP BY genre)").toInt(), 1);

    // Rows that another program left with NULLs get empty texts from the refresh.
    QStringList assignments;
    // Sets every column in the list to NULL with one statement, for both rows.
    for (const QString &column : DetailColumns::EmptyTextColumns())
        assignments << column + QStringLiteral(" = NULL");
    ASSERT_TRUE(lib.db().Exec(QStringLiteral("UPDATE tblDetail SET ") + assignments.join(", ")));
    EXPECT_EQ(lib.module->RefreshFileRecord(untagged).Outcome, TRowRefresh::Updated);
    EXPECT_EQ(lib.module->RefreshFileRecord(partly).Outcome, TRowRefresh::Updated);
    EXPECT_EQ(nullTextColumns(lib), QStringList());
    EXPECT_EQ(lib.column("SELECT album FROM tblDetail ORDER BY id"), (QStringList{"", "Album"}));
    // The sort name is made from the artist again, after the update had cleared it.
    EXPECT_EQ(lib.column("SELECT artistsortorder FROM tblDetail ORDER BY id"), (QStringList{"", "Artist"}));

    TAudioCDItem track;
    track.Folder = lib.home.file("cd");
    track.FileName = QStringLiteral("Track01.cda");
    QString guid;
    // Audio CD tracks are added through a method of their own, so the rule about empty texts is
    // checked there as well.
    lib.module->AddAudioCDItems(1, QString(), guid, {track});
    EXPECT_EQ(nullTextColumns(lib), QStringList());
    EXPECT_EQ(lib.count("tblDetail"), 3);
}

TEST(LibraryAddFiles, DuplicatesAreSkippedWhenAskedAndOtherwiseWrittenAgain)
{
    Library lib;
    const QStringList files = {lib.write("one.mp3", {"A", "T", "X", "", ""}),
                               lib.write("two.mp3", {"A", "T", "X", "", ""})};
    ASSERT_TRUE(lib.module->AddFiles(1, files, true, false));
    // The result tells whether new rows were stored, so an add that only skips gives false even
    // though nothing went wrong. Both counters stay at 0, since a skipped file is not written
    // either.
    EXPECT_FALSE(lib.module->AddFiles(1, files, true, false));
    EXPECT_EQ(lib.count("tblDetail"), 2);
    EXPECT_EQ(lib.module->InsertedCount(), 0);
    EXPECT_EQ(lib.module->RewrittenCount(), 0);
    // Another volume is not checked against.
    EXPECT_TRUE(lib.module->AddFiles(2, files, true, false));
    EXPECT_EQ(lib.count("tblDetail"), 4);

    // Without the check a file the volume holds is not stored again: its row is written
    // as adding it writes it, in its place and its album.
    const QVariantList before = {
        lib.scalar("SELECT id FROM tblDetail WHERE alias_id = 1 AND filename = 'one.mp3'"),
        lib.scalar("SELECT PictureID FROM tblDetail WHERE alias_id = 1 AND filename = 'one.mp3'")};
    // The file is retagged on disk, so the changed row proves that the tags were read again.
    lib.write("one.mp3", {"A", "New Title", "X", "2001", "03"});
    // Writing an existing row again does not count as adding, so the result is false while
    // RewrittenCount goes to 1.
    EXPECT_FALSE(lib.module->AddFiles(1, {files[0]}, false, false));
    EXPECT_EQ(lib.module->InsertedCount(), 0);
    EXPECT_EQ(lib.module->RewrittenCount(), 1);
    EXPECT_EQ(lib.scalar("SELECT count(*) FROM tblDetail WHERE alias_id = 1").toInt(), 2);
    EXPECT_EQ(
        lib.column("SELECT id || ' ' || PictureID || ' ' || title || ' ' || recyear || ' ' || track "
                   "FROM tblDetail WHERE alias_id = 1 AND filename = 'one.mp3'"),
        QStringList{QStringLiteral("%1 %2 New Title 2001 03").arg(before[0].toInt()).arg(before[1].toInt())});
    // Volume 2 has its own row for the same path, which must keep its old title.
    EXPECT_EQ(
        lib.scalar("SELECT title FROM tblDetail WHERE alias_id = 2 AND filename = 'one.mp3'").toString(),
        QStringLiteral("T"));
    // One album for each volume; the second add of one.mp3 made no third.
    EXPECT_EQ(lib.count("tblPictures"), 2);
    EXPECT_TRUE(lib.errorLogs.isEmpty());
}

// A file listed twice in one add, as the file-manager extension may pass it, is stored once.
TEST(LibraryAddFiles, AFileListedTwiceIsStoredOnce)
{
    Library lib;
    const QString file = lib.write("twice.mp3", {"A", "T", "X", "", ""});
    const QString other = lib.write("other.mp3", {"A", "T", "X", "", ""});
    ASSERT_TRUE(lib.module->AddFiles(1, {file, other, file}, false, false));
    // The first and second entries are stored and the third finds the row of the first, so it
    // counts as rewritten.
    EXPECT_EQ(lib.module->InsertedCount(), 2);
    EXPECT_EQ(lib.module->RewrittenCount(), 1);
    EXPECT_EQ(lib.column("SELECT filename FROM tblDetail ORDER BY id"),
              (QStringList{"twice.mp3", "other.mp3"}));
    // The album counts rows and not list entries: 2, not 3.
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures").toInt(), 2);
}

// Written again, a file's subtracks are made again from the file, not added to the old ones.
TEST(LibraryAddFiles, AStoredFileWrittenAgainKeepsOneSetOfSubtracks)
{
    Library lib;
    const QString file = lib.write("mix.mp3", {"DJ", "Set", "Live", "", "", {{kMixTag, threeSubtracks()}}});
    ASSERT_TRUE(lib.module->AddFiles(1, {file}, false, false));
    ASSERT_EQ(lib.count("tblMix"), 3);
    EXPECT_FALSE(lib.module->AddFiles(1, {file}, false, false));
    // The subtracks sit in tblMix and are tied to the file through tblDetail_mix, so both tables
    // are counted: left-overs in either would show as 6.
    EXPECT_EQ(lib.count("tblDetail"), 1);
    EXPECT_EQ(lib.count("tblMix"), 3);
    EXPECT_EQ(lib.count("tblDetail_mix"), 3);
    EXPECT_EQ(lib.scalar("SELECT mixmaster FROM tblDetail").toInt(), 1);

    // Without the mix tag in the file, writing the row again has to remove the subtracks and clear
    // the flag.
    lib.write("mix.mp3", {"DJ", "Set", "Live", "", ""});
    EXPECT_FALSE(lib.module->AddFiles(1, {file}, false, false));
    EXPECT_EQ(lib.scalar("SELECT mixmaster FROM tblDetail").toInt(), 0);
    EXPECT_EQ(lib.count("tblMix"), 0);
}

// New files join the album of the files of the same add that the volume holds already,
// in whatever order they are listed; an album text none of them has makes a new album.
TEST(LibraryAddFiles, NewFilesJoinTheAlbumOfTheStoredFilesTheyAreAddedWith)
{
    Library lib;
    const QStringList first = lib.writeMany(QStringLiteral("first"), 3, "Kept Album");
    ASSERT_TRUE(lib.module->AddFiles(1, first, false, false));
    const QString guid = lib.scalar("SELECT id_guid FROM tblPictures").toString();
    // The text differs from the stored one in case only, so these files belong to the same album,
    // which keeps its stored spelling.
    const QStringList later = lib.writeMany(QStringLiteral("later"), 2, "KEPT ALBUM");
    const QString other = lib.write("other.mp3", {"A", "T", "Other Album", "", ""});

    // The stored files come last in the list. The new ones can join their album only if the stored
    // files are looked at before albums are given out.
    ASSERT_TRUE(lib.module->AddFiles(1, QStringList{later} << other << first, false, false));
    EXPECT_EQ(lib.module->InsertedCount(), 3);
    EXPECT_EQ(lib.module->RewrittenCount(), 3);
    // Three stored files and two new ones make 5; the album text that no stored file has makes a
    // row of its own.
    EXPECT_EQ(lib.column("SELECT album || ' ' || NumFiles FROM tblPictures ORDER BY Pic_ID"),
              (QStringList{"Kept Album 5", "Other Album 1"}));
    // The GUID from the first add still finds all five, so the album was kept and not replaced by
    // one with the same name.
    EXPECT_EQ(lib.scalar("SELECT count(*) FROM tblDetail d JOIN tblPictures p ON p.Pic_ID = d.PictureID "
                         "WHERE p.id_guid = ?",
                         {guid})
                  .toInt(),
              5);
    // The album this add filled is among those its pictures page offers.
    EXPECT_EQ(lib.module->AlbumList().GetGuidByAlbum(QStringLiteral("Kept Album")), guid);
}

// A stored file added again is filed as a first add files it once its album text or
// album id changed; otherwise it stays on its album, even one that shares its name with
// another. The album it left is counted again.
TEST(LibraryAddFiles, AStoredFileWhoseAlbumChangedIsFiledAsAFirstAddFilesIt)
{
    // Each case retags first.mp3, adds it again together with other.mp3 and then looks at where it
    // ended and at the count of every album.
    struct Case {
        const char *name;
        const char *retaggedAlbum;  // the first file's new album text
        bool withOtherAlbumId;      // the first file carries the album id of "Other"
        const char *expectedAlbum;  // the album row the first file ends on
        QStringList expectedAlbums; // every album row's name and count of files
    };
    // Old starts with two files and Other with one. When the first file leaves, Old drops to 1 and
    // its new album goes up by one. In the fourth case the text still says Old, but the id points
    // to Other, and the id wins. A change of case alone does not move the file.
    const Case cases[] = {
        {"album text changed", "New", false, "New", {"Old 1", "Other 1", "New 1"}},
        {"changed to the text of a listed stored file", "Other", false, "Other", {"Old 1", "Other 2"}},
        {"changed only in case", "OLD", false, "Old", {"Old 2", "Other 1"}},
        {"album id of another album", "Old", true, "Other", {"Old 1", "Other 2"}},
        {"unchanged", "Old", false, "Old", {"Old 2", "Other 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new library, so album rows and counts do not carry over.
        Library lib;
        const QString first = lib.write("first.mp3", {"A", "T1", "Old", "", ""});
        const QString second = lib.write("second.mp3", {"A", "T2", "Old", "", ""});
        const QString other = lib.write("other.mp3", {"B", "T3", "Other", "", ""});
        ASSERT_TRUE(lib.module->AddFiles(1, {first, second}, false, false));
        ASSERT_TRUE(lib.module->AddFiles(1, {other}, false, false));
        const QString otherGuid =
            lib.scalar("SELECT id_guid FROM tblPictures WHERE album = 'Other'").toString();
        QList<QPair<QByteArray, QByteArray>> userTexts;
        if (c.withOtherAlbumId)
            userTexts.append({kAlbumID, otherGuid.toLatin1()});
        lib.write("first.mp3", {"A", "T1", c.retaggedAlbum, "", "", userTexts});

        // second.mp3 is left out, so Old has a file that this add never sees and its count has to
        // come from the stored rows. other.mp3 is listed, which makes its album one that the first
        // file can join by name.
        EXPECT_FALSE(lib.module->AddFiles(1, {first, other}, false, false));
        EXPECT_EQ(lib.module->RewrittenCount(), 2);
        EXPECT_EQ(lib.count("tblDetail"), 3);
        EXPECT_EQ(lib.scalar("SELECT p.album FROM tblDetail d JOIN tblPictures p ON p.Pic_ID = d.PictureID "
                             "WHERE d.filename = 'first.mp3'")
                      .toString(),
                  QString::fromLatin1(c.expectedAlbum));
        // The file's own row holds the text as tagged, even where the album row is spelled
        // otherwise: OLD in the file, Old in the album.
        EXPECT_EQ(lib.scalar("SELECT album FROM tblDetail WHERE filename = 'first.mp3'").toString(),
                  QString::fromLatin1(c.retaggedAlbum));
        EXPECT_EQ(lib.column("SELECT album || ' ' || NumFiles FROM tblPictures ORDER BY Pic_ID").join(", "),
                  c.expectedAlbums.join(", "));
        EXPECT_TRUE(lib.errorLogs.isEmpty());
    }
}

// Two albums of one name, stored by two adds, stay two albums when their files are
// added again together; an album whose every file moved keeps no file and goes with
// the next orphan clean-up.
TEST(LibraryAddFiles, AddingStoredAlbumsAgainKeepsNamesakesApartAndEmptiesOnlyWhatMoved)
{
    Library lib;
    const QString mine = lib.write("mine.mp3", {"A", "T", "Greatest Hits", "", ""});
    const QString yours = lib.write("yours.mp3", {"B", "T", "Greatest Hits", "", ""});
    const QString moving = lib.write("moving.mp3", {"C", "T", "Leaving", "", ""});
    // Each file is added alone, so the two files of one album name get an album each.
    for (const QString &file : {mine, yours, moving})
        ASSERT_TRUE(lib.module->AddFiles(1, {file}, false, false));
    // Retagged before the joint add, so that the only file of Leaving moves to a new album.
    lib.write("moving.mp3", {"C", "T", "Arrived", "", ""});

    EXPECT_FALSE(lib.module->AddFiles(1, {mine, yours, moving}, false, false));
    // The artist is printed with the album, as the name alone would not tell the two namesakes
    // apart.
    EXPECT_EQ(lib.column("SELECT p.album || ' ' || p.Artist FROM tblDetail d "
                         "JOIN tblPictures p ON p.Pic_ID = d.PictureID ORDER BY d.id")
                  .join(", "),
              "Greatest Hits A, Greatest Hits B, Arrived C");
    EXPECT_EQ(lib.scalar("SELECT count(*) FROM tblDetail d JOIN tblPictures p ON p.Pic_ID = d.PictureID "
                         "WHERE p.album = 'Leaving'")
                  .toInt(),
              0);
    // The new album is offered on the pictures page as a first add's would be.
    EXPECT_FALSE(lib.module->AlbumList().GetGuidByAlbum(QStringLiteral("Arrived")).isEmpty());
    // The clean-up takes out the album without files and leaves both namesakes, which still have
    // one each.
    lib.module->DeleteOrphanPictures();
    EXPECT_EQ(lib.column("SELECT album FROM tblPictures ORDER BY Pic_ID"),
              (QStringList{"Greatest Hits", "Greatest Hits", "Arrived"}));
}

// File names differ by their letters' case on Linux: two names, two files.
TEST(LibraryAddFiles, NamesThatDifferOnlyInCaseAreTwoFiles)
{
    Library lib;
    const QString upper = lib.write("Song.mp3", {"A", "Upper", "X", "", ""});
    ASSERT_TRUE(lib.module->AddFiles(1, {upper}, true, false));
    const QString lower = lib.write("song.mp3", {"A", "Lower", "X", "", ""});
    // The first file is listed again with the duplicate check on. Only the second one is new, so a
    // check that ignored case would insert nothing here.
    ASSERT_TRUE(lib.module->AddFiles(1, {upper, lower}, true, false));
    EXPECT_EQ(lib.module->InsertedCount(), 1);
    EXPECT_EQ(lib.column("SELECT filename || ' ' || title FROM tblDetail ORDER BY id"),
              (QStringList{"Song.mp3 Upper", "song.mp3 Lower"}));
    QStringList stored;
    lib.module->GetVolumeFiles(1, stored);
    EXPECT_EQ(stored, (QStringList{upper, lower}));
    EXPECT_TRUE(lib.module->ErrorList().isEmpty());
}

// An empty list gives false, as nothing was added, but it is no error: no page is written and none
// is shown.
TEST(LibraryAddFiles, AnEmptyListWritesNothing)
{
    Library lib;
    EXPECT_FALSE(lib.module->AddFiles(1, {}, true, false));
    EXPECT_EQ(lib.count("tblDetail"), 0);
    EXPECT_EQ(lib.count("tblPictures"), 0);
    EXPECT_TRUE(lib.errorLogs.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(lib.module->ErrorPagePath()));
}

TEST(LibraryAddFiles, UnreadableFilesAreListedEscapedOnTheErrorPage)
{
    Library lib;
    const QString good = lib.write("good.mp3", {"A", "T", "X", "", ""});
    // The name holds the characters that matter in HTML, so the page can show whether they were
    // escaped.
    const QString bad = lib.home.file("music/<b>Tom & Jerry</b>.mp3"); // never written
    const QString folder = lib.home.file("music/sub.mp3");
    QDir().mkpath(folder); // a folder is no audio file
    int progressCalls = 0;
    QList<int> progress;
    lib.module->OnAddProgress = [&](int n) {
        ++progressCalls;
        progress << n;
    };
    // One good file among three is enough for a true result.
    EXPECT_TRUE(lib.module->AddFiles(1, {bad, good, folder}, false, false));
    // The handler gets the number of files stored before the current one: 0 at the first, still 0
    // at the second because the first failed, and 1 at the third.
    EXPECT_EQ(progress, (QList<int>{0, 0, 1}));
    EXPECT_EQ(lib.count("tblDetail"), 1);
    // Failed files keep the order in which they were listed.
    EXPECT_EQ(lib.module->ErrorList(), (QStringList{bad, folder}));
    ASSERT_EQ(lib.errorLogs.size(), 1);
    EXPECT_EQ(lib.errorLogs[0].file, lib.home.file("temp/~adderror.html"));
    EXPECT_EQ(lib.errorLogs[0].caption, "Add To Database Results");
    EXPECT_EQ(lib.errorLogs[0].subtitle, "There was error when the files was added to the database");
    const QString page = QString::fromUtf8(zvtest::readAll(lib.errorLogs[0].file));
    EXPECT_TRUE(page.contains("(2 files)"));
    EXPECT_TRUE(page.contains("<li>" + bad.toHtmlEscaped() + "<br>"));
    EXPECT_TRUE(page.contains("&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;.mp3"));
    // The raw markup from the name must not appear anywhere on the page.
    EXPECT_FALSE(page.contains("<b>Tom"));
}

TEST(LibraryAddFiles, OnlyUnreadableFilesReportNothingAdded)
{
    Library lib;
    // Nothing was stored, so the result is false, but the error page is still shown.
    EXPECT_FALSE(lib.module->AddFiles(1, {lib.home.file("music/missing.mp3")}, false, false));
    EXPECT_EQ(lib.count("tblDetail"), 0);
    EXPECT_EQ(lib.errorLogs.size(), 1);
}

TEST(LibraryAddFiles, ASubtrackListBecomesMixRows)
{
    Library lib;
    const QString file = lib.write("mix.mp3", {"DJ", "Set", "Live", "", "", {{kMixTag, threeSubtracks()}}});
    ASSERT_TRUE(lib.module->AddFiles(1, {file}, false, false));
    EXPECT_EQ(lib.scalar("SELECT mixmaster FROM tblDetail").toInt(), 1);
    // Track numbers are made from the place in the list and the number of subtracks, both padded
    // to two digits: the first of three is 01/03.
    EXPECT_EQ(lib.column("SELECT track FROM tblMix ORDER BY mix_id"),
              (QStringList{"01/03", "02/03", "03/03"}));
    EXPECT_EQ(lib.column("SELECT title FROM tblMix ORDER BY mix_id"),
              (QStringList{"Part 1", "Part 2", "Part 3"}));
    // CurrentCD 1 and TotalCD 2 become 01/02, padded like the track.
    EXPECT_EQ(lib.column("SELECT cd FROM tblMix"), (QStringList{"01/02", "01/02", "01/02"}));
    EXPECT_EQ(lib.column("SELECT Rating FROM tblMix ORDER BY mix_id"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(lib.column("SELECT songlength FROM tblMix ORDER BY mix_id"), (QStringList{"60", "120", "180"}));
    EXPECT_EQ(
        lib.scalar("SELECT count(*) FROM tblDetail_mix WHERE detail_id = (SELECT id FROM tblDetail)").toInt(),
        3);

    // The editor removes the mix tag; the refresh drops the rows and the flag.
    lib.write("mix.mp3", {"DJ", "Set", "Live", "", ""});
    // The refresh works on one stored row by its path and takes the same care of the subtracks as
    // adding the file again.
    EXPECT_EQ(lib.module->RefreshFileRecord(file).Outcome, TRowRefresh::Updated);
    EXPECT_EQ(lib.scalar("SELECT mixmaster FROM tblDetail").toInt(), 0);
    EXPECT_EQ(lib.count("tblMix"), 0);
    EXPECT_EQ(lib.count("tblDetail_mix"), 0);
    EXPECT_TRUE(lib.rec.Errors.isEmpty());
}

TEST(LibraryAddFiles, RatingPicturesAndQualityColumns)
{
    Library lib;
    // The rating is stored as a user text, where a negative number is possible; the column gets 0
    // for it.
    const QString file = lib.write("r.mp3", {"A", "T", "X", "", "", {{"#Zelvar2 Rating", "-1"}}});
    ASSERT_TRUE(lib.module->AddFiles(1, {file}, false, false));
    EXPECT_EQ(lib.scalar("SELECT rating FROM tblDetail").toInt(), 0);
    EXPECT_EQ(lib.scalar("SELECT pics FROM tblDetail").toInt(), 0);
    EXPECT_EQ(lib.scalar("SELECT itemtype FROM tblDetail").toInt(), 0);

    const struct {
        qint64 count;
        int stored;
    } pictures[] = {{-1, 0}, {0, 0}, {3, 3}, {65535, 65535}, {65536, 0}, {1LL << 40, 0}};
    // Counts from 0 to 65535 are stored as they are and others become 0. 65536 is not lowered to
    // the nearest possible value, and -1 does not turn into 65535.
    for (const auto &p : pictures)
        EXPECT_EQ(TManagementDataModule::PictureCountColumn(p.count), p.stored) << p.count;
}

TEST(LibraryAddFiles, ReleaseYearFallsBackToTheYearWhenAsked)
{
    for (bool copy : {true, false}) {
        Library lib;
        // The switch is changed after the module was made and still works, so it is read while
        // files are added.
        lib.management.CopyRecToRel = copy;
        ASSERT_TRUE(lib.module->AddFiles(1, {lib.write("y.mp3", {"A", "T", "X", "1987", ""})}, false, false));
        EXPECT_EQ(lib.scalar("SELECT recyear FROM tblDetail").toInt(), 1987);
        // The file has only a TYER year. It always goes to recyear and is copied to relyear when
        // the switch is on; otherwise relyear stays 0.
        EXPECT_EQ(lib.scalar("SELECT relyear FROM tblDetail").toInt(), copy ? 1987 : 0);
    }
}

TEST(LibraryAddFiles, NulInsideATextIsCutAlikeOnInsertAndRefresh)
{
    Library lib;
    // The length is given because a C string would end at the zero byte: three letters, the zero
    // and three more make 7.
    const QByteArray withNul("Art\0ist", 7);
    const QString file = lib.write("nul.mp3", {withNul, "Ti", "Alb", "", ""});
    ASSERT_TRUE(lib.module->AddFiles(1, {file}, false, false));
    const QString inserted = lib.scalar("SELECT artist FROM tblDetail").toString();
    EXPECT_FALSE(inserted.contains(QChar(0)));
    EXPECT_EQ(inserted, "Art");
    // Insert and refresh must cut the text at the same place; if they did not, a refresh of an
    // unchanged file would change its row.
    EXPECT_EQ(lib.module->RefreshFileRecord(file).Outcome, TRowRefresh::Updated);
    EXPECT_EQ(lib.scalar("SELECT artist FROM tblDetail").toString(), inserted);
    EXPECT_EQ(lib.scalar("SELECT artistsortorder FROM tblDetail").toString(), inserted);
}

TEST(LibraryAddFiles, HelperForms)
{
    const struct {
        const char *in;
        const char *folder;
        const char *name;
    } splits[] = {
        {"/music/a.mp3", "/music", "a.mp3"},
        {"/music//a.mp3", "/music", "a.mp3"},
        {"/a.mp3", "", "a.mp3"},
        {"a.mp3", "", "a.mp3"},
    };
    for (const auto &s : splits) {
        QString folder;
        QString name;
        TManagementDataModule::SplitFileName(s.in, folder, name);
        EXPECT_EQ(folder, QString::fromLatin1(s.folder)) << s.in;
        EXPECT_EQ(name, QString::fromLatin1(s.name)) << s.in;
    }
    // All the trailing separators go, not just one.
    EXPECT_EQ(TManagementDataModule::StoredFolder("/m/x///"), "/m/x");
    // The text ends at the first zero character; what follows is lost and not joined on.
    EXPECT_EQ(TManagementDataModule::CleanText(QString("ab") + QChar(0) + "cd"), "ab");
    EXPECT_EQ(TManagementDataModule::CleanText("abc"), "abc");
}

TEST(LibraryAddFiles, AnUntaggedFileTakesItsFieldsFromItsNameWhenDetectTagsIsOn)
{
    for (bool detect : {true, false}) {
        Library lib;
        TFilenameTagFields parsed;
        parsed.Artist = QStringLiteral("Name Artist");
        parsed.Title = QStringLiteral("Name Title");
        parsed.Album = QStringLiteral("Name Album");
        parsed.Track = QStringLiteral("3");
        parsed.TrackTotal = QStringLiteral("12");
        parsed.Disc = QStringLiteral("1");
        parsed.DiscTotal = QStringLiteral("2");
        // A year that is not a number, which has to end up as 0 in the row.
        parsed.Year = QStringLiteral("19x9");
        lib.management.DetectTags = detect;
        // A new module reads the switch when made.
        TManagementHost host;
        host.Base = dbtest::recordingHost(lib.rec);
        // The parser gets its own copy of the fields, which are captured by reference and outlive
        // the module in this round.
        host.MakeFilenameParser = [&](const QString &) { return std::make_unique<FixedParser>(parsed); };
        TManagementDataModule module(lib.db(), lib.management, host);
        const QString untagged = lib.write("Name Artist - Name Title.mp3", {"", "", "", "", ""});
        // The parser would answer for this name too, so the row shows that a file with tags keeps
        // them.
        const QString tagged = lib.write("tagged.mp3", {"Tag Artist", "T", "A", "", ""});
        ASSERT_TRUE(module.AddFiles(1, {untagged, tagged}, false, false));
        EXPECT_EQ(lib.column("SELECT artist FROM tblDetail ORDER BY id"),
                  (QStringList{detect ? "Name Artist" : "", "Tag Artist"}));
        if (detect) {
            // Fields taken from the name count as tags: the column is 1 here and 0 when the switch
            // is off.
            EXPECT_EQ(lib.scalar("SELECT tags FROM tblDetail WHERE filename LIKE 'Name%'").toInt(), 1);
            // The separate number and total are joined and padded: 3 and 12 become 03/12, as 1 and
            // 2 become 01/02 for the disc below.
            EXPECT_EQ(lib.scalar("SELECT track FROM tblDetail WHERE filename LIKE 'Name%'").toString(),
                      "03/12");
            EXPECT_EQ(lib.scalar("SELECT cd FROM tblDetail WHERE filename LIKE 'Name%'").toString(), "01/02");
            EXPECT_EQ(lib.scalar("SELECT recyear FROM tblDetail WHERE filename LIKE 'Name%'").toInt(), 0);
            EXPECT_EQ(lib.scalar("SELECT album FROM tblDetail WHERE filename LIKE 'Name%'").toString(),
                      "Name Album");
        } else {
            EXPECT_EQ(lib.scalar("SELECT tags FROM tblDetail WHERE filename LIKE 'Name%'").toInt(), 0);
        }
    }
}

TEST(LibraryAddFiles, TheFirstFrontCoverOfAnAlbumIsExtracted)
{
    Library lib;
    // Only the first bytes are those of a JPEG. The test compares bytes and does not need a
    // picture that can be decoded.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(60, 'j');
    // Builds a whole APIC frame, header included, since extraFrames is appended as it is. The body
    // is the encoding byte, the MIME type ended by a zero, the picture type, the description ended
    // by a zero, and the picture.
    auto apic = [&](quint8 type) {
        const QByteArray body = QByteArray(1, '\0') + "image/jpeg" + QByteArray(1, '\0') + char(type) +
                                "cover" + QByteArray(1, '\0') + jpeg;
        QByteArray out("APIC", 4);
        putBE32(out, quint32(body.size()));
        out.append(2, '\0');
        return out + body;
    };
    Tags back("A", "T1", "Pics", "", "");
    // Type 4 is a back cover and type 3 a front cover. The back cover comes first in the list, so
    // taking simply the first picture would be wrong.
    back.extraFrames = apic(4);
    Tags front("A", "T2", "Pics", "", "");
    front.extraFrames = apic(3);
    Tags second("A", "T3", "Pics", "", "");
    second.extraFrames = apic(3);
    const QStringList files = {lib.write("p1.mp3", back), lib.write("p2.mp3", front),
                               lib.write("p3.mp3", second)};
    // The last argument asks for covers to be extracted; the tests that have nothing to do with
    // covers pass false.
    ASSERT_TRUE(lib.module->AddFiles(1, files, false, true));
    // The column counts the pictures in each file, whatever their type and whether or not they
    // were extracted.
    EXPECT_EQ(lib.column("SELECT pics FROM tblDetail"), (QStringList{"1", "1", "1"}));
    TAddTempList &albums = lib.module->AlbumList();
    ASSERT_EQ(albums.Count(), 1);
    const QString picture = albums.Items(0).PictureFile;
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_TRUE(picture.startsWith(lib.home.file("temp/")));
    // The picture data must come out alone, without the MIME type and description in front of it.
    // All three files hold the same data, so the count of files below is what shows that one was
    // written.
    EXPECT_EQ(zvtest::readAll(picture), jpeg);
    EXPECT_EQ(albums.Items(0).Artist, "A"); // filled in by the album commit
    // Only the first front cover: one picture file in the folder.
    EXPECT_EQ(QDir(lib.home.file("temp")).entryList({"*.jpg"}, QDir::Files).size(), 1);
}

// An Ogg file carries its cover in a Vorbis comment (a FLAC picture block in base64):
// it is taken out for its album as an MP3's attached picture is, the back cover is not.
TEST(LibraryAddFiles, TheFrontCoverInAnOggFilesCommentsIsExtracted)
{
    Library lib;
    // The two pictures differ in length and content, so reading the extracted file tells which of
    // them was taken.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(5000, 'o');
    const QByteArray backJpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(50, 'b');
    const auto ogg = [&lib](const QString &name, const QList<QByteArray> &entries) {
        const QString path = lib.home.file(QStringLiteral("music/") + name);
        // A lambda that returns a value cannot use ASSERT_TRUE, which returns without one;
        // EXPECT_TRUE notes the failure and goes on.
        EXPECT_TRUE(zvtest::writeAll(path, oggtest::oggWithComments(entries)));
        return path;
    };
    const QByteArray back =
        "METADATA_BLOCK_PICTURE=" + oggtest::flacPictureBlock(4, "image/jpeg", "Back", backJpeg).toBase64();
    // The first file has only a back cover and the second has both, so the front cover must be
    // found after a back cover within a file as well as across files. The third file, with a back
    // cover alone, leaves its album without a picture.
    const QStringList files = {
        ogg(QStringLiteral("o1.ogg"), {"ARTIST=A", "ALBUM=Ogg Covered", back}),
        ogg(QStringLiteral("o2.ogg"),
            {"ARTIST=A", "ALBUM=Ogg Covered", back, oggtest::frontCoverEntry(jpeg)}),
        ogg(QStringLiteral("o3.ogg"), {"ARTIST=B", "ALBUM=Ogg Bare", back}),
    };
    ASSERT_TRUE(lib.module->AddFiles(1, files, false, true));
    EXPECT_TRUE(lib.module->ErrorList().isEmpty());
    TAddTempList &albums = lib.module->AlbumList();
    ASSERT_EQ(albums.Count(), 2);
    const QString covered = albums.Items(0).PictureFile;
    EXPECT_EQ(albums.Items(0).AlbumName, QStringLiteral("Ogg Covered"));
    ASSERT_FALSE(covered.isEmpty());
    EXPECT_TRUE(covered.startsWith(lib.home.file("temp/")));
    EXPECT_EQ(zvtest::readAll(covered), jpeg);
    EXPECT_EQ(albums.Items(1).AlbumName, QStringLiteral("Ogg Bare"));
    EXPECT_TRUE(albums.Items(1).PictureFile.isEmpty());
    // One picture in the folder means that no back cover was written out, not even for the album
    // that has no other.
    EXPECT_EQ(QDir(lib.home.file("temp")).entryList({"*.jpg"}, QDir::Files).size(), 1);
    EXPECT_TRUE(lib.rec.Errors.isEmpty());
}

TEST(LibraryAddFiles, RowsAreCommittedInGroupsAndEventsRunNowAndThen)
{
    Library lib;
    const QStringList files = lib.writeMany("g", 130, "Group");
    // A second connection sees only committed rows, so its count tells how far the module has
    // committed at a given moment.
    dbtest::Peek outside(lib.db().FileName(), QStringLiteral("outside"));
    ASSERT_TRUE(outside.ok());
    QList<qint64> seenByEvents;
    lib.processEvents = [&] {
        // Events may run other code on this connection, so no transaction may be open when they
        // are let through.
        EXPECT_FALSE(lib.db().InTransaction());
        seenByEvents << outside.count("tblDetail");
    };
    ASSERT_TRUE(lib.module->AddFiles(1, files, false, false));
    // Events run after the 1st, 64th and 128th file, with every row before them
    // committed; in between, rows go in groups.
    EXPECT_EQ(seenByEvents, (QList<qint64>{1, 64, 128}));
    // The last two of the 130 rows come after the final event, so they need a commit of their own
    // at the end of the add.
    EXPECT_EQ(outside.count("tblDetail"), 130);
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE album = 'Group'").toInt(), 130);
}

// The progress handler lets the user's events through, and with them other code on the
// same connection: it finds every row written so far committed and no batch open, its
// own transaction works, and rolling it back takes none of the added rows with it.
TEST(LibraryAddFiles, TheProgressHandlerFindsNoBatchOpen)
{
    Library lib;
    const QStringList files = lib.writeMany("p", 6, "Progress");
    dbtest::Peek outside(lib.db().FileName(), QStringLiteral("outside"));
    QList<qint64> seen;
    lib.module->OnAddProgress = [&](int written) {
        // The count is taken through the other connection, so it equals the reported number only
        // if those rows are already committed.
        seen << outside.count("tblDetail");
        EXPECT_EQ(seen.last(), written);
        // BeginTrans would fail inside an open batch. A failed assertion leaves only the handler,
        // and the add goes on.
        ASSERT_TRUE(lib.db().BeginTrans()) << lib.db().LastError().toStdString();
        EXPECT_TRUE(lib.db().Exec("INSERT INTO tblCollections (DisplayName) VALUES ('undone')"));
        EXPECT_TRUE(lib.db().RollbackTrans());
    };
    ASSERT_TRUE(lib.module->AddFiles(1, files, false, false));
    // The handler runs before each file, so six files give 0 to 5, and 6 is not reported.
    EXPECT_EQ(seen, (QList<qint64>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(lib.count("tblDetail"), 6);
    // Only the collection made by the fixture is left; the one inserted by the handler went with
    // its rollback, while the six file rows stayed.
    EXPECT_EQ(lib.count("tblCollections"), 1);
    EXPECT_TRUE(lib.module->ErrorList().isEmpty());
}

// A batch whose commit fails loses its rows: its files are listed as failed, the rows of
// the other batches stay, and the result still says that files were added.
TEST(LibraryAddFiles, AFailedCommitListsItsFilesAndKeepsTheOtherBatches)
{
    Library lib;
    const QStringList files = lib.writeMany("c", 100, "Commit");
    // A reference checked only at commit time fails the batch holding file 70.
    ASSERT_TRUE(lib.db().Exec("CREATE TABLE probe (volume INTEGER REFERENCES tblAliases (alias_id) "
                              "DEFERRABLE INITIALLY DEFERRED)"));
    // The trigger points to a volume 999 that does not exist. The reference is checked late, so
    // the insert of c70.mp3 succeeds and only the commit of its batch fails.
    ASSERT_TRUE(lib.db().Exec("CREATE TRIGGER spoil AFTER INSERT ON tblDetail WHEN NEW.filename = 'c70.mp3' "
                              "BEGIN INSERT INTO probe VALUES (999); END"));
    QTemporaryDir journalDir;
    TJournal *journal = Logger::startJournal(journalDir.path(), "addfiles");
    ASSERT_TRUE(journal && journal->isOpen());
    // The name is taken while the journal is open, because the pointer is not used after
    // stopJournal.
    const QString journalFile = journal->fileName();

    // The result is still true, since rows of other batches were stored.
    EXPECT_TRUE(lib.module->AddFiles(1, files, false, false));
    // The journal is closed before it is read below.
    Logger::stopJournal();

    const qint64 stored = lib.count("tblDetail");
    // The batches before the one holding file 70 stay.
    EXPECT_GE(stored, 48);
    // The two bounds leave the exact size of a batch open: between 30 and 52 of the 100 files may
    // be lost with the failed one.
    EXPECT_LE(stored, 70);
    // Rows that were written and then lost with their batch must not stay in the count, so the
    // counter, the table and the list of failures have to add up to 100.
    EXPECT_EQ(lib.module->InsertedCount(), stored);
    EXPECT_EQ(lib.module->ErrorList().size(), 100 - stored);
    EXPECT_TRUE(lib.module->ErrorList().contains(files[70]));
    // A file is either stored or listed as failed, never both.
    for (const QString &failed : lib.module->ErrorList())
        EXPECT_EQ(lib.scalar("SELECT count(*) FROM tblDetail WHERE filename = ?", {QFileInfo(failed).fileName()})
                      .toInt(),
                  0);
    // The album's count comes from the rows that stayed, not from the files that were tried.
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE album = 'Commit'").toLongLong(), stored);
    ASSERT_EQ(lib.errorLogs.size(), 1);
    const QString page = QString::fromUtf8(zvtest::readAll(lib.errorLogs[0].file));
    EXPECT_TRUE(page.contains(QStringLiteral("(%1 files)").arg(100 - stored)));
    const QString written = QString::fromUtf8(zvtest::readAll(journalFile));
    EXPECT_TRUE(written.contains(TJournal::levelName(LogLevel::Error))) << written.toStdString();
    // The journal gets the database's own reason for the failed commit, which the error page is
    // not checked for.
    EXPECT_TRUE(written.contains("FOREIGN KEY")) << written.toStdString();
}

// Without a page of failed files the rows written stay written, the result says so, and
// the user is told which files failed in a box instead.
TEST(LibraryAddFiles, AnErrorPageThatCannotBeWrittenStillReportsWhatWasAdded)
{
    Library lib;
    const QString blocked = lib.home.file("blocked");
    // An ordinary file stands where the temp folder should be, so no page can be created below it.
    // This works for any user, while a folder without write permission would not stop root.
    ASSERT_TRUE(zvtest::writeAll(blocked, "a file where the folder should be"));
    // The path is changed after the module was made, so this relies on the module asking for the
    // folder when it writes the page.
    lib.management.Temp = blocked;
    const QString good = lib.write("good.mp3", {"A", "T", "X", "", ""});
    const QString missing = lib.home.file("music/missing.mp3");
    QTemporaryDir journalDir;
    TJournal *journal = Logger::startJournal(journalDir.path(), "addfiles");
    const QString journalFile = journal->fileName();

    // One file was stored, so the result is true although both the other file and the page failed.
    EXPECT_TRUE(lib.module->AddFiles(1, {good, missing}, false, false));
    Logger::stopJournal();

    EXPECT_EQ(lib.count("tblDetail"), 1);
    EXPECT_EQ(lib.module->ErrorList(), QStringList{missing});
    // No page was written, so none is shown; the message goes through the host's ShowError
    // instead.
    EXPECT_TRUE(lib.errorLogs.isEmpty());
    ASSERT_EQ(lib.rec.Errors.size(), 1);
    // The box starts with the same sentence as the page's subtitle, and the failed files follow
    // after an empty line.
    EXPECT_TRUE(lib.rec.Errors[0].startsWith("There was error when the files was added to the database\r\r"));
    EXPECT_TRUE(lib.rec.Errors[0].contains(missing));
    const QString written = QString::fromUtf8(zvtest::readAll(journalFile));
    EXPECT_TRUE(written.contains(TJournal::levelName(LogLevel::Error))) << written.toStdString();
    // The journal names the failed file too, so the list survives after the box is closed.
    EXPECT_TRUE(written.contains(missing)) << written.toStdString();
}
