// A filter frame's choice as a condition, its values bound, and what it selects.
#include "DBETestSupport.h"

#include "dbexplorer/core/DBEDataset.h"
#include "dbexplorer/core/DBEStatements.h"
#include "dbexplorer/core/FilterCondition.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The C++ literal holds a single backslash between the quotes. The ESCAPE clause makes that
// backslash in the bound pattern turn the next character into a literal one; SQLite's LIKE has no
// escape character by default.
const QString kLike = QStringLiteral("tblDetail.artist LIKE ? ESCAPE '\\'");

// Kind 2 marks a text field. The typed string is stored raw; wildcards are translated and escaped
// when FilterCondition builds the pattern.
TFilterChoice text(const char *column, const QString &typed, bool exact = false)
{
    TFilterChoice c;
    c.Column = QString::fromLatin1(column);
    c.Kind = 2;
    c.Text = typed;
    c.ExactMatch = exact;
    return c;
}

// Kind 1 marks a number field, whose operator goes into the SQL text while the value is bound.
TFilterChoice number(const char *column, const char *op, int value)
{
    TFilterChoice c;
    c.Column = QString::fromLatin1(column);
    c.Kind = 1;
    c.Operator = QString::fromLatin1(op);
    c.Number = value;
    return c;
}

TEST(FilterCondition, EachChoiceBindsItsValues)
{
    struct Case {
        const char *label;
        // A function lets a case set several members in place. It runs in the loop below, so the
        // lambdas that capture lib by reference need lib to outlive the table.
        std::function<TFilterChoice()> choice;
        QString fragment;
        QVariantList values;
    };
    const QString lib = QStringLiteral("Lib");
    const std::vector<Case> cases = {
        {"nothing chosen", [] { return TFilterChoice(); }, QString(), {}},
        {"library only",
         [&] {
             TFilterChoice c;
             c.Library = lib;
             return c;
         },
         QStringLiteral("tblCollections.DisplayName=?"),
         {lib}},
        {"library and volume",
         [&] {
             TFilterChoice c;
             c.Library = lib;
             c.Volume = QStringLiteral("Vol");
             return c;
         },
         QStringLiteral("tblCollections.DisplayName=? AND tblAliases.DisplayName=?"),
         {lib, QStringLiteral("Vol")}},
        {"a volume needs its library",
         [] {
             // Volume names can repeat between libraries, so a volume without its library yields
             // an empty condition instead of matching on the volume name.
             TFilterChoice c;
             c.Volume = QStringLiteral("Vol");
             return c;
         },
         QString(),
         {}},
        {"artist pattern",
         [] { return text("artist", QStringLiteral("beat*")); },
         kLike,
         {QStringLiteral("%beat%")}},
        {"artist exact",
         [] { return text("artist", QStringLiteral("beat*"), true); },
         kLike,
         {QStringLiteral("beat%")}},
        {"quote bound as typed",
         [] { return text("artist", QStringLiteral("O'Brien"), true); },
         kLike,
         {QStringLiteral("O'Brien")}},
        {"empty text adds nothing", [] { return text("artist", QString()); }, QString(), {}},
        {"number with operator",
         [] { return number("bitrate", ">", 192); },
         QStringLiteral("tblDetail.bitrate>?"),
         {192}},
        {"release type by list index",
         [] {
             // The operator and number are set to values that must not show up: with UseListIndex
             // on, the result is "=" and the index 3, not "<" and 99.
             TFilterChoice c = number("releasetype", "<", 99);
             c.UseListIndex = true;
             c.ListIndex = 3;
             return c;
         },
         QStringLiteral("tblDetail.releasetype=?"),
         {3}},
        {"a number needs no text",
         [] {
             // Zero is a real value to compare with, not a sign of an empty choice. Text and
             // ExactMatch have no effect on a number field.
             TFilterChoice c = number("rating", "<>", 0);
             c.Text = QStringLiteral("ignored");
             c.ExactMatch = true;
             return c;
         },
         QStringLiteral("tblDetail.rating<>?"),
         {0}},
        {"library and field",
         [&] {
             // Joining two parts puts parentheses around both, while a part standing alone has
             // none. The values follow the order of the placeholders: library first, then the
             // pattern.
             TFilterChoice c = text("artist", QStringLiteral("x"));
             c.Library = lib;
             return c;
         },
         QStringLiteral("(tblCollections.DisplayName=?) AND (") + kLike + QLatin1Char(')'),
         {lib, QStringLiteral("%x%")}},
    };
    for (const Case &c : cases) {
        const TSqlCondition condition = FilterCondition(c.choice());
        EXPECT_EQ(condition.Fragment(), c.fragment) << c.label;
        EXPECT_EQ(condition.Values(), c.values) << c.label;
    }
}

TEST(FilterCondition, ChoicesSelectTheirRows)
{
    dbetest::Library lib;
    const int jazz = lib.library(QStringLiteral("Jazz"));
    const int rock = lib.library(QStringLiteral("Rock"));
    const int jazzA = lib.volume(jazz, QStringLiteral("A"));
    const int jazzB = lib.volume(jazz, QStringLiteral("B"));
    // Two volumes are called "A", one in each library, so a choice of volume is tied to the right
    // one by its library.
    const int rockA = lib.volume(rock, QStringLiteral("A"));
    lib.file(jazzA, QStringLiteral("/j"), QStringLiteral("1.mp3"),
             {{QStringLiteral("artist"), QStringLiteral("Beatnik")}, {QStringLiteral("bitrate"), 256}});
    lib.file(jazzB, QStringLiteral("/j"), QStringLiteral("2.mp3"),
             {{QStringLiteral("artist"), QStringLiteral("O'Brien")}, {QStringLiteral("bitrate"), 128}});
    lib.file(rockA, QStringLiteral("/r"), QStringLiteral("3.mp3"),
             {{QStringLiteral("artist"), QStringLiteral("The Beat")}, {QStringLiteral("bitrate"), 320}});
    // Takes the choice through the real path: its condition is added to the standard record query
    // and run. Sorting by file name gives the expected lists a fixed order.
    const auto files = [&](const TFilterChoice &choice) {
        QSqlQuery q =
            TDBEDataset(
                lib.db(),
                DBEStatements::StandardRecords().And(FilterCondition(choice)).OrderBy("tblDetail.filename"))
                .Open();
        QStringList names;
        while (q.next())
            names << q.value(int(TRecordColumn::FileName)).toString();
        return names;
    };
    TFilterChoice choice = text("artist", QStringLiteral("beat*"));
    // The inexact pattern is %beat%, which matches "Beatnik" as well as "The Beat".
    EXPECT_EQ(files(choice), (QStringList{"1.mp3", "3.mp3"}));
    choice.ExactMatch = true;
    // Exact drops the leading wildcard: beat% still matches "Beatnik" but no longer "The Beat".
    EXPECT_EQ(files(choice), QStringList{"1.mp3"});
    choice.Library = QStringLiteral("jazz"); // library names compare without case
    choice.ExactMatch = false;
    EXPECT_EQ(files(choice), QStringList{"1.mp3"});
    // Column and Kind stay set, yet an empty text contributes no field condition. Library and
    // volume alone then select the one file in Jazz's volume B.
    choice.Text.clear();
    choice.Volume = QStringLiteral("B");
    EXPECT_EQ(files(choice), QStringList{"2.mp3"});
    EXPECT_EQ(files(text("artist", QStringLiteral("O'Brien"), true)), QStringList{"2.mp3"});
    // Bitrates 256 and 320 lie above 200, 128 does not. Both libraries contribute, since none was
    // chosen.
    EXPECT_EQ(files(number("bitrate", ">", 200)), (QStringList{"1.mp3", "3.mp3"}));
}

} // namespace
