/*
 * Turns the place and the field chosen in a filter frame into one SQL condition, building each
 * half on its own and joining them with AND; a half with nothing chosen is empty.
 */
#include "FilterCondition.h"

#include "DatabaseFields.h"

namespace {

TSqlCondition placeCondition(const TFilterChoice &choice)
{
    // A volume without a library is ignored because this test comes first.
    if (choice.Library.isEmpty())
        return {};
    if (choice.Volume.isEmpty())
        return TSqlCondition("tblCollections.DisplayName=?", {choice.Library});
    return TSqlCondition("tblCollections.DisplayName=? AND tblAliases.DisplayName=?",
                         {choice.Library, choice.Volume});
}

TSqlCondition fieldCondition(const TFilterChoice &choice)
{
    if (choice.Column.isEmpty())
        return {};
    // The column name becomes part of the SQL text, so it must come from the catalogue; only the
    // values are bound.
    const QString column = QStringLiteral("tblDetail.") + choice.Column;
    switch (choice.Kind) {
    case TDatabaseFields::NumberKind:
        if (choice.UseListIndex)
            return TSqlCondition::Compare(column, QStringLiteral("="), choice.ListIndex);
        return TSqlCondition::Compare(column, choice.Operator, choice.Number);
    case TDatabaseFields::TextKind:
        if (choice.Text.isEmpty())
            return {};
        return TSqlCondition::Like(column, choice.Text, choice.ExactMatch);
    default:
        return {};
    }
}

} // namespace

TSqlCondition FilterCondition(const TFilterChoice &choice)
{
    return placeCondition(choice).And(fieldCondition(choice));
}
