/*
 * Exercises the one TZvGlobal object of the process: its creation and end, its settings, language
 * texts, player link, main window services, data modules and file helpers. Each test starts from a
 * new StartupEnv with a validated account, and TearDown destroys the object again so that no state
 * passes to the next test. The fakes report into state owned or shared by the test, because most
 * of what is checked about them happens when the object finalises or frees them. Stored settings
 * are read back from the key store, not asked of the object that wrote them.
 */
#include "../startup/StartupFixture.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"

#include "platform/LoggerUnit.h"

#include "support/FakeCapitalizer.h"

#include <QTemporaryDir>

#include <stdexcept>

using namespace zvstartup;

// Stand-ins for the database modules: only their addresses matter here.
class TStandardDatabaseDataModule {};
class TManagementDataModule {};
class TAlbumDetailUpdateDataModule {};
class TZelvarDataModule {};
class TGeneralDataModule {};

namespace {

// A player link that notes what is done to it in a record shared with the test. The link itself
// belongs to the global object and may be freed at any step, so the test reads the record and not
// the link afterwards.
struct FakePlayerLink : IZvPlayerLink {
    struct Record {
        QList<bool> told; // every busy state handed to the link
        // A count and not a flag, so that a link finalised twice fails the test as well.
        int finalized = 0;
        bool destroyed = false;
    };
    explicit FakePlayerLink(std::shared_ptr<Record> r, bool hasPlayer = true)
        : record(std::move(r)), player(hasPlayer)
    {
    }
    // The record is still held here, as members go after the destructor's body; the test's own
    // reference then keeps it readable.
    ~FakePlayerLink() override { record->destroyed = true; }
    bool HasPlayer() const override { return player; }
    void SetBusy(bool value) override
    {
        // Thrown before the flag or the record changes, so a refused call leaves IsBusy at its old
        // value and adds nothing to the told states.
        if (failing)
            throw std::runtime_error("player said no");
        busy = value;
        record->told << value;
    }
    bool IsBusy() const override { return busy; }
    void Finalize() override { ++record->finalized; }

    std::shared_ptr<Record> record;
    bool player;
    // Set by a test through a raw pointer once the link has been handed over.
    bool failing = false;
    bool busy = false;
};

// Hands out the addresses of its own members, so the pointers a test gets from the global object
// hold only as long as these modules live.
struct FakeModules : IZvDataModules {
    explicit FakeModules(bool *destroyed) : gone(destroyed) {}
    ~FakeModules() override { *gone = true; }
    TStandardDatabaseDataModule *Standard() override { return &standard; }
    TManagementDataModule *Management() override { return &management; }
    TAlbumDetailUpdateDataModule *AlbumDetail() override { return &detail; }
    TStandardDatabaseDataModule standard;
    TManagementDataModule management;
    TAlbumDetailUpdateDataModule detail;
    // Points to a flag of the test, which has to outlive the modules because the destructor writes
    // through it.
    bool *gone;
};

class ZvGlobalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held by pointer so that TearDown can drop it and a test can put a new one in its place
        // halfway through.
        m_env = std::make_unique<StartupEnv>();
        ASSERT_TRUE(m_env->ok());
        // Taken out after StartupEnv is built, so neither variable is set while the test runs,
        // whatever was there before.
        qunsetenv("ZV_HKCU_FILE");
        qunsetenv("ZV_HKLM_FILE");
        qputenv("ZV_RESOURCES_DIR", QFile::encodeName(m_env->resources()));
        // The cache is shared by the whole process: it is dropped before the account is validated,
        // so that keys read in an earlier test do not answer for this one.
        KeyStore::resetCache();
        // Swallows the messages of the account check; the reporter stays in place until TearDown
        // takes it out.
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount();
    }
    // Also called by a test in mid-run and then again by the framework, so each step has to bear
    // being repeated with no object and no environment left. The object goes first, while its
    // settings and resources still exist.
    void TearDown() override
    {
        TZvGlobal::Destroy();
        TRegistryAccountManager::setErrorReporter({});
        KeyStore::resetCache();
        qunsetenv("ZV_RESOURCES_DIR");
        m_env.reset();
    }

    // Gives -1 both when the key cannot be opened and when the value is missing, so a test can
    // tell "not stored" from a number but not which of the two was absent.
    qint32 storedInteger(const QString &key, const QString &name)
    {
        RegistryKey reg(RegistryHive::CurrentUser, true);
        if (!reg.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\") + key))
            return -1;
        return reg.valueExists(name) ? reg.readInteger(name) : -1;
    }

    std::unique_ptr<StartupEnv> m_env;
};

TEST_F(ZvGlobalTest, OneInstanceFromCreateToDestroy)
{
    EXPECT_EQ(ZvGlobal(), nullptr);
    TZvGlobal *g = TZvGlobal::Create();
    EXPECT_EQ(ZvGlobal(), g);
    // A second Create hands back the living object instead of replacing it, so pointers taken
    // earlier stay good.
    EXPECT_EQ(TZvGlobal::Create(), g);
    EXPECT_FALSE(g->IsBusy());
    EXPECT_FALSE(g->IsPlayerLinkClosed());
    TZvGlobal::Destroy();
    EXPECT_EQ(ZvGlobal(), nullptr);
}

TEST_F(ZvGlobalTest, TheSortingSettingIsRewrittenAtEveryStartAndDecidesTheComparison)
{
    {
        // The inner block ends the key and the batch before Create runs, so the object meets a
        // stored 1 and has to turn it into 2.
        KeyStore::Batch batch;
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences"), false));
        reg.writeInteger(QStringLiteral("Use XP Sorting"), 1);
    }
    TZvGlobal *g = TZvGlobal::Create();
    EXPECT_EQ(storedInteger(QStringLiteral("Preferences"), QStringLiteral("Use XP Sorting")), 2);
    // With 2 stored the digits count as numbers: 2 is less than 10, so track2 comes first.
    EXPECT_LT(g->CompareFileNames(QStringLiteral("track2.mp3"), QStringLiteral("track10.mp3")), 0);
    EXPECT_EQ(g->CompareFileNames(QStringLiteral("a.mp3"), QStringLiteral("a.mp3")), 0);

    g->Settings().SetUseXPSorting(0);
    // With 0 the names are compared character by character: "2" is greater than the "1" of "10",
    // so the same pair changes order.
    EXPECT_GT(g->CompareFileNames(QStringLiteral("track2.mp3"), QStringLiteral("track10.mp3")), 0);
}

TEST_F(ZvGlobalTest, AFirstStartWithoutSettingsBranchStillGetsItsSortingSetting)
{
    // SetUp has already validated the account. Everything is taken down and built again without
    // that step, which leaves a key store without the settings branch.
    TearDown();
    m_env = std::make_unique<StartupEnv>();
    qputenv("ZV_RESOURCES_DIR", QFile::encodeName(m_env->resources()));
    KeyStore::resetCache();
    TZvGlobal *g = nullptr;
    ASSERT_NO_THROW(g = TZvGlobal::Create());
    // Create neither throws nor stores the setting here; it can be written only once the account
    // check below has made the branch.
    EXPECT_EQ(storedInteger(QStringLiteral("Preferences"), QStringLiteral("Use XP Sorting")), -1);
    // TearDown above removed the silent reporter, so it is set again before the second check.
    TRegistryAccountManager::setErrorReporter([](const QString &) {});
    TRegistryAccountManager::ValidateAccount();
    g->StoreSortingSetting();
    EXPECT_EQ(storedInteger(QStringLiteral("Preferences"), QStringLiteral("Use XP Sorting")), 2);
}

TEST_F(ZvGlobalTest, DisplayDefaultsAreCaseSensitive)
{
    TZvGlobal *g = TZvGlobal::Create();
    struct Case {
        // Pointers to the paired methods let one loop check album, artist and genre by the same
        // rules.
        QString (TZvGlobal::*toDisplay)(const QString &) const;
        QString (TZvGlobal::*fromDisplay)(const QString &) const;
        const char *placeholder;
    };
    // The placeholders are compared letter for letter, so they have to be spelled as the program
    // spells them.
    const Case cases[] = {
        {&TZvGlobal::AlbumOrDefault, &TZvGlobal::AlbumFromDisplay, "[Untitled Album]"},
        {&TZvGlobal::ArtistOrDefault, &TZvGlobal::ArtistFromDisplay, "[Untitled Artist]"},
        {&TZvGlobal::GenreOrDefault, &TZvGlobal::GenreFromDisplay, "[Unnamned Genre]"},
    };
    for (const Case &c : cases) {
        const QString placeholder = QString::fromLatin1(c.placeholder);
        SCOPED_TRACE(c.placeholder);
        EXPECT_EQ((g->*c.toDisplay)(QString()), placeholder);
        EXPECT_EQ((g->*c.toDisplay)(QStringLiteral("Blue")), QStringLiteral("Blue"));
        EXPECT_EQ((g->*c.fromDisplay)(placeholder), QString());
        // A placeholder in lower case is taken for a name the user typed and comes back unchanged,
        // not as empty.
        EXPECT_EQ((g->*c.fromDisplay)(placeholder.toLower()), placeholder.toLower());
        EXPECT_EQ((g->*c.fromDisplay)(QStringLiteral("Blue")), QStringLiteral("Blue"));
    }
    EXPECT_EQ(g->VariousArtistsText(), QStringLiteral("Various Artists"));
    // Without a capitalizer the text passes through even when capitalizing is asked for.
    EXPECT_EQ(g->ApplyCapitalizer(true, QStringLiteral("abc")), QStringLiteral("abc"));
    g->SetCapitalizer(zvtest::fakeCapitalizer([](const QString &t) { return t.toUpper(); }));
    EXPECT_EQ(g->ApplyCapitalizer(true, QStringLiteral("abc")), QStringLiteral("ABC"));
    EXPECT_EQ(g->ApplyCapitalizer(false, QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST_F(ZvGlobalTest, TextsComeFromTheActiveLanguageFileByCategory)
{
    TTranslationManager m;
    TCategoryItem tags;
    tags.Category = QStringLiteral("TagNames");
    tags.StringsCollection = {{1, QStringLiteral("ID3v1")}, {2, QStringLiteral("ID3v2")}};
    TCategoryItem misc;
    misc.Category = QStringLiteral("Misc Strings");
    misc.StringsCollection = {{33, QStringLiteral("&Next >")}};
    m.CategoriesCollection = {tags, misc};
    const QString file = m_env->home().file(QStringLiteral("texts.etf"));
    m.SaveToFile(file);

    TZvGlobal *g = TZvGlobal::Create();
    // A file that is not there leaves no texts loaded, and a lookup then gives an empty string
    // instead of throwing.
    g->GetTranslationEngine()->LoadLanguageFile(m_env->home().file(QStringLiteral("missing.etf")));
    EXPECT_EQ(g->GetMiscText(33), QString()); // no file loaded

    g->GetTranslationEngine()->LoadLanguageFile(file);
    // The method counts from 0 and the file from 1: index 0 finds the entry with number 1.
    EXPECT_EQ(g->GetTagNameText(0), QStringLiteral("ID3v1"));
    EXPECT_EQ(g->GetTagNameText(1), QStringLiteral("ID3v2"));
    EXPECT_EQ(g->GetMiscText(33), QStringLiteral("&Next >"));
    EXPECT_EQ(g->GetCDDBText(1), QString()); // category absent
    // An absent category gives an empty text, but a missing number in a category that exists
    // throws. Index 2 below asks for number 3, one past the two tag names.
    EXPECT_THROW(g->GetMiscText(34), EETE);
    EXPECT_THROW(g->GetTagNameText(2), EETE);
}

TEST_F(ZvGlobalTest, TheLinkKeepsTheBusyStateWithOrWithoutAPlayerAndClosingDropsIt)
{
    TZvGlobal *g = TZvGlobal::Create();
    g->SetBusy(true); // no link at all
    EXPECT_TRUE(g->IsBusy());

    auto first = std::make_shared<FakePlayerLink::Record>();
    g->SetPlayerLink(std::make_unique<FakePlayerLink>(first, /*hasPlayer*/ false));
    EXPECT_EQ(first->told, QList<bool>{true}); // handed the state it takes over
    g->SetBusy(false);                         // no player, still the link's to keep
    EXPECT_EQ(first->told, (QList<bool>{true, false}));
    EXPECT_FALSE(g->IsBusy());

    auto second = std::make_shared<FakePlayerLink::Record>();
    auto link = std::make_unique<FakePlayerLink>(second);
    // The global object takes the ownership; this pointer is good only until the link is closed
    // below.
    FakePlayerLink *held = link.get();
    g->SetPlayerLink(std::move(link));
    EXPECT_EQ(first->finalized, 1); // the replaced link was finalised and freed
    EXPECT_TRUE(first->destroyed);
    // The busy state was false when this link took over, so false is the first thing it hears.
    EXPECT_EQ(second->told, QList<bool>{false});
    // The player marks the client busy through the link: the global object sees it.
    held->SetBusy(true);
    EXPECT_TRUE(g->IsBusy());

    g->SetPlayerLinkClosed(true);
    EXPECT_TRUE(g->IsPlayerLinkClosed());
    EXPECT_EQ(second->finalized, 1);
    EXPECT_TRUE(second->destroyed);
    EXPECT_EQ(g->PlayerLink(), nullptr);
    EXPECT_TRUE(g->IsBusy()); // the state outlives the link
    g->SetBusy(false);
    EXPECT_FALSE(g->IsBusy());
    // The last SetBusy(false) is not in the list: after closing, the global object keeps the state
    // itself.
    EXPECT_EQ(second->told, (QList<bool>{false, true}));
}

TEST_F(ZvGlobalTest, APlayerErrorOnBusyKeepsTheOldFlag)
{
    TZvGlobal *g = TZvGlobal::Create();
    auto record = std::make_shared<FakePlayerLink::Record>();
    auto link = std::make_unique<FakePlayerLink>(record);
    FakePlayerLink *held = link.get();
    g->SetPlayerLink(std::move(link));
    // Set only after the handover, because SetPlayerLink itself calls SetBusy on the new link and
    // would throw there.
    held->failing = true;
    EXPECT_THROW(g->SetBusy(true), std::runtime_error);
    EXPECT_FALSE(g->IsBusy());
    // Destroyed here and not left to TearDown, so that the record can show that a link which threw
    // is still finalised once and freed.
    TZvGlobal::Destroy();
    EXPECT_EQ(record->finalized, 1);
    EXPECT_TRUE(record->destroyed);
}

TEST_F(ZvGlobalTest, MainWindowServicesSayInTheJournalWhileTheMainWindowHasNotSetThem)
{
    TZvGlobal *g = TZvGlobal::Create();
    QTemporaryDir dir;
    Logger::startJournal(dir.path(), QStringLiteral("services"));
    EXPECT_EQ(g->GetMainDataModule(), nullptr);
    EXPECT_EQ(g->GetGeneralDataModule(), nullptr);
    g->RefreshDatabaseView();
    g->UpdateAlbumsOfFiles(QStringLiteral("/m/a.mp3"));
    // The name is asked of the running journal, before it is stopped; the file is read after that.
    const QString path = Logger::journal()->fileName();
    Logger::stopJournal();
    const QString journal = QString::fromUtf8(zvtest::readAll(path));
    // UpdateAlbumsOfFiles needs two services and warns about each by its own name, so four calls
    // leave five warnings.
    for (const char *service : {"GetMainDataModule", "GetGeneralDataModule", "RefreshDatabaseView",
                                "UpdateAlbumsOfFiles (batch lists)", "UpdateAlbumsOfFiles (album details)"})
        EXPECT_TRUE(
            journal.contains(QStringLiteral("[Warning] %1: the main window has not set this service yet")
                                 .arg(QLatin1String(service))))
            << service << "\n"
            << journal.toStdString();
}

TEST_F(ZvGlobalTest, MainWindowServicesAreReachedThroughTheGlobalObject)
{
    TZvGlobal *g = TZvGlobal::Create();
    TZelvarDataModule library;
    TGeneralDataModule general;
    QStringList calls;
    TMainWindowServices services;
    // These refer to locals of the test, so they must not be called after it returns.
    services.MainDataModule = [&] { return &library; };
    services.GeneralDataModule = [&] { return &general; };
    services.RefreshDatabaseView = [&] { calls << QStringLiteral("refresh"); };
    services.ClearBatchLists = [&] { calls << QStringLiteral("clear"); };
    services.UpdateAlbumDetails = [&](const QStringList &files) {
        calls << QStringLiteral("details:") + files.join(QLatin1Char(','));
    };
    g->SetMainWindowServices(services);

    EXPECT_EQ(g->GetMainDataModule(), &library);
    EXPECT_EQ(g->GetGeneralDataModule(), &general);
    g->RefreshDatabaseView();
    EXPECT_EQ(calls, QStringList{QStringLiteral("refresh")});

    struct Case {
        const char *name;
        const char *list;
        QStringList expected;
    };
    // A carriage return, a line feed or both end a line, a break at the end adds no empty entry,
    // and the blank in "b c.mp3" does not split the name. The lists are cleared before the details
    // are updated, and an empty list brings no details call.
    const Case cases[] = {
        {"lines", "/m/a.mp3\r\n/m/b c.mp3\n/m/d.mp3\r", {"clear", "details:/m/a.mp3,/m/b c.mp3,/m/d.mp3"}},
        {"one without a break", "/m/a.mp3", {"clear", "details:/m/a.mp3"}},
        {"empty: the lists are still cleared", "", {"clear"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // An event waiting before the call is handled by it.
        bool handled = false;
        // A queued call runs only when events are processed. Nothing else in the loop does so, so
        // the flag shows that UpdateAlbumsOfFiles did.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { handled = true; }, Qt::QueuedConnection);
        g->UpdateAlbumsOfFiles(QString::fromUtf8(c.list));
        EXPECT_EQ(calls, c.expected);
        EXPECT_TRUE(handled);
    }
}

TEST_F(ZvGlobalTest, DataModulesComeFromTheFactoryAndGoWithTheGlobalObject)
{
    TZvGlobal *g = TZvGlobal::Create();
    EXPECT_EQ(g->GetStandardDataModule(), nullptr);
    g->CreateDataModules(); // no factory: still none
    EXPECT_EQ(g->GetStandardDataModule(), nullptr);

    bool destroyed = false;
    int made = 0;
    g->SetDataModuleFactory([&] {
        ++made;
        return std::make_unique<FakeModules>(&destroyed);
    });
    g->CreateDataModules();
    EXPECT_EQ(made, 1);
    ASSERT_NE(g->GetStandardDataModule(), nullptr);
    EXPECT_NE(g->GetManagementDataModule(), nullptr);
    EXPECT_NE(g->GetAlbumDetailDataModule(), nullptr);
    TZvGlobal::Destroy();
    EXPECT_TRUE(destroyed);
}

TEST_F(ZvGlobalTest, TheCapitalizerComesFromTheFactoryAndGoesAfterTheDataModules)
{
    // Counts the living capitalizers and notes, when one is freed, whether the data modules had
    // gone by then. It reads that through a reference, so it sees the flag as it is at that
    // moment.
    struct Counted : zvtest::FakeCapitalizer {
        Counted(int &alive, const bool &modulesGone, QStringList &order)
            : FakeCapitalizer([](const QString &t) { return t.toUpper(); }), alive(alive),
              modulesGone(modulesGone), order(order)
        {
            ++alive;
        }
        ~Counted() override
        {
            --alive;
            order << (modulesGone ? QStringLiteral("after the modules") : QStringLiteral("before the modules"));
        }
        int &alive;
        const bool &modulesGone;
        QStringList &order;
    };
    int alive = 0;
    bool destroyed = false;
    QStringList order;
    // Set before Create, which already makes the first capitalizer. The factory is static and so
    // does not go with the object.
    TZvGlobal::SetCapitalizerFactory([&]() -> std::unique_ptr<ICapitalizer> {
        return std::make_unique<Counted>(alive, destroyed, order);
    });
    TZvGlobal *g = TZvGlobal::Create();
    EXPECT_EQ(alive, 1);
    ASSERT_NE(g->GetCapitalizer(), nullptr);
    EXPECT_EQ(g->ApplyCapitalizer(true, QStringLiteral("abc")), QStringLiteral("ABC"));
    EXPECT_EQ(g->ApplyCapitalizer(false, QStringLiteral("abc")), QStringLiteral("abc"));

    // Freed with a main window's data modules; the next modules bring a new one.
    g->FreeCapitalizer();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(g->ApplyCapitalizer(true, QStringLiteral("abc")), QStringLiteral("abc"));
    g->SetDataModuleFactory([&] { return std::make_unique<FakeModules>(&destroyed); });
    g->CreateDataModules();
    EXPECT_EQ(alive, 1);
    g->CreateDataModules(); // one at a time
    EXPECT_EQ(alive, 1);

    // FreeCapitalizer already left an entry, made while no modules had been destroyed; it is
    // cleared so that the list shows Destroy alone.
    order.clear();
    TZvGlobal::Destroy();
    // The factory captured locals of this test and would otherwise be used by the next Create.
    TZvGlobal::SetCapitalizerFactory({});
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(order, QStringList{QStringLiteral("after the modules")});
}

TEST_F(ZvGlobalTest, StatesAndLanguageFileNames)
{
    TZvGlobal *g = TZvGlobal::Create();
    struct Case {
        const char *strings;
        const char *style;
    };
    // Only the exact lower-case native.etf gives "mpega"; Native.etf is treated like any other
    // name here.
    for (const Case c :
         {Case{"/x/languages/native.etf", "mpega"}, Case{"/x/languages/english.etf", "mpegager"},
          Case{"/x/languages/Native.etf", "mpegager"}}) {
        g->SetStringsFileName(QString::fromLatin1(c.strings));
        EXPECT_EQ(g->GetMPEGReportStyleName(), QString::fromLatin1(c.style)) << c.strings;
    }
    g->SetResourcesFileName(QStringLiteral("/x/languages/english.res"));
    EXPECT_EQ(g->ResourcesFileName(), QStringLiteral("/x/languages/english.res"));

    g->SetMiniPlayerTimeMode(2);
    // The setter writes straight to the key store, with no separate step to save.
    EXPECT_EQ(storedInteger(QStringLiteral("Preferences"), QStringLiteral("Miniplayer Time Mode")), 2);
    EXPECT_EQ(g->GetMiniPlayerTimeMode(), 2);

    g->SetTipIndex(17);
    EXPECT_EQ(g->TipIndex(), 17);
    EXPECT_EQ(g->FallbackPlayFile(), QString());
    // Both sides are cleaned so that a trailing or doubled slash makes no difference.
    EXPECT_EQ(QDir::cleanPath(g->PluginFolder()),
              QDir::cleanPath(m_env->resources(QStringLiteral("plugins"))));
    EXPECT_EQ(g->GetPluginCount(), 0);
}

TEST_F(ZvGlobalTest, CacheCleanersDeleteOnlyTheirFiles)
{
    TZvGlobal *g = TZvGlobal::Create();
    const QString cache = g->Settings().GetCachePath();
    ASSERT_TRUE(QDir().mkpath(cache));
    // Includes a hidden file, which a plain folder listing leaves out, and one made read-only
    // below; both have to go.
    const QStringList pictures = {"a.jpg", "b.jpeg", "c.png", "d.gif", "e.bmp", ".hidden.jpg", "locked.png"};
    const QStringList lyrics = {"~song.L3", "~other.L3"};
    // Near misses: a lyrics name without the tilde, a tilde with another extension, and a picture
    // extension that is not the last one.
    const QStringList others = {"keep.txt", "song.L3", "~tag00001.ID3", "photo.jpg.bak"};
    for (const QString &name : pictures + lyrics + others)
        ASSERT_TRUE(zvtest::writeAll(QDir(cache).filePath(name), "x"));
    QFile::setPermissions(QDir(cache).filePath(QStringLiteral("locked.png")), QFileDevice::ReadOwner);

    g->ClearCachedPictures();
    for (const QString &name : pictures)
        EXPECT_FALSE(QFileInfo::exists(QDir(cache).filePath(name))) << name.toStdString();
    // The picture cleaner has to leave the lyrics files as well, since each cleaner has its own
    // patterns.
    for (const QString &name : lyrics + others)
        EXPECT_TRUE(QFileInfo::exists(QDir(cache).filePath(name))) << name.toStdString();

    g->DeleteLyricsCacheFiles();
    for (const QString &name : lyrics)
        EXPECT_FALSE(QFileInfo::exists(QDir(cache).filePath(name))) << name.toStdString();
    for (const QString &name : others)
        EXPECT_TRUE(QFileInfo::exists(QDir(cache).filePath(name))) << name.toStdString();
}

TEST_F(ZvGlobalTest, HelpersOfTheDesignKeepTheirRules)
{
    EXPECT_EQ(TZvGlobal::EscapeXML(QStringLiteral("a<b & c"), false), QStringLiteral("a&lt;b &amp; c"));
    EXPECT_EQ(TZvGlobal::UnescapeXML(QStringLiteral("a&lt;b &amp; c")), QStringLiteral("a<b & c"));
    // Code 233 becomes a decimal reference while 150 below stays as it is, so being above 127 is
    // not enough to be escaped.
    EXPECT_EQ(TZvGlobal::EscapeXML(QString(QChar(233)), false), QStringLiteral("&#233;"));
    EXPECT_EQ(TZvGlobal::EscapeXML(QString(QChar(150)), false), QString(QChar(150)));
    // The first size is exactly 1024 MB and is still given in MB. The next is one MB more, 1025
    // MB, and is given as 1 GB, so the unit changes only above 1024.
    EXPECT_EQ(TZvGlobal::FormatFileSize(false, 1073741824), QStringLiteral("1024 MB"));
    EXPECT_EQ(TZvGlobal::FormatFileSize(false, 1074790400), QStringLiteral("1 GB"));
    EXPECT_EQ(TZvGlobal::ReplaceIllegalFileNameChars(QStringLiteral("a/b:c?"), QStringLiteral("_")),
              QStringLiteral("a_b_c_"));
    const QImage wide(200, 100, QImage::Format_RGB32);
    // Scaled evenly, 200 by 100 would come to 100 by 50; the result has to fill the whole box of
    // 100 by 100 instead.
    const QImage boxed = TZvGlobal::ResizePicture(wide, true, 100, 100, false);
    EXPECT_EQ(boxed.size(), QSize(100, 100));
}

} // namespace
