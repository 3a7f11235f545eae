// The connection wrapper: opening only real databases, scripts, transactions and
// the consistent copy.
#include "database/DatabaseTestSupport.h"

#include "support/OrdinaryUser.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace dbtest;

// Tests the SQLite connection wrapper on files in temporary folders: splitting scripts, opening,
// transactions, backups and access rights. Since Open refuses a missing file, the tests first
// write a zero-length one, which SQLite takes as an empty database. The access tests work in two
// parts: the last test starts the helper test as an ordinary user, and the helper skips itself
// when run directly. File names and bytes are compared before and after to show that a refused or
// reading connection leaves nothing behind.
TEST(SqlConnection, SplitsScriptsAtStatementEnds)
{
    const QString script = "-- a comment; with a semicolon\n"
                           "CREATE TABLE a (x TEXT DEFAULT ';');\n"
                           "INSERT INTO a VALUES ('it''s; here'); -- trailing\n"
                           "  \n"
                           "INSERT INTO a VALUES (\"x;y\")";
    // Of the semicolons in the script only two end a statement; those in the comment, the literals
    // and the double-quoted name do not. Comments and blank lines are dropped, and the last
    // statement counts without a semicolon.
    EXPECT_EQ(TSqlConnection::SplitStatements(script),
              (QStringList{"CREATE TABLE a (x TEXT DEFAULT ';')", "INSERT INTO a VALUES ('it''s; here')",
                           "INSERT INTO a VALUES (\"x;y\")"}));
    EXPECT_TRUE(TSqlConnection::SplitStatements("  ;\n-- only\n;").isEmpty());
}

TEST(SqlConnection, OpensOnlyExistingDatabases)
{
    QTemporaryDir dir;
    TSqlConnection db("c1");
    EXPECT_FALSE(db.Open(dir.filePath("missing.db")));
    // SQLite by default creates a missing file when opening it, so the test checks that none
    // appeared and that the connection name was given back.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.db")));
    EXPECT_FALSE(db.LastError().isEmpty());
    EXPECT_FALSE(QSqlDatabase::contains("c1"));

    // 4096 bytes of one letter have no SQLite header, so the file is refused although it exists
    // and is not empty.
    ASSERT_TRUE(zvtest::writeAll(dir.filePath("junk.db"), QByteArray(4096, 'j')));
    EXPECT_FALSE(db.Open(dir.filePath("junk.db")));
    EXPECT_FALSE(db.IsOpen());

    ASSERT_TRUE(zvtest::writeAll(dir.filePath("empty.db"), QByteArray()));
    ASSERT_TRUE(db.Open(dir.filePath("empty.db")));
    EXPECT_TRUE(db.IsOpen());
    // One connection per name.
    TSqlConnection twin("c1");
    // Qt replaces an existing connection when its name is added again, which would pull the
    // database away from db; the second Open has to fail instead.
    EXPECT_FALSE(twin.Open(dir.filePath("empty.db")));
    EXPECT_TRUE(db.IsOpen());
}

TEST(SqlConnection, TransactionsRollBackUnlessCommitted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(zvtest::writeAll(dir.filePath("t.db"), QByteArray()));
    TSqlConnection db("c2");
    ASSERT_TRUE(db.Open(dir.filePath("t.db")));
    ASSERT_TRUE(db.Exec("CREATE TABLE t (x)"));
    {
        TSqlTransaction tx(db);
        ASSERT_TRUE(tx.Started());
        ASSERT_TRUE(db.Exec("INSERT INTO t VALUES (1)"));
        // SQLite rolls back schema changes too. The block ends without Commit, so both the row and
        // the column y must be gone afterwards.
        ASSERT_TRUE(db.Exec("ALTER TABLE t ADD COLUMN y"));
    }
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM t").toInt(), 0);
    EXPECT_EQ(db.ColumnNames("t"), QStringList{"x"});
    {
        TSqlTransaction tx(db);
        ASSERT_TRUE(db.Exec("INSERT INTO t VALUES (2)"));
        EXPECT_TRUE(tx.Commit());
    }
    EXPECT_EQ(db.Scalar("SELECT x FROM t").toInt(), 2);
    EXPECT_FALSE(db.InTransaction());
}

TEST(SqlConnection, BackupIsAConsistentDatabaseAndReplacesAnOldCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(zvtest::writeAll(dir.filePath("live.db"), QByteArray()));
    // The old copy is not a database at all, so the backup has to replace the file rather than
    // write into it.
    ASSERT_TRUE(zvtest::writeAll(dir.filePath("live.db~"), QByteArray("old copy")));
    TSqlConnection db("c3");
    ASSERT_TRUE(db.Open(dir.filePath("live.db")));
    ASSERT_TRUE(db.Exec("CREATE TABLE t (x)"));
    // In write-ahead mode this row may still be in the journal beside the file, where a plain copy
    // of live.db would miss it.
    ASSERT_TRUE(db.Exec("INSERT INTO t VALUES ('written but not checkpointed')"));
    ASSERT_TRUE(db.BackupTo(dir.filePath("live.db~")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".part").size(), 0);
    Peek copy(dir.filePath("live.db~"), "copy");
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy.scalar("SELECT x FROM t").toString(), QStringLiteral("written but not checkpointed"));

    // A target that cannot be written leaves an error and no stray file.
    EXPECT_FALSE(db.BackupTo(dir.filePath("no/such/folder/x~")));
    EXPECT_FALSE(db.LastError().isEmpty());
}

TEST(SqlConnection, ASecondConnectionReadsWhileTheFirstWrites)
{
    // The file-manager extension opens the same file with a connection of its own.
    QTemporaryDir dir;
    ASSERT_TRUE(zvtest::writeAll(dir.filePath("shared.db"), QByteArray()));
    TSqlConnection writer("writer");
    TSqlConnection reader("reader");
    ASSERT_TRUE(writer.Open(dir.filePath("shared.db")));
    ASSERT_TRUE(writer.Exec("CREATE TABLE t (x)"));
    ASSERT_TRUE(writer.Exec("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(reader.Open(dir.filePath("shared.db")));
    {
        TSqlTransaction tx(writer);
        ASSERT_TRUE(writer.Exec("INSERT INTO t VALUES (2)"));
        bool ok = false;
        // The second row is not committed yet, so the reader counts 1 here and 2 after the commit.
        // The ok flag tells a real count from a failed query.
        EXPECT_EQ(reader.Scalar("SELECT count(*) FROM t", {}, &ok).toInt(), 1);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(tx.Commit());
    }
    EXPECT_EQ(reader.Scalar("SELECT count(*) FROM t").toInt(), 2);
}

namespace {

constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kWritable = kReadOnly | QFile::WriteOwner;

// The names of the folder's files, a line each.
std::string filesIn(const QString &folder)
{
    // Hidden and system files are listed too, so that a journal file left beside the database
    // shows up in the comparison.
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
        .join(QLatin1Char('\n'))
        .toStdString();
}

// A database in the write-ahead journal mode the programs leave their files in.
void makeWalDatabase(const QString &file)
{
    // The connection closes when the function returns, and SQLite then folds the journal into the
    // file and removes it; the caller checks that w.db stands alone.
    TSqlConnection db(QStringLiteral("maker"));
    ASSERT_TRUE(zvtest::writeAll(file, QByteArray()));
    ASSERT_TRUE(db.Open(file));
    ASSERT_TRUE(db.Exec(QStringLiteral("CREATE TABLE t (x)")));
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO t VALUES (7)")));
}

} // namespace

// Run as an ordinary user by SqlConnection.AFileThisUserMayNotWriteIsNeverOpenedForWriting.
TEST(SqlConnectionHelper, UnwritableFiles)
{
    const QString folder = zvtest::OrdinaryUser::HelperFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "run as an ordinary user by SqlConnection";
    // The mode bits do not hold back root, so the refusals below mean something only where they
    // bind.
    ZV_ASSERT_FILE_MODES_BIND();
    const QString file = folder + QStringLiteral("/w.db");
    makeWalDatabase(file);
    ASSERT_EQ(filesIn(folder), "w.db");
    ASSERT_TRUE(QFile::setPermissions(file, kReadOnly));
    const QByteArray bytes = zvtest::readAll(file);

    {
        SCOPED_TRACE("to write");
        TSqlConnection db(QStringLiteral("write"));
        // SQLite falls back to reading when a file is write-protected, and the trouble would show
        // only at the first write. Open has to refuse at once and name the mode and owner.
        EXPECT_FALSE(db.Open(file));
        EXPECT_EQ(db.LastErrorCode(), TSqlConnection::ReadOnly);
        EXPECT_TRUE(
            db.LastError().startsWith(QStringLiteral("the file may not be written (r--r--r--, owner ")))
            << db.LastError().toStdString();
        EXPECT_FALSE(db.IsOpen());
    }
    EXPECT_EQ(filesIn(folder), "w.db");
    {
        SCOPED_TRACE("to look first");
        TSqlConnection db(QStringLiteral("look"));
        // CheckFirst puts off the question of writing: opening, reading and the quick check
        // succeed on the read-only file, and BeginWriting is the call that fails.
        ASSERT_TRUE(db.Open(file, TSqlConnection::TContent::Tables, TSqlConnection::TUse::CheckFirst))
            << db.LastError().toStdString();
        EXPECT_EQ(db.Scalar(QStringLiteral("SELECT x FROM t")).toInt(), 7);
        EXPECT_TRUE(db.QuickCheck().isEmpty());
        EXPECT_FALSE(db.BeginWriting());
        EXPECT_EQ(db.LastErrorCode(), TSqlConnection::ReadOnly);
        EXPECT_TRUE(db.LastError().startsWith(QStringLiteral("the file may not be written")))
            << db.LastError().toStdString();
    }
    EXPECT_EQ(filesIn(folder), "w.db");
    {
        SCOPED_TRACE("to read");
        TSqlConnection db(QStringLiteral("read"));
        ASSERT_TRUE(db.Open(file, TSqlConnection::TContent::Any, TSqlConnection::TUse::ReadOnly))
            << db.LastError().toStdString();
        EXPECT_EQ(db.Scalar(QStringLiteral("SELECT x FROM t")).toInt(), 7);
        // A copy of it is made from what it holds.
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/copies")));
        // The copy goes to a subfolder, which filesIn does not list, so the check below can still
        // expect w.db alone.
        EXPECT_TRUE(db.BackupTo(folder + QStringLiteral("/copies/w.db"))) << db.LastError().toStdString();
    }
    EXPECT_EQ(filesIn(folder), "w.db");
    EXPECT_EQ(zvtest::readAll(file), bytes);

    // A folder the user may not write keeps the journal files from being made.
    ASSERT_TRUE(QFile::setPermissions(file, kWritable));
    // The file is writable again by now, which leaves the folder's mode as the reason for the
    // refusal.
    const QString locked = folder + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::rename(file, locked + QStringLiteral("/w.db")));
    // The execute bits stay, because without them the file inside could not be reached at all and
    // the failure would be a different one.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    {
        SCOPED_TRACE("in a read-only folder");
        TSqlConnection db(QStringLiteral("folder"));
        EXPECT_FALSE(db.Open(locked + QStringLiteral("/w.db")));
        EXPECT_EQ(db.LastErrorCode(), TSqlConnection::ReadOnly);
        EXPECT_TRUE(db.LastError().startsWith(
            QStringLiteral("the folder holding it, %1, may not be written (r-xr-xr-x, owner ").arg(locked)))
            << db.LastError().toStdString();
    }
    EXPECT_EQ(filesIn(locked), "w.db");
    // Entries of a folder without write permission cannot be deleted, so the owner gets it back
    // for the clean-up.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

TEST(SqlConnection, AFileThisUserMayNotWriteIsNeverOpenedForWriting)
{
    // The helper is found by this name, so renaming the test there means changing the text here.
    ZV_RUN_AS_ORDINARY_USER("SqlConnectionHelper.UnwritableFiles", QProcessEnvironment());
}
