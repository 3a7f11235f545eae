/*
 * Checks the path helpers that add or remove a trailing slash, test whether a path lies in a
 * folder, and move a path from one folder to another. They are tested on plain strings; the paths
 * need not exist. Folder tests work on whole, case-sensitive path components.
 */
#include "foundation/core/PathHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(PathHelpers, TrailingSlashes)
{
    EXPECT_EQ(PathHelpers::WithTrailingSlash(QStringLiteral("/m/a")), QStringLiteral("/m/a/"));
    EXPECT_EQ(PathHelpers::WithTrailingSlash(QStringLiteral("/m/a/")), QStringLiteral("/m/a/"));
    // An empty folder stays empty by default, since a slash added to it would silently name the
    // root. The caller has to ask for that with TEmptyFolder::Root.
    EXPECT_EQ(PathHelpers::WithTrailingSlash(QString()), QString());
    EXPECT_EQ(PathHelpers::WithTrailingSlash(QString(), PathHelpers::TEmptyFolder::Root), QStringLiteral("/"));
    EXPECT_EQ(PathHelpers::WithTrailingSlash(QStringLiteral("/m/a"), PathHelpers::TEmptyFolder::Root),
              QStringLiteral("/m/a/"));
    EXPECT_EQ(PathHelpers::WithoutTrailingSlash(QStringLiteral("/m/a//")), QStringLiteral("/m/a"));
    // The root keeps its slash, as nothing would be left without it.
    EXPECT_EQ(PathHelpers::WithoutTrailingSlash(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(PathHelpers, SameOrBelowComparesWholeComponentsExactly)
{
    // "/m/ab/x.mp3" starts with the text "/m/a" but lies in another folder, so a plain prefix test
    // would be wrong. A trailing slash on either side makes no difference, and an empty folder
    // contains nothing.
    struct Case {
        const char *path, *folder;
        bool below;
    } cases[] = {
        {"/m/a", "/m/a", true},    {"/m/a/", "/m/a", true},  {"/m/a/x.mp3", "/m/a/", true},
        {"/m/ab/x.mp3", "/m/a", false}, {"/m/A/x.mp3", "/m/a", false}, {"/m", "/m/a", false},
        {"/x", "/", true},         {"/m/a", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathHelpers::IsSameOrBelow(QString::fromUtf8(c.path), QString::fromUtf8(c.folder)), c.below)
            << c.path << " in " << c.folder;
}

TEST(PathHelpers, RebaseReplacesOnlyTheLeadingFolder)
{
    // For "/m/a/a/x.mp3" from "/m/a" to "/q", the rest "/a/x.mp3" is kept and gives "/q/a/x.mp3";
    // the second "a" is not touched. A root target must not double the slash: "/m/x" becomes "/x".
    // With an empty folder on either side, or a path outside the old folder, the path comes back
    // unchanged.
    struct Case {
        const char *path, *from, *to, *result;
    } cases[] = {
        {"/m/a/x.mp3", "/m/a", "/n/b", "/n/b/x.mp3"},
        {"/m/a", "/m/a/", "/n/b/", "/n/b"},
        {"/m/ab/x.mp3", "/m/a", "/n", "/m/ab/x.mp3"},
        {"/m/a/a/x.mp3", "/m/a", "/q", "/q/a/x.mp3"},
        {"/x/y", "/", "/mnt", "/mnt/x/y"},
        {"/m/x", "/m", "/", "/x"},
        {"/media/a/Music/x", "/media/a", "/media/b", "/media/b/Music/x"},
        {"/media/ab/x", "/media/a", "/media/b", "/media/ab/x"},
        {"/media/a", "/media/a", "/media/b", "/media/b"},
        {"/media/a/x", "/media/a/", "/media/b/", "/media/b/x"},
        {"/media/A/x", "/media/a", "/media/b", "/media/A/x"}, // names compare exactly
        {"/media/a/x", "/media/a", "/", "/x"},
        {"/x/y", "/", "/mnt/old", "/mnt/old/x/y"},
        {"/media/a/x", "", "/media/b", "/media/a/x"},
        {"/media/a/x", "/media/a", "", "/media/a/x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathHelpers::Rebase(QString::fromUtf8(c.path), QString::fromUtf8(c.from), QString::fromUtf8(c.to)),
                  QString::fromUtf8(c.result))
            << c.path;
}

} // namespace
