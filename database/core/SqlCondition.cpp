#include "SqlCondition.h"

#include <stdexcept>

TSqlCondition::TSqlCondition(QString fragment, QVariantList values, int)
    : m_fragment(std::move(fragment).trimmed()), m_values(std::move(values))
{
    if (CountPlaceholders(m_fragment) != m_values.size())
        throw std::logic_error("SQL condition \"" + m_fragment.toStdString() + "\" has " +
                               std::to_string(CountPlaceholders(m_fragment)) + " placeholders for " +
                               std::to_string(m_values.size()) + " values");
}

int TSqlCondition::CountPlaceholders(const QString &fragment)
{
    int count = 0;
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

TSqlCondition TSqlCondition::joined(const TSqlCondition &other, const char *op) const
{
    if (other.IsEmpty())
        return *this;
    if (IsEmpty())
        return other;
    TSqlCondition both;
    both.m_fragment = QLatin1Char('(') + m_fragment + QStringLiteral(") ") + QLatin1String(op) +
                      QStringLiteral(" (") + other.m_fragment + QLatin1Char(')');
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

QString TSqlCondition::Where() const
{
    return IsEmpty() ? QString() : QStringLiteral(" WHERE (") + m_fragment + QLatin1Char(')');
}

QString TSqlCondition::AndClause() const
{
    return IsEmpty() ? QString() : QStringLiteral(" AND (") + m_fragment + QLatin1Char(')');
}
