#pragma once

#include <QMetaType>
#include <QString>
#include <QTreeWidget>

#include <functional>

// What a row of the drag tree carries when the tree's own handlers fill it.
struct TDragTreeNode {
    QString Name;
    QString Width;     // the width as text
    QString AlignName; // "Left", "Center" or "Right"
    int Number = 0;    // shown in column 2
    int OrderIndex = 0;
};
Q_DECLARE_METATYPE(TDragTreeNode)

// A flat check-box list whose selected rows the user moves as one block, by
// dragging or by move-up and move-down commands; it can fill itself from a column
// layout kept in the key store under RegKey.
class TCLVDragTree : public QTreeWidget {
    Q_OBJECT
public:
    using TextHandler = std::function<QString(const QTreeWidgetItem *item, int column)>;

    explicit TCLVDragTree(QWidget *parent = nullptr);

    QString RegKey() const { return m_regKey; }
    void SetRegKey(const QString &key) { m_regKey = key; }
    int MaxItemIndex() const { return m_maxItemIndex; }
    void SetMaxItemIndex(int count) { m_maxItemIndex = count; }

    // Adds a top-level row with a tri-state check box, unchecked.
    QTreeWidgetItem *AddNode(const TDragTreeNode &node);
    static TDragTreeNode Node(const QTreeWidgetItem *item);
    static void SetNode(QTreeWidgetItem *item, const TDragTreeNode &node);

    void MoveSelectionUp();
    void MoveSelectionDown();
    void CheckAll();
    void UncheckAll();
    // -1 when nothing is selected.
    int LastSelectedIndex() const;
    int FirstSelectedIndex() const;
    // True when a top-level row is checked.
    bool AnyChecked() const;

    // Column 0 empty, 1 the name, 2 the number, 3 the alignment name; other
    // columns keep the text the row already has.
    QString GetText(const QTreeWidgetItem *item, int column) const;
    // A user that keeps its own data in the rows answers the texts itself.
    void SetTextHandler(TextHandler handler);
    QString CellText(const QTreeWidgetItem *item, int column) const;

    // Fills the empty tree from the layout under RegKey (values under "\Align",
    // "\Order", "\Visible" and "\Width"); throws ERegistryException when a value
    // is not an integer. Runs by itself the first time the tree is shown.
    void LoadLayout();

    // The steps of a drag, also reachable without a drag in progress.
    int MouseDownIndex() const { return m_mouseDownIndex; }
    void SetMouseDownIndex(int row) { m_mouseDownIndex = row; }
    // Remembers the selected block and its offsets from the pressed row; false
    // when nothing is selected.
    bool BeginDrag();
    bool AcceptsDropAt(int row) const;
    void DropAt(int row);
    // Moves the selected rows so that the first lands at the target index.
    void MoveSelectionTo(int target);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<QTreeWidgetItem *> SelectedRows() const;
    void MoveRow(QTreeWidgetItem *item, int to);
    int RowAt(const QPoint &viewportPos) const;

    int m_firstOffset = 0;
    int m_lastOffset = 0;
    int m_mouseDownIndex = 0;
    int m_firstSelectedIndex = 0;
    int m_lastSelectedIndex = 0;
    QString m_regKey;
    int m_maxItemIndex = 0;
    TextHandler m_textHandler;
    bool m_layoutTried = false;
};
