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
// A text value without content binds as '', which every empty text is stored as.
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

    // Conditions on a column named at run time (a catalogue's column, a fixed
    // list's): the name must be an identifier, "column" or "table.column", else
    // std::logic_error; the value is bound.
    // "column op ?" with op one of = <> < > <= >=.
    static TSqlCondition Compare(const QString &column, const QString &op, const QVariant &value);
    // "column LIKE ? ESCAPE '\'" with the user's pattern (see LikePattern).
    static TSqlCondition Like(const QString &column, const QString &userPattern, bool exact);
    // The folder and every folder below it, compared exactly and by ranges, so the
    // (path, filename) index serves: "col = p OR (col > p/ AND col < p0)".
    // A trailing "/" of the folder is ignored (but for the root "/").
    static TSqlCondition PathUnder(const QString &column, const QString &folder);

    // A user's pattern as a LIKE pattern with "\" as escape character: "*" and
    // "?" are the wildcards, "%", "_" and "\" match themselves. Unless exact, it
    // matches anywhere in the text ("%" added at either end that lacks one).
    static QString LikePattern(const QString &userPattern, bool exact);
    // "name" or "table.name" of letters, digits and "_", not starting with a digit.
    static bool IsIdentifier(const QString &name);

    // "(this) AND (other)", "(this) OR (other)", values in the same order.
    TSqlCondition And(const TSqlCondition &other) const;
    TSqlCondition Or(const TSqlCondition &other) const;
    // "NOT (this)"; an empty condition stays empty.
    TSqlCondition Not() const;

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
    static const QString &checkedIdentifier(const QString &name);
    static TSqlCondition idList(const QString &column, const QList<qint64> &ids);
    TSqlCondition joined(const TSqlCondition &other, const char *op) const;

    QString m_fragment;
    QVariantList m_values;
};
