/*
 * Builds small folder trees on disk and checks which files TAudioFolderScan lists, in which order,
 * and when it stops. A scan makes one pass over the folders for each file mask, so the mask orders
 * the result before the name does. ScanFolder() stays in one folder, ScanTree() goes down into
 * subfolders and returns true when it was cancelled. The lists are kept in the scan object until
 * Clear(), which the tests call before they scan again.
 */
#include "mainwindow/core/AudioFolderScan.h"

#include "mainwindow/ExplorerTestFiles.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using explorertest::put;

namespace {

// Every test gets a new temporary folder and a new scan object, so files and results of one test
// do not reach another.
class AudioFolderScanTest : public ::testing::Test {
protected:
    // Ends in a slash like the folders the scan reports, which lets the tests compare and cut
    // paths directly.
    QString root() const { return m_dir.path() + QLatin1Char('/'); }
    QString file(const QString &relative, qsizetype size)
    {
        return put(m_dir.path(), relative, QByteArray(size, 'x'));
    }
    void link(const QString &target, const QString &relative)
    {
        ASSERT_TRUE(QFile::link(target, m_dir.filePath(relative))) << qPrintable(relative);
    }
    // The file names relative to the root, in scan order.
    QStringList relative(const QStringList &paths) const
    {
        // Cuts by length without comparing the start, so each path must lie below root(). With the
        // root "/tmp/x/" of 7 characters, "/tmp/x/sub/b.mp3" becomes "sub/b.mp3".
        QStringList out;
        for (const QString &p : paths)
            out << p.mid(root().size());
        return out;
    }

    QTemporaryDir m_dir;
    TAudioFolderScan m_scan;
};

TEST_F(AudioFolderScanTest, OnlyLargeEnoughFilesWithAnAudioExtensionAreListed)
{
    file(QStringLiteral("small.mp3"), 400);
    // The limit lies between these two files: 417 bytes are still too few, 418 are enough.
    file(QStringLiteral("limit.mp3"), 417);
    const QString large = file(QStringLiteral("large.mp3"), 418);
    file(QStringLiteral("notes.txt"), 5000);
    file(QStringLiteral("video.mp4"), 5000); // matches "*.MP?", not an audio extension
    const QString mixedCase = file(QStringLiteral("x.Mp3"), 5000);
    const QString hidden = file(QStringLiteral(".hidden.mpc"), 5000);
    QDir().mkpath(m_dir.filePath(QStringLiteral("folder.mp3"))); // a folder is no file

    m_scan.ScanFolder(m_dir.path()); // without its trailing slash
    // Sorted on both sides, as this test is about which files are listed and not about their
    // order.
    QStringList files = m_scan.Files();
    files.sort();
    QStringList expected = {large, mixedCase, hidden};
    expected.sort();
    EXPECT_EQ(files, expected);
    // The folder was given without its closing slash and is reported with one.
    EXPECT_EQ(m_scan.Folders(), QStringList{root()});
    EXPECT_FALSE(m_scan.Cancelled());
}

TEST_F(AudioFolderScanTest, EachMaskIsAPassOfItsOwnInMaskOrder)
{
    file(QStringLiteral("c.wma"), 1000);
    file(QStringLiteral("b.ogg"), 1000);
    file(QStringLiteral("a.mp3"), 1000);
    file(QStringLiteral("d.mpc"), 1000);
    file(QStringLiteral("sub/e.mp3"), 1000); // a single-folder scan stays in the folder

    m_scan.ScanFolder(root());
    const QStringList found = relative(m_scan.Files());
    ASSERT_EQ(found.size(), 4);
    // Both names match "*.MP?" and come from the first pass. They are compared as a set, so their
    // order within the pass is left open here. In plain name order "b.ogg" would stand between
    // them.
    EXPECT_EQ(QSet<QString>(found.begin(), found.begin() + 2),
              (QSet<QString>{QStringLiteral("a.mp3"), QStringLiteral("d.mpc")}));
    EXPECT_EQ(found.mid(2), (QStringList{QStringLiteral("b.ogg"), QStringLiteral("c.wma")}));
}

// Made in an order that is neither the natural one nor its reverse nor the plain one.
TEST_F(AudioFolderScanTest, FilesAndFoldersComeInNaturalNameOrder)
{
    for (const char *name : {"2 b.mp3", "10 j.mp3", "1 a.mp3", "3 c.mp3", "sub 2/x.mp3", "sub 10/x.mp3",
                             "sub 1/x.mp3"})
        file(QLatin1String(name), 1000);

    m_scan.ScanFolder(root());
    // Runs of digits compare as numbers, so "2 b" comes before "10 j". A plain text compare would
    // put "10 j" ahead of "2 b".
    EXPECT_EQ(relative(m_scan.Files()), (QStringList{QStringLiteral("1 a.mp3"), QStringLiteral("2 b.mp3"),
                                                     QStringLiteral("3 c.mp3"), QStringLiteral("10 j.mp3")}));
    m_scan.Clear();
    m_scan.ScanTree(root());
    // The first four entries are the files of the root itself, which come before those of its
    // subfolders within a pass. mid(4) leaves the three subfolder files.
    EXPECT_EQ(relative(m_scan.Files()).mid(4), (QStringList{QStringLiteral("sub 1/x.mp3"),
                                                           QStringLiteral("sub 2/x.mp3"),
                                                           QStringLiteral("sub 10/x.mp3")}));
}

TEST_F(AudioFolderScanTest, ATreeListsAllMpegFilesFirstAndTheFoldersThatGaveFiles)
{
    file(QStringLiteral("root.ogg"), 1000);
    file(QStringLiteral("sub/deep.mp3"), 1000);
    file(QStringLiteral("empty/readme.txt"), 1000);

    EXPECT_FALSE(m_scan.ScanTree(root()));
    EXPECT_EQ(relative(m_scan.Files()),
              (QStringList{QStringLiteral("sub/deep.mp3"), QStringLiteral("root.ogg")}));
    // Folders are listed in the order they first gave a file. The first pass finds sub/deep.mp3, a
    // later one root.ogg, so "sub/" precedes the root. The folder "empty" gave nothing and is left
    // out.
    EXPECT_EQ(m_scan.Folders(), (QStringList{root() + QStringLiteral("sub/"), root()}));

    // A new scan starts afresh.
    m_scan.Clear();
    EXPECT_TRUE(m_scan.Files().isEmpty());
    EXPECT_TRUE(m_scan.Folders().isEmpty());
}

TEST_F(AudioFolderScanTest, LinksToFoldersAreNotFollowedSoALoopEndsAndFilesCountOnce)
{
    const QString a = file(QStringLiteral("a.mp3"), 1000);
    const QString b = file(QStringLiteral("sub/b.mp3"), 1000);
    link(m_dir.path(), QStringLiteral("self"));           // the folder itself
    link(m_dir.path(), QStringLiteral("sub/parent.mp3")); // a parent, named like a file
    link(a, QStringLiteral("sub/linked.mp3"));            // a link to a file is that file
    link(m_dir.filePath(QStringLiteral("gone.mp3")), QStringLiteral("dangling.mp3"));

    // Finishing at all shows that the links back to the root are not entered. The folder link
    // named parent.mp3 and the dangling link are not listed, and linked.mp3 appears under its own
    // path, not that of its target.
    EXPECT_FALSE(m_scan.ScanTree(root()));
    QStringList files = relative(m_scan.Files());
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("a.mp3"), QStringLiteral("sub/b.mp3"),
                                  QStringLiteral("sub/linked.mp3")}));
}

TEST_F(AudioFolderScanTest, TheCancelQueryIsAskedPerFolderAndStopsTheWalk)
{
    for (int i = 0; i < 4; ++i)
        file(QStringLiteral("f%1/x.mp3").arg(i), 1000);
    int asked = 0;
    // Answers true on the third question. The root is asked first, then f0, whose file is listed,
    // then f1, where the scan stops before listing anything. That leaves one file.
    m_scan.SetCancelQuery([&] { return ++asked == 3; });

    EXPECT_TRUE(m_scan.ScanTree(root()));
    EXPECT_TRUE(m_scan.Cancelled());
    EXPECT_EQ(asked, 3); // the root, two subfolders, then never again
    EXPECT_EQ(m_scan.Files().size(), 1);

    // Not cancelled: once per folder and mask.
    asked = 0;
    m_scan.Clear();
    // Never true, since the count only grows from 0. The query just counts how often it is asked.
    m_scan.SetCancelQuery([&] { return ++asked < 0; });
    EXPECT_FALSE(m_scan.ScanTree(root()));
    // Five folders, the root and f0 to f3, times three masks gives 15 questions.
    EXPECT_EQ(asked, 5 * 3);
    EXPECT_EQ(m_scan.Files().size(), 4);
}

TEST_F(AudioFolderScanTest, AMissingFolderGivesNothing)
{
    EXPECT_FALSE(m_scan.ScanTree(root() + QStringLiteral("missing/")));
    m_scan.ScanFolder(root() + QStringLiteral("missing/"));
    EXPECT_TRUE(m_scan.Files().isEmpty());
    // The entry comes from ScanFolder(), which notes its folder even when it finds nothing there.
    // ScanTree() lists only folders that gave files.
    EXPECT_EQ(m_scan.Folders(), QStringList{root() + QStringLiteral("missing/")});
}

TEST_F(AudioFolderScanTest, AnEmptyFolderIsTheRoot)
{
    m_scan.ScanFolder(QString());
    EXPECT_EQ(m_scan.Folders(), QStringList{QStringLiteral("/")});
    // What lies in the root differs between machines, so only the form of the paths is checked.
    // The last slash at position 0 means the file sits directly in the root, with no doubled
    // slash.
    for (const QString &found : m_scan.Files())
        EXPECT_EQ(found.lastIndexOf(QLatin1Char('/')), 0) << qPrintable(found);
}

} // namespace
