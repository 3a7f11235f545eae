#include "OrsenProgram.h"

#include "OrsenMainFormUnit.h"
#include "OrsenSplashFormUnit.h"
#include "OrsenStartup.h"

#include "foundation/gui/SingleInstance.h"
#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QThread>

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

    TOrsenStartup::setSplashFactory([] { return new TOrsenSplashForm; });
    TOrsenStartup::setMainWindowFactory([host, &guard]() -> QWidget * {
        auto *window = new TOrsenMainForm(host);
        QObject::connect(&guard, &TSingleInstanceGuard::restoreRequested, window,
                         [window] {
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
