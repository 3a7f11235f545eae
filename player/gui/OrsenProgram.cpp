#include "OrsenProgram.h"

#include "OrsenMainFormUnit.h"
#include "OrsenSplashFormUnit.h"
#include "OrsenStartup.h"

#include "foundation/gui/SingleInstance.h"
#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_orsenSignalPipe[2] = {-1, -1};

void orsenSignalHandler(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_orsenSignalPipe[0], &byte, 1);
}

// A session that ends (or Ctrl+C) closes the window as the user would, so the
// settings and the store are saved.
void closeOnTermination(QObject *owner)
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
        if (QWidget *window = TOrsenStartup::MainWindow())
            window->close();
        else
            QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = orsenSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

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
    // The guard's lock is atomic: of several players started at once one goes on.
    TSingleInstanceGuard guard(QStringLiteral("Calverin.Orsen"));
    if (!guard.Acquire())
        return 0;
    OrsenStartJournal(QCoreApplication::arguments());
    QObject terminationOwner;
    closeOnTermination(&terminationOwner);

    TOrsenStartup::setSplashFactory([] { return new TOrsenSplashForm; });
    TOrsenStartup::setMainWindowFactory([host, &guard]() -> QWidget * {
        auto *window = new TOrsenMainForm(host);
        QObject::connect(&guard, &TSingleInstanceGuard::restoreRequested, window, [window] {
            Log(QStringLiteral("Another start: restore"), LogLevel::Info);
            window->actRestore->trigger();
        });
        return window;
    });
    const int code = TOrsenStartup::Execute();
    TOrsenStartup::setMainWindowFactory({});
    TOrsenStartup::setSplashFactory({});
    Log(QStringLiteral("Orsen ends"), LogLevel::Info);
    Logger::stopJournal();
    return code;
}
