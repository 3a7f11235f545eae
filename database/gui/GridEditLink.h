#pragma once

#include <QStyledItemDelegate>

class QComboBox;
class QAbstractItemView;

// What the in-place picture editor lists: the pictures page's choice list.
class IPictureChoiceList {
public:
    virtual ~IPictureChoiceList() = default;
    // An empty line first, then every candidate picture file, one a line.
    virtual QString GetPictureChoices() = 0;
};

// The in-place picture editor of the pictures page: a drop-down list of the
// page's choices over the picture column only, the row's picture selected.
// Return and Down end the edit and move to the next row, Up to the row before
// (with the list closed and no Shift, Ctrl or Alt); leaving the list ends the edit,
// Escape cancels it. A different choice becomes the row's picture and marks the
// row changed (the model's edit role).
class TGridEditLink : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int PictureColumn = 2;

    TGridEditLink(IPictureChoiceList &choices, QAbstractItemView *view);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // The cell's height across the whole picture column.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // Ends the edit and makes the row `step` rows away the focused one.
    void endAndMove(QComboBox *editor, int step);

    IPictureChoiceList &m_choices;
    QAbstractItemView *m_view;
};
