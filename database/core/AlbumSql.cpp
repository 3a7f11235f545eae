/*
 * Runs a statement on a new query and turns its failure into an exception.
 */
#include "AlbumSql.h"

namespace AlbumSql {

QSqlQuery Run(TSqlConnection &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = db.NewQuery();
    if (!db.Run(query, sql, values))
        throw EDatabaseError(db.LastError());
    return query;
}

} // namespace AlbumSql
