/*
 * Checks natural-order comparison, the sorter object that uses the same order, and the version
 * text helpers. The expected orders depend on the default QLocale, so the fixture sets US English
 * before a test and puts the earlier locale back afterwards. Comparisons are tried on single pairs
 * in both directions and through a stable sort of whole lists. The sorter case starts a journal
 * first, then reads it back after stopping it. The version case changes the application version,
 * which the whole process shares, and restores it on its last line.
 */
#include "QtPrinters.h"

#include "foundation/core/NaturalSort.h"
#include "foundation/core/VersionText.h"

#include "platform/LoggerUnit.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {
// Reduces a comparison result to -1, 0 or 1, because the tests rely on its sign and not its size:
// 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

// The text between numbers follows the default locale; these cases are English.
class NaturalSortTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Also runs after a failed check, so a test that switched the locale does not affect the next
    // one.
    void TearDown() override { QLocale::setDefault(m_saved); }

    static QStringList sorted(QStringList names)
    {
        // The strict "less than zero" is needed: std::stable_sort requires that equal names do not
        // count as smaller than each other. Names that compare equal keep their input order.
        std::stable_sort(names.begin(), names.end(),
                         [](const QString &a, const QString &b) { return NaturalCompare(a, b) < 0; });
        return names;
    }

private:
    // A default-constructed QLocale takes the default in force at that moment. Members are built
    // before SetUp runs, so this holds the locale from before the test.
    QLocale m_saved;
};
} // namespace

TEST_F(NaturalSortTest, ComparisonTable)
{
    struct Case {
        const char *a;
        const char *b;
        int expected;
    };
    const Case cases[] = {
        {"track2", "track10", -1},
        {"track10", "track2", 1},
        {"Track2", "track10", -1},
        {"TRACK", "track", 0}, // case does not count
        {"abc", "ABD", -1},
        {"a", "a1", -1},
        {"", "", 0},
        {"", "a", -1},
        {"2", "10", -1},
        {"x99999999999999999999", "x100000000000000000000", -1}, // beyond 64 bits
        {"file1", "file01", -1},                                 // same value: fewer leading zeros first
        {"file01", "file1", 1},
        {"file01b", "file1a", 1}, // a later difference beats the leading zeros
        {"a-1", "a1", -1},
        {"01 Intro.mp3", "1 Intro.mp3", 1},
        {"Disc 1 Track 10", "Disc 1 Track 9", 1},
        {"Disc 2 Track 1", "Disc 10 Track 1", -1},
        {"\xc3\x84rger", "\xc3\xa4rger", 0}, // Ä and ä fold together
        {"1.mp3", "a.mp3", -1},
        // Accented letters sort with their base letters, not after "z".
        {"\xc3\x89lan", "Zed", -1}, // Élan
        {"\xc3\xa1"
         "bc",
         "\xc3\x89lan", -1},                                 // ábc
        {"\xc3\xa9t\xc3\xa9 2", "\xc3\xa9t\xc3\xa9 10", -1}, // été: the numbers still count
        {"Caf\xc3\xa9 1", "cafe 1", 1},                      // accents differ: decided after the base letters
        {"ab", "ABC1", -1},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(NaturalCompare(a, b)), c.expected) << c.a << " vs " << c.b;
        // The swapped pair must give the opposite sign, since a sort is undefined when both a < b
        // and b < a hold.
        EXPECT_EQ(sign(NaturalCompare(b, a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST_F(NaturalSortTest, SortsAFolderListingAsExpected)
{
    // Track1 and track01 have the same value, so the one with fewer leading zeros comes first; 3a
    // and 3b stay between 2 and 10.
    EXPECT_EQ(sorted({"track10.mp3", "Track1.mp3", "track2.mp3", "track01.mp3", "intro.mp3", "track20.mp3",
                      "track3b.mp3", "track3a.mp3"}),
              QStringList({"intro.mp3", "Track1.mp3", "track01.mp3", "track2.mp3", "track3a.mp3",
                           "track3b.mp3", "track10.mp3", "track20.mp3"}));
    EXPECT_EQ(sorted({"Zed", QString::fromUtf8("\xc3\x89lan"),
                      QString::fromUtf8("\xc3\xa1"
                                        "bc"),
                      "track10", "track2"}),
              QStringList({QString::fromUtf8("\xc3\xa1"
                                             "bc"),
                           QString::fromUtf8("\xc3\x89lan"), "track2", "track10", "Zed"}));
}

TEST_F(NaturalSortTest, FollowsTheLocaleInForce)
{
    const QString aerger = QString::fromUtf8("\xc3\xa4rger"); // ärger
    // The same pair is compared three times in one process, so a locale remembered from the first
    // comparison would fail the later checks.
    EXPECT_LT(NaturalCompare(aerger, u"zebra"), 0);
    // Swedish puts ä after z.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_GT(NaturalCompare(aerger, u"zebra"), 0);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_LT(NaturalCompare(aerger, u"zebra"), 0);
}

TEST_F(NaturalSortTest, SorterIsAvailableAndLogsItsStart)
{
    QTemporaryDir dir;
    // The journal has to run before the sorter is used, or its start lines would not be in the
    // file.
    Logger::startJournal(dir.path(), "sorter");
    ASSERT_TRUE(TXPSorter::IsAvailable());
    TXPSorter sorter;
    EXPECT_LT(sorter.Compare("a9", "a10"), 0);
    const QString path = Logger::journal()->fileName();
    Logger::stopJournal();
    const QString text = QString::fromUtf8(zvtest::readAll(path));
    EXPECT_TRUE(text.contains("[Begin  ] XPSorter Init"));
    EXPECT_TRUE(text.contains("[Info   ] Hooked XP Sorter"));
    // The elapsed time differs from run to run, so only its two-digit groups are matched.
    EXPECT_TRUE(text.contains(
        QRegularExpression("\\[End    \\] XPSorter Init - Elapsed time: \\d\\d:\\d\\d:\\d\\d")));
}

TEST(VersionTextTest, FormatsWithTwoBlanksBeforeTheBuild)
{
    EXPECT_EQ(FormatVersionText(2, 1, 0, 345), "2.1.0  (Build 345)");

    const QString previous = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("2.1.0.345");
    EXPECT_EQ(GetProgramVersionText(), "2.1.0  (Build 345)");
    // There is no fourth number here, so the build is shown as 0.
    QCoreApplication::setApplicationVersion("1.7.6");
    EXPECT_EQ(GetProgramVersionText(), "1.7.6  (Build 0)");

    // The nines are markers: a failed query must leave them alone, and 4 * 9 = 36.
    int major = 9, minor = 9, release = 9, build = 9;
    EXPECT_FALSE(GetFileVersion("/bin/sh", major, minor, release, build)); // no version: unchanged
    EXPECT_EQ(major + minor + release + build, 36);
    QCoreApplication::setApplicationVersion("not.a.version");
    EXPECT_FALSE(GetFileVersion(QCoreApplication::applicationFilePath(), major, minor, release, build));
    EXPECT_EQ(major, 9);
    QCoreApplication::setApplicationVersion(previous);
}
