/*
 * Builds the chain of schema steps that lifts the standard database from no version table up to
 * 1.76, and runs it. The step methods only describe work: their bodies run later, when
 * UpgradeStandardDatabase hands them to a TVersionStepRunner. The runner calls back through
 * ReadVersion and WriteVersion, so tblVersion decides which step is due. A finished step leaves
 * the version the next one starts from, so one pass can carry an old database through several
 * steps.
 */
#include "UpgradeStandardDataModuleUnit.h"

#include "SqlConnection.h"

#include "platform/LoggerUnit.h"
#include "tagmodel/GenreObject.h"

#include <QSqlQuery>

const QString TUpgradeStandardDataModule::CurrentVersion = QStringLiteral("1.76");

namespace {

using Body = std::function<bool(TSqlConnection &, QString &)>;

// A body made of plain statements, stopping at the first failure.
Body statements(const QStringList &sql)
{
    // The list is captured by copy because the body can run long after statements() has returned.
    return [sql](TSqlConnection &connection, QString &error) {
        for (const QString &statement : sql) {
            if (!connection.Exec(statement)) {
                error = connection.LastError();
                return false;
            }
        }
        return true;
    };
}

TVersionStep makeStep(const QString &name, const QString &target, const QStringList &from, Body body)
{
    // Fields not set here keep their defaults: a failure shows no box and leaves the version where
    // it was, and the journal reads, for example, "STDB UpgradeTo16: Needed".
    TVersionStep step;
    step.Name = name;
    step.Target = target;
    step.Predecessors = from;
    step.Body = std::move(body);
    return step;
}

} // namespace

TUpgradeStandardDataModule::TUpgradeStandardDataModule(TSqlConnection &connection, TDatabaseHost &host)
    : m_connection(connection), m_host(host)
{
}

std::optional<QString> TUpgradeStandardDataModule::ReadVersion(TSqlConnection &connection)
{
    return ReadVersionTable(connection);
}

bool TUpgradeStandardDataModule::WriteVersion(TSqlConnection &connection, const QString &from, const QString &to,
                                              QString &error)
{
    bool ok = false;
    // A null from means no version is stored yet, as in the step to 1.2, whose body has just
    // created the table.
    if (from.isNull()) {
        ok = connection.Exec(QStringLiteral("INSERT INTO tblVersion (version) VALUES (?)"), {to});
    } else {
        QSqlQuery query = connection.NewQuery();
        ok = connection.Run(query, QStringLiteral("UPDATE tblVersion SET version=? WHERE version=?"), {to, from});
        // An UPDATE that matches no row still succeeds in SQL, so the row count has to show
        // whether from was there. Returning false undoes the step.
        if (ok && query.numRowsAffected() < 1) {
            error = QStringLiteral("The version \"%1\" was not found.").arg(from);
            return false;
        }
    }
    if (!ok)
        error = connection.LastError();
    return ok;
}

TVersionStep TUpgradeStandardDataModule::UpgradeTo12() const
{
    return makeStep(QStringLiteral("STDB UpgradeTo12"), QStringLiteral("1.2"), {},
                    statements({QStringLiteral("CREATE TABLE IF NOT EXISTS tblVersion ( version TEXT(8) )")}));
}

TVersionStep TUpgradeStandardDataModule::UpgradeTo122() const
{
    // Safe to run again: a genre already present stays single.
    Body body = [](TSqlConnection &connection, QString &error) {
        if (!connection.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tblGenres "
                                            "( content TEXT(64) NOT NULL COLLATE NOCASE PRIMARY KEY )"))) {
            error = connection.LastError();
            return false;
        }
        const TGenreObject genres;
        // The loop includes GetMaxIndex() itself. Under the NOCASE key, names differing only in
        // ASCII letter case are duplicates too.
        for (int i = 0; i <= genres.GetMaxIndex(); ++i) {
            if (!connection.Exec(QStringLiteral("INSERT OR IGNORE INTO tblGenres (content) VALUES (?)"),
                                 {genres.GetGenreName(static_cast<uint8_t>(i))})) {
                error = connection.LastError();
                return false;
            }
        }
        return true;
    };
    return makeStep(QStringLiteral("STDB UpgradeTo122"), QStringLiteral("1.22"), {QStringLiteral("1.2")}, body);
}

TVersionStep TUpgradeStandardDataModule::UpgradeTo16() const
{
    return makeStep(QStringLiteral("STDB UpgradeTo16"), QStringLiteral("1.6"), {QStringLiteral("1.22")},
                    statements({QStringLiteral("CREATE TABLE IF NOT EXISTS tblAppLinks ( "
                                               "App_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                               "AppName TEXT(128) NOT NULL COLLATE NOCASE, "
                                               "AppPath TEXT(255) NOT NULL, "
                                               "AppParams TEXT(255) NULL )")}));
}

TVersionStep TUpgradeStandardDataModule::UpgradeTo17() const
{
    // A database at 1.3 enters the chain here, without the 1.22 and 1.6 steps. The default row
    // goes only into an empty table, so stored exclusions are kept.
    return makeStep(QStringLiteral("STDB UpgradeTo17"), QStringLiteral("1.7"),
                    {QStringLiteral("1.6"), QStringLiteral("1.3")},
                    statements({QStringLiteral("CREATE TABLE IF NOT EXISTS tblDBPicsExclude ( "
                                               "Exclude_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                               "ExcludeString TEXT NOT NULL )"),
                                QStringLiteral("INSERT INTO tblDBPicsExclude (ExcludeString) "
                                               "SELECT 'back;inlay;tracklist;' "
                                               "WHERE NOT EXISTS (SELECT 1 FROM tblDBPicsExclude)")}));
}

TVersionStep TUpgradeStandardDataModule::UpgradeTo173() const
{
    Body body = [](TSqlConnection &connection, QString &error) {
        // A database that joined at 1.3 did not run the step that creates this table. If it is
        // missing, the version stays at 1.7 and the 1.76 step is not due.
        if (!connection.TableExists(QStringLiteral("tblAppLinks"))) {
            error = QStringLiteral("The table tblAppLinks is missing.");
            return false;
        }
        QStringList sql;
        // SQLite rejects adding a column that exists, so it is looked up first. A column already
        // there may hold NULLs, which the UPDATE turns into 0.
        if (!connection.ColumnNames(QStringLiteral("tblAppLinks")).contains(QStringLiteral("isdefault"), Qt::CaseInsensitive))
            sql << QStringLiteral("ALTER TABLE tblAppLinks ADD COLUMN isdefault INTEGER DEFAULT 0");
        sql << QStringLiteral("UPDATE tblAppLinks SET isdefault=0 WHERE isdefault IS NULL")
            << QStringLiteral("DROP TABLE IF EXISTS tblPlaylists")
            << QStringLiteral("DROP TABLE IF EXISTS tblTagGenTemplates")
            << QStringLiteral("DROP TABLE IF EXISTS tblShoppingList");
        return statements(sql)(connection, error);
    };
    return makeStep(QStringLiteral("STDB UpgradeTo173"), QStringLiteral("1.73"), {QStringLiteral("1.7")}, body);
}

TVersionStep TUpgradeStandardDataModule::UpgradeTo176() const
{
    return makeStep(QStringLiteral("STDB UpgradeTo176"), QStringLiteral("1.76"), {QStringLiteral("1.73")},
                    statements({QStringLiteral("CREATE TABLE IF NOT EXISTS tblSeries "
                                               "( content TEXT(64) NOT NULL COLLATE NOCASE PRIMARY KEY )")}));
}

std::vector<TVersionStep> TUpgradeStandardDataModule::Steps() const
{
    // The order matters because the list is walked once. A database at 1.3 skips three steps, then
    // goes to 1.7, 1.73 and 1.76; with the 1.73 step ahead of the 1.7 one it would stop at 1.7.
    return {UpgradeTo12(), UpgradeTo122(), UpgradeTo16(), UpgradeTo17(), UpgradeTo173(), UpgradeTo176()};
}

bool TUpgradeStandardDataModule::UpgradeStandardDatabase()
{
    TVersionStepRunner runner(m_connection, *this, m_host);
    bool ok = true;
    for (const TVersionStep &step : Steps()) {
        // NotNeeded is no failure, so a database already at 1.76 gives true. LastError() must be
        // read before the next Run(), which clears it.
        if (runner.Run(step) == TVersionStepRunner::Outcome::Failed) {
            Log(QStringLiteral("%1 failed: %2").arg(step.Name, runner.LastError()), LogLevel::Error);
            ok = false;
        }
    }
    return ok;
}
