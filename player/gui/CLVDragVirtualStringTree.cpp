/*
 * Shows the playlist's rows in columns laid out by a template file and lets the user rearrange
 * them with the mouse. LoadColumns hands tags and titles to the model, and order, widths and
 * visibility to the header; SaveColumns reads the layout back from both. A drag runs from press
 * through move to release: the press records a position, the moves reorder the model at once, and
 * the release emits one signal. Drag positions are top-level ones, a subtrack row counting as its
 * parent. Files dropped from outside go to the listener and leave the order to it.
 */
#include "CLVDragVirtualStringTree.h"

#include "DropListenerInterfaceUnit.h"
#include "PlaylistContentsModel.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/TranslationEngineExUnit.h"

#include "foundation/core/ColumnTemplate.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/GuiHelpers.h"
#include "platform/LoggerUnit.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Icons at their own size (the rating's strip of stars, 60 x 12), and the current
// entry's own row with lines across each cell, darker towards its edges, under its text.
class TContentsItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // The cast gives null for an index of another model, and such a row is then drawn plainly.
        const auto *model = qobject_cast<const TPlaylistContentsModel *>(index.model());
        if (model && index.data(TPlaylistContentsModel::CurrentEntryRowRole).toBool()) {
            const QColor base = model->Colours().CurrentEntry;
            const QRect r = item.rect;
            painter->fillRect(r, base);
            painter->save();
            const int darken[] = {16, 12, 8, 4};
            // Step 0 draws the outermost pair of lines with the strongest value, 16; step 3 draws
            // the innermost pair, three pixels further in, with 4. The two sets of lines meet
            // without overlapping in a row of eight pixels.
            for (int step = 0; step < 4; ++step) {
                painter->setPen(DarkenColor(base, darken[step]));
                painter->drawLine(r.left(), r.top() + step, r.right(), r.top() + step);
                painter->drawLine(r.left(), r.bottom() - step, r.right(), r.bottom() - step);
            }
            painter->restore();
            // The selection, then the text, go over the lines.
            item.backgroundBrush = Qt::NoBrush;
        }
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->features.testFlag(QStyleOptionViewItem::HasDecoration)) {
            const QList<QSize> sizes = option->icon.availableSizes();
            // Without this the style would fit the icon into the view's default icon size and
            // shrink a wide strip. An icon that reports no sizes keeps that default.
            if (!sizes.isEmpty())
                option->decorationSize = sizes.first();
        }
    }
};

} // namespace

TCLVDragVirtualStringTree::TCLVDragVirtualStringTree(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("ContentsTree"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragEnabled(false); // rows move under the mouse, not through a drag object
    setItemDelegate(new TContentsItemDelegate(this));
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    // sectionClicked does not say which button was used. The filter on the header's viewport,
    // where the mouse events arrive, notes it in m_headerButton for the handler below.
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionMoved, this, [this](int logical, int, int) {
        // "#" stays first.
        if (logical == 0 || header()->visualIndex(0) != 0) {
            // Both dragging "#" away and dropping another column before it end here. The header's
            // signals are blocked so that this correcting move does not call the handler again.
            QSignalBlocker block(header());
            header()->moveSection(header()->visualIndex(0), 0);
        }
    });
    connect(header(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (m_headerButton != Qt::LeftButton || !m_model)
            return;
        const int tag = m_model->ColumnTag(logical);
        if (tag == ContentsColumn::RowNumber || tag == ContentsColumn::Rating)
            return;
        emit HeaderClick(logical);
    });
    // The clock has to run before the first key arrives, because elapsed() on a timer that was
    // never started is undefined.
    m_searchClock.start();
}

TCLVDragVirtualStringTree::~TCLVDragVirtualStringTree()
{
    if (m_columnFile.isEmpty())
        return;
    // An exception that leaves a destructor ends the program, so a failed save is only logged.
    try {
        SaveColumnFile();
    } catch (const EColumnTemplateError &e) {
        Log(QStringLiteral("Saving the columns failed: ") + e.message(), LogLevel::Error);
    }
}

void TCLVDragVirtualStringTree::SetHorizontalGridLines(bool on)
{
    if (m_horizontalGridLines == on)
        return;
    m_horizontalGridLines = on;
    viewport()->update();
}

void TCLVDragVirtualStringTree::drawRow(QPainter *painter, const QStyleOptionViewItem &options,
                                        const QModelIndex &index) const
{
    QTreeView::drawRow(painter, options, index);
    if (!m_horizontalGridLines)
        return;
    painter->save();
    painter->setPen(palette().color(QPalette::Button));
    // The line uses the viewport's width rather than the columns' total, so it also runs on to the
    // right of the last column.
    const int y = options.rect.bottom();
    painter->drawLine(0, y, viewport()->width() - 1, y);
    painter->restore();
}

void TCLVDragVirtualStringTree::SetContentsModel(TPlaylistContentsModel *model)
{
    m_model = model;
    // The header has no sections until the view has its model, so the looks are applied after this
    // call; they read m_model, which is set before it.
    setModel(model);
    applyColumnLooks();
}

// --- columns -------------------------------------------------------------------

QString TCLVDragVirtualStringTree::ColumnTitle(int tag)
{
    // The look-up leaves this empty text alone while no language is loaded, so that case and the
    // failed look-up below both give an empty title.
    QString title;
    try {
        TTranslationEngineEx::GetInstance().GetText(QStringLiteral("Columns"), tag + 1, title);
    } catch (const EETE &e) {
        Log(e.message(), LogLevel::Warning);
        title.clear();
    }
    return title;
}

void TCLVDragVirtualStringTree::LoadColumnFile(const QString &fileName)
{
    m_columnFile = fileName;
    LoadColumns(fileName);
}

void TCLVDragVirtualStringTree::SaveColumnFile()
{
    SaveColumns(m_columnFile, 3, QStringLiteral("Orsen Column File"));
}

QString TCLVDragVirtualStringTree::LoadColumns(const QString &fileName)
{
    // The three lists run in parallel, indexed by logical column: "#" takes index 0 and the file's
    // column i becomes i + 1. Every number is read before the model or the header is touched, so
    // an exception from the file leaves the present columns as they were.
    const TXMLColumnsTemplateType columns = LoadColumnsTemplate(fileName);
    QList<int> tags{ContentsColumn::RowNumber};
    QList<int> widths{RowNumberWidth};
    QList<bool> shown{true};
    for (int i = 0; i < columns.Count(); ++i) {
        const TXMLColumnType column = columns.Column(i);
        const int tag = column.Id();
        tags << tag;
        widths << (tag == ContentsColumn::Rating ? RatingColumnWidth() : column.Width());
        // The rating column is shown whatever the file says; for the others only the value 1 means
        // shown.
        shown << (tag == ContentsColumn::Rating || column.Visible() == 1);
    }
    if (!m_model)
        return columns.Description();
    // The tags go in first, since the titles and the header work below address the columns by the
    // new layout.
    m_model->SetColumnTags(tags);
    QStringList titles{QStringLiteral("#")};
    for (int i = 1; i < tags.size(); ++i)
        titles << ColumnTitle(tags.at(i));
    m_model->SetColumnTitles(titles);
    // The header keeps no order of earlier columns.
    for (int visual = 0; visual < header()->count(); ++visual) {
        // After the pass for a visual place, that place and the ones before it hold their own
        // logical column. From the order 0, 2, 1 the pass for place 1 finds column 2 there, brings
        // column 1 over from place 2, and leaves 0, 1, 2.
        const int logical = header()->logicalIndex(visual);
        if (logical != visual)
            header()->moveSection(header()->visualIndex(visual), visual);
    }
    for (int i = 0; i < tags.size(); ++i) {
        header()->setSectionHidden(i, !shown.at(i));
        // The header remembers a width given to a hidden section and uses it once the section is
        // shown.
        header()->resizeSection(i, widths.at(i));
    }
    // Resize modes stick to logical indexes, which may carry other tags now, so they are set again
    // for the new layout.
    applyColumnLooks();
    return columns.Description();
}

int TCLVDragVirtualStringTree::RatingColumnWidth() const
{
    int width = RatingWidth;
    if (!m_model || m_model->RatingImages().isEmpty())
        return width;
    // The stars at their size beside the longest rating name, whole.
    QStyleOptionViewItem option;
    // Takes over the view's font and style settings, so that the names are measured as they will
    // be drawn.
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.icon = m_model->RatingImages().first();
    const QList<QSize> sizes = option.icon.availableSizes();
    if (!sizes.isEmpty())
        option.decorationSize = sizes.first();
    for (const QString &name : m_model->RatingNames()) {
        option.text = name;
        // Keeps the widest result: a name needing 72 pixels with its stars leaves the width at 80,
        // one needing 95 raises it to 95.
        width =
            qMax(width, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width());
    }
    return width;
}

void TCLVDragVirtualStringTree::FitRatingColumn()
{
    const int column = m_model ? m_model->ColumnOfTag(ContentsColumn::Rating) : -1;
    if (column >= 0)
        header()->resizeSection(column, RatingColumnWidth());
}

void TCLVDragVirtualStringTree::applyColumnLooks()
{
    if (!m_model)
        return;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const int tag = m_model->ColumnTag(i);
        if (tag == ContentsColumn::RowNumber || tag == ContentsColumn::Rating) {
            // Fixed only stops the user from resizing; resizeSection still works from code, which
            // FitRatingColumn relies on.
            header()->setSectionResizeMode(i, QHeaderView::Fixed);
            header()->setSectionHidden(i, false);
            header()->resizeSection(i, tag == ContentsColumn::Rating ? RatingColumnWidth() : RowNumberWidth);
        } else {
            // Other columns get only the resize mode here and keep the width and visibility they
            // have.
            header()->setSectionResizeMode(i, QHeaderView::Interactive);
        }
    }
}

void TCLVDragVirtualStringTree::SaveColumns(const QString &fileName, int kind, const QString &description)
{
    TXMLColumnsTemplateType columns = NewColumnsTemplate();
    columns.SetId(ColumnsTemplateKindId(kind));
    columns.SetDescription(description);
    const int count = m_model ? m_model->columnCount() : 0;
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header()->logicalIndex(visual);
        // "#" is never written, because LoadColumns puts it in by itself. Hidden columns wait for
        // the second pass, so this one records just the order the user sees.
        if (logical == 0 || header()->isSectionHidden(logical))
            continue;
        TXMLColumnType column = columns.Add();
        column.SetWidth(header()->sectionSize(logical));
        column.SetVisible(1);
        column.SetId(m_model->ColumnTag(logical));
    }
    for (int logical = 1; logical < count; ++logical) {
        if (!header()->isSectionHidden(logical))
            continue;
        // A hidden column goes in at the index equal to its logical number while the list is long
        // enough, and at the end otherwise. With columns 1, 3 and 4 shown, hidden column 2 goes in
        // at index 2; the list then has four entries, so hidden column 5 is appended.
        TXMLColumnType column = logical < columns.Count() ? columns.Insert(logical) : columns.Add();
        // A hidden section reports no size: the width it had when shown.
        column.SetWidth(header()->sectionSize(logical) > 0 ? header()->sectionSize(logical)
                                                           : header()->defaultSectionSize());
        column.SetVisible(0);
        column.SetId(m_model->ColumnTag(logical));
    }
    WriteColumnsTemplate(columns, fileName);
}

void TCLVDragVirtualStringTree::RetranslateColumns()
{
    if (!m_model)
        return;
    // Only the titles are replaced, in logical order; the tags and the header's order and widths
    // are not touched.
    QStringList titles{QStringLiteral("#")};
    for (int i = 1; i < m_model->columnCount(); ++i)
        titles << ColumnTitle(m_model->ColumnTag(i));
    m_model->SetColumnTitles(titles);
}

QList<int> TCLVDragVirtualStringTree::VisibleColumnTags() const
{
    QList<int> tags;
    if (!m_model)
        return tags;
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        if (!header()->isSectionHidden(logical))
            tags << m_model->ColumnTag(logical);
    }
    return tags;
}

// --- rows ----------------------------------------------------------------------

QList<int> TCLVDragVirtualStringTree::SelectedPositions() const
{
    QList<int> positions;
    if (!selectionModel())
        return positions;
    const QModelIndexList rows = selectionModel()->selectedRows();
    for (const QModelIndex &index : rows) {
        const TContentsRow *row = TPlaylistContentsModel::Row(index);
        if (!row)
            continue;
        positions << (row->Parent ? row->Parent->Position : row->Position);
    }
    // selectedRows() promises no order, and an entry selected along with its subtracks yields its
    // position several times. unique() drops only neighbouring duplicates, so the sort must come
    // first: 4, 2, 2 becomes 2, 2, 4 and then 2, 4.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

int TCLVDragVirtualStringTree::FirstSelectedIndex() const
{
    const QList<int> positions = SelectedPositions();
    return positions.isEmpty() ? -1 : positions.first();
}

int TCLVDragVirtualStringTree::LastSelectedIndex() const
{
    const QList<int> positions = SelectedPositions();
    return positions.isEmpty() ? -1 : positions.last();
}

QList<TContentsRow *> TCLVDragVirtualStringTree::SelectedRows() const
{
    QList<TContentsRow *> rows;
    if (!selectionModel())
        return rows;
    QModelIndexList selected = selectionModel()->selectedRows();
    // Pairs put an entry directly ahead of its own subtracks: entry 2 gives (2, -1), its subtrack
    // 0 gives (2, 0), and entry 3 gives (3, -1). An index without a row sorts to the front and is
    // skipped below.
    auto key = [](const QModelIndex &index) {
        const TContentsRow *row = TPlaylistContentsModel::Row(index);
        if (!row)
            return std::pair<int, int>(-1, -1);
        return row->Parent ? std::pair<int, int>(row->Parent->Position, row->Position)
                           : std::pair<int, int>(row->Position, -1);
    };
    std::sort(selected.begin(), selected.end(),
              [&](const QModelIndex &a, const QModelIndex &b) { return key(a) < key(b); });
    for (const QModelIndex &index : selected)
        if (TContentsRow *row = TPlaylistContentsModel::Row(index))
            rows << row;
    return rows;
}

void TCLVDragVirtualStringTree::SelectPositions(const QList<int> &positions)
{
    if (!m_model || !selectionModel())
        return;
    QItemSelection selection;
    for (int position : positions) {
        if (position < 0 || position >= m_model->TopLevelCount())
            continue;
        selection.select(m_model->index(position, 0), m_model->index(position, m_model->columnCount() - 1));
    }
    // The whole selection is applied in one call, and an empty one clears what was selected.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!positions.isEmpty() && positions.first() >= 0 && positions.first() < m_model->TopLevelCount())
        selectionModel()->setCurrentIndex(m_model->index(positions.first(), 0),
                                          QItemSelectionModel::NoUpdate);
}

int TCLVDragVirtualStringTree::TopLevelPositionAt(const QPoint &viewportPos) const
{
    const TContentsRow *row = TPlaylistContentsModel::Row(indexAt(viewportPos));
    if (!row)
        return -1;
    return row->Parent ? row->Parent->Position : row->Position;
}

// --- moving by drag --------------------------------------------------------------

bool TCLVDragVirtualStringTree::CanMoveTo(int row) const
{
    // One bound is enough for each direction, since the block starts inside the list. With 10
    // rows, a block 3 to 5 and row 4 pressed, the distances are 1 and -1: row 1 is the highest
    // target (1 - 1 = 0) and row 8 the lowest (8 + 1 = 9).
    const int count = m_model ? m_model->TopLevelCount() : 0;
    if (m_pressedIndex > row)
        return row - m_distanceToFirst >= 0;
    if (m_pressedIndex == row)
        return true;
    return count - 1 >= row - m_distanceToLast;
}

void TCLVDragVirtualStringTree::MoveSelection(int newFirstIndex)
{
    m_moved = true;
    const QList<int> selected = SelectedPositions();
    if (!m_model || selected.isEmpty())
        return;
    // Measured from where the block is now, not from where the drag began, because one drag calls
    // this many times. Staying over the same row gives 0 and stops here.
    const int delta = newFirstIndex - selected.first();
    if (delta == 0)
        return;
    const int count = m_model->TopLevelCount();
    // order[new place] holds the old position. The selected rows all shift by delta, so gaps
    // between them remain: with five rows, 1 and 3 selected and a new first index of 0, the result
    // is 1, 0, 3, 2, 4.
    std::vector<int> order(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    auto place = [&](int original) {
        return int(std::find(order.begin(), order.end(), original) - order.begin());
    };
    auto moveTo = [&](int from, int to) {
        const int value = order[size_t(from)];
        // The target counts places after the removal, so the value ends up exactly at index to:
        // moving 1 to 3 in 0, 1, 2, 3, 4 gives 0, 2, 3, 1, 4.
        order.erase(order.begin() + from);
        order.insert(order.begin() + to, value);
    };
    // The row nearest the target goes first: the topmost on the way up, the bottommost on the way
    // down. Moving 1 and 2 down by one from the top would swap them past each other and end at 0,
    // 1, 2 again. A row whose target lies outside the list stays put.
    if (delta < 0) {
        for (int original : selected) {
            const int from = place(original);
            const int to = from + delta;
            if (to >= 0)
                moveTo(from, to);
        }
    } else {
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            const int from = place(*it);
            const int to = from + delta;
            if (to < count)
                moveTo(from, to);
        }
    }
    m_model->Reorder(order);
}

void TCLVDragVirtualStringTree::beginOwnDrag()
{
    // The distances are taken once, before the first row moves, and CanMoveTo compares against
    // this starting state during the whole drag. The one to the last row is zero or negative.
    m_dragging = true;
    m_firstSelectedIndex = FirstSelectedIndex();
    m_lastSelectedIndex = LastSelectedIndex();
    m_distanceToFirst = m_pressedIndex - m_firstSelectedIndex;
    m_distanceToLast = m_pressedIndex - m_lastSelectedIndex;
}

void TCLVDragVirtualStringTree::dragOverRow(int row)
{
    // The listener hears of the row even when the block cannot move there.
    if (m_listener)
        m_listener->DragOverAt(row);
    if (!CanMoveTo(row))
        return;
    // Painting is held back while the rows change places, so the view does not draw states in
    // between.
    setUpdatesEnabled(false);
    // Keeps the pressed row under the mouse: with row 4 pressed in a block starting at 3, being
    // over row 7 puts the block's first row at 6.
    MoveSelection(row - m_distanceToFirst);
    setUpdatesEnabled(true);
}

void TCLVDragVirtualStringTree::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int position = TopLevelPositionAt(pos);
    if (position >= 0)
        m_pressedIndex = position;
    m_pressPos = pos;
    m_mouseDown = event->button() == Qt::LeftButton;
    m_dragging = false;
    QTreeView::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags TCLVDragVirtualStringTree::selectionCommand(const QModelIndex &index,
                                                                                const QEvent *event) const
{
    // A press on a selected row keeps the selection (it may start a move); the
    // release after a move keeps the moved block selected.
    if (m_keepSelection)
        return QItemSelectionModel::NoUpdate;
    if (event && event->type() == QEvent::MouseButtonPress && index.isValid() && selectionModel() &&
        selectionModel()->isSelected(index)) {
        // With Ctrl or Shift held the base class decides, so a selected row can still be toggled
        // or a range extended.
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier)
            return QItemSelectionModel::NoUpdate;
    }
    return QTreeView::selectionCommand(index, event);
}

void TCLVDragVirtualStringTree::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_mouseDown || !(event->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (!m_dragging) {
        // A press outside the selection, or a list that is not editable, leaves the movement to
        // the base class and its usual selecting.
        const bool pressedSelected = m_pressedIndex >= 0 && SelectedPositions().contains(m_pressedIndex);
        if (!m_editable || !pressedSelected) {
            QTreeView::mouseMoveEvent(event);
            return;
        }
        // A small shake during a click must not start a move. The event is not passed on either,
        // so the selection stays as it was.
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        beginOwnDrag();
    }
    const TContentsRow *row = TPlaylistContentsModel::Row(indexAt(pos));
    // Only a top-level row takes the block.
    if (row && !row->Parent)
        dragOverRow(row->Position);
}

void TCLVDragVirtualStringTree::mouseReleaseEvent(QMouseEvent *event)
{
    const bool dragged = m_dragging;
    m_mouseDown = false;
    m_dragging = false;
    // On release over a selected row the base class may reduce the selection to that row. The flag
    // makes selectionCommand refuse this for the one call below, and only after a drag, so a plain
    // click still picks out its row.
    m_keepSelection = dragged;
    QTreeView::mouseReleaseEvent(event);
    m_keepSelection = false;
    if (m_moved) {
        // Cleared before the signal, so a slot already sees Moved() as false.
        m_moved = false;
        emit OnMoveItems(this);
    }
}

void TCLVDragVirtualStringTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this || !m_editable || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // Copy tells the source to keep its files; after a move it could delete them.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TCLVDragVirtualStringTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == this || !m_editable || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    const TContentsRow *row = TPlaylistContentsModel::Row(indexAt(event->position().toPoint()));
    // Over a subtrack the listener is given the entry's position, although the drop itself is
    // refused there.
    if (row && m_listener)
        m_listener->DragOverAt(row->Parent ? row->Parent->Position : row->Position);
    // Files from outside never move the rows; they land on a top-level row or below all.
    if (row && row->Parent) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TCLVDragVirtualStringTree::dropEvent(QDropEvent *event)
{
    if (event->source() == this || !m_editable) {
        event->ignore();
        return;
    }
    const TContentsRow *row = TPlaylistContentsModel::Row(indexAt(event->position().toPoint()));
    if (row && row->Parent) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!m_listener)
        return;
    QStringList names;
    ReadDroppedFileNames(event->mimeData(), names);
    // The position is copied before the loop, because the listener may change the rows while it
    // handles a file.
    const int at = row ? row->Position : -1;
    for (int n = 0; n < names.size(); ++n) {
        // The position grows with each file: three names dropped on row 5 are handed over for 5, 6
        // and 7, in their order. Below all rows they go over without a position.
        if (at >= 0)
            m_listener->DropFileAt(names.at(n), at + n);
        else
            m_listener->DropFile(names.at(n));
    }
}

int TCLVDragVirtualStringTree::searchTag() const
{
    if (!m_model)
        return -1;
    if (m_model->SortColumn() >= 0)
        return m_model->ColumnTag(m_model->SortColumn());
    // Without a sort column: the first column the user sees after "#".
    const QList<int> tags = VisibleColumnTags();
    // The first tag is that of "#", so a list showing nothing else gives -1 and the search does
    // nothing.
    return tags.size() > 1 ? tags.at(1) : -1;
}

void TCLVDragVirtualStringTree::keyboardSearch(const QString &search)
{
    if (!m_model || search.isEmpty() || m_model->TopLevelCount() == 0)
        return;
    // Keys typed within half a second of each other build up one search text; a longer pause
    // begins a new one.
    if (m_searchClock.elapsed() > 500)
        m_searchText.clear();
    m_searchClock.restart();
    m_searchText += search;
    const int tag = searchTag();
    if (tag < 0)
        return;
    const QModelIndex current = currentIndex();
    const TContentsRow *currentRow = TPlaylistContentsModel::Row(current);
    const int start =
        currentRow ? (currentRow->Parent ? currentRow->Parent->Position : currentRow->Position) : 0;
    const int count = m_model->TopLevelCount();
    // The search begins at the current row itself, so a match stays put while more letters are
    // typed, and it wraps at the end: with 5 rows and row 3 current it tries 3, 4, 0, 1, 2.
    for (int step = 0; step < count; ++step) {
        const int position = (start + step) % count;
        // A hidden row cannot be shown as the find, so it is passed over.
        if (isRowHidden(position, QModelIndex()))
            continue;
        const QString text = m_model->SearchText(*m_model->TopLevelRow(position), tag);
        const int length = int(qMin(text.size(), m_searchText.size()));
        if (QStringView(text).left(length).compare(QStringView(m_searchText).left(length),
                                                   Qt::CaseInsensitive) == 0) {
            const QModelIndex found = m_model->index(position, 0);
            selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
            scrollTo(found);
            return;
        }
    }
}

bool TCLVDragVirtualStringTree::eventFilter(QObject *watched, QEvent *event)
{
    // The button is only noted and the event travels on, so the header still handles the click,
    // and the note is there before sectionClicked arrives.
    if (watched == header()->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        m_headerButton = static_cast<QMouseEvent *>(event)->button();
    return QTreeView::eventFilter(watched, event);
}
