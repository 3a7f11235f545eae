// The add-to-database wizard offscreen, driven by its buttons: folders of tagged
// files into a library and volume made on its own page, the albums' covers
// proposed and stored; the ways through the pages; the picture options; Cancel on
// the pictures page; what it remembers when it closes.
#include "AddToDBWizardSupport.h"

#include "foundation/core/RegZelvar.h"
#include "tagmodel/oggwma/OggPictureFiles.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace dialogtest;
using namespace picturestest;
using namespace addtodbtest;

// The whole way through the wizard in one run: five folders of ten tracks give 50 file rows and
// five album rows. SetUp has both picture options on and the welcome page off, so the wizard opens
// on the files page and has the pictures page still ahead after adding.
TEST_F(WizardTest, FoldersOfAlbumsGoInWithTheirCoversEndToEnd)
{
    // cover.jpg and Back.jpg of an album have the same colour, so a stored thumbnail cannot tell
    // which of the two was taken. That is why the proposed paths are compared further down, and
    // not just the pictures.
    writeAlbums(5, 10);
    QStringList words;
    // The later check that Back.jpg is never offered rests on this word being in the list, so the
    // test stops here if it is not.
    ASSERT_TRUE(standard->GetPictureExcludeWords(words));
    ASSERT_TRUE(words.contains(QStringLiteral("back"))) << "the default exclude words";
    // Starts one level above the folder chosen next, so that finding "Albums" in this setting
    // afterwards proves the choice was stored.
    settings().SetALWLastPath(music());

    show();
    ASSERT_EQ(page(), TAddToDBWizardDialog::FilesPageIndex);
    EXPECT_TRUE(files().AvoidDuplicatesCheckBox->isChecked()) << "checked at every start";
    EXPECT_FALSE(wizard->NextButton->isEnabled()) << "nothing to add yet";
    EXPECT_EQ(files().SelectedLibVolLabel->text(), QStringLiteral("(no library), (no volume)"));

    addFolder(music(QStringLiteral("Albums")));
    EXPECT_EQ(rows().size(), 50);
    EXPECT_EQ(rows().first(), albumFolder(1) + QStringLiteral("/01 Track.mp3"));
    EXPECT_EQ(files().Folders, QStringList{music(QStringLiteral("Albums"))});
    EXPECT_EQ(settings().GetALWLastPath(), music(QStringLiteral("Albums")));
    EXPECT_TRUE(wizard->NextButton->isEnabled());

    // No library remembered: the library/volume page, where both are made new.
    next();
    ASSERT_EQ(page(), TAddToDBWizardDialog::LibraryVolumePageIndex);
    TSelectLibraryVolumePageFrame &choose = *wizard->LibraryVolumePage();
    EXPECT_FALSE(wizard->NextButton->isEnabled());
    // The answer has to be armed before the click, because the click opens a modal dialog that
    // waits for it. The same order holds for the volume below.
    nameNextDialog(QStringLiteral("Records"));
    QTest::mouseClick(choose.NewLibraryButton, Qt::LeftButton);
    EXPECT_FALSE(wizard->NextButton->isEnabled()) << "a library alone is no choice";
    nameNextDialog(QStringLiteral("Shelf"));
    QTest::mouseClick(choose.NewVolumeButton, Qt::LeftButton);
    // Looked up by name because the new library's id is not known beforehand. The last line of the
    // test compares it with 1, the id of the library that was there from the start.
    const int libraryId = lib.scalar(QStringLiteral("SELECT collection_id FROM tblCollections "
                                                    "WHERE DisplayName = 'Records'"))
                              .toInt();
    const int volumeId =
        lib.scalar(QStringLiteral("SELECT alias_id FROM tblAliases WHERE DisplayName = 'Shelf'")).toInt();
    // A query without a result converts to 0, so this stops the test before the counts below would
    // search for a volume that does not exist.
    ASSERT_GT(volumeId, 0);
    EXPECT_EQ(wizard->GetVolumeId(), volumeId);
    EXPECT_TRUE(wizard->IsLibraryVolumeChosen());
    ASSERT_TRUE(wizard->NextButton->isEnabled());

    next();
    ASSERT_EQ(page(), TAddToDBWizardDialog::PicturesPageIndex) << "added, then the pictures";
    // The rows are there while the pictures page is still open: the files are stored by the step
    // that leads to this page, not by Finish. Counting by alias_id also shows that they went to
    // the new volume and not to one of the two old ones.
    EXPECT_EQ(
        lib.scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE alias_id = ?"), {volumeId}).toInt(),
        50);
    EXPECT_FALSE(wizard->PreviousButton->isEnabled());
    EXPECT_EQ(wizard->NextButton->text(), m_engine->GetText(QStringLiteral("Misc Strings"), 34));
    TAddToDBPicturesWizardPageFrame &picturesPage = *wizard->PicturesPage();
    ASSERT_EQ(picturesPage.RowCount(), 5);
    // The album number is cut out of the name, "Album 3" giving 3, and leads to that album's own
    // folder. The check therefore does not depend on the order of the rows and fails if two albums
    // swap covers.
    for (const TAlbumPictureRow &row : picturesPage.Pictures().Rows) {
        const int album = row.Album.mid(QStringLiteral("Album ").size()).toInt();
        EXPECT_EQ(row.PictureFile, albumFolder(album) + QStringLiteral("/cover.jpg"))
            << row.Album.toStdString();
    }
    for (const QString &choice : std::as_const(picturesPage.ChoiceList))
        EXPECT_FALSE(choice.contains(QStringLiteral("Back.jpg"))) << "excluded by the word back";
    EXPECT_FALSE(wizard->IsFinishing());

    next();
    EXPECT_TRUE(wizard->IsFinishing());
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    // Still 50, so the second press of Next stored pictures without adding the files again.
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 50);
    EXPECT_EQ(albumsWithThumbnail(), 5);
    for (int a = 1; a <= 5; ++a) {
        const QByteArray thumbnail =
            lib.scalar(QStringLiteral("SELECT Picture FROM tblPictures WHERE Album = ?"),
                       {QStringLiteral("Album %1").arg(a)})
                .toByteArray();
        EXPECT_EQ(JpegCodec::PictureSize(thumbnail), QSize(64, 64)) << a;
    }
    // One path for five album folders: what is recorded is the folder the user added, not the
    // folders found below it.
    EXPECT_EQ(volumePaths(), QStringList{music(QStringLiteral("Albums"))});

    // The choice is read back only after the wizard is destroyed, as its destruction is enough to
    // write these settings.
    wizard.reset();
    EXPECT_EQ(settings().GetADBWLastLibrary(), QStringLiteral("Records"));
    EXPECT_EQ(settings().GetADBWLastVolume(), QStringLiteral("Shelf"));
    // True goes with a checked "Do not add existing files" box: the setting holds the state of the
    // box, the reverse of what its name suggests.
    EXPECT_TRUE(settings().GetALWAddDuplicates());
    EXPECT_FALSE(bool(lib.module->OnAddProgress)) << "no later run calls a freed page";
    EXPECT_GT(libraryId, 1);
}

// Where Next on the files page leads: straight to adding with a chosen volume
// (preset by the caller, remembered from the last run, or picked with Select...),
// else to the library/volume page, whose Back returns to the files page.
TEST_F(WizardTest, NextOnTheFilesPageFollowsTheChosenVolume)
{
    const QString file = lib.write(QStringLiteral("one/a.mp3"), {"A", "T", "Solo", "", "1"});
    // With both options off no pictures page follows, so a case that goes straight to adding ends
    // with the wizard finishing on the first press of Next.
    setPictureOptions(false, false);
    struct Case {
        const char *name;
        // Either function may be left empty with {}; the loop tests it before the call, since
        // calling an empty std::function throws.
        std::function<void(TAddToDBWizardDialog &)> before; // before showing
        std::function<void()> onFilesPage;
        bool straightToAdding;
        QString label;
    };
    const auto preset = [](int libraryId, int volumeId) {
        return [libraryId, volumeId](TAddToDBWizardDialog &w) {
            w.SetLibraryId(libraryId);
            w.SetVolumeId(volumeId);
        };
    };
    // This writes settings and leaves the dialog alone. It runs after the wizard is created but
    // before it is shown, so the two "remembered" cases pass only if the wizard reads the settings
    // no earlier than when it is shown.
    const auto remembered = [this](const QString &library, const QString &volume) {
        return [this, library, volume](TAddToDBWizardDialog &) {
            settings().SetADBWLastLibrary(library);
            settings().SetADBWLastVolume(volume);
        };
    };
    // Expected also for "preset library only" and for a remembered volume that is gone: a library
    // without a volume is shown as no choice at all, not as half of one.
    const QString none = QStringLiteral("(no library), (no volume)");
    const QList<Case> cases = {
        {"preset volume", preset(1, 2), {}, true, QStringLiteral("Lib, Vol2")},
        {"preset library only", preset(1, -1), {}, false, none},
        {"remembered",
         remembered(QStringLiteral("Lib"), QStringLiteral("Vol1")),
         {},
         true,
         QStringLiteral("Lib, Vol1")},
        {"remembered but gone",
         remembered(QStringLiteral("Lib"), QStringLiteral("Removed")),
         {},
         false,
         none},
        {"picked with Select...",
         {},
         [this] {
             // Armed before the click below, which opens the dialog. Library 1 with volume 2 is
             // what gives the label "Lib, Vol2".
             onNextModal([](QWidget *modal) {
                 auto *form = modalAs<TSelectVolumeDialogForm>(modal);
                 ASSERT_TRUE(form);
                 form->Page->SelectLibraryVolume(1, 2);
                 QTest::mouseClick(form->OKButton, Qt::LeftButton);
             });
             QTest::mouseClick(files().findChild<QToolButton *>(QStringLiteral("SelectLibraryVolumeButton")),
                               Qt::LeftButton);
         },
         true,
         QStringLiteral("Lib, Vol2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each wizard writes its choice when it is destroyed, so the case before would leak into
        // this one. After "preset volume", for instance, "preset library only" would find Lib and
        // Vol2 remembered. Clearing must come before c.before, which may fill the settings again.
        settings().SetADBWLastLibrary(QString());
        settings().SetADBWLastVolume(QString());
        auto *created = TAddToDBWizardDialog::CreateWithFiles(nullptr, {file}, QString());
        if (c.before)
            c.before(*created);
        show(created);
        ASSERT_EQ(page(), TAddToDBWizardDialog::FilesPageIndex);
        if (c.onFilesPage)
            c.onFilesPage();
        EXPECT_EQ(files().SelectedLibVolLabel->text(), c.label);
        ASSERT_TRUE(wizard->NextButton->isEnabled());
        next();
        if (c.straightToAdding) {
            EXPECT_TRUE(wizard->IsFinishing()) << "added; no picture step with both options off";
            // Exactly one row is expected in each case that adds, which relies on the table being
            // emptied at the end of the loop.
            EXPECT_EQ(
                lib.scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE filename = 'a.mp3'")).toInt(),
                1);
        } else {
            EXPECT_EQ(page(), TAddToDBWizardDialog::LibraryVolumePageIndex);
            EXPECT_TRUE(wizard->PreviousButton->isEnabled());
            // Going back must leave the wizard usable: the files page is visible again and the run
            // has not been marked as finishing.
            back();
            EXPECT_EQ(page(), TAddToDBWizardDialog::FilesPageIndex);
            EXPECT_TRUE(files().isVisible());
            EXPECT_FALSE(wizard->IsFinishing());
        }
        // The wizard goes first, so that its last choice is written before the next case clears
        // it. Then the rows are deleted; otherwise the row that "preset volume" put into volume 2
        // would be counted along with the one "remembered" puts into volume 1.
        wizard.reset();
        db().Exec(QStringLiteral("DELETE FROM tblDetail"));
    }
}

// The box is followed through two wizards: the first is opened with the setting off and checks the
// box, the second has to start on the files page because of it.
TEST_F(WizardTest, TheWelcomePageIsSkippedWhenItsBoxSaysSo)
{
    const QString key = TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Add To DB Wizard");
    // Undoes what SetUp set for every test of this fixture; without it the wizard would open on
    // the files page.
    settings().SetDoNotShowFirstPage(key, false);
    show();
    ASSERT_EQ(page(), TAddToDBWizardDialog::WelcomePageIndex);
    EXPECT_TRUE(wizard->WelcomePage()->EmbeddedWB->toPlainText().contains(QStringLiteral("Add To Library")));
    EXPECT_FALSE(wizard->PreviousButton->isEnabled());
    next();
    EXPECT_EQ(page(), TAddToDBWizardDialog::FilesPageIndex);
    EXPECT_EQ(wizard->ATTitlePanel->Title(), QStringLiteral("Files to add"));
    back();
    EXPECT_EQ(page(), TAddToDBWizardDialog::WelcomePageIndex);
    wizard->WelcomePage()->HideStartDialogCheckBox->setChecked(true);
    // Destroying the wizard writes the state of the box, so the setting can be read only after
    // this line.
    wizard.reset();
    EXPECT_TRUE(settings().GetDoNotShowFirstPage(key));
    show();
    EXPECT_EQ(page(), TAddToDBWizardDialog::FilesPageIndex);
    EXPECT_TRUE(files().isVisible());
}

TEST_F(WizardTest, BothPictureOptionsOffFinishesRightAfterAdding)
{
    writeAlbums(2, 3);
    setPictureOptions(false, false);
    showPreset(1, 1);
    addFolder(music(QStringLiteral("Albums")));
    ASSERT_EQ(rows().size(), 6);
    // Cover files were gathered from the folder, so it is the options that keep the pictures page
    // away and not a lack of candidates.
    ASSERT_FALSE(files().PictureFiles.isEmpty());
    next();
    EXPECT_TRUE(wizard->IsFinishing());
    EXPECT_FALSE(wizard->isVisible());
    // The page object exists even when the wizard never shows it, so its visibility and row count
    // can be asked for after the run.
    EXPECT_FALSE(wizard->PicturesPage()->isVisible());
    EXPECT_EQ(wizard->PicturesPage()->RowCount(), 0) << "no pictures page";
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 6);
    EXPECT_EQ(albumsWithThumbnail(), 0);
    EXPECT_TRUE(volumePaths().isEmpty()) << "folders are recorded only with the pictures";
}

TEST_F(WizardTest, PicturesFromTheTagsAloneNeedNoMatching)
{
    // With apic set, each track carries a cover in the inverse of its album's colour: Album 1 is
    // 0x101010 on disk and 0xEFEFEF in the tags. The cover.jpg files are there as well and must be
    // left unused.
    writeAlbums(2, 2, true);
    setPictureOptions(false, true);
    // The last argument is the folder the files came from. It supplies the picture candidates
    // checked below and is the path recorded for the volume at the end.
    auto *created = TAddToDBWizardDialog::CreateWithFiles(
        nullptr,
        {albumFolder(1) + QStringLiteral("/01 Track.mp3"), albumFolder(1) + QStringLiteral("/02 Track.mp3"),
         albumFolder(2) + QStringLiteral("/01 Track.mp3"), albumFolder(2) + QStringLiteral("/02 Track.mp3")},
        music(QStringLiteral("Albums")));
    int matchers = 0;
    // Replaces the page's matcher factory with one that counts its calls. It has to be in place
    // before Next, which fills the pictures page; a count of zero then proves that no matcher was
    // even built.
    created->PicturesPage()->MakeMatcher = [&matchers] {
        ++matchers;
        return std::make_unique<TAlbumMatcher>(QString(), TAlbumMatcherSettings{});
    };
    showPreset(1, 2, created);
    ASSERT_FALSE(files().PictureFiles.isEmpty()) << "the folder's covers are candidates";
    next();
    ASSERT_EQ(page(), TAddToDBWizardDialog::PicturesPageIndex);
    const QStringList proposed = pictures(*wizard->PicturesPage());
    ASSERT_EQ(proposed.size(), 2);
    // A cover from a tag has no file of its own, so it is written to the temp folder and proposed
    // by that path. The file must still exist now, because Finish has yet to store it.
    for (const QString &picture : proposed) {
        EXPECT_TRUE(picture.startsWith(lib.home.file(QStringLiteral("temp/")))) << picture.toStdString();
        EXPECT_TRUE(QFile::exists(picture));
    }
    EXPECT_EQ(matchers, 0);
    EXPECT_TRUE(wizard->PicturesPage()->ChoiceList.isEmpty()) << "nothing was matched";

    next();
    EXPECT_TRUE(wizard->IsFinishing());
    EXPECT_EQ(albumsWithThumbnail(), 2);
    EXPECT_EQ(volumePaths(), QStringList{music(QStringLiteral("Albums"))});
}

TEST_F(WizardTest, CancelOnThePicturesPageKeepsTheFilesAndStoresNothingElse)
{
    writeAlbums(3, 2);
    showPreset(1, 1);
    addFolder(music(QStringLiteral("Albums")));
    next();
    ASSERT_EQ(page(), TAddToDBWizardDialog::PicturesPageIndex);
    // All three proposals are covers from the folders, so there was something to store and the
    // zero thumbnails after Cancel mean something.
    EXPECT_EQ(pictures(*wizard->PicturesPage()).filter(QStringLiteral("cover.jpg")).size(), 3);
    ASSERT_TRUE(wizard->CancelButton->isEnabled());

    QTest::mouseClick(wizard->CancelButton, Qt::LeftButton);
    EXPECT_FALSE(wizard->isVisible());
    // The dialog counts as rejected although its six files stay in the library: Cancel on this
    // page gives up the pictures and the recorded folder, but does not take back the add.
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_FALSE(wizard->IsFinishing());
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 6);
    EXPECT_EQ(albumsWithThumbnail(), 0);
    EXPECT_TRUE(volumePaths().isEmpty());
}

TEST_F(WizardTest, ClosingRemembersTheChoiceAndTheDuplicatesBox)
{
    // All three values differ from what is expected after closing, so the checks can pass only if
    // the wizard overwrites them.
    settings().SetADBWLastLibrary(QStringLiteral("old"));
    settings().SetADBWLastVolume(QStringLiteral("old"));
    settings().SetALWAddDuplicates(false);
    show();
    QTest::mouseClick(wizard->CancelButton, Qt::LeftButton);
    wizard.reset();
    // Closing without a choice empties the remembered names instead of keeping the old ones.
    EXPECT_EQ(settings().GetADBWLastLibrary(), QString()) << "no library chosen";
    EXPECT_EQ(settings().GetADBWLastVolume(), QString());
    EXPECT_TRUE(settings().GetALWAddDuplicates()) << "the box is checked at the start";

    show();
    // The box is checked at every start, so one click unchecks it.
    files().AvoidDuplicatesCheckBox->click();
    wizard->SetLibraryVolume(1, 2);
    // Destroyed without Cancel or Finish, and the settings are written all the same.
    wizard.reset();
    EXPECT_EQ(settings().GetADBWLastLibrary(), QStringLiteral("Lib"));
    EXPECT_EQ(settings().GetADBWLastVolume(), QStringLiteral("Vol2"));
    EXPECT_FALSE(settings().GetALWAddDuplicates());
}

// "&Do not add existing files" skips what the volume held before the run; without it those
// files are written again from what they hold now, never stored a second time.
TEST_F(WizardTest, TheDuplicatesBoxSkipsFilesTheVolumeHasAlready)
{
    const QString a = lib.write(QStringLiteral("d/a.mp3"), {"A", "T1", "Dup", "", "1"});
    const QString b = lib.write(QStringLiteral("d/b.mp3"), {"A", "T2", "Dup", "", "2"});
    setPictureOptions(false, false);
    // The first run adds both files. Before the second, a.mp3 gets the title "Retitled" on disk,
    // yet the row must keep "T1" because the box is checked. The third run has the box unchecked
    // and must bring in the new title.
    const struct {
        bool avoid;
        const char *titleOfA;
    } runs[] = {{true, "T1"}, {true, "T1"}, {false, "Retitled"}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.avoid);
        showPreset(1, 1, TAddToDBWizardDialog::CreateWithFiles(nullptr, {a, b}, QString()));
        if (!run.avoid)
            files().AvoidDuplicatesCheckBox->click();
        next();
        ASSERT_TRUE(wizard->IsFinishing());
        wizard.reset();
        // Two rows after every run, so reading a file again updates its row and does not add
        // another.
        EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 2);
        EXPECT_EQ(lib.scalar(QStringLiteral("SELECT title FROM tblDetail WHERE filename = 'a.mp3'")).toString(),
                  QString::fromLatin1(run.titleOfA));
        // Changed after the first run.
        lib.write(QStringLiteral("d/a.mp3"), {"A", "Retitled", "Dup", "", "1"});
    }
    // The album's file count is 2 after three runs over the same two files, so a repeated add does
    // not count them twice.
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE album = 'Dup'")).toInt(), 2);
}

// A file added, given another album in its tags and added again (existing files not
// skipped) is filed as a first add files it: on a new album of that name. The album it
// left keeps its other file and is counted again.
TEST_F(WizardTest, AFileAddedAgainAfterItsAlbumChangedGoesToTheNewAlbum)
{
    writeAlbums(1, 2);
    setPictureOptions(false, false);
    const QString retagged = albumFolder(1) + QStringLiteral("/01 Track.mp3");
    // Run 0 is the first add, with the box checked. Run 1 adds the same two paths with the box
    // unchecked, after the tags of the first track have changed.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        showPreset(1, 1,
                   TAddToDBWizardDialog::CreateWithFiles(
                       nullptr, {retagged, albumFolder(1) + QStringLiteral("/02 Track.mp3")}, QString()));
        if (run == 1)
            files().AvoidDuplicatesCheckBox->click();
        next();
        ASSERT_TRUE(wizard->IsFinishing());
        wizard.reset();
        // Takes effect between the runs: run 1 finds "New album" in the tags. After run 1 it
        // writes the same tags once more, which changes nothing checked below.
        lib.write(QStringLiteral("Albums/Album 1/01 Track.mp3"),
                  {"Artist 1", "Track 1", "New album", "2001", "1"});
    }

    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 2);
    // Puts the album text of each file's row beside the name of the album row it points to. A file
    // whose text was updated but whose PictureID was not would show as "New album on Album 1".
    EXPECT_EQ(lib.column(QStringLiteral("SELECT d.filename || ' ' || d.album || ' on ' || p.Album FROM tblDetail d "
                                        "JOIN tblPictures p ON p.Pic_ID = d.PictureID ORDER BY d.filename"))
                  .join(QStringLiteral(", ")),
              QStringLiteral("01 Track.mp3 New album on New album, 02 Track.mp3 Album 1 on Album 1"));
    // Each entry is the album's name, its file count and its artist, so "Album 1 1 Artist 1" means
    // one file left on Album 1. Pic_ID order puts the album made first in front.
    EXPECT_EQ(lib.column(QStringLiteral("SELECT Album || ' ' || NumFiles || ' ' || Artist FROM tblPictures "
                                        "ORDER BY Pic_ID"))
                  .join(QStringLiteral(", ")),
              QStringLiteral("Album 1 1 Artist 1, New album 1 Artist 1"));
}

namespace {

// The collection of the six artists: each has an album whose cover is embedded in its
// files and one whose cover is the folder.jpg beside its files. The files of three
// artists are Ogg Vorbis, the others' MP3.
struct Collection {
    // What was written for one album, kept so that the proposed and stored pictures can be
    // compared with it later.
    struct Album {
        QString name;
        QString folder;
        quint32 colour = 0;
        bool embedded = false;
    };
    QList<Album> albums;

    // Gives null for a name that was never written. The pointer leads into the list, so it holds
    // only as long as albums is not changed.
    const Album *find(const QString &name) const
    {
        for (const Album &album : albums)
            if (album.name == name)
                return &album;
        return nullptr;
    }
};

// The colour of the middle of a stored thumbnail.
quint32 thumbnailColour(const QByteArray &thumbnail)
{
    const JpegCodec::TPixels pixels = JpegCodec::DecodeScaled(thumbnail, QSize(64, 64));
    // An unreadable thumbnail counts as white once colourDistance has masked it. The album colours
    // are fully saturated and so have a channel at or near 0, which puts white far outside the
    // tolerance and makes the check fail as it should.
    if (pixels.IsNull())
        return 0xFFFFFFFFu;
    // The pixels lie row by row, so the middle of a 64 by 64 picture is at 32 * 64 + 32 = 2080.
    // The mask drops the top byte, leaving a value that compares with the album colours.
    return pixels.Data[size_t(pixels.Height / 2) * size_t(pixels.Width) + size_t(pixels.Width / 2)] &
           0xFFFFFFu;
}

// The largest difference in any one channel, not the sum of the three: 0xE60000 against 0xE01005
// differs by 6, 16 and 5 and gives 16.
int colourDistance(quint32 a, quint32 b)
{
    int d = 0;
    for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

} // namespace

// Six artists with two albums each: the covers embedded in the files (an MP3's attached
// picture, an Ogg file's METADATA_BLOCK_PICTURE comment) and the folder.jpg beside the
// files of the others. Every album gets its own picture, never its sibling's.
TEST_F(WizardTest, EveryAlbumGetsItsOwnCoverWhetherEmbeddedInMp3OrOggOrBesideItsFiles)
{
    Collection collection;
    const char *artists[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"};
    for (int a = 0; a < 6; ++a) {
        const QString artist = QString::fromLatin1(artists[a]);
        // Odd positions are Ogg, so Beta, Delta and Zeta; the others are MP3.
        const bool ogg = a % 2 == 1;
        for (int n = 1; n <= 2; ++n) {
            Collection::Album album;
            album.name = artist + (n == 1 ? QStringLiteral(" Album One") : QStringLiteral(" Album Two"));
            album.folder = QStringLiteral("Collection/%1/%2").arg(artist, album.name);
            // Twelve hues 30 degrees apart, from 0 and 30 for Alpha to 300 and 330 for Zeta.
            // Neighbours differ by about 115 in one channel, so a cover that went to the wrong
            // album cannot pass for the right one.
            album.colour = QColor::fromHsv((a * 60 + (n - 1) * 30) % 360, 255, 230).rgb() & 0xFFFFFFu;
            album.embedded = n == 1;
            const QByteArray picture = albumview::solidJpeg(48, 48, album.colour);
            for (int t = 1; t <= 2; ++t) {
                const QString file = QStringLiteral("%1/%2 Track.%3")
                                         .arg(album.folder)
                                         .arg(t, 2, 10, QLatin1Char('0'))
                                         .arg(ogg ? QStringLiteral("ogg") : QStringLiteral("mp3"));
                if (ogg) {
                    QList<QByteArray> entries = {
                        "ARTIST=" + artist.toLatin1(), "ALBUM=" + album.name.toLatin1(),
                        "TITLE=Track " + QByteArray::number(t), "TRACKNUMBER=" + QByteArray::number(t)};
                    if (album.embedded)
                        entries << oggtest::frontCoverEntry(picture);
                    const QString path = music(file);
                    // The Ogg files are written directly and not through lib.write, so their
                    // folder has to be made first.
                    QDir().mkpath(QFileInfo(path).absolutePath());
                    ASSERT_TRUE(zvtest::writeAll(path, oggtest::oggWithComments(entries)));
                } else {
                    addfiles::Tags tags(artist.toLatin1(), "Track " + QByteArray::number(t),
                                        album.name.toLatin1(), "2001", QByteArray::number(t));
                    if (album.embedded)
                        tags.extraFrames = frontCoverFrame(picture);
                    lib.write(file, tags);
                }
            }
            // Each album has its cover in one place only, in the tags or beside the files. A
            // picture taken from any other place is therefore a sibling's or another artist's.
            if (!album.embedded)
                cover(album.folder + QStringLiteral("/folder.jpg"), album.colour);
            collection.albums << album;
        }
    }
    showPreset(1, 1);
    addFolder(music(QStringLiteral("Collection")));
    // Six artists with two albums of two tracks each make 24 files, and twelve album rows on the
    // pictures page.
    ASSERT_EQ(rows().size(), 24);
    next();

    ASSERT_EQ(page(), TAddToDBWizardDialog::PicturesPageIndex) << qPrintable(wizard->FailureText());
    TAddToDBPicturesWizardPageFrame &picturesPage = *wizard->PicturesPage();
    ASSERT_EQ(picturesPage.RowCount(), 12);
    for (const TAlbumPictureRow &row : picturesPage.Pictures().Rows) {
        SCOPED_TRACE(row.Album.toStdString());
        const Collection::Album *album = collection.find(row.Album);
        ASSERT_TRUE(album);
        if (album->embedded) {
            EXPECT_TRUE(row.PictureFile.startsWith(lib.home.file(QStringLiteral("temp/"))))
                << row.PictureFile.toStdString();
            // Compared byte for byte: the embedded picture must come out of MP3 and Ogg files
            // exactly as it went in, not encoded anew.
            EXPECT_EQ(zvtest::readAll(row.PictureFile), albumview::solidJpeg(48, 48, album->colour));
        } else {
            EXPECT_EQ(row.PictureFile, music(album->folder + QStringLiteral("/folder.jpg")));
        }
    }
    EXPECT_EQ(picturesPage.SummaryPanel->text(),
              FormatLogText(m_engine->GetText(QStringLiteral("Misc Strings"), 76), {12, 0}));

    next();
    ASSERT_TRUE(wizard->IsFinishing());
    EXPECT_EQ(albumsWithThumbnail(), 12);
    for (const Collection::Album &album : collection.albums) {
        SCOPED_TRACE(album.name.toStdString());
        const quint32 colour = thumbnailColour(
            lib.scalar(QStringLiteral("SELECT Picture FROM tblPictures WHERE Album = ?"), {album.name})
                .toByteArray());
        // JPEG coding and scaling shift a colour a little, so an exact match cannot be asked for.
        // A distance of 24 leaves room for that and stays far below the 115 or so between
        // neighbouring albums.
        EXPECT_LE(colourDistance(colour, album.colour), 24)
            << QString::number(colour, 16).toStdString() << " for "
            << QString::number(album.colour, 16).toStdString();
    }
}

TEST_F(WizardTest, TheRunFunctionShowsTheWizardAndTellsWhetherItFinished)
{
    writeAlbums(1, 2);
    setPictureOptions(false, false);
    const QString key = TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Add To DB Wizard");
    settings().SetDoNotShowFirstPage(key, true);
    QStringList shown;
    // Arms the answer to the next wizard, so it must be called before each ExecuteAddToDBWizard,
    // which does not return until the dialog closes. The rows are copied out from inside the
    // handler because the caller never gets hold of the wizard.
    const auto clickNext = [&shown](bool finish) {
        onNextModal([&shown, finish](QWidget *modal) {
            auto *form = modalAs<TAddToDBWizardDialog>(modal);
            ASSERT_TRUE(form);
            form->FilesPage()->GetFileNames(shown);
            QTest::mouseClick(finish ? form->NextButton : form->CancelButton, Qt::LeftButton);
        });
    };
    TAddToDBWizardRequest request;
    request.Source = TAddToDBWizardRequest::Gathered;
    request.Files = {albumFolder(1) + QStringLiteral("/01 Track.mp3"),
                     albumFolder(1) + QStringLiteral("/02 Track.mp3")};
    request.Folder = albumFolder(1);
    request.LibraryId = 1;
    request.VolumeId = 2;

    // Cancelled on the files page: the function returns false and, unlike Cancel on the pictures
    // page, nothing has been added yet.
    clickNext(false);
    EXPECT_FALSE(TAddToDBWizardDialog::ExecuteAddToDBWizard(request));
    EXPECT_EQ(shown, request.Files);
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 0);

    // The same request is used a second time, now finished, and both files go to the volume it
    // names.
    clickNext(true);
    EXPECT_TRUE(TAddToDBWizardDialog::ExecuteAddToDBWizard(request));
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE alias_id = 2")).toInt(), 2);

    // The explorer's selection replaces the rows; an empty request lists nothing.
    request.Source = TAddToDBWizardRequest::Selection;
    request.Files = {albumFolder(1) + QStringLiteral("/02 Track.mp3")};
    clickNext(false);
    TAddToDBWizardDialog::ExecuteAddToDBWizard(request);
    EXPECT_EQ(shown, request.Files);
    // Files still holds the track from the run before, so Source alone decides that nothing is
    // listed. The list in shown is not empty either, so this also needs GetFileNames to replace
    // what it is given.
    request.Source = TAddToDBWizardRequest::NoFiles;
    clickNext(false);
    TAddToDBWizardDialog::ExecuteAddToDBWizard(request);
    EXPECT_TRUE(shown.isEmpty());
}

// The run's progress handler only paints, so the module calls it inside its open
// batch instead of committing before every file; every row is committed at the end
// all the same, and the wizard leaves the module as it found it.
TEST(QuietAddProgress, TheHandlerRunsInsideTheBatchAndEveryRowIsCommitted)
{
    addfiles::Library lib;
    const QStringList files = lib.writeMany(QStringLiteral("q"), 6, "Quiet");
    // A second view of the same database file, used to see from outside how many rows are
    // committed at a given moment.
    dbtest::Peek outside(lib.db().FileName(), QStringLiteral("outside"));
    ASSERT_TRUE(outside.ok());
    QList<int> written;
    QList<qint64> committed;
    lib.module->QuietAddProgress = true;
    // Called before each file with the number done so far, hence 0 to 5 for six files. Each call
    // also notes what is visible from outside, so the two lists line up entry by entry.
    lib.module->OnAddProgress = [&](int count) {
        written << count;
        committed << outside.count(QStringLiteral("tblDetail"));
    };
    ASSERT_TRUE(lib.module->AddFiles(1, files, false, false));
    EXPECT_EQ(written, (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(committed, (QList<qint64>{0, 1, 1, 1, 1, 1}))
        << "committed after the first file (events run there), then in one batch";
    // The count stood at 1 through the last call of the handler and is 6 once AddFiles has
    // returned, so the batch is committed before it returns.
    EXPECT_EQ(outside.count(QStringLiteral("tblDetail")), 6);
}

TEST_F(WizardTest, TheRunLeavesNoProgressHandlerBehind)
{
    const QString file = lib.write(QStringLiteral("h/a.mp3"), {"A", "T", "Handler", "", "1"});
    setPictureOptions(false, false);
    showPreset(1, 1, TAddToDBWizardDialog::CreateWithFiles(nullptr, {file}, QString()));
    next();
    ASSERT_TRUE(wizard->IsFinishing());
    // The flag is still set after the run has finished; it is the end of the wizard, not the end
    // of the add, that clears it together with the handler.
    EXPECT_TRUE(lib.module->QuietAddProgress) << "while the wizard lives";
    wizard.reset();
    EXPECT_FALSE(bool(lib.module->OnAddProgress));
    EXPECT_FALSE(lib.module->QuietAddProgress);
}

// The picture options decide whether the run proposes pictures; once the pictures
// page shows them, Finish stores them even when Settings... turned both off since.
TEST_F(WizardTest, FinishStoresThePicturesShownWhateverTheOptionsSayBy)
{
    writeAlbums(2, 2);
    // Takes the place of the settings dialog: when the page asks for it, both picture options are
    // turned off at once and no window opens.
    DatabaseGuiContext().ExecuteSettingsAtPage = [this](int) {
        setPictureOptions(false, false);
        return 1;
    };
    showPreset(1, 1);
    addFolder(music(QStringLiteral("Albums")));
    next();
    ASSERT_EQ(page(), TAddToDBWizardDialog::PicturesPageIndex);
    // Runs the function set above while the proposed pictures are on the page. The two assertions
    // after it make sure the wizard already sees both options off, since otherwise Finish would
    // prove nothing.
    wizard->PicturesPage()->actSettings->trigger();
    ASSERT_FALSE(wizard->LookupPictures());
    ASSERT_FALSE(wizard->LookForAPIC());
    next();
    EXPECT_TRUE(wizard->IsFinishing());
    EXPECT_EQ(albumsWithThumbnail(), 2);
    EXPECT_EQ(volumePaths(), QStringList{music(QStringLiteral("Albums"))});
}
