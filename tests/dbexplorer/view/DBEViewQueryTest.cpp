// What the database view lists: statements run with or without the progress
// window, browsing by album, artist and genre with bound values, the album and
// custom-view events, subtrack results and the filter on file lists.
#include "DBEViewTestSupport.h"

#include "database/core/AlbumViewDataModule.h"
#include "dbexplorer/core/CustomViewQueryItem.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/RegZelvar.h"

using namespace dbeviewtest;

namespace {

// Each test stores rows through the fixture's file, album and subtrack helpers, creates the view
// over them, starts a query and compares the listed rows with those the stored values call for.
// Queries start from RunQuery, a browse call, a triggered command or a broadcast event, and
// results are read back through the model as soon as that call returns. The fixture's progress
// object counts and answers the cancel questions, and Messages collects the error texts shown on
// the way. Rows are stored before createView, so the view finds them at its first query.
class DBEViewQueryTest : public DBEViewTest {
protected:
    // Stores 1.mp3 up to count.mp3 in one transaction, which spares the database a commit for each
    // of up to 1501 inserts. A failing ASSERT returns from this helper only, so the calling test
    // still runs on.
    void fileRows(int count)
    {
        ASSERT_TRUE(lib->db().BeginTrans());
        for (int i = 1; i <= count; ++i)
            file(QStringLiteral("%1.mp3").arg(i));
        ASSERT_TRUE(lib->db().CommitTrans());
    }
    // Gives the top-level file names in sorted order, so comparisons do not depend on the order
    // the query returns. Expected lists must therefore be written sorted too.
    QStringList listedFiles() const
    {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names << rowFileName(row);
        names.sort();
        return names;
    }
};

TEST_F(DBEViewQueryTest, TheProgressWindowComesFromTheFifteenHundredAndFirstRow)
{
    fileRows(1501);
    createView();

    // The bound 1500 drops just the last of the 1501 rows, which relies on ids running from 1
    // without gaps. This is the upper side of the limit: 1500 rows list without a single progress
    // call.
    view->RunQuery(DBEStatements::StandardRecords().And(TSqlCondition("tblDetail.id <= ?", {1500})), false,
                   {}, true);
    EXPECT_EQ(model()->rowCount(), 1500);
    EXPECT_TRUE(progress.Calls.isEmpty()) << progress.Calls.join(' ').toStdString();

    listAll();
    EXPECT_EQ(model()->rowCount(), 1501);
    // One row more opens the window once and closes it once, in that order. The exact list also
    // catches a window opened twice or left open.
    EXPECT_EQ(progress.Calls, QStringList({"ShowProgress(5,1)", "CloseProgress"}));
    EXPECT_EQ(progress.Range, 1501);
    // Only a lower limit is checked here, because how often the window is asked about cancelling
    // also depends on how long the steps take.
    EXPECT_GT(progress.Polls, 0);
}

TEST_F(DBEViewQueryTest, CancelLeavesTheListEmptyAndStillUpdatesTheHeader)
{
    fileRows(1501);
    createView();
    view->ShowSubView(TDBEViewBaseFrame::SearchKind);
    listAll();
    // A full list comes first, so that the zero rows after a cancel show the old rows being
    // removed and not merely never loaded.
    EXPECT_EQ(model()->rowCount(), 1501);

    // Cancel at once, and at the next question after a slow step.
    for (const auto &[cancelAt, stepMilliseconds] : {std::pair{1, 0}, std::pair{2, 30}}) {
        // A fresh recorder for each pass keeps the header text of the pass before from satisfying
        // the check below.
        viewtest::EventRecorder events;
        // The count runs on from one query to the next, and the full listing above has already
        // polled, so it must start at zero for CancelAt to mean a question of this run.
        progress.Polls = 0;
        progress.CancelAt = cancelAt;
        progress.StepMilliseconds = stepMilliseconds;
        listAll();
        EXPECT_EQ(model()->rowCount(), 0) << cancelAt;
        // The run stops at the answer that cancels: with CancelAt 2 there are two questions and no
        // third.
        EXPECT_EQ(progress.Polls, cancelAt);
        EXPECT_FALSE(progress.Open);
        EXPECT_EQ(lastHeaderText(events), QStringLiteral("Search - no matching files"));
    }
}

TEST_F(DBEViewQueryTest, TheSearchHeaderCountsTheRows)
{
    fileRows(3);
    createView();
    view->ShowSubView(TDBEViewBaseFrame::SearchKind);
    viewtest::EventRecorder events;
    listAll();
    EXPECT_EQ(lastHeaderText(events), QStringLiteral("Search - 3 matching files"));
}

TEST_F(DBEViewQueryTest, BrowsingBindsTheTextAndFindsEmptyAndNullAlike)
{
    file(QStringLiteral("empty.mp3"), {{"album", ""}, {"artist", "O'Neil"}, {"genre", "Jazz"}});
    file(QStringLiteral("null.mp3"), {{"artist", "Bob"}});
    // A direct update puts real NULLs into this row while empty.mp3 keeps an empty string as
    // album, so both forms of a missing album are in the table.
    ASSERT_TRUE(lib->db().Exec(
        QStringLiteral("UPDATE tblDetail SET album = NULL, genre = NULL WHERE filename = 'null.mp3'")));
    file(QStringLiteral("named.mp3"), {{"album", "Blue"}, {"artist", "x' OR '1'='1"}, {"genre", "Jazz"}});
    file(QStringLiteral("other.mp3"), {{"album", "O'Neil"}, {"artist", "Bob"}, {"genre", "Rock"}});
    createView();

    using Field = DBEViewQueries::TBrowseField;
    // The texts with quotes show that values are bound. Pasted into the SQL, O'Neil would end the
    // literal early and x' OR '1'='1 would match every row; bound, each finds only the row holding
    // that very text. An empty text must find both '' and NULL, hence two files for the empty
    // album.
    const struct {
        Field field;
        QString text;
        QStringList expected;
    } cases[] = {
        {Field::Album, "", {"empty.mp3", "null.mp3"}},
        {Field::Album, "O'Neil", {"other.mp3"}},
        {Field::Album, "Blue", {"named.mp3"}},
        {Field::Artist, "O'Neil", {"empty.mp3"}},
        {Field::Artist, "x' OR '1'='1", {"named.mp3"}},
        {Field::Artist, "nobody", {}},
        {Field::Genre, "Jazz", {"empty.mp3", "named.mp3"}},
        {Field::Genre, "", {"null.mp3"}},
    };
    for (const auto &c : cases) {
        if (c.field == Field::Album)
            view->BrowseByAlbum(c.text);
        else if (c.field == Field::Artist)
            view->BrowseByArtist(c.text);
        else
            view->BrowseByGenre(c.text);
        EXPECT_EQ(listedFiles(), c.expected) << c.text.toStdString();
    }
    // A statement that fails shows a message, so an empty list here proves that the case expecting
    // no files really ran and found none.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(DBEViewQueryTest, TheListBrowseCommandsTakeTheFirstSelectedRowsValue)
{
    // The values are spread so that each command gives a different list from the first row: Ann
    // has a1 and a2, One has a1 and b1, Pop has a1 alone.
    file(QStringLiteral("a1.mp3"), {{"artist", "Ann"}, {"album", "One"}, {"genre", "Pop"}});
    file(QStringLiteral("a2.mp3"), {{"artist", "Ann"}, {"album", "Two"}, {"genre", "Rock"}});
    file(QStringLiteral("b1.mp3"), {{"artist", "Ben"}, {"album", "One"}, {"genre", "Rock"}});
    createView();
    const struct {
        QAction *action;
        QStringList expected;
    } cases[] = {{view->actBrowseArtistListView, {"a1.mp3", "a2.mp3"}},
                 {view->actBrowseAlbumListView, {"a1.mp3", "b1.mp3"}},
                 {view->actBrowseGenreListView, {"a1.mp3"}}};
    for (const auto &c : cases) {
        // The pass before narrowed the list to its own result, so all rows are listed again before
        // row 0 is selected.
        listAll();
        select({0});
        ASSERT_TRUE(c.action->isEnabled()) << c.action->objectName().toStdString();
        c.action->trigger();
        EXPECT_EQ(listedFiles(), c.expected) << c.action->objectName().toStdString();
    }
    // Two rows: nothing to browse by.
    listAll();
    select({0, 1});
    EXPECT_FALSE(view->actBrowseArtistListView->isEnabled());
}

TEST_F(DBEViewQueryTest, AFocusedAlbumListsItsFilesAndNoAlbumEmptiesTheList)
{
    const int blue = album(QStringLiteral("Blue"));
    const int red = album(QStringLiteral("Red"));
    file(QStringLiteral("in1.mp3"), {{"PictureID", blue}});
    file(QStringLiteral("in2.mp3"), {{"PictureID", blue}});
    file(QStringLiteral("out.mp3"), {{"PictureID", red}});
    createView();
    viewtest::EventRecorder events;

    TDBAlbumItem focused;
    focused.PictureId = blue;
    EventManager().Broadcast(ZvEvent::AlbumFocused, &focused);
    EXPECT_EQ(listedFiles(), QStringList({"in1.mp3", "in2.mp3"}));
    // The view passes the focused album on as one browse node event of its own.
    EXPECT_EQ(events.Count(ZvEvent::BrowseNodeFocused), 1);

    // Without an object the event means that no album is focused, and the list is emptied instead
    // of keeping the files of the last album.
    EventManager().Broadcast(ZvEvent::AlbumFocused);
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(DBEViewQueryTest, ACustomViewNodeRunsItsStatementsAndTheSubtracksFollowTheFiles)
{
    const qint64 mix = file(QStringLiteral("mix.mp3"), {{"artist", "Bob"}});
    lib->subtrack(mix, QStringLiteral("Intro"), QStringLiteral("1/2"));
    lib->subtrack(mix, QStringLiteral("Outro"), QStringLiteral("2/2"));
    file(QStringLiteral("other.mp3"), {{"artist", "Ann"}});
    createView();
    viewtest::EventRecorder events;

    TCustomViewQueryItem node;
    node.Kind = 2;
    node.Statement = DBEStatements::StandardRecords().And(TSqlCondition("tblDetail.artist=?", {"Bob"}));
    node.SubtrackStatement = DBEStatements::SubtrackSearch().And(TSqlCondition("tblMix.title=?", {"Outro"}));
    EventManager().Broadcast(ZvEvent::CustomViewNodeChosen, &node);
    // Both statements fill one list: the file found by the first, then the subtrack found by the
    // second as a top-level row. Intro does not match the second condition and stays out, which
    // leaves two rows.
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(rowFileName(0), QStringLiteral("mix.mp3"));
    const TListItemData *subtrack = model()->ItemData(model()->index(1, 0));
    EXPECT_TRUE(subtrack->IsSubtrack);
    EXPECT_EQ(subtrack->Title, QStringLiteral("Outro"));
    // The list is announced once for the two statements together, not once for each.
    EXPECT_EQ(events.Count(ZvEvent::DatabaseListContentChanged), 1);

    // A node whose statement did not come along lists nothing new.
    TCustomViewItem bare;
    // This item is of the plain type and carries only query text. The view does not run that text,
    // so the two rows from the node before stay listed.
    bare.Query = QStringLiteral("SELECT 1");
    EventManager().Broadcast(ZvEvent::CustomViewNodeChosen, &bare);
    EXPECT_EQ(model()->rowCount(), 2);
}

TEST_F(DBEViewQueryTest, TheFilterOnFileListsAppliesOnlyWhenSetAndNotSkipped)
{
    file(QStringLiteral("a.mp3"), {{"artist", "Ann"}});
    file(QStringLiteral("b.mp3"), {{"artist", "Ben"}});
    createView();
    const TSqlCondition onlyAnn("tblDetail.artist=?", {"Ann"});
    const TSqlStatement all = DBEStatements::StandardRecords();

    view->RunQuery(all, false, onlyAnn, false);
    EXPECT_EQ(model()->rowCount(), 2) << "the setting is off by default";

    ZvGlobal()->Settings().SetUseFilterOnFilelists(true);
    // The filter now joins the statement and leaves Ann's file. The next call differs only in its
    // last argument, which skips the filter even though the setting is on.
    view->RunQuery(all, false, onlyAnn, false);
    EXPECT_EQ(listedFiles(), QStringList({"a.mp3"}));
    view->RunQuery(all, false, onlyAnn, true);
    EXPECT_EQ(model()->rowCount(), 2);

    // Running the last statement again keeps its values.
    view->BrowseByArtist(QStringLiteral("Ben"));
    // With the second argument true the statement passed in is ignored and the current one runs
    // again. Were it used, both files would be listed instead of b.mp3 alone.
    view->RunQuery(all, true, {}, true);
    EXPECT_EQ(listedFiles(), QStringList({"b.mp3"}));
    EXPECT_EQ(view->CurrentDataset().Statement().Values(), QVariantList({"Ben"}));
}

TEST_F(DBEViewQueryTest, AFailingStatementIsShownAndLeavesTheListEmpty)
{
    file(QStringLiteral("a.mp3"));
    createView();
    // One row is listed first, so the later zero shows that a failed query clears what was there.
    listAll();
    ASSERT_EQ(model()->rowCount(), 1);
    view->RunQuery(DBEStatements::StandardRecords().And(TSqlCondition("tblDetail.nosuchcolumn = ?", {1})),
                   false, {}, true);
    EXPECT_EQ(model()->rowCount(), 0);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("nosuchcolumn"))) << Messages.first().toStdString();
}

TEST_F(DBEViewQueryTest, TheSelectionSummaryCoversEveryRow)
{
    file(QStringLiteral("a.mp3"), {{"filesize", 3 * 1048576}, {"songlength", 100}});
    file(QStringLiteral("b.mp3"), {{"filesize", 5 * 1048576}, {"songlength", 3600}});
    createView();
    listAll();
    // Only one of the two rows is selected, yet the summary below counts both: it is taken from
    // the list, not from the selection.
    select({0});
    TSearchSummary summary;
    view->GetSelectionSummary(summary);
    EXPECT_EQ(summary.Count, 2);
    // The sizes add up to 3 + 5 = 8 megabytes, on average 8 / 2 = 4. The lengths add up to 100 +
    // 3600 = 3700 seconds, which is 1 hour, 1 minute and 40 seconds.
    EXPECT_EQ(summary.TotalSizeText, TZvGlobal::FormatFileSize(true, 8 * 1048576));
    EXPECT_EQ(summary.AverageSizeText, TZvGlobal::FormatFileSize(true, 4 * 1048576));
    EXPECT_EQ(summary.TotalLengthText, QStringLiteral("01:01:40"));
}

// Sizes below a megabyte are counted, not cut to nothing.
TEST_F(DBEViewQueryTest, TheSearchSummaryCountsSizesBelowAMegabyte)
{
    // Neither file reaches one megabyte, so adding whole megabytes would give 0. Added as bytes
    // they make 503300, and 503300 / 1048576 is about 0.48.
    file(QStringLiteral("a.mp3"), {{"filesize", 300000}});
    file(QStringLiteral("b.mp3"), {{"filesize", 203300}});
    createView();
    listAll();
    TSearchSummary summary;
    view->GetSelectionSummary(summary);
    EXPECT_EQ(summary.TotalSizeText, TZvGlobal::FormatFileSize(true, 503300));
    EXPECT_NE(summary.TotalSizeText, FormatSizeFromMB(0));
    EXPECT_TRUE(summary.TotalSizeText.startsWith(QStringLiteral("0.48")))
        << summary.TotalSizeText.toStdString();
}

} // namespace
