/*
 * Runs TSingleInstanceGuard against other guards, a bare lock holder and raw local sockets, all
 * within one test process. The fixture points XDG_RUNTIME_DIR at a temporary folder and makes up a
 * name, so the guards of a test meet only each other. The lock decides who is the running
 * instance, and the socket carries a later start's restore request or its lines. Where Acquire has
 * to wait for something the test thread does, the later guard runs on a thread of its own and
 * reports back through atomics, which are checked after the join.
 */
#include "foundation/gui/SingleInstance.h"

#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets its own runtime folder and a name of its own.
class SingleInstanceTest : public ::testing::Test {
protected:
    // The variable must be set before a guard or path is asked for, since the socket's path lies
    // in that folder. The name has 22 characters, 14 fixed ones and 8 from the UUID, which leaves
    // room for the folder's path.
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
            m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        // Short: a socket's whole path must fit in 107 bytes, whatever TMPDIR is.
        m_name = QStringLiteral("Calverin.Test ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    }
    void TearDown() override
    {
        // An optional keeps a variable that was unset apart from one that was set but empty, so
        // each is put back as it was.
        if (m_savedRuntime)
            qputenv("XDG_RUNTIME_DIR", *m_savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    // Holds the instance lock the way another running instance would.
    struct ForeignLock {
        // flock ties a lock to the open file description, so a lock taken here conflicts with one
        // taken through another open, even in the same process. LOCK_NB makes a failed attempt
        // return at once, leaving held false.
        explicit ForeignLock(const QString &name)
            : fd(::open(QFile::encodeName(TSingleInstanceGuard::LockPath(name)).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0600))
        {
            held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        }
        ~ForeignLock() { release(); }
        // Closing the descriptor drops the lock. Setting fd to -1 makes a second call do nothing,
        // which matters because the destructor calls this again after an explicit release.
        void release()
        {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        int fd;
        // Tells whether the lock was obtained at construction. release does not change it.
        bool held = false;
    };

    QTemporaryDir m_runtime;
    std::optional<QByteArray> m_savedRuntime;
    QString m_name;
};

TEST_F(SingleInstanceTest, TheSocketIsNamedAfterTheProgramAndTheUserInTheRuntimeFolder)
{
    const QString path = TSingleInstanceGuard::SocketPath(TSingleInstanceGuard::DefaultName());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(m_runtime.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Calverin.Zelvar 2-")));
    // Being longer than the prefix shows that something follows the dash.
    EXPECT_GT(QFileInfo(path).fileName().size(), QStringLiteral("Calverin.Zelvar 2-").size());
}

TEST_F(SingleInstanceTest, ASecondInstanceAsksTheFirstToRestoreAndDoesNotStart)
{
    TSingleInstanceGuard first(m_name);
    ASSERT_TRUE(first.Acquire());
    EXPECT_FALSE(first.DoNotStart());
    EXPECT_TRUE(first.IsListening());
    QSignalSpy restored(&first, &TSingleInstanceGuard::restoreRequested);

    TSingleInstanceGuard second(m_name);
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(second.DoNotStart());
    EXPECT_FALSE(second.IsListening());
    // wait is true only for a signal emitted while it runs. The request therefore lies unread when
    // second.Acquire returns, and first handles it here in this thread's event loop.
    EXPECT_TRUE(restored.wait(10000));
    EXPECT_EQ(restored.count(), 1);
}

TEST_F(SingleInstanceTest, ASocketLeftByAnEndedInstanceDoesNotBlockTheNextStart)
{
    const QString path = TSingleInstanceGuard::SocketPath(m_name);
    // An empty plain file stands in the socket's place and nobody holds the lock, so the guard has
    // to clear the file away and listen there itself.
    ASSERT_TRUE(zvtest::writeAll(path, QByteArray()));
    TSingleInstanceGuard guard(m_name);
    EXPECT_TRUE(guard.Acquire());
    EXPECT_FALSE(guard.DoNotStart());
    EXPECT_TRUE(guard.IsListening());
}

TEST_F(SingleInstanceTest, OnlyTheRestoreRequestIsObeyed)
{
    TSingleInstanceGuard first(m_name);
    ASSERT_TRUE(first.Acquire());
    QSignalSpy restored(&first, &TSingleInstanceGuard::restoreRequested);

    // An unknown word, 200 bytes without a line end, and a line that only begins like the real
    // request. A prefix comparison would wrongly accept the last one.
    for (const QByteArray &junk : {QByteArray("quit\n"), QByteArray(200, 'x'), QByteArray("restore now\n")}) {
        QLocalSocket peer;
        peer.connectToServer(TSingleInstanceGuard::SocketPath(m_name));
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(junk);
        peer.waitForBytesWritten(5000);
        peer.disconnectFromServer();
    }
    TSingleInstanceGuard second(m_name);
    EXPECT_FALSE(second.Acquire());
    // The genuine request arrives after the junk, so once it is seen the junk was handled.
    ASSERT_TRUE(restored.wait(10000));
    // Lets any further signal arrive before the count, which would then be more than 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(restored.count(), 1);
}

TEST_F(SingleInstanceTest, TheSocketGoesAwayWithTheFirstInstance)
{
    const QString path = TSingleInstanceGuard::SocketPath(m_name);
    {
        // The inner block ends the first guard, so its destructor has run before the path is
        // checked. The next Acquire then shows that the lock was freed as well.
        TSingleInstanceGuard first(m_name);
        ASSERT_TRUE(first.Acquire());
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    TSingleInstanceGuard next(m_name);
    EXPECT_TRUE(next.Acquire());
}

TEST_F(SingleInstanceTest, TheLockHolderIsTheRunningInstanceEvenBeforeItListens)
{
    ForeignLock running(m_name);
    ASSERT_TRUE(running.held);
    // Its socket is not up yet; what lies there is not the later start's to remove.
    const QString path = TSingleInstanceGuard::SocketPath(m_name);
    ASSERT_TRUE(zvtest::writeAll(path, QByteArray()));

    TSingleInstanceGuard later(m_name);
    // Nothing will ever listen here, so Acquire has to give up by itself. A short bound keeps that
    // wait brief.
    later.SetConnectBound(300);
    EXPECT_FALSE(later.Acquire());
    EXPECT_TRUE(later.DoNotStart());
    EXPECT_FALSE(later.IsListening());
    EXPECT_FALSE(later.HoldsLock());
    // Without the lock a start may not touch the socket path, so the file must still be there.
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(SingleInstanceTest, ALaterStartKeepsTryingUntilTheRunningInstanceListens)
{
    ForeignLock running(m_name);
    ASSERT_TRUE(running.held);
    // -1 means not decided yet, so it cannot be mistaken for either outcome of Acquire, 1 or 0.
    std::atomic<int> result{-1};
    std::thread later([&] {
        TSingleInstanceGuard guard(m_name);
        result = guard.Acquire() ? 1 : 0;
    });
    // Gives the later start time to find the lock taken and no socket, so that it has to retry
    // once the server below comes up.
    QThread::msleep(300);
    QLocalServer server;
    ASSERT_TRUE(server.listen(TSingleInstanceGuard::SocketPath(m_name)));
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QLocalSocket *peer = server.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    // A request may arrive in pieces. The loop goes on until a whole line is buffered, and ends if
    // the peer closes or sends nothing for ten seconds.
    while (!peer->canReadLine() && peer->waitForReadyRead(10000)) {
    }
    EXPECT_EQ(peer->readLine(), QByteArray("restore\n"));
    later.join();
    EXPECT_EQ(result, 0);
}

TEST_F(SingleInstanceTest, ALockFreedWhileWaitingMakesTheLaterStartTheFirst)
{
    ForeignLock ending(m_name);
    ASSERT_TRUE(ending.held);
    std::atomic<int> result{-1};
    std::atomic<bool> listening{false};
    std::thread later([&] {
        TSingleInstanceGuard guard(m_name);
        result = guard.Acquire() ? 1 : 0;
        // Read inside the thread, because the guard is destroyed when the lambda ends.
        listening = guard.IsListening();
    });
    QThread::msleep(300);
    // The lock is freed and no socket ever appears. A start that only retried the connection would
    // never succeed, so the waiting guard must try the lock again too.
    ending.release();
    later.join();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(listening);
}

TEST_F(SingleInstanceTest, OfManyStartsAtOnceExactlyOneGoesOn)
{
    constexpr int kStarts = 8;
    std::atomic<int> ready{0};
    std::atomic<int> first{0};
    std::atomic<int> later{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> starts;
    for (int i = 0; i < kStarts; ++i) {
        starts.emplace_back([&] {
            TSingleInstanceGuard guard(m_name);
            ++ready;
            // A barrier: no thread calls Acquire until all eight guards exist, so that the
            // attempts overlap as much as possible.
            while (ready < kStarts)
                std::this_thread::yield();
            if (guard.Acquire()) {
                ++first;
                // Stay the running instance until every other start has decided.
                while (!done)
                    QThread::msleep(10);
            } else {
                ++later;
            }
        });
    }
    // Ends when all eight have decided, whatever the split. Had two gone on, the sum would still
    // be 2 + 6 = 8, and the checks below would fail instead of the loop hanging.
    while (first + later < kStarts)
        QThread::msleep(10);
    done = true;
    for (std::thread &t : starts)
        t.join();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(later, kStarts - 1);
}

TEST_F(SingleInstanceTest, AProgramStartedByTheFirstInstanceDoesNotInheritTheLock)
{
    // A flock lock lives as long as any descriptor of its open file description. A child that
    // inherited the descriptor would keep the lock after the first guard closed its own.
    auto first = std::make_unique<TSingleInstanceGuard>(m_name);
    ASSERT_TRUE(first->Acquire());
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted(5000));
    // The guard ends while the child still sleeps, which is the moment an inherited lock would
    // show.
    first.reset();

    TSingleInstanceGuard next(m_name);
    // With the lock still held by the child, Acquire would wait for a socket that never comes. The
    // bound makes that a quick failure.
    next.SetConnectBound(300);
    EXPECT_TRUE(next.Acquire());
    child.kill();
    child.waitForFinished(5000);
}

TEST_F(SingleInstanceTest, ALaterStartHandsItsLinesOverInsteadOfTheRestore)
{
    TSingleInstanceGuard first(m_name);
    ASSERT_TRUE(first.Acquire());
    QSignalSpy restored(&first, &TSingleInstanceGuard::restoreRequested);
    QSignalSpy received(&first, &TSingleInstanceGuard::messageReceived);
    // Any character survives, a line end inside a name too.
    const QStringList lines{QStringLiteral("[Open(\"/music/a b.mp3\")]"),
                            QStringLiteral("[Enqueue(\"/music/new\nline \u00e9.ogg\")]"), QString()};
    std::atomic<int> result{-1};
    std::atomic<bool> delivered{false};
    std::thread later([&] {
        TSingleInstanceGuard guard(m_name);
        // The lines must be set before Acquire, which sends them when it finds another instance
        // running.
        guard.SetMessage(lines);
        result = guard.Acquire() ? 1 : 0;
        delivered = guard.MessageDelivered();
    });
    // The later start waits for the answer, which this thread's event loop gives.
    EXPECT_TRUE(received.wait(10000));
    later.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(delivered);
    ASSERT_EQ(received.count(), 1);
    // The first argument of the first signal. Equality covers the line end inside the second entry
    // and the empty third one, so the entries cannot be split at line ends on the way.
    EXPECT_EQ(received.at(0).at(0).toStringList(), lines);
    QCoreApplication::processEvents();
    // The message takes the place of the restore request and does not come in addition to it.
    EXPECT_EQ(restored.count(), 0);
}

TEST_F(SingleInstanceTest, AMessageThatIsNotAnsweredIsAFailureAndIsNotSentAgain)
{
    ForeignLock running(m_name);
    ASSERT_TRUE(running.held);
    QLocalServer server;
    // The server listens but never replies, so the later start can connect and write, and then
    // waits in vain for its answer.
    ASSERT_TRUE(server.listen(TSingleInstanceGuard::SocketPath(m_name)));
    std::atomic<int> result{-1};
    // Starts as true, so the false expected below can come only from the guard.
    std::atomic<bool> delivered{true};
    std::thread later([&] {
        TSingleInstanceGuard guard(m_name);
        guard.SetAnswerBound(300);
        guard.SetMessage({QStringLiteral("[Play(\"x.mp3\")]")});
        result = guard.Acquire() ? 1 : 0;
        delivered = guard.MessageDelivered();
    });
    ASSERT_TRUE(server.waitForNewConnection(10000));
    // Joined before the connection is read: the later start has given up by now, and what it wrote
    // stays readable in the socket.
    later.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(delivered);
    QLocalSocket *peer = server.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    peer->waitForReadyRead(1000);
    EXPECT_TRUE(peer->readAll().startsWith("lines "));
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(SingleInstanceTest, AMessageHeaderOutOfBoundsClosesTheConnection)
{
    TSingleInstanceGuard first(m_name);
    ASSERT_TRUE(first.Acquire());
    QSignalSpy received(&first, &TSingleInstanceGuard::messageReceived);
    QSignalSpy restored(&first, &TSingleInstanceGuard::restoreRequested);
    // One byte above the largest size allowed.
    const QByteArray tooLarge =
        "lines " + QByteArray::number(TSingleInstanceGuard::kMaxMessageBytes + 1) + "\n";
    // A size above the limit, a negative size, and a size within bounds whose three bytes are not
    // a valid list of lines.
    for (const QByteArray &junk : {tooLarge, QByteArray("lines -1\n"), QByteArray("lines 3\nabc")}) {
        QLocalSocket peer;
        peer.connectToServer(TSingleInstanceGuard::SocketPath(m_name));
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(junk);
        peer.waitForBytesWritten(5000);
        // Each is closed without an answer (the first instance runs on this thread).
        const QDeadlineTimer deadline(10000);
        // Both ends live on this thread. processEvents lets the first guard read and close, and
        // the short wait lets the peer notice it. The deadline stops the loop if the connection is
        // never closed.
        while (peer.state() != QLocalSocket::UnconnectedState && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            peer.waitForDisconnected(10);
        }
        EXPECT_EQ(peer.state(), QLocalSocket::UnconnectedState);
        EXPECT_FALSE(peer.readAll().contains("ok"));
    }
    // The restore after them is still obeyed.
    TSingleInstanceGuard second(m_name);
    EXPECT_FALSE(second.Acquire());
    ASSERT_TRUE(restored.wait(10000));
    EXPECT_EQ(received.count(), 0);
}

TEST_F(SingleInstanceTest, AMessageTooLongForTheSocketIsNotSent)
{
    TSingleInstanceGuard first(m_name);
    ASSERT_TRUE(first.Acquire());
    QSignalSpy received(&first, &TSingleInstanceGuard::messageReceived);
    QSignalSpy restored(&first, &TSingleInstanceGuard::restoreRequested);
    TSingleInstanceGuard later(m_name);
    // At two bytes a character this is just over the limit. A limit of 1000 bytes, for example,
    // would give 501 characters and 1002 bytes.
    later.SetMessage({QString(TSingleInstanceGuard::kMaxMessageBytes / 2 + 1, QLatin1Char('x'))});
    EXPECT_FALSE(later.Acquire());
    // The failure to hand the message over does not entitle this start to go on: another instance
    // still runs.
    EXPECT_TRUE(later.DoNotStart());
    EXPECT_FALSE(later.MessageDelivered());
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 0);
    // Nor is a plain restore request sent in place of the refused message.
    EXPECT_EQ(restored.count(), 0);
}

} // namespace
