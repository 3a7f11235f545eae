#include "EngineCheck.h"

#include "foundation/core/MessageService.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace {

QString &detected()
{
    static QString text = QStringLiteral("UNDEFINED");
    return text;
}

int toNumber(const QString &piece, const QString &whole)
{
    bool ok = false;
    const int n = piece.trimmed().toInt(&ok);
    if (!ok)
        throw EVersionConvert(whole);
    return n;
}

bool tooOld(const TVersionNumbers &found, const TVersionNumbers &needed)
{
    if (found.Major != needed.Major)
        return found.Major < needed.Major;
    if (found.Minor != needed.Minor)
        return found.Minor < needed.Minor;
    return found.Release < needed.Release;
}

QString askVersion(bool &driverAvailable)
{
    driverAvailable = QSqlDatabase::isDriverAvailable(TEngineCheck::DriverName());
    if (!driverAvailable)
        return QString();
    QString version;
    const QString name = QStringLiteral("EngineCheck-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(TEngineCheck::DriverName(), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT sqlite_version()")) && query.next())
                version = query.value(0).toString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return version;
}

} // namespace

EVersionConvert::EVersionConvert(const QString &text)
    : m_what((QStringLiteral("'") + text + QStringLiteral("' is not a valid version text")).toUtf8())
{
}

QString TEngineCheck::DetectedVersion()
{
    return detected();
}

TVersionNumbers TEngineCheck::SplitVersion(const QString &text)
{
    TVersionNumbers v;
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        throw EVersionConvert(text);
    v.Major = toNumber(text.left(dot), text);
    const QStringList rest = text.mid(dot + 1).split(QLatin1Char('.'));
    v.Minor = toNumber(rest.value(0), text);
    if (rest.size() > 1)
        v.Release = toNumber(rest.value(1), text);
    // The last number of a four-part text is not read; anything longer is no version.
    if (rest.size() > 3)
        v.Build = toNumber(rest.mid(2).join(QLatin1Char('.')), text);
    return v;
}

QString TEngineCheck::Judge(bool driverAvailable, const QString &version)
{
    if (!driverAvailable || version.isEmpty()) {
        return QStringLiteral("Zelvar 2 couldn't find the SQLite database driver of Qt (%1).\r\n\r\n"
                              "Please install the Qt 6 SQLite driver (Debian package libqt6sql6-sqlite).")
            .arg(DriverName());
    }
    if (tooOld(SplitVersion(version), SplitVersion(MinimumSQLiteVersion()))) {
        return QStringLiteral("The installed instance of SQLite is to old.\r\n\r\n"
                              "Detected SQLite version is: %1\r\n\r\n"
                              "Zelvar 2 needs at least version %2 of SQLite to run correctly.\r\n\r\n"
                              "Please install a newer SQLite library (Debian package libsqlite3-0).")
            .arg(version, MinimumSQLiteVersion());
    }
    return QString();
}

bool TEngineCheck::Run(QString &failureText)
{
    bool driverAvailable = false;
    const QString version = askVersion(driverAvailable);
    if (!version.isEmpty())
        detected() = version;
    failureText = Judge(driverAvailable, version);
    if (failureText.isEmpty())
        return false;
    MessageService::ShowError(failureText);
    return true;
}
