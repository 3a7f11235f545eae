#include "WindowFit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

template <typename T> using XReply = std::unique_ptr<T, decltype(&std::free)>;

// The X server's connection, when the application runs on one.
xcb_connection_t *xConnection()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Where the X server has a window: its inside on the screen, and the frame around it (the
// root window's child that holds it, against the inside; none while the window is bare or
// the frame not yet around it). Off X, or for a window not made yet, nothing.
struct ServerPlace {
    QRect Inside;
    QMargins Frame;
};

std::optional<ServerPlace> serverPlace(const QWidget *window)
{
    xcb_connection_t *connection = xConnection();
    const QWindow *handle = window->windowHandle();
    if (!connection || !handle || !handle->handle() || handle->devicePixelRatio() != 1.0)
        return std::nullopt;
    const auto xWindow = static_cast<xcb_window_t>(handle->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_get_geometry_cookie_t sizeAsked = xcb_get_geometry(connection, xWindow);
    const xcb_translate_coordinates_cookie_t cornerAsked =
        xcb_translate_coordinates(connection, xWindow, root, 0, 0);
    const XReply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(connection, sizeAsked, nullptr),
                                                &std::free);
    const XReply<xcb_translate_coordinates_reply_t> corner(
        xcb_translate_coordinates_reply(connection, cornerAsked, nullptr), &std::free);
    if (!size || !corner)
        return std::nullopt;
    ServerPlace place{QRect(corner->dst_x, corner->dst_y, size->width, size->height), {}};
    xcb_window_t outer = xWindow;
    for (int depth = 0; depth < 8; ++depth) {
        const XReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, outer), nullptr), &std::free);
        if (!tree)
            return std::nullopt;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            break;
        outer = tree->parent;
    }
    if (outer == xWindow)
        return place;
    const XReply<xcb_get_geometry_reply_t> frame(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, outer), nullptr), &std::free);
    if (!frame)
        return std::nullopt;
    const QRect around(frame->x, frame->y, frame->width + 2 * frame->border_width,
                       frame->height + 2 * frame->border_width);
    if (around.contains(place.Inside))
        place.Frame =
            QMargins(place.Inside.left() - around.left(), place.Inside.top() - around.top(),
                     around.right() - place.Inside.right(), around.bottom() - place.Inside.bottom());
    return place;
}

// The buttons of the pointer held down now, and where it stands on the screen; none off X.
struct PointerState {
    quint16 Buttons = 0;
    QPoint Place;
};

std::optional<PointerState> pointerState()
{
    xcb_connection_t *connection = xConnection();
    if (!connection)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const XReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr), &std::free);
    if (!pointer)
        return std::nullopt;
    constexpr quint16 kButtons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 |
                                 XCB_KEY_BUT_MASK_BUTTON_3 | XCB_KEY_BUT_MASK_BUTTON_4 |
                                 XCB_KEY_BUT_MASK_BUTTON_5;
    return PointerState{quint16(pointer->mask & kButtons), QPoint(pointer->root_x, pointer->root_y)};
}

// The frame the window manager put around the window, once it has framed it; none before. The
// toolkit's window keeps it (its widget takes its own copy only as the window moves, so a
// window framed where it stood keeps none there); what the toolkit read of a frame not yet
// around the window (a slow window manager had not sized it) is taken from the X server.
QMargins reportedFrame(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    const QMargins frame = handle && handle->handle() ? handle->frameMargins() : QMargins();
    if (frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0)
        return frame;
    const std::optional<ServerPlace> place = serverPlace(window);
    return place ? place->Frame : QMargins();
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

bool made(const QWidget *window)
{
    return window->testAttribute(Qt::WA_WState_Created) && window->windowHandle();
}

// Made, the window's inside stands where the toolkit has it, the frame around it; before, a
// place given waits as its frame's corner (pos()), to be applied on showing.
QRect outerRect(const QWidget *window, const Frame &frame)
{
    if (made(window))
        return window->geometry().marginsAdded(frame.Margins);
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

// Moves the window's frame to corner. A window made is placed by its inside, the frame around
// it (the frame it has, or the one expected of it until it is framed): the toolkit's widget
// places a frame's corner by its own copy of the frame, which may lag.
void moveFrame(QWidget *window, const Frame &frame, const QPoint &corner)
{
    if (!made(window)) {
        window->move(corner);
        return;
    }
    window->setGeometry(QRect(corner + QPoint(frame.Margins.left(), frame.Margins.top()), window->size()));
}

void apply(QWidget *window, const Frame &frame, const QRect &from, const QRect &to, bool withPlace)
{
    if (to.size() != from.size())
        window->resize(to.size().shrunkBy(frame.Margins));
    if (withPlace && to.topLeft() != from.topLeft())
        moveFrame(window, frame, to.topLeft());
}

// The toolkit's idea of where a window stands follows what the window manager tells it, and
// what the program asked for last; a slow window manager may leave it with a place the window
// left long ago (the notice of a later move never came), or with a request it answered with an
// earlier one. The window is told where the X server has it: true when that differed.
bool catchUp(QWidget *window)
{
    if (!fitted(window) || !window->isVisible())
        return false;
    const std::optional<ServerPlace> place = serverPlace(window);
    if (!place || place->Inside == window->geometry())
        return false;
    window->setGeometry(place->Inside);
    return true;
}

// Places a window again while it is being placed: once the window manager has framed it (until
// then its frame was only expected, if known at all), and whenever the window manager moves or
// resizes it, or the window it is placed beside, until both have stood still for a moment; then
// once more. A slow window manager answers late, and what it does with an earlier request may
// come after the program's later one.
//
// A user who takes hold of either window (a pointer button pressed on it since the watch began:
// a drag of its title bar or its edge) ends the placing there: what the user does with it is the
// user's, and a window manager tells of a drag only once it is over, when it could no longer be
// told from its own moves. Once the user let go and the window stands, a drop that left part of
// it off the screen is fitted back inside, as every place is.
class PlacementWatch : public QObject {
public:
    static constexpr const char *kName = "WindowFitPlacementWatch";
    // Still this long after the window manager's last move: the windows stand.
    static constexpr int kStillMs = 1000;
    // Against a window manager that never lets a window stand where it is put.
    static constexpr int kMostRuns = 40;
    // A window not framed by then stays bare (no window manager, or one that leaves it so).
    static constexpr int kFramingMs = 10000;
    static constexpr int kFramingLookMs = 50;
    // A drag lasts longer than this.
    static constexpr int kHandLookMs = 25;
    // Let go of, the window stands where it is for this many looks: the drop is over.
    static constexpr int kDropStillLooks = 4;

    // The window is being placed now: its watch places it again as it changes.
    static bool Placing(const QWidget *window)
    {
        const auto *watch = static_cast<const PlacementWatch *>(
            window->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
        return watch && watch->m_again &&
               (watch->m_still.isActive() || watch->m_framing.isActive() || watch->m_pending);
    }

    // Replaces what the window's watch does, and watches anew.
    static void Remember(QWidget *window, const Frame &frame, std::function<void()> again,
                         QWidget *beside = nullptr)
    {
        auto *watch = static_cast<PlacementWatch *>(
            window->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
        // Only a window manager on an X server moves a window the program placed; elsewhere
        // (offscreen, or a desktop that does not let programs place windows) nothing answers late.
        if (!decorated(window) || !xConnection()) {
            if (watch)
                watch->end();
            return;
        }
        if (!watch)
            watch = new PlacementWatch(window);
        watch->m_again = std::move(again);
        if (watch->m_beside != beside) {
            if (watch->m_beside)
                watch->m_beside->removeEventFilter(watch);
            watch->m_beside = beside;
            if (beside)
                beside->installEventFilter(watch);
        }
        // A run of the watch's own places the window again: it goes on counting.
        if (!watch->m_running) {
            watch->m_runs = 0;
            watch->m_framed = frame.Known;
            // Buttons held already (the click that opened the window) are no hold on it.
            const std::optional<PointerState> pointer = pointerState();
            watch->m_heldBefore = pointer ? pointer->Buttons : 0;
            watch->m_dropping = false;
            watch->m_hand.start();
        }
        if (watch->m_framed) {
            watch->m_still.start();
        } else if (xConnection()) {
            // Framing changes neither the window's place nor its size: it is looked for.
            watch->m_framingSince.start();
            watch->m_framing.start();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_again)
            return false;
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (userHolds())
                userTookHold();
            else if (framed())
                again();
            break;
        case QEvent::Hide:
            if (watched == m_window)
                end();
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit PlacementWatch(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
        m_still.setSingleShot(true);
        m_still.setInterval(kStillMs);
        connect(&m_still, &QTimer::timeout, this, &PlacementWatch::stood);
        m_framing.setInterval(kFramingLookMs);
        connect(&m_framing, &QTimer::timeout, this, [this] {
            if (!m_again || m_framingSince.hasExpired(kFramingMs))
                m_framing.stop();
            else if (framed())
                again();
        });
        m_hand.setInterval(kHandLookMs);
        connect(&m_hand, &QTimer::timeout, this, [this] {
            if (m_dropping)
                lookAtDrop();
            else if (userHolds())
                userTookHold();
        });
    }

    // A pointer button pressed since the watch began, held on either window as the X server has it.
    bool userHolds()
    {
        const std::optional<PointerState> pointer = pointerState();
        if (!pointer)
            return false;
        m_heldBefore &= pointer->Buttons;
        if (!(pointer->Buttons & ~m_heldBefore))
            return false;
        const auto under = [&pointer](const QWidget *window) {
            const std::optional<ServerPlace> place = window ? serverPlace(window) : std::nullopt;
            return place && place->Inside.marginsAdded(place->Frame).contains(pointer->Place);
        };
        return under(m_window) || (m_beside && under(m_beside->window()));
    }

    // The placing ends; the hand is watched until it lets go.
    void userTookHold()
    {
        end();
        m_dropping = true;
        m_dropLooks = 0;
        m_dropStands = QRect();
        m_hand.start();
    }

    // Once the user let go and the window stands still, it is fitted inside the screen.
    void lookAtDrop()
    {
        const std::optional<PointerState> pointer = pointerState();
        if (!pointer || !m_window->isVisible()) {
            end();
            return;
        }
        m_heldBefore &= pointer->Buttons;
        const std::optional<ServerPlace> place = serverPlace(m_window);
        const QRect stands = place ? place->Inside.marginsAdded(place->Frame) : QRect();
        if ((pointer->Buttons & ~m_heldBefore) || stands != m_dropStands) {
            m_dropStands = stands;
            m_dropLooks = 0;
            return;
        }
        if (++m_dropLooks < kDropStillLooks)
            return;
        end();
        catchUp(m_window);
        WindowFit::FitToScreen(m_window);
    }

    bool framed() const { return m_window->isVisible() && !reportedFrame(m_window).isNull(); }

    // After what the window manager does with the windows right now, once.
    void again()
    {
        m_framing.stop();
        m_framed = true;
        m_still.start();
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            run();
        });
    }

    void run()
    {
        if (!m_again || !m_window->isVisible())
            return;
        if (userHolds()) {
            userTookHold();
            return;
        }
        if (++m_runs > kMostRuns) {
            end();
            return;
        }
        m_running = true;
        const std::function<void()> place = m_again;
        place();
        m_running = false;
    }

    // Both windows stood still: a last look, and the watch ends unless that moved either.
    void stood()
    {
        if (userHolds()) {
            userTookHold();
            return;
        }
        const auto rects = [this] {
            return std::pair(WindowFit::FrameRect(m_window),
                             m_beside ? WindowFit::FrameRect(m_beside->window()) : QRect());
        };
        // Both as the X server has them, first.
        const bool caughtUp = catchUp(m_window);
        const bool behind = (m_beside && catchUp(m_beside->window())) || caughtUp;
        const auto before = rects();
        run();
        if (m_again && (behind || rects() != before))
            m_still.start();
        else if (m_again)
            end();
    }

    void end()
    {
        m_again = {};
        m_still.stop();
        m_framing.stop();
        m_hand.stop();
        m_dropping = false;
        if (m_beside)
            m_beside->removeEventFilter(this);
        m_beside = nullptr;
    }

    QWidget *m_window;
    QPointer<QWidget> m_beside;
    std::function<void()> m_again;
    QTimer m_still;
    QTimer m_framing;
    QTimer m_hand;
    QElapsedTimer m_framingSince;
    quint16 m_heldBefore = 0;
    // The user took hold of the window and has not let it stand since.
    bool m_dropping = false;
    int m_dropLooks = 0;
    QRect m_dropStands;
    // The window manager has framed the window: its moves from here on are its answers.
    bool m_framed = false;
    bool m_pending = false;
    bool m_running = false;
    int m_runs = 0;
};

// A shown window the program made larger (a step that needs more room, a section shown, a
// longer text: its layout raised its minimum, and the toolkit grew it from its top left corner)
// is fitted on the screen it stood on, as at its opening. What the window manager or the user
// does to a window's size comes from the window system and is theirs; a window being placed is
// its placing's.
class Fitter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow())
            return false;
        if (event->type() == QEvent::Show) {
            // A place the program chose is kept inside the screen; one it did not choose is the
            // window manager's, or the toolkit's, which centres a dialog on its owner next.
            WindowFit::FitToScreen(window, window->testAttribute(Qt::WA_Moved));
        } else if (event->type() == QEvent::Resize && !event->spontaneous() && window->isVisible()) {
            const auto *resize = static_cast<const QResizeEvent *>(event);
            const QSize before = resize->oldSize();
            if (before.isValid() &&
                (resize->size().width() > before.width() || resize->size().height() > before.height()))
                grew(window, before);
        }
        return false;
    }

private:
    // Fitted once the growing is done (a layout grows a window while it lays it out), on the
    // screen it stood on before the first step.
    void grew(QWidget *window, const QSize &before)
    {
        if (m_grown.contains(window))
            return;
        const QRect frame = WindowFit::FrameRect(window);
        m_grown.insert(window,
                       QRect(frame.topLeft(), before.grownBy(WindowFit::FrameMargins(window))).center());
        QTimer::singleShot(0, this, [this, key = window, window = QPointer<QWidget>(window)] {
            const QPoint centre = m_grown.take(key);
            if (window && window->isVisible() && !PlacementWatch::Placing(window))
                WindowFit::FitGrown(window, centre);
        });
    }

    QHash<QWidget *, QPoint> m_grown;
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
    // A size below the minimum (stored under another language or font) is one the window takes
    // only once placed: it is raised first, so that the window is placed at the size it has.
    const int width =
        std::min(std::max(frame.width(), minimum.width()), std::max(area.width(), minimum.width()));
    const int height =
        std::min(std::max(frame.height(), minimum.height()), std::max(area.height(), minimum.height()));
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
    PlacementWatch::Remember(window, frame, [window] { FitToScreen(window, true); });
}

void WindowFit::FitGrown(QWidget *window, const QPoint &stood)
{
    if (!fitted(window))
        return;
    QScreen *screen = QGuiApplication::screenAt(stood);
    const QRect area = screen ? screen->availableGeometry() : AvailableArea(window);
    const Frame frame = frameOf(window);
    const QRect outer = outerRect(window, frame);
    apply(window, frame, outer, FittedFrame(outer, minimumFrame(window, frame), area), true);
    PlacementWatch::Remember(window, frame, [window] { FitToScreen(window, true); });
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
    PlacementWatch::Remember(window, frame, [window, corner, size] { PlaceAt(window, corner, size); });
}

void WindowFit::PlaceBeside(QWidget *window, QWidget *owner)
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
    PlacementWatch::Remember(
        window, frame, [window, owner = QPointer<QWidget>(owner)] { PlaceBeside(window, owner); },
        owner->window());
}

void WindowFit::CentreOn(QWidget *window, QWidget *owner)
{
    if (!fitted(window))
        return;
    QWidget *other = owner ? owner->window() : nullptr;
    if (!other || other == window || !other->isVisible()) {
        FitToScreen(window);
        return;
    }
    const Frame frame = frameOf(window);
    const QRect outer = outerRect(window, frame);
    QRect centred(QPoint(), outer.size());
    centred.moveCenter(FrameRect(other).center());
    apply(window, frame, outer, FittedFrame(centred, minimumFrame(window, frame), AvailableArea(other)),
          true);
    PlacementWatch::Remember(
        window, frame, [window, owner = QPointer<QWidget>(other)] { CentreOn(window, owner); }, other);
}

void WindowFit::KeepApart(QWidget *window, QWidget *owner)
{
    if (!fitted(window))
        return;
    const Frame frame = frameOf(window);
    fitToScreen(window, frame, true);
    PlacementWatch::Remember(
        window, frame, [window, owner = QPointer<QWidget>(owner)] { KeepApart(window, owner); },
        owner ? owner->window() : nullptr);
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
