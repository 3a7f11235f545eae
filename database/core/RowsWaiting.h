#pragma once

#include <QList>
#include <QString>

class TSqlConnection;

// What another program's write kept from a library when zelvar2 ends: rows a tag write
// left behind and album passes still to be made. They are kept beside the user's
// settings, by library, and taken up at the next start that opens that library. A file is
// kept by its row's id as well as by its name: the id stays when the file moves meanwhile
// and its row follows it.
namespace RowsWaiting {

struct TWaiting {
    // Full names; at Take, where the rows' files are now.
    QStringList Rows;
    QStringList Albums;

    bool IsEmpty() const { return Rows.isEmpty() && Albums.isEmpty(); }
};

// Beside the user's key store file: "rows-waiting.json".
QString FileName();

// Adds the files to what waits for the library db has open. False with the reason when
// they could not be kept.
bool Keep(TSqlConnection &db, const TWaiting &waiting, QString *error = nullptr);

// What waits for the library db has open, with each file where its row says it is now
// (one whose row went is left out); it no longer waits in the file.
TWaiting Take(TSqlConnection &db);

// The same, left waiting in the file.
TWaiting Waiting(TSqlConnection &db);

} // namespace RowsWaiting
