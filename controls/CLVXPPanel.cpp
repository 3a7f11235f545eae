/*
 * Paints a rounded panel between two side strips, and a plain background area that can share its
 * strip colour. The setters that take a colour store it and ask for a repaint; Render then
 * composes the whole panel in an image, which paintEvent copies to the screen. The static colour
 * functions ask for the theme state on each call and fall back to fixed colours without themes.
 */
#include "CLVXPPanel.h"

#include "foundation/gui/GuiHelpers.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kStripWidth = 10;
constexpr int kCornerSize = 12;
} // namespace

QColor TCLVXPPanel::ExplorerBarBackColor()
{
    if (ThemesActive())
        return QApplication::palette().color(QPalette::Base);
    return QColor(0x3A, 0x6E, 0xA5); // the classic desktop background
}

QColor TCLVXPPanel::ExplorerBarBorderColor()
{
    if (ThemesActive())
        return QApplication::palette().color(QPalette::Mid);
    return QColor(Qt::black);
}

TCLVXPPanel::TCLVXPPanel(QWidget *parent)
    : QFrame(parent), m_bgColor(ExplorerBarBackColor()), m_frameColor(ExplorerBarBorderColor()),
      m_interiorColor(GetExplorerBarColor())
{
    setObjectName(QStringLiteral("CLVXPPanel"));
    setAutoFillBackground(false);
}

void TCLVXPPanel::SetBGColor(const QColor &colour)
{
    m_bgColor = colour;
    update();
}

void TCLVXPPanel::SetFrameColor(const QColor &colour)
{
    m_frameColor = colour;
    update();
}

void TCLVXPPanel::SetInteriorColor(const QColor &colour)
{
    m_interiorColor = colour;
    update();
}

void TCLVXPPanel::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

QImage TCLVXPPanel::Render() const
{
    // At least one pixel each way, since an image of size zero is null and cannot be painted on.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Only the strips test the theme state here: with themed edges but no active themes they use
    // m_bgColor, while border and interior still take the side-bar colours.
    const bool themed = m_themedEdges && ThemesActive();
    // May exceed the panel's height; what falls outside the image is clipped.
    const int stripHeight = parentWidget() ? qMax(height(), parentWidget()->height()) : height();
    const QColor strip = themed ? ExplorerBarBackColor() : m_bgColor;
    p.fillRect(0, 0, kStripWidth, stripHeight, strip);
    p.fillRect(width() - kStripWidth, 0, kStripWidth, stripHeight, strip);

    QPainterPath rounded;
    // The half-pixel inset keeps the outline inside the image: at width 100 the path runs from 0.5
    // to 99.5. kCornerSize is a diameter, so the radius is 6.
    rounded.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), kCornerSize / 2.0, kCornerSize / 2.0);
    p.setPen(m_themedEdges ? ExplorerBarBorderColor() : m_frameColor);
    p.setBrush(m_themedEdges ? GetExplorerBarColor() : m_interiorColor);
    p.drawPath(rounded);
    return image;
}

void TCLVXPPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}

// The theme state is fixed at construction, so a later theme switch does not change which of the
// two colours paintEvent chooses.
TXPBackShape::TXPBackShape(QWidget *parent) : QWidget(parent), m_themed(ThemesActive())
{
    setObjectName(QStringLiteral("XPBackShape"));
}

void TXPBackShape::SetColor(const QColor &colour)
{
    m_color = colour;
    update();
}

void TXPBackShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_themed ? TCLVXPPanel::ExplorerBarBackColor() : m_color);
}
