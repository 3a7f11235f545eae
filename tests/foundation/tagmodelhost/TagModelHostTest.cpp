/*
 * Checks what a TTagModelHost puts into the shared TagModelServices slots and what is left there
 * once it is destroyed. The first test installs a host with a settings store and a player, reads
 * the values back through the services and then expects plain defaults again. The second installs
 * the prompts alone, beside settings the program has set itself. The slots and the message handler
 * outlive a single test, so nothing may be left behind in them.
 */
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/gui/TagModelHost.h"
#include "platform/KeyStore.h"
#include "support/TestEnv.h"
#include "tests/tagmodel/id3v1lyrics/RecordingUi.h"

#include <gtest/gtest.h>

namespace {

// The non-empty name tells this player from the default one, which answers with an empty string.
class FakePlayer : public TagModelServices::IPlayerControl {
public:
    QString playingFileName() override { return QStringLiteral("/music/a.mp3"); }
    void stop() override { ++stops; }
    int stops = 0;
};

// The settings a program installs itself, as the player's data module does.
class ProgramSettings : public TagModelServices::ISettings {
public:
    // The answers ignore key and default, so 1024 where the caller offered 2048 can only come from
    // this object.
    bool readBool(const QString &, bool) override { return true; }
    int readInteger(const QString &, int) override { return 1024; }
    QString readString(const QString &, const QString &) override { return QStringLiteral("own"); }
};

} // namespace

TEST(TagModelHost, InstalledServicesReadTheSettingsStoreAndRestoreDefaultsAfterwards)
{
    zvtest::ScopedHome home;
    qputenv("ZV_NO_MESSAGE_BOXES", "1");
    KeyStore::resetCache();
    {
        RegistryKey reg;
        for (const char *key : {"Preferences", "Preferences\\Cache"})
            ASSERT_TRUE(reg.createKey(TRegZelvar::rootKey().prepend(QLatin1Char('\\')) + QLatin1Char('\\') +
                                      QLatin1String(key)));
    }
    TRegZelvar settings;
    // Each value differs from the fallback passed in the reads below, for example 4096 against
    // 2048, so a look-up that misses the store fails the test.
    settings.SetCompatibleMode(false);
    settings.SetTrueID3v23(true);
    settings.SetCachePadSize(4096);
    settings.SetCacheOverrideReadonly(true);
    FakePlayer player;
    {
        TTagModelHost host(&settings);
        host.Install(&player);
        auto &s = TagModelServices::settings();
        EXPECT_FALSE(s.readBool(QLatin1String(TagModelServices::kCompatibleMode), true));
        EXPECT_TRUE(s.readBool(QLatin1String(TagModelServices::kTrueID3v23), false));
        EXPECT_TRUE(s.readBool(QLatin1String(TagModelServices::kOverrideReadonly), false));
        EXPECT_EQ(s.readInteger(QLatin1String(TagModelServices::kPadSize), 2048), 4096);
        EXPECT_EQ(TagModelServices::playerControl().playingFileName(), QStringLiteral("/music/a.mp3"));
        // Nobody to ask: a write that needs the user is skipped, not forced.
        EXPECT_EQ(TagModelServices::userInterface().askCancelAbortRetry(QStringLiteral("Low space")),
                  TagModelServices::TPromptResult::Cancel);
    }
    // The store still holds 4096, so getting 2048 shows that the host stopped answering when its
    // block ended.
    EXPECT_EQ(TagModelServices::playerControl().playingFileName(), QString());
    EXPECT_EQ(TagModelServices::settings().readInteger(QLatin1String(TagModelServices::kPadSize), 2048), 2048);
    qunsetenv("ZV_NO_MESSAGE_BOXES");
    KeyStore::resetCache();
}

TEST(TagModelHost, ThePromptsAloneComeUnderTheProgramsCaptionAndKeepItsOwnSettings)
{
    QStringList shown;
    // The lambda refers to shown, so it must be removed before that list goes out of scope.
    MessageService::setHandler([&](TMessageKind, const QString &caption, const QString &text) {
        shown << caption + QStringLiteral(": ") + text;
    });
    ProgramSettings own;
    TagModelServices::setSettings(&own);
    {
        TTagModelHost host(nullptr, QStringLiteral("Orsen"));
        host.InstallUserInterface();
        EXPECT_EQ(&TagModelServices::userInterface(), &host);
        TagModelServices::userInterface().showError(QStringLiteral("Disk full"));
        EXPECT_EQ(shown, QStringList{QStringLiteral("Orsen: Disk full")});
        EXPECT_EQ(&TagModelServices::settings(), &own);
        EXPECT_EQ(TagModelServices::settings().readInteger(QLatin1String(TagModelServices::kPadSize), 2048),
                  1024);
    }
    // The host gave its prompts back; the program's settings stay.
    EXPECT_EQ(&TagModelServices::settings(), &own);
    // This second error must not reach the handler: the count stays at one.
    TagModelServices::userInterface().showError(QStringLiteral("Disk full"));
    EXPECT_EQ(shown.size(), 1);

    // Prompts installed after the host's are not taken away when it ends.
    RecordingUi later;
    {
        TTagModelHost host(nullptr, QStringLiteral("Orsen"));
        host.InstallUserInterface();
        TagModelServices::setUserInterface(&later);
    }
    EXPECT_EQ(&TagModelServices::userInterface(), &later);
    // Both slots point at objects of this test, so they are emptied before later and own are
    // destroyed.
    TagModelServices::setUserInterface(nullptr);
    TagModelServices::setSettings(nullptr);
    MessageService::setHandler({});
}
