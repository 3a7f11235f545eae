// The three catalogues of library columns and their translated names.
#include "DBETestSupport.h"

#include "dbexplorer/core/DatabaseFields.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Keeps the order of Fields(), which the subset test needs: it checks positions as well as
// membership.
QStringList columns(const TDatabaseFields &fields)
{
    QStringList out;
    for (const TDatabaseField &f : fields.Fields())
        out << f.ColumnName;
    return out;
}

class DatabaseFieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Holding the engine in the fixture keeps the shared instance loaded while the test body
        // builds its catalogues, whose display names come from it. A failed ASSERT in SetUp stops
        // the body from running, so missing resources show up as one clear message instead of many
        // empty names.
        m_engine = dbetest::englishTexts();
        ASSERT_TRUE(m_engine->IsLoaded()) << "build zv_resources first";
    }

    std::shared_ptr<TTranslationEngine> m_engine;
};

TEST_F(DatabaseFieldsTest, ThreeSubsetsOfOneMasterList)
{
    const TDatabaseFields full(false, false);
    const TDatabaseFields hierarchy(false, true);
    const TDatabaseFields filter(true, false);
    EXPECT_EQ(full.Count(), 53);
    EXPECT_EQ(hierarchy.Count(), 50);
    EXPECT_EQ(filter.Count(), 34);
    EXPECT_EQ(TDatabaseFields(true, true).Count(), 34); // the filter flag wins

    // The full list has 53 columns and the filter 34, so 19 are left out; these three stand for
    // them. The hierarchy drops 53 - 50 = 3, as many as the names in the next loop.
    for (const char *c : {"songlength", "filesize", "track"})
        EXPECT_FALSE(columns(filter).contains(QLatin1String(c))) << c;
    for (const char *c : {"id", "alias_id", "itemtype"})
        EXPECT_FALSE(columns(hierarchy).contains(QLatin1String(c))) << c;

    // Each subset keeps the master order.
    const QStringList master = columns(full);
    for (const TDatabaseFields *subset : {&hierarchy, &filter}) {
        // Starting at -1 makes position 0 acceptable for the first column. A column that the
        // master lacks yields -1 from indexOf and fails, since last is at least -1; a repeated or
        // misplaced column fails too, because the position must grow strictly.
        qsizetype last = -1;
        for (const QString &c : columns(*subset)) {
            const qsizetype at = master.indexOf(c);
            EXPECT_GT(at, last) << c.toStdString();
            last = at;
        }
    }
    EXPECT_EQ(master.first(), QStringLiteral("id"));
    EXPECT_EQ(master.last(), QStringLiteral("partofseries"));
}

TEST_F(DatabaseFieldsTest, LookUpsIgnoreLetterCase)
{
    const TDatabaseFields full(false, false);
    EXPECT_EQ(full.KindOf(QStringLiteral("Artist")), TDatabaseFields::TextKind);
    // The bare 2 pins the numeric value behind TextKind. Filter choices carry their kind as a
    // plain number, so renumbering would break them without a compile error.
    EXPECT_EQ(full.KindOf(QStringLiteral("artist")), 2);
    EXPECT_EQ(full.KindOf(QStringLiteral("RecYear")), TDatabaseFields::NumberKind);
    // Library and volume are not catalogue columns, and 0 is the answer for an unknown name. A
    // filter choice carries them in members of their own.
    EXPECT_EQ(full.KindOf(QStringLiteral("Library")), 0);
    EXPECT_EQ(full.KindOf(QStringLiteral("Volume")), 0);
    EXPECT_EQ(full.DisplayNameOf(QStringLiteral("ARTIST")), QStringLiteral("Artist"));
    EXPECT_EQ(full.DisplayNameOf(QStringLiteral("Library")), QString());
    // The reverse lookup goes from the display name to the column and ignores case as well.
    EXPECT_EQ(full.ColumnOf(QStringLiteral("part OF series")), QStringLiteral("partofseries"));
    EXPECT_EQ(full.ColumnOf(QStringLiteral("Nothing")), QString());
    EXPECT_EQ(full.ColumnOf(QString()), QString());

    const TDatabaseFields filter(true, false);
    // A lookup sees just the subset of its own catalogue, so a column left out of the filter has
    // kind 0 there.
    EXPECT_EQ(filter.KindOf(QStringLiteral("songlength")), 0);
    const QStringList names = filter.DisplayNames().split(QStringLiteral("\r\n"));
    // split keeps empty parts, so a line break after the last name would give 35 entries instead
    // of 34.
    EXPECT_EQ(names.size(), 34);
    EXPECT_EQ(names.first(), QStringLiteral("Rating"));
    EXPECT_EQ(names.last(), QStringLiteral("Part of Series"));
    EXPECT_FALSE(filter.DisplayNames().endsWith(QLatin1Char('\n')));
}

TEST_F(DatabaseFieldsTest, EveryColumnHasItsOwnName)
{
    const TDatabaseFields full(false, false);
    QStringList names;
    for (const TDatabaseField &f : full.Fields()) {
        EXPECT_FALSE(f.DisplayName.isEmpty()) << f.ColumnName.toStdString();
        // Uniqueness is tested in lower case because ColumnOf ignores case: two names differing in
        // case alone could not both lead back to their own column.
        EXPECT_FALSE(names.contains(f.DisplayName.toLower())) << f.DisplayName.toStdString();
        names << f.DisplayName.toLower();
        EXPECT_EQ(full.ColumnOf(f.DisplayName), f.ColumnName);
    }
}

TEST(DatabaseFieldsWithoutTexts, NamesStayEmpty)
{
    // No holder keeps the shared engine here, so this one has no file loaded.
    const auto engine = TTranslationEngine::Create();
    ASSERT_FALSE(engine->IsLoaded());
    const TDatabaseFields full(false, false);
    EXPECT_EQ(full.DisplayNameOf(QStringLiteral("artist")), QString());
    // The filter's empty entry picks no field, even while every field's name is
    // empty: an album filter without texts must not test "rating = 0".
    EXPECT_EQ(full.ColumnOf(QString()), QString());
    EXPECT_EQ(TDatabaseFields(true, false).ColumnOf(QString()), QString());
}

} // namespace
