// The database view's answers to its selection: the summary payload, the
// commands it enables, subtrack rows, rating clicks, moving rows, the in-place
// player's navigation, the sub-views and the quick tag editor.
#include "DBEViewTestSupport.h"

#include "dbexplorer/gui/DBSearchMainForm.h"
#include "foundation/core/RegZelvar.h"
#include "mainwindow/gui/InplacePlayerSubViewFrame.h"
#include "mainwindow/gui/SummaryFrame.h"
#include "mainwindow/gui/ViewManager.h"

#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"

#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace dbeviewtest;

namespace {

// Tests here select, click or type in the list, or broadcast an event, then check what the view
// makes of it: its selection payload, enabled commands, row order, sub-view and calls to the main
// window. Most start from the same three files, create the view, list everything and only then
// select. Settings and the fake quick tag editor have to be in place before createView. The fake
// main window's ViewKind decides whether the view answers rating and quick edit events, and tests
// that use the mouse or keys show the window first.
class DBEViewSelectionTest : public DBEViewTest {
protected:
    // Three files; the second has two subtracks, listed when it is expanded.
    void threeFiles()
    {
        file(QStringLiteral("a.mp3"), {{"title", "Alpha"}, {"songlength", 61}}, true);
        mix = file(QStringLiteral("b.mp3"), {{"title", "Bravo"}}, true);
        lib->subtrack(mix, QStringLiteral("Intro"), QStringLiteral("1/2"));
        lib->subtrack(mix, QStringLiteral("Outro"), QStringLiteral("2/2"));
        file(QStringLiteral("c.mp3"), {{"title", "Charlie"}}, true);
    }
    // Gives the view a real size and waits until it is on screen, because visualRect yields usable
    // click positions only for rows that are laid out, and keys need a window that can take the
    // focus.
    void showView()
    {
        view->setGeometry(0, 0, 1000, 600);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    // The parent is fixed to row 1, which is b.mp3, the one file with subtracks. It is expanded
    // before its child is asked for; row 0 below it is Intro.
    QModelIndex subtrackRow(int row)
    {
        const QModelIndex parent = model()->index(1, 0);
        view->DBEListView->expand(parent);
        return model()->index(row, 0, parent);
    }
    // Keeps the order of the list, since the tests that move rows compare exactly that.
    QStringList fileNames() const
    {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names << rowFileName(row);
        return names;
    }
    bool enabled(const char *name) const { return command(name)->isEnabled(); }
    // The fake editor shown as the sub-view over the three files.
    void quickTagEditorOverThreeFiles()
    {
        // The fake is set up before createView, so that the view is built with it; the last line
        // of this helper then opens the editor's sub-view.
        useFakeQuickTagEditor();
        threeFiles();
        createView();
        listAll();
        view->actQuickTagEditor->trigger();
    }

    // Id of b.mp3, set by threeFiles and needed to attach subtracks to it.
    qint64 mix = 0;
};

TEST_F(DBEViewSelectionTest, OneFileFillsTheSummaryPayloadAndEnablesItsCommands)
{
    threeFiles();
    createView();
    listAll();
    viewtest::EventRecorder events;
    select({0});
    EXPECT_EQ(view->Selection().Count, 1);
    EXPECT_EQ(view->Selection().Item.FileName, QStringLiteral("a.mp3"));
    EXPECT_TRUE(view->Selection().FileAvailable);
    // At least one event is asked for, not an exact number, since a selection change may be
    // announced more than once.
    EXPECT_GE(events.Count(ZvEvent::DatabaseSelectionChanged), 1);
    EXPECT_GE(events.Count(ZvEvent::BrowseNodeFocused), 1);
    EXPECT_TRUE(view->actDelete->isEnabled());
    EXPECT_TRUE(view->actBrowseArtistListView->isEnabled());
    for (const char *name : {"actProperties", "actRemapFilename", "actLyrics3TagEditor", "actNewSTE"})
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_TRUE(view->IsListPopupEnabled());

    // Commands that work on one file go off with two rows selected, while remapping the path stays
    // on because it applies to several files.
    select({0, 2});
    EXPECT_EQ(view->Selection().Count, 2);
    EXPECT_EQ(view->Selection().Selection.ItemCount, 2);
    for (const char *name : {"actProperties", "actRemapFilename", "actNewSTE"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("actRemapPath"));
}

TEST_F(DBEViewSelectionTest, ASubtrackRowCountsNoneTakesThePopupAwayAndDisablesTheTagTools)
{
    threeFiles();
    createView();
    showView();
    listAll();
    // The subtrack has an index only below its expanded parent, so an invalid one must stop the
    // test before it is used for selecting and clicking.
    const QModelIndex intro = subtrackRow(0);
    ASSERT_TRUE(intro.isValid());
    select({0}, intro.parent());
    // A subtrack is not a file of its own, so the payload counts zero although a row is selected,
    // and whatever needs a file goes off with it.
    EXPECT_EQ(view->Selection().Count, 0);
    EXPECT_FALSE(view->IsListPopupEnabled());
    EXPECT_FALSE(view->actDelete->isEnabled());
    EXPECT_FALSE(view->RatingMenu->menuAction()->isEnabled());
    for (const char *name : {"actLyrics3TagEditor", "actSynchronizeTags", "actRemapPath", "actCopyFiles",
                             "actNewSTE", "actBasicReport"})
        EXPECT_FALSE(enabled(name)) << name;
    // The one command checked here that does not depend on a selected file.
    EXPECT_TRUE(enabled("actDTEWizard"));

    // A double-click on the subtrack plays nothing.
    QTest::mouseDClick(view->DBEListView->viewport(), Qt::LeftButton, {},
                       view->DBEListView->visualRect(intro).center());
    EXPECT_EQ(main->Count(QStringLiteral("PlayFromCurrentView(true)")), 0);

    // A file again: everything back.
    const QModelIndex first = model()->index(0, 0);
    // A real click replaces the subtrack selection through the list's own mouse handling, and the
    // file commands must come back by that route as well.
    QTest::mouseClick(view->DBEListView->viewport(), Qt::LeftButton, {},
                      view->DBEListView->visualRect(first).center());
    EXPECT_EQ(view->Selection().Count, 1);
    EXPECT_TRUE(view->IsListPopupEnabled());
    EXPECT_TRUE(enabled("actLyrics3TagEditor"));
    QTest::mouseDClick(view->DBEListView->viewport(), Qt::LeftButton, {},
                       view->DBEListView->visualRect(first).center());
    // The count covers the whole test, so exactly one means that the double-click on the file
    // played and the earlier one on the subtrack did not.
    EXPECT_EQ(main->Count(QStringLiteral("PlayFromCurrentView(true)")), 1);
}

TEST_F(DBEViewSelectionTest, ASelectionKeepsToOneLevelAndTheKeysToTheFiles)
{
    threeFiles();
    createView();
    showView();
    listAll();
    const QModelIndex intro = subtrackRow(0);
    QItemSelectionModel *selection = view->DBEListView->selectionModel();
    select({0});
    // The flags add to the selection without clearing it, so an ordinary selection model would now
    // hold both a.mp3 and Intro. The list drops the rows of the other level and the newest choice
    // wins.
    selection->select(intro, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(selection->selectedRows(), QModelIndexList({intro}));
    // The same in the other direction: adding a file takes the subtrack out.
    selection->select(model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(selection->selectedRows(), QModelIndexList({model()->index(2, 0)}));

    // Down from the open file skips its subtracks; up comes back to it.
    view->DBEListView->setFocus();
    // Row 1 is expanded, so the next visible row below it is Intro; an ordinary tree would step
    // there.
    selection->setCurrentIndex(model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(view->DBEListView, Qt::Key_Down);
    // The current index may lie in any column, so it is brought to column 0 before it is compared
    // with the row.
    EXPECT_EQ(view->DBEListView->currentIndex().siblingAtColumn(0), model()->index(2, 0));
    QTest::keyClick(view->DBEListView, Qt::Key_Up);
    EXPECT_EQ(view->DBEListView->currentIndex().siblingAtColumn(0), model()->index(1, 0));
}

TEST_F(DBEViewSelectionTest, TypingFindsAFileByTheSortedColumn)
{
    int number = 0;
    // The untitled row is there on purpose: it must not be taken as a match. Two titles begin with
    // Water, so the search has to tell them apart by a later letter.
    for (const char *title : {"Abba", "", "Waterfall", "Waterloo", "Zebra"})
        file(QStringLiteral("t%1.mp3").arg(++number), {{"title", title}});
    createView();
    showView();
    listAll();
    // Typing searches the sorted column, so the list is sorted by title first, which also puts
    // Waterfall before Waterloo.
    view->Container()->HeaderClick(column("cn_title"));
    ASSERT_EQ(view->Container()->SortColumn(), column("cn_title"));
    view->DBEListView->setFocus();
    QTest::keyClicks(view->DBEListView, QStringLiteral("wat"));
    const TListItemData *found = view->Container()->ItemData(view->DBEListView->currentIndex());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Title, QStringLiteral("Waterfall"));
    // These letters follow at once and extend the text to waterl. Waterfall no longer fits, so the
    // search moves on to Waterloo; taken as a new search, erl would match no title.
    QTest::keyClicks(view->DBEListView, QStringLiteral("erl"));
    found = view->Container()->ItemData(view->DBEListView->currentIndex());
    EXPECT_EQ(found->Title, QStringLiteral("Waterloo"));

    EXPECT_TRUE(TDBEListView::SearchMatches(QStringLiteral("Waterloo"), QStringLiteral("WAT")));
    // Only the shorter length of the two is compared, so a title of one letter still matches a
    // longer typed text that begins with it.
    EXPECT_TRUE(TDBEListView::SearchMatches(QStringLiteral("W"), QStringLiteral("wat")));
    // An empty title is ruled out separately, since comparing zero letters would make it match
    // anything typed.
    EXPECT_FALSE(TDBEListView::SearchMatches(QString(), QStringLiteral("w")));
    EXPECT_FALSE(TDBEListView::SearchMatches(QStringLiteral("Abba"), QStringLiteral("w")));
}

TEST_F(DBEViewSelectionTest, ARatingClickRatesOnlyWhileTheDatabaseViewIsShown)
{
    threeFiles();
    createView();
    listAll();
    QSignalSpy rated(module->actRating, &QAction::triggered);
    // The second number is the rating: the 3 comes back as PendingRating below.
    TPointObject point(40, 3);

    // With another view in front the same event must neither run the command nor leave a pending
    // rating behind for a later one.
    main->ViewKind = 1;
    EventManager().Broadcast(ZvEvent::RatingCellClicked, &point);
    EXPECT_EQ(rated.count(), 0);
    EXPECT_EQ(module->PendingRating, 0);

    main->ViewKind = 2;
    EventManager().Broadcast(ZvEvent::RatingCellClicked, &point);
    EXPECT_EQ(rated.count(), 1);
    EXPECT_EQ(module->PendingRating, 3);
    EXPECT_EQ(main->Count(QStringLiteral("RefreshContainer(1)")), 1);
}

TEST_F(DBEViewSelectionTest, TheRatingMenusSetThePendingValueAndRunTheirCommand)
{
    createView();
    QSignalSpy quality(module->actSetQuality, &QAction::triggered);
    const QList<QAction *> items = view->QualityMenu->actions();
    ASSERT_EQ(items.size(), 6);
    // The position in the menu is not the value: index 1 sets quality 4, and index 2 of the
    // release type menu sets 3. The pending value is what the triggered command works from.
    items.at(1)->trigger(); // "Very Good"
    EXPECT_EQ(module->PendingQuality, 4);
    EXPECT_EQ(quality.count(), 1);
    view->ReleaseTypeMenu->actions().at(2)->trigger(); // "Set As Compilation"
    EXPECT_EQ(module->PendingReleaseType, 3);
    EXPECT_EQ(view->RatingMenu->actions().at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
}

// The player rates a file by writing its tag and tells the library nothing: the
// row follows the file once the user looks at it, and only when the file changed
// since the row was stored.
TEST_F(DBEViewSelectionTest, ASelectedRowTakesTheRatingThePlayerWroteIntoItsFile)
{
    const QDateTime added(QDate(2020, 5, 1), QTime(12, 0));
    // As the player rates: the tag model's rating, committed through a side file.
    const auto rate = [](const QString &path, int rating) {
        TMP3Object tag;
        ASSERT_TRUE(tag.LoadTagsToWrite(path, true, true));
        tag.SetRating(rating);
        // The tag is written to a side file first and then committed into the music file, so the
        // file changes without the library hearing of it.
        const QString side = NewTagSideFileName(QStringLiteral("ID32"));
        ASSERT_TRUE(tag.SaveID32ToFile(side));
        TCacheHandler writer;
        ASSERT_EQ(writer.CommitTagFiles(path, side, QString()), kCommitDone)
            << writer.LastError.toStdString();
    };
    const auto setDate = [](const QString &path, const QDateTime &date) {
        QFile file(path);
        // Qt sets a file time only on an open file, so it is opened here although nothing is
        // written.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
    };
    // Both rows stored as added: the file's date then, the title the row was given.
    QList<qint64> ids;
    for (const auto &[name, stored] : {std::pair{"rated.mp3", 0}, std::pair{"same.mp3", 1}}) {
        const QString path = music + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(zvtest::writeAll(path, addfiles::mp3({"A", "T", "", "", ""})));
        // The date is set after the content, because writing moves the modification time to now.
        setDate(path, added);
        // The row is stored with the same date as its file, packed the way the table keeps it, so
        // at this point neither row looks out of date.
        ids << file(QLatin1String(name),
                    {{"title", "Stored"}, {"rating", stored}, {"file_timestamp", PackedFileDateTime(added)}});
    }
    const qint32 stamp = PackedFileDateTime(added);
    rate(music + QStringLiteral("/rated.mp3"), 4);
    // Committing the tag has just changed the file's date, so it is set afterwards: one hour past
    // the stored date makes this file count as changed.
    setDate(music + QStringLiteral("/rated.mp3"), added.addSecs(3600));
    // Same date as stored: the tag is not read, the row keeps its rating.
    rate(music + QStringLiteral("/same.mp3"), 3);
    // The tag now holds 3 while the row holds 1. With the date put back, nothing shows the change
    // and the row must stay at 1.
    setDate(music + QStringLiteral("/same.mp3"), added);

    createView();
    showView();
    listAll();
    ASSERT_EQ(model()->rowCount(), 2);
    // Listing alone does not read the files: the row still shows the stored 0 although the tag
    // already holds 4.
    EXPECT_EQ(model()->ItemData(model()->index(0, 0))->Rating, 0);
    for (int row : {0, 1})
        QTest::mouseClick(view->DBEListView->viewport(), Qt::LeftButton, {},
                          view->DBEListView->visualRect(model()->index(row, 0)).center());

    // Index 0 is rated.mp3, which takes the 4 from its tag; index 1 is same.mp3, which keeps its
    // 1. The model and the table are checked separately, as the new rating has to reach both.
    const quint8 shown[] = {4, 1};
    const int stored[] = {4, 1};
    for (int row : {0, 1}) {
        SCOPED_TRACE(rowFileName(row).toStdString());
        EXPECT_EQ(model()->ItemData(model()->index(row, 0))->Rating, shown[row]);
        QSqlQuery q = lib->db().NewQuery();
        ASSERT_TRUE(lib->db().Run(
            q, QStringLiteral("SELECT rating, title, file_timestamp FROM tblDetail WHERE id = ?"),
            {ids.at(row)}));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), stored[row]);
        // Only the rating is taken over. The title stays as stored, and the stored date stays that
        // of adding, even for the file that changed.
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("Stored"));
        EXPECT_EQ(q.value(2).toInt(), stamp);
    }
    select({0});
    EXPECT_EQ(view->Selection().Item.Rating, 4);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(DBEViewSelectionTest, MovingRowsFollowsTheEnds)
{
    threeFiles();
    createView();
    listAll();
    select({0});
    EXPECT_FALSE(view->actMoveUp->isEnabled());
    EXPECT_TRUE(view->actMoveDown->isEnabled());
    // The selection travels with the moved row, so a second trigger moves a.mp3 again: a b c
    // becomes b a c and then b c a. At each end the command that would lead past it goes off.
    view->actMoveDown->trigger();
    EXPECT_EQ(fileNames(), QStringList({"b.mp3", "a.mp3", "c.mp3"}));
    EXPECT_TRUE(view->actMoveUp->isEnabled());
    view->actMoveDown->trigger();
    EXPECT_EQ(fileNames(), QStringList({"b.mp3", "c.mp3", "a.mp3"}));
    EXPECT_FALSE(view->actMoveDown->isEnabled());
}

TEST_F(DBEViewSelectionTest, TheInPlacePlayerStepsThroughTheFiles)
{
    threeFiles();
    createView();
    listAll();
    select({0});
    EXPECT_EQ(view->SelectCurrentFile(), music + QStringLiteral("/a.mp3"));
    EXPECT_EQ(view->GetCurrentSongLength(), 61);
    // Each step moves the list's selection and returns the full path of the file it lands on, so
    // player and list stay together.
    EXPECT_EQ(view->SelectNextFile(), music + QStringLiteral("/b.mp3"));
    EXPECT_EQ(view->Selection().Item.FileName, QStringLiteral("b.mp3"));
    EXPECT_EQ(view->SelectNextFile(), music + QStringLiteral("/c.mp3"));
    // At the last file the step stays where it is and returns the same path; it does not wrap
    // round to the first.
    EXPECT_EQ(view->SelectNextFile(), music + QStringLiteral("/c.mp3"));
    EXPECT_EQ(view->SelectPreviousFile(), music + QStringLiteral("/b.mp3"));
}

TEST_F(DBEViewSelectionTest, TheStoredPageChoosesTheSubViewAndAnyOtherKindIsTheAlbumView)
{
    // Set before createView, because the view picks its first sub-view from the stored page while
    // it is built.
    ZvGlobal()->Settings().SetLastPage(7);
    createView();
    EXPECT_EQ(view->GetSubViewKind(), TDBEViewBaseFrame::CustomKind);
    EXPECT_TRUE(view->actNewCustomView->isChecked());
    EXPECT_EQ(view->SubViewManager()->GetCurrentViewName(), QStringLiteral("DBE Custom View"));
    // Zero is none of the known kinds and falls back to the album view, with the checked command
    // following.
    view->ShowSubView(0);
    EXPECT_EQ(view->GetSubViewKind(), TDBEViewBaseFrame::AlbumKind);
    EXPECT_TRUE(view->actAlbumView->isChecked());
    EXPECT_FALSE(view->actNewCustomView->isChecked());
    view->actSearchView->trigger();
    EXPECT_EQ(view->SubViewManager()->GetCurrentViewName(), QStringLiteral("DBE Search View"));
    // Destroying the view is what stores the current page and takes the view out of the view
    // manager, so both are checked after it. The pointer is cleared because the object is gone.
    delete view;
    view = nullptr;
    EXPECT_EQ(ZvGlobal()->Settings().GetLastPage(), TDBEViewBaseFrame::SearchKind);
    EXPECT_EQ(ViewManager().FindView(QStringLiteral("DBE")), nullptr);
}

TEST_F(DBEViewSelectionTest, LeavingTheQuickTagEditorHandsItsFilesOnOnce)
{
    quickTagEditorOverThreeFiles();
    // The second selection replaces the first, yet both files count as touched: the editor
    // remembers every file it was given, not just the current one.
    select({0});
    select({2});
    ASSERT_EQ(editor_->Touched.size(), 2);
    EXPECT_TRUE(view->HasQuickTagFiles());

    view->actAlbumView->trigger();
    // The touched files go out as one update with their paths joined, and the list of them is then
    // empty.
    EXPECT_EQ(AlbumUpdates, QStringList({music + "/a.mp3|" + music + "/c.mp3"}));
    EXPECT_FALSE(view->HasQuickTagFiles());

    viewtest::EventRecorder events;
    // Nothing was touched since the update, so two more switches add no second one. Each switch
    // still clears the list, which makes two events.
    view->actNewCustomView->trigger();
    view->actAlbumView->trigger();
    EXPECT_EQ(AlbumUpdates.size(), 1);
    EXPECT_EQ(events.Count(ZvEvent::DatabaseListCleared), 2);
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(DBEViewSelectionTest, AnApplyOnASelectionChangeLeavesTheRowsMovable)
{
    quickTagEditorOverThreeFiles();
    select({0});
    EXPECT_EQ(editor_->FileName, music + QStringLiteral("/a.mp3"));
    bool lockedDuringApply = false;
    // The fake runs this function from within its Apply, so the flag catches the lock in the
    // middle of the work, where no check after the call could see it.
    editor_->DuringApply = [&] { lockedDuringApply = view->Container()->IsDragLocked(); };
    // Marked as edited, the editor is applied when the selection leaves its file. The rows are
    // locked against moving meanwhile.
    editor_->Edited = true;
    select({1});
    EXPECT_TRUE(editor_->Calls.contains(QStringLiteral("Apply")));
    EXPECT_TRUE(lockedDuringApply);
    EXPECT_FALSE(view->Container()->IsDragLocked());
    EXPECT_EQ(editor_->FileName, music + QStringLiteral("/b.mp3"));

    // The lock has to be released once the apply is over, or this move from the middle to the end
    // would do nothing.
    view->actMoveDown->trigger();
    EXPECT_EQ(fileNames(), QStringList({"a.mp3", "c.mp3", "b.mp3"}));
}

TEST_F(DBEViewSelectionTest, TheQuickTagEditorFollowsTheOptionsAndTheShell)
{
    useFakeQuickTagEditor();
    createView();
    TQTESettingsEventObject options;
    // Two options are off and two are on, so an editor that ignored the event and left all four
    // alike would not pass.
    options.SaveID3v1 = false;
    options.MergeWithExisting = true;
    options.UseCapitalizer = false;
    options.AutoSetSortOrder = true;
    EventManager().Broadcast(ZvEvent::QuickTagEditorOptions, &options);
    EXPECT_FALSE(editor_->SaveID3v1Action()->isChecked());
    EXPECT_TRUE(editor_->MergeWithExistingAction()->isChecked());
    EXPECT_FALSE(editor_->UseCapitalizerAction()->isChecked());
    EXPECT_TRUE(editor_->AutoSetSortOrderAction()->isChecked());

    // The name is set directly on the fake and the file need not exist. Only a deletion that names
    // this very path resets the editor; the one for other.mp3 leaves it alone.
    editor_->FileName = QStringLiteral("/m/gone.mp3");
    TStringEventObject other(QStringLiteral("/m/other.mp3"));
    EventManager().Broadcast(ZvEvent::ShellFolderDeleted, &other);
    EXPECT_FALSE(editor_->Calls.contains(QStringLiteral("Reset")));
    TStringEventObject gone(QStringLiteral("/m/gone.mp3"));
    EventManager().Broadcast(ZvEvent::ShellFolderDeleted, &gone);
    EXPECT_TRUE(editor_->Calls.contains(QStringLiteral("Reset")));
}

TEST_F(DBEViewSelectionTest, AnAppliedQuickEditReadsItsRowAgain)
{
    quickTagEditorOverThreeFiles();
    select({0});
    // The table is changed behind the list's back, so the row shows the new title only if it is
    // really read again.
    ASSERT_TRUE(
        lib->db().Exec(QStringLiteral("UPDATE tblDetail SET title = 'Edited' WHERE filename = 'a.mp3'")));
    // With another view in front the event is ignored and the row keeps Alpha.
    main->ViewKind = 1;
    EventManager().Broadcast(ZvEvent::QuickTagEditorApplied);
    EXPECT_EQ(model()->ItemData(model()->index(0, 0))->Title, QStringLiteral("Alpha"));
    main->ViewKind = 2;
    EventManager().Broadcast(ZvEvent::QuickTagEditorApplied);
    EXPECT_EQ(model()->ItemData(model()->index(0, 0))->Title, QStringLiteral("Edited"));
}

TEST_F(DBEViewSelectionTest, TheSideBarComingBackShowsTheSubViewAgainWithANewPlayer)
{
    useFakeQuickTagEditor();
    createView();
    view->actQuickTagEditor->trigger();
    // A QPointer turns null when its object is destroyed, which shows that the old player was
    // replaced and not just hidden or moved.
    const QPointer<TInplacePlayerSubViewFrame> before = view->MiniPlayer;
    EventManager().Broadcast(ZvEvent::SidebarShownAgain);
    EXPECT_TRUE(editor_->Calls.contains(QStringLiteral("RebuildFieldPanel")));
    EXPECT_TRUE(before.isNull());
    ASSERT_NE(view->MiniPlayer, nullptr);
    EXPECT_EQ(view->SubViewManager()->GetCurrentViewName(), QStringLiteral("DBE Quick Tag View"));
    // The player sits below the sub-views in the side bar's layout.
    QLayout *side = view->SideBarHostPanel()->layout();
    ASSERT_NE(side, nullptr);
    // A widget that is not in the layout has index -1, so a new player that was never added fails
    // here too.
    EXPECT_GT(side->indexOf(view->MiniPlayer), side->indexOf(editor_->parentWidget()));
}

TEST_F(DBEViewSelectionTest, TheRefreshIsSkippedOnceWhenAsked)
{
    createView();
    view->actSearchView->trigger();
    // In the search sub-view a refresh runs the search command, so counting its triggers counts
    // the refreshes.
    QSignalSpy searched(view->SearchForm->actSearch, &QAction::triggered);
    // The flag lasts for one refresh: the first call uses it up without searching and the second
    // searches again.
    view->SetSkipNextRefresh(true);
    view->Refresh();
    EXPECT_EQ(searched.count(), 0);
    EXPECT_FALSE(view->SkipNextRefresh());
    view->Refresh();
    EXPECT_EQ(searched.count(), 1);
}

} // namespace

namespace {

TEST_F(DBEViewSelectionTest, RemapEventsMoveTheSelectedRows)
{
    threeFiles();
    createView();
    listAll();
    select({0, 2});
    // Every selected row takes the new folder, while b.mp3 between them keeps its own, which shows
    // that the event goes by the selection.
    TGeneralEventObject folder(lib->home.path());
    EventManager().Broadcast(ZvEvent::RemapPath, &folder);
    EXPECT_EQ(model()->ItemData(model()->index(0, 0))->Path, lib->home.path());
    EXPECT_EQ(model()->ItemData(model()->index(1, 0))->Path, music);
    EXPECT_EQ(model()->ItemData(model()->index(2, 0))->Path, lib->home.path());
    // Moving the row does not move the file. No c.mp3 lies in the new folder, so the row is
    // checked again and marked as missing.
    EXPECT_FALSE(model()->ItemData(model()->index(2, 0))->FileExists);

    select({1});
    // The event carries a full path, of which the row shows the file name.
    TGeneralEventObject name(music + QStringLiteral("/renamed.mp3"));
    EventManager().Broadcast(ZvEvent::RemapFileName, &name);
    EXPECT_EQ(rowFileName(1), QStringLiteral("renamed.mp3"));
}

TEST_F(DBEViewSelectionTest, ManagementClosedRefreshesAndAsksForTheAlbumsAgain)
{
    createView();
    // The search sub-view is opened first, so that each refresh shows up as a triggered search
    // that can be counted.
    view->actSearchView->trigger();
    QSignalSpy searched(view->SearchForm->actSearch, &QAction::triggered);
    viewtest::EventRecorder events;
    EventManager().Broadcast(ZvEvent::DatabaseManagementClosed);
    EXPECT_EQ(events.Count(ZvEvent::DatabaseContentChanged), 1);
    EXPECT_EQ(events.Count(ZvEvent::AlbumViewReload), 1);
    // Once for the event itself, once for the content change it posts.
    EXPECT_EQ(searched.count(), 2);

    EventManager().Broadcast(ZvEvent::FileDetailsChanged);
    // This count also covers the whole test: the one call belongs to the changed file details, so
    // closing the management window made none.
    EXPECT_EQ(main->Count(QStringLiteral("RefreshContainer(1)")), 1);
}

TEST_F(DBEViewSelectionTest, EnterRunsTheDoubleClickActionOfTheSettings)
{
    // Set before the view exists. The value 1 makes the tag editor command the double-click
    // action, in place of the playing seen in the double-click test.
    ZvGlobal()->Settings().SetDBEAction(1);
    threeFiles();
    createView();
    showView();
    listAll();
    QSignalSpy editor(command("actDTEWizard"), &QAction::triggered);
    select({0});
    // The key goes through the list's own key handling, which needs the focus and a selected file.
    view->DBEListView->setFocus();
    QTest::keyClick(view->DBEListView, Qt::Key_Return);
    EXPECT_EQ(editor.count(), 1);
    EXPECT_EQ(main->Count(QStringLiteral("PlayFromCurrentView(true)")), 0);
}

} // namespace

namespace {

TEST_F(DBEViewSelectionTest, TheShownQuickTagEditorTakesARenamedFileAndGivesTheHeader)
{
    quickTagEditorOverThreeFiles();
    select({0});
    // The field takes the name without its extension; the rename keeps .mp3 and hands the new path
    // to the open editor, which would otherwise go on with a file that is no longer there.
    view->SummaryFrame->FilenameEdit->setText(QStringLiteral("Renamed"));
    view->RenameFromSummary();
    EXPECT_EQ(editor_->FileName, music + QStringLiteral("/Renamed.mp3"));

    viewtest::EventRecorder events;
    // While the quick tag editor is the sub-view, the header names the file being edited, and the
    // path in it is already the renamed one.
    EventManager().Broadcast(ZvEvent::DatabaseListContentChanged);
    EXPECT_EQ(lastHeaderText(events), QStringLiteral("Editing ") + music + QStringLiteral("/Renamed.mp3"));
}

} // namespace
