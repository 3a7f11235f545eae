#include "foundation/gui/SingleInstance.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each test gets its own runtime folder and a name of its own.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
            m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_name = QStringLiteral("Calverin.Test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    void TearDown() override
    {
        if (m_savedRuntime)
            qputenv("XDG_RUNTIME_DIR", *m_savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    QTemporaryDir m_runtime;
    std::optional<QByteArray> m_savedRuntime;
    QString m_name;
};

TEST_F(SingleInstanceTest, TheSocketIsNamedAfterTheProgramAndTheUserInTheRuntimeFolder)
{
    const QString path = TSingleInstanceGuard::SocketPath(TSingleInstanceGuard::DefaultName());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(m_runtime.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Calverin.Zelvar 2-")));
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
    EXPECT_TRUE(restored.wait(10000));
    EXPECT_EQ(restored.count(), 1);
}

TEST_F(SingleInstanceTest, ASocketLeftByAnEndedInstanceDoesNotBlockTheNextStart)
{
    const QString path = TSingleInstanceGuard::SocketPath(m_name);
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
    QCoreApplication::processEvents();
    EXPECT_EQ(restored.count(), 1);
}

TEST_F(SingleInstanceTest, TheSocketGoesAwayWithTheFirstInstance)
{
    const QString path = TSingleInstanceGuard::SocketPath(m_name);
    {
        TSingleInstanceGuard first(m_name);
        ASSERT_TRUE(first.Acquire());
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    TSingleInstanceGuard next(m_name);
    EXPECT_TRUE(next.Acquire());
}

} // namespace
