#pragma once

#include "DatabaseHost.h"
#include "VersionSteps.h"

#include <QString>

#include <optional>
#include <vector>

class TSqlConnection;

// The schema steps of the library database, bound to the main data module's
// connection for the time the upgrade driver runs.
class TUpgradeDataModule : public IVersionStore {
public:
    static const QString CurrentVersion; // "zv1.762"

    TUpgradeDataModule(TSqlConnection &connection, TDatabaseHost &host);

    // The version of the first row; empty when the table has no row, nullopt when
    // it cannot be read (no table).
    std::optional<QString> GetVersion();
    // Changes the first row's version, or adds the row when there is none.
    bool SetVersion(const QString &version);
    bool NeedsUpgrade();

    // The steps in the driver's order, each with the progress text posted before it.
    struct TDriverStep {
        QString ProgressText;
        TVersionStep Step;
    };
    std::vector<TDriverStep> Steps() const;

    TVersionStepRunner::Outcome RunStep(const TVersionStep &step);

    // Removes every album row that no file references.
    bool DeleteOrphanPictures();

    // IVersionStore
    std::optional<QString> ReadVersion(TSqlConnection &connection) override;
    bool WriteVersion(TSqlConnection &connection, const QString &from, const QString &to, QString &error) override;

private:
    QString upgradeText(int number) const;

    TSqlConnection &m_connection;
    TDatabaseHost &m_host;
};

// The driver, run every time the library database has been opened: the safety
// copy, the steps that are due, the orphan albums, and the tables and indexes of
// the current schema. False when any part of it failed (each failure is in the
// journal).
bool UpgradeLibraryDatabase(TSqlConnection &connection, TDatabaseHost &host);
