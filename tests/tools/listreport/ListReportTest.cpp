// The list report's model and output: grouping, sums and averages, the aligned
// text and the HTML table.
#include "tools/core/CLVReportUnit.h"

#include "support/TestEnv.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the report model without any window. Rows built here are loaded into TCLVBasicReport,
// which groups them by library, volume, folder and file. BuildRows then flattens the shown levels
// into lines with indents and formatted values, and WriteText or WriteHTML turns those into output
// for the chosen columns. The order is fixed: load, sort if wanted, build, then set separator or
// colours and write. Rows are handed over as pointers into the fixture's m_rows, and numbers
// follow the default QLocale, so the fixture looks after both.
TListItemData reportRow(const QString &library, const QString &volume, const QString &path,
                        const QString &name, qint64 size, qint32 length, qint32 bitrate,
                        const QString &artist = QString())
{
    TListItemData row;
    row.Library = library;
    row.Volume = volume;
    row.Path = path;
    row.FileName = name;
    row.FileSize = size;
    row.LengthSeconds = length;
    row.Bitrate = bitrate;
    row.Artist = artist;
    row.TagKind = 3;
    return row;
}

TReportNames reportTestNames()
{
    TReportNames names;
    // Gives the eleven names kind0 to kind10, which include a name for the TagKind 3 set in
    // reportRow.
    for (int i = 0; i < 11; ++i)
        names.TagKinds << QStringLiteral("kind%1").arg(i);
    names.Ratings = {QStringLiteral("none"), QStringLiteral("Bad"),       QStringLiteral("Poor"),
                     QStringLiteral("Good"), QStringLiteral("Very Good"), QStringLiteral("Awesome")};
    return names;
}

// The list order is the column order of the output, and the bool says whether the column is shown.
// Unchecked entries still matter, because the last entry decides how a line ends.
TReportEntries entries(std::initializer_list<std::pair<const char *, bool>> list)
{
    TReportEntries out;
    for (const auto &[name, checked] : list)
        out.append({QString::fromUtf8(name), checked});
    return out;
}

// Compares by character code without regard to the locale, so the sorted order is the same on any
// machine.
int plainCompare(const QString &a, const QString &b)
{
    return a.compare(b);
}

class ListReportTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process. It is fixed here because decimal signs
    // depend on it, and TearDown sets the C locale so that later tests do not inherit this one.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // 2 libraries, 3 volumes, 3 folders, 5 files, given out of order.
    void loadFive()
    {
        constexpr qint64 MiB = 1024 * 1024;
        // The list is filled completely before addresses are taken below, since growing it
        // afterwards could move the rows and leave the pointers dangling.
        m_rows = {
            reportRow("Work", "Share", "/x/", "five.mp3", 3 * MiB, 61, 160, "Eve"),
            reportRow("Home", "Disc B", "/music/b/", "three.mp3", 5 * MiB, 300, 256, "Carol"),
            reportRow("Home", "Disc A", "/music/a/", "two.mp3", 2 * MiB, 100, 192, "Bob"),
            reportRow("Home", "Disc A", "/music/a/", "one.mp3", MiB, 200, 128, "Al"),
            reportRow("Work", "Share", "/x/", "four.mp3", 4 * MiB, 59, 96, "Dave"),
        };
        TListRows rows;
        for (const TListItemData &row : m_rows)
            rows << &row;
        report.LoadRows(rows, reportTestNames());
        // Sorts files as well as groups: "two.mp3" is loaded before "one.mp3" but comes out after
        // it.
        report.SortGroups(plainCompare);
    }

    // Leaves out the sorting, so rows stay in the order given. The copy shares its data with the
    // argument at first, and the loop over the non-const m_rows detaches it before the first
    // address is taken, so the pointers refer to the fixture's own rows.
    void load(const QList<TListItemData> &data)
    {
        m_rows = data;
        TListRows rows;
        for (const TListItemData &row : m_rows)
            rows << &row;
        report.LoadRows(rows, reportTestNames());
    }

    QStringList text(const TReportEntries &fields)
    {
        QStringList lines;
        report.WriteText(lines, fields);
        return lines;
    }

    // Declared before report, so it is destroyed after it and the pointers given to LoadRows stay
    // valid for the report's whole life.
    QList<TListItemData> m_rows;
    TCLVBasicReport report;
};

TEST_F(ListReportTest, TextReportOfTwoLibrariesIsAlignedAndEndsWithSeparatorsWhenTheLastEntryIsUnchecked)
{
    loadFive();
    // The first four flags show libraries, volumes, folders and files. The three after the mode
    // leave out the name column, give the HTML table a border and add the header, as the tests
    // below show by switching them.
    report.BuildRows(true, true, true, true, TReportMode::Text, false, false, true);
    report.SetSeparator(QStringLiteral("|"));
    // "Tags" is unchecked but stands last in the list. No shown column counts as the last one, so
    // even the artist column is followed by a separator.
    const QStringList lines = text(entries({{"Number Of Volumes", true},
                                            {"Number Of Files", true},
                                            {"Size", true},
                                            {"Length", true},
                                            {"Bitrate", true},
                                            {"Artist", true},
                                            {"Tags", false}}));
    // Groups add up sizes and lengths but average the bitrate. Home has 1 + 2 + 5 = 8 MB, 200 +
    // 100 + 300 = 600 seconds, shown as 00:10:00, and (128 + 192 + 256) / 3 = 192.00. Files show
    // minutes and seconds only and the bitrate without decimals. The name column is 15 wide, which
    // is "three.mp3" with its indent of six.
    const QStringList expected = {
        "Name           |   Volumes|     Files|      Size|  HH:MM:SS|   Bitrate|Artist|",
        "--------------- ---------- ---------- ---------- ---------- ---------- ------ ",
        "Home           |         2|         3|   8.00 MB|  00:10:00|    192.00|      |",
        "  Disc A       |          |         2|   3.00 MB|  00:05:00|    160.00|      |",
        "    /music/a/  |          |         2|   3.00 MB|  00:05:00|    160.00|      |",
        "      one.mp3  |          |          |   1.00 MB|     03:20|       128|Al    |",
        "      two.mp3  |          |          |   2.00 MB|     01:40|       192|Bob   |",
        "  Disc B       |          |         1|   5.00 MB|  00:05:00|    256.00|      |",
        "    /music/b/  |          |         1|   5.00 MB|  00:05:00|    256.00|      |",
        "      three.mp3|          |          |   5.00 MB|     05:00|       256|Carol |",
        "Work           |         1|         2|   7.00 MB|  00:02:00|    128.00|      |",
        "  Share        |          |         2|   7.00 MB|  00:02:00|    128.00|      |",
        "    /x/        |          |         2|   7.00 MB|  00:02:00|    128.00|      |",
        "      five.mp3 |          |          |   3.00 MB|     01:01|       160|Eve   |",
        "      four.mp3 |          |          |   4.00 MB|     00:59|        96|Dave  |",
    };
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

// A text report has one line per row: a value or name holding line breaks is written
// on one line, its breaks as blanks, and the columns stay aligned.
TEST_F(ListReportTest, LineBreaksInValuesStayOnTheirRowsLine)
{
    // The name holds a two-character break and the comment a lone return and a line feed at its
    // end, so each kind of line break is covered.
    TListItemData row = reportRow("Home", "Disc", "/m/", "one\r\ntwo.mp3", 1024, 60, 128, "Al\nBo");
    row.Comment = QStringLiteral("first\rsecond\n");
    load({row, reportRow("Home", "Disc", "/m/", "b.mp3", 1024, 60, 128, "Cy")});
    report.BuildRows(false, false, false, true, TReportMode::Text, false, false, true);
    report.SetSeparator(QStringLiteral("|"));
    const QStringList lines = text(entries({{"Artist", true}, {"Comment", true}}));
    // The pair of return and line feed becomes a single blank, "one two.mp3", and the break at the
    // end of the comment stays as a trailing blank. Widths are measured after this: "first second
    // " makes the comment column 13 wide.
    EXPECT_EQ(lines,
              QStringList({"Name         |Artist|Comment      ", "------------- ------ -------------",
                           "  one two.mp3|Al Bo |first second ", "  b.mp3      |Cy    |             "}))
        << lines.join(QLatin1Char('\n')).toStdString();
    QString error;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.txt"));
    ASSERT_TRUE(TCLVBasicReport::SaveLines(file, lines, error)) << error.toStdString();
    // Header, dashes and two rows make four lines, each ended by a line feed. A break left inside
    // a value would raise the count.
    EXPECT_EQ(zvtest::readAll(file).count('\n'), 4);
}

TEST_F(ListReportTest, TheLastEntryCheckedEndsLinesWithoutSeparatorAndNoHeadersLeaveOnlyRows)
{
    loadFive();
    report.BuildRows(false, false, false, true, TReportMode::Text, true, false, false);
    report.SetSeparator(QString());
    // The artist column is 6 wide, the length of its caption, although no header is written. With
    // one blank and the bitrate's 10 characters each line has 17. "Number Of Files" is unchecked
    // between them and leaves no gap.
    const QStringList lines =
        text(entries({{"Artist", true}, {"Number Of Files", false}, {"Bitrate", true}}));
    // Name left out, one space between the columns (the empty separator), none at the end.
    EXPECT_EQ(lines, QStringList({"Al            128", "Bob           192", "Carol         256",
                                  "Eve           160", "Dave           96"}))
        << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ListReportTest, IndentsFollowTheLevelsShown)
{
    loadFive();
    struct Case {
        bool volumes, folders, files;
        QStringList textIndents; // volume, folder, file
        const char *htmlFileIndent;
    };
    // Each shown volume or folder level adds two blanks, and a file stands two deeper than that.
    // With folders but no volumes a folder has 2 and a file 4, with both a file has 6. Values for
    // hidden levels are listed but not compared.
    const Case cases[] = {
        {false, false, true, {"", "", "  "}, "&nbsp;&nbsp;"},
        {true, true, true, {"  ", "    ", "      "}, "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"},
        {false, true, true, {"", "  ", "    "}, "&nbsp;&nbsp;&nbsp;&nbsp;"},
        {true, false, true, {"  ", "  ", "    "}, "&nbsp;&nbsp;&nbsp;&nbsp;"},
        {true, true, false, {"  ", "    ", "    "}, "&nbsp;&nbsp;&nbsp;&nbsp;"},
    };
    for (const Case &c : cases) {
        report.BuildRows(true, c.volumes, c.folders, c.files, TReportMode::Text, false, false, false);
        // Slots 0 to 2 stand for volume, folder and file, which are levels 1 to 3. Libraries are
        // level 0 and have no indent.
        QStringList seen(3);
        for (int i = 0; i < report.RowCount(); ++i) {
            const TReportItem &row = report.Row(i);
            if (row.Level > 0)
                seen[row.Level - 1] = row.Indent;
            if (row.Level == 0)
                EXPECT_TRUE(row.Indent.isEmpty());
        }
        // The condition picks the flag that belongs to the level, since a hidden level produces no
        // row and its slot stays empty.
        for (int level = 0; level < 3; ++level)
            if (level < 2 ? (level == 0 ? c.volumes : c.folders) : c.files)
                EXPECT_EQ(seen[level], c.textIndents[level]) << c.volumes << c.folders << c.files << level;
        if (!c.files)
            continue;
        report.BuildRows(true, c.volumes, c.folders, c.files, TReportMode::HTML, false, false, false);
        // Files are the deepest level, so the last row is a file whenever files are shown. In HTML
        // mode the indent is made of non-breaking spaces, which a browser does not collapse.
        EXPECT_EQ(report.Row(report.RowCount() - 1).Indent, QString::fromLatin1(c.htmlFileIndent));
    }
}

TEST_F(ListReportTest, AveragesUseTheLocaleAndAFileSelectedTwiceCountsOnce)
{
    const TListItemData a = reportRow("L", "V", "/f/", "a.mp3", 100, 10, 128);
    const TListItemData b = reportRow("L", "V", "/f/", "b.mp3", 100, 10, 192);
    TListItemData again = a;
    // The copy has the same library, volume, folder and name as the first row, so it is dropped.
    // The average stays (128 + 192) / 2 = 160. Taking the later value would give 256, and counting
    // three files 213.33.
    again.Bitrate = 320; // the first values stay
    load({a, b, again});
    // The groups nest as libraries, aliases, paths and files, where an alias is what the rows call
    // a volume.
    EXPECT_EQ(report.Libraries().At(0).Aliases.At(0).Paths.At(0).Files.Count(), 2);
    const struct {
        QLocale locale;
        const char *average;
    } cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), "160.00"},
                 {QLocale(QLocale::German, QLocale::Germany), "160,00"}};
    for (const auto &c : cases) {
        // The locale is changed before BuildRows, which formats the values. Loading does not have
        // to be repeated, because the model keeps the numbers themselves.
        QLocale::setDefault(c.locale);
        report.BuildRows(false, false, true, false, TReportMode::Text, false, false, false);
        ASSERT_EQ(report.RowCount(), 1);
        EXPECT_EQ(report.Row(0).Values[std::size_t(TReportField::Bitrate)], QString::fromLatin1(c.average));
        EXPECT_EQ(report.Row(0).Values[std::size_t(TReportField::NumberOfFiles)], QStringLiteral("2"));
    }
}

TEST_F(ListReportTest, SizesBeyondFourGigabytesAddUp)
{
    // A single file of 3 GiB still fits into 32 unsigned bits but the sum of two does not: a
    // 32-bit total would wrap to 2 GB in place of 6.
    constexpr qint64 GiB = 1024LL * 1024 * 1024;
    load({reportRow("L", "V", "/f/", "a.wav", 3 * GiB, 10, 0),
          reportRow("L", "V", "/f/", "b.wav", 3 * GiB, 10, 0)});
    report.BuildRows(true, false, false, true, TReportMode::Text, false, false, false);
    EXPECT_EQ(report.Row(0).Values[std::size_t(TReportField::Size)], QStringLiteral("6.00 GB"));
    EXPECT_EQ(report.Row(1).Values[std::size_t(TReportField::Size)], QStringLiteral("3.00 GB"));
}

TEST_F(ListReportTest, SameLibraryNameInTwoVolumesSharesOneLibraryRowAndBpmAverages)
{
    TListItemData a = reportRow("L", "V1", "/f/", "a.mp3", 1, 1, 1);
    a.BPM = QStringLiteral("120");
    TListItemData b = reportRow("L", "V2", "/f/", "a.mp3", 1, 1, 1);
    b.BPM = QStringLiteral("none");
    load({a, b});
    report.BuildRows(true, true, false, true, TReportMode::Text, false, false, false);
    // The library row comes once, followed by V1 with its file and V2 with its file. Equal folder
    // and file names do not merge, because the volumes differ.
    ASSERT_EQ(report.RowCount(), 5);
    EXPECT_EQ(report.Row(0).Values[std::size_t(TReportField::NumberOfVolumes)], QStringLiteral("2"));
    // A BPM text that is not a number counts as zero and still takes part in the average: (120 +
    // 0) / 2 = 60.00. The file's own row shows its text as it is.
    EXPECT_EQ(report.Row(0).Values[std::size_t(TReportField::BPM)], QStringLiteral("60.00"));
    EXPECT_EQ(report.Row(2).Values[std::size_t(TReportField::BPM)], QStringLiteral("120"));
    EXPECT_EQ(report.Width(TReportField::BPM), 8);
}

TEST_F(ListReportTest, GroupRowsLongerThanTheFileNamesWidenTheNameColumn)
{
    load({reportRow("L", "V", "/a/rather/long/folder/name/", "a.mp3", 1, 1, 1, "Al")});
    report.BuildRows(false, false, true, true, TReportMode::Text, false, false, false);
    report.SetSeparator(QStringLiteral("|"));
    // The folder's 27 characters and its indent of two make the column 29 wide, so the much
    // shorter file name is padded to 29 as well.
    EXPECT_EQ(text(entries({{"Artist", true}})),
              QStringList({"  /a/rather/long/folder/name/|      ", "    a.mp3                    |Al    "}));
}

TEST_F(ListReportTest, UnknownEntryHasNoCaptionAndWidthTen)
{
    load({reportRow("L", "V", "/f/", "a.mp3", 1, 1, 1, "Artist name")});
    report.BuildRows(false, false, false, true, TReportMode::Text, true, false, true);
    const QStringList lines = text(entries({{"Whatever", true}, {"Artist", true}}));
    // The unknown column is ten blanks with dashes below an empty caption, and it is kept, not
    // dropped. A blank follows as separator, so the artist starts at the twelfth character. Its
    // column is 11 wide because the value is longer than the caption.
    EXPECT_EQ(lines,
              QStringList({"           Artist     ", "---------- -----------", "           Artist name"}));
}

TEST_F(ListReportTest, HtmlEscapesValuesAndCaptionsAndMarksEmptyCells)
{
    TListItemData row = reportRow("Lib <1>", "Vol", "/f/", "<b>&.mp3", 1, 1, 1, "Caf\u00e9 & <b>");
    row.Title = QStringLiteral("<b>&");
    load({row});
    report.BuildRows(true, false, false, true, TReportMode::HTML, false, true, true);
    // One colour is given without the number sign and the other with it. Both must come out with
    // exactly one, as the checks on the table rows show.
    report.SetLibraryColor(QStringLiteral("AAAAAA"));
    report.SetFileColor(QStringLiteral("#FEFEFE"));
    QStringList lines;
    report.WriteHTML(lines, entries({{"Title", true}, {"Artist", true}, {"Genre", true}, {"Size", true}}));
    const QString html = lines.join(QStringLiteral("\r\n"));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html>\r\n<head>\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("charset=utf-8")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<table border=1>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<TR bgcolor=\"#AAAAAA\">")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<TR bgcolor=\"#FEFEFE\">")));
    // The cells of one table row form a single entry of lines, so the check covers the column
    // order too. The size caption is aligned to the right like the values below it.
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "<TD><span class=\"title\">Name</span></TD><TD><span class=\"title\">Title</span></TD>"
        "<TD><span class=\"title\">Artist</span></TD><TD><span class=\"title\">Genre</span></TD>"
        "<TD align=\"right\"><span class=\"title\">Size</span></TD>")));
    // In the group row, columns without a value get a non-breaking space so that the cell is not
    // empty. The size is one byte, which rounds to 0.00 MB.
    EXPECT_TRUE(lines.contains(
        QStringLiteral("<TD NOWRAP>Lib &lt;1&gt;</TD><TD NOWRAP>&nbsp;</TD><TD NOWRAP>&nbsp;</TD>"
                       "<TD NOWRAP>&nbsp;</TD><TD align=\"right\" NOWRAP>0.00 MB</TD>")))
        << html.toStdString();
    // The indent's entities are written as they are while the name after them is escaped. Escaping
    // the two together would show the text "&nbsp;" in the browser.
    EXPECT_TRUE(lines.contains(
        QStringLiteral("<TD NOWRAP>&nbsp;&nbsp;&lt;b&gt;&amp;.mp3</TD><TD NOWRAP>&lt;b&gt;&amp;</TD>"
                       "<TD NOWRAP>Caf\u00e9 &amp; &lt;b&gt;</TD><TD NOWRAP>&nbsp;</TD>"
                       "<TD align=\"right\" NOWRAP>0.00 MB</TD>")))
        << html.toStdString();
    EXPECT_TRUE(html.endsWith(QStringLiteral("</table>\r\n</body>\r\n</html>")));

    // Saved as UTF-8: the accent reads back.
    QTemporaryDir dir;
    QString error;
    const QString file = dir.filePath(QStringLiteral("r.html"));
    ASSERT_TRUE(TCLVBasicReport::SaveLines(file, lines, error)) << error.toStdString();
    EXPECT_TRUE(
        QString::fromUtf8(zvtest::readAll(file)).contains(QStringLiteral("Caf\u00e9 &amp; &lt;b&gt;")));
}

TEST_F(ListReportTest, EmptySelectionGivesTheHeaderAndAnEmptyTable)
{
    load({});
    report.BuildRows(true, true, true, true, TReportMode::HTML, false, false, true);
    QStringList lines;
    report.WriteHTML(lines, entries({{"Artist", true}}));
    // The six entries are the page's head, the table tag, the row's opening, its caption cells,
    // the row's end, and the closing tags. The head and the closing tags each hold several lines
    // in one entry, so the size of the list is not the number of lines in the file.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], QStringLiteral("<table>"));
    EXPECT_EQ(lines[2], QStringLiteral("<TR>"));
    EXPECT_EQ(lines[4], QStringLiteral("</TR>"));
    EXPECT_EQ(lines[5], QStringLiteral("</table>\r\n</body>\r\n</html>"));
    report.BuildRows(true, true, true, true, TReportMode::Text, false, false, true);
    // Without rows the columns shrink to their captions, giving "Name" 4 and "Artist" 6
    // characters.
    EXPECT_EQ(text(entries({{"Artist", true}})), QStringList({"Name Artist", "---- ------"}));
}

TEST_F(ListReportTest, SavingIntoAMissingFolderFailsWithAReason)
{
    QTemporaryDir dir;
    QString error;
    // The temporary folder exists but "no/such" inside it does not. SaveLines does not create
    // folders, so it returns false and puts the reason into error.
    EXPECT_FALSE(TCLVBasicReport::SaveLines(dir.filePath(QStringLiteral("no/such/r.txt")), {"x"}, error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
