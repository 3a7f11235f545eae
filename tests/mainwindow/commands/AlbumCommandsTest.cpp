// The album commands over a library with albums: files moved to an album, marked
// as a new album, and an album picture taken from a tag.

#include "FileCommandsSupport.h"

#include "database/core/ITagUpdateManager.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/MarkAsNewAlbumListForm.h"
#include "database/gui/SelectAlbumBaseForm.h"

#include <QTreeWidget>

using namespace commandtest;

namespace {

// A tag writer that touches no file and reports success each time, so the tests can compare what a
// command asked for with what it did to the database. Calls gets one text per UpdateFiles call,
// while Files strings the files of successive calls together without marking where one call ends.
// ClearField succeeds without leaving an entry in either list.
class TagRecorder : public ITagUpdateManager {
public:
    bool UpdateFiles(const QStringList &files, const QVariant &value, const QString &extraText, int kind,
                     bool) override
    {
        // The two texts fill %1 and %2 in one step, then the number takes %3. A value "Target"
        // with an extra text G and kind 2 gives "UpdateFiles(Target,G,2)"; an empty value and
        // extra text leave just the commas. The last bool is not recorded.
        Calls << QStringLiteral("UpdateFiles(%1,%2,%3)").arg(value.toString(), extraText).arg(kind);
        Files << files;
        return true;
    }
    bool ClearField(const QStringList &, int) override { return true; }
    QStringList Calls;
    QStringList Files;
};

// Leaves one file unwritten and says so.
class OneFileFails : public ITagUpdateManager {
public:
    // Reaching this form marks the test as failed but does not stop it, so a result still has to
    // be returned for the caller to carry on with.
    bool UpdateFiles(const QStringList &files, const QVariant &, const QString &, int, bool) override
    {
        ADD_FAILURE() << "the commands name the failures themselves";
        return files.isEmpty();
    }
    // The names must match Refused exactly, path included. The list is emptied first, so that
    // whatever the caller left in it is not taken for a failure, and the result is true just when
    // nothing was refused.
    bool UpdateFilesListingFailures(const QStringList &files, const QVariant &, const QString &, int, bool,
                                    QStringList &notWritten) override
    {
        notWritten.clear();
        for (const QString &file : files)
            if (file == Refused)
                notWritten << file;
        return notWritten.isEmpty();
    }
    bool ClearField(const QStringList &, int) override { return true; }
    QString Refused;
};

// Runs the album commands against a real database but a recorded tag writer. The management module
// works over the same connection as the library, so what a command stores through one can be read
// back through the other, and the tests look at both the rows and the recorded writer calls.
class AlbumCommandsTest : public LibraryCommandTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the management module is built from its library
        // connection and home folder.
        LibraryCommandTest::SetUp();
        m_managementOverLibrary =
            std::make_unique<ManagementOverLibrary>(Library->DBEConnection(), m_home->path());
        // A borrowed pointer: the module belongs to m_managementOverLibrary and is valid until
        // TearDown resets that.
        Management = &m_managementOverLibrary->Module();
        // What the album choosers read.
        DatabaseGuiContext().Main = Library.get();
        DatabaseGuiContext().Management = Management;
        // The factory hands out a reference to the fixture's own recorder, so the entries can be
        // read after a command has finished. Tests that need a refusing writer, or none, replace
        // this after SetUp.
        ToolFactory().TagUpdate = [this]() -> ITagUpdateManager & { return Tags; };
        // The tests of the folder view set 1 here before they add their files.
        Main->ViewKind = 2;
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp. The context holds plain pointers to the library and
        // the module, so it is emptied before either goes away; the module is released next, while
        // the connection it was built over still exists, and the base fixture comes last.
        DatabaseGuiContext() = TDatabaseGuiContext();
        m_managementOverLibrary.reset();
        Management = nullptr;
        LibraryCommandTest::TearDown();
    }

    // Adds an album row and returns its id. NumFiles starts at 0 and does not follow the files
    // added later, so a stored count other than 0 shows that something recounted the album.
    int album(const QString &name)
    {
        QSqlQuery q = Library->DBEConnection().NewQuery();
        // EXPECT and not ASSERT, because an ASSERT can't be used in a function that returns a
        // value.
        EXPECT_TRUE(Library->DBEConnection().Run(
            q, QStringLiteral("INSERT INTO tblPictures (id_guid, Album, NumFiles) VALUES (?, ?, 0)"),
            {QUuid::createUuid().toString(QUuid::WithBraces).toUpper(), name}));
        return q.lastInsertId().toInt();
    }
    // A stored file of the album, shown with its album text.
    qint64 inAlbum(const QString &name, int pictureId, const QString &albumName, bool exists = true,
                   bool selected = true)
    {
        // Adds the library row and the list row together; neither knows its album yet, so the two
        // steps below set it in each.
        const qint64 id = addStored(name, exists, selected);
        Library->DBEConnection().Exec(
            QStringLiteral("UPDATE tblDetail SET PictureID = ?, album = ? WHERE id = ?"),
            {pictureId, albumName, id});
        // The list row does not follow the UPDATE above, so its text is set by hand. The row just
        // added is the last one: after the third file the count is 3 and the index is 2.
        m_list->ItemData(model()->index(model()->rowCount() - 1, 0))->Album = albumName;
        return id;
    }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return Library->DBEConnection().Scalar(sql, values);
    }
    // Gives 0 when the file has no row or no album, since an empty QVariant converts to 0. The
    // trash test relies on this to see that a row is gone.
    int albumOf(qint64 fileId)
    {
        return scalar(QStringLiteral("SELECT PictureID FROM tblDetail WHERE id = ?"), {fileId}).toInt();
    }
    bool albumExists(int pictureId)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE Pic_ID = ?"), {pictureId})
                   .toInt() == 1;
    }

    // Mark As New Album over a selection of several albums: the names its list offers, sorted;
    // the list is then cancelled.
    QStringList albumsOfferedToMarkAsNew()
    {
        // If the form never shows, this stays empty and the caller's comparison with the expected
        // names fails.
        QStringList offered;
        // The handler is set up before the command runs, because the form is shown and closed
        // while run is still at work. It reads the names from column 1 before it clicks Cancel.
        whenShown<TMarkAsNewAlbumListForm>([&offered](TMarkAsNewAlbumListForm *form) {
            for (int i = 0; i < form->AlbumListView->topLevelItemCount(); ++i)
                offered << form->AlbumListView->topLevelItem(i)->text(1);
            QTest::mouseClick(form->CancelButton, Qt::LeftButton);
        });
        run("actMarkAsUniqueRecord");
        // Sorting keeps the comparison independent of the order in which the form lists the
        // albums.
        offered.sort();
        return offered;
    }

    TManagementDataModule *Management = nullptr;
    TagRecorder Tags;

private:
    std::unique_ptr<ManagementOverLibrary> m_managementOverLibrary;
};

} // namespace

TEST_F(AlbumCommandsTest, AddToAlbumMovesRowsOfMissingFilesTooAndRecountsTheOldAlbum)
{
    const int old = album(QStringLiteral("Old"));
    const int target = album(QStringLiteral("Target"));
    const qint64 present = inAlbum(QStringLiteral("a.mp3"), old, QStringLiteral("Old"));
    const qint64 missing = inAlbum(QStringLiteral("b.mp3"), old, QStringLiteral("Old"), false);
    const qint64 stays = inAlbum(QStringLiteral("c.mp3"), old, QStringLiteral("Old"), true, false);
    inAlbum(QStringLiteral("d.mp3"), target, QStringLiteral("Target"), true, false);
    // The guid is random, so it has to be read back to know what the writer should receive as its
    // extra text.
    const QString targetGuid =
        scalar(QStringLiteral("SELECT id_guid FROM tblPictures WHERE Pic_ID = ?"), {target}).toString();
    // Created after the rows are stored, so that it sees the events of the command and not of the
    // preparation.
    EventRecorder events;

    whenShown<TSelectAlbumBaseForm>([target](TSelectAlbumBaseForm *form) {
        // The row is found by the album's id and not by its position, so the test does not depend
        // on how the chooser sorts.
        for (int i = 0; i < form->AlbumListView->topLevelItemCount(); ++i)
            if (form->PictureIdOf(form->AlbumListView->topLevelItem(i)) == target) {
                form->AlbumListView->setCurrentItem(form->AlbumListView->topLevelItem(i));
                form->AlbumListView->topLevelItem(i)->setSelected(true);
            }
        // A disabled OK button means that the target was not found or not accepted. The form must
        // still be closed then, or the command would go on waiting for it.
        if (form->OKButton->isEnabled()) {
            QTest::mouseClick(form->OKButton, Qt::LeftButton);
        } else {
            ADD_FAILURE() << "the album is not offered: " << form->AlbumListView->topLevelItemCount();
            form->done(QDialog::Rejected);
        }
    });
    run("actAddToAlbum");

    EXPECT_EQ(albumOf(present), target);
    EXPECT_EQ(albumOf(missing), target);
    EXPECT_EQ(albumOf(stays), old);
    // One call for the whole selection, with the album name as value, the guid as extra text and
    // kind 2.
    EXPECT_EQ(Tags.Calls, QStringList{QStringLiteral("UpdateFiles(Target,%1,2)").arg(targetGuid)});
    // The missing b.mp3 is not handed to the writer, although its row moves.
    EXPECT_EQ(Tags.Files, QStringList{path(QStringLiteral("a.mp3"))});
    // The old album keeps c.mp3 alone. The target holds d.mp3, a.mp3 and b.mp3, which makes 3;
    // adding the two moved files to the stored 0 would have given 2, so the count must come from
    // the rows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?"), {old}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?"), {target}).toInt(),
              3);
    // Compares the whole list, so an extra event, a repeated one or a different order fails as
    // well. The message texts are printed to help explain a failure.
    EXPECT_EQ(events.Events, (QList<int>{ZvEvent::AlbumsChanged, ZvEvent::AlbumDetailsRecomputed}))
        << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(playerBusy());
}

TEST_F(AlbumCommandsTest, MarkingTwoAlbumsOffersBothNamesAndCancelOnlyClearsOrphans)
{
    const int first = album(QStringLiteral("First Album"));
    const int second = album(QStringLiteral("Second Album"));
    // No file row points to this album, which is what makes it an orphan.
    const int orphan = album(QStringLiteral("Nobody's"));
    const qint64 a = inAlbum(QStringLiteral("a.mp3"), first, QStringLiteral("First Album"));
    const qint64 b = inAlbum(QStringLiteral("b.mp3"), second, QStringLiteral("Second Album"));
    const QStringList offered = albumsOfferedToMarkAsNew();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("First Album"), QStringLiteral("Second Album")}));
    // Cancelling leaves both files where they were and calls no writer. Both named albums survive
    // because each still has a file; the orphan is removed although the list was cancelled.
    EXPECT_EQ(albumOf(a), first);
    EXPECT_EQ(albumOf(b), second);
    EXPECT_TRUE(Tags.Calls.isEmpty());
    EXPECT_TRUE(albumExists(first));
    EXPECT_TRUE(albumExists(second));
    EXPECT_FALSE(albumExists(orphan));
}

TEST_F(AlbumCommandsTest, MarkingOneAlbumMakesANewAlbumOfTheSelection)
{
    const int old = album(QStringLiteral("Split"));
    const qint64 a = inAlbum(QStringLiteral("a.mp3"), old, QStringLiteral("Split"));
    const qint64 b = inAlbum(QStringLiteral("b.mp3"), old, QStringLiteral("Split"), true, false);
    // The selection holds one album, so no list opens and no handler is set up for it.
    run("actMarkAsUniqueRecord");
    // The command does not return the new id, so it is read from the row of the moved file.
    const int made = albumOf(a);
    // A file that had merely lost its album would give 0 here and pass too; the name check below
    // is what shows that a new album row exists.
    EXPECT_NE(made, old);
    EXPECT_EQ(albumOf(b), old);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Album FROM tblPictures WHERE Pic_ID = ?"), {made}).toString(),
              QStringLiteral("Split"));
    // ASSERT, because the next line takes the first entry and an empty list has none.
    ASSERT_EQ(Tags.Calls.size(), 1);
    // The text has the form "UpdateFiles(X,,4)": no extra text and kind 4. X is left open, and
    // printed if the check fails.
    EXPECT_TRUE(Tags.Calls.first().endsWith(QStringLiteral(",,4)"))) << Tags.Calls.first().toStdString();
}

// The folder view's list numbers its rows; the albums are those of the rows of the same files.
TEST_F(AlbumCommandsTest, MarkAsNewAlbumInTheFolderViewTakesTheAlbumsOfTheListedFiles)
{
    Main->ViewKind = 1;
    const int first = album(QStringLiteral("First Album"));
    const int second = album(QStringLiteral("Second Album"));
    const int other = album(QStringLiteral("Other"));
    // Rows of other folders come first, so the library's ids are not the list's row numbers.
    const auto stored = [this](const QString &folder, const QString &name, int pictureId,
                               const QString &albumName) {
        return insert(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, PictureID, album) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {m_volume, folder, name, pictureId, albumName});
    };
    // These rows take the first ids under an album of their own. If a list row number were used as
    // a library id, "Other" could turn up among the offered names.
    stored(QStringLiteral("/elsewhere"), QStringLiteral("x.mp3"), other, QStringLiteral("Other"));
    stored(QStringLiteral("/elsewhere"), QStringLiteral("y.mp3"), other, QStringLiteral("Other"));
    const auto listed = [this, &stored](const QString &name, int pictureId, const QString &albumName,
                                        bool selected) {
        // Stored under the home folder, where the listed file is too, so that the library row and
        // the list row can be matched by path and name.
        const qint64 id = stored(m_home->path(), name, pictureId, albumName);
        // The row count is taken before the row is added, so the three files are numbered 0, 1 and
        // 2.
        addFile(name, ZvAudioType::MPEG, true, selected, model()->rowCount());
        m_list->ItemData(model()->index(model()->rowCount() - 1, 0))->Album = albumName;
        return id;
    };
    const qint64 a = listed(QStringLiteral("a.mp3"), first, QStringLiteral("First Album"), true);
    const qint64 b = listed(QStringLiteral("b.mp3"), second, QStringLiteral("Second Album"), true);
    const qint64 c = listed(QStringLiteral("c.mp3"), first, QStringLiteral("First Album"), false);
    // The count starts at 0, so it is brought up to a.mp3 and c.mp3 first. The fall from 2 to 1 at
    // the end means something only from this starting point, hence the ASSERT.
    Management->UpdateAlbumTotals(first);
    ASSERT_EQ(scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?"), {first}).toInt(),
              2);

    const QStringList offered = albumsOfferedToMarkAsNew();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("First Album"), QStringLiteral("Second Album")}));

    // One album selected: the album the file leaves counts it no more.
    m_tree->selectionModel()->clearSelection();
    // Row 0 is a.mp3. Select adds to what is already selected, so the old selection had to be
    // cleared first to get down to one album.
    m_tree->selectionModel()->select(model()->index(0, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    run("actMarkAsUniqueRecord");
    EXPECT_NE(albumOf(a), first);
    EXPECT_EQ(albumOf(b), second);
    EXPECT_EQ(albumOf(c), first);
    // c.mp3 is left in the album, so 2 becomes 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?"), {first}).toInt(),
              1);
}

TEST_F(AlbumCommandsTest, AlbumPictureFromAFileWithoutFrontCoverChangesNothing)
{
    const int old = album(QStringLiteral("Plain"));
    inAlbum(QStringLiteral("a.mp3"), old, QStringLiteral("Plain"));
    // Counts the pictures of all albums, so one stored with the wrong album would be noticed too.
    const QVariant before =
        scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE Picture IS NOT NULL"));
    EventRecorder events;
    run("actSetAsAlbumPicture");
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE Picture IS NOT NULL")), before);
    // The command ends quietly: no event for the views and no message to the user.
    EXPECT_TRUE(events.Events.isEmpty());
    EXPECT_TRUE(Messages.empty());
}

TEST_F(AlbumCommandsTest, WithoutATagWriterNoAlbumCommandMovesARow)
{
    // Takes back the recorder that SetUp installed, which leaves the commands without a tag
    // writer.
    ToolFactory().Reset();
    const int old = album(QStringLiteral("Old"));
    const qint64 a = inAlbum(QStringLiteral("a.mp3"), old, QStringLiteral("Old"));
    const qint64 b = inAlbum(QStringLiteral("b.mp3"), old, QStringLiteral("Old"));
    // Kept to show that Mark As New Album does not add its new album row before it finds that
    // there is no writer.
    const QVariant albums = scalar(QStringLiteral("SELECT count(*) FROM tblPictures"));
    EventRecorder events;
    // Said before the album chooser opens: no chooser is answered here.
    run("actAddToAlbum");
    run("actMarkAsUniqueRecord");
    // This call names the album directly and so never reaches the chooser. It has to make the
    // check itself, and gives the same message as the menu command.
    Module->AddSelectionToAlbum(old);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Add Files To Album...: not available yet."),
                                    QStringLiteral("Mark As New Album: not available yet."),
                                    QStringLiteral("Add Files To Album...: not available yet.")}));
    EXPECT_EQ(albumOf(a), old);
    EXPECT_EQ(albumOf(b), old);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblPictures")), albums);
    EXPECT_TRUE(events.Events.isEmpty());
    EXPECT_FALSE(playerBusy());
}

TEST_F(AlbumCommandsTest, AFileWhoseTagWasNotWrittenStaysInItsAlbum)
{
    // The factory lambda below refers to this local, so it has to live through every command run
    // in the test.
    OneFileFails writer;
    // Built with the same helper as the stored files, because the writer compares whole paths.
    writer.Refused = path(QStringLiteral("b.mp3"));
    ToolFactory().TagUpdate = [&writer]() -> ITagUpdateManager & { return writer; };
    const int old = album(QStringLiteral("Old"));
    const int target = album(QStringLiteral("Target"));
    const qint64 a = inAlbum(QStringLiteral("a.mp3"), old, QStringLiteral("Old"));
    const qint64 b = inAlbum(QStringLiteral("b.mp3"), old, QStringLiteral("Old"));
    const qint64 gone = inAlbum(QStringLiteral("c.mp3"), old, QStringLiteral("Old"), false);

    Module->AddSelectionToAlbum(target);
    // The written file and the missing file move, the latter because it has no tag to fail on. The
    // refused file stays, so that its row still agrees with its tag, and is the 1 that the old
    // album counts below.
    EXPECT_EQ(albumOf(a), target);
    EXPECT_EQ(albumOf(gone), target);
    EXPECT_EQ(albumOf(b), old);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?"), {old}).toInt(), 1);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages.front().Kind, TMessageKind::Error);
    // The blank line directly before b.mp3 and the end directly after it show that no other file
    // is named.
    EXPECT_TRUE(Messages.front().Text.endsWith(QStringLiteral("\n\n") + path(QStringLiteral("b.mp3"))))
        << Messages.front().Text.toStdString();

    // Marking the rest as a new album: the refused file keeps its album as well.
    Messages.clear();
    m_tree->clearSelection();
    // Rows 0 and 1 are a.mp3 and b.mp3; the missing c.mp3 is left out this time.
    for (int r : {0, 1})
        m_tree->selectionModel()->select(model()->index(r, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Both rows get the same album text, because a selection of several albums would open the
    // list, and nothing answers it here.
    for (int r : {0, 1})
        m_list->ItemData(model()->index(r, 0))->Album = QStringLiteral("Same");
    run("actMarkAsUniqueRecord");
    // The accepted file leaves the target for a new album, while the refused one is still in the
    // album it started in.
    EXPECT_NE(albumOf(a), target);
    EXPECT_EQ(albumOf(b), old);
    EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(AlbumCommandsTest, FilesTrashedInTheExplorerLeaveTheLibraryAndTheirAlbumCount)
{
    Main->ViewKind = 1;
    const int kept = album(QStringLiteral("Kept"));
    const qint64 a = inAlbum(QStringLiteral("a.mp3"), kept, QStringLiteral("Kept"));
    const qint64 b = inAlbum(QStringLiteral("b.mp3"), kept, QStringLiteral("Kept"), true, false);
    // Brings the stored count from 0 to 2, so that each deletion below can be seen to lower it.
    Management->UpdateAlbumTotals(kept);
    const auto numFiles = [&] {
        return scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?"), {kept}).toInt();
    };
    ASSERT_EQ(numFiles(), 2);
    // The trash is replaced before the command runs, so the files do not go to the desktop's own.
    Module->Desktop.Trash = listtest::RemovingTrash;
    Answer = true;
    run("actDeleteFiles");
    // The lookup finds no row and gives 0. The unselected b.mp3 keeps its row, so the count drops
    // to 1.
    EXPECT_EQ(albumOf(a), 0) << "the row is gone";
    EXPECT_EQ(albumOf(b), kept);
    EXPECT_EQ(numFiles(), 1);

    // The album's last file: the album stays, counting none.
    m_tree->selectAll();
    run("actDeleteFiles");
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toInt(), 0);
    // Unlike Mark As New Album, which clears out albums without files, deleting leaves the emptied
    // album in place with a count of 0.
    EXPECT_TRUE(albumExists(kept));
    EXPECT_EQ(numFiles(), 0);
    EXPECT_TRUE(Messages.empty()) << texts().join(QLatin1Char('|')).toStdString();
}
