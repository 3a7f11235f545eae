/*
 * Runs the engine that splits file names into tag fields against a settings file on disk.
 * Constructing an engine loads its word lists and templates, or writes the defaults when the file
 * is missing. SetFileName cleans a name and ParseWithTemplate then fills the engine's public
 * fields, so the name has to be set first; FindTemplate takes the name itself and picks the
 * template, turning to a static chooser when several fit equally well. ParseFileName does all of
 * this in one call and fills a separate record. Several tests build a second engine on the same
 * folder to prove what was saved.
 */
#include "tools/core/FilenameToTag.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>

namespace {

// Messages are collected here rather than shown, so tests can also assert that an engine stayed
// silent.
class FilenameToTagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageService::setHandler([this](TMessageKind, const QString &, const QString &text) { m_messages << text; });
        folder = home.file(QStringLiteral("fn2t"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        // Handler and chooser outlive the test because they are static, and both may hold
        // references to objects that die with it.
        MessageService::setHandler({});
        TFilenameToTag::SetTemplateChooser({});
    }
    QString settingsFile() const { return folder + QStringLiteral("/fn2tsettings.xml"); }

    zvtest::ScopedHome home;
    QString folder;
    QStringList m_messages;
};

TEST_F(FilenameToTagTest, MissingSettingsFileIsWrittenWithTheDefaultListsAndReadsBackEqual)
{
    // With no settings file in the folder, the constructor itself writes one. The last argument
    // chooses between plain file name templates (false) and those combined with folder prefixes
    // (true).
    TFilenameToTag engine(nullptr, folder, false);
    const QByteArray bytes = zvtest::readAll(settingsFile());
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")) << bytes.left(60).constData();
    EXPECT_TRUE(bytes.contains("id=\"#zvfn2ttemplate\""));
    // A replacement made of one blank is stored as "%space" and comes back as a real blank on
    // loading.
    EXPECT_TRUE(bytes.contains(">%space<"));
    // Original and replacement words are paired by index: "_" at 0 becomes the blank at 0.
    EXPECT_EQ(engine.OriginalWords, QStringList{QStringLiteral("_")});
    EXPECT_EQ(engine.ReplacementWords, QStringList{QStringLiteral(" ")});
    // The size together with the last entry catches a default word that was lost or moved. The
    // order counts, because cleaning tries these words one after another.
    EXPECT_EQ(engine.RemoveLastWords.size(), 54);
    EXPECT_EQ(engine.RemoveLastWords.last(), QStringLiteral("- iwm"));
    EXPECT_TRUE(engine.UserTemplates.isEmpty());
    EXPECT_TRUE(engine.RemoveWords.isEmpty());

    // The first engine wrote the file, so this one takes the loading path and has to arrive at the
    // same lists.
    TFilenameToTag again(nullptr, folder, false);
    EXPECT_EQ(again.RemoveLastWords, engine.RemoveLastWords);
    EXPECT_EQ(again.ReplacementWords, engine.ReplacementWords);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(FilenameToTagTest, SavedListsSurviveAReloadWithBlanksAndCharactersOutsideLatin1)
{
    {
        TFilenameToTag engine(nullptr, folder, false);
        engine.OriginalWords = {QStringLiteral("+"), QStringLiteral("~")};
        engine.ReplacementWords = {QStringLiteral(" "), QStringLiteral("and")};
        engine.UserTemplates = {QStringLiteral("Мир - %tit"), QStringLiteral("%art – %tit")};
        engine.RemoveWords = {QStringLiteral("[www]")};
        // The lists are written by the destructor, so the file may be read only after the block
        // has ended. Without this flag the changes made above would be lost.
        engine.SaveOnDestroy = true;
    }
    const QByteArray bytes = zvtest::readAll(settingsFile());
    // The file is declared as ISO-8859-1, which has no Cyrillic. "М" is code point 1052 and so
    // appears as a numeric reference; the en dash in the second template lies outside that set as
    // well.
    EXPECT_TRUE(bytes.contains("&#1052;")) << "Cyrillic is kept as character references";
    TFilenameToTag engine(nullptr, folder, false);
    EXPECT_EQ(engine.OriginalWords, (QStringList{QStringLiteral("+"), QStringLiteral("~")}));
    EXPECT_EQ(engine.ReplacementWords, (QStringList{QStringLiteral(" "), QStringLiteral("and")}));
    EXPECT_EQ(engine.UserTemplates, (QStringList{QStringLiteral("Мир - %tit"), QStringLiteral("%art – %tit")}));
    EXPECT_EQ(engine.RemoveWords, QStringList{QStringLiteral("[www]")});
    // The user's templates come before the built-in ones: 2 of them, then the 107 plain ones.
    EXPECT_EQ(engine.AllTemplates.first(), QStringLiteral("Мир - %tit"));
    EXPECT_EQ(engine.AllTemplates.size(), 2 + 107);
}

TEST_F(FilenameToTagTest, BuiltInListsHoldTheTemplatesAndTheirFolderCombinations)
{
    TFilenameToTag plain(nullptr, folder, false);
    EXPECT_EQ(plain.BuiltInTemplates.size(), 107);
    TFilenameToTag combined(nullptr, folder, true);
    ASSERT_EQ(combined.BuiltInTemplates.size(), 378);
    // Templates per folder prefix, in the order of FolderPrefixes(). They add up to the full list:
    // 3 × 17 + 96 + 94 + 20 + 97 + 20 = 378.
    const int expected[] = {17, 17, 17, 96, 94, 20, 97, 20};
    for (int p = 0; p < 8; ++p) {
        const QString &prefix = TFilenameToTagSubClass::FolderPrefixes().at(p);
        const auto count = std::count_if(combined.BuiltInTemplates.cbegin(), combined.BuiltInTemplates.cend(),
                                         [&](const QString &t) {
                                             // The shorter prefixes are also the start of longer ones.
                                             if (!t.startsWith(prefix))
                                                 return false;
                                             // What follows the prefix has to be a file name
                                             // template in its own right. This keeps out most
                                             // templates of a longer prefix, but not surely all,
                                             // so the check below is a lower bound.
                                             const QString rest = t.mid(prefix.size());
                                             return TFilenameToTagSubClass::FileNameTemplates().contains(rest);
                                         });
        EXPECT_GE(count, expected[p]) << prefix.toStdString();
    }
    // Walking the list by blocks gives the exact counts.
    qsizetype at = 0;
    // The position carries over from one prefix to the next, so this pass also proves the order of
    // the list: each prefix has to own one unbroken block, in the order of FolderPrefixes(). A
    // template out of place ends its block early and the count falls short.
    for (int p = 0; p < 8; ++p) {
        const QString &prefix = TFilenameToTagSubClass::FolderPrefixes().at(p);
        int n = 0;
        // The bound is tested first, so the last block can end at the end of the list without
        // reading past it.
        while (at < combined.BuiltInTemplates.size() && combined.BuiltInTemplates.at(at).startsWith(prefix) &&
               TFilenameToTagSubClass::FileNameTemplates().contains(combined.BuiltInTemplates.at(at).mid(prefix.size()))) {
            ++n;
            ++at;
        }
        EXPECT_EQ(n, expected[p]) << prefix.toStdString();
    }
}

TEST_F(FilenameToTagTest, TemplateToPatternEscapesEverySymbolOutsideThePlaceholders)
{
    // "%ctr" becomes a group of one or more digits and "%rcy" a group of exactly four. The dot,
    // the square brackets, the plus and the single backslash before "x" each gain a backslash, so
    // they are matched as plain characters.
    const QString pattern = TFilenameToTagSubClass::TemplateToPattern(QStringLiteral("%ctr. [%rcy] %art + %tit\\x"));
    EXPECT_TRUE(pattern.startsWith(QStringLiteral("([\\d]+)\\. \\[([\\d]{4})\\] (")));
    EXPECT_TRUE(pattern.contains(QStringLiteral(" \\+ (")));
    EXPECT_TRUE(pattern.endsWith(QStringLiteral("\\\\x") + TFilenameToTagSubClass::Sentinel()));
    // A percent sign with an unknown code is no placeholder, so it stays in the pattern as text.
    EXPECT_TRUE(TFilenameToTagSubClass::TemplateToPattern(QStringLiteral("%xyz")).startsWith(QStringLiteral("%xyz")));
    EXPECT_EQ(TFilenameToTagSubClass::TemplateToPattern(QStringLiteral("+?*{1}|^$")),
              QStringLiteral("\\+\\?\\*\\{1\\}\\|\\^\\$") + TFilenameToTagSubClass::Sentinel());
}

// A user's template means the characters it shows: each symbol matches itself.
TEST_F(FilenameToTagTest, SymbolsInATemplateMatchThemselves)
{
    TFilenameToTag engine(nullptr, folder, false);
    // Each of these symbols has a meaning in a regular expression. Left unescaped, "{2}" would ask
    // for two blanks, "|" would split the pattern in two, and "^" and "$" would match positions
    // and not characters.
    const struct {
        const char *Name;
        const char *Template;
        const char *Artist;
        const char *Title;
    } cases[] = {
        {"Abba + Waterloo", "%art + %tit", "Abba", "Waterloo"},
        {"Abba ? Waterloo", "%art ? %tit", "Abba", "Waterloo"},
        {"Abba * Waterloo", "%art * %tit", "Abba", "Waterloo"},
        {"Abba {2} Waterloo", "%art {2} %tit", "Abba", "Waterloo"},
        {"Abba | Waterloo", "%art | %tit", "Abba", "Waterloo"},
        {"^Abba$ Waterloo", "^%art$ %tit", "Abba", "Waterloo"},
    };
    for (const auto &c : cases) {
        // Names the template in the output when a check fails, since all cases share the same
        // lines.
        SCOPED_TRACE(c.Template);
        engine.SetFileName(QString::fromLatin1(c.Name));
        ASSERT_TRUE(engine.ParseWithTemplate(QString::fromLatin1(c.Template)));
        EXPECT_EQ(engine.Artist, QString::fromLatin1(c.Artist));
        EXPECT_EQ(engine.Title, QString::fromLatin1(c.Title));
    }
    // Without the symbol the name does not fit.
    engine.SetFileName(QStringLiteral("Abba   Waterloo"));
    // An unescaped " + " would mean one or more blanks followed by a blank, which the three blanks
    // here would satisfy. The refusal shows that the plus is taken literally.
    EXPECT_FALSE(engine.ParseWithTemplate(QStringLiteral("%art + %tit")));
}

TEST_F(FilenameToTagTest, AnchoredFindPrefersTheCounterTemplateWithoutAsking)
{
    int asked = 0;
    // Counts the calls only. The empty choice it returns would count as a cancel, so an unexpected
    // question would also spoil the outcome.
    TFilenameToTag::SetTemplateChooser([&asked](const TTemplateChoiceRequest &) {
        ++asked;
        return TTemplateChoice{};
    });
    TFilenameToTag engine(nullptr, folder, false);
    // Asking is allowed here, yet the engine settles on the template with the counter by itself,
    // so the chooser is not called.
    const TFilenameTemplateSearch search = engine.FindTemplate(QStringLiteral("01 - Artist - Title.mp3"), true);
    EXPECT_EQ(search.Outcome, TFilenameTemplateSearch::Found);
    EXPECT_EQ(search.Template, QStringLiteral("%ctr - %art - %tit"));
    EXPECT_EQ(asked, 0);
    // No SetFileName is needed here: FindTemplate has already taken over and cleaned the name.
    ASSERT_TRUE(engine.ParseWithTemplate(search.Template));
    EXPECT_EQ(engine.Track, QStringLiteral("01"));
    EXPECT_EQ(engine.Artist, QStringLiteral("Artist"));
    EXPECT_EQ(engine.Title, QStringLiteral("Title"));
}

TEST_F(FilenameToTagTest, CounterCapturesOfThreeDigitsCarryTheCD)
{
    // A three-digit counter is split into CD and track: "105" gives CD "01", padded to two digits,
    // and track "05". A leading zero means no CD, so "012" leaves it empty and gives track "12".
    // Shorter counters are kept as written, so "7" is not padded.
    struct Case {
        const char *name;
        const char *cd;
        const char *track;
    } cases[] = {
        {"105 - Artist - Title", "01", "05"},
        {"012 - Artist - Title", "", "12"},
        {"7 - Artist - Title", "", "7"},
    };
    // One engine serves all cases, so the empty CD expected for "012" also shows that the "01" of
    // the case before was cleared.
    TFilenameToTag engine(nullptr, folder, false);
    for (const Case &c : cases) {
        engine.SetFileName(QString::fromUtf8(c.name));
        ASSERT_TRUE(engine.ParseWithTemplate(QStringLiteral("%ctr - %art - %tit"))) << c.name;
        EXPECT_EQ(engine.CD, QString::fromUtf8(c.cd)) << c.name;
        EXPECT_EQ(engine.Track, QString::fromUtf8(c.track)) << c.name;
        EXPECT_EQ(engine.Title, QStringLiteral("Title")) << c.name;
    }
}

TEST_F(FilenameToTagTest, EquallyGoodTemplatesGoToTheChooserOnlyWhenAsking)
{
    TTemplateChoiceRequest seen;
    TTemplateChoice answer;
    // Both variables are captured by reference, so each step below can set a new answer and
    // inspect the latest request without installing another chooser.
    TFilenameToTag::SetTemplateChooser([&](const TTemplateChoiceRequest &request) {
        seen = request;
        return answer;
    });
    TFilenameToTag engine(nullptr, folder, false);
    const QString name = QStringLiteral("03. Some Band - Song (Club Mix)");

    // In order: accepted, the chosen template, save it, remember it. The third value comes back as
    // SaveRequested; the fourth is tried at the end of the test.
    answer = {true, QStringLiteral("%ctr. %art - %tit (%sti)"), true, false};
    TFilenameTemplateSearch search = engine.FindTemplate(name, true);
    // Both templates split the name equally well and differ in what the brackets mean. Their order
    // matters, because the first one wins when nobody is asked.
    EXPECT_EQ(seen.Candidates,
              (QStringList{QStringLiteral("%ctr. %art - %tit (%rmx)"), QStringLiteral("%ctr. %art - %tit (%sti)")}));
    EXPECT_EQ(seen.CleanedName, name);
    EXPECT_EQ(seen.MatchMode, 1);
    EXPECT_EQ(search.Outcome, TFilenameTemplateSearch::Found);
    EXPECT_EQ(search.Template, QStringLiteral("%ctr. %art - %tit (%sti)"));
    EXPECT_TRUE(search.SaveRequested);

    // Emptied first, so that an empty candidate list afterwards proves the chooser was not called.
    seen = {};
    search = engine.FindTemplate(name, false);
    EXPECT_TRUE(seen.Candidates.isEmpty());
    EXPECT_EQ(search.Template, QStringLiteral("%ctr. %art - %tit (%rmx)"));
    EXPECT_FALSE(search.SaveRequested);

    // A default choice is not accepted, which the engine reports as cancelled and not as "nothing
    // found".
    answer = {};
    search = engine.FindTemplate(name, true);
    EXPECT_EQ(search.Outcome, TFilenameTemplateSearch::Cancelled);
    // This overload works on the name already set and returns just the template, so a cancel has
    // to travel as the text "ABORT". Callers must test for it before using the result as a
    // template.
    EXPECT_EQ(engine.FindTemplate(true), QStringLiteral("ABORT"));

    // A remembered choice answers without asking again.
    answer = {true, QStringLiteral("%ctr. %art - %tit (%sti)"), false, true};
    engine.FindTemplate(name, true);
    // The call before stored the choice. With the request emptied, a second question would be
    // visible here.
    seen = {};
    search = engine.FindTemplate(name, true);
    EXPECT_TRUE(seen.Candidates.isEmpty());
    EXPECT_EQ(search.Template, QStringLiteral("%ctr. %art - %tit (%sti)"));
}

TEST_F(FilenameToTagTest, WordListsCleanTheName)
{
    // The extension goes first, or "-aft" in "My_Song-aft.mp3" would not be at the end. Each last
    // word then gets one look, in list order, and is cut if its first occurrence ends the text.
    // That is why the order of the list decides between "Song-fun-aft" and "Song-aft-fun".
    struct Case {
        const char *name;
        const char *cleaned;
    } cases[] = {
        {"My_Song-aft.mp3", "My Song"},       // remove-last words come before the replacements
        {"Track-bpm-bpm", "Track-bpm-bpm"},   // the first "-bpm" is not at the end
        {"Song-AFT", "Song"},                 // found ignoring case
        {"Song-fun-aft", "Song"},             // "-aft" comes first in the list, then "-fun" ends the text
        {"Song-aft-fun", "Song-aft"},         // "-aft" did not end the text when it was looked for
        {"ab", "ab"},
        {"Name.flac", "Name.flac"},           // only a three-character extension goes
    };
    TFilenameToTag engine(nullptr, folder, false);
    // The list is a public field and is read at each SetFileName, so a change takes effect with
    // the next name and needs no reload.
    engine.RemoveWords = {QStringLiteral("[WWW]")};
    for (const Case &c : cases) {
        engine.SetFileName(QString::fromUtf8(c.name));
        EXPECT_EQ(engine.CleanedName, QString::fromUtf8(c.cleaned)) << c.name;
    }
    // The first tag has the exact spelling and goes. The second differs in case and stays, unlike
    // the last words, which are found in any case.
    engine.SetFileName(QStringLiteral("[WWW]Song [www]"));
    EXPECT_EQ(engine.CleanedName, QStringLiteral("Song [www]")) << "remove words are case-sensitive";
    EXPECT_EQ(engine.StrippedName(QStringLiteral("My_Song-aft")), QStringLiteral("My Song"));
}

TEST_F(FilenameToTagTest, ParsingStoresCapturesByTheirPlaceholders)
{
    TFilenameToTag engine(nullptr, folder, false);
    // Six parts for six placeholders. The two years have the same form, so only their place in the
    // template tells recording from release, and "%del" takes a part that belongs to no tag.
    engine.SetFileName(QStringLiteral("1974 - 1975 - 120 - A - B - C"));
    ASSERT_TRUE(engine.ParseWithTemplate(QStringLiteral("%rcy - %rly - %bpm - %art - %del - %tit")));
    EXPECT_EQ(engine.RecordingYear, QStringLiteral("1974"));
    EXPECT_EQ(engine.ReleaseYear, QStringLiteral("1975"));
    EXPECT_EQ(engine.BPM, QStringLiteral("120"));
    EXPECT_EQ(engine.Discarded, QStringLiteral("B"));
    EXPECT_EQ(engine.Title, QStringLiteral("C"));

    engine.SetFileName(QStringLiteral("Abba - Waterloo"));
    EXPECT_FALSE(engine.ParseWithTemplate(QString()));
    // "%ctr" needs digits and "Abba" has none. The artist "A" from the first parse must not
    // survive this failure, or a caller could mistake it for a result of the new name.
    EXPECT_FALSE(engine.ParseWithTemplate(QStringLiteral("%ctr - %tit")));
    EXPECT_TRUE(engine.Artist.isEmpty()) << "a failed parse leaves the fields cleared";
    EXPECT_FALSE(engine.ParseWithTemplate(QStringLiteral("*%tit"))) << "no compile: no match";
}

TEST_F(FilenameToTagTest, UnanchoredExtendedModeReadsTheFolders)
{
    TFilenameToTag engine(nullptr, folder, false);
    // Changes the matching and the list of templates together: mode 0 lets a template fit a part
    // of the path, and the extended list can read folder names.
    engine.SetTemplateMode(TFilenameTemplateMode::UnanchoredExtended);
    EXPECT_EQ(engine.MatchMode, 0);
    TFilenameTagFields fields;
    // The folder supplies artist, album and year, the file name supplies track and title. The
    // leading "/m/" belongs to no field, which works because the match need not start at the
    // beginning.
    ASSERT_TRUE(engine.ParseFileName(QStringLiteral("/m/Abba - Waterloo - 1974/03 - Honey.mp3"), fields));
    EXPECT_EQ(fields.Artist, QStringLiteral("Abba"));
    EXPECT_EQ(fields.Album, QStringLiteral("Waterloo"));
    EXPECT_EQ(fields.Year, QStringLiteral("1974"));
    EXPECT_EQ(fields.Track, QStringLiteral("03"));
    EXPECT_EQ(fields.Title, QStringLiteral("Honey"));

    // Going back on the same engine has to undo both changes: mode 1 and the 107 plain templates
    // are checked below.
    engine.SetTemplateMode(TFilenameTemplateMode::AnchoredPlain);
    // Three parts without a number: the middle one is read as the album. The same record is passed
    // again, so old values from the call before must not show through.
    ASSERT_TRUE(engine.ParseFileName(QStringLiteral("Queen - A Night at the Opera - Front.jpg"), fields));
    EXPECT_EQ(fields.Album, QStringLiteral("A Night at the Opera"));

    EXPECT_EQ(engine.MatchMode, 1);
    EXPECT_EQ(engine.BuiltInTemplates.size(), 107);
    ASSERT_TRUE(engine.ParseFileName(QStringLiteral("07 - Abba - Waterloo.mp3"), fields));
    EXPECT_EQ(fields.Track, QStringLiteral("07"));
    EXPECT_EQ(fields.Artist, QStringLiteral("Abba"));
    EXPECT_EQ(fields.Title, QStringLiteral("Waterloo"));
}

TEST_F(FilenameToTagTest, WrongRootIdWarnsOnceKeepsBuiltInsAndIsKeptBeforeASave)
{
    // Well-formed XML with another root id. This is the mild case: a warning and no user
    // templates, while broken XML makes the constructor throw.
    const QByteArray foreign = "<?xml version=\"1.0\"?><template id=\"#other\"><options>"
                               "<option name=\"FN2T User Defined Template\">%tit</option></options></template>";
    ASSERT_TRUE(zvtest::writeAll(settingsFile(), foreign));
    TFilenameToTag engine(nullptr, folder, false);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Error in Filename To Tag Load Lists!")});
    // The "%tit" in the foreign file is in the right place but is not taken over, because the root
    // id already ruled the file out.
    EXPECT_TRUE(engine.UserTemplates.isEmpty());
    TFilenameTagFields fields;
    EXPECT_TRUE(engine.ParseFileName(QStringLiteral("01 - Artist - Title.mp3"), fields));
    EXPECT_EQ(fields.Title, QStringLiteral("Title"));

    QString error;
    ASSERT_TRUE(engine.SaveUserTemplates({QStringLiteral("%art = %tit")}, &error)) << error.toStdString();
    // Saving first sets the foreign file aside under ".bad", byte for byte, so whatever it held is
    // not lost when the new settings file is written.
    EXPECT_EQ(zvtest::readAll(settingsFile() + QStringLiteral(".bad")), foreign);
    TFilenameToTag reloaded(nullptr, folder, false);
    EXPECT_EQ(reloaded.UserTemplates, QStringList{QStringLiteral("%art = %tit")});
    // Still the one warning from the first load: neither the save nor the reload added another.
    EXPECT_EQ(m_messages.size(), 1);
}

TEST_F(FilenameToTagTest, UnreadableSettingsFileStopsTheEngineWithAReason)
{
    // The elements are never closed, so this is not readable XML. The engine refuses to start
    // instead of writing defaults over a file that may hold the user's templates.
    ASSERT_TRUE(zvtest::writeAll(settingsFile(), "<template id=\"#zvfn2ttemplate\"><options>"));
    EXPECT_THROW(TFilenameToTag(nullptr, folder, false), EFilenameToTagError);
    // The factory turns the exception into a null pointer and a message that names the file, so
    // its callers have to check for null.
    EXPECT_EQ(MakeFilenameToTag(folder), nullptr);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages.first().contains(QStringLiteral("fn2tsettings.xml")));

    // A folder that cannot be made: a file stands where it would go.
    const QString blocker = home.file(QStringLiteral("blocker"));
    ASSERT_TRUE(zvtest::writeAll(blocker, "x"));
    // The engine has to create its folder, but the parent is a regular file. That fails with the
    // same exception type as an unreadable file.
    EXPECT_THROW(TFilenameToTag(nullptr, blocker + QStringLiteral("/folder"), false), EFilenameToTagError);
}

// A caller without a template folder (the add wizard's, a stand-in settings store's):
// the parser the program installs writes its settings into the folder "Template
// Path" names by default, never into the folder the program was started from.
TEST_F(FilenameToTagTest, WithoutAFolderTheSettingsGoWhereTemplatePathPointsNotIntoTheWorkingFolder)
{
    const QString started = home.file(QStringLiteral("started here"));
    ASSERT_TRUE(QDir().mkpath(started));
    // Read before the change, since the guard below needs the old path to go back to.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(started));
    // The working folder belongs to the whole process. The guard restores it even when an ASSERT
    // leaves the test early, so later tests do not run inside this test's folder.
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });

    // Hidden entries are listed too. Joining the names makes an empty string mean that nothing was
    // written, and a failure shows what was.
    const auto leftThere = [&started] {
        return QDir(started).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ');
    };
    // An empty folder is a valid argument, not an error: the engine falls back to the default
    // template folder.
    const std::unique_ptr<IFilenameTagParser> parser = MakeFilenameToTag(QString());
    ASSERT_TRUE(parser);
    TFilenameTagFields fields;
    EXPECT_TRUE(parser->ParseFileName(QStringLiteral("07 - Abba - Waterloo.mp3"), fields));
    EXPECT_EQ(fields.Title, QStringLiteral("Waterloo"));
    EXPECT_EQ(leftThere(), QString()) << leftThere().toStdString();

    // Worked out separately from the engine, so that the file is looked for where the program's
    // own settings code puts the folder.
    const QString defaultFolder = TRegZelvar::AddTrailingBackslash(TRegZelvar::defaultDataSubfolder(QStringLiteral("fn2t")));
    EXPECT_TRUE(QFileInfo::exists(defaultFolder + QStringLiteral("fn2tsettings.xml")));
    // What an engine without a folder saves, the settings page's engine reads.
    {
        TFilenameToTag engine(nullptr, QString(), false);
        QString error;
        ASSERT_TRUE(engine.SaveUserTemplates({QStringLiteral("%art = %tit")}, &error)) << error.toStdString();
    }
    // Given the folder by name, this engine finds the template that was saved without one, so both
    // ways lead to the same file.
    EXPECT_EQ(TFilenameToTag(nullptr, defaultFolder, false).UserTemplates.join(u'|'), QStringLiteral("%art = %tit"));
    EXPECT_EQ(leftThere(), QString()) << leftThere().toStdString();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

} // namespace
