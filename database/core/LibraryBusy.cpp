/*
 * Tests a result code against two SQLite codes and builds the user's message, with the path in
 * native form.
 */
#include "LibraryBusy.h"

#include "SqlConnection.h"

#include <QDir>

bool IsLibraryBusy(int code)
{
    return code == TSqlConnection::Busy || code == TSqlConnection::Locked;
}

QString LibraryBusyText(const QString &libraryFile)
{
    return QStringLiteral("Another program is writing to the library \"%1\".")
        .arg(QDir::toNativeSeparators(libraryFile));
}
