// The settings folder on a disk that is full: a session that changes a setting and ends keeps
// the settings file and the record of file changes byte for byte, and says once that the
// settings could not be stored.
#include "foundation/startup/StartupFixture.h"
#include "player/XvfbDisplay.h"
#include "player/soundwalk/WindowKeys.h"
#include "support/FullDisk.h"
#include "support/XvfbServer.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/FileChangeRecord.h"
#include "foundation/core/RegZelvar.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

using zvstartup::StartupEnv;

// The program's shown main window, asked to close as the window manager asks when its close
// button is clicked; false when it is not shown.
bool closeMainWindow(const QString &display, qint64 pid)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    bool asked = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_atom_t pidAtom = orsentest::xdisplay::atom(connection, "_NET_WM_PID");
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(
            connection, xcb_query_tree(connection, orsentest::xdisplay::rootOf(connection)), nullptr);
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree) && !asked; ++i) {
            const xcb_window_t window = xcb_query_tree_children(tree)[i];
            quint32 owner = 0;
            if (!orsentest::xdisplay::cardinal(connection, window, pidAtom, &owner) || owner != pid)
                continue;
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, window), nullptr);
            const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!shown)
                continue;
            asked = orsentest::xdisplay::askToClose(connection, window);
        }
        std::free(tree);
    }
    xcb_disconnect(connection);
    return asked;
}

bool mainWindowShown(const QString &display)
{
    const QStringList titles = orsentest::ShownWindowTitles(display);
    return std::any_of(titles.cbegin(), titles.cend(),
                       [](const QString &title) { return title.startsWith(QStringLiteral("Zelvar 2 v")); });
}

class ZelvarFullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_env.ok());
        m_display = m_server.Start(QStringLiteral("1024x768x24"));
        ASSERT_FALSE(m_display.isEmpty()) << "no X server could be started";
    }

    // One session: started, the steps run once its main window stands, closed as a user closes
    // it. What it said on standard error (its boxes, with ZV_NO_MESSAGE_BOXES).
    QString session(const std::function<void(qint64 pid)> &steps)
    {
        QProcessEnvironment environment = m_env.processEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZELVAR2_PROGRAM), {});
        EXPECT_TRUE(program.waitForStarted(20000));
        for (QDeadlineTimer deadline(120000);
             !mainWindowShown(m_display) && !deadline.hasExpired() && program.state() == QProcess::Running;)
            QThread::msleep(50);
        EXPECT_TRUE(mainWindowShown(m_display)) << program.readAllStandardError().toStdString();
        // Its first activation done: it shows its view.
        QThread::msleep(1500);
        steps(program.processId());
        QThread::msleep(500);
        // A close that comes while the program holds the user's input back waits for the next
        // event of the server: it is asked again, as a user clicks again.
        for (QDeadlineTimer deadline(60000);
             program.state() == QProcess::Running && !deadline.hasExpired();) {
            closeMainWindow(m_display, program.processId());
            program.waitForFinished(3000);
        }
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        return QString::fromLocal8Bit(program.readAllStandardError());
    }

    StartupEnv m_env;
    zvtest::XvfbServer m_server;
    QString m_display;
};

TEST_F(ZelvarFullDiskTest, AChangedSettingOnAFullDiskKeepsTheSettingsAndTheRecordAndIsSaidOnce)
{
    // A user of the explorer view: his settings as a first session leaves them.
    KeyStore::resetCache();
    TRegistryAccountManager::setErrorReporter([](const QString &) {});
    TRegistryAccountManager::ValidateAccount();
    TRegistryAccountManager::setErrorReporter({});
    {
        TRegZelvar settings;
        settings.SetShowStartPage(false);
        settings.SetLastView(1);
    }
    KeyStore::resetCache();
    const QString first = session([](qint64) {});
    EXPECT_FALSE(first.contains(QStringLiteral("Cannot write"))) << first.toStdString();

    // The settings folder onto a small disk of its own, its files as they were.
    const QString config = QFileInfo(m_env.userHive()).absolutePath();
    QTemporaryDir aside;
    ASSERT_TRUE(aside.isValid());
    ASSERT_TRUE(zvstartup::copyTree(config, aside.path()));
    zvtest::FullDisk disk(config);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_TRUE(zvstartup::copyTree(aside.path(), config));
    // A change another program recorded, which the session follows into its library.
    const QString record = config + QStringLiteral("/file-changes.jsonl");
    ASSERT_TRUE(zvtest::writeAll(record,
                                 "{\"after\":0,\"record\":\"{5e2bd0a4-1b6d-4c4e-9f5a-0c3f2a8d7b11}\"}\n"
                                 "{\"change\":\"moved\",\"kind\":\"file\",\"path\":\"/nowhere/a.mp3\","
                                 "\"serial\":1,\"target\":\"/nowhere/b.mp3\"}\n"));
    ASSERT_TRUE(disk.fill());
    const QByteArray settingsBefore = zvtest::readAll(m_env.userHive());
    const QByteArray recordBefore = zvtest::readAll(record);
    ASSERT_FALSE(settingsBefore.isEmpty());

    // F7: the database view, which the session stores as the view to open next time. On a
    // busy machine the window may take its keys only once its first activation is through:
    // pressed again, as a user presses a key that did nothing (F7 again keeps that view).
    const QString said = session([this](qint64 pid) {
        soundwalk::WindowKeys keys(m_display);
        ASSERT_TRUE(keys.Ok());
        for (int press = 0; press < 4; ++press) {
            ASSERT_TRUE(keys.FocusWindowOf(pid, QString()));
            keys.Chord({0xffc4}); // F7
            QThread::msleep(2000);
        }
    });

    EXPECT_EQ(zvtest::readAll(m_env.userHive()), settingsBefore);
    EXPECT_EQ(zvtest::readAll(record), recordBefore);
    const QString failure =
        QStringLiteral("Cannot write the key store file %1: No space left on device").arg(m_env.userHive());
    EXPECT_EQ(said.count(failure), 1) << said.toStdString();
}

} // namespace
