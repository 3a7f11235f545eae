// The commands that rename, move or delete files and folders, run from the view
// and menu a user takes them from: the library's rows, the list below the header
// and the counts above it say where the files are now.
#include "ViewsFollowTestSupport.h"

#include "controls/CLVSpeedButton.h"
#include "database/addtodbwizard/LibraryLockHolder.h"
#include "database/gui/RemoveItemsForm.h"
#include "database/gui/SynchronizeVolumeBaseForm.h"
#include "dbexplorer/gui/DBENewAlbumFrameFrame.h"
#include "foundation/core/FileChangeQueue.h"
#include "mainwindow/gui/SummaryFrame.h"
#include "tools/RenameWizardDriver.h"
#include "tools/gui/FilenameChangerToolBaseForm.h"
#include "tools/gui/InstallTagTools.h"
#include "tools/gui/MPEGAnalyzeForm.h"

#include "support/LibraryWaitWatch.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QListWidget>
#include <QEventLoop>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

using namespace viewsfollowtest;

namespace {

class FolderCommandsFollowTest : public ViewsFollowChangesTest {
protected:
    void SetUp() override
    {
        ViewsFollowChangesTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        InstallTagTools();
    }

    void answerName(const QString &name)
    {
        whenAsked<QInputDialog>([name](QInputDialog *dialog) {
            dialog->setTextValue(name);
            dialog->accept();
        });
    }
    void answerFolder(const QString &folder)
    {
        whenAsked<TCLVFolderBrowser>([folder](TCLVFolderBrowser *browser) {
            EXPECT_TRUE(browser->SelectFolder(folder));
            browser->accept();
        });
    }
    // "Remove the files from the database and delete them".
    void answerFilesToo()
    {
        whenAsked<TRemoveItemsForm>([](TRemoveItemsForm *form) {
            form->FileAndDBRadioButton->setChecked(true);
            form->OKButton->click();
        });
    }
    // The Filename Changer adds the text in front of each listed name.
    void answerAddBefore(const QString &text)
    {
        whenAsked<TFilenameChangerToolBaseForm>([text](TFilenameChangerToolBaseForm *form) {
            form->AddRadioButton->setChecked(true);
            form->AddEdit->setText(text);
            form->BeforeAfterComboBox->setCurrentIndex(0);
            form->OKCheck();
            EXPECT_TRUE(form->OKButton->isEnabled());
            form->OKButton->click();
        });
    }
    // The folder's node of the explorer's tree dragged onto another folder's node.
    void dragFolderOnto(const QString &folder, const QString &target)
    {
        TAudioExplorerTreeFrame *tree = Explorer->FolderTree();
        QTreeView *view = tree->VirtualExplorerTreeview;
        tree->DragSourceOf = [view](const QDropEvent *) { return view; };
        ASSERT_TRUE(tree->BrowseTo(target + QLatin1Char('/')));
        ASSERT_TRUE(tree->BrowseTo(folder + QLatin1Char('/')));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder)});
        const QModelIndex node = tree->Model->IndexOfPath(target);
        ASSERT_TRUE(node.isValid());
        view->scrollTo(node);
        const QPoint at = view->visualRect(node).center();
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
    }
    // The album of the files focused in the album view.
    void focusAlbumOfFiles()
    {
        View->actAlbumView->trigger();
        bool ok = false;
        const int album = DatabaseGuiContext().Main->DBEConnection()
                              .Scalar(QStringLiteral("SELECT PictureID FROM tblDetail LIMIT 1"), {}, &ok)
                              .toInt();
        ASSERT_TRUE(ok);
        View->AlbumView->FocusAlbum(album);
        ASSERT_EQ(View->AlbumView->FocusedAlbumId(), album);
    }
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

    // "name=title" of each row of the folder, by name.
    QStringList rowsIn(const QString &folder)
    {
        QStringList rows;
        TSqlConnection &db = DatabaseGuiContext().Main->DBEConnection();
        QSqlQuery query = db.NewQuery();
        EXPECT_TRUE(db.Run(query, QStringLiteral("SELECT filename, title FROM tblDetail WHERE path = ? ORDER BY 1"),
                           {folder}));
        while (query.next())
            rows << query.value(0).toString() + QLatin1Char('=') + query.value(1).toString();
        return rows;
    }
    // The full names the library's rows hold, sorted.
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

namespace {

class FileCommandRowsTest;

// One command of the suite, as a user gives it from its view, and where the
// library's rows of the folder's two files stand afterwards (below the music
// folder; none when the files went).
struct TFileCommand {
    const char *Name;
    std::function<void(FileCommandRowsTest &)> Run;
    QStringList Stored;
};

void PrintTo(const TFileCommand &command, std::ostream *out)
{
    *out << command.Name;
}

class FileCommandRowsTest : public FolderCommandsFollowTest, public ::testing::WithParamInterface<TFileCommand> {
public:
    using FolderCommandsFollowTest::album;
    using FolderCommandsFollowTest::answerAddBefore;
    using FolderCommandsFollowTest::answerFilesToo;
    using FolderCommandsFollowTest::answerFolder;
    using FolderCommandsFollowTest::answerName;
    using FolderCommandsFollowTest::chooseFromNodeMenu;
    using FolderCommandsFollowTest::customFolderNode;
    using FolderCommandsFollowTest::dragFolderOnto;
    using FolderCommandsFollowTest::Explorer;
    using FolderCommandsFollowTest::focusAlbumOfFiles;
    using FolderCommandsFollowTest::music;
    using FolderCommandsFollowTest::run;
    using FolderCommandsFollowTest::Messages;
    using FolderCommandsFollowTest::selectAll;
    using FolderCommandsFollowTest::settle;
    using FolderCommandsFollowTest::storedPaths;
    using FolderCommandsFollowTest::View;
    using FolderCommandsFollowTest::Window;

    // One.mp3 renamed Uno.mp3 in the summary below the list, confirmed with Enter.
    void renameInSummary(TCLVContainer *list, TSummaryFrame *summary)
    {
        click(list, QStringLiteral("One.mp3"));
        ASSERT_TRUE(summary->RenameSpeedButton->isEnabled());
        summary->FilenameEdit->setText(QStringLiteral("Uno"));
        QTest::keyClick(summary->FilenameEdit, Qt::Key_Return);
    }
    // The file-rename wizard of the selected files, told to move: One.mp3 and Two.mp3 take
    // the names Uno.mp3 and Dos.mp3.
    void renameInWizard()
    {
        whenAsked<TFileRenameWizardDialog>([](TFileRenameWizardDialog *wizard) {
            renamewizardtest::FinishWithTypedNames(wizard, true, {QStringLiteral("Uno.mp3"), QStringLiteral("Dos.mp3")});
        });
        run("actFRWizard");
    }
    // The MPEG analyzer of the selected files deletes them all.
    void deleteInAnalyzer()
    {
        whenAsked<TMPEGAnalyzeForm>([](TMPEGAnalyzeForm *form) {
            form->FileList->selectAll();
            form->actDelete->trigger();
            form->accept();
        });
        run("actMPEGAnalyzer");
    }
};

TAudioExplorerTreeFrame *treeOf(FileCommandRowsTest &t)
{
    return t.Explorer->FolderTree();
}

QString otherOf(FileCommandRowsTest &t)
{
    const QString other = t.music + QStringLiteral("/Other");
    QDir().mkpath(other);
    return other;
}

void inExplorer(FileCommandRowsTest &t)
{
    t.Window->actCreateMP3ExplorerView->trigger();
}

const TFileCommand kFileCommands[] = {
    {"ExplorerTreeRenameFolder",
     [](FileCommandRowsTest &t) {
         inExplorer(t);
         t.answerName(QStringLiteral("Renamed"));
         treeOf(t)->actRenameFolder->trigger();
     },
     {"Renamed/One.mp3", "Renamed/Two.mp3"}},
    {"ExplorerTreeMoveFolder",
     [](FileCommandRowsTest &t) {
         inExplorer(t);
         t.answerFolder(otherOf(t));
         treeOf(t)->actMoveFolder->trigger();
     },
     {"Other/Album/One.mp3", "Other/Album/Two.mp3"}},
    {"ExplorerTreeDragFolder",
     [](FileCommandRowsTest &t) {
         inExplorer(t);
         t.dragFolderOnto(t.album, otherOf(t));
     },
     {"Other/Album/One.mp3", "Other/Album/Two.mp3"}},
    {"ExplorerTreeDeleteFolder",
     [](FileCommandRowsTest &t) {
         inExplorer(t);
         treeOf(t)->actDeleteFolder->trigger();
     },
     {}},
    {"ExplorerListFilenameChanger",
     [](FileCommandRowsTest &t) {
         inExplorer(t);
         t.selectAll(t.Explorer->MP3ExplorerListView);
         t.answerAddBefore(QStringLiteral("New "));
         t.run("actFilenameChanger");
     },
     {"Album/New One.mp3", "Album/New Two.mp3"}},
    {"ExplorerListMoveFiles",
     [](FileCommandRowsTest &t) {
         inExplorer(t);
         t.selectAll(t.Explorer->MP3ExplorerListView);
         t.answerFolder(otherOf(t));
         t.run("actMoveFiles");
     },
     {"Other/One.mp3", "Other/Two.mp3"}},
    {"ExplorerListDeleteFiles",
     [](FileCommandRowsTest &t) {
         inExplorer(t);
         t.selectAll(t.Explorer->MP3ExplorerListView);
         t.run("actDeleteFiles");
     },
     {}},
    {"ExplorerListRenameWizard",
     [](FileCommandRowsTest &t) {
         inExplorer(t);
         t.selectAll(t.Explorer->MP3ExplorerListView);
         t.renameInWizard();
     },
     {"Album/Dos.mp3", "Album/Uno.mp3"}},
    {"DatabaseListRenameWizard",
     [](FileCommandRowsTest &t) {
         t.selectAll(t.View->DBEListView);
         t.renameInWizard();
     },
     {"Album/Dos.mp3", "Album/Uno.mp3"}},
    {"DatabaseListFilenameChanger",
     [](FileCommandRowsTest &t) {
         t.selectAll(t.View->DBEListView);
         t.answerAddBefore(QStringLiteral("New "));
         t.run("actFilenameChanger");
     },
     {"Album/New One.mp3", "Album/New Two.mp3"}},
    {"DatabaseListMoveFiles",
     [](FileCommandRowsTest &t) {
         t.selectAll(t.View->DBEListView);
         t.answerFolder(otherOf(t));
         t.run("actMoveFiles");
     },
     {"Other/One.mp3", "Other/Two.mp3"}},
    {"DatabaseListDeleteFiles",
     [](FileCommandRowsTest &t) {
         t.selectAll(t.View->DBEListView);
         t.run("actDeleteFiles");
     },
     {}},
    {"DatabaseListDeleteItems",
     [](FileCommandRowsTest &t) {
         t.selectAll(t.View->DBEListView);
         t.answerFilesToo();
         t.View->actDelete->trigger();
     },
     {}},
    {"ExplorerSummaryRename",
     [](FileCommandRowsTest &t) {
         inExplorer(t);
         t.renameInSummary(t.Explorer->Container(), t.Explorer->SummaryFrame);
     },
     {"Album/Two.mp3", "Album/Uno.mp3"}},
    {"DatabaseSummaryRename",
     [](FileCommandRowsTest &t) { t.renameInSummary(t.View->Container(), t.View->SummaryFrame); },
     {"Album/Two.mp3", "Album/Uno.mp3"}},
    {"ExplorerListMPEGAnalyzerDelete",
     [](FileCommandRowsTest &t) {
         inExplorer(t);
         t.selectAll(t.Explorer->MP3ExplorerListView);
         t.deleteInAnalyzer();
     },
     {}},
    {"DatabaseListMPEGAnalyzerDelete",
     [](FileCommandRowsTest &t) {
         t.selectAll(t.View->DBEListView);
         t.deleteInAnalyzer();
     },
     {}},
    {"CustomViewRenameFolder",
     [](FileCommandRowsTest &t) {
         t.answerName(QStringLiteral("Renamed"));
         t.chooseFromNodeMenu(t.customFolderNode(t.album), "RenameFolderAction");
     },
     {"Renamed/One.mp3", "Renamed/Two.mp3"}},
    {"CustomViewMoveFolder",
     [](FileCommandRowsTest &t) {
         t.answerFolder(otherOf(t));
         t.chooseFromNodeMenu(t.customFolderNode(t.album), "MoveFolderAction");
     },
     {"Other/Album/One.mp3", "Other/Album/Two.mp3"}},
    {"CustomViewDeleteFolder",
     [](FileCommandRowsTest &t) {
         t.answerFilesToo();
         t.chooseFromNodeMenu(t.customFolderNode(t.album), "actPathDelete");
     },
     {}},
    {"AlbumViewDeleteAlbum",
     [](FileCommandRowsTest &t) {
         t.focusAlbumOfFiles();
         t.answerFilesToo();
         t.View->AlbumView->actDeleteAlbum->trigger();
     },
     {}},
};

} // namespace

// Each command renames, moves or deletes the folder's files where it says, and
// the library's rows name them where they are now, or go with them.
TEST_P(FileCommandRowsTest, TheLibrarysRowsFollowTheFiles)
{
    start();
    const TFileCommand &command = GetParam();
    command.Run(*this);
    settle();
    QStringList expected;
    for (const QString &file : command.Stored)
        expected << music + QLatin1Char('/') + file;
    for (const QString &file : std::as_const(expected))
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString() << " was not made";
    EXPECT_EQ(storedPaths(), expected);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryView, FileCommandRowsTest, ::testing::ValuesIn(kFileCommands),
                         [](const ::testing::TestParamInfo<TFileCommand> &info) { return info.param.Name; });

// The same commands while another program (a second process of this test program) holds a
// write on the library: the command waits once; let through, it does all it does when the
// library is free; cancelled, it says once that the rows follow, and they do once the other
// program is done, or at the next start when the program was closed before that. Every row
// then names a file on the disk, every file has its row, the rows keep their ratings, and a
// synchronisation of the volume that follows doubles no album.
namespace {

class FileCommandUnderALock {
public:
    explicit FileCommandUnderALock(FileCommandRowsTest &test) : t(test) {}

    // The library held by the other program, a rating in each row that must stay with it.
    void hold()
    {
        TSqlConnection &db = DatabaseGuiContext().Main->DBEConnection();
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE tblDetail SET rating = CASE filename WHEN 'One.mp3' THEN 4 "
                                           "ELSE 2 END")));
        ASSERT_TRUE(Holder.Hold(db.FileName(), t.music));
    }
    // The files of the music folder, as the rows should name them.
    QStringList onDisk() const
    {
        QStringList files;
        QDirIterator it(t.music, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }
    // The first value of each row the statement gives on the window's library.
    static QStringList column(const QString &sql)
    {
        QStringList out;
        TSqlConnection &db = DatabaseGuiContext().Main->DBEConnection();
        QSqlQuery q = db.NewQuery();
        EXPECT_TRUE(db.Run(q, sql)) << db.LastError().toStdString();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // "title=rating" of each row.
    static QStringList ratings()
    {
        return column(QStringLiteral("SELECT title || '=' || rating FROM tblDetail ORDER BY title"));
    }
    // Synchronize Volume over the music folder, its summary read and closed.
    void synchronise()
    {
        zvtest::WaitWatch watch;
        watch.OnSummary = [](QWidget *summary) { static_cast<QDialog *>(summary)->accept(); };
        TSynchronizeVolumeBaseForm form(t.Window.get(), 1);
        form.FolderListBox->clear();
        form.FolderListBox->addItem(t.music);
        form.show();
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
        EXPECT_EQ(watch.Shown, 0);
    }
    static QStringList doubledAlbums()
    {
        return column(QStringLiteral("SELECT Album FROM tblPictures GROUP BY Album HAVING count(*) > 1"));
    }
    // The rows as the disk has them, then again after a synchronisation.
    void expectRowsAsTheDiskHasThem()
    {
        EXPECT_EQ(t.storedPaths(), onDisk());
        const QStringList kept = ratings();
        for (const QString &rating : kept)
            EXPECT_TRUE(rating == QLatin1String("One=4") || rating == QLatin1String("Two=2")) << rating.toStdString();
        const int said = int(t.Messages.size());
        synchronise();
        EXPECT_EQ(t.storedPaths(), onDisk());
        EXPECT_EQ(ratings(), kept);
        EXPECT_EQ(doubledAlbums(), QStringList());
        EXPECT_EQ(t.Messages.size(), said) << t.Messages.join(QStringLiteral("\n----\n")).toStdString();
    }
    // The command run, its one wait cancelled: one message, naming the other program.
    void runCancelled()
    {
        {
            zvtest::WaitWatch watch;
            watch.OnShown = &zvtest::WaitWatch::Cancel;
            watch.AtDeadline = [this] { Holder.Release(); };
            t.GetParam().Run(t);
            t.settle();
            EXPECT_EQ(watch.Shown, 1);
        }
        ASSERT_EQ(t.Messages.size(), 1) << t.Messages.join(QStringLiteral("\n----\n")).toStdString();
        EXPECT_TRUE(t.Messages.first().contains(QStringLiteral("Another program is writing to the library \"%1\".")
                                                    .arg(DatabaseGuiContext().Main->DBEConnection().FileName())))
            << t.Messages.first().toStdString();
    }

    locktest::TLockHolder Holder;

private:
    FileCommandRowsTest &t;
};

} // namespace

TEST_P(FileCommandRowsTest, WaitingForAnotherProgramsWriteTheRowsFollowTheFiles)
{
    start();
    FileCommandUnderALock lock(*this);
    lock.hold();
    {
        zvtest::WaitWatch watch;
        watch.OnShown = [&lock](QWidget *) { lock.Holder.Release(); };
        watch.AtDeadline = [&lock] { lock.Holder.Release(); };
        GetParam().Run(*this);
        settle();
        EXPECT_EQ(watch.Shown, 1);
    }
    ASSERT_TRUE(lock.Holder.Finished());
    QStringList expected;
    for (const QString &file : GetParam().Stored)
        expected << music + QLatin1Char('/') + file;
    EXPECT_EQ(storedPaths(), expected);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    lock.expectRowsAsTheDiskHasThem();
}

TEST_P(FileCommandRowsTest, CancelledTheRowsFollowOnceTheOtherProgramIsDone)
{
    start();
    FileCommandUnderALock lock(*this);
    lock.hold();
    lock.runCancelled();
    ASSERT_TRUE(lock.Holder.Finished());
    EXPECT_TRUE(waitFor([&] { return storedPaths() == lock.onDisk(); }, 10000))
        << storedPaths().join(',').toStdString();
    EXPECT_EQ(Messages.size(), 1);
    lock.expectRowsAsTheDiskHasThem();
}

TEST_P(FileCommandRowsTest, CancelledAndTheProgramClosedTheRowsFollowAtItsNextStart)
{
    start();
    FileCommandUnderALock lock(*this);
    lock.hold();
    lock.runCancelled();
    Window.reset();
    ASSERT_TRUE(lock.Holder.Finished());
    Messages.clear();
    create(true);
    settle();
    EXPECT_EQ(storedPaths(), lock.onDisk());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    lock.expectRowsAsTheDiskHasThem();
}

// Two folder commands on one branch while another program writes, both waits cancelled:
// the folder renamed twice, and a child folder renamed before its parent. Once the other
// program is done the rows name the folders' last names.
TEST_F(FolderCommandsFollowTest, TwoFolderCommandsOnOneBranchUnderOneLockFollowInTheirOrder)
{
    const QString child = explorertest::put(music + QStringLiteral("/Parent/Child"), QStringLiteral("Three.mp3"),
                                            explorertest::mp3File("Three"));
    start();
    ASSERT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(1, {child}, false, false));
    Window->actCreateMP3ExplorerView->trigger();
    TAudioExplorerTreeFrame *tree = Explorer->FolderTree();
    locktest::TLockHolder holder;
    ASSERT_TRUE(holder.Hold(DatabaseGuiContext().Main->DBEConnection().FileName(), m_home->path()));
    const auto rename = [&](const QString &folder, const QString &name) {
        ASSERT_TRUE(tree->BrowseTo(folder + QLatin1Char('/')));
        answerName(name);
        tree->actRenameFolder->trigger();
        settle();
    };
    {
        zvtest::WaitWatch watch;
        watch.OnShown = &zvtest::WaitWatch::Cancel;
        watch.AtDeadline = [&holder] { holder.Release(); };
        watch.DeadlineMs = 30000;
        rename(album, QStringLiteral("L2"));
        rename(music + QStringLiteral("/L2"), QStringLiteral("L3"));
        rename(music + QStringLiteral("/Parent/Child"), QStringLiteral("Child2"));
        rename(music + QStringLiteral("/Parent"), QStringLiteral("Parent2"));
        EXPECT_EQ(watch.Shown, 4);
    }
    ASSERT_TRUE(QFileInfo(music + QStringLiteral("/Parent2/Child2/Three.mp3")).isFile());
    ASSERT_TRUE(QFileInfo(music + QStringLiteral("/L3/One.mp3")).isFile());
    EXPECT_EQ(Messages.size(), 4) << Messages.join(QStringLiteral("\n----\n")).toStdString();

    ASSERT_TRUE(holder.Finished());
    const QStringList expected = {music + QStringLiteral("/L3/One.mp3"), music + QStringLiteral("/L3/Two.mp3"),
                                  music + QStringLiteral("/Parent2/Child2/Three.mp3")};
    EXPECT_TRUE(waitFor([&] { return storedPaths() == expected; }, 10000)) << storedPaths().join(',').toStdString();
    EXPECT_EQ(Messages.size(), 4);
}

namespace {

// A file trashed in the database view's album list, as the user does it from each
// of its commands.
struct TTrashInAlbumList {
    const char *Name;
    std::function<void(FolderCommandsFollowTest &)> Run;
};

class AlbumTrashTest : public FolderCommandsFollowTest, public ::testing::WithParamInterface<TTrashInAlbumList> {
public:
    using FolderCommandsFollowTest::answerFilesToo;
    using FolderCommandsFollowTest::run;
    using FolderCommandsFollowTest::View;
};

void PrintTo(const TTrashInAlbumList &way, std::ostream *out)
{
    *out << way.Name;
}

const TTrashInAlbumList kTrashes[] = {
    {"DeleteFiles", [](FolderCommandsFollowTest &t) { static_cast<AlbumTrashTest &>(t).run("actDeleteFiles"); }},
    {"DeleteItems",
     [](FolderCommandsFollowTest &t) {
         auto &test = static_cast<AlbumTrashTest &>(t);
         test.answerFilesToo();
         test.View->actDelete->trigger();
     }},
};

} // namespace

// The album card and the header above the album's list count the files the list
// holds after one of them went to the trash.
TEST_P(AlbumTrashTest, TheAlbumCardAndHeaderCountWhatIsLeft)
{
    start();
    focusAlbumOfFiles();
    ASSERT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    ASSERT_EQ(View->AlbumView->FilesLabel->text(), QStringLiteral("2 files"));
    ASSERT_EQ(Window->HeaderText(), QStringLiteral("Album \"Album\": 2 files"));
    click(View->Container(), QStringLiteral("One.mp3"));
    GetParam().Run(*this);
    settle();
    ASSERT_FALSE(QFileInfo::exists(one));
    EXPECT_EQ(databaseNames(), QStringList{"Two.mp3"});
    EXPECT_EQ(View->AlbumView->FilesLabel->text(), QStringLiteral("1 file"));
    EXPECT_EQ(Window->HeaderText(), QStringLiteral("Album \"Album\": 1 file"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(DatabaseView, AlbumTrashTest, ::testing::ValuesIn(kTrashes),
                         [](const ::testing::TestParamInfo<TTrashInAlbumList> &info) { return info.param.Name; });

// Move Files in the explorer: the header counts the rows left below it.
TEST_F(FolderCommandsFollowTest, TheExplorersHeaderCountsTheRowsLeftAfterMoveFiles)
{
    start();
    Window->actCreateMP3ExplorerView->trigger();
    ASSERT_EQ(Window->HeaderText(), QStringLiteral("2 files in %1").arg(album));
    const QString other = music + QStringLiteral("/Other");
    QDir().mkpath(other);
    click(Explorer->Container(), QStringLiteral("One.mp3"));
    answerFolder(other);
    run("actMoveFiles");
    settle();
    ASSERT_TRUE(QFileInfo(other + QStringLiteral("/One.mp3")).isFile());
    EXPECT_EQ(explorerNames(), QStringList{"Two.mp3"});
    EXPECT_EQ(Window->HeaderText(), QStringLiteral("1 file in %1").arg(album));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The database view's quick tag editor keeps the custom view's list of a folder;
// the explorer shows another folder meanwhile. Back in the database view the header
// is its own, not the explorer's, and Ctrl+2 gives the custom view's for its list.
TEST_F(FolderCommandsFollowTest, TheDatabaseViewsHeaderIsItsOwnAfterTheExplorers)
{
    start();
    View->actQuickTagEditor->trigger();
    ASSERT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    const QString other = music + QStringLiteral("/Other");
    explorertest::put(other, QStringLiteral("Three.mp3"), explorertest::mp3File("Three"));
    Window->actCreateMP3ExplorerView->trigger();
    ASSERT_TRUE(Explorer->FolderTree()->BrowseTo(other + QLatin1Char('/')));
    settle();
    ASSERT_EQ(Window->HeaderText(), QStringLiteral("1 file in %1").arg(other));

    Window->actCreateDBExplorerView->trigger();
    settle();
    EXPECT_EQ(Window->HeaderText(), View->QuickTagEditor()->GetStatusText());
    EXPECT_FALSE(Window->HeaderText().contains(other)) << Window->HeaderText().toStdString();
    QApplication::setActiveWindow(Window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    View->DBEListView->setFocus();
    QTest::keyClick(View->DBEListView, Qt::Key_2, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(View->CustomView->isVisible());
    EXPECT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    EXPECT_EQ(Window->HeaderText(), QStringLiteral("Folder %1 - 2 items").arg(album));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Another program writes to the library while the explorer's tree renames a folder
// and the user cancels the wait: the folder has its new name, one message names the
// library and the folder whose rows wait, and the rows follow once the other program
// is done, without a command of the user's.
TEST_F(FolderCommandsFollowTest, RowsKeptOutByAnotherProgramFollowOnceTheLibraryIsFree)
{
    start();
    Window->actCreateMP3ExplorerView->trigger();
    locktest::TLockHolder holder;
    ASSERT_TRUE(holder.Hold(DatabaseGuiContext().Main->DBEConnection().FileName(), m_home->path()));
    int waits = 0;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&waits] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("LibraryWaitWindow") && window->isVisible()) {
                ++waits;
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("CancelButton")),
                                  Qt::LeftButton);
            }
    });
    cancel.start(20);
    answerName(QStringLiteral("Renamed"));
    Explorer->FolderTree()->actRenameFolder->trigger();
    const QString renamed = music + QStringLiteral("/Renamed");
    ASSERT_TRUE(QFileInfo(renamed + QStringLiteral("/One.mp3")).isFile());
    settle();
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(storedPaths(), QStringList({one, two}));
    ASSERT_EQ(Messages.size(), 1) << Messages.join("\n----\n").toStdString();
    EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("Another program is writing to the library \"%1\".")
                                                .arg(DatabaseGuiContext().Main->DBEConnection().FileName())))
        << Messages.first().toStdString();
    EXPECT_TRUE(Messages.first().endsWith(QStringLiteral("\n\n") + renamed)) << Messages.first().toStdString();

    ASSERT_TRUE(holder.Finished());
    EXPECT_TRUE(waitFor(
        [&] { return storedPaths() == QStringList({renamed + "/One.mp3", renamed + "/Two.mp3"}); }, 15000))
        << storedPaths().join(',').toStdString();
    // The database view shows the folder under its new name.
    EXPECT_TRUE(waitFor([&] { return customFolderNode(renamed).isValid(); }));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(waits, 1);
}

// The explorer's file-rename wizard, told to move: bb.mp3 takes the name b.mp3,
// which b.mp3 leaves for c.mp3 just before. Each row follows its own file once.
TEST_F(FolderCommandsFollowTest, TheRenameWizardMovesEachRowOnceIntoANameJustLeft)
{
    const QString folder = music + QStringLiteral("/Chain");
    const QString b = explorertest::put(folder, QStringLiteral("b.mp3"), explorertest::mp3File("B"));
    const QString bb = explorertest::put(folder, QStringLiteral("bb.mp3"), explorertest::mp3File("BB"));
    start();
    ASSERT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(1, {b, bb}, false, false));
    Window->actCreateMP3ExplorerView->trigger();
    ASSERT_TRUE(Explorer->FolderTree()->BrowseTo(folder + QLatin1Char('/')));
    ASSERT_EQ(explorerNames(), QStringList({"b.mp3", "bb.mp3"}));
    selectAll(Explorer->MP3ExplorerListView);
    bool driven = false;
    whenAsked<TFileRenameWizardDialog>([&driven](TFileRenameWizardDialog *wizard) {
        renamewizardtest::FinishWithTypedNames(wizard, true, {QStringLiteral("c.mp3"), QStringLiteral("b.mp3")});
        driven = true;
    });
    run("actFRWizard");
    settle();
    ASSERT_TRUE(driven);
    ASSERT_TRUE(QFileInfo(folder + QStringLiteral("/c.mp3")).isFile());
    EXPECT_EQ(rowsIn(folder), QStringList({"b.mp3=BB", "c.mp3=B"}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The Filename Changer takes off each name's first letter, in the list's order:
// b.mp3 becomes .mp3, then bb.mp3 takes the name b.mp3 just left. Each row follows
// its own file once, in either view: none is moved twice onto another's name.
TEST_F(FolderCommandsFollowTest, ARenameIntoANameJustLeftMovesEachRowOnce)
{
    for (const bool inDatabase : {false, true}) {
        SCOPED_TRACE(inDatabase ? "database view" : "explorer");
        const QString folder = music + (inDatabase ? QStringLiteral("/Chain2") : QStringLiteral("/Chain1"));
        const QString b = explorertest::put(folder, QStringLiteral("b.mp3"), explorertest::mp3File("B"));
        const QString bb = explorertest::put(folder, QStringLiteral("bb.mp3"), explorertest::mp3File("BB"));
        if (!Window)
            start();
        ASSERT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(1, {b, bb}, false, false));
        if (inDatabase) {
            Window->actCreateDBExplorerView->trigger();
            View->ShowSubView(TDBEViewBaseFrame::CustomKind);
            View->CustomView->actDoRefresh->trigger();
            ASSERT_TRUE(View->CustomView->FocusFolder(folder));
            ASSERT_EQ(databaseNames(), QStringList({"b.mp3", "bb.mp3"}));
            selectAll(View->DBEListView);
        } else {
            Window->actCreateMP3ExplorerView->trigger();
            ASSERT_TRUE(Explorer->FolderTree()->BrowseTo(folder + QLatin1Char('/')));
            ASSERT_EQ(explorerNames(), QStringList({"b.mp3", "bb.mp3"}));
            selectAll(Explorer->MP3ExplorerListView);
        }
        whenAsked<TFilenameChangerToolBaseForm>([](TFilenameChangerToolBaseForm *form) {
            form->DeleteRadioButton->setChecked(true);
            form->CountSpinEdit->setValue(1);
            form->FirstLastComboBox->setCurrentIndex(0);
            form->OKCheck();
            form->OKButton->click();
        });
        run("actFilenameChanger");
        settle();
        ASSERT_TRUE(QFileInfo(folder + QStringLiteral("/.mp3")).isFile());
        ASSERT_TRUE(QFileInfo(b).isFile());
        EXPECT_EQ(rowsIn(folder), QStringList({".mp3=B", "b.mp3=BB"}));
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    }
}

// The explorer's tree deletes a folder: the rows of its files go, those of a
// folder whose name only begins the same stay, and their album counts them.
TEST_F(FolderCommandsFollowTest, ADeletedFolderTakesOnlyItsOwnRowsAlong)
{
    const QString sibling =
        explorertest::put(music + QStringLiteral("/Album 2"), QStringLiteral("Three.mp3"), explorertest::mp3File("Three"));
    start();
    ASSERT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(1, {sibling}, false, false));
    Window->actCreateMP3ExplorerView->trigger();
    Explorer->FolderTree()->actDeleteFolder->trigger();
    settle();
    ASSERT_FALSE(QFileInfo::exists(album));
    EXPECT_EQ(storedPaths(), QStringList{sibling});
    TSqlConnection &db = DatabaseGuiContext().Main->DBEConnection();
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = "
                                       "(SELECT PictureID FROM tblDetail)"))
                  .toInt(),
              1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}
