/*
 * Checks the list helpers on rows built in memory: totals for a selection and for a whole list,
 * quick filter matching, playlist titles, moving rows and sort text. The expected values are
 * written out by hand, so a change in rounding, padding or matching shows as a failed comparison.
 * Playlist titles take two steps: a format is first split into parts, and those parts can then be
 * applied to several rows.
 */
#include "mainwindow/core/ListOperations.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TListItemData sized(qint64 bytes, int bitrate, int seconds, int rating)
{
    TListItemData r;
    r.FileSize = bytes;
    r.Bitrate = bitrate;
    r.LengthSeconds = seconds;
    r.Rating = quint8(rating);
    return r;
}

// The result holds addresses into the vector and copies no row, so the vector must outlive it and
// must not grow meanwhile.
TListRows pointers(const std::vector<TListItemData> &rows)
{
    TListRows out;
    for (const TListItemData &r : rows)
        out << &r;
    return out;
}

} // namespace

// The two summaries differ in unit: 1048576 + 3145728 bytes is 4194304 for a selection but 4 for a
// list. Bitrate is (128 + 193) / 2 = 160 in both, and 3000 + 1000 seconds give 01:06:40.
TEST(ListSummaryTest, SelectionCountsBytesAndTheListWholeMegabytes)
{
    const std::vector<TListItemData> rows = {sized(1048576, 128, 3000, 3), sized(3 * 1048576, 193, 1000, 4)};

    TSelectionStruct selection;
    // A selection summary leaves the average length text alone, so this marker has to survive the
    // call. The list summary does write it: 4000 / 2 = 2000 seconds.
    selection.AverageLengthText = QStringLiteral("kept");
    SummarizeSelection(pointers(rows), selection);
    EXPECT_EQ(selection.ItemCount, 2);
    EXPECT_EQ(selection.TotalSize, 4194304);
    EXPECT_EQ(selection.AverageSize, 2097152);
    EXPECT_EQ(selection.AverageBitrate, 160); // integer division
    EXPECT_DOUBLE_EQ(selection.AverageRating, 3.5);
    EXPECT_EQ(selection.TotalLengthText, QStringLiteral("01:06:40"));
    EXPECT_EQ(selection.AverageLengthText, QStringLiteral("kept"));

    TSelectionStruct list;
    SummarizeList(pointers(rows), list);
    EXPECT_EQ(list.ItemCount, 2);
    EXPECT_EQ(list.TotalSize, 4);
    EXPECT_EQ(list.AverageSize, 2);
    EXPECT_EQ(list.AverageBitrate, 160);
    EXPECT_EQ(list.TotalLengthText, QStringLiteral("01:06:40"));
    EXPECT_EQ(list.AverageLengthText, QStringLiteral("00:33:20"));
}

TEST(ListSummaryTest, NothingSelectedGivesAZeroSummaryAndAnEmptyListKeepsTheOldOne)
{
    // Stale values go in first, so the zeros below prove that an empty selection overwrites them.
    TSelectionStruct selection;
    selection.ItemCount = 9;
    selection.TotalSize = 99;
    selection.AverageBitrate = 99;
    selection.AverageSize = 99;
    selection.AverageRating = 9;
    SummarizeSelection({}, selection);
    EXPECT_EQ(selection.ItemCount, 0);
    EXPECT_EQ(selection.TotalSize, 0);
    EXPECT_EQ(selection.AverageBitrate, 0);
    EXPECT_EQ(selection.AverageSize, 0);
    EXPECT_EQ(selection.AverageRating, 0.0);
    EXPECT_EQ(selection.TotalLengthText, QStringLiteral("00:00:00"));

    // For an empty list the count is 0 while size and length text keep what they held before.
    TSelectionStruct list;
    list.TotalSize = 7;
    list.TotalLengthText = QStringLiteral("old");
    SummarizeList({}, list);
    EXPECT_EQ(list.ItemCount, 0);
    EXPECT_EQ(list.TotalSize, 7);
    EXPECT_EQ(list.TotalLengthText, QStringLiteral("old"));
}

TEST(QuickFilterTest, ShowsRowsByFieldTextAndMatchKind)
{
    TListItemData starts;
    starts.Artist = QStringLiteral("Beatles");
    TListItemData inside;
    inside.Artist = QStringLiteral("The Beatles");
    TListItemData band;
    band.BandOrchestra = QStringLiteral("Berlin Phil");
    std::vector<TListItemData> rated(6);
    for (int i = 0; i < 6; ++i)
        rated[std::size_t(i)].Rating = quint8(i);

    struct Case {
        const char *field;
        const char *text;
        bool exact;
        const TListItemData *row;
        bool shown;
    };
    // An exact filter matches from the start of the field, not the whole of it: "beat" shows
    // "Beatles" but not "The Beatles". Empty text, an unknown field and a field without a column
    // let the row through. The word "good" covers ratings 3 and 4 in a loose filter, while an
    // exact one turns down 4.
    const Case cases[] = {
        {"Artist", "beat", true, &starts, true},
        {"Artist", "beat", true, &inside, false},
        {"Artist", "beat", false, &starts, true},
        {"Artist", "beat", false, &inside, true},
        {"artist", "BEAT", true, &starts, true}, // field names and texts in any case
        {"Artist", "", true, &inside, true},
        {"No Such Field", "zzz", false, &inside, true},
        {"Channels", "zzz", false, &inside, true}, // a field without a column
        {"Band/Orchestra", "phil", false, &band, true},
        {"Band/Orchestra", "phil", false, &inside, false},
        {"Rating", "good", false, &rated[0], false},
        {"Rating", "good", false, &rated[2], false},
        {"Rating", "good", false, &rated[3], true},
        {"Rating", "good", false, &rated[4], true},
        {"Rating", "good", false, &rated[5], false},
        {"Rating", "good", true, &rated[4], false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " / " + c.text + (c.exact ? " exact" : ""));
        const TQuickFilter filter(QString::fromLatin1(c.field), QString::fromLatin1(c.text), c.exact);
        EXPECT_EQ(filter.Shows(*c.row), c.shown);
    }
}

// A part whose keyword has no value goes together with its separator, so a track of 0 leaves no
// "-" in front of the artist. A total turns the plain 3 into the padded 03/12.
TEST(PlaylistTitleTest, PartsGiveOneTextPerKeywordWithAValue)
{
    TListItemData r;
    r.Artist = QStringLiteral("A");
    r.Title = QStringLiteral("T");
    r.TrackNumber = 3;
    const QStringList builtIn = PlaylistTitleParts(QString());
    EXPECT_EQ(PlaylistEntryTitle(r, builtIn), QStringLiteral("3 -A - T"));
    EXPECT_EQ(PlaylistTitleParts(QStringLiteral(";")), builtIn);
    r.TrackTotal = 12;
    EXPECT_EQ(PlaylistEntryTitle(r, builtIn), QStringLiteral("03/12 -A - T"));
    r.TrackNumber = r.TrackTotal = 0;
    EXPECT_EQ(PlaylistEntryTitle(r, builtIn), QStringLiteral("A - T"));

    // Keywords match in their case only; a bitrate of 0 counts as none.
    r.Album = QStringLiteral("L");
    r.Bitrate = 0;
    // Lower-case "title" is no keyword, and a part without a keyword adds nothing, even though the
    // row has a title. With the bitrate part gone too, "A/L" is left.
    EXPECT_EQ(PlaylistEntryTitle(r, PlaylistTitleParts(QStringLiteral("Artist/Album;[Bitrate];title"))),
              QStringLiteral("A/L"));
    r.Bitrate = 192;
    EXPECT_EQ(PlaylistEntryTitle(r, PlaylistTitleParts(QStringLiteral("[Bitrate]"))),
              QStringLiteral("[192]"));
}

// The settings' default format has two keywords in its last part: each part comes
// once, every keyword of it replaced, and a value that holds a keyword stays text.
TEST(PlaylistTitleTest, APartWithSeveralKeywordsIsWrittenOnce)
{
    // Semicolons split this into three parts. The dash inside the last part goes when the track is
    // missing, but stays behind the number when the title is missing.
    const QStringList defaults = PlaylistTitleParts(QStringLiteral("Artist - ;Album - ;Track - Title"));
    TListItemData r;
    r.Artist = QString::fromUtf8("Björk");
    r.Album = QStringLiteral("Café Nights");
    r.Title = QString::fromUtf8("Première Nuit");
    r.TrackNumber = 1;
    struct Case {
        const char *Dropped;
        const char *Expected;
    };
    const Case cases[] = {
        {"", "Björk - Café Nights - 1 - Première Nuit"},
        {"track", "Björk - Café Nights - Première Nuit"},
        {"album", "Björk - 1 - Première Nuit"},
        {"title", "Björk - Café Nights - 1 - "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Dropped);
        TListItemData row = r;
        const QByteArray dropped(c.Dropped);
        if (dropped == "track")
            row.TrackNumber = 0;
        else if (dropped == "album")
            row.Album.clear();
        else if (dropped == "title")
            row.Title.clear();
        EXPECT_EQ(PlaylistEntryTitle(row, defaults), QString::fromUtf8(c.Expected));
    }
    // Replacement must not scan text it has just inserted: the word "Artist" in this title would
    // otherwise turn into the artist's name.
    r.Title = QStringLiteral("Title of the Artist");
    EXPECT_EQ(PlaylistEntryTitle(r, PlaylistTitleParts(QStringLiteral("Title / Artist"))),
              QString::fromUtf8("Title of the Artist / Björk"));
}

TEST(MovedRowOrderTest, BlocksKeepTheirGaps)
{
    struct Case {
        int count;
        std::vector<int> selected;
        int delta;
        std::vector<int> order;
    };
    // An order lists old row numbers by new position. In the first case old row 1 stands at
    // position 2 and old row 3 at position 4, while old rows 2 and 4 close up in front of them.
    const Case cases[] = {
        {5, {1, 3}, 1, {0, 2, 1, 4, 3}},  // rows 1 and 3 become 2 and 4
        {5, {1, 3}, -1, {1, 0, 3, 2, 4}}, // and 0 and 2
        {5, {1, 2}, 2, {0, 3, 4, 1, 2}},  {5, {2, 3}, -2, {2, 3, 0, 1, 4}},
        {5, {0, 4}, 0, {0, 1, 2, 3, 4}},  {3, {2}, 1, {0, 1, 2}}, // no row to move after: it stays
    };
    for (const Case &c : cases)
        EXPECT_EQ(MovedRowOrder(c.count, c.selected, c.delta), c.order) << "delta " << c.delta;
}

TEST(SortColumnTextTest, ListedColumnsGiveTheirValue)
{
    TListItemData r;
    // Both artist texts are set to show that the artist column gives the plain field, not the sort
    // order.
    r.Artist = QStringLiteral("The Band");
    r.ArtistSortOrder = QStringLiteral("Band, The");
    r.RecordingYear = 0;
    r.Rating = 4;
    r.TrackNumber = 2;
    r.TrackTotal = 9;
    r.FileName = QStringLiteral("a.mp3");
    r.Bitrate = 128;
    const TCellTextContext context;
    EXPECT_EQ(SortColumnText(r, QStringLiteral("cn_artist"), context), QStringLiteral("The Band"));
    EXPECT_EQ(SortColumnText(r, QStringLiteral("cn_recyear"), context), QStringLiteral("0"));
    EXPECT_EQ(SortColumnText(r, QStringLiteral("cn_rating"), context), QStringLiteral("4"));
    EXPECT_EQ(SortColumnText(r, QStringLiteral("cn_track"), context), QStringLiteral("02/09"));
    EXPECT_EQ(SortColumnText(r, QStringLiteral("cn_filename"), context), QStringLiteral("a.mp3"));
    // The row has a bitrate, yet this column gives empty text, the same answer as an unknown
    // column name. A year of 0, in contrast, gives "0".
    EXPECT_EQ(SortColumnText(r, QStringLiteral("cn_bitrate"), context), QString());
    EXPECT_EQ(SortColumnText(r, QStringLiteral("cn_unknown"), context), QString());
}
