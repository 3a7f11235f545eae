// The album view's module on a fresh library: the album list and its summaries,
// pictures stored, exported and removed, and albums deleted, renamed and moved.
#include "AlbumViewSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using albumview::Fixture;
using File = albumview::File;

TEST(AlbumViewLoad, SummariesOfEachAlbum)
{
    Fixture f;
    const int rated = f.album(QStringLiteral("Rated"));
    f.file(rated, File("1.mp3").Rating(4).ReleaseType(2).Cd("1"));
    f.file(rated, File("2.mp3").Rating(5).ReleaseType(3).Cd("2"));
    f.file(rated, File("3.mp3").Rating(0).ReleaseType(0).Cd("2"));
    const int agreeing = f.album(QStringLiteral("Agreeing"));
    f.file(agreeing, File("4.mp3").Rating(3).ReleaseType(2));
    f.file(agreeing, File("5.mp3").Rating(3).ReleaseType(2));
    f.file(agreeing, File("6.mp3").ReleaseType(0));
    // An empty album name is listed under the untitled text, yet it still sorts by its empty name
    // and comes first.
    const int unrated = f.album(QString(), QStringLiteral("Nobody"));
    f.file(unrated, File("7.mp3"));

    f.view->LoadAlbums();
    ASSERT_EQ(f.view->Albums().size(), 3u);
    // Ordered by album name, the nameless one first.
    EXPECT_EQ(f.view->Albums()[0]->Album, TManagementDataModule::UntitledAlbum);
    EXPECT_EQ(f.view->Albums()[1]->Album, QStringLiteral("Agreeing"));
    EXPECT_EQ(f.view->Albums()[2]->Album, QStringLiteral("Rated"));

    const TDBAlbumItem *r = f.loaded(rated);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Rating, 4); // (4 + 5) / 2: the 0 does not count
    // The mean is 4.5: the whole part goes to Rating and the rest becomes the half star.
    EXPECT_TRUE(r->HalfStar);
    EXPECT_EQ(r->ReleaseType, 0); // 2 and 3 disagree
    EXPECT_EQ(r->CDCount, 2);
    EXPECT_EQ(r->Artist, QStringLiteral("Artist"));
    // Two, although three file rows were added: the number comes from the album row, as do the
    // size and the length.
    EXPECT_EQ(r->NumFiles, 2);
    EXPECT_EQ(r->TotalSize, 7);
    EXPECT_EQ(r->TotalLength, 300);

    const TDBAlbumItem *a = f.loaded(agreeing);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Rating, 3);
    EXPECT_FALSE(a->HalfStar);
    EXPECT_EQ(a->ReleaseType, 2); // 2 and 2; the 0 does not count
    EXPECT_EQ(a->CDCount, 1);     // all on cd ""

    const TDBAlbumItem *u = f.loaded(unrated);
    ASSERT_TRUE(u);
    // With no rated file there is nothing to average, and the result must be a plain 0.
    EXPECT_EQ(u->Rating, 0);
    EXPECT_FALSE(u->HalfStar);
    EXPECT_EQ(u->ReleaseType, 0);
}

TEST(AlbumViewLoad, ConditionFiltersWithBoundValues)
{
    Fixture f;
    const int first = f.album(QStringLiteral("On one"));
    f.file(first, File("a.mp3").Volume(1));
    const int second = f.album(QStringLiteral("On two"));
    f.file(second, File("b.mp3").Volume(2));
    const int both = f.album(QStringLiteral("On both"));
    f.file(both, File("c.mp3").Volume(1));
    f.file(both, File("d.mp3").Volume(2));

    // One matching file is enough to keep an album, so "On both" stays although its other file is
    // on volume 1.
    f.view->LoadAlbums(TSqlCondition("tblAliases.alias_id = ?", {2}));
    ASSERT_EQ(f.view->Albums().size(), 2u);
    EXPECT_FALSE(f.loaded(first));
    EXPECT_TRUE(f.loaded(second));
    EXPECT_TRUE(f.loaded(both));

    // A value is a value, whatever it holds.
    f.view->LoadAlbums(TSqlCondition("tblPictures.Album = ?", {QStringLiteral("x' OR '1'='1")}));
    EXPECT_TRUE(f.view->Albums().empty());

    // Both conditions must hold for the same file row: "a.mp3" is on volume 1 but has another
    // name, so just "On both" is left.
    f.view->LoadAlbums(TSqlCondition("tblAliases.alias_id = ?", {1})
                           .And(TSqlCondition("tblDetail.filename = ?", {"c.mp3"})));
    ASSERT_EQ(f.view->Albums().size(), 1u);
    EXPECT_EQ(f.view->Albums()[0]->PictureId, both);
}

TEST(AlbumViewLoad, AlbumsWithoutPictureUseTheLastCondition)
{
    Fixture f;
    const int one = f.album(QStringLiteral("One"), QStringLiteral("A1"));
    f.file(one, File("a.mp3").Volume(1));
    const int two = f.album(QStringLiteral("Two"), QStringLiteral("A2"));
    f.file(two, File("b.mp3").Volume(2));
    const int pictured = f.album(QStringLiteral("Pictured"));
    f.file(pictured, File("c.mp3").Volume(2));
    ASSERT_TRUE(f.db().Exec(QStringLiteral("UPDATE tblPictures SET Picture = ? WHERE Pic_ID = ?"),
                            {QByteArray("jpeg"), pictured}));

    // The stale entry shows that the list is emptied before it is filled.
    QList<TAlbumWithoutPicture> list{{QStringLiteral("stale"), {}, {}, 99}};
    // No albums have been loaded yet, so no condition applies and both albums without a picture
    // are returned.
    f.view->GetAlbumsWithoutPicture(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Album, QStringLiteral("One"));
    EXPECT_EQ(list[0].Artist, QStringLiteral("A1"));
    EXPECT_EQ(list[0].PictureId, one);
    EXPECT_EQ(list[0].Guid, f.scalar("SELECT id_guid FROM tblPictures WHERE Pic_ID = ?", {one}).toString());
    EXPECT_EQ(list[1].PictureId, two);

    // The condition is remembered by the view and used again in the next call. Volume 2 holds
    // "Two" and "Pictured"; the second has a picture, which leaves one.
    f.view->LoadAlbums(TSqlCondition("tblAliases.alias_id = ?", {2}));
    f.view->GetAlbumsWithoutPicture(list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].PictureId, two);
    EXPECT_EQ(list[0].Artist, QStringLiteral("A2"));
}

TEST(AlbumViewPictures, StoredByIdOrGuid)
{
    Fixture f;
    const int id = f.album(QStringLiteral("Album"));
    f.quality = 77;
    EXPECT_TRUE(f.view->SetAlbumPictureById(f.home.file("covers/front.png"), id));
    // The file name reaches the codec unchanged, with size 64 and the quality set just above,
    // after the module was built.
    EXPECT_EQ(f.codec.Calls, QStringList{f.home.file("covers/front.png") + QStringLiteral(" 64 77")});
    EXPECT_EQ(f.picture(id), f.codec.Thumbnail);
    EXPECT_EQ(f.scalar("SELECT OriginalLocation FROM tblPictures WHERE Pic_ID = ?", {id}).toString(),
              f.home.file("covers/front.png"));
    EXPECT_EQ(f.changed, QList<int>{id});
    // A depth of 0 alone would also hold if the busy cursor had never been used; the count of
    // calls below rules that out.
    EXPECT_EQ(f.rec.BusyDepth, 0);
    EXPECT_GT(f.rec.BusyCalls, 0);

    const QString guid = f.scalar("SELECT id_guid FROM tblPictures WHERE Pic_ID = ?", {id}).toString();
    // A different picture, so that the second store can be told from the first. The guid is passed
    // in lower case to show that its case does not matter.
    f.codec.Thumbnail = albumview::solidJpeg(64, 64, 0xFF0000);
    EXPECT_TRUE(f.view->SetAlbumPictureByGuid(f.home.file("other.jpg"), guid.toLower()));
    EXPECT_EQ(f.picture(id), f.codec.Thumbnail);
    EXPECT_EQ(f.changed.size(), 1); // the album view is told of stores by id only
    EXPECT_TRUE(f.rec.Information.isEmpty());
}

TEST(AlbumViewPictures, UnknownAlbumOrBadPictureChangesNothing)
{
    Fixture f;
    const int id = f.album(QStringLiteral("Album"));
    const QString unknownGuid = TManagementDataModule::NewGuid();
    EXPECT_FALSE(f.view->SetAlbumPictureByGuid(f.home.file("a.jpg"), unknownGuid));
    // With a single album in the library, id + 1 belongs to nobody.
    EXPECT_FALSE(f.view->SetAlbumPictureById(f.home.file("a.jpg"), id + 1));
    // One message for each of the two failed lookups, by guid and by id.
    EXPECT_EQ(f.rec.Information, QStringList(2, QStringLiteral("Could not locate album in the database")));
    EXPECT_TRUE(f.changed.isEmpty());

    // The codec's exception reaches the caller. Neither the picture nor its location may have been
    // written by then, and no change is reported.
    EXPECT_THROW(f.view->SetAlbumPictureById(f.home.file("a.bad"), id), EPictureError);
    EXPECT_EQ(f.rec.BusyDepth, 0); // the cursor comes back on every path
    EXPECT_EQ(f.scalar("SELECT count(*) FROM tblPictures WHERE Picture IS NOT NULL").toInt(), 0);
    EXPECT_EQ(f.scalar("SELECT OriginalLocation FROM tblPictures").toString(), QString());
    EXPECT_TRUE(f.changed.isEmpty());
}

TEST(AlbumViewPictures, ExportWritesOnlyAStoredPicture)
{
    Fixture f;
    const int bare = f.album(QStringLiteral("Bare"));
    const int pictured = f.album(QStringLiteral("Pictured"));
    const int foreign = f.album(QStringLiteral("Foreign"));
    ASSERT_TRUE(f.view->SetAlbumPictureById(QStringLiteral("/covers/x.jpg"), pictured));
    // Written with SQL, past the codec, to get stored bytes that are not a picture.
    ASSERT_TRUE(f.db().Exec(QStringLiteral("UPDATE tblPictures SET Picture = ? WHERE Pic_ID = ?"),
                            {QByteArray("not a picture"), foreign}));
    const QString folder = f.home.file(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));

    // Four cases give an empty name and write no file: an album without a picture, a negative id,
    // an unknown id and bytes that are no picture.
    EXPECT_EQ(f.view->ExportAlbumPicture(bare, folder), QString());
    EXPECT_EQ(f.view->ExportAlbumPicture(-1, folder), QString());
    EXPECT_EQ(f.view->ExportAlbumPicture(pictured + 100, folder), QString());
    EXPECT_EQ(f.view->ExportAlbumPicture(foreign, folder), QString());
    EXPECT_TRUE(QDir(folder).isEmpty());

    const QString name = f.view->ExportAlbumPicture(pictured, folder);
    EXPECT_EQ(name, folder + QStringLiteral("/%1.jpg").arg(pictured));
    // The stored bytes are written as they are, without being encoded again.
    EXPECT_EQ(zvtest::readAll(name), f.codec.Thumbnail);
    // Hidden files are listed too, so a leftover temporary file would show up.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("%1.jpg").arg(pictured)});

    // A target that cannot be written: no name, and nothing left behind.
    EXPECT_EQ(f.view->ExportAlbumPicture(pictured, f.home.file(QStringLiteral("missing"))), QString());
    const QString blocked = f.home.file(QStringLiteral("blocked"));
    // A folder with the target's own name blocks the write even though the parent folder exists.
    // It must survive the failed export as a folder.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/%1.jpg").arg(pictured)));
    EXPECT_EQ(f.view->ExportAlbumPicture(pictured, blocked), QString());
    EXPECT_EQ(QDir(blocked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("%1.jpg").arg(pictured)});
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/%1.jpg").arg(pictured)).isDir());
}

TEST(AlbumViewPictures, RemovedPictureLeavesTheAlbum)
{
    Fixture f;
    const int id = f.album(QStringLiteral("Album"));
    ASSERT_TRUE(f.view->SetAlbumPictureById(QStringLiteral("/covers/x.jpg"), id));
    // Storing the picture has already reported the id once; cleared so that the list shows the
    // removal alone.
    f.changed.clear();
    f.view->RemoveAlbumPicture(id);
    EXPECT_TRUE(f.scalar("SELECT Picture FROM tblPictures WHERE Pic_ID = ?", {id}).isNull());
    // Texts are stored as '', never NULL.
    EXPECT_EQ(
        f.scalar("SELECT OriginalLocation IS NOT NULL AND OriginalLocation = '' FROM tblPictures").toInt(),
        1);
    EXPECT_EQ(f.count("tblPictures"), 1);
    EXPECT_EQ(f.changed, QList<int>{id});
    // Removing from an unknown album is no error, but it reports no change either.
    f.view->RemoveAlbumPicture(id + 1);
    EXPECT_EQ(f.changed.size(), 1);
}

TEST(AlbumViewAlbums, DeleteTakesTheFilesAlong)
{
    Fixture f;
    const int gone = f.album(QStringLiteral("Gone"));
    const qint64 file = f.file(gone, File("a.mp3"));
    f.file(gone, File("b.mp3"));
    const int kept = f.album(QStringLiteral("Kept"));
    f.file(kept, File("c.mp3"));
    ASSERT_TRUE(f.db().Exec(QStringLiteral("INSERT INTO tblFavAlias (DisplayName) VALUES ('Fav')")));
    // A favourite that points to one of the files. It has to go with the file, or it would refer
    // to a row that no longer exists. The 1 relies on the alias inserted above being the first in
    // its table.
    ASSERT_TRUE(f.db().Exec(
        QStringLiteral("INSERT INTO tblFav (fk_fav_alias_id, mp3detail_id) VALUES (1, ?)"), {file}));

    f.view->DeleteAlbum(gone);
    EXPECT_EQ(f.column("SELECT filename FROM tblDetail"), QStringList{QStringLiteral("c.mp3")});
    EXPECT_EQ(f.column("SELECT Album FROM tblPictures"), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(f.count("tblFav"), 0);
}

TEST(AlbumViewAlbums, DeleteIsAllOrNothing)
{
    Fixture f;
    const int id = f.album(QStringLiteral("Album"));
    f.file(id, File("a.mp3"));
    // The trigger makes the delete of the album row fail, while deleting file rows still works.
    // The file must be there afterwards, whichever of the two is deleted first.
    ASSERT_TRUE(f.db().Exec(QStringLiteral("CREATE TEMP TRIGGER spoil BEFORE DELETE ON tblPictures "
                                           "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")));
    EXPECT_THROW(f.view->DeleteAlbum(id), EDatabaseError);
    EXPECT_EQ(f.count("tblDetail"), 1);
    // A transaction left open would catch the next statements on this connection.
    EXPECT_FALSE(f.db().InTransaction());
}

TEST(AlbumViewAlbums, RenameBindsTheName)
{
    Fixture f;
    const int id = f.album(QStringLiteral("Old"));
    f.file(id, File("a.mp3"));
    const int other = f.album(QStringLiteral("Other"));
    f.file(other, File("b.mp3"));
    // Holds both kinds of quote, a semicolon and a comment mark, each of which would break or
    // change a statement built by pasting the name in.
    const QString name = QStringLiteral("Rock 'n' Roll\"; DROP TABLE tblDetail; --");
    f.view->RenameAlbum(id, name);
    // The name is kept in the file rows and in the album row, and the two must stay equal.
    EXPECT_EQ(f.scalar("SELECT album FROM tblDetail WHERE PictureID = ?", {id}).toString(), name);
    EXPECT_EQ(f.scalar("SELECT Album FROM tblPictures WHERE Pic_ID = ?", {id}).toString(), name);
    EXPECT_EQ(f.scalar("SELECT Album FROM tblPictures WHERE Pic_ID = ?", {other}).toString(),
              QStringLiteral("Other"));
}

TEST(AlbumViewAlbums, RootChangeAtAFolderBoundary)
{
    Fixture f;
    const int id = f.album(QStringLiteral("Album"));
    f.file(id, File("1.mp3").Path("/media/a/Music/x"));
    // "/media/a" is also the start of "/media/ab"; a plain text replacement would turn this path
    // into "/media/bb/x".
    f.file(id, File("2.mp3").Path("/media/ab/x"));
    const int other = f.album(QStringLiteral("Other"));
    f.file(other, File("3.mp3").Path("/media/a/Music/x"));
    // The result counts the changed files: the first moves, the second is under another folder,
    // and the third has the right path but belongs to another album.
    EXPECT_EQ(f.view->ChangeAlbumRoot(id, QStringLiteral("/media/a"), QStringLiteral("/media/b")), 1);
    EXPECT_EQ(f.column("SELECT path || '/' || filename FROM tblDetail ORDER BY filename"),
              (QStringList{QStringLiteral("/media/b/Music/x/1.mp3"), QStringLiteral("/media/ab/x/2.mp3"),
                           QStringLiteral("/media/a/Music/x/3.mp3")}));
    EXPECT_EQ(f.rec.BusyDepth, 0);

    QStringList files{QStringLiteral("stale")};
    f.view->GetAlbumFiles(files, id);
    // Sorted here so that the test does not depend on the order in which the rows are read.
    files.sort();
    EXPECT_EQ(files,
              (QStringList{QStringLiteral("/media/ab/x/2.mp3"), QStringLiteral("/media/b/Music/x/1.mp3")}));
}
