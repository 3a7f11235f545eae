/*
 * Checks the process-wide journal behind Log() and LogFmt(), the journal class itself, the startup
 * switch and the text formatter. Tests either start the shared journal through Logger or build a
 * TJournal of their own, log a few entries and compare the file's lines with exact text. Time
 * comes from a hand-moved clock, so stamps and elapsed times are fixed numbers. The shared journal
 * is state that outlives a test, so whoever starts it has to stop it: the fixture does so in
 * TearDown, and the plain test that starts one does so itself.
 */
#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A clock the test moves by hand.
struct FakeTime {
    // Ticks drive elapsed times, while now drives the stamps and the date in the file name. They
    // move independently, so a test can let hours pass without its stamps changing.
    qint64 ms = 0;
    QDateTime now{QDate(2026, 3, 7), QTime(9, 15, 0)};
    // The returned function holds a pointer to this object, so later changes to ms reach a running
    // journal. The object must outlive the journal that uses it.
    TJournal::TickSource ticks()
    {
        return [this] { return ms; };
    }
    TJournal::ClockSource clock()
    {
        return [this] { return now; };
    }
};

// Splits on CR LF alone, so an entry ended by a bare line feed would stay glued to the next and
// upset the line counts. The last entry's terminator leaves an empty tail, which is dropped.
QStringList journalLines(const QString &path)
{
    const QString text = QString::fromUtf8(zvtest::readAll(path));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class JournalTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the journal is gone before its folder and clock.
    // It also runs when a test has already stopped the journal or never started one, so
    // stopJournal() has to accept that.
    void TearDown() override { Logger::stopJournal(); }
    QTemporaryDir dir;
    FakeTime time;
};

} // namespace

TEST(LogSwitch, RecognisesTheSwitchInItsSpellings)
{
    struct Case {
        QStringList args;
        bool on;
    };
    // Case is ignored and the switch may stand at any place after the program name. The underscore
    // form takes no prefix, one slash or one dash; the hyphen form is accepted with two dashes.
    // The match covers the whole argument, so a trailing X spoils it.
    const Case cases[] = {
        {{"zelvar2", "LOG_STARTUP"}, true},
        {{"zelvar2", "/LOG_STARTUP"}, true},
        {{"zelvar2", "/log_startup"}, true},
        {{"zelvar2", "-Log_Startup"}, true},
        {{"zelvar2", "--log-startup"}, true},
        {{"zelvar2", "somefile.mp3", "--LOG-STARTUP"}, true},
        {{"zelvar2"}, false},
        {{"LOG_STARTUP"}, false}, // the program's own name is not a switch
        {{"zelvar2", "LOG_STARTUPX"}, false},
        {{"zelvar2", "//LOG_STARTUP"}, false},
        {{"zelvar2", "--log_startup"}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Logger::hasLogStartupSwitch(c.args), c.on) << c.args.join(' ').toStdString();
}

TEST_F(JournalTest, EntriesCarryStampLevelNameAndText)
{
    TJournal *journal = Logger::startJournal(dir.path(), "zelvar2-log", time.ticks(), time.clock());
    ASSERT_TRUE(journal->isOpen());
    EXPECT_EQ(journal->fileName(), dir.filePath("zelvar2-log_2026-03-07.mjf"));
    Log("Init instance", LogLevel::Info);
    Log("Failed", LogLevel::Error);
    Log("w", LogLevel::Warning);

    // The journal is still open here, so entries have to reach the file as they are logged, not
    // when it is stopped.
    const QStringList lines = journalLines(journal->fileName());
    // Three calls give four lines because starting the journal writes a Start entry first. Level
    // names are padded to seven characters, the length of Warning.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("[2026-03-07 09:15:00][Start  ] Process: ")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "[2026-03-07 09:15:00][Info   ] Init instance");
    EXPECT_EQ(lines[2], "[2026-03-07 09:15:00][Error  ] Failed");
    EXPECT_EQ(lines[3], "[2026-03-07 09:15:00][Warning] w");
}

TEST_F(JournalTest, EndEntriesAppendTheTimeSinceTheirBegin)
{
    TJournal journal(dir.filePath("j.mjf"), time.ticks(), time.clock());
    journal.Log("Outer", LogLevel::Begin);
    time.ms += 2000;
    journal.Log("Inner", LogLevel::Begin);
    time.ms += 1500;
    journal.Log("Inner", LogLevel::End);
    // The clock already stands at 2000 + 1500 = 3500 ms, so this brings it to 3,723,000 ms,
    // counted from Outer's begin at 0.
    time.ms += 3723'000 - 3500; // the outer step ran 1 h 2 min 3 s
    journal.Log("", LogLevel::End);
    journal.Log("Stray end", LogLevel::End);

    const QStringList lines = journalLines(journal.fileName());
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "[2026-03-07 09:15:00][Begin  ] Outer");
    // An End closes the latest open Begin. Inner took 1500 ms, and the part of a second is cut
    // off, not rounded up.
    EXPECT_EQ(lines[2], "[2026-03-07 09:15:00][End    ] Inner - Elapsed time: 00:00:01");
    EXPECT_EQ(lines[3], "[2026-03-07 09:15:00][End    ] Elapsed time: 01:02:03");
    // Nothing remembered: the text stands alone rather than measuring from nowhere.
    EXPECT_EQ(lines[4], "[2026-03-07 09:15:00][End    ] Stray end");
}

TEST_F(JournalTest, LineBreaksBecomeOneBlankEach)
{
    TJournal journal(dir.filePath("j.mjf"), time.ticks(), time.clock());
    // CR LF and LF CR each count as one break, as do a lone LF and a lone CR.
    journal.Log("a\r\nb\n\rc\nd\re", LogLevel::Info);
    const QStringList lines = journalLines(journal.fileName());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], "[2026-03-07 09:15:00][Info   ] a b c d e");
}

TEST_F(JournalTest, ASecondStartOnTheSameDayReplacesTheFile)
{
    Logger::startJournal(dir.path(), "zelvar2-log", time.ticks(), time.clock());
    Log("first run", LogLevel::Info);
    // The path is taken while the journal still exists, as it is needed after the stop.
    const QString path = Logger::journal()->fileName();
    Logger::stopJournal();
    Logger::startJournal(dir.path(), "zelvar2-log", time.ticks(), time.clock());
    Logger::stopJournal();
    const QStringList lines = journalLines(path);
    // The one line is the second run's Start entry, so stopping adds no entry of its own.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines[0].contains("first run"));
}

TEST_F(JournalTest, AnUnwritableFolderDropsEntriesQuietly)
{
    zvtest::writeAll(dir.filePath("blocker"), "x"); // a file where the folder should be
    // A failed start still returns a journal object, just not an open one, so callers ask isOpen()
    // instead of testing for null.
    TJournal *journal = Logger::startJournal(dir.filePath("blocker/sub"), "p", time.ticks(), time.clock());
    EXPECT_FALSE(journal->isOpen());
    Log("dropped", LogLevel::Info);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("blocker/sub")));
}

TEST(LogWithoutJournal, CallsDoNothingAndNoFileAppears)
{
    zvtest::ScopedHome home;
    EXPECT_FALSE(Logger::startFromCommandLine({"zelvar2", "song.mp3"}));
    EXPECT_EQ(Logger::journal(), nullptr);
    Log("nothing", LogLevel::Info);
    LogFmt("%d", {1}, LogLevel::Info);
    EXPECT_FALSE(QDir(AppFolders::dataFolder("Zelvar2")).exists());
}

TEST(LogWithSwitch, TheJournalGoesToTheDataFolder)
{
    zvtest::ScopedHome home;
    ASSERT_TRUE(Logger::startFromCommandLine({"zelvar2", "/log_startup"}));
    LogFmt("Do Not Start: %d", {1}, LogLevel::Info);
    // This start takes no clock, so the date in the name is the real one and just the prefix can
    // be compared.
    const QString path = Logger::journal()->fileName();
    Logger::stopJournal();
    EXPECT_EQ(QFileInfo(path).absolutePath(), AppFolders::dataFolder("Zelvar2"));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("zelvar2-log_"));
    const QStringList lines = journalLines(path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith("[Info   ] Do Not Start: 1"));
}

TEST(LogFormatting, FollowsTheUsualConversions)
{
    struct Case {
        const char *format;
        QVariantList args;
        const char *expected;
    };
    // A missing argument becomes empty text, while an unknown conversion or a lone % at the end
    // stays as written. 4000000000 is above the largest signed 32-bit value, so %u must not pass
    // through int.
    const Case cases[] = {
        {"%s - %d", {"Step", 12}, "Step - 12"},
        {"%.5d|%3d|%-3d|", {42, 7, 7}, "00042|  7|7  |"},
        {"%x %X %u", {255, 255, 4000000000u}, "ff FF 4000000000"},
        {"%.2f%%", {12.345}, "12.35%"},
        {"%s and %s", {"one"}, "one and "},
        {"unfinished %", {}, "unfinished %"},
        {"%q stays", {}, "%q stays"},
        {"%s", {QString::fromUtf8("Motörhead")}, "Motörhead"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatLogText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected))
            << c.format;
}
