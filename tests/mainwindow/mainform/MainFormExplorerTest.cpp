// The window with its real file explorer: the first start opens the stored
// folder, and the window follows what happens in it.
#include "MainFormTestSupport.h"

#include "mainwindow/ExplorerTestFiles.h"

#include "mainwindow/core/FolderTreeModel.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"
#include "mainwindow/gui/MP3ExplorerViewBaseFrame.h"
#include "platform/FolderChangeWatcher.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QTreeView>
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

// A folder made in the shown folder shows in the tree without a refresh; one
// removed goes.
TEST_F(MainFormExplorerTest, AFolderMadeOrRemovedInTheShownFolderShowsInTheTree)
{
    QTemporaryDir music;
    ASSERT_TRUE(QDir(music.path()).mkdir(QStringLiteral("old")));
    settings().SetMP3ELastPath(music.path() + QLatin1Char('/'));
    settings().SetLastView(1);
    create(true);
    ASSERT_TRUE(waitFor([&] { return Window->GetViewKind() == 1; }));
    ASSERT_TRUE(waitFor([&] { return Window->ShellNotifier()->Folder() == music.path(); }));
    auto *folders = Window->findChild<TAudioExplorerTreeFrame *>();
    ASSERT_NE(folders, nullptr);
    TFolderTreeModel *model = folders->Model;
    // The shown folder's node has read its folders.
    ASSERT_TRUE(model->IndexOfPath(music.filePath(QStringLiteral("old"))).isValid());
    const QModelIndex shown = model->IndexOfPath(music.path());
    const auto captions = [&] {
        QStringList names;
        for (int row = 0; row < model->rowCount(shown); ++row)
            names << model->CaptionOf(model->index(row, 0, shown));
        return names;
    };
    ASSERT_EQ(captions(), QStringList{QStringLiteral("old")});

    ASSERT_TRUE(QDir(music.path()).mkdir(QStringLiteral("new")));
    EXPECT_TRUE(waitFor([&] { return captions() == QStringList({QStringLiteral("new"), QStringLiteral("old")}); }))
        << captions().join(u',').toStdString();
    ASSERT_TRUE(QDir(music.filePath(QStringLiteral("new"))).removeRecursively());
    EXPECT_TRUE(waitFor([&] { return captions() == QStringList{QStringLiteral("old")}; }))
        << captions().join(u',').toStdString();
    // The file list stays the shown folder's.
    EXPECT_EQ(Window->GetExplorerFolderPath(), music.path() + QLatin1Char('/'));
}

// One owner per key in the window: F5 pressed in the folder tree refreshes it.
TEST_F(MainFormExplorerTest, NoTwoActionsOfTheWindowShareAKeyAndF5Refreshes)
{
    QTemporaryDir music;
    ASSERT_TRUE(zvtest::writeAll(music.filePath(QStringLiteral("01 One.mp3")), explorertest::mp3File("One")));
    settings().SetMP3ELastPath(music.path() + QLatin1Char('/'));
    settings().SetLastView(1);
    create(true);
    ASSERT_TRUE(waitFor([&] { return Window->GetViewKind() == 1; }));

    // Keys that answer anywhere in the window (a menu item that only shows the key
    // of the command it stands for answers in its menu alone); dialogs are windows
    // of their own.
    QSet<QAction *> actions;
    for (QWidget *widget : QApplication::allWidgets()) {
        const bool inWindow = widget->window() == Window.get() || qobject_cast<QMenu *>(widget);
        if (!inWindow)
            continue;
        for (QAction *action : widget->actions())
            if (action->shortcutContext() != Qt::WidgetShortcut)
                actions.insert(action);
    }
    QMap<QString, QStringList> owners;
    for (const QAction *action : std::as_const(actions)) {
        for (const QKeySequence &key : action->shortcuts())
            owners[key.toString(QKeySequence::PortableText)] << action->objectName();
    }
    ASSERT_FALSE(owners.isEmpty());
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": " << it.value().join(u' ').toStdString();

    auto *folders = Window->findChild<TAudioExplorerTreeFrame *>();
    ASSERT_NE(folders, nullptr);
    QSignalSpy refreshed(folders->actRefresh, &QAction::triggered);
    QWidget *tree = folders->findChild<QTreeView *>();
    ASSERT_NE(tree, nullptr);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F5);
    EXPECT_EQ(refreshed.size(), 1);

    // The View menu's folder view item shows its command's key without owning it.
    const auto *slot = Window->findChild<QAction *>(QStringLiteral("miView1"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
}

// The side bar keeps the width the user dragged it to: a narrow window squeezes it
// for as long as there is no room, and neither that nor a switch of the view or of
// the side bar's sub-view (F7, F6, Ctrl+2, Ctrl+1) makes the squeezed width its own.
TEST_F(MainFormExplorerTest, TheSideBarKeepsItsWidthAcrossViewSwitches)
{
    settings().SetLastView(1);
    settings().SetShowFolders(true);
    create(true);
    ASSERT_TRUE(waitFor([&] { return Window->GetViewKind() == 1; }));
    auto *view = qobject_cast<TMP3ExplorerViewBaseFrame *>(Window->ExplorerView());
    ASSERT_NE(view, nullptr);
    auto *folders = view->findChild<TAudioExplorerTreeFrame *>();
    ASSERT_NE(folders, nullptr);
    const auto settle = [] { waitFor([] { return false; }, 100); };
    const auto press = [this, &settle](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QApplication::setActiveWindow(Window.get());
        QTest::keyClick(Window.get(), Qt::Key(key), modifiers);
        settle();
    };

    // A busy machine applies a resize late: the drag starts once the window is wide.
    Window->resize(1400, Window->height());
    ASSERT_TRUE(waitFor([&] { return view->MainSplitter->width() > 1300; }));
    settle();
    // The user drags the side bar's edge far to the right.
    QWidget *edge = view->MainSplitter->handle(1);
    const QPoint grip = edge->rect().center();
    QTest::mousePress(edge, Qt::LeftButton, {}, grip);
    QTest::mouseMove(edge, grip + QPoint(600, 0));
    QTest::mouseRelease(edge, Qt::LeftButton, {}, grip + QPoint(600, 0));
    settle();
    const int dragged = view->LeftrmPanel->width();
    ASSERT_GT(dragged, 800);

    Window->resize(790, Window->height());
    ASSERT_TRUE(waitFor([&] { return view->MainSplitter->width() < 800; }));
    settle();
    EXPECT_LT(view->LeftrmPanel->width(), dragged) << "a narrow window has no room for it";
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_F7, Qt::NoModifier}, std::pair{Qt::Key_F6, Qt::NoModifier},
                                         std::pair{Qt::Key_2, Qt::ControlModifier},
                                         std::pair{Qt::Key_1, Qt::ControlModifier}})
        press(key, modifiers);
    ASSERT_EQ(Window->GetViewKind(), 1);
    ASSERT_TRUE(folders->isVisible());

    Window->resize(1400, Window->height());
    ASSERT_TRUE(waitFor([&] { return view->MainSplitter->width() > 1300; }));
    settle();
    EXPECT_EQ(view->LeftrmPanel->width(), dragged);
    EXPECT_EQ(folders->width(), dragged);
    press(Qt::Key_F7);
    press(Qt::Key_F6);
    EXPECT_EQ(view->LeftrmPanel->width(), dragged);
    EXPECT_EQ(view->SideBarWidth(), dragged);
}

} // namespace
} // namespace mainformtest
