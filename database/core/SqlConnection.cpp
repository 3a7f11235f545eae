#include "SqlConnection.h"

#include "FolderTurn.h"

#include "foundation/core/PathProblem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As long as the connection's own busy wait.
constexpr qint64 kJournalSwitchWaitMs = 5000;

QString errorText(const QSqlError &error)
{
    return TSqlConnection::ErrorText(error);
}

enum class TAccess { Allowed, ReadOnlyDisk, Refused };

// What the system says of this user writing the path (and, for a folder, making files in it).
TAccess writeAccess(const QString &path, int mode, QString *why)
{
    if (::access(QFile::encodeName(path).constData(), mode) == 0)
        return TAccess::Allowed;
    const int error = errno;
    if (error == EROFS) {
        *why = QStringLiteral("mounted read-only");
        return TAccess::ReadOnlyDisk;
    }
    *why = error == EACCES || error == EPERM ? PathProblem::ModeAndOwner(path)
                                             : QString::fromLocal8Bit(std::strerror(error));
    return TAccess::Refused;
}

// The look at a file that may not be written: no journal file is made beside it.
QString lookOnlyName(const QString &absolutePath)
{
    return QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
}

// SQLite reads a write-ahead journal only through an index file that it makes beside the
// database, with the database's own mode: a look at an unwritable library whose journal
// holds changes would leave a read-only index that refuses the user's program once the
// library is writable again. So such a look goes to a copy of both in a folder of its own.
std::unique_ptr<QTemporaryDir> copyWithJournal(const QString &absolutePath, QString *copy)
{
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/~zvlook-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    *copy = folder->filePath(QFileInfo(absolutePath).fileName());
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        if (!QFile::copy(absolutePath + suffix, *copy + suffix) ||
            !QFile::setPermissions(*copy + suffix, QFile::ReadOwner | QFile::WriteOwner))
            return nullptr;
    }
    return folder;
}

} // namespace

QString TSqlConnection::WriteProblem(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString file = info.absoluteFilePath();
    // Every file that stands in the way is named at once: the user mends them in one go.
    QStringList problems;
    QString why;
    switch (writeAccess(file, W_OK, &why)) {
    case TAccess::ReadOnlyDisk:
        return QStringLiteral("the file lies on a file system that is mounted read-only");
    case TAccess::Refused:
        problems << QStringLiteral("the file may not be written (%1)").arg(why);
        break;
    case TAccess::Allowed:
        break;
    }
    const QString folder = info.absolutePath();
    switch (writeAccess(folder, W_OK | X_OK, &why)) {
    case TAccess::ReadOnlyDisk:
        return QStringLiteral("the folder holding it, %1, lies on a file system that is mounted read-only")
            .arg(QDir::toNativeSeparators(folder));
    case TAccess::Refused:
        problems << QStringLiteral("the folder holding it, %1, may not be written (%2)")
                        .arg(QDir::toNativeSeparators(folder), why);
        break;
    case TAccess::Allowed:
        break;
    }
    QStringList journals;
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString journal = file + QLatin1String(suffix);
        struct stat st {};
        if (::lstat(QFile::encodeName(journal).constData(), &st) != 0)
            continue;
        if (writeAccess(journal, W_OK, &why) != TAccess::Allowed)
            journals << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(journal), why);
    }
    if (!journals.isEmpty())
        problems << QStringLiteral(
                        "the journal files beside it may not be written, and they must be as well: %1")
                        .arg(journals.join(QStringLiteral(", ")));
    return problems.join(QStringLiteral("; "));
}

QString TSqlConnection::ErrorText(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text;
}

TSqlConnection::TSqlConnection(const QString &connectionName) : m_name(connectionName) {}

TSqlConnection::~TSqlConnection()
{
    Close();
}

bool TSqlConnection::fail(const QString &message, int code)
{
    m_lastError = message;
    m_lastErrorCode = code;
    return false;
}

bool TSqlConnection::fail(const QSqlError &error)
{
    const QString text = errorText(error);
    return fail(text.isEmpty() ? QStringLiteral("unknown error") : text, ResultCode(error));
}

int TSqlConnection::ResultCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // Extended codes carry the primary one in their low byte.
    return ok ? code & 0xff : 0;
}

bool TSqlConnection::IsStorageFailure(int code)
{
    switch (code) {
    case ReadOnly:
    case IoError:
    case Corrupt:
    case Full:
    case CantOpen:
    case NotADatabase:
        return true;
    default:
        return false;
    }
}

bool TSqlConnection::Open(const QString &fileName, TContent content, TUse use)
{
    Close();
    fail(QString());
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists()) {
        const QString folder = fileName.isEmpty() ? QString() : PathProblem::OfFolder(info.absolutePath());
        if (!folder.isEmpty())
            return fail(QStringLiteral("The database file \"%1\" cannot be there: %2.").arg(fileName, folder),
                        CantOpen);
        return fail(QStringLiteral("The database file \"%1\" does not exist.").arg(fileName), CantOpen);
    }
    if (!info.isFile())
        return fail(QStringLiteral("\"%1\" is not a file.").arg(fileName), CantOpen);
    if (QSqlDatabase::contains(m_name))
        return fail(QStringLiteral("The connection \"%1\" is already in use.").arg(m_name));

    const QString writeProblem = WriteProblem(info.absoluteFilePath());
    if (use == TUse::Write && !writeProblem.isEmpty())
        return fail(writeProblem, ReadOnly);

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_owner = true;
        if (writeProblem.isEmpty()) {
            db.setDatabaseName(info.absoluteFilePath());
            db.setConnectOptions(use == TUse::ReadOnly
                                     ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                                     : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        } else {
            QString copy;
            if (QFileInfo(info.absoluteFilePath() + QStringLiteral("-wal")).size() > 0)
                m_lookCopy = copyWithJournal(info.absoluteFilePath(), &copy);
            // Without room for a copy the look does without the journal's last changes.
            db.setDatabaseName(m_lookCopy ? copy : lookOnlyName(info.absoluteFilePath()));
            db.setConnectOptions(
                m_lookCopy ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                           : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        }
        if (!db.open()) {
            fail(db.lastError());
        } else {
            m_fileName = info.absoluteFilePath();
            // Reading the catalogue is what tells a damaged or foreign file apart; it
            // writes nothing, where the journal mode below writes the file's header.
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next()) {
                // A look without journal files may meet another program's half-written pages:
                // what this user must put right comes first.
                if (!writeProblem.isEmpty() && ResultCode(probe.lastError()) == Corrupt)
                    fail(writeProblem, ReadOnly);
                else
                    fail(probe.lastError());
            } else if (content == TContent::Tables && probe.value(0).toInt() == 0)
                fail(info.size() == 0 ? QStringLiteral("the file is empty (0 bytes)")
                                      : QStringLiteral("the file holds no tables"),
                     NotADatabase);
            else if (!probe.exec(QStringLiteral("PRAGMA foreign_keys=ON")))
                fail(probe.lastError());
        }
    }
    if (m_lastError.isEmpty() && use == TUse::Write)
        switchJournal();
    if (!m_lastError.isEmpty()) {
        const QString error = m_lastError;
        const int code = m_lastErrorCode;
        Close();
        fail(error, code);
        return false;
    }
    m_writeProblem = writeProblem;
    return true;
}

bool TSqlConnection::switchJournal()
{
    QSqlQuery pragma = NewQuery();
    // Two programs turning a new library's rollback journal into the write-ahead one at the
    // same moment meet in a deadlock that SQLite answers with "database is locked" at once,
    // without the busy wait: the one that lost tries again until the other is done.
    QElapsedTimer waited;
    waited.start();
    while (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        if (ResultCode(pragma.lastError()) != Busy || waited.hasExpired(kJournalSwitchWaitMs))
            return fail(pragma.lastError());
        QThread::msleep(20);
    }
    // With the write-ahead journal this never corrupts the file; only the last
    // commits before a power cut may be lost. Commits stop waiting for the disk,
    // so batches can be committed before every progress step.
    if (!pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return fail(pragma.lastError());
    return true;
}

bool TSqlConnection::BeginWriting()
{
    if (!m_writeProblem.isEmpty())
        return fail(m_writeProblem, ReadOnly);
    if (!switchJournal())
        return false;
    QSqlQuery pragma = NewQuery();
    // SQLite opens a file it may not write (a read-only folder or disk) for reading
    // without a word: found here, by a change that is rolled back, before a statement
    // meets it half-way. Another program writing at this moment is no reason to stop.
    auto cannotWrite = [&pragma] {
        const int code = ResultCode(pragma.lastError());
        return code == ReadOnly || code == CantOpen || code == IoError;
    };
    if (!pragma.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return cannotWrite() ? fail(pragma.lastError()) : true;
    QSqlError writeError;
    if (!pragma.exec(QStringLiteral("PRAGMA user_version")) || !pragma.next())
        writeError = pragma.lastError();
    else if (!pragma.exec(QStringLiteral("PRAGMA user_version=%1").arg(pragma.value(0).toLongLong())))
        writeError = pragma.lastError();
    const bool refused = writeError.isValid() && cannotWrite();
    if (!pragma.exec(QStringLiteral("ROLLBACK")) && !refused)
        return fail(pragma.lastError());
    return refused ? fail(writeError) : true;
}

void TSqlConnection::Close()
{
    // Another object's connection of the same name is not ours to close.
    if (!m_owner || !QSqlDatabase::contains(m_name))
        return;
    m_owner = false;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_lookCopy.reset();
    m_inTransaction = false;
    m_fileName.clear();
    m_writeProblem.clear();
}

bool TSqlConnection::IsOpen() const
{
    return m_owner && QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase TSqlConnection::Database() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery TSqlConnection::NewQuery() const
{
    return QSqlQuery(Database());
}

bool TSqlConnection::Run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!IsOpen())
        return fail(QStringLiteral("The database is not open."));
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return fail(query.lastError());
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        return fail(query.lastError());
    return true;
}

bool TSqlConnection::Exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = NewQuery();
    return Run(query, sql, values);
}

QVariant TSqlConnection::Scalar(const QString &sql, const QVariantList &values, bool *ok)
{
    QSqlQuery query = NewQuery();
    const bool ran = Run(query, sql, values);
    if (ok)
        *ok = ran;
    if (ran && query.next())
        return query.value(0);
    return {};
}

QStringList TSqlConnection::SplitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('-')) {
            while (i < script.size() && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool TSqlConnection::ExecScript(const QString &script)
{
    const QStringList statements = SplitStatements(script);
    for (const QString &statement : statements) {
        if (!Exec(statement))
            return false;
    }
    return true;
}

bool TSqlConnection::BeginTrans()
{
    if (m_inTransaction)
        return fail(QStringLiteral("A transaction is already running."));
    if (!Exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    m_inTransaction = true;
    return true;
}

bool TSqlConnection::CommitTrans()
{
    if (!m_inTransaction)
        return fail(QStringLiteral("No transaction is running."));
    if (!Exec(QStringLiteral("COMMIT")))
        return false;
    m_inTransaction = false;
    return true;
}

bool TSqlConnection::RollbackTrans()
{
    if (!m_inTransaction)
        return fail(QStringLiteral("No transaction is running."));
    m_inTransaction = false;
    return Exec(QStringLiteral("ROLLBACK"));
}

bool TSqlConnection::TableExists(const QString &table)
{
    bool ok = false;
    const QVariant n = Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                              {table}, &ok);
    return ok && n.toInt() > 0;
}

QStringList TSqlConnection::TableNames()
{
    QStringList names;
    QSqlQuery query = NewQuery();
    if (Run(query, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' "
                                  "ORDER BY name"))) {
        while (query.next())
            names << query.value(0).toString();
    }
    return names;
}

QStringList TSqlConnection::ColumnNames(const QString &table)
{
    QStringList names;
    QSqlQuery query = NewQuery();
    if (Run(query, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table})) {
        while (query.next())
            names << query.value(0).toString();
    }
    return names;
}

bool TSqlConnection::BackupTo(const QString &target)
{
    if (!IsOpen())
        return fail(QStringLiteral("The database is not open."));
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const QString prefix = QLatin1Char('~') + info.fileName();
    const TFolderTurn turn(folder.absolutePath());
    if (turn.Held()) {
        // Nobody else copies now: what lies under the copies' names was left by a copy
        // that was killed.
        const QRegularExpression own(
            QStringLiteral("^%1(\\.[A-Za-z0-9]{6})?\\.part$").arg(QRegularExpression::escape(prefix)));
        const QStringList names =
            folder.entryList({prefix + QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names)
            if (own.match(name).hasMatch())
                QFile::remove(folder.filePath(name));
    }
    QTemporaryFile part(folder.filePath(prefix + QStringLiteral(".XXXXXX.part")));
    // SQLite writes into the empty file; the name is this copy's own.
    if (!part.open())
        return fail(
            QStringLiteral("Could not write in \"%1\": %2").arg(folder.absolutePath(), part.errorString()),
            CantOpen);
    part.close();
    const QString temporary = part.fileName();
    if (!Exec(QStringLiteral("VACUUM INTO ?"), {temporary}))
        return false;
    // rename(2) replaces the old copy in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("Could not write \"%1\": %2")
                        .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    part.setAutoRemove(false);
    return true;
}

QString TSqlConnection::SummarizeFindings(const QStringList &findings)
{
    // A badly damaged file gives a hundred lines; the first say enough.
    constexpr int kShown = 3;
    const QStringList shown = findings.mid(0, kShown);
    QString text = shown.join(QStringLiteral("; "));
    if (findings.size() > kShown)
        text += QStringLiteral(" (and %1 more findings)").arg(findings.size() - kShown);
    return text;
}

namespace {

// Every line of quick_check's answer but "ok": SQLite gives its findings as rows, or as
// one row of many lines.
QStringList quickCheckFindings(QSqlQuery &query)
{
    QStringList findings;
    while (query.next()) {
        const QStringList lines = query.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines)
            // "*** in database main ***" heads the findings of each attached database.
            if (line.trimmed() != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database")))
                findings << line.trimmed();
    }
    if (query.lastError().isValid())
        findings << errorText(query.lastError());
    return findings;
}

} // namespace

QString TSqlConnection::QuickCheck()
{
    QSqlQuery query = NewQuery();
    if (!Run(query, QStringLiteral("PRAGMA quick_check")))
        return m_lastError.isEmpty() ? QStringLiteral("the check could not run") : m_lastError;
    const QStringList findings = quickCheckFindings(query);
    if (findings.isEmpty())
        return QString();
    fail(SummarizeFindings(findings), Corrupt);
    return m_lastError;
}

bool TSqlConnection::Vacuum()
{
    if (!Exec(QStringLiteral("VACUUM")))
        return false;
    // Without a checkpoint the rebuilt pages stay in the journal and the file keeps its size.
    return Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

TSqlTransaction::TSqlTransaction(TSqlConnection &connection) : m_connection(connection)
{
    m_started = m_connection.BeginTrans();
}

TSqlTransaction::~TSqlTransaction()
{
    if (m_started && !m_done)
        m_connection.RollbackTrans();
}

bool TSqlTransaction::Commit()
{
    if (!m_started || m_done)
        return false;
    m_done = m_connection.CommitTrans();
    return m_done;
}

namespace {
const QString kSavepoint = QStringLiteral("zv_atomic");
}

TSqlAtomic::TSqlAtomic(TSqlConnection &connection) : m_connection(connection)
{
    m_savepoint = m_connection.InTransaction();
    m_started = m_savepoint ? m_connection.Exec(QStringLiteral("SAVEPOINT ") + kSavepoint) : m_connection.BeginTrans();
}

TSqlAtomic::~TSqlAtomic()
{
    Rollback();
}

bool TSqlAtomic::Commit()
{
    if (!m_started || m_done)
        return false;
    m_done = m_savepoint ? m_connection.Exec(QStringLiteral("RELEASE ") + kSavepoint) : m_connection.CommitTrans();
    return m_done;
}

bool TSqlAtomic::Rollback()
{
    if (!m_started || m_done)
        return false;
    m_done = true;
    if (!m_savepoint)
        return m_connection.RollbackTrans();
    // ROLLBACK TO keeps the savepoint open; RELEASE ends it.
    const bool undone = m_connection.Exec(QStringLiteral("ROLLBACK TO ") + kSavepoint);
    return m_connection.Exec(QStringLiteral("RELEASE ") + kSavepoint) && undone;
}
