// Two views of the program's window open on the same files: a folder renamed, a
// file trashed or retitled in one of them shows in the other at once, without
// View > Refresh, and a click on its row there works.
#include "DBEWindowTestSupport.h"

#include "mainwindow/ExplorerTestFiles.h"

#include "controls/CLVComboBoxEx.h"
#include "controls/FolderDialog.h"
#include "database/core/ManagementDataModule.h"
#include "dbexplorer/core/CustomViewNode.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/gui/CLVDBEContainer.h"
#include "dbexplorer/gui/DBEListView.h"
#include "dbexplorer/gui/DBENewCustomViewFrame.h"
#include "mainwindow/core/FolderTreeModel.h"
#include "mainwindow/gui/AudioExplorerTreeFrame.h"
#include "mainwindow/gui/CLVMP3Container.h"
#include "mainwindow/gui/MP3ExplorerViewBaseFrame.h"
#include "tageditor/gui/QTEEmbedFrameUnit.h"
#include "tagmodel/MP3Object.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

using namespace dbewindowtest;
using mainformtest::waitFor;

namespace {

class ViewsFollowChangesTest : public DBEWindowTest {
protected:
    void SetUp() override
    {
        DBEWindowTest::SetUp();
        MainFormFactories().Explorer = [this](QWidget *owner, TZelvarDataModule *library,
                                              TStandardDatabaseDataModule *standard,
                                              QWidget *host) -> TMainViewBaseFrame * {
            Explorer = new TMP3ExplorerViewBaseFrame(owner, library, standard, host);
            return Explorer;
        };
        // "Do you want to move One.mp3 to the trash?"
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            Questions << text;
            return true;
        });
        QDir().mkpath(m_home->file(QStringLiteral("music/Album")));
        music = QDir(m_home->file(QStringLiteral("music"))).canonicalPath();
        album = music + QStringLiteral("/Album");
        one = explorertest::put(album, QStringLiteral("One.mp3"), explorertest::mp3File("One", "Artist"));
        two = explorertest::put(album, QStringLiteral("Two.mp3"), explorertest::mp3File("Two", "Artist"));
        settings().SetMP3ELastPath(album + QLatin1Char('/'));
    }

    // The window at the database view, the explorer on the album, the album's
    // files in the library and the custom view's node of the album focused.
    void start()
    {
        create(true);
        ASSERT_NE(Explorer, nullptr);
        ASSERT_NE(View, nullptr);
        TSqlConnection &db = DatabaseGuiContext().Main->DBEConnection();
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) "
                                           "VALUES ('Music', 0)")));
        ASSERT_TRUE(db.Exec(
            QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Disc')")));
        ASSERT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(1, {one, two}, false, false));
        ASSERT_TRUE(waitFor([this] {
            return explorerNames() == QStringList({"One.mp3", "Two.mp3"});
        })) << explorerNames().join(',').toStdString();
        View->ShowSubView(TDBEViewBaseFrame::CustomKind);
        ASSERT_TRUE(View->CustomView->FocusFolder(album));
        ASSERT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
        Messages.clear();
    }

    static QStringList names(TCLVContainer *list)
    {
        QStringList out;
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            out << list->ItemData(list->Model()->index(r, 0))->FileName;
        out.sort();
        return out;
    }
    QStringList explorerNames() const { return names(Explorer->Container()); }
    QStringList databaseNames() const { return names(View->Container()); }
    // What the list shows in the column of that id on the row of the file.
    static QString cell(TCLVContainer *list, const QString &fileName, const char *columnId)
    {
        TListItemModel *model = list->Model();
        const int column = model->ColumnOfId(QLatin1String(columnId));
        for (int r = 0; r < model->rowCount(); ++r)
            if (list->ItemData(model->index(r, 0))->FileName == fileName)
                return model->index(r, column).data().toString();
        return QStringLiteral("<no row of %1>").arg(fileName);
    }
    static QModelIndex rowOf(TCLVContainer *list, const QString &fileName)
    {
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            if (list->ItemData(list->Model()->index(r, 0))->FileName == fileName)
                return list->Model()->index(r, 0);
        return {};
    }
    // A click on the row of the file, as the user selects it.
    static void click(TCLVContainer *list, const QString &fileName)
    {
        const QModelIndex row = rowOf(list, fileName);
        ASSERT_TRUE(row.isValid()) << fileName.toStdString();
        QTreeView *tree = list->GetTree();
        tree->scrollTo(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(row).center());
    }
    // The window's list whose command runs is the shown view's; it runs as from its menu.
    void run(const char *command)
    {
        QAction *action = ActionDataModule()->FindAction(QLatin1String(command));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
    }

    // The custom view's node of the folder among the nodes it has read.
    QModelIndex customFolderNode(const QString &folder) const
    {
        TDBENewCustomViewFrame *custom = View->CustomView;
        for (const QModelIndex &node : custom->Model()->AllNodes())
            if (custom->Model()->Node(node)->Kind == CustomViewKind::Folder &&
                custom->GetFolderPath(node, true, false) == folder)
                return node;
        return {};
    }

    TMP3ExplorerViewBaseFrame *Explorer = nullptr;
    QString music;
    QString album;
    QString one;
    QString two;
    QStringList Questions;
};

} // namespace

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
    EXPECT_TRUE(Window->HeaderText().endsWith(QStringLiteral(" - 1 items")))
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
    EXPECT_TRUE(Window->HeaderText().startsWith(QStringLiteral("1 files in ")))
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
