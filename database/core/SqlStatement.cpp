/*
 * Builds SELECT text from a fixed head, a condition and an order that stay apart until Text or
 * CountText joins them. The bound values belong to the condition alone, so a placeholder in the
 * head or the order throws: it would shift the question marks against the values. And and ordered
 * change a copy and leave the original as it was.
 */
#include "SqlStatement.h"

#include <stdexcept>

namespace {

void requireNoValues(const QString &part)
{
    if (TSqlCondition::CountPlaceholders(part) != 0)
        throw std::logic_error("SQL text \"" + part.toStdString() +
                               "\" holds a placeholder outside its condition");
}

} // namespace

TSqlStatement::TSqlStatement(QString selectFrom, TSqlCondition where, int)
    : m_select(std::move(selectFrom).trimmed()), m_where(std::move(where))
{
    requireNoValues(m_select);
}

TSqlStatement TSqlStatement::withColumn(const QString &selectFrom, const QString &column, TSqlCondition where)
{
    // A column name cannot be bound as a value and goes into the SQL as written, hence the check
    // first.
    if (!TSqlCondition::IsIdentifier(column))
        throw std::logic_error("\"" + column.toStdString() + "\" is not a column name");
    return TSqlStatement(QString(selectFrom).replace(QStringLiteral("%1"), column), std::move(where), 0);
}

TSqlStatement TSqlStatement::And(const TSqlCondition &condition) const
{
    TSqlStatement both = *this;
    both.m_where = m_where.And(condition);
    return both;
}

TSqlStatement TSqlStatement::ordered(QString order) const
{
    requireNoValues(order);
    TSqlStatement sorted = *this;
    sorted.m_order = std::move(order).trimmed();
    return sorted;
}

QString TSqlStatement::Text() const
{
    QString text = m_select + m_where.Where();
    if (!m_order.isEmpty())
        text += QStringLiteral(" ORDER BY ") + m_order;
    return text;
}

QString TSqlStatement::CountText() const
{
    // The order is left out, as sorting does not change a count.
    return QStringLiteral("SELECT count(*) FROM (") + m_select + m_where.Where() + QLatin1Char(')');
}
