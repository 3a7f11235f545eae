#pragma once

#include "DatabaseHost.h"
#include "SqlConnection.h"

#include <QString>

// The library database: where its file lies, making it from its template, the one
// connection every other module uses, the upgrade at every open and the optional
// compaction at the end.
class TZelvarDataModule {
public:
    static const QString ConnectionName;  // "DBEConnection"
    static const QString DefaultFileName; // "dbe.zdf"
    static const QString TemplateFileName; // "db.dat"

    // Ends the program through host.Terminate(1) when the database cannot be opened.
    TZelvarDataModule(IDatabaseSettings &settings, const QString &driveText, TDatabaseHost host = TDatabaseHost::Default());
    // Closes the connection; compacts the file when "Compress Database" is on.
    ~TZelvarDataModule();
    TZelvarDataModule(const TZelvarDataModule &) = delete;
    TZelvarDataModule &operator=(const TZelvarDataModule &) = delete;

    // Opens the given file, or the "Recent Database" one for an empty path, and
    // upgrades it. A given path becomes "Recent Database" once it opened.
    bool Connect(const QString &path);

    TSqlConnection &DBEConnection() { return m_connection; }
    // A connection attempt started and did not fail.
    bool IsConnected() const { return m_connected; }
    // Whether the last upgrade run went through without a failure.
    bool UpgradeSucceeded() const { return m_upgradeOk; }

    // The fatal message with the database's name in place of %s.
    static QString ConnectFailureText(const QString &databaseName);

private:
    void ensureDatabaseFile();
    void compact();

    IDatabaseSettings &m_settings;
    TDatabaseHost m_host;
    TSqlConnection m_connection;
    bool m_connected = false;
    bool m_upgradeOk = false;
};
