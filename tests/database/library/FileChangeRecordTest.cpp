// The lasting record of file changes and the library's rows that follow from it: every
// move, rename and trash of the file operations is recorded as it happens, with its kind;
// the rows follow in order, each change once, also when the record was not pruned after
// the rows went in (a crash in between), when a line of it is damaged, when two programs
// append at once, and when another program's write keeps them out for a while.
#include "foundation/core/FileChangeRecord.h"
#include "database/DatabaseTestSupport.h"
#include "database/addtodbwizard/LibraryLockHolder.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/LibraryRowsFollow.h"
#include "database/core/UpgradeDataModuleUnit.h"
#include "foundation/core/FileOps.h"

#include "support/FullDisk.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>

using namespace dbtest;
using FileOps::TFileChange;
using LibraryRowsFollow::TRecordFollowed;

namespace {

// Run as a separate process by the test of two programs appending at once.
TEST(FileChangeRecordHelper, AppendAtTheSignal)
{
    const QString go = qEnvironmentVariable("ZV_APPEND_GO");
    if (go.isEmpty())
        GTEST_SKIP() << "helper of TwoProgramsAppendingAtOnceNeverMixTheirLines";
    while (!QFileInfo::exists(go))
        QThread::usleep(100);
    const QString tag = qEnvironmentVariable("ZV_APPEND_TAG");
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(
            FileChangeRecord::Append({TFileChange::Moved, QStringLiteral("/%1/%2.mp3").arg(tag).arg(i),
                                      QStringLiteral("/%1/%2.ogg").arg(tag).arg(i)}));
}

class FileChangeRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = std::make_unique<TZelvarDataModule>(settings, QString(), recordingHost(rec));
        ASSERT_TRUE(library->IsConnected());
        music = QDir(home.file(QStringLiteral("music"))).absolutePath();
        QDir().mkpath(music);
        ASSERT_TRUE(db().Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Music')")));
        ASSERT_TRUE(db().Exec(
            QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'Disc')")));
    }

    TSqlConnection &db() { return library->DBEConnection(); }
    // A file on the disk and its row, with a rating of its own.
    QString file(const QString &relative, int rating = 3)
    {
        const QString name = music + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(name).path());
        EXPECT_TRUE(zvtest::writeAll(name, QByteArray("audio")));
        EXPECT_TRUE(db().Exec(
            QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename, rating) VALUES (1, ?, ?, ?)"),
            {QFileInfo(name).path(), QFileInfo(name).fileName(), rating}));
        return name;
    }
    // "path/filename=rating" of every row, sorted.
    QStringList rows()
    {
        QStringList out;
        QSqlQuery q = db().NewQuery();
        EXPECT_TRUE(db().Run(
            q, QStringLiteral("SELECT path || '/' || filename || '=' || rating FROM tblDetail ORDER BY 1")));
        while (q.next())
            out << q.value(0).toString().mid(music.size() + 1);
        return out;
    }
    TRecordFollowed follow() { return LibraryRowsFollow::FollowRecord(db()); }
    QString at(const QString &relative) const { return music + QLatin1Char('/') + relative; }

    zvtest::ScopedHome home;
    Recorder rec;
    FakeSettings settings{home.file(QStringLiteral("data"))};
    std::unique_ptr<TZelvarDataModule> library;
    QString music;
};

TEST_F(FileChangeRecordTest, EachMoveRenameAndTrashIsRecordedAsItHappensWithItsKind)
{
    file(QStringLiteral("A/one.mp3"));
    file(QStringLiteral("A/two.mp3"));
    QDir().mkpath(at(QStringLiteral("B")));

    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("A/one.mp3")), QStringLiteral("uno.mp3")).Succeeded());
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("A")), QStringLiteral("A2")).Succeeded());
    ASSERT_TRUE(
        FileOps::Move({at(QStringLiteral("A2/two.mp3"))}, at(QStringLiteral("B"))).value(0).Succeeded());
    ASSERT_TRUE(FileOps::Trash({at(QStringLiteral("A2"))}).value(0).Succeeded());
    // What was not done, and what changes no place, is not recorded.
    EXPECT_FALSE(FileOps::Rename(at(QStringLiteral("missing")), QStringLiteral("x")).Succeeded());
    ASSERT_TRUE(FileOps::Copy({at(QStringLiteral("B/two.mp3"))}, music).value(0).Succeeded());
    FileOps::TellWritten(at(QStringLiteral("B/two.mp3")));

    const FileChangeRecord::TContents record = FileChangeRecord::Read();
    EXPECT_FALSE(record.Id.isEmpty());
    const QList<TFileChange> expected = {
        {TFileChange::Moved, at(QStringLiteral("A/one.mp3")), at(QStringLiteral("A/uno.mp3")), false, {}},
        {TFileChange::Moved, at(QStringLiteral("A")), at(QStringLiteral("A2")), true, {}},
        {TFileChange::Moved, at(QStringLiteral("A2/two.mp3")), at(QStringLiteral("B/two.mp3")), false, {}},
        {TFileChange::Removed, at(QStringLiteral("A2")), QString(), true, {}},
    };
    ASSERT_EQ(record.Entries.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record.Entries[i].Serial, i + 1);
        EXPECT_EQ(record.Entries[i].Change, expected[i]);
    }
}

// A folder renamed twice before the library could follow: at the time of the second
// rename the first one's target is no folder any more, but each replays as the folder it
// was, and so does a child folder renamed before its parent.
TEST_F(FileChangeRecordTest, TwoFolderChangesOnOneBranchFollowInTheirOrderAsFolders)
{
    file(QStringLiteral("L1/a.mp3"), 1);
    file(QStringLiteral("L1/sub/b.mp3"), 2);
    file(QStringLiteral("P/C/c.mp3"), 4);
    file(QStringLiteral("L10/d.mp3"), 5);

    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("L1")), QStringLiteral("L2")).Succeeded());
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("L2")), QStringLiteral("L3")).Succeeded());
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("P/C")), QStringLiteral("C2")).Succeeded());
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("P")), QStringLiteral("P2")).Succeeded());
    const TRecordFollowed followed = follow();

    EXPECT_EQ(followed.Result, TRecordFollowed::Followed);
    EXPECT_EQ(followed.Count, 4);
    EXPECT_EQ(rows(), QStringList({"L10/d.mp3=5", "L3/a.mp3=1", "L3/sub/b.mp3=2", "P2/C2/c.mp3=4"}));
    // Followed changes leave the record; following again does nothing.
    EXPECT_TRUE(FileChangeRecord::Read().Entries.isEmpty());
    EXPECT_EQ(follow().Result, TRecordFollowed::Nothing);
}

// The rows and the serial went in, and the program ended before the record was pruned: a
// later follow takes nothing twice, though a new file now stands at a name the record
// names as moved away.
TEST_F(FileChangeRecordTest, AChangeIsFollowedOnceEvenWhenTheRecordWasNotPrunedAfterIt)
{
    file(QStringLiteral("a.mp3"), 1);
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("a.mp3")), QStringLiteral("b.mp3")).Succeeded());
    const QByteArray unpruned = zvtest::readAll(FileChangeRecord::FileName());
    ASSERT_EQ(follow().Count, 1);
    file(QStringLiteral("a.mp3"), 5);
    ASSERT_TRUE(zvtest::writeAll(FileChangeRecord::FileName(), unpruned));

    EXPECT_EQ(follow().Result, TRecordFollowed::Nothing);
    EXPECT_EQ(rows(), QStringList({"a.mp3=5", "b.mp3=1"}));
    // The stale entry went with that follow, and a new change gets a serial of its own.
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("b.mp3")), QStringLiteral("c.mp3")).Succeeded());
    ASSERT_EQ(FileChangeRecord::Read().Entries.size(), 1);
    EXPECT_EQ(FileChangeRecord::Read().Entries[0].Serial, 2);
    EXPECT_EQ(follow().Count, 1);
    EXPECT_EQ(rows(), QStringList({"a.mp3=5", "c.mp3=1"}));
}

// A line cut off or changed by hand is left out, and the lines after it still count; a
// change appended after a cut-off line starts a line of its own.
TEST_F(FileChangeRecordTest, ADamagedLineIsLeftOutAndTheOthersAreFollowed)
{
    file(QStringLiteral("a.mp3"), 1);
    file(QStringLiteral("b.mp3"), 2);
    file(QStringLiteral("c.mp3"), 3);
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("a.mp3")), QStringLiteral("a2.mp3")).Succeeded());
    QFile record(FileChangeRecord::FileName());
    ASSERT_TRUE(record.open(QIODevice::Append));
    record.write("{\"serial\":2,\"change\":\"moved\",\"kind\":\"file\",\"path\":\"/nowhere\"}\n"
                 "not a line of the record\n"
                 "{\"serial\":3,\"change\":\"mov");
    record.close();
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("b.mp3")), QStringLiteral("b2.mp3")).Succeeded());
    ASSERT_TRUE(FileOps::Trash({at(QStringLiteral("c.mp3"))}).value(0).Succeeded());

    const FileChangeRecord::TContents contents = FileChangeRecord::Read();
    ASSERT_EQ(contents.Entries.size(), 3);
    EXPECT_EQ(contents.Entries[1].Change.Path, at(QStringLiteral("b.mp3")));
    const TRecordFollowed followed = follow();
    EXPECT_EQ(followed.Count, 3);
    EXPECT_EQ(rows(), QStringList({"a2.mp3=1", "b2.mp3=2"}));
}

TEST_F(FileChangeRecordTest, TwoProgramsAppendingAtOnceNeverMixTheirLines)
{
    const QString go = home.file(QStringLiteral("go"));
    QList<QProcess *> programs;
    for (const char *tag : {"first", "second"}) {
        auto *program = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_APPEND_GO"), go);
        env.insert(QStringLiteral("ZV_APPEND_TAG"), QLatin1String(tag));
        program->setProcessEnvironment(env);
        program->setProcessChannelMode(QProcess::MergedChannels);
        program->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=FileChangeRecordHelper.AppendAtTheSignal")});
        ASSERT_TRUE(program->waitForStarted());
        programs << program;
    }
    ASSERT_TRUE(zvtest::writeAll(go, "go"));
    for (QProcess *program : programs) {
        EXPECT_TRUE(program->waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(program->readAll());
        EXPECT_EQ(program->exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains(QLatin1String("[  SKIPPED ]"))) << output.toStdString();
        delete program;
    }

    const FileChangeRecord::TContents record = FileChangeRecord::Read();
    ASSERT_EQ(record.Entries.size(), 200);
    QMap<QString, int> next{{QStringLiteral("first"), 0}, {QStringLiteral("second"), 0}};
    for (qsizetype i = 0; i < record.Entries.size(); ++i) {
        const TFileChange &change = record.Entries[i].Change;
        EXPECT_EQ(record.Entries[i].Serial, i + 1);
        const QString tag = change.Path.section(QLatin1Char('/'), 1, 1);
        // Each program's changes in its own order, whole.
        EXPECT_EQ(change.Path, QStringLiteral("/%1/%2.mp3").arg(tag).arg(next[tag]));
        EXPECT_EQ(change.Target, QStringLiteral("/%1/%2.ogg").arg(tag).arg(next[tag]));
        ++next[tag];
    }
    EXPECT_EQ(next.value(QStringLiteral("first")), 100);
    EXPECT_EQ(next.value(QStringLiteral("second")), 100);
}

// The way of a program that keeps no library open (the player): while another program
// writes, the changes wait in the record and the rows stay; once it is done they follow. A
// library this version cannot write to is left alone.
TEST_F(FileChangeRecordTest, ChangesKeptOutByAnotherProgramsWriteWaitAndFollowOnceItIsDone)
{
    file(QStringLiteral("a.mp3"), 4);
    const QString libraryFile = db().FileName();
    library.reset();
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("a.mp3")), QStringLiteral("b.mp3")).Succeeded());
    locktest::TLockHolder holder;
    ASSERT_TRUE(holder.Hold(libraryFile, home.path()));

    const TRecordFollowed keptOut = LibraryRowsFollow::FollowRecordInLibrary(libraryFile, 100);
    EXPECT_EQ(keptOut.Result, TRecordFollowed::KeptOut);
    ASSERT_EQ(keptOut.Waiting.size(), 1);
    EXPECT_EQ(keptOut.Waiting[0].Change.Target, at(QStringLiteral("b.mp3")));
    ASSERT_TRUE(holder.Finished());
    const TRecordFollowed followed = LibraryRowsFollow::FollowRecordInLibrary(libraryFile, 100);
    EXPECT_EQ(followed.Result, TRecordFollowed::Followed);

    Peek peek(libraryFile);
    EXPECT_EQ(peek.column(QStringLiteral("SELECT filename || '=' || rating FROM tblDetail")),
              QStringList{"b.mp3=4"});
    // Another version's library waits for a program that can bring it there.
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("b.mp3")), QStringLiteral("c.mp3")).Succeeded());
    ASSERT_TRUE(peek.db().Exec(QStringLiteral("UPDATE tblVersion SET version = 'zv9.999'")));
    EXPECT_EQ(LibraryRowsFollow::FollowRecordInLibrary(libraryFile, 100).Result, TRecordFollowed::Failed);
    EXPECT_EQ(peek.column(QStringLiteral("SELECT filename FROM tblDetail")), QStringList{"b.mp3"});
    EXPECT_EQ(FileChangeRecord::Read().Entries.size(), 1);
}

} // namespace

namespace {

// A first line that cannot be read: whose the changes are cannot be told. The record is kept
// byte for byte, what stands in the way is said, and a new change is not written over it.
TEST_F(FileChangeRecordTest, ADamagedFirstLineIsSaidAndTheRecordIsNeverWrittenOver)
{
    file(QStringLiteral("a.mp3"), 1);
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("a.mp3")), QStringLiteral("b.mp3")).Succeeded());
    QByteArray damaged = zvtest::readAll(FileChangeRecord::FileName());
    damaged[0] = '#';
    ASSERT_TRUE(zvtest::writeAll(FileChangeRecord::FileName(), damaged));

    const FileChangeRecord::TContents read = FileChangeRecord::Read();
    EXPECT_TRUE(read.Problem.contains(QStringLiteral("its first line is damaged")))
        << read.Problem.toStdString();
    EXPECT_TRUE(read.Problem.contains(FileChangeRecord::FileName())) << read.Problem.toStdString();
    EXPECT_EQ(follow().RecordProblem, read.Problem);
    const FileOps::TItemResult again = FileOps::Rename(at(QStringLiteral("b.mp3")), QStringLiteral("c.mp3"));
    ASSERT_TRUE(again.Succeeded());
    EXPECT_EQ(zvtest::readAll(FileChangeRecord::FileName()), damaged);
    EXPECT_EQ(rows(), QStringList{"a.mp3=1"});
}

// Each change is followed into the library it was made for: the other library's changes stay
// in the record until that library follows them.
TEST_F(FileChangeRecordTest, AChangeIsFollowedIntoTheLibraryItWasMadeFor)
{
    file(QStringLiteral("a.mp3"), 1);
    file(QStringLiteral("b.mp3"), 2);
    const QString mine = db().FileName();
    const QString other = home.file(QStringLiteral("data/other.zdf"));
    QString madeFor = other;
    FileChangeRecord::SetLibraryProvider([&madeFor] { return madeFor; });
    const auto reset = qScopeGuard([] { FileChangeRecord::SetLibraryProvider({}); });
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("a.mp3")), QStringLiteral("a2.mp3")).Succeeded());
    madeFor = mine;
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("b.mp3")), QStringLiteral("b2.mp3")).Succeeded());

    const TRecordFollowed followed = follow();
    EXPECT_EQ(followed.Count, 1);
    EXPECT_EQ(rows(), QStringList({"a.mp3=1", "b2.mp3=2"}));
    const FileChangeRecord::TContents left = FileChangeRecord::Read();
    ASSERT_EQ(left.Entries.size(), 1);
    EXPECT_EQ(left.Entries[0].Library, other);
    EXPECT_EQ(left.Entries[0].Change.Target, at(QStringLiteral("a2.mp3")));
    // The next change goes on after every serial given, also after the one that went.
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("b2.mp3")), QStringLiteral("b3.mp3")).Succeeded());
    EXPECT_EQ(FileChangeRecord::Read().Entries.constLast().Serial, 3);
    EXPECT_EQ(follow().Count, 1);
    EXPECT_EQ(rows(), QStringList({"a.mp3=1", "b3.mp3=2"}));
}

// A file or folder moved onto the place of one that went without the program (its rows still
// there): the place has one row, the one that came.
TEST_F(FileChangeRecordTest, AMoveOntoThePlaceOfWhatWentLeavesOneRowPerPlace)
{
    const struct {
        const char *name;
        QStringList before; // "relative=rating"
        const char *gone;   // went with mv or rm, its rows left behind
        const char *moved;
        const char *to; // a folder of the music folder
        QStringList after;
    } cases[] = {
        {"a file", {"A/one.mp3=5", "B/one.mp3=4"}, "A/one.mp3", "B/one.mp3", "A", {"A/one.mp3=4"}},
        {"a folder",
         {"A/F/one.mp3=5", "A/F/two.mp3=3", "B/F/one.mp3=4"},
         "A/F",
         "B/F",
         "A",
         {"A/F/one.mp3=4", "A/F/two.mp3=3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db().Exec(QStringLiteral("DELETE FROM tblDetail")));
        QDir(music).removeRecursively();
        for (const QString &row : c.before)
            file(row.section(QLatin1Char('='), 0, 0), row.section(QLatin1Char('='), 1).toInt());
        const QString gone = at(QLatin1String(c.gone));
        ASSERT_TRUE(QFileInfo(gone).isDir() ? QDir(gone).removeRecursively() : QFile::remove(gone));
        ASSERT_TRUE(
            FileOps::Move({at(QLatin1String(c.moved))}, at(QLatin1String(c.to))).value(0).Succeeded());
        EXPECT_EQ(follow().Result, TRecordFollowed::Followed);
        EXPECT_EQ(rows(), c.after);
    }
}

// A change appended on a disk that takes only part of it leaves the record as it was, and
// says why.
TEST_F(FileChangeRecordTest, AnAppendTheDiskRefusesLeavesTheRecordWhole)
{
    file(QStringLiteral("a.mp3"), 1);
    ASSERT_TRUE(FileOps::Rename(at(QStringLiteral("a.mp3")), QStringLiteral("b.mp3")).Succeeded());
    const QByteArray before = zvtest::readAll(FileChangeRecord::FileName());
    QString why;
    bool appended = true;
    {
        zvtest::FileSizeLimit limit(rlim_t(before.size() + 20));
        ASSERT_TRUE(limit.ok());
        appended = FileChangeRecord::Append(
            {TFileChange::Moved, at(QStringLiteral("b.mp3")), at(QStringLiteral("c.mp3")), false, {}}, &why);
    }
    EXPECT_FALSE(appended);
    EXPECT_TRUE(why.contains(QStringLiteral("too large"))) << why.toStdString();
    EXPECT_EQ(zvtest::readAll(FileChangeRecord::FileName()), before);
}

} // namespace
