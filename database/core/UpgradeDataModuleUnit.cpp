/*
 * Brings a library database to the current version when it is opened. RunLibraryUpgrade leads:
 * CheckLibrary turns away damaged, foreign or newer files, a safety copy is made, the steps from
 * Steps() run in order through RunStep, and then the clean-ups follow. The order matters, because
 * no step may touch a file that was not checked and copied first. The version in tblVersion links
 * the parts: NeedsUpgrade compares it, WriteVersion records it, and the table script is applied
 * only once it is current. Errors travel through the connection's last error, so it is read before
 * further statements run.
 */
#include "UpgradeDataModuleUnit.h"

#include "DatabaseSchema.h"
#include "LibraryBusy.h"
#include "SqlConnection.h"

#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

// Must equal the last entry of Versions() and the target of the last step; otherwise
// RunLibraryUpgrade would end each time with a library that "stays at" another version.
const QString TUpgradeDataModule::CurrentVersion = QStringLiteral("zv1.762");

// CheckLibrary accepts only the versions listed here and calls any other one newer, so the target
// of a new step has to be added too.
const QStringList &TUpgradeDataModule::Versions()
{
    static const QStringList versions = {
        QStringLiteral("1.2"),     QStringLiteral("1.2mr1"), QStringLiteral("zv1.22"),
        QStringLiteral("zv1.3"),   QStringLiteral("zv1.6"),  QStringLiteral("zv1.61"),
        QStringLiteral("zv1.7"),   QStringLiteral("zv1.72"), QStringLiteral("zv1.76"),
        QStringLiteral("zv1.761"), CurrentVersion,
    };
    return versions;
}

TUpgradeDataModule::TUpgradeDataModule(TSqlConnection &connection, TDatabaseHost &host,
                                       const QString &dataFolder)
    : m_connection(connection), m_host(host),
      m_dataFolder(dataFolder.isEmpty() ? AppFolders::dataFolder(QStringLiteral("Zelvar2")) : dataFolder)
{
}

// Ends with a slash, so that a file name can be appended directly. The folder is not created here.
QString TUpgradeDataModule::PictureExportFolder() const
{
    return QDir(m_dataFolder).absoluteFilePath(QStringLiteral("zv_12_pics")) + QLatin1Char('/');
}

std::optional<QString> TUpgradeDataModule::ReadVersion(TSqlConnection &connection)
{
    return ReadVersionTable(connection);
}

// Updates the row with the lowest rowid or inserts the first one, so repeated calls do not pile up
// rows. The version being left is not needed and has no name.
bool TUpgradeDataModule::WriteVersion(TSqlConnection &connection, const QString &, const QString &to,
                                      QString &error)
{
    // A failed first step leaves no version table; it still records that it ran.
    if (!connection.TableExists(QStringLiteral("tblVersion")) &&
        !connection.Exec(QStringLiteral("CREATE TABLE tblVersion (version TEXT(8))"))) {
        error = connection.LastError();
        return false;
    }
    bool ok = false;
    const QVariant rowid =
        connection.Scalar(QStringLiteral("SELECT rowid FROM tblVersion ORDER BY rowid LIMIT 1"), {}, &ok);
    // ok with an invalid rowid means that the table is empty, not that the query failed; only then
    // is a row inserted.
    if (ok) {
        if (rowid.isValid())
            ok =
                connection.Exec(QStringLiteral("UPDATE tblVersion SET version=? WHERE rowid=?"), {to, rowid});
        else
            ok = connection.Exec(QStringLiteral("INSERT INTO tblVersion (version) VALUES (?)"), {to});
    }
    if (!ok)
        error = connection.LastError();
    return ok;
}

std::optional<QString> TUpgradeDataModule::GetVersion()
{
    return ReadVersion(m_connection);
}

bool TUpgradeDataModule::SetVersion(const QString &version)
{
    QString error;
    if (WriteVersion(m_connection, QString(), version, error))
        return true;
    Log(QStringLiteral("SetVersion: ") + error, LogLevel::Error);
    return false;
}

// Tests for equality, not for order. An unreadable version counts as needing an upgrade, and so
// would a newer one, which is why CheckLibrary has to turn newer libraries away beforehand.
bool TUpgradeDataModule::NeedsUpgrade()
{
    return GetVersion() != std::optional<QString>(CurrentVersion);
}

// Numbers 1 to 6 label the first six steps and 13 the deletion of unused albums; the later steps
// carry fixed English texts instead.
QString TUpgradeDataModule::upgradeText(int number) const
{
    return m_host.GetText(QStringLiteral("DBUpgrade"), number);
}

void TUpgradeDataModule::progress(int number)
{
    m_host.PostProgress(upgradeText(number));
}

// Builds the steps in the order they are run. Each names the target of the one before as its
// predecessor (zv1.6 follows zv1.3, zv1.61 follows zv1.6), and only the first has none. A new step
// goes at the end, with the former last target as predecessor. The steps hold a pointer to this
// object and must not be run after it is gone.
std::vector<TUpgradeDataModule::TDriverStep> TUpgradeDataModule::Steps()
{
    using Body = bool (TUpgradeDataModule::*)(QString &);
    auto step = [this](const QString &name, const QString &target, const QStringList &from,
                       const QString &failure, bool busy, Body body) {
        TVersionStep s;
        s.Name = name;
        s.Target = target;
        s.Predecessors = from;
        s.FailureText = failure + QStringLiteral("\r\r");
        // Set for all steps, so WriteVersion has to cope with a first step that failed before
        // tblVersion was made.
        s.SetVersionOnFailure = true;
        s.BusyCursor = busy;
        // The connection handed in is left unused: RunStep builds the runner on m_connection,
        // which the member function reaches by itself.
        s.Body = [this, body](TSqlConnection &, QString &error) { return (this->*body)(error); };
        return s;
    };
    std::vector<TDriverStep> steps;
    TVersionStep first =
        step(QStringLiteral("UpgradeDatabase_v12"), QStringLiteral("1.2"), {},
             QStringLiteral("Error upgrading DB to v1.2"), true, &TUpgradeDataModule::upgradeTo12);
    first.NeededText = QStringLiteral("12:Upgrade needed");
    first.NotNeededText = QStringLiteral("12:No upgrade needed");
    steps.push_back({upgradeText(1), first});
    steps.push_back({upgradeText(2),
                     step(QStringLiteral("UpgradeDatabase_v12MaintainceRelease1"), QStringLiteral("1.2mr1"),
                          {QStringLiteral("1.2")}, QStringLiteral("Error upgrading DB to v1.2mr1"), false,
                          &TUpgradeDataModule::upgradeTo12MR1)});
    TVersionStep v122 =
        step(QStringLiteral("UpgradeDatabase_v122"), QStringLiteral("zv1.22"), {QStringLiteral("1.2mr1")},
             QStringLiteral("Error upgrading DB to v1.22"), false, &TUpgradeDataModule::upgradeTo122);
    // Tells the runner that tables are made anew. TableRebuild expects foreign keys to be off
    // during that, since dropping a table with them on first deletes its rows and so acts on the
    // rows that refer to them.
    v122.RebuildsTables = true;
    steps.push_back({upgradeText(3), v122});
    steps.push_back(
        {upgradeText(4),
         step(QStringLiteral("UpgradeDatabase_v13"), QStringLiteral("zv1.3"), {QStringLiteral("zv1.22")},
              QStringLiteral("Error upgrading DB to v1.3"), false, &TUpgradeDataModule::upgradeTo13)});
    steps.push_back(
        {upgradeText(5),
         step(QStringLiteral("UpgradeDatabase_v16"), QStringLiteral("zv1.6"), {QStringLiteral("zv1.3")},
              QStringLiteral("Error upgrading DB to v1.6"), false, &TUpgradeDataModule::upgradeTo16)});
    TVersionStep v161 =
        step(QStringLiteral("UpgradeDatabase_v161"), QStringLiteral("zv1.61"), {QStringLiteral("zv1.6")},
             QStringLiteral("Error upgrading DB to v1.61"), true, &TUpgradeDataModule::upgradeTo161);
    v161.RebuildsTables = true;
    steps.push_back({upgradeText(6), v161});
    TVersionStep v17 =
        step(QStringLiteral("UpgradeDatabase_v17"), QStringLiteral("zv1.7"), {QStringLiteral("zv1.61")},
             QStringLiteral("Error upgrading DB to v1.7"), true, &TUpgradeDataModule::upgradeTo17);
    v17.RebuildsTables = true;
    steps.push_back({QStringLiteral("Version 1.7"), v17});
    steps.push_back(
        {QStringLiteral("Version 1.7.2"),
         step(QStringLiteral("UpgradeDatabase_v172"), QStringLiteral("zv1.72"), {QStringLiteral("zv1.7")},
              QStringLiteral("Error upgrading DB to v1.7.2"), true, &TUpgradeDataModule::upgradeTo172)});
    steps.push_back(
        {QStringLiteral("Version 1.7.6"),
         step(QStringLiteral("UpgradeDatabase_v176"), QStringLiteral("zv1.76"), {QStringLiteral("zv1.72")},
              QStringLiteral("Error upgrading DB to v1.7.6"), true, &TUpgradeDataModule::upgradeTo176)});
    TVersionStep v1761 =
        step(QStringLiteral("UpgradeDatabase_v1761"), QStringLiteral("zv1.761"), {QStringLiteral("zv1.76")},
             QStringLiteral("Error upgrading DB to v1.7.6.1"), true, &TUpgradeDataModule::upgradeTo1761);
    v1761.RebuildsTables = true;
    steps.push_back({QStringLiteral("Version 1.7.6.1"), v1761});
    steps.push_back(
        {QStringLiteral("Version 1.7.6.2"),
         step(QStringLiteral("UpgradeDatabase_v1762"), QStringLiteral("zv1.762"), {QStringLiteral("zv1.761")},
              QStringLiteral("Error upgrading DB to v1.7.6.2"), true, &TUpgradeDataModule::upgradeTo1762)});
    return steps;
}

TVersionStepRunner::Outcome TUpgradeDataModule::RunStep(const TVersionStep &step)
{
    // Made anew for each step, so no state of a runner carries over to the next one.
    TVersionStepRunner runner(m_connection, *this, m_host);
    return runner.Run(step);
}

// Deletes the albums that no file refers to. The IS NOT NULL in the inner query is essential: with
// a null among the ids, as in 2 NOT IN (1, NULL), the condition is never true and nothing would be
// deleted. A busy library gives KeptOut without a message to the user; other failures are shown
// here and give Failed.
TUpgradeDataModule::TCleanUp TUpgradeDataModule::DeleteOrphanPictures()
{
    progress(13);
    QString error;
    {
        // The inner block destroys the transaction object before the user is shown a message. The
        // error text is copied inside it, while it still belongs to the statement that failed.
        TSqlTransaction transaction(m_connection);
        // NOT IN over the referenced ids is read once, where a per-row look-up would
        // scan the files for every album of a library without its indexes yet.
        if (transaction.Started() &&
            m_connection.Exec(
                QStringLiteral("DELETE FROM tblPictures WHERE Pic_ID NOT IN "
                               "(SELECT PictureID FROM tblDetail WHERE PictureID IS NOT NULL)")) &&
            transaction.Commit())
            return TCleanUp::Done;
        error = m_connection.LastError();
    }
    Log(QStringLiteral("Error: ") + error, LogLevel::Error);
    // Every open tries again: albums kept a little longer do no harm.
    if (IsLibraryBusy(m_connection.LastErrorCode()))
        return TCleanUp::KeptOut;
    m_host.ShowError(QStringLiteral("Error deleting unused albums\r\r") + error);
    return TCleanUp::Failed;
}

// Goes from the file as a whole to the details: any tables, a sound structure, the tables of a
// library, and last the version. Each test relies on the ones before it, and the first that fails
// gives the verdict.
TLibraryCheck CheckLibrary(TSqlConnection &connection)
{
    TLibraryCheck check;
    auto verdict = [&check](TLibraryCheck::TVerdict kind, const QString &reason) {
        check.Verdict = kind;
        check.Reason = reason;
        return check;
    };
    // The programs make every library from the template, so a file without tables is
    // damage (a crash or a full disk emptied it), never a new library.
    const QStringList tables = connection.TableNames();
    // An empty list can also come from a failed read, so the connection's error, if there is one,
    // is given as the reason.
    if (tables.isEmpty())
        return verdict(TLibraryCheck::Damaged, connection.LastError().isEmpty()
                                                   ? QStringLiteral("the file holds no tables")
                                                   : connection.LastError());
    if (const QString problem = connection.QuickCheck(); !problem.isEmpty())
        return verdict(TLibraryCheck::Damaged, problem);
    // Gathers all the missing names before judging, so that the reason lists them together.
    QStringList missing;
    for (const char *table : {"tblDetail", "tblAliases", "tblCollections"})
        if (!connection.TableExists(QLatin1String(table)))
            missing << QLatin1String(table);
    if (!missing.isEmpty())
        return verdict(TLibraryCheck::NotALibrary,
                       QStringLiteral("it lacks the tables every library has (%1)")
                           .arg(missing.join(QStringLiteral(", "))));
    if (!connection.TableExists(QStringLiteral("tblVersion")))
        return check; // older than any version: the steps bring it forward
    const std::optional<QString> version = ReadVersionTable(connection);
    if (!version)
        return verdict(TLibraryCheck::Damaged,
                       QStringLiteral("its version table cannot be read: ") + connection.LastError());
    if (version->isEmpty())
        return verdict(TLibraryCheck::Damaged, QStringLiteral("its version table holds no version"));
    if (!TUpgradeDataModule::Versions().contains(*version)) {
        // Must be set before the call, because verdict returns a copy of check.
        check.Version = *version;
        return verdict(TLibraryCheck::Newer,
                       QStringLiteral("its version \"%1\" is not one this Zelvar knows").arg(*version));
    }
    return check;
}

// Checks a file through a connection of its own, opened read-only, so the check changes nothing in
// it. A file that cannot be opened is reported as damaged, whatever the cause, with the
// connection's error as reason.
TLibraryCheck CheckLibraryFile(const QString &fileName)
{
    // Qt keeps database connections by name, so each check takes a new one: zv_library_check_1,
    // then zv_library_check_2.
    static int serial = 0;
    TSqlConnection file(QStringLiteral("zv_library_check_%1").arg(++serial));
    if (!file.Open(fileName, TSqlConnection::TContent::Tables, TSqlConnection::TUse::ReadOnly)) {
        TLibraryCheck check;
        check.Verdict = TLibraryCheck::Damaged;
        check.Reason = file.LastError();
        return check;
    }
    return CheckLibrary(file);
}

namespace {

// Whether the library lacks a table or index of the script, read without writing: the
// script only makes what is missing, and its transaction would wait for another
// program's write for nothing. A statement of another kind counts as lacking.
bool lacksSchemaObjects(TSqlConnection &connection, const QString &script)
{
    // Captures the kind and the name, which are compared in lower case because SQLite ignores case
    // in names: "CREATE UNIQUE INDEX IF NOT EXISTS IxA ON ..." is looked up as "index ixa". Only
    // the presence of an object is tested, not its columns.
    static const QRegularExpression makes(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(TABLE|INDEX)\\s+IF\\s+NOT\\s+EXISTS\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    QSqlQuery query = connection.NewQuery();
    // If the list cannot be read, the script is run after all, and its own error then gets
    // reported.
    if (!connection.Run(query, QStringLiteral("SELECT type, name FROM sqlite_master")))
        return true;
    QSet<QString> present;
    while (query.next())
        present.insert(query.value(0).toString().toLower() + QLatin1Char(' ') +
                       query.value(1).toString().toLower());
    for (const QString &statement : TSqlConnection::SplitStatements(script)) {
        const QRegularExpressionMatch match = makes.match(statement);
        if (!match.hasMatch() ||
            !present.contains(match.captured(1).toLower() + QLatin1Char(' ') + match.captured(2).toLower()))
            return true;
    }
    return false;
}

} // namespace

// Runs the whole upgrade and gathers the result in one outcome. Pass checked as true only when
// CheckLibrary has already found this library whole, because the test is then skipped. Ok turns
// false on any failure, while a clean-up kept out by another program only fills KeptOut.
TLibraryUpgradeOutcome RunLibraryUpgrade(TSqlConnection &connection, TDatabaseHost &host,
                                         const QString &dataFolder, bool checked)
{
    TLibraryUpgradeOutcome outcome;
    // Fills both the outcome and its Check, so callers see the same verdict whether the damage was
    // found by the check or by a later statement.
    auto damaged = [&outcome](const QString &reason) {
        Log(QStringLiteral("The library database is damaged: ") + reason, LogLevel::Error);
        outcome.Ok = false;
        outcome.Damaged = true;
        outcome.Reason = reason;
        outcome.Check.Verdict = TLibraryCheck::Damaged;
        outcome.Check.Reason = reason;
        return outcome;
    };

    // Checked before anything is written: a damaged or foreign file must not become the
    // safety copy, nor get a step.
    if (!checked) {
        outcome.Check = CheckLibrary(connection);
        if (outcome.Check.Verdict == TLibraryCheck::Damaged)
            return damaged(outcome.Check.Reason);
        if (outcome.Check.Verdict != TLibraryCheck::Whole) {
            Log(QStringLiteral("Not a library this program can use: ") + outcome.Check.Reason,
                LogLevel::Error);
            outcome.Ok = false;
            outcome.Reason = outcome.Check.Reason;
            return outcome;
        }
    }

    TUpgradeDataModule upgrade(connection, host, dataFolder);
    const bool stepsDue = upgrade.NeedsUpgrade();
    // The copy lies beside the library under the same name with a ~ added. It is made on every
    // run, and when no step is due a failure is only logged and noted in the outcome.
    const QString safety = connection.FileName() + QLatin1Char('~');
    if (!connection.BackupTo(safety)) {
        outcome.SafetyCopyError = connection.LastError();
        Log(QStringLiteral("Safety copy \"%1\" failed: %2").arg(safety, outcome.SafetyCopyError),
            LogLevel::Error);
        // Without a fresh copy no step may change the library.
        if (stepsDue) {
            outcome.Ok = false;
            outcome.Reason = outcome.SafetyCopyError;
            outcome.StepsSkipped = true;
            return outcome;
        }
    }

    // Keeps the first reason, because later failures are often only its consequences.
    auto failed = [&outcome, &connection] {
        outcome.Ok = false;
        if (outcome.Reason.isEmpty())
            outcome.Reason = connection.LastError();
    };
    if (stepsDue) {
        // A failed step marks the outcome but does not end the loop; the steps after it are still
        // handed to the runner.
        for (const TUpgradeDataModule::TDriverStep &driverStep : upgrade.Steps()) {
            host.PostProgress(driverStep.ProgressText);
            if (upgrade.RunStep(driverStep.Step) == TVersionStepRunner::Outcome::Failed)
                failed();
        }
    }
    // Another program's write met by a clean-up, once its wait is over (or cancelled),
    // keeps the clean-ups out for this time and fails none: the library is whole without
    // them, and every open tries again. It is said once, at the end, so that nothing in
    // between lets a second wait start.
    const QString busy = LibraryBusyText(connection.FileName());
    // Runs on every start, also when no step was due or one has failed.
    switch (upgrade.DeleteOrphanPictures()) {
    case TUpgradeDataModule::TCleanUp::Done:
        break;
    case TUpgradeDataModule::TCleanUp::KeptOut:
        // Said with what else the write kept out of this start (rows that follow): no heading of
        // its own.
        outcome.KeptOut =
            busy + QStringLiteral(" The albums left without files are deleted at the next start.");
        break;
    case TUpgradeDataModule::TCleanUp::Failed:
        failed();
        break;
    }

    // The version is read again, as the steps may have moved it. The script describes the current
    // tables, so it is not applied to a library that stayed behind; that case is logged and counts
    // as failed.
    if (upgrade.GetVersion() == std::optional<QString>(TUpgradeDataModule::CurrentVersion)) {
        QString error;
        const QString script = DatabaseSchema::LibraryScript();
        if (lacksSchemaObjects(connection, script) && !DatabaseSchema::Apply(connection, script, &error)) {
            Log(QStringLiteral("Checking the library tables failed: ") + error, LogLevel::Error);
            failed();
        }
        // After a clean-up kept out, the next would only meet the same write.
        if (outcome.KeptOut.isEmpty() && !upgrade.MendEmptyTexts()) {
            // Has to be asked before another statement runs on the connection and replaces the
            // error code.
            if (IsLibraryBusy(connection.LastErrorCode()))
                outcome.KeptOut =
                    busy +
                    QStringLiteral(" The empty texts of the library's files are mended at the next start.");
            else
                failed();
        }
    } else {
        Log(QStringLiteral("The library database stays at version \"%1\"")
                .arg(upgrade.GetVersion().value_or(QString())),
            LogLevel::Error);
        failed();
    }
    // SayKeptOut is optional; a host without it gets the text through ShowError.
    if (!outcome.KeptOut.isEmpty())
        (host.SayKeptOut ? host.SayKeptOut : host.ShowError)(outcome.KeptOut);
    // A statement may meet damage that the check did not see (an index that no longer
    // matches its table).
    if (!outcome.Ok && !outcome.Damaged && TSqlConnection::IsDamage(connection.LastErrorCode())) {
        // Saved first, because QuickCheck runs statements of its own. Its finding describes the
        // damage better and is preferred; if it finds nothing, the statement's error remains the
        // reason.
        const QString reason = connection.LastError();
        const QString problem = connection.QuickCheck();
        return damaged(problem.isEmpty() ? reason : problem);
    }
    return outcome;
}

// For callers that need only success or failure; the reason, the verdict and the kept-out text are
// available from RunLibraryUpgrade.
bool UpgradeLibraryDatabase(TSqlConnection &connection, TDatabaseHost &host, const QString &dataFolder)
{
    return RunLibraryUpgrade(connection, host, dataFolder).Ok;
}
