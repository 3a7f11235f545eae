#include "VersionSteps.h"

#include "SqlConnection.h"

#include "platform/LoggerUnit.h"

#include <QSqlQuery>

std::optional<QString> ReadVersionTable(TSqlConnection &connection)
{
    QSqlQuery query = connection.NewQuery();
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

bool TVersionStepRunner::runBody(const TVersionStep &step, const QString &from, QString &error)
{
    if (!step.Body) {
        error = QStringLiteral("The step to %1 is not available in this build.").arg(step.Target);
        return false;
    }
    // SQLite ignores this pragma inside a transaction.
    if (step.RebuildsTables && !m_connection.Exec(QStringLiteral("PRAGMA foreign_keys=OFF"))) {
        error = m_connection.LastError();
        return false;
    }
    const bool ok = runInTransaction(step, from, error);
    if (step.RebuildsTables && !m_connection.Exec(QStringLiteral("PRAGMA foreign_keys=ON")))
        Log(QStringLiteral("Foreign keys stay off: ") + m_connection.LastError(), LogLevel::Error);
    return ok;
}

bool TVersionStepRunner::foreignKeysHold(QString &error)
{
    QSqlQuery check = m_connection.NewQuery();
    if (!m_connection.Run(check, QStringLiteral("PRAGMA foreign_key_check"))) {
        error = m_connection.LastError();
        return false;
    }
    if (!check.next())
        return true;
    error = QStringLiteral("A row of %1 refers to a missing row of %2.")
                .arg(check.value(0).toString(), check.value(2).toString());
    return false;
}

bool TVersionStepRunner::runInTransaction(const TVersionStep &step, const QString &from, QString &error)
{
    TSqlTransaction transaction(m_connection);
    if (!transaction.Started()) {
        error = m_connection.LastError();
        return false;
    }
    if (!step.Body(m_connection, error))
        return false;
    if (step.RebuildsTables && !foreignKeysHold(error))
        return false;
    if (!m_store.WriteVersion(m_connection, from, step.Target, error))
        return false;
    if (!transaction.Commit()) {
        error = m_connection.LastError();
        return false;
    }
    return true;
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
    const bool ok = runBody(step, from, error);
    if (step.BusyCursor)
        m_host.SetBusyCursor(false);

    if (ok) {
        Log(step.Name, LogLevel::End);
        return Outcome::Done;
    }
    m_lastError = error;
    if (!step.FailureText.isEmpty())
        m_host.ShowError(step.FailureText + error);
    Log(QStringLiteral("Error: ") + error, LogLevel::Error);
    if (step.SetVersionOnFailure && step.Body) {
        QString versionError;
        if (!m_store.WriteVersion(m_connection, from, step.Target, versionError))
            Log(QStringLiteral("Error: ") + versionError, LogLevel::Error);
    }
    Log(step.Name, LogLevel::End);
    return Outcome::Failed;
}
