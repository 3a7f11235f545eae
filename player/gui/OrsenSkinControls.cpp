/*
 * Draws the player's skinned widgets from a shared image list and turns mouse input into their
 * signals. The widgets keep a pointer to the list and slot numbers, not pictures, and look a slot
 * up when they paint, so the list must outlive them. Setters and mouse handlers change state and
 * ask for a repaint; the paint handlers derive the look from that state. In the slider, mouse
 * input passes through positionAt and setPositionFromUser into SetPosition, which clamps and
 * stores it, while PointerOffset maps the position back to pixels for painting and hit tests.
 */
#include "OrsenSkinControls.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Null stands for a missing list, a slot outside it (-1 included) and an empty picture alike, so
// callers need one test. The result points into the list and may dangle once the list changes; use
// it at once and do not store it.
const QImage *skinSlot(const TOrsenImageList *images, int slot)
{
    if (!images || slot < 0 || slot >= images->size())
        return nullptr;
    const QImage &image = images->at(slot);
    return image.isNull() ? nullptr : &image;
}

} // namespace

// --- image -------------------------------------------------------------------------

TOrsenDIBImage::TOrsenDIBImage(const TOrsenImageList *images, int slot, QWidget *parent)
    : QWidget(parent), m_images(images), m_slot(slot)
{
    // No background is painted, so the parent shows through the picture's transparent pixels.
    setAttribute(Qt::WA_TranslucentBackground);
}

void TOrsenDIBImage::SetSlot(int slot)
{
    m_slot = slot;
    update();
}

void TOrsenDIBImage::SetOpacity(int opacity)
{
    m_opacity = qBound(0, opacity, 255);
    update();
}

void TOrsenDIBImage::paintEvent(QPaintEvent *)
{
    if (const QImage *image = skinSlot(m_images, m_slot)) {
        QPainter painter(this);
        painter.setOpacity(m_opacity / 255.0);
        painter.drawImage(0, 0, *image);
    }
}

void TOrsenDIBImage::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the picture cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TOrsenDIBImage::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    emit entered();
}

void TOrsenDIBImage::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit left();
}

// --- button ------------------------------------------------------------------------

TOrsenDIBButton::TOrsenDIBButton(const TOrsenImageList *images, int normal, int over, int pushed, int down,
                                 QWidget *parent)
    : QWidget(parent), m_images(images), m_normal(normal), m_over(over), m_pushed(pushed), m_down_slot(down)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TOrsenDIBButton::SetSlots(int normal, int over, int pushed, int down)
{
    m_normal = normal;
    m_over = over;
    m_pushed = pushed;
    m_down_slot = down;
    update();
}

void TOrsenDIBButton::SetDown(bool down)
{
    if (m_down == down)
        return;
    m_down = down;
    update();
}

// The first usable picture wins: pushed while pressed with the mouse over, then down, then over.
// With slots 3, 4, -1, 5 a switched-on button under the mouse shows 5, pressed or not; switched
// off it shows 4. The normal slot is returned unchecked, and paintEvent draws nothing if it is
// empty.
int TOrsenDIBButton::ShownSlot() const
{
    const auto usable = [this](int slot) { return skinSlot(m_images, slot) != nullptr; };
    if (m_pressed && m_hover && usable(m_pushed))
        return m_pushed;
    if (m_down && usable(m_down_slot))
        return m_down_slot;
    if ((m_hover || m_pressed) && usable(m_over))
        return m_over;
    return m_normal;
}

void TOrsenDIBButton::paintEvent(QPaintEvent *)
{
    if (const QImage *image = skinSlot(m_images, ShownSlot())) {
        QPainter painter(this);
        painter.drawImage(0, 0, *image);
    }
}

void TOrsenDIBButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void TOrsenDIBButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void TOrsenDIBButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    // A press counts as hovering even if no enter event came first; otherwise ShownSlot would pass
    // over the pushed picture.
    m_hover = true;
    update();
}

void TOrsenDIBButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    const bool inside = rect().contains(event->position().toPoint());
    m_hover = inside;
    update();
    // Emitted last, so a slot that calls SetDown or reads ShownSlot finds the button already
    // released.
    if (inside)
        emit clicked();
}

// --- slider ------------------------------------------------------------------------

TOrsenDIBSlider::TOrsenDIBSlider(const TOrsenImageList *images, int barSlot, int overlaySlot, int pointerSlot,
                                 TChangeMode mode, QWidget *parent)
    : QWidget(parent), m_images(images), m_barSlot(barSlot), m_overlaySlot(overlaySlot),
      m_pointerSlot(pointerSlot), m_mode(mode)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
}

// The newest limit wins and drags the other along, because qBound needs them in order: with a
// range of 10 to 100, a maximum of 5 makes both limits 5. SetPosition then clamps the old position
// again, which can emit changed in ChangeAlways mode.
void TOrsenDIBSlider::SetMaximum(int maximum)
{
    m_max = maximum;
    if (m_min > m_max)
        m_min = m_max;
    SetPosition(m_position);
    update();
}

void TOrsenDIBSlider::SetMinimum(int minimum)
{
    m_min = minimum;
    if (m_max < m_min)
        m_max = m_min;
    SetPosition(m_position);
    update();
}

void TOrsenDIBSlider::SetPosition(int position)
{
    const int clamped = qBound(m_min, position, m_max);
    // An unchanged position emits nothing, so a slot of changed may set the same value again
    // without looping.
    if (clamped == m_position)
        return;
    m_position = clamped;
    update();
    if (m_mode == ChangeAlways)
        emit changed();
}

void TOrsenDIBSlider::SetOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    update();
}

void TOrsenDIBSlider::SetOverlayOpacity(int opacity)
{
    m_overlayOpacity = qBound(0, opacity, 255);
    update();
}

void TOrsenDIBSlider::SetPointerOpacities(int low, int high)
{
    m_pointerLow = qBound(0, low, 255);
    m_pointerHigh = qBound(0, high, 255);
    update();
}

int TOrsenDIBSlider::length() const
{
    return m_orientation == Qt::Horizontal ? width() : height();
}

// Capped at the slider's own length, so a pointer picture larger than the bar leaves a track of 0,
// not a negative one.
int TOrsenDIBSlider::pointerLength() const
{
    const QImage *pointer = skinSlot(m_images, m_pointerSlot);
    if (!pointer)
        return 0;
    return qMin(m_orientation == Qt::Horizontal ? pointer->width() : pointer->height(), length());
}

// The pointer's start travels over the length less the pointer. With length 200, pointer 20, range
// 0 to 100 and position 50, the track is 180, the start 90 and the centre 100. The product is
// 64-bit because a large range times the track can exceed an int; an empty range puts the pointer
// at the start.
int TOrsenDIBSlider::PointerOffset() const
{
    const qint64 track = qMax(0, length() - pointerLength());
    const qint64 range = qint64(m_max) - m_min;
    const qint64 along = range > 0 ? (qint64(m_position) - m_min) * track / range : 0;
    return int(along) + pointerLength() / 2;
}

// Reverses PointerOffset, with the grab offset taken off to get the pointer's start. On that same
// slider, a mouse at 101 with grab offset 10 gives 91 along, and (9100 + 90) / 180 = 51. Half a
// track is added to round to the nearest position, and a track of at least 1 avoids dividing by
// zero.
int TOrsenDIBSlider::positionAt(const QPoint &point) const
{
    const int coordinate = m_orientation == Qt::Horizontal ? point.x() : point.y();
    const qint64 track = qMax(1, length() - pointerLength());
    const qint64 along = qBound(qint64(0), qint64(coordinate - m_grabOffset), track);
    const qint64 range = qint64(m_max) - m_min;
    return int(m_min + (along * range + track / 2) / track);
}

void TOrsenDIBSlider::setPositionFromUser(int position)
{
    const int before = m_position;
    SetPosition(position);
    // Compares the stored values, so dragging on past the end of the range emits nothing.
    if (m_position != before)
        emit hintChanged();
}

void TOrsenDIBSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QImage *bar = skinSlot(m_images, m_barSlot);
    if (bar)
        painter.drawImage(0, 0, *bar);
    const int centre = PointerOffset();
    if (const QImage *overlay = skinSlot(m_images, m_overlaySlot)) {
        // Keeps the overlay's clip and opacity from the pointer, which would otherwise be cut off
        // at its centre.
        painter.save();
        painter.setOpacity(m_overlayOpacity / 255.0);
        painter.setClipRect(m_orientation == Qt::Horizontal ? QRect(0, 0, centre, height())
                                                            : QRect(0, 0, width(), centre));
        painter.drawImage(0, 0, *overlay);
        painter.restore();
    }
    if (const QImage *pointer = skinSlot(m_images, m_pointerSlot)) {
        painter.setOpacity((m_hover || m_held ? m_pointerHigh : m_pointerLow) / 255.0);
        if (m_orientation == Qt::Horizontal)
            painter.drawImage(centre - pointerLength() / 2, (height() - pointer->height()) / 2, *pointer);
        else
            painter.drawImage((width() - pointer->width()) / 2, centre - pointerLength() / 2, *pointer);
    }
}

void TOrsenDIBSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    const int coordinate = m_orientation == Qt::Horizontal ? at.x() : at.y();
    const int start = PointerOffset() - pointerLength() / 2;
    // Set before the signals below, so their slots already see IsHeld as true.
    m_held = true;
    // Without a pointer picture the length is 0; one pixel still counts as the pointer.
    if (coordinate >= start && coordinate < start + qMax(1, pointerLength())) {
        // Held by the pointer: it keeps its place under the mouse.
        m_grabOffset = coordinate - start;
        emit hintChanged();
    } else {
        // A click on the bar puts the pointer's centre there.
        m_grabOffset = pointerLength() / 2;
        setPositionFromUser(positionAt(at));
        // setPositionFromUser emits only on a move; this also covers a click that leaves the
        // position as it was.
        emit hintChanged();
    }
    update();
}

void TOrsenDIBSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_held)
        setPositionFromUser(positionAt(event->position().toPoint()));
}

void TOrsenDIBSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_held)
        return QWidget::mouseReleaseEvent(event);
    // Cleared first, so slots of both signals see the pointer as let go. In ChangeOnRelease mode
    // changed follows even if the position is the same as before the press.
    m_held = false;
    update();
    emit hintChanged();
    if (m_mode == ChangeOnRelease)
        emit changed();
}

void TOrsenDIBSlider::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void TOrsenDIBSlider::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

// --- container ---------------------------------------------------------------------

TOrsenDIBImageContainer::TOrsenDIBImageContainer(const TOrsenImageList *images, QWidget *parent)
    : QWidget(parent), m_images(images)
{
}

void TOrsenDIBImageContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (const QImage *main = skinSlot(m_images, 0))
        painter.drawImage(0, 0, *main);
    else
        painter.fillRect(rect(), palette().window());
}
