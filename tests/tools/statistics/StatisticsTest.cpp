// The statistics over a library database: groups, their rowset file, bar
// texts, sorting, pages and the totals.
#include "StatisticsTestSupport.h"

#include "tools/core/StatisticsCalculator.h"

#include "platform/XmlDocument.h"

#include <QLocale>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

using stattest::TStatFile;

// Writes the groups as "label=count" in the order given, so a single comparison covers labels,
// counts and order.
std::string describe(const TStatGroups &groups)
{
    QStringList parts;
    for (const TStatGroup &group : groups)
        parts << QStringLiteral("%1=%2").arg(group.Label).arg(group.Num);
    return parts.join(QLatin1Char(',')).toStdString();
}

class StatisticsTest : public stattest::StatisticsLibraryTest {
protected:
    void SetUp() override
    {
        StatisticsLibraryTest::SetUp();
        // Sizes are formatted with a decimal separator, so the locale is fixed to make texts like
        // "1.00 MB" the same on each machine. TearDown sets the default to the C locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        StatisticsLibraryTest::TearDown();
    }
};

TEST_F(StatisticsTest, CaseVariantsFormOneCapitalisedGroup)
{
    // The three spellings of Abba become one group. A label gets a capital first letter and small
    // letters after it, which turns "mc Hammer" into "Mc hammer".
    addArtists({"abba", "Beatles", "ABBA", "Abba", "mc Hammer", "\u00e9dith", "\u00c9dith"});
    const TStatGroups groups = Statistics::Calculate(db(), QStringLiteral("artist"));
    // Only ASCII letters fold, as the column's order does.
    EXPECT_EQ(describe(groups), "Abba=3,Beatles=1,Mc hammer=1,\u00c9dith=1,\u00e9dith=1");
}

TEST_F(StatisticsTest, EmptyValuesAndYearZeroAreNone)
{
    // Two of these four files have no genre, and the two files added below leave theirs at the
    // default, which makes four without one. The two spellings of Rock are counted together.
    for (const char *genre : {"", "Rock", "", "rock"}) {
        TStatFile file;
        file.Genre = QString::fromUtf8(genre);
        add(file);
    }
    TStatFile noYear;
    // A null value in place of a number. Together with the four files above, which keep the
    // default year, it makes five without a year.
    noYear.RecYear = QVariant();
    add(noYear);
    TStatFile year;
    year.RecYear = 1999;
    add(year);
    EXPECT_EQ(describe(Statistics::Calculate(db(), QStringLiteral("genre"))), "[None]=4,Rock=2");
    EXPECT_EQ(describe(Statistics::Calculate(db(), QStringLiteral("recyear"))), "[None]=5,1999=1");
}

TEST_F(StatisticsTest, BarTextsOfEachKindOfField)
{
    // The label is the text of the stored value and the column decides how it is shown. 200
    // seconds become 03:20 and 1048576 bytes are exactly one MB. "[None]" gets no unit, even in a
    // column of numbers.
    const struct {
        const char *column;
        const char *label;
        const char *text;
    } cases[] = {
        {"tags", "3", "ID3 v1.x,ID3 v2.x"},
        {"tags", "0", "No tags"},
        {"rating", "0", "Unrated"},
        {"rating", "4", "Very Good"},
        {"bitrate", "128", "128 kbps"},
        {"frequency", "44100", "44100 Hz"},
        {"songlength", "200", "03:20"},
        {"filesize", "1048576", "1.00 MB"},
        {"vbr_cbr", "1", "VBR"},
        {"vbr_cbr", "0", "CBR"},
        {"genre", "Rock", "Rock"},
        {"bitrate", "[None]", "[None]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Statistics::BarLabel(QString::fromLatin1(c.column), QString::fromLatin1(c.label)),
                  QString::fromUtf8(c.text))
            << c.column << " " << c.label;
}

TEST_F(StatisticsTest, NumberColumnsGroupByValue)
{
    for (int rating : {5, 0, 5, 3}) {
        TStatFile file;
        file.Rating = rating;
        add(file);
    }
    // A rating of 0 is a group of its own here and not "[None]", unlike a year of 0. The four
    // files keep the same default bitrate and so form one group.
    EXPECT_EQ(describe(Statistics::Calculate(db(), QStringLiteral("rating"))), "0=1,3=1,5=2");
    EXPECT_EQ(describe(Statistics::Calculate(db(), QStringLiteral("bitrate"))), "128=4");
}

TEST_F(StatisticsTest, ColumnsOutsideTheMenuAreRefused)
{
    addArtists({"a"});
    // The column name must match a known one exactly: real columns that are not offered, a name in
    // capitals, an empty name and one with SQL attached are all refused by an exception.
    for (const char *column : {"path", "filename", "artist; DROP TABLE tblDetail", "", "ARTIST"})
        EXPECT_THROW(Statistics::Calculate(db(), QString::fromLatin1(column)), std::invalid_argument)
            << column;
    EXPECT_EQ(Statistics::ColumnOfCaption(QStringLiteral("Path")), QString());
    // Captions can carry the menu's "&" for the shortcut key, which must not get in the way of
    // finding the column.
    EXPECT_EQ(Statistics::ColumnOfCaption(QStringLiteral("&Band/Orchestra")), QStringLiteral("band_orch"));
    EXPECT_EQ(Statistics::FieldCaptions().size(), 27);
    for (const QString &caption : Statistics::FieldCaptions())
        EXPECT_TRUE(Statistics::IsStatisticsColumn(Statistics::ColumnOfCaption(caption)))
            << caption.toStdString();
    // The one row added above is still there, so none of the refused names reached the table as
    // SQL.
    EXPECT_EQ(db().Scalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toInt(), 1);
}

TEST_F(StatisticsTest, RowsetFileEscapesAndIsReadBack)
{
    // Covers the XML special characters, a letter within Latin-1, characters outside it and a
    // control character.
    for (const char *genre : {"R&B", "r&b", "<Pop> \"it's\"", "Bj\u00f6rk", "\u65e5\u672c", "Tab\x01stop"}) {
        TStatFile file;
        file.Genre = QString::fromUtf8(genre);
        add(file);
    }
    const TStatGroups groups = Statistics::Calculate(db(), QStringLiteral("genre"));
    const QByteArray xml = Statistics::RowsetXml(groups);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"));
    // "R&B" and "r&b" fall into one group, so the row has a count of 2.
    EXPECT_TRUE(xml.contains("<z:row label=\"R&amp;b\" num=\"2\"/>\r\n")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("label=\"&lt;pop&gt; &quot;it&apos;s&quot;\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("label=\"Bj\xf6rk\"")) << xml.toStdString();
    // ISO-8859-1 has no such characters, so they are written as decimal references: U+65E5 is
    // 26085 and U+672C is 26412. The letter in the line above does fit and is written as the
    // single byte F6.
    EXPECT_TRUE(xml.contains("label=\"&#26085;&#26412;\"")) << xml.toStdString();
    // XML 1.0 does not allow the character with code 1 even as a reference, so it is left out.
    EXPECT_TRUE(xml.contains("label=\"Tabstop\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("rs:basetable='tblStat'"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QString(Statistics::RowsetFileName));
    QString error;
    ASSERT_TRUE(Statistics::SaveRowset(file, groups, error)) << error.toStdString();
    const Xml::Document document = Xml::Document::fromFile(file);
    ASSERT_FALSE(document.isNull());
    // Matching on the local name avoids having to register the prefixes of the namespaces used in
    // the file.
    const QList<Xml::Node> rows =
        document.documentElement().selectList(QStringLiteral("*[local-name()='data']/*"));
    QStringList read;
    for (const Xml::Node &row : rows)
        read << row.attribute(QStringLiteral("label")) + QLatin1Char('=') +
                    row.attribute(QStringLiteral("num"));
    // After parsing, the escapes are gone and the labels are the same as those of the groups.
    EXPECT_EQ(read, QStringList({QStringLiteral("<pop> \"it's\"=1"), QStringLiteral("Bj\u00f6rk=1"),
                                 QStringLiteral("R&b=2"), QStringLiteral("Tabstop=1"),
                                 QStringLiteral("\u65e5\u672c=1")}));
}

TEST_F(StatisticsTest, LongLabelsAreCutToFiftyCharacters)
{
    addArtists({"An artist whose name runs on for well beyond the fifty characters of a label"});
    const TStatGroups groups = Statistics::Calculate(db(), QStringLiteral("artist"));
    ASSERT_EQ(groups.size(), 1);
    // The name is longer than the limit, so its label must have exactly the limit's length.
    EXPECT_EQ(groups[0].Label.size(), Statistics::LabelLength);
}

TEST_F(StatisticsTest, SortsOnValuesAndOnTextBothWays)
{
    // "b" and "d" have the same count and stay in this order both ways, so a descending sort is
    // not simply the ascending one reversed. The capital "C" must sort between "b" and "d", which
    // a comparison by character code would not do.
    const TStatGroups groups = {{"b", 2}, {"C", 1}, {"a", 3}, {"d", 2}};
    const struct {
        bool values, ascending;
        const char *order;
    } cases[] = {{true, true, "C=1,b=2,d=2,a=3"},
                 {true, false, "a=3,b=2,d=2,C=1"},
                 {false, true, "a=3,b=2,C=1,d=2"},
                 {false, false, "d=2,C=1,b=2,a=3"}};
    for (const auto &c : cases) {
        TStatGroups sorted = groups;
        Statistics::Sort(sorted, c.values, c.ascending);
        EXPECT_EQ(describe(sorted), c.order) << c.values << c.ascending;
    }
}

TEST_F(StatisticsTest, PagesOfBars)
{
    // A page that is only partly filled counts as one: 23 bars at 10 a page need three. No bars
    // give no pages, and a page size of 0 is treated as 1, so 5 bars give 5 pages.
    EXPECT_EQ(Statistics::PageCount(23, 10), 3);
    EXPECT_EQ(Statistics::PageCount(20, 10), 2);
    EXPECT_EQ(Statistics::PageCount(1, 10), 1);
    EXPECT_EQ(Statistics::PageCount(0, 10), 0);
    EXPECT_EQ(Statistics::PageCount(5, 0), 5);
}

TEST_F(StatisticsTest, CountAxesStepByWholeNiceNumbers)
{
    struct AxisCase {
        int Highest, Top, Step;
    };
    // The step is 1, 2 or 5 times a power of ten, and the top is the next multiple that reaches
    // the highest count. For 11, a step of 1 would need twelve marks from 0 to 11, so the step
    // becomes 2 and the top 12. For 23, a step of 2 is still too fine, which gives 5 and 25. A
    // highest count of 0 still gets an axis of 1.
    const AxisCase cases[] = {{0, 1, 1},     {1, 1, 1},      {7, 7, 1},        {10, 10, 1},
                              {11, 12, 2},   {23, 25, 5},    {50, 50, 5},      {51, 60, 10},
                              {99, 100, 10}, {101, 120, 20}, {999, 1000, 100}, {123456, 140000, 20000}};
    for (const AxisCase &c : cases) {
        const Statistics::TCountAxis axis = Statistics::CountAxis(c.Highest);
        EXPECT_EQ(axis.Top, c.Top) << c.Highest;
        EXPECT_EQ(axis.Step, c.Step) << c.Highest;
        EXPECT_LE(axis.TickCount(), 11) << c.Highest;
    }
}

TEST_F(StatisticsTest, TotalsOfTheLibrary)
{
    TStatFile a;
    a.Bitrate = 128;
    a.Length = 3600;
    // Three GB do not fit into a 32-bit int, so the product is computed as a long long.
    a.Size = 3LL * 1024 * 1024 * 1024;
    add(a);
    TStatFile b;
    b.Bitrate = 192;
    b.Length = 60;
    b.Size = 1LL * 1024 * 1024 * 1024;
    add(b);
    const auto rows = Statistics::TotalsRows(Statistics::Totals(db()));
    QStringList shown;
    for (const auto &[caption, value] : rows)
        shown << caption + QStringLiteral(": ") + value;
    // The average bitrate is (128 + 192) / 2 = 160, without weighting by length, although the
    // first file is sixty times as long. The lengths add up to 3660 seconds, and half of that is
    // 30 minutes and 30 seconds.
    EXPECT_EQ(shown,
              QStringList({"Total Libraries: 1", "Total Volumes: 1", "Total files: 2",
                           "Total size: 4.00 GB", "Average size: 2.00 GB", "Average bitrate: 160 kbps",
                           "Total length: 01:01:00", "Average length: 00:30:30"}));
}

TEST_F(StatisticsTest, EmptyLibraryHasNoGroupsAndZeroTotals)
{
    EXPECT_TRUE(Statistics::Calculate(db(), QStringLiteral("artist")).isEmpty());
    // Without groups the document has no row elements.
    EXPECT_EQ(Statistics::RowsetXml({}).count("<z:row"), 0);
    const auto rows = Statistics::TotalsRows(Statistics::Totals(db()));
    QStringList shown;
    for (const auto &[caption, value] : rows)
        shown << value;
    // With no files the averages have nothing to divide by and must come out as zero. The empty
    // sizes are shown in MB.
    EXPECT_EQ(shown,
              QStringList({"0", "0", "0", "0.00 MB", "0.00 MB", "0 kbps", "00:00:00", "00:00:00"}));
}

} // namespace
