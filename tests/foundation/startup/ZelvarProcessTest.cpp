// The zelvar2 program end to end: started as a process in a home of its own.
#include "StartupFixture.h"

#include "platform/AppFolders.h"
#include "support/FileModesBind.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <functional>

#include <pwd.h>
#include <unistd.h>

using namespace zvstartup;

namespace {

QString programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zelvar2");
}

class ZelvarProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(programPath()).isExecutable()) << "build zelvar2 first";
        m_env = std::make_unique<StartupEnv>();
        ASSERT_TRUE(m_env->ok());
    }

    void TearDown() override
    {
        for (QProcess *p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
            delete p;
        }
        m_processes.clear();
        m_env.reset();
    }

    QProcessEnvironment environment() const { return m_env->processEnvironment(); }

    QProcess *start(const QStringList &arguments, const QProcessEnvironment &env)
    {
        auto *p = new QProcess;
        m_processes << p;
        p->setProcessEnvironment(env);
        p->start(programPath(), arguments);
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }

    // As start, bound by file modes as an ordinary user is (root keeps its uid but gives
    // up overriding them); false when this root may not give that up.
    QProcess *startBoundByModes(const QStringList &arguments, const QProcessEnvironment &env)
    {
        auto *p = new QProcess;
        m_processes << p;
        p->setProcessEnvironment(env);
        if (::geteuid() == 0)
            p->setChildProcessModifier([] {
                if (!zvtest::DropFileModeOverrides())
                    ::_exit(kCannotDrop);
            });
        p->start(programPath(), arguments);
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }
    static constexpr int kCannotDrop = 126;

    QString journalText() const { return m_env->journalText(); }

    // Polls the journal; generous, since a sanitizer build starts slowly under load.
    bool waitForJournal(const std::function<bool(const QString &)> &ready, int timeoutMs = 60000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (ready(journalText()))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    bool waitForJournal(const QString &text, int timeoutMs = 60000) const
    {
        return waitForJournal([&](const QString &journal) { return journal.contains(text); }, timeoutMs);
    }

    std::unique_ptr<StartupEnv> m_env;
    QList<QProcess *> m_processes;
};

TEST_F(ZelvarProcessTest, AFailedFileCheckShowsItsMessageAndEndsWithNonZeroExit)
{
    struct Case {
        const char *remove; // relative to the resources folder
        const char *message;
    };
    const Case cases[] = {
        {"languages/english.etf", "Strings file not found. You must restore this file"},
        {"zelvar2.dat", "Main database not found:  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remove);
        TearDown();
        SetUp();
        ASSERT_TRUE(QFile::remove(m_env->resources(QString::fromLatin1(c.remove))));
        QProcess *p = start({}, environment());
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
        EXPECT_TRUE(errors.contains(QString::fromLatin1(c.message))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("You must restore this file"))) << errors.toStdString();
    }
}

// The data folder is a file: the start names the folder's path and what stands there,
// says how to put it right, and leaves the file as it was.
TEST_F(ZelvarProcessTest, ADataFolderThatIsAFileIsNamedAndKept)
{
    QDir().mkpath(QFileInfo(m_env->dataFolder()).path());
    ASSERT_TRUE(zvtest::writeAll(m_env->dataFolder(), "the user's notes"));
    QProcess *p = start({}, environment());
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
    EXPECT_TRUE(errors.contains(m_env->dataFolder() + QStringLiteral("/zelvar2.mdb")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(m_env->dataFolder() +
                                QStringLiteral(" is a file, where a folder belongs. Move that aside")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("You must restore this file"))) << errors.toStdString();
    EXPECT_EQ(zvtest::readAll(m_env->dataFolder()), QByteArray("the user's notes"));
}

// A data folder the user may not write: the start names it with its mode and owner, as
// the extension does, before anything is written there (no splash picture, no journal
// files), and never as an unexpected error.
TEST_F(ZelvarProcessTest, ADataFolderTheUserMayNotWriteIsNamedBeforeAnythingIsWrittenThere)
{
    const QString data = m_env->dataFolder();
    ASSERT_TRUE(QDir().mkpath(data));
    const QString standard = data + QStringLiteral("/zelvar2.mdb");
    ASSERT_TRUE(QFile::copy(m_env->resources(QStringLiteral("zelvar2.dat")), standard));
    ASSERT_TRUE(QFile::setPermissions(standard, QFile::ReadOwner | QFile::WriteOwner));
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(data, readOnly));
    const QStringList before = QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QProcess *p = startBoundByModes({}, environment());
    ASSERT_TRUE(p->waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
    ASSERT_TRUE(QFile::setPermissions(data, readOnly | QFile::WriteOwner));
    if (p->exitCode() == kCannotDrop && errors.isEmpty())
        GTEST_SKIP() << "this root may not give up overriding file modes (no CAP_SETPCAP)";
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(
        errors.contains(QStringLiteral("Zelvar 2 keeps its databases in the folder \"%1\", but you may "
                                       "not read and write in %1 (r-xr-xr-x, owner ")
                            .arg(data)))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Zelvar 2 must be able to read and write in that folder.")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("unexpected error"))) << errors.toStdString();
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// The splash picture's strip cannot be written (a folder stands where it belongs): the
// program starts all the same.
TEST_F(ZelvarProcessTest, ASplashPictureThatCannotBeWrittenDoesNotStopTheStart)
{
    ASSERT_TRUE(QDir().mkpath(m_env->dataFolder() + QStringLiteral("/spl.dat")));
    QProcess *p = start({QStringLiteral("-LOG_STARTUP")}, environment());
    ASSERT_TRUE(waitForJournal(QStringLiteral("Init instance")))
        << journalText().toStdString() << p->readAllStandardError().toStdString();
    EXPECT_EQ(p->state(), QProcess::Running);
    EXPECT_TRUE(journalText().contains(QStringLiteral("Could not write the splash picture")))
        << journalText().toStdString();
}

// A damaged settings file: the start stops with the file, the line and why, the file is
// kept byte for byte, and the message says that moving it aside starts the program with
// its defaults, which it then does.
TEST_F(ZelvarProcessTest, ADamagedSettingsFileIsNamedWithItsLineAndMovingItAsideStartsTheProgram)
{
    const QString hive = m_env->userHive();
    QDir().mkpath(QFileInfo(hive).path());
    const QByteArray damaged = "# Settings of the Calverin Design programs (HKCU)\n"
                               "[Software\\Calverin Design\\Zelvar2\\Preferences]\n"
                               "\"Show Folders\"=dword:00000001\n"
                               "\"Last View\"=dwo\xff\xfe cut short by a full disk\n";
    ASSERT_TRUE(zvtest::writeAll(hive, damaged));

    QProcess *p = start({}, environment());
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Zelvar 2 could not read its settings:")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("The key store file %1 is damaged at line 4: ").arg(hive)))
        << errors.toStdString();
    EXPECT_TRUE(
        errors.contains(QStringLiteral("The file is kept as it is. Move it aside (rename it, for example to "
                                       "\"registry.zks.damaged\") and Zelvar 2 starts with its default "
                                       "settings.")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("unexpected error"))) << errors.toStdString();
    EXPECT_EQ(zvtest::readAll(hive), damaged);

    // Moved aside as the message says: the program starts.
    ASSERT_TRUE(QFile::rename(hive, hive + QStringLiteral(".damaged")));
    QProcess *again = start({QStringLiteral("-LOG_STARTUP")}, environment());
    ASSERT_TRUE(waitForJournal(QStringLiteral("Init instance")))
        << journalText().toStdString() << again->readAllStandardError().toStdString();
    EXPECT_EQ(again->state(), QProcess::Running);
    EXPECT_EQ(zvtest::readAll(hive + QStringLiteral(".damaged")), damaged);
}

// The settings a start under sudo leaves: another user owns the file (mode 600), the file
// and its folder, or the folder, the file and its lock file with the file readable by all,
// or that folder open to its owner only. The user may not read them, or not change them, and
// no chmod of the user's can change that. The start's message is headed by which of the two
// failed, names the owner and says that the file (or its folder, when that went along) must
// be given back to this user, by an administrator, never that it is damaged or to be moved
// aside; all is kept as it is.
// What a start under sudo left: the settings folder, the settings file and its lock file, the
// record of file changes, the data folder and the cache folder another user's, some or all of
// them. Before anything is written, one message names each with its owner and gives one
// command that gives them all back; the settings stay as they are.
TEST_F(ZelvarProcessTest, FilesOfAnotherUserAreNamedInOneMessageWithOneCommandToGiveThemBack)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the files to another user here";
    const struct passwd *other = ::getpwnam("nobody");
    ASSERT_NE(other, nullptr);
    const uid_t otherUid = other->pw_uid;
    const gid_t otherGid = other->pw_gid;
    const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const QString hive = m_env->userHive();
    const QString folder = QFileInfo(hive).absolutePath();
    const QString lock = hive + QStringLiteral(".lock");
    const QString record = folder + QStringLiteral("/file-changes.jsonl");
    const QString data = m_env->dataFolder();
    const QString cache = m_env->home().file(QStringLiteral("cache/Calverin Design/Zelvar2"));
    for (const QString &made : {folder, data, cache})
        ASSERT_TRUE(QDir().mkpath(made));
    const QByteArray settings = "# Settings of the Calverin Design programs (HKCU)\n"
                                "[Software\\Calverin Design\\Zelvar2\\Preferences]\n"
                                "\"Show Folders\"=dword:00000001\n";
    ASSERT_TRUE(zvtest::writeAll(hive, settings));
    ASSERT_TRUE(zvtest::writeAll(lock, QByteArray()));
    ASSERT_TRUE(
        zvtest::writeAll(record, "{\"after\":0,\"record\":\"{3f0e1d2c-5b4a-4968-8776-a5b4c3d2e1f0}\"}\n"));
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions enteredByAll =
        ownerOnly | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    struct TCase {
        const char *name;
        QStringList given; // to the other user
        QStringList named; // in the command, in its order
        QFile::Permissions folderMode;
    };
    const TCase cases[] = {
        {"the settings file and its lock", {hive, lock}, {hive, lock}, enteredByAll},
        {"the record, the data and the cache folders",
         {record, data, cache},
         {cache, record, data},
         enteredByAll},
        // Its folder shut to all but its owner: nothing in it is looked at.
        {"all of them",
         {folder, hive, lock, record, data, cache},
         {cache, folder, data},
         ownerOnly | QFile::ExeOwner},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &path : std::as_const(c.given))
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), otherUid, otherGid), 0);
        ASSERT_TRUE(QFile::setPermissions(folder, c.folderMode));
        const auto back = qScopeGuard([&] {
            EXPECT_TRUE(QFile::setPermissions(folder, enteredByAll));
            for (const QString &path : std::as_const(c.given))
                EXPECT_EQ(::chown(QFile::encodeName(path).constData(), 0, 0), 0);
        });

        QProcess *p = startBoundByModes({}, environment());
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
        if (p->exitCode() == kCannotDrop && errors.isEmpty())
            GTEST_SKIP() << "this root may not give up overriding file modes (no CAP_SETPCAP)";
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 1) << errors.toStdString();
        EXPECT_EQ(errors.count(QStringLiteral("Zelvar 2 cannot use these files and folders of its own:")), 1)
            << errors.toStdString();
        for (const QString &path : std::as_const(c.named))
            EXPECT_TRUE(errors.contains(path + QStringLiteral(" (")) &&
                        errors.contains(QStringLiteral("owner nobody)")))
                << path.toStdString() << ": " << errors.toStdString();
        QStringList quoted;
        for (const QString &path : std::as_const(c.named))
            quoted << QLatin1Char('"') + path + QLatin1Char('"');
        const QString command =
            QStringLiteral("sudo chown -R %1 %2").arg(user, quoted.join(QLatin1Char(' ')));
        EXPECT_TRUE(errors.contains(command)) << command.toStdString() << "\n" << errors.toStdString();
        for (const char *never :
             {"chmod", "unexpected error", "damaged", "Move it aside", "locked by another program"})
            EXPECT_FALSE(errors.contains(QLatin1String(never))) << never << ": " << errors.toStdString();
        EXPECT_TRUE(QFile::setPermissions(folder, enteredByAll));
        EXPECT_EQ(zvtest::readAll(hive), settings) << zvtest::readAll(hive).toStdString();
        // Nothing of the program's was made meanwhile (no splash picture, no journal, no library).
        EXPECT_TRUE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST_F(ZelvarProcessTest, AMissingResourcesFileEndsTheStart)
{
    ASSERT_TRUE(QFile::remove(m_env->languages(QStringLiteral("english.res"))));
    QProcess *p = start({}, environment());
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(p->readAllStandardError())
                    .contains(QStringLiteral("Resources file not found. You must restore this file")));
}

TEST_F(ZelvarProcessTest, AnUnexpectedErrorIsShownAndJournalled)
{
    writeTranslation(m_env->languages(QStringLiteral("english.etf")), QStringLiteral("1.7.6"));
    QProcess *p = start({QStringLiteral("/log_startup")}, environment());
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitCode(), 2);
    EXPECT_TRUE(
        QString::fromLocal8Bit(p->readAllStandardError()).contains(QStringLiteral("unexpected error")));
    EXPECT_TRUE(
        journalText().contains(QStringLiteral("General Error: '1.7.6' is not a valid floating point value")))
        << journalText().toStdString();
}

namespace {

// The user's settings as a test writes them before zelvar2 starts in its home.
RegistryKey userPreferences(const StartupEnv &env)
{
    qunsetenv("ZV_HKCU_FILE");
    KeyStore::resetCache();
    EXPECT_EQ(KeyStore::hiveFile(RegistryHive::CurrentUser), env.userHive());
    RegistryKey key(RegistryHive::CurrentUser);
    EXPECT_TRUE(key.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences"), true));
    return key;
}

} // namespace

// A damaged standard database: the start stops before the main window stands, names the
// file and SQLite's reason, ends with a non-zero code, and stores nothing of a window
// (the view settings stay as the user's last run left them).
TEST_F(ZelvarProcessTest, ADamagedStandardDatabaseEndsTheStartBeforeTheWindowAndStoresNothing)
{
    QDir().mkpath(m_env->dataFolder());
    const QString standard = m_env->dataFolder() + QStringLiteral("/zelvar2.mdb");
    const QByteArray damaged = QByteArray("not a database ").repeated(400);
    ASSERT_TRUE(zvtest::writeAll(standard, damaged));
    {
        RegistryKey preferences = userPreferences(*m_env);
        preferences.writeBool(QStringLiteral("Show Folders"), true);
        preferences.writeBool(QStringLiteral("Show Summary"), true);
        preferences.writeInteger(QStringLiteral("Last View"), 2);
        preferences.writeString(QStringLiteral("Window Options"), QStringLiteral("0|11|12|800|600"));
    }

    QProcess *p = start({QStringLiteral("-LOG_STARTUP")}, environment());
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("File: ") + standard)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("file is not a database"))) << errors.toStdString();
    const QString journal = journalText();
    EXPECT_TRUE(journal.contains(QStringLiteral("Start aborted: 1"))) << journal.toStdString();
    EXPECT_FALSE(journal.contains(QStringLiteral("MainFormClose")));

    EXPECT_EQ(zvtest::readAll(standard), damaged);
    KeyStore::resetCache();
    RegistryKey preferences = userPreferences(*m_env);
    EXPECT_TRUE(preferences.readBool(QStringLiteral("Show Folders")));
    EXPECT_TRUE(preferences.readBool(QStringLiteral("Show Summary")));
    EXPECT_EQ(preferences.readInteger(QStringLiteral("Last View")), 2);
    EXPECT_EQ(preferences.readString(QStringLiteral("Window Options")), QStringLiteral("0|11|12|800|600"));
}

// Unattended (no boxes), a library on a drive that is gone ends the start with the
// question and its harmless answer on standard error; nothing is made in its place and
// the setting still names it.
TEST_F(ZelvarProcessTest, ALibraryThatCannotBeFoundEndsAnUnattendedStartAndKeepsTheSetting)
{
    const QString gone = m_env->home().file(QStringLiteral("media/usbdisk/dbe.zdf"));
    {
        RegistryKey paths = userPreferences(*m_env);
        ASSERT_TRUE(paths.openKey(QStringLiteral("Paths"), true));
        paths.writeString(QStringLiteral("Recent Database"), gone);
    }
    QProcess *p = start({}, environment());
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("The library database cannot be found:")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(gone)) << errors.toStdString();
    EXPECT_TRUE(
        errors.contains(QStringLiteral("[Look for It... | Open Another... | New Library | Quit]: Quit")))
        << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_env->dataFolder() + QStringLiteral("/dbe.zdf")));
    KeyStore::resetCache();
    RegistryKey paths = userPreferences(*m_env);
    ASSERT_TRUE(paths.openKey(QStringLiteral("Paths"), false));
    EXPECT_EQ(paths.readString(QStringLiteral("Recent Database")), gone);
}

// A start that stops on a damaged standard database writes nothing into the settings:
// not even the defaults of values it would read on a normal run.
TEST_F(ZelvarProcessTest, AStartThatStopsOnADamagedStandardDatabaseWritesNoSetting)
{
    QDir().mkpath(m_env->dataFolder());
    const QString standard = m_env->dataFolder() + QStringLiteral("/zelvar2.mdb");
    const QByteArray damaged = QByteArray("not a database ").repeated(400);
    ASSERT_TRUE(zvtest::writeAll(standard, damaged));
    // A first run makes the user's settings from the machine-wide ones.
    QProcess *first = start({}, environment());
    ASSERT_TRUE(first->waitForFinished(60000));
    ASSERT_EQ(first->exitCode(), 1) << first->readAllStandardError().toStdString();
    // Values the database modules read once they exist, as a user's older settings may
    // lack them.
    {
        qunsetenv("ZV_HKCU_FILE");
        KeyStore::resetCache();
        RegistryKey dbe(RegistryHive::CurrentUser);
        if (dbe.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\DBE"), false)) {
            dbe.deleteValue(QStringLiteral("Compress Database"));
            dbe.deleteValue(QStringLiteral("Detect Tags"));
        }
        KeyStore::resetCache();
    }
    const QByteArray settingsBefore = zvtest::readAll(m_env->userHive());
    ASSERT_FALSE(settingsBefore.isEmpty());

    QProcess *second = start({}, environment());
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitCode(), 1) << second->readAllStandardError().toStdString();
    EXPECT_EQ(zvtest::readAll(m_env->userHive()).toStdString(), settingsBefore.toStdString());
    EXPECT_EQ(zvtest::readAll(standard), damaged);
}

// The tag side files a killed run left in the program's cache folder are removed at the
// next start: only files of their exact form, older than the start; nothing else there.
TEST_F(ZelvarProcessTest, TheStartRemovesTheSideFilesAKilledRunLeft)
{
    const QString cache = AppFolders::cacheFolder(QStringLiteral("Zelvar2"));
    QDir().mkpath(cache);
    const QStringList stale = {
        QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}.ID32"),
        QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1}.ID31"),
        QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F2}.L3"),
        QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F3}.OGG"),
    };
    const QStringList kept = {
        QStringLiteral("notes.ID32"),
        QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F4}.mp3"),
        QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F5}.ID32.bak"),
        QStringLiteral("x{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F6}.ID32"),
        QStringLiteral("~qtetmp.ID32"),
    };
    for (const QString &name : stale + kept)
        ASSERT_TRUE(zvtest::writeAll(cache + QLatin1Char('/') + name, "ID3 side file"));
    const QString folderLikeOne = cache + QStringLiteral("/{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F7}.ID32");
    ASSERT_TRUE(QDir().mkpath(folderLikeOne));

    QProcess *p = start({QStringLiteral("-LOG_STARTUP")}, environment());
    ASSERT_TRUE(waitForJournal(QStringLiteral("Init instance")))
        << journalText().toStdString() << p->readAllStandardError().toStdString();

    for (const QString &name : stale)
        EXPECT_FALSE(QFileInfo::exists(cache + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo::exists(cache + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(folderLikeOne).isDir());
}

TEST_F(ZelvarProcessTest, JournalsTheStartInOrderAndASecondStartRestoresTheFirst)
{
    QProcess *first = start({QStringLiteral("-LOG_STARTUP")}, environment());
    ASSERT_TRUE(waitForJournal(QStringLiteral("Init instance")))
        << journalText().toStdString() << first->readAllStandardError().toStdString();
    ASSERT_EQ(first->state(), QProcess::Running);

    const QString journal = journalText();
    const QStringList steps = {
        QStringLiteral("[Info   ] Do Not Start: 0"),  QStringLiteral("[Info   ] TM Create"),
        QStringLiteral("[Info   ] TM Assign"),        QStringLiteral("[Info   ] Startup Manager"),
        QStringLiteral("[Info   ] Validate account"), QStringLiteral("[Info   ] Language Manager"),
        QStringLiteral("[Info   ] File Check"),       QStringLiteral("[Info   ] Read Translation File"),
        QStringLiteral("[Info   ] SQLite Version: "), QStringLiteral("[Info   ] Splash created"),
        QStringLiteral("[Info   ] Splash show"),      QStringLiteral("[Begin  ] Init instance"),
    };
    qsizetype at = 0;
    for (const QString &step : steps) {
        const qsizetype found = journal.indexOf(step, at);
        EXPECT_GE(found, at) << step.toStdString() << "\n" << journal.toStdString();
        if (found >= 0)
            at = found + step.size();
    }
    // The template was copied into the data folder on this first start.
    EXPECT_TRUE(QFileInfo(m_env->dataFolder() + QStringLiteral("/zelvar2.mdb")).isFile());

    QElapsedTimer clock;
    clock.start();
    QProcess *second = start({}, environment());
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // How quickly it hands over is a matter for measurement, not for a test on a loaded
    // machine: the time is recorded in the test's report.
    RecordProperty("second_instance_ms", int(clock.elapsed()));
    EXPECT_TRUE(waitForJournal(QStringLiteral("Restore requested by another instance")))
        << journalText().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ZelvarProcessTest, OfThreeStartsAtOnceOneRunsAndRestoresOncePerLaterStart)
{
    QList<QProcess *> starts;
    for (int i = 0; i < 3; ++i)
        starts << start({QStringLiteral("-LOG_STARTUP")}, environment());

    QElapsedTimer clock;
    clock.start();
    auto finished = [&] {
        QCoreApplication::processEvents(); // the processes' ends arrive as events
        return std::count_if(starts.begin(), starts.end(),
                             [](QProcess *p) { return p->state() == QProcess::NotRunning; });
    };
    while (finished() < 2 && clock.elapsed() < 60000)
        QThread::msleep(50);
    ASSERT_EQ(finished(), 2);
    for (QProcess *p : starts) {
        if (p->state() != QProcess::NotRunning)
            continue;
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    const QString restored = QStringLiteral("Restore requested by another instance");
    EXPECT_TRUE(waitForJournal(QStringLiteral("Init instance"))) << journalText().toStdString();
    EXPECT_TRUE(waitForJournal([&](const QString &journal) { return journal.count(restored) >= 2; }))
        << journalText().toStdString();
    QThread::msleep(500); // nothing more comes
    EXPECT_EQ(journalText().count(restored), 2) << journalText().toStdString();
    EXPECT_EQ(journalText().count(QStringLiteral("Do Not Start: 0")), 1);
    EXPECT_EQ(finished(), 2);
}

} // namespace
