/*
 * Checks the folder tree's model against real folders on disk, and two path helpers of the tree
 * frame against plain tables. The fixture makes the folders first and then a model over them,
 * which starts with a single unread desktop node. Tests fill nodes either with fetchMore or by
 * asking IndexOfPath for a path, which reads the folders on the way down but not the one it finds.
 * They then change the disk and check which nodes are read again, which stay and which go.
 */
#include "mainwindow/core/FolderTreeModel.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QPersistentModelIndex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FolderTreeModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop = home.file("Desktop");
        // The names are picked for the sorting and filter checks: track2 and track10 tell natural
        // order from plain text order, Abba and abba differ only in case, and .hidden must stay
        // out by default. Both Abba folders exist only on a file system that tells case apart.
        for (const char *folder :
             {"Desktop/Inbox", "Music/track10", "Music/track2", "Music/Abba", "Music/.hidden", "Music/abba"})
            QDir().mkpath(home.file(folder));
        model = std::make_unique<TFolderTreeModel>(desktop, home.path(), "Desktop", "Computer");
    }
    // Lists only rows the model already holds, since rowCount reads nothing from disk; an unread
    // node gives an empty list.
    QStringList captions(const QModelIndex &parent) const
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(parent); ++r)
            out << model->index(r, 0, parent).data().toString();
        return out;
    }

    // Declared before the model, so the model is destroyed first.
    zvtest::ScopedHome home;
    QString desktop;
    std::unique_ptr<TFolderTreeModel> model;
};

} // namespace

TEST_F(FolderTreeModelTest, TheDesktopHoldsHomeComputerAndItsFoldersReadOnExpand)
{
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex top = model->DesktopIndex();
    EXPECT_EQ(top.data().toString(), "Desktop");
    EXPECT_EQ(model->PathOf(top), desktop);
    EXPECT_EQ(model->rowCount(top), 0); // nothing read before the node opens
    // An unread node claims children so that it can be expanded; the claim is only checked against
    // the disk by fetchMore.
    EXPECT_TRUE(model->hasChildren(top));
    ASSERT_TRUE(model->canFetchMore(top));
    model->fetchMore(top);
    EXPECT_FALSE(model->canFetchMore(top));
    // Home and Computer come ahead of the desktop's own folders, so Inbox is row 2 and the rows
    // used below are fixed.
    EXPECT_EQ(captions(top), (QStringList{QDir(home.path()).dirName(), "Computer", "Inbox"}));
    EXPECT_EQ(model->KindOf(model->index(0, 0, top)), TFolderTreeModel::TNodeKind::Home);
    EXPECT_EQ(model->ComputerIndex(), model->index(1, 0, top));
    EXPECT_TRUE(model->PathOf(model->ComputerIndex()).isEmpty());
    EXPECT_EQ(model->index(2, 0, top).data(TFolderTreeModel::PathRole).toString(), desktop + "/Inbox");

    // Natural order, hidden folders only when asked; names differing in case both stay.
    const QModelIndex musicNode = model->IndexOfPath(home.file("Music/"));
    // The home node was never fetched here, so a valid index shows that IndexOfPath reads it on
    // the way. The trailing slash is accepted and does not come back from PathOf.
    ASSERT_TRUE(musicNode.isValid());
    EXPECT_EQ(model->PathOf(musicNode), home.file("Music"));
    model->fetchMore(musicNode);
    QStringList shown = captions(musicNode);
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.mid(2), (QStringList{"track2", "track10"}));
    // The order of two names that differ only in case is left open: either order joins and lowers
    // to "abba,abba".
    EXPECT_EQ(QStringList(shown.mid(0, 2)).join(',').toLower(), "abba,abba");
    // The switch must reach a node that is already read, without another fetchMore.
    model->SetShowHidden(true);
    EXPECT_TRUE(captions(musicNode).contains(".hidden"));
    model->SetShowHidden(false);
    EXPECT_FALSE(captions(musicNode).contains(".hidden"));

    // A leaf folder loses its expand mark once read.
    const QModelIndex leaf = model->IndexOfPath(home.file("Music/track2"));
    EXPECT_TRUE(model->hasChildren(leaf));
    model->fetchMore(leaf);
    EXPECT_FALSE(model->hasChildren(leaf));
}

TEST_F(FolderTreeModelTest, ComputerHoldsTheRootAndTheVolumes)
{
    QTemporaryDir stick;
    ASSERT_TRUE(stick.isValid());
    QDir().mkpath(stick.filePath("Albums/One"));
    // Set before the Computer node is read, as its rows are built from this source. The lambda
    // holds stick by reference, so it may run only while this test body does.
    model->SetVolumeSource([&] {
        return std::vector<TFolderTreeModel::TVolume>{{stick.path(), "Stick (" + stick.path() + ")"}};
    });
    model->fetchMore(model->DesktopIndex());
    const QModelIndex computer = model->ComputerIndex();
    model->fetchMore(computer);
    EXPECT_EQ(captions(computer), (QStringList{"/", "Stick (" + stick.path() + ")"}));

    // A folder goes by the longest volume root that holds it; the rest by "/".
    const QModelIndex one = model->IndexOfPath(stick.filePath("Albums/One"));
    ASSERT_TRUE(one.isValid());
    // Both "/" and the stick's path hold this folder, and the longer one wins: One's parent is
    // Albums, whose parent is the stick at row 1.
    EXPECT_EQ(one.parent().parent(), model->index(1, 0, computer));
    const QModelIndex tmp = model->IndexOfPath(QDir::tempPath());
    ASSERT_TRUE(tmp.isValid());
    EXPECT_EQ(model->PathOf(tmp), QDir::cleanPath(QDir::tempPath()));

    // Home and desktop folders go by their own nodes.
    EXPECT_EQ(model->IndexOfPath(desktop), model->DesktopIndex());
    EXPECT_EQ(model->IndexOfPath(desktop + "/Inbox").parent(), model->DesktopIndex());
    EXPECT_EQ(model->KindOf(model->IndexOfPath(home.path())), TFolderTreeModel::TNodeKind::Home);
    // Each of these gives an invalid index: a folder that does not exist, one that exists but is
    // filtered out as hidden, a relative path and an empty one.
    for (const QString &missing :
         {home.file("Music/none"), home.file("Music/.hidden"), QString("relative"), QString()})
        EXPECT_FALSE(model->IndexOfPath(missing).isValid()) << missing.toStdString();
}

TEST_F(FolderTreeModelTest, RefreshKeepsTheNodesThatStay)
{
    QDir().mkpath(home.file("Music/Abba/Gold"));
    // Persistent indexes follow their rows through inserts and removals but turn invalid when the
    // row is removed or the model is reset. That they are still valid after Refresh proves the
    // nodes were kept, not rebuilt.
    const QPersistentModelIndex gold = model->IndexOfPath(home.file("Music/Abba/Gold"));
    const QPersistentModelIndex track10 = model->IndexOfPath(home.file("Music/track10"));
    ASSERT_TRUE(gold.isValid());
    ASSERT_TRUE(track10.isValid());

    // One removal and one addition ahead of track10, and one addition ahead of Gold a level
    // deeper, so both kept nodes have rows changing around them.
    ASSERT_TRUE(QDir(home.file("Music/track2")).removeRecursively());
    QDir().mkpath(home.file("Music/track3"));
    QDir().mkpath(home.file("Music/Abba/Arrival"));
    model->Refresh();

    ASSERT_TRUE(gold.isValid());
    ASSERT_TRUE(track10.isValid());
    EXPECT_EQ(model->PathOf(gold), home.file("Music/Abba/Gold"));
    EXPECT_EQ(track10.data().toString(), "track10");
    const QModelIndex musicNode = track10.parent();
    EXPECT_EQ(captions(musicNode).mid(2), (QStringList{"track3", "track10"}));
    EXPECT_EQ(captions(gold.parent()), (QStringList{"Arrival", "Gold"}));
    // The nodes never read stay unread.
    EXPECT_TRUE(model->canFetchMore(model->IndexOfPath(home.file("Music/track3"))));
}

// What the program moved or renamed is read again where it was and where it went;
// nothing the tree never read is read for it, and the other nodes stay.
TEST_F(FolderTreeModelTest, ReadingSomeFoldersAgainLeavesTheRestOfTheTree)
{
    QDir().mkpath(home.file("Music/Abba/Gold"));
    QDir().mkpath(home.file("Music/track10/Live"));
    // Unlike IndexOfPath, LoadedIndexOfPath reads nothing, so it finds only nodes already in the
    // tree.
    EXPECT_FALSE(model->LoadedIndexOfPath(home.file("Music/Abba")).isValid()) << "nothing read yet";
    const QPersistentModelIndex gold = model->IndexOfPath(home.file("Music/Abba/Gold"));
    const QPersistentModelIndex track10 = model->IndexOfPath(home.file("Music/track10"));
    ASSERT_TRUE(gold.isValid());
    EXPECT_EQ(model->LoadedIndexOfPath(home.file("Music/Abba/Gold/")), QModelIndex(gold));
    EXPECT_FALSE(model->LoadedIndexOfPath(home.file("Music/track10/Live")).isValid());
    EXPECT_TRUE(model->canFetchMore(track10)) << "its folders were never read";

    ASSERT_TRUE(QDir().rename(home.file("Music/Abba/Gold"), home.file("Music/Abba/Platinum")));
    QDir().mkpath(home.file("Music/track10/Studio"));
    QDir().mkpath(home.file("Music/Zappa"));
    // Three cases in one call: Abba is read and gets listed anew, track10 is in the tree but
    // unread and must stay so, and the last path has no node and is passed over.
    model->ReadFoldersAgain({home.file("Music/Abba"), home.file("Music/track10"), home.file("nowhere")});

    // A renamed folder counts as one gone and one new, so the old node does not carry over to
    // Platinum.
    EXPECT_FALSE(gold.isValid());
    EXPECT_EQ(captions(model->IndexOfPath(home.file("Music/Abba"))), QStringList{"Platinum"});
    ASSERT_TRUE(track10.isValid());
    EXPECT_TRUE(model->canFetchMore(track10)) << "still unread";
    EXPECT_FALSE(captions(track10.parent()).contains("Zappa")) << "Music itself was not asked for";
    model->ReadFoldersAgain({home.file("Music")});
    EXPECT_TRUE(captions(track10.parent()).contains("Zappa"));
}

TEST(FolderTreePaths, ParentAndLastFolderName)
{
    // The parent comes back with a closing slash whether or not the path had one, and the root is
    // its own parent.
    const struct {
        const char *path;
        const char *parent;
    } parents[] = {{"/m/Music/Album/", "/m/Music/"},
                   {"/m/Music/Album", "/m/Music/"},
                   {"/", "/"},
                   {"/m", "/"},
                   {"/m/", "/"},
                   {"/a/b/c/d/", "/a/b/c/"}};
    for (const auto &c : parents)
        EXPECT_EQ(TAudioExplorerTreeFrame::GetParentFolder(c.path), QString(c.parent)) << c.path;

    // Only text closed by a slash counts as a folder, so "/m/Best" gives "m", with Best taken as a
    // file name. The root has no name and gives an empty text.
    const struct {
        const char *folder;
        const char *name;
    } names[] = {{"/m/Best/", "Best"}, {"/m/Music/Album/", "Album"}, {"/", ""}, {"/m/Best", "m"}};
    for (const auto &c : names)
        EXPECT_EQ(TAudioExplorerTreeFrame::GetLastFolderName(c.folder), QString(c.name)) << c.folder;
}
