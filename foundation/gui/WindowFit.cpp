#include "WindowFit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace {

// The frame the toolkit reports around the window: the window manager's, once it has framed
// the window; none before.
QMargins reportedFrame(const QWidget *window)
{
    const QRect inside = window->geometry();
    const QRect outside = window->frameGeometry();
    return QMargins(inside.left() - outside.left(), inside.top() - outside.top(),
                    outside.right() - inside.right(), outside.bottom() - inside.bottom());
}

// The windows a window manager gives a title bar and borders.
bool decorated(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return (type == Qt::Window || type == Qt::Dialog) &&
           !window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

struct Frame {
    QMargins Margins;
    // The window manager's own frame of this window, not one expected of it.
    bool Known = false;
};

Frame frameOf(const QWidget *window)
{
    if (const QMargins reported = reportedFrame(window); !reported.isNull())
        return {reported, true};
    if (!decorated(window))
        return {};
    // A window manager frames the program's windows alike: the owner's frame first.
    QList<const QWidget *> others;
    if (const QWidget *owner = window->parentWidget())
        others << owner->window();
    for (const QWidget *other : QApplication::topLevelWidgets())
        others << other;
    for (const QWidget *other : others) {
        if (other == window || !other->isVisible() || !decorated(other))
            continue;
        if (const QMargins reported = reportedFrame(other); !reported.isNull())
            return {reported, false};
    }
    return {};
}

// The smallest size the window keeps, with its frame: the minimum its program gives it, else its
// layout's (which the layout makes the window's own once it is active). A layout's wish beyond a
// minimum the program gave (a main window whose side bars scroll) does not count.
QSize minimumFrame(QWidget *window, const Frame &frame)
{
    if (QLayout *layout = window->layout())
        layout->activate();
    return window->minimumSize().grownBy(frame.Margins);
}

// A window's pos() is its frame's position, also while a move waits to be applied on showing;
// frameGeometry() is not, until the window stands.
QRect outerRect(const QWidget *window, const Frame &frame)
{
    return QRect(window->pos(), window->size().grownBy(frame.Margins));
}

bool fitted(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
        return false;
    return !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// Moves the window's frame to corner.
void moveFrame(QWidget *window, const Frame &frame, const QPoint &corner)
{
    // A window that exists but is not framed yet is placed by its inside: the frame comes around it.
    const bool byInside = !frame.Known && window->testAttribute(Qt::WA_WState_Created);
    window->move(byInside ? corner + QPoint(frame.Margins.left(), frame.Margins.top()) : corner);
}

void apply(QWidget *window, const Frame &frame, const QRect &from, const QRect &to, bool withPlace)
{
    if (to.size() != from.size())
        window->resize(to.size().shrunkBy(frame.Margins));
    if (withPlace && to.topLeft() != from.topLeft())
        moveFrame(window, frame, to.topLeft());
}

// Places a window again once the window manager has framed it, as it was placed last: until
// then its frame was only expected, if known at all.
class FrameWatch : public QObject {
public:
    static constexpr const char *kName = "WindowFitFrameWatch";

    // Replaces what the window's watch does; nothing to do once its frame is known.
    static void Remember(QWidget *window, const Frame &frame, std::function<void()> again)
    {
        auto *watch = static_cast<FrameWatch *>(
            window->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
        if (frame.Known || !decorated(window)) {
            if (watch)
                watch->m_again = {};
            return;
        }
        if (!watch)
            watch = new FrameWatch(window);
        watch->m_again = std::move(again);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
            if (m_again && !reportedFrame(window).isNull()) {
                // After what the window manager does with the window right now.
                QTimer::singleShot(0, window, [window, again = std::exchange(m_again, {})] {
                    if (window->isVisible())
                        again();
                });
            }
            break;
        case QEvent::Hide:
            m_again = {};
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit FrameWatch(QWidget *window) : QObject(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

    std::function<void()> m_again;
};

class Fitter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            // A place the program chose is kept inside the screen; one it did not choose is the
            // window manager's, or the toolkit's, which centres a dialog on its owner next.
            if (window->isWindow())
                WindowFit::FitToScreen(window, window->testAttribute(Qt::WA_Moved));
        }
        return false;
    }
};

void fitToScreen(QWidget *window, const Frame &frame, bool withPlace)
{
    const QRect outer = outerRect(window, frame);
    apply(window, frame, outer,
          WindowFit::FittedFrame(outer, minimumFrame(window, frame), WindowFit::AvailableArea(window)),
          withPlace);
}

// The room on each side of beside within area, in the order they are tried, and the corner of
// a window of size there.
struct Side {
    QRect Room;
    QPoint Place;
};

std::array<Side, 4> sidesOf(const QRect &beside, const QRect &area, const QSize &size)
{
    return {{
        {QRect(QPoint(beside.right() + 1, area.top()), area.bottomRight()),
         QPoint(beside.right() + 1, beside.top())},
        {QRect(QPoint(area.left(), beside.bottom() + 1), area.bottomRight()),
         QPoint(beside.left(), beside.bottom() + 1)},
        {QRect(area.topLeft(), QPoint(beside.left() - 1, area.bottom())),
         QPoint(beside.left() - size.width(), beside.top())},
        {QRect(area.topLeft(), QPoint(area.right(), beside.top() - 1)),
         QPoint(beside.left(), beside.top() - size.height())},
    }};
}

bool fits(const QRect &room, const QSize &minimum)
{
    return room.width() >= minimum.width() && room.height() >= minimum.height();
}

bool roomBeside(const QRect &beside, const QRect &area, const QSize &minimum)
{
    const auto sides = sidesOf(beside, area, minimum);
    return std::any_of(sides.cbegin(), sides.cend(),
                       [&](const Side &side) { return fits(side.Room, minimum); });
}

// Places the window on the first side of beside with room for it; false when none has.
bool placeBeside(QWidget *window, const Frame &frame, const QRect &beside, const QRect &area)
{
    const QRect outer = outerRect(window, frame);
    const QSize minimum = minimumFrame(window, frame);
    for (const Side &side : sidesOf(beside, area, outer.size())) {
        if (fits(side.Room, minimum)) {
            apply(window, frame, outer,
                  WindowFit::FittedFrame(QRect(side.Place, outer.size()), minimum, side.Room), true);
            return true;
        }
    }
    return false;
}

} // namespace

QRect WindowFit::FittedFrame(const QRect &frame, const QSize &minimum, const QRect &area)
{
    if (!area.isValid())
        return frame;
    // Only ever smaller: a window the program made smaller than its minimum stays as it is.
    const int width = std::min(frame.width(), std::max(area.width(), minimum.width()));
    const int height = std::min(frame.height(), std::max(area.height(), minimum.height()));
    int left = std::min(frame.left(), area.left() + area.width() - width);
    int top = std::min(frame.top(), area.top() + area.height() - height);
    left = std::max(left, area.left());
    top = std::max(top, area.top());
    return QRect(left, top, width, height);
}

QMargins WindowFit::FrameMargins(const QWidget *window)
{
    return frameOf(window).Margins;
}

QRect WindowFit::FrameRect(const QWidget *window)
{
    return outerRect(window, frameOf(window));
}

QRect WindowFit::AvailableArea(const QWidget *window)
{
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *placed = QGuiApplication::screenAt(FrameRect(window).center());
    // Where the program put the window counts first; a window it did not place opens by its owner.
    QScreen *screen = window->testAttribute(Qt::WA_Moved) ? placed : nullptr;
    if (!screen && owner)
        screen = owner->screen();
    if (!screen)
        screen = placed ? placed : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void WindowFit::FitToScreen(QWidget *window, bool withPlace)
{
    if (!fitted(window))
        return;
    const Frame frame = frameOf(window);
    fitToScreen(window, frame, withPlace);
    // Framed, the window stands where the toolkit or the window manager put it: now its place is known.
    FrameWatch::Remember(window, frame, [window] { FitToScreen(window, true); });
}

void WindowFit::PlaceAt(QWidget *window, const QPoint &corner, const QSize &size)
{
    if (!fitted(window))
        return;
    const Frame frame = frameOf(window);
    const QRect wanted(corner, size.grownBy(frame.Margins));
    QScreen *screen = QGuiApplication::screenAt(wanted.center());
    const QRect area = screen ? screen->availableGeometry() : AvailableArea(window);
    apply(window, frame, outerRect(window, frame), FittedFrame(wanted, minimumFrame(window, frame), area),
          true);
    FrameWatch::Remember(window, frame, [window, corner, size] { PlaceAt(window, corner, size); });
}

void WindowFit::PlaceBeside(QWidget *window, const QWidget *owner)
{
    if (!fitted(window))
        return;
    if (!owner) {
        FitToScreen(window);
        return;
    }
    const Frame frame = frameOf(window);
    const QRect area = AvailableArea(owner->window());
    const QRect beside = FrameRect(owner->window());
    if (!placeBeside(window, frame, beside, area)) {
        const QRect outer = outerRect(window, frame);
        apply(window, frame, outer,
              FittedFrame(QRect(beside.topLeft(), outer.size()), minimumFrame(window, frame), area), true);
    }
    FrameWatch::Remember(window, frame,
                         [window, owner = QPointer<const QWidget>(owner)] { PlaceBeside(window, owner); });
}

void WindowFit::KeepApart(QWidget *window, QWidget *owner)
{
    if (!fitted(window))
        return;
    const Frame frame = frameOf(window);
    fitToScreen(window, frame, true);
    FrameWatch::Remember(window, frame,
                         [window, owner = QPointer<QWidget>(owner)] { KeepApart(window, owner); });
    QWidget *other = owner ? owner->window() : nullptr;
    if (!other || other == window || !other->isVisible() || !fitted(other))
        return;
    QRect beside = FrameRect(other);
    if (!outerRect(window, frame).intersects(beside))
        return;
    const QRect area = AvailableArea(other);
    const QSize minimum = minimumFrame(window, frame);
    if (!roomBeside(beside, area, minimum)) {
        // The owner at an edge of the area leaves the room whole on its other side: the nearest
        // such edge.
        const std::array<QPoint, 4> corners{{
            {beside.left(), area.top()},
            {beside.left(), area.bottom() + 1 - beside.height()},
            {area.left(), beside.top()},
            {area.right() + 1 - beside.width(), beside.top()},
        }};
        std::optional<QRect> nearest;
        for (const QPoint &corner : corners) {
            const QRect moved(corner, beside.size());
            if (!area.contains(moved) || !roomBeside(moved, area, minimum))
                continue;
            const auto distance = [&](const QRect &r) {
                return (r.topLeft() - beside.topLeft()).manhattanLength();
            };
            if (!nearest || distance(moved) < distance(*nearest))
                nearest = moved;
        }
        if (!nearest)
            return;
        moveFrame(other, frameOf(other), nearest->topLeft());
        beside = *nearest;
    }
    placeBeside(window, frame, beside, area);
}

void WindowFit::Install()
{
    static QPointer<Fitter> fitter;
    if (fitter || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    fitter = new Fitter(qApp);
    qApp->installEventFilter(fitter);
}
