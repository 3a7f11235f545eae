/*
 * Runs the file operations on a small real folder tree and checks both the results they return and
 * what is then on disk. List operations give one result per item, in the order of the sources, so
 * a refused or failed item can be told from its neighbours, and FailureText turns the failed ones
 * into lines of text. The later tests follow the second path out of an operation: each change goes
 * to the one global change hook, a batch decides when the followers waiting for it to settle are
 * run, and the lasting record keeps the same changes in order. As the hook is global, a test that
 * sets it must also clear it before its own variables go.
 */
#include "foundation/core/FileChangeRecord.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/TagSideFileCommit.h"
#include "tagmodel/MP3Object.h"

#include "support/TestEnv.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace FileOps;

namespace {

// Each test starts with src/a.mp3 holding "A", src/sub/b.mp3 holding "B" and an empty dest, so a
// file's content tells where it came from.
class FileOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = home.file("work");
        QDir().mkpath(root + "/src/sub");
        QDir().mkpath(root + "/dest");
        zvtest::writeAll(root + "/src/a.mp3", "A");
        zvtest::writeAll(root + "/src/sub/b.mp3", "B");
    }
    QString at(const QString &relative) const { return root + "/" + relative; }
    // Hidden and system entries are listed too, so a left-over dot file, pipe or broken link
    // cannot go unnoticed when a test expects a folder to be empty or unchanged.
    static QStringList names(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    zvtest::ScopedHome home; // the trash lives in the temporary home
    QString root;
};

} // namespace

TEST(FileOpsNames, NumberedNamesAndValidNames)
{
    // The number goes before the last dot of a file name, so "a.b.mp3" becomes "a.b (2).mp3". A
    // dot at the very start begins no extension, and a folder has none at all: "Album.2004" gets
    // its number at the end.
    const struct {
        const char *name;
        bool folder;
        const char *numbered;
    } numbered[] = {
        {"a.mp3", false, "a (2).mp3"},   {"a.b.mp3", false, "a.b (2).mp3"},
        {"noext", false, "noext (2)"},   {".hidden", false, ".hidden (2)"},
        {".h.ogg", false, ".h (2).ogg"}, {"Album.2004", true, "Album.2004 (2)"},
        {"folder", true, "folder (2)"},
    };
    for (const auto &c : numbered)
        EXPECT_EQ(NumberedName(c.name, 2, c.folder), QString::fromUtf8(c.numbered)) << c.name;
    EXPECT_EQ(NumberedName("a.mp3", 13, false), "a (13).mp3");

    for (const char *good : {"a", "a b.mp3", "...", ".hidden", "a_b", "ä"})
        EXPECT_TRUE(IsValidName(QString::fromUtf8(good))) << good;
    for (const char *bad : {"", ".", "..", "a/b", "a\\b", "/"})
        EXPECT_FALSE(IsValidName(QString::fromUtf8(bad))) << bad;
}

TEST_F(FileOpsTest, CopyKeepsBytesModeAndTimeAndTheSource)
{
    // A whole second far in the past: a copy that got the current time could not match it, and no
    // fraction is lost on file systems with coarse times.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        QFile file(at("src/a.mp3"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // 0640 differs from the mode a new file gets under the usual umask, so equal permissions below
    // mean that the mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(at("src/a.mp3")).constData(), 0640), 0);

    const TResults results = Copy({at("src/a.mp3"), at("src")}, at("dest"));
    ASSERT_EQ(results.size(), 2);
    for (const TItemResult &r : results)
        EXPECT_EQ(r.Kind, TResultKind::Done) << r.Source.toStdString() << ": " << r.Error.toStdString();
    EXPECT_EQ(results[0].Target, at("dest/a.mp3"));
    EXPECT_EQ(results[1].Target, at("dest/src"));
    EXPECT_EQ(zvtest::readAll(at("dest/a.mp3")), "A");
    EXPECT_EQ(zvtest::readAll(at("dest/src/sub/b.mp3")), "B");
    EXPECT_EQ(QFileInfo(at("dest/src/a.mp3")).lastModified(), old);
    EXPECT_EQ(QFileInfo(at("dest/a.mp3")).permissions(), QFileInfo(at("src/a.mp3")).permissions());
    EXPECT_EQ(zvtest::readAll(at("src/a.mp3")), "A");
    EXPECT_TRUE(FailureText(results).isEmpty());
}

TEST_F(FileOpsTest, CollisionsFailRenameOrMergeButNeverReplaceUnasked)
{
    zvtest::writeAll(at("dest/a.mp3"), "old");
    QDir().mkpath(at("dest/src"));
    zvtest::writeAll(at("dest/src/a.mp3"), "old");
    zvtest::writeAll(at("dest/src/mine.mp3"), "mine");

    // Both items meet an existing name, one a file and one a folder. Under Fail the folder is
    // refused as a whole, so its "sub" must not turn up in dest/src.
    TResults results = Copy({at("src/a.mp3"), at("src")}, at("dest"), TCollision::Fail);
    ASSERT_EQ(results.size(), 2);
    for (const TItemResult &r : results) {
        EXPECT_EQ(r.Kind, TResultKind::Failed);
        EXPECT_TRUE(r.Target.isEmpty());
        EXPECT_FALSE(r.Error.isEmpty());
    }
    EXPECT_EQ(FailureText(results).count('\n'), 1); // one line per failed item
    EXPECT_TRUE(FailureText(results).startsWith(at("src/a.mp3") + ": "));
    EXPECT_EQ(zvtest::readAll(at("dest/a.mp3")), "old");
    EXPECT_EQ(names(at("dest/src")), (QStringList{"a.mp3", "mine.mp3"}));

    // Renamed twice: the first free number is taken each time.
    for (const char *expected : {"dest/a (2).mp3", "dest/a (3).mp3"}) {
        results = Copy({at("src/a.mp3")}, at("dest"), TCollision::Rename);
        EXPECT_EQ(results.value(0).Kind, TResultKind::Renamed);
        EXPECT_EQ(results.value(0).Target, at(expected));
        EXPECT_EQ(zvtest::readAll(at(expected)), "A");
    }
    // The name "src" is taken in dest, so the folder moves as a whole to "src (2)" and nothing is
    // mixed into the existing one.
    results = Move({at("src")}, at("dest"), TCollision::Rename);
    EXPECT_EQ(results.value(0).Kind, TResultKind::Renamed);
    EXPECT_EQ(results.value(0).Target, at("dest/src (2)"));
    EXPECT_EQ(zvtest::readAll(at("dest/src (2)/sub/b.mp3")), "B");
    EXPECT_FALSE(QFileInfo::exists(at("src")));
    EXPECT_EQ(zvtest::readAll(at("dest/a.mp3")), "old");

    // Merging is asked for: the folder's other files stay, the same names are replaced.
    zvtest::writeAll(at("dest/src (2)/a.mp3"), "A2");
    // Merge is first done as a copy, which leaves "src (2)" in place as the source for the move
    // below. By then "sub" exists on both sides, so the second round also merges a nested folder.
    EXPECT_EQ(CopyOrMoveTo(at("dest/src (2)"), at("dest/src"), false, TCollision::Merge).Kind,
              TResultKind::Done);
    EXPECT_EQ(names(at("dest/src")), (QStringList{"a.mp3", "mine.mp3", "sub"}));
    EXPECT_EQ(zvtest::readAll(at("dest/src/a.mp3")), "A2");
    zvtest::writeAll(at("dest/src (2)/a.mp3"), "A3");
    EXPECT_EQ(CopyOrMoveTo(at("dest/src (2)"), at("dest/src"), true, TCollision::Merge).Kind,
              TResultKind::Done);
    EXPECT_EQ(names(at("dest/src")), (QStringList{"a.mp3", "mine.mp3", "sub"}));
    EXPECT_EQ(zvtest::readAll(at("dest/src/a.mp3")), "A3");
    EXPECT_EQ(zvtest::readAll(at("dest/src/sub/b.mp3")), "B");
    EXPECT_EQ(zvtest::readAll(at("dest/src/mine.mp3")), "mine");
    EXPECT_FALSE(QFileInfo::exists(at("dest/src (2)")));
    // A folder never merges into a file.
    zvtest::writeAll(at("dest/file"), "F");
    EXPECT_FALSE(CopyOrMoveTo(at("dest/src"), at("dest/file"), false, TCollision::Merge).Succeeded());
    EXPECT_EQ(zvtest::readAll(at("dest/file")), "F");
}

TEST_F(FileOpsTest, AFolderIsNeverCopiedOrMovedIntoItself)
{
    // The link leads back into the source under a path that does not begin with it, so comparing
    // the paths as text would not notice that the target lies inside src.
    ASSERT_TRUE(QFile::link(at("src/sub"), at("dest/link-to-sub")));
    zvtest::writeAll(at("other.mp3"), "O");
    const QStringList before = names(at("src"));
    for (bool move : {false, true}) {
        for (const QString &into : {at("src"), at("src/sub"), at("dest/link-to-sub")}) {
            // Rename is asked for on purpose: a free name could be found for src in each of these
            // places, yet the folder has to be refused all the same.
            const TResults results = CopyOrMove({at("src"), at("other.mp3")}, into, move, TCollision::Rename);
            ASSERT_EQ(results.size(), 2);
            EXPECT_EQ(results[0].Kind, TResultKind::Failed) << into.toStdString();
            EXPECT_FALSE(results[0].Error.isEmpty());
            // One refused item leaves the others to be done.
            EXPECT_TRUE(results[1].Succeeded()) << results[1].Error.toStdString();
            // Lines are separated by a newline with none at the end, so one failure gives no
            // newline and two give one.
            EXPECT_EQ(FailureText(results).count('\n'), 0);
            // Puts other.mp3 back where it was, or deletes its copy, so that each of the six
            // rounds starts from the same tree and the listings at the end can equal the first
            // ones.
            if (move)
                ASSERT_TRUE(
                    CopyOrMoveTo(results[1].Target, at("other.mp3"), true, TCollision::Fail).Succeeded());
            else
                ASSERT_TRUE(QFile::remove(results[1].Target));
        }
    }
    EXPECT_EQ(names(at("src")), before);
    EXPECT_EQ(names(at("src/sub")), QStringList{"b.mp3"});
    // Moving a file to where it is does nothing either.
    EXPECT_FALSE(CopyOrMoveTo(at("src/a.mp3"), at("src/a.mp3"), true, TCollision::Rename).Succeeded());
    EXPECT_EQ(zvtest::readAll(at("src/a.mp3")), "A");
    // A folder named like the source's start is no folder below it.
    QDir().mkpath(at("src2"));
    EXPECT_TRUE(Copy({at("src")}, at("src2")).value(0).Succeeded());
}

TEST_F(FileOpsTest, AFailedFolderCopyLeavesNothingBehind)
{
    // A pipe is no file to copy: the folder fails as a whole.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("src/sub/pipe")).constData(), 0600), 0);
    const TResults results = Copy({at("src")}, at("dest"));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].Kind, TResultKind::Failed);
    // The message has to name the entry inside the folder that stopped the copy; the source alone
    // would not tell the user where to look.
    EXPECT_TRUE(results[0].Error.contains("pipe")) << results[0].Error.toStdString();
    EXPECT_TRUE(names(at("dest")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(at("src/a.mp3")));
}

TEST_F(FileOpsTest, LinksAreCopiedAsLinksAndOddNamesAsTheyAre)
{
    QDir().mkpath(at("outside"));
    zvtest::writeAll(at("outside/big.mp3"), "X");
    ASSERT_TRUE(QFile::link(at("outside"), at("src/to-outside")));
    // The byte 0xff never occurs in UTF-8, so a QString cannot carry this name unchanged, and the
    // file is made with plain system calls. The space after \xff also ends the escape; a hex digit
    // there would be read as part of it.
    const QByteArray odd = QFile::encodeName(at("src/")) + "bad\xff name.mp3";
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "O", 1), 1);
    ::close(fd);

    ASSERT_TRUE(Copy({at("src")}, at("dest")).value(0).Succeeded());
    // The link itself was copied and still leads to the original folder. Had it been followed,
    // dest/src would hold a second copy of big.mp3 instead.
    EXPECT_EQ(QFileInfo(at("dest/src/to-outside")).symLinkTarget(), at("outside"));
    const QByteArray copied = QFile::encodeName(at("dest/src/")) + "bad\xff name.mp3";
    struct stat st;
    EXPECT_EQ(::lstat(copied.constData(), &st), 0);
    EXPECT_EQ(st.st_size, 1);
    // QTemporaryDir cannot remove a name it cannot decode.
    ::unlink(copied.constData());
    ::unlink(odd.constData());
}

TEST_F(FileOpsTest, CancellingStopsBeforeTheItem)
{
    zvtest::writeAll(at("c.mp3"), "C");
    QList<int> asked;
    // The callback is asked before each item with its index from zero and the total. It agrees to
    // 0 and refuses 1, so a.mp3 is moved, index 2 is never asked about, and both remaining items
    // are reported as cancelled.
    const TResults results = Move({at("src/a.mp3"), at("src/sub"), at("c.mp3")}, at("dest"),
                                  TCollision::Rename, [&](int index, int count) {
                                      EXPECT_EQ(count, 3);
                                      asked.append(index);
                                      return index < 1;
                                  });
    EXPECT_EQ(asked, (QList<int>{0, 1}));
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].Kind, TResultKind::Done);
    EXPECT_EQ(results[1].Kind, TResultKind::Cancelled);
    EXPECT_EQ(results[2].Kind, TResultKind::Cancelled);
    EXPECT_TRUE(QFileInfo::exists(at("src/sub/b.mp3")));
    EXPECT_TRUE(QFileInfo::exists(at("c.mp3")));
    // A cancelled item is no failure, so there is nothing to show the user.
    EXPECT_TRUE(FailureText(results).isEmpty());
}

TEST_F(FileOpsTest, MissingSourcesAndDestinationsFailPerItem)
{
    TResults results = Copy({at("missing.mp3"), at("src/a.mp3")}, at("dest"));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].Kind, TResultKind::Failed);
    EXPECT_EQ(results[1].Kind, TResultKind::Done);
    // A missing destination is an error for the item; it is not created on the way.
    results = Copy({at("src/a.mp3")}, at("nowhere"));
    EXPECT_EQ(results.value(0).Kind, TResultKind::Failed);
    EXPECT_FALSE(QFileInfo::exists(at("nowhere")));
}

TEST_F(FileOpsTest, TrashKeepsTheItemsRestorable)
{
    const TResults results = Trash({at("src/a.mp3"), at("src/sub"), at("missing")});
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].Kind, TResultKind::Done);
    EXPECT_EQ(results[1].Kind, TResultKind::Done);
    EXPECT_EQ(results[2].Kind, TResultKind::Failed);
    // Only the missing item gives a line; it came last, and the two before it were trashed
    // regardless.
    EXPECT_EQ(FailureText(results).count('\n'), 0);
    EXPECT_TRUE(names(at("src")).isEmpty());
    const QString trash = home.file("data/Trash/files");
    EXPECT_EQ(zvtest::readAll(trash + "/a.mp3"), "A");
    EXPECT_EQ(zvtest::readAll(trash + "/sub/b.mp3"), "B");
}

TEST_F(FileOpsTest, RenameRefusesBadNamesAndExistingTargets)
{
    // Rename takes a bare name, not a path, so both kinds of slash are refused along with the
    // empty and the dot names.
    for (const char *bad : {"", ".", "..", "x/y", "x\\y"}) {
        const TItemResult r = Rename(at("src/sub"), QString::fromUtf8(bad));
        EXPECT_EQ(r.Kind, TResultKind::Failed) << bad;
        EXPECT_FALSE(r.Error.isEmpty());
    }
    QDir().mkpath(at("src/taken"));
    zvtest::writeAll(at("src/taken/t.mp3"), "T");
    // An existing target is refused whether the source is a folder or a file. Neither is moved
    // into "taken", and no number is added to get round it.
    EXPECT_EQ(Rename(at("src/sub"), "taken").Kind, TResultKind::Failed);
    EXPECT_EQ(Rename(at("src/a.mp3"), "taken").Kind, TResultKind::Failed);
    EXPECT_EQ(names(at("src/taken")), QStringList{"t.mp3"});
    EXPECT_EQ(names(at("src/sub")), QStringList{"b.mp3"});

    // The slash at the end is dropped before the names are compared. Renaming an item to its own
    // name then counts as done, not as a collision with itself.
    const TItemResult same = Rename(at("src/sub/"), "sub");
    EXPECT_EQ(same.Kind, TResultKind::Done);
    EXPECT_EQ(same.Target, at("src/sub"));
    const TItemResult renamed = Rename(at("src/sub"), "Sub 2");
    EXPECT_EQ(renamed.Kind, TResultKind::Done);
    EXPECT_EQ(renamed.Target, at("src/Sub 2"));
    EXPECT_EQ(zvtest::readAll(at("src/Sub 2/b.mp3")), "B");
    EXPECT_EQ(Rename(at("src/gone"), "x").Kind, TResultKind::Failed);
}

// Only where a second file system is at hand: /dev/shm, or the working folder (the
// build tree) when the temporary folder itself lies in /dev/shm.
TEST_F(FileOpsTest, AMoveAcrossFileSystemsRemovesTheSourceOnlyAfterAFullCopy)
{
    struct stat here;
    if (::stat(QFile::encodeName(root).constData(), &here) != 0)
        GTEST_SKIP() << "no temporary folder";
    QString otherParent;
    for (const QString &candidate : {QStringLiteral("/dev/shm"), QDir::currentPath()}) {
        struct stat there;
        // The device number tells the file systems apart. Between two of them a plain rename is
        // not possible, so a move has to copy and then delete, which is the path this test is
        // after.
        if (::stat(QFile::encodeName(candidate).constData(), &there) == 0 && there.st_dev != here.st_dev &&
            ::access(QFile::encodeName(candidate).constData(), W_OK) == 0) {
            otherParent = candidate;
            break;
        }
    }
    if (otherParent.isEmpty())
        GTEST_SKIP() << "no second file system at hand";
    QTemporaryDir other(otherParent + QStringLiteral("/zvtest-XXXXXX"));
    ASSERT_TRUE(other.isValid());

    zvtest::writeAll(other.filePath("taken.mp3"), "old");
    zvtest::writeAll(at("taken.mp3"), "new");
    // Both kinds of item cross over in one call: the folder finds its name free and is Done, while
    // the file meets "taken.mp3" and gets the number 2.
    TResults results = Move({at("src"), at("taken.mp3")}, other.path(), TCollision::Rename);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].Kind, TResultKind::Done) << results[0].Error.toStdString();
    EXPECT_EQ(results[1].Kind, TResultKind::Renamed);
    EXPECT_EQ(results[1].Target, other.filePath("taken (2).mp3"));
    EXPECT_EQ(zvtest::readAll(other.filePath("src/sub/b.mp3")), "B");
    EXPECT_EQ(zvtest::readAll(other.filePath("taken.mp3")), "old");
    EXPECT_FALSE(QFileInfo::exists(at("src")));
    EXPECT_FALSE(QFileInfo::exists(at("taken.mp3")));

    // A copy that cannot be completed keeps the whole source and leaves no half copy.
    QDir().mkpath(at("second/sub"));
    zvtest::writeAll(at("second/a.mp3"), "A");
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("second/sub/pipe")).constData(), 0600), 0);
    results = Move({at("second")}, other.path());
    EXPECT_EQ(results.value(0).Kind, TResultKind::Failed);
    EXPECT_EQ(zvtest::readAll(at("second/a.mp3")), "A");
    // The source is judged by its first file, the target by its absence: a move that fails midway
    // must take back what it had already copied.
    EXPECT_FALSE(QFileInfo::exists(other.filePath("second")));
}

// A copy that cannot be written whole (a full disk; here a file-size limit, which
// fails the writes the same way) names the file it could not write, not only the
// source, and leaves no part of it behind.
TEST_F(FileOpsTest, AFailedWriteNamesTheFileThatCouldNotBeWritten)
{
    // Four times the limit set below, so the write has to fail after the first 64 KiB with a part
    // of the file already on disk.
    zvtest::writeAll(at("src/big.mp3"), QByteArray(256 * 1024, 'x'));
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error, which the copy can then report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again
    // afterwards without special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const TResults results = Copy({at("src/big.mp3")}, at("dest"));
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Limit and signal handling belong to the whole process, so both are put back before any check
    // can end the test early.
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].Kind, TResultKind::Failed);
    EXPECT_TRUE(results[0].Error.contains(at("dest/big.mp3"))) << results[0].Error.toStdString();
    EXPECT_FALSE(results[0].Error.contains(at("src/big.mp3"))) << results[0].Error.toStdString();
    // The source comes from FailureText, which puts it before the message, so together the user
    // sees both paths.
    EXPECT_EQ(FailureText(results), at("src/big.mp3") + ": " + results[0].Error);
    EXPECT_FALSE(QFileInfo::exists(at("dest/big.mp3")));
    EXPECT_EQ(QFileInfo(at("src/big.mp3")).size(), 256 * 1024);
}

namespace {

// What the change hook heard, in order; the hook goes with the object.
struct HeardChanges {
    HeardChanges()
    {
        // The hook holds a pointer to this object, so the object must stay where it is until the
        // destructor has cleared the hook.
        SetChangeHook([this](const TFileChange &change) { Changes << change; });
    }
    ~HeardChanges() { SetChangeHook({}); }
    QList<TFileChange> Changes;
};

TFileChange moved(const QString &from, const QString &to)
{
    return {TFileChange::Moved, from, to};
}

} // namespace

TEST_F(FileOpsTest, TheChangeHookHearsWhatWasMovedRenamedTrashedOrWrittenAndNothingElse)
{
    QDir().mkpath(at("other"));
    HeardChanges heard;
    ASSERT_TRUE(Rename(at("src/a.mp3"), "b.mp3").Succeeded());
    ASSERT_TRUE(Move({at("src/b.mp3")}, at("dest")).value(0).Succeeded());
    ASSERT_TRUE(CopyOrMoveTo(at("src/sub/"), at("other/sub"), true, TCollision::Fail).Succeeded());
    // Copying and creating a folder succeed but are not among the expected changes: no path that a
    // follower already knows has moved, gone or been rewritten.
    ASSERT_TRUE(Copy({at("dest/b.mp3")}, at("other")).value(0).Succeeded());
    ASSERT_TRUE(CreateFolder(at("dest"), "new").Succeeded());
    // Failures and items left alone tell nothing.
    EXPECT_FALSE(Rename(at("missing"), "x").Succeeded());
    // Success alone is not enough to be told: the folder already has this name, so nothing changed
    // on disk.
    EXPECT_TRUE(Rename(at("other/sub"), "sub").Succeeded());
    const TResults trashed = Trash({at("other/b.mp3"), at("missing")});
    EXPECT_TRUE(trashed.value(0).Succeeded());
    // The path is tidied before it is passed on, so followers get dest/b.mp3 without the detour.
    // The empty path after it is dropped.
    TellWritten(at("dest/../dest/b.mp3"));
    TellWritten(QString());

    const QList<TFileChange> expected = {
        moved(at("src/a.mp3"), at("src/b.mp3")),
        moved(at("src/b.mp3"), at("dest/b.mp3")),
        moved(at("src/sub"), at("other/sub")),
        {TFileChange::Removed, at("other/b.mp3"), QString()},
        {TFileChange::Written, at("dest/b.mp3"), QString()},
    };
    // Stops here on a different count, since the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(heard.Changes.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(heard.Changes[i].Kind, expected[i].Kind) << i;
        EXPECT_EQ(heard.Changes[i].Path, expected[i].Path) << i;
        EXPECT_EQ(heard.Changes[i].Target, expected[i].Target) << i;
    }
}

// A follower that waits for a command's changes to settle, as the library's rows do: it
// hears each change as it happens and follows once, after the command's last change.
TEST_F(FileOpsTest, ACommandsChangesSettleOnceAfterItsLastChange)
{
    zvtest::writeAll(at("src/c.mp3"), "C");
    zvtest::writeAll(at("src/d.mp3"), "D");
    QList<int> heardAtSettle;
    qsizetype heardCount = 0;
    bool due = false;
    SetChangeHook([&](const TFileChange &) {
        // Counted before the follower is registered, so the number noted at the settling includes
        // the change that caused it.
        ++heardCount;
        // The exchange returns the old flag, so only the first change of a batch registers a
        // follower. The flag is set before WhenSettled is called; set afterwards, it would undo
        // the reset of a follower that runs at once.
        if (!std::exchange(due, true))
            WhenSettled([&] {
                due = false;
                heardAtSettle << int(heardCount);
            });
    });
    // The hook refers to the local variables above. Declared after them, the guard runs before
    // they are destroyed.
    const auto unhook = qScopeGuard([] { SetChangeHook({}); });

    // A list moved is one batch; a single rename settles at once.
    ASSERT_EQ(Move({at("src/a.mp3"), at("src/c.mp3"), at("src/d.mp3")}, at("dest")).size(), 3);
    // Three files moved in one call make three changes but one settling, which sees the count at
    // 3.
    EXPECT_EQ(heardAtSettle, QList<int>({3}));
    ASSERT_TRUE(Rename(at("dest/a.mp3"), "a2.mp3").Succeeded());
    EXPECT_EQ(heardAtSettle, QList<int>({3, 4}));
    {
        // A command's own loop, with a list operation inside it: once, when the loop is done.
        const TChangeBatch batch;
        ASSERT_TRUE(Rename(at("dest/a2.mp3"), "a3.mp3").Succeeded());
        ASSERT_TRUE(Trash({at("dest/c.mp3"), at("dest/d.mp3")}).value(1).Succeeded());
        ASSERT_TRUE(Rename(at("dest/a3.mp3"), "a4.mp3").Succeeded());
        // Trash has finished its own list by now, but an inner operation does not settle anything
        // while the outer batch is open.
        EXPECT_EQ(heardAtSettle, QList<int>({3, 4}));
    }
    // Leaving the block ends the batch: one rename, two trashed files and another rename bring the
    // count from 4 to 8, noted once.
    EXPECT_EQ(heardAtSettle, QList<int>({3, 4, 8}));
    // Each change is in the lasting record, in order, whatever the batch.
    EXPECT_TRUE(FileChangeRecord::Sync());
    const FileChangeRecord::TContents record = FileChangeRecord::Read();
    ASSERT_EQ(record.Entries.size(), 8);
    for (qsizetype i = 0; i < record.Entries.size(); ++i)
        EXPECT_EQ(record.Entries[i].Serial, i + 1);
    // Serials start at 1 and list positions at 0, so entry 7 is the eighth and last change, the
    // rename to a4.mp3.
    EXPECT_EQ(record.Entries[7].Change.Target, at("dest/a4.mp3"));
}

// The editors' way into a file tells the change hook once the tags are in, and not
// when nothing was written.
TEST_F(FileOpsTest, TagsCommittedByTheEditorsAreAnnouncedAsWritten)
{
    using namespace mp3fixture;
    const QString song = at("src/song.mp3");
    ASSERT_TRUE(
        zvtest::writeAll(song, id3v23(textFrame23("TIT2", "Old"), 64) + mpegFrames(6) + id3v1("Old", "A")));
    TMP3Object tag;
    ASSERT_TRUE(tag.LoadTagsChecked(song, true, true, false, true));
    tag.SetID32Title(QStringLiteral("New"));
    // Set up only after the song has been written, loaded and edited, so whatever is heard comes
    // from the commit.
    HeardChanges heard;
    ASSERT_TRUE(CommitTagSideFiles(tag, song, true).Ok());
    ASSERT_EQ(heard.Changes.size(), 1);
    EXPECT_EQ(heard.Changes[0].Kind, TFileChange::Written);
    EXPECT_EQ(heard.Changes[0].Path, song);

    EXPECT_FALSE(CommitTagSideFiles(tag, at("src/gone.mp3"), true).Ok());
    // Still the one change from before: a commit that fails announces nothing.
    EXPECT_EQ(heard.Changes.size(), 1);
}
