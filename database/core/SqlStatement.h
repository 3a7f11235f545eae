#pragma once

#include "SqlCondition.h"

#include <QString>
#include <QVariantList>

// A SELECT of the program's own text whose condition and order stay apart from
// it, so a further condition is ANDed into the WHERE (never written after ORDER
// BY), and the statement counts its rows over the same values.
//
//   const TSqlStatement files("SELECT id, path FROM tblDetail", TSqlCondition("alias_id = ?", {3}));
//   const TSqlStatement some = files.And(TSqlCondition::IdList("id", ids)).OrderBy("path, filename");
//   connection.Run(query, some.Text(), some.Values());
//   connection.Scalar(some.CountText(), some.Values());
class TSqlStatement {
public:
    TSqlStatement() = default;

    // selectFrom: the select list with FROM and its joins, without WHERE, ORDER BY
    // or values; a "?" in it throws std::logic_error.
    template <qsizetype N>
    explicit TSqlStatement(const char (&selectFrom)[N], TSqlCondition where = {})
        : TSqlStatement(QString::fromUtf8(selectFrom, qsizetype(qstrnlen(selectFrom, N))), std::move(where),
                        0)
    {
    }

    // A statement on a column chosen at run time (a catalogue's column): each "%1"
    // of the program's own text becomes the column, which must be an identifier
    // ("column" or "table.column", TSqlCondition::IsIdentifier), else
    // std::logic_error.
    template <qsizetype N>
    static TSqlStatement WithColumn(const char (&selectFrom)[N], const QString &column, TSqlCondition where = {})
    {
        return withColumn(QString::fromUtf8(selectFrom, qsizetype(qstrnlen(selectFrom, N))), column,
                          std::move(where));
    }

    // The statement with the condition ANDed into its WHERE.
    TSqlStatement And(const TSqlCondition &condition) const;
    // The statement in that order (replacing any before); "" for none.
    template <qsizetype N> TSqlStatement OrderBy(const char (&order)[N]) const
    {
        return ordered(QString::fromUtf8(order, qsizetype(qstrnlen(order, N))));
    }

    bool IsEmpty() const { return m_select.isEmpty(); }
    const QString &SelectFrom() const { return m_select; }
    const TSqlCondition &Condition() const { return m_where; }
    const QString &Order() const { return m_order; }

    // "select WHERE (condition) ORDER BY order", each part only when present.
    QString Text() const;
    const QVariantList &Values() const { return m_where.Values(); }
    // "SELECT count(*) FROM (select WHERE (condition))", with the same values.
    QString CountText() const;

    bool operator==(const TSqlStatement &) const = default;

private:
    TSqlStatement(QString selectFrom, TSqlCondition where, int);
    TSqlStatement ordered(QString order) const;
    static TSqlStatement withColumn(const QString &selectFrom, const QString &column, TSqlCondition where);

    QString m_select;
    TSqlCondition m_where;
    QString m_order;
};
