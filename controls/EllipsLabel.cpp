/*
 * Draws a label whose text is shortened to fit, either at its end or in the middle of a path.
 * paintEvent does all the drawing itself, without QLabel's own, and asks ShownText for the string
 * that fits the contents width. The full caption stays in text(), so a wider label shows more of
 * it again.
 */
#include "EllipsLabel.h"

#include <QPainter>

TEllipsLabel::TEllipsLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("EllipsLabel"));
}

void TEllipsLabel::SetEllipsType(TEllipsType type)
{
    if (m_type == type)
        return;
    m_type = type;
    update();
}

void TEllipsLabel::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

QString TEllipsLabel::ShownText(int width) const
{
    const QString caption = text();
    // Wrapped text can continue on further lines, so it is not shortened.
    if (wordWrap() || m_type == etNone)
        return caption;
    const QFontMetrics metrics = fontMetrics();
    if (metrics.horizontalAdvance(caption) <= width)
        return caption;
    if (m_type == etEndEllips)
        return metrics.elidedText(caption, Qt::ElideRight, width);
    // Keep the file name whole and shorten the folders before it where possible.
    const qsizetype cut = qMax(caption.lastIndexOf(QLatin1Char('/')), caption.lastIndexOf(QLatin1Char('\\')));
    // Zero means the only separator leads the text, with no folder before it to shorten; -1 means
    // there is none.
    if (cut > 0) {
        // The tail keeps its separator: "/music/album/song.mp3" is cut at 12, leaving "/song.mp3".
        // If that takes 60 of 100 pixels, "/music/album" is shortened to 40.
        const QString tail = caption.mid(cut);
        const int room = width - metrics.horizontalAdvance(tail);
        // With no more room than the ellipsis itself needs, the folders cannot be shown, so the
        // whole caption is shortened in the middle instead.
        if (room > metrics.horizontalAdvance(QStringLiteral("\u2026")))
            return metrics.elidedText(caption.left(cut), Qt::ElideMiddle, room) + tail;
    }
    return metrics.elidedText(caption, Qt::ElideMiddle, width);
}

void TEllipsLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    // Fills the whole widget, margins included, while the text stays within contentsRect().
    if (!m_transparent)
        painter.fillRect(rect(), palette().color(backgroundRole()));

    int flags = int(alignment());
    flags |= wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
    const QString shown = ShownText(area.width());
    if (isEnabled()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, flags, shown);
    } else {
        // The disabled look is embossed: a light copy one pixel down and right, then the dark text
        // over it. In the reverse order the light copy would cover the dark one.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(area.translated(1, 1), flags, shown);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(area, flags, shown);
    }
}
