/*
 * A flat list with ordinary rows and caption rows, whose first cell is drawn bold above a fading
 * rule. The cell texts and the caption mark are stored in the item under two roles of its own; the
 * item answers the normal display text from them, and the delegate asks the view's static
 * functions for what it must draw itself. Keyboard and mouse handling share FocusAllowed and
 * RedirectedFocus to keep the focus off most caption cells, using the direction of the last arrow
 * key.
 */
#include "WindowsXPStaticListView.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Both roles are stored in column 0 and describe the whole row, whichever column is asked for.
constexpr int kCellsRole = Qt::UserRole + 1;
constexpr int kCaptionRole = Qt::UserRole + 2;
// Each step is painted two pixels wide, so the rule is 200 pixels long.
constexpr int kRuleSteps = 100;
constexpr int kRuleDistanceFromBottom = 7;
constexpr int kCaptionIndent = 2;
constexpr int kCaptionEndMargin = 4;

// A row that keeps its texts as one list under kCellsRole, so that what a column displays can
// differ from what its cell holds.
class TStaticListItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    QVariant data(int column, int role) const override
    {
        // Gives an empty text for the first column of a caption row, so the standard painting
        // leaves that place free for the delegate's bold text.
        if (role == Qt::DisplayRole)
            return TWindowsXPStaticListView::NormalText(this, column);
        return QTreeWidgetItem::data(column, role);
    }
    // setText writes the cell the column shows.
    void setData(int column, int role, const QVariant &value) override
    {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 &&
            column < TWindowsXPStaticListView::kCellCount) {
            QStringList cells = QTreeWidgetItem::data(0, kCellsRole).toStringList();
            // Pads a short list first: writing column 3 of a row with one cell adds three empty
            // cells, so the assignment below stays in range.
            while (cells.size() <= column)
                cells.append(QString());
            cells[column] = value.toString();
            QTreeWidgetItem::setData(0, kCellsRole, cells);
        }
        // Also tells the view that the column changed.
        QTreeWidgetItem::setData(column, role, value);
    }
};

} // namespace

// Gives rows their fixed heights and adds the bold caption, the rule and the dotted selection to
// the standard painting.
class TStaticListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The width of the cell's contents (the bold caption in a caption row's
    // first column), so a column sized to its contents holds them.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QTreeWidgetItem *item = itemOf(option, index);
        const bool caption = TWindowsXPStaticListView::IsCaptionRow(item);
        // The standard hint measured an empty text here, so the bold text is measured separately:
        // an advance of 80 pixels needs 2 + 80 + 4 = 86. The larger of the two widths is kept.
        if (caption && index.column() == 0) {
            size.setWidth(std::max(
                size.width(), kCaptionIndent + kCaptionEndMargin +
                                  QFontMetrics(boldFont(option))
                                      .horizontalAdvance(TWindowsXPStaticListView::StaticText(item, 0))));
        }
        size.setHeight(caption ? TWindowsXPStaticListView::kCaptionRowHeight
                               : TWindowsXPStaticListView::kRowHeight);
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        // The selection shows as a dotted rectangle, not a filled bar.
        const bool selected = opt.state & QStyle::State_Selected;
        // Removed from a copy of the option so that the standard painting fills no bar; the
        // selection was noted before and is drawn at the end.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, opt, index);

        const QTreeWidgetItem *item = itemOf(option, index);
        if (TWindowsXPStaticListView::IsCaptionRow(item)) {
            painter->save();
            // Intersecting keeps any clip already set and cuts the rule to this cell, since the
            // loop below paints all its steps in each cell.
            painter->setClipRect(option.rect, Qt::IntersectClip);
            if (index.column() == 0) {
                painter->setFont(boldFont(option));
                painter->setPen(Qt::black);
                painter->drawText(option.rect.adjusted(kCaptionIndent, 0, 0, 0),
                                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                  TWindowsXPStaticListView::StaticText(item, 0));
            }
            // The rule runs across the columns; each cell draws its own part, so
            // a repaint of one column alone keeps it whole.
            const QList<QColor> colours = TWindowsXPStaticListView::GradientColours();
            // bottom() is the last pixel row inside the cell, hence the + 1: a cell 30 pixels high
            // starting at 0 has bottom 29, and the rule lies at 30 - 7 = 23.
            const int y = option.rect.bottom() + 1 - kRuleDistanceFromBottom;
            // Positions count from the painter's origin, not from the cell's left edge, so the
            // parts drawn by neighbouring cells join into one gradient.
            for (int i = 0; i < colours.size(); ++i)
                painter->fillRect(QRect(2 * i, y, 2, 1), colours.at(i));
            painter->restore();
        }
        if (selected) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            // A one-pixel outline covers one pixel more than the rectangle's width and height, so
            // both are reduced to stay within the cell.
            focus.rect = option.rect.adjusted(0, 0, -1, -1);
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(focus.rect);
            painter->restore();
        }
    }

private:
    static const QTreeWidgetItem *itemOf(const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        // Without this kind of view as the option's widget there is no item, and the row is
        // treated as an ordinary one.
        auto *view = qobject_cast<const TWindowsXPStaticListView *>(option.widget);
        return view ? view->itemFromIndex(index) : nullptr;
    }
    static QFont boldFont(const QStyleOptionViewItem &option)
    {
        QFont bold = option.font;
        bold.setBold(true);
        return bold;
    }
};

TWindowsXPStaticListView::TWindowsXPStaticListView(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("WindowsXPStaticListView"));
    setIndentation(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::StyledPanel);
    // setItemDelegate does not take ownership, so the view is made the delegate's parent.
    setItemDelegate(new TStaticListDelegate(this));
}

QTreeWidgetItem *TWindowsXPStaticListView::AddRow(const QStringList &cells, bool captionRow)
{
    auto *item = new TStaticListItem();
    // Cells beyond kCellCount are dropped. Both values are set before the item joins the view, so
    // the view reports no item changes for them.
    item->setData(0, kCellsRole, cells.mid(0, kCellCount));
    item->setData(0, kCaptionRole, captionRow);
    addTopLevelItem(item);
    return item;
}

bool TWindowsXPStaticListView::IsCaptionRow(const QTreeWidgetItem *item)
{
    return item && item->QTreeWidgetItem::data(0, kCaptionRole).toBool();
}

QString TWindowsXPStaticListView::Cell(const QTreeWidgetItem *item, int index)
{
    // A null item, an index out of range and a row with too few cells all give an empty text, so
    // callers need no check of their own.
    if (!item || index < 0 || index >= kCellCount)
        return QString();
    return item->QTreeWidgetItem::data(0, kCellsRole).toStringList().value(index);
}

QString TWindowsXPStaticListView::NormalText(const QTreeWidgetItem *item, int column)
{
    if (column == 0 && IsCaptionRow(item))
        return QString();
    // Columns without a cell answer nothing.
    return Cell(item, column);
}

// The counterpart of NormalText: a caption row's first cell is answered here and nowhere else, so
// its text is not drawn twice.
QString TWindowsXPStaticListView::StaticText(const QTreeWidgetItem *item, int column)
{
    return column == 0 && IsCaptionRow(item) ? Cell(item, 0) : QString();
}

QList<QColor> TWindowsXPStaticListView::GradientColours()
{
    constexpr int start = 170;
    constexpr int end = 255;
    QList<QColor> colours;
    colours.reserve(kRuleSteps);
    for (int i = 0; i < kRuleSteps; ++i) {
        // Multiplying before dividing matters in whole numbers, as i / 100 alone would be 0 at
        // each step. Step 0 gives 170, step 50 gives 170 + 42 = 212 and step 99 gives 170 + 84 =
        // 254.
        const int c = start + (end - start) * i / kRuleSteps;
        colours.append(QColor(c, c, c));
    }
    return colours;
}

bool TWindowsXPStaticListView::FocusAllowed(const QModelIndex &index) const
{
    // In a caption row only column 1 may take the focus. An invalid index has no item and counts
    // as allowed, so callers test validity themselves.
    return !(IsCaptionRow(itemFromIndex(index)) && index.column() != 1);
}

// Moves one row on in the direction of the last arrow key, in the same column. Downwards it ends
// at the last row with an invalid index; upwards from row 0 it goes to the last row. Before any
// arrow key was pressed there is no direction and the result is invalid.
QModelIndex TWindowsXPStaticListView::RedirectedFocus(const QModelIndex &refused) const
{
    const int row = refused.row();
    if (m_movingDown) {
        return row + 1 < topLevelItemCount() ? model()->index(row + 1, refused.column()) : QModelIndex();
    }
    if (m_movingUp) {
        const int to = row > 0 ? row - 1 : topLevelItemCount() - 1;
        return model()->index(to, refused.column());
    }
    return QModelIndex();
}

void TWindowsXPStaticListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up) {
        // The two flags exclude each other and stay set after the key is handled, so a later mouse
        // click is redirected in the same direction.
        m_movingUp = true;
        m_movingDown = false;
    } else if (event->key() == Qt::Key_Down) {
        m_movingDown = true;
        m_movingUp = false;
        const int last = topLevelItemCount() - 1;
        if (last >= 0 && currentIndex().isValid() && currentIndex().row() == last) {
            m_wrap = true;
            // Wrapping lands on the first row the focus may take.
            QModelIndex first = model()->index(0, qMax(0, currentIndex().column()));
            // If row 0 is a caption, the focus goes to row 1, as the direction was just set to
            // down. With a single row there is no such target and the focus stays.
            if (!FocusAllowed(first))
                first = RedirectedFocus(first);
            if (first.isValid())
                setCurrentIndex(first);
            m_wrap = false;
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
    m_wrap = false;
}

QModelIndex TWindowsXPStaticListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Qt's own target is taken when allowed. With a caption in row 4, Down from row 3 in column 0
    // proposes row 4, which is refused, and lands on row 5. If the redirected cell is refused too,
    // the current index is returned and the focus does not move.
    const QModelIndex next = QTreeWidget::moveCursor(cursorAction, modifiers);
    if (!next.isValid() || FocusAllowed(next))
        return next;
    const QModelIndex redirected = RedirectedFocus(next);
    return redirected.isValid() && FocusAllowed(redirected) ? redirected : currentIndex();
}

void TWindowsXPStaticListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex hit = indexAt(event->position().toPoint());
    // A click on a refused cell is consumed here, so the standard handling cannot select the
    // caption row. Clicks on empty space have no valid index and take the normal path.
    if (hit.isValid() && !FocusAllowed(hit)) {
        const QModelIndex redirected = RedirectedFocus(hit);
        if (redirected.isValid())
            setCurrentIndex(redirected);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}
