// The picture chooser offscreen: the album's name as the first filter, the
// focused file as the answer, double clicks on and off the rows, and View.
#include "PicturesPageSupport.h"

#include "controls/EllipsLabel.h"
#include "database/gui/SelectPictureForm.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace dialogtest;
using namespace picturestest;

namespace {

class SelectPictureTest : public PicturesTest {
protected:
    // Runs the chooser, acting on it once it shows.
    int choose(const QString &current, QString &chosen, const std::function<void(TSelectPictureForm &)> &act)
    {
        // The action is registered beforehand because the call below returns only once the dialog
        // is closed. A form the action leaves open is rejected, otherwise that call would never
        // come back.
        onNextModal([act](QWidget *modal) {
            auto *form = modalAs<TSelectPictureForm>(modal);
            ASSERT_TRUE(form);
            act(*form);
            if (form->isVisible())
                form->reject();
        });
        // The album is given in lower case while the folders are "Abbey Road" and "ABBEY ROAD", so
        // the first filter matches them only if it ignores case.
        return ExecuteSelectPictureDialog(choices, current, chosen, QStringLiteral("abbey road"),
                                          QStringLiteral("The Band"));
    }
    // The filter hides items and does not remove them, so the count includes hidden ones and each
    // item has to be asked. The texts come in list order.
    static QStringList shown(const TSelectPictureForm &form)
    {
        QStringList rows;
        for (int i = 0; i < form.PictureList->count(); ++i)
            if (!form.PictureList->item(i)->isHidden())
                rows << form.PictureList->item(i)->text();
        return rows;
    }

    const QString front = QStringLiteral("/m/Abbey Road/front.jpg");
    const QString back = QStringLiteral("/m/ABBEY ROAD/back.jpg");
    const QString other = QStringLiteral("/m/Help/cover.jpg");
    // Deliberately out of order and with an empty entry in front, as the page's own choice list
    // has, so that sorting and the missing empty row can be seen.
    QStringList choices{QString(), other, front, back};
};

} // namespace

TEST_F(SelectPictureTest, FilterStartsAsTheAlbumAndOkReturnsTheFocusedFile)
{
    // A leftover value shows that the dialog writes its answer over whatever the caller had.
    QString chosen = QStringLiteral("stale");
    const int result = choose(front, chosen, [this](TSelectPictureForm &form) {
        EXPECT_EQ(form.FilterEdit->text(), QStringLiteral("abbey road"));
        EXPECT_EQ(shown(form), (QStringList{back, front})) << "sorted, either case, no empty row";
        EXPECT_EQ(form.FocusedFile(), front);
        EXPECT_TRUE(form.OKButton->isEnabled());
        EXPECT_NE(form.AlbumValueLabel->text().indexOf(QStringLiteral("abbey")), -1);

        form.FilterEdit->setText(QString());
        // Without a filter three of the four choices show; the empty one still has no visible row.
        EXPECT_EQ(shown(form).size(), 3);
        form.FilterEdit->setText(QStringLiteral("hel"));
        EXPECT_EQ(shown(form), QStringList{other});
        EXPECT_TRUE(form.FocusedFile().isEmpty()) << "a hidden row is no answer";
        EXPECT_FALSE(form.OKButton->isEnabled());
        EXPECT_FALSE(form.ViewButton->isEnabled());
        // The filter does not move the focus to the remaining row, so it is made current here
        // before OK can answer with it.
        form.PictureList->setCurrentRow(
            form.PictureList->row(form.PictureList->findItems(other, Qt::MatchExactly).first()));
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(chosen, other);
    EXPECT_EQ(choices, (QStringList{QString(), back, front, other})) << "the caller's list is left sorted";
}

TEST_F(SelectPictureTest, DoubleClickOnARowIsOkAndOffTheRowsCancel)
{
    QString chosen;
    int result = choose(QString(), chosen, [this](TSelectPictureForm &form) {
        QListWidgetItem *item = form.PictureList->findItems(back, Qt::MatchExactly).first();
        // Item views take their mouse events on the viewport, and the item's rectangle is in
        // viewport coordinates.
        QTest::mouseDClick(form.PictureList->viewport(), Qt::LeftButton, {},
                           form.PictureList->visualItemRect(item).center());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(chosen, back);

    chosen = QStringLiteral("stale");
    result = choose(front, chosen, [](TSelectPictureForm &form) {
        // A file is focused before the click, so the empty answer below comes from the click
        // beside the rows and not from a missing choice.
        ASSERT_FALSE(form.FocusedFile().isEmpty());
        // Five pixels above the bottom edge, below the few rows of the list.
        QTest::mouseDClick(form.PictureList->viewport(), Qt::LeftButton, {},
                           QPoint(10, form.PictureList->viewport()->height() - 5));
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(SelectPictureTest, ViewOpensTheFocusedFileAndThePreviewShowsIt)
{
    // The preview and View need a picture that exists on disk, unlike the made-up paths of the
    // other tests.
    const QString file = cover(QStringLiteral("Abbey Road/front.jpg"));
    choices = {QString(), file};
    QString chosen;
    choose(file, chosen, [this, file](TSelectPictureForm &form) {
        EXPECT_FALSE(form.PreviewImage->pixmap().isNull());
        // The preview is fitted to the label and must not be wider than it.
        EXPECT_LE(form.PreviewImage->pixmap().width(), form.PreviewImage->width());
        QTest::mouseClick(form.ViewButton, Qt::LeftButton);
        EXPECT_EQ(Opened, QStringList{file});
    });
    EXPECT_TRUE(chosen.isEmpty()) << "closed without OK";
}
