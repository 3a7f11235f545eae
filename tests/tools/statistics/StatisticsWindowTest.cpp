// The statistics window over a library: the bars of a page, their texts and
// colours, the pages, the field menu, the sort buttons and the totals.
#include "StatisticsTestSupport.h"

#include "tools/gui/StatisticsToolBaseForm.h"

#include "foundation/core/MessageService.h"

#include <QAction>
#include <QActionGroup>
#include <QBarSet>
#include <QChart>
#include <QDir>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTest>
#include <QTreeWidget>
#include <QValueAxis>

namespace {

using stattest::TStatFile;

// Adds the window under test and collects the texts sent to MessageService, so a test can check
// both what was drawn and what the user was told.
class StatisticsWindowTest : public stattest::StatisticsLibraryTest {
protected:
    void SetUp() override
    {
        StatisticsLibraryTest::SetUp();
        // The handler captures this fixture, so TearDown() has to replace it before the fixture is
        // gone.
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
    }
    void TearDown() override
    {
        // The window holds a plain pointer to the data module, so it goes before the base class
        // frees Library.
        Window.reset();
        MessageService::setHandler({});
        StatisticsLibraryTest::TearDown();
    }

    // Makes a new window over the current rows and fills chart and totals by explicit calls. A
    // second call replaces the window, so a reference from an earlier call is no longer valid.
    TStatisticsToolBaseForm &open()
    {
        Window = TToolBaseForm::CreateTool<TStatisticsToolBaseForm>(nullptr, nullptr, Library.get());
        Window->CalculateGraph();
        Window->FillSummary();
        return *Window;
    }

    // Gives the summary as "name: value" strings in the order of the tree, so tests can pick a
    // total by its index: 0 for libraries, 2 for files, 3 for the size.
    QStringList totals() const
    {
        QStringList rows;
        for (int i = 0; i < Window->SummaryListView->topLevelItemCount(); ++i)
            rows << Window->SummaryListView->topLevelItem(i)->text(0) + QStringLiteral(": ") +
                        Window->SummaryListView->topLevelItem(i)->text(1);
        return rows;
    }

    // Each bar is a set of its own, so the sets in order give one colour per bar shown. Series of
    // another type are passed over by the cast.
    QList<QColor> barColours() const
    {
        QList<QColor> colours;
        for (QAbstractSeries *series : Window->Chart1->series())
            if (auto *bars = qobject_cast<QStackedBarSeries *>(series))
                for (QBarSet *set : bars->barSets())
                    colours << set->color();
        return colours;
    }

    std::unique_ptr<TStatisticsToolBaseForm> Window;
    QStringList Messages;
};

TEST_F(StatisticsWindowTest, ArtistsChartWithOneBarPerCaseFoldedGroupAndTotals)
{
    // Three spellings fold into one group of 3 files, and Beatles makes a second group of 1. The
    // title therefore counts 2 artists while the totals count 4 files.
    addArtists({"abba", "ABBA", "Abba", "Beatles"});
    TStatisticsToolBaseForm &window = open();
    EXPECT_EQ(window.CurrentColumn(), QStringLiteral("artist"));
    EXPECT_EQ(window.ShownLabels(), QStringList({"Abba", "Beatles"}));
    EXPECT_EQ(window.ShownCounts(), QList<int>({3, 1}));
    EXPECT_EQ(barColours(), QList<QColor>({QColor(Qt::yellow), QColor(Qt::red)}));
    EXPECT_EQ(window.Chart1->title(), QStringLiteral("Total artists found in database: 2"));
    // isVisibleTo() tells whether the scroll bar would show if the window did, so the check does
    // not depend on the window being on screen.
    EXPECT_FALSE(window.PageScrollBar->isVisibleTo(&window));
    // value() gives an empty string for a missing row, so a summary that is too short fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(totals().value(0), QStringLiteral("Total Libraries: 1"));
    EXPECT_EQ(totals().value(2), QStringLiteral("Total files: 4"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    // The rowset file is left in the temporary folder.
    EXPECT_TRUE(QFileInfo::exists(QDir(QDir::tempPath()).filePath(QStringLiteral("~xmlstat.xml"))));
}

// The legend names each bar by its value and count; a value holding "%1" stays text.
TEST_F(StatisticsWindowTest, LegendTextsKeepValuesThatLookLikePlaceholders)
{
    // Chained arg() calls would spoil this label: with "%1 (%2)", putting in the value first gives
    // "100%1 pure (%2)", and the next arg() would then put the count into the value's own "%1".
    addArtists({"100%1 pure", "100%1 pure", "Abba"});
    open();
    QStringList legend;
    for (QAbstractSeries *series : Window->Chart1->series())
        if (auto *bars = qobject_cast<QStackedBarSeries *>(series))
            for (QBarSet *set : bars->barSets())
                legend << set->label();
    EXPECT_EQ(legend, QStringList({"100%1 pure (2)", "Abba (1)"}));
}

TEST_F(StatisticsWindowTest, TwentyThreeGroupsMakeThreePages)
{
    // The bitrates run from 32 to 208 in steps of 8, all different, so each file is a group of its
    // own. Ten bars to a page make pages of 10, 10 and 3.
    for (int i = 0; i < 23; ++i) {
        TStatFile file;
        file.Bitrate = 32 + 8 * i;
        add(file);
    }
    TStatisticsToolBaseForm &window = open();
    ASSERT_TRUE(window.SelectField(QStringLiteral("Bitrate")));
    EXPECT_EQ(window.PageCount(), 3);
    EXPECT_TRUE(window.PageScrollBar->isVisibleTo(&window));
    // Pages are numbered from 1, and the scroll bar's value is the page number itself.
    EXPECT_EQ(window.PageScrollBar->minimum(), 1);
    EXPECT_EQ(window.PageScrollBar->maximum(), 3);
    EXPECT_EQ(window.ShownLabels().size(), 10);
    window.PageScrollBar->setValue(3);
    EXPECT_EQ(window.CurrentPage(), 3);
    EXPECT_EQ(window.ShownLabels().size(), 3);
    // Bars 21 to 23: odd, even, odd.
    EXPECT_EQ(barColours(), QList<QColor>({QColor(Qt::yellow), QColor(Qt::red), QColor(Qt::yellow)}));
    // All 23 groups fit on one page of 25. The window stood on page 3, so this also checks that it
    // comes back to a page that exists.
    window.ItemsPerPageSpinEdit->setValue(25);
    EXPECT_EQ(window.PageCount(), 1);
    EXPECT_FALSE(window.PageScrollBar->isVisibleTo(&window));
    EXPECT_EQ(window.ShownLabels().size(), 23);
}

// The count axis reads as whole numbers: a highest count of 10 once showed ticks at 2.5 and
// 7.5 printed as "2" and "7".
TEST_F(StatisticsWindowTest, TheCountAxisTicksAtWholeCountsOnly)
{
    struct AxisCase {
        int Highest;
        QStringList Ticks;
    };
    const AxisCase cases[] = {
        {10, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {3, {"0", "1", "2", "3"}},
        {1, {"0", "1"}},
        {23, {"0", "5", "10", "15", "20", "25"}},
    };
    for (const AxisCase &c : cases) {
        SCOPED_TRACE(c.Highest);
        // The old window goes first, so none is open over the rows while they are replaced.
        Window.reset();
        // insert() runs any statement; its returned id is ignored here. Only the files go, so the
        // volume id kept by the fixture stays good for the next case.
        insert(QStringLiteral("DELETE FROM tblDetail"), {});
        TStatFile abba;
        abba.Artist = QStringLiteral("Abba");
        for (int i = 0; i < c.Highest; ++i)
            add(abba);
        // One file of another artist gives a second bar of 1, which never exceeds the highest
        // count of the case.
        addArtists({"Beatles"});
        open();
        const QList<QAbstractAxis *> axes = Window->Chart1->axes(Qt::Vertical);
        ASSERT_EQ(axes.size(), 1);
        const auto *axis = qobject_cast<QValueAxis *>(axes.first());
        ASSERT_NE(axis, nullptr);
        // At least two ticks are needed, because the spacing below divides by the tick count less
        // one.
        ASSERT_GT(axis->tickCount(), 1);
        // The labels the chart prints: each tick's value in the axis' format.
        QStringList ticks;
        bool whole = true;
        for (int i = 0; i < axis->tickCount(); ++i) {
            // Ticks are spread evenly from min to max: 0 to 10 with 5 ticks would give 0, 2.5, 5,
            // 7.5 and 10, and the check for whole values would fail at 2.5.
            const double value = axis->min() + i * (axis->max() - axis->min()) / (axis->tickCount() - 1);
            whole = whole && value == double(qRound(value));
            // The int cast cuts off a fraction, so 2.5 would print as "2"; that is why whole is
            // tracked apart from the texts.
            ticks << QString::asprintf(axis->labelFormat().toLatin1().constData(), int(value));
        }
        EXPECT_TRUE(whole);
        EXPECT_EQ(ticks.join(QLatin1Char(' ')).toStdString(), c.Ticks.join(QLatin1Char(' ')).toStdString());
    }
}

TEST_F(StatisticsWindowTest, FieldMenuAndSortButtons)
{
    // Rating 3 comes three times, 5 twice and 0 once, so sorting by count and sorting by label
    // give different orders.
    for (int rating : {5, 0, 5, 3, 3, 3}) {
        TStatFile file;
        file.Rating = rating;
        add(file);
    }
    TStatisticsToolBaseForm &window = open();
    QAction *rating = nullptr;
    for (QAction *field : window.FieldGroup->actions())
        if (field->text() == QLatin1String("Rating"))
            rating = field;
    ASSERT_NE(rating, nullptr);
    rating->trigger();
    EXPECT_TRUE(rating->isChecked());
    EXPECT_EQ(window.CurrentColumn(), QStringLiteral("rating"));
    // Values, descending at the start.
    EXPECT_EQ(window.ShownLabels(), QStringList({"Good", "Awesome", "Unrated"}));
    // By count from the lowest: Unrated 1, Awesome 2, Good 3.
    window.actSortAscending->trigger();
    EXPECT_EQ(window.ShownLabels(), QStringList({"Unrated", "Awesome", "Good"}));
    // The ascending direction stays in force when the sort key changes, which gives 0, 3, 5.
    // Sorting the shown words would have put Awesome first.
    window.actSortOnText->trigger();
    // The stored labels are the numbers.
    EXPECT_EQ(window.ShownLabels(), QStringList({"Unrated", "Good", "Awesome"}));
    window.actSortDescending->trigger();
    EXPECT_EQ(window.ShownLabels(), QStringList({"Awesome", "Good", "Unrated"}));

    // An unknown field is refused and the column chosen before stays.
    EXPECT_FALSE(window.SelectField(QStringLiteral("Path")));
    EXPECT_EQ(window.CurrentColumn(), QStringLiteral("rating"));
}

// Nothing is added, so even the library and volume rows are missing. The averages have to come out
// as zero without any file to divide by, and an empty library is no reason for a message.
TEST_F(StatisticsWindowTest, EmptyLibraryShowsNoBarsAndZeroTotals)
{
    TStatisticsToolBaseForm &window = open();
    EXPECT_TRUE(window.ShownLabels().isEmpty());
    EXPECT_EQ(window.PageCount(), 0);
    EXPECT_EQ(window.Chart1->title(), QStringLiteral("Total artists found in database: 0"));
    EXPECT_EQ(totals(),
              QStringList({"Total Libraries: 0", "Total Volumes: 0", "Total files: 0",
                           "Total size: 0.00 MB", "Average size: 0.00 MB", "Average bitrate: 0 kbps",
                           "Total length: 00:00:00", "Average length: 00:00:00"}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
}

// Six small files make less than a megabyte: the total says how much, not "0 MB";
// a large library is counted in gigabytes.
TEST_F(StatisticsWindowTest, TheTotalSizeIsTheTrueSize)
{
    TStatFile small;
    // Six files make 440400 bytes; divided by 1048576 that is 0.42 MB.
    small.Size = 73400; // 0.07 MB
    for (int i = 0; i < 6; ++i)
        add(small);
    open();
    EXPECT_EQ(totals().value(3).toStdString(), "Total size: 0.42 MB");

    TStatFile large;
    // 2.5 GB in bytes, 2684354560. The LL suffix makes the product 64 bits wide; as int it would
    // overflow. The six small files are too little to change the second decimal.
    large.Size = 5LL * 1024 * 1024 * 1024 / 2;
    add(large);
    open();
    EXPECT_EQ(totals().value(3).toStdString(), "Total size: 2.50 GB");
}

TEST_F(StatisticsWindowTest, WithoutALibraryItSaysSo)
{
    // open() passes Library, so this window is made by hand with a null data module. The single
    // message is counted over both the making and CalculateGraph().
    Window = TToolBaseForm::CreateTool<TStatisticsToolBaseForm>(nullptr, nullptr, nullptr);
    Window->CalculateGraph();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("not open")));
    EXPECT_TRUE(Window->ShownLabels().isEmpty());
}

} // namespace
