#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

class QTemporaryDir;

// One named SQLite connection to one database file. Values always travel as bound
// parameters; identifiers are the callers' fixed texts.
class TSqlConnection {
public:
    explicit TSqlConnection(const QString &connectionName);
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection &) = delete;
    TSqlConnection &operator=(const TSqlConnection &) = delete;

    // What Open takes for a database: any SQLite file (an empty one too), or only a
    // file that already holds tables, as every database the programs made does.
    enum class TContent { Any, Tables };
    // How Open leaves the file: ready to be written; open for a look first, with nothing
    // written to it until BeginWriting; or read only.
    enum class TUse { Write, CheckFirst, ReadOnly };

    // Opens an existing database file (a missing file is an error, never created),
    // with foreign keys on, write-ahead journal (synchronised at checkpoints, not at
    // every commit) and a busy timeout, because the file-manager extension opens the
    // same file from another process. A file that is no database fails here as well,
    // before anything is written to it; with TContent::Tables so does a file without
    // tables (an empty one included), as SQLITE_NOTADB.
    //
    // SQLite makes its journal files beside a database with the database's own mode, so
    // opening a read-only file would leave read-only journal files that refuse every
    // later writer, also once the file is writable again. A file WriteProblem finds
    // fault with is therefore never opened for writing: TUse::Write fails at once (as
    // SQLITE_READONLY, with that reason), and the other uses look at the file without
    // any journal file, so nothing is left beside it; where its write-ahead journal
    // holds changes, they look at a private copy of both, journal changes included.
    bool Open(const QString &fileName, TContent content = TContent::Any, TUse use = TUse::Write);
    // Switches an Open(..., TUse::CheckFirst) connection to the write-ahead journal, the
    // first change to the file's header, and makes sure the file can be written (SQLite
    // opens one it may not write for reading without a word). A file WriteProblem found
    // fault with fails here with that reason, as SQLITE_READONLY.
    bool BeginWriting();
    // Opened for a look only, at a file WriteProblem found fault with: a verdict of damage
    // may come from another program's half-written pages, and BeginWriting will fail.
    bool IsLookOnly() const { return !m_writeProblem.isEmpty(); }
    // Why this user may not write the database file: the file, the folder holding it
    // (where the journal files are made) or journal files already beside it ("-wal",
    // "-shm", "-journal") that may not be written, each named with its permissions and
    // owner, or a file system mounted read-only. Empty when nothing stands in the way.
    static QString WriteProblem(const QString &fileName);
    void Close();
    bool IsOpen() const;

    QString ConnectionName() const { return m_name; }
    QString FileName() const { return m_fileName; }
    QSqlDatabase Database() const;
    QString LastError() const { return m_lastError; }
    // SQLite's primary result code of the last failure (SQLITE_FULL, SQLITE_CORRUPT,
    // ...); 0 when it was none of SQLite's or nothing failed.
    int LastErrorCode() const { return m_lastErrorCode; }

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

    // A consistent copy of the open database, written under a temporary name of its own
    // in the target's folder and renamed over the target. Programs copying to the same
    // target take turns; the temporary files a killed copy left are removed then.
    bool BackupTo(const QString &target);
    // Rebuilds the file in place and gives its free pages back to the file system.
    bool Vacuum();

    // SQLite's own check of the whole file (PRAGMA quick_check), which reads every
    // page and writes nothing. Empty when the file is whole, else SQLite's first
    // findings and how many more there are.
    QString QuickCheck();
    // The first few of a check's findings, and the count of the others.
    static QString SummarizeFindings(const QStringList &findings);

    // Statements of a script, for ExecScript and the template tool's tests.
    static QStringList SplitStatements(const QString &script);

    // SQLite's primary result codes the callers tell apart.
    enum ResultCode : int {
        Busy = 5,          // SQLITE_BUSY
        Locked = 6,        // SQLITE_LOCKED
        ReadOnly = 8,      // SQLITE_READONLY
        IoError = 10,      // SQLITE_IOERR
        Corrupt = 11,      // SQLITE_CORRUPT: "database disk image is malformed"
        Full = 13,         // SQLITE_FULL: "database or disk is full"
        CantOpen = 14,     // SQLITE_CANTOPEN
        NotADatabase = 26, // SQLITE_NOTADB: "file is not a database"
    };
    static int ResultCode(const QSqlError &error);
    // SQLite's own words for a failure ("database or disk is full"), else the driver's.
    static QString ErrorText(const QSqlError &error);
    // The file itself is unusable: damaged, or no database at all.
    static bool IsDamage(int code) { return code == Corrupt || code == NotADatabase; }
    // A failure every later write will meet as well (the disk, the file or its
    // folder): a loop over many rows stops at it instead of trying each.
    static bool IsStorageFailure(int code);

private:
    bool switchJournal();
    bool fail(const QString &message, int code = 0);
    bool fail(const QSqlError &error);

    QString m_name;
    QString m_fileName;
    QString m_lastError;
    int m_lastErrorCode = 0;
    // Why the file opened for a look may not be written; BeginWriting fails with it.
    QString m_writeProblem;
    // The copy a look reads where the file's journal holds changes; gone at Close.
    std::unique_ptr<QTemporaryDir> m_lookCopy;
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
