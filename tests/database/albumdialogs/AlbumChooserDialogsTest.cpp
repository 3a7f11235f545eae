// The album chooser dialogs driven as the user would: the album chooser with its
// literal filter, highlighted albums, no-cancel and picture mode; the album-name
// chooser with covers; the folder dialog for extracted pictures.
#include "AlbumDialogTestSupport.h"

#include "database/gui/MarkAsNewAlbumListForm.h"
#include "database/gui/PictureDestDirForm.h"
#include "database/gui/SelectAlbumBaseForm.h"

#include "foundation/gui/TitlePanel.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace albumdialogs;

namespace {

// Four albums with two files each are listed by the chooser, and a fifth without files must stay
// out of every list. The tests run the dialogs over these rows.
class ChooserTest : public DialogTest {
protected:
    void SetUp() override
    {
        // Has to come first: it loads the English texts and puts the library's modules into the
        // context the dialogs work with.
        DialogTest::SetUp();
        for (const char *name : {"O'B%_ Live", "O'Brien", "OxB__ Live", "Other"}) {
            const int id = lib.album(name);
            lib.files(id, name, 2);
            // The Tracks and Length columns show stored totals, which would still be those of an
            // uncounted row without this call.
            lib.module->UpdateAlbumTotals(id);
            // Kept in order of creation, which is not the order on screen: ids[2] is "OxB__ Live",
            // shown in the last row, after "Other".
            ids << id;
        }
        lib.album("O'B%_ Live without files");
    }

    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list itself. The row must exist, because its item is used unchecked.
    void clickRow(TSelectAlbumBaseForm *form, int row)
    {
        QTreeWidget *list = form->AlbumListView;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center());
    }

    QList<int> ids;
};

} // namespace

TEST_F(ChooserTest, CancelReturnsFalseAndNoAlbum)
{
    // The action is set up before the dialog opens because SelectAlbum blocks. Its zero timer
    // fires inside the dialog's own event loop.
    onNextModal<TSelectAlbumBaseForm>([this](TSelectAlbumBaseForm *form) {
        EXPECT_EQ(form->windowTitle(), "Add Files To Album");
        EXPECT_TRUE(form->CancelButton->isEnabled());
        // A row is selected before cancelling, to show that the selection is dropped and not
        // returned.
        clickRow(form, 0);
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    });
    int pictureId = 99;
    QString guid = "kept";
    EXPECT_FALSE(TSelectAlbumBaseForm::SelectAlbum(pictureId, guid, nullptr, QString(), false, 0));
    // The two outputs behave differently on Cancel: the id is reset to -1, while the guid keeps
    // what the caller had put there.
    EXPECT_EQ(pictureId, -1);
    EXPECT_EQ(guid, "kept");
}

TEST_F(ChooserTest, NoCancelLeavesOnlyOKOnceARowIsClicked)
{
    onNextModal<TSelectAlbumBaseForm>([this](TSelectAlbumBaseForm *form) {
        EXPECT_FALSE(form->CancelButton->isEnabled());
        EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(form->OKButton->isEnabled());
        EXPECT_FALSE(form->DetailsButton->isEnabled());
        // Escape and close() are the ways out that do not use the disabled button. Both must leave
        // the dialog open, and close() reports the refusal by returning false.
        QTest::keyClick(form, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->close());
        // OK is still disabled because no row has been clicked, so this click must have no effect.
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
        EXPECT_TRUE(form->isVisible());
        clickRow(form, 1);
        EXPECT_TRUE(form->OKButton->isEnabled());
        EXPECT_TRUE(form->DetailsButton->isEnabled());
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    int pictureId = -1;
    QString guid;
    // The fifth argument switches cancelling off. With it set, the call can only end through OK
    // with a row chosen.
    EXPECT_TRUE(TSelectAlbumBaseForm::SelectAlbum(pictureId, guid, nullptr, QString(), true, 0));
    // Rows by album name: "O'B%_ Live", "O'Brien", ...
    EXPECT_EQ(pictureId, ids[1]);
    EXPECT_EQ(guid, lib.albumGuid(ids[1]));
}

TEST_F(ChooserTest, TheFilterIsTakenLiterallyWithEnter)
{
    TSelectAlbumBaseForm form;
    form.show();
    EXPECT_EQ(headerTexts(form.AlbumListView), (QStringList{"Album", "Artist", "Tracks", "Length"}));
    EXPECT_EQ(columnTexts(form.AlbumListView), (QStringList{"O'B%_ Live", "O'Brien", "Other", "OxB__ Live"}));
    // The album was created without an artist; the "A" comes from its files once the totals are
    // updated. Two files of 60 seconds make 120 seconds, shown as 00:02:00.
    EXPECT_EQ(rowTexts(form.AlbumListView, 0), (QStringList{"O'B%_ Live", "A", "2", "00:02:00"}));
    form.FilterEdit->setFocus();
    // Taken as an SQL pattern this text would also match "O'Brien", so a single remaining row
    // proves that % and _ were read as plain characters.
    QTest::keyClicks(form.FilterEdit, "O'B%_");
    QTest::keyClick(form.FilterEdit, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible()); // Enter filtered instead of pressing OK
    EXPECT_EQ(columnTexts(form.AlbumListView), QStringList{"O'B%_ Live"});
    // No name contains these two letters side by side, since "O'Brien" has an apostrophe between
    // them. The list must come out empty, this time through the Apply button instead of Enter.
    form.FilterEdit->setText("ob");
    QTest::mouseClick(form.ApplyButton, Qt::LeftButton);
    EXPECT_TRUE(columnTexts(form.AlbumListView).isEmpty());
}

TEST_F(ChooserTest, TheFilterTextGivenIsAppliedAtOnceAndMarkedAlbumsStandOut)
{
    TIntegerList marked;
    marked.Add(ids[2]);
    onNextModal<TSelectAlbumBaseForm>([this](TSelectAlbumBaseForm *form) {
        EXPECT_EQ(form->FilterEdit->text(), "live");
        // The lower-case text finds "Live", so case is ignored. With "O'Brien" and "Other"
        // filtered out, the marked album ids[2] moves up to row 1.
        EXPECT_EQ(columnTexts(form->AlbumListView), (QStringList{"O'B%_ Live", "OxB__ Live"}));
        const QTreeWidgetItem *plain = form->AlbumListView->topLevelItem(0);
        const QTreeWidgetItem *highlighted = form->AlbumListView->topLevelItem(1);
        EXPECT_FALSE(form->IsHighlighted(plain));
        EXPECT_TRUE(form->IsHighlighted(highlighted));
        // The highlight has to cover all four columns, and the unmarked row has to stay white in
        // each of them.
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(highlighted->background(column).color(), form->palette().color(QPalette::ToolTipBase));
            EXPECT_EQ(plain->background(column).color(), QColor(Qt::white));
        }
        // isVisibleTo asks whether the label would show together with its form, so it detects a
        // label hidden on purpose.
        EXPECT_TRUE(form->TipLabel->isVisibleTo(form));
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    });
    int pictureId = -1;
    QString guid;
    // The marked list is passed by address and has to live until the call returns. Only the look
    // of the dialog is tested, so the result is dropped.
    TSelectAlbumBaseForm::SelectAlbum(pictureId, guid, &marked, "live", false, 0);
}

TEST_F(ChooserTest, PictureModeRetitlesTheDialogAndHidesTheTip)
{
    onNextModal<TSelectAlbumBaseForm>([](TSelectAlbumBaseForm *form) {
        EXPECT_EQ(form->windowTitle(), "Set Album Picture");
        EXPECT_EQ(form->ATTitlePanel->Title(), "Set Album Picture");
        EXPECT_EQ(form->ATTitlePanel->Caption(), "Select the album whose picture you want to set");
        EXPECT_FALSE(form->TipLabel->isVisibleTo(form));
        EXPECT_FALSE(form->TipImage->isVisibleTo(form));
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    });
    int pictureId = -1;
    QString guid;
    // The last argument selects the mode: 1 gives the picture wording checked above, while the
    // other tests pass 0 for adding files.
    EXPECT_FALSE(TSelectAlbumBaseForm::SelectAlbum(pictureId, guid, nullptr, QString(), false, 1));
}

TEST_F(ChooserTest, SelectAlbumNameShowsTheCoversOfTheGivenAlbums)
{
    // SetUp has created five albums, so eleven fillers bring the highest id to 16 and the next
    // album gets 17, as asserted below.
    while (lib.scalar("SELECT max(Pic_ID) FROM tblPictures").toInt() < 16)
        lib.album("Filler");
    const int withPicture = lib.album("Red Cover", "", pictureBytes(Qt::red));
    const int without = lib.album("No Cover");
    ASSERT_EQ(withPicture, 17);
    // The cover moves from album 17 to album 3, so each list row has to show the picture of its
    // own album. The name "Red Cover" stays on the album that now has none.
    lib.db().Exec("UPDATE tblPictures SET Picture = ? WHERE Pic_ID = 3", {pictureBytes(Qt::red)});
    lib.db().Exec("UPDATE tblPictures SET Picture = NULL WHERE Pic_ID = 17");
    lib.db().Exec("UPDATE tblPictures SET Album = 'Third' WHERE Pic_ID = 3");
    TIntegerList chosen;
    chosen.Add(3);
    chosen.Add(17);

    onNextModal<TMarkAsNewAlbumListForm>([](TMarkAsNewAlbumListForm *form) {
        EXPECT_EQ(form->windowTitle(), "Select Album Name");
        EXPECT_EQ(form->ATTitlePanel->Caption(),
                  "Select The Album Name You Would Like To Apply To All Files");
        ASSERT_EQ(form->AlbumListView->topLevelItemCount(), 2);
        // The names are in column 1, so the column is passed explicitly instead of using the
        // default 0.
        EXPECT_EQ(columnTexts(form->AlbumListView, 1), (QStringList{"Third", "Red Cover"}));
        const QImage red = form->Cover(0);
        const QImage empty = form->Cover(1);
        EXPECT_EQ(red.size(), QSize(70, 70));
        EXPECT_EQ(empty.size(), QSize(70, 70));
        EXPECT_EQ(red.pixelColor(35, 35), QColor(Qt::red));
        // The empty-CD picture: a grey disc on white, its hole left white.
        EXPECT_EQ(empty.pixelColor(1, 1), QColor(Qt::white));
        EXPECT_EQ(empty.pixelColor(35, 35), QColor(Qt::white));
        // This point lies 23 pixels above the centre, on the disc itself, while the centre checked
        // before it falls in the hole.
        EXPECT_NE(empty.pixelColor(35, 12), QColor(Qt::white));
        // OK is available before any click, unlike in the album chooser, which waits for a row.
        EXPECT_TRUE(form->OKButton->isEnabled());
        QTreeWidget *list = form->AlbumListView;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(1)).center());
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    QString album;
    int pictureId = -1;
    TMarkAsNewAlbumListForm::SelectAlbumName(chosen, album, pictureId);
    EXPECT_EQ(album, "Red Cover");
    EXPECT_EQ(pictureId, 17);
    EXPECT_NE(without, 17);

    onNextModal<TMarkAsNewAlbumListForm>(
        [](TMarkAsNewAlbumListForm *form) { QTest::mouseClick(form->CancelButton, Qt::LeftButton); });
    // Both variables still hold the answer of the first run. Cancel has to clear them, or the
    // caller would go on with the old album.
    TMarkAsNewAlbumListForm::SelectAlbumName(chosen, album, pictureId);
    EXPECT_EQ(album, "");
    EXPECT_EQ(pictureId, -1);
}

TEST_F(ChooserTest, ThePictureFolderMustExist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only the path is built; the folder is never created.
    const QString missing = dir.filePath("missing");
    onNextModal<TPictureDestDirForm>([&](TPictureDestDirForm *form) {
        EXPECT_EQ(form->DestinationLabel->text(), "&Destination Directory:");
        EXPECT_FALSE(form->OKButton->isEnabled());
        // While this is typed, the text passes through the existing parent folder. The button must
        // therefore follow each change and be disabled again once the full path names nothing.
        QTest::keyClicks(form->DestinationEdit, missing);
        EXPECT_FALSE(form->OKButton->isEnabled());
        form->DestinationEdit->clear();
        QTest::keyClicks(form->DestinationEdit, dir.path());
        EXPECT_TRUE(form->OKButton->isEnabled());
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    QString folder;
    TPictureDestDirForm::SelectFolder(folder);
    // The folder comes back with a slash at its end, so a file name can be appended directly.
    EXPECT_EQ(folder, dir.path() + "/");

    onNextModal<TPictureDestDirForm>([&](TPictureDestDirForm *form) {
        QTest::keyClicks(form->DestinationEdit, missing);
        // Enter must not get round the disabled OK button: the dialog stays open and has to be
        // cancelled.
        QTest::keyClick(form->DestinationEdit, Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
    });
    TPictureDestDirForm::SelectFolder(folder);
    // The variable still held the folder accepted above, so the empty text shows that Cancel
    // clears it.
    EXPECT_EQ(folder, "");
}
