#pragma once

// The playlist manager's entry list: a tree over TPlaylistContentsModel whose
// columns come from the player's column file, whose selected rows the user moves
// as one block by dragging them, and which takes files dropped from outside.
//
// Column 0 is always "#" (the row number, fixed in place and size); every other
// column carries the tag of the field it shows. The rating column (tag 14) is
// always shown, never resized or clicked, and as wide as its stars and longest
// rating name need (80 at least).

#include "PlaylistContentsModel.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTreeView>

class IDropListener;

class TCLVDragVirtualStringTree : public QTreeView {
    Q_OBJECT
public:
    static constexpr int RowNumberWidth = 65;
    static constexpr int RatingWidth = 80;

    explicit TCLVDragVirtualStringTree(QWidget *parent = nullptr);
    // Saves the column file when one was loaded; a failure is journaled.
    ~TCLVDragVirtualStringTree() override;

    void SetContentsModel(TPlaylistContentsModel *model);
    TPlaylistContentsModel *ContentsModel() const { return m_model; }

    // Not owned; null hands dropped files to nobody.
    void SetPlaylistManager(IDropListener *listener) { m_listener = listener; }
    bool Editable() const { return m_editable; }
    void SetEditable(bool editable) { m_editable = editable; }
    // A line under every row, in the button-face colour.
    bool HorizontalGridLines() const { return m_horizontalGridLines; }
    void SetHorizontalGridLines(bool on);

    // --- columns -----------------------------------------------------------------
    QString ColumnFile() const { return m_columnFile; }
    // Both throw EColumnTemplateError (a missing or malformed file, a bad number).
    void LoadColumnFile(const QString &fileName);
    void SaveColumnFile();
    // The root's "description".
    QString LoadColumns(const QString &fileName);
    // kind 1, 2, 3: the root id of the explorer's, the database's, the player's list.
    void SaveColumns(const QString &fileName, int kind, const QString &description);
    // The titles again from the language ("Columns", tag + 1).
    void RetranslateColumns();
    // The title of a column of that tag; empty when the language has none.
    static QString ColumnTitle(int tag);
    // The tags in the order the user sees the shown columns, column 0 included.
    QList<int> VisibleColumnTags() const;
    // The rating column's width, and the column fitted to it (after the names changed).
    int RatingColumnWidth() const;
    void FitRatingColumn();

    // --- rows --------------------------------------------------------------------
    // Top-level positions of the selected rows, ascending (a selected subtrack row
    // counts as its entry's row).
    QList<int> SelectedPositions() const;
    // -1 when nothing is selected.
    int FirstSelectedIndex() const;
    int LastSelectedIndex() const;
    // The selected rows, entry and subtrack rows, in list order.
    QList<TContentsRow *> SelectedRows() const;
    // Selects exactly those top-level rows.
    void SelectPositions(const QList<int> &positions);
    // The row under the mouse's position in the viewport, top-level position or -1.
    int TopLevelPositionAt(const QPoint &viewportPos) const;

    // --- moving by drag ----------------------------------------------------------
    int PressedIndex() const { return m_pressedIndex; }
    bool Moved() const { return m_moved; }
    // The block moved so that the pressed row lands on row i stays inside the list.
    bool CanMoveTo(int row) const;
    // Moves the selected rows so that the first lands on newFirstIndex; sets Moved.
    void MoveSelection(int newFirstIndex);

signals:
    // Once on release after rows were moved by a drag.
    void OnMoveItems(QObject *sender);
    // A left click on the header of a column that can be clicked (logical index).
    void HeaderClick(int column);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyboardSearch(const QString &search) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &options,
                 const QModelIndex &index) const override;

private:
    void applyColumnLooks();
    void beginOwnDrag();
    void dragOverRow(int row);
    int searchTag() const;

    QPointer<TPlaylistContentsModel> m_model;
    IDropListener *m_listener = nullptr;
    QString m_columnFile;
    bool m_editable = false;
    bool m_horizontalGridLines = false;
    int m_pressedIndex = -1;
    int m_firstSelectedIndex = -1;
    int m_lastSelectedIndex = -1;
    int m_distanceToFirst = 0;
    int m_distanceToLast = 0;
    bool m_moved = false;
    bool m_mouseDown = false;
    bool m_dragging = false;
    bool m_keepSelection = false;
    QPoint m_pressPos;
    Qt::MouseButton m_headerButton = Qt::NoButton;
    QString m_searchText;
    QElapsedTimer m_searchClock;
};
