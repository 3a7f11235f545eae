#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// One named SQLite connection to one database file. Values always travel as bound
// parameters; identifiers are the callers' fixed texts.
class TSqlConnection {
public:
    explicit TSqlConnection(const QString &connectionName);
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection &) = delete;
    TSqlConnection &operator=(const TSqlConnection &) = delete;

    // Opens an existing database file (a missing file is an error, never created),
    // with foreign keys on, write-ahead journal (synchronised at checkpoints, not at
    // every commit) and a busy timeout, because the file-manager extension opens the
    // same file from another process. A file that is no database fails here as well.
    bool Open(const QString &fileName);
    void Close();
    bool IsOpen() const;

    QString ConnectionName() const { return m_name; }
    QString FileName() const { return m_fileName; }
    QSqlDatabase Database() const;
    QString LastError() const { return m_lastError; }

    // One statement; false on failure, with the reason in LastError().
    bool Exec(const QString &sql, const QVariantList &values = {});
    bool Run(QSqlQuery &query, const QString &sql, const QVariantList &values = {});
    QSqlQuery NewQuery() const;
    // The first column of the first row; an invalid QVariant when there is no
    // row or the statement fails (then ok is false).
    QVariant Scalar(const QString &sql, const QVariantList &values = {}, bool *ok = nullptr);
    // Runs a script of statements separated by ';' (quotes and "--" comments are
    // respected); stops at the first failure.
    bool ExecScript(const QString &script);

    bool BeginTrans();
    bool CommitTrans();
    bool RollbackTrans();
    bool InTransaction() const { return m_inTransaction; }

    bool TableExists(const QString &table);
    QStringList TableNames();
    QStringList ColumnNames(const QString &table);

    // A consistent copy of the open database, written under a temporary name in the
    // target's folder and renamed over the target.
    bool BackupTo(const QString &target);
    // Rebuilds the file in place and gives its free pages back to the file system.
    bool Vacuum();

    // Statements of a script, for ExecScript and the template tool's tests.
    static QStringList SplitStatements(const QString &script);

private:
    bool fail(const QString &message);

    QString m_name;
    QString m_fileName;
    QString m_lastError;
    bool m_inTransaction = false;
    bool m_owner = false;
};

// Rolls back on every path unless committed.
class TSqlTransaction {
public:
    explicit TSqlTransaction(TSqlConnection &connection);
    ~TSqlTransaction();
    TSqlTransaction(const TSqlTransaction &) = delete;
    TSqlTransaction &operator=(const TSqlTransaction &) = delete;

    bool Started() const { return m_started; }
    bool Commit();

private:
    TSqlConnection &m_connection;
    bool m_started = false;
    bool m_done = false;
};

// All of its statements or none: a transaction of its own, or, inside a transaction
// the caller already runs, a savepoint that undoes only this part. Rolls back on
// every path unless committed.
class TSqlAtomic {
public:
    explicit TSqlAtomic(TSqlConnection &connection);
    ~TSqlAtomic();
    TSqlAtomic(const TSqlAtomic &) = delete;
    TSqlAtomic &operator=(const TSqlAtomic &) = delete;

    bool Started() const { return m_started; }
    bool Commit();
    // Undoes the statements now; false when that failed too.
    bool Rollback();

private:
    TSqlConnection &m_connection;
    bool m_savepoint = false;
    bool m_started = false;
    bool m_done = false;
};
