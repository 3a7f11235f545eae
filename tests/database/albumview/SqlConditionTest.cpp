// The one condition object with bound values, alone and in statements.
#include "AlbumViewSupport.h"

#include "database/core/SqlCondition.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Checks how a condition object carries an SQL fragment together with its bound values, first as
// plain text and then against a real table. Joining two conditions puts each side in parentheses
// and appends the values from left to right, so they stay lined up with the placeholders. The last
// test fills a library through the fixture and hands Where() and Values() of one condition to the
// same Scalar call, since neither is usable in a statement without the other.
TEST(SqlCondition, FragmentsAndValuesCombine)
{
    const TSqlCondition none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.Where(), QString());
    EXPECT_EQ(none.AndClause(), QString());

    const TSqlCondition a("x = ?", {1});
    const TSqlCondition b("y BETWEEN ? AND ?", {2, 3});
    const TSqlCondition both = a.And(b);
    EXPECT_EQ(both.Fragment(), QStringLiteral("(x = ?) AND (y BETWEEN ? AND ?)"));
    EXPECT_EQ(both.Values(), (QVariantList{1, 2, 3}));
    const TSqlCondition either = both.Or(TSqlCondition("z IS NULL"));
    EXPECT_EQ(either.Fragment(), QStringLiteral("((x = ?) AND (y BETWEEN ? AND ?)) OR (z IS NULL)"));
    EXPECT_EQ(either.Values(), (QVariantList{1, 2, 3}));
    // Where() brings its own leading blank and outer parentheses, so it can be appended directly
    // to a table name.
    EXPECT_EQ(either.Where(), QStringLiteral(" WHERE (((x = ?) AND (y BETWEEN ? AND ?)) OR (z IS NULL))"));
    EXPECT_EQ(a.AndClause(), QStringLiteral(" AND (x = ?)"));

    // No condition is no restriction: it vanishes from either side.
    EXPECT_EQ(none.And(a), a);
    EXPECT_EQ(a.Or(none), a);
    // Starting from an empty condition spares the loop a special first round: after id 4 the
    // fragment is a bare "id = ?", and only id 5 brings the parentheses and the OR.
    TSqlCondition gathered;
    for (int id : {4, 5})
        gathered = gathered.Or(TSqlCondition("id = ?", {id}));
    EXPECT_EQ(gathered.Fragment(), QStringLiteral("(id = ?) OR (id = ?)"));
}

TEST(SqlCondition, PlaceholdersMustMatchTheValues)
{
    EXPECT_THROW(TSqlCondition("x = ?"), std::logic_error);
    EXPECT_THROW(TSqlCondition("x = ?", {1, 2}), std::logic_error);
    EXPECT_THROW(TSqlCondition("x = 1", {1}), std::logic_error);
    // A "?" inside a quoted text or name is no placeholder.
    EXPECT_NO_THROW(TSqlCondition("x = '?' AND \"odd?name\" = ?", {1}));
    EXPECT_EQ(TSqlCondition::CountPlaceholders(QStringLiteral("a = ? OR b = '?' OR c IN (?, ?)")), 3);
}

TEST(SqlCondition, IdListBindsEachId)
{
    const TSqlCondition ids = TSqlCondition::IdList("tblDetail.id", QList<qint64>{7, 8, 9});
    EXPECT_EQ(ids.Fragment(), QStringLiteral("tblDetail.id IN (?, ?, ?)"));
    EXPECT_EQ(ids.Values(), (QVariantList{qint64(7), qint64(8), qint64(9)}));
    const TSqlCondition none = TSqlCondition::IdList("tblDetail.id", QList<int>{});
    EXPECT_FALSE(none.IsEmpty()); // no ids match no row, unlike no condition
    EXPECT_EQ(none.Values(), QVariantList{});

    albumview::Fixture f;
    const int album = f.album(QStringLiteral("Album"));
    QList<qint64> wanted;
    ASSERT_TRUE(f.db().BeginTrans());
    for (int i = 0; i < 3000; ++i) {
        const qint64 id = f.file(album, albumview::File(QStringLiteral("%1.mp3").arg(i)));
        // Every third id from 0 to 2997 makes 1000 wanted files. 0.mp3 is among them, so excluding
        // it by name below leaves 999.
        if (i % 3 == 0)
            wanted << id;
    }
    ASSERT_TRUE(f.db().CommitTrans());
    auto count = [&f](const TSqlCondition &condition) {
        return f.db()
            .Scalar(QStringLiteral("SELECT count(*) FROM tblDetail") + condition.Where(), condition.Values())
            .toInt();
    };
    EXPECT_EQ(count(TSqlCondition::IdList("id", wanted)), 1000);
    // Were an empty list treated as no condition, this would count all 3000 rows.
    EXPECT_EQ(count(TSqlCondition::IdList("id", QList<qint64>{})), 0);
    EXPECT_EQ(count(TSqlCondition::IdList("id", wanted).And(TSqlCondition("filename <> ?", {"0.mp3"}))), 999);
}
