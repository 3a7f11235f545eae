// The query builder: the condition of each kind of slot with its bound values, the
// statements run against a library, and the refusal of values that are no numbers.
#include "dbexplorer/DBETestSupport.h"

#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/core/SQLManager.h"
#include "foundation/core/MessageService.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using S = TSQLManager;

// One row of the table in the test below. The test calls fill on a new manager, builds the detail
// statement and compares its condition and bound values with the other two members. The label
// appears in the output when a row fails.
struct ConditionCase {
    const char *label;
    std::function<void(TSQLManager &)> fill;
    // Empty when the slots give nothing to test.
    QString where; // the statement's condition
    // In the order of the question marks in where.
    QVariantList values;
};

TEST(SQLManager, EachKindOfSlotGivesItsConditionWithBoundValues)
{
    const auto engine = dbetest::englishTexts();
    // The C++ literal holds a single backslash, the character that makes a following percent sign
    // in the pattern stand for itself.
    const QString like = QStringLiteral(" LIKE ? ESCAPE '\\'");
    // In text values a star becomes %, a question mark becomes _ and a typed % is escaped, then
    // the whole is put between percent signs. So "beat*" gives "%beat%%", with the typed and the
    // added wildcard side by side, and "100%" gives "%100\%%".
    const std::vector<ConditionCase> cases = {
        {"text with a typed wildcard",
         [](S &m) { m.Condition(S::Artist).Value = QStringLiteral("beat*"); },
         QStringLiteral("artist") + like,
         {QStringLiteral("%beat%%")}},
        {"Is not with a quote",
         [](S &m) {
             m.Condition(S::Artist).Value = QStringLiteral("o'neil");
             // An Expr of 1 wraps the test of this slot in NOT and leaves the bound value as it
             // is.
             m.Condition(S::Artist).Expr = 1;
         },
         QStringLiteral("NOT (artist") + like + QLatin1Char(')'),
         {QStringLiteral("%o'neil%")}},
        {"question mark",
         [](S &m) { m.Condition(S::Title).Value = QStringLiteral("a?c"); },
         QStringLiteral("title") + like,
         {QStringLiteral("%a_c%")}},
        {"question mark, exact",
         [](S &m) {
             // Exact drops the surrounding percent signs, but the typed question mark still
             // matches any one character.
             m.SetExact(true);
             m.Condition(S::Title).Value = QStringLiteral("a?c");
         },
         QStringLiteral("title") + like,
         {QStringLiteral("a_c")}},
        {"a typed percent sign matches itself",
         [](S &m) { m.Condition(S::Comment).Value = QStringLiteral("100%"); },
         QStringLiteral("comment") + like,
         {QStringLiteral("%100\\%%")}},
        {"library and volume",
         [](S &m) {
             m.Condition(S::Library).Value = QStringLiteral("Lib");
             m.Condition(S::Volume).Value = QStringLiteral("Vol");
             // Negates the volume alone. With two conditions each gets its own brackets; a single
             // one stands bare, as in the rows above.
             m.Condition(S::Volume).Expr = 1;
         },
         QStringLiteral("(tblCollections.DisplayName") + like +
             QStringLiteral(") AND (NOT (tblAliases.DisplayName") + like + QStringLiteral("))"),
         {QStringLiteral("%Lib%"), QStringLiteral("%Vol%")}},
        {"language tests lang",
         [](S &m) { m.Condition(S::Language).Value = QStringLiteral("eng"); },
         QStringLiteral("lang") + like,
         {QStringLiteral("%eng%")}},
        {"year at least",
         [](S &m) {
             m.Condition(S::RecYear).Value = QStringLiteral("1990");
             // The operator is a code, not a sign: 4 is >= here. OperatorTexts lists them.
             m.Condition(S::RecYear).Operator = QStringLiteral("4");
         },
         QStringLiteral("recyear>=?"),
         {1990}},
        {"file size between in MB",
         [](S &m) {
             // Size format 2 multiplies by 1048576, so 1 and 4 become 1048576 and 4194304 bytes.
             m.SetSizeFormat(2);
             m.Condition(S::FileSize).Value = QStringLiteral("1");
             m.Condition(S::FileSize).Value2 = QStringLiteral("4");
             m.Condition(S::FileSize).Operator = QStringLiteral("7");
         },
         QStringLiteral("(filesize>=?) AND (filesize<=?)"),
         {1048576, 4194304}},
        {"file size in GB stays exact",
         [](S &m) {
             // Size format 3 multiplies by 1024 three times. 5 GB are 5368709120 bytes, too many
             // for 32 bits, so the sum has to be done in 64 bits.
             m.SetSizeFormat(3);
             m.Condition(S::FileSize).Value = QStringLiteral("5");
             m.Condition(S::FileSize).Operator = QStringLiteral("2");
         },
         QStringLiteral("filesize>?"),
         {qint64(5) * 1024 * 1024 * 1024}},
        {"length less than",
         [](S &m) {
             // Lengths are compared in seconds: four minutes are 240.
             m.Condition(S::SongLength).Value = QStringLiteral("00:04:00");
             m.Condition(S::SongLength).Operator = QStringLiteral("3");
         },
         QStringLiteral("songlength<?"),
         {240}},
        {"length between without a second length tests equality",
         [](S &m) {
             m.Condition(S::SongLength).Value = QStringLiteral("01:02:03");
             // A second length of zero counts as not given, so "between" turns into a test for
             // equality. The first is 1 * 3600 + 2 * 60 + 3 = 3723 seconds.
             m.Condition(S::SongLength).Value2 = QStringLiteral("00:00:00");
             m.Condition(S::SongLength).Operator = QStringLiteral("7");
         },
         QStringLiteral("songlength=?"),
         {3723}},
        {"rating index 1 is rating 5",
         [](S &m) {
             // The value is a place in the rating list, which runs downwards: the rating is 6
             // minus the index.
             m.Condition(S::Rating).Value = QStringLiteral("1");
             m.Condition(S::Rating).Operator = QStringLiteral("1");
         },
         QStringLiteral("rating=?"),
         {5}},
        {"rating index 6 is rating 0",
         [](S &m) {
             m.Condition(S::Rating).Value = QStringLiteral("6");
             m.Condition(S::Rating).Operator = QStringLiteral("1");
         },
         QStringLiteral("rating=?"),
         {0}},
        {"BPM as stored, compared as text",
         [](S &m) {
             // The dot is dropped, 120.50 becoming 12050, and the value is bound as a text and not
             // as a number.
             m.Condition(S::Bpm).Value = QStringLiteral("120.50");
             m.Condition(S::Bpm).Value2 = QStringLiteral("130.00");
             m.Condition(S::Bpm).Operator = QStringLiteral("7");
         },
         QStringLiteral("(bpm>=?) AND (bpm<=?)"),
         {QStringLiteral("12050"), QStringLiteral("13000")}},
        {"VBR",
         [](S &m) { m.Condition(S::VbrCbr).Value = QStringLiteral("1"); },
         QStringLiteral("vbr_cbr=?"),
         {1}},
        {"an operator code out of range tests nothing",
         [](S &m) {
             m.Condition(S::Bitrate).Value = QStringLiteral("128");
             // The codes end at 7. With 9 the slot is left out although it has a value, and since
             // it is the only one the condition is empty.
             m.Condition(S::Bitrate).Operator = QStringLiteral("9");
         },
         QString(),
         {}},
        {"OR joins every condition",
         [](S &m) {
             // Conditions are joined from the left, each step bracketing what came before: the
             // first two form a pair, and the third is added to that pair.
             m.SetCombinator(QStringLiteral("OR"));
             m.Condition(S::Album).Value = QStringLiteral("x");
             m.Condition(S::Bitrate).Value = QStringLiteral("128");
             m.Condition(S::Bitrate).Operator = QStringLiteral("6");
             m.Condition(S::Quality).Value = QStringLiteral("3");
             m.Condition(S::Quality).Operator = QStringLiteral("1");
         },
         QStringLiteral("((album") + like + QStringLiteral(") OR (bitrate<>?)) OR (quality=?)"),
         {QStringLiteral("%x%"), 128, 3}},
        {"a combinator other than AND or OR joins with AND",
         [](S &m) {
             // The text of the combinator does not reach the SQL. Remix comes out ahead of album
             // although it is set last, because the conditions follow the order of the slots.
             m.SetCombinator(QStringLiteral("AND 1=1"));
             m.Condition(S::Album).Value = QStringLiteral("x");
             m.Condition(S::Remix).Value = QStringLiteral("y");
         },
         QStringLiteral("(remix") + like + QStringLiteral(") AND (album") + like + QLatin1Char(')'),
         {QStringLiteral("%y%"), QStringLiteral("%x%")}},
    };
    for (const ConditionCase &c : cases) {
        SCOPED_TRACE(c.label);
        TSQLManager manager;
        c.fill(manager);
        const TSqlStatement statement = manager.BuildDetailSQL();
        EXPECT_EQ(statement.Condition().Fragment(), c.where);
        EXPECT_EQ(statement.Values(), c.values);
        // A row without a condition has no select part to compare.
        if (!c.where.isEmpty()) {
            EXPECT_EQ(statement.SelectFrom(), DBEStatements::StandardRecords().SelectFrom());
        }
    }
}

TEST(SQLManager, NothingToTestGivesEmptyStatements)
{
    TSQLManager manager;
    // The code 0 stands for no operator, so the number slots have nothing to compare with, and the
    // text slots are empty.
    for (TSQLArgument &slot : manager.Conditions)
        slot.Operator = QStringLiteral("0");
    manager.Condition(S::VbrCbr).Value = QStringLiteral("2");
    EXPECT_TRUE(manager.BuildDetailSQL().IsEmpty());
    EXPECT_TRUE(manager.BuildSubtrackSQL().IsEmpty());
}

TEST(SQLManager, SubtrackStatementTestsOnlyTheSubtrackColumns)
{
    TSQLManager manager;
    // Neither album nor the recording year is tested on subtracks, so these two alone give no
    // statement. They stay set for the second half, where they must not appear in the condition
    // either.
    manager.Condition(S::Album).Value = QStringLiteral("not on subtracks");
    manager.Condition(S::RecYear).Value = QStringLiteral("2000");
    manager.Condition(S::RecYear).Operator = QStringLiteral("1");
    EXPECT_TRUE(manager.BuildSubtrackSQL().IsEmpty());

    manager.Condition(S::Artist).Value = QStringLiteral("dj");
    // The column is called rel_year in tblMix, not relyear like the slot.
    manager.Condition(S::RelYear).Value = QStringLiteral("1999");
    manager.Condition(S::RelYear).Operator = QStringLiteral("2");
    const TSqlStatement statement = manager.BuildSubtrackSQL();
    EXPECT_EQ(statement.SelectFrom(), DBEStatements::SubtrackSearch().SelectFrom());
    EXPECT_EQ(statement.Condition().Fragment(),
              QStringLiteral("(tblMix.artist LIKE ? ESCAPE '\\') AND (tblMix.rel_year>?)"));
    EXPECT_EQ(statement.Values(), (QVariantList{QStringLiteral("%dj%"), 1999}));
}

TEST(SQLManager, NumberFieldsHoldingNoNumberAreRefused)
{
    const auto engine = dbetest::englishTexts();
    // Covers the different ways of reading a number: plain, size, rating index, length and BPM.
    // Values such as "128k" start with digits, so the whole text has to be a number and not just
    // its beginning.
    const std::vector<std::pair<S::Slot, QString>> cases = {
        {S::RecYear, QStringLiteral("1) OR (1=1")}, {S::Bitrate, QStringLiteral("128k")},
        {S::FileSize, QStringLiteral("x")},         {S::Rating, QStringLiteral("five")},
        {S::SongLength, QStringLiteral("4 min")},   {S::Bpm, QStringLiteral("12a.00")},
        {S::Quality, QStringLiteral("2; DROP")},
    };
    for (const auto &[slot, value] : cases) {
        SCOPED_TRACE(value.toStdString());
        TSQLManager manager;
        manager.Condition(slot).Value = value;
        manager.Condition(slot).Operator = QStringLiteral("1");
        // Written out instead of EXPECT_THROW because the message is checked too: it has to name
        // both the value and the slot, so that the user can find the field.
        try {
            manager.BuildDetailSQL();
            ADD_FAILURE() << "not refused";
        } catch (const EQueryValueError &e) {
            EXPECT_TRUE(e.Message().contains(value)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(manager.Condition(slot).Name));
        }
    }
    TSQLManager between;
    between.Condition(S::OrgYear).Value = QStringLiteral("1970");
    // The last character is the letter O, not a zero. The first bound is a good number, so it is
    // the second one that must be refused.
    between.Condition(S::OrgYear).Value2 = QStringLiteral("198O");
    between.Condition(S::OrgYear).Operator = QStringLiteral("7");
    EXPECT_THROW(between.BuildDetailSQL(), EQueryValueError);
    TSQLManager encoding;
    // No operator is set here. This slot is tested by its value alone, so the value is checked all
    // the same.
    encoding.Condition(S::VbrCbr).Value = QStringLiteral("1 OR 1=1");
    EXPECT_THROW(encoding.BuildDetailSQL(), EQueryValueError);
}

// Fills a library with four files whose artist, year, rating, size and length differ, so that each
// condition picks its own group of rows. The tests build a statement, run it and compare the
// artists found.
class SQLManagerLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const int volume = m_lib.volume(m_lib.library(QStringLiteral("Lib")), QStringLiteral("Vol"));
        // The file is named after its artist, which is how the subtrack test recognises
        // "Quiet.mp3".
        const auto row = [&](const char *artist, int year, int rating, qint64 size, int length) {
            return m_lib.file(volume, QStringLiteral("/m"),
                              QString::fromLatin1(artist) + QStringLiteral(".mp3"),
                              {{QStringLiteral("artist"), QString::fromLatin1(artist)},
                               {QStringLiteral("recyear"), year},
                               {QStringLiteral("rating"), rating},
                               {QStringLiteral("filesize"), size},
                               {QStringLiteral("songlength"), length}});
        };
        row("Beat Club", 1985, 5, 2 * 1048576, 200);
        // A rating of 0, a size just above the 4 MB bound and a length of exactly 240 seconds put
        // this row on the edges that the tests use.
        row("O'Neil", 1995, 0, 5 * 1048576, 240);
        row("Upbeat", 2001, 3, 512, 500);
        const qint64 file = row("Quiet", 1970, 1, 100, 10);
        // The word "Beat" is in the subtrack and not in its file, so searches for the artist
        // "beat" must not return Quiet.
        m_lib.subtrack(file, QStringLiteral("Beat Part"));
    }

    // Runs the statement and gives the artist of each row. Sorting by id makes the order fixed,
    // and the expected lists name the artists in the order in which SetUp adds them.
    QStringList artists(const TSqlStatement &statement)
    {
        QSqlQuery q = TDBEDataset::Run(m_lib.db(), statement.OrderBy("tblDetail.id"));
        QStringList out;
        while (q.next())
            out << q.value(int(TRecordColumn::Artist)).toString();
        return out;
    }

    dbetest::Library m_lib;
};

TEST_F(SQLManagerLibraryTest, StatementsSelectWhatTheConditionsSay)
{
    TSQLManager manager;
    manager.Condition(S::Artist).Value = QStringLiteral("beat");
    // Found whatever the case of the letters and wherever the word stands in the name.
    EXPECT_EQ(artists(manager.BuildDetailSQL()), (QStringList{"Beat Club", "Upbeat"}));

    manager.Condition(S::Artist).Expr = 1;
    EXPECT_EQ(artists(manager.BuildDetailSQL()), (QStringList{"O'Neil", "Quiet"}));

    // A new argument with just the name clears the Expr of 1. Otherwise the next search would
    // return everything but O'Neil.
    manager.Condition(S::Artist) = TSQLArgument(QStringLiteral("artist"));
    manager.Condition(S::Artist).Value = QStringLiteral("o'neil");
    EXPECT_EQ(artists(manager.BuildDetailSQL()), (QStringList{"O'Neil"}));

    TSQLManager sized;
    // From 1 to 4 MB leaves only the 2 MB of Beat Club; O'Neil has 5 MB. Rating index 1 is rating
    // 5, which is Beat Club again.
    sized.SetSizeFormat(2);
    sized.Condition(S::FileSize).Value = QStringLiteral("1");
    sized.Condition(S::FileSize).Value2 = QStringLiteral("4");
    sized.Condition(S::FileSize).Operator = QStringLiteral("7");
    sized.Condition(S::Rating).Value = QStringLiteral("1");
    sized.Condition(S::Rating).Operator = QStringLiteral("1");
    EXPECT_EQ(artists(sized.BuildDetailSQL()), (QStringList{"Beat Club"}));
    // Both conditions match the same row, so OR adds nothing yet and does not return it twice.
    sized.SetCombinator(QStringLiteral("OR"));
    EXPECT_EQ(artists(sized.BuildDetailSQL()), (QStringList{"Beat Club"}));
    // Index 6 is rating 0, so O'Neil comes in through its rating although its size is out of
    // range.
    sized.Condition(S::Rating).Value = QStringLiteral("6");
    EXPECT_EQ(artists(sized.BuildDetailSQL()), (QStringList{"Beat Club", "O'Neil"}));

    TSQLManager length;
    length.Condition(S::SongLength).Value = QStringLiteral("00:04:00");
    length.Condition(S::SongLength).Operator = QStringLiteral("3");
    // O'Neil lasts exactly 240 seconds, so "less than" leaves it out.
    EXPECT_EQ(artists(length.BuildDetailSQL()), (QStringList{"Beat Club", "Quiet"}));
}

// "Between" finds the rows in the range whichever way round its bounds come; the
// rating list runs from 5 (index 1) down to 0 (index 6).
TEST_F(SQLManagerLibraryTest, BetweenFindsRowsWithItsBoundsInEitherOrder)
{
    // The two values are given as the slot stores them: an index for a rating, a time for a
    // length. The found artists stand in the order of their ids.
    struct Case {
        const char *name;
        S::Slot slot;
        const char *value;
        const char *value2;
        QStringList found;
    };
    // Rating indexes 1 and 3 are ratings 5 and 3, so even the row that looks ordered by index has
    // its bounds reversed once converted. Both bounds belong to the range: 00:08:20 and 00:04:00
    // are 500 and 240 seconds, exactly the lengths of Upbeat and O'Neil.
    const Case cases[] = {
        {"rating Awesome to Good", S::Rating, "1", "3", {"Beat Club", "Upbeat"}},
        {"rating Good to Awesome", S::Rating, "3", "1", {"Beat Club", "Upbeat"}},
        {"rating Poor to none", S::Rating, "5", "6", {"O'Neil", "Quiet"}},
        {"year high to low", S::RecYear, "1999", "1980", {"Beat Club", "O'Neil"}},
        {"year low to high", S::RecYear, "1980", "1999", {"Beat Club", "O'Neil"}},
        {"length high to low", S::SongLength, "00:08:20", "00:04:00", {"O'Neil", "Upbeat"}},
    };
    for (const Case &c : cases) {
        TSQLManager manager;
        manager.Condition(c.slot).Value = QString::fromLatin1(c.value);
        manager.Condition(c.slot).Value2 = QString::fromLatin1(c.value2);
        manager.Condition(c.slot).Operator = QStringLiteral("7");
        EXPECT_EQ(artists(manager.BuildDetailSQL()), c.found) << c.name;
    }
}

TEST_F(SQLManagerLibraryTest, SubtrackStatementFindsSubtracksWithTheirFile)
{
    TSQLManager manager;
    // The files were added without a title, so the word can come only from the subtrack.
    manager.Condition(S::Title).Value = QStringLiteral("part");
    QSqlQuery q = TDBEDataset::Run(m_lib.db(), manager.BuildSubtrackSQL());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(int(TSubtrackColumn::Title)).toString(), QStringLiteral("Beat Part"));
    // The row also brings the file and the library that the subtrack belongs to, so the result can
    // be shown without a second query.
    EXPECT_EQ(q.value(int(TSubtrackColumn::FileName)).toString(), QStringLiteral("Quiet.mp3"));
    EXPECT_EQ(q.value(int(TSubtrackColumn::Library)).toString(), QStringLiteral("Lib"));
    // One subtrack gives one row; a faulty join would repeat it.
    EXPECT_FALSE(q.next());
}

TEST(SQLManager, OperatorTexts)
{
    // Besides the codes 0 to 7 the list has both neighbours of the range, a text that is no number
    // and an empty one. They give an empty text, which means no comparison, and not an error.
    const std::vector<std::pair<QString, QString>> cases = {
        {"0", ""},   {"1", "="},       {"2", ">"}, {"3", "<"}, {"4", ">="}, {"5", "<="},
        {"6", "<>"}, {"7", "between"}, {"8", ""},  {"-1", ""}, {"x", ""},   {"", ""},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(TSQLManager::GetOperatorText(code), text) << code.toStdString();
}

} // namespace
