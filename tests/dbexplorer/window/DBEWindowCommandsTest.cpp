// Both views in the program's window, with the real tag tools: the commands of a
// menu follow the selection of the view the menu belongs to.
#include "DBEWindowTestSupport.h"

#include "mainwindow/ExplorerTestFiles.h"

#include "dbexplorer/gui/CLVDBEContainer.h"
#include "dbexplorer/gui/DBEListView.h"
#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/CLVMP3Container.h"
#include "mainwindow/gui/MP3ExplorerViewBaseFrame.h"
#include "tools/gui/InstallTagTools.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QTreeView>

using namespace dbewindowtest;

namespace {

class DBEWindowCommandsTest : public DBEWindowTest {
protected:
    void SetUp() override
    {
        DBEWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        MainFormFactories().Explorer = TMainFormFactories().Explorer;
        InstallTagTools();
        Music = m_home->file(QStringLiteral("music"));
        Mp3 = explorertest::put(Music, QStringLiteral("a.mp3"), explorertest::mp3File("Song", "Artist"));
        Ogg = explorertest::put(Music, QStringLiteral("b.ogg"), explorertest::oggFile("Tune"));
        // The explorer shows the folder first.
        settings().SetLastView(1);
        settings().SetMP3ELastPath(Music + QLatin1Char('/'));
    }

    // The explorer's list, filled from the folder.
    TMP3ExplorerViewBaseFrame *explorer()
    {
        auto *view = dynamic_cast<TMP3ExplorerViewBaseFrame *>(Window->ExplorerView());
        EXPECT_NE(view, nullptr);
        if (view)
            EXPECT_TRUE(
                mainformtest::waitFor([view] { return view->Container()->Model()->rowCount() == 2; }));
        return view;
    }

    // The library rows of both files, by artist.
    void storeFiles(const QString &oggArtist)
    {
        TSqlConnection &db = DatabaseGuiContext().Main->DBEConnection();
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) "
                                           "VALUES ('Rock', 0)")));
        ASSERT_TRUE(db.Exec(
            QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Disc')")));
        for (const auto &[file, artist] : {std::pair{Mp3, QStringLiteral("Artist")}, {Ogg, oggArtist}})
            ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, artist) "
                                               "VALUES (1, ?, ?, ?)"),
                                {Music + QLatin1Char('/'), QFileInfo(file).fileName(), artist}));
    }

    static int rowOf(const TCLVContainer &list, const QString &fileName)
    {
        for (int r = 0; r < list.Model()->rowCount(); ++r)
            if (list.GetItemData(list.Model()->index(r, 0))->FileName == fileName)
                return r;
        return -1;
    }

    // A click on the row with that button; the right one opens the list's menu, as
    // the window system has it.
    static void clickRow(QTreeView *tree, const TCLVContainer &list, const QString &fileName,
                         Qt::MouseButton button)
    {
        const int row = rowOf(list, fileName);
        ASSERT_GE(row, 0) << fileName.toStdString();
        const QPoint at = tree->visualRect(list.Model()->index(row, 0)).center();
        QTest::mouseClick(tree->viewport(), button, {}, at);
        if (button == Qt::RightButton) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &menu);
        }
    }

    // The enabled commands of "Delete Entire Tags" in the menu the user opened.
    static QStringList enabledTagDeletions(QMenu *popup)
    {
        QStringList enabled;
        auto *entire = popup->parentWidget()->findChild<QMenu *>(QStringLiteral("DeleteEntireTagsMenu"));
        if (!entire)
            return {QStringLiteral("no Delete Entire Tags menu")};
        for (QAction *item : entire->actions())
            if (!item->isSeparator() && item->isEnabled())
                enabled << item->objectName();
        return enabled;
    }

    QString Music;
    QString Mp3;
    QString Ogg;
};

} // namespace

// An Ogg file selected in the explorer, an MP3 row right-clicked in the database
// view: its menu offers the ID3 and Lyrics3 deletions, not the Ogg one; and the
// other way round.
TEST_F(DBEWindowCommandsTest, TheDatabaseListsMenuFollowsItsOwnRowsNotTheExplorers)
{
    TZelvarMainForm &window = create(true);
    storeFiles(QStringLiteral("Artist"));
    const QStringList id3 = {"actDeleteAllTags", "actDeleteID31", "actDeleteID32", "actDeleteL3"};
    const struct {
        const char *name;
        QString inExplorer;
        QString inDatabase;
        QStringList enabled;
    } cases[] = {
        {"Ogg in the explorer, MP3 in the library", Ogg, Mp3, id3},
        {"MP3 in the explorer, Ogg in the library", Mp3, Ogg, {"actDeleteOgg"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window.actCreateMP3ExplorerView->trigger();
        TMP3ExplorerViewBaseFrame *files = explorer();
        ASSERT_NE(files, nullptr);
        clickRow(files->MP3ExplorerListView, *files->Container(), QFileInfo(c.inExplorer).fileName(),
                 Qt::LeftButton);
        EXPECT_EQ(ActionDataModule()->actDeleteOgg->isEnabled(), c.inExplorer == Ogg);

        window.actCreateDBExplorerView->trigger();
        View->BrowseByArtist(QStringLiteral("Artist"));
        ASSERT_EQ(View->Container()->Model()->rowCount(), 2);
        clickRow(View->DBEListView, *View->Container(), QFileInfo(c.inDatabase).fileName(), Qt::RightButton);
        ASSERT_TRUE(View->ListViewPopupMenu->isVisible());
        EXPECT_EQ(enabledTagDeletions(View->ListViewPopupMenu), c.enabled);
        View->ListViewPopupMenu->close();
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

// While the explorer is in use, rows selected in the database view's list (its
// list filled and changed behind the explorer) leave the explorer's commands as
// the explorer's own selection has them.
TEST_F(DBEWindowCommandsTest, TheHiddenViewsListLeavesTheCommandsAlone)
{
    TZelvarMainForm &window = create(true);
    storeFiles(QStringLiteral("Artist"));
    TMP3ExplorerViewBaseFrame *files = explorer();
    ASSERT_NE(files, nullptr);
    clickRow(files->MP3ExplorerListView, *files->Container(), QStringLiteral("b.ogg"), Qt::LeftButton);
    TActionDataModule *commands = ActionDataModule();
    const auto states = [commands] {
        return QList<bool>{commands->actProperties->isEnabled(), commands->actDeleteOgg->isEnabled(),
                           commands->actDeleteID32->isEnabled(), commands->actNewSTE->isEnabled()};
    };
    const QList<bool> explorers = states();
    EXPECT_EQ(explorers, (QList<bool>{true, true, false, false}));

    View->BrowseByArtist(QStringLiteral("Artist"));
    ASSERT_EQ(window.GetViewKind(), 1);
    View->DBEListView->selectAll();
    EXPECT_EQ(View->Container()->GetSelectedCount(), 2);
    EXPECT_EQ(states(), explorers);
    View->DBEListView->setCurrentIndex(
        View->Container()->Model()->index(rowOf(*View->Container(), QStringLiteral("a.mp3")), 0));
    EXPECT_EQ(states(), explorers);
}

// With nothing selected the deletions stay offered, as they select the files
// themselves; a deletion with nothing to do for the files it got says so and
// leaves them as they are.
TEST_F(DBEWindowCommandsTest, ADeletionWithNothingToDoSaysSo)
{
    TZelvarMainForm &window = create(true);
    storeFiles(QStringLiteral("Someone Else"));
    MessageService::setQuestionHandler([](const QString &, const QString &) { return true; });
    window.actCreateDBExplorerView->trigger();
    View->BrowseByArtist(QStringLiteral("Artist"));
    ASSERT_EQ(View->Container()->Model()->rowCount(), 1);
    View->DBEListView->clearSelection();
    const QByteArray before = zvtest::readAll(Mp3);

    QAction *deleteOgg = ActionDataModule()->actDeleteOgg;
    ASSERT_TRUE(deleteOgg->isEnabled());
    deleteOgg->trigger();
    EXPECT_EQ(View->Container()->GetSelectedCount(), 1) << "the command selected the files itself";
    ASSERT_EQ(Messages.size(), 1) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Messages.first(),
              QStringLiteral("None of the selected files is an Ogg Vorbis file: no tags were deleted."));
    EXPECT_EQ(zvtest::readAll(Mp3), before);
}
