#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TManagementDataModule;
class TSqlConnection;

// The library rows of files that the program itself renamed, moved or removed:
// the rows whose folder and file name are exactly the old full name follow the
// file, or go. Full names use '/'; names compare with their case.
namespace LibraryRowsFollow {

struct TMovedFile {
    QString From;
    QString To;
};

// One transaction for the command, each file's rows on a savepoint of their own,
// so one row that cannot be stored leaves the others stored. Gives the From names
// whose rows still name the old place (all of them when the transaction fails).
// A file without a row is no failure.
QStringList FollowMovedFiles(TSqlConnection &db, const QList<TMovedFile> &moved);

// The rows of the removed files go, in one transaction, and the albums they were
// counted in are counted again (with albums; an album left without files counts
// none). Gives the files whose rows are still there: all of them on a failure.
QStringList ForgetRemovedFiles(TSqlConnection &db, TManagementDataModule *albums, const QStringList &files);

} // namespace LibraryRowsFollow
