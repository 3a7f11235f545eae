// The database view through its widgets, offscreen: a library of 20 files, the
// list's pop-up menu, the quick filter, the playlists menu and the view shown by
// the program's view manager with its menus.
#include "DBEViewTestSupport.h"

#include "dbexplorer/gui/DBENewCustomViewFrame.h"
#include "mainwindow/PlaylistFakes.h"
#include "mainwindow/gui/QuickFilterFrame.h"
#include "mainwindow/gui/ViewManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace dbeviewtest;

namespace {

// The mouse helpers need showView() and a query first, as they aim at the places that rows and
// menu items have on the screen. An ASSERT inside a void helper ends just that helper, so the test
// goes on after it.
class DBEViewWidgetTest : public DBEViewTest {
protected:
    // Four artists with five files each, on disk and in the library.
    void twentyFiles()
    {
        // i % 4 deals the files out in turn: Abba gets 0, 4, 8, 12, 16 and Cher 2, 6, 10, 14, 18.
        // The number in name and title keeps the 20 apart.
        const QStringList artists = {"Abba", "Blondie", "Cher", "Donovan"};
        for (int i = 0; i < 20; ++i) {
            const QString artist = artists.at(i % 4);
            file(QStringLiteral("%1 %2.mp3").arg(artist).arg(i),
                 {{"artist", artist},
                  {"title", QStringLiteral("Song %1").arg(i)},
                  {"album", artist + " Hits"}},
                 true);
        }
    }
    void showView()
    {
        view->setGeometry(0, 0, 1000, 600);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    QPoint rowCentre(int row) const { return view->DBEListView->visualRect(model()->index(row, 0)).center(); }
    void openListMenuAt(int row)
    {
        // Sent directly to the viewport, in whose coordinates rowCentre() is given. sendEvent
        // returns after the event has been handled, so the caller can look at the menu right away.
        QContextMenuEvent event(QContextMenuEvent::Mouse, rowCentre(row));
        QApplication::sendEvent(view->DBEListView->viewport(), &event);
    }
    void clickMenuItem(QMenu *menu, QAction *item)
    {
        ASSERT_TRUE(menu->isVisible()) << menu->objectName().toStdString();
        const QRect place = menu->actionGeometry(item);
        ASSERT_TRUE(place.isValid()) << item->text().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
    }
    QStringList artists() const { return texts("cn_artist"); }
};

// Follows a user's whole path: click a row, open the menu, open its submenu, pick the command. The
// list must then hold the five rows of the clicked row's artist instead of all 20.
TEST_F(DBEViewWidgetTest, BrowsingAnArtistFromThePopupListsItsRowsAndCountsThemInTheHeader)
{
    twentyFiles();
    createView();
    // Switching the sub-view empties the list, so it comes before listAll().
    view->actSearchView->trigger();
    showView();
    listAll();
    ASSERT_EQ(model()->rowCount(), 20);

    const int cherRow = int(artists().indexOf(QStringLiteral("Cher")));
    ASSERT_GE(cherRow, 0);
    QTest::mouseClick(view->DBEListView->viewport(), Qt::LeftButton, {}, rowCentre(cherRow));
    ASSERT_EQ(view->Selection().Count, 1);

    // Recording starts after the first listing, so the header text found at the end comes from the
    // browse.
    viewtest::EventRecorder events;
    openListMenuAt(cherRow);
    clickMenuItem(view->ListViewPopupMenu, view->BrowseMenu->menuAction());
    // A submenu can open after a short delay set by the style, so its visibility is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->BrowseMenu->isVisible(); }));
    clickMenuItem(view->BrowseMenu, view->actBrowseArtistListView);

    EXPECT_EQ(artists(), QStringList(5, QStringLiteral("Cher")));
    EXPECT_EQ(lastHeaderText(events), QStringLiteral("Search - 5 matching files"));
    EXPECT_FALSE(view->ListViewPopupMenu->isVisible());
}

TEST_F(DBEViewWidgetTest, ASubtrackSelectionOpensNoPopup)
{
    const qint64 mix = file(QStringLiteral("mix.mp3"), {}, true);
    lib->subtrack(mix, QStringLiteral("Intro"));
    createView();
    showView();
    listAll();
    // Subtracks are child rows of their file; without expanding it the row has no rectangle to
    // click.
    view->DBEListView->expand(model()->index(0, 0));
    const QModelIndex intro = model()->index(0, 0, model()->index(0, 0));
    QTest::mouseClick(view->DBEListView->viewport(), Qt::LeftButton, {},
                      view->DBEListView->visualRect(intro).center());
    ASSERT_FALSE(view->IsListPopupEnabled());
    QContextMenuEvent event(QContextMenuEvent::Mouse, view->DBEListView->visualRect(intro).center());
    QApplication::sendEvent(view->DBEListView->viewport(), &event);
    EXPECT_FALSE(view->ListViewPopupMenu->isVisible());
}

TEST_F(DBEViewWidgetTest, TheQuickFilterHidesTheRowsThatDoNotMatch)
{
    twentyFiles();
    createView();
    showView();
    listAll();
    TQuickFilterFrame *filter = view->QuickFilterFrame;
    EXPECT_FALSE(filter->FieldFilterEdit->isEnabled());
    filter->FieldComboBox->setCurrentIndex(filter->FieldComboBox->findText(QStringLiteral("Artist")));
    EXPECT_TRUE(filter->FieldFilterEdit->isEnabled());
    // Lower-case "don" has to find Donovan, whose five files are the only ones of the 20 with
    // these letters in the artist.
    QTest::keyClicks(filter->FieldFilterEdit, QStringLiteral("don"));
    QTest::keyClick(filter->FieldFilterEdit, Qt::Key_Return);
    EXPECT_EQ(view->Container()->GetVisibleCount(), 5);

    // A new query keeps the filter.
    listAll();
    EXPECT_EQ(view->Container()->GetVisibleCount(), 5);

    // Reset has to bring back the 20 rows without a new query and return the edit to its empty,
    // disabled start.
    QTest::mouseClick(filter->ResetButton, Qt::LeftButton);
    EXPECT_EQ(view->Container()->GetVisibleCount(), 20);
    EXPECT_TRUE(filter->FieldFilterEdit->text().isEmpty());
    EXPECT_FALSE(filter->FieldFilterEdit->isEnabled());
}

TEST_F(DBEViewWidgetTest, ThePlaylistsMenuListsThePlaylistsOfTheStore)
{
    createView();
    playlistfake::Store store;
    store.Playlists = {{QStringLiteral("Party & Co"), 0, {}, {}, {}},
                       {QStringLiteral("Locked"), 1, {}, {}, {}}};
    playlistfake::FakePlaylistObject object(store);
    // The window gets a bare pointer to a local object, so it is set back to null before the test
    // ends.
    main->PlaylistObject = &object;
    EventManager().Broadcast(ZvEvent::PlaylistsChangedObject);
    const QList<QAction *> items = view->miPlaylists->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0), module->actAddToNewPlaylist);
    EXPECT_TRUE(items.at(1)->isSeparator());
    EXPECT_EQ(items.at(2)->objectName(), QStringLiteral("miDBEPlaylistItem0"));
    // Qt takes a single ampersand in an action's text as a shortcut mark, so the name's own one
    // must be doubled to be shown.
    EXPECT_EQ(items.at(2)->text(), QStringLiteral("Party && Co"));
    EXPECT_TRUE(items.at(2)->isEnabled());
    EXPECT_EQ(items.at(3)->objectName(), QStringLiteral("miDBEPlaylistItem1"));
    EXPECT_FALSE(items.at(3)->isEnabled());

    // Nothing to ask: only the command to make a playlist.
    main->PlaylistObject = nullptr;
    EventManager().Broadcast(ZvEvent::PlaylistsChangedObject);
    // Two of the four entries are left, so the items of the earlier playlists are gone.
    EXPECT_EQ(view->miPlaylists->actions().size(), 2);
}

TEST_F(DBEViewWidgetTest, TheViewManagerShowsTheViewWithItsToolbarAndMenus)
{
    for (const char *name : {"actExit", "actCreateMP3ExplorerView", "actCreateDBExplorerView"})
        new QAction(QString::fromLatin1(name), main.get());
    // The constructor above sets just the caption, while findChild() looks by object name; each
    // action of the window gets its caption as name before the manager builds the menus.
    for (QAction *action : main->findChildren<QAction *>())
        action->setObjectName(action->text());
    QAction *exit = main->findChild<QAction *>(QStringLiteral("actExit"));
    QWidget host;
    QWidget toolbarHost;
    createView(&toolbarHost);
    QMenuBar bar;
    QMenu *fileItem = bar.addMenu(QStringLiteral("File"));
    QMenu *editItem = bar.addMenu(QStringLiteral("Edit"));
    QMenu *toolsItem = bar.addMenu(QStringLiteral("Tools"));
    ViewManager().SetHost(&host, &toolbarHost, fileItem, editItem, toolsItem);
    // Declared after the local widgets, so it runs before they are destroyed, also when an ASSERT
    // returns early, and the manager is not left with pointers to them.
    const auto unhost = qScopeGuard([] { ViewManager().SetHost(nullptr); });

    ASSERT_NO_THROW(ViewManager().ShowView(QStringLiteral("DBE"), true, true, true, 300));
    EXPECT_EQ(view->parentWidget(), &host);
    EXPECT_EQ(view->FrameToolBar->parentWidget(), &toolbarHost);
    EXPECT_FALSE(fileItem->actions().isEmpty());
    EXPECT_TRUE(fileItem->actions().contains(exit));
    EXPECT_TRUE(editItem->findChild<QMenu *>(QStringLiteral("RatingMenuDBE")));
    EXPECT_TRUE(toolsItem->findChild<QMenu *>(QStringLiteral("BrowseMenuDBE")));
    // The window gives these buttons their pictures and default commands.
    for (const char *name : {"AFEToolButton", "DBEToolButton", "RefreshToolButton", "TagEditorsToolButton",
                             "RemoveTagsToolButton", "ToolsToolButton", "BrowseToolButton",
                             "DatabaseToolButton", "PlaylistsToolButton", "AppsToolButton"})
        EXPECT_NE(view->FrameToolBar->findChild<QToolButton *>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(view->findChild<QMenu *>(QStringLiteral("miApplicationsDBE")), view->ExternalApplicationsMenu);
    ViewManager().ShowView(QString(), false, false, false, 0);
    // ShowView made the view a child of the local host, which would delete it on leaving the test.
    // Deleting it here and clearing the pointer keeps TearDown from deleting it a second time.
    delete view;
    view = nullptr;
}

} // namespace

namespace {

TEST_F(DBEViewWidgetTest, TheAlbumViewListsNoFileUntilAnAlbumIsFocused)
{
    twentyFiles();
    createView();
    EXPECT_EQ(view->GetSubViewKind(), TDBEViewBaseFrame::AlbumKind);
    showView();
    // The library holds 20 files, but the album sub-view, the one a new view starts in, runs no
    // query for them by itself.
    EXPECT_EQ(model()->rowCount(), 0);

    // listAll() fills the list whatever the sub-view, so the switches below have something to
    // empty.
    listAll();
    ASSERT_EQ(model()->rowCount(), 20);
    // Another sub-view empties the list, and so does coming back to the albums.
    view->actSearchView->trigger();
    EXPECT_EQ(model()->rowCount(), 0);
    listAll();
    view->actAlbumView->trigger();
    EXPECT_EQ(model()->rowCount(), 0);
}

} // namespace

// The header line with the custom view: before a node is focused it says what the
// list holds, and every root node focused by a click names itself.
TEST_F(DBEViewWidgetTest, TheCustomViewsHeaderLineIsNeverEmpty)
{
    twentyFiles();
    createView();
    showView();
    viewtest::EventRecorder events;
    view->actNewCustomView->trigger();
    // No query has run yet, so the line has to report an empty list instead of staying blank.
    EXPECT_EQ(lastHeaderText(events), QStringLiteral("0 files"));

    QTreeView *tree = view->CustomView->VST;
    QAbstractItemModel *nodes = tree->model();
    ASSERT_GT(nodes->rowCount(), 10);
    for (int row = 0; row < nodes->rowCount(); ++row) {
        const QModelIndex root = nodes->index(row, 0);
        SCOPED_TRACE(root.data().toString().toStdString());
        // Cleared for each node, so that a text left by the node before cannot satisfy the checks.
        events.Clear();
        // A row outside the viewport would not get the click.
        tree->scrollTo(root);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(root).center());
        ASSERT_EQ(tree->currentIndex(), root);
        EXPECT_NE(lastHeaderText(events), QString());
        EXPECT_NE(lastHeaderText(events), QStringLiteral("<none>"));
    }
}
