/*
 * Bends the selection, cursor movement and type-ahead of a QTreeView with files at the top level
 * and subtracks below them. Selection changes are trimmed after the fact, when the selection model
 * signals them, while moveCursor lets the base class pick a target first and then replaces a
 * subtrack by a file. Typed search depends on a model and on the callback given to SetSearchText,
 * and does nothing until both are set.
 */
#include "DBEListView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>

namespace {

// An invalid index comes back invalid, which keyboardSearch reads as "start at row 0".
QModelIndex fileRowOf(const QModelIndex &index)
{
    QModelIndex row = index.siblingAtColumn(0);
    while (row.parent().isValid())
        row = row.parent();
    return row;
}

} // namespace

TDBEListView::TDBEListView(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("DBEListView"));
}

void TDBEListView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    QTreeView::setSelectionModel(selectionModel);
    if (selectionModel)
        connect(selectionModel, &QItemSelectionModel::selectionChanged, this,
                [this](const QItemSelection &selected) { keepOneLevel(selected); });
}

void TDBEListView::keepOneLevel(const QItemSelection &selected)
{
    // The deselection below emits selectionChanged again before it returns; m_restricting stops
    // that second entry.
    if (m_restricting || selected.isEmpty())
        return;
    // The rows the user just took decide the level; the others go.
    const QModelIndex parent = selected.indexes().first().parent();
    QItemSelection others;
    for (const QModelIndex &row : selectionModel()->selectedRows()) {
        if (row.parent() != parent)
            others.select(row, row);
    }
    if (others.isEmpty())
        return;
    m_restricting = true;
    selectionModel()->select(others, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    m_restricting = false;
}

QModelIndex TDBEListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex from = currentIndex();
    const QModelIndex to = QTreeView::moveCursor(cursorAction, modifiers);
    if (!to.isValid() || !to.parent().isValid())
        return to;
    // A subtrack row on the way: its file when moving up, the next file when
    // moving down.
    const QModelIndex file = fileRowOf(to);
    const bool down = cursorAction == MoveDown || cursorAction == MoveNext || cursorAction == MovePageDown ||
                      cursorAction == MoveEnd;
    if (!down)
        return file.siblingAtColumn(to.column());
    // With file 3 expanded, Down lands on its first subtrack and file.row() + 1 leads to file 4.
    // Hidden files are stepped over, and when no visible file follows, the focus stays on the file
    // it came from.
    QModelIndex next = file.sibling(file.row() + 1, to.column());
    while (next.isValid() && isRowHidden(next.row(), QModelIndex()))
        next = next.sibling(next.row() + 1, to.column());
    return next.isValid() ? next : fileRowOf(from).siblingAtColumn(to.column());
}

void TDBEListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton)
        emit middleButtonPressed();
    QTreeView::mousePressEvent(event);
}

bool TDBEListView::SearchMatches(const QString &rowText, const QString &typed)
{
    if (rowText.isEmpty() || typed.isEmpty())
        return false;
    // A row "Ab" matches the typed "abc", because just two characters are compared.
    const qsizetype length = qMin(rowText.size(), typed.size());
    return QString::compare(rowText.left(length), typed.left(length), Qt::CaseInsensitive) == 0;
}

void TDBEListView::keyboardSearch(const QString &search)
{
    if (!model() || !m_searchText || search.isEmpty())
        return;
    // Keys that follow each other within the interval build one text, "a" then "b" giving "ab";
    // after a longer pause the text starts anew.
    if (m_lastKey.isValid() && m_lastKey.elapsed() <= QApplication::keyboardInputInterval())
        m_typed += search;
    else
        m_typed = search;
    m_lastKey.start();

    const int rows = model()->rowCount();
    const QModelIndex current = fileRowOf(currentIndex());
    const int start = current.isValid() ? current.row() : 0;
    for (int i = 0; i < rows; ++i) {
        // Wraps around: 5 rows from row 3 are tried as 3, 4, 0, 1, 2. The focused file comes
        // first, so it keeps the focus while the growing text still fits it.
        const int row = (start + i) % rows;
        if (isRowHidden(row, QModelIndex()))
            continue;
        const QModelIndex index = model()->index(row, 0);
        if (!SearchMatches(m_searchText(index), m_typed))
            continue;
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
        return;
    }
}
