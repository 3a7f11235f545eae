// The album handling dialogs as the user meets them: the auto-merge question, the
// handler with its divide and rename lists, the action editor and the contents
// viewer; and the album-detail pass asking through them.
#include "AlbumDialogTestSupport.h"

#include "database/gui/AlbumActionPropertiesForm.h"
#include "database/gui/AlbumHandlerForm.h"
#include "database/gui/AlbumHandlingDialogs.h"
#include "database/gui/AlbumJoinFrame.h"
#include "database/gui/AlbumSplitMergeFrame.h"
#include "database/gui/AutoMergeActionDialog.h"
#include "database/gui/ViewAlbumContentsForm.h"

#include "controls/CLVCustomImageList.h"
#include "support/Mnemonics.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace albumdialogs;

namespace {

// No file of X carries the name X, so all three differ: "Y" has no album to go to, while "Z" has
// one with files. That gives the tests one row of each kind.
class HandlingDialogTest : public DialogTest {
protected:
    // Album X whose files carry Y (twice) and Z; an album Z by A with three files.
    void SetUp() override
    {
        DialogTest::SetUp();
        x = lib.album("X", "A");
        lib.files(x, "Y", 2);
        lib.file(x, "Z");
        z = lib.album("Z", "A");
        lib.files(z, "Z", 3);
        // Only Z is counted, because its text in the destination lists has to read "(3 tracks)". X
        // stays uncounted.
        lib.module->UpdateAlbumTotals(z);
    }

    int x = -1;
    int z = -1;
};

} // namespace

TEST_F(HandlingDialogTest, AutoMergeShowsBothNamesAndAnswersByTheRadioButtons)
{
    for (const bool merge : {false, true}) {
        onNextModal<TAutoMergeActionDialog>([merge](TAutoMergeActionDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Differing Album Fields Found");
            // Album names come from files and may contain markup. The text must appear exactly as
            // stored, which the plain text format below ensures.
            EXPECT_EQ(dialog->CurrentLabel->text(), "<b>Old</b>");
            EXPECT_EQ(dialog->NewLabel->text(), "New");
            EXPECT_EQ(dialog->CurrentLabel->textFormat(), Qt::PlainText);
            EXPECT_TRUE(dialog->RenameRadioButton->isChecked());
            // The click is aimed near the left edge, where the button's circle is. A radio button
            // reacts only to its circle and text, so the middle of a wide one may miss.
            if (merge)
                QTest::mouseClick(dialog->MergeRadioButton, Qt::LeftButton, {}, QPoint(4, 4));
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        });
        // True means rename and false means merge. The first pass only presses OK, so it also
        // shows that rename is the preselected answer.
        EXPECT_EQ(TAutoMergeActionDialog::AskRenameOrMerge("<b>Old</b>", "New"), !merge);
    }
}

TEST_F(HandlingDialogTest, TheDivideListShowsNewAndExistingAlbums)
{
    TAlbumHandlerForm form(nullptr, x);
    form.show();
    const QTreeWidget *list = form.SplitMergeFrame->AlbumListView;
    EXPECT_TRUE(form.DivideRadioButton->isChecked());
    EXPECT_TRUE(form.SplitMergeFrame->isVisible());
    EXPECT_FALSE(form.JoinFrame->isVisible());
    // The form places the frame inside its panel, so the frame's visibility depends on the form as
    // well as on the selected choice.
    EXPECT_EQ(form.SplitMergeFrame->parentWidget(), form.EmbedPanel);
    EXPECT_EQ(headerTexts(list).mid(0, 2), (QStringList{"New album", "Existing album"}));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // A new album has no destination, so the last column stays empty. The "Z" row names the
    // candidate by its text, and CandidateId turns its position 0 into the id z.
    EXPECT_EQ(rowTexts(list, 0), (QStringList{"Y", "New album", ""}));
    EXPECT_EQ(rowTexts(list, 1), (QStringList{"Z", "Existing album", "Z - A (3 tracks)"}));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_EQ(form.SplitMergeFrame->CandidateTextList(), "Z - A (3 tracks)");
    EXPECT_EQ(form.SplitMergeFrame->CandidateId(0), z);
    EXPECT_TRUE(form.StatusLabel->text().endsWith(" - A"));
    EXPECT_TRUE(form.OKButton->isEnabled());

    // The rename list: one row per album text of the files.
    QTest::mouseClick(form.RenameRadioButton, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(form.JoinFrame->isVisible());
    EXPECT_FALSE(form.SplitMergeFrame->isVisible());
    EXPECT_EQ(headerTexts(form.JoinFrame->AlbumListView), (QStringList{"Album", "Artist"}));
    // The list is built from the texts of the files, so the handled album's own name "X" is
    // absent: none of its files carries it.
    EXPECT_EQ(columnTexts(form.JoinFrame->AlbumListView), (QStringList{"Y", "Z"}));
}

TEST_F(HandlingDialogTest, OnlyAnEmptyDifferenceShowsNoDialogAndDividesTheBareFiles)
{
    // One file agrees with the album and two have no text. The divide list would have no row to
    // show, so the handler answers without opening a window.
    const int w = lib.album("W");
    lib.files(w, "W", 1);
    lib.files(w, "", 2);
    TAlbumResult result;
    TSplitStorageList items;
    bool shown = false;
    // Checks for an open dialog from the event loop. If one appeared, the timer would fire inside
    // its loop and set the flag.
    QTimer::singleShot(0, [&shown] { shown = QApplication::activeModalWidget() != nullptr; });
    EXPECT_EQ(TAlbumHandlerForm::ShowAlbumHandler(w, result, items), 0);
    // Without a dialog no event loop has run yet. This lets the timer fire while the local flag it
    // refers to still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(result.Kind, TAlbumResult::Divide);
    // Items stand for album texts, not for files, so the two bare files give a single item.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Album, "");
    EXPECT_EQ(items[0].Action, TSplitStorageItem::NewAlbum);
    EXPECT_EQ(items[0].SourceId, w);
    EXPECT_EQ(items[0].DestinationId, -1);
}

TEST_F(HandlingDialogTest, RenameWithoutARowCannotBeConfirmedOrClosed)
{
    TAlbumHandlerForm form(nullptr, x);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The rename list starts with a current row. It is removed first, to reach the state where
    // rename is chosen but no text is.
    form.JoinFrame->AlbumListView->setCurrentItem(nullptr);
    QTest::mouseClick(form.RenameRadioButton, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(form.OKButton->isEnabled());
    // Escape, close() and the disabled OK are tried in turn, and none may end the dialog while the
    // answer is incomplete.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());

    // Picking a row of the rename list chooses rename and that text.
    QTreeWidget *join = form.JoinFrame->AlbumListView;
    // Row 1 is "Z". With a current row again the answer is complete, so OK becomes available and
    // the dialog may close.
    QTest::mouseClick(join->viewport(), Qt::LeftButton, {},
                      join->visualItemRect(join->topLevelItem(1)).center());
    EXPECT_TRUE(form.RenameRadioButton->isChecked());
    EXPECT_TRUE(form.OKButton->isEnabled());
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Result.Kind, TAlbumResult::Rename);
    EXPECT_EQ(form.Result.Album, "Z");
    EXPECT_EQ(form.Result.PictureId, x);
}

TEST_F(HandlingDialogTest, RenameTakesTheFocusedRowWithoutAClick)
{
    TAlbumHandlerForm form(nullptr, x);
    form.show();
    // The first row is current from the start, so choosing rename and pressing OK is enough, and
    // the answer is "Y".
    ASSERT_EQ(form.JoinFrame->AlbumListView->currentItem(), form.JoinFrame->AlbumListView->topLevelItem(0));
    QTest::mouseClick(form.RenameRadioButton, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(form.OKButton->isEnabled());
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    EXPECT_EQ(form.Result.Kind, TAlbumResult::Rename);
    EXPECT_EQ(form.Result.Album, "Y");
    EXPECT_EQ(form.Result.PictureId, x);
}

TEST_F(HandlingDialogTest, ChangeOpensTheActionEditorWhichPicksTheFirstDestination)
{
    TAlbumHandlerForm form(nullptr, x);
    form.show();
    TAlbumSplitMergeFrame *frame = form.SplitMergeFrame;
    EXPECT_TRUE(frame->ChangeButton->isEnabled());
    // The handler is shown without a modal loop of its own, so the next modal window is the editor
    // opened by the Change button.
    onNextModal<TAlbumActionPropertiesForm>([](TAlbumActionPropertiesForm *editor) {
        EXPECT_EQ(editor->windowTitle(), "Change Properties");
        EXPECT_EQ(editor->DifferingAlbumLabel->text(), "Y");
        EXPECT_EQ(editor->ActionComboBox->currentText(), "New album");
        EXPECT_FALSE(editor->DestinationAlbumComboBox->isEnabled());
        EXPECT_FALSE(editor->DestinationLabel->isEnabled());
        // A new album takes no destination, so the box is disabled and has nothing selected. OK is
        // still allowed in this state.
        EXPECT_EQ(editor->DestinationAlbumComboBox->currentIndex(), -1);
        EXPECT_TRUE(editor->OKButton->isEnabled());
        EXPECT_FALSE(editor->DetailsButton->isEnabled());
        // Index 1 is "Existing album". Switching to it selects the first candidate by itself, so
        // the choice is complete at once and OK stays enabled.
        editor->ActionComboBox->setCurrentIndex(1);
        EXPECT_TRUE(editor->DestinationAlbumComboBox->isEnabled());
        EXPECT_EQ(editor->DestinationAlbumComboBox->currentText(), "Z - A (3 tracks)");
        EXPECT_TRUE(editor->OKButton->isEnabled());
        EXPECT_TRUE(editor->DetailsButton->isEnabled());
        QTest::mouseClick(editor->OKButton, Qt::LeftButton);
    });
    // This returns only after the editor has closed, so the changed row can be checked straight
    // away.
    QTest::mouseClick(frame->ChangeButton, Qt::LeftButton);
    EXPECT_EQ(rowTexts(frame->AlbumListView, 0), (QStringList{"Y", "Existing album", "Z - A (3 tracks)"}));

    // OK divides: every row becomes an item of the handled album.
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    EXPECT_EQ(form.Result.Kind, TAlbumResult::Divide);
    TSplitStorageList items;
    frame->AppendSplitItems(items);
    ASSERT_EQ(items.size(), 2);
    // Row "Y" was changed from a new album to position 0 of the candidates, which AppendSplitItems
    // turns into the id z.
    EXPECT_EQ(items[0].DestinationId, z);
    EXPECT_EQ(items[0].Action, TSplitStorageItem::ExistingAlbum);
}

// Every letter underlined in these dialogs is one control's, whichever of their
// choices shows which controls.
TEST_F(HandlingDialogTest, NoDialogUnderlinesALetterTwice)
{
    TAlbumHandlerForm handler(nullptr, x);
    handler.show();
    // Each choice shows a different frame, so the letters are checked once for each set of visible
    // controls. An empty result means no clash, and the message names the choice that failed.
    for (QRadioButton *choice : {handler.DivideRadioButton, handler.RenameRadioButton}) {
        choice->click();
        EXPECT_EQ(zvtest::MnemonicClashes(&handler), QString()) << choice->objectName().toStdString();
    }
    TIntegerList ids;
    ids.Add(z);
    // The candidate texts and the ids run in parallel: the text at position 0 belongs to the album
    // id at position 0.
    TAlbumActionPropertiesForm editor(nullptr, {"Y", TSplitStorageItem::NewAlbum, -1}, {"Z - A (3 tracks)"},
                                      ids);
    editor.show();
    for (int action : {0, 1}) {
        editor.ActionComboBox->setCurrentIndex(action);
        EXPECT_EQ(zvtest::MnemonicClashes(&editor), QString()) << action;
    }
    TViewAlbumContentsForm contents(nullptr, z);
    contents.show();
    EXPECT_EQ(zvtest::MnemonicClashes(&contents), QString());
    TAutoMergeActionDialog merge;
    merge.show();
    EXPECT_EQ(zvtest::MnemonicClashes(&merge), QString());
}

TEST_F(HandlingDialogTest, TheActionEditorCancelledChangesNothing)
{
    TAlbumChangeActionItem item{"Y", TSplitStorageItem::NewAlbum, -1};
    // The editor gets neither candidate texts nor ids, so "Existing album" can be picked but not
    // completed.
    TIntegerList ids;
    onNextModal<TAlbumActionPropertiesForm>([](TAlbumActionPropertiesForm *editor) {
        editor->ActionComboBox->setCurrentIndex(1);
        // Without a candidate there is no destination to add to.
        EXPECT_FALSE(editor->OKButton->isEnabled());
        QTest::mouseClick(editor->CancelButton, Qt::LeftButton);
    });
    // The editor receives the item itself and its action was switched before Cancel. The old
    // values below show that the change stayed inside the dialog.
    EXPECT_EQ(TAlbumActionPropertiesForm::EditAlbumAction(item, {}, ids), QDialog::Rejected);
    EXPECT_EQ(item.Action, TSplitStorageItem::NewAlbum);
    EXPECT_EQ(item.Destination, -1);
}

TEST_F(HandlingDialogTest, WithoutCandidatesThereIsNothingToChange)
{
    // Album Z exists with files, but its name matches no text found here. Candidates are only
    // albums named like a differing text, so this list has one row and no destination.
    const int lone = lib.album("Lone");
    lib.files(lone, "Elsewhere", 1);
    lib.files(lone, "Lone", 1);
    TAlbumHandlerForm form(nullptr, lone);
    EXPECT_EQ(form.SplitMergeFrame->RowCount(), 1);
    // The form is never shown: the action and its button already have their state once it is
    // built.
    EXPECT_FALSE(form.SplitMergeFrame->actChange->isEnabled());
    EXPECT_FALSE(form.SplitMergeFrame->ChangeButton->isEnabled());
}

TEST_F(HandlingDialogTest, ThePassAsksThroughTheDialogs)
{
    TAlbumHandlingDialogs dialogs;
    // The file names belong to rows without real files behind them, so tag writes have to end in a
    // recorder.
    albumtest::RecordingWriter writer;
    TAlbumDetailServices services;
    services.Ui = &dialogs;
    services.TagWriter = &writer;
    services.AlbumSplitMode = [] { return 1; };
    TAlbumDetailUpdateDataModule module(lib.db(), *lib.module, services);
    // Joins folder and name with a slash to get full file names, here those of the three files of
    // X.
    QStringList files = lib.column("SELECT path || '/' || filename FROM tblDetail WHERE PictureID = ?", {x});
    // OK is pressed without touching the list, so the pass carries out the proposed division as it
    // stands.
    onNextModal<TAlbumHandlerForm>(
        [](TAlbumHandlerForm *form) { QTest::mouseClick(form->OKButton, Qt::LeftButton); });
    module.UpdateAlbumDetails(files);
    EXPECT_TRUE(lib.rec.Errors.isEmpty());
    // Y into a new album, Z into the album Z.
    EXPECT_EQ(lib.scalar("SELECT count(*) FROM tblDetail WHERE PictureID = ?", {x}).toInt(), 0);
    // Z had three files of its own and receives the one from X that carried its name.
    EXPECT_EQ(lib.scalar("SELECT count(*) FROM tblDetail WHERE PictureID = ?", {z}).toInt(), 4);
    EXPECT_EQ(lib.albumsNamed("Y"), 1);
    // The test does not update any totals for the new album, so the count of 2 must have been
    // written by the pass.
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Album = 'Y'").toInt(), 2);
}

TEST_F(HandlingDialogTest, TheContentsViewerShowsTheAlbumAndItsFilesByTrack)
{
    const int album = lib.album("Live", "Ann");
    // The second track is added first, so the order checked below has to come from the track and
    // not from the order of insertion.
    const QString second = lib.file(album, "Live", "Ann", "02", 3000, "Two");
    const QString first = lib.file(album, "Live", "Ann", "01", 723, "One");
    lib.module->UpdateAlbumTotals(album);
    // 3000 + 723 = 3723 seconds, which is 1 hour, 2 minutes and 3 seconds, so every part of the
    // displayed length has its own digit.
    ASSERT_EQ(lib.scalar("SELECT TotalLength FROM tblPictures WHERE Pic_ID = ?", {album}).toInt(), 3723);

    TViewAlbumContentsForm form(nullptr, album);
    EXPECT_EQ(form.windowTitle(), "View Album Contents");
    EXPECT_EQ(form.AlbumLabel->text(), "Live");
    EXPECT_EQ(form.ArtistLabel->text(), "Ann");
    EXPECT_EQ(form.FilesLabel->text(), "2");
    EXPECT_EQ(form.LengthLabel->text(), "01:02:03");
    EXPECT_EQ(headerTexts(form.FilesListView), (QStringList{"File name", "Track", "Artist", "Title"}));
    EXPECT_EQ(rowTexts(form.FilesListView, 0), (QStringList{first, "01", "Ann", "One"}));
    EXPECT_EQ(rowTexts(form.FilesListView, 1), (QStringList{second, "02", "Ann", "Two"}));
    // An album without a stored picture shows the shared empty-CD picture instead of leaving the
    // space blank.
    EXPECT_EQ(form.Picture(), TCLVCustomImageList::EmptyCDPicture());

    const int covered = lib.album("Covered", "Ann", pictureBytes(Qt::blue));
    TViewAlbumContentsForm withCover(nullptr, covered);
    // The picture keeps its stored size of 40 by 40 here, unlike in the cover list, where it is
    // brought to 70 by 70. The album has no files, which the viewer accepts.
    EXPECT_EQ(withCover.Picture().size(), QSize(40, 40));
    EXPECT_EQ(withCover.Picture().pixelColor(20, 20), QColor(Qt::blue));
}

TEST_F(HandlingDialogTest, DetailsOfTheActionEditorOpensTheContentsOfTheDestination)
{
    // Destination 0 points at the first entry of ids, so the Details button has album z to open.
    TAlbumChangeActionItem item{"Z", TSplitStorageItem::ExistingAlbum, 0};
    TIntegerList ids;
    ids.Add(z);
    QString shownAlbum;
    onNextModal<TAlbumActionPropertiesForm>([&shownAlbum](TAlbumActionPropertiesForm *editor) {
        // The inner action is set up while the editor is already open. Set up beforehand, its
        // timer would find the editor as the active window and report the wrong dialog.
        onNextModal<TViewAlbumContentsForm>([&shownAlbum](TViewAlbumContentsForm *viewer) {
            shownAlbum = viewer->AlbumLabel->text() + " " + viewer->FilesLabel->text();
            // Ends the viewer's own loop, so that the click on Details returns and the editor can
            // be confirmed.
            viewer->accept();
        });
        QTest::mouseClick(editor->DetailsButton, Qt::LeftButton);
        QTest::mouseClick(editor->OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(TAlbumActionPropertiesForm::EditAlbumAction(item, {"Z - A (3 tracks)"}, ids),
              QDialog::Accepted);
    EXPECT_EQ(shownAlbum, "Z 3");
    EXPECT_EQ(item.Destination, 0);
}
