/*
 * Shows a list of columns as flat, checkable rows that the user reorders by dragging or by moving
 * the selection. Each row stores its node under a private role, and the shown texts are worked out
 * from it on request. On first show the rows are built from four registry keys for order, width,
 * alignment and visibility. A drag records where it was pressed relative to the selection; the
 * drop turns that into a target row, and all moves end in MoveSelectionTo and MoveRow. Nothing
 * here writes the layout back.
 */
#include "CLVDragTree.h"

#include "platform/KeyStore.h"

#include <QDebug>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

namespace {

// The role under which column 0 of a row holds its TDragTreeNode.
constexpr int kNodeRole = Qt::UserRole + 1;
// Indexed by the alignment number from the registry: 0, 1 or 2.
const char *const kAlignNames[] = {"Left", "Center", "Right"};

// Texts come from the tree's handler, so a changed node shows at once.
class TDragTreeItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    QVariant data(int column, int role) const override
    {
        if (role == Qt::DisplayRole) {
            // An item not yet in a tree has no tree widget and falls through to the stored data.
            if (auto *tree = qobject_cast<TCLVDragTree *>(treeWidget()))
                return tree->CellText(this, column);
        }
        if (role == Qt::SizeHintRole)
            return QSize(-1, 16);
        return QTreeWidgetItem::data(column, role);
    }
};

struct NamedNumber {
    QString name;
    qint32 number;
};

// Every value of the key as name and integer, in the key's order.
QList<NamedNumber> ReadNumbers(RegistryKey &reg, const QString &path)
{
    QList<NamedNumber> out;
    reg.openKey(path, true);
    for (const QString &name : reg.valueNames())
        out.append({name, reg.readInteger(name)});
    reg.closeKey();
    return out;
}

// The result points into the list, so it is valid only while the list lives unchanged; null means
// the name is absent.
const NamedNumber *Find(const QList<NamedNumber> &list, const QString &name)
{
    for (const NamedNumber &entry : list)
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

} // namespace

TCLVDragTree::TCLVDragTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("CLVDragTree"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // After a move action Qt removes the dragged rows itself. With a copy action it leaves them,
    // and DropAt does the moving.
    setDefaultDropAction(Qt::CopyAction);
    setExpandsOnDoubleClick(false);
    QFont headerFont(QStringLiteral("Tahoma"));
    header()->setFont(headerFont);
    header()->setMinimumHeight(16);
    header()->setSectionsClickable(false);
}

QTreeWidgetItem *TCLVDragTree::AddNode(const TDragTreeNode &node)
{
    auto *item = new TDragTreeItem();
    // Without the drop flag Qt does not treat a row as a place to put children, which keeps the
    // list flat.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemIsUserTristate | Qt::ItemIsDragEnabled);
    item->setCheckState(0, Qt::Unchecked);
    SetNode(item, node);
    addTopLevelItem(item);
    return item;
}

TDragTreeNode TCLVDragTree::Node(const QTreeWidgetItem *item)
{
    // A null item gives a default node, so callers need not check first.
    return item ? item->QTreeWidgetItem::data(0, kNodeRole).value<TDragTreeNode>() : TDragTreeNode();
}

void TCLVDragTree::SetNode(QTreeWidgetItem *item, const TDragTreeNode &node)
{
    if (item)
        item->setData(0, kNodeRole, QVariant::fromValue(node));
}

// An empty handler brings back the texts of GetText. The repaint is needed because the items store
// no text that could signal the change.
void TCLVDragTree::SetTextHandler(TextHandler handler)
{
    m_textHandler = std::move(handler);
    viewport()->update();
}

QString TCLVDragTree::GetText(const QTreeWidgetItem *item, int column) const
{
    const TDragTreeNode node = Node(item);
    switch (column) {
    case 0:
        return QString();
    case 1:
        return node.Name;
    case 2:
        return QString::number(node.Number);
    case 3:
        return node.AlignName;
    default:
        // The qualified call skips the overridden data(), which would ask CellText again and
        // recurse without end.
        return item ? item->QTreeWidgetItem::data(column, Qt::DisplayRole).toString() : QString();
    }
}

QString TCLVDragTree::CellText(const QTreeWidgetItem *item, int column) const
{
    return m_textHandler ? m_textHandler(item, column) : GetText(item, column);
}

// Walks the rows from top to bottom, whatever order they were selected in. MoveSelectionTo and the
// first and last index rely on that order.
QList<QTreeWidgetItem *> TCLVDragTree::SelectedRows() const
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            rows.append(topLevelItem(i));
    return rows;
}

int TCLVDragTree::FirstSelectedIndex() const
{
    const auto rows = SelectedRows();
    return rows.isEmpty() ? -1 : indexOfTopLevelItem(rows.first());
}

int TCLVDragTree::LastSelectedIndex() const
{
    const auto rows = SelectedRows();
    return rows.isEmpty() ? -1 : indexOfTopLevelItem(rows.last());
}

void TCLVDragTree::MoveSelectionUp()
{
    const int first = FirstSelectedIndex();
    if (first > 0)
        MoveSelectionTo(first - 1);
}

void TCLVDragTree::MoveSelectionDown()
{
    const int last = LastSelectedIndex();
    // With five rows the last index is 4, and 4 < 4 stops a selection that already touches the
    // bottom. The target is given for the first selected row, since MoveSelectionTo measures its
    // distance from there.
    if (last >= 0 && last < m_maxItemIndex - 1)
        MoveSelectionTo(FirstSelectedIndex() + 1);
}

void TCLVDragTree::CheckAll()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setCheckState(0, Qt::Checked);
    viewport()->update();
}

void TCLVDragTree::UncheckAll()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    viewport()->update();
}

bool TCLVDragTree::AnyChecked() const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->checkState(0) == Qt::Checked)
            return true;
    return false;
}

// The target index counts after the row has been taken out. Taking it out also drops its selection
// and current mark, so both are restored.
void TCLVDragTree::MoveRow(QTreeWidgetItem *item, int to)
{
    const bool wasCurrent = currentItem() == item;
    const int from = indexOfTopLevelItem(item);
    if (from < 0 || from == to)
        return;
    takeTopLevelItem(from);
    insertTopLevelItem(to, item);
    item->setSelected(true);
    // NoUpdate moves the current mark without clearing the other selected rows.
    if (wasCurrent)
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

// Shifts all selected rows by the same distance, so gaps between them remain. A row whose new
// place would lie outside the list stays where it is.
void TCLVDragTree::MoveSelectionTo(int target)
{
    const QList<QTreeWidgetItem *> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const int distance = target - indexOfTopLevelItem(rows.first());
    const int count = topLevelItemCount();
    if (distance < 0) {
        for (QTreeWidgetItem *item : rows) {
            const int to = indexOfTopLevelItem(item) + distance;
            if (to >= 0)
                MoveRow(item, to);
        }
    } else if (distance >= 1) {
        // Bottom row first, or selected neighbours would undo each other. With B and C selected in
        // A B C D, moving B down gives A C B D, and moving C down then restores A B C D. Taking C
        // first gives A D B C.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
            const int to = indexOfTopLevelItem(*it) + distance;
            if (to < count)
                MoveRow(*it, to);
        }
    }
}

int TCLVDragTree::RowAt(const QPoint &viewportPos) const
{
    QTreeWidgetItem *item = itemAt(viewportPos);
    return item ? indexOfTopLevelItem(item) : -1;
}

// Stores the pressed row's distance from both ends of the selection. With rows 2 to 4 selected and
// row 3 pressed, the first offset is 1 and the last is -1.
bool TCLVDragTree::BeginDrag()
{
    const int first = FirstSelectedIndex();
    if (first < 0)
        return false;
    m_firstSelectedIndex = first;
    m_lastSelectedIndex = LastSelectedIndex();
    m_firstOffset = m_mouseDownIndex - m_firstSelectedIndex;
    m_lastOffset = m_mouseDownIndex - m_lastSelectedIndex;
    return true;
}

// Checks that the whole selection still fits. With rows 2 to 4 of six selected and row 3 pressed,
// row 0 would put the first at -1 and is refused, while row 1 puts it at 0. Downwards, row 4 puts
// the last at 5 and fits; row 5 would need 6.
bool TCLVDragTree::AcceptsDropAt(int row) const
{
    if (row < 0 || row == m_mouseDownIndex)
        return false;
    if (row < m_mouseDownIndex)
        return row - m_firstOffset >= 0;
    return row - m_lastOffset <= topLevelItemCount() - 1;
}

void TCLVDragTree::DropAt(int row)
{
    if (row < 0 || row == m_mouseDownIndex)
        return;
    // The first selected row moves as far as the pointer did: pressed on 3, dropped on 1, a first
    // row of 2 goes to 0.
    MoveSelectionTo(m_firstSelectedIndex + (row - m_mouseDownIndex));
}

void TCLVDragTree::mousePressEvent(QMouseEvent *event)
{
    const int row = RowAt(event->position().toPoint());
    // A press outside the rows counts as row 0.
    m_mouseDownIndex = row < 0 ? 0 : row;
    QTreeWidget::mousePressEvent(event);
}

void TCLVDragTree::startDrag(Qt::DropActions supportedActions)
{
    // Must come before the base call, which runs the whole drag, including the drop that uses
    // these values, before it returns.
    if (!BeginDrag())
        return;
    QTreeWidget::startDrag(supportedActions);
}

void TCLVDragTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TCLVDragTree::dragMoveEvent(QDragMoveEvent *event)
{
    const int row = RowAt(event->position().toPoint());
    if (row < 0)
        return;
    if (event->source() == this && AcceptsDropAt(row)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TCLVDragTree::dropEvent(QDropEvent *event)
{
    const QObject *source = event->source();
    if (!source || source->objectName() != objectName()) {
        event->ignore();
        return;
    }
    // The base dropEvent is not called, so Qt inserts no copies; DropAt moves the existing rows
    // instead.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const int row = RowAt(event->position().toPoint());
    if (row >= 0)
        DropAt(row);
}

void TCLVDragTree::LoadLayout()
{
    RegistryKey reg(RegistryHive::CurrentUser);
    // Gives exactly one leading backslash, whether or not the stored key begins with one.
    const QString base =
        QStringLiteral("\\") + (m_regKey.startsWith(QLatin1Char('\\')) ? m_regKey.mid(1) : m_regKey);
    // All four keys are read before the first row is added, so an exception while reading leaves
    // no half-filled tree.
    const QList<NamedNumber> align = ReadNumbers(reg, base + QStringLiteral("\\Align"));
    const QList<NamedNumber> order = ReadNumbers(reg, base + QStringLiteral("\\Order"));
    const QList<NamedNumber> visible = ReadNumbers(reg, base + QStringLiteral("\\Visible"));
    const QList<NamedNumber> width = ReadNumbers(reg, base + QStringLiteral("\\Width"));

    // Looks for each position in turn, so the stored order of the values does not matter. With
    // A=0, B=2 and C=2, position 0 gives A, position 1 gives nothing and position 2 gives B; C
    // gets no row, because the first match wins.
    for (int position = 0; position < order.size(); ++position) {
        const auto found = std::find_if(order.cbegin(), order.cend(),
                                        [position](const NamedNumber &e) { return e.number == position; });
        if (found == order.cend() || found->name.trimmed().isEmpty())
            continue;
        const QString &name = found->name;
        TDragTreeNode node;
        node.Name = name;
        node.OrderIndex = position;
        const NamedNumber *w = Find(width, name);
        // A column without a stored width gets an empty text, not zero.
        node.Width = w ? QString::number(w->number) : QString();
        const NamedNumber *a = Find(align, name);
        const int alignNumber = a ? a->number : 0;
        // An unknown alignment number shows as the default alignment.
        node.AlignName =
            QString::fromLatin1(kAlignNames[alignNumber >= 0 && alignNumber <= 2 ? alignNumber : 0]);
        node.Number = 0;
        QTreeWidgetItem *item = AddNode(node);
        const NamedNumber *v = Find(visible, name);
        // Only a stored 1 checks the row; a missing value or another number leaves it unchecked.
        item->setCheckState(0, v && v->number == 1 ? Qt::Checked : Qt::Unchecked);
    }
    setEnabled(true);
    setVisible(true);
    // Taken after the last row is added, as the limit for MoveSelectionDown.
    m_maxItemIndex = topLevelItemCount();
}

void TCLVDragTree::showEvent(QShowEvent *event)
{
    QTreeWidget::showEvent(event);
    if (m_layoutTried)
        return;
    // Set before loading, so a failed attempt is not repeated each time the tree is shown.
    m_layoutTried = true;
    // Rows that are already there would otherwise be joined by a second set from the registry.
    if (m_regKey.isEmpty() || topLevelItemCount() > 0)
        return;
    // An exception must not cross the event loop; the tree then stays empty.
    try {
        LoadLayout();
    } catch (const ERegistryException &e) {
        qWarning().noquote() << "Column layout" << m_regKey << "not loaded:" << e.message();
    }
}
