/*
 * Draws a combo box in which each item is a picture with a caption, in the open list and in the
 * closed box alike. The item text carries both parts, separated by a bar, and is taken apart at
 * each drawing. The delegate paints the list rows and paintEvent the closed box, and both hand the
 * work to DrawItem, so a change there shows in both places.
 */
#include "PictureComboBox.h"

#include "ImageList.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

class TPictureItemDelegate : public QStyledItemDelegate {
public:
    explicit TPictureItemDelegate(TPictureComboBox *combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The selected item looks like the others.
        m_combo->DrawItem(*painter, option.rect, index.row());
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class measures the whole item text, image number included; only the height is
        // replaced, so that rows fit the pictures.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_combo->ItemHeight());
        return size;
    }

private:
    TPictureComboBox *m_combo;
};

} // namespace

TPictureComboBox::TPictureComboBox(QWidget *parent)
    : QComboBox(parent), m_shadowColour(Qt::black), m_backgroundColour(0, 128, 0),
      m_itemHeight(fontMetrics().height() + 2)
{
    setEditable(false);
    setItemDelegate(new TPictureItemDelegate(this));
}

void TPictureComboBox::SetImageList(TImageList *list)
{
    if (!list)
        return;
    m_imageList = list;
    // With pictures 16 high, a 9 point font gives 9 < 20 and the items become 16 high; a 20 point
    // font keeps the height taken from the font.
    if (QFontInfo(font()).pointSize() < list->Height() + 4)
        m_itemHeight = list->Height();
    update();
}

void TPictureComboBox::SetShadow(bool value)
{
    m_shadow = value;
    update();
}

void TPictureComboBox::SetShadowColour(const QColor &colour)
{
    m_shadowColour = colour;
    update();
}

void TPictureComboBox::SetBackgroundColour(const QColor &colour)
{
    m_backgroundColour = colour;
    update();
}

QString TPictureComboBox::ItemCaption(int index) const
{
    const QString item = itemText(index);
    const int bar = item.indexOf(QLatin1Char('|'));
    return bar < 0 ? item : item.left(bar);
}

int TPictureComboBox::ItemImageIndex(int index) const
{
    // "Rock | 3" gives 3, as the spaces are trimmed. "Rock|3|4" gives 0, because "3|4" is no
    // number.
    const QString item = itemText(index);
    const int bar = item.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return 0;
    bool ok = false;
    const int value = item.mid(bar + 1).trimmed().toInt(&ok);
    return ok ? value : 0;
}

void TPictureComboBox::DrawItem(QPainter &painter, const QRect &rect, int index) const
{
    painter.save();
    painter.fillRect(rect, m_backgroundColour);
    if (index >= 0 && index < count()) {
        int x = rect.left();
        // The QPointer turns null when the list is destroyed, and the caption then starts at the
        // left edge.
        if (m_imageList) {
            m_imageList->Draw(painter, rect.left(), rect.top(), ItemImageIndex(index));
            x += m_imageList->Width() + 4;
        }
        painter.setFont(font());
        const QFontMetrics metrics(font());
        const int y = rect.top() + m_itemHeight / 2 - metrics.boundingRect(QStringLiteral("X")).height() / 2;
        const QString caption = ItemCaption(index);
        // QRect::right() is left + width - 1, hence the + 1. A rect from 0, 100 wide, with a
        // picture 16 wide gives x = 20 and a text width of 99 - 20 + 1 = 80.
        const QRect textRect(x, y, qMax(0, rect.right() - x + 1), metrics.height());
        // Drawn first, one pixel up and to the left, so that the caption lies over it.
        if (m_shadow) {
            painter.setPen(m_shadowColour);
            painter.drawText(textRect.translated(-1, -1), Qt::AlignLeft | Qt::AlignTop, caption);
        }
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, caption);
    }
    painter.restore();
}

void TPictureComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The raw item text would show the bar and the number, so the style gets no text or icon to
    // draw.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // DrawItem does not clip, and a picture taller than the field would run over the frame.
    // Without a current item the index is -1 and only the background is drawn.
    painter.setClipRect(field);
    DrawItem(painter, field, currentIndex());
}
