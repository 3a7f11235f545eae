/*
 * Decides whether a schema step is due and carries it out so that the tables and the stored
 * version change together. Run reads the version through the IVersionStore and compares it with
 * the step's predecessors; runBody then reads it again inside the transaction opened by
 * RunSchemaChange, before the body and the version write. Errors travel back as text through the
 * error parameters, and Run journals them and keeps the last one for LastError.
 */
#include "VersionSteps.h"

#include "SqlConnection.h"

#include "platform/LoggerUnit.h"

#include <QSqlQuery>

std::optional<QString> ReadVersionTable(TSqlConnection &connection)
{
    QSqlQuery query = connection.NewQuery();
    // Any failed read gives nullopt, which makes a step without predecessors due. A table without
    // a row gives an empty string instead, and such a step is then not due.
    if (!connection.Run(query, QStringLiteral("SELECT version FROM tblVersion ORDER BY rowid LIMIT 1")))
        return std::nullopt;
    if (!query.next())
        return QString();
    return query.value(0).toString();
}

TVersionStepRunner::TVersionStepRunner(TSqlConnection &connection, IVersionStore &store, TDatabaseHost &host)
    : m_connection(connection), m_store(store), m_host(host)
{
}

namespace {

bool foreignKeysHold(TSqlConnection &connection, QString &error)
{
    QSqlQuery check = connection.NewQuery();
    if (!connection.Run(check, QStringLiteral("PRAGMA foreign_key_check"))) {
        error = connection.LastError();
        return false;
    }
    if (!check.next())
        return true;
    error = QStringLiteral("A row of %1 refers to a missing row of %2.")
                .arg(check.value(0).toString(), check.value(2).toString());
    return false;
}

bool runInTransaction(TSqlConnection &connection, bool rebuildsTables,
                      const std::function<bool(QString &)> &body, QString &error)
{
    TSqlTransaction transaction(connection);
    if (!transaction.Started()) {
        error = connection.LastError();
        return false;
    }
    if (!body(error))
        return false;
    // The check covers the whole database, so a broken reference that was there before the step
    // also makes it fail.
    if (rebuildsTables && !foreignKeysHold(connection, error))
        return false;
    if (!transaction.Commit()) {
        error = connection.LastError();
        return false;
    }
    return true;
}

} // namespace

bool RunSchemaChange(TSqlConnection &connection, bool rebuildsTables,
                     const std::function<bool(QString &error)> &body, QString &error)
{
    // SQLite ignores this pragma inside a transaction.
    if (rebuildsTables && !connection.Exec(QStringLiteral("PRAGMA foreign_keys=OFF"))) {
        error = connection.LastError();
        return false;
    }
    const bool ok = runInTransaction(connection, rebuildsTables, body, error);
    if (rebuildsTables && !connection.Exec(QStringLiteral("PRAGMA foreign_keys=ON")))
        Log(QStringLiteral("Foreign keys stay off: ") + connection.LastError(), LogLevel::Error);
    return ok;
}

bool TVersionStepRunner::runBody(const TVersionStep &step, const QString &from, QString &error,
                                 bool &overtaken)
{
    overtaken = false;
    if (!step.Body) {
        error = QStringLiteral("The step to %1 is not available in this build.").arg(step.Target);
        return false;
    }
    // Without predecessors the version must still be unreadable, which nullopt stands for; an
    // empty string would not compare equal to it.
    const std::optional<QString> expected =
        step.Predecessors.isEmpty() ? std::nullopt : std::optional<QString>(from);
    return RunSchemaChange(
        m_connection, step.RebuildsTables,
        [&](QString &why) {
            // Another program may have run the step since the version was
            // read; inside the transaction the version is its own.
            if (m_store.ReadVersion(m_connection) != expected) {
                overtaken = true;
                return true;
            }
            // The body goes first because it may create the table the version is written to. If it
            // fails, the version is not touched.
            return step.Body(m_connection, why) && m_store.WriteVersion(m_connection, from, step.Target, why);
        },
        error);
}

TVersionStepRunner::Outcome TVersionStepRunner::Run(const TVersionStep &step)
{
    m_lastError.clear();
    const QString needed = step.NeededText.isEmpty() ? step.Name + QStringLiteral(": Needed") : step.NeededText;
    const QString notNeeded =
        step.NotNeededText.isEmpty() ? step.Name + QStringLiteral(": Not needed") : step.NotNeededText;

    Log(step.Name, LogLevel::Begin);
    const std::optional<QString> version = m_store.ReadVersion(m_connection);
    bool due = false;
    // With predecessors 1.6 and 1.3 and target 1.7, a database at 1.3 is due, while one at 1.7, at
    // 1.22 or without a readable version is not.
    if (step.Predecessors.isEmpty())
        due = !version.has_value();
    else
        due = version.has_value() && *version != step.Target && step.Predecessors.contains(*version);
    if (!due) {
        Log(notNeeded, LogLevel::Info);
        Log(step.Name, LogLevel::End);
        return Outcome::NotNeeded;
    }
    Log(needed, LogLevel::Info);

    const QString from = version.value_or(QString());
    if (step.BusyCursor)
        m_host.SetBusyCursor(true);
    QString error;
    bool overtaken = false;
    const bool ok = runBody(step, from, error, overtaken);
    if (step.BusyCursor)
        m_host.SetBusyCursor(false);

    if (ok) {
        if (overtaken)
            Log(notNeeded + QStringLiteral(" (another program ran it)"), LogLevel::Info);
        Log(step.Name, LogLevel::End);
        return overtaken ? Outcome::NotNeeded : Outcome::Done;
    }
    m_lastError = error;
    if (!step.FailureText.isEmpty())
        m_host.ShowError(step.FailureText + error);
    Log(QStringLiteral("Error: ") + error, LogLevel::Error);
    // The step's own transaction is over, so this write stands by itself. A step without a body
    // keeps its version, and the outcome is Failed even when the write succeeds.
    if (step.SetVersionOnFailure && step.Body) {
        QString versionError;
        if (!m_store.WriteVersion(m_connection, from, step.Target, versionError))
            Log(QStringLiteral("Error: ") + versionError, LogLevel::Error);
    }
    Log(step.Name, LogLevel::End);
    return Outcome::Failed;
}
