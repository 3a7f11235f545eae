#pragma once

#include "ListColumns.h"
#include "ListItemData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// What the list operations work out from the rows alone: summaries, the quick
// filter's test, playlist entry titles, the new order of moved rows and the text
// of a row in the sort column. The list container gathers the rows and applies
// the results to its tree.

using TListRows = QList<const TListItemData *>;

// Over the selected rows: sizes in bytes. Nothing selected gives a zero summary.
// The average length text is not touched.
void SummarizeSelection(const TListRows &rows, TSelectionStruct &summary);
// Over the top-level rows: sizes in whole megabytes. An empty list leaves the
// summary as it was.
void SummarizeList(const TListRows &rows, TSelectionStruct &summary);

// The quick filter over one field, chosen by the name the field box shows.
class TQuickFilter {
public:
    TQuickFilter(const QString &fieldName, const QString &text, bool exactStart);
    // Every row is shown for an empty text or a field without a filter value.
    bool Shows(const TListItemData &item) const;

private:
    QString TListItemData::*m_field = nullptr;
    bool m_rating = false;
    bool m_exactStart = false;
    QString m_text; // upper case
};

// The ";"-separated parts of a playlist title format; the built-in parts for a
// format without any.
QStringList PlaylistTitleParts(const QString &titleFormat);
// Each part once, every keyword in it replaced in one pass by the row's value; a
// keyword without a value goes with the text that follows it up to the next
// keyword, and a part none of whose keywords has a value (or that holds none) is
// left out.
QString PlaylistEntryTitle(const TListItemData &item, const QStringList &parts);

// The order of count rows after the selected ones (ascending row numbers) moved by
// delta places, one after the other, so a block keeps its gaps; entry i is the
// old row now at place i. A row whose target lies outside the list stays.
std::vector<int> MovedRowOrder(int count, const std::vector<int> &selectedRows, int delta);

// The row's value in the column as text, for the columns whose value a caller
// can take from the sort column; empty for any other column.
QString SortColumnText(const TListItemData &item, const QString &columnId, const TCellTextContext &context);
