/*
 * Pins down how the arguments of a program start become a verb and whole file names, how verb and
 * names are written as macro lines and read back, and which files on disk a verb accepts. Parsing
 * and macro reading run over tables whose rows carry a name that is printed on failure. Text
 * written by MacroLines goes straight into ReadMacroLines, so writer and reader are held to one
 * format. Only the last test touches the disk, in a home of its own.
 */
#include "player/core/OrsenVerbLines.h"

#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using OrsenVerbs::TMacroItem;

// One row of the table: the arguments and the four results expected from them. Unknown options are
// expected in a list of their own, so they must neither turn into file names nor stop the parsing.
struct CommandLineCase {
    const char *Name;
    QStringList Arguments;
    TOrsenVerb Verb;
    QStringList Files;
    QStringList Unknown;
    bool Embedding;
};

TEST(VerbLinesTest, CommandLinesChooseTheVerbAndMakeNamesWhole)
{
    // Passed to the parser instead of being taken from the process, so the expected names hold on
    // any machine. Relative names are joined to it and cleaned: "sub/../c.mp3" gives
    // "/home/u/music/c.mp3", although none of these folders has to exist.
    const QString cwd = QStringLiteral("/home/u/music");
    const CommandLineCase cases[] = {
        {"plain names open",
         {"a.mp3", "/x/b.ogg"},
         TOrsenVerb::Open,
         {"/home/u/music/a.mp3", "/x/b.ogg"},
         {},
         false},
        {"--play", {"--play", "sub/../c.mp3"}, TOrsenVerb::Play, {"/home/u/music/c.mp3"}, {}, false},
        {"--enqueue after a name",
         {"a.mp3", "--enqueue"},
         TOrsenVerb::Enqueue,
         {"/home/u/music/a.mp3"},
         {},
         false},
        {"second argument /ADD", {"a.mp3", "/ADD"}, TOrsenVerb::Enqueue, {"/home/u/music/a.mp3"}, {}, false},
        {"/ADD elsewhere is a name",
         {"a.mp3", "b.mp3", "/ADD"},
         TOrsenVerb::Open,
         {"/home/u/music/a.mp3", "/home/u/music/b.mp3", "/ADD"},
         {},
         false},
        {"/add is not /ADD", {"a.mp3", "/add"}, TOrsenVerb::Open, {"/home/u/music/a.mp3", "/add"}, {}, false},
        {"-- ends the options",
         {"--play", "--", "--enqueue", "-x.mp3"},
         TOrsenVerb::Play,
         {"/home/u/music/--enqueue", "/home/u/music/-x.mp3"},
         {},
         false},
        {"unknown options are set aside",
         {"--shuffle", "-v", "a.mp3"},
         TOrsenVerb::Open,
         {"/home/u/music/a.mp3"},
         {"--shuffle", "-v"},
         false},
        {"automation start", {"-Embedding"}, TOrsenVerb::Open, {}, {}, true},
        {"journal switch first",
         {"LOG_STARTUP", "a.mp3"},
         TOrsenVerb::Open,
         {"/home/u/music/a.mp3"},
         {},
         false},
        {"journal switch in lower case is a name",
         {"log_startup"},
         TOrsenVerb::Open,
         {"/home/u/music/log_startup"},
         {},
         false},
        {"nothing", {}, TOrsenVerb::Open, {}, {}, false},
    };
    for (const CommandLineCase &c : cases) {
        // The checks below are EXPECTs, so one wrong row does not hide the rows after it.
        const TOrsenCommandLine line = OrsenVerbs::ParseCommandLine(c.Arguments, cwd);
        EXPECT_EQ(line.Verb, c.Verb) << c.Name;
        EXPECT_EQ(line.Files, c.Files) << c.Name;
        EXPECT_EQ(line.UnknownOptions, c.Unknown) << c.Name;
        EXPECT_EQ(line.Embedding, c.Embedding) << c.Name;
    }
}

TEST(VerbLinesTest, EachVerbWritesItsMacroAndReadsBack)
{
    // The second name holds quotes, the very character that delimits a name in a macro, and the
    // third a line break inside what must stay one macro line.
    const QStringList files{QStringLiteral("/m/a.mp3"), QStringLiteral("/m/say \"hi\".ogg"),
                            QStringLiteral("/m/new\nline.wma")};
    EXPECT_EQ(OrsenVerbs::MacroLine(TOrsenVerb::Open, files.at(0)), QStringLiteral("[Open(\"/m/a.mp3\")]"));
    EXPECT_EQ(OrsenVerbs::MacroLine(TOrsenVerb::Play, files.at(0)), QStringLiteral("[Play(\"/m/a.mp3\")]"));
    EXPECT_EQ(OrsenVerbs::MacroLine(TOrsenVerb::Enqueue, files.at(0)),
              QStringLiteral("[Enqueue(\"/m/a.mp3\")]"));
    for (TOrsenVerb verb : {TOrsenVerb::Open, TOrsenVerb::Play, TOrsenVerb::Enqueue}) {
        const QList<TMacroItem> items = OrsenVerbs::ReadMacroLines(OrsenVerbs::MacroLines(verb, files));
        // Has to stop the test on a mismatch: the loop uses the index of an item to look up its
        // file.
        ASSERT_EQ(items.size(), files.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items.at(i).Verb, verb);
            // Quotes in a name survive the round trip.
            EXPECT_EQ(items.at(i).File, files.at(i));
        }
    }
}

TEST(VerbLinesTest, MacroLinesAreReadAsTheRequestGivesThem)
{
    struct Case {
        const char *Name;
        QStringList Lines;
        QList<TMacroItem> Items;
    };
    // The verb is a state carried from line to line, beginning as None. "[Play()]" yields no item
    // but sets Play, so the bare "C" on the next line becomes a Play item; "[Delete(\"A\")]"
    // leaves the verb alone, so A takes Enqueue from the line before it, or None when it comes
    // first.
    const Case cases[] = {
        {"open then enqueue",
         {"[Open(\"A\")]", "[Enqueue(\"B\")]"},
         {{TOrsenVerb::Open, "A"}, {TOrsenVerb::Enqueue, "B"}}},
        {"an unknown macro first has no verb", {"[Delete(\"A\")]"}, {{TOrsenVerb::None, "A"}}},
        {"an unknown macro keeps the verb before it",
         {"[Enqueue(\"B\")]", "[Delete(\"A\")]"},
         {{TOrsenVerb::Enqueue, "B"}, {TOrsenVerb::Enqueue, "A"}}},
        {"a line without a quote gives nothing but keeps its verb",
         {"[Play()]", "\"C\""},
         {{TOrsenVerb::Play, "C"}}},
        {"without a second quote the name runs to the line's end",
         {"[Open(\"D.mp3"},
         {{TOrsenVerb::Open, "D.mp3"}}},
        {"the name is taken between the first two quotes elsewhere",
         {"[Open(\"E.mp3\") extra \"x\""},
         {{TOrsenVerb::Open, "E.mp3"}}},
        {"macro names are case-sensitive", {"[open(\"F\")]"}, {{TOrsenVerb::None, "F"}}},
        {"no lines", {}, {}},
    };
    for (const Case &c : cases) {
        const QList<TMacroItem> items = OrsenVerbs::ReadMacroLines(c.Lines);
        ASSERT_EQ(items.size(), c.Items.size()) << c.Name;
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items.at(i).Verb, c.Items.at(i).Verb) << c.Name;
            EXPECT_EQ(items.at(i).File, c.Items.at(i).File) << c.Name;
        }
    }
}

TEST(VerbLinesTest, OnlyExistingPlayableFilesAndPlaylistsAreVerbFiles)
{
    zvtest::ScopedHome home;
    // Every file holds the same single character, so the answer cannot depend on the content. The
    // upper-case endings of a.MP3 and e.PLS must count like lower-case ones.
    for (const char *name : {"a.MP3", "b.ogg", "c.mpc", "d.m3u", "e.PLS", "f.bpl", "g.wav", "h.txt"})
        ASSERT_TRUE(zvtest::writeAll(home.file(QLatin1String(name)), "x"));
    // A folder with a playable ending: existing under such a name is not enough, it must be a
    // file.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("folder.mp3")));
    for (const char *name : {"a.MP3", "b.ogg", "c.mpc", "d.m3u", "e.PLS", "f.bpl"})
        EXPECT_TRUE(OrsenVerbs::IsVerbFile(home.file(QLatin1String(name)))) << name;
    // Two existing files with endings that are not accepted, a name that was never created, and
    // the folder.
    for (const char *name : {"g.wav", "h.txt", "missing.mp3", "folder.mp3"})
        EXPECT_FALSE(OrsenVerbs::IsVerbFile(home.file(QLatin1String(name)))) << name;
}

} // namespace
