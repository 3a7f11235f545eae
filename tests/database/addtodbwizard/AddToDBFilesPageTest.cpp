// The files page of the add-to-database wizard: rows by file and by folder, each
// file once; the picture candidates and which folders are searched flat; the
// exclude words as each way of finding pictures compares them; Remove and
// Settings...; the progress page's counter.
#include "AddToDBWizardSupport.h"

#include "database/core/AddToDBFiles.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QStorageInfo>
#include <QTest>
#include <QToolButton>

using namespace dialogtest;
using namespace picturestest;
using namespace addtodbtest;

namespace {

// Every test starts with two albums of three tracks, so adding the whole Albums folder gives 6
// rows and adding one album gives 3. Each album folder also holds a cover.jpg and a Back.jpg,
// which the picture tests count on.
class FilesPageTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        writeAlbums(2, 3);
    }
    // The assertion leaves only this helper when it fails, not the test that called it, so a test
    // still runs on after a wrong page was reported.
    void openFilesPage(TAddToDBWizardDialog *created = nullptr)
    {
        show(created);
        ASSERT_EQ(page(), TAddToDBWizardDialog::FilesPageIndex);
    }
    // Cuts the music folder and the slash behind it from each candidate, leaving names such as
    // "Albums/Album 1/cover.jpg". This holds only while every candidate lies below the music
    // folder. The order of the list is kept, so comparisons check it too.
    QStringList pictureNames() const
    {
        QStringList names;
        for (const QString &file : files().PictureFiles)
            names << file.mid(music().size() + 1);
        return names;
    }
};

} // namespace

TEST_F(FilesPageTest, TheSameFolderTwiceListsEveryFileOnceAndStoresItOnce)
{
    setPictureOptions(false, false);
    showPreset(1, 1);
    ASSERT_EQ(page(), TAddToDBWizardDialog::FilesPageIndex);
    addFolder(music(QStringLiteral("Albums")));
    addFolder(music(QStringLiteral("Albums")));
    // The second call repeats a folder exactly; this one names a folder already covered by its
    // parent. Neither may bring a row or a picture candidate again.
    addFolder(albumFolder(2));
    EXPECT_EQ(rows().size(), 6);
    // removeDuplicates returns how many entries it took out, so 0 means that no path was listed
    // twice.
    EXPECT_EQ(rows().removeDuplicates(), 0);
    EXPECT_EQ(files().VSTFiles->topLevelItemCount(), 6);
    EXPECT_EQ(pictureNames(), (QStringList{QStringLiteral("Albums/Album 1/cover.jpg"),
                                           QStringLiteral("Albums/Album 2/cover.jpg")}));

    // With the duplicates box off nothing skips a second copy: the list itself must not hold one.
    files().AvoidDuplicatesCheckBox->click();
    next();
    ASSERT_TRUE(wizard->IsFinishing());
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 6);
    // The total of 6 alone would also fit one file stored twice and another left out. Six
    // different path and name pairs rule that out.
    EXPECT_EQ(
        lib.scalar(QStringLiteral("SELECT count(DISTINCT path || '/' || filename) FROM tblDetail")).toInt(),
        6);
}

TEST_F(FilesPageTest, AddFilesTakesTheChosenFilesOnce)
{
    openFilesPage();
    QFileDialog *dialog = files().OpenDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select which files you would like to add"));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    // value(0) gives an empty string when the dialog has no filters, so the comparison fails
    // instead of reading past the end of the list.
    EXPECT_EQ(dialog->nameFilters().value(0),
              QStringLiteral("All supported audio files (*.mp3 *.mp2 *.mpc *.mp+ *.ogg *.wma)"));

    const QString track = albumFolder(1) + QStringLiteral("/02 Track.mp3");
    QToolButton *add = files().findChild<QToolButton *>(QStringLiteral("AddFilesButton"));
    // The same track is chosen in both rounds; the second must leave the list at one row.
    for (int i = 0; i < 2; ++i) {
        chooseFile(track);
        QTest::mouseClick(add, Qt::LeftButton);
    }
    EXPECT_EQ(rows(), QStringList{track});
    EXPECT_TRUE(wizard->NextButton->isEnabled());
    EXPECT_TRUE(files().PictureFiles.isEmpty()) << "files bring no candidates";
}

TEST_F(FilesPageTest, RemoveTakesTheSelectedRowsAndNextFollows)
{
    openFilesPage();
    addFolder(albumFolder(1));
    ASSERT_EQ(rows().size(), 3);
    EXPECT_FALSE(files().actRemove->isEnabled()) << "nothing selected";
    files().VSTFiles->topLevelItem(0)->setSelected(true);
    // The first and last rows are chosen with a gap between them. Once row 0 is gone the last row
    // moves from index 2 to 1, so a removal going by old row numbers would miss it; only track 02
    // may stay.
    files().VSTFiles->topLevelItem(2)->setSelected(true);
    EXPECT_TRUE(files().actRemove->isEnabled());
    QTest::mouseClick(files().findChild<QToolButton *>(QStringLiteral("RemoveButton")), Qt::LeftButton);
    EXPECT_EQ(rows(), QStringList{albumFolder(1) + QStringLiteral("/02 Track.mp3")});
    EXPECT_TRUE(wizard->NextButton->isEnabled());

    // The key is a shortcut of the list: its window must be the active one.
    wizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
    files().VSTFiles->setFocus();
    files().VSTFiles->topLevelItem(0)->setSelected(true);
    QTest::keyClick(files().VSTFiles, Qt::Key_Delete);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(wizard->NextButton->isEnabled());

    // A removed file may come back.
    addFolder(albumFolder(1));
    // All three tracks return, those removed by button and by key alike, so removal must also
    // clear whatever the page uses to recognise a file it already lists.
    EXPECT_EQ(rows().size(), 3);
}

// "back" is a default exclude word: "Add &Folders..." compares without regard to
// case and drops Back.jpg; the folder a command hands in compares as written and
// keeps it.
TEST_F(FilesPageTest, ExcludeWordsCompareByHowThePicturesWereFound)
{
    openFilesPage();
    addFolder(music(QStringLiteral("Albums")));
    EXPECT_EQ(pictureNames(), (QStringList{QStringLiteral("Albums/Album 1/cover.jpg"),
                                           QStringLiteral("Albums/Album 2/cover.jpg")}));

    openFilesPage(TAddToDBWizardDialog::CreateWithFiles(nullptr, {}, music(QStringLiteral("Albums"))));
    EXPECT_EQ(
        pictureNames(),
        (QStringList{QStringLiteral("Albums/Album 1/Back.jpg"), QStringLiteral("Albums/Album 1/cover.jpg"),
                     QStringLiteral("Albums/Album 2/Back.jpg"), QStringLiteral("Albums/Album 2/cover.jpg")}));
    EXPECT_EQ(files().Folders, QStringList{music(QStringLiteral("Albums"))});

    // The stored word now has the capital of Back.jpg, so even the comparison as written drops
    // both back pictures. The word is set before the next wizard is created.
    ASSERT_TRUE(standard->SetPictureExcludeWords({QStringLiteral("Back")}));
    openFilesPage(TAddToDBWizardDialog::CreateWithFiles(nullptr, {}, music(QStringLiteral("Albums"))));
    EXPECT_EQ(pictureNames(), (QStringList{QStringLiteral("Albums/Album 1/cover.jpg"),
                                           QStringLiteral("Albums/Album 2/cover.jpg")}));
}

TEST_F(FilesPageTest, SetFilesReplacesTheRowsAndSearchesTheFolderAsAsked)
{
    cover(QStringLiteral("Albums/front.jpg"));
    const QString one = albumFolder(1) + QStringLiteral("/01 Track.mp3");
    const QString two = albumFolder(2) + QStringLiteral("/01 Track.mp3");
    auto *created = TAddToDBWizardDialog::CreateWithFiles(nullptr, {one}, QString());
    EXPECT_TRUE(created->FilesPage()->Folders.isEmpty()) << "no folder, none recorded";
    // The new list names the same file twice and leaves out the one given at creation: one row
    // must remain, and it must be the new file. The false keeps the picture search out of the
    // subfolders.
    created->SetFiles({two, two}, music(QStringLiteral("Albums")), false);
    openFilesPage(created);
    EXPECT_EQ(rows(), QStringList{two});
    EXPECT_EQ(pictureNames(), QStringList{QStringLiteral("Albums/front.jpg")}) << "the folder alone";
    EXPECT_TRUE(files().Folders.isEmpty()) << "SetFiles records no folder";

    wizard->SetFiles({one}, music(QStringLiteral("Albums")), true);
    EXPECT_EQ(rows(), QStringList{one});
    // The five are front.jpg plus a cover.jpg and a Back.jpg from each of the two albums.
    // front.jpg was already found by the flat search above and must not be counted again.
    EXPECT_EQ(files().PictureFiles.size(), 5) << "front.jpg once, then the subfolders' pictures";
}

// A folder at the root of a mounted file system is searched for pictures flat;
// every folder below one through its subfolders.
TEST_F(FilesPageTest, MountRootsAreSearchedFlat)
{
    // The root of whichever file system holds the music folder, so the cases fit any machine.
    // Where that is "/", adding a slash gives "//", which must count as a root as well.
    const QString root = QStorageInfo(music()).rootPath();
    struct Case {
        QString folder;
        bool root;
    };
    const QList<Case> cases = {
        {QStringLiteral("/"), true},
        {QStringLiteral("//"), true},
        {root, true},
        {root + QStringLiteral("/"), true},
        {music(), false},
        {music() + QStringLiteral("/"), false},
        {music(QStringLiteral("missing")), false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddToDBFiles::IsMountRoot(c.folder), c.root) << c.folder.toStdString();

    openFilesPage();
    files().AddFolderPictures(QStringLiteral("/"), false);
    // A picture directly in the root has one slash in its path, as in "/a.jpg", while "/b/a.jpg"
    // has two. With no pictures in the root the loop has nothing to check.
    for (const QString &picture : std::as_const(files().PictureFiles))
        EXPECT_EQ(picture.count(QLatin1Char('/')), 1) << picture.toStdString();
    files().AddFolderPictures(music(), false);
    // Candidates add up over calls, so pictures from the root may still be in the list; filtering
    // by name counts just the two album covers.
    EXPECT_EQ(files().PictureFiles.filter(QStringLiteral("/cover.jpg")).size(), 2)
        << "a deeper folder: its tree";
}

TEST_F(FilesPageTest, SettingsWaitsForTheSettingsDialogAndRereadsTheOptions)
{
    openFilesPage();
    EXPECT_FALSE(files().actSettings->isEnabled());
    QList<int> pages;
    int answer = 2;
    // Stands in for the settings dialog. It switches both picture options off whatever it answers,
    // so the wizard's own values show whether it read them again.
    DatabaseGuiContext().ExecuteSettingsAtPage = [&](int page) {
        pages << page;
        setPictureOptions(false, false);
        return answer;
    };
    // The handler was set while the files page was already open. Leaving the page and entering it
    // again is what the test does before it expects the action to be enabled.
    back();
    ASSERT_EQ(page(), TAddToDBWizardDialog::WelcomePageIndex);
    next();
    ASSERT_TRUE(files().actSettings->isEnabled());
    files().actSettings->trigger();
    // The stored option is already off here, yet the wizard still holds the old value, because an
    // answer of 2 must not make it read the options. Only the answer 1 below does.
    EXPECT_TRUE(wizard->LookupPictures()) << "Cancel reads nothing";
    answer = 1;
    files().actSettings->trigger();
    EXPECT_EQ(pages, (QList<int>{30, 30}));
    EXPECT_FALSE(wizard->LookupPictures());
    EXPECT_FALSE(wizard->LookForAPIC());
}

TEST_F(FilesPageTest, TheProgressPageCountsTheFiles)
{
    show();
    TAddToDBProgressWizardPageFrame &progress = *wizard->ProgressPage();
    const QStringList list{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("d")};
    progress.SetFiles(&list);
    EXPECT_EQ(progress.ProgressBar->maximum(), 4);
    progress.ShowAddProgress(3);
    EXPECT_EQ(progress.ProgressBar->value(), 3);
    EXPECT_EQ(progress.StepLabel->text(), QStringLiteral("3 of 4"));
    progress.StartPictureSearch(2);
    // Goes through the module's callback instead of calling the page, which shows that the two are
    // connected. After StartPictureSearch the same kind of number is shown as albums, not files.
    lib.module->OnAddProgress(1);
    EXPECT_EQ(progress.StepLabel->text(), QStringLiteral("Album 1 of 2"));
    EXPECT_EQ(progress.HeadingLabel->text(), QStringLiteral("Please wait. Adding files to the database"));
    EXPECT_EQ(wizard->PictureProgressPage()->HeadingLabel->text(),
              QStringLiteral("Please wait. Adding pictures to the database"));
    // The page was given the address of a local list, so it is told to let go before that list
    // ends.
    progress.SetFiles(nullptr);
}

TEST(AddToDBFiles, ExcludeWordsAndVolumeNames)
{
    const QStringList files{QStringLiteral("/m/Back/cover.jpg"), QStringLiteral("/m/a/back.jpg"),
                            QStringLiteral("/m/a/INLAY.png"), QStringLiteral("/m/a/front.jpg")};
    const QStringList words{QStringLiteral("back"), QString(), QStringLiteral("inlay")};
    // With case respected, "back" matches only back.jpg: the folder Back and INLAY.png differ in
    // case and stay.
    EXPECT_EQ(AddToDBFiles::WithoutExcluded(files, words, Qt::CaseSensitive),
              (QStringList{QStringLiteral("/m/Back/cover.jpg"), QStringLiteral("/m/a/INLAY.png"),
                           QStringLiteral("/m/a/front.jpg")}))
        << "an empty word excludes nothing";
    // Without regard to case "/m/Back/cover.jpg" goes too, although its file name holds no
    // excluded word: the words are sought in the folder part of the path as well.
    EXPECT_EQ(AddToDBFiles::WithoutExcluded(files, words, Qt::CaseInsensitive),
              QStringList{QStringLiteral("/m/a/front.jpg")});

    libraryqueries::Library lib;
    QString library;
    QString volume;
    AddToDBFiles::LibraryVolumeNames(lib.db(), 2, library, volume);
    EXPECT_EQ(library + QLatin1Char('|') + volume, QStringLiteral("Lib|Vol2"));
    // The same two strings are passed again while they still hold "Lib" and "Vol2". An id that
    // finds nothing must empty both, not leave the earlier names standing.
    AddToDBFiles::LibraryVolumeNames(lib.db(), -1, library, volume);
    EXPECT_EQ(library + QLatin1Char('|') + volume, QStringLiteral("|"));
}
