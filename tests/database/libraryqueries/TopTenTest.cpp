// The top-10 tables of the welcome page: the rows as written, ties at the tenth
// place, escaping of values, and the merged years.
#include "LibraryQueriesSupport.h"

#include "foundation/helpers/QtPrinters.h"

#include <gtest/gtest.h>

using libraryqueries::Library;

namespace {

// Every call in these tests passes this shade, while oddRow and the expected "found." rows spell
// out #EEEEEE themselves, so a new value here has to be repeated in those strings.
const QString kColour = QStringLiteral("#EEEEEE");

// count rows of the value in the column.
void addRows(Library &lib, const char *column, const QString &value, int count)
{
    // A column name cannot be a bound parameter, so it is pasted into the statement, while the
    // value is bound and keeps its quotes and angle brackets. A failed ASSERT_TRUE leaves only
    // this helper; the calling test carries on, already marked as failed.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(lib.db().Exec(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, %1) "
                                                 "VALUES (1, '/m', 'f.mp3', ?)")
                                      .arg(QLatin1String(column)),
                                  {value}))
            << lib.db().LastError().toStdString();
}

// The precision in "%.2d" pads the place to two digits: 1 gives "01", 12 stays "12". The link goes
// in unescaped, so callers pass finished HTML.
QString oddRow(int n, const QString &link, int count)
{
    return QStringLiteral("<tr><td bgcolor=\"#EEEEEE\">%1 - <b>%2</b></td><td bgcolor=\"#EEEEEE\" "
                          "align=right>%3</td></tr>")
        .arg(QString::asprintf("%.2d", n), link)
        .arg(count);
}

// Even places carry no bgcolor on either cell, which is what makes the rows alternate.
QString evenRow(int n, const QString &link, int count)
{
    return QStringLiteral("<tr><td>%1 - <b>%2</b></td><td align=right>%3</td></tr>")
        .arg(QString::asprintf("%.2d", n), link)
        .arg(count);
}

// The argument is the JavaScript source between the parentheses, so names bring their own single
// quotes ('Zed') and years come bare (1999). Nothing is escaped here; tests write the escaped
// forms out by hand.
QString link(const char *member, const QString &argument, const QString &text)
{
    return QStringLiteral("<a href=\"JavaScript: window.external.%1(%2);\">%3</a>")
        .arg(QLatin1String(member), argument, text);
}

} // namespace

TEST(LibraryTopTen, AnEmptyLibraryGivesOneRowEach)
{
    Library lib;
    auto &data = lib.data();
    // A pointer to member lets one loop check all four tables, which share a signature and differ
    // only in the noun of their message.
    struct Case {
        void (TZelvarDataModule::*member)(const QString &, QString &);
        const char *what;
    };
    for (const Case &c : {Case{&TZelvarDataModule::GetTopArtistsHtml, "artists"},
                          Case{&TZelvarDataModule::GetTopAlbumsHtml, "albums"},
                          Case{&TZelvarDataModule::GetTopGenresHtml, "genres"},
                          Case{&TZelvarDataModule::GetTopYearsHtml, "years"}}) {
        // The message for an empty table overwrites what the string held. Rows behave differently:
        // the artists test below expects them after the text already there.
        QString html = QStringLiteral("replaced");
        (data.*c.member)(kColour, html);
        EXPECT_EQ(html, QStringLiteral("<tr><td colspan=2 bgcolor=\"#EEEEEE\">No %1 found.</td></tr>")
                            .arg(QLatin1String(c.what)));
    }
    // The row with the message is not counted as a year.
    EXPECT_EQ(data.GetTopYearsRowCount(), QStringLiteral("0"));
}

TEST(LibraryTopTen, RowsAlternateAndValuesAreEscaped)
{
    Library lib;
    addRows(lib, "artist", "<b>\"x'", 3);
    // This binds an empty string, not NULL. It is counted like any other name and shows up as
    // [Untitled Artist] in both the link and the text.
    addRows(lib, "artist", "", 2);
    addRows(lib, "artist", "Zed", 1);
    QString html = QStringLiteral("<tr>before</tr>");
    lib.data().GetTopArtistsHtml(kColour, html);
    const QString expected =
        QStringLiteral("<tr>before</tr>") +
        oddRow(1, link("BrowseArtist", "'\\u003Cb\\u003E\\u0022x\\u0027'", "&lt;b&gt;&quot;x'"), 3) + "\r\n" +
        evenRow(2, link("BrowseArtist", "'\\u005BUntitled\\u0020Artist\\u005D'", "[Untitled Artist]"), 2) +
        "\r\n" + oddRow(3, link("BrowseArtist", "'Zed'", "Zed"), 1);
    EXPECT_EQ(html, expected);
}

// Nine values with 20..12 rows, three tied with 5 at the tenth place, one below.
TEST(LibraryTopTen, ArtistsAndGenresListEveryValueTiedAtTheTenthPlace)
{
    Library lib;
    // One value fills artist, genre and album alike, so the three tables rank the same data and
    // can differ only in how they treat ties.
    auto add = [&lib](const QString &value, int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(
                lib.db().Exec("INSERT INTO tblDetail (alias_id, path, filename, artist, genre, album) "
                              "VALUES (1, '/m', 'f.mp3', ?, ?, ?)",
                              {value, value, value}));
    };
    for (int i = 0; i < 9; ++i)
        add(QStringLiteral("Top%1").arg(i), 20 - i);
    for (const char *tied : {"Tie1", "Tie2", "Tie3"})
        add(QLatin1String(tied), 5);
    add(QStringLiteral("Less"), 1);

    QString artists;
    QString genres;
    QString albums;
    lib.data().GetTopArtistsHtml(kColour, artists);
    lib.data().GetTopGenresHtml(kColour, genres);
    lib.data().GetTopAlbumsHtml(kColour, albums);
    for (const QString &html : {artists, genres}) {
        const QStringList rows = html.split("\r\n");
        // Nine clear places plus all three values tied at the tenth make 12 rows. The numbering
        // runs on through the tie, so Tie3 is row 12 and not a third row 10.
        ASSERT_EQ(rows.size(), 12);
        EXPECT_TRUE(rows.first().contains("'Top0'") && rows.first().contains(">20<"));
        EXPECT_TRUE(rows.last().contains("'Tie3'") && rows.last().contains("12 - "));
        EXPECT_FALSE(html.contains("Less"));
    }
    EXPECT_TRUE(artists.contains("BrowseArtist"));
    EXPECT_TRUE(genres.contains("BrowseGenre"));
    const QStringList albumRows = albums.split("\r\n");
    // Albums stop at ten rows even in a tie: nine clear places and Tie1, the first of the tied
    // names.
    ASSERT_EQ(albumRows.size(), 10);
    EXPECT_TRUE(albumRows.last().contains("BrowseAlbum('Tie1')"));
    EXPECT_FALSE(albums.contains("Tie2"));
}

TEST(LibraryTopTen, RecordingAndReleaseYearsAreCountedTogether)
{
    Library lib;
    addRows(lib, "recyear", "1999", 5);
    // This has to run before the next insert, as it gives every row present the release year 2001.
    // Run later, it would overwrite the three release years of 1999.
    ASSERT_TRUE(lib.db().Exec("UPDATE tblDetail SET relyear = 2001"));
    addRows(lib, "relyear", "1999", 3);
    // Only the three rows added with a release year alone still have a NULL recording year, so
    // 2010 gets exactly 3.
    ASSERT_TRUE(lib.db().Exec("UPDATE tblDetail SET recyear = 2010 WHERE recyear IS NULL"));
    addRows(lib, "recyear", "0", 1);
    QString html;
    // Unlike artist rows, year rows follow each other without "\r\n".
    lib.data().GetTopYearsHtml(kColour, html);
    // 1999: 5 + 3; 2001: 5; 2010: 3; 0: 1. A row without a year is no year.
    EXPECT_EQ(html, oddRow(1, link("BrowseYear", "1999", "1999"), 8) +
                        evenRow(2, link("BrowseYear", "2001", "2001"), 5) +
                        oddRow(3, link("BrowseYear", "2010", "2010"), 3) +
                        evenRow(4, link("BrowseYear", "0", "0"), 1));
    // The stored year 0 is a value like any other and makes the fourth row; only NULL is left out.
    EXPECT_EQ(lib.data().GetTopYearsRowCount(), QStringLiteral("4"));
}

// Each file counts once in each year it carries: a file whose recording and release
// year are the same year counts once there, not twice.
TEST(LibraryTopTen, EachFileCountsOnceInEachOfItsYears)
{
    struct Files {
        int count;
        const char *recyear; // nullptr: no value stored
        const char *relyear;
    };
    struct Case {
        const char *name;
        QList<Files> files;
        QList<QPair<int, int>> expected; // year, files, in the table's order
    };
    // In "same and different", 1999 has 5 + 3 = 8 files and 2001 has 3 + 2 = 5. Adding up the two
    // columns separately would give 13 and 7. In "two years" the counts are equal and the earlier
    // year comes first.
    const Case cases[] = {
        {"same year in both", {{5, "1999", "1999"}}, {{1999, 5}}},
        {"two years", {{2, "1999", "2001"}}, {{1999, 2}, {2001, 2}}},
        {"same and different",
         {{5, "1999", "1999"}, {3, "1999", "2001"}, {2, "2001", "2001"}},
         {{1999, 8}, {2001, 5}}},
        {"no year counts nowhere",
         {{4, nullptr, nullptr}, {1, "1987", nullptr}, {2, nullptr, "1987"}},
         {{1987, 3}}},
        {"only files without a year", {{3, nullptr, nullptr}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh library for each case keeps the rows of one case out of the next one's counts.
        Library lib;
        // File names start again at f0.mp3 for each group, so a case can hold the same name
        // several times; the expected numbers count rows, not distinct names.
        for (const Files &f : c.files)
            for (int i = 0; i < f.count; ++i)
                ASSERT_TRUE(lib.db().Exec(
                    QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, recyear, relyear) "
                                   "VALUES (1, '/m', ?, ?, ?)"),
                    {QStringLiteral("f%1.mp3").arg(i),
                     f.recyear ? QVariant(QString::fromLatin1(f.recyear)) : QVariant(),
                     f.relyear ? QVariant(QString::fromLatin1(f.relyear)) : QVariant()}))
                    << lib.db().LastError().toStdString();
        QString html;
        lib.data().GetTopYearsHtml(kColour, html);
        QString expected;
        int n = 0;
        for (const auto &[year, count] : c.expected) {
            ++n;
            const QString text = QString::number(year);
            expected += n % 2 ? oddRow(n, link("BrowseYear", text, text), count)
                              : evenRow(n, link("BrowseYear", text, text), count);
        }
        // With no expected years the loop above leaves the string empty, but the table still holds
        // its message row.
        if (c.expected.isEmpty())
            expected = QStringLiteral("<tr><td colspan=2 bgcolor=\"#EEEEEE\">No years found.</td></tr>");
        EXPECT_EQ(html, expected);
        EXPECT_EQ(lib.data().GetTopYearsRowCount(), QString::number(c.expected.size()));
    }
}

// The ten years with the most files, whichever of the two years each file carries
// it in: a year below the tenth place as a recording year and as a release year
// can still be among the ten.
TEST(LibraryTopTen, TheTenYearsAreCountedOverBothYears)
{
    Library lib;
    // Ten years with 4 files each as recording years, ten others with 4 each as
    // release years; 1950 has 3 as recording year and 3 more as release year.
    for (int i = 0; i < 10; ++i) {
        // In either column alone, 1950 with 3 files ranks behind ten years with 4. Cutting each
        // column to ten before merging would lose it, although its total of 6 is the highest.
        addRows(lib, "recyear", QString::number(1960 + i), 4);
        addRows(lib, "relyear", QString::number(1980 + i), 4);
    }
    addRows(lib, "recyear", QStringLiteral("1950"), 3);
    addRows(lib, "relyear", QStringLiteral("1950"), 3);
    QString html;
    lib.data().GetTopYearsHtml(kColour, html);
    EXPECT_TRUE(html.startsWith(oddRow(1, link("BrowseYear", "1950", "1950"), 6))) << html.toStdString();
    // Twenty years tie with 4 files for the nine places left, yet the table stays at ten. Which of
    // them get in is not checked.
    EXPECT_EQ(lib.data().GetTopYearsRowCount(), QStringLiteral("10"));
}

TEST(LibraryTopTen, AtMostTenYears)
{
    Library lib;
    // The counts run from 5 files for 1980 to 19 for 1994, all different, so no tie affects where
    // the table is cut.
    for (int year = 1980; year < 1995; ++year)
        addRows(lib, "recyear", QString::number(year), year - 1975);
    QString html;
    lib.data().GetTopYearsHtml(kColour, html);
    EXPECT_EQ(lib.data().GetTopYearsRowCount(), QStringLiteral("10"));
    // Each row opens with one plain <tr>, so counting that tag counts the rows independently of
    // GetTopYearsRowCount.
    EXPECT_EQ(html.count("<tr>"), 10);
    EXPECT_TRUE(html.startsWith(oddRow(1, link("BrowseYear", "1994", "1994"), 19)));
}
