// Changing a table's definition the SQLite way: the definition text as the steps
// edit it, and what a rebuild must keep of the old table.
#include "database/core/TableRebuild.h"
#include "database/DatabaseTestSupport.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace dbtest;

// DefinitionItems has to cut the body at top-level commas alone. The sample hides commas and
// brackets in a quoted table name, both kinds of comment, a quoted column name, a type's length, a
// string literal and a nested CHECK, so a plain split at "," would give far more than four pieces.
TEST(TableRebuildText, DefinitionsSplitOnlyAtTheirOwnCommas)
{
    const QString sql = "CREATE TABLE \"odd (name\" (\n"
                        "  a INTEGER PRIMARY KEY, -- a comment, with a comma\n"
                        "  \"b,c\" TEXT(10, 2) DEFAULT 'x,y)' /* more, ( */,\n"
                        "  [d e] NUMERIC CHECK (a > 0 AND (a < 5)),\n"
                        "  CONSTRAINT k FOREIGN KEY (a) REFERENCES t (x)\n"
                        ")";
    const QStringList items = TableRebuild::DefinitionItems(sql);
    // Three columns and one table constraint. The ASSERT stops the test here on a wrong count,
    // because the at() calls below need indexes 0 to 3.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(TableRebuild::ColumnName(items.at(0)), "a");
    EXPECT_EQ(TableRebuild::ColumnName(items.at(1)), "b,c");
    EXPECT_TRUE(items.at(1).contains("'x,y)'"));
    EXPECT_EQ(TableRebuild::ColumnName(items.at(2)), "d e");
    // A table constraint counts as an item but names no column, so ColumnName gives an empty text
    // for it.
    EXPECT_EQ(TableRebuild::ColumnName(items.at(3)), "");
}

TEST(TableRebuildText, ATypeChangeKeepsTheRestOfTheColumn)
{
    struct Case {
        const char *item, *type, *expected;
    };
    // The new type replaces the old one whole, with its length, a space before the bracket or a
    // second word as in VARYING CHARACTER(5). A column without a type gets one after its name. NOT
    // NULL is dropped on the way, while COLLATE, DEFAULT, REFERENCES and a constraint's name stay.
    const Case cases[] = {
        {"album TEXT(64) COLLATE NOCASE", "TEXT(128)", "album TEXT(128) COLLATE NOCASE"},
        {"track TEXT (5) NOT NULL COLLATE NOCASE", "TEXT(11)", "track TEXT(11) COLLATE NOCASE"},
        {"genre", "TEXT(255)", "genre TEXT(255)"},
        {"cd VARYING CHARACTER(5) DEFAULT '' REFERENCES x (y)", "TEXT(11)",
         "cd TEXT(11) DEFAULT '' REFERENCES x (y)"},
        {"\"mood\" TEXT CONSTRAINT m NOT NULL", "TEXT(64)", "\"mood\" TEXT(64) CONSTRAINT m"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TableRebuild::WithType(c.item, c.type), QString(c.expected)) << c.item;
}

TEST(TableRebuildText, ADefaultIsSetOrReplaced)
{
    struct Case {
        const char *item, *expected;
    };
    // An old DEFAULT goes together with its value, be it a literal with a doubled quote, a signed
    // number or an expression in brackets, and the keyword is found in lower case too. The new
    // default lands at the end of the item. Unlike WithType, this keeps NOT NULL.
    const Case cases[] = {
        {"album TEXT(128) COLLATE NOCASE", "album TEXT(128) COLLATE NOCASE DEFAULT ''"},
        {"album TEXT DEFAULT 'it''s, (x)' COLLATE NOCASE", "album TEXT COLLATE NOCASE DEFAULT ''"},
        {"n INTEGER DEFAULT -1 NOT NULL", "n INTEGER NOT NULL DEFAULT ''"},
        {"n INTEGER default (1 + 2) REFERENCES t (x)", "n INTEGER REFERENCES t (x) DEFAULT ''"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TableRebuild::WithDefault(c.item, "''"), QString(c.expected)) << c.item;
}

namespace {

// Gives each test a fresh database file with a parent table, a child that references it with
// cascade, an index, and a trigger that logs inserts. These are the things a rebuild of parent
// could lose.
class TableRebuildDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = dir.filePath("t.db");
        // SQLite takes an empty file as a new database, so the file only has to exist before Open.
        ASSERT_TRUE(zvtest::writeAll(path, QByteArray()));
        ASSERT_TRUE(db.Open(path));
        // Row 7 is inserted and deleted again to leave the AUTOINCREMENT counter at 7 while the
        // highest id left is 2. Only that gap shows whether a rebuild carries the counter over.
        ASSERT_TRUE(db.ExecScript("CREATE TABLE parent (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT(10) "
                                  "NOT NULL COLLATE NOCASE, gone INTEGER);"
                                  "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL "
                                  "  REFERENCES parent (id) ON DELETE CASCADE);"
                                  "CREATE INDEX idxParentName ON parent (name);"
                                  "CREATE TABLE log (text TEXT);"
                                  "INSERT INTO parent (id, name) VALUES (1, 'one'), (2, 'two'), (7, 'seven');"
                                  "DELETE FROM parent WHERE id=7;"
                                  "INSERT INTO child (id, parent_id) VALUES (10, 1), (20, 2);"
                                  "DELETE FROM log;"));
        // Created after the sample rows, so log is still empty when a test begins and later holds
        // just the inserts that fired the trigger.
        ASSERT_TRUE(db.Exec(
            "CREATE TRIGGER parentLog AFTER INSERT ON parent BEGIN INSERT INTO log VALUES (NEW.name); END"));
    }
    // As the step runner does it: foreign keys off outside the transaction.
    bool rebuild(const std::function<bool(QString &)> &change)
    {
        EXPECT_TRUE(db.Exec("PRAGMA foreign_keys=OFF"));
        TSqlTransaction transaction(db);
        QString error;
        // A change that reports failure skips Commit, so nothing it did is made permanent.
        const bool ok = change(error) && transaction.Commit();
        EXPECT_TRUE(db.Exec("PRAGMA foreign_keys=ON"));
        if (!ok)
            lastError = error.isEmpty() ? db.LastError() : error;
        return ok;
    }

    // Members are destroyed in reverse order: the connection goes before the folder that holds its
    // file.
    QTemporaryDir dir;
    TSqlConnection db{"rebuild"};
    QString lastError;
};

} // namespace

TEST_F(TableRebuildDb, ARebuildKeepsRowsIndexesTriggersReferencesAndTheCounter)
{
    // The new definition widens name, leaves out gone and brings in added, so one rebuild covers a
    // changed, a dropped and a new column.
    ASSERT_TRUE(rebuild([this](QString &error) {
        return TableRebuild::Rebuild(
            db, "parent",
            "id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT(40) COLLATE NOCASE, added INTEGER DEFAULT 3",
            error);
    })) << lastError.toStdString();

    Peek peek(db.FileName());
    // The three columns are joined into one text: id 1, name 'one' and the default 3 of the new
    // column give "1one3".
    EXPECT_EQ(peek.column("SELECT id || name || added FROM parent ORDER BY id"),
              (QStringList{"1one3", "2two3"}));
    EXPECT_EQ(db.ColumnNames("parent"), (QStringList{"id", "name", "added"}));
    // SQLite drops a table's indexes and triggers along with the table, so finding both here means
    // the rebuild created them again.
    EXPECT_EQ(
        peek.column("SELECT name FROM sqlite_master WHERE tbl_name='parent' AND type IN ('index', 'trigger') "
                    "ORDER BY name"),
        (QStringList{"idxParentName", "parentLog"}));
    // The working table of the rebuild must not stay behind under its own name.
    EXPECT_FALSE(db.TableExists("zv_rebuild_parent"));
    // The check returns one row for each broken reference, so a null scalar means there is none.
    EXPECT_TRUE(db.Scalar("PRAGMA foreign_key_check").isNull());
    // The counter does not fall back to the highest id left.
    ASSERT_TRUE(db.Exec("INSERT INTO parent (name) VALUES ('next')"));
    // The counter stood at 7, so the next id is 8. Had it been lost, the new row would get 3, one
    // above the highest id left.
    EXPECT_EQ(db.Scalar("SELECT max(id) FROM parent").toInt(), 8);
    // Only the new row is logged: copying 'one' and 'two' into the rebuilt table must not fire the
    // trigger.
    EXPECT_EQ(peek.column("SELECT text FROM log"), QStringList{"next"});
    // The child's reference still finds the rebuilt table, and still cascades.
    EXPECT_FALSE(db.Exec("INSERT INTO child (id, parent_id) VALUES (30, 99)"));
    // Child 10 belongs to parent 1 and goes with it through the cascade; child 20 belongs to
    // parent 2 and stays.
    ASSERT_TRUE(db.Exec("DELETE FROM parent WHERE id=1"));
    EXPECT_EQ(peek.column("SELECT id FROM child"), QStringList{"20"});
}

TEST_F(TableRebuildDb, ChangedTypesKeepCollationAndDropNotNull)
{
    ASSERT_TRUE(rebuild([this](QString &error) {
        // The column is defined as name and asked for as NAME, so the match has to ignore case.
        return TableRebuild::ChangeColumnTypes(db, "parent", {{"NAME", "TEXT(99)"}}, error);
    })) << lastError.toStdString();
    EXPECT_EQ(
        db.Scalar("SELECT type || ' ' || \"notnull\" FROM pragma_table_info('parent') WHERE name='name'")
            .toString(),
        "TEXT(99) 0");
    // The stored value is 'one'. It equals 'ONE' only while the column still has COLLATE NOCASE.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM parent WHERE name='ONE'").toInt(), 1);
}

TEST_F(TableRebuildDb, AMissingTableOrColumnIsAFailure)
{
    // An unknown column must fail with its name in the message, not be passed over in silence.
    EXPECT_FALSE(rebuild([this](QString &error) {
        return TableRebuild::ChangeColumnTypes(db, "parent", {{"nothere", "TEXT"}}, error);
    }));
    EXPECT_TRUE(lastError.contains("nothere"));
    EXPECT_FALSE(
        rebuild([this](QString &error) { return TableRebuild::Rebuild(db, "nothere", "a INTEGER", error); }));
    // After both failures the table still has its old columns, gone among them.
    EXPECT_EQ(db.ColumnNames("parent"), (QStringList{"id", "name", "gone"}));
}
