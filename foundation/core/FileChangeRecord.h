#pragma once

#include "FileOps.h"

#include <QList>
#include <QString>

// The lasting record of what the suite's programs did to files and folders: every move,
// rename and removal of the file operations, in the order they happened, with whether a
// folder or a file went and both paths as they were then. It lies beside the user's key
// store in a small file of its own, so it outlives the program that wrote it and does not
// wait for the library: the library's rows follow from it later, whichever program has the
// library free first (LibraryRowsFollow::FollowRecord).
//
// One JSON object a line: a head line with the record's identity and the serial the
// entries go on from, then one line per change with its serial. Appends are flushed to
// the disk before they return and made under a lock of the record's own, so the
// programs' lines never mix; a line that cannot be read (cut off by a crash, changed by
// hand) is left out with a word in the journal, and the lines after it still count.
namespace FileChangeRecord {

struct TEntry {
    qint64 Serial = 0;
    FileOps::TFileChange Change; // Moved or Removed
};

struct TContents {
    // Empty when there is no record yet: nothing was ever recorded, or its head was lost.
    QString Id;
    QList<TEntry> Entries;
};

// Beside the user's key store file: "file-changes.jsonl".
QString FileName();

// Appends a Moved or Removed change under the next serial. False with the reason when the
// change is not recorded (the folder or the lock cannot be had, the disk is full). With sync,
// it is on the disk when this returns; without, the caller syncs once for many (Sync).
bool Append(const FileOps::TFileChange &change, QString *error = nullptr, bool sync = true);

// Puts what was appended without sync on the disk. False with the reason when it cannot.
bool Sync(QString *error = nullptr);

// Everything recorded so far, oldest first.
TContents Read();

// The record's entries up to serial upTo are followed everywhere that counts: they go.
// Nothing changes when the record is no longer the one of that id. False with the reason
// when the record cannot be written (it is then left as it was).
bool Prune(const QString &id, qint64 upTo, QString *error = nullptr);

// The name the user knows a change by: where the file is now, or where it was.
QString ShownName(const FileOps::TFileChange &change);

} // namespace FileChangeRecord
