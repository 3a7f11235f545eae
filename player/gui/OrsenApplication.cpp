/*
 * Catches exceptions that escape from event handling and decides whether the player goes on.
 * notify hands each one to HandleException or HandleUnknownException, and both end in handle,
 * which writes it down. An EOrsenPlayerFailure has the module renew its automation object and the
 * program continues; any other exception saves the user's files and asks the event loop to quit.
 * The flag g_orsenEnding keeps that ending from being started twice.
 */
#include "OrsenApplication.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistStore.h"

#include "foundation/core/PlayerLinkContract.h"
#include "foundation/gui/ZvApplication.h"
#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <QDate>
#include <QThread>

namespace {

constexpr int kCrashLevel = LogLevel::System;

// One exception ends the program; what follows while it winds down is only logged.
bool g_orsenEnding = false;

} // namespace

TOrsenApplication::TOrsenApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TOrsenApplication::notify(QObject *receiver, QEvent *event)
{
    // Qt does not support exceptions passing through its event loop, so they are stopped here. An
    // event whose handling threw counts as not handled.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleException(e);
    } catch (...) {
        HandleUnknownException();
    }
    return false;
}

QString TOrsenApplication::CrashJournalFile()
{
    return TJournal::journalFileName(AppFolders::dataFolder(QStringLiteral("Orsen")),
                                     QStringLiteral("OrsenCrash"), QDate::currentDate());
}

bool TOrsenApplication::HandleException(const std::exception &e)
{
    // The dynamic type decides the outcome: this cast recognises an EOrsenPlayerFailure, or a
    // class derived from it, behind the std::exception reference.
    const bool automation = dynamic_cast<const EOrsenPlayerFailure *>(&e) != nullptr;
    return handle(TZvApplication::ClassName(e), QString::fromLocal8Bit(e.what()), automation);
}

bool TOrsenApplication::HandleUnknownException()
{
    // Something thrown that is not a std::exception has no message to read, and it takes the fatal
    // path.
    return handle(QStringLiteral("unknown"), QString(), false);
}

bool TOrsenApplication::SaveFiles(TJournal &journal)
{
    TOrsenDataModule *module = TOrsenDataModule::Instance();
    if (!module) {
        journal.Log(QStringLiteral("No player data to save"), kCrashLevel);
        return false;
    }
    bool saved = true;
    // Settings and playlists each have their own try block, so a failure with the first does not
    // keep the second from being written.
    try {
        WriteStore(module->SettingsFileName(), module->Settings());
        journal.Log(QStringLiteral("Settings saved: ") + module->SettingsFileName(), kCrashLevel);
    } catch (const std::exception &e) {
        journal.Log(QStringLiteral("Cannot save the settings: ") + QString::fromUtf8(e.what()), kCrashLevel);
        saved = false;
    }
    // A store kept in memory has no file to write and is no failure, so the result is that of the
    // settings alone.
    if (module->StoreInMemory()) {
        journal.Log(QStringLiteral("The playlists were kept in memory only"), kCrashLevel);
        return saved;
    }
    try {
        WriteStore(module->StoreFileName(), module->PlaylistHandler());
        journal.Log(QStringLiteral("Playlists saved: ") + module->StoreFileName(), kCrashLevel);
    } catch (const std::exception &e) {
        journal.Log(QStringLiteral("Cannot save the playlists: ") + QString::fromUtf8(e.what()), kCrashLevel);
        saved = false;
    }
    return saved;
}

bool TOrsenApplication::handle(const QString &className, const QString &message, bool automation)
{
    // Logged before the flag is tested, so that a failure during the ending leaves a trace too.
    Log(QStringLiteral("Unhandled exception: ") + className + QLatin1Char(' ') + message, LogLevel::Error);
    // This holds for an EOrsenPlayerFailure as well: once the ending has begun, the automation
    // object is not renewed.
    if (g_orsenEnding)
        return false;
    // A second failure of the day adds to the first one's record.
    TJournal journal(CrashJournalFile(), {}, {}, true);
    journal.writeHeader();
    journal.Log(QStringLiteral("Unhandled Exception"), kCrashLevel);
    journal.Log(QStringLiteral("Message: ") + message, kCrashLevel);
    journal.Log(QStringLiteral("Class: ") + className, kCrashLevel);
    bool goesOn = false;
    if (automation) {
        journal.Log(QStringLiteral("Reconstructing COM object"), kCrashLevel);
        // Without a module there is nothing to renew, yet the program still goes on.
        if (TOrsenDataModule *module = TOrsenDataModule::Instance())
            module->RecreateAutomationObject();
        goesOn = true;
    } else {
        // The state that threw may be broken; what the user built is saved before the end.
        SaveFiles(journal);
        journal.Log(QStringLiteral("Fatal error: Terminating app."), kCrashLevel);
        g_orsenEnding = true;
        // Before the event loop runs (an exception while the window is made) the end
        // waits for it: exit() would do nothing yet.
        if (QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::exit(kCrashExitCode);
        else
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(kCrashExitCode); },
                Qt::QueuedConnection);
    }
    journal.Log(QStringLiteral("Freeing log"), LogLevel::Info);
    return goesOn;
}
