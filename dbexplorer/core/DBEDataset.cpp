/*
 * Runs the list's statement on the connection and turns failures into EDatabaseError with the
 * message of the connection or the query. Open and ForEachRecordOf both go through Run, so a
 * failed statement is not mistaken for an empty result.
 */
#include "DBEDataset.h"

#include "DBEStatements.h"

#include "database/core/DatabaseError.h"
#include "database/core/SqlConnection.h"

#include <QSqlError>

namespace {

// Far below SQLite's 32,766 bound values, with room for the statement's own.
constexpr qsizetype kIdSlice = 1000;

} // namespace

TDBEDataset::TDBEDataset(TSqlConnection &connection, TSqlStatement statement)
    : m_connection(connection), m_statement(std::move(statement))
{
}

QSqlQuery TDBEDataset::Run(TSqlConnection &connection, const TSqlStatement &statement)
{
    QSqlQuery query = connection.NewQuery();
    if (!connection.Run(query, statement.Text(), statement.Values()))
        throw EDatabaseError(connection.LastError());
    return query;
}

QSqlQuery TDBEDataset::Open() const
{
    return Run(m_connection, m_statement);
}

int TDBEDataset::RecordCount() const
{
    bool ok = false;
    const QVariant count = m_connection.Scalar(m_statement.CountText(), m_statement.Values(), &ok);
    if (!ok)
        throw EDatabaseError(m_connection.LastError());
    return count.toInt();
}

void TDBEDataset::ForEachRecordOf(const QList<qint64> &ids,
                                  const std::function<void(const QSqlQuery &)> &record) const
{
    // 2500 ids give three statements, of 1000, 1000 and 500; an empty list runs none. Records come
    // slice by slice, so their order need not be that of the whole statement.
    for (qsizetype first = 0; first < ids.size(); first += kIdSlice) {
        QSqlQuery query =
            Run(m_connection, m_statement.And(DBEStatements::FileIds(ids.mid(first, kIdSlice))));
        while (query.next())
            record(query);
        // next() also returns false when a step fails; without this check an error would pass for
        // the end of the rows.
        if (query.lastError().isValid())
            throw EDatabaseError(query.lastError().text());
    }
}
