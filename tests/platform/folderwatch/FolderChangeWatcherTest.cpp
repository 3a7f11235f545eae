/*
 * Runs the folder watcher against real files in a temporary directory and compares its signals,
 * recorded as lines of text, with the expected list. The fixture creates two sibling folders and
 * watches one of them before each test; the tests then change files and run the event loop until
 * the notices have arrived. Waiting for a condition is enough when a notice is expected, while
 * proving that nothing more comes takes the full settling time. The order of the lines counts, as
 * whole lists are compared.
 */
#include "platform/FolderChangeWatcher.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the watcher reported, one line per notice: "+path", "-path", "old>new", "!folder".
class Notices : public QObject {
public:
    // The recorder itself is the context object of the connections, so they end when it is
    // destroyed.
    explicit Notices(TFolderChangeWatcher &watcher)
    {
        connect(&watcher, &TFolderChangeWatcher::FileCreated, this, [this](const QString &p) { Lines << "+" + p; });
        connect(&watcher, &TFolderChangeWatcher::FileDeleted, this, [this](const QString &p) { Lines << "-" + p; });
        connect(&watcher, &TFolderChangeWatcher::FileRenamed, this,
                [this](const QString &a, const QString &b) { Lines << a + ">" + b; });
        connect(&watcher, &TFolderChangeWatcher::FolderRemoved, this,
                [this](const QString &f) { Lines << "!" + f; });
    }
    QStringList Lines;
};

// Runs the event loop in this thread until the condition holds or the time is up. The condition is
// evaluated once more at the end, so one that came true in the last round still counts.
bool waitFor(const std::function<bool()> &done, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

// Lets every notice arrive, including held moves.
void settle()
{
    // The condition is never true, so the whole time passes with events being handled. Four
    // pairing windows leave room for a move whose other half never comes to be told as a creation
    // or deletion.
    waitFor([] { return false; }, 4 * TFolderChangeWatcher::MovePairingWindow);
}

class FolderChangeWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shown")));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("other")));
        // Watching starts after both folders exist, so their own creation gives no notice.
        ASSERT_TRUE(watcher.SetFolder(shown()));
    }
    QString shown(const QString &name = QString()) const
    {
        // Without a name the result has no trailing slash, which is the form the folder has in the
        // removal notice.
        return dir.path() + QStringLiteral("/shown") + (name.isEmpty() ? QString() : "/" + name);
    }
    QString other(const QString &name) const { return dir.path() + QStringLiteral("/other/") + name; }

    QTemporaryDir dir;
    TFolderChangeWatcher watcher;
    // Declared after the watcher, since its initializer connects to it.
    Notices notices{watcher};
};

TEST_F(FolderChangeWatcherTest, TellsCreationsDeletionsAndRenamesInTheFolder)
{
    ASSERT_TRUE(zvtest::writeAll(shown("a.mp3"), "abc"));
    // The creation must be told before the file is renamed. The rename and the deletion then
    // follow without a pause, and must still arrive as two notices in that order.
    ASSERT_TRUE(waitFor([&] { return notices.Lines.size() == 1; }));
    ASSERT_TRUE(QFile::rename(shown("a.mp3"), shown("b.mp3")));
    ASSERT_TRUE(QFile::remove(shown("b.mp3")));
    settle();
    EXPECT_EQ(notices.Lines,
              QStringList({"+" + shown("a.mp3"), shown("a.mp3") + ">" + shown("b.mp3"), "-" + shown("b.mp3")}));
}

TEST_F(FolderChangeWatcherTest, MovesAcrossTheFolderBorderAreCreationsAndDeletions)
{
    ASSERT_TRUE(zvtest::writeAll(other("in.mp3"), "abc"));
    ASSERT_TRUE(zvtest::writeAll(shown("out.mp3"), "abc"));
    settle();
    // Drops the creation notice of out.mp3, which was written into the watched folder as
    // preparation.
    notices.Lines.clear();

    ASSERT_TRUE(QFile::rename(other("in.mp3"), shown("in.mp3")));
    ASSERT_TRUE(QFile::rename(shown("out.mp3"), other("out.mp3")));
    ASSERT_TRUE(waitFor([&] { return notices.Lines.size() == 2; }));
    // The two expected notices are there already; settling shows that no third one follows.
    settle();
    EXPECT_EQ(notices.Lines, QStringList({"+" + shown("in.mp3"), "-" + shown("out.mp3")}));
}

TEST_F(FolderChangeWatcherTest, SubfoldersAndOtherFoldersAreNotTold)
{
    ASSERT_TRUE(QDir(shown()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(zvtest::writeAll(shown("sub/deep.mp3"), "abc"));
    ASSERT_TRUE(zvtest::writeAll(other("elsewhere.mp3"), "abc"));
    settle();
    EXPECT_TRUE(notices.Lines.isEmpty()) << notices.Lines.join(QLatin1Char(' ')).toStdString();
}

TEST_F(FolderChangeWatcherTest, AnotherFolderReplacesTheFirstAndNoneStopsWatching)
{
    ASSERT_TRUE(watcher.SetFolder(dir.path() + QStringLiteral("/other/")));
    // The trailing slash given to SetFolder is gone from the stored path.
    EXPECT_EQ(watcher.Folder(), dir.path() + QStringLiteral("/other"));
    ASSERT_TRUE(zvtest::writeAll(shown("old.mp3"), "abc"));
    ASSERT_TRUE(zvtest::writeAll(other("new.mp3"), "abc"));
    settle();
    EXPECT_EQ(notices.Lines, QStringList({"+" + other("new.mp3")}));

    EXPECT_TRUE(watcher.SetFolder(QString()));
    EXPECT_FALSE(watcher.IsWatching());
    ASSERT_TRUE(zvtest::writeAll(other("later.mp3"), "abc"));
    settle();
    // The one line is still the notice for new.mp3; later.mp3 added nothing.
    EXPECT_EQ(notices.Lines.size(), 1);
}

TEST_F(FolderChangeWatcherTest, AMissingFolderIsNotWatched)
{
    // SetUp already started a watch on another folder. A failed change ends that watch too instead
    // of keeping it.
    EXPECT_FALSE(watcher.SetFolder(dir.path() + QStringLiteral("/missing")));
    EXPECT_FALSE(watcher.IsWatching());
    EXPECT_TRUE(watcher.Folder().isEmpty());
}

TEST_F(FolderChangeWatcherTest, RemovingTheFolderEndsTheWatch)
{
    ASSERT_TRUE(QDir(shown()).removeRecursively());
    ASSERT_TRUE(waitFor([&] { return !watcher.IsWatching(); }));
    // Read without settling, so the removal notice must be out by the time IsWatching turns false.
    // It comes once, and alone because the folder was empty.
    EXPECT_EQ(notices.Lines, QStringList({"!" + shown()}));
}

} // namespace
