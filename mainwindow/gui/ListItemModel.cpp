/*
 * Keeps the rows of a list as a tree of nodes under an invisible root and answers Qt's model calls
 * from it. An index holds its parent node and a row number; nodeOf and indexOf translate between
 * index and node, which works only while each node's Row matches its place, so removals and
 * reorderings renumber the siblings. Rows may stay unfilled until data or ItemData needs them.
 * m_header and m_rules run in parallel, one entry a column, and a column's rule supplies both cell
 * text and sort keys. Sorting and reordering go through changeLayout, which takes persistent
 * indexes along with their nodes.
 */
#include "ListItemModel.h"

#include "foundation/core/PathHelpers.h"

#include <algorithm>

// Row must equal the node's place in Parent->Children, since indexOf builds indexes from it
// without searching. The children are held by pointer so that a node keeps its address while the
// vector grows or is sorted; the internal pointers of indexes depend on that.
struct TListItemModel::Node {
    TListItemData Data;
    Node *Parent = nullptr;
    int Row = 0;
    bool Initialized = false;
    std::vector<std::unique_ptr<Node>> Children;

    // The row number is the size before the push, so the third child gets 2. The new node is
    // unfilled, and the caller has to announce the insertion or reset to the views around this
    // call.
    Node *add()
    {
        auto child = std::make_unique<Node>();
        child->Parent = this;
        child->Row = int(Children.size());
        Children.push_back(std::move(child));
        return Children.back().get();
    }
};

TListItemModel::TListItemModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>())
{
    // The root stands for no row, so it counts as filled and the initialiser has nothing to do for
    // it.
    m_root->Initialized = true;
}

// Defined here because destroying the unique_ptr needs the complete Node, which the header only
// declares.
TListItemModel::~TListItemModel() = default;

// An index's internal pointer is the node of its parent (the root for top-level rows).
TListItemModel::Node *TListItemModel::nodeOf(const QModelIndex &index) const
{
    // An index of another model carries a foreign internal pointer, so it is turned away before
    // the cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return childNode(static_cast<const Node *>(index.internalPointer()), index.row());
}

TListItemModel::Node *TListItemModel::childNode(const Node *parent, int row) const
{
    if (!parent || row < 0 || row >= int(parent->Children.size()))
        return nullptr;
    return parent->Children[std::size_t(row)].get();
}

QModelIndex TListItemModel::indexOf(const Node *node, int column) const
{
    // The root becomes the invalid index, which is how Qt names the parent of top-level rows.
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->Row, column, node->Parent);
}

QModelIndex TListItemModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *parentNode = parent.isValid() ? nodeOf(parent) : m_root.get();
    if (!parentNode || column < 0 || column >= columnCount() || !childNode(parentNode, row))
        return {};
    return createIndex(row, column, const_cast<Node *>(parentNode));
}

QModelIndex TListItemModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // The internal pointer already is the parent node, so nothing is looked up by row; for a
    // top-level row it is the root and the result is invalid.
    return indexOf(static_cast<const Node *>(child.internalPointer()));
}

int TListItemModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention children hang below column 0 only.
    if (parent.column() > 0)
        return 0;
    const Node *node = parent.isValid() ? nodeOf(parent) : m_root.get();
    return node ? int(node->Children.size()) : 0;
}

int TListItemModel::columnCount(const QModelIndex &) const
{
    return int(m_header.size());
}

bool TListItemModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

void TListItemModel::ensureInitialized(Node *node) const
{
    if (node->Initialized)
        return;
    node->Initialized = true;
    // Without an initialiser the row simply counts as filled with the data it has. The call may
    // change the node although this method is const, because constness does not reach through the
    // node pointers.
    if (m_initializer)
        m_initializer(indexOf(node), node->Data);
}

QVariant TListItemModel::data(const QModelIndex &index, int role) const
{
    Node *node = nodeOf(index);
    if (!node)
        return {};
    // Only the display text fills a row; asking for the alignment leaves a bare row bare.
    switch (role) {
    case Qt::DisplayRole: {
        ensureInitialized(node);
        const TListColumnRule *rule = ColumnRule(index.column());
        return rule ? rule->CellText(node->Data, m_context) : QString();
    }
    case Qt::TextAlignmentRole:
        // Cells align like their column's header, as the track column does.
        return headerData(index.column(), Qt::Horizontal, Qt::TextAlignmentRole);
    default:
        return {};
    }
}

Qt::ItemFlags TListItemModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant TListItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    return m_header[std::size_t(section)].value(role == Qt::EditRole ? Qt::DisplayRole : role);
}

bool TListItemModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return false;
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    m_header[std::size_t(section)][role] = value;
    // The tool tip is the column's id, so changing it also changes the rule behind the cells. An
    // id that finds no rule leaves the column with empty texts.
    if (role == Qt::ToolTipRole)
        m_rules[std::size_t(section)] = FindListColumnRule(value.toString());
    emit headerDataChanged(orientation, section, section);
    // Under the new rule the texts of the whole column may differ, so the top-level cells are
    // announced as changed.
    if (role == Qt::ToolTipRole && rowCount() > 0)
        emit dataChanged(index(0, section), index(rowCount() - 1, section));
    return true;
}

bool TListItemModel::insertColumns(int column, int count, const QModelIndex &parent)
{
    if (parent.isValid() || column < 0 || column > columnCount() || count <= 0)
        return false;
    beginInsertColumns(QModelIndex(), column, column + count - 1);
    m_header.insert(m_header.begin() + column, std::size_t(count), QMap<int, QVariant>());
    // New columns have no rule until their tool tip is set. Both vectors must keep the same
    // length, because setHeaderData checks a section against m_header and then indexes m_rules.
    m_rules.insert(m_rules.begin() + column, std::size_t(count), nullptr);
    endInsertColumns();
    return true;
}

bool TListItemModel::removeColumns(int column, int count, const QModelIndex &parent)
{
    if (parent.isValid() || column < 0 || count <= 0 || column + count > columnCount())
        return false;
    beginRemoveColumns(QModelIndex(), column, column + count - 1);
    m_header.erase(m_header.begin() + column, m_header.begin() + column + count);
    m_rules.erase(m_rules.begin() + column, m_rules.begin() + column + count);
    endRemoveColumns();
    return true;
}

QModelIndex TListItemModel::AppendRow(const TListItemData &data, const QModelIndex &parent)
{
    Node *parentNode = parent.isValid() ? nodeOf(parent) : m_root.get();
    if (!parentNode)
        return {};
    const int row = int(parentNode->Children.size());
    beginInsertRows(indexOf(parentNode), row, row);
    Node *node = parentNode->add();
    node->Data = data;
    node->Initialized = true;
    endInsertRows();
    return indexOf(node);
}

void TListItemModel::AppendRows(std::vector<TListItemData> rows, const QModelIndex &parent)
{
    Node *parentNode = parent.isValid() ? nodeOf(parent) : m_root.get();
    if (!parentNode || rows.empty())
        return;
    const int first = int(parentNode->Children.size());
    // The last row is inclusive: three rows added to five are announced as 5 to 7.
    beginInsertRows(indexOf(parentNode), first, first + int(rows.size()) - 1);
    parentNode->Children.reserve(parentNode->Children.size() + rows.size());
    for (TListItemData &data : rows) {
        Node *node = parentNode->add();
        node->Data = std::move(data);
        node->Initialized = true;
    }
    endInsertRows();
}

void TListItemModel::SetTopLevelCount(int count)
{
    beginResetModel();
    m_root->Children.clear();
    // A negative count is raised to 0 here, as its conversion to an unsigned size would ask for a
    // huge reserve; the loop below then adds nothing.
    m_root->Children.reserve(std::size_t(qMax(0, count)));
    for (int i = 0; i < count; ++i)
        m_root->add();
    endResetModel();
}

void TListItemModel::Clear()
{
    beginResetModel();
    m_root->Children.clear();
    endResetModel();
}

void TListItemModel::RemoveRow(const QModelIndex &row)
{
    Node *node = nodeOf(row);
    if (!node)
        return;
    // Taken before the erase, which destroys the node and everything below it.
    Node *parentNode = node->Parent;
    beginRemoveRows(indexOf(parentNode), node->Row, node->Row);
    parentNode->Children.erase(parentNode->Children.begin() + node->Row);
    // Removing row 1 of four turns rows 2 and 3 into 1 and 2. This happens before endRemoveRows,
    // when views start asking for indexes again.
    renumber(parentNode);
    endRemoveRows();
}

void TListItemModel::RemoveRowRange(const QModelIndex &parent, int first, int count)
{
    Node *parentNode = parent.isValid() ? nodeOf(parent) : m_root.get();
    // A range that runs past the end is refused as a whole: with five children, first 3 and count
    // 2 pass, count 3 does not.
    if (!parentNode || first < 0 || count <= 0 || first + count > int(parentNode->Children.size()))
        return;
    beginRemoveRows(parent, first, first + count - 1);
    parentNode->Children.erase(parentNode->Children.begin() + first,
                               parentNode->Children.begin() + first + count);
    renumber(parentNode);
    endRemoveRows();
}

void TListItemModel::RemoveChildren(const QModelIndex &row)
{
    Node *node = nodeOf(row);
    if (!node || node->Children.empty())
        return;
    beginRemoveRows(indexOf(node), 0, int(node->Children.size()) - 1);
    node->Children.clear();
    endRemoveRows();
}

QList<QPersistentModelIndex> TListItemModel::RowsAt(const QString &path)
{
    QList<QPersistentModelIndex> rows;
    if (path.isEmpty())
        return rows;
    for (const auto &child : m_root->Children) {
        // The name is known only once the row is filled, so the first search may fill all
        // top-level rows. Subtrack rows are not searched.
        ensureInitialized(child.get());
        if (PathHelpers::IsSameOrBelow(child->Data.FullName(), path))
            rows << QPersistentModelIndex(indexOf(child.get()));
    }
    return rows;
}

QList<QPersistentModelIndex> TListItemModel::FollowMove(const QString &from, const QString &to)
{
    const QList<QPersistentModelIndex> rows = RowsAt(from);
    const auto follow = [&from, &to](TListItemData &data) {
        const QString moved = PathHelpers::Rebase(data.FullName(), from, to);
        // Splits after the last slash: "/music/new/a.mp3" gives the path "/music/new/" and the
        // name "a.mp3". Without a slash the position is -1, the path becomes empty and the whole
        // text is the name.
        const qsizetype slash = moved.lastIndexOf(QLatin1Char('/'));
        data.Path = moved.left(slash + 1);
        data.FileName = moved.mid(slash + 1);
    };
    for (const QPersistentModelIndex &row : rows) {
        Node *node = nodeOf(row);
        follow(node->Data);
        for (const auto &child : node->Children)
            if (PathHelpers::IsSameOrBelow(child->Data.FullName(), from))
                follow(child->Data);
        RowChanged(row);
        // One signal covers all children, whether or not each of them was renamed.
        if (!node->Children.empty() && columnCount() > 0)
            emit dataChanged(index(0, 0, row), index(int(node->Children.size()) - 1, columnCount() - 1, row));
    }
    return rows;
}

void TListItemModel::ResetRow(const QModelIndex &row)
{
    if (Node *node = nodeOf(row)) {
        node->Initialized = false;
        // The signal makes a view that shows the row read it again, which fills it; its children
        // stay in place.
        RowChanged(row);
    }
}

void TListItemModel::initializeTree(Node *node)
{
    // By index: filling a row may give it children.
    for (std::size_t i = 0; i < node->Children.size(); ++i) {
        // The row is filled before its children are visited, so children added by the initialiser
        // are filled too.
        Node *child = node->Children[i].get();
        ensureInitialized(child);
        initializeTree(child);
    }
}

void TListItemModel::InitializeAll()
{
    initializeTree(m_root.get());
}

bool TListItemModel::IsInitialized(const QModelIndex &row) const
{
    const Node *node = nodeOf(row);
    return node && node->Initialized;
}

TListItemData *TListItemModel::ItemData(const QModelIndex &row)
{
    Node *node = nodeOf(row);
    if (!node)
        return nullptr;
    ensureInitialized(node);
    // The pointer stays good while the node exists: sorting moves only the owning pointers, and a
    // refill writes into the same object.
    return &node->Data;
}

const TListItemData *TListItemModel::ItemData(const QModelIndex &row) const
{
    return const_cast<TListItemModel *>(this)->ItemData(row);
}

void TListItemModel::RowChanged(const QModelIndex &row)
{
    const Node *node = nodeOf(row);
    // Without columns there is no last cell to name; the end column would be -1.
    if (!node || columnCount() == 0)
        return;
    emit dataChanged(indexOf(node, 0), indexOf(node, columnCount() - 1));
}

QString TListItemModel::ColumnId(int column) const
{
    return headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
}

const TListColumnRule *TListItemModel::ColumnRule(int column) const
{
    return column >= 0 && column < int(m_rules.size()) ? m_rules[std::size_t(column)] : nullptr;
}

int TListItemModel::ColumnOfId(const QString &id) const
{
    for (int column = 0; column < columnCount(); ++column) {
        if (ColumnId(column) == id)
            return column;
    }
    return -1;
}

void TListItemModel::SetCellTextContext(const TCellTextContext &context)
{
    m_context = context;
}

void TListItemModel::renumber(Node *parent)
{
    int row = 0;
    for (auto &child : parent->Children)
        child->Row = row++;
}

void TListItemModel::sortChildren(Node *parent, const TListColumnRule &rule, Qt::SortOrder order,
                                  const TTextCompare &compareText)
{
    auto &rows = parent->Children;
    if (rows.size() > 1) {
        // Descending order swaps the arguments instead of reversing an ascending result, so equal
        // rows keep their order both ways: 1a, 1b, 3 becomes 3, 1a, 1b, where a reversal would
        // give 3, 1b, 1a.
        if (order == Qt::AscendingOrder)
            std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) {
                return rule.Compare(a->Data, b->Data, compareText) < 0;
            });
        else
            std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) {
                return rule.Compare(b->Data, a->Data, compareText) < 0;
            });
        renumber(parent);
    }
    // Done even for a single row, whose own children may still need sorting.
    for (auto &child : rows) {
        if (!child->Children.empty())
            sortChildren(child.get(), rule, order, compareText);
    }
}

void TListItemModel::changeLayout(const std::function<void()> &reorder)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the first signal, because selections and views make their indexes persistent in
    // answer to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<const Node *, int>> owners;
    owners.reserve(std::size_t(before.size()));
    // The nodes are noted before the reordering, since nodeOf goes by row number. Afterwards the
    // same node yields its new number: an index on row 4 whose node moved to the front becomes row
    // 0.
    for (const QModelIndex &index : before)
        owners.emplace_back(nodeOf(index), index.column());
    reorder();
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto &[node, column] : owners)
        after << indexOf(node, column);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TListItemModel::SortRows(int column, Qt::SortOrder order, const TTextCompare &compareText)
{
    // Filling comes first because an initialiser may insert children, which must not happen in the
    // middle of a layout change.
    InitializeAll();
    const TListColumnRule *rule = ColumnRule(column);
    if (!rule || (!rule->TextKey && !rule->NumberKey))
        return;
    changeLayout([&] { sortChildren(m_root.get(), *rule, order, compareText); });
}

void TListItemModel::ReorderTopLevel(const std::vector<int> &order)
{
    auto &rows = m_root->Children;
    if (order.size() != rows.size())
        return;
    // Equal size, entries in range and no entry twice together prove a permutation. {2, 0, 1} puts
    // row 2 first; {0, 0, 1} is refused, since it would lose row 2 and move row 0 twice, leaving a
    // null node.
    std::vector<char> seen(rows.size(), 0);
    for (int from : order) {
        if (from < 0 || from >= int(rows.size()) || seen[std::size_t(from)])
            return;
        seen[std::size_t(from)] = 1;
    }
    changeLayout([&] {
        std::vector<std::unique_ptr<Node>> moved;
        moved.reserve(rows.size());
        for (int from : order)
            moved.push_back(std::move(rows[std::size_t(from)]));
        rows = std::move(moved);
        renumber(m_root.get());
    });
}
