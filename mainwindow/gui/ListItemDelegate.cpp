/*
 * Paints list cells in two layers: the style draws the ordinary cell with colours and italics from
 * the container, then paintDrawnCell adds stars or marks from its image list. Both layers share
 * one adjusted option, so text beside a mark matches the rest of the row. A line along the bottom
 * edge finishes each cell.
 */
#include "ListItemDelegate.h"

#include "CLVContainer.h"
#include "ListImages.h"

#include "controls/ImageList.h"

#include <QApplication>
#include <QPainter>

TListItemDelegate::TListItemDelegate(TCLVContainer *container)
    : QStyledItemDelegate(container), m_container(container)
{
}

void TListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Comes before the look is applied, because it fills the option from the model and would
    // overwrite those changes.
    initStyleOption(&opt, index);
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const TCLVContainer::TCellLook look = m_container->CellLook(index, selected);
    if (look.Background.isValid())
        opt.backgroundBrush = look.Background;
    opt.font.setItalic(look.Italic);
    if (look.Text.isValid()) {
        // Both roles are set so that the cell keeps its own text colour when selected.
        opt.palette.setColor(QPalette::Text, look.Text);
        opt.palette.setColor(QPalette::HighlightedText, look.Text);
    }
    // The lists show no focus rectangle.
    opt.state.setFlag(QStyle::State_HasFocus, false);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    paintDrawnCell(painter, opt, index);

    painter->save();
    painter->setPen(opt.palette.color(QPalette::Button));
    painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    painter->restore();
}

void TListItemDelegate::paintDrawnCell(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const TListColumnRule *rule = m_container->Model()->ColumnRule(index.column());
    TImageList *images = m_container->Images();
    const TListItemData *item = m_container->ItemData(index);
    if (!rule || rule->Drawn == TDrawnCell::None || !images || !item)
        return;
    const QRect cell = option.rect;
    painter->save();
    // Cuts off stars and marks that a narrow column has no room for, while keeping any clip the
    // view has already set.
    painter->setClipRect(cell, Qt::IntersectClip);
    auto writeAfterMark = [&](const QString &text) {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect area = cell.adjusted(TextAfterMark, 0, 0, 0);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
    };
    // Values beyond the tables (damaged tags, foreign databases) draw nothing.
    switch (rule->Drawn) {
    case TDrawnCell::Rating:
        if (item->Rating <= 5) {
            // A rating of 3 draws filled stars for k = 1 to 3 and empty ones for 4 and 5; a rating
            // of 0 gives five empty stars.
            for (int k = 1; k <= 5; ++k)
                images->Draw(*painter, cell.left() + (k - 1) * StarSpacing, cell.top(),
                             k <= item->Rating ? ListImage::FilledStar : ListImage::EmptyStar);
        }
        break;
    case TDrawnCell::ReleaseType:
        if (item->ReleaseType >= 1 && item->ReleaseType <= 7) {
            // Type 1 maps to place 9 and type 7 to place 15, the last in the list.
            images->Draw(*painter, cell.left(), cell.top(),
                         ListImage::FirstReleaseType + item->ReleaseType - 1);
            writeAfterMark(m_container->ReleaseTypeNames().value(item->ReleaseType));
        }
        break;
    case TDrawnCell::Pictures:
        // Rows that show "N/A" there get no mark over it.
        if (item->PictureCount > 0 && index.data().toString().isEmpty()) {
            images->Draw(*painter, cell.left(), cell.top(), ListImage::PictureMark);
            writeAfterMark(QString::number(item->PictureCount));
        }
        break;
    case TDrawnCell::None:
        break;
    }
    painter->restore();
}

QSize TListItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The list pictures are 16 pixels high and drawn from the cell's top, so a lower row would cut
    // them off.
    return {size.width(), qMax(16, size.height())};
}
