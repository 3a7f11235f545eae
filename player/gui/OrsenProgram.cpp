#include "OrsenProgram.h"

#include "OrsenMainFormUnit.h"
#include "OrsenSplashFormUnit.h"
#include "OrsenStartup.h"

#include "database/core/RecordFollower.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/SettingsFailure.h"
#include "foundation/gui/MessageBoxes.h"
#include "foundation/gui/SingleInstance.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"
#include "platform/audio/AudioEngine.h"
#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/OrsenVerbLines.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

int g_orsenSignalPipe[2] = {-1, -1};

void orsenSignalHandler(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_orsenSignalPipe[0], &byte, 1);
}

// A session that ends (SIGTERM, the hangup of a logout, Ctrl+C) ends the player as its Exit
// does, so the settings and the store are saved, whatever box is open.
void endOnTermination(QObject *owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_orsenSignalPipe) != 0) {
        Log(QStringLiteral("No signal pipe: the player cannot save on SIGTERM"), LogLevel::Warning);
        return;
    }
    auto *notifier = new QSocketNotifier(g_orsenSignalPipe[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_orsenSignalPipe[1], &byte, 1);
        Log(QStringLiteral("Termination requested"), LogLevel::Info);
        TOrsenStartup::RequestTermination();
    });
    struct sigaction action = {};
    action.sa_handler = orsenSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

// The player's rules over the library's boxes: once the player is ending nobody answers a
// box (its line on standard error stays), and a warning still open, the loss of the sound
// output one, is not stacked again when it comes again.
void installPlayerBoxes()
{
    MessageBoxes::Install();
    const MessageService::Presenter boxes = MessageService::presenter();
    MessageService::setPresenter(
        [boxes](TMessageKind kind, const QString &caption, const QString &shownText) {
            static QStringList openWarnings;
            if (!boxes || TOrsenStartup::TerminationRequested())
                return;
            if (kind != TMessageKind::Warning) {
                boxes(kind, caption, shownText);
                return;
            }
            const QString key = caption + QLatin1Char('\n') + shownText;
            if (openWarnings.contains(key))
                return;
            openWarnings << key;
            const auto closed = qScopeGuard([key] { openWarnings.removeOne(key); });
            boxes(kind, caption, shownText);
        });
}

// An exception that ended the start, as the main program's start ends on one.
constexpr int kOrsenGeneralError = 2;

void orsenStartFailure(const QString &text)
{
    Log(QStringLiteral("General Error: ") + text, LogLevel::Error);
    // Where the player's messages go: standard error, and its box once it has one.
    MessageService::Show(TMessageKind::Error, text, TOrsenDataModule::Caption());
    TOrsenStartup::FreeSplash();
}

// Each file or folder the program moves, renames or trashes itself (the playlist manager's Move
// Files and Delete Files) is followed by its data module, as the main program's moves are, and
// by the library's rows, from the record of file changes the change is in by now. A change
// that could not be recorded follows all the same while the library is free, and why it
// could not be is said once a run, when the command is done.
void followFileChange(const FileOps::TFileChange &change)
{
    if (TOrsenDataModule *module = TOrsenDataModule::Instance())
        module->FollowFileChange(change);
    if (change.Kind == FileOps::TFileChange::Written)
        return;
    static QPointer<TRecordFollower> follower;
    if (!follower)
        follower = new TRecordFollower(QCoreApplication::instance());
    static QStringList notRecordedWhy;
    if (!change.NotRecorded.isEmpty()) {
        follower->FollowNotRecorded(change);
        if (!notRecordedWhy.contains(change.NotRecorded))
            notRecordedWhy << change.NotRecorded;
    }
    // Once for a command's whole batch of changes.
    static bool due = false;
    if (std::exchange(due, true))
        return;
    FileOps::WhenSettled([] {
        due = false;
        if (follower)
            follower->Follow();
        static QStringList said;
        QStringList unsaid;
        for (const QString &why : std::as_const(notRecordedWhy))
            if (!said.contains(why))
                unsaid << why;
        notRecordedWhy.clear();
        if (unsaid.isEmpty())
            return;
        said += unsaid;
        MessageService::Show(
            TMessageKind::Warning,
            QStringLiteral("File changes cannot be recorded for the library: %1.\n\nThe library's "
                           "rows follow the changes of the player while it runs and the library is "
                           "free; until the record can be written again, the changes of other "
                           "programs of the suite keep their old place there.")
                .arg(unsaid.join(QStringLiteral("; "))),
            TOrsenDataModule::Caption());
    });
}

// What of the player's own folders and files (the settings folder with the key store and the
// record of file changes, its data folder with the playlist store and its settings file, its
// cache folder) another user owns or keeps it out of: one text for one box, empty when
// nothing stands in the way. Settings that cannot be read count as unset.
QString orsenOwnFilesRefusal()
{
    const QString hive = KeyStore::hiveFile(RegistryHive::CurrentUser);
    QStringList files{hive, OrsenFolders::SettingsFile()};
    try {
        if (const QString store = OrsenRegistry::PlayerStorePath(); !QDir::isRelativePath(store))
            files << store;
    } catch (const ERegistryException &) {
        // The settings file is named by the survey, or by the start's own reading of it.
    }
    return KeyStore::OwnFilesRefusal(QStringLiteral("Orsen"),
                                     {QFileInfo(hive).absolutePath(),
                                      AppFolders::dataFolder(QStringLiteral("Orsen")),
                                      AppFolders::cacheFolder(QStringLiteral("Orsen"))},
                                     files);
}

} // namespace

TOrsenVerbHandOver OrsenVerbHandOver(const QStringList &arguments)
{
    TOrsenVerbHandOver handOver;
    const TOrsenCommandLine commandLine = OrsenVerbs::ParseCommandLine(arguments, QDir::currentPath());
    if (commandLine.Embedding)
        return handOver;
    for (const QString &option : commandLine.UnknownOptions)
        std::fprintf(stderr, "orsen: unknown option %s (ignored)\n", qPrintable(option));
    QStringList files;
    for (const QString &file : commandLine.Files) {
        if (OrsenVerbs::IsVerbFile(file)) {
            files << file;
        } else {
            // Started from a desktop, the user sees no standard error: a box says it.
            MessageService::Show(TMessageKind::Error, OrsenVerbs::RefusalText(file),
                                 TOrsenDataModule::Caption());
            handOver.Complete = false;
        }
    }
    handOver.Lines = OrsenVerbs::MacroLines(commandLine.Verb, files);
    return handOver;
}

bool OrsenStartJournal(const QStringList &arguments)
{
    bool started = false;
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("LOG_STARTUP")) {
        Logger::startJournal(AppFolders::dataFolder(QStringLiteral("Orsen")), QStringLiteral("orsen-log"));
        started = true;
    }
    QThread::msleep(10);
    return started;
}

int OrsenMain(const TOrsenHost &host)
{
    // Messages and questions reach the user in boxes, not only standard error (where a
    // question would be answered No unasked).
    installPlayerBoxes();
    // The shared libraries' messages are the player's own.
    MessageService::setDefaultCaption(TOrsenDataModule::Caption());
    // The guard's lock is atomic: of several players started at once one goes on.
    TSingleInstanceGuard guard(QStringLiteral("Calverin.Orsen"));
    // A later start with files hands their verb's lines to the running player.
    const TOrsenVerbHandOver handOver = OrsenVerbHandOver(QCoreApplication::arguments().mid(1));
    guard.SetMessage(handOver.Lines);
    if (!guard.Acquire()) {
        if (!handOver.Lines.isEmpty() && !guard.MessageDelivered()) {
            MessageService::Show(TMessageKind::Error,
                                 QStringLiteral("The running player did not take the files."),
                                 TOrsenDataModule::Caption());
            return 1;
        }
        return handOver.Complete ? 0 : 1;
    }
    // Before anything is read or written there: a player that could not keep its playlists and
    // settings does not start, and says in one box what stands in the way.
    if (const QString refused = orsenOwnFilesRefusal(); !refused.isEmpty()) {
        MessageService::Show(TMessageKind::Error, refused, TOrsenDataModule::Caption());
        return TOrsenStartup::ExitCheckFailed;
    }
    OrsenStartJournal(QCoreApplication::arguments());
    // Which output the engine takes, and why, goes into the player's journal.
    TAudioEngine::setJournal(
        [](const QString &text, bool warning) { Log(text, warning ? LogLevel::Warning : LogLevel::Info); });
    // What the player moves or trashes itself (the manager's Move Files and Delete Files) it
    // follows, as it follows zelvar2's moves.
    FileOps::SetChangeHook(followFileChange);
    // Requests of later starts that come before the window are served once it exists.
    QPointer<TOrsenMainForm> verbWindow;
    QList<QStringList> pendingVerbs;
    QObject::connect(&guard, &TSingleInstanceGuard::messageReceived, &guard,
                     [&verbWindow, &pendingVerbs](const QStringList &lines) {
                         Log(QStringLiteral("Another start: verbs"), LogLevel::Info);
                         // The later start waits for the answer, not for a box's OK.
                         const MessageService::TPostponedBoxes boxesAfterTheAnswer;
                         if (verbWindow)
                             verbWindow->OrsenDdeServerExecuteMacro(lines);
                         else
                             pendingVerbs << lines;
                     });
    QObject terminationOwner;
    endOnTermination(&terminationOwner);

    TOrsenStartup::setSplashFactory([] { return new TOrsenSplashForm; });
    TOrsenStartup::setMainWindowFactory([host, &guard, &verbWindow, &pendingVerbs]() -> QWidget * {
        auto *window = new TOrsenMainForm(host);
        verbWindow = window;
        // After the window's own command line, which its first show handles.
        QTimer::singleShot(0, window, [window, &pendingVerbs] {
            const QList<QStringList> requests = std::exchange(pendingVerbs, {});
            for (const QStringList &lines : requests)
                window->OrsenDdeServerExecuteMacro(lines);
        });
        QObject::connect(&guard, &TSingleInstanceGuard::restoreRequested, window, [window] {
            Log(QStringLiteral("Another start: restore"), LogLevel::Info);
            window->actRestore->trigger();
        });
        return window;
    });
    int code = TOrsenStartup::ExitCheckFailed;
    try {
        code = TOrsenStartup::Execute();
    } catch (const ERegistryException &e) {
        // A settings store that cannot be read (damaged, cut short, unreadable) stays as
        // it is, and the player does not start on guesses; the message names the file
        // (and the line), as the main program's does.
        orsenStartFailure(SettingsFailureText(QStringLiteral("Orsen"), e));
    } catch (const std::exception &e) {
        orsenStartFailure(QStringLiteral("Orsen could not start because of an unexpected error:\r\r") +
                          QString::fromLocal8Bit(e.what()));
        code = kOrsenGeneralError;
    }
    TOrsenStartup::setMainWindowFactory({});
    TOrsenStartup::setSplashFactory({});
    Log(QStringLiteral("Orsen ends"), LogLevel::Info);
    FileOps::SetChangeHook({});
    TAudioEngine::setJournal({});
    Logger::stopJournal();
    return code;
}
