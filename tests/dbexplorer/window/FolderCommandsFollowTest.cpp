// The commands that rename, move or delete files and folders, run from the view
// and menu a user takes them from: the library's rows, the list below the header
// and the counts above it say where the files are now.
#include "ViewsFollowTestSupport.h"

#include "foundation/core/FileChangeQueue.h"

#include <QContextMenuEvent>
#include <QMenu>

using namespace viewsfollowtest;

namespace {

class FolderCommandsFollowTest : public ViewsFollowChangesTest {
protected:
    // The custom view's menu of the node, opened with the right mouse button as the
    // user opens it, and a click on its item.
    void chooseFromNodeMenu(const QModelIndex &node, const char *item)
    {
        QTreeView *tree = View->CustomView->VST;
        tree->scrollTo(node);
        const QPoint at = tree->visualRect(node).center();
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu opened";
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions())
            if (action->objectName() == QLatin1String(item))
                chosen = action;
        ASSERT_NE(chosen, nullptr) << item;
        ASSERT_TRUE(chosen->isEnabled()) << item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    }

    // What the user meets once the command is done and the program waits again.
    void settle() { QTest::qWait(3 * TFileChangeQueue::kHoldRetryMilliseconds); }

    QStringList storedPaths()
    {
        QStringList paths;
        TSqlConnection &db = DatabaseGuiContext().Main->DBEConnection();
        QSqlQuery query = db.NewQuery();
        EXPECT_TRUE(db.Run(query, QStringLiteral("SELECT path || '/' || filename FROM tblDetail ORDER BY 1")));
        while (query.next())
            paths << query.value(0).toString();
        return paths;
    }
};

} // namespace

// Rename Folder... and Move Folder... from the folder's menu: the list shows the
// folder's files under the new name, and the header counts them.
TEST_F(FolderCommandsFollowTest, AFolderRenamedOrMovedFromTheCustomViewsMenuIsListedWithItsFiles)
{
    start();
    const QString renamed = music + QStringLiteral("/Album 11 CV");
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no name asked for";
        dialog->setTextValue(QStringLiteral("Album 11 CV"));
        dialog->accept();
    });
    chooseFromNodeMenu(customFolderNode(album), "RenameFolderAction");
    ASSERT_TRUE(QFileInfo(renamed + QStringLiteral("/One.mp3")).isFile());
    settle();
    EXPECT_EQ(storedPaths(), QStringList({renamed + "/One.mp3", renamed + "/Two.mp3"}));
    EXPECT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    EXPECT_EQ(Window->HeaderText(), QStringLiteral("Folder %1 - 2 items").arg(renamed));

    const QString other = music + QStringLiteral("/Other");
    QDir().mkpath(other);
    QTimer::singleShot(10, [other] {
        auto *browser = qobject_cast<TCLVFolderBrowser *>(QApplication::activeModalWidget());
        ASSERT_NE(browser, nullptr) << "no folder asked for";
        ASSERT_TRUE(browser->SelectFolder(other));
        browser->accept();
    });
    chooseFromNodeMenu(customFolderNode(renamed), "MoveFolderAction");
    const QString moved = other + QStringLiteral("/Album 11 CV");
    ASSERT_TRUE(QFileInfo(moved + QStringLiteral("/Two.mp3")).isFile());
    settle();
    EXPECT_EQ(storedPaths(), QStringList({moved + "/One.mp3", moved + "/Two.mp3"}));
    EXPECT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    EXPECT_EQ(Window->HeaderText(), QStringLiteral("Folder %1 - 2 items").arg(moved));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}
