// The window beside the player's core on the bus, as a person uses them: a file
// selected in the explorer, the in-place player's play button clicked, the player
// plays it and the in-place player's position bar follows it.
#include "MainFormTestSupport.h"

#include "mainwindow/gui/InplacePlayerSubViewFrame.h"
#include "mainwindow/gui/MP3ExplorerViewBaseFrame.h"
#include "platform/dbus/OrsenBusNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTemporaryDir>

namespace mainformtest {
namespace {

// Silent MPEG-1 Layer III, 26 ms a frame.
QByteArray silentSong(int frames)
{
    // The frame is a short header followed by zeros. Its length has to agree with the header,
    // because a decoder finds the next frame by it, so repeating the array gives headers back to
    // back. At 26 ms a frame, 800 frames last 20.8 s and 200 frames 5.2 s.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    return frame.repeated(frames);
}

class MainFormPlayerHostTest : public MainFormTest {
protected:
    void SetUp() override
    {
        // Checked before the base set-up, so a machine without a bus builds no home and no
        // database for a test that cannot run.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no D-Bus session bus (run the tests under dbus-run-session)";
        MainFormTest::SetUp();
        MainFormFactories().Explorer = TMainFormFactories().Explorer;
        m_playerName = BusName + QStringLiteral(".player");
        m_oldPlayerName = qgetenv(OrsenBus::kServiceNameVariable);
        // Set in this process before systemEnvironment() is copied below, so the player inherits
        // the same name that the link here is to look for.
        qputenv(OrsenBus::kServiceNameVariable, m_playerName.toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_ORSEN_HOST_WATCH_PID"),
                   QString::number(QCoreApplication::applicationPid()));
        env.insert(QStringLiteral("ZV_AUDIO_OUTPUT"), QStringLiteral("null"));
        m_host.setProcessEnvironment(env);
        m_host.start(QStringLiteral(ZV_ORSEN_HOST), {QStringLiteral("--window")});
        ASSERT_TRUE(m_host.waitForStarted(5000));
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        // A started process is not yet on the bus, so the name itself is waited for. Without this
        // the first call could go out before the player can answer.
        ASSERT_TRUE(waitFor([&] { return bus->isServiceRegistered(m_playerName).value(); }, 20000))
            << m_host.readAllStandardError().toStdString();
        // The owner is the unique name of the player's connection. Calls sent to it reach this one
        // process, whoever holds the well-known name later.
        m_playerOwner = bus->serviceOwner(m_playerName).value();
        // The real link, as the program has it.
        ZvGlobal()->SetPlayerLink(std::make_unique<TPlayerLink>(&ZvGlobal()->Settings()));
    }

    void TearDown() override
    {
        // The framework runs TearDown even after a skip or a failed assertion in SetUp. The owner
        // is then still empty and there is no player to ask.
        if (!m_playerOwner.isEmpty()) {
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                m_playerOwner, QStringLiteral("/Test"), QStringLiteral("com.calverin.OrsenTest"),
                QStringLiteral("Quit")));
        }
        // waitForFinished also returns false for a process that has already ended, so the state is
        // tested first. Only a player still running after 20 s is killed.
        if (m_host.state() != QProcess::NotRunning && !m_host.waitForFinished(20000))
            m_host.kill();
        MainFormTest::TearDown();
        qputenv(OrsenBus::kServiceNameVariable, m_oldPlayerName);
    }

    // Blocks until the player answers and gives the first value of the reply. A reply without
    // values gives an invalid QVariant, which equals no expected text.
    QVariant ask(const char *interface, const QString &member)
    {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(m_playerOwner, QString::fromLatin1(OrsenBus::kPlayerPath),
                                           QString::fromLatin1(interface), member));
        return reply.arguments().value(0);
    }

    QString m_playerName;
    QString m_playerOwner;
    QByteArray m_oldPlayerName;
    QProcess m_host;
};

TEST_F(MainFormPlayerHostTest, ThePlayButtonOfTheInplacePlayerPlaysTheSelectedFileAndItsBarFollows)
{
    QTemporaryDir music;
    const QString song = music.filePath(QStringLiteral("Some Band - Song.mp3"));
    ASSERT_TRUE(zvtest::writeAll(song, silentSong(800)));
    ASSERT_TRUE(zvtest::writeAll(music.filePath(QStringLiteral("Other - Other.mp3")), silentSong(200)));
    // Folder and view are stored before the window is made, so that it opens on the explorer with
    // this folder without further clicks.
    settings().SetMP3ELastPath(music.path() + QLatin1Char('/'));
    settings().SetLastView(1);
    create(true);
    ASSERT_TRUE(waitFor([&] { return Window->GetViewKind() == 1; }));
    TCLVContainer *list = Window->GetActiveContainer();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->Model()->rowCount() == 2; }, 10000));
    // The row is looked up by file name, so the test does not depend on how the list sorts the two
    // songs.
    const QModelIndex row = list->FindItemByFileName(song);
    ASSERT_TRUE(row.isValid());
    QTreeView *tree = qobject_cast<QTreeView *>(list->GetTree());
    ASSERT_NE(tree, nullptr);
    tree->setFocus();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    ASSERT_EQ(tree->currentIndex().row(), row.row());

    auto *explorer = qobject_cast<TMP3ExplorerViewBaseFrame *>(Window->ExplorerView());
    ASSERT_NE(explorer, nullptr);
    TInplacePlayerSubViewFrame *inplace = explorer->InplacePlayer();
    ASSERT_NE(inplace, nullptr);
    QTest::mouseClick(inplace->PlayDIBButton, Qt::LeftButton);

    ASSERT_TRUE(waitFor(
        [&] {
            return ask(OrsenBus::kPlayerInterface, QStringLiteral("GetPlayerMode")) ==
                   QVariant(QStringLiteral("Playing: "));
        },
        10000))
        << Messages.join(QLatin1Char('|')).toStdString();
    // PlayingFilename is a property, not a method, so it is read through the standard Properties
    // interface. That wraps the value in a variant, which is unwrapped before the comparison.
    QDBusMessage get = QDBusMessage::createMethodCall(
        m_playerOwner, QString::fromLatin1(OrsenBus::kPlayerPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({QString::fromLatin1(OrsenBus::kPlayerInterface), QStringLiteral("PlayingFilename")});
    EXPECT_EQ(QDBusConnection::sessionBus().call(get).arguments().value(0).value<QDBusVariant>().variant(),
              QVariant(song));
    EXPECT_EQ(ask(OrsenBus::kPlayerInterface, QStringLiteral("ActivePlaylistName")),
              QVariant(QStringLiteral("Zelvar 2")));

    // The position events move the bar: the track's seconds, then time passing.
    QSlider *bar = inplace->PosBarDIBSlider;
    // The song's 20.8 s may round to 20 or 21, while the other file's 5.2 s falls outside. A value
    // of at least 1 shows that time has passed as well as the length having arrived.
    ASSERT_TRUE(
        waitFor([&] { return bar->maximum() >= 20 && bar->maximum() <= 21 && bar->value() >= 1; }, 10000))
        << bar->maximum() << " " << bar->value();
}

} // namespace
} // namespace mainformtest
