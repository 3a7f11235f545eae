/*
 * Draws the in-place player's pictures in code and paints a button and a slider with them.
 * Default() fills the skin's two lists in an order that the index constants rely on. The widgets
 * keep a bare pointer to the skin, so it must outlive them or be cleared from them first. Where a
 * picture is missing, both widgets fall back to the ordinary Qt painting.
 */
#include "MiniPlayerSkin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include <functional>

namespace {

constexpr QSize kButtonSize(22, 18);
constexpr QSize kTopButtonSize(50, 7);

const QColor kFace(70, 78, 92);
const QColor kHotFace(98, 118, 150);
const QColor kSymbol(232, 236, 242);
const QColor kHotSymbol(255, 214, 90);

using Symbol = std::function<void(QPainter &, const QRectF &)>;

QPixmap drawn(QSize size, bool hot, const Symbol &symbol)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres, sharp and inside the
    // picture. A 22 x 18 button gives a box 21 wide and 17 high.
    const QRectF box = QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(kFace.darker(140), 1));
    painter.setBrush(hot ? kHotFace : kFace);
    painter.drawRoundedRect(box, 3, 3);
    // Symbols are filled shapes without an outline. They take their colour from the brush set
    // here, so a symbol function needs no hot flag.
    painter.setPen(Qt::NoPen);
    painter.setBrush(hot ? kHotSymbol : kSymbol);
    symbol(painter, box);
    return picture;
}

void triangle(QPainter &p, QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.drawPath(path);
}

// Symbols inside the button's box, around its centre.
void drawPlay(QPainter &p, const QRectF &r)
{
    const QPointF c = r.center();
    triangle(p, c + QPointF(-3.5, -5), c + QPointF(-3.5, 5), c + QPointF(5, 0));
}

void drawPause(QPainter &p, const QRectF &r)
{
    const QPointF c = r.center();
    p.drawRect(QRectF(c.x() - 4, c.y() - 5, 3, 10));
    p.drawRect(QRectF(c.x() + 1, c.y() - 5, 3, 10));
}

void drawStop(QPainter &p, const QRectF &r)
{
    const QPointF c = r.center();
    p.drawRect(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9));
}

void drawSkip(QPainter &p, const QRectF &r, bool forward)
{
    const QPointF c = r.center();
    // The sign mirrors the triangle. Forward, its tip is at +2 and the bar runs from +2.5 to +4.5;
    // backward, the tip is at -2 and the bar runs from -4.5 to -2.5.
    const double d = forward ? 1 : -1;
    triangle(p, c + QPointF(-5 * d, -5), c + QPointF(-5 * d, 5), c + QPointF(2 * d, 0));
    p.drawRect(QRectF(c.x() + (forward ? 2.5 : -4.5), c.y() - 5, 2, 10));
}

void drawVolume(QPainter &p, const QRectF &r)
{
    const QPointF c = r.center();
    QPainterPath path;
    path.moveTo(c + QPointF(-6, -2));
    path.lineTo(c + QPointF(-3, -2));
    path.lineTo(c + QPointF(1, -6));
    path.lineTo(c + QPointF(1, 6));
    path.lineTo(c + QPointF(-3, 2));
    path.lineTo(c + QPointF(-6, 2));
    path.closeSubpath();
    p.drawPath(path);
    // The pen copies the symbol colour from the brush, so this must come before the brush is
    // cleared.
    p.setPen(QPen(p.brush().color(), 1.3));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree. The arc starts at -50 degrees and spans 100,
    // which centres it on the right-hand side.
    p.drawArc(QRectF(c.x() - 2, c.y() - 5, 8, 10), -50 * 16, 100 * 16);
}

void drawPlayer(QPainter &p, const QRectF &r)
{
    // A note: the player program.
    const QPointF c = r.center();
    p.drawEllipse(QRectF(c.x() - 5, c.y() + 1, 6, 4.5));
    p.drawRect(QRectF(c.x(), c.y() - 6, 1.6, 9.5));
    triangle(p, c + QPointF(1.6, -6), c + QPointF(6, -3.5), c + QPointF(1.6, -2.5));
}

void drawArrow(QPainter &p, const QRectF &r, bool up)
{
    const QPointF c = r.center();
    // Screen y grows downwards: with d = 1 the base is at -2 and the tip at +2, an arrow pointing
    // down; -1 flips it.
    const double d = up ? -1 : 1;
    triangle(p, c + QPointF(-4, -2 * d), c + QPointF(4, -2 * d), c + QPointF(0, 2 * d));
}

QPixmap track(int width, int height, bool rounded)
{
    QPixmap picture(width, height);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFace);
    // A band 5 high in the middle of the picture: with height 12 it runs from 3.5 to 8.5, leaving
    // the rest transparent.
    const QRectF box(0, height / 2.0 - 2.5, width, 5);
    if (rounded)
        painter.drawRoundedRect(box, 2.5, 2.5);
    else
        painter.drawRect(box);
    return picture;
}

} // namespace

TMiniPlayerSkin TMiniPlayerSkin::Default()
{
    TMiniPlayerSkin skin;
    // The order must match the button constants, as entry i lands at animations 2i and 2i + 1.
    // drawPlay is entry 3 counted from 0, so it fills 6 (PlayButton) and 7, its hot picture.
    const std::pair<QSize, Symbol> buttons[] = {
        {kTopButtonSize, [](QPainter &p, const QRectF &r) { drawArrow(p, r, true); }},
        {kTopButtonSize, [](QPainter &p, const QRectF &r) { drawArrow(p, r, false); }},
        {kButtonSize, [](QPainter &p, const QRectF &r) { drawSkip(p, r, false); }},
        {kButtonSize, drawPlay},
        {kButtonSize, drawPause},
        {kButtonSize, drawStop},
        {kButtonSize, [](QPainter &p, const QRectF &r) { drawSkip(p, r, true); }},
        {kButtonSize, drawVolume},
        {kButtonSize, drawPlayer},
    };
    for (const auto &[size, symbol] : buttons) {
        skin.Animations << drawn(size, false, symbol) << drawn(size, true, symbol);
    }
    // The places not assigned below keep null pictures.
    skin.Images.resize(SliderSecondEnd + 1);
    skin.Images[SliderMain] = track(64, 12, false);
    skin.Images[SliderFirstEnd] = track(6, 12, true);
    skin.Images[SliderSecondEnd] = track(6, 12, true);
    QPixmap pointer(10, 12);
    pointer.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is copied into the list.
        QPainter painter(&pointer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kFace.darker(160), 1));
        painter.setBrush(kHotSymbol);
        painter.drawRoundedRect(QRectF(0.5, 0.5, 9, 11), 2, 2);
    }
    skin.Images[SliderPointer] = pointer;
    return skin;
}

// ---------------------------------------------------------------- TSkinButton

TSkinButton::TSkinButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

void TSkinButton::SetAnimation(const TMiniPlayerSkin *skin, int normalIndex)
{
    m_skin = skin;
    // Index -1 marks the button as unbound; ShownAnimation() then gives -1 whatever the mouse
    // does.
    m_index = skin ? normalIndex : -1;
    // The size is in logical pixels: a picture 44 pixels wide with a device pixel ratio of 2 makes
    // a button 22 wide.
    if (skin && !skin->Animation(normalIndex).isNull())
        setFixedSize(skin->Animation(normalIndex).deviceIndependentSize().toSize());
    updateGeometry();
    update();
}

int TSkinButton::ShownAnimation() const
{
    if (m_index < 0)
        return -1;
    // A disabled button keeps its normal picture even under the mouse. For PlayButton the result
    // is 6, or 7 when hot or held down.
    return m_index + ((m_hot || isDown()) && isEnabled() ? 1 : 0);
}

QSize TSkinButton::sizeHint() const
{
    if (m_skin && !m_skin->Animation(m_index).isNull())
        return m_skin->Animation(m_index).deviceIndependentSize().toSize();
    return QToolButton::sizeHint();
}

void TSkinButton::paintEvent(QPaintEvent *event)
{
    // Index -1 lies outside the list and yields a null picture, which leads to the plain tool
    // button below.
    const QPixmap picture = m_skin ? m_skin->Animation(ShownAnimation()) : QPixmap();
    if (picture.isNull()) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.drawPixmap(rect(), picture);
}

void TSkinButton::enterEvent(QEnterEvent *event)
{
    // ShownAnimation() reads this flag, so each change of it needs a repaint.
    m_hot = true;
    update();
    QToolButton::enterEvent(event);
}

void TSkinButton::leaveEvent(QEvent *event)
{
    m_hot = false;
    update();
    QToolButton::leaveEvent(event);
}

// ---------------------------------------------------------------- TSkinSlider

TSkinSlider::TSkinSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TSkinSlider::SetSkin(const TMiniPlayerSkin *skin)
{
    m_skin = skin;
    // The bar is as high as the taller of track and pointer, so neither is cut off; a missing
    // pointer counts as height 0.
    if (skin && !skin->Image(TMiniPlayerSkin::SliderMain).isNull())
        setFixedHeight(qMax(skin->Image(TMiniPlayerSkin::SliderMain).height(),
                            skin->Image(TMiniPlayerSkin::SliderPointer).height()));
    update();
}

QRect TSkinSlider::HandleRect() const
{
    // The style works out the handle's place from the current range and position, so painting and
    // the hit test in mousePressEvent() share one geometry.
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int TSkinSlider::PointerPosition() const
{
    return HandleRect().left();
}

void TSkinSlider::mousePressEvent(QMouseEvent *event)
{
    // A click on the bar beside the pointer puts the pointer there and holds it, as
    // a press on the pointer does: the release then moves to the clicked place.
    const QRect handle = HandleRect();
    if (event->button() == Qt::LeftButton && isEnabled() && !handle.contains(event->position().toPoint())) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        // The handle's left edge can travel the groove's width less its own. With a groove 100
        // wide starting at 0 and a handle 10 wide, a click at 50 gives offset 45 of span 90, the
        // middle of the range. Taking off half the handle centres it under the mouse.
        const int span = groove.width() - handle.width();
        const int offset = qRound(event->position().x()) - groove.left() - handle.width() / 2;
        setSliderPosition(
            QStyle::sliderValueFromPosition(minimum(), maximum(), offset, qMax(1, span), option.upsideDown));
    }
    // The base class comes last, so that it finds the handle already under the mouse.
    QSlider::mousePressEvent(event);
}

void TSkinSlider::paintEvent(QPaintEvent *event)
{
    if (!m_skin || m_skin->Image(TMiniPlayerSkin::SliderMain).isNull()) {
        QSlider::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QPixmap first = m_skin->Image(TMiniPlayerSkin::SliderFirstEnd);
    const QPixmap second = m_skin->Image(TMiniPlayerSkin::SliderSecondEnd);
    const QPixmap main = m_skin->Image(TMiniPlayerSkin::SliderMain);
    const int top = (height() - main.height()) / 2;
    painter.drawPixmap(0, top, first);
    // The track picture is stretched to fill the gap between the ends: a bar 200 wide with ends of
    // 6 leaves 188.
    painter.drawPixmap(QRect(first.width(), top, width() - first.width() - second.width(), main.height()),
                       main);
    painter.drawPixmap(width() - second.width(), top, second);
    const QPixmap pointer = m_skin->Image(TMiniPlayerSkin::SliderPointer);
    // A disabled bar shows its faded track without a pointer.
    if (!pointer.isNull() && isEnabled()) {
        const QRect handle = HandleRect();
        // The pointer picture is centred on the style's handle, as their widths may differ.
        painter.drawPixmap(handle.center().x() - pointer.width() / 2, (height() - pointer.height()) / 2,
                           pointer);
    }
}
