#include "DataModuleZelvar.h"

#include "JobProgress.h"
#include "UpgradeDataModuleUnit.h"

#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QLocale>
#include <QSqlQuery>
#include <QStorageInfo>

#include <csignal>

const QString TZelvarDataModule::ConnectionName = QStringLiteral("DBEConnection");
const QString TZelvarDataModule::DefaultFileName = QStringLiteral("dbe.zdf");
const QString TZelvarDataModule::TemplateFileName = QStringLiteral("db.dat");
const QString TZelvarDataModule::SummaryPageName = QStringLiteral("~syncmry.html");

QString TZelvarDataModule::ConnectFailureText(const QString &databaseName, const QString &file,
                                              const QString &reason, int code)
{
    QString hint;
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    // On a full disk SQLite often says only "disk I/O error".
    if (code == TSqlConnection::Full || (disk.isValid() && disk.isReady() && disk.bytesAvailable() == 0))
        hint = QStringLiteral("The disk is full: free some space on it and start Zelvar again.");
    else if (code == TSqlConnection::Busy || code == TSqlConnection::Locked)
        hint = QStringLiteral("If you have some application open that accesses Zelvar database, close it down "
                              "and try to start Zelvar again.");
    else if (code == TSqlConnection::ReadOnly || code == TSqlConnection::CantOpen)
        hint = QStringLiteral("Zelvar must be able to write the file and the folder holding it.");
    else if (TSqlConnection::IsDamage(code))
        hint = QStringLiteral("The file is kept as it is.");
    QString text = QStringLiteral("FATAL ERROR: Could not connect to the Database %1.\r\rFile: %2\rReason: %3\r\r")
                       .arg(databaseName, QDir::toNativeSeparators(file), reason);
    if (!hint.isEmpty())
        text += hint + QStringLiteral("\r\r");
    return text + QStringLiteral("Zelvar will now close down.");
}

TZelvarDataModule::TZelvarDataModule(IDatabaseSettings &settings, const QString &driveText, TDatabaseHost host)
    : m_settings(settings), m_host(std::move(host.Complete())), m_connection(ConnectionName)
{
    Log(QStringLiteral("Zelvar DataModule Constructor"), LogLevel::Begin);
    Log(QStringLiteral("CDDrive: ") + driveText, LogLevel::Info);
    m_host.SetSplashStatus(QStringLiteral("Creating Player Object"));
    m_host.SetSplashStatus(QStringLiteral("Connecting To Database"));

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
    // library is made when the setting names none or names it before it exists.
    const QString recent = m_settings.GetRecentDatabase();
    m_defaultFile = QDir::cleanPath(QDir(m_settings.GetDataPath()).absoluteFilePath(DefaultFileName));
    if (!recent.isEmpty() && !isDefaultFile(recent))
        return;
    if (!QFileInfo::exists(m_defaultFile)) {
        m_templateFailure = copyTemplate(m_defaultFile);
        if (!m_templateFailure.isEmpty())
            return; // the connection says why
    }
    if (recent.isEmpty())
        m_settings.SetRecentDatabase(m_defaultFile);
}

bool TZelvarDataModule::isDefaultFile(const QString &file) const
{
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath()) == m_defaultFile;
}

QString TZelvarDataModule::copyTemplate(const QString &target)
{
    const QString source = m_host.templatePath(TemplateFileName);
    AppFolders::ensureFolder(QFileInfo(target).absolutePath());
    QFile templ(source);
    // QFile::copy never replaces a file that is there.
    if (!templ.copy(target)) {
        const QString why = QStringLiteral("the template \"%1\" could not be copied: %2")
                                .arg(QDir::toNativeSeparators(source), templ.errorString());
        Log(QStringLiteral("Could not copy the template \"%1\" to \"%2\"").arg(source, target), LogLevel::Error);
        return why;
    }
    // The template may lie in a read-only installed folder; the copy is the user's.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return QString();
}

QString TZelvarDataModule::FreeFileName(const QString &folder, const QString &baseName, const QString &suffix)
{
    const QDir dir(folder);
    QString name = dir.absoluteFilePath(baseName + suffix);
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QLatin1Char('~')); ++n)
        name = dir.absoluteFilePath(QStringLiteral("%1 %2%3").arg(baseName, QString::number(n), suffix));
    return name;
}

QString TZelvarDataModule::LibraryProblemText(const TLibraryProblem &problem, const QString &safetyCopyState)
{
    const QString file = QDir::toNativeSeparators(problem.File);
    switch (problem.Kind) {
    case TLibraryProblem::Missing:
        return QStringLiteral("The library database cannot be found:\r\r%1\r\r"
                              "If it lies on a drive that is not connected, connect the drive and look for it. "
                              "You can also open another library or make a new one; the library Zelvar opens "
                              "changes only with your choice.")
            .arg(file);
    case TLibraryProblem::Damaged:
        return QStringLiteral("The library database is damaged:\r\r%1\rReason: %2\r\r"
                              "The file is kept as it is. %3")
            .arg(file, problem.Reason, safetyCopyState);
    case TLibraryProblem::Unopenable:
        break;
    }
    return ConnectFailureText(QStringLiteral("(DBE Database)"), problem.File, problem.Reason,
                              TSqlConnection::CantOpen);
}

TLibraryProblem TZelvarDataModule::damagedLibrary(const QString &file, const QString &reason)
{
    TLibraryProblem problem;
    problem.Kind = TLibraryProblem::Damaged;
    problem.File = file;
    problem.Reason = reason;
    const QString safety = file + QLatin1Char('~');
    const QString native = QDir::toNativeSeparators(safety);
    QString state;
    if (!QFileInfo::exists(safety)) {
        state = QStringLiteral("There is no safety copy (%1).").arg(native);
    } else if (const QString problemOfCopy = TSqlConnection::CheckFile(safety); !problemOfCopy.isEmpty()) {
        state = QStringLiteral("The safety copy %1 is kept too, but it cannot be opened either: %2.")
                    .arg(native, problemOfCopy);
    } else {
        problem.SafetyCopy = safety;
        state = QStringLiteral("The safety copy made at an earlier start is kept as well:\r\r%1 (%2)\r\r"
                               "Open Safety Copy opens a copy of it made beside the library.")
                    .arg(native, QLocale().toString(QFileInfo(safety).lastModified(), QLocale::ShortFormat));
    }
    problem.Text = LibraryProblemText(problem, state);
    return problem;
}

std::optional<TLibraryProblem> TZelvarDataModule::openLibrary(const QString &file)
{
    Log(QStringLiteral("DBFile: ") + file, LogLevel::Info);
    m_connection.Close();
    m_upgradeOk = false;
    if (file.isEmpty() || (!m_templateFailure.isEmpty() && isDefaultFile(file))) {
        // No library yet, and none could be made from the template.
        TLibraryProblem problem;
        problem.Kind = TLibraryProblem::Unopenable;
        problem.File = m_defaultFile;
        problem.Reason = m_templateFailure.isEmpty() ? QStringLiteral("no library is set") : m_templateFailure;
        problem.Text = ConnectFailureText(QStringLiteral("(DBE Database)"), problem.File, problem.Reason, 0);
        return problem;
    }
    if (!QFileInfo::exists(file)) {
        TLibraryProblem problem;
        problem.Kind = TLibraryProblem::Missing;
        problem.File = file;
        problem.Reason = QStringLiteral("the file does not exist");
        problem.Text = LibraryProblemText(problem, QString());
        return problem;
    }
    Log(QStringLiteral("ConnectionString: Driver=QSQLITE;Database=") + file, LogLevel::Info);
    if (!m_connection.Open(file, TSqlConnection::TContent::Tables)) {
        const QString reason = m_connection.LastError();
        const int code = m_connection.LastErrorCode();
        Log(QStringLiteral("Connect: ") + reason, LogLevel::Error);
        if (TSqlConnection::IsDamage(code))
            return damagedLibrary(file, reason);
        TLibraryProblem problem;
        problem.Kind = TLibraryProblem::Unopenable;
        problem.File = file;
        problem.Reason = reason;
        problem.Text = ConnectFailureText(QStringLiteral("(DBE Database)"), file, reason, code);
        return problem;
    }

    Log(QStringLiteral("DBEConnected"), LogLevel::Info);
    const TLibraryUpgradeOutcome outcome = RunLibraryUpgrade(m_connection, m_host, m_settings.GetDataPath());
    m_upgradeOk = outcome.Ok;
    if (outcome.Damaged) {
        m_connection.Close();
        return damagedLibrary(file, outcome.Reason);
    }
    const QString safety = QDir::toNativeSeparators(file + QLatin1Char('~'));
    if (outcome.StepsSkipped) {
        m_connection.Close();
        TLibraryProblem problem;
        problem.Kind = TLibraryProblem::Unopenable;
        problem.File = file;
        problem.Reason = outcome.SafetyCopyError;
        problem.Text = ConnectFailureText(QStringLiteral("(DBE Database)"), file,
                                          QStringLiteral("it must be brought to the current version, but its "
                                                         "safety copy %1 could not be made first: %2. Nothing "
                                                         "was changed.")
                                              .arg(safety, outcome.SafetyCopyError),
                                          0);
        return problem;
    }
    if (!outcome.SafetyCopyError.isEmpty())
        m_host.ShowError(QStringLiteral("The safety copy of the library database could not be made:\r\r%1\r"
                                        "Reason: %2\r\rThe copy made at an earlier start is kept.")
                             .arg(safety, outcome.SafetyCopyError));
    reportUnfinishedAdds();
    return std::nullopt;
}

void TZelvarDataModule::reportUnfinishedAdds()
{
    QSqlQuery query = m_connection.NewQuery();
    if (!m_connection.Run(query, QStringLiteral("SELECT run_id, pid, started, files FROM tblAddRuns ORDER BY run_id"))) {
        Log(QStringLiteral("Reading the adds under way: ") + m_connection.LastError(), LogLevel::Error);
        return;
    }
    QStringList runs;
    QVariantList ended;
    while (query.next()) {
        const qint64 pid = query.value(1).toLongLong();
        // Another program (the file-manager extension) may be adding right now.
        if (pid > 0 && pid != QCoreApplication::applicationPid() && ::kill(pid_t(pid), 0) == 0)
            continue;
        ended << query.value(0);
        const QDateTime started = QDateTime::fromString(query.value(2).toString(), Qt::ISODate);
        runs << QStringLiteral("%1, %2 files").arg(QLocale().toString(started, QLocale::ShortFormat),
                                                  query.value(3).toString());
    }
    query.finish();
    if (ended.isEmpty())
        return;
    for (const QVariant &run : std::as_const(ended))
        if (!m_connection.Exec(QStringLiteral("DELETE FROM tblAddRuns WHERE run_id = ?"), {run}))
            Log(QStringLiteral("Forgetting an add that did not finish: ") + m_connection.LastError(), LogLevel::Error);
    m_host.ShowInformation(QStringLiteral("The last add of files to the library did not finish:\r\r%1\r\r"
                                          "The files it added before it stopped are in the library, and their "
                                          "albums are counted; the others are not. Add them again to bring in "
                                          "the rest.")
                               .arg(runs.join(QLatin1Char('\r'))));
}

QString TZelvarDataModule::answerProblem(const TLibraryProblem &problem)
{
    if (!m_host.ResolveLibraryProblem) {
        m_host.ShowError(problem.Text);
        return QString();
    }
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
        case TLibraryChoice::OpenSafetyCopy: {
            if (problem.SafetyCopy.isEmpty())
                continue;
            const QFileInfo info(problem.File);
            made = FreeFileName(info.absolutePath(), info.completeBaseName() + QStringLiteral(" restored"),
                                QLatin1Char('.') + info.suffix());
            QFile copy(problem.SafetyCopy);
            if (copy.copy(made)) {
                QFile::setPermissions(made, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther);
                Log(QStringLiteral("Safety copy %1 copied to %2").arg(problem.SafetyCopy, made), LogLevel::Info);
                return made;
            }
            why = QStringLiteral("The safety copy could not be copied to %1: %2")
                      .arg(QDir::toNativeSeparators(made), copy.errorString());
            break;
        }
        case TLibraryChoice::NewLibrary:
            made = FreeFileName(m_settings.GetDataPath(), QFileInfo(DefaultFileName).completeBaseName(),
                                QLatin1Char('.') + QFileInfo(DefaultFileName).suffix());
            why = copyTemplate(made);
            if (why.isEmpty())
                return made;
            why = QStringLiteral("The new library %1 could not be made: %2")
                      .arg(QDir::toNativeSeparators(made), why);
            break;
        }
        Log(why, LogLevel::Error);
        m_host.ShowError(why);
    }
}

bool TZelvarDataModule::Connect(const QString &path)
{
    m_connected = true;
    m_failureText.clear();
    QString file = path.isEmpty() ? m_settings.GetRecentDatabase() : path;
    bool chosen = !path.isEmpty();
    for (;;) {
        const std::optional<TLibraryProblem> problem = openLibrary(file);
        if (!problem) {
            // Only a library that opened, and that someone chose, becomes the setting.
            if (chosen)
                m_settings.SetRecentDatabase(file);
            return true;
        }
        m_failureText = problem->Text;
        Log(problem->Text, LogLevel::Error);
        QString next;
        if (problem->Kind == TLibraryProblem::Unopenable)
            m_host.ShowError(problem->Text);
        else
            next = answerProblem(*problem);
        if (next.isEmpty()) {
            m_connected = false;
            return false;
        }
        file = next;
        chosen = true;
    }
}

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
    if (m_connected && m_settings.GetCompressDatabase())
        compact();
    m_connection.Close();
    Log(QStringLiteral("Zelvar DataModule Destructor"), LogLevel::End);
    Log(QStringLiteral("Zv Data Module Freed"), LogLevel::Info);
}

void TZelvarDataModule::SetLibraryServices(TLibraryServices services)
{
    m_services = std::move(services);
}

QSqlQuery TZelvarDataModule::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = m_connection.NewQuery();
    if (!m_connection.Run(query, sql, values))
        throw EDatabaseError(m_connection.LastError());
    return query;
}

QVariant TZelvarDataModule::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

QDateTime TZelvarDataModule::now() const
{
    return m_services.Now ? m_services.Now() : QDateTime::currentDateTime();
}

IJobProgress &TZelvarDataModule::progress() const
{
    return m_services.Progress ? *m_services.Progress : IJobProgress::Inert();
}
