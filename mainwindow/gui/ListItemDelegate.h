#pragma once

#include <QStyledItemDelegate>

class TCLVContainer;

// Paints the cells of a file list: the row colour by tag kind (a shade darker in
// the sort column), the font of missing files and of fields read from ID3v1,
// the grid line, and the cells drawn from pictures: the rating stars, the
// release-type mark with its name and the picture mark with the count.
class TListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TListItemDelegate(TCLVContainer *container);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Distance of the rating stars and of the text after a mark.
    static constexpr int StarSpacing = 16;
    static constexpr int TextAfterMark = 18;

private:
    void paintDrawnCell(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const;

    TCLVContainer *m_container;
};
