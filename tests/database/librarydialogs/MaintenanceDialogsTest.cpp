// The maintenance dialogs offscreen: the folders of a volume and its
// synchronisation, the remap tool's two modes, the database files of the data
// folder, and the remove-items question.
#include "LibraryDialogsSupport.h"

#include "database/core/DatabaseFiles.h"
#include "database/core/RegZelvarDatabaseSettings.h"
#include "database/gui/DBManagementForm.h"
#include "database/gui/RemapPathToolBaseForm.h"
#include "database/gui/RemoveItemsForm.h"
#include "database/gui/SynchronizeVolumeBaseForm.h"

#include "controls/FolderDialog.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using namespace dialogtest;

namespace {

// Adds to DialogTest the two ends these tests compare: folders that really exist on disk, and the
// rows tblVolumePaths holds for a volume. A test drives a form in between and then checks the
// table rather than trusting what the form shows.
class MaintenanceTest : public DialogTest {
protected:
    // Creates the folder with any missing parents, so the dialogs meet a real directory. The path
    // comes back without a trailing "/", the same shape in which volume folders are stored, so
    // tests can compare it directly with Folders() and storedFolders().
    QString folder(const QString &name)
    {
        const QString path = lib.home.file(QStringLiteral("music/") + name);
        QDir().mkpath(path);
        return path;
    }
    // Reads past the form straight from the table. Ordering by vp_id makes the comparison cover
    // the order of the rows as well as their contents.
    QStringList storedFolders(int volumeId)
    {
        return lib.column(QStringLiteral("SELECT path FROM tblVolumePaths WHERE alias_id = ? ORDER BY vp_id"),
                          {volumeId});
    }
};

} // namespace

// Edits both ways before Cancel: the list goes from [a] to [a, b] to [b], while the table must
// still say [a]. Adding and removing therefore work on the list alone until OK.
TEST_F(MaintenanceTest, CancelKeepsTheVolumesFolders)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    lib.data().AddVolumePath(1, a);
    TSynchronizeVolumeBaseForm form(nullptr, 1);
    form.show();
    EXPECT_EQ(form.Folders(), QStringList{a});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Synchronize Volume"));
    // The answer has to be prepared before the action is triggered, because the trigger does not
    // return until the folder dialog has been answered.
    chooseFolder(b);
    form.actAddFolder->trigger();
    EXPECT_EQ(form.Folders(), (QStringList{a, b}));
    // Adding a folder leaves no row selected, so Remove stays off until a row is picked.
    EXPECT_FALSE(form.actRemove->isEnabled());
    form.FolderListBox->item(0)->setSelected(true);
    EXPECT_TRUE(form.actRemove->isEnabled());
    form.actRemove->trigger();
    EXPECT_EQ(form.Folders(), QStringList{b});

    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.Done());
    EXPECT_EQ(storedFolders(1), QStringList{a});
    // No file rows either: Cancel must not have started a scan.
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 0);
}

// The list starts as [old, a], becomes [old, a, b] through the action and [a, b] once row 0 is
// taken out. OK has to scan both remaining folders and make exactly these two the volume's stored
// folders.
TEST_F(MaintenanceTest, OKSynchronisesEveryListedFolderAndStoresTheList)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    const QString old = folder(QStringLiteral("old"));
    // Paths given to lib.write are relative to the same music folder that folder() uses, so each
    // of a and b holds one file to find.
    lib.write(QStringLiteral("a/one.mp3"), {"A", "One", "X", "", ""});
    lib.write(QStringLiteral("b/two.mp3"), {"B", "Two", "Y", "", ""});
    lib.data().AddVolumePath(1, old);
    lib.data().AddVolumePath(1, a);
    // Set before the form is built, which takes its ViewReport state from the settings. The empty
    // errorLogs at the end depends on it.
    settings().SetViewSyncReport(false);

    TSynchronizeVolumeBaseForm form(nullptr, 1);
    form.show();
    EXPECT_FALSE(form.ViewReport());
    chooseFolder(b);
    form.actAddFolder->trigger();
    // Only one row selected: all of them are scanned all the same.
    form.FolderListBox->item(0)->setSelected(true);
    form.FolderListBox->item(0)->setSelected(false);
    // Row 2 is b. If the scan followed the selection, one.mp3 from folder a would be absent from
    // the result below.
    form.FolderListBox->item(2)->setSelected(true);
    // Takes "old" out of the widget directly instead of through actRemove, so what OK works from
    // must be the rows present at the click and not a separate record of the actions.
    form.FolderListBox->takeItem(0);
    QTest::mouseClick(form.OKButton, Qt::LeftButton);

    EXPECT_TRUE(form.Done());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(
        lib.column(QStringLiteral("SELECT filename FROM tblDetail WHERE alias_id = 1 ORDER BY filename")),
        (QStringList{"one.mp3", "two.mp3"}));
    // "old" was stored before and is gone now: the list replaces the stored folders and is not
    // merged into them.
    EXPECT_EQ(storedFolders(1), (QStringList{a, b}));
    EXPECT_TRUE(lib.errorLogs.isEmpty()) << "no report was asked for";
    EXPECT_TRUE(lib.progress.Calls.contains(QStringLiteral("show 14 0")));
}

// The settings action depends on a handler in DatabaseGuiContext. A form built without one has the
// action disabled; a form built after the handler is set can open the settings and must then pick
// up what was changed there.
TEST_F(MaintenanceTest, SettingsOpenAtTheSynchronisationPageOnceThereIsADialog)
{
    {
        TSynchronizeVolumeBaseForm form(nullptr, 1);
        EXPECT_FALSE(form.actSettings->isEnabled());
    }
    QList<int> pages;
    // Plays a settings dialog in which the user switches deletion on and confirms: the returned 1
    // is the value of QDialog::Accepted. The page asked for is recorded for the check below.
    DatabaseGuiContext().ExecuteSettingsAtPage = [&](int page) {
        pages << page;
        settings().SetDBEDeleteOnSync(true);
        return 1;
    };
    TSynchronizeVolumeBaseForm form(nullptr, 1);
    // The option is still off here, so the true after the trigger can come only from the form
    // reading the settings again.
    EXPECT_FALSE(form.DeleteOnSync());
    ASSERT_TRUE(form.actSettings->isEnabled());
    form.actSettings->trigger();
    EXPECT_EQ(pages, QList<int>{34});
    EXPECT_TRUE(form.DeleteOnSync()) << "the options are read again after OK";
}

// The two modes share one edit and one OK button. Folder mode accepts an existing folder, file
// mode an existing file, and each refuses what the other takes.
TEST_F(MaintenanceTest, RemapEnablesOKForAFolderOrAFileByMode)
{
    const QString dir = folder(QStringLiteral("new"));
    const QString file = lib.write(QStringLiteral("new/song.mp3"), {"A", "T", "X", "", ""});
    TRemapPathToolBaseForm form;
    RemapPathToolBaseForm = &form;
    form.Mode = TRemapPathToolBaseForm::RemapFolder;
    // Mode is a plain field, so assigning it changes nothing on the form by itself. ApplyMode has
    // to follow each assignment to bring labels and button into line.
    form.ApplyMode();
    form.show();
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.TipLabel->isVisible());
    EXPECT_EQ(form.PathLabel->text(), QStringLiteral("New &path:"));

    // The song lies in the folder "new", so both paths exist and differ only in kind. Adding "x"
    // gives a path such as ".../newx" that does not exist, and a trailing "/" must not spoil a
    // good folder.
    const struct {
        quint8 mode;
        QString text;
        bool ok;
    } cases[] = {{0, file, false},
                 {0, dir, true},
                 {0, dir + QStringLiteral("/"), true},
                 {0, dir + QStringLiteral("x"), false},
                 {1, dir, false},
                 {1, file, true},
                 {1, file + QStringLiteral("x"), false},
                 {1, QString(), false}};
    for (const auto &c : cases) {
        form.Mode = c.mode;
        form.ApplyMode();
        // keyClicks types into whatever text is there, so the previous case has to be cleared
        // first. For the empty text nothing is typed at all, and OK must be off from the clearing
        // alone.
        form.PathEdit->clear();
        QTest::keyClicks(form.PathEdit, c.text);
        EXPECT_EQ(form.OKButton->isEnabled(), c.ok) << int(c.mode) << " " << c.text.toStdString();
    }

    form.Mode = TRemapPathToolBaseForm::RemapFolder;
    form.ApplyMode();
    chooseFolder(dir);
    QTest::mouseClick(form.BrowseButton, Qt::LeftButton);
    // Browsing for a folder adds the separator: ".../music/new" arrives in the edit as
    // ".../music/new/". A chosen file, checked further down, is entered unchanged.
    EXPECT_EQ(form.PathEdit->text(), dir + QStringLiteral("/"));
    EXPECT_TRUE(form.OKButton->isEnabled());

    form.Mode = TRemapPathToolBaseForm::RemapFileName;
    form.ApplyMode();
    EXPECT_FALSE(form.TipLabel->isVisible());
    EXPECT_FALSE(form.TipBevel->isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Remap File Name"));
    EXPECT_EQ(form.PathLabel->text(), QStringLiteral("New &file name:"));
    // The change of mode alone turns OK off, before anything is typed or browsed: the folder
    // accepted a moment ago is no answer to the question for a file.
    EXPECT_FALSE(form.OKButton->isEnabled());
    chooseFile(file);
    QTest::mouseClick(form.BrowseButton, Qt::LeftButton);
    EXPECT_EQ(form.PathEdit->text(), file);
    EXPECT_TRUE(form.OKButton->isEnabled());
}

// ApplyMode runs before show(), so whatever showing the form does to its texts must leave the
// words of the file mode standing.
TEST_F(MaintenanceTest, RemapKeepsItsModesWordsThroughTheTranslationOnShowing)
{
    // Allocated on the heap so that the test can end the form's life itself and look at the global
    // pointer afterwards, which the destructor must have reset to null.
    auto *form = new TRemapPathToolBaseForm;
    RemapPathToolBaseForm = form;
    form->Mode = TRemapPathToolBaseForm::RemapFileName;
    form->ApplyMode();
    form->show();
    EXPECT_EQ(form->HeadingLabel->text(), QStringLiteral("Select the new file name of the selected file"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Remap File Name"));
    EXPECT_FALSE(form->TipLabel->isVisible());
    delete form;
    EXPECT_EQ(RemapPathToolBaseForm, nullptr) << "the single instance is forgotten";
}

namespace {

// Runs the management form on a folder of its own with fake settings, so that a test can see which
// database was made the recent one and how often that was written.
class ManagementTest : public DialogTest {
protected:
    // The files must be there before the form is built and shown, as its list is filled from the
    // folder. Each holds just "x", so none is a real database; tests that need one copy the
    // template over it. B.ZDF and c.txt are there to be left out of the list.
    void SetUp() override
    {
        DialogTest::SetUp();
        data = lib.home.file(QStringLiteral("databases"));
        QDir().mkpath(data);
        for (const char *name : {"a.zdf", "B.ZDF", "c.txt", "other.zdf"})
            zvtest::writeAll(in(QString::fromLatin1(name)), "x");
        fake.RecentDatabase = in(QStringLiteral("a.zdf"));
        form = std::make_unique<TDBManagementForm>(nullptr, fake);
        form->TemplateFile = dbtest::builtTemplates() + QStringLiteral("/db.dat");
        form->show();
    }

    QString in(const QString &name) const { return QDir(data).filePath(name); }
    // Sorted so that tests do not depend on the order of the view. The sort is case-sensitive and
    // puts capitals first: "Jazz Collection.zdf" comes before "a.zdf".
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < form->DatabaseListView->topLevelItemCount(); ++i)
            names << form->DatabaseListView->topLevelItem(i)->text(0);
        names.sort();
        return names;
    }
    // Makes the named row the current one, which the form's actions work on. A failed ASSERT
    // leaves just this helper; the calling test runs on.
    void select(const QString &name)
    {
        const auto found = form->DatabaseListView->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        form->DatabaseListView->setCurrentItem(found.first());
    }
    // Call it before triggering the action, which blocks while the prompt is open. The name is
    // captured by value because the lambda runs after this function has returned.
    void answerPrompt(const QString &name)
    {
        onNextModal([name](QWidget *modal) {
            auto *prompt = modalAs<QInputDialog>(modal);
            ASSERT_TRUE(prompt);
            prompt->setTextValue(name);
            prompt->accept();
        });
    }

    QString data;
    // Names the same folder that SetUp stores in data. It is declared before form and is therefore
    // destroyed after it, so the form never outlives the settings it writes to.
    dbtest::FakeSettings fake{lib.home.file(QStringLiteral("databases"))};
    std::unique_ptr<TDBManagementForm> form;
};

} // namespace

TEST_F(ManagementTest, OnlyDatabasesWithTheExactExtensionAreListed)
{
    EXPECT_EQ(listed(), (QStringList{"a.zdf", "other.zdf"}));
    EXPECT_EQ(form->DatabaseListView->headerItem()->text(0), QStringLiteral("File Name"));
    EXPECT_EQ(form->ActiveDatabaseNameLabel->text(), QStringLiteral("a.zdf"));
    // Nothing is selected on opening, and both actions need a selection.
    EXPECT_FALSE(form->actDelete->isEnabled());
    EXPECT_FALSE(form->actActivate->isEnabled());
    select(QStringLiteral("other.zdf"));
    EXPECT_TRUE(form->actDelete->isEnabled());
    EXPECT_TRUE(form->actActivate->isEnabled());
}

// Three attempts: the active file is refused with a message, the other one survives a No, and goes
// after a Yes. Removing a database that is not active does not count as a change.
TEST_F(ManagementTest, TheActiveDatabaseIsNeverDeleted)
{
    select(QStringLiteral("a.zdf"));
    form->actDelete->trigger();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("The active database cannot be deleted.")});
    EXPECT_TRUE(QFileInfo::exists(in(QStringLiteral("a.zdf"))));

    select(QStringLiteral("other.zdf"));
    QString question;
    answerNextBox(QMessageBox::No, &question);
    form->actDelete->trigger();
    EXPECT_EQ(question, QStringLiteral("Delete the selected database?"));
    EXPECT_TRUE(QFileInfo::exists(in(QStringLiteral("other.zdf"))));

    answerNextBox(QMessageBox::Yes);
    form->actDelete->trigger();
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("other.zdf"))));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("a.zdf")});
    EXPECT_FALSE(form->ChangedFlag());
}

TEST_F(ManagementTest, ADatabaseThatCannotBeDeletedIsReported)
{
    // Selected while the row still stands for a file; the swap on disk happens behind the form's
    // back.
    select(QStringLiteral("other.zdf"));
    // A folder in the file's place cannot be removed as a file, not even by root.
    ASSERT_TRUE(QFile::remove(in(QStringLiteral("other.zdf"))));
    // The inner folder keeps "other.zdf" from being empty, so removing it as an empty directory
    // would fail too.
    ASSERT_TRUE(QDir().mkpath(in(QStringLiteral("other.zdf/inside"))));
    answerNextBox(QMessageBox::Yes);
    form->actDelete->trigger();
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("The database \"other.zdf\" could not be deleted.")});
    EXPECT_TRUE(QFileInfo::exists(in(QStringLiteral("other.zdf/inside"))));
}

TEST_F(ManagementTest, ActivatingAnotherDatabaseReportsTheChange)
{
    select(QStringLiteral("a.zdf"));
    form->actActivate->trigger();
    EXPECT_FALSE(form->ChangedFlag()) << "it is active already";
    // Activating the active database must not even write the same path again.
    EXPECT_EQ(fake.RecentWrites, 0);

    // Activation demands a real library, and SetUp left just "x" in this file. It has to be
    // removed first because QFile::copy does not overwrite an existing target.
    ASSERT_TRUE(QFile::remove(in(QStringLiteral("other.zdf"))));
    ASSERT_TRUE(QFile::copy(form->TemplateFile, in(QStringLiteral("other.zdf"))));
    select(QStringLiteral("other.zdf"));
    form->actActivate->trigger();
    EXPECT_TRUE(form->ChangedFlag());
    EXPECT_EQ(fake.RecentDatabase, in(QStringLiteral("other.zdf")));
    EXPECT_EQ(form->ActiveDatabaseNameLabel->text(), QStringLiteral("other.zdf"));
}

// A file that is no library the program can open (another database, a damaged one, one of
// a newer version) never becomes the one it opens, and is not written to by the look.
TEST_F(ManagementTest, AFileThatIsNoLibraryIsNeitherActivatedNorOpened)
{
    // Refused by its content: the extension is right, but the file holds the single byte "x".
    select(QStringLiteral("other.zdf"));
    form->actActivate->trigger();
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("\"other.zdf\" is not a Zelvar 2 library database.")});
    EXPECT_EQ(zvtest::readAll(in(QStringLiteral("other.zdf"))), QByteArray("x"));

    const QString standard = lib.home.file(QStringLiteral("zelvar2.mdb"));
    ASSERT_TRUE(QFile::copy(dbtest::builtTemplates() + QStringLiteral("/zelvar2.dat"), standard));
    // QFile::copy carries the permissions over. With write access granted, an unwanted write could
    // succeed and would show up in the comparison of the bytes.
    QFile::setPermissions(standard, QFile::ReadOwner | QFile::WriteOwner);
    const QString newer = lib.home.file(QStringLiteral("newer.zdf"));
    dbtest::makeLibraryFile(newer, [](TSqlConnection &db) {
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE tblVersion SET version='zv9.999'")));
        // Moves the changed version out of the write-ahead log into the main file, so that the
        // form meets it there and the bytes compared below are complete.
        ASSERT_TRUE(db.Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    });
    for (const QString &file : {standard, newer}) {
        SCOPED_TRACE(file.toStdString());
        // Drops the messages of earlier attempts, so the expected single message belongs to this
        // file.
        Messages.clear();
        const QByteArray before = zvtest::readAll(file);
        chooseFile(file);
        form->actOpen->trigger();
        EXPECT_EQ(messageTexts().size(), 1);
        EXPECT_EQ(zvtest::readAll(file), before);
    }
    // After three refusals the settings still name the first database and were never written.
    EXPECT_EQ(fake.RecentDatabase, in(QStringLiteral("a.zdf")));
    EXPECT_EQ(fake.RecentWrites, 0);
    EXPECT_FALSE(form->ChangedFlag());
}

TEST_F(ManagementTest, NewDatabasesComeFromTheTemplateUnderAFreeName)
{
    answerPrompt(QStringLiteral("Jazz Collection"));
    form->actCreateNew->trigger();
    EXPECT_EQ(listed(), (QStringList{"Jazz Collection.zdf", "a.zdf", "other.zdf"}));
    EXPECT_EQ(form->SelectedName(), QStringLiteral("Jazz Collection.zdf"));
    // Checks the content as well as the name: the new file must be a working library, which an
    // empty file would not be.
    EXPECT_TRUE(DatabaseFiles::IsLibraryDatabase(in(QStringLiteral("Jazz Collection.zdf"))));

    // "other" is taken by other.zdf. "../outside" would put the file one level above the data
    // folder, where the check below looks for it. Each name must bring one message and no file.
    for (const char *name : {"other", "../outside", ".."}) {
        answerPrompt(QString::fromLatin1(name));
        form->actCreateNew->trigger();
    }
    ASSERT_EQ(Messages.size(), 3);
    EXPECT_EQ(Messages[0].second, QStringLiteral("A database named \"other\" exists already."));
    EXPECT_TRUE(
        Messages[1].second.startsWith(QStringLiteral("\"../outside\" cannot be the name of a database.")));
    EXPECT_FALSE(QFileInfo::exists(lib.home.file(QStringLiteral("outside.zdf"))));
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(zvtest::readAll(in(QStringLiteral("other.zdf"))), QByteArray("x"))
        << "a taken name is not overwritten";
}

TEST_F(ManagementTest, ImportCopiesOnlyLibraryDatabases)
{
    // Same name as a file already in the data folder, so the import has to find a free one:
    // "a.zdf" becomes "a (2).zdf", and the existing file stays listed.
    const QString elsewhere = lib.home.file(QStringLiteral("a.zdf"));
    ASSERT_TRUE(QFile::copy(form->TemplateFile, elsewhere));
    chooseFile(elsewhere);
    form->actImport->trigger();
    EXPECT_EQ(listed(), (QStringList{"a (2).zdf", "a.zdf", "other.zdf"}));
    EXPECT_EQ(form->SelectedName(), QStringLiteral("a (2).zdf"));

    const QString notes = lib.home.file(QStringLiteral("notes.zdf"));
    zvtest::writeAll(notes, "no database");
    chooseFile(notes);
    form->actImport->trigger();
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("\"notes.zdf\" is not a Zelvar 2 library database.")});
    EXPECT_EQ(listed().size(), 3);
    EXPECT_FALSE(form->ChangedFlag());
}

// The counterpart of Import: the file stays outside the data folder, the settings take its full
// path, and the list does not grow.
TEST_F(ManagementTest, OpenUsesADatabaseWhereItLies)
{
    const QString elsewhere = lib.home.file(QStringLiteral("elsewhere.zdf"));
    ASSERT_TRUE(QFile::copy(form->TemplateFile, elsewhere));
    QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner);
    chooseFile(elsewhere);
    form->actOpen->trigger();
    EXPECT_TRUE(form->ChangedFlag());
    EXPECT_EQ(fake.RecentDatabase, elsewhere);
    EXPECT_EQ(listed(), (QStringList{"a.zdf", "other.zdf"})) << "nothing was copied";
}

// Goes through the real settings and the free function instead of a form built by the test, so it
// covers the way the flag travels from the form to the caller's variable.
TEST_F(DialogTest, TheManagementRoutineReturnsTheChangedFlag)
{
    settings().SetRecentDatabase(lib.db().FileName());
    const QString dataFolder = TRegZelvarDatabaseSettings(settings()).GetDataPath();
    QDir().mkpath(dataFolder);
    ASSERT_TRUE(QFile::copy(dbtest::builtTemplates() + QStringLiteral("/db.dat"),
                            dataFolder + QStringLiteral("second.zdf")));
    // Registered before the call because ExecuteDBManagementDialog blocks until its dialog closes.
    // The lambda then acts as the user: pick second.zdf, activate it, press OK.
    onNextModal([](QWidget *modal) {
        auto *form = modalAs<TDBManagementForm>(modal);
        ASSERT_TRUE(form);
        const auto found = form->DatabaseListView->findItems(QStringLiteral("second.zdf"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        form->DatabaseListView->setCurrentItem(found.first());
        form->actActivate->trigger();
        form->OKButton->click();
    });
    bool changed = false;
    EXPECT_EQ(ExecuteDBManagementDialog(changed), QDialog::Accepted);
    EXPECT_TRUE(changed);
    EXPECT_EQ(settings().GetRecentDatabase(), dataFolder + QStringLiteral("second.zdf"));
}

TEST_F(DialogTest, RemoveItemsAsksAndSetsTheFlagOnlyAfterOK)
{
    // Prepares the answer to the next question. The inner lambda runs after this one has returned,
    // hence the copies; the question text goes out through the pointer, whose target must live
    // until the dialog has closed. It also checks on each opening that removal from the database
    // alone is preselected.
    const auto answer = [](bool ok, bool fileToo, QString *question) {
        onNextModal([=](QWidget *modal) {
            auto *form = modalAs<TRemoveItemsForm>(modal);
            ASSERT_TRUE(form);
            *question = form->QueryLabel->text();
            EXPECT_TRUE(form->DBOnlyRadioButton->isChecked());
            if (fileToo)
                QTest::mouseClick(form->FileAndDBRadioButton, Qt::LeftButton);
            QTest::mouseClick(ok ? form->OKButton : form->CancelButton, Qt::LeftButton);
        });
    };
    QString question;
    bool databaseOnly = false;
    answer(false, false, &question);
    EXPECT_EQ(TRemoveItemsForm::AskForItems(5, databaseOnly), QDialog::Rejected);
    // The preselected choice would have made the flag true, so false shows that Cancel did not
    // write it.
    EXPECT_FALSE(databaseOnly) << "Cancel leaves the caller's flag";
    EXPECT_EQ(question, QStringLiteral("Remove the 5 selected items?"));

    answer(true, false, &question);
    EXPECT_EQ(TRemoveItemsForm::AskForPath(12, databaseOnly), QDialog::Accepted);
    EXPECT_TRUE(databaseOnly);
    EXPECT_EQ(question, QStringLiteral("Remove the 12 items of the selected folder?"));

    db().Exec(QStringLiteral(
        "INSERT INTO tblPictures (Album, artist, id_guid) VALUES ('Blue Train', 'Coltrane', 'g1')"));
    const int pictureId = lib.scalar(QStringLiteral("SELECT Pic_ID FROM tblPictures")).toInt();
    answer(true, true, &question);
    EXPECT_EQ(TRemoveItemsForm::AskForAlbum(pictureId, databaseOnly), QDialog::Accepted);
    // The flag was still true from the call before, so this call must have set it to false itself.
    EXPECT_FALSE(databaseOnly);
    EXPECT_EQ(question, QStringLiteral("Remove the album \"Blue Train\"?"));
}
