// The standard database: its connection, its upgrade from every older version,
// the remembered-value lists and the picture exclude words.
#include "database/DatabaseTestSupport.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/core/UpgradeStandardDataModuleUnit.h"
#include "foundation/core/MessageService.h"

#include "platform/LoggerUnit.h"
#include "tagmodel/GenreObject.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace dbtest;
using TTable = TStandardDatabaseDataModule::TLookupTable;

namespace {

// Tests the module behind the standard database from start-up to everyday use. makeDatabase copies
// the built template into the data folder and may alter it through a side connection; open() then
// constructs the module, which connects, upgrades the file to version 1.76 and reports to the
// recorder. Tests read results through the module or its connection, and several destroy the
// module before they look at the file or open it again. Damaged files add a question to the user,
// which the later tests answer through a handler.
class StandardDatabase : public ::testing::Test {
protected:
    QString dataFolder() const { return home.file(QStringLiteral("data/Zelvar2")); }
    QString dbFile() const { return dataFolder() + QStringLiteral("/zelvar2.mdb"); }

    // The file the start-up copies from the template, changed through a side connection.
    void makeDatabase(const std::function<void(TSqlConnection &)> &change = {})
    {
        QDir().mkpath(dataFolder());
        // QFile::copy does not overwrite, so a test that makes the database more than once has to
        // remove the old file first.
        ASSERT_TRUE(QFile::copy(builtTemplates() + QStringLiteral("/zelvar2.dat"), dbFile()));
        // The copy takes over the template's permissions; if those are read-only, the module could
        // not open the file for writing.
        QFile::setPermissions(dbFile(), QFile::ReadOwner | QFile::WriteOwner);
        if (change) {
            // The side connection lives only for this block, so it is closed before the module
            // opens the file.
            Peek peek(dbFile(), QStringLiteral("fixture"));
            ASSERT_TRUE(peek.ok());
            change(peek.db());
        }
    }
    std::unique_ptr<TStandardDatabaseDataModule> open()
    {
        return std::make_unique<TStandardDatabaseDataModule>(dataFolder(), recordingHost(rec));
    }
    QString version(TStandardDatabaseDataModule &m)
    {
        return m.ADOConnection().Scalar("SELECT version FROM tblVersion").toString();
    }

    // A database of 300 remembered artists, damaged; its bytes after the damage.
    QByteArray makeDamagedDatabase(const std::function<void(const QString &file)> &damage)
    {
        // The whole folder goes, not just the database, so that journals and files kept aside in
        // an earlier round cannot affect this one.
        QDir(dataFolder()).removeRecursively();
        makeDatabase([](TSqlConnection &db) {
            // Each name is 69 to 71 characters long, about 21,000 in all, so the rows fill far
            // more than one page of SQLite's default 4096 bytes.
            for (int i = 0; i < 300; ++i)
                ASSERT_TRUE(db.Exec(QStringLiteral("INSERT OR IGNORE INTO tblArtists VALUES ('artist %1 %2')")
                                        .arg(i)
                                        .arg(QString(60, QLatin1Char('x')))));
            // Moves the rows from the journal into the main file and empties the journal, so that
            // the damage strikes the file that holds the data.
            ASSERT_TRUE(db.Exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        });
        damage(dbFile());
        return zvtest::readAll(dbFile());
    }

    zvtest::ScopedHome home;
    Recorder rec;
};

// The damages of a file the user is asked about (an emptied one is made again).
std::vector<Damage> askedDamages()
{
    std::vector<Damage> asked = damages();
    // The entry is dropped by position, so the emptied file has to stay first in damages().
    asked.erase(asked.begin());
    return asked;
}

// Executes the statements of a fixture, failing the test on the first error.
void run(TSqlConnection &db, const QStringList &sql)
{
    // ASSERT_TRUE leaves only this function: the remaining statements are skipped, but the calling
    // fixture carries on with the failure recorded.
    for (const QString &s : sql)
        ASSERT_TRUE(db.Exec(s)) << s.toStdString() << ": " << db.LastError().toStdString();
}

} // namespace

TEST_F(StandardDatabase, AFreshDatabaseReachesTheLastVersion)
{
    // A copy of the template stands at version 1.2 and has no tblGenres yet, so opening it runs
    // the upgrade that creates and fills that table.
    makeDatabase();
    auto module = open();
    ASSERT_TRUE(module->IsConnected());
    EXPECT_TRUE(module->UpgradeSucceeded());
    EXPECT_EQ(version(*module), QStringLiteral("1.76"));
    EXPECT_EQ(module->ADOConnection().ConnectionName(), QStringLiteral("StandardConnection"));

    QStringList genres;
    ASSERT_TRUE(module->GetGenres(genres));
    EXPECT_EQ(genres.size(), 148);
    QStringList expected = TGenreObject().names();
    // The module returns the genres sorted without regard to case, so the built-in names are put
    // in that order before comparing.
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(genres, expected);

    QStringList words;
    ASSERT_TRUE(module->GetPictureExcludeWords(words));
    EXPECT_EQ(words, (QStringList{"back", "inlay", "tracklist"}));

    TSqlConnection &db = module->ADOConnection();
    EXPECT_EQ(db.ColumnNames("tblAppLinks"), (QStringList{"App_ID", "AppName", "AppPath", "AppParams", "isdefault"}));
    EXPECT_TRUE(db.TableExists("tblSeries"));
    EXPECT_TRUE(rec.Errors.isEmpty());
    EXPECT_EQ(rec.Splash, (QStringList{"StandardDatabaseDataModule 1", "StandardDatabaseDataModule 2",
                                       "StandardDatabaseDataModule 3"}));
}

TEST_F(StandardDatabase, OlderVersionsUpgradeStepByStep)
{
    const QString genres = "CREATE TABLE tblGenres (content TEXT(64) NOT NULL COLLATE NOCASE PRIMARY KEY)";
    const QString appLinks = "CREATE TABLE tblAppLinks (App_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "AppName TEXT NOT NULL, AppPath TEXT NOT NULL, AppParams TEXT)";
    // This form already has isdefault. SQLite refuses to add a column twice, so the upgrade from
    // 1.73 must not try to.
    const QString appLinks73 = "CREATE TABLE tblAppLinks (App_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "AppName TEXT NOT NULL, AppPath TEXT NOT NULL, AppParams TEXT, isdefault INTEGER DEFAULT 0)";
    const QString exclude = "CREATE TABLE tblDBPicsExclude (Exclude_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "ExcludeString TEXT NOT NULL)";
    struct Case {
        const char *version;
        QStringList fixture;
        int genres;              // rows in tblGenres afterwards
        const char *excludeWords; // stored exclude row afterwards
    };
    // Each fixture holds the tables its version would have, and the expected values show which
    // steps ran. At 1.22 the genre table exists, so 'Mine' stays the only row and the 148 names
    // are not added, while the missing exclude table arrives with its default words. At 1.7 the
    // user's 'cover;' is kept.
    const std::vector<Case> cases = {
        {"1.22", {genres, "INSERT INTO tblGenres VALUES ('Mine')"}, 1, "back;inlay;tracklist;"},
        {"1.6", {genres, appLinks}, 0, "back;inlay;tracklist;"},
        // 1.3 joins the chain at 1.7 and keeps the tables it has.
        {"1.3", {genres, appLinks, "INSERT INTO tblAppLinks (AppName, AppPath) VALUES ('Ed', '/bin/ed')"}, 0,
         "back;inlay;tracklist;"},
        {"1.7",
         {genres, appLinks, exclude, "INSERT INTO tblDBPicsExclude (ExcludeString) VALUES ('cover;')",
          "CREATE TABLE tblPlaylists (x)", "CREATE TABLE tblShoppingList (x)"},
         0, "cover;"},
        {"1.73", {genres, appLinks73, exclude}, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // The previous round's module was destroyed at the end of the loop body, so the file is
        // closed by the time it is deleted.
        QFile::remove(dbFile());
        const QStringList fixture = c.fixture;
        makeDatabase([&](TSqlConnection &db) {
            run(db, fixture);
            ASSERT_TRUE(db.Exec("UPDATE tblVersion SET version=?", {c.version}));
        });
        auto module = open();
        EXPECT_TRUE(module->UpgradeSucceeded());
        TSqlConnection &db = module->ADOConnection();
        EXPECT_EQ(version(*module), QStringLiteral("1.76"));
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM tblGenres").toInt(), c.genres);
        // For 1.73 the exclude table exists but is empty; group_concat then gives NULL, which
        // reads as an empty string and matches the expected "".
        EXPECT_EQ(db.Scalar("SELECT group_concat(ExcludeString, '|') FROM tblDBPicsExclude").toString(),
                  QString(c.excludeWords));
        EXPECT_TRUE(db.ColumnNames("tblAppLinks").contains("isdefault"));
        EXPECT_TRUE(db.TableExists("tblSeries"));
        EXPECT_FALSE(db.TableExists("tblPlaylists"));
        EXPECT_FALSE(db.TableExists("tblShoppingList"));
        // The row 'Ed' of the 1.3 case is older than the column, so it shows whether existing rows
        // are given a value too.
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM tblAppLinks WHERE isdefault IS NULL").toInt(), 0);
    }
}

TEST_F(StandardDatabase, ADatabaseWithoutVersionTableGetsOne)
{
    makeDatabase([](TSqlConnection &db) { ASSERT_TRUE(db.Exec("DROP TABLE tblVersion")); });
    auto module = open();
    EXPECT_EQ(version(*module), QStringLiteral("1.76"));
    // A table with two rows would still pass the check above, since Scalar reads a single value.
    EXPECT_EQ(module->ADOConnection().Scalar("SELECT count(*) FROM tblVersion").toInt(), 1);
}

TEST_F(StandardDatabase, TheGenreStepCanRunAgainAfterAFailure)
{
    // A leftover genre table from an interrupted run, plus a trap that makes the
    // genre inserts fail.
    makeDatabase([](TSqlConnection &db) {
        // The template has no genre table, so this one stands for the leftover. 'Blues' is a genre
        // the step itself inserts, and the trigger aborts the step when it reaches 'Rock'.
        run(db, {"CREATE TABLE tblGenres (content TEXT(64) NOT NULL COLLATE NOCASE PRIMARY KEY)",
                 "INSERT INTO tblGenres VALUES ('Blues')",
                 "CREATE TRIGGER trap BEFORE INSERT ON tblGenres WHEN NEW.content = 'Rock' "
                 "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"});
    });
    {
        auto module = open();
        EXPECT_FALSE(module->UpgradeSucceeded());
        TSqlConnection &db = module->ADOConnection();
        // The version stays at its starting value together with the tables, so the next start
        // begins the upgrade at the same place.
        EXPECT_EQ(version(*module), QStringLiteral("1.2"));
        // Nothing of the failed run stays.
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM tblGenres").toInt(), 1);
        EXPECT_FALSE(db.TableExists("tblAppLinks"));
        // The connection remains usable after the failed upgrade, and removing the trap through it
        // lets the second run succeed.
        ASSERT_TRUE(db.Exec("DROP TRIGGER trap"));
    }
    // The first module is gone by now; two at once would compete for the one connection name,
    // which a second Open is refused.
    auto module = open();
    EXPECT_TRUE(module->UpgradeSucceeded());
    EXPECT_EQ(version(*module), QStringLiteral("1.76"));
    // 148 and not 149: the leftover 'Blues' is taken as one of the built-in names, neither doubled
    // nor treated as an error.
    EXPECT_EQ(module->ADOConnection().Scalar("SELECT count(*) FROM tblGenres").toInt(), 148);
}

TEST_F(StandardDatabase, AConnectionFailureStopsBeforeAnyUpgrade)
{
    auto module = open(); // no zelvar2.mdb at all
    EXPECT_FALSE(module->IsConnected());
    EXPECT_FALSE(module->UpgradeSucceeded());
    ASSERT_EQ(rec.Errors.size(), 1);
    EXPECT_EQ(rec.Errors.first(), "FATAL ERROR: Could not connect to the Database (Main Database).\r\r"
                                  "File: " + QDir(dataFolder()).absoluteFilePath("zelvar2.mdb") +
                                  "\rReason: The database file \"" + QDir(dataFolder()).absoluteFilePath("zelvar2.mdb") +
                                  "\" does not exist.\r\r"
                                  "Zelvar must be able to write the file and the folder holding it.\r\r"
                                  "Zelvar will now close down.");
    EXPECT_EQ(module->FailureText(), rec.Errors.first());
    // A missing file must not be created by the attempt, or the next start would find an empty
    // database in its place.
    EXPECT_FALSE(QFileInfo::exists(dbFile()));
    // The module reports the failure but requests no exit itself, although its text announces that
    // the program will close.
    EXPECT_TRUE(rec.ExitCodes.isEmpty());
    QStringList artists;
    // Without a connection the list calls simply return false.
    EXPECT_FALSE(module->GetArtists(artists));
    EXPECT_FALSE(module->AddArtist("x"));
}

// The user's lists are never replaced behind the user's back: a file overwritten or cut
// short is named with SQLite's reason and, when the user does not have it kept aside (the
// harmless answer), kept as it is, and no upgrade runs on it. (An emptied one holds
// nothing: AZeroLengthDatabaseIsMadeAgainFromItsTemplate.)
TEST_F(StandardDatabase, ADamagedDatabaseIsNamedWithItsReasonAndKeptAsItIs)
{
    for (const Damage &damage : askedDamages()) {
        SCOPED_TRACE(damage.name);
        const QByteArray before = makeDamagedDatabase(damage.apply);
        // A fresh recorder for each damage, so that an error from one round is not counted in the
        // next.
        rec = Recorder();
        auto module = open();
        EXPECT_FALSE(module->IsConnected());
        // The damage is told through FailureText and not reported as an error as well, unlike the
        // missing file above.
        EXPECT_TRUE(rec.Errors.isEmpty()) << rec.Errors.join("|").toStdString();
        const QString text = module->FailureText();
        EXPECT_TRUE(text.startsWith("The standard database is damaged:")) << text.toStdString();
        EXPECT_TRUE(text.contains("File: " + QDir(dataFolder()).absoluteFilePath("zelvar2.mdb")));
        EXPECT_TRUE(text.contains(QLatin1String(damage.reason))) << text.toStdString();
        // Closing comes first, so that the comparison covers anything written on closing and finds
        // no journal files in the folder.
        module.reset();
        EXPECT_EQ(zvtest::readAll(dbFile()), before);
        EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files), QStringList{"zelvar2.mdb"});
    }
}

TEST_F(StandardDatabase, LookupValuesAreStoredOnceAndComeBackExactly)
{
    makeDatabase();
    auto module = open();
    EXPECT_TRUE(module->AddArtist("Guns N' Roses"));
    EXPECT_TRUE(module->AddArtist("Guns N' Roses"));
    // The list ignores case: another spelling counts as success but adds nothing, and the first
    // spelling is the one that comes back.
    EXPECT_TRUE(module->AddArtist("GUNS N' ROSES"));
    QStringList list;
    ASSERT_TRUE(module->GetArtists(list));
    EXPECT_EQ(list, QStringList{"Guns N' Roses"});

    // Quotes, wildcards, SQL text, a zero character and umlauts in one value: it survives only if
    // it is passed as data and not pasted into the statement.
    const QString tricky = QStringLiteral("It's \"100%\" a_b; DROP TABLE tblTitles;--") + QChar(0) + QStringLiteral("tail ÄÖ");
    EXPECT_TRUE(module->AddTitle(tricky));
    // If the check for an existing value used LIKE, '%' would match the title already stored and
    // be skipped.
    EXPECT_TRUE(module->AddTitle("%"));
    EXPECT_TRUE(module->AddTitle("_"));
    ASSERT_TRUE(module->GetTitles(list));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0), QStringLiteral("%"));
    // The order ignores case as well: 'I' is compared as 'i' (0x69) and sorts after '_' (0x5F),
    // whereas by plain byte value 'I' (0x49) would come before it.
    EXPECT_EQ(list.at(1), QStringLiteral("_"));
    EXPECT_EQ(list.at(2), tricky);
    EXPECT_EQ(list.at(2).size(), tricky.size());
}

TEST_F(StandardDatabase, EveryListRoundTripsInAscendingOrder)
{
    makeDatabase();
    auto module = open();
    QStringList list;
    module->AddGenre("rock"); // already there as "Rock"
    ASSERT_TRUE(module->GetGenres(list));
    EXPECT_EQ(list.size(), 148);
    EXPECT_TRUE(list.contains("Rock"));
    EXPECT_FALSE(list.contains("rock"));
    // The loop runs from 0 up to Series, so a table added to the enumeration after Series would
    // not be covered until this bound is moved.
    for (int i = 0; i <= static_cast<int>(TTable::Series); ++i) {
        const auto table = static_cast<TTable>(i);
        SCOPED_TRACE(TStandardDatabaseDataModule::TableName(table).toStdString());
        QStringList before;
        ASSERT_TRUE(module->ReadLookupValues(table, before));
        // Added out of order, so that the ascending result below cannot come from the order of
        // insertion.
        EXPECT_TRUE(module->AddLookupValue(table, "zeta"));
        EXPECT_TRUE(module->AddLookupValue(table, "Alpha"));
        EXPECT_TRUE(module->AddLookupValue(table, "beta"));
        QStringList after;
        ASSERT_TRUE(module->ReadLookupValues(table, after));
        // Taking out the values that were there before leaves the three new ones in their order,
        // so the same check works for the filled genre table.
        for (const QString &v : before)
            after.removeOne(v);
        EXPECT_EQ(after, (QStringList{"Alpha", "beta", "zeta"}));
    }
}

TEST_F(StandardDatabase, GenresTextJoinsWithLineBreaks)
{
    makeDatabase();
    auto module = open();
    ASSERT_TRUE(module->ADOConnection().Exec("DELETE FROM tblGenres"));
    // The preset text shows that an empty table clears the result instead of leaving it alone.
    QString text = "unchanged";
    ASSERT_TRUE(module->GetGenresText(text));
    EXPECT_EQ(text, QString());
    module->AddGenre("Rock");
    module->AddGenre("Blues");
    // The blanks and the tab at the end do not come back, and the joined text has no line break
    // after its last genre.
    module->AddGenre("Zydeco \t ");
    ASSERT_TRUE(module->GetGenresText(text));
    EXPECT_EQ(text, QStringLiteral("Blues\r\nRock\r\nZydeco"));
}

TEST_F(StandardDatabase, ExcludeWordsRoundTrip)
{
    makeDatabase();
    auto module = open();
    // The empty list and the empty word in the middle are the delicate cases. With a semicolon
    // after each word, the last case reads front;;scan; and splits back into three words.
    const std::vector<QStringList> cases = {
        {"back", "inlay", "tracklist"},
        {"cover"},
        {},
        {"front", "", "scan"},
    };
    for (const QStringList &words : cases) {
        ASSERT_TRUE(module->SetPictureExcludeWords(words));
        // Setting the words replaces the stored row, so there is one row after each round, even
        // for the empty list.
        EXPECT_EQ(module->ADOConnection().Scalar("SELECT count(*) FROM tblDBPicsExclude").toInt(), 1);
        QStringList back;
        ASSERT_TRUE(module->GetPictureExcludeWords(back));
        EXPECT_EQ(back, words);
    }
    ASSERT_TRUE(module->SetPictureExcludeWords({"back", "inlay", "tracklist"}));
    EXPECT_EQ(module->ADOConnection().Scalar("SELECT ExcludeString FROM tblDBPicsExclude").toString(),
              QStringLiteral("back;inlay;tracklist;"));
}

TEST_F(StandardDatabase, FailuresAreReportedNotSwallowed)
{
    makeDatabase();
    auto module = open();
    ASSERT_TRUE(module->SetPictureExcludeWords({"keep", "me"}));
    TSqlConnection &db = module->ADOConnection();
    QTemporaryDir journalDir;
    TJournal *journal = Logger::startJournal(journalDir.path(), "stdb");
    ASSERT_TRUE(journal && journal->isOpen());
    // The name is noted while the journal is open, because the file is read only after stopJournal
    // has ended it.
    const QString journalFile = journal->fileName();
    // A table gone while the program runs: adding and reading say so.
    ASSERT_TRUE(db.Exec("DROP TABLE tblMoods"));
    EXPECT_FALSE(module->AddMood("calm"));
    Logger::stopJournal();
    const QString written = QString::fromUtf8(zvtest::readAll(journalFile));
    EXPECT_TRUE(written.contains(TJournal::levelName(LogLevel::Error))) << written.toStdString();
    EXPECT_TRUE(written.contains("tblMoods")) << written.toStdString();
    // The old entry must be gone after the failed read, so that a caller ignoring the result does
    // not show values that are not in the database.
    QStringList list{"stale"};
    EXPECT_FALSE(module->GetMoods(list));
    EXPECT_TRUE(list.isEmpty());
    // Replacing the exclude words fails as a whole: the old words stay.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER nope BEFORE INSERT ON tblDBPicsExclude BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // The trigger blocks the insert of the new row. The old words survive only if removing them
    // and inserting the new ones succeed or fail together.
    EXPECT_FALSE(module->SetPictureExcludeWords({"new"}));
    QStringList words;
    ASSERT_TRUE(module->GetPictureExcludeWords(words));
    EXPECT_EQ(words, (QStringList{"keep", "me"}));
}

TEST_F(StandardDatabase, MissingBaseTablesArePutBackAtOpen)
{
    makeDatabase();
    // This first opening brings the file to 1.76. The table dropped next therefore cannot come
    // back through an upgrade step, only through a check made at every opening.
    open().reset();
    {
        Peek peek(dbFile());
        ASSERT_TRUE(peek.db().Exec("DROP TABLE tblStudios"));
    }
    auto module = open();
    EXPECT_TRUE(module->AddStudio("Abbey Road"));
    QStringList list;
    ASSERT_TRUE(module->GetStudios(list));
    EXPECT_EQ(list, QStringList{"Abbey Road"});
}

namespace {

// One question as the module put it; harmless is the index of the button that changes nothing.
struct Asked {
    QString text;
    QStringList buttons;
    int harmless = -1;
};

// Answers the questions the module asks, noting each; pick chooses the button.
class QuestionAnswerer {
public:
    explicit QuestionAnswerer(std::function<int(const Asked &)> pick)
    {
        // The handler keeps a pointer to this object, so the object has to stay in place until its
        // destructor removes the handler. The question is stored before pick is called, and so is
        // recorded whatever the answer.
        MessageService::setChoiceHandler([this, pick](TMessageKind, const QString &, const QString &text,
                                                      const QStringList &buttons, int harmless) {
            Questions << Asked{text, buttons, harmless};
            return pick(Questions.last());
        });
    }
    ~QuestionAnswerer() { MessageService::setChoiceHandler({}); }
    QList<Asked> Questions;
};

int notHarmless(const Asked &asked)
{
    // Works for two buttons: harmless 0 gives 1, and harmless 1 gives 0. The test using it checks
    // that there are two.
    return asked.harmless == 0 ? 1 : 0;
}

} // namespace

// An emptied standard database holds nothing: it is made again from its template.
TEST_F(StandardDatabase, AZeroLengthDatabaseIsMadeAgainFromItsTemplate)
{
    makeDatabase();
    ASSERT_TRUE(zvtest::writeAll(dbFile(), QByteArray()));
    // The handler is here to catch a question that should not come; the empty list at the end
    // proves that none was asked.
    QuestionAnswerer answers([](const Asked &asked) { return asked.harmless; });
    auto module = open();
    ASSERT_TRUE(module->IsConnected()) << module->FailureText().toStdString();
    EXPECT_TRUE(module->UpgradeSucceeded());
    EXPECT_EQ(version(*module), QStringLiteral("1.76"));
    // The full genre list shows that the new file came from the template and went through the
    // upgrade, not just that the empty file was opened.
    EXPECT_EQ(module->ADOConnection().Scalar("SELECT count(*) FROM tblGenres").toInt(), 148);
    EXPECT_TRUE(rec.Errors.isEmpty()) << rec.Errors.join("|").toStdString();
    EXPECT_TRUE(answers.Questions.isEmpty());
}

// A damaged standard database is put to the user: with consent it is kept aside under a
// name the question gives, and a new one is made from the template; without, nothing
// changes and the program cannot go on.
TEST_F(StandardDatabase, ADamagedDatabaseIsKeptAsideWithConsentAndANewOneMade)
{
    const QString keptAside = QDir(dataFolder()).absoluteFilePath(QStringLiteral("zelvar2 damaged.mdb"));
    for (const Damage &damage : askedDamages()) {
        for (const bool consent : {false, true}) {
            SCOPED_TRACE(std::string(damage.name) + (consent ? ", consent" : ", refused"));
            // Clears the folder as well, so a file kept aside in the round before does not already
            // occupy the name expected here.
            const QByteArray before = makeDamagedDatabase(damage.apply);
            rec = Recorder();
            // Has to exist before open(), because the question is asked while the module is being
            // constructed.
            QuestionAnswerer answers(
                [consent](const Asked &asked) { return consent ? notHarmless(asked) : asked.harmless; });

            auto module = open();

            // ASSERT and not EXPECT, since the next line reads the first question and there may be
            // none.
            ASSERT_EQ(answers.Questions.size(), 1);
            const Asked &asked = answers.Questions[0];
            EXPECT_EQ(asked.buttons.size(), 2);
            EXPECT_TRUE(asked.text.contains(QDir(dataFolder()).absoluteFilePath("zelvar2.mdb")))
                << asked.text.toStdString();
            EXPECT_TRUE(asked.text.contains(QLatin1String(damage.reason))) << asked.text.toStdString();
            // The name offered in the question is compared with the file found afterwards, so the
            // user is told where the data really goes.
            EXPECT_TRUE(asked.text.contains(keptAside)) << asked.text.toStdString();
            EXPECT_TRUE(rec.Errors.isEmpty()) << rec.Errors.join("|").toStdString();
            if (consent) {
                ASSERT_TRUE(module->IsConnected()) << module->FailureText().toStdString();
                EXPECT_EQ(version(*module), QStringLiteral("1.76"));
                module.reset();
                // The file set aside holds the same bytes as the damaged one, so whatever can
                // still be rescued from it is there.
                EXPECT_EQ(zvtest::readAll(keptAside), before);
            } else {
                EXPECT_FALSE(module->IsConnected());
                EXPECT_FALSE(module->FailureText().isEmpty());
                module.reset();
                // After a refusal the damaged file stays under its own name, byte for byte, and no
                // second copy is made.
                EXPECT_EQ(zvtest::readAll(dbFile()), before);
                EXPECT_FALSE(QFileInfo::exists(keptAside));
            }
        }
    }
}
