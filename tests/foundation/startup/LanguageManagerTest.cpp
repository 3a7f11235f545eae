/*
 * Tests how TLanguageManager finds the language index file and reads names from it. The stored
 * setting picks the index while that file exists, otherwise the English one in the resources
 * folder is used. ReadLanguageIndex then takes the names of the strings and resources files from
 * the XML, and GetLanguageName the name of the language. Each test runs in a temporary home with
 * an empty languages folder; the last one reads the staged resources instead.
 */
#include "StartupFixture.h"

#include "foundation/core/LanguageManager.h"

using namespace zvstartup;

namespace {

class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = std::make_unique<zvtest::ScopedHome>();
        // Without this variable the hive is looked up in its usual place, which lies inside the
        // temporary home.
        qunsetenv("ZV_HKCU_FILE");
        qputenv("ZV_RESOURCES_DIR", QFile::encodeName(m_home->file(QStringLiteral("res"))));
        QDir().mkpath(m_home->file(QStringLiteral("res/languages")));
        KeyStore::resetCache();
    }
    void TearDown() override
    {
        qunsetenv("ZV_RESOURCES_DIR");
        KeyStore::resetCache();
        m_home.reset();
    }
    QString file(const QString &name) const { return m_home->file(name); }

    // Stores the choice the way the settings do, creating the key if needed. The assertion leaves
    // only this helper, so a failure here does not stop the calling test.
    void storeLanguageFile(const QString &value)
    {
        KeyStore::Batch batch;
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\SOFTWARE\\Calverin Design\\Zelvar2\\Preferences"), true));
        reg.writeString(QStringLiteral("Language File"), value);
    }

    std::unique_ptr<zvtest::ScopedHome> m_home;
};

TEST_F(LanguageManagerTest, IndexFileIsTheStoredOneOnlyWhileItExists)
{
    const QString fallback = file(QStringLiteral("res/languages/eng_trindex.xml"));
    // Both sides are cleaned, because the fallback is put together from parts and may be spelled
    // differently. The chosen file is compared as it is, since the stored text must come back
    // unchanged.
    EXPECT_EQ(QDir::cleanPath(TLanguageManager::GetLanguageIndexFile()), QDir::cleanPath(fallback));

    const QString chosen = file(QStringLiteral("ger_trindex.xml"));
    ASSERT_TRUE(zvtest::writeAll(chosen, "<languageindex/>"));
    storeLanguageFile(chosen);
    EXPECT_EQ(TLanguageManager::GetLanguageIndexFile(), chosen);

    // The setting still names the file, so this shows that existence is checked on each call and
    // not remembered.
    QFile::remove(chosen);
    EXPECT_EQ(QDir::cleanPath(TLanguageManager::GetLanguageIndexFile()), QDir::cleanPath(fallback));

    storeLanguageFile(QString());
    EXPECT_EQ(QDir::cleanPath(TLanguageManager::GetLanguageIndexFile()), QDir::cleanPath(fallback));
}

TEST_F(LanguageManagerTest, ReadsBothEntriesInAnyOrderAndTheLastOfEachCounts)
{
    struct Case {
        const char *name;
        const char *xml;
        const char *strings;
        const char *resources;
    };
    // Each case gives an index and the two names expected from it. In "last counts" the second
    // strings entry replaces 1.etf with 2.etf, and an entry without a file name changes nothing.
    const Case cases[] = {
        {"plain",
         R"(<languageindex name="English"><strings filename="a.etf"/><resources filename="a.res"/></languageindex>)",
         "a.etf", "a.res"},
        {"resources first", R"(<i><resources filename="r.res"/><strings filename="s.etf"/></i>)", "s.etf",
         "r.res"},
        {"last counts",
         R"(<i><strings filename="1.etf"/><strings filename="2.etf"/><resources filename="r.res"/></i>)",
         "2.etf", "r.res"},
        {"grouped under the first element",
         R"(<i name="X"><files><strings filename="g.etf"/><resources filename="g.res"/></files></i>)",
         "g.etf", "g.res"},
        {"other entries and missing attributes skipped",
         R"(<i><help filename="h.chm"/><strings/><strings filename="k.etf"/></i>)", "k.etf", "unchanged.res"},
        // The index only names files; folders in a name never count.
        {"folders are cut off",
         R"(<i><strings filename="../../../etc/evil.etf"/><resources filename="C:\lang\x.res"/></i>)",
         "evil.etf", "x.res"},
        {"a bare folder is no name", R"(<i><strings filename=".."/><resources filename="sub/"/></i>)",
         "unchanged.etf", "unchanged.res"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString index = file(QStringLiteral("index.xml"));
        ASSERT_TRUE(zvtest::writeAll(index, c.xml));
        // Both names start with a marker, so a case can tell a name left alone from one that was
        // set. Reading still succeeds when an entry is absent, so callers should fill in their
        // defaults first.
        QString strings = QStringLiteral("unchanged.etf");
        QString resources = QStringLiteral("unchanged.res");
        EXPECT_TRUE(TLanguageManager::ReadLanguageIndex(index, strings, resources));
        EXPECT_EQ(strings, QString::fromLatin1(c.strings));
        EXPECT_EQ(resources, QString::fromLatin1(c.resources));
    }
}

TEST_F(LanguageManagerTest, AFileThatDoesNotLoadLeavesTheNamesAndGivesNoLanguageName)
{
    const QString broken = file(QStringLiteral("broken.xml"));
    ASSERT_TRUE(zvtest::writeAll(broken, "this is not xml"));
    // A file that is not XML and one that does not exist are treated alike: false, and both names
    // as they were.
    for (const QString &path : {broken, file(QStringLiteral("missing.xml"))}) {
        QString strings = QStringLiteral("s");
        QString resources = QStringLiteral("r");
        EXPECT_FALSE(TLanguageManager::ReadLanguageIndex(path, strings, resources));
        EXPECT_EQ(strings, QStringLiteral("s"));
        EXPECT_EQ(resources, QStringLiteral("r"));
        EXPECT_EQ(TLanguageManager::GetLanguageName(path), QString());
    }
    // The language name comes from the first element's attribute and does not need a resources
    // entry.
    const QString named = file(QStringLiteral("named.xml"));
    ASSERT_TRUE(zvtest::writeAll(
        named, R"(<languageindex name="Svenska"><strings filename="s.etf"/></languageindex>)"));
    EXPECT_EQ(TLanguageManager::GetLanguageName(named), QStringLiteral("Svenska"));
}

TEST_F(LanguageManagerTest, TheShippedIndexNamesItsLanguageAndFilesThatTheBuildStages)
{
    // Taken from the build's own resources and not from the temporary folder, so a shipped index
    // that no longer fits its files is noticed.
    const QString shipped = stagedResources() + QStringLiteral("/languages/eng_trindex.xml");
    // Shown as the active language.
    EXPECT_EQ(TLanguageManager::GetLanguageName(shipped), QStringLiteral("English"));
    QString strings;
    QString resources;
    ASSERT_TRUE(TLanguageManager::ReadLanguageIndex(shipped, strings, resources));
    EXPECT_EQ(strings, QStringLiteral("english.etf"));
    // The index holds bare names, so the folder has to be put in front. Only the strings file is
    // looked for on disk; the resources name is just compared.
    EXPECT_TRUE(QFileInfo(stagedResources() + QStringLiteral("/languages/") + strings).isFile());
    EXPECT_EQ(resources, QStringLiteral("english.res"));
}

} // namespace
