// A library the extension cannot use: one message, which names the file and the true
// reason and offers only what the extension can do; the file stays as it was.
#include "ShellExtTestSupport.h"

#include "SxComObj.h"
#include "ZvSxModuleUnit.h"

#include "database/DatabaseTestSupport.h"
#include "database/core/SqlConnection.h"
#include "foundation/core/MessageService.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QTimer>

namespace {

QByteArray hashOf(const QString &path)
{
    return QCryptographicHash::hash(zvtest::readAll(path), QCryptographicHash::Sha256).toHex();
}

class ShellDatabaseProblems : public shellexttest::ShellExtTest {
protected:
    void SetUp() override
    {
        ShellExtTest::SetUp();
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        ASSERT_TRUE(zvtest::writeAll(Files + QStringLiteral("/song.mp3"), shellexttest::mp3WithRatings({})));
    }
    void TearDown() override
    {
        MessageService::setHandler({});
        ShellExtTest::TearDown();
    }
    // A library made from the template, opened once so that it has its safety copy.
    QString library(const QString &folder)
    {
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/dbe.zdf");
        EXPECT_TRUE(QFile::copy(dbtest::builtTemplates() + QStringLiteral("/db.dat"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        {
            dbtest::Peek peek(path, QStringLiteral("fixture"));
            EXPECT_TRUE(peek.ok());
            EXPECT_TRUE(peek.db().BackupTo(path + QLatin1Char('~')));
        }
        setRecentDatabase(path);
        return path;
    }

    QStringList Messages;
};

TEST_F(ShellDatabaseProblems, ADamagedLibraryIsNamedOnceWithWhatCanBeDone)
{
    const QString path = library(Home->file(QStringLiteral("data/lib")));
    ASSERT_TRUE(zvtest::writeAll(path, QByteArray()));
    const QByteArray copyBytes = hashOf(path + QLatin1Char('~'));

    addFolderThatFails();

    ASSERT_EQ(Messages.size(), 1) << Messages.join(QStringLiteral("\n----\n")).toStdString();
    const QString &text = Messages.first();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_TRUE(text.contains(path + QLatin1Char('~'))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Start Zelvar 2"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Open Safety Copy"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Zelvar will now close down"))) << text.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(hashOf(path + QLatin1Char('~')), copyBytes);
}

TEST_F(ShellDatabaseProblems, ALibraryOfANewerVersionIsNamedAsSuchAndKeptAsItIs)
{
    const QString path = library(Home->file(QStringLiteral("data/lib")));
    {
        dbtest::Peek peek(path, QStringLiteral("newer"));
        ASSERT_TRUE(peek.db().Exec(QStringLiteral("UPDATE tblVersion SET version='zv9.999'")));
        ASSERT_TRUE(peek.db().Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    }
    const QByteArray libraryBytes = hashOf(path);

    addFolderThatFails();

    ASSERT_EQ(Messages.size(), 1) << Messages.join(QStringLiteral("\n----\n")).toStdString();
    const QString &text = Messages.first();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("newer version"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("zv9.999"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("could not be upgraded"))) << text.toStdString();
    EXPECT_EQ(hashOf(path), libraryBytes);
}

// A library whose folder is read-only (mounts of the test's own where it may make them):
// in the journal mode the programs leave it in, as a killed program leaves it (its journal
// files beside it), in the mode of a copy of its safety copy, and with only the folder
// read-only while the file itself may be written. The message says what must be
// writable, not that the library could not be upgraded.
TEST_F(ShellDatabaseProblems, ALibraryInAReadOnlyFolderSaysTheFolderCannotBeWritten)
{
    enum Kind { WriteAhead, Killed, Rollback, FolderOnly };
    const char *const names[] = {"write-ahead journal", "killed", "rollback journal", "folder only"};
    for (const Kind kind : {WriteAhead, Killed, Rollback, FolderOnly}) {
        SCOPED_TRACE(names[kind]);
        Messages.clear();
        const QString folder = Home->file(QStringLiteral("data/ro%1").arg(int(kind)));
        const QString path = library(folder);
        QString writable;
        if (kind != WriteAhead) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::copy(path + QLatin1Char('~'), path));
        }
        if (kind == Killed) {
            // Its last changes are still in the journal beside it.
            const QString running = Home->file(QStringLiteral("data/running.zdf"));
            ASSERT_TRUE(QFile::copy(path, running));
            dbtest::Peek open(running, QStringLiteral("running"));
            ASSERT_TRUE(
                open.db().Exec(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('new')")));
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                QFile::remove(path + suffix);
                ASSERT_TRUE(QFile::copy(running + suffix, path + suffix)) << suffix.toStdString();
            }
        }
        if (kind == FolderOnly) {
            writable = Home->file(QStringLiteral("data/writable.zdf"));
            ASSERT_TRUE(QFile::rename(path, writable));
            ASSERT_TRUE(zvtest::writeAll(path, QByteArray()));
        }
        dbtest::Mounts mounts;
        if (!mounts.ReadOnly(folder))
            GTEST_SKIP() << "no folder can be mounted here";
        if (kind == FolderOnly)
            ASSERT_TRUE(mounts.Bind(writable, path));
        const QByteArray libraryBytes = hashOf(path);

        addFolderThatFails();

        EXPECT_EQ(Messages.size(), 1) << Messages.join(QStringLiteral("\n----\n")).toStdString();
        const QString text = Messages.value(0);
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("must be able to write"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("could not be upgraded"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Zelvar will now close down"))) << text.toStdString();
        EXPECT_EQ(hashOf(path), libraryBytes);
    }
}

} // namespace
