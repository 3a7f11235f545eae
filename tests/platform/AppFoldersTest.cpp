/*
 * Compares the per-user folders with paths under a scoped home, then the resources folder with its
 * environment override set and unset.
 */
#include "platform/AppFolders.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

TEST(AppFolders, UserFoldersFollowXdgVariables)
{
    zvtest::ScopedHome home;
    EXPECT_EQ(AppFolders::dataFolder(QStringLiteral("Zelvar2")),
              home.path() + QStringLiteral("/data/Calverin Design/Zelvar2"));
    EXPECT_EQ(AppFolders::cacheFolder(QStringLiteral("Orsen")),
              home.path() + QStringLiteral("/cache/Calverin Design/Orsen"));
    EXPECT_EQ(AppFolders::configFolder(), home.path() + QStringLiteral("/config/Calverin Design"));
}

TEST(AppFolders, ResourcesFolderCanBeOverridden)
{
    // The trailing slash matters: the returned path must come back without it. The variable is
    // unset before the last check, which needs the default folder.
    qputenv("ZV_RESOURCES_DIR", "/tmp/some/where/");
    EXPECT_EQ(AppFolders::resourcesFolder(), QStringLiteral("/tmp/some/where"));
    qunsetenv("ZV_RESOURCES_DIR");
    EXPECT_TRUE(AppFolders::resourcesFolder().endsWith(QStringLiteral("/resources")));
}
