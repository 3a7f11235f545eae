// The connection wrapper: opening only real databases, scripts, transactions and
// the consistent copy.
#include "database/DatabaseTestSupport.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace dbtest;

TEST(SqlConnection, SplitsScriptsAtStatementEnds)
{
    const QString script = "-- a comment; with a semicolon\n"
                           "CREATE TABLE a (x TEXT DEFAULT ';');\n"
                           "INSERT INTO a VALUES ('it''s; here'); -- trailing\n"
                           "  \n"
                           "INSERT INTO a VALUES (\"x;y\")";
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
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.db")));
    EXPECT_FALSE(db.LastError().isEmpty());
    EXPECT_FALSE(QSqlDatabase::contains("c1"));

    ASSERT_TRUE(zvtest::writeAll(dir.filePath("junk.db"), QByteArray(4096, 'j')));
    EXPECT_FALSE(db.Open(dir.filePath("junk.db")));
    EXPECT_FALSE(db.IsOpen());

    ASSERT_TRUE(zvtest::writeAll(dir.filePath("empty.db"), QByteArray()));
    ASSERT_TRUE(db.Open(dir.filePath("empty.db")));
    EXPECT_TRUE(db.IsOpen());
    // One connection per name.
    TSqlConnection twin("c1");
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
    ASSERT_TRUE(zvtest::writeAll(dir.filePath("live.db~"), QByteArray("old copy")));
    TSqlConnection db("c3");
    ASSERT_TRUE(db.Open(dir.filePath("live.db")));
    ASSERT_TRUE(db.Exec("CREATE TABLE t (x)"));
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
        EXPECT_EQ(reader.Scalar("SELECT count(*) FROM t", {}, &ok).toInt(), 1);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(tx.Commit());
    }
    EXPECT_EQ(reader.Scalar("SELECT count(*) FROM t").toInt(), 2);
}
