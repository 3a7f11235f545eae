#pragma once

// Shared by the database test programs: a settings store in memory and a host
// that records what the modules show instead of opening boxes or ending the process.

#include "database/core/DatabaseHost.h"
#include "database/core/SqlConnection.h"

#include "platform/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

namespace dbtest {

class FakeSettings : public IDatabaseSettings {
public:
    explicit FakeSettings(const QString &dataFolder) : DataFolder(dataFolder) {}
    QString GetRecentDatabase() override { return RecentDatabase; }
    void SetRecentDatabase(const QString &path) override { RecentDatabase = path; ++RecentWrites; }
    bool GetCompressDatabase() override { return CompressDatabase; }
    QString GetDataPath() override { return DataFolder + QLatin1Char('/'); }

    QString DataFolder;
    QString RecentDatabase;
    bool CompressDatabase = false;
    int RecentWrites = 0;
};

struct Recorder {
    QStringList Errors;
    QStringList Information;
    QStringList Progress;
    QStringList Splash;
    QList<int> ExitCodes;
    int BusyDepth = 0;
    int BusyCalls = 0;
};

// The templates made by the build live in the staged resources folder.
inline QString builtTemplates()
{
    return AppFolders::resourcesFolder();
}

inline TDatabaseHost recordingHost(Recorder &r, const QString &templateFolder = builtTemplates())
{
    TDatabaseHost host;
    host.ShowError = [&r](const QString &t) { r.Errors << t; };
    host.ShowInformation = [&r](const QString &t) { r.Information << t; };
    host.PostProgress = [&r](const QString &t) { r.Progress << t; };
    host.SetSplashStatus = [&r](const QString &t) { r.Splash << t; };
    host.GetText = [](const QString &category, int number) {
        return QStringLiteral("%1 %2").arg(category).arg(number);
    };
    host.SetBusyCursor = [&r](bool busy) {
        r.BusyDepth += busy ? 1 : -1;
        ++r.BusyCalls;
    };
    host.Terminate = [&r](int code) { r.ExitCodes << code; };
    host.TemplateFolder = templateFolder;
    return host;
}

// A connection of its own to a database file, for looking at it from outside.
class Peek {
public:
    explicit Peek(const QString &file, const QString &name = QStringLiteral("peek")) : m_connection(name)
    {
        m_ok = m_connection.Open(file);
    }
    bool ok() const { return m_ok; }
    TSqlConnection &db() { return m_connection; }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return m_connection.Scalar(sql, values);
    }
    qint64 count(const QString &table)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    }
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QStringList out;
        QSqlQuery q = m_connection.NewQuery();
        if (m_connection.Run(q, sql, values))
            while (q.next())
                out << q.value(0).toString();
        return out;
    }

private:
    TSqlConnection m_connection;
    bool m_ok = false;
};

} // namespace dbtest
