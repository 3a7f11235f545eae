#include "database/core/SimilarityAlgorithm.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

double score(TSimilarityAlgorithm &algorithm, const QString &a, const QString &b)
{
    algorithm.TextA = a;
    algorithm.TextB = b;
    return algorithm.Similarity();
}

// The matcher's measure: the four with weight 1.
void addTheFour(TSimilarityWeightedLink &link)
{
    link.Items.Add(std::make_unique<TLike>());
    link.Items.Add(std::make_unique<TLevenshtein>());
    link.Items.Add(std::make_unique<TSoundEx>());
    link.Items.Add(std::make_unique<TMetaphone>());
}

} // namespace

TEST(SimilarityTest, TheFourMeasuresAndTheirMean)
{
    struct Case {
        const char *a;
        const char *b;
        double like, levenshtein, soundex, metaphone, mean;
    };
    const Case cases[] = {
        {"Best Of", "Best-Of", 1, 1, 1, 1, 1},
        {"Thriller", "Triller", 0.875, 0.875, 1, 6.0 / 7, (0.875 + 0.875 + 1 + 6.0 / 7) / 4},
        {"Abbey Road", "Road Abbey", 5.0 / 9, 1.0 / 9, 0.25, 0.25, (5.0 / 9 + 1.0 / 9 + 0.5) / 4},
        {"ABC", "ABD", 2.0 / 3, 2.0 / 3, 2.0 / 3, 2.0 / 3, 2.0 / 3},
        {"abc", "ABC", 1, 1, 1, 1, 1},       // capitals count as the same letters
        {"Müller", "MÜLLER", 1, 1, 1, 1, 1}, // umlauts fold too
        {"", "Thriller", 0, 0, 0, 0, 0},     // one text empty
        {"Thriller", "", 0, 0, 0, 0, 0},
        {"", "", 0, 0, 0, 0, 0},      // both empty: no division by zero
        {" - . ", "", 0, 0, 0, 0, 0}, // empty once prepared
    };
    for (const Case &c : cases) {
        TLike like;
        TLevenshtein levenshtein;
        TSoundEx soundex;
        TMetaphone metaphone;
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_NEAR(score(like, a, b), c.like, 1e-9) << c.a << " / " << c.b;
        EXPECT_NEAR(score(levenshtein, a, b), c.levenshtein, 1e-9) << c.a << " / " << c.b;
        EXPECT_NEAR(score(soundex, a, b), c.soundex, 1e-9) << c.a << " / " << c.b;
        EXPECT_NEAR(score(metaphone, a, b), c.metaphone, 1e-9) << c.a << " / " << c.b;
        TSimilarityWeightedLink link;
        addTheFour(link);
        link.TextA = a;
        link.TextB = b;
        EXPECT_NEAR(link.Similarity(), c.mean, 1e-9) << c.a << " / " << c.b;
    }
    // The rounded figures as they are usually quoted.
    TSimilarityWeightedLink link;
    addTheFour(link);
    link.TextA = QStringLiteral("Thriller");
    link.TextB = QStringLiteral("Triller");
    EXPECT_NEAR(link.Similarity(), 0.902, 0.0005);
    link.TextA = QStringLiteral("Abbey Road");
    link.TextB = QStringLiteral("Road Abbey");
    EXPECT_NEAR(link.Similarity(), 0.292, 0.0005);
}

TEST(SimilarityTest, SoundCodes)
{
    TSoundEx soundex;
    TMetaphone metaphone;
    struct Case {
        const char *text;
        const char *soundex;
        const char *metaphone;
    };
    const Case cases[] = {
        {"MEYER", "56", "MAIER"},
        {"MAIER", "56", "MAIER"},
        {"ROBERT", "6163", "ROBERT"}, // B only at the end
        {"JOB", "21", "JOP"},
        {"ABC", "012", "ABK"},
        {"ABD", "013", "ABT"},
        {"", "", ""},
        {"STRASSE", "2362", "STRASE"}, // runs of a letter become one in Metaphone
        {"ÄRGER", "0626", "ERGER"},    // Ä spelled AE for SoundEx, sounded E in Metaphone
        {"ß", "2", "ß"},               // SoundEx spells it SS
        {"PHOTO", "13", "FOTO"},       // PH only at the start
        {"ALPHA", "041", "ALPHA"},
        {"SCHACK", "22", "SCHAK"}, // C before H stays C; CK is K
        {"QUARTZ", "2632", "KWARTS"},
        {"BLITZ", "1432", "BLITS"},
        {"BERG", "162", "BERK"}, // G at the end
        {"BONG", "152", "BONG"}, // but not after N
        {"ZANG", "252", "TSANG"},
        {"X", "2", "KS"},
        {"1-2", "1-2", "1-2"}, // no letters: nothing changes
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(soundex.Code(text), QString::fromUtf8(c.soundex)) << c.text;
        EXPECT_EQ(metaphone.Code(text), QString::fromUtf8(c.metaphone)) << c.text;
    }
}

TEST(SimilarityTest, MetaphoneY)
{
    TMetaphone metaphone;
    EXPECT_EQ(metaphone.Code(QStringLiteral("YOKO")), QStringLiteral("JOKO"));    // at the start: J
    EXPECT_EQ(metaphone.Code(QStringLiteral("SYLT")), QString::fromUtf8("SÜLT")); // after S: Ü
    EXPECT_EQ(metaphone.Code(QStringLiteral("MAEYR")), QStringLiteral("MEYR"));   // after the E of AE: stays
    EXPECT_EQ(metaphone.Code(QStringLiteral("MAY")), QStringLiteral("MAI"));      // AY and EY sound AI
    EXPECT_EQ(metaphone.Code(QStringLiteral("HEY")), QStringLiteral("HAI"));
}

TEST(SimilarityTest, LikeRefusesLongTexts)
{
    TLike like;
    const QString x24(24, QLatin1Char('X'));
    const QString x25(25, QLatin1Char('X'));
    EXPECT_EQ(score(like, x25, x25), 0);            // 50 characters together
    EXPECT_NEAR(score(like, x24, x25), 0.96, 1e-9); // 49: compared
    // The limit counts the prepared texts: blanks do not count.
    EXPECT_NEAR(score(like, x24 + QStringLiteral("   "), x25), 0.96, 1e-9);
    like.Normalize = false;
    EXPECT_EQ(score(like, x24 + QLatin1Char(' '), x25), 0);
}

TEST(SimilarityTest, LikeIsTheLongestCommonSubsequence)
{
    struct Case {
        const char *a;
        const char *b;
        int length;
    };
    const Case cases[] = {
        {"ABCBDAB", "BDCABA", 4},      {"AAAA", "AA", 2}, {"XYZ", "ABC", 0},
        {"ABBEYROAD", "ROADABBEY", 5}, {"A", "A", 1},     {"", "ABC", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TLike::CommonSubsequence(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.length) << c.a;
}

TEST(SimilarityTest, OptionsChooseWhatIsPrepared)
{
    TLevenshtein levenshtein;
    EXPECT_EQ(score(levenshtein, QStringLiteral("A.B-C D"), QStringLiteral("abcd")), 1);
    // Prepared texts are kept.
    EXPECT_EQ(levenshtein.TextA, QStringLiteral("ABCD"));

    levenshtein.Options =
        TSimilarityAlgorithm::AllOptions & ~TSimilarityOptions(TSimilarityOption::RemoveDot);
    EXPECT_NEAR(score(levenshtein, QStringLiteral("A.BCD"), QStringLiteral("ABCD")), 0.8, 1e-9);
    levenshtein.Options = {};
    EXPECT_NEAR(score(levenshtein, QStringLiteral("abcd"), QStringLiteral("ABCD")), 0, 1e-9);
    levenshtein.Options = TSimilarityOption::UpperCase;
    EXPECT_EQ(score(levenshtein, QStringLiteral("abcd"), QStringLiteral("ABCD")), 1);
    // Only a-z and ä, ö, ü fold.
    EXPECT_EQ(levenshtein.NormalizeCase(QString::fromUtf8("àbcäöüéß")), QString::fromUtf8("àBCÄÖÜéß"));
}

TEST(SimilarityTest, WeightedLink)
{
    TSimilarityWeightedLink empty;
    empty.TextA = QStringLiteral("ABC");
    empty.TextB = QStringLiteral("ABC");
    EXPECT_EQ(empty.Similarity(), 0);

    TSimilarityWeightedLink link;
    link.Items.Add(std::make_unique<TLike>(), 3.0); // ABC/ABD: 2/3
    TSimilarityItem &second = link.Items.Add(std::make_unique<TLevenshtein>());
    second.Algorithm->Options = {}; // abc/ABD: 0
    link.TextA = QStringLiteral("abc");
    link.TextB = QStringLiteral("ABD");
    EXPECT_NEAR(link.Similarity(), (3.0 * 2 / 3 + 0) / 4, 1e-9);
    // The link's texts stay as given.
    EXPECT_EQ(link.TextA, QStringLiteral("abc"));

    link.Items.Items(0).Weight = 0;
    link.Items.Items(1).Weight = 0;
    EXPECT_EQ(link.Similarity(), 0);
}

TEST(SimilarityTest, FastEditDistanceAgreesWithTheMatrix)
{
    // Short alphabets make many matches; the lengths cross the 64 of one machine word.
    const QString alphabet = QString::fromUtf8("ABCÄ12 ");
    quint32 seed = 2024;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    const auto text = [&](int length) {
        QString out;
        for (int i = 0; i < length; ++i)
            out += alphabet[int(next(quint32(alphabet.size())))];
        return out;
    };
    TLevenshtein levenshtein;
    for (int round = 0; round < 3000; ++round) {
        const QString a = text(int(next(80)));
        const QString b = text(int(next(80)));
        ASSERT_EQ(levenshtein.Distance(a, b), levenshtein.MatrixDistance(a, b))
            << a.toStdString() << " / " << b.toStdString();
    }
    EXPECT_EQ(levenshtein.Distance(QStringLiteral("KITTEN"), QStringLiteral("SITTING")), 3);
    EXPECT_EQ(levenshtein.Distance(QString(64, QLatin1Char('A')), QString(65, QLatin1Char('B'))), 65);
}
