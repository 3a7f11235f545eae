#pragma once

// Another program of the suite holding the lock of the record of file changes: a helper
// process of the test program (not a test of it) holds it from Hold() until Release().

#include "support/TestEnv.h"
#include "support/TestHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace recordtest {

// The helper: takes the lock ZV_RECORD_LOCK, writes the mark ZV_RECORD_HELD and keeps the lock
// until the file ZV_RECORD_RELEASE appears (five minutes at most).
inline int HoldRecordLock()
{
    const QString lock = qEnvironmentVariable("ZV_RECORD_LOCK");
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        std::fprintf(stderr, "RecordLockHolder: %s cannot be locked\n", qPrintable(lock));
        return 1;
    }
    if (!zvtest::writeAll(qEnvironmentVariable("ZV_RECORD_HELD"), "held"))
        return 1;
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(qEnvironmentVariable("ZV_RECORD_RELEASE")) && waited.elapsed() < 300000)
        QThread::msleep(10);
    ::close(fd);
    return 0;
}

inline const bool kRecordLockHolderRegistered = zvtest::RegisterHelper("RecordLockHolder", &HoldRecordLock);

class TRecordLockHolder {
public:
    explicit TRecordLockHolder(const QString &folder)
        : m_held(folder + QStringLiteral("/record-held")),
          m_release(folder + QStringLiteral("/record-release"))
    {
    }
    ~TRecordLockHolder() { Finished(); }
    TRecordLockHolder(const TRecordLockHolder &) = delete;
    TRecordLockHolder &operator=(const TRecordLockHolder &) = delete;

    // True once the other process holds the lock of the record.
    bool Hold(const QString &record)
    {
        QFile::remove(m_held);
        QFile::remove(m_release);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_RECORD_LOCK"), record + QStringLiteral(".lock"));
        env.insert(QStringLiteral("ZV_RECORD_HELD"), m_held);
        env.insert(QStringLiteral("ZV_RECORD_RELEASE"), m_release);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {zvtest::HelperArgument("RecordLockHolder")});
        if (!m_process.waitForStarted(30000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(m_held)) {
            if (m_process.state() == QProcess::NotRunning || waited.elapsed() > 60000)
                return false;
            QThread::msleep(10);
        }
        return true;
    }
    void Release() { zvtest::writeAll(m_release, "go"); }
    // The lock was let go and the process ended well.
    bool Finished()
    {
        Release();
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(60000))
            return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QString m_held;
    QString m_release;
    QProcess m_process;
};

} // namespace recordtest
