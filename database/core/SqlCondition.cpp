/*
 * Builds WHERE conditions as pairs of SQL text and bound values, keeping one value for each "?"
 * outside quotes, in the same order. The factories put only checked names, fixed operators and
 * placeholders into the text and hand it to one constructor, which compares the two counts. And,
 * Or and Not combine finished conditions into new ones without changing their operands. Where and
 * AndClause turn the result into text to append to a statement, whose caller must bind Values()
 * along with it.
 */
#include "SqlCondition.h"

#include <QStringList>

#include <stdexcept>

// The unnamed int only tells this constructor apart from the public one for literals. Trimming
// comes before the count, so a fragment of blanks is an empty condition and throws if it brings
// values.
TSqlCondition::TSqlCondition(QString fragment, QVariantList values, int)
    : m_fragment(std::move(fragment).trimmed()), m_values(std::move(values))
{
    // Qt binds a null text as NULL; texts are stored as '', so they compare with ''.
    for (QVariant &value : m_values) {
        // Only null texts are replaced; an invalid QVariant stays as it is and still binds as
        // NULL.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            value = QStringLiteral("");
    }
    if (CountPlaceholders(m_fragment) != m_values.size())
        throw std::logic_error("SQL condition \"" + m_fragment.toStdString() + "\" has " +
                               std::to_string(CountPlaceholders(m_fragment)) + " placeholders for " +
                               std::to_string(m_values.size()) + " values");
}

int TSqlCondition::CountPlaceholders(const QString &fragment)
{
    int count = 0;
    // Holds the quote character that is open, or null outside quotes. A doubled quote closes and
    // reopens at once, so "a = 'it''s ?' AND b = ?" counts 1.
    QChar quote;
    for (const QChar c : fragment) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            ++count;
        }
    }
    return count;
}

TSqlCondition TSqlCondition::idList(const QString &column, const QList<qint64> &ids)
{
    // An empty condition would restrict nothing and let every row through; "0 = 1" matches none
    // and keeps that meaning inside And and Or.
    if (ids.isEmpty())
        return TSqlCondition(QStringLiteral("0 = 1"), {}, 0);
    QString fragment = column + QStringLiteral(" IN (?");
    fragment.reserve(fragment.size() + 3 * ids.size());
    for (qsizetype i = 1; i < ids.size(); ++i)
        fragment += QStringLiteral(", ?");
    fragment += QLatin1Char(')');
    QVariantList values;
    values.reserve(ids.size());
    for (const qint64 id : ids)
        values << id;
    return TSqlCondition(std::move(fragment), std::move(values), 0);
}

bool TSqlCondition::IsIdentifier(const QString &name)
{
    const auto part = [](QStringView text) {
        if (text.isEmpty() || text.front().isDigit())
            return false;
        for (const QChar c : text) {
            if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                  (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_')))
                return false;
        }
        return true;
    };
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return part(name);
    // Only the first dot splits: "a.b.c" gives "a" and "b.c", and the second part fails on its
    // dot. ".id" fails on its empty first part.
    return part(QStringView(name).left(dot)) && part(QStringView(name).mid(dot + 1));
}

// Returns the caller's own string by reference, so the result must not outlive the argument.
const QString &TSqlCondition::checkedIdentifier(const QString &name)
{
    if (!IsIdentifier(name))
        throw std::logic_error("\"" + name.toStdString() + "\" is no column name");
    return name;
}

TSqlCondition TSqlCondition::Compare(const QString &column, const QString &op, const QVariant &value)
{
    static const QStringList operators = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                          QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    // An operator cannot be bound and goes into the text as it is, so only an exact match from the
    // list passes; even "= " with a blank throws.
    if (!operators.contains(op))
        throw std::logic_error("\"" + op.toStdString() + "\" is no comparison");
    return TSqlCondition(checkedIdentifier(column) + op + QLatin1Char('?'), {value}, 0);
}

// Not exact, "50%*" becomes "%50\%%": the typed "%" is escaped, the "*" becomes the last "%", and
// only the front gets one added. An empty pattern gives "%%", which matches every text; exact, it
// matches only the empty one.
QString TSqlCondition::LikePattern(const QString &userPattern, bool exact)
{
    QString pattern;
    pattern.reserve(userPattern.size() + 4);
    for (const QChar c : userPattern) {
        if (c == QLatin1Char('*'))
            pattern += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('_');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\') + c;
        else
            pattern += c;
    }
    if (!exact) {
        // A typed "*" at either end is a wildcard already; an escaped "%" is not.
        if (!userPattern.startsWith(QLatin1Char('*')))
            pattern.prepend(QLatin1Char('%'));
        if (!userPattern.endsWith(QLatin1Char('*')))
            pattern += QLatin1Char('%');
    }
    return pattern;
}

TSqlCondition TSqlCondition::Like(const QString &column, const QString &userPattern, bool exact)
{
    // SQLite's LIKE has no escape character by default; without the ESCAPE clause the backslashes
    // from LikePattern would be matched as text.
    return TSqlCondition(checkedIdentifier(column) + QStringLiteral(" LIKE ? ESCAPE '\\'"),
                         {LikePattern(userPattern, exact)}, 0);
}

TSqlCondition TSqlCondition::PathUnder(const QString &column, const QString &folder)
{
    QString base = folder;
    // Stopping at one character keeps the root "/" from becoming empty.
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Below "/m/a" lie the names from "/m/a/" up to, not including, "/m/a0": "0"
    // comes right after "/" in code order (folders compare by code), so "/m/ab"
    // and "/m/a-b" stay out.
    const QString below = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    // Swaps the closing "/" for "0": "/m/a/" gives "/m/a0", and the root "/" gives "0", so its
    // range takes in every path that starts with "/".
    const QString end = below.left(below.size() - 1) + QLatin1Char('0');
    const QString &c = checkedIdentifier(column);
    return TSqlCondition(c + QStringLiteral(" = ? OR (") + c + QStringLiteral(" > ? AND ") + c +
                             QStringLiteral(" < ?)"),
                         {base, below, end}, 0);
}

// Both sides get parentheses because a fragment may hold an OR at its top level, as PathUnder's
// does, and AND binds tighter.
TSqlCondition TSqlCondition::joined(const TSqlCondition &other, const char *op) const
{
    if (other.IsEmpty())
        return *this;
    if (IsEmpty())
        return other;
    TSqlCondition both;
    both.m_fragment = QLatin1Char('(') + m_fragment + QStringLiteral(") ") + QLatin1String(op) +
                      QStringLiteral(" (") + other.m_fragment + QLatin1Char(')');
    // This order must follow the fragments above, since values are bound by position. The counts
    // need no new check: each side's already agreed.
    both.m_values = m_values + other.m_values;
    return both;
}

TSqlCondition TSqlCondition::And(const TSqlCondition &other) const
{
    return joined(other, "AND");
}

TSqlCondition TSqlCondition::Or(const TSqlCondition &other) const
{
    return joined(other, "OR");
}

// A row whose column is NULL fails a comparison and its negation alike, so Not does not give the
// full complement.
TSqlCondition TSqlCondition::Not() const
{
    if (IsEmpty())
        return *this;
    TSqlCondition negated;
    negated.m_fragment = QStringLiteral("NOT (") + m_fragment + QLatin1Char(')');
    negated.m_values = m_values;
    return negated;
}

QString TSqlCondition::Where() const
{
    return IsEmpty() ? QString() : QStringLiteral(" WHERE (") + m_fragment + QLatin1Char(')');
}

QString TSqlCondition::AndClause() const
{
    // Without the parentheses, "x AND a OR b" would let rows through that match b but not x.
    return IsEmpty() ? QString() : QStringLiteral(" AND (") + m_fragment + QLatin1Char(')');
}
