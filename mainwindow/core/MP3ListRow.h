#pragma once

#include "ListItemData.h"

#include <QString>

class TMP3Object;
class TSubtrack;

// What the explorer list shows of one audio file: the row of a file as its reader
// just loaded it, and the child row of one subtrack of its mix tag.

// The list's AudioType of the reader's file type code (MPEG, Musepack, Ogg, WMA).
qint32 ListAudioType(quint8 fileTypeCode);

// Release types 0 (none) to 7 (live performance) as stored; anything above is
// damage and shows as none.
quint8 ListReleaseType(quint8 stored);

// Fills row from the reader, which holds fullName; loaded is what LoadTagsChecked
// answered. id is the row's running number, fileDateText the file's date as the
// list shows it. Fields the explorer does not set keep their values.
void ReadMP3ObjectIntoRow(const TMP3Object &reader, bool loaded, const QString &fullName, qint32 id,
                          const QString &fileDateText, TListItemData &row);

// The child row of one subtrack of the file of fileRow: the file's stream
// properties, date and album with the subtrack's own fields. It has no path or
// name, so it is never read as a file.
TListItemData MakeSubtrackRow(const TListItemData &fileRow, const TSubtrack &subtrack);
