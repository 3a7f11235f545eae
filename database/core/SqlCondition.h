#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

// A condition for a WHERE clause with its values bound: a fragment with a "?"
// wherever a value goes, and the values in the order of their "?". Fragments are
// the program's own string literals (the constructors take nothing else), so no
// text a user typed or a file held can change what a statement does; only the
// values come from outside, and they always travel bound.
//
//   TSqlCondition volume("tblAliases.alias_id = ?", {volumeId});
//   TSqlCondition both = volume.And(TSqlCondition::IdList("tblDetail.id", ids));
//   sql += both.Where();               // " WHERE (tblAliases.alias_id = ?) AND (...)"
//   connection.Run(query, sql, both.Values());
//
// An empty condition is no condition: it restricts nothing, Where() is empty, and
// And or Or with it give the other side, so conditions can be gathered from none.
class TSqlCondition {
public:
    TSqlCondition() = default;

    // Throws std::logic_error when the number of "?" outside quotes differs from the
    // number of values: a fault of the calling code, found by its first run.
    template <qsizetype N>
    TSqlCondition(const char (&fragment)[N], QVariantList values = {})
        : TSqlCondition(QString::fromUtf8(fragment, qsizetype(qstrnlen(fragment, N))), std::move(values), 0)
    {
    }

    // "column IN (?, ?, ...)" binding each id; no ids match no row. SQLite takes up
    // to 32,766 bound values in one statement; a longer list fails when it runs.
    template <qsizetype N> static TSqlCondition IdList(const char (&column)[N], const QList<qint64> &ids)
    {
        return idList(QString::fromUtf8(column, qsizetype(qstrnlen(column, N))), ids);
    }
    template <qsizetype N> static TSqlCondition IdList(const char (&column)[N], const QList<int> &ids)
    {
        return idList(QString::fromUtf8(column, qsizetype(qstrnlen(column, N))),
                      QList<qint64>(ids.begin(), ids.end()));
    }

    // "(this) AND (other)", "(this) OR (other)", values in the same order.
    TSqlCondition And(const TSqlCondition &other) const;
    TSqlCondition Or(const TSqlCondition &other) const;

    bool IsEmpty() const { return m_fragment.isEmpty(); }
    const QString &Fragment() const { return m_fragment; }
    const QVariantList &Values() const { return m_values; }

    // " WHERE (fragment)", or "" when empty.
    QString Where() const;
    // " AND (fragment)" to follow a WHERE of the statement's own, or "" when empty.
    QString AndClause() const;

    // The number of "?" outside quoted texts and names.
    static int CountPlaceholders(const QString &fragment);

    bool operator==(const TSqlCondition &) const = default;

private:
    TSqlCondition(QString fragment, QVariantList values, int);
    static TSqlCondition idList(const QString &column, const QList<qint64> &ids);
    TSqlCondition joined(const TSqlCondition &other, const char *op) const;

    QString m_fragment;
    QVariantList m_values;
};
