#pragma once

// Another program that writes to the library in two batches, as an add committing batch
// by batch does: a second process of the test program opens a transaction, writes a row,
// commits once the test lets the batch go, and starts its second batch 60 to 80 ms later.

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

namespace batchtest {

// The names of the rows the batches write into tblCollections.
inline QString BatchName(int batch)
{
    return QStringLiteral("Batch %1 of another program").arg(batch);
}

// The body of the helper case each test program defines as
//   TEST(LibraryBatchWriter, WriteTwoBatches) { batchtest::WriteTwoBatchesIfAsked(); }
// run as a separate process by TBatchWriter; skipped otherwise.
inline void WriteTwoBatchesIfAsked()
{
    const QString library = qEnvironmentVariable("ZV_BATCH_LIBRARY");
    if (library.isEmpty())
        GTEST_SKIP() << "helper of the batch-writer tests";
    const QString folder = qEnvironmentVariable("ZV_BATCH_FOLDER");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("batches"));
        db.setDatabaseName(library);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
        ASSERT_TRUE(db.open()) << qPrintable(db.lastError().text());
        QSqlQuery query(db);
        for (int batch = 1; batch <= 2; ++batch) {
            ASSERT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE"))) << qPrintable(query.lastError().text());
            ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) "
                                                  "VALUES ('%1', 0)")
                                       .arg(BatchName(batch))))
                << qPrintable(query.lastError().text());
            ASSERT_TRUE(zvtest::writeAll(folder + QStringLiteral("/writing%1").arg(batch), "writing"));
            QElapsedTimer waited;
            waited.start();
            while (!QFileInfo::exists(folder + QStringLiteral("/commit%1").arg(batch)) && waited.elapsed() < 300000)
                QThread::msleep(10);
            ASSERT_TRUE(query.exec(QStringLiteral("COMMIT"))) << qPrintable(query.lastError().text());
            // What the next batch's files take to be read.
            if (batch == 1)
                QThread::msleep(70);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("batches"));
}

class TBatchWriter {
public:
    TBatchWriter() = default;
    TBatchWriter(const TBatchWriter &) = delete;
    TBatchWriter &operator=(const TBatchWriter &) = delete;
    ~TBatchWriter()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        Commit(1);
        Commit(2);
        if (!m_process.waitForFinished(60000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Starts the process; true once its first batch holds the library. Its marks go into folder.
    bool Start(const QString &library, const QString &folder)
    {
        m_folder = folder;
        for (int batch = 1; batch <= 2; ++batch) {
            QFile::remove(mark("writing", batch));
            QFile::remove(mark("commit", batch));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_BATCH_LIBRARY"), library);
        env.insert(QStringLiteral("ZV_BATCH_FOLDER"), folder);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=LibraryBatchWriter.WriteTwoBatches")});
        if (!m_process.waitForStarted(30000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!Writing(1)) {
            if (m_process.state() == QProcess::NotRunning || waited.elapsed() > 120000)
                return false;
            QThread::msleep(20);
        }
        return true;
    }
    // The batch holds the library (it may have been committed since).
    bool Writing(int batch) const { return QFileInfo::exists(mark("writing", batch)); }
    void Commit(int batch) { zvtest::writeAll(mark("commit", batch), "go"); }
    // Both batches were committed and the process ended well.
    bool Finished()
    {
        Commit(1);
        Commit(2);
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(120000))
            return false;
        const QString output = QString::fromLocal8Bit(m_process.readAll());
        EXPECT_EQ(m_process.exitCode(), 0) << qPrintable(output);
        EXPECT_FALSE(output.contains(QLatin1String("[  SKIPPED ]"))) << qPrintable(output);
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QString mark(const char *what, int batch) const
    {
        return m_folder + QLatin1Char('/') + QLatin1String(what) + QString::number(batch);
    }

    QString m_folder;
    QProcess m_process;
};

} // namespace batchtest
