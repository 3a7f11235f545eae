/*
 * Checks how a list orders its rows when column headers are clicked: which column and direction
 * result, what each kind of column compares by, and what a reload or a changed setting does to the
 * order. Rows are filled by hand instead of being read from music files, so a test controls both
 * the value compared and the text shown. A test appends rows, clicks headers through the shared
 * fixture and reads the column texts back in row order.
 */
#include "ListTestSupport.h"

#include <QItemSelectionModel>

using namespace listtest;

namespace {

class CLVContainerSortTest : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        create(writeTemplate(
            QStringLiteral("sort.xml"),
            {{"cn_title", 150}, {"cn_artist", 150}, {"cn_length", 60}, {"cn_size", 80}, {"cn_mixedcd", 60}}));
        show();
    }

    // Without a key the artist itself becomes the sort key, so only tests that pass artistKey can
    // tell the two apart.
    void addRow(const QString &title, const QString &artist = QString(), const QString &artistKey = QString(),
                int seconds = 0)
    {
        TListItemData r = row(title);
        r.Artist = artist;
        r.ArtistSortOrder = artistKey.isEmpty() ? artist : artistKey;
        r.LengthSeconds = seconds;
        r.LengthText = QString::number(seconds);
        model()->AppendRow(r);
    }

    // A column without a background gives an invalid QColor here, because the conversion from an
    // empty variant yields a default one.
    QColor headerColour(const char *id) const
    {
        return model()->headerData(column(id), Qt::Horizontal, Qt::BackgroundRole).value<QColor>();
    }
};

} // namespace

TEST_F(CLVContainerSortTest, HeaderClicksToggleTheSameColumnAndStartAnotherAscending)
{
    addRow(QStringLiteral("b"), QStringLiteral("y"));
    addRow(QStringLiteral("c"), QStringLiteral("x"));
    addRow(QStringLiteral("a"), QStringLiteral("z"));

    struct Step {
        const char *column;
        Qt::SortOrder order;
        QStringList titles;
    };
    // The artists run against the titles: ascending artists x, y, z belong to titles c, b, a. An
    // indicator that moved without the rows following would therefore fail the title check. The
    // last step returns to cn_title, left descending earlier, and still expects ascending.
    const Step steps[] = {
        {"cn_title", Qt::AscendingOrder, {"a", "b", "c"}},
        {"cn_title", Qt::DescendingOrder, {"c", "b", "a"}},
        {"cn_title", Qt::AscendingOrder, {"a", "b", "c"}},
        {"cn_title", Qt::DescendingOrder, {"c", "b", "a"}},
        {"cn_artist", Qt::AscendingOrder, {"c", "b", "a"}},
        {"cn_artist", Qt::DescendingOrder, {"a", "b", "c"}},
        {"cn_title", Qt::AscendingOrder, {"a", "b", "c"}},
    };
    // Incremented inside the trace message, and then used as the expected number of after-sort
    // calls, one per click.
    int clicks = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(
            QStringLiteral("click %1 on %2").arg(++clicks).arg(QLatin1String(s.column)).toStdString());
        clickHeader(s.column);
        EXPECT_EQ(m_list->SortColumn(), column(s.column));
        EXPECT_EQ(m_list->SortDirection(), s.order);
        EXPECT_EQ(m_tree->header()->sortIndicatorSection(), column(s.column));
        EXPECT_EQ(m_tree->header()->sortIndicatorOrder(), s.order);
        EXPECT_EQ(texts("cn_title"), s.titles);
    }
    EXPECT_EQ(m_list->AfterSortCalls, clicks);
    // The column sorted before is painted white again; the sorted one shaded.
    EXPECT_EQ(m_list->PreviousSortColumn(), column("cn_artist"));
    EXPECT_EQ(headerColour("cn_artist"), QColor(Qt::white));
    EXPECT_EQ(headerColour("cn_title"), m_list->SortedHeaderColour());
    EXPECT_FALSE(model()->headerData(column("cn_length"), Qt::Horizontal, Qt::BackgroundRole).isValid());
}

TEST_F(CLVContainerSortTest, AReloadKeepsTheSortDirection)
{
    addRow(QStringLiteral("b"));
    addRow(QStringLiteral("a"));
    clickHeader("cn_title");
    clickHeader("cn_title");
    ASSERT_EQ(texts("cn_title"), (QStringList{"b", "a"}));
    addRow(QStringLiteral("c"));
    addRow(QStringLiteral("0"));
    // Both new rows were appended below the sorted b, a; sorting again by the remembered column
    // and direction gives c, b, a, 0.
    m_list->ReapplySort();
    EXPECT_EQ(m_list->SortDirection(), Qt::DescendingOrder);
    EXPECT_EQ(texts("cn_title"), (QStringList{"c", "b", "a", "0"}));
    // The next click of the user toggles again.
    clickHeader("cn_title");
    EXPECT_EQ(texts("cn_title"), (QStringList{"0", "a", "b", "c"}));
}

TEST_F(CLVContainerSortTest, TheArtistColumnSortsByItsSortKey)
{
    // The keys contradict the shown names: sorted by name the order would be Abe, Mid, Zed.
    addRow(QStringLiteral("1"), QStringLiteral("Zed"), QStringLiteral("Same"));
    addRow(QStringLiteral("2"), QStringLiteral("Abe"), QStringLiteral("Same"));
    addRow(QStringLiteral("3"), QStringLiteral("Mid"), QStringLiteral("Aaa"));
    clickHeader("cn_artist");
    EXPECT_EQ(texts("cn_artist"), (QStringList{"Mid", "Zed", "Abe"}));
    clickHeader("cn_artist");
    // Equal keys compare equal: those rows keep their order either way.
    EXPECT_EQ(texts("cn_artist"), (QStringList{"Zed", "Abe", "Mid"}));
}

TEST_F(CLVContainerSortTest, TextsSortNaturallyWithTheSortingSetting)
{
    // The first half depends on this starting value, so a different default stops the test here.
    ASSERT_EQ(ZvGlobal()->Settings().GetUseXPSorting(), 2);
    addRow(QStringLiteral("Track 10"));
    addRow(QStringLiteral("Track 2"));
    addRow(QStringLiteral("Track 1"));
    clickHeader("cn_title");
    EXPECT_EQ(texts("cn_title"), (QStringList{"Track 1", "Track 2", "Track 10"}));

    // Read at every sort: without natural sorting "Track 10" comes before "Track 2".
    ZvGlobal()->Settings().SetUseXPSorting(0);
    // Going through another column makes the next title click start ascending; a second title
    // click in a row would toggle to descending.
    clickHeader("cn_artist");
    clickHeader("cn_title");
    EXPECT_EQ(texts("cn_title"), (QStringList{"Track 1", "Track 10", "Track 2"}));
}

TEST_F(CLVContainerSortTest, NumbersSortByValueAndSubtracksAmongThemselves)
{
    // As text "600" comes before "61"; by value 61 comes first.
    addRow(QStringLiteral("long"), {}, {}, 600);
    addRow(QStringLiteral("short"), {}, {}, 61);
    TListItemData big = row(QStringLiteral("big"));
    // The cast matters: 3 << 30 is 3221225472, more than a 32-bit int holds.
    big.FileSize = qint64(3) << 30;
    big.LengthSeconds = 100;
    const QModelIndex mix = model()->AppendRow(big);
    for (int seconds : {300, 30, 200}) {
        TListItemData sub = row(QStringLiteral("sub %1").arg(seconds));
        sub.IsSubtrack = true;
        sub.LengthSeconds = seconds;
        model()->AppendRow(sub, mix);
    }
    TListItemData small = row(QStringLiteral("small"));
    small.FileSize = qint64(1) << 30;
    model()->AppendRow(small);

    // The selection and the current row stay on their rows.
    m_tree->setCurrentIndex(cell(1, "cn_title"));
    clickHeader("cn_length");
    EXPECT_EQ(texts("cn_title"), (QStringList{"small", "short", "big", "long"}));
    EXPECT_EQ(m_tree->currentIndex().data().toString(), QStringLiteral("short"));
    EXPECT_EQ(m_tree->selectionModel()->selectedRows().size(), 1);
    // Child rows hang below column 0, so the title cell of "big", now at row 2, is first mapped to
    // that column.
    const QModelIndex parent = cell(2, "cn_title").siblingAtColumn(0);
    QStringList subs;
    for (int r = 0; r < model()->rowCount(parent); ++r)
        subs << model()->index(r, column("cn_title"), parent).data().toString();
    EXPECT_EQ(subs, (QStringList{"sub 30", "sub 200", "sub 300"}));

    clickHeader("cn_size");
    // The first two rows were given no size, so only the last two texts are compared.
    EXPECT_EQ(texts("cn_size").mid(2), (QStringList{"1024.00 Mb", "3072.00 Mb"}));
}
