// The playlist object as other programs reach it on the session bus: what the bus
// refuses before the object sees it, and how fast it says so.
#include "mainwindow/gui/PlaylistObjectBus.h"
#include "playlistobject/OrsenPlaylistObject.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Counts what reaches it.
class CountingObject final : public IOrsenPlaylistAutoObject {
public:
    TOrsenResult PlaylistCount(int &AResult) override
    {
        AResult = 0;
        return {};
    }
    TOrsenResult PlaylistName(int, QString &) override { return {}; }
    TOrsenResult AddPlaylist(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    TOrsenResult AddItemToPlaylist(const QString &, const QString &AFilename, const QString &,
                                   const QString &, const QString &, const QString &, int, int,
                                   const QString &, const QString &, int, const QString &, const QString &,
                                   int, bool, bool) override
    {
        // Only the file name is kept, so an empty list means that no add call got past the
        // adaptor.
        added << AFilename;
        return {};
    }
    TOrsenResult RegisterClient(IOrsenPlaylistClient *, int &) override { return {}; }
    TOrsenResult SavePlaylist() override { return {}; }
    TOrsenResult ClientName(int, QString &) override { return {}; }
    TOrsenResult UnregisterClient(int) override { return {}; }
    TOrsenResult ReReadPlaylist() override { return {}; }
    TOrsenResult GetPlaylistLockState(const QString &, int &) override { return {}; }
    void Release() override {}

    QStringList added;
};

// Test cases fill this by position: file name, length, bitrate, rating. The defaults lie inside
// the ranges the bus accepts, so a case that gives only a name is judged on the name alone.
struct Item {
    QString fileName;
    int length = 180;
    int bitrate = 192;
    int rating = 3;
};

class PlaylistObjectBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs, with nothing published
        // and caller still null.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        // The process id keeps two runs on the same session bus from claiming one name. The
        // variable has to be set before Publish and stays set until after Withdraw.
        qputenv(TPlaylistObjectBusAdaptor::kServiceNameVariable,
                QByteArray("com.calverin.test.PlaylistObject") + QByteArray::number(qint64(getpid())));
        QString why;
        ASSERT_TRUE(adaptor.Publish(QDBusConnection::sessionBus(), why)) << why.toStdString();
        // A named connection of its own, because Qt hands a call made on the publishing connection
        // straight to the object without going through the bus.
        caller = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller")));
        ASSERT_TRUE(caller->isConnected());
    }
    void TearDown() override
    {
        adaptor.Withdraw();
        // Qt closes a named connection only when its last handle is gone, so this one is dropped
        // before the disconnect.
        caller.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
        qunsetenv(TPlaylistObjectBusAdaptor::kServiceNameVariable);
    }

    // The call from another connection, answered while this thread serves the bus.
    QDBusMessage add(const Item &item, qint64 *elapsedMs = nullptr)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            TPlaylistObjectBusAdaptor::ServiceName(), QLatin1String(TPlaylistObjectBusAdaptor::kObjectPath),
            QStringLiteral("com.calverin.Orsen.IOrsenPlaylistAutoObject"),
            QStringLiteral("AddItemToPlaylist"));
        // The sixteen arguments must match AddItemToPlaylist in order and type, since D-Bus finds
        // the method by its signature, here ssssssiississibb. A plain int in place of a bool would
        // already miss it.
        call << QStringLiteral("Mine") << item.fileName << QString() << QString() << QString() << QString()
             << item.length << 0 << QString() << QString() << item.bitrate << QString() << QString()
             << item.rating << false << true;
        QElapsedTimer timer;
        timer.start();
        // A blocking call would wait for an answer that this same thread has to give. The call is
        // therefore sent asynchronously and the loop below serves the bus in slices of at most 10
        // ms.
        QDBusPendingCall pending = caller->asyncCall(call, 5000);
        // The adaptor answers from this thread's event loop.
        while (!pending.isFinished() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (elapsedMs)
            *elapsedMs = timer.elapsed();
        // If the loop ran out of time first, this is an invalid message, which is neither the
        // reply nor the error the tests look for.
        return pending.reply();
    }

    QTemporaryDir dir;
    CountingObject object;
    // Declared after the object it points to, so it is destroyed before it.
    TPlaylistObjectBusAdaptor adaptor{&object};
    std::unique_ptr<QDBusConnection> caller;
};

} // namespace

TEST_F(PlaylistObjectBusTest, NamesThatAreNoRegularFileAreRefusedAtOnce)
{
    // Opening a pipe for reading blocks until somebody opens it for writing, and nobody does here.
    // The check must therefore look at the kind of file without opening it.
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.mp3"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &name :
         {fifo, QString(), QStringLiteral("rel.mp3"), folder, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(name.toStdString());
        qint64 elapsed = 0;
        const QDBusMessage reply = add({name}, &elapsed);
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        // The error name tells a refusal from a call that merely timed out, which would also
        // arrive as an error message.
        EXPECT_EQ(reply.errorName().toStdString(), "org.freedesktop.DBus.Error.InvalidArgs");
        EXPECT_FALSE(reply.errorMessage().isEmpty());
        // A caller held on a pipe would wait for the bus's 25 s call timeout.
        EXPECT_LT(elapsed, 5000);
    }
    EXPECT_TRUE(object.added.isEmpty());
}

TEST_F(PlaylistObjectBusTest, ValuesOutOfTheirRangesAreRefused)
{
    const QString song = dir.filePath(QStringLiteral("song.mp3"));
    // The temporary QFile closes at the end of the statement and leaves an empty regular file, so
    // the name passes and the numbers alone decide.
    ASSERT_TRUE(QFile(song).open(QIODevice::WriteOnly));
    // The accepted rows hold the edges: length from 0, bitrate 0 to 100000, rating 0 to 5. Each
    // refused row puts one value outside, such as bitrate 100001 or rating 6, and leaves the other
    // two valid.
    const struct {
        Item item;
        bool taken;
    } cases[] = {
        {{song, 0, 0, 0}, true},      {{song, 3600, 100000, 5}, true}, {{song, -1, 192, 3}, false},
        {{song, 180, -1, 3}, false},  {{song, 180, 100001, 3}, false}, {{song, 180, 192, -1}, false},
        {{song, 180, 192, 6}, false}, {{song, 180, 192, 255}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.item.length << " " << c.item.bitrate << " " << c.item.rating);
        object.added.clear();
        const QDBusMessage reply = add(c.item);
        EXPECT_EQ(reply.type() == QDBusMessage::ReplyMessage, c.taken) << reply.errorMessage().toStdString();
        EXPECT_EQ(object.added.size(), c.taken ? 1 : 0);
    }
}

// Playlists keep files of disks that are not mounted now.
TEST_F(PlaylistObjectBusTest, AFileThatIsNotThereNowIsTaken)
{
    // The folder is missing as well as the file. The path is absolute, so it differs from the
    // refused names above in that nothing exists there, rather than something of the wrong kind.
    const QString offline = dir.filePath(QStringLiteral("offline/song.mp3"));
    const QDBusMessage reply = add({offline});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(object.added, QStringList{offline});
}
