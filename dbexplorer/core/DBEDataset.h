#pragma once

#include "database/core/SqlStatement.h"

#include <QList>
#include <QSqlQuery>

#include <functional>

class TSqlConnection;

// The statement that fills a database list, on its connection: run forward only
// and read by position, counted beforehand for the progress window (SQLite knows
// the number of rows only once it has stepped through them), and run again for
// some of its files when rows are re-read. Operations throw EDatabaseError when
// a statement fails.
class TDBEDataset {
public:
    explicit TDBEDataset(TSqlConnection &connection, TSqlStatement statement = {});

    TSqlConnection &Connection() const { return m_connection; }
    const TSqlStatement &Statement() const { return m_statement; }
    void SetStatement(TSqlStatement statement) { m_statement = std::move(statement); }
    void Close() { m_statement = TSqlStatement(); }
    // A statement is set.
    bool IsActive() const { return !m_statement.IsEmpty(); }

    // The executed statement, before its first row.
    QSqlQuery Open() const;
    // The number of rows Open gives.
    int RecordCount() const;
    // Each record of the statement whose tblDetail.id is listed, in slices of ids
    // that SQLite binds in one statement.
    void ForEachRecordOf(const QList<qint64> &ids,
                         const std::function<void(const QSqlQuery &)> &record) const;

    // Runs any statement on the connection, before its first row.
    static QSqlQuery Run(TSqlConnection &connection, const TSqlStatement &statement);

private:
    TSqlConnection &m_connection;
    TSqlStatement m_statement;
};
