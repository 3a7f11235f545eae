#pragma once

#include <QElapsedTimer>
#include <QTreeView>

#include <functional>

// The tree of the database list. A selection stays within one level and one
// parent (files, or the subtracks of one file); the keyboard moves the focus over
// files only; typing finds a file by the text of the sorted column; the middle
// button makes the list the window's active control.
class TDBEListView : public QTreeView {
    Q_OBJECT
public:
    explicit TDBEListView(QWidget *parent = nullptr);

    void setSelectionModel(QItemSelectionModel *selectionModel) override;
    // The typed text is compared without regard to case over the shorter of the
    // two lengths, from the focused file on; a file without text never matches.
    void keyboardSearch(const QString &search) override;

    // The text typing is compared with, for a file row.
    using TSearchText = std::function<QString(const QModelIndex &row)>;
    void SetSearchText(TSearchText text) { m_searchText = std::move(text); }

    static bool SearchMatches(const QString &rowText, const QString &typed);

signals:
    void middleButtonPressed();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void keepOneLevel(const QItemSelection &selected);

    TSearchText m_searchText;
    QString m_typed;
    QElapsedTimer m_lastKey;
    bool m_restricting = false;
};
