/*
 * Reads the schema scripts from the built-in Qt resources and runs one inside a transaction. A
 * resource that cannot be opened gives an empty text, which Apply turns into an error and does not
 * report as a schema applied.
 */
#include "DatabaseSchema.h"

#include "SqlConnection.h"

#include <QFile>

namespace {

QString readResource(const QString &name)
{
    QFile file(QStringLiteral(":/database/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString DatabaseSchema::LibraryScript()
{
    return readResource(QStringLiteral("library-schema.sql"));
}

QString DatabaseSchema::StandardBaseScript()
{
    return readResource(QStringLiteral("standard-base.sql"));
}

bool DatabaseSchema::Apply(TSqlConnection &connection, const QString &script, QString *error)
{
    if (script.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("The schema script is missing.");
        return false;
    }
    TSqlTransaction transaction(connection);
    // The order matters: a transaction that did not start keeps the script from running at all.
    if (!transaction.Started() || !connection.ExecScript(script) || !transaction.Commit()) {
        if (error)
            *error = connection.LastError();
        return false;
    }
    return true;
}
