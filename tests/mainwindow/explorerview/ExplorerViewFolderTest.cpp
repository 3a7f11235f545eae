// The explorer with its folder tree: focusing a folder fills the list and writes
// the header line, the status line follows, and the last folder is kept for the
// next start.

#include "ExplorerViewTestSupport.h"
#include "mainwindow/foldertree/FolderTreeMenu.h"

#include "mainwindow/core/FolderTreeModel.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTreeView>

using namespace explorerviewtest;

namespace {

// Runs the explorer with its folder tree and records the events it sends. A test makes files, lets
// the tree browse to a folder and then reads the rows of the list, the header texts in m_events
// and the status bar.
class ExplorerViewFolderTest : public ExplorerViewTest {
protected:
    void SetUp() override
    {
        ExplorerViewTest::SetUp();
        // The first activation shows the desktop folder.
        View->InitializeView();
        // Opening the desktop folder can leave events of its own. Without them the tests can
        // compare the whole of headers() with what their own browsing sent.
        m_events.Clear();
    }

    TAudioExplorerTreeFrame *tree() const { return View->FolderTree(); }
    // The folder as the header names it: without its trailing '/'.
    QString shownFolder() const { return m_music.path(); }
    // Picks the texts of the StatusText events in the order they came. Events and Texts run in
    // parallel, so index i in one belongs to index i in the other.
    QStringList headers() const
    {
        QStringList texts;
        for (std::size_t i = 0; i < m_events.Events.size(); ++i)
            if (m_events.Events[i] == ZvEvent::StatusText)
                texts << m_events.Texts[int(i)];
        return texts;
    }

    // The selected rows dragged out of the list and dropped on the folder's node.
    void dropSelectionOn(const QString &folder, Qt::KeyboardModifiers modifiers)
    {
        // The drag data belongs to this function. The events below get only a plain pointer to it,
        // so it has to live until the drop has been handled.
        std::unique_ptr<QMimeData> data(View->CreateDragData());
        ASSERT_NE(data, nullptr);
        // No real drag runs offscreen: the tree is told who started this one.
        tree()->DragSourceOf = [this](const QDropEvent *) -> const QObject * { return list(); };
        QTreeView *folders = tree()->VirtualExplorerTreeview;
        const QModelIndex target = tree()->Model->IndexOfPath(folder);
        // visualRect is empty for a node scrolled out of sight, and the drop would then miss it.
        folders->scrollTo(target);
        const QPoint at = folders->visualRect(target).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // Enter, move and drop follow each other as in a real drag, and go to the viewport because
        // the point is in its coordinates. Each carries the modifiers, as Ctrl decides between
        // copying and moving.
        QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(folders->viewport(), &enter);
        QDragMoveEvent move(at, actions, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(folders->viewport(), &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(at, actions, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(folders->viewport(), &drop);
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
    // The settings keep the path with its trailing '/', unlike the header.
    EXPECT_EQ(ZvGlobal()->Settings().GetMP3ELastPath(), folder());
}

TEST_F(ExplorerViewFolderTest, OneFileIsNamedInTheSingular)
{
    song(QStringLiteral("a.mp3"), "One");
    ASSERT_TRUE(tree()->BrowseTo(folder()));
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(headers(), QStringList{QStringLiteral("1 file in %1").arg(shownFolder())});
}

TEST_F(ExplorerViewFolderTest, HeaderSaysWhenTheFolderHoldsNothingOrIsNoFolder)
{
    ASSERT_TRUE(tree()->BrowseTo(folder()));
    EXPECT_EQ(headers().last(), QStringLiteral("No audio files in %1").arg(shownFolder()));

    // The computer node is no folder with a path to name. The list empties and the header takes
    // the node's caption instead, which the last check shows is not an empty text.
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

// Recurse Folder, by its key on the folder listed or from the menu of another folder: the
// status line counts what the list then holds.
TEST_F(ExplorerViewFolderTest, TheStatusLineCountsWhatARecursiveScanListed)
{
    song(QStringLiteral("Misc X/Sub A/a.mp3"), "One");
    song(QStringLiteral("Misc X/Sub B/b.mp3"), "Two");
    song(QStringLiteral("Misc X/Sub B/c.mp3"), "Three");
    song(QStringLiteral("Band One/d.mp3"), "Four");
    song(QStringLiteral("Band One/Album/e.mp3"), "Five");
    View->resize(900, 500);
    QTreeView *folders = tree()->VirtualExplorerTreeview;
    const auto byKey = [&] { QTest::keyClick(folders, Qt::Key_R, Qt::ControlModifier); };
    const auto fromTheMenu = [&] {
        foldertreetest::ChooseOnRightClick(folders, tree()->Model->IndexOfPath(folder() + "Band One"), {},
                                           QStringLiteral("Recurse Folder"));
    };
    struct Case {
        const char *Way;
        std::function<void()> Recurse;
        int Listed;
    };
    // Misc X holds no file itself but three below it, so Ctrl+R lists 3. The menu is opened on
    // Band One while Misc X is the folder browsed to; Band One has one file of its own and one in
    // Album, so 2 shows that the clicked folder was scanned.
    const Case cases[] = {{"Ctrl+R", byKey, 3}, {"the menu of Band One", fromTheMenu, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Way);
        // Going by way of the parent focuses Misc X anew in each round. The second round would
        // otherwise not start from the plain, empty listing that the check of "0 of 0" asks for.
        ASSERT_TRUE(tree()->BrowseTo(folder()));
        ASSERT_TRUE(tree()->BrowseTo(folder() + "Misc X"));
        ASSERT_TRUE(View->StatusBar->currentMessage().startsWith(QStringLiteral("0 of 0 files selected")))
            << View->StatusBar->currentMessage().toStdString();
        folders->setFocus();
        c.Recurse();
        ASSERT_EQ(model()->rowCount(), c.Listed);
        EXPECT_TRUE(View->StatusBar->currentMessage().startsWith(
            QStringLiteral("0 of %1 files selected (").arg(c.Listed)))
            << View->StatusBar->currentMessage().toStdString();
    }
}

TEST_F(ExplorerViewFolderTest, HeaderIsLeftAloneWhileAnotherViewIsShown)
{
    song(QStringLiteral("a.mp3"), "One");
    // With ViewKind at 2 the list is still filled, but no StatusText is sent: the header is left
    // to the view on show.
    Main->ViewKind = 2;
    ASSERT_TRUE(tree()->BrowseTo(folder()));
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_TRUE(headers().isEmpty());
}

TEST_F(ExplorerViewFolderTest, ReloadingTheFolderGivesEveryRowTheTreesFolder)
{
    song(QStringLiteral("a.mp3"), "One");
    ASSERT_TRUE(tree()->BrowseTo(folder()));
    // A wrong path is planted in the row, so that the check passes only if the reload puts the
    // folder there again.
    container()->ItemData(row(0))->Path = QStringLiteral("/elsewhere/");
    View->ReloadCurrentFolder();
    EXPECT_EQ(container()->ItemData(row(0))->Path, folder());
}

TEST_F(ExplorerViewFolderTest, RowsDroppedOnAnotherFolderMoveThereOrWithCtrlAreCopied)
{
    song(QStringLiteral("Album/a.mp3"), "A");
    song(QStringLiteral("Album/b.mp3"), "B");
    song(QStringLiteral("Album/c.mp3"), "C");
    const QString other = folder() + QStringLiteral("Other");
    QDir().mkpath(other);
    ASSERT_TRUE(tree()->BrowseTo(folder() + QStringLiteral("Album")));
    ASSERT_EQ(model()->rowCount(), 3);
    // Selected by name, so that the order of the rows does not matter: a.mp3 and c.mp3 go, b.mp3
    // stays.
    for (int r = 0; r < 3; ++r)
        if (container()->ItemData(row(r))->FileName != QLatin1String("b.mp3"))
            select(row(r), true);

    dropSelectionOn(other, Qt::NoModifier);
    ASSERT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(container()->ItemData(row(0))->FileName, QStringLiteral("b.mp3"));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/a.mp3")));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/c.mp3")));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("Album/a.mp3")));

    select(row(0));
    // The same drop with Ctrl: b.mp3 must be in both folders afterwards, and its row stays in the
    // list.
    dropSelectionOn(other, Qt::ControlModifier);
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/b.mp3")));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("Album/b.mp3")));
}

} // namespace
