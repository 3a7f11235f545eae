// The step runner both databases' upgrades are built on: when a step runs, that
// it is all-or-nothing, and what a failure leaves behind.
#include "database/DatabaseTestSupport.h"
#include "database/core/UpgradeDataModuleUnit.h"
#include "database/core/VersionSteps.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

class VersionSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath("steps.db");
        // SQLite takes a file of zero length as an empty database.
        ASSERT_TRUE(zvtest::writeAll(path, QByteArray()));
        ASSERT_TRUE(db.Open(path));
        ASSERT_TRUE(db.Exec("CREATE TABLE tblVersion (ID INTEGER PRIMARY KEY AUTOINCREMENT, version TEXT(8))"));
        // A single column, so that a column added by an undone step is easy to see.
        ASSERT_TRUE(db.Exec("CREATE TABLE t (a INTEGER)"));
        host = recordingHost(rec);
    }
    // Deletes before inserting, so the table holds exactly one row whatever the test stored
    // earlier. A failed ASSERT leaves only this helper, not the test that called it.
    void setVersion(const QString &v)
    {
        ASSERT_TRUE(db.Exec("DELETE FROM tblVersion"));
        ASSERT_TRUE(db.Exec("INSERT INTO tblVersion (version) VALUES (?)", {v}));
    }
    QString version() { return db.Scalar("SELECT version FROM tblVersion").toString(); }

    // Sets one predecessor and leaves the other fields at their defaults; tests switch on failure
    // text, busy cursor or rebuilding afterwards.
    static TVersionStep step(const QString &from, const QString &to, std::function<bool(TSqlConnection &, QString &)> body)
    {
        TVersionStep s;
        s.Name = "Step_" + to;
        s.Target = to;
        s.Predecessors = {from};
        s.Body = std::move(body);
        return s;
    }
    static TVersionStep halfDone(const QString &from, const QString &to)
    {
        // Alters the schema, then fails: nothing of it may stay.
        return step(from, to, [](TSqlConnection &c, QString &error) {
            if (!c.Exec("ALTER TABLE t ADD COLUMN b TEXT") || !c.Exec("CREATE TABLE extra (x)"))
                return false;
            // Fails after two schema changes have succeeded, which SQLite can roll back like
            // ordinary writes. The table name ends up in the error text, and the tests look for it
            // there.
            if (!c.Exec("INSERT INTO missing_table VALUES (1)")) {
                error = c.LastError();
                return false;
            }
            return true;
        });
    }

    // Members are destroyed in reverse order: the host goes before the recorder it was made from,
    // and the connection before the directory holding its file.
    QTemporaryDir dir;
    QString path;
    TSqlConnection db{"steps"};
    Recorder rec;
    TDatabaseHost host;
};

} // namespace

TEST_F(VersionSteps, AStepRunsOnlyOnItsPredecessor)
{
    TUpgradeDataModule store(db, host);
    TVersionStepRunner runner(db, store, host);
    int runs = 0;
    // Captures the counter by reference, so the count survives the body being copied into a new
    // step for each case.
    auto body = [&runs](TSqlConnection &, QString &) {
        ++runs;
        return true;
    };
    struct Case {
        const char *stored;
        TVersionStepRunner::Outcome outcome;
        const char *after;
    };
    // Stored versions are the predecessor, the target itself, an older one and an unknown one.
    // Only the first may run the body, and the others must keep their version untouched.
    const Case cases[] = {
        {"1.0", TVersionStepRunner::Outcome::Done, "1.1"},
        {"1.1", TVersionStepRunner::Outcome::NotNeeded, "1.1"},
        {"0.9", TVersionStepRunner::Outcome::NotNeeded, "0.9"},
        {"9.9", TVersionStepRunner::Outcome::NotNeeded, "9.9"},
    };
    for (const Case &c : cases) {
        setVersion(c.stored);
        EXPECT_EQ(runner.Run(step("1.0", "1.1", body)), c.outcome) << c.stored;
        EXPECT_EQ(version(), QString(c.after)) << c.stored;
    }
    EXPECT_EQ(runs, 1);
}

TEST_F(VersionSteps, AChainCarriesAnOldDatabaseForwardInOnePass)
{
    TUpgradeDataModule store(db, host);
    TVersionStepRunner runner(db, store, host);
    QStringList order;
    auto log = [&order](const QString &name) {
        // The name is captured by value because the argument is gone by the time the runner calls
        // the body; the list is captured by reference to collect all the calls.
        return [&order, name](TSqlConnection &, QString &) {
            order << name;
            return true;
        };
    };
    setVersion("a");
    // The runner is never told the version. Each Run has to read what the previous one stored: "a"
    // becomes "b", which is the predecessor of the next step.
    for (const TVersionStep &s : {step("a", "b", log("ab")), step("b", "c", log("bc")), step("c", "d", log("cd"))})
        runner.Run(s);
    EXPECT_EQ(order, (QStringList{"ab", "bc", "cd"}));
    EXPECT_EQ(version(), QStringLiteral("d"));
}

TEST_F(VersionSteps, AFailingStepLeavesNoTableHalfAltered)
{
    TUpgradeDataModule store(db, host);
    TVersionStepRunner runner(db, store, host);
    setVersion("1.0");
    TVersionStep s = halfDone("1.0", "1.1");
    EXPECT_EQ(runner.Run(s), TVersionStepRunner::Outcome::Failed);
    EXPECT_EQ(db.ColumnNames("t"), QStringList{"a"});
    EXPECT_FALSE(db.TableExists("extra"));
    // With the old version still stored, the step remains due and can be tried again.
    EXPECT_EQ(version(), QStringLiteral("1.0"));
    // No FailureText was set, so the failure is silent towards the user and is found only in the
    // outcome and LastError.
    EXPECT_TRUE(rec.Errors.isEmpty());
    // A transaction left open would swallow the work of whatever runs next on this connection.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(runner.LastError().contains("missing_table"));
}

TEST_F(VersionSteps, AReportingStepShowsItsTextAndMovesOn)
{
    TUpgradeDataModule store(db, host);
    TVersionStepRunner runner(db, store, host);
    setVersion("zv1.3");
    TVersionStep s = halfDone("zv1.3", "zv1.6");
    s.FailureText = "Error upgrading DB to v1.6\r\r";
    // The version is written although the body was rolled back, so this step is not due again on
    // the next run.
    s.SetVersionOnFailure = true;
    s.BusyCursor = true;
    EXPECT_EQ(runner.Run(s), TVersionStepRunner::Outcome::Failed);
    ASSERT_EQ(rec.Errors.size(), 1);
    // The message is the step's own text followed by the database error, which the next check
    // finds in it.
    EXPECT_TRUE(rec.Errors.first().startsWith("Error upgrading DB to v1.6\r\r"));
    EXPECT_TRUE(rec.Errors.first().contains("missing_table"));
    // The version moves on, but the body's changes are gone.
    EXPECT_EQ(version(), QStringLiteral("zv1.6"));
    EXPECT_EQ(db.ColumnNames("t"), QStringList{"a"});
    EXPECT_EQ(rec.BusyDepth, 0);
    // Two calls that balance to depth 0: one to show the busy cursor and one to take it away, also
    // when the step fails.
    EXPECT_EQ(rec.BusyCalls, 2);
}

TEST_F(VersionSteps, TheFirstStepRunsOnlyWithoutAVersionTable)
{
    TUpgradeDataModule store(db, host);
    TVersionStepRunner runner(db, store, host);
    // Has no predecessors, which makes the absence of tblVersion the condition for running.
    TVersionStep first;
    first.Name = "First";
    first.Target = "1.2";
    first.Body = [](TSqlConnection &c, QString &error) {
        // Creates the table but no row. The "1.2" found at the end is written by the runner after
        // the body has succeeded.
        const bool ok = c.Exec("CREATE TABLE tblVersion (ID INTEGER PRIMARY KEY AUTOINCREMENT, version TEXT(8))");
        error = c.LastError();
        return ok;
    };
    // SetUp has already made the table, so the step is not needed, whatever version is stored.
    setVersion("1.0");
    EXPECT_EQ(runner.Run(first), TVersionStepRunner::Outcome::NotNeeded);
    ASSERT_TRUE(db.Exec("DROP TABLE tblVersion"));
    EXPECT_EQ(runner.Run(first), TVersionStepRunner::Outcome::Done);
    EXPECT_EQ(version(), QStringLiteral("1.2"));
}

TEST_F(VersionSteps, LibraryVersionRowIsWrittenOrAdded)
{
    TUpgradeDataModule upgrade(db, host);
    // Three states are told apart: a table without a row gives an empty string, a missing table
    // gives nullopt, and otherwise the stored text is returned. The first two both count as
    // needing an upgrade.
    EXPECT_EQ(upgrade.GetVersion(), std::optional<QString>(QString()));
    EXPECT_TRUE(upgrade.NeedsUpgrade());
    EXPECT_TRUE(upgrade.SetVersion("zv1.761"));
    // The first call had to add the row, this one has to overwrite it; the count of 1 shows that
    // no second row appears.
    EXPECT_TRUE(upgrade.SetVersion("zv1.762"));
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM tblVersion").toInt(), 1);
    EXPECT_FALSE(upgrade.NeedsUpgrade());
    ASSERT_TRUE(db.Exec("DROP TABLE tblVersion"));
    EXPECT_EQ(upgrade.GetVersion(), std::nullopt);
    EXPECT_TRUE(upgrade.NeedsUpgrade());
}

TEST_F(VersionSteps, TheLibraryChainNamesEveryVersionInOrder)
{
    TUpgradeDataModule upgrade(db, host);
    QStringList targets;
    QString previous;
    for (const auto &driverStep : upgrade.Steps()) {
        targets << driverStep.Step.Target;
        // A default QString is null, so the first step is passed over here. Every later one must
        // name exactly the target before it, since a gap would strand databases at that version.
        if (!previous.isNull()) {
            EXPECT_EQ(driverStep.Step.Predecessors, QStringList{previous});
        }
        previous = driverStep.Step.Target;
    }
    EXPECT_EQ(targets, (QStringList{"1.2", "1.2mr1", "zv1.22", "zv1.3", "zv1.6", "zv1.61", "zv1.7", "zv1.72", "zv1.76",
                                    "zv1.761", "zv1.762"}));
    // A new step has to extend the list above and move CurrentVersion with it; otherwise the chain
    // ends at a version other than the one the program expects.
    EXPECT_EQ(targets.last(), TUpgradeDataModule::CurrentVersion);
}

TEST_F(VersionSteps, ARebuildingStepRunsWithoutForeignKeysAndIsCheckedBeforeItCommits)
{
    ASSERT_TRUE(db.Exec("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(db.Exec("CREATE TABLE child (parent_id INTEGER REFERENCES parent (id))"));
    ASSERT_TRUE(db.Exec("INSERT INTO parent VALUES (1)"));
    ASSERT_TRUE(db.Exec("INSERT INTO child VALUES (1)"));
    TUpgradeDataModule store(db, host);
    TVersionStepRunner runner(db, store, host);
    // Builds a step body that replaces parent by a new table under the same name. With copyRows
    // false the new table stays empty, which leaves the row of child without its parent.
    auto rebuild = [](bool copyRows) {
        return [copyRows](TSqlConnection &c, QString &error) {
            // The chain stops at the first statement that fails, so LastError below belongs to
            // that statement.
            const bool ok = c.Exec("CREATE TABLE parent_new (id INTEGER PRIMARY KEY, added TEXT)") &&
                            (!copyRows || c.Exec("INSERT INTO parent_new (id) SELECT id FROM parent")) &&
                            c.Exec("DROP TABLE parent") && c.Exec("ALTER TABLE parent_new RENAME TO parent");
            error = c.LastError();
            return ok;
        };
    };

    setVersion("1.0");
    TVersionStep keeps = step("1.0", "1.1", rebuild(true));
    keeps.RebuildsTables = true;
    EXPECT_EQ(runner.Run(keeps), TVersionStepRunner::Outcome::Done) << runner.LastError().toStdString();
    EXPECT_EQ(db.ColumnNames("parent"), (QStringList{"id", "added"}));

    // Rows of child would point nowhere: the step is undone.
    TVersionStep loses = step("1.1", "1.2", rebuild(false));
    loses.RebuildsTables = true;
    EXPECT_EQ(runner.Run(loses), TVersionStepRunner::Outcome::Failed);
    // Each statement of the body succeeds; the failure comes from the check afterwards, which
    // names the table with the dangling row.
    EXPECT_TRUE(runner.LastError().contains("child"));
    // The old parent row is back, and the version is the one left by the first step.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM parent").toInt(), 1);
    EXPECT_EQ(version(), QStringLiteral("1.1"));
    // Enforcement belongs to the connection and is not restored by a rollback, so it has to be
    // switched on again after a failed step as well.
    EXPECT_EQ(db.Scalar("PRAGMA foreign_keys").toInt(), 1);
}
