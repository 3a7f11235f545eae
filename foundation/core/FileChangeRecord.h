#pragma once

#include "FileOps.h"

#include <QList>
#include <QString>

#include <functional>

// The lasting record of what the suite's programs did to files and folders: every move,
// rename and removal of the file operations, in the order they happened, with whether a
// folder or a file went, both paths as they were then and the library the program worked
// with. It lies beside the user's key store in a small file of its own, so it outlives the
// program that wrote it and does not wait for the library: the library's rows follow from
// it later, whichever program has that library free first (LibraryRowsFollow::FollowRecord).
//
// One JSON object a line: a head line with the record's identity and the highest serial
// given so far, then one line per change with its serial. Appends are flushed to the disk
// before they return and made under a lock of the record's own, so the programs' lines never
// mix; a line that cannot be read (cut off by a crash, changed by hand) is left out with a
// word in the journal, and the lines after it still count. A record whose head cannot be
// read is kept as it is and said: whose its changes were cannot be told.
namespace FileChangeRecord {

struct TEntry {
    qint64 Serial = 0;
    FileOps::TFileChange Change; // Moved or Removed
    // The library file the change was made for; empty for a change that names none (then
    // whichever library follows first takes it).
    QString Library;
};

struct TContents {
    // Empty when there is no record yet: nothing was ever recorded, or its head was lost.
    QString Id;
    QList<TEntry> Entries;
    // Why the record (or some of it) could not be read, for the user; empty when it was
    // read whole. With Unavailable nothing of it could be read; with Locked too, because
    // another program holds its lock: what it holds waits for a later read.
    QString Problem;
    bool Unavailable = false;
    bool Locked = false;
};

// Beside the user's key store file: "file-changes.jsonl".
QString FileName();

// The library the changes of this process are made for, named by the program that has it
// open; a change made while none is (or by a program that names none) names no library.
void SetLibraryProvider(std::function<QString()> provider);
// The library as an entry names it: the whole path, cleaned.
QString LibraryName(const QString &file);

// How a read or an append waits while another program holds the record's lock: called
// every few ms with the time waited so far; false gives up (the user cancelled). Unset,
// it gives up after a few seconds.
void SetLockWait(std::function<bool(qint64 waitedMs)> wait);

// Appends a Moved or Removed change under the next serial. False with the reason when the
// change is not recorded (the folder or the lock cannot be had, the disk is full, the record
// cannot be read): the record is then as it was. With sync, it is on the disk when this
// returns; without, the caller syncs once for many (Sync).
bool Append(const FileOps::TFileChange &change, QString *error = nullptr, bool sync = true);

// Puts what was appended without sync on the disk. False with the reason when it cannot.
bool Sync(QString *error = nullptr);

// Everything recorded so far, oldest first.
TContents Read();

// The entries of the library up to serial upTo (with those that name no library) are
// followed: they go; the other libraries' entries stay. Nothing changes when the record is
// no longer the one of that id. False with the reason when the record cannot be written (it
// is then left as it was).
bool Prune(const QString &id, const QString &library, qint64 upTo, QString *error = nullptr);

// The name the user knows a change by: where the file is now, or where it was.
QString ShownName(const FileOps::TFileChange &change);

} // namespace FileChangeRecord
