// Gathering files by masks: sizes, mask order, depth, case, and trees that must
// not be walked (dot folders, folder links, link loops).
#include "database/core/FileGatherer.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the gatherer on real files and links in a temporary folder that disappears with this
// object. A test lays out its tree with file() and link(), then gather() sends the masks through a
// new TFileGatherer and shortens the results to paths below the root. The lists are compared
// element by element, so order and duplicates count as much as the names. Mask matching and
// splitting are also checked directly, without a tree.
class Tree {
public:
    Tree() { EXPECT_TRUE(m_dir.isValid()); }

    QString path(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }
    // A file of size bytes, folders made on the way.
    QString file(const QString &relative, int size = 10) const
    {
        // A size of 0 makes a file that the gatherer leaves out, so tests that only care about
        // names rely on the default of 10 bytes.
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        EXPECT_TRUE(zvtest::writeAll(full, QByteArray(size, 'x')));
        return full;
    }
    // Unlike file(), this makes no folders: the one that receives the link must exist already. The
    // target may be missing, which is how the dangling link below is made.
    void link(const QString &target, const QString &relative) const
    {
        EXPECT_TRUE(QFile::link(target, path(relative))) << relative.toStdString();
    }
    // The gathered names, relative to the tree.
    QStringList gather(const QString &masks, const QString &folder, bool recursive) const
    {
        // Names are relative to the root and not to the gathered folder, so expected entries keep
        // their "v/" or "f/" prefix.
        QStringList names;
        for (const QString &full : TFileGatherer(masks).Gather(path(folder), recursive))
            names << QDir(m_dir.path()).relativeFilePath(full);
        return names;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(FileGatherer, OnlyFilesWithContentFlatAndRecursive)
{
    Tree tree;
    tree.file("f/zero.mp3", 0);
    tree.file("f/ten.mp3", 10);
    EXPECT_EQ(tree.gather("*.MP3", "f", false), QStringList{"f/ten.mp3"});
    EXPECT_EQ(tree.gather("*.MP3", "f", true), QStringList{"f/ten.mp3"});
}

TEST(FileGatherer, EachMaskThroughTheWholeTreeInNameOrder)
{
    Tree tree;
    tree.file("v/b.ogg");
    tree.file("v/c.mp3");
    tree.file("v/a.mp3");
    tree.file("v/one/d.ogg");
    tree.file("v/one/two/e.mp3");
    tree.file("v/one/two/three/f.mp3");
    tree.file("v/one/two/three/g.ogg");
    tree.file("v/one/two/three/cover.jpg");

    struct Case {
        const char *masks;
        bool recursive;
        QStringList expected;
    };
    // The mask is the outer loop: the whole tree is listed for *.MP3 before *.OGG begins, which is
    // why v/b.ogg comes after the deeply nested f.mp3.
    const std::vector<Case> cases = {
        {"*.MP3;*.OGG",
         true,
         {"v/a.mp3", "v/c.mp3", "v/one/two/e.mp3", "v/one/two/three/f.mp3", "v/b.ogg", "v/one/d.ogg",
          "v/one/two/three/g.ogg"}},
        {"*.MP3;*.OGG", false, {"v/a.mp3", "v/c.mp3", "v/b.ogg"}},
        // One mask alone gathers too.
        {"*.MP3", true, {"v/a.mp3", "v/c.mp3", "v/one/two/e.mp3", "v/one/two/three/f.mp3"}},
        // Blanks and empty pieces are no masks.
        {" *.ogg ; ;", false, {"v/b.ogg"}},
        // A file two masks match is listed twice.
        {"a.*;*.MP3", false, {"v/a.mp3", "v/a.mp3", "v/c.mp3"}},
        {"", true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tree.gather(c.masks, "v", c.recursive), c.expected) << c.masks << " " << c.recursive;
}

TEST(FileGatherer, MasksIgnoreCaseAndKnowOnlyTwoWildcards)
{
    struct Case {
        const char *name;
        const char *mask;
        bool matches;
    };
    // Characters such as + and [ ] stand for themselves, so "*.MP+" takes song.mp+ but not
    // song.mpx. Each ? needs exactly one character: in track1.mp3 the two would use up "1.",
    // leaving no dot to match. A * may stand for nothing, even for a whole empty name.
    const Case cases[] = {
        {"a.Mp3", "*.MP3", true},
        {"A.MP3", "*.mp3", true},
        {"a.mp3x", "*.MP3", false},
        {"song.mp+", "*.MP+", true},
        {"song.mpx", "*.MP+", false},
        {"track01.mp3", "track??.*", true},
        {"track1.mp3", "track??.*", false},
        {"[a].mp3", "[a]*", true},
        {"a.mp3", "*", true},
        {"", "*", true},
        {"abc", "a*b*c*", true},
        {"abd", "a*c", false},
        {"Ärger.OGG", "ä*.ogg", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFileGatherer::MatchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches)
            << c.name << " " << c.mask;

    Tree tree;
    tree.file("m/a.Mp3");
    tree.file("m/B.mP3");
    // Case is ignored for matching but not for sorting: the capital B comes before the small a.
    EXPECT_EQ(tree.gather("*.MP3", "m", false), (QStringList{"m/B.mP3", "m/a.Mp3"}));
}

TEST(FileGatherer, DotFoldersAndFolderLinksAreNotEntered)
{
    Tree tree;
    tree.file("v/.hidden/h.mp3");
    tree.file("v/.dot.mp3"); // a file is a file, dot or not
    tree.file("elsewhere/x.mp3");
    tree.link(tree.path("elsewhere"), "v/linked");
    // A link to a file is gathered under the link's own name, while y.mp3 itself lies outside v
    // and is not listed.
    const QString target = tree.file("elsewhere/y.mp3");
    tree.link(target, "v/y-link.mp3");
    tree.link(tree.path("elsewhere/missing.mp3"), "v/dangling.mp3");
    EXPECT_EQ(tree.gather("*.MP3", "v", true), (QStringList{"v/.dot.mp3", "v/y-link.mp3"}));
}

TEST(FileGatherer, ALinkLoopEnds)
{
    Tree tree;
    tree.file("v/a.mp3");
    tree.file("v/sub/b.mp3");
    // Following this link would give v/sub/up/sub/up and so on without end. Since folder links are
    // not entered, each file is listed once.
    tree.link(tree.path("v"), "v/sub/up");   // back to the top
    tree.link(tree.path("v/sub"), "v/self"); // sideways into the tree
    EXPECT_EQ(tree.gather("*.MP3", "v", true), (QStringList{"v/a.mp3", "v/sub/b.mp3"}));
    // The top folder itself may be a link: it is where the user pointed.
    tree.link(tree.path("v"), "top");
    // The results keep the name of the link, top/a.mp3 and not v/a.mp3, and the links further down
    // still stay closed.
    EXPECT_EQ(tree.gather("*.MP3", "top", true), (QStringList{"top/a.mp3", "top/sub/b.mp3"}));
}

TEST(FileGatherer, AFolderThatCannotBeReadGathersNothing)
{
    Tree tree;
    tree.file("plain.mp3");
    EXPECT_TRUE(tree.gather("*.MP3", "missing", true).isEmpty());
    EXPECT_TRUE(tree.gather("*.MP3", "plain.mp3", true).isEmpty());
    // A trailing separator changes nothing.
    EXPECT_EQ(tree.gather("*.MP3", "", false), QStringList{"plain.mp3"});
    // The gatherer is called directly here to get full paths: the extra "/" must not show up as a
    // double separator in the result.
    EXPECT_EQ(TFileGatherer("*.MP3").Gather(tree.path() + "/", false), QStringList{tree.path("plain.mp3")});
}

TEST(FileGatherer, MasksAreSplitAndUpperCased)
{
    EXPECT_EQ(TFileGatherer::SplitMasks("*.mp3;*.Ogg"), (QStringList{"*.MP3", "*.OGG"}));
    EXPECT_EQ(TFileGatherer(TFileGatherer::AudioMasks).Masks().size(), 6);
}
