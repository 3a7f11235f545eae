#include "DataModuleZelvar.h"

#include "JobProgress.h"
#include "UpgradeDataModuleUnit.h"

#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString TZelvarDataModule::ConnectionName = QStringLiteral("DBEConnection");
const QString TZelvarDataModule::DefaultFileName = QStringLiteral("dbe.zdf");
const QString TZelvarDataModule::TemplateFileName = QStringLiteral("db.dat");
const QString TZelvarDataModule::SummaryPageName = QStringLiteral("~syncmry.html");

QString TZelvarDataModule::ConnectFailureText(const QString &databaseName)
{
    return QStringLiteral("FATAL ERROR: Could not connect to the Database.\rMessage: %1.\r\r"
                          "Zelvar will now close down. If you have some application open\r"
                          "that accesses Zelvar database, close it down and try to start Zelvar again.")
        .arg(databaseName);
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
    const QString recent = m_settings.GetRecentDatabase();
    if (!recent.isEmpty() && QFileInfo(recent).isFile())
        return;
    const QString dataFolder = m_settings.GetDataPath();
    AppFolders::ensureFolder(dataFolder);
    const QString target = QDir(dataFolder).absoluteFilePath(DefaultFileName);
    if (!QFileInfo::exists(target)) {
        const QString source = m_host.templatePath(TemplateFileName);
        if (QFile::copy(source, target)) {
            // The template may lie in a read-only installed folder; the copy is the user's.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        } else {
            Log(QStringLiteral("Could not copy the template \"%1\" to \"%2\"").arg(source, target), LogLevel::Error);
        }
    }
    m_settings.SetRecentDatabase(target);
}

bool TZelvarDataModule::Connect(const QString &path)
{
    m_connected = true;
    const QString file = path.isEmpty() ? m_settings.GetRecentDatabase() : path;
    Log(QStringLiteral("DBFile: ") + file, LogLevel::Info);
    m_connection.Close();
    Log(QStringLiteral("ConnectionString: Driver=QSQLITE;Database=") + file, LogLevel::Info);

    bool result = false;
    if (m_connection.Open(file)) {
        if (!path.isEmpty())
            m_settings.SetRecentDatabase(path);
        result = true;
    } else {
        const QString text = ConnectFailureText(QStringLiteral("(DBE Database)"));
        Log(QStringLiteral("Connect: ") + m_connection.LastError(), LogLevel::Error);
        m_host.ShowError(text);
        Log(text, LogLevel::Error);
        m_connected = false;
    }

    if (m_connection.IsOpen()) {
        Log(QStringLiteral("DBEConnected"), LogLevel::Info);
        m_upgradeOk = UpgradeLibraryDatabase(m_connection, m_host, m_settings.GetDataPath());
    }
    return result;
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
