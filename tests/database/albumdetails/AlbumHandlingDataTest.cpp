// The lists behind the album dialogs, read from rows: the divide and rename lists
// of the handler, the chooser's albums with its literal filter, covers by id and
// an album's contents; the id slices and the tag writer's stand-in.
#include "AlbumTestSupport.h"

#include "database/core/AlbumDialogQueries.h"
#include "database/core/AlbumSplitData.h"
#include "database/core/AlbumSql.h"

#include "platform/LoggerUnit.h"

#include <gtest/gtest.h>

using namespace albumtest;

// Album X holds five files whose texts are "X", "Y" twice, "z" and "". One Load sorts them: "X" is
// the album's own name and gives no row, "Y" matches no album and becomes a new one, "z" finds
// album "Z", and the empty text is kept apart in HeldBack instead of appearing in Rows.
TEST(AlbumSplitData, NewAndExistingAlbumsOfTheDifferingTexts)
{
    AlbumLibrary lib;
    const int x = lib.album("X");
    lib.files(x, "X", 1);
    lib.files(x, "Y", 2);
    lib.files(x, "z", 1); // the existing album is found without regard to case
    lib.files(x, "", 1);
    const int z = lib.album("Z", "A");
    lib.files(z, "Z", 3);
    // album() stores NumFiles -1, so the totals are written before Load to let the candidate text
    // name 3 tracks.
    lib.module->UpdateAlbumTotals(z);
    const int empty = lib.album("Z", "nobody"); // no files: no candidate

    TAlbumSplitData data;
    data.Load(lib.db(), *lib.module, x);
    EXPECT_EQ(data.AlbumName, "X");
    // Two albums are called "Z", but only the one with files may be offered, so a single id is
    // expected.
    EXPECT_EQ(data.CandidateIds.values(), QList<qint32>{z});
    EXPECT_EQ(data.CandidateTexts, QStringList{"Z - A (3 tracks)"});
    EXPECT_EQ(data.CandidateTextList(), "Z - A (3 tracks)");
    ASSERT_EQ(data.Rows.size(), 2);
    EXPECT_EQ(data.Rows[0].Album, "Y");
    EXPECT_EQ(data.Rows[0].Action, TSplitStorageItem::NewAlbum);
    // Destination is a position in the candidate list, not an album id: -1 stands for none, and
    // the 0 expected for "z" below leads to the album id z through CandidateId(0).
    EXPECT_EQ(data.Rows[0].Destination, -1);
    EXPECT_EQ(data.Rows[1].Album, "z");
    EXPECT_EQ(data.Rows[1].Action, TSplitStorageItem::ExistingAlbum);
    EXPECT_EQ(data.Rows[1].Destination, 0);
    ASSERT_TRUE(data.HasHeldBack);
    EXPECT_EQ(data.HeldBack.Album, "");
    EXPECT_EQ(data.HeldBack.Action, TSplitStorageItem::NewAlbum);
    // With one candidate the only valid position is 0. The positions just below and just above it
    // both give -1 instead of reading outside the list.
    EXPECT_EQ(data.CandidateId(-1), -1);
    EXPECT_EQ(data.CandidateId(1), -1);
    EXPECT_NE(empty, z);

    TSplitStorageList items;
    // AppendSplitItems turns list positions into album ids, so Destination 0 becomes DestinationId
    // z. Two rows plus the held-back one make three items, although only data.Rows is passed in.
    data.AppendSplitItems(data.Rows, items);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1].DestinationId, z);
    EXPECT_EQ(items[2].Album, ""); // the held-back row comes back last
    for (const TSplitStorageItem &item : items)
        EXPECT_EQ(item.SourceId, x);
}

// The empty text has no name to match, so it is paired with an album named UntitledAlbum when one
// with files exists. Its destination is still a candidate position and needs CandidateId to become
// an album id, just as for the ordinary rows.
TEST(AlbumSplitData, HeldBackRowJoinsAnExistingUntitledAlbum)
{
    AlbumLibrary lib;
    const int x = lib.album("X");
    lib.files(x, "X", 1);
    lib.files(x, "", 1);
    const int untitled = lib.album(TManagementDataModule::UntitledAlbum);
    lib.files(untitled, "", 1);
    TAlbumSplitData data;
    data.Load(lib.db(), *lib.module, x);
    // The only difference is the empty text, so Rows is empty while there is still something to
    // divide. A caller has to look at HasHeldBack as well as at Rows.
    EXPECT_TRUE(data.Rows.isEmpty());
    ASSERT_TRUE(data.HasHeldBack);
    EXPECT_EQ(data.HeldBack.Action, TSplitStorageItem::ExistingAlbum);
    EXPECT_EQ(data.CandidateId(data.HeldBack.Destination), untitled);
}

// Inside the untitled album an empty text counts as the album's own name. The two bare files
// therefore give neither a row nor a held-back entry, and only "Named" is left as a difference.
TEST(AlbumSplitData, AnUntitledAlbumsBareFilesDoNotDiffer)
{
    AlbumLibrary lib;
    const int u = lib.album(TManagementDataModule::UntitledAlbum);
    lib.files(u, "", 2);
    lib.files(u, "Named", 1);
    TAlbumSplitData data;
    data.Load(lib.db(), *lib.module, u);
    EXPECT_FALSE(data.HasHeldBack);
    ASSERT_EQ(data.Rows.size(), 1);
    EXPECT_EQ(data.Rows[0].Album, "Named");
}

TEST(AlbumSplitData, RenameRowsOneAlbumTextEachWithTheAlbumsArtist)
{
    AlbumLibrary lib;
    const int x = lib.album("X");
    lib.file(x, "X", "Ann");
    lib.file(x, "Y", "Bob");
    lib.file(x, "Y", "Bob");
    // Unlike the divide list, this one also contains the album's own name: three files with the
    // texts X, Y, Y give the rows X and Y.
    const QList<TAlbumJoinRow> rows = LoadAlbumJoinRows(lib.db(), *lib.module, x);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Album, "X");
    EXPECT_EQ(rows[1].Album, "Y");
    for (const TAlbumJoinRow &row : rows) {
        // The artist is worked out over the whole album. Row X has only Ann's file and row Y only
        // Bob's, yet both show "Various Artists".
        EXPECT_EQ(row.Artist, "Various Artists");
        EXPECT_EQ(row.PictureId, x);
    }
}

// In an SQL LIKE pattern % and _ are wildcards, and an apostrophe ends a text literal. The names
// are chosen so that a filter which let any of these through unescaped would return a different
// list.
TEST(AlbumDialogQueries, TheChoosersFilterIsLiteralAndIgnoresCase)
{
    AlbumLibrary lib;
    for (const char *name : {"O'B%_ Live", "O'Brien", "OxBy_", "Live o'b%_ at home", "A%B"})
        lib.file(lib.album(name, "Art"), name);
    // This name contains the first filter's text, but the album has no files, so it is missing
    // from every expected list, even the one for the empty filter.
    lib.album("O'B%_ without files");
    struct Case {
        QString filter;
        QStringList albums;
    };
    // The text may stand anywhere in the name, and the results come back in name order. Read as a
    // pattern, "O'B%_" would also find "O'Brien", and "_" would find every name.
    const Case cases[] = {
        {"O'B%_", {"Live o'b%_ at home", "O'B%_ Live"}},
        {"%", {"A%B", "Live o'b%_ at home", "O'B%_ Live"}},
        {"_", {"Live o'b%_ at home", "O'B%_ Live", "OxBy_"}},
        {"'", {"Live o'b%_ at home", "O'B%_ Live", "O'Brien"}},
        {"", {"A%B", "Live o'b%_ at home", "O'B%_ Live", "O'Brien", "OxBy_"}},
    };
    for (const Case &c : cases) {
        QStringList got;
        for (const TAlbumChoice &album : LoadAlbumChoices(lib.db(), c.filter))
            got << album.Album;
        EXPECT_EQ(got, c.albums) << c.filter.toStdString();
    }
    // value(0) gives a default entry when the list is empty, so a filter that finds nothing fails
    // the checks below instead of reading past the end.
    const TAlbumChoice first = LoadAlbumChoices(lib.db(), "A%B").value(0);
    EXPECT_EQ(first.Artist, "Art");
    EXPECT_EQ(first.Guid, lib.albumGuid(first.PictureId));
    // The totals were never updated here, so the -1 of an uncounted row comes through unchanged.
    EXPECT_EQ(first.NumFiles, -1);
}

TEST(AlbumDialogQueries, CoversOfTheListedAlbumsOnly)
{
    AlbumLibrary lib;
    QList<int> ids;
    for (int i = 1; i <= 17; ++i)
        ids << lib.album(QStringLiteral("Album %1").arg(i), QString(),
                         i == 3 ? QByteArray("jpeg") : QByteArray());
    // The literal ids 3 and 17 are used below, so the test stops here if the new library does not
    // number its albums from 1.
    ASSERT_EQ(ids[2], 3);
    ASSERT_EQ(ids[16], 17);
    // Album 3 has a picture, album 17 has none and 99 does not exist. The unknown id is dropped
    // without an error, while the album without a picture still gets an entry.
    const QList<TAlbumCover> covers = LoadAlbumCovers(lib.db(), {3, 17, 99});
    ASSERT_EQ(covers.size(), 2);
    EXPECT_EQ(covers[0].PictureId, 3);
    EXPECT_EQ(covers[0].Picture, "jpeg");
    EXPECT_EQ(covers[1].Album, "Album 17");
    EXPECT_TRUE(covers[1].Picture.isEmpty());
    EXPECT_TRUE(LoadAlbumCovers(lib.db(), {}).isEmpty());
}

TEST(AlbumDialogQueries, ContentsOfAnAlbumByTrack)
{
    AlbumLibrary lib;
    const int x = lib.album("X", "Ann");
    // Track 02 is inserted before track 01, so the expected order can only come from sorting by
    // track.
    const QString second = lib.file(x, "X", "Ann", "02", 100, "Second");
    const QString first = lib.file(x, "X", "Ann", "01", 200, "First");
    lib.module->UpdateAlbumTotals(x);
    const TAlbumContents contents = LoadAlbumContents(lib.db(), x);
    ASSERT_TRUE(contents.Found);
    EXPECT_EQ(contents.Album, "X");
    EXPECT_EQ(contents.Artist, "Ann");
    EXPECT_EQ(contents.NumFiles, 2);
    // The sum of the two song lengths, 100 + 200 seconds, as written to the album row by
    // UpdateAlbumTotals above.
    EXPECT_EQ(contents.TotalLength, 300);
    EXPECT_TRUE(contents.Picture.isEmpty());
    ASSERT_EQ(contents.Files.size(), 2);
    EXPECT_EQ(contents.Files[0].FileName, first);
    EXPECT_EQ(contents.Files[0].Title, "First");
    EXPECT_EQ(contents.Files[1].FileName, second);
    // No album has this id. The result says so through Found, which has to be checked before the
    // other fields are used.
    EXPECT_FALSE(LoadAlbumContents(lib.db(), 4711).Found);
}

TEST(AlbumSql, IdSlicesBindEveryIdOnce)
{
    QList<qint32> ids;
    for (int i = 0; i < 1001; ++i)
        ids << i * 3;
    // 1001 ids are cut into slices of 500, 500 and 1. The id at position i is i * 3, so the second
    // slice starts with 500 * 3 = 1500 and the last holds only 1000 * 3 = 3000.
    const QList<AlbumSql::TIdSlice> slices = AlbumSql::IdSlices(ids);
    ASSERT_EQ(slices.size(), 3);
    EXPECT_EQ(slices[0].Values.size(), 500);
    EXPECT_EQ(slices[2].Values, QVariantList{3000});
    // Marks has one question mark for each entry of Values, and a single id leaves no separator
    // behind. The two must agree because each mark takes one bound value.
    EXPECT_EQ(slices[2].Marks, "?");
    EXPECT_EQ(slices[1].Marks.count('?'), 500);
    EXPECT_EQ(slices[1].Values.first().toInt(), 1500);
    EXPECT_TRUE(AlbumSql::IdSlices({}).isEmpty());
}

TEST(TagUpdateManager, TheStandInWritesNothingAndSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TJournal *journal = Logger::startJournal(dir.path(), QStringLiteral("tags"));
    EXPECT_FALSE(TagUpdateManager().UpdateFiles({"/x.mp3"}, "v", "", ITagUpdateManager::Album, true));
    EXPECT_FALSE(TagUpdateManager().ClearField({"/x.mp3"}, ITagUpdateManager::Genre));
    const QString path = journal->fileName();
    Logger::stopJournal();
    const QString text = QString::fromUtf8(zvtest::readAll(path));
    EXPECT_EQ(text.count("tags not written: batch tag update not available"), 2);
    EXPECT_TRUE(text.contains(TJournal::levelName(LogLevel::Error)));

    RecordingWriter writer;
    // The manager now refers to a local object. It has to be reset to nullptr before the test
    // ends, or later calls would reach a destroyed writer.
    SetTagUpdateManager(&writer);
    EXPECT_TRUE(TagUpdateManager().UpdateFiles({"/x.mp3"}, "v", "", ITagUpdateManager::Album, true));
    SetTagUpdateManager(nullptr);
    EXPECT_EQ(writer.calls.size(), 1);
    EXPECT_FALSE(TagUpdateManager().ClearField({}, ITagUpdateManager::Genre));
}
