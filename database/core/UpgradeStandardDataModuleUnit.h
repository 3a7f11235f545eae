#pragma once

#include "DatabaseHost.h"
#include "VersionSteps.h"

#include <optional>
#include <vector>

class TSqlConnection;

// The schema steps of the standard database: "1.2" → "1.22" → "1.6" → "1.7"
// ("1.3" joins at "1.7") → "1.73" → "1.76".
class TUpgradeStandardDataModule : public IVersionStore {
public:
    static const QString CurrentVersion; // "1.76"

    TUpgradeStandardDataModule(TSqlConnection &connection, TDatabaseHost &host);

    std::vector<TVersionStep> Steps() const;
    // Runs every step in order; false when one failed (the rest then find their
    // version unmatched and do nothing).
    bool UpgradeStandardDatabase();

    TVersionStep UpgradeTo12() const;
    TVersionStep UpgradeTo122() const;
    TVersionStep UpgradeTo16() const;
    TVersionStep UpgradeTo17() const;
    TVersionStep UpgradeTo173() const;
    TVersionStep UpgradeTo176() const;

    std::optional<QString> ReadVersion(TSqlConnection &connection) override;
    bool WriteVersion(TSqlConnection &connection, const QString &from, const QString &to, QString &error) override;

private:
    TSqlConnection &m_connection;
    TDatabaseHost &m_host;
};
