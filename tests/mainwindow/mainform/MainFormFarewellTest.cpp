// The program itself on an X server of its own: closing its window shows the farewell
// box, whose title the desktop reads as the box gives it.
#include "foundation/core/AccountSetup.h"
#include "foundation/core/RegZelvar.h"
#include "platform/KeyStore.h"
#include "player/XvfbDisplay.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

using orsentest::xdisplay::atom;

// The shown window on the display whose title starts with the text; 0 when none is.
xcb_window_t shownWindowTitled(const QString &display, const QString &start)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    xcb_window_t found = XCB_WINDOW_NONE;
    if (!xcb_connection_has_error(connection)) {
        const xcb_atom_t name = atom(connection, "_NET_WM_NAME");
        const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(
            connection, xcb_query_tree(connection, orsentest::xdisplay::rootOf(connection)), nullptr);
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
                // The toolkit titles a window as it makes it, before it is shown: a close asked
                // of it then is none a user could ask.
                xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, children[i]), nullptr);
                const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
                if (!shown)
                    continue;
                xcb_get_property_reply_t *title = xcb_get_property_reply(
                    connection, xcb_get_property(connection, 0, children[i], name, utf8, 0, 1024), nullptr);
                if (title && title->type != XCB_ATOM_NONE &&
                    QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(title)),
                                      xcb_get_property_value_length(title))
                        .startsWith(start))
                    found = children[i];
                std::free(title);
            }
            std::free(tree);
        }
    }
    xcb_disconnect(connection);
    return found;
}

// True once the server has passed the close on.
bool askToClose(const QString &display, xcb_window_t window)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool asked =
        !xcb_connection_has_error(connection) && orsentest::xdisplay::askToClose(connection, window);
    xcb_disconnect(connection);
    return asked;
}

TEST(MainFormFarewell, TheFarewellBoxIsTitledWithTheProductNameAlone)
{
    zvtest::ScopedHome home;
    QTemporaryDir runtime;
    KeyStore::resetCache();
    TRegistryAccountManager::setErrorReporter([](const QString &) {});
    TRegistryAccountManager::ValidateAccount();
    {
        TRegZelvar settings;
        settings.SetShowStartPage(false);
        settings.SetLastView(1);
    }
    TRegistryAccountManager::setErrorReporter({});
    KeyStore::resetCache();
    zvtest::XvfbServer server;
    const QString display = server.Start(QStringLiteral("800x600x24"));
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess program;
    program.setProgram(QStringLiteral(ZELVAR2_PROGRAM));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    ASSERT_TRUE(program.waitForStarted(20000));
    const auto end = [&program] {
        program.kill();
        program.waitForFinished(10000);
    };

    const QString mainTitle = QStringLiteral("Zelvar 2 v");
    xcb_window_t window = XCB_WINDOW_NONE;
    for (QDeadlineTimer deadline(120000); !window && !deadline.hasExpired() && program.state() == QProcess::Running;
         QThread::msleep(50))
        window = shownWindowTitled(display, mainTitle);
    if (!window) {
        end();
        FAIL() << "the main window did not come: " << orsentest::ShownWindowTitles(display).join("; ").toStdString();
    }
    // Its first activation done: it shows its view.
    QThread::msleep(1000);
    QStringList titles;
    QDeadlineTimer again(0);
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && program.state() == QProcess::Running;
         QThread::msleep(50)) {
        titles = orsentest::ShownWindowTitles(display);
        if (std::any_of(titles.cbegin(), titles.cend(),
                        [&](const QString &title) { return !title.startsWith(mainTitle); }))
            break;
        // A close that comes while the program waits with the user's input held back stays
        // queued until the next event from the X server, and a user's pointer sends many: here
        // none comes, so the close is asked again, as a user clicks again. One the server did
        // not pass on is asked again at once.
        if (again.hasExpired() && askToClose(display, shownWindowTitled(display, mainTitle)))
            again.setRemainingTime(5000);
    }
    end();
    titles.removeIf([&](const QString &title) { return title.startsWith(mainTitle); });
    EXPECT_EQ(titles, QStringList{QStringLiteral("Zelvar 2")});
}

} // namespace
