// The library row that database mode reads: number pairs, a bound id, and the
// tag built on the row.
#include "tageditor/core/TagEditorDatabaseRow.h"

#include "database/addfiles/AddFilesSupport.h"
#include "tagmodel/MP3Object.h"

#include <gtest/gtest.h>

namespace {

// Covers the way from a library row to a tag. The first test splits number texts; the second lets
// AddFiles create a row, fills further columns by SQL, reads the row by id, builds a tag on it and
// sends that through a side file to see what survives. The same test ends with an id that has no
// row.
TEST(DatabaseRow, NumberPairsFollowTheirRule)
{
    // A second number that is absent, unreadable or zero takes the value of the first: "12/0"
    // gives 12 and 12. An unreadable first number becomes 0 and leaves the second alone: "x/3"
    // gives 0 and 3.
    const struct {
        const char *text;
        int first;
        int second;
    } cases[] = {
        {"7", 7, 7},   {"7/12", 7, 12}, {"", 0, 0},        {"0/12", 0, 12},  {"x/3", 0, 3},
        {"4/x", 4, 4}, {"/", 0, 0},     {" 5 / 9 ", 5, 9}, {"12/0", 12, 12},
    };
    for (const auto &c : cases) {
        // No case expects -1, so an output left unset fails the check.
        int first = -1;
        int second = -1;
        TTagEditorDatabaseRow::ParseNumberPair(QString::fromLatin1(c.text), first, second);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
    }
}

TEST(DatabaseRow, TheRowIsReadByABoundIdAndAMissingRowIsReported)
{
    addfiles::Library lib;
    const QString file = lib.write(QStringLiteral("a.mp3"), {"It's", "Title", "Album", "2001", "3/11"});
    ASSERT_TRUE(lib.module->AddFiles(1, {file}, false, false));
    const int id = lib.scalar(QStringLiteral("SELECT id FROM tblDetail")).toInt();
    ASSERT_TRUE(
        lib.db().Exec(QStringLiteral("UPDATE tblDetail SET comment = ?, preference = ?, situation = ?, "
                                     "tempo = ?, mood = ?, rating = 4, cd = '1/2', bpm = '120' WHERE id = ?"),
                      {QStringLiteral("A comment"), QStringLiteral("Liked"), QStringLiteral("Party"),
                       QStringLiteral("Fast"), QStringLiteral("Calm"), id}));

    TTagEditorDatabaseRow row;
    ASSERT_TRUE(row.Read(lib.db(), id));
    EXPECT_EQ(row.Text("artist"), QStringLiteral("It's"));
    // The file says "3/11" and the row pads it to "03/11"; the tag built below gives the plain
    // numbers 3 and 11 again.
    EXPECT_EQ(row.Text("track"), QStringLiteral("03/11"));
    EXPECT_EQ(row.Number("recyear"), 2001);
    EXPECT_GT(row.Number("filesize"), 0);

    // As the edit page stores it: a side file built on the row, read back.
    TMP3Object built;
    row.BuildTag(built);
    const QString side = lib.home.file(QStringLiteral("row.ID32"));
    ASSERT_TRUE(built.SaveID32ToFile(side));
    TMP3Object tag;
    ASSERT_TRUE(tag.LoadTags(side, false, true, false, false));
    EXPECT_EQ(tag.GetID32Artist(), QStringLiteral("It's"));
    EXPECT_EQ(tag.GetID32Title(), QStringLiteral("Title"));
    EXPECT_EQ(tag.GetID32TrackNumber(), 3);
    EXPECT_EQ(tag.GetID32TrackTotal(), 11);
    EXPECT_EQ(tag.GetID32CDNumber(), 1);
    EXPECT_EQ(tag.GetID32Year(), 2001);
    EXPECT_EQ(tag.GetRating(), 4);
    EXPECT_EQ(tag.GetID32Mood(), QStringLiteral("Calm"));
    // The comments the template may not show survive a side file built on the row.
    EXPECT_EQ(tag.GetComment(), QStringLiteral("A comment"));
    EXPECT_EQ(tag.GetPreference(), QStringLiteral("Liked"));
    EXPECT_EQ(tag.GetSituation(), QStringLiteral("Party"));
    EXPECT_EQ(tag.GetTempo(), QStringLiteral("Fast"));

    TTagEditorDatabaseRow missing;
    // The library holds a single row, so this id matches none. Read returns false and leaves an
    // error text, and asking for a column then gives an empty string.
    EXPECT_FALSE(missing.Read(lib.db(), id + 100));
    EXPECT_FALSE(missing.IsRead());
    EXPECT_FALSE(missing.LastError().isEmpty());
    EXPECT_EQ(missing.Text("artist"), QString());
}

} // namespace
