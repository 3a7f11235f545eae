#pragma once

#include "DatabaseHost.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TSqlConnection;

// One schema step: it runs only when the database stands at one of its
// predecessor versions, inside one transaction together with the move of the
// version, so a failing step leaves no table half-altered.
struct TVersionStep {
    // Journal name, e.g. "UpgradeDatabase_v13".
    QString Name;
    QString Target;
    // Versions the step starts from. Empty: the step runs when the version table
    // cannot be read at all (a database older than any version).
    QStringList Predecessors;
    // The step's statements; false with the reason in error. Not built yet: empty.
    std::function<bool(TSqlConnection &connection, QString &error)> Body;
    // After a failure, the version still moves on (outside the rolled-back
    // transaction) so the chain goes on and the step is not tried again.
    bool SetVersionOnFailure = false;
    // Put in front of the failure's message in the error box; empty: no box.
    QString FailureText;
    bool BusyCursor = false;
    // The body drops and recreates tables that others reference: foreign keys are
    // switched off around the transaction and checked before it commits.
    bool RebuildsTables = false;
    // Journal entries "<Name>: Needed" and "<Name>: Not needed" unless given here.
    QString NeededText;
    QString NotNeededText;
};

// How a database keeps its version.
class IVersionStore {
public:
    virtual ~IVersionStore() = default;
    // nullopt when the version table cannot be read; empty when it has no row.
    virtual std::optional<QString> ReadVersion(TSqlConnection &connection) = 0;
    // Moves the version from `from` (null: none yet) to `to`.
    virtual bool WriteVersion(TSqlConnection &connection, const QString &from, const QString &to, QString &error) = 0;
};

// The first row of tblVersion: nullopt when the table cannot be read, empty
// when it has no row.
std::optional<QString> ReadVersionTable(TSqlConnection &connection);

// Runs body inside one transaction: all of it or nothing. With rebuildsTables, foreign
// keys are switched off around the transaction and checked before it commits.
bool RunSchemaChange(TSqlConnection &connection, bool rebuildsTables,
                     const std::function<bool(QString &error)> &body, QString &error);

class TVersionStepRunner {
public:
    enum class Outcome { NotNeeded, Done, Failed };

    TVersionStepRunner(TSqlConnection &connection, IVersionStore &store, TDatabaseHost &host);

    Outcome Run(const TVersionStep &step);
    // The outcome of the last Run's failure, for the callers' own reports.
    QString LastError() const { return m_lastError; }

private:
    // overtaken: the version had moved on by the time the transaction began; nothing ran.
    bool runBody(const TVersionStep &step, const QString &from, QString &error, bool &overtaken);

    TSqlConnection &m_connection;
    IVersionStore &m_store;
    TDatabaseHost &m_host;
    QString m_lastError;
};
