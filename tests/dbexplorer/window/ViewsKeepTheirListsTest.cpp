// The database view lists an album folder in its custom view while the user runs the
// explorer's wizards or an album command: coming back, the list still holds its rows
// and its header counts them. A view that is not shown leaves the shown one's list.
#include "ViewsFollowTestSupport.h"

#include "tools/RenameWizardDriver.h"

#include "database/gui/AddToDBWizardDialog.h"
#include "dbexplorer/gui/DBENewAlbumFrameFrame.h"
#include "foundation/gui/AbstractWizard.h"
#include "tools/gui/InstallTagTools.h"

using namespace viewsfollowtest;

namespace {

class ViewsKeepTheirListsTest : public ViewsFollowChangesTest {
protected:
    void SetUp() override
    {
        ViewsFollowChangesTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        InstallTagTools();
        // The add wizard goes straight to its files and takes the library and volume
        // the album is on, without looking for pictures.
        settings().SetADBWLastLibrary(QStringLiteral("Music"));
        settings().SetADBWLastVolume(QStringLiteral("Disc"));
        settings().SetADBWLookupPictures(false);
        settings().SetDoNotShowFirstPage(TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Add To DB Wizard"),
                                         true);
        other = music + QStringLiteral("/Other");
        three = explorertest::put(other, QStringLiteral("Three.mp3"), explorertest::mp3File("Three"));
        four = explorertest::put(other, QStringLiteral("Four.mp3"), explorertest::mp3File("Four"));
    }

    // Back in the database view: the album's two rows and a header that counts them.
    void expectTheAlbumListed(const char *after)
    {
        SCOPED_TRACE(after);
        Window->actCreateDBExplorerView->trigger();
        QApplication::processEvents();
        EXPECT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
        EXPECT_TRUE(Window->HeaderText().endsWith(QStringLiteral(" - 2 items"))) << Window->HeaderText().toStdString();
    }
    // Next on each page of the wizard that opens, until it closes.
    void nextUntilClosed(bool &finished)
    {
        whenAsked<TAbstractWizardDialog>([&finished](TAbstractWizardDialog *wizard) {
            for (int page = 0; page < 8 && wizard->isVisible(); ++page) {
                ASSERT_TRUE(wizard->NextButton->isEnabled()) << "stuck on " << wizard->GetCurrentPageName().toStdString();
                QTest::mouseClick(wizard->NextButton, Qt::LeftButton);
            }
            finished = !wizard->isVisible();
        });
    }

    // In the explorer, the File Rename Wizard moves Three.mp3 of the other folder to Drei.mp3.
    void renameThreeInTheExplorer()
    {
        Window->actCreateMP3ExplorerView->trigger();
        ASSERT_TRUE(Explorer->FolderTree()->BrowseTo(other + QLatin1Char('/')));
        click(Explorer->Container(), QStringLiteral("Three.mp3"));
        bool renamed = false;
        whenAsked<TFileRenameWizardDialog>([&renamed](TFileRenameWizardDialog *wizard) {
            renamewizardtest::FinishWithTypedNames(wizard, true, {QStringLiteral("Drei.mp3")});
            renamed = true;
        });
        run("actFRWizard");
        settle();
        ASSERT_TRUE(renamed);
        ASSERT_TRUE(QFileInfo(other + QStringLiteral("/Drei.mp3")).isFile());
    }

    QString other;
    QString three;
    QString four;
};

} // namespace

// The File Rename Wizard moving a file of another folder, and Add > Add To Database...
// on another file of it.
TEST_F(ViewsKeepTheirListsTest, TheCustomViewKeepsItsListThroughTheExplorersWizards)
{
    start();
    renameThreeInTheExplorer();
    ASSERT_FALSE(HasFatalFailure());
    expectTheAlbumListed("after the File Rename Wizard moved a file");

    Window->actCreateMP3ExplorerView->trigger();
    click(Explorer->Container(), QStringLiteral("Four.mp3"));
    bool added = false;
    nextUntilClosed(added);
    run("actAddToDBAssistWithFile");
    settle();
    ASSERT_TRUE(added);
    ASSERT_EQ(DatabaseGuiContext().Main->DBEConnection()
                  .Scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE filename = 'Four.mp3'"))
                  .toInt(),
              1);
    expectTheAlbumListed("after Add To Database");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The same with the album view shown, the album focused: the hidden custom view, which
// reads its nodes again, leaves the album's list alone.
TEST_F(ViewsKeepTheirListsTest, TheAlbumViewKeepsItsListThroughTheExplorersWizards)
{
    // Two more songs of the album in the library, which the custom view's node does not list.
    const QString five = explorertest::put(other, QStringLiteral("Five.mp3"), explorertest::mp3File("Five"));
    start();
    View->actAlbumView->trigger();
    const int albumId = DatabaseGuiContext().Main->DBEConnection()
                            .Scalar(QStringLiteral("SELECT PictureID FROM tblDetail WHERE filename = 'One.mp3'"))
                            .toInt();
    View->AlbumView->FocusAlbum(albumId);
    ASSERT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    // The custom view's node lists another folder.
    View->actNewCustomView->trigger();
    ASSERT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(1, {five}, false, false));
    View->CustomView->actDoRefresh->trigger();
    ASSERT_TRUE(View->CustomView->FocusFolder(other));
    ASSERT_EQ(databaseNames(), QStringList({"Five.mp3"}));
    View->actAlbumView->trigger();
    ASSERT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));

    renameThreeInTheExplorer();
    ASSERT_FALSE(HasFatalFailure());
    Window->actCreateDBExplorerView->trigger();
    QApplication::processEvents();
    EXPECT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    EXPECT_EQ(View->AlbumView->FocusedAlbumId(), albumId);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Mark As New Album on the whole album the custom view lists, and again in the album
// view on its own album: each view keeps the album's rows.
TEST_F(ViewsKeepTheirListsTest, MarkAsNewAlbumOnAWholeAlbumKeepsTheList)
{
    start();
    TSqlConnection &library = DatabaseGuiContext().Main->DBEConnection();
    const auto albumOfTheFiles = [&library] {
        return library.Scalar(QStringLiteral("SELECT min(PictureID) || '/' || max(PictureID) FROM tblDetail"))
            .toString();
    };
    const QString before = albumOfTheFiles();
    selectAll(View->DBEListView);
    run("actMarkAsUniqueRecord");
    settle();
    const QString marked = albumOfTheFiles();
    ASSERT_NE(marked, before) << "the files kept their album";
    expectTheAlbumListed("after Mark As New Album in the custom view");

    View->actAlbumView->trigger();
    View->AlbumView->FocusAlbum(marked.section(QLatin1Char('/'), 0, 0).toInt());
    ASSERT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    selectAll(View->DBEListView);
    run("actMarkAsUniqueRecord");
    settle();
    ASSERT_NE(albumOfTheFiles(), marked) << "the files kept their album";
    EXPECT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"})) << "in the album view";
    EXPECT_EQ(View->AlbumView->FocusedAlbumId(), albumOfTheFiles().section(QLatin1Char('/'), 0, 0).toInt());
    EXPECT_TRUE(Window->HeaderText().endsWith(QStringLiteral(": 2 files"))) << Window->HeaderText().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The album view is the database view's sub-view while the explorer is shown, and a
// command there gives the album's files all to another album: back in the database
// view, the album view focuses the album that holds them and lists them.
TEST_F(ViewsKeepTheirListsTest, BackInTheAlbumViewTheFilesOfAnAlbumThatWentAreListedInTheirNewOne)
{
    start();
    View->actAlbumView->trigger();
    TSqlConnection &library = DatabaseGuiContext().Main->DBEConnection();
    const int before = library.Scalar(QStringLiteral("SELECT PictureID FROM tblDetail WHERE filename = 'One.mp3'")).toInt();
    View->AlbumView->FocusAlbum(before);
    ASSERT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));

    Window->actCreateMP3ExplorerView->trigger();
    QSqlQuery added = library.NewQuery();
    ASSERT_TRUE(library.Run(added,
                            QStringLiteral("INSERT INTO tblPictures (Album, artist, NumFiles, TotalSize, TotalLength) "
                                           "VALUES ('Album (new)', 'Artist', 2, 1, 10)")));
    const int after = added.lastInsertId().toInt();
    ASSERT_TRUE(library.Exec(QStringLiteral("UPDATE tblDetail SET PictureID = ? WHERE PictureID = ?"), {after, before}));
    ASSERT_TRUE(library.Exec(QStringLiteral("DELETE FROM tblPictures WHERE Pic_ID = ?"), {before}));
    EventManager().Broadcast(ZvEvent::AlbumsChanged);

    Window->actCreateDBExplorerView->trigger();
    QApplication::processEvents();
    EXPECT_EQ(View->AlbumView->FocusedAlbumId(), after);
    EXPECT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}
