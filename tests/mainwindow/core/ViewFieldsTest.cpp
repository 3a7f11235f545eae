/*
 * Checks the name tables behind the view's columns and behind the numbered values shown in them:
 * ratings, release types, qualities and picture types. The fixture loads the English language file
 * once for the suite, and SetUp stops each test at once if that failed. Some tables are given as
 * CRLF text, which crlfLines cuts back into lines, so that line n can be compared with the name of
 * value n.
 */
#include "mainwindow/core/ViewFields.h"

#include "foundation/core/ListErrors.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/AppFolders.h"

#include <gtest/gtest.h>

namespace {

// The built program's English texts, held for the whole suite.
class ViewFieldsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_engine = TTranslationEngine::Create();
        s_engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
    }
    static void TearDownTestSuite() { s_engine.reset(); }
    void SetUp() override { ASSERT_TRUE(s_engine->IsLoaded()) << "build zv_resources first"; }

    static std::shared_ptr<TTranslationEngine> s_engine;
};

std::shared_ptr<TTranslationEngine> ViewFieldsTest::s_engine;

QStringList crlfLines(const QString &text)
{
    // Text that ends in CRLF splits into one piece too many: two lines give three pieces, the last
    // one empty. That piece is dropped below, which would lose a real line if the final CRLF were
    // missing, hence this check first.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

} // namespace

TEST_F(ViewFieldsTest, PluralsAndColumns)
{
    const TViewFields fields;
    EXPECT_EQ(fields.DisplayNames().size(), 47);
    EXPECT_EQ(fields.PluralNames().size(), 47);
    EXPECT_EQ(fields.Columns().size(), 47);
    EXPECT_EQ(fields.GetPluralName(QStringLiteral("lang")), QStringLiteral("Languages"));
    EXPECT_EQ(fields.GetPluralName(QStringLiteral("alias")), QStringLiteral("Volumes"));
    EXPECT_EQ(fields.GetPluralName(QStringLiteral("ALBUM")), QStringLiteral("Albums"));
    // Upper and lower case make no difference to the lookup: "Size" and "size" give the same
    // column.
    EXPECT_EQ(fields.GetColumnName(QStringLiteral("Size")), QStringLiteral("filesize"));
    EXPECT_EQ(fields.GetColumnName(QStringLiteral("size")), QStringLiteral("filesize"));
    // These two names are known but have no column, which gives an empty text. An unknown name
    // such as "Nothing" below throws instead, so the two cases can be told apart.
    EXPECT_EQ(fields.GetColumnName(QStringLiteral("Rec.Date")), QString());
    EXPECT_EQ(fields.GetColumnName(QStringLiteral("Rel.Date")), QString());
    try {
        fields.GetPluralName(QStringLiteral("nosuchcolumn"));
        FAIL() << "no error";
    } catch (const EListError &e) {
        // The -1 is the index of a name that was not found, so the message is pinned along with
        // the type.
        EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (-1)"));
    }
    EXPECT_THROW(fields.GetColumnName(QStringLiteral("Nothing")), EListError);
}

TEST_F(ViewFieldsTest, LanguageTablesHaveTheirLinesInOrder)
{
    const QStringList ratings = crlfLines(GetRatingNamesText());
    const QStringList releaseTypes = crlfLines(GetReleaseTypeNamesText());
    const QStringList qualities = crlfLines(GetQualityNamesText());
    EXPECT_EQ(ratings.size(), 6);
    EXPECT_EQ(releaseTypes.size(), 8);
    EXPECT_EQ(qualities.size(), 6);
    // Line n names value n: the rating texts run backwards, quality 0 is text 36.
    EXPECT_EQ(ratings.first(), s_engine->GetText(QStringLiteral("Ratings"), 6));
    EXPECT_EQ(ratings.last(), s_engine->GetText(QStringLiteral("Ratings"), 1));
    EXPECT_EQ(ratings.at(5), QStringLiteral("Awesome"));
    EXPECT_EQ(releaseTypes.at(7), QStringLiteral("Live Performance"));
    EXPECT_EQ(releaseTypes.at(6), QStringLiteral("Soundtrack"));
    EXPECT_EQ(qualities.at(0), s_engine->GetText(QStringLiteral("Custom View"), 36));
    EXPECT_EQ(qualities.at(5), QStringLiteral("Excellent"));
    const TQualityTypeFields quality;
    EXPECT_EQ(quality.GetName(1), s_engine->GetText(QStringLiteral("Custom View"), 31));
    // The six qualities are numbered 0 to 5, which makes 6 the first value outside.
    EXPECT_THROW(quality.GetName(6), EListError);
    for (const QStringList *lines : {&ratings, &releaseTypes, &qualities}) {
        for (const QString &line : *lines)
            EXPECT_FALSE(line.isEmpty());
    }
}

TEST_F(ViewFieldsTest, PictureTypesKeepTheirEnglishNames)
{
    const TPictureTypeList types;
    EXPECT_EQ(types.Lines().size(), 21);
    EXPECT_EQ(types.GetName(0), QStringLiteral("Other"));
    EXPECT_EQ(types.GetName(3), QStringLiteral("Cover (front)"));
    EXPECT_EQ(types.GetName(20), QStringLiteral("Publisher/Studio logotype"));
    EXPECT_THROW(types.GetName(21), EListError);
    EXPECT_THROW(types.GetName(-1), EListError);
    EXPECT_EQ(crlfLines(types.GetNamesText()), types.Lines());
}
