#include "DesktopColormap.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

class ColormapSharer : public QObject {
public:
    explicit ColormapSharer(xcb_connection_t *connection) : QObject(qApp), m_connection(connection)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        m_visual = screen->root_visual;
        m_colormap = screen->default_colormap;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto *window = qobject_cast<QWindow *>(watched))
                share(static_cast<xcb_window_t>(window->winId()));
        }
        return false;
    }

    void share(xcb_window_t window) const
    {
        // A window of another visual (one with an alpha channel) needs its own colormap.
        const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(m_connection, window);
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(m_connection, cookie, nullptr), &std::free);
        if (!attributes || attributes->visual != m_visual || attributes->colormap == m_colormap)
            return;
        const uint32_t colormap = m_colormap;
        xcb_change_window_attributes(m_connection, window, XCB_CW_COLORMAP, &colormap);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection;
    xcb_visualid_t m_visual = 0;
    xcb_colormap_t m_colormap = 0;
};

} // namespace

void DesktopColormap::Install()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    // Once per application: the sharer goes with it.
    static QPointer<ColormapSharer> sharer;
    if (!x11 || !x11->connection() || sharer)
        return;
    sharer = new ColormapSharer(x11->connection());
    application->installEventFilter(sharer);
    // Windows that stand already (a splash, say) take it too.
    for (QWindow *window : QGuiApplication::allWindows())
        if (window->handle())
            sharer->share(static_cast<xcb_window_t>(window->winId()));
}
