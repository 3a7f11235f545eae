// What the view makes of the list's selection: the selection event, the commands'
// enabled states, the status line, the moves, ratings, release types and
// qualities handed to the command list, browsing and the double-click action;
// the menu keys.

#include "ExplorerViewTestSupport.h"

#include "controls/ContextMenuKey.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"

#include <QFile>
#include <QHeaderView>
#include <QScopeGuard>

using namespace explorerviewtest;

namespace {

// Puts three tagged files in the folder and lists them. The digit at the front of each name fixes
// the rows that the tests rely on: "1 one.mp3" is row 0, "2 two.mp3" row 1 and "3 three.mp3" row
// 2.
class ExplorerViewSelectionTest : public ExplorerViewTest {
protected:
    void SetUp() override
    {
        // The base creates View, which load() fills, so it has to run before the rest.
        ExplorerViewTest::SetUp();
        song(QStringLiteral("1 one.mp3"), "One", "Abba");
        song(QStringLiteral("2 two.mp3"), "Two", "Blur");
        song(QStringLiteral("3 three.mp3"), "Three", "Cream");
        load();
    }
};

TEST_F(ExplorerViewSelectionTest, SelectionEventCarriesCountFileAndTotals)
{
    // Recording starts after the list was filled, so the counts below belong to the first
    // selection and not to the loading.
    viewtest::EventRecorder events;
    TSelectedItems *items = View->SelectedItems();

    select(row(1));
    EXPECT_EQ(items->Count, 1);
    EXPECT_EQ(items->Item.Title, QStringLiteral("Two"));
    EXPECT_TRUE(items->FileAvailable);
    EXPECT_TRUE(command("actProperties")->isEnabled());
    // Event 3, and 15 for the status line from the view's handling of its own 3.
    EXPECT_EQ(events.Count(ZvEvent::ExplorerSelectionChanged), 1);
    EXPECT_EQ(events.Count(ZvEvent::BrowseNodeFocused), 1);
    EXPECT_TRUE(View->StatusBar->currentMessage().contains(QStringLiteral("2 two.mp3")))
        << View->StatusBar->currentMessage().toStdString();

    // The second row is added to the first. With two rows there is no single file to describe:
    // Item is emptied, the properties command goes off and the totals take over.
    select(row(2), true);
    EXPECT_EQ(items->Count, 2);
    EXPECT_TRUE(items->Item.FileName.isEmpty());
    EXPECT_EQ(items->Selection.TotalSize,
              container()->ItemData(row(1))->FileSize + container()->ItemData(row(2))->FileSize);
    // Guards the comparison above, which would also hold if both sizes were read as zero.
    EXPECT_GT(items->Selection.TotalSize, 0);
    EXPECT_FALSE(command("actProperties")->isEnabled());
    EXPECT_TRUE(View->StatusBar->currentMessage().startsWith(QStringLiteral("2")))
        << View->StatusBar->currentMessage().toStdString();

    list()->clearSelection();
    EXPECT_EQ(items->Count, 0);
    EXPECT_FALSE(command("actProperties")->isEnabled());
}

// A file whose name is longer than a narrow status line has room for: the name is shortened in its
// middle, the size, length and bit rate after it stay whole; wide again, the whole name is back.
TEST_F(ExplorerViewSelectionTest, ALongNameGivesWayToTheFiguresOnANarrowStatusLine)
{
    const QString name = QStringLiteral(
        "4 a song whose name goes on and on, far past the edge of a status line on a small screen.mp3");
    song(name, "Four", "Doors");
    load();
    // The rest of the test addresses the new file as row 3, so it stops here if the file was not
    // listed.
    ASSERT_EQ(model()->rowCount(), 4);
    Main->resize(420, 700);
    // Lets the pending layout work run, so that the status bar has its narrow width before the
    // selection writes the message.
    QCoreApplication::processEvents();
    select(row(3));
    const auto message = [this] { return View->StatusBar->currentMessage(); };
    // Read anew at each call, as the width changes with the window.
    const auto room = [this] { return View->StatusBar->contentsRect().width(); };
    EXPECT_TRUE(message().startsWith(QStringLiteral("1 of 4 files selected: 4 a song")))
        << message().toStdString();
    // The character is the ellipsis that stands for the part cut out of the name.
    EXPECT_TRUE(message().contains(QChar(0x2026))) << message().toStdString();
    // The end of the name must still stand directly before the size and the length, which shows
    // that the cut was made inside the name and not at the end of the line.
    EXPECT_TRUE(message().contains(QStringLiteral(".mp3, ") +
                                   TZvGlobal::FormatFileSize(true, View->SelectedItems()->Item.FileSize) +
                                   QStringLiteral(", 00:")))
        << message().toStdString();
    EXPECT_TRUE(message().endsWith(QStringLiteral(" kbit/s"))) << message().toStdString();
    // Measured in the status bar's own font: the shortened message must fit the room there is, not
    // just be shorter than before.
    EXPECT_LE(View->StatusBar->fontMetrics().horizontalAdvance(message()), room()) << message().toStdString();

    Main->resize(1600, 700);
    // The wide message may come a little after the resize, so the test waits up to two seconds for
    // the full name.
    EXPECT_TRUE(QTest::qWaitFor([&] { return message().contains(name); }, 2000)) << message().toStdString();
}

// A selected file moved to the trash: the status line counts the rows that are
// left and no longer names it.
TEST_F(ExplorerViewSelectionTest, TheStatusLineFollowsADeletedFile)
{
    // Row 1 is the file to delete. The message is checked first, so that its later change is known
    // to come from the deletion.
    select(row(1));
    ASSERT_TRUE(
        View->StatusBar->currentMessage().startsWith(QStringLiteral("1 of 3 files selected: 2 two.mp3")))
        << View->StatusBar->currentMessage().toStdString();
    Module->Desktop.Trash = listtest::RemovingTrash;
    // Answers yes to whatever is asked, so the deletion goes on without a dialog that would wait
    // for a user.
    MessageService::setQuestionHandler([](const QString &, const QString &) { return true; });
    // The handler is shared by the whole program. The guard takes it away even when a failed
    // ASSERT leaves the test early.
    const auto noQuestions = qScopeGuard([] { MessageService::setQuestionHandler({}); });
    command("actDeleteFiles")->trigger();
    // The row is gone when the command returns, while the status line may follow later and is
    // waited for below.
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return View->StatusBar->currentMessage().startsWith(QStringLiteral("0 of 2 files selected")); },
        5000))
        << View->StatusBar->currentMessage().toStdString();
    EXPECT_FALSE(View->StatusBar->currentMessage().contains(QStringLiteral("two.mp3")));
    EXPECT_EQ(View->SelectedItems()->Count, 0);
}

// Kind 1 stands for the explorer here and kind 2 for another view. The explorer goes on tracking
// its own selection in both cases, but the shared commands follow it only under kind 1.
TEST_F(ExplorerViewSelectionTest, WhileAnotherViewIsShownOnlyTheExplorersOwnControlsFollow)
{
    Main->ViewKind = 2;
    // Both commands are switched off by hand, so if the selection below reached them they would
    // turn on and show it.
    command("actProperties")->setEnabled(false);
    command("actTagRemoveWizard")->setEnabled(false);
    select(row(1));
    EXPECT_EQ(View->SelectedItems()->Count, 1);
    EXPECT_FALSE(command("actProperties")->isEnabled());
    EXPECT_FALSE(command("actTagRemoveWizard")->isEnabled());
    EXPECT_TRUE(View->actMoveUp->isEnabled());
    EXPECT_TRUE(View->StatusBar->currentMessage().contains(QStringLiteral("2 two.mp3")));

    // Coming back to the explorer brings its selection to the commands.
    Main->ViewKind = 1;
    // Assigning ViewKind tells nobody. The event is what makes the view hand its selection,
    // unchanged since row 1 was chosen, to the commands.
    EventManager().Broadcast(ZvEvent::MainViewSwitched);
    EXPECT_TRUE(command("actProperties")->isEnabled());
    EXPECT_TRUE(command("actTagRemoveWizard")->isEnabled());
}

TEST_F(ExplorerViewSelectionTest, OnlyASubtrackRowSelectedCountsAsNothing)
{
    explorertest::Mp3Tags tags;
    tags.Title = "Mix";
    tags.Artist = "DJ";
    // Two subtracks, which appear as two child rows below the file's own row.
    tags.MixTag = explorertest::mixTag(2);
    explorertest::put(m_music.path(), QStringLiteral("4 mix.mp3"), explorertest::mp3File(tags));
    load();
    // The row is looked up by its title. It stays -1 if the file was not listed, and the check
    // after the loop then ends the test.
    int mixRow = -1;
    for (int r = 0; r < model()->rowCount(); ++r)
        if (titleOf(row(r)) == QLatin1String("Mix"))
            mixRow = r;
    ASSERT_GE(mixRow, 0);
    ASSERT_EQ(model()->rowCount(row(mixRow)), 2);

    select(row(mixRow));
    EXPECT_EQ(View->SelectedItems()->Count, 1);
    EXPECT_TRUE(command("actProperties")->isEnabled());

    // Selects the first child and drops its parent from the selection. The subtrack is no file of
    // its own, so the count goes from 1 to 0 and Item is emptied.
    select(row(0, row(mixRow)));
    EXPECT_EQ(View->SelectedItems()->Count, 0);
    EXPECT_TRUE(View->SelectedItems()->Item.FileName.isEmpty());
    EXPECT_FALSE(command("actProperties")->isEnabled());
}

TEST_F(ExplorerViewSelectionTest, OggSelectionEnablesOnlyTheOggTagRemoval)
{
    explorertest::put(m_music.path(), QStringLiteral("5 five.ogg"), explorertest::oggFile("Five"));
    load();
    // Walks all rows, so the commands are seen switching both ways: off the MP3 rows they go to
    // the Ogg state when the Ogg row is selected.
    for (int r = 0; r < model()->rowCount(); ++r) {
        select(row(r));
        // The kind is taken from the row's file name, so the test does not depend on where the Ogg
        // file is listed.
        const bool ogg = container()->ItemData(row(r))->FileName.endsWith(QLatin1String(".ogg"));
        EXPECT_EQ(command("actDeleteOgg")->isEnabled(), ogg) << r;
        EXPECT_EQ(command("actDeleteID32")->isEnabled(), !ogg) << r;
        EXPECT_EQ(command("actNewSTE")->isEnabled(), !ogg) << r;
    }
}

TEST_F(ExplorerViewSelectionTest, MoveUpIsOffOnTheFirstRowAndOnOnceItMovedDown)
{
    // The title is kept to follow the file, since its row number changes with each move.
    const QString first = titleOf(row(0));
    // With nothing selected, neither direction is offered.
    EXPECT_FALSE(View->actMoveUp->isEnabled());
    EXPECT_FALSE(View->actMoveDown->isEnabled());

    select(row(0));
    EXPECT_FALSE(View->actMoveUp->isEnabled());
    EXPECT_TRUE(View->actMoveDown->isEnabled());

    View->actMoveDown->trigger();
    EXPECT_EQ(titleOf(row(1)), first);
    // The selection has to travel with the file from row 0 to row 1, otherwise the second move
    // below would shift a different file.
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_TRUE(View->actMoveUp->isEnabled());
    EXPECT_TRUE(View->actMoveDown->isEnabled());

    View->actMoveDown->trigger();
    EXPECT_EQ(titleOf(row(2)), first);
    EXPECT_TRUE(View->actMoveUp->isEnabled());
    // After two moves the file is on row 2, the last of three, so there is no way further down.
    EXPECT_FALSE(View->actMoveDown->isEnabled());
}

TEST_F(ExplorerViewSelectionTest, RatingClickSetsThePendingRatingOnlyWhileTheExplorerIsActive)
{
    // watch() takes the command's handler away, so PendingRating can be read just as the view left
    // it.
    auto rated = watch("actRating");
    // The pairs fit stars 16 pixels wide, counted from 1 and capped at five: x 16 still belongs to
    // the first star, 17 starts the second, 80 ends the fifth, and 200 stays at 5.
    for (const auto &[x, rating] : {std::pair{1, 1}, {16, 1}, {17, 2}, {80, 5}, {200, 5}}) {
        // Reset in each round, so a rating left by the round before cannot pass for the new one.
        Module->PendingRating = 0;
        TPointObject point(x, 3);
        EventManager().Broadcast(ZvEvent::RatingCellClicked, &point);
        EXPECT_EQ(Module->PendingRating, rating) << x;
    }
    EXPECT_EQ(rated->count(), 5);

    Main->ViewKind = 2;
    Module->PendingRating = 0;
    // x 40 would give rating 3 if the explorer were active. Here the rating stays 0 and the
    // command's count stays at five.
    TPointObject point(40, 3);
    EventManager().Broadcast(ZvEvent::RatingCellClicked, &point);
    EXPECT_EQ(Module->PendingRating, 0);
    EXPECT_EQ(rated->count(), 5);
}

TEST_F(ExplorerViewSelectionTest, AltClickOnTheRatingCellRatesByTheStarClicked)
{
    auto rated = watch("actRating");
    QHeaderView *header = list()->header();
    const int ratingColumn = column("cn_rating");
    const QRect cell = list()->visualRect(model()->index(1, ratingColumn));
    // 40 pixels into the rating column is within the third star, which covers 33 to 48. The
    // column's offset is added because the click is given in the viewport's coordinates.
    const QPoint third(header->sectionViewportPosition(ratingColumn) + 40, cell.center().y());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::AltModifier, third);
    EXPECT_EQ(rated->count(), 1);
    EXPECT_EQ(Module->PendingRating, 3);
}

// The "Set" sub-menus of the list's pop-up as the user finds them.
QAction *setItem(QMenu *popup, const QString &submenu, const QString &item)
{
    // Goes down three levels by the exact English texts: the "Set" entry, the sub-menu in it, then
    // the item. Entries without a menu are passed over, and nullptr comes back when no path
    // matches.
    for (QAction *top : popup->actions()) {
        if (!top->menu() || top->text() != QLatin1String("Set"))
            continue;
        for (QAction *sub : top->menu()->actions()) {
            if (!sub->menu() || sub->text() != submenu)
                continue;
            for (QAction *leaf : sub->menu()->actions())
                if (leaf->text() == item)
                    return leaf;
        }
    }
    return nullptr;
}

TEST_F(ExplorerViewSelectionTest, SetMenusHandTheirValueToTheCommandList)
{
    // The three commands are only counted. Each menu item has to store its value in the matching
    // pending field and then run its command.
    auto released = watch("actReleaseType");
    auto quality = watch("actSetQuality");
    auto rated = watch("actRating");

    QAction *live = setItem(View->ListviewPopupMenu, QStringLiteral("Release Type"),
                            QStringLiteral("Set As Live Performance"));
    ASSERT_NE(live, nullptr);
    live->trigger();
    EXPECT_EQ(Module->PendingReleaseType, 7);
    EXPECT_EQ(released->count(), 1);
    // The Edit menu holds the same items.
    EXPECT_TRUE(View->EditEmbedMenu->actions().contains(View->ReleaseTypeMenu->menuAction()));

    QAction *sampler =
        setItem(View->ListviewPopupMenu, QStringLiteral("Release Type"), QStringLiteral("Set As Sampler"));
    ASSERT_NE(sampler, nullptr);
    sampler->trigger();
    // A second item of the same sub-menu replaces the stored 7 with its own value, so the value
    // belongs to the item and not to the menu.
    EXPECT_EQ(Module->PendingReleaseType, 5);

    setItem(View->ListviewPopupMenu, QStringLiteral("Quality"), QStringLiteral("Fair"))->trigger();
    EXPECT_EQ(Module->PendingQuality, 2);
    EXPECT_EQ(quality->count(), 1);

    QAction *awesome = setItem(View->ListviewPopupMenu, QStringLiteral("Rating"), QStringLiteral("Awesome"));
    ASSERT_NE(awesome, nullptr);
    EXPECT_EQ(awesome->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    awesome->trigger();
    EXPECT_EQ(Module->PendingRating, 5);
    EXPECT_EQ(rated->count(), 1);
}

TEST_F(ExplorerViewSelectionTest, BrowseActionsAskTheWindowWithTheSelectedRow)
{
    // Without a selected row there is nothing to browse for, and the window must not be asked.
    View->actBrowseArtist->trigger();
    EXPECT_TRUE(Main->Calls.filter(QStringLiteral("BrowseDatabase")).isEmpty());

    select(row(1));
    View->actBrowseArtist->trigger();
    View->actBrowseAlbum->trigger();
    View->actBrowseGenre->trigger();
    // The first argument tells the fields apart: 0 for the artist, 2 for the album, 1 for the
    // genre. The calls are listed in the order the actions ran. The genre is read from the row, as
    // the test sets none itself.
    EXPECT_EQ(
        Main->Calls.filter(QStringLiteral("BrowseDatabase")),
        (QStringList{QStringLiteral("BrowseDatabase(0,Blur)"), QStringLiteral("BrowseDatabase(2,Album)"),
                     QStringLiteral("BrowseDatabase(1,%1)").arg(container()->ItemData(row(1))->Genre)}));
}

TEST_F(ExplorerViewSelectionTest, DoubleClickRunsTheChosenAction)
{
    auto editor = watch("actDTEWizard");
    auto launcher = watch("actLaunchDefaultApp");
    auto remover = watch("actTagRemoveWizard");
    const auto doubleClickRow = [this] {
        const QRect cell = list()->visualRect(model()->index(1, column("cn_title")));
        // The press of a double click comes first.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    // 0 plays the file, 1, 4 and 5 each run one of the three watched commands, and 9 is a value
    // without an action, for which nothing may happen.
    for (int action : {0, 1, 4, 5, 9}) {
        ZvGlobal()->Settings().SetMP3EAction(quint8(action));
        View->ApplySettings();
        // The window's calls are cleared in each round, while the spies keep counting. That is why
        // the commands are compared with the sum taken before the double click.
        Main->Calls.clear();
        const int before = int(editor->count() + launcher->count() + remover->count());
        doubleClickRow();
        const int ran = int(editor->count() + launcher->count() + remover->count()) - before;
        EXPECT_EQ(Main->Count(QStringLiteral("PlayFromCurrentView(true)")), action == 0 ? 1 : 0) << action;
        // For action 4 the sum goes from 1 to 2, so one command ran; for action 9 it stays at 3.
        EXPECT_EQ(ran, action == 1 || action == 4 || action == 5 ? 1 : 0) << action;
    }
    // The sums above would not notice one command running three times. These counts show that each
    // of the three ran once.
    EXPECT_EQ(editor->count(), 1);
    EXPECT_EQ(remover->count(), 1);
    EXPECT_EQ(launcher->count(), 1);

    // Enter runs it too; Delete asks for the files' deletion.
    auto deleter = watch("actDeleteFiles");
    // The loop ended on 9, which runs nothing, so the editor is chosen again before Enter is
    // tried.
    ZvGlobal()->Settings().SetMP3EAction(1);
    View->ApplySettings();
    select(row(0));
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(editor->count(), 2);
    QTest::keyClick(list(), Qt::Key_Delete);
    // The delete command was watched before the key press, so its handler is off and the file
    // stays.
    EXPECT_EQ(deleter->count(), 1);
}

TEST_F(ExplorerViewSelectionTest, WipeTagsRunsTheRemoveTagsWizard)
{
    // No row is selected: the action passes straight to the wizard's command.
    auto remover = watch("actTagRemoveWizard");
    View->actWipeTags->trigger();
    EXPECT_EQ(remover->count(), 1);
}

TEST_F(ExplorerViewSelectionTest, ANewFolderClearsTheMoveActionsAndTheSelection)
{
    // The middle row has neighbours on both sides, so the move actions start from the enabled
    // state and their going off can be seen.
    select(row(1));
    EXPECT_TRUE(View->actMoveUp->isEnabled());
    load();
    EXPECT_EQ(View->SelectedItems()->Count, 0);
    EXPECT_FALSE(View->actMoveUp->isEnabled());
    EXPECT_FALSE(View->actMoveDown->isEnabled());
}

} // namespace

// Shift+F10 opens the menu of the file list and of the folder tree for their
// current rows, as the Menu key and a right click do.
TEST_F(ExplorerViewSelectionTest, ShiftF10OpensTheMenusOfTheListAndTheFolderTree)
{
    // The key handling has to be installed before the key is sent.
    ContextMenuKey::Install();
    QTreeView *folders = View->FolderTree()->VirtualExplorerTreeview;
    const struct {
        const char *name;
        QTreeView *tree;
        QMenu *menu;
    } cases[] = {
        {"file list", list(), View->ListviewPopupMenu},
        {"folder tree", folders, View->FolderTree()->TreeViewPopupMenu},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Index (0, 0) below is valid only if the tree has a row.
        ASSERT_GT(c.tree->model()->rowCount(), 0);
        c.tree->setFocus();
        c.tree->setCurrentIndex(c.tree->model()->index(0, 0));
        const QModelIndex current = c.tree->currentIndex();
        QTest::keyClick(c.tree, Qt::Key_F10, Qt::ShiftModifier);
        // Read after the key press has returned, so the menu must open without blocking. A missing
        // one ends the test before it is used.
        QWidget *shown = QApplication::activePopupWidget();
        ASSERT_NE(shown, nullptr) << "no menu";
        EXPECT_EQ(shown, c.menu);
        // Closed in each round, so the next tree cannot be credited with this menu.
        shown->close();
        EXPECT_EQ(c.tree->currentIndex(), current) << "the key moves nothing";
    }
}
