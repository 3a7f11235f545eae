/*
 * Pins down the genre table, the media table and the rating words through lookups in both
 * directions. The expected values fix the table sizes, the first and last entries, the spelling
 * and the answers for unknown keys: an empty string where a text is asked for, -1 where a number
 * is. Each test builds its own objects, so the order of the tests does not matter.
 */
#include "tagmodel/GenreObject.h"
#include "tagmodel/MediaObject.h"
#include "tagmodel/RatingNames.h"

#include <gtest/gtest.h>

TEST(GenreObject, NamesByNumber)
{
    const TGenreObject genres;
    // The highest index, not the count: 148 names run from 0 to 147.
    EXPECT_EQ(genres.GetMaxIndex(), 147);
    EXPECT_EQ(genres.names().size(), 148);
    const struct {
        int number;
        const char *name;
    } cases[] = {
        {0, "Blues"}, {17, "Rock"}, {20, "Alternative"}, {40, "Alt. Rock"}, {78, "Rock & Roll"},
        {118, "Rythmic Soul"}, {133, "Negerpunk"}, {134, "Polsk punk"}, {146, "JPop"}, {147, "Synthpop"},
        {148, ""}, {255, ""},
    };
    // 148 is the first number past the table and 255 the largest a uint8_t holds; both give an
    // empty name.
    for (const auto &c : cases)
        EXPECT_EQ(genres.GetGenreName(uint8_t(c.number)), QString::fromLatin1(c.name)) << c.number;
}

TEST(GenreObject, IndexOfGenreIgnoresCase)
{
    const TGenreObject genres;
    EXPECT_EQ(genres.IndexOfGenre(QStringLiteral("rock")), 17);
    EXPECT_EQ(genres.IndexOfGenre(QStringLiteral("ALT. ROCK")), 40);
    EXPECT_EQ(genres.IndexOfGenre(QStringLiteral("Synthpop")), 147);
    // An empty name gives 255, the ID3v1 number for no genre, while an unknown name gives -1, so a
    // caller has to tell the two apart.
    EXPECT_EQ(genres.IndexOfGenre(QString()), 255);
    EXPECT_EQ(genres.IndexOfGenre(QStringLiteral("Polka Rock")), -1);
}

TEST(GenreObject, AssignNamesReplacesTheList)
{
    QStringList list{QStringLiteral("stale")};
    TGenreObject().AssignNames(list);
    // Appending to the old list would give 149 entries.
    ASSERT_EQ(list.size(), 148);
    EXPECT_EQ(list.first(), QStringLiteral("Blues"));
    EXPECT_EQ(list.last(), QStringLiteral("Synthpop"));
}

TEST(MediaObject, CodesAndNames)
{
    const TMediaObject media;
    EXPECT_EQ(media.GetMaxIndex(), 65);
    EXPECT_EQ(media.codes().size(), 66);
    EXPECT_EQ(media.GetCode(0), QStringLiteral("DIG"));
    EXPECT_EQ(media.GetCode(27), QStringLiteral("DAT/6"));
    EXPECT_EQ(media.GetCode(65), QStringLiteral("REE/IV"));
    // Index 66 is one past the last code.
    EXPECT_EQ(media.GetCode(66), QString());
    EXPECT_EQ(media.GetCode(255), QString());
    EXPECT_EQ(media.GetNameOfCode(QStringLiteral("CD/DD")), QStringLiteral("CD (DDD)"));
    // Codes are matched without regard to case, and so are names further down.
    EXPECT_EQ(media.GetNameOfCode(QStringLiteral("dat/6")), QStringLiteral("DAT (mode 6, 44.1 kHz/16 bits, 'wide track' play)"));
    EXPECT_EQ(media.GetNameOfCode(QStringLiteral("XYZ")), QString());
    EXPECT_EQ(media.GetCodeOfName(QStringLiteral("Video (VHS)")), QStringLiteral("VID/VHS"));
    EXPECT_EQ(media.GetCodeOfName(QStringLiteral("video (vhs)")), QStringLiteral("VID/VHS"));
    EXPECT_EQ(media.GetCodeOfName(QStringLiteral("Wax")), QString());
    EXPECT_EQ(media.IndexOfCode(QStringLiteral("mc/4")), 51);
    EXPECT_EQ(media.IndexOfCode(QStringLiteral("nope")), -1);
    EXPECT_EQ(media.GetNameOfCode(QStringLiteral("MC/4")), QStringLiteral("MC (4.75 cm/s (normal speed for a two sided cassette))"));

    QStringList list{QStringLiteral("stale")};
    media.AssignNames(list);
    ASSERT_EQ(list.size(), 66);
    EXPECT_EQ(list.last(), QStringLiteral("Reel (Type IV cassette (metal))"));
}

TEST(RatingNames, SixWords)
{
    EXPECT_EQ(RatingNames::ratingName(0), QStringLiteral("No Rating"));
    EXPECT_EQ(RatingNames::ratingName(4), QStringLiteral("Very Good"));
    EXPECT_EQ(RatingNames::ratingName(5), QStringLiteral("Awesome"));
    // Ratings run from 0 to 5, so 6 and -1 are the nearest values outside on either side.
    EXPECT_EQ(RatingNames::ratingName(6), QString());
    EXPECT_EQ(RatingNames::ratingName(-1), QString());
    EXPECT_EQ(RatingNames::ratingOfName(QStringLiteral("poor")), 2);
    EXPECT_EQ(RatingNames::ratingOfName(QStringLiteral("Great")), -1);
    EXPECT_EQ(RatingNames::allRatingNames().size(), 6);
}
