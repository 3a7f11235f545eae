/*
 * Ends processes of which only the ids are known. Having no child handle to wait on, End looks at
 * Running every 20 ms, first after SIGTERM and again after SIGKILL.
 */
#include "ProcessGuard.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <signal.h>

namespace zvtest {

void ProcessGuard::Add(qint64 pid)
{
    if (pid > 0 && std::find(m_pids.begin(), m_pids.end(), pid) == m_pids.end())
        m_pids.push_back(pid);
}

bool ProcessGuard::Running(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only tests the id; an error other than ESRCH, such as EPERM, still means that the
    // process exists.
    if (::kill(pid_t(pid), 0) != 0)
        return errno != ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may hold a ')' itself, so the state letter
    // follows the last one.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || !line.mid(close + 1).trimmed().startsWith('Z');
}

bool ProcessGuard::End(qint64 pid)
{
    m_pids.erase(std::remove(m_pids.begin(), m_pids.end(), pid), m_pids.end());
    if (!Running(pid))
        return true;
    ::kill(pid_t(pid), SIGTERM);
    const QDeadlineTimer grace(m_grace);
    while (Running(pid) && !grace.hasExpired())
        QThread::msleep(20);
    if (!Running(pid))
        return true;
    ::kill(pid_t(pid), SIGKILL);
    const QDeadlineTimer killed(5000);
    while (Running(pid) && !killed.hasExpired())
        QThread::msleep(20);
    return false;
}

bool ProcessGuard::EndAll()
{
    bool all = true;
    // A copy, because End erases from m_pids while this loop runs.
    const std::vector<qint64> pids = m_pids;
    for (qint64 pid : pids)
        all = End(pid) && all;
    return all;
}

} // namespace zvtest
