// The window with its real file explorer: the first start opens the stored
// folder, and the window follows what happens in it.
#include "MainFormTestSupport.h"

#include "mainwindow/ExplorerTestFiles.h"

#include "mainwindow/gui/MP3ExplorerViewBaseFrame.h"
#include "platform/FolderChangeWatcher.h"

#include <QFile>
#include <QTemporaryDir>

namespace mainformtest {
namespace {

class MainFormExplorerTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // The window's own explorer, not the test's stand-in.
        MainFormFactories().Explorer = TMainFormFactories().Explorer;
    }
};

TEST_F(MainFormExplorerTest, TheFirstStartShowsTheStoredFolderAndFollowsIt)
{
    QTemporaryDir music;
    ASSERT_TRUE(zvtest::writeAll(music.filePath(QStringLiteral("01 One.mp3")), explorertest::mp3File("One")));
    ASSERT_TRUE(zvtest::writeAll(music.filePath(QStringLiteral("02 Two.mp3")), explorertest::mp3File("Two")));
    settings().SetMP3ELastPath(music.path() + QLatin1Char('/'));
    settings().SetLastView(1);
    create(true);
    ASSERT_TRUE(waitFor([&] { return Window->GetViewKind() == 1; }));
    TCLVContainer *list = Window->GetActiveContainer();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->Model()->rowCount() == 2; }, 10000));
    EXPECT_NE(qobject_cast<TMP3ExplorerViewBaseFrame *>(Window->ExplorerView()), nullptr);
    EXPECT_EQ(Window->GetExplorerFolderPath(), music.path() + QLatin1Char('/'));
    EXPECT_EQ(Window->ShellNotifier()->Folder(), music.path());
    EXPECT_TRUE(Window->HeaderText().contains(music.path())) << Window->HeaderText().toStdString();

    ASSERT_TRUE(zvtest::writeAll(music.filePath(QStringLiteral("03 Three.mp3")), explorertest::mp3File("Three")));
    ASSERT_TRUE(waitFor([&] { return list->Model()->rowCount() == 3; }));
    const QModelIndex added = list->FindItemByFileName(music.filePath(QStringLiteral("03 Three.mp3")));
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(list->GetItemData(added)->Title, QStringLiteral("Three"));
    EXPECT_TRUE(Window->HeaderText().startsWith(QStringLiteral("3 "))) << Window->HeaderText().toStdString();

    ASSERT_TRUE(QFile::remove(music.filePath(QStringLiteral("01 One.mp3"))));
    ASSERT_TRUE(waitFor([&] { return list->Model()->rowCount() == 2; }));

    // The explorer's own commands reach the window: its refresh runs the tree's.
    Window->actGenericRefresh->trigger();
    EXPECT_TRUE(waitFor([&] { return list->Model()->rowCount() == 2; }));
}

} // namespace
} // namespace mainformtest
