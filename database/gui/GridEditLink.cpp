/*
 * Puts a drop-down list over one column of an item view and leaves the other columns without an
 * editor. The view drives it: the list is built, set to the cell's value, laid over the column,
 * and written back to the model when the edit is committed. Key presses pass through the event
 * filter first, where plain Return, Down and Up commit, close the editor and move the view's
 * current row.
 */
#include "GridEditLink.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTreeView>

TGridEditLink::TGridEditLink(IPictureChoiceList &choices, QAbstractItemView *view)
    : QStyledItemDelegate(view), m_choices(choices), m_view(view)
{
}

QWidget *TGridEditLink::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &index) const
{
    if (index.column() != PictureColumn)
        return nullptr;
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("PictureComboBox"));
    combo->setEditable(false);
    // The choices are fetched anew for every edit. The empty first line survives the split, so
    // "\na.png" gives two items, an empty one and a.png.
    combo->addItems(m_choices.GetPictureChoices().split(QLatin1Char('\n')));
    return combo;
}

void TGridEditLink::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    // A value that is not in the list, or differs in case, gives -1 and leaves nothing selected.
    // setModelData writes nothing at -1, so such a value stays unless the user picks another.
    const int found =
        combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(found);
}

void TGridEditLink::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || combo->currentIndex() < 0)
        return;
    // The model leaves an unchanged picture (and its changed mark) alone.
    model->setData(index, combo->currentText(), Qt::EditRole);
}

void TGridEditLink::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QRect bounds = option.rect;
    if (auto *tree = qobject_cast<QTreeView *>(m_view)) {
        const QHeaderView *header = tree->header();
        // Moving the left edge keeps the right one, so the width must come second: a cell at 100,
        // 50 wide, over a section at 120, 80 wide, is 30 wide after this line and 80 after the
        // next.
        bounds.setLeft(header->sectionViewportPosition(index.column()));
        bounds.setWidth(header->sectionSize(index.column()));
    }
    editor->setGeometry(bounds);
}

bool TGridEditLink::eventFilter(QObject *object, QEvent *event)
{
    auto *combo = qobject_cast<QComboBox *>(object);
    if (combo && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier is not in the mask, so Enter on the number pad counts as plain.
        const bool plain =
            (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
        const bool listOpen = combo->view() && combo->view()->isVisible();
        if (plain && !listOpen) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Down:
                endAndMove(combo, 1);
                return true;
            case Qt::Key_Up:
                endAndMove(combo, -1);
                return true;
            default:
                break;
            }
        }
    }
    // Escape cancels, leaving the list commits: the base's handling.
    return QStyledItemDelegate::eventFilter(object, event);
}

void TGridEditLink::endAndMove(QComboBox *editor, int step)
{
    // Taken before the commit and the close, so the step counts from the row that was edited.
    const QModelIndex current = m_view->currentIndex();
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!current.isValid())
        return;
    // Up in row 0 asks for row -1: the index is invalid, the edit has still ended and the current
    // row stays.
    const QModelIndex next = current.sibling(current.row() + step, current.column());
    if (!next.isValid())
        return;
    m_view->setCurrentIndex(next);
    m_view->selectionModel()->select(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
