// The capitalizer: case conversion by mode, word replacement in list order, the
// word pairs read from the standard database, and the settings it reads.
#include "tools/core/CapitalizerObject.h"

#include "database/DatabaseTestSupport.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/RegZelvar.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the capitalizer in two ways: ConvertText on objects configured in memory, through a table
// of cases, and LoadWords on pairs from a database copy plus settings from a store. The fixture of
// the second group gives each test its own home folder, store and database, and its journalled()
// helper runs a call with a journal open and returns the text written. Failures in LoadWords show
// up as journal lines and emptied pair lists, which is what those tests look at.
const QString kDefaultList = QStringLiteral(" -):/.");

// The journal line holding the text; empty when there is none.
QString journalLine(const QString &journal, const QString &text)
{
    for (const QString &line : journal.split(QLatin1Char('\n')))
        if (line.contains(text))
            return line;
    // A null string contains no level name, so a caller's contains() check fails when the line is
    // missing.
    return QString();
}

// One row of the table. Originals and replacements belong together by index and may differ in
// length; an original without a partner is left alone.
struct ConvertCase {
    const char *name;
    // As the rows show, 0 is lower case, 1 upper case, 2 first letters and 3 sentence case.
    // Another value, such as 7, leaves the case as it is, which lets a row test the pairs alone.
    int mode;
    // Characters after which mode 2 capitalises. A blank counts even when the list is empty.
    QString charList;
    QStringList originals;
    QStringList replacements;
    bool caseInsensitive;
    QString text;
    QString expected;
};

TEST(CapitalizerTest, ConvertTextByModeListAndPairs)
{
    const QStringList none;
    // Case conversion comes first, then one pass through the pairs, each seeing the result of the
    // one before. With feat to "Feat." and then "Feat." to "ft.", the word feat ends as "ft.";
    // with the pairs swapped, "Feat." has already been passed and the word stays "Feat.". In mode
    // 2 "FEAT X" first becomes "Feat X", so even the case-sensitive pair Feat matches and gives
    // "feat. X". In "(live)" the l stays small because the list has no opening bracket.
    const ConvertCase cases[] = {
        {"first letters after listed characters", 2, kDefaultList, none, none, true,
         QStringLiteral("the end - part two (live)"), QStringLiteral("The End - Part Two (live)")},
        {"sentence", 3, kDefaultList, none, none, true, QStringLiteral("HELLO World"),
         QStringLiteral("Hello world")},
        {"lower case", 0, kDefaultList, none, none, true, QStringLiteral("ABBA Gold"),
         QStringLiteral("abba gold")},
        {"upper case", 1, kDefaultList, none, none, true, QStringLiteral("abba Gold"),
         QStringLiteral("ABBA GOLD")},
        {"unknown mode converts no case", 7, kDefaultList, none, none, true, QStringLiteral("hELLo wORLD"),
         QStringLiteral("hELLo wORLD")},
        {"empty text", 2, kDefaultList, none, none, true, QString(), QString()},
        {"trailing blanks go, two inner blanks stay", 2, kDefaultList, none, none, true,
         QStringLiteral("a  b   "), QStringLiteral("A  B")},
        {"trailing control characters of a word go", 7, kDefaultList, none, none, true,
         QStringLiteral("one\t two\r"), QStringLiteral("one two")},
        {"a replaced word meets the later pairs",
         7,
         kDefaultList,
         {QStringLiteral("feat"), QStringLiteral("Feat.")},
         {QStringLiteral("Feat."), QStringLiteral("ft.")},
         true,
         QStringLiteral("a feat b"),
         QStringLiteral("a ft. b")},
        {"earlier pairs are not met again",
         7,
         kDefaultList,
         {QStringLiteral("Feat."), QStringLiteral("feat")},
         {QStringLiteral("ft."), QStringLiteral("Feat.")},
         true,
         QStringLiteral("feat"),
         QStringLiteral("Feat.")},
        {"case-insensitive matching",
         7,
         kDefaultList,
         {QStringLiteral("dj")},
         {QStringLiteral("DJ")},
         true,
         QStringLiteral("Dj Tiesto"),
         QStringLiteral("DJ Tiesto")},
        {"case-sensitive matching",
         7,
         kDefaultList,
         {QStringLiteral("dj")},
         {QStringLiteral("DJ")},
         false,
         QStringLiteral("Dj Tiesto"),
         QStringLiteral("Dj Tiesto")},
        {"only a to z are folded",
         7,
         kDefaultList,
         {QStringLiteral("été")},
         {QStringLiteral("summer")},
         true,
         QStringLiteral("ÉTÉ ÉtÉ été"),
         QStringLiteral("ÉTÉ ÉtÉ summer")},
        {"whole words only",
         7,
         kDefaultList,
         {QStringLiteral("dj")},
         {QStringLiteral("DJ")},
         true,
         QStringLiteral("djs dj"),
         QStringLiteral("djs DJ")},
        {"an empty list still capitalises after blanks", 2, QString(), none, none, true,
         QStringLiteral("rock-and roll"), QStringLiteral("Rock-and Roll")},
        {"non-ASCII first letter", 2, kDefaultList, none, none, true, QStringLiteral("élan"),
         QStringLiteral("Élan")},
        {"case first, then the pairs",
         2,
         kDefaultList,
         {QStringLiteral("Feat")},
         {QStringLiteral("feat.")},
         false,
         QStringLiteral("FEAT X"),
         QStringLiteral("feat. X")},
        {"surplus originals have no replacement",
         7,
         kDefaultList,
         {QStringLiteral("a"), QStringLiteral("b")},
         {QStringLiteral("x")},
         true,
         QStringLiteral("a b"),
         QStringLiteral("x b")},
    };
    for (const ConvertCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, so no pairs or mode carry over from the row before.
        TCapitalizerObject capitalizer;
        capitalizer.Configure(c.originals, c.replacements, c.mode, c.charList, c.caseInsensitive);
        EXPECT_EQ(capitalizer.ConvertText(c.text, true), c.expected);
        // Switched off, nothing changes whatever the mode and pairs.
        EXPECT_EQ(capitalizer.ConvertText(c.text, false), c.text);
    }
}

TEST(CapitalizerTest, ANewObjectCapitalisesWithTheDefaultsAndNoPairs)
{
    TCapitalizerObject capitalizer;
    EXPECT_TRUE(capitalizer.Originals().isEmpty());
    // The capital after the slash shows that a new object already has a character list, not just
    // the rule for blanks.
    EXPECT_EQ(capitalizer.ConvertText(QStringLiteral("the end/part two"), true),
              QStringLiteral("The End/Part Two"));
}

class CapitalizerStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyStore::resetCache();
        // Replaced before ValidateAccount, so that anything this call reports goes nowhere;
        // TearDown puts an empty reporter back.
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount();
        store = std::make_unique<TRegZelvar>();
        QDir().mkpath(dataFolder());
        const QString db = dataFolder() + QStringLiteral("/zelvar2.mdb");
        // The tests delete rows and drop a table, so they work on a copy. QFile::copy does not
        // overwrite, which is no obstacle in a new home folder.
        ASSERT_TRUE(QFile::copy(dbtest::builtTemplates() + QStringLiteral("/zelvar2.dat"), db))
            << "build zv_db_templates first";
        // QFile::copy takes over the permissions of the source, so a read-only template would give
        // a database that cannot be changed.
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        standard =
            std::make_unique<TStandardDatabaseDataModule>(dataFolder(), dbtest::recordingHost(recorder));
        ASSERT_TRUE(standard->IsConnected());
    }
    void TearDown() override
    {
        // Ends a journal that journalled() left running, for instance because the call threw.
        Logger::stopJournal();
        standard.reset();
        store.reset();
        TRegistryAccountManager::setErrorReporter({});
        KeyStore::resetCache();
    }
    QString dataFolder() const { return home.file(QStringLiteral("data")); }
    // The journal's lines after the call.
    QString journalled(const std::function<void()> &call)
    {
        TJournal *journal = Logger::startJournal(journalDir.path(), QStringLiteral("capitalizer"));
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void. The next line
        // therefore still has to cope with a null journal.
        EXPECT_TRUE(journal && journal->isOpen());
        const QString file = journal ? journal->fileName() : QString();
        call();
        // Stopped before reading, so the file is complete; its name was taken while the journal
        // was still running.
        Logger::stopJournal();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Members are destroyed in reverse order, so the folders and the recorder outlive the store
    // and the module that use them.
    zvtest::ScopedHome home;
    QTemporaryDir journalDir;
    dbtest::Recorder recorder;
    std::unique_ptr<TRegZelvar> store;
    std::unique_ptr<TStandardDatabaseDataModule> standard;
};

TEST_F(CapitalizerStoreTest, LoadWordsReadsThePairsInTableOrderAndTheSettings)
{
    TSqlConnection &db = standard->ADOConnection();
    // Removes the rows that came with the template, so the lists can be compared exactly.
    ASSERT_TRUE(db.Exec(QStringLiteral("DELETE FROM tblReplaceWords")));
    // Deliberately not in alphabetical order: reading the words sorted would fail the comparison.
    // The apostrophes go through bound parameters and need no escaping.
    const QStringList originals{QStringLiteral("zz"), QStringLiteral("rock'n'roll"), QStringLiteral("aa")};
    const QStringList replacements{QStringLiteral("ZZ"), QStringLiteral("Rock 'n' Roll"),
                                   QStringLiteral("AA")};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            db.Exec(QStringLiteral("INSERT INTO tblReplaceWords (Original, Replacement) VALUES (?, ?)"),
                    {originals[i], replacements[i]}));
    store->SetCapitalizerMode(3);
    store->SetCapitalizerCharList(QStringLiteral("("));
    store->SetCapitalizerInsensitive(true); // the user asked for case-sensitive matching

    TCapitalizerObject capitalizer;
    capitalizer.LoadWords(standard.get(), *store);
    EXPECT_EQ(capitalizer.Originals(), originals);
    EXPECT_EQ(capitalizer.Replacements(), replacements);
    EXPECT_EQ(capitalizer.Mode(), 3);
    EXPECT_EQ(capitalizer.CharList(), QStringLiteral("("));
    // The stored flag has the opposite sense: true in the store becomes false in the object.
    EXPECT_FALSE(capitalizer.CaseInsensitive());
    // Sentence case first, then the exact match.
    EXPECT_EQ(capitalizer.ConvertText(QStringLiteral("x ROCK'N'ROLL"), true), QStringLiteral("X Rock 'n' Roll"));
    // Sentence case gives "Rock'n'roll" here, and its capital R no longer equals the original
    // "rock'n'roll", so the pair is not applied. Behind the x the word stays in small letters and
    // matches.
    EXPECT_EQ(capitalizer.ConvertText(QStringLiteral("ROCK'N'ROLL"), true), QStringLiteral("Rock'n'roll"));
}

TEST_F(CapitalizerStoreTest, AnUnreadableTableLeavesNoPairsAndIsJournalled)
{
    // Only the table goes; the connection stays open, so it is the reading of the words that
    // fails.
    ASSERT_TRUE(standard->ADOConnection().Exec(QStringLiteral("DROP TABLE tblReplaceWords")));
    TCapitalizerObject capitalizer;
    // Filled beforehand with a pair and mode 0, so the checks show that LoadWords clears old pairs
    // and replaces the mode even when the table cannot be read.
    capitalizer.Configure({QStringLiteral("old")}, {QStringLiteral("new")}, 0, kDefaultList, true);
    const QString journal = journalled([&] { capitalizer.LoadWords(standard.get(), *store); });
    EXPECT_TRUE(capitalizer.Originals().isEmpty());
    EXPECT_TRUE(capitalizer.Replacements().isEmpty());
    const QString line =
        journalLine(journal, QStringLiteral("Capitalizer: the word replacements cannot be read"));
    EXPECT_TRUE(line.contains(TJournal::levelName(LogLevel::Error))) << journal.toStdString();
    // The case conversion goes on, with the stored mode.
    EXPECT_EQ(capitalizer.Mode(), 2);
    // Mode 0 from Configure would have given "old song"; the capitals come from mode 2 in the
    // store.
    EXPECT_EQ(capitalizer.ConvertText(QStringLiteral("old song"), true), QStringLiteral("Old Song"));

    // Without a module at all the same holds.
    const QString missing = journalled([&] { capitalizer.LoadWords(nullptr, *store); });
    EXPECT_TRUE(missing.contains(QStringLiteral("standard database is not open")));
}

TEST_F(CapitalizerStoreTest, FreeingIsJournalled)
{
    // The object is destroyed at the closing brace of the lambda, while the journal is still
    // running, so the line is in the file.
    const QString journal = journalled([] { TCapitalizerObject capitalizer; });
    EXPECT_TRUE(journalLine(journal, QStringLiteral("Capitalizer - Free"))
                    .contains(TJournal::levelName(LogLevel::Info)))
        << journal.toStdString();
}

} // namespace
