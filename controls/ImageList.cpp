/*
 * Keeps pictures in one pixel format and one cell size, so drawing one needs just its index and a
 * position. Adding and clearing both announce themselves through the virtual Change, whose version
 * here emits Changed.
 */
#include "ImageList.h"

#include <QPainter>

TImageList::TImageList(int width, int height, QObject *parent)
    : QObject(parent), m_width(qMax(1, width)), m_height(qMax(1, height))
{
}

int TImageList::Add(const QImage &image)
{
    QImage cell = image.convertToFormat(QImage::Format_ARGB32);
    if (cell.size() != QSize(m_width, m_height))
        cell = cell.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.append(cell);
    Change();
    return int(m_images.size()) - 1;
}

void TImageList::Clear()
{
    // Clearing an empty list announces nothing, so listeners do no needless work.
    if (m_images.isEmpty())
        return;
    m_images.clear();
    Change();
}

QImage TImageList::Image(int index) const
{
    if (index < 0 || index >= m_images.size())
        return QImage();
    return m_images.at(index);
}

void TImageList::Draw(QPainter &painter, int x, int y, int index) const
{
    if (index < 0 || index >= m_images.size())
        return;
    painter.drawImage(x, y, m_images.at(index));
}

void TImageList::Change()
{
    emit Changed();
}
