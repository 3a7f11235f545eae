#include "AlbumSql.h"

#include <algorithm>

namespace AlbumSql {

QSqlQuery Run(TSqlConnection &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = db.NewQuery();
    if (!db.Run(query, sql, values))
        throw EDatabaseError(db.LastError());
    return query;
}

QList<TIdSlice> IdSlices(const QList<qint32> &ids, int size)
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
