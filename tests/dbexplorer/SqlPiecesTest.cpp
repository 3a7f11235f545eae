// Conditions built from what a user typed or picked, and statements that take
// further conditions, run against a library.
#include "DBETestSupport.h"

#include "database/core/DatabaseError.h"
#include "database/core/SqlStatement.h"
#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEStatements.h"

#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Gives each test a library with one volume. Tests add files through file() and read back through
// select() what a condition picks, so a condition is judged by the rows it returns from a real
// database and not just by its text.
class SqlPiecesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_volume = m_lib.volume(m_lib.library(QStringLiteral("Lib")), QStringLiteral("Vol"));
    }

    // The counter makes file names unique (f1.mp3, f2.mp3 and so on), so a test may put many files
    // into the same folder. The returned id is what ForEachRecordOf takes later.
    qint64 file(const QString &path, const QString &artist = QString())
    {
        return m_lib.file(m_volume, path, QStringLiteral("f%1.mp3").arg(++m_files),
                          {{QStringLiteral("artist"), artist}});
    }

    // The column of the rows the condition selects from the standard record query.
    QStringList select(const TSqlCondition &condition, TRecordColumn column = TRecordColumn::Artist)
    {
        // Ordering by id returns rows in the order they were added, which lets the tests compare
        // whole lists.
        const TDBEDataset dataset(m_lib.db(),
                                  DBEStatements::StandardRecords().And(condition).OrderBy("tblDetail.id"));
        QSqlQuery q = dataset.Open();
        QStringList out;
        while (q.next())
            out << q.value(int(column)).toString();
        return out;
    }

    dbetest::Library m_lib;
    int m_volume = 0;
    int m_files = 0;
};

// LikePattern turns * into % and ? into _, and puts a backslash before a typed %, _ or backslash
// so that it matches itself. Without exact, the pattern also gets a % at both ends.
TEST(SqlCondition, UserPatternsHaveOnlyTheirOwnWildcards)
{
    struct Case {
        const char *typed;
        bool exact;
        const char *pattern;
    };
    // For "100%" the result is an opening wildcard, 100, an escaped percent sign and a closing
    // wildcard. A typed * at an end merges with the added one, so "beat*" gives %beat% and not
    // %beat%%. A quote stays as it is because the pattern is bound, not pasted into the SQL.
    const Case cases[] = {
        {"beat*", false, "%beat%"}, {"beat*", true, "beat%"},        {"*beat", false, "%beat%"},
        {"b?at", true, "b_at"},     {"100%", false, "%100\\%%"},     {"a_b", true, "a\\_b"},
        {"c:\\x", true, "c:\\\\x"}, {"O'Brien", false, "%O'Brien%"}, {"", false, "%%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TSqlCondition::LikePattern(QString::fromUtf8(c.typed), c.exact),
                  QString::fromUtf8(c.pattern))
            << c.typed;

    const TSqlCondition like =
        TSqlCondition::Like(QStringLiteral("tblDetail.artist"), QStringLiteral("x"), true);
    EXPECT_EQ(like.Fragment(), QStringLiteral("tblDetail.artist LIKE ? ESCAPE '\\'"));
    EXPECT_EQ(like.Values(), QVariantList{QStringLiteral("x")});
}

TEST(SqlCondition, ColumnsNamedAtRunTimeMustBeIdentifiers)
{
    // A column may carry one table name before a dot. Letters, digits and underscores are
    // accepted, but not a digit at the start.
    for (const char *good : {"artist", "tblDetail.artist", "_x1", "tblDetail.org_title"})
        EXPECT_TRUE(TSqlCondition::IsIdentifier(QString::fromLatin1(good))) << good;
    // An empty side of the dot, a second dot, a space or a non-ASCII letter is refused as well as
    // SQL punctuation.
    for (const char *bad : {"", "1x", "a.b.c", "artist;", "artist --", "a b", "tblDetail.", ".x", "é"})
        EXPECT_FALSE(TSqlCondition::IsIdentifier(QString::fromUtf8(bad))) << bad;

    // SQL cannot bind column names or operators; they become part of the statement text. That is
    // why both are checked when the condition is built and a bad one throws before a query exists.
    EXPECT_THROW(TSqlCondition::Compare(QStringLiteral("rating=1 OR 1"), QStringLiteral("="), 1),
                 std::logic_error);
    EXPECT_THROW(TSqlCondition::Compare(QStringLiteral("rating"), QStringLiteral("= 1 OR 1 ="), 1),
                 std::logic_error);
    EXPECT_THROW(TSqlCondition::Like(QStringLiteral("x') --"), QStringLiteral("a"), false), std::logic_error);
    EXPECT_THROW(TSqlCondition::PathUnder(QStringLiteral("path)"), QStringLiteral("/m")), std::logic_error);
    const TSqlCondition compare =
        TSqlCondition::Compare(QStringLiteral("tblDetail.bitrate"), QStringLiteral(">"), 192);
    EXPECT_EQ(compare.Fragment(), QStringLiteral("tblDetail.bitrate>?"));
    EXPECT_EQ(compare.Values(), QVariantList{192});
}

TEST(SqlStatement, FurtherConditionsGoIntoTheWhereBeforeTheOrder)
{
    // Base text, condition and order are held apart and joined when Text() is asked for. This lets
    // And() be called after OrderBy() and still land in the WHERE.
    const TSqlStatement base("SELECT id FROM tblDetail", TSqlCondition("alias_id = ?", {3}));
    const TSqlStatement sorted = base.OrderBy("path, filename");
    EXPECT_EQ(sorted.Text(),
              QStringLiteral("SELECT id FROM tblDetail WHERE (alias_id = ?) ORDER BY path, filename"));

    const TSqlStatement narrowed = sorted.And(TSqlCondition("rating > ?", {2}));
    EXPECT_EQ(narrowed.Text(),
              QStringLiteral("SELECT id FROM tblDetail WHERE ((alias_id = ?) AND (rating > ?)) "
                             "ORDER BY path, filename"));
    // Values are bound by position, so they must stand in the order of their placeholders: 3 for
    // alias_id, then 2 for rating.
    EXPECT_EQ(narrowed.Values(), (QVariantList{3, 2}));
    // The count wraps the query without its ORDER BY, which cannot change the number of rows. The
    // placeholders stay the same, so Values() serves both texts.
    EXPECT_EQ(narrowed.CountText(), QStringLiteral("SELECT count(*) FROM (SELECT id FROM tblDetail WHERE "
                                                   "((alias_id = ?) AND (rating > ?)))"));

    const TSqlStatement open("SELECT id FROM tblDetail");
    EXPECT_EQ(open.Text(), QStringLiteral("SELECT id FROM tblDetail"));
    // An empty condition leaves the text as it was, with no dangling WHERE or AND, so callers need
    // not test for a filter first.
    EXPECT_EQ(open.And(TSqlCondition()).Text(), open.Text());
    EXPECT_EQ(open.And(TSqlCondition("id = ?", {1})).Text(),
              QStringLiteral("SELECT id FROM tblDetail WHERE (id = ?)"));
    EXPECT_TRUE(TSqlStatement().IsEmpty());
    // Values travel only inside conditions.
    EXPECT_THROW(TSqlStatement("SELECT id FROM tblDetail WHERE id = ?"), std::logic_error);
    // A placeholder in the order would have no value to go with it, so it is refused like one in
    // the base text.
    EXPECT_THROW(open.OrderBy("?"), std::logic_error);
}

TEST_F(SqlPiecesTest, TypedTextNeverChangesTheStatement)
{
    // Holds a quote, a closing parenthesis and a second statement, but no LIKE wildcard, so the
    // exact pattern matches this very text.
    const QString hostile = QStringLiteral("x'); DROP TABLE tblDetail;--");
    file(QStringLiteral("/m"), hostile);
    file(QStringLiteral("/m"), QStringLiteral("Someone"));
    EXPECT_EQ(select(TSqlCondition::Like(QStringLiteral("tblDetail.artist"), hostile, true)),
              QStringList{hostile});
    EXPECT_EQ(
        select(TSqlCondition::Compare(QStringLiteral("tblDetail.artist"), QStringLiteral("="), hostile)),
        QStringList{hostile});
    // Both rows must still be there: one result row alone would not show that the table was left
    // untouched.
    EXPECT_TRUE(m_lib.db().TableExists(QStringLiteral("tblDetail")));
    EXPECT_EQ(m_lib.count(QStringLiteral("tblDetail")), 2);
}

TEST_F(SqlPiecesTest, PercentAndUnderscoreMatchThemselves)
{
    // The names come in pairs that differ where a wildcard would let both through, such as "100%
    // Pure" with "1000 Voices" and "a_b" with "axb".
    for (const char *artist :
         {"100% Pure", "1000 Voices", "Only 100%", "100 Proof", "a_b", "axb", "Beat It", "Bent"})
        file(QStringLiteral("/m"), QString::fromUtf8(artist));
    const auto like = [this](const char *typed, bool exact) {
        return select(
            TSqlCondition::Like(QStringLiteral("tblDetail.artist"), QString::fromUtf8(typed), exact));
    };
    // The typed percent sign must be present in the name. If it acted as a wildcard, "1000 Voices"
    // and "100 Proof" would match too.
    EXPECT_EQ(like("100%", false), (QStringList{"100% Pure", "Only 100%"}));
    EXPECT_EQ(like("a_b", false), QStringList{"a_b"});
    // A typed ? stands for one character, so it accepts the underscore and the x alike.
    EXPECT_EQ(like("a?b", true), (QStringList{"a_b", "axb"}));
    // The pattern be%t needs a final t, which "Beat It" has, and SQLite's LIKE ignores case for
    // ASCII letters. With ? in the next check the name must be four characters long, which leaves
    // "Bent".
    EXPECT_EQ(like("be*t", true), (QStringList{"Beat It", "Bent"}));
    EXPECT_EQ(like("be?t", true), QStringList{"Bent"});
}

TEST_F(SqlPiecesTest, AnEmptyTextComparesWithTheStoredEmptyText)
{
    // A null QString bound as SQL NULL would find nothing, since a comparison with NULL is not
    // true in SQL. It has to arrive as empty text, both through Compare and through a condition
    // written by hand.
    file(QStringLiteral("/m"), QString());
    file(QStringLiteral("/m"), QStringLiteral("Named"));
    EXPECT_EQ(
        select(TSqlCondition::Compare(QStringLiteral("tblDetail.artist"), QStringLiteral("="), QString())),
        QStringList{QString()});
    EXPECT_EQ(select(TSqlCondition("tblDetail.artist = ?", {QString()})), QStringList{QString()});
}

TEST_F(SqlPiecesTest, PathUnderTakesTheFolderAndWhatLiesBelow)
{
    // The neighbours rule out shortcuts: "/m/axb" would pass if _ were a wildcard, "/m/a_bc" and
    // "/m/a_b-x" if a bare prefix were enough. "/m" is the parent, and "/n/a_b" has the same last
    // folder elsewhere.
    for (const char *path :
         {"/m/a_b", "/m/a_b/c", "/m/a_b/c/d", "/m/axb", "/m/a_bc", "/m/a_b-x", "/m", "/n/a_b"})
        file(QString::fromUtf8(path));
    const auto under = [this](const char *folder) {
        return select(TSqlCondition::PathUnder(QStringLiteral("tblDetail.path"), QString::fromUtf8(folder)),
                      TRecordColumn::Path);
    };
    EXPECT_EQ(under("/m/a_b"), (QStringList{"/m/a_b", "/m/a_b/c", "/m/a_b/c/d"}));
    // A trailing slash makes no difference, so the folder itself is still included.
    EXPECT_EQ(under("/m/a_b/"), under("/m/a_b"));
    EXPECT_EQ(under("/m/a_b/c"), (QStringList{"/m/a_b/c", "/m/a_b/c/d"}));
    // The root is a case of its own: its path already ends in the separator, and the eight files
    // lie below it.
    EXPECT_EQ(under("/").size(), 8);
    EXPECT_EQ(under("/M/A_B"), QStringList{}); // folders compare exactly

    // The folder ranges keep the (path, filename) index.
    const TSqlCondition c = TSqlCondition::PathUnder(QStringLiteral("path"), QStringLiteral("/m/a_b"));
    // Asks SQLite how it would run the condition, as a rewrite could keep the right rows and still
    // lose the index.
    QSqlQuery plan = m_lib.db().NewQuery();
    ASSERT_TRUE(m_lib.db().Run(
        plan, QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM tblDetail") + c.Where(), c.Values()));
    QString steps;
    // Column 3 of the plan holds the readable step. The added line break lets the last check tell
    // a bare table scan, where the line ends after the table name, from a scan that goes on to
    // name an index.
    while (plan.next())
        steps += plan.value(3).toString() + QLatin1Char('\n');
    EXPECT_TRUE(steps.contains(QStringLiteral("idxDetailPathFile"))) << steps.toStdString();
    EXPECT_FALSE(steps.contains(QStringLiteral("SCAN tblDetail\n"))) << steps.toStdString();
}

TEST_F(SqlPiecesTest, DatasetsCountAndReReadTheirFilesBySlices)
{
    QList<qint64> ids;
    // One transaction around the inserts saves SQLite a commit for each of the 2500 rows.
    ASSERT_TRUE(m_lib.db().BeginTrans());
    for (int i = 0; i < 2500; ++i)
        ids << file(QStringLiteral("/m/%1").arg(i % 7),
                    i % 2 ? QStringLiteral("Odd") : QStringLiteral("Even"));
    ASSERT_TRUE(m_lib.db().CommitTrans());

    const TDBEDataset odd(m_lib.db(), DBEStatements::StandardRecords().And(
                                          TSqlCondition("tblDetail.artist = ?", {QStringLiteral("Odd")})));
    EXPECT_TRUE(odd.IsActive());
    EXPECT_EQ(odd.RecordCount(), 1250);
    // Every id asked for; only the statement's own rows come back, each once.
    QSet<qint64> seen;
    // Counting the calls and collecting the ids are both needed: a row delivered twice raises
    // records above 1250 but leaves the set at 1250.
    int records = 0;
    odd.ForEachRecordOf(ids, [&](const QSqlQuery &q) {
        ++records;
        seen.insert(q.value(int(TRecordColumn::Id)).toLongLong());
        EXPECT_EQ(q.value(int(TRecordColumn::Artist)).toString(), QStringLiteral("Odd"));
    });
    EXPECT_EQ(records, 1250);
    EXPECT_EQ(seen.size(), 1250);

    // Building a dataset on a bad statement does not throw; the error comes when the statement is
    // run, from Open and from RecordCount alike.
    const TDBEDataset broken(m_lib.db(), TSqlStatement("SELECT nothing FROM tblNowhere"));
    EXPECT_THROW(broken.Open(), EDatabaseError);
    EXPECT_THROW(broken.RecordCount(), EDatabaseError);
}

} // namespace
