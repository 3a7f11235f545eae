// What the extension's commands tell when they cannot do their work: a settings file
// they cannot read, many files that cannot be rated (one message at the end, every
// file with its reason), a data folder that is no folder; and names of any length.
#include "ShellAddTestSupport.h"

#include "SxComObj.h"
#include "ZvSxModuleUnit.h"

#include "database/DatabaseTestSupport.h"
#include "database/core/RegZelvarDatabaseSettings.h"
#include "foundation/core/MessageService.h"
#include "foundation/gui/MessageBoxes.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "support/FileModesBind.h"

#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>

#include <pwd.h>
#include <unistd.h>

using shellexttest::clickSoon;
using shellexttest::runHost;
using shellexttest::watch;

namespace {

// The lines the host wrote as error messages (one per message).
QStringList errorLines(const QString &errors)
{
    QStringList lines;
    for (const QString &line : errors.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String(": Error: ")))
            lines << line;
    return lines;
}

// The host run bound by file modes as an ordinary user is: as root (which writes
// anything) it keeps uid 0 but gives up overriding them, so it still reaches the build
// tree wherever the checkout stands.
class TOrdinaryUser {
public:
    shellexttest::TRun Run(const QStringList &arguments)
    {
        QProcess process;
        if (::geteuid() == 0)
            process.setChildProcessModifier([] {
                if (!zvtest::DropFileModeOverrides())
                    ::_exit(kCannotDrop);
            });
        process.setProcessEnvironment(shellexttest::hostEnvironment());
        process.start(shellexttest::hostProgram(), arguments);
        return shellexttest::finished(process);
    }

    // The exit code of a child that could not give up overriding file modes.
    static constexpr int kCannotDrop = 126;

    // As Run, with the error lines of what it said.
    struct TOrdinaryRun RunForLines(const QStringList &arguments);
};

struct TOrdinaryRun {
    shellexttest::TRun Result;
    QStringList Lines;       // its error messages, one a line
    bool CannotDrop = false; // this root may not give up overriding file modes
};

TOrdinaryRun TOrdinaryUser::RunForLines(const QStringList &arguments)
{
    TOrdinaryRun run;
    run.Result = Run(arguments);
    run.CannotDrop = run.Result.ExitCode == kCannotDrop && run.Result.Errors.isEmpty();
    run.Lines = errorLines(run.Result.Errors);
    return run;
}

// Files and their folder made read-only, and writable again at the end.
class TReadOnlyFiles {
public:
    TReadOnlyFiles(const QString &folder, const QStringList &files) : m_folder(folder), m_files(files)
    {
        for (const QString &file : files)
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    ~TReadOnlyFiles()
    {
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString &file : m_files)
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    TReadOnlyFiles(const TReadOnlyFiles &) = delete;
    TReadOnlyFiles &operator=(const TReadOnlyFiles &) = delete;

private:
    QString m_folder;
    QStringList m_files;
};

class ShellCommandMessages : public shellexttest::ShellAddTest {
protected:
    QStringList songsIn(const QString &folder, int count)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString path = folder + QStringLiteral("/song %1.mp3").arg(i, 4, 10, QLatin1Char('0'));
            EXPECT_TRUE(zvtest::writeAll(path, shellexttest::mp3WithRatings({})));
            files << path;
        }
        return files;
    }
};

} // namespace

// The settings file damaged: each add command, and registering, names the file, the
// line and what the user can do, and leaves the file as it is.
TEST_F(ShellCommandMessages, ADamagedSettingsFileIsNamedByTheAddCommandsAndRegistering)
{
    const QString song = file(QStringLiteral("a.mp3"), shellexttest::mp3WithRatings({}));
    const QString hive = KeyStore::hiveFile(RegistryHive::CurrentUser);
    QDir().mkpath(QFileInfo(hive).absolutePath());
    const QByteArray damaged = "[Software\\Calverin Design]\nthis line holds no value\n";
    ASSERT_TRUE(zvtest::writeAll(hive, damaged));
    KeyStore::resetCache();
    const QList<QStringList> commands = {{QStringLiteral("add-files"), song},
                                         {QStringLiteral("add-folder"), Files},
                                         {QStringLiteral("add-folder"), QStringLiteral("--recurse"), Files},
                                         {QStringLiteral("--register")},
                                         {QStringLiteral("--unregister")}};
    for (const QStringList &command : commands) {
        SCOPED_TRACE(qPrintable(command.join(QLatin1Char(' '))));
        const auto result = runHost(command);
        EXPECT_EQ(result.ExitCode, 1);
        const QStringList lines = errorLines(result.Errors);
        ASSERT_EQ(lines.size(), 1) << qPrintable(result.Errors);
        EXPECT_TRUE(lines[0].contains(QStringLiteral("could not read its settings"))) << qPrintable(lines[0]);
        EXPECT_TRUE(lines[0].contains(hive)) << qPrintable(lines[0]);
        EXPECT_TRUE(lines[0].contains(QStringLiteral("damaged at line 2"))) << qPrintable(lines[0]);
        EXPECT_TRUE(lines[0].contains(QStringLiteral("default settings"))) << qPrintable(lines[0]);
    }
    EXPECT_EQ(zvtest::readAll(hive), damaged);
}

// Read-only files in a read-only folder, rated by a user who may not write them: one
// message at the end names every file with its reason; no file changed. One file keeps
// its owner's write right: its owner rates it, anybody else may not.
TEST_F(ShellCommandMessages, ManyFilesThatCannotBeRatedGetOneMessageWithEachReason)
{
    TOrdinaryUser user;
    const QString folder = Files + QStringLiteral("/locked");
    QDir().mkpath(folder);
    QStringList songs = songsIn(folder, 41);
    const QString ownerWritable = songs.takeLast();
    const QByteArray before = zvtest::readAll(songs.first());
    TReadOnlyFiles readOnly(folder, songs);

    const auto result = user.Run(QStringList{QStringLiteral("rate"), QStringLiteral("3")} + songs +
                                 QStringList{ownerWritable});
    if (result.ExitCode == TOrdinaryUser::kCannotDrop && result.Errors.isEmpty())
        GTEST_SKIP() << "this root may not give up overriding file modes (no CAP_SETPCAP), so it writes "
                        "read-only files and the check means nothing";

    EXPECT_EQ(result.ExitCode, 1) << qPrintable(result.Errors);
    const QStringList lines = errorLines(result.Errors);
    ASSERT_EQ(lines.size(), 1) << qPrintable(result.Errors);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("40 of 41 files could not be rated.")))
        << qPrintable(lines[0]);
    for (const QString &song : songs) {
        // Why, naming the file once.
        EXPECT_TRUE(lines[0].contains(QStringLiteral("Couldn't save file: ") + song +
                                      QStringLiteral(" The file is write protected")))
            << qPrintable(song);
        EXPECT_EQ(lines[0].count(song), 1) << qPrintable(song);
        EXPECT_EQ(zvtest::readAll(song), before);
    }
    EXPECT_EQ(shellexttest::ratingFrames(ownerWritable), QStringList{QStringLiteral("3")});
    EXPECT_FALSE(lines[0].contains(QStringLiteral("The tag could not be written")));
}

// On a full disk (a small file system of the test's own where it may mount one) the
// message says so for each file, not only that the tag could not be written.
TEST_F(ShellCommandMessages, RatingOnAFullDiskSaysTheDiskIsFull)
{
    const QString disk = Home->file(QStringLiteral("smalldisk"));
    QDir().mkpath(disk);
    dbtest::Mounts mounts;
    if (!mounts.SmallDisk(disk, QStringLiteral("256k")))
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QStringList songs = songsIn(disk, 3);
    {
        QFile filler(disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const QByteArray before = zvtest::readAll(songs.first());

    const auto result = runHost(QStringList{QStringLiteral("rate"), QStringLiteral("5")} + songs);

    EXPECT_EQ(result.ExitCode, 1);
    const QStringList lines = errorLines(result.Errors);
    ASSERT_EQ(lines.size(), 1) << qPrintable(result.Errors);
    for (const QString &song : songs) {
        EXPECT_TRUE(lines[0].contains(song + QStringLiteral(": You have to little discspace free")))
            << qPrintable(lines[0]);
        EXPECT_EQ(zvtest::readAll(song), before);
    }
    EXPECT_EQ(lines[0].count(QStringLiteral("The drive has 0 bytes free")), 3) << qPrintable(lines[0]);
    EXPECT_FALSE(lines[0].contains(QStringLiteral("The tag could not be written")));
}

// The one message of a long list, in a real box: it fits the screen, begins with the
// count and the first files with their reasons, and says how many lines it leaves out
// (the whole list went to standard error).
TEST_F(ShellCommandMessages, TheBoxOfALongListFitsTheScreen)
{
    const QString folder = Files + QStringLiteral("/many");
    QDir().mkpath(folder);
    const QStringList songs = songsIn(folder, 300);
    TReadOnlyFiles readOnly(folder, songs);
    const QByteArray noBoxes = qgetenv("ZV_NO_MESSAGE_BOXES");
    qunsetenv("ZV_NO_MESSAGE_BOXES");
    MessageBoxes::Install();

    int boxes = 0;
    QString text;
    bool fits = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++boxes;
        text = box->text();
        fits = box->screen()->availableGeometry().contains(box->frameGeometry());
        box->accept();
    });
    timer.start(50);
    TZvSxModule module;
    module.FilesSxContextMenu->SelectedNames = songs;
    EXPECT_THROW(module.RateSelectedFiles(2), ESxCommandFailed);
    timer.stop();
    MessageService::setPresenter({});
    MessageService::setQuestionHandler({});
    MessageService::setChoiceHandler({});
    qputenv("ZV_NO_MESSAGE_BOXES", noBoxes);

    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(fits);
    EXPECT_TRUE(text.startsWith(QStringLiteral("300 of 300 files could not be rated."))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Couldn't save file: ") + songs.first())) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("lines not shown"))) << qPrintable(text);
}

// Names longer than the 260 characters of the old shell: rated, and added, whole.
TEST_F(ShellCommandMessages, PathsLongerThan260CharactersAreTakenWhole)
{
    QString folder = Files;
    for (char c = 'a'; c < 'e'; ++c)
        folder += QLatin1Char('/') + QString(70, QLatin1Char(c));
    QDir().mkpath(folder);
    const QString song = folder + QStringLiteral("/a song with a long name.mp3");
    ASSERT_TRUE(zvtest::writeAll(song, shellexttest::mp3WithRatings({})));
    ASSERT_GT(song.size(), 300);

    const auto rated = runHost({QStringLiteral("rate"), QStringLiteral("4"), song});
    ASSERT_EQ(rated.ExitCode, 0) << qPrintable(rated.Errors);
    EXPECT_EQ(shellexttest::ratingFrames(song), QStringList{QStringLiteral("4")});

    // The selection as the shell hands it over.
    TZvSxModule module;
    TShellDataObject drop;
    drop.FileDrop = QStringList{song};
    EXPECT_EQ(module.FilesSxContextMenu->Initialize(std::nullopt, &drop, QString()), ShellResult::Ok);
    EXPECT_EQ(module.FilesSxContextMenu->SelectedNames, QStringList{song});
    EXPECT_EQ(module.FilesSxContextMenu->ContextMenu(), module.SxPopupMenuFiles);
    drop.FileDrop = QStringList{folder};
    EXPECT_EQ(module.FoldersSxContextMenu->Initialize(std::nullopt, &drop, QString()), ShellResult::Ok);
    EXPECT_EQ(module.FoldersSxContextMenu->ContextMenu(), module.SxPopupMenuFolders);

    rememberLibraryAndVolume();
    Data.reset();
    QTimer timer;
    watch(timer, [] {
        auto *wizard = qobject_cast<TZvShellExtAddToDBWizardDialog *>(QApplication::activeModalWidget());
        if (wizard)
            clickSoon(wizard->NextButton);
        return wizard != nullptr;
    });
    module.actAddToDatabaseExecute();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE path = ? AND filename = ?"),
                     {folder, QFileInfo(song).fileName()})
                  .toInt(),
              1);
}

// The data folder with a file in its place, or in the place of a folder on its way:
// the message names the path and what stands there.
TEST_F(ShellCommandMessages, ADataFolderThatIsAFileIsNamedWithWhatStandsThere)
{
    QStringList messages;
    MessageService::setHandler(
        [&messages](TMessageKind, const QString &, const QString &text) { messages << text; });
    const QString dataFolder = QDir::cleanPath(TRegZelvarDatabaseSettings(*Store).GetDataPath());
    const QString parent = QFileInfo(dataFolder).absolutePath();
    struct TCase {
        QString File;
        QString Says;
    };
    const TCase cases[] = {
        {dataFolder, QStringLiteral("%1 is a file, where a folder belongs").arg(dataFolder)},
        {parent, QStringLiteral("%1 is a file, where a folder belongs").arg(parent)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(qPrintable(c.File));
        messages.clear();
        QDir(parent).removeRecursively();
        QFile::remove(parent);
        QDir().mkpath(QFileInfo(c.File).absolutePath());
        ASSERT_TRUE(zvtest::writeAll(c.File, "stuff"));

        addFolderThatFails();

        ASSERT_EQ(messages.size(), 1) << qPrintable(messages.join(QStringLiteral("\n----\n")));
        EXPECT_TRUE(messages[0].contains(QStringLiteral("\"%1\"").arg(dataFolder)))
            << qPrintable(messages[0]);
        EXPECT_TRUE(messages[0].contains(c.Says)) << qPrintable(messages[0]);
        EXPECT_FALSE(messages[0].contains(QStringLiteral("does not exist"))) << qPrintable(messages[0]);
        EXPECT_EQ(zvtest::readAll(c.File), QByteArray("stuff"));
    }
    MessageService::setHandler({});
}

// Settings a first start under sudo left: their folder, the settings file and its lock
// file belong to another user, the folder open to all (0755) or to its owner only (0700).
// Registering, and an add on an account the main program never set up, cannot change them,
// or not even read them: no other program holds them and nothing is damaged, so neither is
// said and nothing is to be moved aside; the message's heading says which of the two failed,
// it names the owner and says that an administrator must give the folder back. Nothing
// changes.
TEST_F(ShellCommandMessages, SettingsLeftByAStartUnderSudoNameTheirOwnerAndTheWayBack)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the settings to another user here";
    const struct passwd *other = ::getpwnam("nobody");
    ASSERT_NE(other, nullptr);
    const QString owner = QString::fromLocal8Bit(other->pw_name);
    const QString me = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const QString hive = KeyStore::hiveFile(RegistryHive::CurrentUser);
    const QString folder = QFileInfo(hive).absolutePath();
    const QString lock = hive + QStringLiteral(".lock");
    // What a start under sudo wrote before it stopped: no library in use yet.
    const QByteArray settings = "# Settings of the Calverin Design programs (HKEY_CURRENT_USER)\n"
                                "[Software\\Calverin Design\\Zelvar2\\Preferences]\n"
                                "\"Show Folders\"=dword:00000001\n";
    ASSERT_TRUE(zvtest::writeAll(hive, settings));
    ASSERT_TRUE(zvtest::writeAll(lock, QByteArray()));
    for (const QString &path : {hive, lock, folder})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), other->pw_uid, other->pw_gid), 0);
    ASSERT_TRUE(QFile::setPermissions(lock, QFile::ReadOwner | QFile::WriteOwner));
    const auto back = qScopeGuard([&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString &path : {hive, lock, folder})
            EXPECT_EQ(::chown(QFile::encodeName(path).constData(), 0, 0), 0);
    });
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions entered = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const QString change = QStringLiteral("Zelvar 2 Shell Extension could not change its settings:");
    const QString own =
        QStringLiteral("Zelvar 2 Shell Extension cannot use these files and folders of its own:");
    // Registering changes the settings first; an add looks at the extension's own files first.
    struct TCase {
        const char *name;
        QFile::Permissions folderMode;
        QFile::Permissions fileMode;
        QString registering;
        QString adding;
    };
    const TCase cases[] = {
        {"a folder open to all", readable | entered | QFile::WriteOwner, readable | QFile::WriteOwner, change,
         own},
        {"a folder only its owner may enter", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner,
         QFile::ReadOwner | QFile::WriteOwner, change, own},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::setPermissions(hive, c.fileMode));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folderMode));
        const QList<QPair<QStringList, QString>> commands = {
            {{QStringLiteral("--register")}, c.registering},
            {{QStringLiteral("add-folder"), Files}, c.adding}};
        for (const auto &[command, heading] : commands) {
            SCOPED_TRACE(qPrintable(command.join(QLatin1Char(' '))));
            const TOrdinaryRun run = TOrdinaryUser().RunForLines(command);
            if (run.CannotDrop)
                GTEST_SKIP() << "this root may not give up overriding file modes (no CAP_SETPCAP)";
            EXPECT_EQ(run.Result.ExitCode, 1);
            ASSERT_EQ(run.Lines.size(), 1) << qPrintable(run.Result.Errors);
            const QString said = run.Lines[0];
            EXPECT_TRUE(said.contains(heading)) << qPrintable(said);
            EXPECT_FALSE(said.contains(QStringLiteral("locked by another program"))) << qPrintable(said);
            EXPECT_FALSE(said.contains(QStringLiteral("Move it aside"))) << qPrintable(said);
            EXPECT_FALSE(said.contains(QStringLiteral("damaged"))) << qPrintable(said);
            EXPECT_TRUE(said.contains(QStringLiteral("to %1, not to you (%2)").arg(owner, me)))
                << qPrintable(said);
            EXPECT_TRUE(said.contains(heading == own
                                          ? QStringLiteral("which only an administrator can do, all with "
                                                           "one command:  sudo chown -R %1 \"%2\"  ")
                                                .arg(me, folder)
                                          : QStringLiteral("which only an administrator can do (for "
                                                           "example: sudo chown -R %1 \"%2\")")
                                                .arg(me, folder)))
                << qPrintable(said);
        }
    }
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(zvtest::readAll(hive), settings);
    EXPECT_EQ(QFileInfo(hive).ownerId(), other->pw_uid);
}

// The record of file changes, the data folder and the cache folder left to another user by a
// start under sudo: a command of the extension changes nothing and names them all in one
// message, with their owner and one command that gives them back.
TEST_F(ShellCommandMessages, FilesOfAnotherUserAreNamedInOneMessageWithOneCommand)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the files to another user here";
    const struct passwd *other = ::getpwnam("nobody");
    ASSERT_NE(other, nullptr);
    const QString me = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const QString record = QFileInfo(KeyStore::hiveFile(RegistryHive::CurrentUser)).absolutePath() +
                           QStringLiteral("/file-changes.jsonl");
    const QString data = QDir::cleanPath(TRegZelvarDatabaseSettings(*Store).GetDataPath());
    const QString cache = AppFolders::cacheFolder(QStringLiteral("Zelvar2"));
    for (const QString &folder : {data, cache})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(
        zvtest::writeAll(record, "{\"after\":0,\"record\":\"{1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f}\"}\n"));
    const QString song = file(QStringLiteral("a.mp3"), shellexttest::mp3WithRatings({}));
    const QByteArray before = zvtest::readAll(song);
    const QStringList given = {record, data, cache};
    for (const QString &path : given)
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), other->pw_uid, other->pw_gid), 0);
    const auto back = qScopeGuard([&] {
        for (const QString &path : given)
            ::chown(QFile::encodeName(path).constData(), 0, 0);
    });
    for (const QStringList &command : {QStringList{QStringLiteral("add-files"), song},
                                       QStringList{QStringLiteral("rate"), QStringLiteral("4"), song}}) {
        SCOPED_TRACE(qPrintable(command.join(QLatin1Char(' '))));
        const TOrdinaryRun run = TOrdinaryUser().RunForLines(command);
        if (run.CannotDrop)
            GTEST_SKIP() << "this root may not give up overriding file modes (no CAP_SETPCAP)";
        EXPECT_EQ(run.Result.ExitCode, 1);
        ASSERT_EQ(run.Lines.size(), 1) << qPrintable(run.Result.Errors);
        const QStringList &lines = run.Lines;
        EXPECT_TRUE(
            lines[0].contains(QStringLiteral("Zelvar 2 Shell Extension cannot use these files and folders "
                                             "of its own:")))
            << qPrintable(lines[0]);
        const QString chown =
            QStringLiteral("sudo chown -R %1 \"%2\" \"%3\" \"%4\"").arg(me, cache, record, data);
        EXPECT_TRUE(lines[0].contains(chown)) << qPrintable(chown) << "\n" << qPrintable(lines[0]);
        EXPECT_EQ(zvtest::readAll(song), before);
    }
}
