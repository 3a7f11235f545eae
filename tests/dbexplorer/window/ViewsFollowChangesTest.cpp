// Two views of the program's window open on the same files: a folder renamed, a
// file trashed or retitled in one of them shows in the other at once, without
// View > Refresh, and a click on its row there works.
#include "ViewsFollowTestSupport.h"

using namespace viewsfollowtest;

// The custom view renames the folder both views show: the explorer's tree and list
// take the new name, and its rows open the files where they are now.
TEST_F(ViewsFollowChangesTest, AFolderRenamedInTheCustomViewIsRenamedInTheExplorer)
{
    start();
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no name asked for";
        dialog->setTextValue(QStringLiteral("Best Of"));
        dialog->accept();
    });
    View->CustomView->VST->setFocus();
    QTest::keyClick(View->CustomView->VST, Qt::Key_F2);
    const QString renamed = music + QStringLiteral("/Best Of");
    ASSERT_TRUE(QFileInfo(renamed + QStringLiteral("/One.mp3")).isFile());
    EXPECT_EQ(cell(View->Container(), "One.mp3", "cn_path"), renamed);

    EXPECT_TRUE(waitFor([&] { return Explorer->GetCurrentFolder() == renamed + QLatin1Char('/'); }))
        << Explorer->GetCurrentFolder().toStdString();
    TAudioExplorerTreeFrame *tree = Explorer->FolderTree();
    EXPECT_EQ(tree->Model->CaptionOf(tree->VirtualExplorerTreeview->currentIndex()),
              QStringLiteral("Best Of"));
    EXPECT_FALSE(tree->Model->IndexOfPath(album).isValid()) << "the old folder is still in the tree";
    EXPECT_EQ(explorerNames(), QStringList({"One.mp3", "Two.mp3"}));
    for (const char *file : {"One.mp3", "Two.mp3"})
        EXPECT_EQ(cell(Explorer->Container(), file, "cn_path"), renamed + QLatin1Char('/')) << file;

    Window->actCreateMP3ExplorerView->trigger();
    EXPECT_TRUE(Window->HeaderText().contains(renamed)) << Window->HeaderText().toStdString();
    click(Explorer->Container(), QStringLiteral("Two.mp3"));
    EXPECT_EQ(Explorer->Container()->GetFirstSelectedFileName(), renamed + QStringLiteral("/Two.mp3"));
    EXPECT_TRUE(Explorer->StatusBar->currentMessage().contains(QStringLiteral("Two.mp3")))
        << Explorer->StatusBar->currentMessage().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The explorer moves a file to the trash: the database view's list, which showed
// it, drops its row (the library forgot it) and counts one file.
TEST_F(ViewsFollowChangesTest, AFileTrashedInTheExplorerLeavesTheDatabaseList)
{
    start();
    Window->actCreateMP3ExplorerView->trigger();
    click(Explorer->Container(), QStringLiteral("One.mp3"));
    run("actDeleteFiles");
    ASSERT_EQ(Questions.size(), 1);
    ASSERT_FALSE(QFileInfo::exists(one));

    EXPECT_TRUE(waitFor([&] { return databaseNames() == QStringList{"Two.mp3"}; }))
        << databaseNames().join(',').toStdString();
    Window->actCreateDBExplorerView->trigger();
    EXPECT_TRUE(Window->HeaderText().endsWith(QStringLiteral(" - 1 item")))
        << Window->HeaderText().toStdString();
    click(View->Container(), QStringLiteral("Two.mp3"));
    EXPECT_TRUE(View->StatusBar->currentMessage().contains(QStringLiteral("Two.mp3")))
        << View->StatusBar->currentMessage().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The database view moves a file to the trash: the explorer's list of that folder
// drops its row, and the header counts what is left.
TEST_F(ViewsFollowChangesTest, AFileTrashedInTheDatabaseViewLeavesTheExplorerList)
{
    start();
    click(View->Container(), QStringLiteral("One.mp3"));
    run("actDeleteFiles");
    ASSERT_EQ(Questions.size(), 1);
    ASSERT_FALSE(QFileInfo::exists(one));
    EXPECT_EQ(databaseNames(), QStringList{"Two.mp3"});

    EXPECT_TRUE(waitFor([&] { return explorerNames() == QStringList{"Two.mp3"}; }))
        << explorerNames().join(',').toStdString();
    Window->actCreateMP3ExplorerView->trigger();
    EXPECT_TRUE(Window->HeaderText().startsWith(QStringLiteral("1 file in ")))
        << Window->HeaderText().toStdString();
    click(Explorer->Container(), QStringLiteral("Two.mp3"));
    EXPECT_TRUE(Explorer->StatusBar->currentMessage().contains(QStringLiteral("Two.mp3")))
        << Explorer->StatusBar->currentMessage().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The database view's quick tag editor gives a file a new title: the explorer's
// row of that file shows it.
TEST_F(ViewsFollowChangesTest, ATitleSavedInTheDatabaseViewShowsInTheExplorer)
{
    start();
    View->actQuickTagEditor->trigger();
    View->RunQuery(DBEStatements::StandardRecords().OrderBy("tblDetail.id"), false, {}, true);
    ASSERT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    click(View->Container(), QStringLiteral("One.mp3"));
    auto *editor = dynamic_cast<TQuickTagEditorFrame *>(View->QuickTagEditor()->Widget());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetFileName(), one);
    TCLVComboBoxEx *title = editor->FieldPanel()->TitleComboBox;
    title->lineEdit()->setFocus();
    title->lineEdit()->selectAll();
    QTest::keyClicks(title->lineEdit(), QStringLiteral("Uno"));
    QTest::keyClick(title->lineEdit(), Qt::Key_S, Qt::ControlModifier);
    TMP3Object written;
    ASSERT_TRUE(written.LoadTagsChecked(one, true, true, true, true));
    ASSERT_EQ(written.GetTitle(), QStringLiteral("Uno"));

    EXPECT_TRUE(waitFor([&] { return cell(Explorer->Container(), "One.mp3", "cn_title") == "Uno"; }))
        << cell(Explorer->Container(), "One.mp3", "cn_title").toStdString();
    EXPECT_EQ(cell(Explorer->Container(), "Two.mp3", "cn_title"), QStringLiteral("Two"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The explorer moves every file of the folder the custom view shows into another
// folder: the library rows follow the files, and so do the custom view's folders:
// the emptied folder's node goes (it would list nothing) and the new one lists the
// files.
TEST_F(ViewsFollowChangesTest, TheCustomViewsFoldersFollowFilesTheExplorerMoved)
{
    start();
    const QString other = music + QStringLiteral("/Other");
    QDir().mkpath(other);
    Window->actCreateMP3ExplorerView->trigger();
    Explorer->MP3ExplorerListView->selectAll();
    QTimer::singleShot(10, [other] {
        auto *browser = qobject_cast<TCLVFolderBrowser *>(QApplication::activeModalWidget());
        ASSERT_NE(browser, nullptr) << "no folder asked for";
        ASSERT_TRUE(browser->SelectFolder(other));
        browser->accept();
    });
    run("actMoveFiles");
    ASSERT_TRUE(QFileInfo(other + QStringLiteral("/One.mp3")).isFile());
    ASSERT_TRUE(QFileInfo(other + QStringLiteral("/Two.mp3")).isFile());

    Window->actCreateDBExplorerView->trigger();
    EXPECT_TRUE(waitFor([&] { return !customFolderNode(album).isValid(); })) << "the emptied folder stays";
    const QModelIndex node = customFolderNode(other);
    ASSERT_TRUE(node.isValid());
    QTreeView *tree = View->CustomView->VST;
    tree->scrollTo(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(node).center());
    EXPECT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    EXPECT_EQ(cell(View->Container(), "One.mp3", "cn_path"), other);
    EXPECT_TRUE(Window->HeaderText().endsWith(QStringLiteral(" - 2 items")))
        << Window->HeaderText().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The same while the database view shows its albums: the custom view follows when
// the user turns to it.
TEST_F(ViewsFollowChangesTest, AHiddenCustomViewFollowsWhenItIsShownAgain)
{
    start();
    View->actAlbumView->trigger();
    const QString other = music + QStringLiteral("/Other");
    QDir().mkpath(other);
    Window->actCreateMP3ExplorerView->trigger();
    Explorer->MP3ExplorerListView->selectAll();
    QTimer::singleShot(10, [other] {
        auto *browser = qobject_cast<TCLVFolderBrowser *>(QApplication::activeModalWidget());
        ASSERT_NE(browser, nullptr) << "no folder asked for";
        ASSERT_TRUE(browser->SelectFolder(other));
        browser->accept();
    });
    run("actMoveFiles");
    ASSERT_TRUE(QFileInfo(other + QStringLiteral("/Two.mp3")).isFile());
    ASSERT_TRUE(waitFor([&] { return explorerNames().isEmpty(); }));
    EXPECT_TRUE(customFolderNode(album).isValid()) << "followed while hidden";

    Window->actCreateDBExplorerView->trigger();
    View->actNewCustomView->trigger();
    EXPECT_FALSE(customFolderNode(album).isValid()) << "the emptied folder stays";
    const QModelIndex node = customFolderNode(other);
    ASSERT_TRUE(node.isValid());
    QTreeView *tree = View->CustomView->VST;
    tree->scrollTo(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(node).center());
    EXPECT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}
