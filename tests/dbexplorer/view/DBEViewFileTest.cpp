// What the database view does to files and rows: renaming from the summary,
// deleting from the library (and the disk), and reading the files' tags again.
#include "DBEViewTestSupport.h"

#include "database/gui/RemoveItemsForm.h"
#include "foundation/core/FileOps.h"
#include "mainwindow/gui/SummaryFrame.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>

using namespace dbeviewtest;

namespace {

class DBEViewRenameTest : public DBEViewTest {
protected:
    void SetUp() override
    {
        DBEViewTest::SetUp();
        RowsFollowFiles = true;
        createView();
        // The last argument also puts a real file on the disk, which the renames below need.
        id = file(QStringLiteral("Song.mp3"), {}, true);
        file(QStringLiteral("Other.mp3"), {}, true);
        listAll();
        select({0});
        // The tests work on row 0, so the fixture stops here if another file is listed first.
        ASSERT_EQ(rowFileName(0), QStringLiteral("Song.mp3"));
    }

    // Goes the user's way through the summary's name field, which takes the name without its
    // extension. Old messages are dropped first, so the tests count those of this rename alone.
    void rename(const QString &name)
    {
        Messages.clear();
        view->SummaryFrame->FilenameEdit->setText(name);
        view->RenameFromSummary();
    }
    // Asks the database itself, so a list that was updated without its record is noticed.
    QString stored() const
    {
        return lib->db()
            .Scalar(QStringLiteral("SELECT filename FROM tblDetail WHERE id = ?"), {id})
            .toString();
    }
    QString path(const QString &name) const { return music + QLatin1Char('/') + name; }
    // File, row and list still say "Song.mp3".
    void expectUnchanged(const std::string &why)
    {
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Song.mp3")))) << why;
        EXPECT_EQ(stored(), QStringLiteral("Song.mp3")) << why;
        EXPECT_EQ(rowFileName(0), QStringLiteral("Song.mp3")) << why;
        // A refused or cancelled rename must also leave the shell notifications switched on, or
        // later changes on the disk would go unnoticed.
        EXPECT_TRUE(main->ShellNotifications) << why;
    }

    qint64 id = 0;
};

TEST_F(DBEViewRenameTest, NamesThatLeaveTheFolderOrReplaceAFileAreRefused)
{
    // Two names contain a separator, one is empty, one is the parent folder, and "Other" would
    // become the existing Other.mp3.
    for (const QString &name : {QStringLiteral("../x"), QStringLiteral("a/b"), QString(),
                                QStringLiteral(".."), QStringLiteral("Other")}) {
        rename(name);
        expectUnchanged(name.toStdString());
        EXPECT_EQ(Messages.size(), 1) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Other.mp3"))));
    // This is where "../x" would have put the file, one level above the music folder.
    EXPECT_FALSE(QFileInfo::exists(lib->home.file(QStringLiteral("x.mp3"))));
}

TEST_F(DBEViewRenameTest, ARenameMovesFileRowAndListTogether)
{
    // The extension is kept from the old name: "New Name" becomes "New Name.mp3" on the disk, in
    // the record and in the list.
    rename(QStringLiteral("New Name"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Song.mp3"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("New Name.mp3"))));
    EXPECT_EQ(stored(), QStringLiteral("New Name.mp3"));
    EXPECT_EQ(rowFileName(0), QStringLiteral("New Name.mp3"));
    EXPECT_TRUE(main->ShellNotifications);

    // The same name again changes nothing and says nothing.
    rename(QStringLiteral("New Name"));
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(stored(), QStringLiteral("New Name.mp3"));
}

// The library refuses the row's new name: the file keeps the name the user gave it (the
// rename is done), and one message names it and why its row stayed.
TEST_F(DBEViewRenameTest, AnUpdateTheLibraryRefusesKeepsTheNewNameAndSaysSoOnce)
{
    // The trigger aborts each update of filename, so the rename on the disk succeeds while the
    // following change of the record fails.
    ASSERT_TRUE(
        lib->db().Exec(QStringLiteral("CREATE TRIGGER keepnames BEFORE UPDATE OF filename ON tblDetail "
                                      "BEGIN SELECT RAISE(ABORT, 'renames are blocked'); END")));
    rename(QStringLiteral("New Name"));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("New Name.mp3"))));
    EXPECT_EQ(stored(), QStringLiteral("Song.mp3"));
    ASSERT_EQ(Messages.size(), 1);
    // The message joins the new path with the trigger's own text, so the user learns both where
    // the file is and why the record differs.
    EXPECT_TRUE(Messages.first().contains(path(QStringLiteral("New Name.mp3")) +
                                          QStringLiteral(": renames are blocked")))
        << Messages.first().toStdString();
}

TEST_F(DBEViewRenameTest, APlayedFileIsRenamedOnlyAfterTheUserLetsThePlayerStop)
{
    player->Playing = path(QStringLiteral("Song.mp3"));
    // The answer has to be waiting before the rename, because the question box blocks until it is
    // closed.
    answerNextBox(QMessageBox::Cancel);
    rename(QStringLiteral("New Name"));
    expectUnchanged("cancelled");
    EXPECT_EQ(player->Stops, 0);

    // Retry stands for letting the player stop; one stop is expected, and then the rename goes
    // through.
    answerNextBox(QMessageBox::Retry);
    rename(QStringLiteral("New Name"));
    EXPECT_EQ(player->Stops, 1);
    EXPECT_EQ(stored(), QStringLiteral("New Name.mp3"));
    EXPECT_TRUE(main->ShellNotifications);
}

class DBEViewDeleteTest : public DBEViewTest {
protected:
    void SetUp() override
    {
        DBEViewTest::SetUp();
        for (int i = 0; i < 3; ++i)
            files << write(QStringLiteral("blue%1.mp3").arg(i), {"Ann", "T", "Blue", "", ""});
        // Adding the files through the management, not by plain inserts, also creates the album's
        // picture record with its file count.
        ASSERT_TRUE(management->AddFiles(volume, files, false, false));
        pictureId =
            lib->db().Scalar(QStringLiteral("SELECT Pic_ID FROM tblPictures WHERE Album = 'Blue'")).toInt();
        ASSERT_EQ(albumFiles(), 3);
        createView();
        // Sorted by file name, row n shows blue<n>.mp3, so the row numbers in the tests match the
        // indexes of files.
        view->RunQuery(DBEStatements::StandardRecords().OrderBy("tblDetail.filename"), false, {}, true);
        ASSERT_EQ(model()->rowCount(), 3);
    }

    // Writing an existing name replaces the file's content, which the reread test uses to change
    // tags behind the library's back.
    QString write(const QString &name, const addfiles::Tags &tags)
    {
        const QString path = music + QLatin1Char('/') + name;
        EXPECT_TRUE(zvtest::writeAll(path, addfiles::mp3(tags)));
        return path;
    }
    // Reads the stored count rather than counting rows, so a delete that forgets to update the
    // album shows up.
    int albumFiles() const
    {
        return lib->db()
            .Scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?"), {pictureId})
            .toInt();
    }
    // Answers the remove-items dialog: OK, with the files too or not.
    void answerRemove(bool filesToo, QString *question = nullptr)
    {
        onNextModal([filesToo, question](QWidget *modal) {
            auto *form = qobject_cast<TRemoveItemsForm *>(modal);
            ASSERT_NE(form, nullptr);
            if (question)
                *question = form->QueryLabel->text();
            // Without this click the form keeps its preselected choice, which removes the records
            // and leaves the files.
            if (filesToo)
                form->FileAndDBRadioButton->click();
            form->OKButton->click();
        });
    }

    QStringList files;
    int pictureId = 0;
};

TEST_F(DBEViewDeleteTest, FromTheDatabaseOnlyTheFilesStay)
{
    select({0, 1});
    QString question;
    answerRemove(false, &question);
    view->actDelete->trigger();
    // The question must name the number of selected rows, here 2 of the 3.
    EXPECT_EQ(question, QStringLiteral("Remove the 2 selected items?"));
    EXPECT_EQ(lib->count(QStringLiteral("tblDetail")), 1);
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(rowFileName(0), QStringLiteral("blue2.mp3"));
    for (const QString &name : files)
        EXPECT_TRUE(QFileInfo::exists(name)) << name.toStdString();
    // Three files were counted at the start and two records went, so the album keeps 1.
    EXPECT_EQ(albumFiles(), 1);
}

TEST_F(DBEViewDeleteTest, FromTheComputerTooTheFilesGoAndTheAlbumIsRecounted)
{
    select({1});
    answerRemove(true);
    view->actDelete->trigger();
    EXPECT_EQ(lib->count(QStringLiteral("tblDetail")), 2);
    // The file of row 1 has to go, while its two neighbours in the same folder and album stay.
    EXPECT_FALSE(QFileInfo::exists(files.at(1)));
    EXPECT_TRUE(QFileInfo::exists(files.at(0)));
    EXPECT_TRUE(QFileInfo::exists(files.at(2)));
    EXPECT_EQ(albumFiles(), 2);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Files moved to the trash by the command list's delete: the status line counts
// the rows that are left and no longer names the file.
TEST_F(DBEViewDeleteTest, TheStatusLineFollowsFilesDeletedByTheCommand)
{
    select({1});
    ASSERT_TRUE(
        view->StatusBar->currentMessage().startsWith(QStringLiteral("1 of 3 files selected: blue1.mp3")))
        << view->StatusBar->currentMessage().toStdString();
    // Replaces the desktop's trash with the test's own, so nothing reaches the user's real trash.
    module->Desktop.Trash = listtest::RemovingTrash;
    MessageService::setQuestionHandler([](const QString &, const QString &) { return true; });
    // The question handler is shared by the whole program; the guard resets it even when a failed
    // ASSERT leaves the test early.
    const auto noQuestions = qScopeGuard([] { MessageService::setQuestionHandler({}); });
    module->FindAction(QStringLiteral("actDeleteFiles"))->trigger();
    ASSERT_EQ(model()->rowCount(), 2);
    // The status line may follow the list with a delay, so the event loop runs until it changes,
    // for 5 seconds at most.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view->StatusBar->currentMessage().startsWith(QStringLiteral("0 of 2 files selected")); },
        5000))
        << view->StatusBar->currentMessage().toStdString();
    EXPECT_FALSE(view->StatusBar->currentMessage().contains(QStringLiteral("blue1.mp3")));
}

TEST_F(DBEViewDeleteTest, CancelRemovesNothing)
{
    select({0});
    onNextModal([](QWidget *modal) {
        auto *form = qobject_cast<TRemoveItemsForm *>(modal);
        ASSERT_NE(form, nullptr);
        form->CancelButton->click();
    });
    view->actDelete->trigger();
    EXPECT_EQ(lib->count(QStringLiteral("tblDetail")), 3);
    EXPECT_EQ(model()->rowCount(), 3);
}

TEST_F(DBEViewDeleteTest, RereadingTheSelectedFilesShowsTheirNewTags)
{
    select({0});
    // Just the title differs and the library is not told, so the new value can come only from
    // reading the file again.
    write(QStringLiteral("blue0.mp3"), {"Ann", "Changed Title", "Blue", "", ""});
    view->RereadSelectedFiles();
    EXPECT_EQ(model()->ItemData(model()->index(0, 0))->Title, QStringLiteral("Changed Title"));
    EXPECT_EQ(lib->db().Scalar(QStringLiteral("SELECT title FROM tblDetail WHERE filename = 'blue0.mp3'")),
              QStringLiteral("Changed Title"));
    // The exact list also proves that the progress display was closed again and shown once.
    EXPECT_EQ(progress.Calls, QStringList({"ShowProgress(6,0)", "CloseProgress"}));
    EXPECT_FALSE(view->Container()->IsLoading());

    progress.Calls.clear();
    // After the tags were synchronised the view rereads by itself, with a message in its progress
    // display; the log is cleared so that just these calls count.
    EventManager().Broadcast(ZvEvent::TagsSynchronised);
    ASSERT_EQ(progress.Calls.size(), 2);
    EXPECT_TRUE(progress.Calls.first().startsWith(QStringLiteral("ShowMessageProgress(14,Reading the")))
        << progress.Calls.first().toStdString();
}

} // namespace

// Files another part of the program moved, renamed or trashed: each row shows what
// the library holds then (a record whose file went is drawn missing, a record the
// library forgot leaves the list), and the quick tag editor keeps its file.
TEST_F(DBEViewTest, RowsFollowTheLibraryAfterTheProgramChangedTheirFiles)
{
    useFakeQuickTagEditor();
    createView();
    const qint64 kept = file(QStringLiteral("Kept.mp3"), {}, true);
    const qint64 forgotten = file(QStringLiteral("Forgotten.mp3"), {}, true);
    file(QStringLiteral("Moved.mp3"), {}, true);
    listAll();
    ASSERT_EQ(model()->rowCount(), 3);
    // Looks a row up by name at each use, because rows move and vanish while the list follows the
    // files. Null means that the name is not listed.
    const auto row = [this](const QString &name) {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (rowFileName(r) == name)
                return model()->ItemData(model()->index(r, 0));
        return static_cast<TListItemData *>(nullptr);
    };
    ASSERT_TRUE(row(QStringLiteral("Kept.mp3"))->FileExists);
    // The editor holds the file that is renamed later, to show that it follows the file and not
    // the record.
    editor_->FileName = music + QStringLiteral("/Moved.mp3");

    ASSERT_TRUE(FileOps::Trash({music + QStringLiteral("/Kept.mp3")}).value(0).Succeeded());
    // The record is deleted before its file is trashed, so the library has already forgotten it
    // when the view looks it up.
    ASSERT_TRUE(lib->db().Exec(QStringLiteral("DELETE FROM tblDetail WHERE id = ?"), {forgotten}));
    ASSERT_TRUE(FileOps::Trash({music + QStringLiteral("/Forgotten.mp3")}).value(0).Succeeded());
    ASSERT_TRUE(
        FileOps::Rename(music + QStringLiteral("/Moved.mp3"), QStringLiteral("Renamed.mp3")).Succeeded());
    // The rows are updated after the file operations return, so the test waits; it expects
    // "Forgotten.mp3" to leave and the other two to stay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model()->rowCount() == 2; }, 3000));

    EXPECT_EQ(model()->rowCount(), 2);
    ASSERT_NE(row(QStringLiteral("Kept.mp3")), nullptr);
    // The same id shows that the row still belongs to the old record and was not replaced by a new
    // one.
    EXPECT_EQ(row(QStringLiteral("Kept.mp3"))->Id, kept);
    EXPECT_FALSE(row(QStringLiteral("Kept.mp3"))->FileExists) << "its record stays, its file went";
    EXPECT_EQ(row(QStringLiteral("Forgotten.mp3")), nullptr);
    // The library was not told of the rename: the row names the file as the record does.
    ASSERT_NE(row(QStringLiteral("Moved.mp3")), nullptr);
    // The record still says Moved.mp3, a name no longer on the disk, so the row is marked missing.
    EXPECT_FALSE(row(QStringLiteral("Moved.mp3"))->FileExists);
    // The editor works on the file itself, so it takes the new path although the record kept the
    // old name.
    EXPECT_EQ(editor_->FileName, music + QStringLiteral("/Renamed.mp3"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}
