/*
 * Checks the language table of TLANObject, two lists of 427 codes and names, and the look-ups in
 * both directions. Neither list is free of duplicates, so a look-up has to settle on one of
 * several entries.
 */
#include "tagmodel/LANObject.h"

#include <gtest/gtest.h>

TEST(LANObject, TableAndNames)
{
    const TLANObject languages;
    ASSERT_EQ(languages.Codes.size(), 427);
    ASSERT_EQ(languages.Names.size(), 427);
    EXPECT_EQ(languages.Codes.first(), QStringLiteral("aar"));
    EXPECT_EQ(languages.Codes.last(), QStringLiteral("zun"));

    QStringList names{QStringLiteral("left over")};
    // Replaces what the list held: "left over" is gone and the count is exactly 427.
    languages.AssignNames(names);
    ASSERT_EQ(names.size(), 427);
    EXPECT_EQ(names.first(), QStringLiteral("Afar"));
    EXPECT_EQ(names.last(), QStringLiteral("Zuni"));
    for (const char *twice : {"Chinese", "German", "French", "Albanian", "Swedish", "Dutch", "Irish", "Spanish"})
        EXPECT_EQ(names.count(QLatin1String(twice)), 2) << twice;
    EXPECT_EQ(names.count(QStringLiteral("Gaelic (Scots)")), 2);
    EXPECT_EQ(languages.Codes.count(QStringLiteral("ine")), 2);
    EXPECT_EQ(languages.Codes.count(QStringLiteral("mak")), 2);
    EXPECT_EQ(languages.Codes.count(QStringLiteral("ssw")), 2);
    EXPECT_TRUE(names.contains(QStringLiteral("Volap\u00FCk")));

    QStringList sorted = languages.Codes;
    // Sorting a copy changes nothing only if the codes are already in ascending order; equal
    // neighbours, such as the two "ine" entries, are allowed.
    std::stable_sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, languages.Codes);
}

TEST(LANObject, LookUps)
{
    const TLANObject languages;
    const struct
    {
        const char *code;
        const char *name;
    } pairs[] = {{"eng", "English"}, {"deu", "German"}, {"ger", "German"}, {"ine", "Indo-European (Other)"},
                 {"ENG", "English"}, {"xxx", ""}, {"", ""}};
    // Upper and lower case count as equal, and an unknown or empty code gives an empty name.
    for (const auto &p : pairs)
        EXPECT_EQ(languages.NameOfCode(QLatin1String(p.code)), QLatin1String(p.name)) << p.code;

    // German is listed under both "deu" and "ger"; the earlier code is returned.
    EXPECT_EQ(languages.CodeOfName(QStringLiteral("German")), QStringLiteral("deu"));
    EXPECT_EQ(languages.CodeOfName(QStringLiteral("english")), QStringLiteral("eng"));
    EXPECT_EQ(languages.CodeOfName(QStringLiteral("Interlingue")), QStringLiteral("ine"));
    EXPECT_EQ(languages.CodeOfName(QStringLiteral("Klingon")), QString());
}
