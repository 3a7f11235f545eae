// The album view's list: one grouped pass over the files finds the albums the old
// statement of the album data module finds, with the same summaries, and the
// sizes and lengths of the files themselves.
#include "dbexplorer/core/AlbumList.h"
#include "database/albumview/AlbumViewSupport.h"

#include <gtest/gtest.h>

namespace {

using albumview::File;

// Fills a small library that both loaders read, so that old and new results can be compared album
// by album. The figures are chosen so that averages, mixed release types and repeated CD numbers
// matter.
class AlbumListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = lib.album(QStringLiteral("Alpha"));
        b = lib.album(QStringLiteral("Beta"));
        c = lib.album(QString());
        // Lets both loaders be compared on an album without files too.
        lib.album(QStringLiteral("No files"));
        // Alpha's ratings are 5, 2 and 0. A zero means unrated and is left out: (5 + 2) / 2 = 3.5
        // gives three stars and a half, while counting it would give 2.33.
        lib.file(a, File("a1.mp3").Rating(5).ReleaseType(2).Cd("1"));
        lib.file(a, File("a2.mp3").Rating(2).ReleaseType(2).Cd("2"));
        lib.file(a, File("a3.mp3").Rating(0).ReleaseType(0).Cd("2"));
        lib.file(b, File("b1.mp3").Rating(3).ReleaseType(1));
        lib.file(b, File("b2.mp3").Rating(0).ReleaseType(3));
        lib.file(c, File("c1.mp3"));
        // Equal sizes and lengths make the expected sums simple multiples of the number of files.
        lib.db().Exec(QStringLiteral("UPDATE tblDetail SET filesize = 503300, songlength = 62"));
        // Gives Beta a picture, so the condition on missing pictures has an album to leave out.
        lib.db().Exec(QStringLiteral("UPDATE tblPictures SET Picture = x'00' WHERE Pic_ID = ?"), {b});
    }

    albumview::Fixture lib;
    // Picture ids of the three albums; the tests find an album again by comparing them with
    // PictureId.
    int a = 0, b = 0, c = 0;
};

TEST_F(AlbumListTest, FindsWhatTheAlbumModuleFindsWithTheSameSummaries)
{
    const TSqlCondition conditions[] = {
        {},
        TSqlCondition("tblDetail.rating = ?", {2}),
        TSqlCondition("tblPictures.picture IS NULL"),
        TSqlCondition("tblCollections.collection_id = ?", {-5}),
    };
    for (const TSqlCondition &condition : conditions) {
        lib.view->LoadAlbums(condition);
        const AlbumList::TItems items = AlbumList::Load(lib.db(), condition);
        // Has to be fatal: the loop below uses one index for both lists, which also makes it check
        // that they come in the same order.
        ASSERT_EQ(items.size(), lib.view->Albums().size()) << condition.Fragment().toStdString();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const TDBAlbumItem &old = *lib.view->Albums()[i];
            const TAlbumViewItem &now = *items[i];
            EXPECT_EQ(now.PictureId, old.PictureId);
            EXPECT_EQ(now.Album, old.Album);
            EXPECT_EQ(now.Artist, old.Artist);
            EXPECT_EQ(now.OriginalLocation, old.OriginalLocation);
            EXPECT_EQ(now.Rating, old.Rating) << now.Album.toStdString();
            EXPECT_EQ(now.HalfStar, old.HalfStar) << now.Album.toStdString();
            EXPECT_EQ(now.ReleaseType, old.ReleaseType) << now.Album.toStdString();
            EXPECT_EQ(now.CDCount, old.CDCount) << now.Album.toStdString();
        }
    }
    // The filter picks albums; the figures stay those of all their files.
    const AlbumList::TItems rated = AlbumList::Load(lib.db(), TSqlCondition("tblDetail.rating = ?", {2}));
    ASSERT_EQ(rated.size(), 1u);
    EXPECT_EQ(rated[0]->PictureId, a);
    EXPECT_EQ(rated[0]->NumFiles, 3);
    EXPECT_EQ(rated[0]->Bytes, 3 * 503300);
    EXPECT_EQ(rated[0]->Seconds, 3 * 62);
    EXPECT_EQ(rated[0]->Rating, 3);
    EXPECT_TRUE(rated[0]->HalfStar);
    EXPECT_EQ(rated[0]->ReleaseType, 2);
    EXPECT_EQ(rated[0]->CDCount, 2);
}

// Exact from the files where known; whole otherwise, with no made-up decimals.
TEST_F(AlbumListTest, SizesAndLengthsShowOnlyTheDigitsTheyHave)
{
    const AlbumList::TItems items = AlbumList::Load(lib.db());
    const TAlbumViewItem *beta = nullptr;
    // The pointer is borrowed from items, which must stay alive while beta is used.
    for (const auto &item : items)
        if (item->PictureId == b)
            beta = item.get();
    ASSERT_NE(beta, nullptr);
    // Two files of 503300 bytes make 1006600, and divided by 1048576 that is 0.96. Their lengths
    // add up to 124 seconds, or 2 minutes and 4 seconds.
    EXPECT_EQ(AlbumList::SizeText(*beta), QStringLiteral("0.96 MB"));
    EXPECT_EQ(AlbumList::LengthText(*beta), QStringLiteral("00:02:04"));

    // The plain album item holds a total in whole megabytes and a length that is shown in minutes:
    // 3720 / 60 = 62. Decimals or seconds here would suggest a precision that these totals lack.
    TDBAlbumItem kept;
    kept.TotalSize = 2;
    kept.TotalLength = 3720;
    EXPECT_EQ(AlbumList::SizeText(kept), QStringLiteral("2 MB"));
    EXPECT_EQ(AlbumList::LengthText(kept), QStringLiteral("62 min"));
}

} // namespace
