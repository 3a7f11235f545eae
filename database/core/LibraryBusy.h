#pragma once

#include <QString>

// Another program's write on the library: SQLite's SQLITE_BUSY ("database is locked")
// or SQLITE_LOCKED, by the result code a failure carries.
bool IsLibraryBusy(int code);

// What the user is told when another program's write kept a change out of the library:
// it names the library and says who stands in the way. The caller adds what was not
// done.
QString LibraryBusyText(const QString &libraryFile);
