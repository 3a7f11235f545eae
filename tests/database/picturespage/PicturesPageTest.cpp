// The pictures page offscreen: proposing pictures (single pair, folder phase,
// matcher) as the rows show them, the row colours as painted, the commands on the
// focused row, the in-place picture editor and storing with the covers folder.
#include "PicturesPageSupport.h"

#include "database/core/AlbumMatcher.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace dialogtest;
using namespace picturestest;

namespace {

// Scores a candidate's folder name by the album it is compared with; every other text 0.
class ScriptedMeasure : public TSimilarityAbstract {
public:
    // The table is taken by value, so handing over the fixture's scores leaves them intact, and
    // each matcher made gets a measure with a table of its own.
    explicit ScriptedMeasure(QHash<QString, double> scores) : m_scores(std::move(scores)) {}
    // Both texts must be equal, case included, and also stand in the table; an equal pair without
    // an entry falls back to 0.0. With {"Near", 0.57}, "Near" against "Near" gives 0.57, while
    // "None" against "None" gives 0.
    double Similarity() override { return TextA == TextB ? m_scores.value(TextA) : 0.0; }

private:
    QHash<QString, double> m_scores;
};

// Holds one page without a wizard and counts the matchers that page asks for. Tests add rows with
// addRow, run a command on the page and read the rows back.
class PicturesPageTest : public PicturesTest {
protected:
    // The base is set up before the page is built, and TearDown goes the other way round.
    void SetUp() override
    {
        PicturesTest::SetUp();
        page = std::make_unique<TAddToDBPicturesWizardPageFrame>(nullptr);
        page->resize(700, 400);
        // The factory reads scores when it is called, not when it is set, so a test may fill them
        // after SetUp. It captures the fixture, which therefore has to outlive the page.
        page->MakeMatcher = [this] {
            ++matchers;
            auto matcher = std::make_unique<TAlbumMatcher>(QString(), TAlbumMatcherSettings{});
            // Without scripted scores the matcher keeps its own measure, and the real names are
            // compared.
            if (!scores.isEmpty())
                matcher->SetMeasure(std::make_unique<ScriptedMeasure>(scores));
            return matcher;
        };
    }
    void TearDown() override
    {
        page.reset();
        PicturesTest::TearDown();
    }

    // The id is the album's name in braces, so the row "A" carries "{A}", the id under which the
    // storing tests also enter that album in the library. The row goes to the page alone; nothing
    // is entered in the library here.
    void addRow(const QString &album, const QString &picture = QString(), int volumeId = 1)
    {
        page->AddAlbum(TAddTempItem{QStringLiteral("Artist of ") + album, album, picture,
                                    QStringLiteral("{%1}").arg(album)},
                       volumeId);
    }
    // Builds the expected text from the same string table instead of a literal, so the tests do
    // not depend on its wording. The second number counts the rows that have no picture:
    // summary(4, 1) means four albums, one of them without.
    QString summary(int rows, int without) const
    {
        // One album has a text of its own.
        return FormatLogText(m_engine->GetText(QStringLiteral("Misc Strings"), rows == 1 ? 100 : 76),
                             {rows, without});
    }
    // F2 on the focused cell; the in-place editor it opened, or null (an editor
    // closed before is gone by then).
    QComboBox *openEditor() const
    {
        QTest::keyClick(page->VSTPictures, Qt::Key_F2);
        // The view releases a closed editor with deleteLater, which waits for an event loop.
        // Without this flush findChild could return the editor of the previous step instead of the
        // new one, or find one where none was opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->VSTPictures->findChild<QComboBox *>();
    }
    void showActive()
    {
        // Keyboard focus needs an active window, so tests that send keys to the list or check its
        // focused row's commands call this first.
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    std::unique_ptr<TAddToDBPicturesWizardPageFrame> page;
    QHash<QString, double> scores;
    int matchers = 0;
};

} // namespace

TEST_F(PicturesPageTest, OneAlbumTakesTheOnlyCandidateWithoutScoring)
{
    addRow(QStringLiteral("Abbey Road"));
    // Nothing in the path resembles "Abbey Road": the picture is taken because there is one row
    // and one candidate.
    page->MatchPictures({QStringLiteral("/p/zzz/qqq.png")}, false);
    EXPECT_EQ(pictures(*page), QStringList{QStringLiteral("/p/zzz/qqq.png")});
    EXPECT_EQ(matchers, 0) << "the matcher is never made";
    EXPECT_EQ(page->SummaryPanel->text(), summary(1, 0));

    // With keepPreset nothing at all happens.
    page->Pictures().Rows.first().PictureFile.clear();
    // The row was emptied by hand just before, so a proposal made in spite of keepPreset would
    // show up as a filled row.
    page->MatchPictures({QStringLiteral("/p/zzz/qqq.png")}, true);
    EXPECT_EQ(pictures(*page), QStringList{QString()});
}

TEST_F(PicturesPageTest, FolderPhaseComesBeforeScoringAndMatchingSortsTheRows)
{
    // The album's file lies in x/A/CD1 and the candidate cover one level up in x/A, so the folder
    // phase has to look above the file's own folder.
    album(QStringLiteral("In Folder"), QStringLiteral("{F}"), {music(QStringLiteral("x/A/CD1"))});
    album(QStringLiteral("Near"), QStringLiteral("{N}"), {});
    addRow(QStringLiteral("None"));
    addRow(QStringLiteral("Near"));
    addRow(QStringLiteral("Good"));
    addRow(QStringLiteral("In Folder"));
    // The keys are album names that also occur as candidate folders: /m/Good/g.jpg scores 1.0 for
    // "Good". The 0.57 for "Near" is enough to be given the picture but low enough to be shown as
    // a close call. "In Folder" and "None" have no entry and score 0.
    scores = {{QStringLiteral("Good"), 1.0}, {QStringLiteral("Near"), 0.57}};
    const QString folderCover = music(QStringLiteral("x/A/cover.jpg"));
    const QStringList candidates{folderCover, QStringLiteral("/m/Near/n.jpg"),
                                 QStringLiteral("/m/Good/g.jpg")};
    page->MatchPictures(candidates, false);

    // One matcher serves all the rows of a run.
    EXPECT_EQ(matchers, 1);
    QStringList order;
    for (const TAlbumPictureRow &row : page->Pictures().Rows)
        order << row.Album + QLatin1Char('=') + row.PictureFile;
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("Good=/m/Good/g.jpg"), QStringLiteral("In Folder=") + folderCover,
                           QStringLiteral("Near=/m/Near/n.jpg"), QStringLiteral("None=")}))
        << "matched, close calls, no match; the folder's cover went by folder, not by its score";
    // The choices start with an empty entry, which stands for no picture, followed by the
    // candidates in the order they were passed.
    EXPECT_EQ(page->ChoiceList, QStringList{QString()} + candidates);
    EXPECT_EQ(page->GetPictureChoices(), (QStringList{QString()} + candidates).join(QLatin1Char('\n')));
    EXPECT_EQ(page->SummaryPanel->text(), summary(4, 1));

    // As painted: the top right corner of each artist cell, away from its text.
    page->show();
    // A selected or current row would be painted in highlight colours, which would hide the row
    // colour sampled below.
    page->VSTPictures->selectionModel()->clear();
    page->VSTPictures->setCurrentIndex(QModelIndex());
    const QImage painted = page->VSTPictures->viewport()->grab().toImage();
    // In the order of the sorted rows: "Good" and "In Folder" are white, "Near" has the close call
    // colour, "None" the colour for no match.
    const QColor expected[] = {Qt::white, Qt::white, QApplication::palette().color(QPalette::ToolTipBase),
                               TAlbumPictureModel::NoMatchColor};
    for (int row = 0; row < 4; ++row) {
        const QRect cell =
            page->VSTPictures->visualRect(page->Model->index(row, TAlbumPictureModel::ArtistColumn));
        const QPoint at(cell.right() - 3, cell.top() + 1);
        // The cell's rectangle is in logical pixels, the grabbed image in physical ones. At a
        // ratio of 2 the point (100, 21) is read at (200, 42).
        const qreal ratio = painted.devicePixelRatio();
        EXPECT_EQ(painted.pixelColor(int(at.x() * ratio), int(at.y() * ratio)).rgb(), expected[row].rgb())
            << "row " << row;
    }
    // The loop compares the painted row with the constant itself, so the colour's value is pinned
    // separately here.
    EXPECT_EQ(TAlbumPictureModel::NoMatchColor, QColor(245, 205, 205));
}

// The folder.jpg beside one album's files is that album's: its sibling, whose cover
// is only embedded in files that gave none, gets no picture rather than this one,
// however close the two names, and alone on the page does not take it either.
TEST_F(PicturesPageTest, AnAlbumIsNotGivenTheCoverBesideItsSiblingsFiles)
{
    // The names differ in their last word alone, so by name the sibling's cover would be a close
    // match for the other album.
    const QString one = QStringLiteral("Delta Album One");
    const QString two = QStringLiteral("Delta Album Two");
    album(one, QStringLiteral("{%1}").arg(one), {music(QStringLiteral("Delta/") + one)});
    album(two, QStringLiteral("{%1}").arg(two), {music(QStringLiteral("Delta/") + two)});
    const QString sibling = cover(QStringLiteral("Delta/%1/folder.jpg").arg(two));
    addRow(one);
    addRow(two);
    // No scores are scripted in this test, so the matcher compares the names with its own measure.
    page->MatchPictures({sibling}, false);
    QStringList shown;
    for (const TAlbumPictureRow &row : page->Pictures().Rows)
        shown << row.Album + QLatin1Char('=') + row.PictureFile;
    // "One" was added first but comes last, because the matched row is sorted ahead of the one
    // without a picture.
    EXPECT_EQ(shown.join(QStringLiteral(", ")),
              two + QLatin1Char('=') + sibling + QStringLiteral(", ") + one + QLatin1Char('='));
    EXPECT_EQ(page->SummaryPanel->text(), summary(2, 1));

    // A fresh page with one row and one candidate meets the shortcut that takes a lone candidate
    // without scoring; the cover beside another album's files must be refused there too.
    page = std::make_unique<TAddToDBPicturesWizardPageFrame>(nullptr);
    addRow(one);
    page->MatchPictures({sibling}, false);
    EXPECT_EQ(pictures(*page), QStringList{QString()});
    EXPECT_EQ(page->SummaryPanel->text(), summary(1, 1));
}

TEST_F(PicturesPageTest, DeleteClearsTheFocusedRowAndClearAllEveryRow)
{
    addRow(QStringLiteral("A"), QStringLiteral("/p/a.jpg"));
    addRow(QStringLiteral("B"), QStringLiteral("/p/b.jpg"));
    addRow(QStringLiteral("C"), QStringLiteral("/p/c.jpg"));
    // The verdict is set by hand on a row that has a picture. The summary counts missing pictures
    // and not verdicts, so it still says 0 without.
    page->Pictures().Rows[1].NoMatch = true;
    page->UpdateSummary();
    EXPECT_EQ(page->SummaryPanel->text(), summary(3, 0));
    showActive();

    focusRow(*page, 1);
    page->VSTPictures->setFocus();
    EXPECT_TRUE(page->actClear->isEnabled());
    QTest::keyClick(page->VSTPictures, Qt::Key_Delete);
    EXPECT_EQ(pictures(*page),
              (QStringList{QStringLiteral("/p/a.jpg"), QString(), QStringLiteral("/p/c.jpg")}));
    EXPECT_FALSE(page->Pictures().Rows[1].NoMatch) << "the verdict goes with the picture";
    // The commands follow the focused row's content: once its picture is gone there is nothing
    // left to clear or view.
    EXPECT_FALSE(page->actClear->isEnabled());
    EXPECT_FALSE(page->actViewOriginal->isEnabled());
    EXPECT_EQ(page->SummaryPanel->text(), summary(3, 1));

    auto *clearAll = page->findChild<QToolButton *>(QStringLiteral("RemoveButton"));
    ASSERT_TRUE(clearAll);
    QTest::mouseClick(clearAll, Qt::LeftButton);
    EXPECT_EQ(pictures(*page), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(page->SummaryPanel->text(), summary(3, 3));
}

TEST_F(PicturesPageTest, LoadSetsTheFocusedPictureAndRemembersItsFolder)
{
    addRow(QStringLiteral("A"));
    addRow(QStringLiteral("B"));
    const QString file = cover(QStringLiteral("loaded/front.jpg"));
    EXPECT_FALSE(page->actLoadPicture->isEnabled()) << "no row focused yet";
    focusRow(*page, 1);
    EXPECT_TRUE(page->actLoadPicture->isEnabled());
    // The answer is set up before the trigger, because the row is expected to hold the file as
    // soon as trigger returns.
    chooseFile(file);
    page->actLoadPicture->trigger();
    EXPECT_EQ(pictures(*page), (QStringList{QString(), file}));
    EXPECT_TRUE(page->actClear->isEnabled());
    // The folder is remembered, not the file, and with its trailing separator.
    EXPECT_EQ(settings().GetLastAddPicPath(), music(QStringLiteral("loaded/")));

    page->actViewOriginal->trigger();
    EXPECT_EQ(Opened, QStringList{file});
}

TEST_F(PicturesPageTest, EditorOpensOnThePictureColumnOnly)
{
    const QString a = QStringLiteral("/p/a.jpg"), b = QStringLiteral("/p/b.jpg");
    addRow(QStringLiteral("A"), b);
    addRow(QStringLiteral("B"));
    addRow(QStringLiteral("C"));
    // No matching has run on this page, so the editor's choices are filled in by hand.
    page->ChoiceList = {QString(), a, b};
    showActive();
    page->VSTPictures->setFocus();

    for (int column : {0, 1}) {
        focusRow(*page, 0, column);
        EXPECT_EQ(openEditor(), nullptr) << "column " << column;
    }
    focusRow(*page, 0, TAlbumPictureModel::PictureColumn);
    QComboBox *combo = openEditor();
    ASSERT_TRUE(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{QString(), a, b}));
    EXPECT_EQ(combo->currentText(), b) << "the row's picture is chosen";

    combo->setCurrentIndex(0);
    // The key must reach the page's handling and not the combo box's own: had the combo box taken
    // Down, it would have stepped from the empty entry to the first file, and row 0 would not end
    // up empty.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(pictures(*page), (QStringList{QString(), QString(), QString()}));
    EXPECT_TRUE(page->Pictures().Rows[0].Changed);
    EXPECT_EQ(page->FocusedRow(), 1) << "Down moves to the next row";

    // Return takes the choice and moves on as well; Up goes back.
    combo = openEditor();
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(page->Pictures().Rows[1].PictureFile, a);
    EXPECT_EQ(page->FocusedRow(), 2);
    combo = openEditor();
    ASSERT_TRUE(combo);
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(page->FocusedRow(), 1);
    EXPECT_FALSE(page->Pictures().Rows[2].Changed) << "an unchanged choice marks nothing";

    // Escape drops the choice.
    combo = openEditor();
    ASSERT_TRUE(combo);
    // Index 2 is the other file; the row must keep the one that Return stored two steps earlier.
    combo->setCurrentIndex(2);
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(page->Pictures().Rows[1].PictureFile, a);
}

TEST_F(PicturesPageTest, SettingsWaitForTheDialogAndRereadTheWizardsOptions)
{
    // The fixture's page was made without a wizard, so there are no options to reread.
    EXPECT_FALSE(page->actSettings->isEnabled());
    FakeAddToDBWizard wizard;
    wizard.SetLibraryVolume(1, 2);
    QList<int> pages;
    int answer = 2;
    // The answer is captured by reference, so changing the variable below changes what the same
    // hook returns: 2 stands for Cancel, 1 for OK.
    DatabaseGuiContext().ExecuteSettingsAtPage = [&](int p) {
        pages << p;
        return answer;
    };
    TAddToDBPicturesWizardPageFrame owned(&wizard);
    EXPECT_TRUE(owned.actSettings->isEnabled());
    owned.actSettings->trigger();
    EXPECT_EQ(wizard.PictureOptionReads, 0) << "Cancel";
    answer = 1;
    owned.actSettings->trigger();
    // Both triggers opened the settings at the same page; only the accepted one made the wizard
    // read its picture options again.
    EXPECT_EQ(pages, (QList<int>{30, 30}));
    EXPECT_EQ(wizard.PictureOptionReads, 1);

    // The albums of the run get the wizard's volume.
    lib.module->AlbumList().Add(QStringLiteral("First"), QStringLiteral("{1}"));
    // An album without a name gets no row. Three albums therefore make two rows, and Rows[1] is
    // "Third".
    lib.module->AlbumList().Add(QString(), QStringLiteral("{2}"));
    lib.module->AlbumList().Add(QStringLiteral("Third"), QStringLiteral("{3}"));
    lib.module->AlbumList().SetPictureFileByGuid(QStringLiteral("{3}"), QStringLiteral("/p/apic.jpg"));
    owned.LoadAddedAlbums();
    ASSERT_EQ(owned.RowCount(), 2);
    EXPECT_EQ(owned.Pictures().Rows[0].VolumeId, 2);
    EXPECT_EQ(owned.Pictures().Rows[1].PictureFile, QStringLiteral("/p/apic.jpg"));
    // "Third" brought its picture along from the album list, so "First" is the one row without.
    EXPECT_EQ(owned.SummaryPanel->text(), summary(2, 1));
}

TEST_F(PicturesPageTest, StoringCopiesIntoTheCoversFolderUnderFreeNames)
{
    // Both covers have the same file name, so the second copy must find a free one. This one is
    // mostly blue (0xC0 is 192), which identifies its thumbnail further down.
    const QString a = cover(QStringLiteral("A/cover.jpg"), 0x2040C0);
    const QString b = cover(QStringLiteral("B/cover.jpg"));
    album(QStringLiteral("A"), QStringLiteral("{A}"), {});
    album(QStringLiteral("B"), QStringLiteral("{B}"), {});
    album(QStringLiteral("C"), QStringLiteral("{C}"), {});
    addRow(QStringLiteral("A"), a);
    // The row without a picture stands between the two others, to show that storing passes over it
    // and goes on.
    addRow(QStringLiteral("C"));
    addRow(QStringLiteral("B"), b);
    const QString covers = lib.home.file(QStringLiteral("covers"));
    QDir().mkpath(covers);
    settings().SetAddDBPicsCopyCovers(true);
    settings().SetAddDBPicsCopyCoversToFolder(covers); // no trailing separator
    QList<int> progress;
    page->OnStoreProgress = [&progress](int i) { progress << i; };

    page->StorePictures();

    // Progress is reported for each row by its index, the row without a picture included.
    EXPECT_EQ(progress, (QList<int>{0, 1, 2}));
    const QString copyA = covers + QStringLiteral("/cover.jpg");
    const QString copyB = covers + QStringLiteral("/Copy (1) Of cover.jpg");
    EXPECT_EQ(zvtest::readAll(copyA), zvtest::readAll(a));
    EXPECT_EQ(zvtest::readAll(copyB), zvtest::readAll(b));
    // The rows now name the copies, as do the locations stored in the library.
    EXPECT_EQ(pictures(*page), (QStringList{copyA, QString(), copyB}));
    EXPECT_EQ(location(QStringLiteral("{A}")), copyA);
    EXPECT_EQ(location(QStringLiteral("{B}")), copyB);
    EXPECT_EQ(JpegCodec::PictureSize(thumbnail(QStringLiteral("{A}"))), QSize(64, 64));
    EXPECT_EQ(JpegCodec::PictureSize(thumbnail(QStringLiteral("{B}"))), QSize(64, 64));
    EXPECT_TRUE(thumbnail(QStringLiteral("{C}")).isEmpty());
    // The thumbnail is the cover's: blue in the middle.
    const QImage stored = QImage::fromData(thumbnail(QStringLiteral("{A}")), "JPEG");
    // JPEG is lossy, so the test asks for clearly blue and not for exactly 192.
    EXPECT_GT(stored.pixelColor(32, 32).blue(), 150);
    EXPECT_TRUE(Messages.isEmpty());

    // A second store copies again, never over the first copies.
    page->Pictures().Rows[0].PictureFile = a;
    page->StorePictures();
    // cover.jpg and Copy (1) are taken by the first run, so the next free number is 2.
    EXPECT_EQ(page->Pictures().Rows[0].PictureFile, covers + QStringLiteral("/Copy (2) Of cover.jpg"));
    EXPECT_EQ(zvtest::readAll(copyB), zvtest::readAll(b));
}

TEST_F(PicturesPageTest, AFailedCopyIsToldAndTheOriginalStored)
{
    const QString a = cover(QStringLiteral("A/cover.jpg"));
    album(QStringLiteral("A"), QStringLiteral("{A}"), {});
    addRow(QStringLiteral("A"), a);
    settings().SetAddDBPicsCopyCovers(true);

    // A file where the folder should be; and, where permissions hold (not as
    // root), a folder that cannot be written.
    QStringList targets;
    const QString file = lib.home.file(QStringLiteral("covers-file"));
    zvtest::writeAll(file, "not a folder");
    targets << file;
    const QString locked = lib.home.file(QStringLiteral("covers-locked"));
    QDir().mkpath(locked);
    // Read and execute allow entering the folder but not creating a file in it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // Root ignores these permission bits and can create the probe; the locked folder would then
    // not make the copy fail, so it is left out of the targets.
    if (!QFile(locked + QStringLiteral("/probe")).open(QIODevice::WriteOnly))
        targets << locked;
    QFile::remove(locked + QStringLiteral("/probe"));

    for (const QString &target : targets) {
        Messages.clear();
        // Wipes what the previous target stored, so that the location and thumbnail checked below
        // come from this round.
        db().Exec(QStringLiteral("UPDATE tblPictures SET Picture = NULL, OriginalLocation = ''"));
        page->Pictures().Rows[0].PictureFile = a;
        settings().SetAddDBPicsCopyCoversToFolder(target);
        page->StorePictures();
        EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Could not copy file")}) << target.toStdString();
        // The row goes on naming the original, since there is no copy to point to.
        EXPECT_EQ(page->Pictures().Rows[0].PictureFile, a);
        EXPECT_EQ(location(QStringLiteral("{A}")), a);
        EXPECT_EQ(JpegCodec::PictureSize(thumbnail(QStringLiteral("{A}"))), QSize(64, 64));
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
