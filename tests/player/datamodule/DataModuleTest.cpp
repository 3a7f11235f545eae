/*
 * Takes the player's data module through whole runs, from construction to exit, in a scratch world
 * of files. A test first prepares the settings and store files, since the module reads them while
 * it is constructed, then acts on it and resets it. The destructor does the work of the exit:
 * fading, telling clients and saving. What was saved is therefore checked by reading the files
 * afresh after the reset. Fake windows belong to the test and must outlive the module that holds
 * pointers to them, while the world counts the messages shown to the user.
 */
#include "player/core/FMODClass.h"
#include "player/core/OrsenDataModule.h"

#include "foundation/core/TranslationEngine.h"
#include "platform/audio/AudioEngine.h"

#include "player/OrsenTestEnv.h"
#include "player/PlaylistStoreFixtures.h"

#include "AudioFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Pumps this thread's events between checks, so that timers and queued calls the condition depends
// on can run. The condition is tested before the clock, so one that already holds returns at once,
// and the short sleep keeps the loop from taking a whole core.
bool processUntilTrue(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Remembers the button states the module sets and hands the continuous one back when asked. The
// position 55, 66 occurs nowhere else in these tests, so a saved value can be traced to this
// window.
struct FakeMainForm : IOrsenMainFormInterface {
    bool managerDown = false, shuffleDown = false, continuousDown = false;
    int top = 55, left = 66;
    void SetPlaylistManagerButtonDown(bool down) override { managerDown = down; }
    void SetShuffleButtonDown(bool down) override { shuffleDown = down; }
    void SetContinuousButtonDown(bool down) override { continuousDown = down; }
    bool ContinuousButtonDown() const override { return continuousDown; }
    int Top() const override { return top; }
    int Left() const override { return left; }
    void StopAndReset() override {}
};

// The four bounds differ from one another, so a test notices when two are swapped on the way to
// the settings.
struct FakeManager : IPlaylistManager {
    int state = wsNormal;
    int top = 1, left = 2, width = 3, height = 4;
    bool visible = true;
    // -1 means that the manager was never asked to show itself.
    int shownWithState = -1;
    QList<QUuid> added;
    void AddPlaylistByID(const QUuid &id) override { added << id; }
    int WindowState() const override { return state; }
    void ShowWithState(int windowState) override { shownWithState = windowState; }
    void SetManagerVisible(bool v) override { visible = v; }
    int Top() const override { return top; }
    int Left() const override { return left; }
    int Width() const override { return width; }
    int Height() const override { return height; }
};

class DataModuleTest : public ::testing::Test {
protected:
    // Only sets the path. A test can still put a store there, or choose another path, before it
    // creates the module.
    void SetUp() override { m_store = m_world.SetStorePath(QStringLiteral("data/store.ops")); }

    // A settings file as a previous run left it.
    void writeSettings(const std::function<void(TOrsenSettings &)> &change)
    {
        // Begins with the defaults and the output without sound, and applies the test's change
        // last. A test thus names only the fields it cares about and needs no audio device.
        TOrsenSettings settings;
        settings.SetDefaults();
        settings.OutputType = FSOUND_OUTPUT_NOSOUND;
        change(settings);
        WriteStore(m_world.SettingsFile(), settings);
    }
    // Reads the file and not the module's copy, so it also works after the module is gone and
    // shows what really reached the disk.
    TOrsenSettings readSettings() const
    {
        TOrsenSettings settings;
        ReadStore(m_world.SettingsFile(), settings);
        return settings;
    }
    // The engine is set here whatever the caller passed, so a test fills in only the other hooks.
    // The engine belongs to the fixture and outlives a module held in a test's local variable.
    std::unique_ptr<TOrsenDataModule> create(TOrsenHost host = {})
    {
        host.Engine = &m_engine;
        return std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
    }
    // Makes a real audio file, because the tests that use it wait until the player is truly
    // playing.
    QString wav(const QString &name, double seconds)
    {
        const QString path = m_world.File(name);
        EXPECT_TRUE(mvtest::writeBytes(path.toStdString(),
                                       mvtest::wavBytes(mvtest::clickTrack(120.0, seconds, 44100, 2))));
        return path;
    }

    orsentest::OrsenWorld m_world;
    TAudioEngine m_engine;
    QString m_store;
};

TEST_F(DataModuleTest, AFirstStartWritesTheEmptyStoreAndTheExitBothFiles)
{
    auto module = create();
    // Construction alone writes the empty store, while the settings file appears only at the exit.
    EXPECT_EQ(zvtest::readAll(m_store), playlistfixture::emptyStoreBytes());
    EXPECT_EQ(zvtest::readAll(m_store).size(), 71);
    EXPECT_FALSE(QFileInfo::exists(m_world.SettingsFile()));
    EXPECT_EQ(module->Settings().Volume, 192);
    EXPECT_EQ(module->PlaylistHandler().PlaylistCollection.Count(), 0);
    EXPECT_TRUE(module->Actions().Checked(TOrsenAction::PlaylistManager));
    EXPECT_TRUE(module->Actions().Checked(TOrsenAction::Continuous));
    EXPECT_FALSE(module->Actions().Checked(TOrsenAction::Random));
    EXPECT_EQ(module->Player()->GetVolume(), 192);
    // Having no files yet is normal on a first start, so nothing may be said about it.
    EXPECT_EQ(m_world.Count(TMessageKind::Warning) + m_world.Count(TMessageKind::Error), 0)
        << m_world.AllTexts().toStdString();

    // Added after the store was first written, so finding it on disk later proves that the exit
    // wrote the store again.
    module->PlaylistHandler().PlaylistCollection.Add(QStringLiteral("New"), QString(), QString());
    module.reset();
    const TOrsenSettings saved = readSettings();
    EXPECT_EQ(saved.Volume, 192);
    EXPECT_TRUE(saved.PlaylistManager);
    TPlaylistHandler store;
    ReadStore(m_store, store);
    ASSERT_EQ(store.PlaylistCollection.Count(), 1);
    EXPECT_EQ(store.PlaylistCollection.GetItem(0)->DisplayName, QStringLiteral("New"));
    EXPECT_FALSE(QFileInfo::exists(m_store + QStringLiteral(".bad")));
}

TEST_F(DataModuleTest, AnExistingStoreAndSettingsAreRead)
{
    TPlaylistHandler two;
    playlistfixture::fillTwoPlaylists(two);
    WriteStore(m_store, two);
    // All three values differ from the defaults, which are shuffle off, continuous on and volume
    // 192. A module that ignored the file would fail each check below.
    writeSettings([](TOrsenSettings &s) {
        s.Random = true;
        s.Continious = false;
        s.Volume = 90;
    });
    auto module = create();
    EXPECT_EQ(module->PlaylistHandler().PlaylistCollection.Count(), 2);
    EXPECT_TRUE(module->Actions().Checked(TOrsenAction::Random));
    EXPECT_FALSE(module->Actions().Checked(TOrsenAction::Continuous));
    EXPECT_EQ(module->Player()->GetVolume(), 90);
}

TEST_F(DataModuleTest, TheExitFadesOutBeforeSavingAndSavesTheVolumeBeforeTheFade)
{
    writeSettings([](TOrsenSettings &s) { s.FadeWhenClosing = true; });
    // Kept so that the hook can notice a save of the settings in the middle of the fade.
    const QByteArray settingsBefore = zvtest::readAll(m_world.SettingsFile());
    std::vector<int> volumes;
    bool savedDuringFade = false;
    TOrsenHost host;
    TOrsenDataModule *raw = nullptr;
    // The module calls this between fade steps, which makes it the place to watch the fade from
    // inside. It returns at once, so 192 steps of 10 ms cost no real time.
    host.Sleep = [&](int ms) {
        EXPECT_EQ(ms, 10);
        volumes.push_back(raw->Player()->GetVolume());
        savedDuringFade = savedDuringFade || QFileInfo::exists(m_store) ||
                          zvtest::readAll(m_world.SettingsFile()) != settingsBefore;
    };
    auto module = create(host);
    // The hook cannot go through module: it is built before the module exists, and reset() empties
    // the pointer before the destructor runs the fade. The plain pointer stays usable until the
    // destructor ends.
    raw = module.get();
    // The start has already written a store. With that removed, the file coming back marks the
    // moment of the save.
    ASSERT_TRUE(QFile::remove(m_store));
    module->Player()->PlayFile(wav(QStringLiteral("long.wav"), 20.0));
    ASSERT_TRUE(processUntilTrue([&] { return module->Player()->IsPlaying(); }));
    module.reset();

    // One sleep for each volume from 192 down to 1, in steps of exactly one.
    ASSERT_EQ(volumes.size(), 192u);
    EXPECT_EQ(volumes.front(), 192);
    EXPECT_EQ(volumes.back(), 1);
    for (size_t i = 1; i < volumes.size(); ++i)
        EXPECT_EQ(volumes[i], volumes[i - 1] - 1);
    EXPECT_FALSE(savedDuringFade);
    // The player's volume had sunk to 1 by the last step, yet the file holds the 192 from before
    // the fade. Otherwise the next start would be all but silent.
    EXPECT_EQ(readSettings().Volume, 192);
    EXPECT_TRUE(QFileInfo::exists(m_store));
}

TEST_F(DataModuleTest, NoFadeWithoutAStreamOrWithoutTheSetting)
{
    // Each round lacks one of the two conditions: the first plays a stream without the setting,
    // the second has the setting but plays nothing. Neither may sleep even once.
    for (bool fade : {false, true}) {
        SCOPED_TRACE(fade);
        writeSettings([&](TOrsenSettings &s) { s.FadeWhenClosing = fade; });
        int sleeps = 0;
        TOrsenHost host;
        host.Sleep = [&](int) { ++sleeps; };
        auto module = create(host);
        if (!fade) {
            module->Player()->PlayFile(wav(QStringLiteral("short.wav"), 20.0));
            ASSERT_TRUE(processUntilTrue([&] { return module->Player()->IsPlaying(); }));
        }
        module.reset();
        EXPECT_EQ(sleeps, 0);
    }
}

TEST_F(DataModuleTest, TheExitSavesTheWindowsState)
{
    struct Case {
        int state;
        int expectedTop, expectedLeft, expectedWidth, expectedHeight;
    };
    // A maximised or minimised manager keeps the bounds it had when last normal.
    for (const Case &c : {Case{wsMaximized, 10, 20, 400, 300}, Case{wsMinimized, 10, 20, 400, 300},
                          Case{wsNormal, 1, 2, 3, 4}}) {
        SCOPED_TRACE(c.state);
        // These bounds stand for the last normal window, while the fake manager reports 1, 2, 3
        // and 4. Which set ends up in the file tells whether the exit took the bounds from the
        // window or left the stored ones.
        writeSettings([](TOrsenSettings &s) {
            s.PLMTop = 10;
            s.PLMLeft = 20;
            s.PLMWidth = 400;
            s.PLMHeight = 300;
        });
        FakeManager manager;
        manager.state = c.state;
        FakeMainForm form;
        form.continuousDown = false;
        auto module = create();
        module->SetMainForm(&form);
        module->RegisterPlaylistManager(&manager);
        module.reset();
        const TOrsenSettings saved = readSettings();
        // The state itself is saved in all three cases; only the bounds depend on it.
        EXPECT_EQ(saved.PLMWindowState, c.state);
        EXPECT_EQ(saved.PLMTop, c.expectedTop);
        EXPECT_EQ(saved.PLMLeft, c.expectedLeft);
        EXPECT_EQ(saved.PLMWidth, c.expectedWidth);
        EXPECT_EQ(saved.PLMHeight, c.expectedHeight);
        EXPECT_EQ(saved.MainFormTop, 55);
        EXPECT_EQ(saved.MainFormLeft, 66);
        // The setting started as true, so false can only have come from the form's button, which
        // the exit reads back.
        EXPECT_FALSE(saved.Continious);
    }
}

TEST_F(DataModuleTest, AnUnreadableSettingsFileGivesTheDefaultsOnceSaid)
{
    // Volume 10 is not the default, so 192 after the start shows that nothing from the damaged
    // file was used.
    writeSettings([](TOrsenSettings &s) { s.Volume = 10; });
    const QByteArray good = zvtest::readAll(m_world.SettingsFile());
    // Half of a valid file begins correctly and then breaks off, which is harder to recognise than
    // plain rubbish.
    const QByteArray truncated = good.left(good.size() / 2);
    ASSERT_TRUE(zvtest::writeAll(m_world.SettingsFile(), truncated));
    auto module = create();
    EXPECT_EQ(module->Settings().Volume, 192);
    EXPECT_EQ(m_world.Count(TMessageKind::Warning), 1) << m_world.AllTexts().toStdString();
    EXPECT_EQ(zvtest::readAll(m_world.SettingsFile() + QStringLiteral(".bad")), truncated);
    module.reset();
    EXPECT_EQ(readSettings().Volume, 192);
    // The exit replaced the damaged file with the defaults and added no second message. The sum
    // covers the warning from the start and whatever the exit might have said.
    EXPECT_EQ(m_world.Count(TMessageKind::Warning) + m_world.Count(TMessageKind::Error), 1);
}

TEST_F(DataModuleTest, AnUnreadableStoreStartsEmptyOnceSaidAndIsKeptAside)
{
    const QByteArray bad("not a playlist store");
    // No module has run yet, so the store's folder has to be made here.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_store).absolutePath()));
    ASSERT_TRUE(zvtest::writeAll(m_store, bad));
    auto module = create();
    EXPECT_EQ(module->PlaylistHandler().PlaylistCollection.Count(), 0);
    EXPECT_EQ(m_world.Count(TMessageKind::Warning), 1) << m_world.AllTexts().toStdString();
    EXPECT_TRUE(m_world.Messages.back().text.contains(m_store + QStringLiteral(".bad")));
    EXPECT_EQ(m_world.Messages.back().caption, QStringLiteral("Orsen"));
    EXPECT_EQ(zvtest::readAll(m_store), bad); // nothing written at start
    module.reset();
    // By the end of the exit the unreadable file has given way to an empty store, and its old
    // bytes are found only under the .bad name.
    EXPECT_EQ(zvtest::readAll(m_store), playlistfixture::emptyStoreBytes());
    EXPECT_EQ(zvtest::readAll(m_store + QStringLiteral(".bad")), bad);
    EXPECT_EQ(m_world.Count(TMessageKind::Warning) + m_world.Count(TMessageKind::Error), 1);
}

TEST_F(DataModuleTest, AStoreThatCannotBeWrittenRunsInMemoryOnceSaid)
{
    // The store's folder would have to be made inside a file.
    ASSERT_TRUE(zvtest::writeAll(m_world.File(QStringLiteral("blocker")), "x"));
    // Replaces the path from SetUp. As "blocker" is a plain file, no folder "sub" can be made
    // below it.
    m_store = m_world.SetStorePath(QStringLiteral("blocker/sub/store.ops"));
    auto module = create();
    EXPECT_TRUE(module->StoreInMemory());
    EXPECT_EQ(m_world.Count(TMessageKind::Warning), 1) << m_world.AllTexts().toStdString();
    module->PlaylistHandler().PlaylistCollection.Add(QStringLiteral("Kept"), QString(), QString());
    module.reset();
    // The exit has a changed playlist collection and nowhere to put it, but the user was told at
    // the start and is not told again.
    EXPECT_EQ(m_world.Count(TMessageKind::Warning) + m_world.Count(TMessageKind::Error), 1);
    // The settings live elsewhere, so the trouble with the store must not keep them from being
    // saved.
    EXPECT_TRUE(QFileInfo::exists(m_world.SettingsFile()));
}

TEST_F(DataModuleTest, ClientsAreToldOfTheCloseAndTheirChangesSaved)
{
    // OnClose calls onClose without checking it, so a test must set the function before the module
    // closes.
    struct Client : IOrsenClientCallback {
        std::function<void()> onClose;
        void OnClose() override { onClose(); }
    };
    auto throwing = std::make_shared<Client>();
    // This client is registered first. The other one being called at all shows that its exception
    // neither escapes from the destructor nor ends the round.
    throwing->onClose = [] { throw std::runtime_error("gone"); };
    auto adding = std::make_shared<Client>();
    auto module = create();
    TOrsenDataModule *raw = module.get();
    // Changes the collection while the clients are being told of the close. It reaches the disk
    // only if the store is written after that round.
    adding->onClose = [raw] {
        raw->PlaylistHandler().PlaylistCollection.Add(QStringLiteral("Late"), QString(), QString());
    };
    module->RegisterClient(throwing);
    module->RegisterClient(adding);
    module.reset();
    TPlaylistHandler store;
    ReadStore(m_store, store);
    EXPECT_EQ(store.PlaylistCollection.IndexOfName(QStringLiteral("Late")), 0);
}

TEST_F(DataModuleTest, TheExitsSecondWriteLeavesAnUnchangedStoreAsTheFirstWroteIt)
{
    struct Client : IOrsenClientCallback {
        std::function<void()> onClose;
        void OnClose() override { onClose(); }
    };
    auto watching = std::make_shared<Client>();
    TStoreIdentity atClose;
    // Takes the file's identity between the exit's two writes: the first comes before the clients
    // are told, the second after them.
    watching->onClose = [&] { atClose = TStoreIdentity::Of(m_store); };
    auto module = create();
    module->PlaylistHandler().PlaylistCollection.Add(QStringLiteral("Kept"), QString(), QString());
    module->RegisterClient(watching);
    module.reset();
    ASSERT_TRUE(atClose.Exists);
    // A second write would have moved a new file into place.
    EXPECT_EQ(TStoreIdentity::Of(m_store), atClose);
    TPlaylistHandler store;
    ReadStore(m_store, store);
    EXPECT_EQ(store.PlaylistCollection.IndexOfName(QStringLiteral("Kept")), 0);
}

TEST_F(DataModuleTest, ShuffleRebuildsTheActiveOrderKeepingTheCurrentEntry)
{
    FakeMainForm form;
    auto module = create();
    module->SetMainForm(&form);
    TPlaylistItem *list =
        module->PlaylistHandler().PlaylistCollection.Add(QStringLiteral("L"), QString(), QString());
    for (int i = 0; i < 12; ++i) {
        const QString file = m_world.File(QStringLiteral("t%1.mp3").arg(i));
        ASSERT_TRUE(zvtest::writeAll(file, "x"));
        const QString none;
        list->EntryCollection.AddEntry(file, none, none, none, none, none, none, none, 0, 0, 0, 0, none, 0);
    }
    // Shuffling is tested from a known state: the order runs from 0 to 11 and entry 7 is the
    // current one.
    list->RebuildSequentialOrder(true);
    list->SetCurrentEntry(list->EntryCollection.GetEntry(7));
    module->SetActivePlaylist(list);

    module->actRandomExecute();
    EXPECT_TRUE(module->Settings().Random);
    EXPECT_TRUE(module->Actions().Checked(TOrsenAction::Random));
    EXPECT_TRUE(form.shuffleDown);
    EXPECT_EQ(list->PlayOrder().Count(), 12);
    EXPECT_EQ(list->CurrentEntry(), list->EntryCollection.GetEntry(7));
    // The order holds entry indexes. Whatever position the current entry has after the shuffle,
    // that position must still lead to index 7.
    EXPECT_EQ(list->PlayOrder()[list->CurrentOrderPosition()], 7);

    // The second call switches shuffle off. The order begins with 0 again, and the current
    // position still leads to 7, so a playing entry is not lost either way.
    module->actRandomExecute();
    EXPECT_FALSE(module->Settings().Random);
    EXPECT_FALSE(form.shuffleDown);
    EXPECT_EQ(list->PlayOrder()[list->CurrentOrderPosition()], 7);
    EXPECT_EQ(list->PlayOrder()[0], 0);
}

TEST_F(DataModuleTest, PlaylistManagerAndContinuousToggleSettingWindowAndButton)
{
    writeSettings([](TOrsenSettings &s) {
        // Starts with the manager switched off, so the first call turns it on and the second turns
        // it off again.
        s.PlaylistManager = false;
        s.PLMWindowState = wsMaximized;
    });
    FakeMainForm form;
    FakeManager first, second;
    auto module = create();
    module->SetMainForm(&form);
    module->RegisterPlaylistManager(&first);
    module->RegisterPlaylistManager(&second);
    module->actPlaylistManagerExecute();
    EXPECT_TRUE(module->Settings().PlaylistManager);
    EXPECT_TRUE(module->Actions().Checked(TOrsenAction::PlaylistManager));
    EXPECT_TRUE(form.managerDown);
    // The state comes from the settings, not from the fake, which itself reports wsNormal.
    EXPECT_EQ(first.shownWithState, wsMaximized);
    EXPECT_TRUE(first.visible && second.visible);
    module->actPlaylistManagerExecute();
    EXPECT_FALSE(form.managerDown);
    EXPECT_FALSE(first.visible || second.visible);

    // Only the flip is checked, so the test does not depend on the value it starts with.
    const bool before = module->Settings().Continious;
    module->actContinuousExecute();
    EXPECT_EQ(module->Settings().Continious, !before);
    EXPECT_EQ(form.continuousDown, !before);
}

TEST_F(DataModuleTest, TranslateKeepsTheStoredFormatAtStartAndTakesTheLanguagesLater)
{
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
    // Neither the default nor the language file's text, so it shows which of them the module is
    // using at each point.
    writeSettings([](TOrsenSettings &s) { s.NowPlayingFormat = QStringLiteral("%title% only"); });
    auto module = create();
    EXPECT_EQ(module->Settings().NowPlayingFormat, QStringLiteral("%title% only"));
    module->Translate();
    // Translate overwrites the stored format with the text of the loaded language. For English
    // that text must equal the built-in default, which the next line checks.
    EXPECT_EQ(module->Settings().NowPlayingFormat, engine->GetText("Orsen", 40));
    EXPECT_EQ(module->Settings().NowPlayingFormat, TOrsenSettings::DefaultNowPlayingFormat());
    engine->LoadLanguageFile(QString());
}

TEST_F(DataModuleTest, PlaylistsAddedElsewhereReachEveryManager)
{
    FakeManager first, second;
    auto module = create();
    EXPECT_EQ(module->PlaylistClientName(), QStringLiteral("OrsenPlayer"));
    module->RegisterPlaylistManager(&first);
    module->RegisterPlaylistManager(&second);
    const QUuid id = QUuid::createUuid();
    // Every registered manager is told, whereas FindPlaylistManager gives the one registered first
    // and moves on to the next when that one leaves.
    module->OnAddPlaylist(id);
    EXPECT_EQ(first.added, QList<QUuid>{id});
    EXPECT_EQ(second.added, QList<QUuid>{id});
    EXPECT_EQ(module->FindPlaylistManager(), &first);
    module->UnregisterPlaylistManager(&first);
    EXPECT_EQ(module->FindPlaylistManager(), &second);
}

// The case of the extension does not matter and only the last one counts, so "a.mp3.txt" is
// refused, as is "mp3" without a dot. "a.wav" is refused as well, although other tests play wav
// files by handing them straight to the player.
TEST(OrsenAudioFiles, SupportedExtensions)
{
    for (const char *name : {"a.mp3", "b.MP2", "c.Ogg", "/x/d.wma"})
        EXPECT_TRUE(TOrsenDataModule::IsSupportedAudioFile(QLatin1String(name))) << name;
    for (const char *name : {"a.flac", "mp3", "a.mp3.txt", "a.wav", ""})
        EXPECT_FALSE(TOrsenDataModule::IsSupportedAudioFile(QLatin1String(name))) << name;
}

} // namespace
