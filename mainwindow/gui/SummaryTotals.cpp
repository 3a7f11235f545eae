/*
 * Builds one aggregate statement from a fixed column list and a FROM part chosen by node kind,
 * runs it and converts its single row into whole numbers. An empty result means no totals, while a
 * failing statement throws, so callers can tell the two apart.
 */
#include "SummaryTotals.h"

#include "database/core/DatabaseError.h"
#include "database/core/Megabytes.h"
#include "database/core/SqlConnection.h"

#include <QSqlQuery>

#include <cmath>

namespace {

// The order matters: the results are read by position, 0 to 5.
const char kTotalsColumns[] = "SELECT Count(tblDetail.id), Sum(tblDetail.filesize), Avg(tblDetail.filesize), "
                              "Avg(tblDetail.bitrate), Sum(tblDetail.songlength), Avg(tblDetail.songlength) ";

// Averages are read as whole numbers: rounded, an exact half to the even number.
qint64 whole(const QVariant &value)
{
    // 2.5 gives 2 and 3.5 gives 4 under the default rounding mode; NULL reads as 0.
    return qint64(std::nearbyint(value.toDouble()));
}

} // namespace

std::optional<TLibraryTotals> QueryLibraryTotals(TSqlConnection &connection, int nodeKind, qint64 id)
{
    QString sql = QLatin1String(kTotalsColumns);
    QVariantList values;
    switch (nodeKind) {
    case SummaryNode::WholeDatabase:
        // Without GROUP BY an aggregate returns one row even for an empty table: the count is 0
        // and the NULL sums and averages read as 0.
        sql += QLatin1String("FROM tblDetail");
        break;
    case SummaryNode::Library:
        // Grouped, so that a library without files gives no row at all.
        sql +=
            QLatin1String("FROM tblAliases INNER JOIN tblDetail ON tblAliases.alias_id = tblDetail.alias_id "
                          "WHERE tblAliases.collection_id = ? GROUP BY tblAliases.collection_id");
        values << id;
        break;
    case SummaryNode::Volume:
        sql += QLatin1String("FROM tblDetail WHERE tblDetail.alias_id = ? GROUP BY tblDetail.alias_id");
        values << id;
        break;
    default:
        // Leaves before any statement is run.
        return std::nullopt;
    }
    QSqlQuery query = connection.NewQuery();
    if (!connection.Run(query, sql, values))
        throw EDatabaseError(connection.LastError());
    if (!query.next())
        return std::nullopt;
    TLibraryTotals totals;
    totals.Files = query.value(0).toLongLong();
    totals.TotalMegabytes = WholeMegabytes(query.value(1).toLongLong());
    totals.AverageSize = whole(query.value(2));
    totals.AverageBitrate = whole(query.value(3));
    totals.TotalLength = query.value(4).toLongLong();
    totals.AverageLength = whole(query.value(5));
    return totals;
}
