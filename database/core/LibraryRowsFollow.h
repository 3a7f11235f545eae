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

// Every file row stored at the folder from or below it (path equal to from, or
// starting with from + "/") gets that leading part replaced by to; so do the
// volumes' stored folders (synchronisation reads them) and the albums' original
// picture files there. One transaction: all of them or none. Rows of a sibling
// such as from + "2" stay. The number of file rows changed, or -1 with the reason
// in error.
int FollowMovedFolder(TSqlConnection &db, const QString &from, const QString &to, QString &error);

// The rows of the removed files go, and so do the rows below a removed folder, in
// one transaction; the albums they were counted in are counted again (with albums;
// an album left without files counts none). Gives the paths whose rows are still
// there: all of them on a failure.
QStringList ForgetRemovedFiles(TSqlConnection &db, TManagementDataModule *albums, const QStringList &files);

} // namespace LibraryRowsFollow
