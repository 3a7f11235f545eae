// The album view's thumbnails: read and decoded only when asked for, an
// undecodable picture shown as the empty CD, a missing row looked for again, and
// all of the listed albums at once.
#include "dbexplorer/DBETestSupport.h"

#include "controls/CLVCustomImageList.h"
#include "database/albumview/AlbumViewSupport.h"
#include "database/core/AlbumViewDataModule.h"
#include "dbexplorer/gui/AlbumListModel.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks which image index TAlbumThumbnails gives to an album, reading real rows of tblPictures.
// The tests show the scheme: 0 means that no row was found, 1 is the shared empty CD, and decoded
// pictures take 2 and up in the order in which they are loaded. Rows may be inserted at any time,
// but SetConnection has to come before the first Load.
class AlbumThumbnailsTest : public ::testing::Test {
protected:
    int album(const QVariant &picture)
    {
        QSqlQuery q = lib.db().NewQuery();
        EXPECT_TRUE(lib.db().Run(
            q, QStringLiteral("INSERT INTO tblPictures (Album, Picture) VALUES ('A', ?)"), {picture}));
        return q.lastInsertId().toInt();
    }
    const TDBAlbumItem *item(int pictureId)
    {
        // Held by pointer so that an item stays at its address while the vector grows; LoadAll
        // gets several of these addresses in one call.
        items.push_back(std::make_unique<TDBAlbumItem>());
        items.back()->PictureId = pictureId;
        return items.back().get();
    }

    dbetest::Library lib;
    TAlbumThumbnails thumbnails;
    std::vector<std::unique_ptr<TDBAlbumItem>> items;
};

TEST_F(AlbumThumbnailsTest, APictureIsDecodedOnlyWhenItsAlbumIsAskedFor)
{
    const int first = album(albumview::solidJpeg(64, 64, 0x336699));
    const int second = album(albumview::solidJpeg(64, 64, 0x993366));
    thumbnails.SetConnection(&lib.db());
    EXPECT_EQ(thumbnails.Images().Count(), 1) << "the empty CD only";
    // The second row gets index 2 because it is asked for first: the index follows the order of
    // loading, not the row order.
    EXPECT_EQ(thumbnails.Load(second), 2);
    EXPECT_EQ(thumbnails.Images().Count(), 2);
    EXPECT_FALSE(thumbnails.IsLoaded(first));
    // Known: not read again.
    EXPECT_EQ(thumbnails.Load(second), 2);
    EXPECT_EQ(thumbnails.Images().Count(), 2);
}

TEST_F(AlbumThumbnailsTest, NoPictureOrOneThatCannotBeDecodedShowsTheEmptyCD)
{
    struct Case {
        const char *name;
        QVariant picture;
    };
    // The last case has a genuine JPEG start but only its first 40 bytes, so it fails in decoding
    // and not in being recognised as something else.
    const Case cases[] = {
        {"null", QVariant(QMetaType(QMetaType::QByteArray))},
        {"empty", QByteArray()},
        {"not a picture", QByteArray("not a jpeg at all")},
        {"cut short", albumview::solidJpeg(64, 64, 0x336699).left(40)},
    };
    thumbnails.SetConnection(&lib.db());
    for (const Case &c : cases) {
        const int id = album(c.picture);
        EXPECT_EQ(thumbnails.Load(id), 1) << c.name;
        // Counted as loaded even though nothing was decoded.
        EXPECT_TRUE(thumbnails.IsLoaded(id)) << c.name;
    }
    // All four albums share the empty CD, so failures add no images.
    EXPECT_EQ(thumbnails.Images().Count(), 1);
}

// Index 0 is not remembered as a result. Only this lets the same id be found once its row exists.
TEST_F(AlbumThumbnailsTest, AMissingRowStaysUnknownAndIsFoundLater)
{
    thumbnails.SetConnection(&lib.db());
    EXPECT_EQ(thumbnails.Load(4711), 0);
    EXPECT_FALSE(thumbnails.IsLoaded(4711));
    ASSERT_TRUE(lib.db().Exec(
        QStringLiteral("INSERT INTO tblPictures (Pic_ID, Album, Picture) VALUES (4711, 'A', ?)"),
        {albumview::solidJpeg(64, 64, 0x336699)}));
    EXPECT_EQ(thumbnails.Load(4711), 2);
}

TEST_F(AlbumThumbnailsTest, LoadAllReadsTheListedAlbumsThatAreNotLoadedYet)
{
    const int a = album(albumview::solidJpeg(64, 64, 0x336699));
    const int b = album(QByteArray("broken"));
    const int unlisted = album(albumview::solidJpeg(64, 64, 0x993366));
    const int c = album(albumview::solidJpeg(64, 64, 0x669933));
    thumbnails.SetConnection(&lib.db());
    // Loaded ahead of the others to show that LoadAll leaves it alone: c keeps 2, a gets the next
    // index 3, and the undecodable b falls back to 1.
    ASSERT_EQ(thumbnails.Load(c), 2);
    QList<int> steps;
    thumbnails.LoadAll({item(a), item(b), item(c), item(9999)}, [&steps](int n) { steps << n; });
    EXPECT_EQ(thumbnails.IndexOf(a), 3);
    EXPECT_EQ(thumbnails.IndexOf(b), 1);
    EXPECT_EQ(thumbnails.IndexOf(c), 2);
    EXPECT_FALSE(thumbnails.IsLoaded(unlisted));
    EXPECT_FALSE(thumbnails.IsLoaded(9999)) << "no row: looked for again at its next drawing";
    // The empty CD, c and a.
    EXPECT_EQ(thumbnails.Images().Count(), 3);
    // Four albums are listed, yet the callback runs once, with 0; it is not called for each album.
    EXPECT_EQ(steps, QList<int>{0});
}

} // namespace
