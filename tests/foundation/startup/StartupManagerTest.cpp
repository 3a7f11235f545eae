/*
 * Runs the program's start inside the test process, against a copied resource tree in a temporary
 * home, and checks the exit code, the messages and the windows made. SetUp replaces the static
 * hooks of TStartupManager and MessageService; a test then breaks one thing and calls Execute, or
 * calls a single check directly. The fixture's window factory queues a quit, so a start that
 * succeeds leaves its event loop at once. Hooks, global object and key store cache are shared by
 * the whole process, so TearDown resets them before it lets go of the home.
 */
#include "StartupFixture.h"

#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/SettingsOnClose.h"
#include "foundation/core/TranslationEngine.h"
#include "support/FullDisk.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScopeGuard>
#include <QTimer>

#include <functional>
#include <stdexcept>

using namespace zvstartup;

namespace {

const QString kRestoreHint =
    QStringLiteral("\rYou must restore this file to be able to start Zelvar 2 again");

// Some tests call TearDown and SetUp themselves to get a fresh home for each case, so both must
// bear being run repeatedly. Neither clears m_messages or m_windowsMade; such loops do that
// themselves where they rely on it.
class StartupManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, because the resource folder and the key store read further down depend on
        // this home.
        m_env = std::make_unique<StartupEnv>();
        ASSERT_TRUE(m_env->ok());
        qunsetenv("ZV_HKCU_FILE");
        qunsetenv("ZV_HKLM_FILE");
        qputenv("ZV_RESOURCES_DIR", QFile::encodeName(m_env->resources()));
        // The key store keeps what it has read. Without the reset, values from the previous test's
        // home could still be seen.
        KeyStore::resetCache();
        // Collects messages instead of showing them, dropping the title. The handler captures the
        // fixture, so TearDown must remove it before the fixture is gone.
        MessageService::setHandler([this](TMessageKind kind, const QString &, const QString &text) {
            m_messages.push_back({kind, text});
        });
        // An empty text means that the playlist object could be created, so by default this check
        // passes without loading anything.
        TStartupManager::setPlaylistObjectCheck([] { return QString(); });
        TStartupManager::setLibraryFolders({stagedLibraries()});
        TStartupManager::setMainWindowFactory([this] {
            ++m_windowsMade;
            auto *w = new QMainWindow;
            // Queued now but run only once an event loop spins, so Execute gets as far as its main
            // loop and then returns.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return w;
        });
    }

    void TearDown() override
    {
        // An empty function brings back the built-in behaviour, which two tests below use on
        // purpose.
        TStartupManager::setMainWindowFactory({});
        TStartupManager::setPlaylistObjectCheck({});
        TStartupManager::setLibraryFolders({});
        MessageService::setHandler({});
        TRegZelvar::setErrorReporter({});
        TZvGlobal::Destroy();
        KeyStore::resetCache();
        qunsetenv("ZV_RESOURCES_DIR");
        // Last, so that the global object and the key store are dealt with while their home still
        // exists.
        m_env.reset();
    }

    QStringList messageTexts() const
    {
        QStringList out;
        for (const Message &m : m_messages)
            out << m.text;
        return out;
    }

    QString userValue(const QString &key, const QString &name)
    {
        // Drops the cached values, so that the answer comes from the file on disk and shows what
        // was really stored.
        KeyStore::resetCache();
        RegistryKey reg(RegistryHive::CurrentUser, true);
        // A missing key gets a text of its own, to keep it apart from a value that is missing or
        // empty.
        if (!reg.openKeyReadOnly(key))
            return QStringLiteral("<no key>");
        return reg.readString(name);
    }

    std::unique_ptr<StartupEnv> m_env;
    QList<Message> m_messages;
    int m_windowsMade = 0;
};

// One way to damage the files. breakIt gets the fresh environment before Execute runs, and message
// is the expected text without the restore hint.
struct FileCase {
    const char *name;
    std::function<void(StartupEnv &)> breakIt;
    const char *message;
};

TEST_F(StartupManagerTest, EachMissingFileShowsItsMessageAndEndsWithoutWindow)
{
    const QList<FileCase> cases = {
        {"strings file", [](StartupEnv &e) { QFile::remove(e.languages(QStringLiteral("english.etf"))); },
         "Strings file not found."},
        {"index names no strings file",
         [](StartupEnv &e) {
             // The index is well formed but names a folder instead of a file. That must be
             // reported just like a missing strings file.
             writeIndex(e.languages(QStringLiteral("eng_trindex.xml")), QStringLiteral("../"),
                        QStringLiteral("english.res"));
         },
         "Strings file not found."},
        {"resources file", [](StartupEnv &e) { QFile::remove(e.languages(QStringLiteral("english.res"))); },
         "Resources file not found."},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls these once for the whole test, but each case needs undamaged files.
        // The first pass simply replaces the environment made by the framework.
        TearDown();
        SetUp();
        m_messages.clear();
        m_windowsMade = 0;
        c.breakIt(*m_env);
        EXPECT_EQ(TStartupManager::Execute(), TStartupManager::ExitCheckFailed);
        ASSERT_EQ(m_messages.size(), 1) << messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m_messages[0].kind, TMessageKind::Information);
        // The hint follows the file's message after a carriage return, the line break used in
        // these messages.
        EXPECT_EQ(m_messages[0].text, QString::fromLatin1(c.message) + kRestoreHint);
        EXPECT_EQ(m_windowsMade, 0);
        // A start stopped by one of these files must not have made the standard database already.
        EXPECT_FALSE(QFileInfo(m_env->dataFolder() + QStringLiteral("/zelvar2.mdb")).isFile());
    }
}

// The standard database cannot be made: the message names the file, and what stands in
// the way of its folder (a file where the folder belongs, a link to nothing) with what to
// do about it; nothing the user has is touched.
TEST_F(StartupManagerTest, AMissingStandardDatabaseIsNamedWithWhatStandsInItsPlace)
{
    struct Case {
        const char *name;
        std::function<void(StartupEnv &)> breakIt;
        // The text after the file's line, with {folder}, {parent}, {template} and {target}.
        QString tail;
    };
    // Shared by the two cases where a plain file occupies a folder's place.
    const QString moveAside =
        QStringLiteral(". Move that aside, and Zelvar 2 makes the folder when it starts again.");
    const QList<Case> cases = {
        {"database and template missing",
         [](StartupEnv &e) { QFile::remove(e.resources(QStringLiteral("zelvar2.dat"))); },
         QStringLiteral("You must restore this file to be able to start Zelvar 2 again")},
        {"template cannot be copied",
         [](StartupEnv &e) {
             // A folder in the template's place: it exists, but no copy can be made of it.
             QFile::remove(e.resources(QStringLiteral("zelvar2.dat")));
             QDir().mkpath(e.resources(QStringLiteral("zelvar2.dat")));
         },
         QStringLiteral(
             "You must restore this file to be able to start Zelvar 2 again\r\rIts template {template} could "
             "not be copied: ")},
        {"data folder is a file",
         [](StartupEnv &e) {
             // Only the parent folder is made, so that the last part of the path is free for a
             // file.
             QDir().mkpath(QFileInfo(e.dataFolder()).path());
             ASSERT_TRUE(zvtest::writeAll(e.dataFolder(), "the user's notes"));
         },
         QStringLiteral("It cannot be there: {folder} is a file, where a folder belongs") + moveAside},
        {"a folder above it is a file",
         [](StartupEnv &e) {
             // Two levels up: for data/Calverin Design/Zelvar2 this makes only data, and the file
             // then takes the place of Calverin Design.
             QDir().mkpath(QFileInfo(QFileInfo(e.dataFolder()).path()).path());
             ASSERT_TRUE(zvtest::writeAll(QFileInfo(e.dataFolder()).path(), "the user's notes"));
         },
         QStringLiteral("It cannot be there: {parent} is a file, where a folder belongs") + moveAside},
        {"data folder is a link to nothing",
         [](StartupEnv &e) {
             QDir().mkpath(QFileInfo(e.dataFolder()).path());
             // The target is never created. The link itself can be seen, but a test for existence,
             // which follows the link, says no.
             ASSERT_TRUE(QFile::link(e.home().file(QStringLiteral("unplugged/Zelvar2")), e.dataFolder()));
         },
         QStringLiteral(
             "It cannot be there: {folder} is a link to {target}, which does not exist. If that lies on a "
             "drive "
             "that is not connected, connect it; otherwise move the link aside, and Zelvar 2 makes "
             "the folder when it starts again.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_messages.clear();
        c.breakIt(*m_env);
        const QString folder = QDir::cleanPath(m_env->dataFolder());
        const QFileInfo before(folder);
        // Read before the start, so that the comparison at the end can show that the user's file
        // was left alone. It stays empty in the cases without such a file.
        const QByteArray bytes = before.isFile() ? zvtest::readAll(folder) : QByteArray();

        EXPECT_EQ(TStartupManager::Execute(), TStartupManager::ExitCheckFailed);
        ASSERT_EQ(TStartupManager::DataFolder(), folder);
        ASSERT_EQ(m_messages.size(), 1) << messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m_messages[0].kind, TMessageKind::Information);
        QString tail = c.tail;
        // The paths differ from run to run with the temporary home, so they are filled in only
        // now. Placeholders that a case does not use are simply not found.
        tail.replace(QStringLiteral("{folder}"), folder)
            .replace(QStringLiteral("{parent}"), QFileInfo(folder).path())
            .replace(QStringLiteral("{template}"), m_env->resources(QStringLiteral("zelvar2.dat")))
            .replace(QStringLiteral("{target}"), m_env->home().file(QStringLiteral("unplugged/Zelvar2")));
        const QString expected = QStringLiteral("Main database not found:\r\r%1\r\r")
                                     .arg(folder + QStringLiteral("/zelvar2.mdb")) +
                                 tail;
        // Only the beginning is compared, because the case of the template that cannot be copied
        // ends with a reason that is not spelled out here.
        EXPECT_TRUE(m_messages[0].text.startsWith(expected))
            << m_messages[0].text.toStdString() << "\n---- expected ----\n"
            << expected.toStdString();
        EXPECT_EQ(m_windowsMade, 0);
        // Applies only where a file stood in the data folder's place; the link is covered by the
        // check that follows.
        if (before.isFile())
            EXPECT_EQ(zvtest::readAll(folder), bytes);
        EXPECT_EQ(QFileInfo(folder).isSymLink(), before.isSymLink());
    }
}

TEST_F(StartupManagerTest, CopiesTheStandardDatabaseFromItsTemplateAndStarts)
{
    const QString database = m_env->dataFolder() + QStringLiteral("/zelvar2.mdb");
    ASSERT_FALSE(QFileInfo::exists(database));
    // An installed template is read-only; the user's copy must not be.
    QFile::setPermissions(m_env->resources(QStringLiteral("zelvar2.dat")), QFileDevice::ReadOwner);

    EXPECT_EQ(TStartupManager::Execute(), TStartupManager::ExitOk);
    EXPECT_TRUE(m_messages.isEmpty()) << messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_windowsMade, 1);
    ASSERT_TRUE(QFileInfo(database).isFile());
    // The copy must match the template byte for byte.
    EXPECT_EQ(zvtest::readAll(database), zvtest::readAll(m_env->resources(QStringLiteral("zelvar2.dat"))));
    // QFile::copy hands the source's permissions on to the copy, so copying a read-only template
    // that way is not enough: the owner's write permission has to be added afterwards.
    EXPECT_TRUE(QFileInfo(database).permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(TStartupManager::StandardDatabasePath(), QDir::cleanPath(database));
}

TEST_F(StartupManagerTest, AnExistingStandardDatabaseIsNeverReplaced)
{
    QDir().mkpath(m_env->dataFolder());
    const QString database = m_env->dataFolder() + QStringLiteral("/zelvar2.mdb");
    ASSERT_TRUE(zvtest::writeAll(database, "the user's own data"));
    // With the template gone as well, success can only mean that the existing database was
    // accepted without any attempt to copy.
    QFile::remove(m_env->resources(QStringLiteral("zelvar2.dat")));

    EXPECT_TRUE(TStartupManager::RestoreStandardDatabase());
    EXPECT_EQ(zvtest::readAll(database), QByteArray("the user's own data"));
}

TEST_F(StartupManagerTest, AnOldTranslationFallsBackToTheNativeFileAndResetsTheLanguageIndex)
{
    // Version 1.70 counts as too old; the next test shows that 1.761 does as well.
    writeTranslation(m_env->languages(QStringLiteral("old.etf")), QStringLiteral("1.70"));
    const QString oldIndex = m_env->languages(QStringLiteral("old_trindex.xml"));
    writeIndex(oldIndex, QStringLiteral("old.etf"), QStringLiteral("english.res"));
    {
        // The inner block closes the key and the batch before Execute looks up the language
        // setting.
        KeyStore::Batch batch;
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\SOFTWARE\\Calverin Design\\Zelvar2\\Preferences"), true));
        reg.writeString(QStringLiteral("Language File"), oldIndex);
    }

    EXPECT_EQ(TStartupManager::Execute(), TStartupManager::ExitOk);
    // One message and no more: the fallback is announced, and the start then goes on to its
    // window.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].text.startsWith(
        QStringLiteral("The active translation file is to old.\r\nThe default language will be used.")))
        << m_messages[0].text.toStdString();
    EXPECT_EQ(m_windowsMade, 1);
    ASSERT_NE(ZvGlobal(), nullptr);
    // Only the strings come from the native file. The resources file is still found, under the
    // name english.res.
    EXPECT_EQ(QFileInfo(ZvGlobal()->StringsFileName()).fileName(), QStringLiteral("native.etf"));
    EXPECT_EQ(QFileInfo(ZvGlobal()->ResourcesFileName()).fileName(), QStringLiteral("english.res"));
    EXPECT_EQ(ZvGlobal()->GetMPEGReportStyleName(), QStringLiteral("mpega"));
    // The setting on disk now points to the English index, so the next start does not meet the old
    // translation again. Both sides are cleaned, so that a different spelling of the same path
    // does not matter.
    EXPECT_EQ(QDir::cleanPath(userValue(QStringLiteral("\\SOFTWARE\\Calverin Design\\Zelvar2\\Preferences"),
                                        QStringLiteral("Language File"))),
              QDir::cleanPath(m_env->languages(QStringLiteral("eng_trindex.xml"))));
}

TEST_F(StartupManagerTest, WithBothTranslationsTooOldTheUserSeesTwoMessagesAndTheProgramEnds)
{
    writeTranslation(m_env->languages(QStringLiteral("english.etf")), QStringLiteral("1.5"));
    // The native file is what the start falls back to, so making it too old as well leaves nothing
    // to use. The first message is about the active file, the second about the failed fallback.
    writeTranslation(m_env->languages(QStringLiteral("native.etf")), QStringLiteral("1.761"));

    EXPECT_EQ(TStartupManager::Execute(), TStartupManager::ExitCheckFailed);
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_TRUE(m_messages[0].text.startsWith(QStringLiteral("The active translation file is to old.")));
    EXPECT_EQ(m_messages[1].text,
              QStringLiteral("Could not find a proper language file.\rPlease reninstall Zelvar 2"));
    EXPECT_EQ(m_windowsMade, 0);
}

TEST_F(StartupManagerTest, AVersionTextThatIsNoNumberIsAnUnexpectedError)
{
    writeTranslation(m_env->languages(QStringLiteral("english.etf")), QStringLiteral("1.7.6"));
    // Two points make 1.7.6 no number. It is neither taken as 1.7 nor treated as an old version:
    // the exception leaves Execute, and the caller has to handle it without a message having been
    // shown.
    EXPECT_THROW(TStartupManager::Execute(), std::runtime_error);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(m_windowsMade, 0);
}

TEST_F(StartupManagerTest, TranslationVersionReadsSystemOne)
{
    struct Case {
        const char *version; // null: no System 1 at all
        // Not looked at when throws is set, hence the 0 in those cases.
        double expected;
        bool throws;
    };
    // Spaces around the number are accepted, and a file without a System category counts as 1.0,
    // lower than the 1.70 refused in an earlier test.
    const Case cases[] = {
        {"1.762", 1.762, false}, {"1.70", 1.70, false}, {" 2.0 ", 2.0, false},
        {nullptr, 1.0, false},   {"1.7.6", 0, true},    {"one", 0, true},
    };
    // One engine loads every file in turn, so each load must replace the last. If strings were
    // kept, the case without a version would report 2.0 from the case before it instead of 1.0.
    auto engine = TTranslationEngine::Create();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version ? c.version : "(none)");
        const QString file = m_env->home().file(QStringLiteral("v.etf"));
        if (c.version) {
            writeTranslation(file, QString::fromLatin1(c.version));
        } else {
            TTranslationManager m;
            TCategoryItem other;
            // The file does hold a string with number 1, but in another category, so a lookup by
            // number alone would be caught.
            other.Category = QStringLiteral("Misc Strings");
            other.StringsCollection.push_back({1, QStringLiteral("x")});
            m.CategoriesCollection.push_back(other);
            m.SaveToFile(file);
        }
        engine->LoadLanguageFile(file);
        if (c.throws)
            EXPECT_THROW(TStartupManager::TranslationVersion(*engine), std::runtime_error);
        else
            EXPECT_DOUBLE_EQ(TStartupManager::TranslationVersion(*engine), c.expected);
    }
}

TEST_F(StartupManagerTest, ComponentChecksNameTheLastMissingPiece)
{
    const QString empty = m_env->home().file(QStringLiteral("nolibs"));
    QDir().mkpath(empty);

    // Only the object is missing here, and the text returned by the check follows its name.
    TStartupManager::setPlaylistObjectCheck([] { return QStringLiteral("not registered"); });
    EXPECT_EQ(TStartupManager::CheckComponents(), QStringLiteral("OrsenPlaylistObject not registered"));

    // Now both pieces are missing. The library is looked at after the object, so its name replaces
    // the earlier finding.
    TStartupManager::setLibraryFolders({empty});
    EXPECT_EQ(TStartupManager::CheckComponents(), QStringLiteral("libmuvolta.so"));

    TStartupManager::setPlaylistObjectCheck([] { return QString(); });
    EXPECT_EQ(TStartupManager::CheckComponents(), QStringLiteral("libmuvolta.so"));

    // With nothing missing the result is an empty text, which is what lets a start go on.
    TStartupManager::setLibraryFolders({stagedLibraries()});
    EXPECT_EQ(TStartupManager::CheckComponents(), QString());
}

TEST_F(StartupManagerTest, TheBuiltInPlaylistObjectCheckCreatesTheObjectFromItsLibrary)
{
    // Removes the fixture's replacement, so that the real check runs and has to find the object's
    // library in the folders given.
    TStartupManager::setPlaylistObjectCheck({});
    const QString empty = m_env->home().file(QStringLiteral("nolibs"));
    QDir().mkpath(empty);
    // Without the library only the playlist object is missing.
    ASSERT_TRUE(QFile::copy(stagedLibraries() + QStringLiteral("/libmuvolta.so"),
                            empty + QStringLiteral("/libmuvolta.so")));
    TStartupManager::setLibraryFolders({empty});
    EXPECT_TRUE(
        TStartupManager::CheckComponents().startsWith(QStringLiteral("OrsenPlaylistObject not found in ")))
        << TStartupManager::CheckComponents().toStdString();

    // Creating the object writes the player's missing store.
    const QString store = m_env->home().file(QStringLiteral("player/playlists.ops"));
    {
        KeyStore::Batch batch;
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Calverin Design\\Orsen"), true));
        reg.writeString(QStringLiteral("PlaylistPath"), store);
    }
    // The folders are searched together: the first holds only libmuvolta.so, and the object's
    // library is found in the second.
    TStartupManager::setLibraryFolders({empty, stagedLibraries()});
    EXPECT_EQ(TStartupManager::CheckComponents(), QString());
    // The test made neither the store nor its folder, so a file of 71 bytes can only come from
    // creating the object.
    EXPECT_EQ(QFileInfo(store).size(), 71);
}

TEST_F(StartupManagerTest, AMissingAnalysisLibraryEndsTheStartWithItsName)
{
    const QString empty = m_env->home().file(QStringLiteral("nolibs"));
    QDir().mkpath(empty);
    TStartupManager::setLibraryFolders({empty});

    EXPECT_EQ(TStartupManager::Execute(), TStartupManager::ExitCheckFailed);
    ASSERT_EQ(m_messages.size(), 1);
    // A missing component is reported as an error, whereas the missing language files above are
    // reported as information.
    EXPECT_EQ(m_messages[0].kind, TMessageKind::Error);
    // Compared in full, so any change to the wording has to be made here too. The piece's name
    // stands alone between two pairs of carriage returns.
    EXPECT_EQ(m_messages[0].text,
              QStringLiteral("The fowllowing DLL file could not be found: \r\rlibmuvolta.so\r\r"
                             "If you haven't removed it with purpose, you should reinstall "
                             "Zelvar 2"));
    EXPECT_EQ(m_windowsMade, 0);
}

TEST_F(StartupManagerTest, APlaylistObjectThatCannotBeCreatedEndsTheStartWithItsName)
{
    // The libraries are still found, so no later finding replaces this one and the object's text
    // reaches the message.
    TStartupManager::setPlaylistObjectCheck([] { return QStringLiteral("not built"); });

    EXPECT_EQ(TStartupManager::Execute(), TStartupManager::ExitCheckFailed);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].kind, TMessageKind::Error);
    EXPECT_EQ(
        m_messages[0].text,
        QStringLiteral("The fowllowing DLL file could not be found: \r\rOrsenPlaylistObject not built\r\r"
                       "If you haven't removed it with purpose, you should reinstall Zelvar 2"));
    EXPECT_EQ(m_windowsMade, 0);
}

TEST_F(StartupManagerTest, ThePlaceholderMainWindowAndTheSplashAreShown)
{
    // Without a factory the start makes its own placeholder window. That one does not end the
    // loop, so the test has to quit by itself.
    TStartupManager::setMainWindowFactory({});
    QString splashStatus;
    QString title;
    QString name;
    bool visible = false;
    bool restored = false;
    TStartupManager::RestoreMainWindow(); // before any window: nothing to do
    // Splash and window exist only while Execute runs, and Execute blocks. A timer started
    // beforehand looks in on them from whichever event loop is running.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // An empty status means that the text has not been seen yet, so the event is sent again at
        // each tick until the label has taken it.
        if (QWidget *splash = TStartupManager::Splash(); splash && splashStatus.isEmpty()) {
            TTextNotificationItem item(QStringLiteral("Opening the library"), QString());
            // The item lives on the stack and the label is read straight afterwards, so this
            // relies on the receivers being called before Broadcast returns.
            EventManager().Broadcast(ZvEvent::StartupProgress, &item);
            if (auto *label = splash->findChild<QLabel *>(QStringLiteral("StatusLabel")))
                splashStatus = label->text();
        }
        if (QWidget *w = TStartupManager::MainWindow()) {
            title = w->windowTitle();
            name = w->objectName();
            visible = w->isVisible();
            // Minimised first, so that RestoreMainWindow has something to undo. The same call
            // before Execute had no window to work on.
            w->showMinimized();
            TStartupManager::RestoreMainWindow();
            restored = !w->isMinimized() && w->isVisible();
            poll.stop();
            QCoreApplication::quit();
        }
    });
    poll.start(20);

    EXPECT_EQ(TStartupManager::Execute(), TStartupManager::ExitOk);
    EXPECT_EQ(splashStatus, QStringLiteral("Opening the library"));
    EXPECT_EQ(title, QStringLiteral("Zelvar 2 v1.7.6"));
    EXPECT_EQ(name, QStringLiteral("ZelvarMainForm"));
    EXPECT_TRUE(visible);
    EXPECT_TRUE(restored);
    // The splash is gone once the main window runs; the window with the loop.
    EXPECT_EQ(TStartupManager::Splash(), nullptr);
    EXPECT_EQ(TStartupManager::MainWindow(), nullptr);
    // The splash followed StartupProgress through the event manager, so nothing may be left
    // registered once it is gone.
    EXPECT_EQ(EventManager().Count(), 0);
}

// The splash stays until the clock's second has changed twice, which is 2000 less the milliseconds
// already gone. Starting at 999, the first change comes after 1 ms and the second 1000 ms later,
// 1001 in all.
TEST(StartupSplashTime, StaysUntilTheSecondsChangedTwice)
{
    struct Case {
        int msec;
        int expected;
    };
    for (const Case c : {Case{0, 2000}, Case{1, 1999}, Case{500, 1500}, Case{999, 1001}}) {
        EXPECT_EQ(TStartupManager::SplashMilliseconds(c.msec), c.expected) << c.msec;
    }
}

} // namespace

// A window stores a setting as it goes and the disk refuses it (here a file-size limit, which
// fails the write as a full disk does): the window only journals it, and the end of the start
// says it once; the settings file keeps what it held.
TEST_F(StartupManagerTest, SettingsThatCouldNotBeStoredAsTheWindowClosedAreSaidOnceAtTheEnd)
{
    // Stores its setting in the destructor, the latest moment a window can do so. ZvGlobal must
    // still exist then, so the window has to be destroyed before the global object.
    class TStoringWindow : public QMainWindow {
    public:
        ~TStoringWindow() override
        {
            // The limit holds only until the destructor ends, so it hits this one write and
            // nothing that the start writes afterwards.
            const zvtest::FileSizeLimit full(16);
            StoreSettingsOnClose("Test window", [] { ZvGlobal()->Settings().SetLastView(2); });
        }
    };
    TStartupManager::setMainWindowFactory([] {
        auto *w = new TStoringWindow;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return w;
    });
    // The fixture's handler gives way to a presenter, the hook that the real message boxes use, so
    // the message takes the same road as in the program.
    MessageService::setHandler({});
    QStringList said;
    MessageService::setPresenter(
        [&said](TMessageKind, const QString &, const QString &text) { said << text; });
    // TearDown does not clear the presenter, and it refers to the local list. Declared after said,
    // this guard removes it before the list goes, even when an assertion leaves the test early.
    const auto quiet = qScopeGuard([] { MessageService::setPresenter({}); });

    EXPECT_EQ(TStartupManager::Execute(), TStartupManager::ExitOk);
    // Read straight from the disk, past the key store's cache, which might hold the value that
    // could not be written.
    const QByteArray settings = zvtest::readAll(m_env->userHive());
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("Zelvar 2 could not store all of its settings:")))
        << said[0].toStdString();
    // The message must name the file and give the system's reason, here the one for exceeding a
    // file-size limit.
    EXPECT_TRUE(said[0].contains(
        QStringLiteral("Cannot write the key store file %1: File too large").arg(m_env->userHive())))
        << said[0].toStdString();
    // The form in which a stored view of 2 would appear in the file. Its absence shows that the
    // refused write left no trace of the new value.
    EXPECT_FALSE(settings.contains("\"Last View\"=dword:00000002"));
}
