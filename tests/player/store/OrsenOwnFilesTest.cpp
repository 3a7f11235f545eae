// The player's own folders and files left to another user by a start under sudo (the settings
// folder's record of file changes, its data folder with the playlist store and its settings,
// its cache folder): the player does not start on them, so nothing of the user's playlists and
// settings is lost at its end; one message names them all with their owner and one command
// that gives them back.
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "support/FileModesBind.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int kCannotDrop = 126;

TEST(OrsenOwnFiles, FilesOfAnotherUserAreNamedInOneMessageAndThePlayerDoesNotStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the files to another user here";
    const struct passwd *other = ::getpwnam("nobody");
    ASSERT_NE(other, nullptr);
    const QString me = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    zvtest::ScopedHome home;
    const QString settings = AppFolders::configFolder();
    const QString record = settings + QStringLiteral("/file-changes.jsonl");
    const QString data = AppFolders::dataFolder(QStringLiteral("Orsen"));
    const QString store = data + QStringLiteral("/playlists.ops");
    const QString cache = AppFolders::cacheFolder(QStringLiteral("Orsen"));
    for (const QString &folder : {settings, data, cache})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(
        zvtest::writeAll(record, "{\"after\":0,\"record\":\"{7a9b0c1d-2e3f-4a5b-8c6d-7e8f9a0b1c2d}\"}\n"));
    ASSERT_TRUE(zvtest::writeAll(store, "the user's playlists"));
    const QStringList given = {record, data, store, cache};
    for (const QString &path : given)
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), other->pw_uid, other->pw_gid), 0);
    const auto back = qScopeGuard([&] {
        for (const QString &path : given)
            ::chown(QFile::encodeName(path).constData(), 0, 0);
    });

    QProcess orsen;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZV_NO_MESSAGE_BOXES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    orsen.setProcessEnvironment(environment);
    orsen.setChildProcessModifier([] {
        if (!zvtest::DropFileModeOverrides())
            ::_exit(kCannotDrop);
    });
    orsen.start(QStringLiteral(ORSEN_PROGRAM), {});
    ASSERT_TRUE(orsen.waitForFinished(60000)) << "the player started";
    const QString said = QString::fromLocal8Bit(orsen.readAllStandardError());
    if (orsen.exitCode() == kCannotDrop && said.isEmpty())
        GTEST_SKIP() << "this root may not give up overriding file modes (no CAP_SETPCAP)";
    EXPECT_EQ(orsen.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orsen.exitCode(), 1) << said.toStdString();
    EXPECT_EQ(said.count(QStringLiteral("Orsen cannot use these files and folders of its own:")), 1)
        << said.toStdString();
    for (const QString &path : {record, data, cache})
        EXPECT_TRUE(said.contains(path + QStringLiteral(" (rw")))
            << path.toStdString() << ": " << said.toStdString();
    const QString command =
        QStringLiteral("sudo chown -R %1 \"%2\" \"%3\" \"%4\"").arg(me, cache, record, data);
    EXPECT_TRUE(said.contains(command)) << command.toStdString() << "\n" << said.toStdString();
    EXPECT_EQ(zvtest::readAll(store), QByteArray("the user's playlists"));
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"playlists.ops"});
}

} // namespace
