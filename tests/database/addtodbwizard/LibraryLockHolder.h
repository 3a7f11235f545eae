#pragma once

// Another program writing to the library: a second process of the test program holds
// a real write on it (an open transaction with a row written) until the test lets it go.

#include "support/TestEnv.h"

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

namespace locktest {

inline constexpr const char *kHeldName = "Another program";

// The body of the helper case each test program defines as
//   TEST(LibraryLockHolder, HoldTheLibraryUntilReleased) { locktest::HoldLibraryIfAsked(); }
// run as a separate process by TLockHolder; skipped otherwise. It opens a transaction
// on the library, writes a row, and commits once the release file appears.
inline void HoldLibraryIfAsked()
{
    const QString library = qEnvironmentVariable("ZV_HOLD_LIBRARY");
    if (library.isEmpty())
        GTEST_SKIP() << "helper of the busy-library tests";
    const QString held = qEnvironmentVariable("ZV_HOLD_MARK");
    const QString release = qEnvironmentVariable("ZV_HOLD_RELEASE");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(library);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
        ASSERT_TRUE(db.open()) << qPrintable(db.lastError().text());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE"))) << qPrintable(query.lastError().text());
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) "
                                              "VALUES ('%1', 0)")
                                   .arg(QLatin1String(kHeldName))))
            << qPrintable(query.lastError().text());
        ASSERT_TRUE(zvtest::writeAll(held, "held"));
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(release) && waited.elapsed() < 300000)
            QThread::msleep(20);
        ASSERT_TRUE(query.exec(QStringLiteral("COMMIT"))) << qPrintable(query.lastError().text());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
}

// The second process: it holds the library from Hold() until Release().
class TLockHolder {
public:
    TLockHolder() = default;
    TLockHolder(const TLockHolder &) = delete;
    TLockHolder &operator=(const TLockHolder &) = delete;
    ~TLockHolder()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        Release();
        if (!m_process.waitForFinished(60000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Starts the process; true once it holds its write. Its marks go into folder.
    bool Hold(const QString &library, const QString &folder)
    {
        m_held = folder + QStringLiteral("/held");
        m_release = folder + QStringLiteral("/release");
        QFile::remove(m_held);
        QFile::remove(m_release);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_HOLD_LIBRARY"), library);
        env.insert(QStringLiteral("ZV_HOLD_MARK"), m_held);
        env.insert(QStringLiteral("ZV_HOLD_RELEASE"), m_release);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=LibraryLockHolder.HoldTheLibraryUntilReleased")});
        if (!m_process.waitForStarted(30000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(m_held)) {
            if (m_process.state() == QProcess::NotRunning || waited.elapsed() > 120000)
                return false;
            QThread::msleep(20);
        }
        return true;
    }
    void Release() { zvtest::writeAll(m_release, "go"); }
    // The process committed its write and ended well.
    bool Finished()
    {
        Release();
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(120000))
            return false;
        const QString output = QString::fromLocal8Bit(m_process.readAll());
        EXPECT_EQ(m_process.exitCode(), 0) << qPrintable(output);
        EXPECT_FALSE(output.contains(QLatin1String("[  SKIPPED ]"))) << qPrintable(output);
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QString m_held;
    QString m_release;
    QProcess m_process;
};

} // namespace locktest
