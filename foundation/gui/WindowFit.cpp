#include "WindowFit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace {

// The window manager's frame around the window, once it is known.
QSize frameMargins(const QWidget *window)
{
    return window->frameSize() - window->size();
}

// The smallest size the window keeps: the minimum its program gives it, else its layout's
// (which the layout makes the window's own once it is active). A layout's wish beyond a minimum
// the program gave (a main window whose side bars scroll) does not count.
QSize minimumFrame(QWidget *window)
{
    if (QLayout *layout = window->layout())
        layout->activate();
    return window->minimumSize() + frameMargins(window);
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

void apply(QWidget *window, const QRect &frame, const QRect &target, bool withPlace)
{
    if (target.size() != frame.size())
        window->resize(target.size() - frameMargins(window));
    if (withPlace && target.topLeft() != frame.topLeft())
        window->move(target.topLeft());
}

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

// A window's pos() is its frame's position, also while a move waits to be applied on showing;
// frameGeometry() is not, until the window stands.
QRect WindowFit::FrameRect(const QWidget *window)
{
    return QRect(window->pos(), window->frameSize());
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
    const QRect frame = FrameRect(window);
    apply(window, frame, FittedFrame(frame, minimumFrame(window), AvailableArea(window)), withPlace);
}

void WindowFit::PlaceBeside(QWidget *window, const QWidget *owner)
{
    if (!fitted(window))
        return;
    if (!owner) {
        FitToScreen(window);
        return;
    }
    const QRect area = AvailableArea(owner->window());
    const QRect beside = owner->window()->frameGeometry();
    const QRect frame = FrameRect(window);
    const QSize minimum = minimumFrame(window);
    struct Side {
        QRect Room;
        QPoint Place;
    };
    // The room on each side of the owner within the area, and the window's corner there.
    const std::array<Side, 4> sides{{
        {QRect(QPoint(beside.right() + 1, area.top()), area.bottomRight()),
         QPoint(beside.right() + 1, beside.top())},
        {QRect(QPoint(area.left(), beside.bottom() + 1), area.bottomRight()),
         QPoint(beside.left(), beside.bottom() + 1)},
        {QRect(area.topLeft(), QPoint(beside.left() - 1, area.bottom())),
         QPoint(beside.left() - frame.width(), beside.top())},
        {QRect(area.topLeft(), QPoint(area.right(), beside.top() - 1)),
         QPoint(beside.left(), beside.top() - frame.height())},
    }};
    for (const Side &side : sides) {
        if (side.Room.width() >= minimum.width() && side.Room.height() >= minimum.height()) {
            apply(window, frame, FittedFrame(QRect(side.Place, frame.size()), minimum, side.Room), true);
            return;
        }
    }
    apply(window, frame, FittedFrame(QRect(beside.topLeft(), frame.size()), minimum, area), true);
}

void WindowFit::Install()
{
    static QPointer<Fitter> fitter;
    if (fitter || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    fitter = new Fitter(qApp);
    qApp->installEventFilter(fitter);
}
