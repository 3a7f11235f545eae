#pragma once

#include "DatabaseHost.h"

#include "foundation/core/FileChangeRecord.h"
#include "foundation/core/FileOps.h"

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
// A file without a row is no failure. A row at the new place (of a file that went
// there without the program) gives way: one row per place; its album is counted
// again (with albums).
QStringList FollowMovedFiles(TSqlConnection &db, const QList<TMovedFile> &moved,
                             TManagementDataModule *albums = nullptr);

// Every file row stored at the folder from or below it (path equal to from, or
// starting with from + "/") gets that leading part replaced by to; so do the
// volumes' stored folders (synchronisation reads them) and the albums' original
// picture files there. One transaction: all of them or none. Rows of a sibling
// such as from + "2" stay; rows below to at the places the folder's rows come to
// give way, as for files. The number of file rows changed, or -1 with the reason in
// error.
int FollowMovedFolder(TSqlConnection &db, const QString &from, const QString &to, QString &error,
                      TManagementDataModule *albums = nullptr);

// The rows of the removed files go, and so do the rows below a removed folder, in
// one transaction; the albums they were counted in are counted again (with albums;
// an album left without files counts none). Gives the paths whose rows are still
// there: all of them on a failure.
QStringList ForgetRemovedFiles(TSqlConnection &db, TManagementDataModule *albums, const QStringList &files);

// What bringing the library's rows up to date with the record of file changes
// (FileChangeRecord) came to.
struct TRecordFollowed {
    enum TResult {
        Nothing,  // no change waited for this library
        Followed, // every change that waited was followed (NotFollowed names any it refused)
        KeptOut,  // another program's write kept them out: they still wait, in the record
        Deferred, // the connection is inside a change of its own: they wait for its end
        Failed,   // the library cannot take them now (its disk or its file; Reason): they wait
    };
    struct TNotFollowed {
        FileOps::TFileChange Change;
        QString Reason;
    };
    TResult Result = Nothing;
    QString RecordId; // the record's identity (FileChangeRecord::TContents)
    int Count = 0;    // changes followed now
    // KeptOut, Deferred, Failed: the changes that still wait, oldest first.
    QList<FileChangeRecord::TEntry> Waiting;
    // Changes the library refused for good (the rest went on without them).
    QList<TNotFollowed> NotFollowed;
    QString Reason;
    int Code = 0; // SQLite's result code of a KeptOut or Failed
    // What is wrong with the record itself, for the user (FileChangeRecord::TContents).
    QString RecordProblem;

    bool Waits() const { return Result == KeptOut || Result == Deferred || Result == Failed; }
};

// Follows the changes of the record made for this library (or for none) that it has not
// followed yet, in their order:
// a moved file or folder takes its rows (ratings, albums, pictures and all) to the new
// name, a removed one takes them away and its albums are counted again (through albums,
// or a module of the call's own made with host). All of them and the serial of the last
// one go into the library in one transaction (tblFollowedChanges), so each change is
// followed exactly once whichever program follows it, even after a crash between the
// commit and the record's pruning; the followed changes then leave the record.
// Nothing is read from the library while no change waits.
TRecordFollowed FollowRecord(TSqlConnection &db, TManagementDataModule *albums = nullptr,
                             const TDatabaseHost &host = TDatabaseHost::Default());

// One change that is not in the record (it could not be recorded) followed now, in a
// transaction of its own: as a change of the record is. False with the reason and SQLite's
// result code when the library did not take it.
bool FollowChange(TSqlConnection &db, const FileOps::TFileChange &change, QString &error, int &code,
                  TManagementDataModule *albums = nullptr,
                  const TDatabaseHost &host = TDatabaseHost::Default());

// The same for a program that keeps no library open (the player): the library file is
// opened for the time of it and another program's write is waited for busyTimeoutMs at
// most. A library that is not at this version (zelvar2 or the file-manager extension bring
// it there, or it is newer) is not written to: its changes wait (Failed). The changes of
// notRecorded (the program's own that could not be recorded) follow those of the record,
// each leaving the list once the library took or refused it.
TRecordFollowed FollowRecordInLibrary(const QString &libraryFile, int busyTimeoutMs,
                                      QList<FileOps::TFileChange> *notRecorded = nullptr);

// The library the user works with ("Recent Database" of zelvar2's settings), read without
// writing a setting; empty when none is set.
QString UsersLibraryFile();

} // namespace LibraryRowsFollow
