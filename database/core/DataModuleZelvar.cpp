/*
 * Opens the library database at program start, keeps it open and closes it at the end. The
 * constructor makes the default library from a template where that is allowed and then calls
 * Connect, which loops over openLibrary and the user's answers until a library opens or the user
 * gives up. openLibrary checks a file before writing to it, then upgrades it, reports adds that
 * did not finish and lets rows follow recorded file changes. It returns a problem instead of
 * throwing, and an empty result means success. SwitchTo uses the same path for a change of library
 * while the program runs and goes back to the earlier one on failure.
 */
#include "DataModuleZelvar.h"

#include "JobProgress.h"
#include "LibraryRowsFollow.h"
#include "UpgradeDataModuleUnit.h"

#include "foundation/core/FileChangeRecord.h"
#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <QStorageInfo>

#include <csignal>

const QString TZelvarDataModule::ConnectionName = QStringLiteral("DBEConnection");
const QString TZelvarDataModule::DefaultFileName = QStringLiteral("dbe.zdf");
const QString TZelvarDataModule::TemplateFileName = QStringLiteral("db.dat");
const QString TZelvarDataModule::SummaryPageName = QStringLiteral("~syncmry.html");

// Builds the message for a database that could not be connected. At most one hint is added, and
// the full disk is tested first because it can hide behind another error code. The caller supplies
// the closing text.
QString TZelvarDataModule::ConnectFailureText(const QString &databaseName, const QString &file,
                                              const QString &reason, int code, const QString &ending)
{
    QString hint;
    // The folder is asked about, not the file, because the file itself may not exist.
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    // On a full disk SQLite often says only "disk I/O error".
    if (code == TSqlConnection::Full || (disk.isValid() && disk.isReady() && disk.bytesAvailable() == 0))
        hint = QStringLiteral("The disk is full: free some space on it and start Zelvar again.");
    else if (code == TSqlConnection::Busy || code == TSqlConnection::Locked)
        hint =
            QStringLiteral("If you have some application open that accesses Zelvar database, close it down "
                           "and try to start Zelvar again.");
    else if (code == TSqlConnection::ReadOnly || code == TSqlConnection::CantOpen)
        hint = QStringLiteral("Zelvar must be able to write the file and the folder holding it.");
    else if (TSqlConnection::IsDamage(code))
        hint = QStringLiteral("The file is kept as it is.");
    QString text =
        QStringLiteral("FATAL ERROR: Could not connect to the Database %1.\r\rFile: %2\rReason: %3\r\r")
            .arg(databaseName, QDir::toNativeSeparators(file), reason);
    if (!hint.isEmpty())
        text += hint + QStringLiteral("\r\r");
    return text + ending;
}

// A failed Connect asks the host to terminate and leaves m_connected false, so the destructor does
// not compact a library that never opened.
TZelvarDataModule::TZelvarDataModule(IDatabaseSettings &settings, const QString &driveText,
                                     TDatabaseHost host)
    : m_settings(settings), m_host(std::move(host.Complete())), m_connection(ConnectionName)
{
    Log(QStringLiteral("Zelvar DataModule Constructor"), LogLevel::Begin);
    Log(QStringLiteral("CDDrive: ") + driveText, LogLevel::Info);
    m_host.SetSplashStatus(QStringLiteral("Creating Player Object"));
    m_host.SetSplashStatus(QStringLiteral("Connecting To Database"));

    // This has to come before Connect: it sets m_defaultFile and m_templateFailure, and may write
    // the setting that Connect reads.
    ensureDatabaseFile();
    m_connected = false;
    if (!Connect(QString())) {
        m_host.Terminate(1);
        return;
    }
    Log(QStringLiteral("Connected"), LogLevel::Info);
    Log(QStringLiteral("Zelvar DataModule Constructor"), LogLevel::End);
}

void TZelvarDataModule::ensureDatabaseFile()
{
    // Another library the setting names is the user's choice even while it cannot be
    // found (a drive that is not connected): only the user changes it then. The default
    // library is made when the setting names none or names it before it exists (a first
    // start); a link in its place, or a safety copy beside it, tells of a library that
    // was there, which the user is asked about.
    const QString recent = m_settings.GetRecentDatabase();
    // isDefaultFile compares with this value, so it must be set before the test below.
    m_defaultFile = QDir::cleanPath(QDir(m_settings.GetDataPath()).absoluteFilePath(DefaultFileName));
    if (!recent.isEmpty() && !isDefaultFile(recent))
        return;
    const QFileInfo file(m_defaultFile);
    // QFileInfo::exists follows links, so a link whose target is gone counts as not existing;
    // isSymLink is needed to recognise it.
    if (!file.exists() && !file.isSymLink()) {
        // Returning here leaves an empty setting empty. Connect then falls back to m_defaultFile,
        // finds it missing and asks the user, with the safety copy as one possible answer.
        if (QFileInfo::exists(m_defaultFile + QLatin1Char('~')))
            return;
        m_templateFailure = copyTemplate(m_defaultFile);
        // Another program starting at the same moment may have made it first.
        if (!m_templateFailure.isEmpty() && QFileInfo(m_defaultFile).isFile())
            m_templateFailure.clear();
        if (!m_templateFailure.isEmpty())
            return; // the connection says why
    }
    // A setting that already names the default file keeps its own spelling.
    if (recent.isEmpty())
        m_settings.SetRecentDatabase(m_defaultFile);
}

// Compares cleaned absolute paths as text: "/data/x/../dbe.zdf" equals "/data/dbe.zdf". Links are
// not resolved, so another name for the same file is not recognised.
bool TZelvarDataModule::isDefaultFile(const QString &file) const
{
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath()) == m_defaultFile;
}

// Returns an empty string on success and the reason otherwise, so callers test the result with
// isEmpty.
QString TZelvarDataModule::copyTemplate(const QString &target)
{
    const QString source = m_host.templatePath(TemplateFileName);
    AppFolders::ensureFolder(QFileInfo(target).absolutePath());
    QFile templ(source);
    // QFile::copy never replaces a file that is there.
    if (!templ.copy(target)) {
        const QString why = QStringLiteral("the template \"%1\" could not be copied: %2")
                                .arg(QDir::toNativeSeparators(source), templ.errorString());
        Log(QStringLiteral("Could not copy the template \"%1\" to \"%2\"").arg(source, target),
            LogLevel::Error);
        return why;
    }
    // The template may lie in a read-only installed folder; the copy is the user's.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return QString();
}

// Tries the plain name first and then numbers from 2 upwards. For "dbe" and ".zdf", with "dbe.zdf"
// and "dbe 2.zdf" taken, the result is "dbe 3.zdf". The name is only found free, not reserved.
QString TZelvarDataModule::FreeFileName(const QString &folder, const QString &baseName, const QString &suffix)
{
    const QDir dir(folder);
    // A name also counts as taken when it is a dangling link or when a "~" file lies beside it.
    // Otherwise a new library would appear to own the safety copy of another one.
    auto taken = [](const QString &name) {
        return QFileInfo::exists(name) || QFileInfo(name).isSymLink() ||
               QFileInfo::exists(name + QLatin1Char('~'));
    };
    QString name = dir.absoluteFilePath(baseName + suffix);
    for (int n = 2; taken(name); ++n)
        name = dir.absoluteFilePath(QStringLiteral("%1 %2%3").arg(baseName, QString::number(n), suffix));
    return name;
}

namespace {

// "zv" and a number above the current version's: what a newer program writes.
bool isNewerVersion(const QString &version)
{
    const QString current = TUpgradeDataModule::CurrentVersion;
    if (!version.startsWith(QLatin1String("zv")))
        return false;
    // A version that lacks the "zv" prefix or has no number after it is not called newer; describe
    // then words it as unknown.
    bool ok = false;
    const double number = version.mid(2).toDouble(&ok);
    return ok && number > current.mid(2).toDouble();
}

} // namespace

// Words the problem alone, without advice or safety copy; problemOf adds those. It looks at the
// file again to tell a link, a folder and other non-files apart, so the text reflects the disk at
// the moment of the call.
QString TZelvarDataModule::describe(const TLibraryProblem &problem)
{
    const QString &version = problem.Version;
    const QString file = QDir::toNativeSeparators(problem.File);
    const QFileInfo info(problem.File);
    switch (problem.Kind) {
    case TLibraryProblem::Missing:
        if (info.isSymLink())
            return QStringLiteral(
                       "The library database cannot be found:\r\r%1\r\rIt is a link to %2, which does "
                       "not exist.")
                .arg(file, QDir::toNativeSeparators(info.symLinkTarget()));
        return QStringLiteral("The library database cannot be found:\r\r%1").arg(file);
    case TLibraryProblem::Damaged:
        return QStringLiteral("The library database is damaged:\r\r%1\rReason: %2").arg(file, problem.Reason);
    case TLibraryProblem::NotALibrary:
        if (info.isDir())
            return QStringLiteral("The library database is a folder, not a file:\r\r%1").arg(file);
        if (!info.isFile())
            return QStringLiteral("The library database is not a file:\r\r%1").arg(file);
        return QStringLiteral("The file is not a library database:\r\r%1\rReason: %2")
            .arg(file, problem.Reason);
    // The Newer kind carries two wordings, since a version this program does not know need not
    // have a higher number.
    case TLibraryProblem::Newer:
        if (isNewerVersion(version))
            return QStringLiteral(
                       "The library database was made by a newer version of Zelvar:\r\r%1\r"
                       "Its version is \"%2\"; this Zelvar works with libraries up to version \"%3\".")
                .arg(file, version, TUpgradeDataModule::CurrentVersion);
        return QStringLiteral("The library database has a version this Zelvar does not know:\r\r%1\r"
                              "Its version is \"%2\"; this Zelvar works with libraries up to version \"%3\".")
            .arg(file, version, TUpgradeDataModule::CurrentVersion);
    case TLibraryProblem::Unopenable:
        break;
    }
    return QStringLiteral("The library database cannot be opened:\r\r%1\rReason: %2")
        .arg(file, problem.Reason);
}

// Puts the full message together in order: what is wrong, what happens to the file, and what the
// safety copy offers. The wording follows offersChoices, so that a host without a choice dialog
// does not promise one.
TLibraryProblem TZelvarDataModule::problemOf(TLibraryProblem::TKind kind, const QString &file,
                                             const QString &reason, const QString &version)
{
    TLibraryProblem problem;
    problem.Kind = kind;
    problem.File = file;
    problem.Reason = reason;
    problem.Version = version;
    QString text = describe(problem);
    if (kind == TLibraryProblem::Missing) {
        text += offersChoices()
                    ? QStringLiteral("\r\rIf it lies on a drive that is not connected, connect the drive "
                                     "and look for it. You can also open another library or make a new "
                                     "one; the library Zelvar opens changes only with your choice.")
                    : QStringLiteral("\r\rIf it lies on a drive that is not connected, connect the drive. "
                                     "Start Zelvar 2 to look for it, to open another library or to make "
                                     "a new one.");
    } else {
        text += QFileInfo(file).isDir() ? QStringLiteral("\r\rThe folder is kept as it is.")
                                        : QStringLiteral("\r\rThe file is kept as it is.");
    }

    // The safety copy beside it, offered when it is a whole library this program knows.
    const QString safety = file + QLatin1Char('~');
    const QString native = QDir::toNativeSeparators(safety);
    const QString elsewhere = offersChoices()
                                  ? QString()
                                  : QStringLiteral(" Start Zelvar 2 to open another library or to make "
                                                   "a new one.");
    // There are three cases: no copy, a copy that is not a whole library, and a usable one. For a
    // missing library without a copy nothing is added, as the text above already gives the advice.
    if (!QFileInfo::exists(safety)) {
        if (kind != TLibraryProblem::Missing)
            text += QStringLiteral(" There is no safety copy (%1).").arg(native) + elsewhere;
    } else if (const TLibraryCheck copy = CheckLibraryFile(safety); copy.Verdict != TLibraryCheck::Whole) {
        text += QStringLiteral(" The safety copy %1 is kept too, but it cannot be opened either: %2.")
                    .arg(native, copy.Reason) +
                elsewhere;
    } else {
        // Set only in this branch. answerProblem takes an empty SafetyCopy to mean that the answer
        // OpenSafetyCopy is not available.
        problem.SafetyCopy = safety;
        text += QStringLiteral(" The safety copy made at an earlier start is kept as well:\r\r%1 (%2)\r\r")
                    .arg(native, QLocale().toString(QFileInfo(safety).lastModified(), QLocale::ShortFormat));
        text += offersChoices()
                    ? QStringLiteral("Open Safety Copy opens a copy of it made beside the library.")
                    : QStringLiteral("Start Zelvar 2 to open a copy of it made beside the library, another "
                                     "library or a new one.");
    }
    problem.Text = text;
    return problem;
}

// Used where the file cannot be opened but is not known to be damaged. No safety copy is looked
// for; the text gets its hint from the error code, and a code of 0 is passed when the reason did
// not come from SQLite.
TLibraryProblem TZelvarDataModule::unopenable(const QString &file, const QString &reason, int code)
{
    TLibraryProblem problem;
    problem.Kind = TLibraryProblem::Unopenable;
    problem.File = file;
    problem.Reason = reason;
    problem.Text =
        ConnectFailureText(QStringLiteral("(DBE Database)"), file, reason, code, m_host.FatalEnding);
    return problem;
}

// Tries one file and returns no value on success, or the problem found. The current connection is
// closed first, so after a failure the earlier library is no longer open. The order is check,
// begin writing, upgrade, then the follow-up work, and a failure in the first three steps returns
// before the next.
std::optional<TLibraryProblem> TZelvarDataModule::openLibrary(const QString &file)
{
    Log(QStringLiteral("DBFile: ") + file, LogLevel::Info);
    m_connection.Close();
    // Reset at once, so that an early return cannot leave the result of the library opened before.
    m_upgradeOk = false;
    if (file.isEmpty() || (!m_templateFailure.isEmpty() && isDefaultFile(file))) {
        // No library yet, and none could be made from the template.
        return unopenable(
            m_defaultFile,
            m_templateFailure.isEmpty() ? QStringLiteral("no library is set") : m_templateFailure, 0);
    }
    const QFileInfo info(file);
    // A dangling link is reported as missing too; describe then names the link's target.
    if (!info.exists())
        return problemOf(TLibraryProblem::Missing, file, QStringLiteral("the file does not exist"));
    if (!info.isFile())
        return problemOf(TLibraryProblem::NotALibrary, file,
                         info.isDir() ? QStringLiteral("it is a folder")
                                      : QStringLiteral("it is not a file"));
    Log(QStringLiteral("ConnectionString: Driver=QSQLITE;Database=") + file, LogLevel::Info);
    // Nothing is written to the file (not even its journal mode) before it is known to be
    // a whole library of a version this program knows.
    if (!m_connection.Open(file, TSqlConnection::TContent::Tables, TSqlConnection::TUse::CheckFirst)) {
        // The reason and code are copied here because later calls on the connection may replace
        // them.
        const QString reason = m_connection.LastError();
        const int code = m_connection.LastErrorCode();
        Log(QStringLiteral("Connect: ") + reason, LogLevel::Error);
        if (TSqlConnection::IsDamage(code))
            return problemOf(TLibraryProblem::Damaged, file, reason);
        return unopenable(file, reason, code);
    }
    // The host is told before the library check, so it may be handed a connection that is closed
    // again a few lines below.
    m_host.LibraryOpened(m_connection);
    const TLibraryCheck check = CheckLibrary(m_connection);
    // Damage seen by a look only is not told: that the file must be made writable is.
    const bool lookOnlyDamage = check.Verdict == TLibraryCheck::Damaged && m_connection.IsLookOnly();
    if (check.Verdict != TLibraryCheck::Whole && !lookOnlyDamage) {
        m_connection.Close();
        Log(QStringLiteral("Connect: ") + check.Reason, LogLevel::Error);
        // The default case takes Damaged and any other verdict that is not Whole.
        switch (check.Verdict) {
        case TLibraryCheck::NotALibrary:
            return problemOf(TLibraryProblem::NotALibrary, file, check.Reason);
        case TLibraryCheck::Newer:
            return problemOf(TLibraryProblem::Newer, file, check.Reason, check.Version);
        default:
            return problemOf(TLibraryProblem::Damaged, file, check.Reason);
        }
    }
    if (!m_connection.BeginWriting()) {
        // Read before Close, so that the message tells why writing could not begin.
        const QString reason = m_connection.LastError();
        const int code = m_connection.LastErrorCode();
        m_connection.Close();
        Log(QStringLiteral("Connect: ") + reason, LogLevel::Error);
        return unopenable(file, reason, code);
    }

    Log(QStringLiteral("DBEConnected"), LogLevel::Info);
    const TLibraryUpgradeOutcome outcome =
        RunLibraryUpgrade(m_connection, m_host, m_settings.GetDataPath(), true);
    // Stored before the outcome is examined further. A library can open with this false, and
    // followRecordedChanges is then skipped.
    m_upgradeOk = outcome.Ok;
    if (outcome.Damaged) {
        m_connection.Close();
        return problemOf(TLibraryProblem::Damaged, file, outcome.Reason);
    }
    const QString safety = QDir::toNativeSeparators(file + QLatin1Char('~'));
    // The upgrade was needed but held back for want of a safety copy, so the library is refused. A
    // failed copy without skipped steps only leads to the message below, and the library still
    // opens.
    if (outcome.StepsSkipped) {
        m_connection.Close();
        return unopenable(
            file,
            QStringLiteral("it must be brought to the current version, but its safety copy %1 could "
                           "not be made first: %2. Nothing was changed.")
                .arg(safety, outcome.SafetyCopyError),
            0);
    }
    if (!outcome.SafetyCopyError.isEmpty())
        m_host.ShowError(QStringLiteral("The safety copy of the library database could not be made:\r\r%1\r"
                                        "Reason: %2\r\rThe copy made at an earlier start is kept.")
                             .arg(safety, outcome.SafetyCopyError));
    // Runs after the upgrade, and regardless of m_upgradeOk; a failing read of tblAddRuns is only
    // logged.
    reportUnfinishedAdds();
    if (m_upgradeOk)
        followRecordedChanges();
    return std::nullopt;
}

void TZelvarDataModule::followRecordedChanges()
{
    // Files moved or removed while no program could bring the rows along: the rows follow
    // them now, before anything reads them. Kept out, they wait in the record.
    const LibraryRowsFollow::TRecordFollowed followed =
        LibraryRowsFollow::FollowRecord(m_connection, m_services.Management, m_host);
    // Waiting changes are merely logged, since they stay in the record for another time. Changes
    // that could not be followed are shown to the user, one line each with the reason.
    if (followed.Waits())
        Log(QStringLiteral("Recorded file changes wait: ") + followed.Reason, LogLevel::Info);
    if (followed.NotFollowed.isEmpty())
        return;
    QStringList names;
    for (const LibraryRowsFollow::TRecordFollowed::TNotFollowed &change : followed.NotFollowed)
        names << FileChangeRecord::ShownName(change.Change) + QStringLiteral(": ") + change.Reason;
    m_host.ShowError(QStringLiteral("The library rows of these files could not follow them:\r\r") +
                     names.join(QLatin1Char('\r')));
}

// Finds the adds whose process is gone, removes their rows from tblAddRuns and tells the user once
// about all of them.
void TZelvarDataModule::reportUnfinishedAdds()
{
    QSqlQuery query = m_connection.NewQuery();
    if (!m_connection.Run(
            query, QStringLiteral("SELECT run_id, pid, started, files FROM tblAddRuns ORDER BY run_id"))) {
        Log(QStringLiteral("Reading the adds under way: ") + m_connection.LastError(), LogLevel::Error);
        return;
    }
    QStringList runs;
    QVariantList ended;
    while (query.next()) {
        // Signal 0 sends nothing and only tests whether the process can be signalled. The pid must
        // be above 0 because kill treats 0 and negative numbers as process groups. A row with this
        // process's own number counts as ended.
        const qint64 pid = query.value(1).toLongLong();
        // Another program (the file-manager extension) may be adding right now.
        if (pid > 0 && pid != QCoreApplication::applicationPid() && ::kill(pid_t(pid), 0) == 0)
            continue;
        ended << query.value(0);
        const QDateTime started = QDateTime::fromString(query.value(2).toString(), Qt::ISODate);
        runs << QStringLiteral("%1, %2 files")
                    .arg(QLocale().toString(started, QLocale::ShortFormat), query.value(3).toString());
    }
    // The ids were collected first and the query is finished here, so the deletes below do not run
    // while the table is still being read.
    query.finish();
    if (ended.isEmpty())
        return;
    // A row that cannot be deleted is logged and the rest go on. It stays in the table, so the
    // same add can be reported again at the next opening.
    for (const QVariant &run : std::as_const(ended))
        if (!m_connection.Exec(QStringLiteral("DELETE FROM tblAddRuns WHERE run_id = ?"), {run}))
            Log(QStringLiteral("Forgetting an add that did not finish: ") + m_connection.LastError(),
                LogLevel::Error);
    m_host.ShowInformation(
        QStringLiteral("The last add of files to the library did not finish:\r\r%1\r\r"
                       "The files it added before it stopped are in the library, and their "
                       "albums are counted; the others are not. Add them again to bring in "
                       "the rest: the files already in the library are not added twice, and "
                       "the others join their albums.")
            .arg(runs.join(QLatin1Char('\r'))));
}

// Returns the file to try next, or an empty string to give up. Without a choice dialog it shows
// the text and gives up at once.
QString TZelvarDataModule::answerProblem(const TLibraryProblem &problem)
{
    if (!offersChoices()) {
        m_host.ShowError(problem.Text);
        return QString();
    }
    // Inside the switch, continue asks the question again, while break leads to the error message
    // after the switch and then to the question.
    for (;;) {
        const TLibraryChoice choice = m_host.ResolveLibraryProblem(problem);
        QString made;
        QString why;
        switch (choice.Answer) {
        case TLibraryChoice::Quit:
            return QString();
        case TLibraryChoice::OpenFile:
            if (!choice.File.isEmpty())
                return choice.File;
            continue;
        // The safety copy itself is not opened but copied under a new name, which leaves both it
        // and the problem file as they are. For "dbe.zdf" the copy is "dbe restored.zdf", or "dbe
        // restored 2.zdf" when that is taken.
        case TLibraryChoice::OpenSafetyCopy: {
            if (problem.SafetyCopy.isEmpty())
                continue;
            const QFileInfo info(problem.File);
            made = FreeFileName(info.absolutePath(), info.completeBaseName() + QStringLiteral(" restored"),
                                QLatin1Char('.') + info.suffix());
            QFile copy(problem.SafetyCopy);
            if (copy.copy(made)) {
                // A copy takes over the permissions of its source, so the owner's right to write
                // is set explicitly.
                QFile::setPermissions(made, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther);
                Log(QStringLiteral("Safety copy %1 copied to %2").arg(problem.SafetyCopy, made),
                    LogLevel::Info);
                return made;
            }
            why = QStringLiteral("The safety copy could not be copied to %1: %2")
                      .arg(QDir::toNativeSeparators(made), copy.errorString());
            break;
        }
        case TLibraryChoice::NewLibrary:
            // The new library goes into the data folder under the default name when that is free,
            // otherwise as "dbe 2.zdf" and so on, so no existing file is replaced.
            made = FreeFileName(m_settings.GetDataPath(), QFileInfo(DefaultFileName).completeBaseName(),
                                QLatin1Char('.') + QFileInfo(DefaultFileName).suffix());
            why = copyTemplate(made);
            if (why.isEmpty())
                return made;
            why = QStringLiteral("The new library %1 could not be made: %2")
                      .arg(QDir::toNativeSeparators(made), why);
            break;
        }
        // Reached only when a copy or a new library could not be made; the user sees why and is
        // then asked again.
        Log(why, LogLevel::Error);
        m_host.ShowError(why);
    }
}

// Opens the given file, or the one in the settings when path is empty. Suppose the setting names a
// missing library and the user picks a text file: that is refused, the question about the missing
// library returns, and a whole library picked next is opened and becomes the setting.
bool TZelvarDataModule::Connect(const QString &path)
{
    // Set in advance and taken back only on the failing return below.
    m_connected = true;
    m_failureText.clear();
    QString file = path.isEmpty() ? m_settings.GetRecentDatabase() : path;
    // No library set, and none made because one was there before: that one is asked about.
    if (file.isEmpty() && m_templateFailure.isEmpty())
        file = m_defaultFile;
    // A path handed in counts as chosen, a path from the settings does not. An unchosen file that
    // opens therefore leaves the setting as it was.
    bool chosen = !path.isEmpty();
    // The problem the user answered with the file now tried, if any.
    std::optional<TLibraryProblem> asked;
    for (;;) {
        const std::optional<TLibraryProblem> problem = openLibrary(file);
        if (!problem) {
            // Only a library that opened, and that someone chose, becomes the setting.
            if (chosen)
                m_settings.SetRecentDatabase(file);
            return true;
        }
        Log(problem->Text, LogLevel::Error);
        QString next;
        // Only these kinds bring back the earlier question. A picked file that is missing or
        // damaged becomes the new question instead, because it may have a safety copy of its own
        // to offer.
        const bool refusedChoice = asked && (problem->Kind == TLibraryProblem::NotALibrary ||
                                             problem->Kind == TLibraryProblem::Newer ||
                                             problem->Kind == TLibraryProblem::Unopenable);
        if (refusedChoice) {
            // A file the user picked that cannot serve: said, and the question comes again.
            m_host.ShowError(
                describe(*problem) +
                QStringLiteral("\r\rIt was not opened, and nothing in it was changed. Choose another "
                               "library."));
            next = answerProblem(*asked);
        } else {
            m_failureText = problem->Text;
            // An unopenable library with no earlier question is only shown. Here next stays empty,
            // so Connect returns false without offering a choice.
            if (problem->Kind == TLibraryProblem::Unopenable) {
                m_host.ShowError(problem->Text);
            } else {
                asked = *problem;
                next = answerProblem(*problem);
            }
        }
        if (next.isEmpty()) {
            m_connected = false;
            return false;
        }
        // Whatever answerProblem returned was chosen by the user, so it is written to the settings
        // once it opens.
        file = next;
        chosen = true;
    }
}

// Changes the library while the program runs. On failure it returns false with the reason in why,
// if given, and tries to reopen the earlier library; m_connected becomes false only when that
// fails too. The setting is not written here, so a lasting change is up to the caller.
bool TZelvarDataModule::SwitchTo(const QString &file, QString *why)
{
    // The name must be read first, because openLibrary closes the connection before it looks at
    // the new file.
    const QString before = m_connection.FileName();
    const std::optional<TLibraryProblem> problem = openLibrary(file);
    if (!problem) {
        m_connected = true;
        m_failureText.clear();
        return true;
    }
    Log(problem->Text, LogLevel::Error);
    if (why)
        *why = describe(*problem);
    // The earlier library passes through the full openLibrary again, including its checks and the
    // upgrade, which also sets m_upgradeOk anew for it.
    if (const std::optional<TLibraryProblem> again = openLibrary(before); again) {
        Log(again->Text, LogLevel::Error);
        m_failureText = again->Text;
        m_connected = false;
        if (why)
            *why += QStringLiteral("\r\rThe library open before could not be opened again either:\r\r") +
                    describe(*again);
    }
    return false;
}

// Opens the library named in the settings when the connection is closed. Failures are only logged,
// because the destructor calls this and has no one to return them to.
void TZelvarDataModule::compact()
{
    if (!m_connection.IsOpen() && !m_connection.Open(m_settings.GetRecentDatabase())) {
        Log(QStringLiteral("Compacting: ") + m_connection.LastError(), LogLevel::Error);
        return;
    }
    // In place: the rebuilt file keeps its name, so no older copy can ever take its place.
    if (!m_connection.Vacuum())
        Log(QStringLiteral("Compacting the database failed: ") + m_connection.LastError(), LogLevel::Error);
}

TZelvarDataModule::~TZelvarDataModule()
{
    Log(QStringLiteral("Zelvar DataModule Destructor"), LogLevel::Begin);
    // Compacting is skipped when no library was connected or the start was abandoned. It must come
    // before Close, as it works through the open connection.
    if (m_connected && !m_startAbandoned && m_settings.GetCompressDatabase())
        compact();
    m_connection.Close();
    Log(QStringLiteral("Zelvar DataModule Destructor"), LogLevel::End);
    Log(QStringLiteral("Zv Data Module Freed"), LogLevel::Info);
}

// The services can only arrive after the constructor has finished, so the library opened there is
// handled without them. A later SwitchTo uses what was set here.
void TZelvarDataModule::SetLibraryServices(TLibraryServices services)
{
    m_services = std::move(services);
}

QSqlQuery TZelvarDataModule::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = m_connection.NewQuery();
    // The error code travels with the text, so that a handler can tell kinds of failure apart.
    if (!m_connection.Run(query, sql, values))
        throw EDatabaseError(m_connection.LastError(), m_connection.LastErrorCode());
    return query;
}

// Returns the first column of the first row, or an invalid QVariant when there is no row. A stored
// NULL gives isNull as well, so the two are told apart only by isValid.
QVariant TZelvarDataModule::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

// The clock can be replaced through the services; without one the system time is used.
QDateTime TZelvarDataModule::now() const
{
    return m_services.Now ? m_services.Now() : QDateTime::currentDateTime();
}

// Falls back to the inert progress object, so callers can report progress without testing for
// null.
IJobProgress &TZelvarDataModule::progress() const
{
    return m_services.Progress ? *m_services.Progress : IJobProgress::Inert();
}
