/*
 * Tests how TPluginManager finds plug-in libraries in a folder, reads their properties and passes
 * questions on to them. Each fixture test fills a temporary folder with copies of built libraries,
 * creates a manager on it and compares both the answers and the marker file. Since the libraries
 * write to the marker as soon as they are loaded, an empty marker proves that no library code ran,
 * which the refusal tests depend on. The manager scans the folder when it is constructed, so files
 * and permissions have to be in place before that.
 */
#include "foundation/core/PluginManager.h"
#include "foundation/core/ListErrors.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Lets the test framework print a QString as text in failure messages. It finds this through the
// argument's own namespace, so the function has to stay global and outside the unnamed namespace.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A private plug-in folder filled with copies of the built test libraries, and a
// marker file in which the libraries note every load and every question.
class PluginManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("plugins");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Owner-only rights are set explicitly, because a folder that others can write is refused
        // and the default rights depend on the umask.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        marker = dir.filePath("marker.txt");
        // Set before a manager exists, since the libraries read the variable while they are being
        // loaded.
        qputenv("ZV_TEST_PLUGIN_MARKER", marker.toLocal8Bit());
    }
    void TearDown() override { qunsetenv("ZV_TEST_PLUGIN_MARKER"); }

    // Copies a built library under a chosen name, which also decides its place in the manager's
    // order. The name must be new in the folder, as QFile::copy does not overwrite.
    QString install(const char *built, const QString &as)
    {
        const QString target = folder + "/" + as;
        EXPECT_TRUE(QFile::copy(QString::fromLocal8Bit(built), target)) << built;
        // The copy takes over the rights of the built file, which may let the group write; such a
        // file would be refused.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return target;
    }
    // One entry per line in the order written, each made of the library's tag and the event, such
    // as "full load".
    QStringList marks() const
    {
        QStringList lines = QString::fromUtf8(zvtest::readAll(marker)).split('\n', Qt::SkipEmptyParts);
        return lines;
    }
    // The next library to write a mark creates the file again.
    void clearMarks() { QFile::remove(marker); }

    QTemporaryDir dir;
    QString folder;
    QString marker;
};

} // namespace

TEST_F(PluginManagerTest, MissingOrEmptyFoldersGiveNoPlugins)
{
    EXPECT_EQ(TPluginManager(dir.filePath("absent")).Count(), 0);
    EXPECT_EQ(TPluginManager(folder).Count(), 0);
    EXPECT_EQ(TPluginManager(QString()).Count(), 0);
    EXPECT_THROW(TPluginManager(folder).GetPlugin(0), EListError);
}

TEST_F(PluginManagerTest, PluginsLoadAndAnswer)
{
    // The prefixes fix the order: a_full.so is plug-in 0 and b_nolyrics.so plug-in 1.
    install(ZV_TEST_PLUGIN_FULL, "a_full.so");
    install(ZV_TEST_PLUGIN_NOLYRICS, "b_nolyrics.so");
    TPluginManager manager(folder);
    ASSERT_EQ(manager.Count(), 2);
    EXPECT_TRUE(manager.Failed().isEmpty());
    // Each library was loaded once to read its properties, and freed.
    EXPECT_EQ(marks(), QStringList({"full load", "nolyrics load"}));

    TAbstractZvPlugin *full = manager.GetPlugin(0);
    EXPECT_EQ(full->Name(), "Full Test Plug-in");
    EXPECT_EQ(full->Description(), "Answers every question");
    // Compared with links resolved, as the temporary folder may itself be reached through one.
    EXPECT_EQ(full->Path(), QFileInfo(folder + "/a_full.so").canonicalFilePath());
    EXPECT_EQ(full->GetArtistData("Nina Simone"), "Biography of Nina Simone");
    EXPECT_EQ(full->GetArtistPicture("/pics", "Nina"), "/pics/Nina.jpg");
    EXPECT_EQ(full->GetAlbumPicture("/pics", "Nina", "Pastel Blues"), "/pics/Nina - Pastel Blues.jpg");
    // The non-ASCII name shows that text survives the way to the library and back as UTF-8.
    EXPECT_EQ(full->GetLyrics(QString::fromUtf8("Björk"), "Joga"),
              QString::fromUtf8("Lyrics of Joga by Björk"));

    TAbstractZvPlugin *noLyrics = manager.GetPlugin(1);
    EXPECT_EQ(noLyrics->Name(), "No Lyrics");
    EXPECT_TRUE(noLyrics->HasCapability(TAbstractZvPlugin::ArtistPicture));
    EXPECT_FALSE(noLyrics->HasCapability(TAbstractZvPlugin::Lyrics));
    EXPECT_EQ(noLyrics->GetArtistPicture("/p", "X"), "/p/X.jpg");
    EXPECT_THROW(manager.GetPlugin(2), EListError);
}

TEST_F(PluginManagerTest, APluginWithoutACapabilityIsNeverLoadedForIt)
{
    // This library does export the functions asked for below; only the capabilities it declares
    // keep the manager from calling them.
    install(ZV_TEST_PLUGIN_NOLYRICS, "nolyrics.so");
    TPluginManager manager(folder);
    ASSERT_EQ(manager.Count(), 1);
    // Drops the mark of the load that read the properties, so that later marks can only come from
    // the questions.
    clearMarks();
    EXPECT_EQ(manager.GetPlugin(0)->GetLyrics("Artist", "Title"), "");
    EXPECT_EQ(manager.GetPlugin(0)->GetArtistData("Artist"), "");
    EXPECT_EQ(manager.GetPlugin(0)->GetAlbumPicture("/p", "A", "B"), "");
    EXPECT_TRUE(marks().isEmpty()) << marks().join(", ").toStdString();
}

TEST_F(PluginManagerTest, EachQuestionLoadsTheLibraryAgain)
{
    install(ZV_TEST_PLUGIN_FULL, "full.so");
    TPluginManager manager(folder);
    clearMarks();
    manager.GetPlugin(0)->GetLyrics("a", "b");
    manager.GetPlugin(0)->GetLyrics("a", "b");
    // The load mark is written when a library is loaded afresh, so two of them show that it was
    // freed in between. The repeated question is asked again, not answered from a cache.
    EXPECT_EQ(marks(), QStringList({"full load", "full lyrics", "full load", "full lyrics"}));
}

TEST_F(PluginManagerTest, ADeclaredCapabilityWithoutTheExportGivesNothing)
{
    install(ZV_TEST_PLUGIN_PROPSONLY, "propsonly.so");
    TPluginManager manager(folder);
    ASSERT_EQ(manager.Count(), 1);
    TAbstractZvPlugin *plugin = manager.GetPlugin(0);
    // The library gives a null description, which arrives as an empty text.
    EXPECT_EQ(plugin->Description(), "");
    EXPECT_TRUE(plugin->HasCapability(TAbstractZvPlugin::Lyrics));
    EXPECT_EQ(plugin->GetLyrics("a", "b"), "");
    EXPECT_EQ(plugin->GetArtistData("a"), "");
}

TEST_F(PluginManagerTest, AFailingPictureQueryGivesAnEmptyAnswer)
{
    install(ZV_TEST_PLUGIN_FULL, "full.so");
    TPluginManager manager(folder);
    // The album name "throw" makes the test library throw; the exception has to end inside the
    // manager.
    EXPECT_EQ(manager.GetPlugin(0)->GetAlbumPicture("/p", "a", "throw"), "");
}

TEST_F(PluginManagerTest, BrokenLibrariesAreListedAsFailedAndSkipped)
{
    install(ZV_TEST_PLUGIN_FULL, "good.so");
    install(ZV_TEST_PLUGIN_NOPROPS, "noprops.so");
    // The literal is split because the E of "ELF" would otherwise be read as part of the hex
    // escape. The length 28 is that byte, 26 characters and the closing zero.
    ASSERT_TRUE(zvtest::writeAll(folder + "/broken.so", QByteArray("\x7f"
                                                                   "ELF garbage, not a library",
                                                                   28)));
    // A file without the .so ending is neither a plug-in nor a failure, so the counts below are 1
    // and 2.
    ASSERT_TRUE(zvtest::writeAll(folder + "/readme.txt", "not a plug-in"));
    TPluginManager manager(folder);
    ASSERT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.GetPlugin(0)->Name(), "Full Test Plug-in");
    ASSERT_EQ(manager.Failed().size(), 2);
    // Failures come in the order of file names: broken.so before noprops.so.
    EXPECT_EQ(QFileInfo(manager.Failed()[0].Path).fileName(), "broken.so");
    EXPECT_FALSE(manager.Failed()[0].Error.isEmpty());
    EXPECT_EQ(QFileInfo(manager.Failed()[1].Path).fileName(), "noprops.so");
    EXPECT_TRUE(manager.Failed()[1].Error.contains("GetPluginProperties"));
}

TEST_F(PluginManagerTest, FoldersAndFilesOthersCanWriteAreRefused)
{
    install(ZV_TEST_PLUGIN_FULL, "full.so");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther |
                                      QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(TPluginManager(folder).Count(), 0);
    // The check has to come before loading, because loading alone already runs code of the
    // library.
    EXPECT_TRUE(marks().isEmpty());

    // The folder is put right again, so that only the group's write right on the file can cause
    // the second refusal.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(folder + "/full.so",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteGroup);
    TPluginManager manager(folder);
    EXPECT_EQ(manager.Count(), 0);
    ASSERT_EQ(manager.Failed().size(), 1);
    EXPECT_TRUE(manager.Failed()[0].Error.contains("other users"));
    EXPECT_TRUE(marks().isEmpty());
}

TEST_F(PluginManagerTest, LinksLeadingOutOfTheFolderAreRefused)
{
    const QString outside = dir.filePath("outside.so");
    QFile::copy(QString::fromLocal8Bit(ZV_TEST_PLUGIN_FULL), outside);
    // The link sits in the folder but its target does not, and the target is what counts.
    ASSERT_TRUE(QFile::link(outside, folder + "/link.so"));
    TPluginManager manager(folder);
    EXPECT_EQ(manager.Count(), 0);
    ASSERT_EQ(manager.Failed().size(), 1);
    EXPECT_TRUE(marks().isEmpty());
}

TEST(PluginManagerDefaults, TheInstalledFolderIsInTheResources)
{
    // The folder is worked out from the variable when asked and does not have to exist.
    qputenv("ZV_RESOURCES_DIR", "/opt/zv/share");
    EXPECT_EQ(TPluginManager::DefaultFolder(), "/opt/zv/share/plugins");
    qunsetenv("ZV_RESOURCES_DIR");
}
