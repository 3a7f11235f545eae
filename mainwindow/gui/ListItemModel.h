#pragma once

#include "mainwindow/core/ListColumns.h"
#include "mainwindow/core/ListItemData.h"

#include <QAbstractItemModel>
#include <QList>
#include <QMap>
#include <QPersistentModelIndex>

#include <functional>
#include <memory>
#include <vector>

// The rows of a file list: top-level rows, each holding a TListItemData, with
// child rows for the subtracks of a mixed file. Columns are the header's: their
// column id (the tool tip of the header section) picks the text rule of each cell.
// The model sorts its own rows, so moving rows, hidden rows and searching by
// keys all work on the order the user sees.
//
// A row may be created bare: the row initialiser fills it the first time anything
// reads it (painting, sorting, asking for its data).
class TListItemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TListItemModel(QObject *parent = nullptr);
    ~TListItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    bool insertColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;

    // --- rows
    // Fills a bare row; the row counts as filled from the call on, so reading it
    // again inside the initialiser does not recurse.
    using RowInitializer = std::function<void(const QModelIndex &row, TListItemData &data)>;
    void SetRowInitializer(RowInitializer initializer) { m_initializer = std::move(initializer); }

    // A filled row at the end of the parent's rows (top level for an invalid parent).
    QModelIndex AppendRow(const TListItemData &data, const QModelIndex &parent = QModelIndex());
    // Filled rows at the end of the parent's rows, in one insertion.
    void AppendRows(std::vector<TListItemData> rows, const QModelIndex &parent = QModelIndex());
    // Replaces every row by that many bare top-level rows.
    void SetTopLevelCount(int count);
    void Clear();
    // Removes the row with its children.
    void RemoveRow(const QModelIndex &row);
    // Removes count rows of the parent from first on, with their children.
    void RemoveRowRange(const QModelIndex &parent, int first, int count);
    void RemoveChildren(const QModelIndex &row);
    // The row is filled again on its next read; its data stays until then.
    void ResetRow(const QModelIndex &row);
    // Fills every bare row of all levels.
    void InitializeAll();
    bool IsInitialized(const QModelIndex &row) const;

    // --- rows by their files (full names, compared exactly)
    // The top-level rows whose file is path or lies below the folder path.
    QList<QPersistentModelIndex> RowsAt(const QString &path);
    // The rows at from (and their subtrack rows) name the same place below `to`:
    // a file or a folder moved or renamed. Gives the top-level rows changed.
    QList<QPersistentModelIndex> FollowMove(const QString &from, const QString &to);

    // The row's data (filled first); null for an invalid index. Any column of the row.
    TListItemData *ItemData(const QModelIndex &row);
    const TListItemData *ItemData(const QModelIndex &row) const;
    // Repaints every cell of the row.
    void RowChanged(const QModelIndex &row);

    // --- columns
    QString ColumnId(int column) const;
    // Null for a column without rule ("cn_mix").
    const TListColumnRule *ColumnRule(int column) const;
    // The first column with that id, -1 when none.
    int ColumnOfId(const QString &id) const;
    void SetCellTextContext(const TCellTextContext &context);
    const TCellTextContext &CellTextContext() const { return m_context; }

    // --- sorting
    // Every level, after filling every row; rows whose keys compare equal keep
    // their order. A column without rule leaves the order as it is.
    void SortRows(int column, Qt::SortOrder order, const TTextCompare &compareText);
    // Puts the top-level rows in this order: entry i is the current row number of
    // the row that goes to place i; a list that is no permutation of every row is
    // ignored. Children, selections and other kept indexes go with their rows.
    void ReorderTopLevel(const std::vector<int> &order);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    Node *childNode(const Node *parent, int row) const;
    QModelIndex indexOf(const Node *node, int column = 0) const;
    void ensureInitialized(Node *node) const;
    void initializeTree(Node *node);
    static void renumber(Node *parent);
    // Runs reorder, which moves nodes within their parents, as one layout change.
    void changeLayout(const std::function<void()> &reorder);
    void sortChildren(Node *parent, const TListColumnRule &rule, Qt::SortOrder order,
                      const TTextCompare &compareText);

    std::unique_ptr<Node> m_root;
    std::vector<QMap<int, QVariant>> m_header;
    std::vector<const TListColumnRule *> m_rules;
    TCellTextContext m_context;
    RowInitializer m_initializer;
};
