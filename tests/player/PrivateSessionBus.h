#pragma once

// A session bus of the test's own (a dbus-daemon it starts), for a player that is to see its
// session bus go away while it runs: Kill ends the daemon as the end of a session does.

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

namespace orsentest {

class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        m_daemon.start();
        if (!m_daemon.waitForStarted(20000))
            return;
        const QDeadlineTimer deadline(20000);
        while (!m_daemon.canReadLine() && !deadline.hasExpired() && m_daemon.state() == QProcess::Running)
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus() { Kill(); }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // The address a client takes in DBUS_SESSION_BUS_ADDRESS; empty when the daemon did not start.
    QString Address() const { return m_address; }
    void Kill()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.kill();
        m_daemon.waitForFinished(10000);
    }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace orsentest
