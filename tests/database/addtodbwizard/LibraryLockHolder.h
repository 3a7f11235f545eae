#pragma once

// Another program writing to the library: a second process of the test program holds
// a real write on it (an open transaction with a row written) until the test lets it go.
// It may write in batches, as an add committing batch by batch does: each its own
// transaction and row, the next one begun 60 to 80 ms after the last was committed, or,
// where a test must know when, once the test says so.

#include "support/TestEnv.h"
#include "support/TestHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace locktest {

inline constexpr const char *kHeldName = "Another program";

// The names of the rows a writer in batches writes into tblCollections.
inline QString BatchName(int batch)
{
    return QStringLiteral("Batch %1 of another program").arg(batch);
}

// The mark a batch leaves or waits for: the first batch's is the base name itself.
inline QString BatchMark(const QString &base, int batch)
{
    return batch == 1 ? base : base + QString::number(batch);
}

// The other program, run by TLockHolder as a helper process of the test program (not a test
// of it). For each batch it opens a transaction on the library, writes a row, and commits once
// that batch's release file appears. A later batch begins after a moment, or once its start
// file appears. 0 when every batch was held and committed.
inline int HoldLibrary()
{
    const QString library = qEnvironmentVariable("ZV_HOLD_LIBRARY");
    const QString held = qEnvironmentVariable("ZV_HOLD_MARK");
    const QString release = qEnvironmentVariable("ZV_HOLD_RELEASE");
    const QString start = qEnvironmentVariable("ZV_HOLD_START");
    const int batches = qEnvironmentVariableIntValue("ZV_HOLD_BATCHES");
    const auto failed = [](const QString &what) {
        std::fprintf(stderr, "LibraryLockHolder: %s\n", qPrintable(what));
        return 1;
    };
    if (library.isEmpty())
        return failed(QStringLiteral("no library given"));
    int result = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(library);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
        if (!db.open())
            return failed(db.lastError().text());
        QSqlQuery query(db);
        for (int batch = 1; batch <= std::max(batches, 1) && result == 0; ++batch) {
            // What the next batch's files take to be read, or the test's word.
            if (batch > 1 && start.isEmpty())
                QThread::msleep(70);
            for (QElapsedTimer told;
                 batch > 1 && !start.isEmpty() && !QFileInfo::exists(BatchMark(start, batch));) {
                if (!told.isValid())
                    told.start();
                if (told.elapsed() > 300000)
                    break;
                QThread::msleep(5);
            }
            if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")) ||
                !query.exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) "
                                           "VALUES ('%1', 0)")
                                .arg(batches > 1 ? BatchName(batch) : QLatin1String(kHeldName)))) {
                result = failed(query.lastError().text());
                break;
            }
            if (!zvtest::writeAll(BatchMark(held, batch), "held")) {
                result =
                    failed(QStringLiteral("the mark %1 could not be written").arg(BatchMark(held, batch)));
                break;
            }
            QElapsedTimer waited;
            waited.start();
            while (!QFileInfo::exists(BatchMark(release, batch)) && waited.elapsed() < 300000)
                QThread::msleep(10);
            if (!query.exec(QStringLiteral("COMMIT")))
                result = failed(query.lastError().text());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    return result;
}

inline const bool kLockHolderRegistered = zvtest::RegisterHelper("LibraryLockHolder", &HoldLibrary);

// The second process: it holds the library from Hold() until Release(), batch by batch.
class TLockHolder {
public:
    TLockHolder() = default;
    TLockHolder(const TLockHolder &) = delete;
    TLockHolder &operator=(const TLockHolder &) = delete;
    ~TLockHolder()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        releaseAll();
        if (!m_process.waitForFinished(60000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Starts the process; true once its first batch holds its write. Its marks go into folder.
    // With startOnWord, every later batch waits for Start rather than a moment.
    bool Hold(const QString &library, const QString &folder, int batches = 1, bool startOnWord = false)
    {
        m_held = folder + QStringLiteral("/held");
        m_release = folder + QStringLiteral("/release");
        m_start = startOnWord ? folder + QStringLiteral("/start") : QString();
        m_batches = batches;
        for (int batch = 1; batch <= m_batches; ++batch) {
            QFile::remove(BatchMark(m_held, batch));
            QFile::remove(BatchMark(m_release, batch));
            if (!m_start.isEmpty())
                QFile::remove(BatchMark(m_start, batch));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_HOLD_LIBRARY"), library);
        env.insert(QStringLiteral("ZV_HOLD_MARK"), m_held);
        env.insert(QStringLiteral("ZV_HOLD_RELEASE"), m_release);
        env.insert(QStringLiteral("ZV_HOLD_START"), m_start);
        env.insert(QStringLiteral("ZV_HOLD_BATCHES"), QString::number(batches));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {zvtest::HelperArgument("LibraryLockHolder")});
        if (!m_process.waitForStarted(30000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!Holding(1)) {
            if (m_process.state() == QProcess::NotRunning || waited.elapsed() > 120000)
                return false;
            QThread::msleep(20);
        }
        return true;
    }
    // The batch holds the library (it may have been committed since).
    bool Holding(int batch) const { return QFileInfo::exists(BatchMark(m_held, batch)); }
    void Release(int batch = 1) { zvtest::writeAll(BatchMark(m_release, batch), "go"); }
    // A later batch of a holder started on word: true once it holds its write.
    bool Start(int batch)
    {
        zvtest::writeAll(BatchMark(m_start, batch), "go");
        QElapsedTimer waited;
        waited.start();
        while (!Holding(batch)) {
            if (m_process.state() == QProcess::NotRunning || waited.elapsed() > 120000)
                return false;
            QThread::msleep(5);
        }
        return true;
    }
    // Every batch was committed and the process ended well.
    bool Finished()
    {
        releaseAll();
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(120000))
            return false;
        const QString output = QString::fromLocal8Bit(m_process.readAll());
        EXPECT_EQ(m_process.exitCode(), 0) << qPrintable(output);
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    void releaseAll()
    {
        for (int batch = 1; batch <= m_batches; ++batch) {
            if (!m_start.isEmpty())
                zvtest::writeAll(BatchMark(m_start, batch), "go");
            Release(batch);
        }
    }

    QString m_held;
    QString m_release;
    QString m_start;
    int m_batches = 1;
    QProcess m_process;
};

} // namespace locktest
