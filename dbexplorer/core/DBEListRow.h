#pragma once

#include "mainwindow/core/ListItemData.h"
#include "tagmodel/MediaObject.h"

#include <QString>

class QSqlQuery;

// What the database list shows of a library row: the current record of a
// statement read by position (DBEStatements) into a list row.

// "3/12" gives 3 and 12, "3" 3 and 0, "/5" 0 and 5; a part that is no number, 0.
void ParseTrackText(const QString &text, qint32 &number, qint32 &total);

// Rows of files on disk (item types 0, 3, 5, 6, 7) exist when the folder is given
// and the file is there; rows of every other type count as existing.
bool RecordFileExists(int itemType, const QString &path, const QString &fileName);

class TDBERowReader {
public:
    // dateMask: the list's (TCLVContainer::DateMask) for the file date.
    explicit TDBERowReader(const QString &dateMask);

    // A record of the standard record query; fields it has no column for keep
    // their values.
    void ReadRecord(const QSqlQuery &record, TListItemData &row) const;
    // A record of the subtracks of the file of parent, as the parent's child.
    TListItemData ReadSubtrack(const QSqlQuery &record, const TListItemData &parent) const;
    // A record of a subtrack search, a row of its own.
    TListItemData ReadSubtrackResult(const QSqlQuery &record) const;

private:
    void readSubtrackColumns(const QSqlQuery &record, TListItemData &row) const;

    TMediaObject m_media;
    QString m_dateMask;
};
