// The simple search's statements: the word over every text column, the size and
// length classes, and the subtrack statement, run against a library.
#include "dbexplorer/DBETestSupport.h"

#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/core/SimpleSearch.h"

#include <gtest/gtest.h>

namespace {

using C = TSimpleSearchChoice;

class SimpleSearchTest : public ::testing::Test {
protected:
    // The values sit on or around the class borders, so each case picks its own set. d.mp3 is
    // exactly 102400 bytes (100 * 1024), b.mp3 is exactly 90 seconds long, and O'Brien stands in
    // two different text columns.
    void SetUp() override
    {
        const int volume = m_lib.volume(m_lib.library(QStringLiteral("Lib")), QStringLiteral("Vol"));
        const auto row = [&](const char *name, const QVariantMap &columns) {
            return m_lib.file(volume, QStringLiteral("/m"), QString::fromLatin1(name), columns);
        };
        row("a.mp3", {{"artist", "O'Brien"}, {"filesize", 500000}, {"songlength", 50}});
        row("b.mp3", {{"org_lyricist", "Sean O'Brien"}, {"filesize", 3000000}, {"songlength", 90}});
        row("c.mp3", {{"title", "Long One"}, {"filesize", 9000000}, {"songlength", 600}});
        // The row's id is kept because the subtrack has to be attached to its owning file.
        const qint64 d = row("d.mp3", {{"mood", "a_c"}, {"filesize", 102400}, {"songlength", 480}});
        m_lib.subtrack(d, QStringLiteral("O'Brien Part"));
    }

    // Ordering by id returns the names in the order SetUp added them, so results compare directly
    // with the expected lists. An empty statement gives an empty list and is not run.
    QStringList files(const TSqlStatement &statement)
    {
        QStringList out;
        if (statement.IsEmpty())
            return out;
        QSqlQuery q = TDBEDataset::Run(m_lib.db(), statement.OrderBy("tblDetail.id"));
        while (q.next())
            out << q.value(int(TRecordColumn::FileName)).toString();
        return out;
    }

    dbetest::Library m_lib;
};

TEST_F(SimpleSearchTest, WordAndClassesSelectTheFiles)
{
    struct Case {
        const char *label;
        C choice;
        QStringList expected;
    };
    const auto choice = [](QString word, C::Class size, C::Class length) {
        C c;
        c.Word = std::move(word);
        c.SizeClass = size;
        c.LengthClass = length;
        return c;
    };
    C atMost90 = choice(QString(), C::Ignore, C::Specified);
    atMost90.LengthAtMost = true;
    // 00:01:30 is 90 seconds, the length of b.mp3, so the case also shows that the limit itself is
    // included.
    atMost90.Length = QStringLiteral("00:01:30");
    C atLeast100KB = choice(QString(), C::Specified, C::Ignore);
    // 100 KB is 102400 bytes, the size of d.mp3; all four files are expected, so this limit is
    // inclusive too.
    atLeast100KB.SizeKB = 100;
    // The question mark stands for one character, so a?c finds the mood a_c of d.mp3.
    C exactWildcards = choice(QStringLiteral("a?c"), C::Ignore, C::Ignore);
    exactWildcards.Exact = true;
    const std::vector<Case> cases = {
        {"a quote in the word, any column",
         choice(QStringLiteral("o'brien"), C::Ignore, C::Ignore),
         {"a.mp3", "b.mp3"}},
        {"long only", choice(QString(), C::Ignore, C::Large), {"c.mp3", "d.mp3"}},
        {"short", choice(QString(), C::Ignore, C::Small), {"a.mp3"}},
        {"medium length includes short", choice(QString(), C::Ignore, C::Medium), {"a.mp3", "b.mp3"}},
        {"small", choice(QString(), C::Small, C::Ignore), {"a.mp3", "d.mp3"}},
        {"large", choice(QString(), C::Large, C::Ignore), {"c.mp3"}},
        {"at most 00:01:30", atMost90, {"a.mp3", "b.mp3"}},
        {"at least 100 KB", atLeast100KB, {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}},
        {"exact with wildcards", exactWildcards, {"d.mp3"}},
        {"word and class", choice(QStringLiteral("brien"), C::Medium, C::Ignore), {"a.mp3", "b.mp3"}},
    };
    for (const Case &c : cases) {
        // Adds the label to a failure message, since all cases share the one expectation below.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(files(SimpleSearch::Statement(c.choice)), c.expected);
    }
}

TEST_F(SimpleSearchTest, BoundValuesOfTheClasses)
{
    C c;
    c.LengthClass = C::Specified;
    c.LengthAtMost = true;
    c.Length = QStringLiteral("00:01:30");
    c.SizeClass = C::Specified;
    c.SizeKB = 100;
    const TSqlStatement statement = SimpleSearch::Statement(c);
    // Eighteen values come before the two class limits, which sit at 18 and 19. The first is "%%",
    // the pattern of an empty word.
    ASSERT_EQ(statement.Values().size(), 20);
    EXPECT_EQ(statement.Values().at(0), QStringLiteral("%%"));
    EXPECT_EQ(statement.Values().at(18), 102400);
    EXPECT_EQ(statement.Values().at(19), 90);
    // The placeholders are positional, so size before length in the text must agree with the order
    // of the last two values.
    EXPECT_TRUE(statement.Condition().Fragment().endsWith(
        QStringLiteral("(tblDetail.filesize>=?)) AND (tblDetail.songlength<=?)")));

    // A default choice has no word and ignores both classes, which leaves nothing to search.
    EXPECT_TRUE(SimpleSearch::Statement(C()).IsEmpty());
    EXPECT_EQ(SimpleSearch::MaskSeconds(QStringLiteral("  :  :  ")), 0);
    // 1 * 3600 + 2 * 60 gives 3720; the seconds part "0x" is not a number and adds nothing.
    EXPECT_EQ(SimpleSearch::MaskSeconds(QStringLiteral("01:02:0x")), 3720);
}

TEST_F(SimpleSearchTest, SubtrackStatementMatchesTheSubtrackColumns)
{
    const TSqlStatement statement = SimpleSearch::SubtrackStatement(QStringLiteral("o'brien"), false);
    EXPECT_EQ(statement.Values().size(), 14);
    QSqlQuery q = TDBEDataset::Run(m_lib.db(), statement);
    // Steps onto the first row; the second next() below proves that no other row matched.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(int(TSubtrackColumn::Title)).toString(), QStringLiteral("O'Brien Part"));
    EXPECT_EQ(q.value(int(TSubtrackColumn::FileName)).toString(), QStringLiteral("d.mp3"));
    EXPECT_FALSE(q.next());
    // With exact matching on, the word must not find "O'Brien Part", which merely contains it.
    EXPECT_FALSE(
        TDBEDataset::Run(m_lib.db(), SimpleSearch::SubtrackStatement(QStringLiteral("o'brien"), true))
            .next());
}

} // namespace
