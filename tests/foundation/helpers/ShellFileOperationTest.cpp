/*
 * Runs ShellFileOperation on a real folder tree in a temporary home and judges it by its return
 * value and by what is on disk afterwards. SetUp builds a source folder with one file at the top
 * and one in a subfolder, plus an empty destination. The tests then build on their own earlier
 * steps, so the order of operations inside a test matters.
 */
#include "QtPrinters.h"

#include "foundation/core/HelperRoutines.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class ShellFileOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = home.file("work");
        QDir().mkpath(root + "/src/sub");
        zvtest::writeAll(root + "/src/a.mp3", "A");
        zvtest::writeAll(root + "/src/sub/b.mp3", "B");
        QDir().mkpath(root + "/dest");
    }
    QString at(const QString &relative) const { return root + "/" + relative; }
    zvtest::ScopedHome home; // the trash lives in the temporary home
    QString root;
};

} // namespace

TEST_F(ShellFileOperationTest, TheSourceMustBeAnExistingFolder)
{
    // A plain file and a missing path are both refused as source, whichever of the four operations
    // is asked for.
    for (const char *op : {"COPY", "MOVE", "RENAME", "DELETE"}) {
        EXPECT_FALSE(ShellFileOperation(op, false, true, true, false, at("src/a.mp3"), at("dest")));
        EXPECT_FALSE(ShellFileOperation(op, false, true, true, false, at("missing"), at("dest")));
    }
    // The source is valid here, so the unknown operation name alone causes the failure.
    EXPECT_FALSE(ShellFileOperation("SHRED", false, true, true, false, at("src"), at("dest")));
    EXPECT_TRUE(QFileInfo::exists(at("src/a.mp3")));
}

TEST_F(ShellFileOperationTest, CopyIntoAnExistingFolderOrAsANewOne)
{
    // The operation name is accepted in lower case too. An existing target receives the source as
    // a subfolder, dest/src, while a missing target becomes the copy itself, so fresh/a.mp3 has no
    // src level.
    ASSERT_TRUE(ShellFileOperation("copy", false, false, false, false, at("src"), at("dest")));
    EXPECT_EQ(zvtest::readAll(at("dest/src/sub/b.mp3")), "B");
    ASSERT_TRUE(ShellFileOperation("COPY", false, false, false, false, at("src"), at("fresh")));
    EXPECT_EQ(zvtest::readAll(at("fresh/a.mp3")), "A");
    EXPECT_TRUE(QFileInfo::exists(at("src/a.mp3")));
}

TEST_F(ShellFileOperationTest, CollisionsRenameMergeOrFail)
{
    ASSERT_TRUE(ShellFileOperation("COPY", false, false, false, false, at("src"), at("dest")));
    // The new content shows later which copy was written: "A" is the old one, "A2" the new one.
    zvtest::writeAll(at("src/a.mp3"), "A2");
    // Nobody to ask: without either switch the existing copy is left alone.
    EXPECT_FALSE(ShellFileOperation("COPY", false, false, false, false, at("src"), at("dest")));
    EXPECT_EQ(zvtest::readAll(at("dest/src/a.mp3")), "A");
    // With the first switch the collision is solved by a numbered name beside the old copy; with
    // the second, below, the files go into the existing folder and replace those of the same name.
    ASSERT_TRUE(ShellFileOperation("COPY", true, false, false, false, at("src"), at("dest")));
    EXPECT_EQ(zvtest::readAll(at("dest/src (2)/a.mp3")), "A2");
    ASSERT_TRUE(ShellFileOperation("COPY", false, true, false, false, at("src"), at("dest")));
    EXPECT_EQ(zvtest::readAll(at("dest/src/a.mp3")), "A2");
}

TEST_F(ShellFileOperationTest, MoveRenameAndDelete)
{
    ASSERT_TRUE(ShellFileOperation("MOVE", false, false, false, false, at("src"), at("dest")));
    EXPECT_FALSE(QFileInfo::exists(at("src")));
    EXPECT_EQ(zvtest::readAll(at("dest/src/sub/b.mp3")), "B");

    ASSERT_TRUE(ShellFileOperation("RENAME", false, false, false, false, at("dest/src"), at("dest/renamed")));
    EXPECT_TRUE(QFileInfo::exists(at("dest/renamed/a.mp3")));
    QDir().mkpath(at("dest/taken"));
    // The switch that lets a copy write into an existing folder does not let a rename do so.
    EXPECT_FALSE(
        ShellFileOperation("RENAME", false, true, false, false, at("dest/renamed"), at("dest/taken")));
    // A folder cannot be moved into its own subfolder.
    EXPECT_FALSE(ShellFileOperation("MOVE", false, false, false, false, at("dest"), at("dest/renamed")));

    ASSERT_TRUE(ShellFileOperation("DELETE", false, true, true, false, at("dest/renamed"), QString()));
    EXPECT_FALSE(QFileInfo::exists(at("dest/renamed")));
    // Undo stays possible: the folder went to the trash, not away.
    const QFileInfoList trashed =
        QDir(home.file("data/Trash/files")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(trashed.first().filePath() + "/sub/b.mp3"));
}

TEST_F(ShellFileOperationTest, LongPathsAreNotCut)
{
    QString deep = at("src");
    // Each round adds 26 characters, so the path ends between 400 and 425 long while each folder
    // name stays short enough for the file system.
    while (deep.size() < 400)
        deep += "/a_rather_long_folder_name";
    ASSERT_TRUE(QDir().mkpath(deep));
    zvtest::writeAll(deep + "/deep.mp3", "D");
    ASSERT_TRUE(ShellFileOperation("COPY", false, false, false, false, at("src"), at("copy")));
    // The part below the source is appended to the new folder, which gives the place where the
    // deep file must arrive.
    const QString copied = at("copy") + deep.mid(at("src").size()) + "/deep.mp3";
    EXPECT_EQ(zvtest::readAll(copied), "D");
}
