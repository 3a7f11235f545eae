#pragma once

// Small statement helpers of the album handling: a statement that throws on
// failure, and id lists bound in slices instead of written into the text.

#include "DatabaseError.h"
#include "SqlConnection.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace AlbumSql {

// The executed statement (forward only); throws EDatabaseError when it fails.
QSqlQuery Run(TSqlConnection &db, const QString &sql, const QVariantList &values = {});

// One slice of an id list: "?,?,?" for inside "IN (...)" and the ids to bind.
struct TIdSlice {
    QString Marks;
    QVariantList Values;
};
// Slices of at most size ids, in list order; none for an empty list.
QList<TIdSlice> IdSlices(const QList<qint32> &ids, int size = 500);

} // namespace AlbumSql
