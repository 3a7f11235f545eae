// The extension's wait window on a desktop: a private X server with a window manager
// (openbox), the host program started as the file manager starts it while another program
// (a second process of this test program) holds a write on the library, and the window of
// a program the user clicks meanwhile (another process). The wait window stays above it.
#include "ShellAddTestSupport.h"

#include "database/addtodbwizard/LibraryLockHolder.h"
#include "player/XvfbDisplay.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QWidget>

#include <xcb/xtest.h>

namespace {

const char *const kOtherTitle = "Another program the user clicks";
const char *const kWaitTitle = "Add to Database";

// The other program's window: large, so that whatever lies below it is hidden, and shown
// until the test lets it go.
TEST(ShellWaitAboveHelper, AnotherProgramsWindow)
{
    const QString release = qEnvironmentVariable("ZV_OTHER_WINDOW_RELEASE");
    if (release.isEmpty())
        GTEST_SKIP() << "helper of ShellWaitWindow";
    QWidget window;
    window.setWindowTitle(QLatin1String(kOtherTitle));
    window.resize(760, 520);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(release) && waited.elapsed() < 300000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The frames the window manager put around the windows, bottom to top.
int stackIndex(const QList<orsentest::ShownWindow> &windows, const char *title)
{
    for (int i = 0; i < windows.size(); ++i)
        if (windows.at(i).Title == QLatin1String(title))
            return i;
    return -1;
}

QString describe(const QList<orsentest::ShownWindow> &windows)
{
    QStringList out;
    for (const orsentest::ShownWindow &window : windows)
        out << QStringLiteral("\"%1\" at %2,%3 %4x%5")
                   .arg(window.Title)
                   .arg(window.Frame.x())
                   .arg(window.Frame.y())
                   .arg(window.Frame.width())
                   .arg(window.Frame.height());
    return out.join(QStringLiteral(" < "));
}

// A click with the first button at a place of the screen, as the user's mouse makes it.
bool clickAt(const QString &display, const QPoint &place)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return false;
    const xcb_window_t root = orsentest::xdisplay::rootOf(connection);
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(place.x()),
                        int16_t(place.y()), 0);
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    return orsentest::xdisplay::carriedOut(connection);
}

// The title of the window that has the focus, as the window manager names it on the root.
QString activeTitle(const QString &display)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return QString();
    quint32 active = XCB_WINDOW_NONE;
    if (!orsentest::xdisplay::cardinal(connection, orsentest::xdisplay::rootOf(connection),
                                       orsentest::xdisplay::atom(connection, "_NET_ACTIVE_WINDOW"), &active) ||
        active == XCB_WINDOW_NONE)
        return QString();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, active, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024), nullptr);
    const auto free = qScopeGuard([reply] { std::free(reply); });
    if (!reply || reply->type == XCB_ATOM_NONE)
        return QString();
    return QString::fromLatin1(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

class ShellWaitWindow : public shellexttest::ShellAddTest {};

} // namespace

// The library is held when the command starts; its wait window comes up, and the user
// clicks the window of another program (the one that writes, as often as not): the wait
// window stays above it, so the user still sees what the command waits for.
TEST_F(ShellWaitWindow, StaysAboveTheWindowTheUserClicksWhileItWaits)
{
    zvtest::XvfbServer server;
    const QString display = server.Start(QStringLiteral("800x600x24"));
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    orsentest::DesktopWindowManager windowManager;
    if (const QString why = windowManager.Start(display); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    const QString library = Home->file(QStringLiteral("data/dbe.zdf"));
    const QString songFile = song(QStringLiteral("a.mp3"), "Album", 1);
    locktest::TLockHolder holder;
    ASSERT_TRUE(holder.Hold(library, Home->path()));

    QProcessEnvironment env = shellexttest::hostEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    const QString release = Home->file(QStringLiteral("other-window-done"));
    QProcess other;
    QProcessEnvironment otherEnv = env;
    otherEnv.insert(QStringLiteral("ZV_OTHER_WINDOW_RELEASE"), release);
    other.setProcessEnvironment(otherEnv);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ShellWaitAboveHelper.AnotherProgramsWindow")});
    QProcess host;
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    const auto end = qScopeGuard([&] {
        zvtest::writeAll(release, "done");
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(30000);
        }
        other.waitForFinished(30000);
    });
    ASSERT_TRUE(waitUntil(
        [&] { return stackIndex(orsentest::ShownWindows(display), kOtherTitle) >= 0; }, 60000))
        << describe(orsentest::ShownWindows(display)).toStdString() << other.readAll().toStdString();

    host.start(shellexttest::hostProgram(), {QStringLiteral("add-files"), songFile});
    ASSERT_TRUE(host.waitForStarted(30000));
    ASSERT_TRUE(waitUntil([&] { return stackIndex(orsentest::ShownWindows(display), kWaitTitle) >= 0; }, 60000))
        << describe(orsentest::ShownWindows(display)).toStdString() << " host "
        << int(host.state()) << ' ' << host.exitCode() << ' ' << host.readAll().toStdString();

    // Once the window manager gave it the focus, a click on the other program's window,
    // where the wait window is not; it takes the focus (the user would click again if it
    // did not).
    ASSERT_TRUE(waitUntil([&] { return activeTitle(display) == QLatin1String(kWaitTitle); }, 30000))
        << activeTitle(display).toStdString();
    QList<orsentest::ShownWindow> windows = orsentest::ShownWindows(display);
    const QRect otherFrame = windows.at(stackIndex(windows, kOtherTitle)).Frame;
    const QRect waitFrame = windows.at(stackIndex(windows, kWaitTitle)).Frame;
    QPoint place;
    for (const QPoint candidate : {otherFrame.topLeft() + QPoint(40, 60), otherFrame.bottomRight() - QPoint(40, 40),
                                   otherFrame.bottomLeft() + QPoint(40, -40)})
        if (otherFrame.contains(candidate) && !waitFrame.contains(candidate))
            place = candidate;
    ASSERT_FALSE(place.isNull()) << describe(windows).toStdString();
    bool focused = false;
    for (int click = 0; click < 5 && !focused; ++click) {
        ASSERT_TRUE(clickAt(display, place));
        focused = waitUntil([&] { return activeTitle(display) == QLatin1String(kOtherTitle); }, 2000);
    }
    ASSERT_TRUE(focused) << activeTitle(display).toStdString();
    // What the window manager does with the click is done.
    QThread::msleep(500);

    windows = orsentest::ShownWindows(display);
    EXPECT_GT(stackIndex(windows, kWaitTitle), stackIndex(windows, kOtherTitle)) << describe(windows).toStdString();
    EXPECT_EQ(host.state(), QProcess::Running) << "the command still waits";
}
