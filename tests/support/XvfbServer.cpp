#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <xcb/xcb.h>

namespace zvtest {

QString XvfbServer::Start(const QString &screen)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return QString();
    // Servers started at the same moment by tests running side by side may both reach for one
    // display; the one that loses it ends at once, and is started again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Stop();
        m_process.start(program,
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                         // A server that resets when its last client goes refuses the
                         // next one meanwhile; the tests' own probes come and go.
                         QStringLiteral("-noreset")});
        if (!m_process.waitForStarted(10000))
            return QString();
        QByteArray number;
        while (!number.contains('\n') && m_process.waitForReadyRead(30000))
            number += m_process.readAllStandardOutput();
        number = number.trimmed();
        if (number.isEmpty())
            continue;
        const QString display = QStringLiteral(":") + QString::fromLatin1(number);
        const QDeadlineTimer settled(500);
        while (!settled.hasExpired() && m_process.state() == QProcess::Running)
            QThread::msleep(50);
        // On a busy machine a server that has named its display may still refuse clients for a
        // while: the display is given once a client is served.
        const QDeadlineTimer served(30000);
        while (m_process.state() == QProcess::Running && !served.hasExpired()) {
            xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
            const bool ready = !xcb_connection_has_error(connection);
            xcb_disconnect(connection);
            if (ready)
                return display;
            QThread::msleep(50);
        }
    }
    return QString();
}

XvfbServer::ChildRun XvfbServer::RunThisProgramOn(const QString &display, const char *childVariable,
                                                  const QString &filter, int timeoutMs)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QLatin1String(childVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ChildRun run;
    run.ended = child.waitForFinished(timeoutMs);
    if (!run.ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    run.crashed = child.exitStatus() != QProcess::NormalExit;
    run.exitCode = child.exitCode();
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

void EndServerProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

void XvfbServer::Stop()
{
    // Ended as a server ends, it leaves no lock behind for the next one to trip over.
    EndServerProcess(m_process);
}

} // namespace zvtest
