// The explorer with its folder tree: focusing a folder fills the list and writes
// the header line, the status line follows, and the last folder is kept for the
// next start.

#include "ExplorerViewTestSupport.h"

#include "mainwindow/core/FolderTreeModel.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"

#include <QTreeView>

using namespace explorerviewtest;

namespace {

class ExplorerViewFolderTest : public ExplorerViewTest {
protected:
    void SetUp() override
    {
        ExplorerViewTest::SetUp();
        // The first activation shows the desktop folder.
        View->InitializeView();
        m_events.Clear();
    }

    TAudioExplorerTreeFrame *tree() const { return View->FolderTree(); }
    // The folder as the header names it: without its trailing '/'.
    QString shownFolder() const { return m_music.path(); }
    QStringList headers() const
    {
        QStringList texts;
        for (std::size_t i = 0; i < m_events.Events.size(); ++i)
            if (m_events.Events[i] == ZvEvent::StatusText)
                texts << m_events.Texts[int(i)];
        return texts;
    }

    viewtest::EventRecorder m_events;
};

TEST_F(ExplorerViewFolderTest, FocusingAFolderListsItAndNamesItInTheHeader)
{
    song(QStringLiteral("a.mp3"), "One");
    song(QStringLiteral("b.mp3"), "Two");
    ASSERT_TRUE(tree()->BrowseTo(folder()));
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(View->GetCurrentFolder(), folder());
    EXPECT_EQ(headers(), QStringList{QStringLiteral("2 files in %1").arg(shownFolder())});
    EXPECT_EQ(m_events.Count(ZvEvent::ExplorerFolderFocused), 1);
    EXPECT_EQ(View->SelectedItems()->Count, 0);
    EXPECT_TRUE(View->StatusBar->currentMessage().startsWith(QStringLiteral("0 of 2 files selected")))
        << View->StatusBar->currentMessage().toStdString();
    EXPECT_FALSE(View->IsBusy());

    View->PrepareClose();
    EXPECT_EQ(ZvGlobal()->Settings().GetMP3ELastPath(), folder());
}

TEST_F(ExplorerViewFolderTest, HeaderSaysWhenTheFolderHoldsNothingOrIsNoFolder)
{
    ASSERT_TRUE(tree()->BrowseTo(folder()));
    EXPECT_EQ(headers().last(), QStringLiteral("No audio files in %1").arg(shownFolder()));

    tree()->VirtualExplorerTreeview->setCurrentIndex(tree()->Model->ComputerIndex());
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(headers().last(), QStringLiteral("No audio files in %1").arg(tree()->FocusedCaption()));
    EXPECT_FALSE(tree()->FocusedCaption().isEmpty());
}

TEST_F(ExplorerViewFolderTest, ARecursiveScanOverSeveralFoldersSaysSo)
{
    song(QStringLiteral("a.mp3"), "One");
    song(QStringLiteral("sub/b.mp3"), "Two");
    ASSERT_TRUE(tree()->BrowseTo(folder()));
    tree()->actRecurse->trigger();
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(headers().last(), QStringLiteral("2 files in %1 and its subfolders").arg(shownFolder()));
}

TEST_F(ExplorerViewFolderTest, HeaderIsLeftAloneWhileAnotherViewIsShown)
{
    song(QStringLiteral("a.mp3"), "One");
    Main->ViewKind = 2;
    ASSERT_TRUE(tree()->BrowseTo(folder()));
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_TRUE(headers().isEmpty());
}

TEST_F(ExplorerViewFolderTest, ReloadingTheFolderGivesEveryRowTheTreesFolder)
{
    song(QStringLiteral("a.mp3"), "One");
    ASSERT_TRUE(tree()->BrowseTo(folder()));
    container()->ItemData(row(0))->Path = QStringLiteral("/elsewhere/");
    View->ReloadCurrentFolder();
    EXPECT_EQ(container()->ItemData(row(0))->Path, folder());
}

} // namespace
