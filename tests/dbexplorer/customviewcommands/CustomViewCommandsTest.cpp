// The custom view's commands on folders and dropped rows, against a library from
// the template and real folders below a temporary home.

#include "database/addfiles/AddFilesSupport.h"
#include "database/albumview/AlbumViewSupport.h"
#include "dbexplorer/DBETestSupport.h"

#include "database/core/ITagUpdateManager.h"
#include "database/core/LibraryRowsFollow.h"
#include "database/core/ManagementDataModule.h"
#include "database/core/VolumePaths.h"
#include "dbexplorer/core/CustomViewCommands.h"
#include "dbexplorer/core/DBEStatements.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

using namespace CustomViewCommands;

namespace {

// Takes the place of the tag writer in the drop tests. It keeps the arguments of the latest
// UpdateFiles call and touches neither files nor rows, so a changed row in those tests comes from
// the drop function itself.
class RecordingWriter : public ITagUpdateManager {
public:
    bool UpdateFiles(const QStringList &files, const QVariant &value, const QString &extraText, int kind,
                     bool refreshRows) override
    {
        Files = files;
        Value = value;
        ExtraText = extraText;
        Kind = kind;
        RefreshRows = refreshRows;
        ++Calls;
        // The caller is told whatever the test put in Answer; false stands for a tag update that
        // failed.
        return Answer;
    }
    bool ClearField(const QStringList &, int) override { return false; }

    QStringList Files;
    QVariant Value;
    QString ExtraText;
    // Starts at -1, so a writer that was never called does not look as if it had been asked for a
    // field.
    int Kind = -1;
    bool RefreshRows = false;
    int Calls = 0;
    bool Answer = true;
};

// Each test gets a new fixture object, and with it its own library, home and volume. Tests build
// rows with file() and album(), run a command, and then read the database back. Commands that move
// things on disk leave the rows alone until follow() is called, so path checks after a successful
// move belong behind it.
class CustomViewCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // file() attaches its rows to this volume, so it has to exist before a test creates any
        // row.
        volume = lib.volume(lib.library(QStringLiteral("Lib")), QStringLiteral("Vol"));
        // Has no slash at the end, because the tests build their folders by appending "/Name".
        m = lib.home.file(QStringLiteral("m"));
        QDir().mkpath(m);
    }

    // A file on disk (with its folders) and its row.
    qint64 file(const QString &folder, const QString &name, bool onDisk = true,
                const QVariantMap &columns = {})
    {
        // With onDisk false only the row exists. That is enough for tests that query or update the
        // database, and it also gives the deletes a row whose file is gone.
        if (onDisk) {
            QDir().mkpath(folder);
            // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used
            // in a function that returns one. The content is no real audio; a test that needs tags
            // writes its own mp3.
            EXPECT_TRUE(zvtest::writeAll(folder + QLatin1Char('/') + name, QByteArray("data")));
        }
        return lib.file(volume, folder, name, columns);
    }
    // A row that is gone gives an empty string, so comparing with a real folder fails then too.
    QString pathOf(qint64 id)
    {
        return lib.db().Scalar(QStringLiteral("SELECT path FROM tblDetail WHERE id = ?"), {id}).toString();
    }
    // The tests ask for the column "id" to see whether a row exists: an invalid variant means that
    // it does not.
    QVariant column(qint64 id, const QString &name)
    {
        // A column name cannot be bound as a parameter, so it is put into the text. Pass only
        // fixed names from the tests here; the id is bound.
        return lib.db().Scalar(QStringLiteral("SELECT %1 FROM tblDetail WHERE id = ?").arg(name), {id});
    }
    // A snapshot of folder and name of every row, ordered by id so that two snapshots can be
    // compared directly. A lost, added or changed row makes them differ.
    QStringList allPaths()
    {
        QStringList paths;
        QSqlQuery q = lib.db().NewQuery();
        lib.db().Run(q, QStringLiteral("SELECT path || '|' || filename FROM tblDetail ORDER BY id"));
        while (q.next())
            paths << q.value(0).toString();
        return paths;
    }
    // Runs a listing statement with its bound values and returns the ids it finds. The order by id
    // is added here, so expected lists are written in the order in which the rows were created.
    QList<qint64> idsOf(const TSqlStatement &statement)
    {
        QList<qint64> ids;
        QSqlQuery q = lib.db().NewQuery();
        EXPECT_TRUE(lib.db().Run(q, statement.OrderBy("tblDetail.id").Text(), statement.Values()))
            << lib.db().LastError().toStdString();
        while (q.next())
            ids << q.value(int(TRecordColumn::Id)).toLongLong();
        return ids;
    }
    // The rows follow the record of file changes, as the program's follower has them do.
    LibraryRowsFollow::TRecordFollowed follow() { return LibraryRowsFollow::FollowRecord(lib.db()); }
    // Creates an album row and returns its Pic_ID, the value a file row carries as PictureID. The
    // guid is made from the name: "To" gives "{guid-To}", which the album drop test looks for.
    int album(const QString &name)
    {
        QSqlQuery q = lib.db().NewQuery();
        EXPECT_TRUE(lib.db().Run(
            q, QStringLiteral("INSERT INTO tblPictures (Album, artist, id_guid) VALUES (?, ?, ?)"),
            {name, QStringLiteral("A"), QStringLiteral("{guid-") + name + QLatin1Char('}')}));
        return q.lastInsertId().toInt();
    }

    dbetest::Library lib;
    int volume = 0;
    QString m;
};

TEST_F(CustomViewCommandsTest, RenameMovesTheFolderAndRewritesOnlyItsRows)
{
    const qint64 top = file(m + "/Music", "a.mp3");
    const qint64 below = file(m + "/Music/a", "b.mp3");
    const qint64 deeper = file(m + "/Music/a/c", "c.mp3");
    // Shares the leading text "/Music" but is a different folder. A plain prefix comparison would
    // turn it into "/Songs2".
    const qint64 sibling = file(m + "/Music2", "d.mp3");
    // Replacing the text wherever it occurs would damage this path twice over, since "/Music" is
    // both the start of "/MusicX" and the whole last part.
    const qint64 other = file(m + "/MusicX/Music", "e.mp3", false);

    // The command gets no database: it renames on disk, and the rows change only in follow()
    // below.
    const TOutcome outcome = RenameFolder(m + "/Music", QStringLiteral("Songs"));

    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    EXPECT_EQ(outcome.NewPath, m + "/Songs");
    // One change for the whole tree, although three rows get a new path.
    EXPECT_EQ(follow().Count, 1);
    EXPECT_EQ(pathOf(top), m + "/Songs");
    EXPECT_EQ(pathOf(below), m + "/Songs/a");
    EXPECT_EQ(pathOf(deeper), m + "/Songs/a/c");
    EXPECT_EQ(pathOf(sibling), m + "/Music2");
    EXPECT_EQ(pathOf(other), m + "/MusicX/Music");
    EXPECT_TRUE(QFile::exists(m + "/Songs/a/c/c.mp3"));
    EXPECT_FALSE(QFileInfo::exists(m + "/Music"));
    EXPECT_TRUE(QFile::exists(m + "/Music2/d.mp3"));
}

// The volume's stored folders and the albums' picture files move with the folder
// in the same transaction: a later synchronisation looks in the new folder.
TEST_F(CustomViewCommandsTest, RenameAlsoMovesTheVolumesStoredFoldersAndAlbumPictures)
{
    const QString music = m + "/Music";
    QDir().mkpath(music);
    // A tagged mp3 instead of the plain bytes from file(), because the synchronisation further
    // down works on the real files of this folder.
    ASSERT_TRUE(zvtest::writeAll(music + "/a.mp3", addfiles::mp3({"A", "T1", "X", "", ""})));
    const qint64 a = lib.file(volume, music, QStringLiteral("a.mp3"));
    // One folder that is renamed, one that merely begins with the same text, and one unrelated.
    // Only the first may change.
    VolumePaths::Add(lib.db(), volume, {music, m + "/Music2", m + "/Other"});
    const int inside = album(QStringLiteral("In"));
    const int sibling = album(QStringLiteral("Sibling"));
    ASSERT_TRUE(lib.db().Exec(QStringLiteral("UPDATE tblPictures SET OriginalLocation = ? WHERE Pic_ID = ?"),
                              {music + "/cover.jpg", inside}));
    ASSERT_TRUE(lib.db().Exec(QStringLiteral("UPDATE tblPictures SET OriginalLocation = ? WHERE Pic_ID = ?"),
                              {m + "/Music2/cover.jpg", sibling}));

    const TOutcome outcome = RenameFolder(music, QStringLiteral("Songs"));

    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    EXPECT_EQ(follow().Count, 1);
    QStringList stored;
    VolumePaths::Read(lib.db(), volume, stored);
    // The stored folders keep their order; only the entry that was renamed is replaced.
    EXPECT_EQ(stored, (QStringList{m + "/Songs", m + "/Music2", m + "/Other"}));
    const auto picture = [this](int id) {
        return lib.db()
            .Scalar(QStringLiteral("SELECT OriginalLocation FROM tblPictures WHERE Pic_ID = ?"), {id})
            .toString();
    };
    EXPECT_EQ(picture(inside), m + "/Songs/cover.jpg");
    EXPECT_EQ(picture(sibling), m + "/Music2/cover.jpg");

    // A file added to the renamed folder is found through the stored folders.
    ASSERT_TRUE(zvtest::writeAll(m + "/Songs/b.mp3", addfiles::mp3({"A", "T2", "X", "", ""})));
    addfiles::Settings settings(lib.home.path());
    TManagementDataModule management(lib.db(), settings);
    TLibraryServices services;
    // The services hold a bare pointer to management, so the synchronisation has to run while that
    // local object is still in scope.
    services.Management = &management;
    lib.zelvar->SetLibraryServices(services);
    lib.zelvar->SynchronizeVolume(volume, true, {m + "/Songs"}, false);
    EXPECT_EQ(pathOf(a), m + "/Songs");
    // Exactly two rows: a.mp3 is still the old row under its old id, and b.mp3 is new. Had the
    // stored folder or the row stayed behind, the file would be missed or listed a second time.
    EXPECT_EQ(allPaths(), (QStringList{m + "/Songs|a.mp3", m + "/Songs|b.mp3"}));
}

// The library refuses to follow the rename: the folder keeps its new name (the user chose
// it and it is done), every row stays as it was, and the follow names the folder and why.
TEST_F(CustomViewCommandsTest, ARewriteTheLibraryRefusesLeavesEveryRowAndNamesTheFolder)
{
    const qint64 top = file(m + "/Music", "a.mp3");
    const qint64 below = file(m + "/Music/a", "b.mp3");
    const QStringList before = allPaths();
    // The second row's update fails inside the one statement of the rewrite.
    ASSERT_TRUE(lib.db().Exec(QStringLiteral("CREATE TRIGGER fail_rewrite BEFORE UPDATE OF path ON tblDetail "
                                             "WHEN NEW.path LIKE '%/Songs/a' BEGIN "
                                             "SELECT RAISE(ABORT, 'injected failure'); END")));

    const TOutcome outcome = RenameFolder(m + "/Music", QStringLiteral("Songs"));
    // Kept in a variable because both the failed change and its reason are read from the one run.
    const LibraryRowsFollow::TRecordFollowed followed = follow();

    EXPECT_TRUE(outcome.Ok);
    ASSERT_EQ(followed.NotFollowed.size(), 1);
    EXPECT_EQ(followed.NotFollowed[0].Change.Target, m + "/Songs");
    EXPECT_TRUE(followed.NotFollowed[0].Reason.contains(QStringLiteral("injected failure")))
        << followed.NotFollowed[0].Reason.toStdString();
    // The new path of the first row, "/Songs", does not match the trigger's pattern and could be
    // written; only "/Songs/a" is refused. That the first row is old as well shows the rewrite is
    // undone as a whole.
    EXPECT_EQ(allPaths(), before);
    EXPECT_EQ(pathOf(top), m + "/Music");
    EXPECT_EQ(pathOf(below), m + "/Music/a");
    EXPECT_TRUE(QFile::exists(m + "/Songs/a/b.mp3"));
}

TEST_F(CustomViewCommandsTest, RenameRefusesBadNamesAndExistingTargets)
{
    file(m + "/Music", "a.mp3");
    file(m + "/Other", "b.mp3");
    QDir().mkpath(m + "/Empty");
    const QStringList before = allPaths();

    // "Empty" and "Other" exist already, one without and one with content. "a/b" would lead into
    // another folder, the empty name names nothing, and ".." and "." stand for folders that are
    // there anyway.
    for (const QString &name : {QStringLiteral("Empty"), QStringLiteral("Other"), QStringLiteral("a/b"),
                                QString(), QStringLiteral(".."), QStringLiteral(".")}) {
        SCOPED_TRACE(name.toStdString());
        const TOutcome outcome = RenameFolder(m + "/Music", name);
        EXPECT_FALSE(outcome.Ok);
        EXPECT_FALSE(outcome.Error.isEmpty());
        EXPECT_EQ(allPaths(), before);
        EXPECT_TRUE(QFile::exists(m + "/Music/a.mp3"));
        EXPECT_TRUE(QFile::exists(m + "/Other/b.mp3"));
        // A move into the existing folder instead of a refusal would leave Music in here.
        EXPECT_TRUE(QDir(m + "/Empty").isEmpty());
    }
}

TEST_F(CustomViewCommandsTest, RenameKeepsLikeWildcardsAndQuotesAsTheyAre)
{
    // In a LIKE pattern "%" matches any text and "_" any one character, and a bare quote would end
    // an SQL string. The folder name holds all three.
    const qint64 a = file(m + "/50% o'clock_", "a.mp3");
    const qint64 b = file(m + "/50% o'clock_/x", "b.mp3");
    // Fits the first name when that is read as a LIKE pattern: "%" takes the "X" and "_" takes the
    // "Z". It must stay, since it is not the same folder.
    const qint64 c = file(m + "/50X o'clockZ", "c.mp3");

    const TOutcome outcome = RenameFolder(m + "/50% o'clock_", QStringLiteral("Neu ü"));

    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    EXPECT_EQ(follow().Count, 1);
    // The new name has a space and a letter outside ASCII, which must reach the rows unchanged.
    EXPECT_EQ(pathOf(a), m + QStringLiteral("/Neu ü"));
    EXPECT_EQ(pathOf(b), m + QStringLiteral("/Neu ü/x"));
    EXPECT_EQ(pathOf(c), m + "/50X o'clockZ");
}

TEST_F(CustomViewCommandsTest, MoveTakesTheFolderIntoTheDestinationUnderItsName)
{
    const qint64 a = file(m + "/Music/Album", "a.mp3");
    const qint64 b = file(m + "/Music/Album/cd1", "b.mp3");
    const qint64 c = file(m + "/Music/Album2", "c.mp3");
    QDir().mkpath(m + "/Archive");

    // The destination ends in a slash on purpose; the new path checked below still has a single
    // separator.
    const TOutcome outcome = MoveFolder(m + "/Music/Album", m + "/Archive/");

    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    EXPECT_EQ(follow().Count, 1);
    EXPECT_EQ(outcome.NewPath, m + "/Archive/Album");
    EXPECT_EQ(pathOf(a), m + "/Archive/Album");
    EXPECT_EQ(pathOf(b), m + "/Archive/Album/cd1");
    EXPECT_EQ(pathOf(c), m + "/Music/Album2");
    EXPECT_TRUE(QFile::exists(m + "/Archive/Album/cd1/b.mp3"));
}

TEST_F(CustomViewCommandsTest, MoveRefusesItselfAndAnExistingFolderOfThatName)
{
    file(m + "/Music/Album", "a.mp3");
    QDir().mkpath(m + "/Archive/Album");
    QDir().mkpath(m + "/Music/Album/inner");
    const QStringList before = allPaths();

    // In order: a destination that already has an "Album", a folder inside the one being moved,
    // the folder itself, and one that does not exist.
    for (const QString &destination :
         {m + "/Archive", m + "/Music/Album/inner", m + "/Music/Album", m + "/missing"}) {
        SCOPED_TRACE(destination.toStdString());
        const TOutcome outcome = MoveFolder(m + "/Music/Album", destination);
        EXPECT_FALSE(outcome.Ok);
        EXPECT_EQ(allPaths(), before);
        EXPECT_TRUE(QFile::exists(m + "/Music/Album/a.mp3"));
        EXPECT_TRUE(QDir(m + "/Archive/Album").isEmpty());
    }
    // Moving into the folder it already lies in changes nothing.
    const TOutcome same = MoveFolder(m + "/Music/Album", m + "/Music");
    EXPECT_TRUE(same.Ok);
    // Nothing to follow also shows that the four refused moves above left no entry in the record
    // of file changes.
    EXPECT_EQ(follow().Result, LibraryRowsFollow::TRecordFollowed::Nothing);
    EXPECT_EQ(allPaths(), before);
}

TEST_F(CustomViewCommandsTest, PathDeleteTakesOnlyTheRowsStoredAtThatFolder)
{
    const int albumA = album(QStringLiteral("X"));
    const qint64 a1 = file(m + "/A", "1.mp3", true, {{"PictureID", albumA}});
    const qint64 a2 = file(m + "/A", "2.mp3", false);
    const qint64 sub = file(m + "/A/sub", "3.mp3");
    const qint64 sibling = file(m + "/AB", "4.mp3");
    // Two, although only one of the files is on disk: rows are counted, without those in "/A/sub"
    // or "/AB". The slash at the end makes no difference.
    ASSERT_EQ(CountFolderFiles(lib.db(), m + "/A/"), 2);

    addfiles::Settings settings(lib.home.path());
    TManagementDataModule management(lib.db(), settings);
    // The last argument true means database only; the next test passes false and loses the file
    // too.
    const TOutcome outcome = DeleteFolderFiles(*lib.zelvar, &management, m + "/A", true);

    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    // Counts rows, so the one without a file is included.
    EXPECT_EQ(outcome.RowsChanged, 2);
    EXPECT_FALSE(column(a1, "id").isValid());
    EXPECT_FALSE(column(a2, "id").isValid());
    EXPECT_TRUE(column(sub, "id").isValid());
    EXPECT_TRUE(column(sibling, "id").isValid());
    // Database only: the files stay.
    EXPECT_TRUE(QFile::exists(m + "/A/1.mp3"));
    EXPECT_TRUE(QFile::exists(m + "/A/sub/3.mp3"));
    // The album lost its only file.
    EXPECT_EQ(lib.db()
                  .Scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?"), {albumA})
                  .toInt(),
              0);
}

TEST_F(CustomViewCommandsTest, PathDeleteFromTheComputerTrashesTheFilesOfThatFolderOnly)
{
    const qint64 a1 = file(m + "/A", "1.mp3");
    // A row whose file is already gone. The delete must not report this as a failure, and the row
    // has to leave all the same.
    const qint64 missing = file(m + "/A", "gone.mp3", false);
    const qint64 sub = file(m + "/A/sub", "3.mp3");

    const TOutcome outcome = DeleteFolderFiles(*lib.zelvar, nullptr, m + "/A", false);

    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    // Checked apart from Ok, because a delete can succeed and still carry a message about single
    // files.
    EXPECT_TRUE(outcome.Error.isEmpty()) << outcome.Error.toStdString();
    EXPECT_FALSE(QFile::exists(m + "/A/1.mp3"));
    EXPECT_FALSE(column(a1, "id").isValid());
    EXPECT_FALSE(column(missing, "id").isValid());
    EXPECT_TRUE(QFile::exists(m + "/A/sub/3.mp3"));
    EXPECT_TRUE(column(sub, "id").isValid());
}

// Rows go first, in a transaction, then the files: a failed DELETE trashes nothing,
// and a file that cannot be trashed keeps its row.
TEST_F(CustomViewCommandsTest, PathDeleteRemovesRowsBeforeFilesAndKeepsTheRowsOfFilesStillThere)
{
    const qint64 a1 = file(m + "/A", "1.mp3");
    const qint64 a2 = file(m + "/A", "2.mp3");
    // Makes the first step fail, so that the files still being there proves that nothing was
    // trashed before the rows were deleted.
    ASSERT_TRUE(lib.db().Exec(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON tblDetail "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const TOutcome refused = DeleteFolderFiles(*lib.zelvar, nullptr, m + "/A", false);
    EXPECT_FALSE(refused.Ok);
    EXPECT_TRUE(QFile::exists(m + "/A/1.mp3"));
    EXPECT_TRUE(QFile::exists(m + "/A/2.mp3"));
    ASSERT_TRUE(lib.db().Exec(QStringLiteral("DROP TRIGGER no_delete")));

    // The trash takes the first file and refuses the second.
    const qint64 b = file(m + "/B", "3.mp3");
    QList<TStoredFile> removed;
    QList<bool> allFlags;
    QStringList trashed;
    // The deletion and the trash are passed in, so the test sees their order. Both rows are
    // deleted first (all is true), then the trash takes 1.mp3 and fails on 3.mp3. The first
    // deletion does not stand: the second call (all is false) gets only the file that really went,
    // and the other row is there again at the end.
    const TOutcome outcome = DeleteRowsThenFiles(
        lib.db(), FilesOfIds(lib.db(), {a1, b}, false), false,
        [&](const QList<TStoredFile> &files, bool all) {
            allFlags << all;
            // Both files on the first call, only the trashed one on the second.
            EXPECT_EQ(files.size(), all ? 2 : 1);
            // The rows are gone before any file is touched.
            EXPECT_TRUE(trashed.isEmpty() || !all);
            QList<qint64> ids;
            for (const TStoredFile &f : files)
                ids << f.Id;
            return lib.zelvar->DeleteFileRecords(ids);
        },
        &removed,
        [&](const QStringList &files) {
            FileOps::TResults results;
            for (const QString &f : files) {
                trashed << f;
                // Looked up at the moment the trash is called, while the deletion of both rows is
                // in effect. Later the row of 3.mp3 is back, so this cannot be checked after the
                // command.
                EXPECT_FALSE(column(f.endsWith("1.mp3") ? a1 : b, "id").isValid()) << "row still there";
                FileOps::TItemResult r;
                r.Source = f;
                r.Kind = f.endsWith("3.mp3") ? FileOps::TResultKind::Failed : FileOps::TResultKind::Done;
                r.Error = QStringLiteral("refused");
                // The file is really removed, so the disk agrees with the result that is reported.
                if (r.Kind == FileOps::TResultKind::Done)
                    QFile::remove(f);
                results << r;
            }
            return results;
        });
    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    // The outcome is Ok and still names the file that stayed: a partial failure is reported as a
    // message, not as a failed command.
    EXPECT_TRUE(outcome.Error.contains(QStringLiteral("3.mp3"))) << outcome.Error.toStdString();
    EXPECT_EQ(allFlags, (QList<bool>{true, false}));
    EXPECT_EQ(outcome.RowsChanged, 1);
    // The list handed back holds only files that are gone for good, not everything that was asked
    // for.
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().Id, a1);
    EXPECT_FALSE(column(a1, "id").isValid());
    EXPECT_TRUE(column(b, "id").isValid());
    EXPECT_TRUE(column(a2, "id").isValid());
}

// An album leaves with its rows first; a refused DELETE leaves files and rows.
TEST_F(CustomViewCommandsTest, AlbumDeleteRemovesRowsBeforeItTrashesTheFiles)
{
    albumview::FakeCodec codec;
    TAlbumViewDataModule albums(lib.db(), codec);
    const int gone = album(QStringLiteral("Gone"));
    const int stays = album(QStringLiteral("Stays"));
    const qint64 g1 = file(m + "/G", "1.mp3", true, {{"PictureID", gone}});
    const qint64 g2 = file(m + "/G", "2.mp3", false, {{"PictureID", gone}});
    const qint64 s1 = file(m + "/S", "1.mp3", true, {{"PictureID", stays}});
    const auto pictureRows = [this](int id) {
        return lib.db()
            .Scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE Pic_ID = ?"), {id})
            .toInt();
    };

    ASSERT_TRUE(lib.db().Exec(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON tblDetail "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // Here a refused DELETE arrives as an exception, while DeleteFolderFiles reports it as an
    // outcome that is not Ok. Callers have to handle both.
    EXPECT_THROW(DeleteAlbumAndFiles(*lib.zelvar, albums, nullptr, gone, false), EDatabaseError);
    EXPECT_TRUE(QFile::exists(m + "/G/1.mp3"));
    EXPECT_TRUE(column(g1, "id").isValid());
    // The album row must survive along with its file rows, or they would point to an album that no
    // longer exists.
    EXPECT_EQ(pictureRows(gone), 1);
    ASSERT_TRUE(lib.db().Exec(QStringLiteral("DROP TRIGGER no_delete")));

    const TOutcome outcome = DeleteAlbumAndFiles(*lib.zelvar, albums, nullptr, gone, false);
    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    EXPECT_TRUE(outcome.Error.isEmpty()) << outcome.Error.toStdString();
    // Two file rows; the album's own row, which goes as well, is not counted.
    EXPECT_EQ(outcome.RowsChanged, 2);
    EXPECT_FALSE(QFile::exists(m + "/G/1.mp3"));
    EXPECT_FALSE(column(g1, "id").isValid());
    EXPECT_FALSE(column(g2, "id").isValid());
    EXPECT_EQ(pictureRows(gone), 0);
    EXPECT_TRUE(column(s1, "id").isValid());
    EXPECT_TRUE(QFile::exists(m + "/S/1.mp3"));
    EXPECT_EQ(pictureRows(stays), 1);
}

TEST_F(CustomViewCommandsTest, RecurseListsTheFolderAndItsSubfoldersButNoSibling)
{
    const qint64 top = file(m + "/Music", "a.mp3", false);
    const qint64 below = file(m + "/Music/x", "b.mp3", false);
    file(m + "/Music2", "c.mp3", false);
    // A space sorts before "/" and the "2" above sorts after it, so there is a similar name on
    // either side of the wanted subfolders.
    file(m + "/Music x", "d.mp3", false);
    // The parent folder's own file must not be listed either.
    file(m, "e.mp3", false);

    EXPECT_EQ(idsOf(RecurseFolderStatement(m + "/Music/")), (QList<qint64>{top, below}));
}

TEST_F(CustomViewCommandsTest, RecurseOnALibraryListsItsFilesAndOnTheRootEveryFile)
{
    const qint64 one = file(m, "a.mp3", false);
    const int otherLibrary = lib.library(QStringLiteral("Other"));
    // Lies in the same folder as the first file, so only the library can tell the two apart.
    const qint64 two = lib.file(lib.volume(otherLibrary, QStringLiteral("V2")), m, QStringLiteral("b.mp3"));

    EXPECT_EQ(idsOf(RecurseLibraryStatement(otherLibrary)), QList<qint64>{two});
    // The id -1 stands for the root, which lists the files of both libraries.
    EXPECT_EQ(idsOf(RecurseLibraryStatement(-1)), (QList<qint64>{one, two}));
}

// A plain TEST without the fixture, as the decision depends on the three arguments and needs no
// library.
TEST(CustomViewDrop, AcceptsByTheSelectedNodeAndTheTarget)
{
    struct Case {
        int source;
        int target;
        // Whether the target is the very folder that is selected. It decides the last two cases:
        // folder to folder is refused when true and accepted when false.
        bool same;
        bool accepted;
    };
    const Case cases[] = {
        {AlbumNode, ArtistNode, false, true},
        {AlbumNode, GenreNode, false, true},
        {ArtistNode, AlbumNode, false, true},
        {0, RatingNode, false, true},
        {0, VolumeNode, false, true},
        {0, ArtistOfAlbumsNode, false, true},
        {0, AlbumOfArtistNode, false, true},
        {0, ReleaseTypeNode, false, true},
        {0, AlbumOfReleaseTypeNode, false, true},
        {0, LibraryNode, false, false},
        {0, FolderNode, false, false},
        {0, 27, false, false},
        // With a folder selected only another folder takes the rows.
        {FolderNode, ArtistNode, false, false},
        {FolderNode, FolderNode, true, false},
        {FolderNode, FolderNode, false, true},
    };
    // EXPECT lets the loop go on after a failure, and the message names the combination that went
    // wrong.
    for (const Case &c : cases)
        EXPECT_EQ(AcceptsDrop(c.source, c.target, c.same), c.accepted)
            << c.source << " -> " << c.target << " same " << c.same;
}

TEST_F(CustomViewCommandsTest, FilesOfIdsKeepTheOrderAndSkipMusepack)
{
    const qint64 a = file(m, "a.mp3", false);
    // The extension is in capitals, so the match must not depend on case.
    const qint64 mpc = file(m, "b.MPC", false);
    const qint64 c = file(m + "/x", "c.ogg", false);

    // Four ids give two files: 999 has no row and is passed over without an error, and the
    // Musepack file is left out because the last argument is true. The order of the request, c
    // before a, stays although a has the lower id.
    const QList<TStoredFile> files = FilesOfIds(lib.db(), {c, 999, mpc, a}, true);

    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].Id, c);
    EXPECT_EQ(files[0].FileName, m + "/x/c.ogg");
    EXPECT_EQ(files[1].Id, a);
    // With false the same Musepack file is kept, so leaving it out is the caller's choice.
    EXPECT_EQ(FilesOfIds(lib.db(), {mpc}, false).size(), 1);
}

// More ids than one statement binds: every row is read and written, in the order asked.
TEST_F(CustomViewCommandsTest, IdListsLongerThanOneStatementReachEveryRow)
{
    QList<qint64> ids;
    // Prepending puts the newest id first. The request thus runs against the order of the table,
    // and rows returned simply by id would fail the comparison below.
    for (int i = 0; i < 1201; ++i)
        ids.prepend(file(m, QStringLiteral("f%1.mp3").arg(i), false));
    // Takes off the last entry, the row of f0.mp3, which leaves 1200 ids. This row is not asked
    // for and must stay in its volume.
    const qint64 kept = ids.takeLast();
    const int other = lib.volume(lib.library(QStringLiteral("L2")), QStringLiteral("V2"));

    const QList<TStoredFile> files = FilesOfIds(lib.db(), ids, true);
    ASSERT_EQ(files.size(), ids.size());
    // ASSERT stops at the first wrong place instead of reporting up to 1200 of them.
    for (int i = 0; i < files.size(); ++i)
        ASSERT_EQ(files[i].Id, ids[i]) << i;

    const TOutcome outcome = DropOnVolume(lib.db(), files, other);
    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    EXPECT_EQ(
        lib.db().Scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE alias_id = ?"), {other}).toInt(),
        1200);
    EXPECT_EQ(column(kept, "alias_id").toInt(), volume);
}

TEST_F(CustomViewCommandsTest, FolderDropRefusesAnExistingTargetAndMovesTheOthers)
{
    const qint64 a = file(m + "/From", "a.mp3");
    const qint64 b = file(m + "/From", "b.mp3");
    // Exists on disk and in the library but does not lie in the folder the rows are dragged from,
    // so the drop refuses it.
    const qint64 outside = file(m + "/Else", "c.mp3");
    QDir().mkpath(m + "/To");
    ASSERT_TRUE(zvtest::writeAll(m + "/To/b.mp3", QByteArray("theirs")));

    const FileOps::TResults results = DropOnFolder(FilesOfIds(lib.db(), {a, b, outside}, true), m + "/From", m + "/To");
    // Only the file that moved is in the record; the two refused ones add nothing to follow.
    EXPECT_EQ(follow().Count, 1);

    // One result for each file, in the order given, so the index tells which file it is about.
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(results[0].Succeeded());
    EXPECT_FALSE(results[1].Succeeded());
    EXPECT_FALSE(results[2].Succeeded());
    EXPECT_EQ(pathOf(a), m + "/To");
    EXPECT_TRUE(QFile::exists(m + "/To/a.mp3"));
    EXPECT_EQ(pathOf(b), m + "/From");
    // The content shows that the file already there was not overwritten.
    EXPECT_EQ(zvtest::readAll(m + "/To/b.mp3"), QByteArray("theirs"));
    EXPECT_TRUE(QFile::exists(m + "/From/b.mp3"));
    EXPECT_EQ(pathOf(outside), m + "/Else");
    EXPECT_FALSE(FileOps::FailureText(results).isEmpty());
}

TEST_F(CustomViewCommandsTest, VolumeDropMovesTheRows)
{
    const qint64 a = file(m, "a.mp3", false);
    const qint64 b = file(m, "b.mp3", false);
    const int other = lib.volume(lib.library(QStringLiteral("L2")), QStringLiteral("V2"));

    // Only the row's volume changes; neither file exists on disk, and the drop does not need them.
    const TOutcome outcome = DropOnVolume(lib.db(), FilesOfIds(lib.db(), {a}, true), other);

    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    EXPECT_EQ(column(a, "alias_id").toInt(), other);
    EXPECT_EQ(column(b, "alias_id").toInt(), volume);
    // No volume has this id. The drop is refused, and the row keeps the volume it had.
    EXPECT_FALSE(DropOnVolume(lib.db(), FilesOfIds(lib.db(), {b}, true), 9999).Ok);
    EXPECT_EQ(column(b, "alias_id").toInt(), volume);
}

TEST_F(CustomViewCommandsTest, ValueDropsWriteTagsAndRows)
{
    struct Case {
        int kind;
        QString caption;
        int value;
        int field;
        // What the tag writer must be given. It is listed apart from the stored value because tag
        // and row are written separately.
        QVariant tagValue;
        const char *column;
        QVariant stored;
    };
    // Artist and genre take their value from the caption and come with -1, while rating and
    // release type take the number and ignore the caption. "[Untitled Album]" is only a display
    // text and is written as an empty string.
    const Case cases[] = {
        {ArtistNode, "Björk", -1, ITagUpdateManager::Artist, QString("Björk"), "artist", QString("Björk")},
        {ArtistOfAlbumsNode, "[Untitled Album]", -1, ITagUpdateManager::Artist, QString(""), "artist",
         QString("")},
        {GenreNode, "Rock", -1, ITagUpdateManager::Genre, QString("Rock"), "genre", QString("Rock")},
        {RatingNode, "4 Stars", 4, ITagUpdateManager::Rating, 4, "rating", 4},
        {ReleaseTypeNode, "Live", 3, ITagUpdateManager::ReleaseType, 3, "releasetype", 3},
    };
    const qint64 a = file(m, "a.mp3", false, {{"artist", "Old"}, {"genre", "Pop"}});
    const qint64 b = file(m, "b.mp3", false, {{"artist", "Old"}, {"genre", "Pop"}});
    const qint64 untouched = file(m, "c.mp3", false, {{"artist", "Old"}, {"genre", "Pop"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        // A new writer for each case, so what it recorded cannot come from the case before. The
        // two rows are shared and keep their earlier changes.
        RecordingWriter writer;
        const TOutcome outcome =
            DropValue(lib.db(), &writer, FilesOfIds(lib.db(), {a, b}, true), c.kind, c.caption, c.value);
        ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
        EXPECT_EQ(writer.Files, (QStringList{m + "/a.mp3", m + "/b.mp3"}));
        EXPECT_EQ(writer.Kind, c.field);
        EXPECT_EQ(writer.Value, c.tagValue);
        EXPECT_TRUE(writer.RefreshRows);
        // The writer changes no row, so this value was stored by DropValue.
        EXPECT_EQ(column(a, c.column), c.stored);
        EXPECT_EQ(column(b, c.column), c.stored);
    }
    EXPECT_EQ(column(untouched, "artist").toString(), QStringLiteral("Old"));
}

TEST_F(CustomViewCommandsTest, ValueDropsChangeNothingWithoutTheTagUpdateOrWhenItFails)
{
    const qint64 a = file(m, "a.mp3", false, {{"artist", "Old"}});

    // Without a tag writer the drop is refused, and the message names the field that was to be
    // set.
    const TOutcome unavailable =
        DropValue(lib.db(), nullptr, FilesOfIds(lib.db(), {a}, true), ArtistNode, QStringLiteral("New"), -1);
    EXPECT_FALSE(unavailable.Ok);
    EXPECT_EQ(unavailable.Error, QStringLiteral("Set Artist: not available yet."));

    RecordingWriter failing;
    failing.Answer = false;
    EXPECT_FALSE(
        DropValue(lib.db(), &failing, FilesOfIds(lib.db(), {a}, true), ArtistNode, QStringLiteral("New"), -1)
            .Ok);
    // The row keeps the old artist in both cases: it must not show a value that never reached the
    // file's tag.
    EXPECT_EQ(column(a, "artist").toString(), QStringLiteral("Old"));

    addfiles::Settings settings(lib.home.path());
    TManagementDataModule management(lib.db(), settings);
    // The same rule for an album drop. The row began without an album, and it has to stay that
    // way.
    EXPECT_FALSE(
        DropOnAlbum(lib.db(), management, nullptr, FilesOfIds(lib.db(), {a}, true), "X", album("X")).Ok);
    EXPECT_EQ(column(a, "album").toString(), QString());
}

TEST_F(CustomViewCommandsTest, AlbumDropJoinsTheAlbumAndRecountsBothAlbums)
{
    const int from = album(QStringLiteral("From"));
    const int to = album(QStringLiteral("To"));
    const qint64 a = file(m, "a.mp3", false, {{"album", "From"}, {"PictureID", from}, {"filesize", 100}});
    const qint64 b = file(m, "b.mp3", false, {{"album", "From"}, {"PictureID", from}, {"filesize", 200}});
    addfiles::Settings settings(lib.home.path());
    TManagementDataModule management(lib.db(), settings);
    // The album rows are created without totals, so "From" is counted first and starts with its
    // two files.
    management.UpdateAlbumTotals(from);
    RecordingWriter writer;

    const TOutcome outcome =
        DropOnAlbum(lib.db(), management, &writer, FilesOfIds(lib.db(), {a}, true), QStringLiteral("To"), to);

    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    EXPECT_EQ(writer.Kind, int(ITagUpdateManager::Album));
    EXPECT_EQ(writer.Value.toString(), QStringLiteral("To"));
    // The caller passes only title and id, so the guid was looked up from the album's row.
    EXPECT_EQ(writer.ExtraText, QStringLiteral("{guid-To}"));
    EXPECT_EQ(column(a, "album").toString(), QStringLiteral("To"));
    EXPECT_EQ(column(a, "PictureID").toInt(), to);
    EXPECT_EQ(column(b, "PictureID").toInt(), from);
    auto numFiles = [this](int pictureId) {
        return lib.db()
            .Scalar(QStringLiteral("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?"), {pictureId})
            .toInt();
    };
    // The drop recounts both sides: "To" gains its first file and "From" goes from two to one.
    EXPECT_EQ(numFiles(to), 1);
    EXPECT_EQ(numFiles(from), 1);
}

} // namespace
