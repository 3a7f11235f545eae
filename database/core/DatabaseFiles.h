#pragma once

#include <QString>
#include <QStringList>

// The library database files of the data folder, as the database management
// dialog lists, creates, imports and deletes them. Names are file names without
// folder; folders may end with "/" or not.
namespace DatabaseFiles {

// ".zdf", compared exactly.
extern const QString Extension;

enum class TResult {
    Done,
    InvalidName, // empty, holding "/", or "." or ".."
    Exists,      // a file of that name is there already
    CopyFailed,
    NotALibrary, // the file does not open as a library database
};

// The files whose extension is exactly ".zdf", in the order the file system gives
// them. A missing folder gives none.
QStringList List(const QString &folder);

bool IsValidName(const QString &name);
// "<name>.zdf"; a name ending in ".zdf" already is kept as it is.
QString FileNameFor(const QString &name);

// A whole SQLite file holding the library's tables, of a version the program knows.
// Read only: nothing is written to it.
bool IsLibraryDatabase(const QString &file);

// A copy of the template as "<name>.zdf" in the folder, writable by its owner.
// On success *created is the new file's name.
TResult CreateFromTemplate(const QString &folder, const QString &name, const QString &templateFile,
                           QString *created = nullptr);

// A copy of a library database, with what its write-ahead journal holds, read
// without changing it, under the first free name of "<base>.zdf",
// "<base> (2).zdf", ... in the folder; a copy that turns out to be no library
// database is removed again. On success *imported is the copy's name.
TResult Import(const QString &folder, const QString &source, QString *imported = nullptr);

// Deletes the database and the journal files SQLite may keep beside it; false
// when the database file itself could not be removed.
bool Delete(const QString &file);

} // namespace DatabaseFiles
