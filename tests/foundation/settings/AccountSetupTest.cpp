/*
 * Tests how TRegistryAccountManager::ValidateAccount brings a user's settings branch into line
 * with the machine-wide one. Each test writes a machine file, prepares some user values, runs the
 * validation and reads the user's branch back. The cases differ in the user's starting point: no
 * branch yet, a branch without InstallDir, path values that lead nowhere, or a changed install
 * folder. The last tests run the same step on the shipped defaults and then read the settings
 * through TRegZelvar. Problems are collected in m_errors, so a false result with an empty list
 * means a fresh or renewed set-up and not a failure.
 */
#include "SettingsFixture.h"

#include "platform/AppFolders.h"

#include <QFileInfo>

#include <functional>

namespace {

// A small machine branch: a path value of each kind, plain values of each copied type
// and one binary value.
QByteArray machineBranch(const QString &installDir, const QString &cacheDir)
{
    // %1 stands for the install folder and %2 for the cache folder. Both are filled in by one arg
    // call, so a percent sign inside a path is not taken for a place marker.
    return QStringLiteral("[SOFTWARE\\Calverin Design]\n"
                          "\"InstallDir\"=sz:\"%1\"\n"
                          "[SOFTWARE\\Calverin Design\\Zelvar2\\Preferences]\n"
                          "\"Language File\"=sz:\"%1/languages/eng_trindex.xml\"\n"
                          "\"Use Proxy\"=dword:00000001\n"
                          "\"Greeting\"=expand:\"hello\"\n"
                          "\"Blob\"=hex:01,02\n"
                          "[SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Cache]\n"
                          "\"Path\"=sz:\"%2\"\n"
                          "[SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths]\n"
                          "\"Recent Database\"=sz:\"%2/dbe.zdf\"\n"
                          "[SOFTWARE\\Calverin Design\\Zelvar2\\Wizards\\Rename]\n"
                          "[SOFTWARE\\Calverin Design\\Orsen]\n"
                          "\"Skin\"=sz:\"%1/skins/baseskin.osp\"\n"
                          "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\orsen.exe]\n"
                          "\"Path\"=sz:\"/opt\"\n")
        .arg(installDir, cacheDir)
        .toUtf8();
}

// Adds an install folder, a cache folder and the small machine branch to the settings fixture.
// Tests that bring their own machine file by copying use the base fixture, because QFile::copy
// does not replace an existing file.
class AccountSetupTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        m_install = m_home->file(QStringLiteral("install"));
        m_cache = m_home->file(QStringLiteral("machine-cache/"));
        // The folders really have to exist, because the validation looks at whether path values
        // lead somewhere.
        QDir().mkpath(m_install);
        QDir().mkpath(m_cache);
        ASSERT_TRUE(zvtest::writeAll(m_machine, machineBranch(m_install, m_cache)));
    }

    // Reads one value of the user's branch without creating the key, so a key that was not copied
    // shows up as a test failure. The path comes without the leading backslash, which is added
    // here.
    QString userString(const QString &keyPath, const QString &name)
    {
        RegistryKey reg;
        EXPECT_TRUE(reg.openKey(QLatin1Char('\\') + keyPath, false)) << keyPath.toStdString();
        return reg.readString(name);
    }

    // Creates the key when needed, so a test can give the user a value before the first
    // validation. A failed ASSERT leaves only this helper, not the test that called it.
    void setUser(const QString &keyPath, const QString &name, const QString &value)
    {
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(QLatin1Char('\\') + keyPath, true));
        reg.writeString(name, value);
    }

    QString m_install;
    QString m_cache;
};

// Has no leading backslash; code that opens it directly adds one. The machine file spells the
// first part in capitals, and key lookup finds it either way.
const QString kPrefs = QStringLiteral("Software\\Calverin Design\\Zelvar2\\Preferences");

TEST_F(AccountSetupTest, ANewUserGetsTheWholeMachineBranchButNoBinaryValues)
{
    // False although all went well: the user had no settings yet and got a new branch.
    EXPECT_FALSE(TRegistryAccountManager::ValidateAccount());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(QLatin1Char('|')).toStdString();

    RegistryKey user;
    ASSERT_TRUE(user.openKey(QStringLiteral("\\Software\\Calverin Design"), false));
    EXPECT_EQ(user.readString(QStringLiteral("InstallDir")), m_install);
    EXPECT_EQ(user.keyNames(), (QStringList{QStringLiteral("Orsen"), QStringLiteral("Zelvar2")}));
    ASSERT_TRUE(user.openKey(QLatin1Char('\\') + kPrefs, false));
    EXPECT_EQ(user.readInteger(QStringLiteral("Use Proxy")), 1);
    // The value type travels with the value; the text is not turned into a plain string.
    EXPECT_EQ(user.valueType(QStringLiteral("Greeting")), RegValueType::ExpandString);
    EXPECT_FALSE(user.valueExists(QStringLiteral("Blob")));
    // The Rename key holds no values in the machine file and is copied all the same.
    EXPECT_TRUE(user.keyExists(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Wizards\\Rename")));
    EXPECT_EQ(userString(kPrefs + QStringLiteral("\\Cache"), QStringLiteral("Path")), m_cache);
    // Only the program's branch travels.
    EXPECT_FALSE(user.keyExists(QStringLiteral("\\SOFTWARE\\Microsoft")));
}

TEST_F(AccountSetupTest, AUserWithoutInstallDirKeepsWhatTheyHaveAndGetsTheRest)
{
    // The value names a file by default, yet an existing folder is good enough: the check is for
    // existence, not for the kind of file.
    setUser(kPrefs, QStringLiteral("Language File"), m_install); // an existing folder: valid
    {
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(QLatin1Char('\\') + kPrefs, false));
        reg.writeInteger(QStringLiteral("Use Proxy"), 0);
    }
    // True this time: there was a branch to keep and only the gaps were filled.
    EXPECT_TRUE(TRegistryAccountManager::ValidateAccount());
    EXPECT_EQ(userString(kPrefs, QStringLiteral("Language File")), m_install);
    RegistryKey reg;
    ASSERT_TRUE(reg.openKey(QLatin1Char('\\') + kPrefs, false));
    // The machine says 1 and the user 0; the existing value wins.
    EXPECT_EQ(reg.readInteger(QStringLiteral("Use Proxy")), 0);
    EXPECT_EQ(userString(QStringLiteral("Software\\Calverin Design"), QStringLiteral("InstallDir")),
              m_install);
}

TEST_F(AccountSetupTest, PathValuesPointingNowhereAreReplacedOthersKept)
{
    // The first run creates the user's branch, so that the later runs meet an existing one.
    ASSERT_FALSE(TRegistryAccountManager::ValidateAccount());
    const QString mine = m_home->file(QStringLiteral("my-cache"));
    QDir().mkpath(mine);
    setUser(kPrefs + QStringLiteral("\\Cache"), QStringLiteral("Path"), mine);
    TRegistryAccountManager::ValidateAccount();
    EXPECT_EQ(userString(kPrefs + QStringLiteral("\\Cache"), QStringLiteral("Path")), mine);

    // The stored text stays the same and only its target disappears, which is enough to bring back
    // the machine's path.
    QDir(mine).removeRecursively();
    TRegistryAccountManager::ValidateAccount();
    EXPECT_EQ(userString(kPrefs + QStringLiteral("\\Cache"), QStringLiteral("Path")), m_cache);

    // A path stored with a non-text type counts as pointing nowhere.
    {
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(QLatin1Char('\\') + kPrefs + QStringLiteral("\\Cache"), false));
        reg.writeInteger(QStringLiteral("Path"), 3);
    }
    TRegistryAccountManager::ValidateAccount();
    EXPECT_EQ(userString(kPrefs + QStringLiteral("\\Cache"), QStringLiteral("Path")), m_cache);
}

TEST_F(AccountSetupTest, AChangedInstallFolderReplacesEveryPathValueAndKeepsTheRest)
{
    ASSERT_FALSE(TRegistryAccountManager::ValidateAccount());
    // The user's own valid choices and a non-path value.
    const QString mine = m_home->file(QStringLiteral("mine"));
    QDir().mkpath(mine);
    // Both values name an existing folder, so a plain validation would keep them. Only the changed
    // install folder can explain that they are replaced.
    setUser(kPrefs + QStringLiteral("\\Cache"), QStringLiteral("Path"), mine);
    setUser(QStringLiteral("Software\\Calverin Design\\Orsen"), QStringLiteral("Skin"), mine);
    {
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(QLatin1Char('\\') + kPrefs, false));
        reg.writeInteger(QStringLiteral("Use Proxy"), 0);
    }
    // Reinstalled elsewhere.
    const QString moved = m_home->file(QStringLiteral("moved"));
    QDir().mkpath(moved);
    // The machine now names the new folder while the user's InstallDir still holds the old one;
    // this difference starts the renewal.
    ASSERT_TRUE(zvtest::writeAll(m_machine, machineBranch(moved, m_cache)));

    EXPECT_FALSE(TRegistryAccountManager::ValidateAccount());
    EXPECT_EQ(userString(QStringLiteral("Software\\Calverin Design"), QStringLiteral("InstallDir")), moved);
    // The user's cache folder still exists, but after a move that no longer counts.
    EXPECT_EQ(userString(kPrefs + QStringLiteral("\\Cache"), QStringLiteral("Path")), m_cache);
    // The skin file was never created under the new folder: the machine's path is taken over
    // without checking that it exists.
    EXPECT_EQ(userString(QStringLiteral("Software\\Calverin Design\\Orsen"), QStringLiteral("Skin")),
              moved + QStringLiteral("/skins/baseskin.osp"));
    EXPECT_EQ(userString(kPrefs, QStringLiteral("Language File")),
              moved + QStringLiteral("/languages/eng_trindex.xml"));
    RegistryKey reg;
    ASSERT_TRUE(reg.openKey(QLatin1Char('\\') + kPrefs, false));
    // Not a path value, so the user's 0 outlives the renewal as well.
    EXPECT_EQ(reg.readInteger(QStringLiteral("Use Proxy")), 0);
}

// The library in use is the user's own: it stays named while its drive is not connected
// and after the program moved, and only a missing or empty value takes the default.
TEST_F(AccountSetupTest, TheLibraryInUseIsNeverReplaced)
{
    const QString paths = kPrefs + QStringLiteral("\\Paths");
    // Nothing is created at this path, so it looks the same to the program as a disk that is not
    // connected.
    const QString gone = m_home->file(QStringLiteral("media/usbdisk/dbe.zdf"));
    setUser(paths, QStringLiteral("Recent Database"), gone);
    TRegistryAccountManager::ValidateAccount();
    EXPECT_EQ(userString(paths, QStringLiteral("Recent Database")), gone);

    const QString moved = m_home->file(QStringLiteral("moved"));
    QDir().mkpath(moved);
    // The run before stored the old InstallDir for the user, so this one takes the renewal path
    // that replaces the other path values.
    ASSERT_TRUE(zvtest::writeAll(m_machine, machineBranch(moved, m_cache)));
    TRegistryAccountManager::ValidateAccount();
    EXPECT_EQ(userString(paths, QStringLiteral("Recent Database")), gone);

    // The key and the value are still there, only the text is empty; that is enough for the
    // machine's default to move in.
    setUser(paths, QStringLiteral("Recent Database"), QString());
    TRegistryAccountManager::ValidateAccount();
    EXPECT_EQ(userString(paths, QStringLiteral("Recent Database")), m_cache + QStringLiteral("/dbe.zdf"));
}

TEST_F(AccountSetupTest, AMissingMachineBranchIsReportedAndNothingIsCreated)
{
    // The file can be read and holds a key, just not the program's branch.
    ASSERT_TRUE(zvtest::writeAll(m_machine, "[SOFTWARE\\Other]\n"));
    EXPECT_FALSE(TRegistryAccountManager::ValidateAccount());
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_EQ(m_errors.first(),
              QStringLiteral("The key HKEY_LOCAL_MACHINE\\SOFTWARE\\Calverin Design does not exist."));
    // Also checks the user's side: a failed set-up must not leave a half-made branch that the next
    // start would take for an existing one.
    EXPECT_FALSE(RegistryKey().keyExists(QStringLiteral("\\SOFTWARE\\Calverin Design")));
}

TEST(AccountSetupPathValues, MatchExactlyTheSeventeenNames)
{
    EXPECT_TRUE(
        TRegistryAccountManager::IsPathValue(QStringLiteral("SOFTWARE\\Calverin Design\\InstallDir")));
    // Counts as a path value, although the validation treats it apart and does not replace a
    // library that is named.
    EXPECT_TRUE(TRegistryAccountManager::IsPathValue(
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths\\Recent Database")));
    EXPECT_TRUE(
        TRegistryAccountManager::IsPathValue(QStringLiteral("SOFTWARE\\Calverin Design\\Orsen\\Skin")));
    // The comparison respects case: the same path passes with "SOFTWARE" and fails with
    // "Software", unlike a key lookup.
    EXPECT_FALSE(
        TRegistryAccountManager::IsPathValue(QStringLiteral("Software\\Calverin Design\\InstallDir")));
    EXPECT_FALSE(TRegistryAccountManager::IsPathValue(
        QStringLiteral("SOFTWARE\\Calverin Design\\Zelvar2\\Preferences\\Paths\\Temporary")));
}

// The shipped machine-wide file: a first start fills the user's branch so that every
// getter finds its key, and the settings store then works without a single error.
TEST_F(SettingsTest, TheShippedDefaultsGiveEveryGetterItsKey)
{
    const QString shipped = zvtest::dataPath(QStringLiteral("../../resources/defaults/machine.zks"));
    ASSERT_TRUE(QFile::copy(shipped, m_machine));
    // The column files of the user are generated from these templates, so the getters for them
    // need both to be there. An empty root element is enough.
    QDir().mkpath(m_resources + QStringLiteral("/columns"));
    for (const char *name : {"/columns/afetemplate.xml", "/columns/dbetemplate.xml"})
        ASSERT_TRUE(zvtest::writeAll(m_resources + QLatin1String(name), "<columns/>\n"));
    // Makes the store forget what it has read so far, so the machine file copied above is the one
    // in use.
    KeyStore::resetCache();
    EXPECT_FALSE(TRegistryAccountManager::ValidateAccount());
    EXPECT_TRUE(m_errors.isEmpty());

    TRegZelvar reg;
    // Turns an exception into a test failure that carries the getter's name and goes on, so one
    // run lists each setting that lacks its key.
    auto expectNoThrow = [](const char *name, const std::function<void()> &call) {
        try {
            call();
        } catch (const std::exception &e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
    };
// Expands to one call per catalogue entry: for an entry P it calls reg.GetP() and drops the
// result. The type and the further columns are ignored, so the same macro serves for all five
// arguments.
#define ZV_CALL(T, P, ...) expectNoThrow(#P, [&] { (void)reg.Get##P(); });
    ZV_REGZELVAR_CATALOGUE(ZV_CALL, ZV_CALL, ZV_CALL, ZV_CALL, ZV_CALL)
#undef ZV_CALL
    // The column files were generated into the user's column folder.
    EXPECT_TRUE(QFileInfo(reg.GetDBEColumnFile()).isFile());
    // They belong in the user's data folder; the templates in the resources folder are only read.
    EXPECT_TRUE(reg.GetDBEColumnFile().startsWith(AppFolders::dataFolder(QStringLiteral("Zelvar2"))));
    EXPECT_EQ(TRegZelvar::GetDataPath(),
              AppFolders::dataFolder(QStringLiteral("Zelvar2")) + QLatin1Char('/'));
    // The program folder is the bin folder beside the resources: /a/res gives /a/bin/. cleanPath
    // removes the ".." and a trailing slash, so the slash is added afterwards.
    EXPECT_EQ(TRegZelvar::GetInstallPath(),
              QDir::cleanPath(m_resources + QStringLiteral("/../bin")) + QLatin1Char('/'));
    RegistryKey colours;
    ASSERT_TRUE(
        colours.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Colors"), false));
    for (const char *name : {"NoTag", "1", "2", "12", "L", "1L", "2L", "12L", "TID31", "Ogg", "MIX"})
        EXPECT_NO_THROW(colours.readInteger(QLatin1String(name))) << name;
    // Checked again at the end, because a getter can report an error without throwing.
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(QLatin1Char('|')).toStdString();
}

// A first start shows every wizard's welcome page: the shipped wizard keys carry
// the flag, since a key without it would read as "do not show".
TEST_F(SettingsTest, TheShippedDefaultsShowEveryWelcomePage)
{
    // Works because the base fixture leaves the machine path free; the copy would fail on an
    // existing file.
    ASSERT_TRUE(QFile::copy(zvtest::dataPath(QStringLiteral("../../resources/defaults/machine.zks")), m_machine));
    KeyStore::resetCache();
    TRegistryAccountManager::ValidateAccount();
    TRegZelvar reg;
    for (const char *wizard : {"Add Audio CD", "CDBurner", "Tag Remove Wizard", "Dynamic", "Subtrack Wizard",
                               "Add To DB Wizard", "Rename"}) {
        const QString wizardKey = key("Wizards\\") + QLatin1String(wizard);
        EXPECT_FALSE(reg.GetDoNotShowFirstPage(wizardKey)) << wizard;
        // The user's choice is kept over the shipped flag at the next start.
        reg.SetDoNotShowFirstPage(wizardKey, true);
    }
    // The machine file still carries the shipped flag, so this run would undo the choice if it
    // copied over existing values.
    TRegistryAccountManager::ValidateAccount();
    EXPECT_TRUE(reg.GetDoNotShowFirstPage(key("Wizards\\Rename")));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(QLatin1Char('|')).toStdString();
}

} // namespace
