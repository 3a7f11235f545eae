// The database modules' settings read through the program's settings store.
#include "database/core/DataModuleZelvar.h"
#include "database/core/RegZelvarDatabaseSettings.h"
#include "database/DatabaseTestSupport.h"

#include "foundation/core/RegZelvar.h"
#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Checks that the database settings and the library module work through the program's settings
// store. Each test gets a home folder of its own, and two environment variables point the user and
// machine hives at files in it. SetUp creates the two keys the tests rely on, and TearDown undoes
// the redirection.
class DatabaseSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("ZV_HKCU_FILE", home.file("config/hkcu.zks").toLocal8Bit());
        qputenv("ZV_HKLM_FILE", home.file("config/hklm.zks").toLocal8Bit());
        // Must follow the two variables, so that keys cached from other hive files are not used
        // here; TearDown does the same after unsetting them.
        KeyStore::resetCache();
        TRegZelvar::setErrorReporter([this](const QString &text) { reported << text; });
        RegistryKey key;
        ASSERT_TRUE(key.createKey("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths"));
        ASSERT_TRUE(key.createKey("\\Software\\Calverin Design\\Zelvar2\\DBE"));
    }
    void TearDown() override
    {
        TRegZelvar::setErrorReporter({});
        qunsetenv("ZV_HKCU_FILE");
        qunsetenv("ZV_HKLM_FILE");
        KeyStore::resetCache();
    }

    zvtest::ScopedHome home;
    QStringList reported;
};

} // namespace

TEST_F(DatabaseSettings, WithoutAnInstallerFolderTheUsersDataFolderIsUsed)
{
    TRegZelvar store;
    TRegZelvarDatabaseSettings settings(store);
    EXPECT_EQ(settings.GetDataPath(), AppFolders::dataFolder("Zelvar2") + "/");
    EXPECT_TRUE(settings.GetDataPath().startsWith(home.path()));

    RegistryKey key;
    ASSERT_TRUE(key.openKey("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths", false));
    // The key is written directly and the same settings object asked again, so a path remembered
    // from the first call would fail here.
    key.writeString("Data", home.file("elsewhere"));
    EXPECT_EQ(settings.GetDataPath(), home.file("elsewhere") + "/");
}

TEST_F(DatabaseSettings, TheLibraryModuleStoresItsPathInTheSettings)
{
    TRegZelvar store;
    TRegZelvarDatabaseSettings settings(store);
    dbtest::Recorder rec;
    {
        // The empty path leaves the module to choose its own file, which it then records as the
        // recent database.
        TZelvarDataModule module(settings, QString(), dbtest::recordingHost(rec));
        EXPECT_TRUE(module.IsConnected());
    }
    const QString expected = QDir(AppFolders::dataFolder("Zelvar2")).filePath("dbe.zdf");
    EXPECT_EQ(store.GetRecentDatabase(), expected);
    EXPECT_TRUE(QFileInfo(expected).isFile());
    EXPECT_FALSE(settings.GetCompressDatabase());
    store.SetCompressDatabase(true);
    EXPECT_TRUE(settings.GetCompressDatabase());
}
