/*
 * Checks what the player's settings become on their way through the component-stream file and the
 * key store. The file tests build a property tree by hand or start from the defaults, turn it into
 * bytes, and compare the fields, the bytes or the copy kept after a failed read. The key store
 * tests write single values, or none, and check which fallback comes back. They share one fixture
 * whose world supplies the resource, data and settings paths, and it is built anew for each test,
 * so no test depends on values left by another.
 */
#include "player/core/OrsenSettings.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/LanguageManager.h"
#include "platform/ComponentStream.h"
#include "platform/KeyStore.h"

#include "player/OrsenTestEnv.h"

#include <gtest/gtest.h>

using namespace ComponentStream;

namespace {

const QString kOrsenKey = QStringLiteral("\\Software\\Calverin Design\\Orsen");

// The text form matters as much as the text: the round-trip test compares bytes, so the same
// string in another encoding would fail it.
Property textProperty(const char *name, const QString &value)
{
    return {QLatin1String(name), Value::text(value, TextForm::AsciiOrUtf8OrWide)};
}
Property intProperty(const char *name, qint64 value)
{
    return {QLatin1String(name), Value::integer(value)};
}
Property boolProperty(const char *name, bool value)
{
    return {QLatin1String(name), Value::boolean(value)};
}
// Enumerations are stored by the name of their value and not by number, which is why a test can
// give the reader a name it does not know.
Property identProperty(const char *name, const char *value)
{
    return {QLatin1String(name), Value::identifier(QLatin1String(value))};
}

// A settings file as another writer of the format lays it out: every property in
// declaration order, empty texts left out, one text that needs more than ASCII.
Component settingsFixture()
{
    Component root;
    root.className = QStringLiteral("TOrsenSettings");
    // The order is part of the fixture. The round trip expects the writer to produce these
    // properties in the same sequence, and the bad-file test overwrites index 2, so OutputType has
    // to stay third. Volume stands near the end, which that test also relies on.
    root.properties = {
        textProperty("ActiveSkin1", QStringLiteral("/skins/Dark.osp")),
        textProperty("ActiveSkin2", QStringLiteral("/skins/mini.osp")),
        identProperty("OutputType", "FSOUND_OUTPUT_ALSA"),
        intProperty("DriverIndex", 2),
        identProperty("Mixer", "FSOUND_MIXER_QUALITY_FPU"),
        intProperty("OutputRate", 48000),
        intProperty("BufferSize", 350),
        boolProperty("FadeWhenClosing", false),
        intProperty("PLMTop", -20),
        intProperty("PLMLeft", 1300),
        intProperty("PLMHeight", 310),
        intProperty("PLMWidth", 420),
        identProperty("PLMWindowState", "wsMinimized"),
        boolProperty("UseOwnImage", true),
        textProperty("OwnImagePath", QStringLiteral("/pictures/Cœur.jpg")),
        textProperty("NowPlayingFormat", QStringLiteral("%artist% - %title%")),
        textProperty("LastAddDirPath", QStringLiteral("/music")),
        intProperty("ExportType", 2),
        boolProperty("ExportRelative", true),
        boolProperty("ExportExtraInfo", false),
        boolProperty("UseTransparency", true),
        intProperty("OpacityValue", 200),
        boolProperty("ScreenSnap", false),
        boolProperty("RepeatPlaylist", true),
        boolProperty("ShowLines", false),
        boolProperty("PlayerOnTop", true),
        boolProperty("PlaylistManagerOnTop", true),
        boolProperty("ShowTrackNumber", true),
        intProperty("MainFormTop", 40),
        intProperty("MainFormLeft", 70000),
        identProperty("TimeMode", "pdmElapsedRemaining"),
        textProperty("ActivePlaylistName", QStringLiteral("Evening")),
        textProperty("SkinDirectory", QStringLiteral("/home/me/skins")),
        textProperty("TempDirectory", QStringLiteral("/tmp/orsen")),
        boolProperty("UseFilenameToTag", false),
        intProperty("PictureType", 4),
        boolProperty("PicturesInPLM", false),
        boolProperty("NotifyClients", true),
        boolProperty("Minimized", true),
        boolProperty("QuickFilter", true),
        boolProperty("Continious", false),
        boolProperty("PlaylistManager", false),
        boolProperty("Random", true),
        intProperty("Volume", 77),
        boolProperty("PopupHints", false),
    };
    return root;
}

class OrsenSettingsTest : public ::testing::Test {
protected:
    orsentest::OrsenWorld m_world;
};

TEST_F(OrsenSettingsTest, AFixtureRoundTripsByteForByte)
{
    const QByteArray fixture = writeResource(settingsFixture());
    TOrsenSettings settings;
    OrsenSettingsStream::ReadBytes(fixture, settings);
    EXPECT_EQ(settings.OutputType, FSOUND_OUTPUT_ALSA);
    EXPECT_EQ(settings.Mixer, FSOUND_MIXER_QUALITY_FPU);
    EXPECT_EQ(settings.PLMWindowState, wsMinimized);
    EXPECT_EQ(settings.TimeMode, pdmElapsedRemaining);
    // 70000 does not fit in 16 bits and the next value is negative, so the two together check the
    // width and the sign of stored integers.
    EXPECT_EQ(settings.MainFormLeft, 70000);
    EXPECT_EQ(settings.PLMTop, -20);
    EXPECT_EQ(settings.OwnImagePath, QStringLiteral("/pictures/Cœur.jpg"));
    EXPECT_EQ(settings.SkinDirectory(), QStringLiteral("/home/me/skins"));
    EXPECT_EQ(settings.Volume, 77);
    // Comparing the bytes covers what the field checks above leave out: the remaining properties,
    // their order, and the omission of empty texts.
    EXPECT_EQ(OrsenSettingsStream::WriteBytes(settings), fixture);
}

TEST_F(OrsenSettingsTest, AWrittenFileAlwaysSaysNotifyClientsAndNeverTheTemplateFolder)
{
    TOrsenSettings settings;
    settings.SetDefaults();
    // Switched off first, so the true expected in the file is not the value just set.
    settings.SetNotifyClients(false);
    const Component written = readResource(OrsenSettingsStream::WriteBytes(settings));
    EXPECT_EQ(written.className, QStringLiteral("TOrsenSettings"));
    const Value *notify = findProperty(written.properties, u"NotifyClients");
    ASSERT_NE(notify, nullptr);
    EXPECT_EQ(notify->toBoolean(), std::optional<bool>(true));
    EXPECT_EQ(findProperty(written.properties, u"FilenameToTagTemplatePath"), nullptr);
    // 49 published properties, one never stored, and the defaults' empty texts left out.
    EXPECT_EQ(written.properties.size(), size_t(48 - 6));
    // Checking both ends catches a property added before the first or after the last.
    EXPECT_EQ(written.properties.front().name, QStringLiteral("ActiveSkin1"));
    EXPECT_EQ(written.properties.back().name, QStringLiteral("PopupHints"));
}

TEST_F(OrsenSettingsTest, TextsMissingFromTheFileKeepTheirEarlierValues)
{
    Component root = settingsFixture();
    // Removing the two properties imitates a writer that leaves empty texts out.
    std::erase_if(root.properties, [](const Property &p) {
        return p.name == QLatin1String("NowPlayingFormat") || p.name == QLatin1String("SkinDirectory");
    });
    // SetDefaults is not called here. NowPlayingFormat therefore stays empty after the read, as
    // reading does not fill in the default text, while SkinDirectory() still answers with the
    // skins folder of the resources.
    TOrsenSettings settings;
    OrsenSettingsStream::ReadBytes(writeResource(root), settings);
    EXPECT_TRUE(settings.NowPlayingFormat.isEmpty());
    EXPECT_EQ(settings.SkinDirectory(), m_world.Resources() + QStringLiteral("/skins"));
}

TEST_F(OrsenSettingsTest, ABadFileChangesNothingAndIsKeptAside)
{
    const QString file = m_world.SettingsFile();
    TOrsenSettings written;
    written.SetDefaults();
    // The truncated case needs a valid file to cut, so one is written and read back first.
    WriteStore(file, written);
    const QByteArray good = zvtest::readAll(file);
    ASSERT_FALSE(good.isEmpty());

    struct Case {
        const char *what;
        QByteArray bytes;
    };
    Component unknownName = settingsFixture();
    // Appended after Volume, so a reader that assigned values as it went would already have stored
    // 77 when it met the unknown name.
    unknownName.properties.push_back(boolProperty("NoSuchSetting", true));
    Component badEnum = settingsFixture();
    badEnum.properties[2] = identProperty("OutputType", "FSOUND_OUTPUT_SPEAKER");
    const std::vector<Case> cases = {
        {"truncated", good.left(good.size() - 9)},
        {"unknown property", writeResource(unknownName)},
        {"unknown enumeration value", writeResource(badEnum)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the copy kept for the previous case could still be lying there when this
        // one is checked.
        QFile::remove(file + QStringLiteral(".bad"));
        ASSERT_TRUE(zvtest::writeAll(file, c.bytes));
        TOrsenSettings settings;
        // 5 is neither the fixture's 77 nor the default 192, so finding it after the failed read
        // shows that nothing was assigned.
        settings.Volume = 5;
        try {
            ReadStore(file, settings);
            // Reached only if ReadStore did not throw. ADD_FAILURE does not leave the test, so the
            // checks below and the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const EStoreUnreadable &e) {
            EXPECT_EQ(e.KeptAs(), file + QStringLiteral(".bad"));
        }
        EXPECT_EQ(settings.Volume, 5);
        // The copy must hold the rejected bytes unchanged, not a repaired or rewritten form.
        EXPECT_EQ(zvtest::readAll(file + QStringLiteral(".bad")), c.bytes);
    }
}

TEST_F(OrsenSettingsTest, TheDefaults)
{
    TOrsenSettings settings;
    settings.SetDefaults();
    EXPECT_EQ(settings.ActiveSkin1, m_world.Resources() + QStringLiteral("/skins/BaseSkin.osp"));
    EXPECT_EQ(settings.OutputType, FSOUND_OUTPUT_WINMM);
    EXPECT_EQ(settings.OutputRate, 44100);
    EXPECT_EQ(settings.BufferSize, 200);
    EXPECT_TRUE(settings.FadeWhenClosing);
    EXPECT_EQ(settings.PLMHeight, 300);
    EXPECT_EQ(settings.PLMWidth, 400);
    EXPECT_EQ(settings.OpacityValue, 255);
    EXPECT_EQ(settings.PictureType, 3);
    EXPECT_EQ(settings.Volume, 192);
    EXPECT_TRUE(settings.Continious);
    EXPECT_TRUE(settings.PlaylistManager);
    EXPECT_FALSE(settings.Random);
    // Only the start and the end of the template are fixed here, including its CRLF line ends; the
    // lines between may change without touching this test.
    EXPECT_TRUE(settings.NowPlayingFormat.startsWith(QStringLiteral("Artist: %artist%\r\nTitle: %title%")));
    EXPECT_TRUE(settings.NowPlayingFormat.endsWith(QStringLiteral("Filename: %filename%")));
    // The default has to be a folder that exists, not just a path.
    EXPECT_TRUE(QFileInfo(settings.TempDirectory).isDir());
    EXPECT_TRUE(settings.TempDirectory.startsWith(AppFolders::cacheFolder(QStringLiteral("Orsen"))));
}

// --- the key store -----------------------------------------------------------------

TEST_F(OrsenSettingsTest, AFreshUserGetsTheMachineWideLanguageSkinAndStore)
{
    // The test writes nothing itself, so the paths below are what a new account ends up with after
    // validation.
    TRegistryAccountManager::ValidateAccount();
    EXPECT_EQ(OrsenRegistry::ReadOrsenLanguageFile(),
              m_world.Resources() + QStringLiteral("/languages/eng_trindex.xml"));
    EXPECT_EQ(OrsenRegistry::ReadOrsenSkinFile(),
              m_world.Resources() + QStringLiteral("/skins/BaseSkin.osp"));
    EXPECT_EQ(OrsenRegistry::PlayerStorePath(), m_world.DataFolder() + QStringLiteral("/playlists.ops"));
    // The stored language is an index file, eng_trindex.xml; resolving it gives the strings file,
    // english.etf.
    EXPECT_EQ(ResolveOrsenStringsFile(), m_world.Resources() + QStringLiteral("/languages/english.etf"));
}

TEST_F(OrsenSettingsTest, AnEmptySkinIsWrittenBackAsTheBaseSkin)
{
    {
        // The inner block destroys this key object before the skin is read and a second one is
        // opened.
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(kOrsenKey, true));
        reg.writeString(QStringLiteral("Skin"), QString());
    }
    const QString base = m_world.Resources() + QStringLiteral("/skins/BaseSkin.osp");
    EXPECT_EQ(OrsenRegistry::ReadOrsenSkinFile(), base);
    // Looking into the key store again shows that the read replaced the empty value there, and did
    // not merely return the base skin.
    RegistryKey reg(RegistryHive::CurrentUser, true);
    ASSERT_TRUE(reg.openKeyReadOnly(kOrsenKey));
    EXPECT_EQ(reg.readString(QStringLiteral("Skin")), base);
}

TEST_F(OrsenSettingsTest, AMissingLanguageIndexFallsBackToTheNativeFile)
{
    // Two ways to have no usable index: an empty entry, and a path to a file that is not there.
    for (const QString &stored : {QString(), m_world.File(QStringLiteral("gone_trindex.xml"))}) {
        SCOPED_TRACE(stored.toStdString());
        OrsenRegistry::WriteOrsenLanguageFile(stored);
        EXPECT_EQ(ResolveOrsenStringsFile(), m_world.Resources() + QStringLiteral("/languages/native.etf"));
        // Read after resolving, the entry gives the default index and no longer the value stored
        // above, although the strings themselves came from native.etf.
        EXPECT_EQ(OrsenRegistry::ReadOrsenLanguageFile(), TLanguageManager::DefaultLanguageIndexFile());
    }
}

TEST_F(OrsenSettingsTest, TheTemplateFolderIsTheMainProgramsOrItsDefault)
{
    EXPECT_EQ(TOrsenSettings::FilenameToTagTemplatePath(),
              AppFolders::dataFolder(QStringLiteral("Zelvar2")) + QStringLiteral("/fn2t/"));
    // The folder lives under the key of Zelvar2, not under Orsen's own. The second call must see
    // the new value, so the path cannot be remembered from the first.
    RegistryKey reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Wizards\\FN2T"), true));
    reg.writeString(QStringLiteral("Template Path"), QStringLiteral("/my/templates/"));
    EXPECT_EQ(TOrsenSettings::FilenameToTagTemplatePath(), QStringLiteral("/my/templates/"));
}

TEST_F(OrsenSettingsTest, AnEmptyStorePathIsTheMachineWideOne)
{
    OrsenRegistry::WriteOrsenLanguageFile(QString()); // the key exists, PlaylistPath does not
    // The two readers differ on purpose: ReadPlaylistPath reports the missing value as empty, and
    // PlayerStorePath puts the machine-wide file in its place.
    EXPECT_TRUE(OrsenRegistry::ReadPlaylistPath().isEmpty());
    EXPECT_EQ(OrsenRegistry::PlayerStorePath(), m_world.DataFolder() + QStringLiteral("/playlists.ops"));
    const QString mine = m_world.SetStorePath(QStringLiteral("mine.ops"));
    EXPECT_EQ(OrsenRegistry::PlayerStorePath(), mine);
}

TEST_F(OrsenSettingsTest, ClearingTheTempFolderDeletesItsFilesOnly)
{
    // The path ends with a separator, as the file names are appended to it directly.
    const QString temp = OrsenFolders::GetOrsenTempFolder();
    ASSERT_TRUE(zvtest::writeAll(temp + QStringLiteral("a.tmp"), "a"));
    ASSERT_TRUE(zvtest::writeAll(temp + QStringLiteral(".hidden"), "b"));
    ASSERT_TRUE(QDir().mkpath(temp + QStringLiteral("keep")));
    OrsenFolders::ClearOrsenTempFolder();
    // The Hidden filter is needed here, or a .hidden that survived the clearing would go
    // unnoticed. The subfolder must remain.
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep")});
}

} // namespace
