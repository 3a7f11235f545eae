// The library's rows follow the files as a user moves and renames them in the main window,
// whatever stands in the way of the record of file changes: a move onto the place of a file
// that went leaves one row there; Manage Databases' Activate makes the window work with the
// activated library at once; another program holding the record's lock is waited for as its
// write on the library is; a record given to another user (a start under sudo) keeps no row
// behind while the library is free, and the user is told whose it is.
#include "RecordLockHolder.h"

#include "dbexplorer/window/ViewsFollowTestSupport.h"

#include "database/DatabaseTestSupport.h"
#include "database/addtodbwizard/LibraryLockHolder.h"
#include "database/gui/DBManagementForm.h"
#include "foundation/core/FileChangeRecord.h"
#include "support/LibraryWaitWatch.h"
#include "support/OrdinaryUser.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTreeWidget>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

using namespace viewsfollowtest;

namespace {

class RecordFollowTest : public ViewsFollowChangesTest {
protected:
    TSqlConnection &library() { return DatabaseGuiContext().Main->DBEConnection(); }
    QStringList storedPaths()
    {
        QStringList paths;
        QSqlQuery query = library().NewQuery();
        EXPECT_TRUE(
            library().Run(query, QStringLiteral("SELECT path || '/' || filename FROM tblDetail ORDER BY 1")));
        while (query.next())
            paths << query.value(0).toString();
        return paths;
    }
    void answerName(const QString &name)
    {
        whenAsked<QInputDialog>([name](QInputDialog *dialog) {
            dialog->setTextValue(name);
            dialog->accept();
        });
    }
    // The album's folder renamed from the explorer's tree.
    void renameAlbumFolder(const QString &name)
    {
        Window->actCreateMP3ExplorerView->trigger();
        ASSERT_TRUE(Explorer->FolderTree()->BrowseTo(album + QLatin1Char('/')));
        answerName(name);
        Explorer->FolderTree()->actRenameFolder->trigger();
    }
    QString renamed(const QString &name, const char *file) const
    {
        return music + QLatin1Char('/') + name + QLatin1Char('/') + QLatin1String(file);
    }
};

// "01 Song 01.mp3" (rated 5) went with mv, its row stays; Move Files brings another file of that
// name (rated 4) to its place: the place has one row, the moved file's, and the album that
// counted the file that went counts one file less.
TEST_F(RecordFollowTest, AMoveOntoThePlaceOfAFileThatWentLeavesOneRowThere)
{
    start();
    const QString other = music + QStringLiteral("/Other");
    const QString newcomer =
        explorertest::put(other, QStringLiteral("One.mp3"), explorertest::mp3File("New One"));
    ASSERT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(1, {newcomer}, false, false));
    ASSERT_TRUE(library().Exec(
        QStringLiteral("UPDATE tblDetail SET rating = CASE path WHEN ? THEN 5 ELSE 4 END"), {album}));
    const int oldAlbum =
        library()
            .Scalar(QStringLiteral("SELECT PictureID FROM tblDetail WHERE path = ? AND filename = 'One.mp3'"),
                    {album})
            .toInt();
    ASSERT_TRUE(QFile::rename(one, music + QStringLiteral("/went.mp3")));

    Window->actCreateMP3ExplorerView->trigger();
    ASSERT_TRUE(Explorer->FolderTree()->BrowseTo(other + QLatin1Char('/')));
    settle();
    click(Explorer->Container(), QStringLiteral("One.mp3"));
    whenAsked<TCLVFolderBrowser>([this](TCLVFolderBrowser *browser) {
        EXPECT_TRUE(browser->SelectFolder(album));
        browser->accept();
    });
    run("actMoveFiles");
    settle();

    ASSERT_TRUE(QFileInfo(one).isFile());
    EXPECT_EQ(storedPaths(), QStringList({one, two}));
    EXPECT_EQ(
        library().Scalar(
            QStringLiteral("SELECT rating FROM tblDetail WHERE path = ? AND filename = 'One.mp3'"), {album}),
        4);
    EXPECT_EQ(
        library().Scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?"), {oldAlbum}),
        library().Scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE PictureID = ?"), {oldAlbum}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Manage Databases: Create New "second", Activate, OK. The window works with "second" at once,
// as the player and the file-manager extension do: its rows go there, a rename is followed
// there, and the first library keeps its rows as they were.
TEST_F(RecordFollowTest, ActivateOpensTheLibraryAtOnceAndAChangeIsFollowedIntoIt)
{
    start();
    const QString first = library().FileName();
    int titleRoom = 0;
    whenAsked<TDBManagementForm>([this, &titleRoom](TDBManagementForm *form) {
        whenAsked<QInputDialog>([&titleRoom](QInputDialog *name) {
            // The title bar shows "Create New Database" whole, in a bolder font and beside its buttons.
            QFont title = name->font();
            title.setBold(true);
            titleRoom = name->width() - QFontMetrics(title).horizontalAdvance(name->windowTitle());
            name->setTextValue(QStringLiteral("second"));
            name->accept();
        });
        form->actCreateNew->trigger();
        const QList<QTreeWidgetItem *> created =
            form->DatabaseListView->findItems(QStringLiteral("second.zdf"), Qt::MatchExactly);
        ASSERT_EQ(created.size(), 1);
        form->DatabaseListView->setCurrentItem(created.first());
        form->actActivate->trigger();
        form->OKButton->click();
    });
    run("actDBManagement");
    settle();
    EXPECT_GE(titleRoom, 100);

    const QString second = QFileInfo(first).absolutePath() + QStringLiteral("/second.zdf");
    ASSERT_EQ(library().FileName(), second);
    EXPECT_EQ(settings().GetRecentDatabase(), second);
    EXPECT_TRUE(storedPaths().isEmpty());
    ASSERT_TRUE(library().Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) "
                                              "VALUES ('Music', 0)")));
    ASSERT_TRUE(library().Exec(
        QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Disc')")));
    ASSERT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(1, {one, two}, false, false));

    renameAlbumFolder(QStringLiteral("Renamed"));
    settle();

    EXPECT_EQ(storedPaths(), QStringList({renamed("Renamed", "One.mp3"), renamed("Renamed", "Two.mp3")}));
    EXPECT_TRUE(FileChangeRecord::Read().Entries.isEmpty());
    dbtest::Peek before(first);
    EXPECT_EQ(before.column(QStringLiteral("SELECT path || '/' || filename FROM tblDetail ORDER BY 1")),
              QStringList({one, two}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Another program of the suite holds the record's lock while the explorer renames a folder: the
// wait window says so and offers Cancel. Let go meanwhile, the change is recorded and the rows
// follow; cancelled, the user is told once that the change could not be recorded, and the rows
// follow once the other program lets go (after the changes it may be recording), without a
// command of the user's.
TEST_F(RecordFollowTest, TheRecordsLockHeldByAnotherProgramIsWaitedForAndTheRowsFollow)
{
    start();
    const struct {
        const char *name;
        bool cancel;
        QString to;
    } cases[] = {
        {"let go while waited for", false, QStringLiteral("Renamed")},
        {"the wait cancelled", true, QStringLiteral("Again")},
    };
    QString from = QStringLiteral("Album");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The record there, with its lock, as any program's first change leaves it.
        ASSERT_TRUE(FileChangeRecord::Read().Problem.isEmpty());
        recordtest::TRecordLockHolder holder(m_home->path());
        ASSERT_TRUE(holder.Hold(FileChangeRecord::FileName()));
        zvtest::WaitWatch watch;
        QString said;
        watch.OnShown = [&](QWidget *window) {
            said = window->findChild<QLabel *>(QStringLiteral("WaitLabel"))->text();
            if (c.cancel)
                zvtest::WaitWatch::Cancel(window);
            else
                holder.Release();
        };
        watch.AtDeadline = [&holder] { holder.Release(); };
        Messages.clear();
        album = music + QLatin1Char('/') + from;
        renameAlbumFolder(c.to);
        settle();
        EXPECT_EQ(watch.Shown, 1);
        EXPECT_TRUE(
            said.startsWith(QStringLiteral("Another program is writing to the record of file changes.")))
            << said.toStdString();
        const QStringList after = {renamed(c.to, "One.mp3"), renamed(c.to, "Two.mp3")};
        if (c.cancel) {
            EXPECT_EQ(storedPaths(), QStringList({renamed(from, "One.mp3"), renamed(from, "Two.mp3")}));
            ASSERT_EQ(Messages.size(), 1) << Messages.join("\n----\n").toStdString();
            const QString expected =
                QStringLiteral("File changes cannot be recorded for the library: %1 is locked "
                               "by another program")
                    .arg(FileChangeRecord::FileName());
            EXPECT_TRUE(Messages.first().startsWith(expected)) << Messages.first().toStdString();
        } else {
            EXPECT_EQ(storedPaths(), after);
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        }
        ASSERT_TRUE(holder.Finished());
        EXPECT_TRUE(waitFor([&] { return storedPaths() == after; }, 10000))
            << storedPaths().join(',').toStdString();
        EXPECT_TRUE(FileChangeRecord::Read().Entries.isEmpty());
        EXPECT_EQ(Messages.size(), c.cancel ? 1 : 0) << Messages.join("\n----\n").toStdString();
        from = c.to;
    }
}

// Delete Folder while another program writes to the library, its wait cancelled: the message
// names the folder as a folder, and its rows go once the library is free.
TEST_F(RecordFollowTest, AFolderWhoseRowsWaitIsNamedAsAFolder)
{
    start();
    Window->actCreateMP3ExplorerView->trigger();
    ASSERT_TRUE(Explorer->FolderTree()->BrowseTo(album + QLatin1Char('/')));
    locktest::TLockHolder holder;
    ASSERT_TRUE(holder.Hold(library().FileName(), m_home->path()));
    zvtest::WaitWatch watch;
    watch.OnShown = &zvtest::WaitWatch::Cancel;
    watch.AtDeadline = [&holder] { holder.Release(); };
    Explorer->FolderTree()->actDeleteFolder->trigger();
    settle();
    ASSERT_FALSE(QFileInfo::exists(album));
    ASSERT_EQ(Messages.size(), 1) << Messages.join("\n----\n").toStdString();
    EXPECT_TRUE(
        Messages.first().contains(QStringLiteral("The library rows of these folders were not updated")))
        << Messages.first().toStdString();
    EXPECT_FALSE(Messages.first().contains(QStringLiteral("these files"))) << Messages.first().toStdString();
    EXPECT_TRUE(Messages.first().endsWith(QStringLiteral("\n\n") + album)) << Messages.first().toStdString();
    ASSERT_TRUE(holder.Finished());
    EXPECT_TRUE(waitFor([&] { return storedPaths().isEmpty(); }, 10000))
        << storedPaths().join(',').toStdString();
}

// The record and its lock another user's (a zelvar2 once started with sudo), the library free:
// a rename moves the rows all the same, and one message names the owner and the way out.
int renameWithTheRecordOfAnotherUser()
{
    class TRun : public RecordFollowTest {
    public:
        void TestBody() override
        {
            const struct passwd *other = ::getpwnam("nobody");
            ASSERT_NE(other, nullptr);
            start();
            const QString record = FileChangeRecord::FileName();
            ASSERT_TRUE(zvtest::writeAll(
                record, "{\"after\":0,\"record\":\"{0b1e7c52-7d0f-4a55-8a53-2f4d8d3c9e60}\"}\n"));
            ASSERT_TRUE(zvtest::writeAll(record + QStringLiteral(".lock"), QByteArray()));
            for (const QString &path : {record, record + QStringLiteral(".lock")}) {
                ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ReadGroup | QFile::ReadOther));
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), other->pw_uid, other->pw_gid), 0);
            }
            renameAlbumFolder(QStringLiteral("Renamed"));
            settle();
            EXPECT_EQ(storedPaths(),
                      QStringList({renamed("Renamed", "One.mp3"), renamed("Renamed", "Two.mp3")}));
            ASSERT_EQ(Messages.size(), 1) << Messages.join("\n----\n").toStdString();
            EXPECT_TRUE(Messages.first().contains(QStringLiteral("belongs to nobody, not to you")))
                << Messages.first().toStdString();
            EXPECT_TRUE(Messages.first().contains(QStringLiteral("sudo chown ")))
                << Messages.first().toStdString();
        }
        void Run()
        {
            SetUp();
            if (!HasFatalFailure())
                TestBody();
            TearDown();
        }
    };
    if (QString why; !zvtest::FileModesBind(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    TRun().Run();
    return ::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed() ? 1 : 0;
}

const bool kAnotherUsersRecordRegistered =
    zvtest::RegisterHelper("RenameWithTheRecordOfAnotherUser", &renameWithTheRecordOfAnotherUser);

TEST(RecordOfAnotherUser, ARenameMovesTheRowsWhileTheLibraryIsFreeAndTheOwnerIsNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the record to another user here";
    zvtest::OrdinaryUser user;
    ASSERT_TRUE(user.ok());
    QString output;
    QString skip;
    const bool passed = user.runHelper("RenameWithTheRecordOfAnotherUser", {}, &output, &skip);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    EXPECT_TRUE(passed) << output.toStdString();
}

} // namespace
