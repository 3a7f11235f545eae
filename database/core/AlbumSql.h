#pragma once

// Small statement helpers: a statement that throws on failure, and id lists
// bound in slices instead of written into the text.

#include "DatabaseError.h"
#include "SqlConnection.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <algorithm>

namespace AlbumSql {

// The executed statement (forward only); throws EDatabaseError when it fails.
QSqlQuery Run(TSqlConnection &db, const QString &sql, const QVariantList &values = {});

// One slice of an id list: "?,?,?" for inside "IN (...)" and the ids to bind.
struct TIdSlice {
    QString Marks;
    QVariantList Values;
};
// Slices of at most size ids, in list order; none for an empty list. 500 bound
// values a statement: far below SQLite's limit, large enough that 40,000 ids
// take a few dozen statements.
template <typename Id = qint32> QList<TIdSlice> IdSlices(const QList<Id> &ids, int size = 500)
{
    QList<TIdSlice> slices;
    for (qsizetype start = 0; start < ids.size(); start += size) {
        const qsizetype count = std::min<qsizetype>(size, ids.size() - start);
        TIdSlice slice;
        slice.Marks = QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
        for (qsizetype i = start; i < start + count; ++i)
            slice.Values << ids[i];
        slices << slice;
    }
    return slices;
}

} // namespace AlbumSql
