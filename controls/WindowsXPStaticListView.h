#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTreeWidget>

// A flat list grouped under bold caption rows, each with a grey-to-white rule
// below it. Caption rows take no focus (except in column 1); the arrow keys step
// over them.
class TWindowsXPStaticListView : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kCellCount = 20;
    static constexpr int kCaptionRowHeight = 28;
    static constexpr int kRowHeight = 16;

    explicit TWindowsXPStaticListView(QWidget *parent = nullptr);

    // Cell 0 is the caption or the row's name, cells 1 and on its other columns;
    // the row's setText(column, ...) changes its cell.
    QTreeWidgetItem *AddRow(const QStringList &cells, bool captionRow);
    static bool IsCaptionRow(const QTreeWidgetItem *item);
    static QString Cell(const QTreeWidgetItem *item, int index);

    // The plain text of a cell, and the caption drawn in bold over column 0.
    static QString NormalText(const QTreeWidgetItem *item, int column);
    static QString StaticText(const QTreeWidgetItem *item, int column);

    // The 100 steps of the rule from grey (170) to white.
    static QList<QColor> GradientColours();

    bool MovingUp() const { return m_movingUp; }
    bool MovingDown() const { return m_movingDown; }

    // Whether the focus may go to the cell; when refused, where it goes instead
    // (an invalid index: it stays).
    bool FocusAllowed(const QModelIndex &index) const;
    QModelIndex RedirectedFocus(const QModelIndex &refused) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    friend class TStaticListDelegate;
    bool m_movingUp = false;
    bool m_movingDown = false;
    bool m_wrap = false;
};
