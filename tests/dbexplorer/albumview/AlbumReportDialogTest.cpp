// The album report dialog, opened from the album view and driven offscreen: the
// selection commands, the OK button's state, writing the page with its pictures
// and the preview in the page viewer.
#include "AlbumViewTestSupport.h"

#include "dbexplorer/gui/DBAlbumReportDialogBaseForm.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/HtmlView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace albumviewtest;

namespace {

// Opens the dialog by the album view's own report action and works its widgets while it is modal.
// Triggering that action blocks until the dialog closes, so runReport registers its callback first
// and then triggers; the test's action runs inside the callback. What the dialog shows has to be
// checked in there, whereas the written page is checked after runReport has returned. Albums are
// added before createView() and showView(), so the list is filled when the dialog opens.
class AlbumReportDialogTest : public AlbumViewTest {
protected:
    // Runs the report command; the dialog is driven by the action and closed.
    void runReport(const std::function<void(TDBAlbumReportDialogBaseForm &)> &action)
    {
        // An ASSERT in the callback leaves only the callback, and a dialog that never opens would
        // leave it uncalled. This flag makes the second case fail instead of passing unnoticed.
        bool ran = false;
        dbeviewtest::onNextModal([&](QWidget *) {
            TDBAlbumReportDialogBaseForm *dialog = TDBAlbumReportDialogBaseForm::Current();
            ASSERT_NE(dialog, nullptr);
            ran = true;
            action(*dialog);
            // An action that pressed OK has closed the dialog already. Any other action leaves it
            // open, and without reject() the trigger below would not return.
            if (dialog->isVisible())
                dialog->reject();
        });
        frame()->actReport->trigger();
        EXPECT_TRUE(ran);
        // The dialog has to be gone from Current() by now, or the next run could find a stale one.
        EXPECT_EQ(TDBAlbumReportDialogBaseForm::Current(), nullptr);
    }
};

// Preview needs only a selection, whereas OK needs a selection and a destination whose folder
// exists. The two buttons are therefore checked apart as each condition is met.
TEST_F(AlbumReportDialogTest, AllADestinationAndOKWriteThePageAndItsPictures)
{
    thirtyAlbums();
    createView();
    showView();
    const QString folder = lib->home.file(QStringLiteral("reports"));
    QDir().mkpath(folder);
    runReport([&](TDBAlbumReportDialogBaseForm &dialog) {
        ASSERT_EQ(dialog.ItemsCheckListBox->count(), 30);
        // The list follows the album titles although each line begins with the artist: Album 00
        // belongs to Artist 29.
        EXPECT_EQ(dialog.ItemsCheckListBox->item(0)->text(), QStringLiteral("Artist 29 - Album 00"));
        EXPECT_FALSE(dialog.CreateReportButton->isEnabled());
        EXPECT_FALSE(dialog.PreviewButton->isEnabled());
        dialog.AllButton->click();
        EXPECT_EQ(dialog.SelectionLabel->text(), QStringLiteral("30 of 30 items selected"));
        EXPECT_TRUE(dialog.PreviewButton->isEnabled());
        dialog.DestinationDirectoryEdit->setText(folder + QStringLiteral("/missing/Music.htm"));
        EXPECT_FALSE(dialog.CreateReportButton->isEnabled()) << "its folder does not exist";
        dialog.DestinationDirectoryEdit->setText(folder + QStringLiteral("/Music.htm"));
        EXPECT_TRUE(dialog.CreateReportButton->isEnabled());
        QTest::mouseClick(dialog.CreateReportButton, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    const QString page = folder + QStringLiteral("/Music.html");
    ASSERT_TRUE(QFileInfo::exists(page));
    // Every third album has a picture: 0, 3, up to 27, which makes 10 of the 30.
    EXPECT_EQ(QDir(folder + QStringLiteral("/Music Images")).entryList(QDir::Files).size(), 10);
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // Separators stand between albums only, so 30 albums have 29.
    EXPECT_EQ(html.count(QLatin1String("#505060\" height")), 29);
    EXPECT_EQ(html.count(QLatin1String("<img src=\"Music%20Images/")), 10);
    EXPECT_TRUE(html.contains(QLatin1String("Album 29")));
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_EQ(Messages.last(), QStringLiteral("The album report was written."));
}

// Each command replaces the selection by its own matches, as the steps show when run one after the
// other on the same dialog.
TEST_F(AlbumReportDialogTest, SelectingByTextAndPreview)
{
    addAlbum(QStringLiteral("Blue"), QStringLiteral("Band"), 2, true);
    addAlbum(QStringLiteral("Red"), QStringLiteral("Band"));
    addAlbum(QStringLiteral("Green"), QStringLiteral("Other"));
    createView();
    showView();
    runReport([&](TDBAlbumReportDialogBaseForm &dialog) {
        const auto checked = [&dialog] {
            QStringList lines;
            for (int i = 0; i < dialog.ItemsCheckListBox->count(); ++i)
                if (dialog.ItemsCheckListBox->item(i)->checkState() == Qt::Checked)
                    lines << dialog.ItemsCheckListBox->item(i)->text();
            return lines;
        };
        // Captured by reference, so changing this variable changes what the next command is told
        // without installing a new handler.
        QString typed = QStringLiteral("band");
        dialog.Dialogs.AskText = [&typed](QWidget *, const QString &,
                                          const QString &) -> std::optional<QString> { return typed; };
        dialog.actSelectStartingWith->trigger();
        EXPECT_EQ(checked(), (QStringList{QStringLiteral("Band - Blue"), QStringLiteral("Band - Red")}));
        // Every line contains an "e" in either case, so "does not contain E" matches nothing and
        // also unchecks the two lines selected before.
        typed = QStringLiteral("E");
        dialog.actSelectNotContains->trigger();
        EXPECT_EQ(checked(), QStringList{});
        typed = QStringLiteral("lu");
        dialog.actSelectContains->trigger();
        EXPECT_EQ(checked(), QStringList{QStringLiteral("Band - Blue")});
        typed.clear();
        dialog.actSelectContains->trigger();
        EXPECT_EQ(checked(), QStringList{QStringLiteral("Band - Blue")}) << "an empty text changes nothing";

        // The preview goes through the same kind of page and picture folder, written to the
        // temporary folder under a fixed name. Blue is the one album checked and has a picture.
        dialog.PreviewButton->click();
        const QString preview = QDir(ZvGlobal()->GetTempFolder()).filePath(QStringLiteral("~dbar.html"));
        EXPECT_TRUE(QFileInfo::exists(preview));
        EXPECT_TRUE(
            QFileInfo(QDir(ZvGlobal()->GetTempFolder()).filePath(QStringLiteral("~dbar Images"))).isDir());
        // Stops here when there is no window, since the next lines use the pointer.
        ASSERT_TRUE(dialog.PreviewWindow);
        EXPECT_TRUE(dialog.PreviewWindow->isVisible());
        EXPECT_TRUE(dialog.PreviewView->toPlainText().contains(QLatin1String("Blue")));
    });
}

} // namespace
