/*
 * Fills the handlers a program left unset, so that the database modules can call them without
 * testing each one, and builds the paths of the template files. Complete replaces empty members
 * only, so it must run after the program has put in its own.
 */
#include "DatabaseHost.h"

#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/MessageService.h"
#include "platform/AppFolders.h"

#include <QDir>

#include <cstdlib>

TDatabaseHost TDatabaseHost::Default()
{
    TDatabaseHost host;
    return host.Complete();
}

TDatabaseHost &TDatabaseHost::Complete()
{
    if (!ShowError)
        ShowError = [](const QString &) {};
    if (!ShowInformation)
        ShowInformation = [](const QString &) {};
    if (!SetSplashStatus)
        SetSplashStatus = [](const QString &) {};
    if (!PostProgress) {
        // The payload lives on this stack frame, so a receiver may not keep the pointer after the
        // broadcast.
        PostProgress = [](const QString &text) {
            TTextNotificationItem payload(text, QString());
            EventManager().Broadcast(ZvEvent::StartupProgress, &payload);
        };
    }
    if (!GetText)
        GetText = [](const QString &, int) { return QString(); };
    if (!SetBusyCursor)
        SetBusyCursor = [](bool) {};
    if (!Terminate)
        Terminate = [](int exitCode) { std::exit(exitCode); };
    if (!AskChoice)
        AskChoice = [](const QString &text, const QStringList &buttons, int harmless) {
            return MessageService::AskChoice(TMessageKind::Error, text, buttons, harmless);
        };
    if (!LibraryOpened)
        LibraryOpened = [](TSqlConnection &) {};
    if (FatalEnding.isEmpty())
        FatalEnding = QStringLiteral("Zelvar will now close down.");
    // SayKeptOut and ResolveLibraryProblem are not filled in here; whoever calls them must test
    // them first.
    return *this;
}

QString TDatabaseHost::templatePath(const QString &fileName) const
{
    const QString folder = TemplateFolder.isEmpty() ? AppFolders::resourcesFolder() : TemplateFolder;
    return QDir(folder).filePath(fileName);
}
