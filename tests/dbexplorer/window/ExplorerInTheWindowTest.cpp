// The file explorer in the program's window at the size of a first start on a screen of
// 800 x 600: its folder tree's menu, the add-to-database commands on a folder, and the
// side bar's width while the user selects files.
#include "ViewsFollowTestSupport.h"

#include "mainwindow/foldertree/FolderTreeMenu.h"

#include "support/Mnemonics.h"

#include "database/gui/AddToDBFilesWizardPageFrame.h"
#include "database/gui/AddToDBWizardDialog.h"

#include <QFileDialog>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolButton>

using namespace viewsfollowtest;

namespace {

class ExplorerInTheWindowTest : public ViewsFollowChangesTest {
protected:
    void SetUp() override
    {
        ViewsFollowChangesTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        other = music + QStringLiteral("/Other");
        explorertest::put(other, QStringLiteral("Three.mp3"), explorertest::mp3File("Three"));
        explorertest::put(other, QStringLiteral("Four.mp3"), explorertest::mp3File("Four"));
    }

    // The explorer shown, listing the album.
    void showExplorer()
    {
        start();
        Window->actCreateMP3ExplorerView->trigger();
        ASSERT_EQ(explorerNames(), QStringList({"One.mp3", "Two.mp3"}));
    }
    QTreeView *folderTree() const { return Explorer->FolderTree()->VirtualExplorerTreeview; }
    QModelIndex folderNode(const QString &folder) const { return Explorer->FolderTree()->Model->IndexOfPath(folder); }
    // The files the add-to-database wizard lists once it opens; it is closed then.
    void takeTheWizardsFiles(QStringList &files)
    {
        whenAsked<TAddToDBWizardDialog>([&files](TAddToDBWizardDialog *wizard) {
            wizard->FilesPage()->GetFileNames(files);
            wizard->reject();
        });
    }

    QString other;
};

} // namespace

// Database > Add Selected Folder to Database... from the menu of a folder other than the
// listed one takes that folder's files.
TEST_F(ExplorerInTheWindowTest, TheTreesAddToDatabaseTakesTheFolderRightClicked)
{
    showExplorer();
    for (const char *entry : {"Add Selected Folder to Database...", "Add Selected Folder Recursively to Database..."}) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(Explorer->FolderTree()->BrowseTo(album + QLatin1Char('/')));
        QStringList files;
        foldertreetest::ChooseOnRightClick(folderTree(), folderNode(other), QStringLiteral("Database"),
                                           QLatin1String(entry), [&] { takeTheWizardsFiles(files); });
        settle();
        files.sort();
        EXPECT_EQ(files, QStringList({other + QStringLiteral("/Four.mp3"), other + QStringLiteral("/Three.mp3")}));
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A folder whose audio files all lie in its subfolders: Add Selected Folder to Database...
// says that it holds none of its own, and opens nothing.
TEST_F(ExplorerInTheWindowTest, AddingAFolderWithoutAudioFilesOfItsOwnSaysSo)
{
    const QString box = music + QStringLiteral("/Box");
    explorertest::put(box + QStringLiteral("/CD1"), QStringLiteral("Five.mp3"), explorertest::mp3File("Five"));
    showExplorer();
    ASSERT_TRUE(Explorer->FolderTree()->BrowseTo(box + QLatin1Char('/')));
    QStringList files;
    takeTheWizardsFiles(files);
    run("actAddDirectoryToDatabase");
    settle();
    EXPECT_TRUE(files.isEmpty()) << "a wizard opened on " << files.join(',').toStdString();
    ASSERT_EQ(Messages.size(), 1) << "nothing was said";
    EXPECT_TRUE(Messages.first().contains(box) && Messages.first().contains("of its own"))
        << Messages.first().toStdString();
}

// Selecting a file shows its details in the summary and a long status text under the
// list: the folder tree keeps its width, the first start's and one the user dragged.
TEST_F(ExplorerInTheWindowTest, SelectingAFileLeavesTheFolderTreeItsWidth)
{
    explorertest::put(other, QStringLiteral("01-a rather long name of a song.mp3"), explorertest::mp3File("Long"));
    showExplorer();
    ASSERT_TRUE(Explorer->FolderTree()->BrowseTo(other + QLatin1Char('/')));
    QSplitter *splitter = Explorer->MainSplitter;
    const auto treeWidth = [splitter] { return splitter->sizes().value(0); };
    const int firstStart = treeWidth();
    ASSERT_GT(firstStart, 200);
    click(Explorer->Container(), QStringLiteral("01-a rather long name of a song.mp3"));
    QApplication::processEvents();
    // The name shortened in its middle where the line is too narrow for it.
    ASSERT_TRUE(Explorer->StatusBar->currentMessage().startsWith(
        QStringLiteral("1 of 3 files selected: 01-a rather")))
        << Explorer->StatusBar->currentMessage().toStdString();
    EXPECT_EQ(treeWidth(), firstStart) << "at the first start's width";

    // The user drags the side bar wider.
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    const int wider = firstStart + 72;
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(handle, grip + QPoint(wider - treeWidth(), 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(wider - firstStart, 0));
    QApplication::processEvents();
    ASSERT_EQ(treeWidth(), wider);
    click(Explorer->Container(), QStringLiteral("Three.mp3"));
    click(Explorer->Container(), QStringLiteral("01-a rather long name of a song.mp3"));
    QApplication::processEvents();
    EXPECT_EQ(treeWidth(), wider) << "at the width the user dragged";
}

// zelvar2's add wizard shows the Alt letters of its buttons, one a control, and Alt+F
// asks for the files to add.
TEST_F(ExplorerInTheWindowTest, TheAddWizardsButtonsShowTheirLetters)
{
    settings().SetDoNotShowFirstPage(TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Add To DB Wizard"), true);
    showExplorer();
    click(Explorer->Container(), QStringLiteral("One.mp3"));
    QString clashes = QStringLiteral("no wizard");
    QStringList buttons;
    QString opened;
    whenAsked<TAddToDBWizardDialog>([&](TAddToDBWizardDialog *wizard) {
        clashes = zvtest::MnemonicClashes(wizard);
        for (const QToolButton *button : wizard->FilesPage()->findChildren<QToolButton *>())
            buttons << button->text();
        QApplication::setActiveWindow(wizard);
        EXPECT_TRUE(QTest::qWaitForWindowActive(wizard));
        QTimer::singleShot(200, [&opened] {
            if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                opened = files->windowTitle();
                files->reject();
            }
        });
        QTest::keySequence(wizard, QKeySequence(Qt::ALT | Qt::Key_F));
        QTest::qWait(300);
        wizard->reject();
    });
    run("actAddToDBAssistWithFile");
    settle();
    EXPECT_EQ(clashes.toStdString(), "");
    for (const char *button : {"Add &Files...", "Add F&olders..."})
        EXPECT_TRUE(buttons.contains(QLatin1String(button))) << button << " in " << buttons.join(',').toStdString();
    EXPECT_FALSE(opened.isEmpty()) << "Alt+F opened nothing";
}
