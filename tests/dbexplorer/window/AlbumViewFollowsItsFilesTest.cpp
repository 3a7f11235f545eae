// The album view focuses an album and lists its files; the user gives those files a new album
// in the Audio File Explorer, through the program's menus: back in the database view, the album
// view shows the album that holds them now, and the album's count follows.
#include "ViewsFollowTestSupport.h"

#include "controls/ErrorLogDialogForm.h"
#include "database/gui/SelectLibraryVolumePageFrame.h"
#include "database/gui/SelectVolumeDialogForm.h"
#include "database/gui/SynchronizeVolumeBaseForm.h"
#include "dbexplorer/gui/AlbumListModel.h"
#include "dbexplorer/gui/DBENewAlbumFrameFrame.h"
#include "tools/gui/InstallTagTools.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>

using namespace viewsfollowtest;

namespace {

QString plain(QString text)
{
    return text.remove(QLatin1Char('&')).trimmed();
}

// The item a user reaches in the window's menu bar by the captions of path, or none.
QAction *menuItem(QMenuBar *bar, const QStringList &path)
{
    QList<QAction *> items = bar->actions();
    QAction *found = nullptr;
    for (const QString &caption : path) {
        found = nullptr;
        for (QAction *item : std::as_const(items))
            if (!item->isSeparator() && plain(item->text()) == caption) {
                found = item;
                break;
            }
        if (!found)
            return nullptr;
        items = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

class AlbumViewFollowsItsFilesTest : public ViewsFollowChangesTest {
protected:
    void SetUp() override
    {
        ViewsFollowChangesTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Mark As New Album writes the album's id into the files' tags.
        InstallTagTools();
    }

    // The album view shown, its album clicked as the user picks it; its picture id.
    int clickTheAlbum()
    {
        View->actAlbumView->trigger();
        QApplication::processEvents();
        QTreeView *albums = View->AlbumView->VDT;
        const int id =
            DatabaseGuiContext()
                .Main->DBEConnection()
                .Scalar(QStringLiteral("SELECT PictureID FROM tblDetail WHERE filename = 'One.mp3'"))
                .toInt();
        const int row = View->AlbumView->Model()->RowOf(id);
        EXPECT_GE(row, 0) << "the album is not in the album view";
        if (row < 0)
            return -1;
        const QModelIndex index = View->AlbumView->Model()->index(row, 1);
        albums->scrollTo(index);
        QTest::mouseClick(albums->viewport(), Qt::LeftButton, Qt::NoModifier,
                          albums->visualRect(index).center());
        QApplication::processEvents();
        return id;
    }

    // The command as the user picks it in the window's menu bar.
    void fromTheMenu(const QStringList &path)
    {
        QAction *item = menuItem(Window->menuBar(), path);
        ASSERT_NE(item, nullptr) << path.join(QStringLiteral(" > ")).toStdString();
        ASSERT_TRUE(item->isVisible() && item->isEnabled()) << path.join(QStringLiteral(" > ")).toStdString();
        item->trigger();
    }

    // What the album view shows: the focused album's picture id and the database list's files.
    int focusedAlbum() const { return View->AlbumView->FocusedAlbumId(); }
    int albumOf(const char *file) const
    {
        return DatabaseGuiContext()
            .Main->DBEConnection()
            .Scalar(QStringLiteral("SELECT PictureID FROM tblDetail WHERE filename = ?"),
                    {QLatin1String(file)})
            .toInt();
    }
};

} // namespace

// Albums, click the album; F6, its folder listed, all its files selected, Tools > Advanced >
// Mark As New Album; F7: the album view focuses the new album and lists both files.
TEST_F(AlbumViewFollowsItsFilesTest, MarkAsNewAlbumInTheExplorerLeavesTheAlbumViewOnTheNewAlbum)
{
    start();
    const int before = clickTheAlbum();
    ASSERT_EQ(focusedAlbum(), before);
    ASSERT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    ASSERT_TRUE(Window->HeaderText().endsWith(QStringLiteral(": 2 files")))
        << Window->HeaderText().toStdString();

    QTest::keyClick(Window.get(), Qt::Key_F6);
    ASSERT_TRUE(Explorer->isVisible());
    ASSERT_TRUE(Explorer->FolderTree()->BrowseTo(album + QLatin1Char('/')));
    ASSERT_TRUE(waitFor([this] { return explorerNames() == QStringList({"One.mp3", "Two.mp3"}); }));
    selectAll(Explorer->Container()->GetTree());
    fromTheMenu({QStringLiteral("Tools"), QStringLiteral("Advanced"), QStringLiteral("Mark As New Album")});
    settle();
    const int after = albumOf("One.mp3");
    ASSERT_NE(after, before) << "the files kept their album";
    ASSERT_EQ(albumOf("Two.mp3"), after);

    QTest::keyClick(Window.get(), Qt::Key_F7);
    QApplication::processEvents();
    ASSERT_TRUE(View->isVisible());
    EXPECT_EQ(focusedAlbum(), after);
    EXPECT_EQ(databaseNames(), QStringList({"One.mp3", "Two.mp3"}));
    EXPECT_TRUE(Window->HeaderText().endsWith(QStringLiteral(": 2 files")))
        << Window->HeaderText().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The album view shows the album, one of whose files went from the disk; the user synchronises
// the album's volume from the database view's toolbar (Database > Synchronize Volume...), and
// from the File menu: right after, the album's box and its row count the files it has now, and
// the synchronisation's report names its one removed file in the singular.
TEST_F(AlbumViewFollowsItsFilesTest, RightAfterSynchronizeVolumeTheAlbumCountsItsFiles)
{
    settings().SetDBEDeleteOnSync(true);
    settings().SetViewSyncReport(true);
    start();
    const QString three =
        explorertest::put(album, QStringLiteral("Three.mp3"), explorertest::mp3File("Three"));
    // The album of three files.
    TManagementDataModule *management = ZvGlobal()->GetManagementDataModule();
    ASSERT_TRUE(management->AddFiles(1, {three}, false, false));
    ASSERT_TRUE(DatabaseGuiContext().Main->DBEConnection().Exec(
        QStringLiteral("UPDATE tblDetail SET PictureID = ? WHERE filename = 'Three.mp3'"),
        {albumOf("One.mp3")}));
    management->UpdateAlbumTotals(albumOf("One.mp3"));
    management->DeleteOrphanPictures();
    const int id = clickTheAlbum();
    const auto shown = [this, id] {
        const int row = View->AlbumView->Model()->RowOf(id);
        const TDBAlbumItem *item = row < 0 ? nullptr : View->AlbumView->Model()->AlbumAt(row);
        return QStringLiteral("%1 / row %2")
            .arg(View->AlbumView->FilesLabel->text())
            .arg(item ? item->NumFiles : -1);
    };
    ASSERT_EQ(shown(), QStringLiteral("3 files / row 3"));
    // The volume chosen, OK in the synchronisation's window, the report read and closed, as the
    // user answers them; a click once the look is done, as the windows open one in another.
    QString report;
    auto *answer = new QTimer(Window.get());
    answer->setInterval(10);
    const auto clickSoon = [](QAbstractButton *button) {
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    };
    QObject::connect(answer, &QTimer::timeout, answer, [&report, clickSoon] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *chooser = qobject_cast<TSelectVolumeDialogForm *>(modal)) {
            chooser->Page->SelectLibraryVolume(1, 1);
            clickSoon(chooser->OKButton);
        } else if (auto *sync = qobject_cast<TSynchronizeVolumeBaseForm *>(modal)) {
            clickSoon(sync->OKButton);
        } else if (auto *log = qobject_cast<TErrorLogDialogForm *>(modal)) {
            report = log->WebBrowser->toPlainText();
            clickSoon(log->OKButton);
        }
    });
    answer->start();
    struct SyncCase {
        const char *Name;
        std::function<void()> Run;
        const char *Removed;
        QString Shown;
    };
    const SyncCase cases[] = {
        {"the toolbar's Database > Synchronize Volume...",
         [this] {
             QAction *item = nullptr;
             for (QAction *action : View->ToolbarDatabasePopupMenu->actions())
                 if (plain(action->text()) == QLatin1String("Synchronize Volume..."))
                     item = action;
             ASSERT_NE(item, nullptr);
             ASSERT_TRUE(item->isEnabled());
             item->trigger();
         },
         "Three.mp3", QStringLiteral("2 files / row 2")},
        {"File > Database > Synchronize Volume...",
         [this] {
             fromTheMenu({QStringLiteral("File"), QStringLiteral("Database"),
                          QStringLiteral("Synchronize Volume...")});
         },
         "Two.mp3", QStringLiteral("1 file / row 1")},
    };
    for (const SyncCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(QFile::remove(album + QLatin1Char('/') + QLatin1String(c.Removed)));
        report.clear();
        c.Run();
        settle();
        ASSERT_EQ(DatabaseGuiContext()
                      .Main->DBEConnection()
                      .Scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE filename = ?"),
                              {QLatin1String(c.Removed)})
                      .toInt(),
                  0)
            << "not synchronised";
        EXPECT_EQ(shown(), c.Shown);
        EXPECT_EQ(focusedAlbum(), id);
        EXPECT_TRUE(report.contains(QStringLiteral("(1 item)"), Qt::CaseInsensitive) &&
                    !report.contains(QStringLiteral("(1 items)"), Qt::CaseInsensitive))
            << report.toStdString();
    }
    answer->stop();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}
