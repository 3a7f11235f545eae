// A count of one names its thing in the singular wherever the window shows a count: the status
// line of both views, the custom view's and the search's header, the album report's selection,
// the pictures of the albums, the question before a command selects files; and a long file name
// on the status line gives way to the figures after it.
#include "ViewsFollowTestSupport.h"

#include "database/gui/AddDBPicturesDialogForm.h"
#include "database/gui/AddToDBPicturesWizardPageFrame.h"
#include "database/gui/RemoveItemsForm.h"
#include "dbexplorer/gui/DBAlbumReportDialogBaseForm.h"
#include "dbexplorer/gui/DBENewAlbumFrameFrame.h"
#include "dbexplorer/gui/DBSearchMainForm.h"
#include "dbexplorer/gui/DBSearchSimpleFrame.h"

#include <QLabel>
#include <QListWidget>
#include <QStatusBar>

using namespace viewsfollowtest;

namespace {

class OneFileCountsTest : public ViewsFollowChangesTest {
protected:
    // The only file of a folder of its own, in the library too; its folder.
    QString oneFileFolder(const QString &name)
    {
        const QString folder = music + QStringLiteral("/Single");
        const QString file = explorertest::put(folder, name, explorertest::mp3File("Single", "Solo"));
        EXPECT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(1, {file}, false, false));
        return folder;
    }
    // The modal window of type T that opening brings up, handed to look, then closed.
    template <class T> bool whileOpen(const std::function<void()> &open, const std::function<void(T *)> &look)
    {
        bool seen = false;
        whenAsked<T>([&](T *window) {
            seen = true;
            look(window);
            window->reject();
        });
        open();
        settle();
        return seen;
    }
};

} // namespace

// The custom view's folder of one file, and the database list's status line with that file
// selected and none: the header and the line name one item and one file.
TEST_F(OneFileCountsTest, TheDatabaseViewCountsOneFileInTheSingular)
{
    start();
    const QString folder = oneFileFolder(QStringLiteral("Single.mp3"));
    View->CustomView->actDoRefresh->trigger();
    ASSERT_TRUE(View->CustomView->FocusFolder(folder));
    ASSERT_EQ(databaseNames(), QStringList({"Single.mp3"}));
    EXPECT_TRUE(Window->HeaderText().endsWith(QStringLiteral(" - 1 item")))
        << Window->HeaderText().toStdString();
    View->DBEListView->clearSelection();
    QApplication::processEvents();
    EXPECT_TRUE(View->StatusBar->currentMessage().startsWith(QStringLiteral("0 of 1 file selected")))
        << View->StatusBar->currentMessage().toStdString();
    click(View->Container(), QStringLiteral("Single.mp3"));
    EXPECT_TRUE(
        View->StatusBar->currentMessage().startsWith(QStringLiteral("1 of 1 file selected: Single.mp3")))
        << View->StatusBar->currentMessage().toStdString();
    // Two files: the plural stays.
    ASSERT_TRUE(View->CustomView->FocusFolder(album));
    click(View->Container(), QStringLiteral("One.mp3"));
    EXPECT_TRUE(
        View->StatusBar->currentMessage().startsWith(QStringLiteral("1 of 2 files selected: One.mp3")))
        << View->StatusBar->currentMessage().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The window at its first-start size on a screen of 800 x 600: a file whose name is longer than
// the database list's status line has room for shows its size, length and bit rate whole.
TEST_F(OneFileCountsTest, OnANarrowStatusLineTheFiguresAfterALongNameStayWhole)
{
    start();
    const QString name = QStringLiteral("A song whose name goes on and on, far longer than the line below "
                                        "the list of the database view has room for.mp3");
    const QString folder = oneFileFolder(name);
    View->CustomView->actDoRefresh->trigger();
    ASSERT_TRUE(View->CustomView->FocusFolder(folder));
    View->actAlbumView->trigger();
    View->actNewCustomView->trigger();
    click(View->Container(), name);
    const QString shown = View->StatusBar->currentMessage();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" kbit/s"))) << shown.toStdString();
    const int room = View->StatusBar->contentsRect().width() - 2 * 6;
    EXPECT_LE(View->StatusBar->fontMetrics().horizontalAdvance(shown), room) << shown.toStdString();
    // The line grows with the window: the name comes back whole.
    Window->resize(1600, Window->height());
    QApplication::processEvents();
    EXPECT_TRUE(View->StatusBar->currentMessage().contains(name))
        << View->StatusBar->currentMessage().toStdString();
}

// The album report of one album and the album pictures of one album: one item, one album.
TEST_F(OneFileCountsTest, TheAlbumDialogsCountOneAlbumInTheSingular)
{
    start();
    View->actAlbumView->trigger();
    QString selection;
    EXPECT_TRUE(whileOpen<TDBAlbumReportDialogBaseForm>(
        [this] { View->AlbumView->actReport->trigger(); },
        [&selection](TDBAlbumReportDialogBaseForm *report) { selection = report->SelectionLabel->text(); }));
    EXPECT_TRUE(selection.endsWith(QStringLiteral(" of 1 item selected"))) << selection.toStdString();

    QString pictures;
    EXPECT_TRUE(whileOpen<TAddDBPicturesDialogForm>(
        [this] { run("actNewDBPic"); },
        [&pictures](TAddDBPicturesDialogForm *dialog) { pictures = dialog->Page->SummaryPanel->text(); }));
    EXPECT_EQ(pictures, QStringLiteral("1 album, 1 without a picture"));
    oneFileFolder(QStringLiteral("Single.mp3"));
    EXPECT_TRUE(whileOpen<TAddDBPicturesDialogForm>(
        [this] { run("actNewDBPic"); },
        [&pictures](TAddDBPicturesDialogForm *dialog) { pictures = dialog->Page->SummaryPanel->text(); }));
    EXPECT_EQ(pictures, QStringLiteral("2 albums, 2 of them without a picture"));
}

// A search that finds one file, and a command on a list of one file that nothing is selected
// in: "1 matching file", "the list of 1 item".
TEST_F(OneFileCountsTest, TheSearchAndTheSelectionQuestionCountOneFileInTheSingular)
{
    // The simple search, as a user who left the search so.
    settings().SetAdvancedSearch(false);
    start();
    const QString folder = oneFileFolder(QStringLiteral("Single.mp3"));
    View->actSearchView->trigger();
    ASSERT_TRUE(View->SearchForm->IsSimpleMode());
    TDBSearchSimpleFrame *simple = View->SearchForm->SimpleFrame();
    ASSERT_NE(simple, nullptr);
    ASSERT_FALSE(simple->ExactMDFlatCheckBox->isChecked());
    const auto search = [&](const QString &word) {
        simple->SearchWordEdit->setText(word);
        View->SearchForm->actSearch->trigger();
        QApplication::processEvents();
        return Window->HeaderText();
    };
    EXPECT_EQ(search(QStringLiteral("Single")), QStringLiteral("Search - 1 matching file"));
    EXPECT_EQ(search(QStringLiteral("Artist")), QStringLiteral("Search - 2 matching files"));

    View->actNewCustomView->trigger();
    View->CustomView->actDoRefresh->trigger();
    ASSERT_TRUE(View->CustomView->FocusFolder(folder));
    View->DBEListView->clearSelection();
    settings().SetAutoSelectItems(false);
    QStringList asked;
    MessageService::setQuestionHandler([&asked](const QString &, const QString &text) {
        asked << text;
        return false;
    });
    run("actDTEWizard");
    settle();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("No files are selected in the list of 1 item.")))
        << asked.first().toStdString();
}

// Delete Items... on the one selected row of the database list, and Delete on the custom view's
// folder of one file: "Remove the 1 selected item?", "Remove the 1 item of the selected folder?".
TEST_F(OneFileCountsTest, TheRemoveQuestionsCountOneItemInTheSingular)
{
    start();
    const QString folder = oneFileFolder(QStringLiteral("Single.mp3"));
    View->CustomView->actDoRefresh->trigger();
    ASSERT_TRUE(View->CustomView->FocusFolder(folder));
    click(View->Container(), QStringLiteral("Single.mp3"));
    const auto asked = [this](QAction *command) {
        QString question;
        EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
        EXPECT_TRUE(whileOpen<TRemoveItemsForm>(
            [command] { command->trigger(); },
            [&question](TRemoveItemsForm *form) { question = form->QueryLabel->text(); }));
        return question;
    };
    EXPECT_EQ(asked(View->actDelete), QStringLiteral("Remove the 1 selected item?"));
    EXPECT_EQ(asked(View->CustomView->actPathDelete),
              QStringLiteral("Remove the 1 item of the selected folder?"));
    ASSERT_TRUE(View->CustomView->FocusFolder(album));
    View->DBEListView->selectAll();
    EXPECT_EQ(asked(View->actDelete), QStringLiteral("Remove the 2 selected items?"));
    EXPECT_TRUE(QFileInfo::exists(one) && QFileInfo::exists(music + QStringLiteral("/Single/Single.mp3")));
}
