// The CDDB handler over a fake client: the table of contents of files, the
// reading of a disc into results, the outcomes of a look-up, and the matching of
// each file to its track.
#include "HandlerTestSupport.h"

#include "foundation/core/RegZelvar.h"

using namespace handlertest;
using namespace mp3fixture;

namespace {

QStringList titlesOf(const TCDDBHandler &handler)
{
    QStringList titles;
    for (int i = 0; i < handler.GetResultCount(); ++i)
        titles << handler.GetResult(i).Title;
    return titles;
}

} // namespace

TEST_F(HandlerTest, FileLengthsMakeTheTableOfContents)
{
    // Each file adds its length less one second, at 75 frames a second, to a start of 150. For 200
    // and 240 seconds that is 150 + 199 x 75 = 15075, then 15075 + 239 x 75 = 33000. The last
    // number is the end of the disc, so there is one more number than there are files.
    const struct {
        QList<int> Seconds;
        const char *Toc;
    } cases[] = {
        {{200, 240}, "150 15075 33000"},
        {{120}, "150 9075"}, // 119 x 75 frames
        {{200, 240, 120}, "150 15075 33000 41925"},
    };
    for (const auto &c : cases) {
        // The file list and the fake's record are shared by the whole test. Without the reset, a
        // case would add its files to those of the case before and get a longer table.
        Files = TToolFileList();
        Control.LookedUp.clear();
        for (int i = 0; i < c.Seconds.size(); ++i)
            addFile(QStringLiteral("len%1-%2.mp3").arg(c.Seconds[i]).arg(i), mp3OfSeconds(c.Seconds[i]));
        // With no match the look-up ends right after the query, which is all this test needs. The
        // answer for files is NoFileMatch, and the table stays readable through TOC().
        Control.LookupAnswer = TCddbControl::NoMatch;
        auto h = handler(ICDDBHandler::FileLengths);
        EXPECT_EQ(h->Lookup(false), ICDDBHandler::NoFileMatch) << c.Toc;
        EXPECT_EQ(h->TOC(), QLatin1String(c.Toc));
        EXPECT_EQ(Control.LookedUp, QStringList{QLatin1String(c.Toc)});
    }
}

TEST_F(HandlerTest, NoFilesGiveTheLeadInOnlyAndNoLookup)
{
    // The table of an empty list is the bare start value 150. It describes no track, so the client
    // must not be asked.
    auto h = handler(ICDDBHandler::FileLengths);
    EXPECT_EQ(h->Lookup(false), ICDDBHandler::NoFileMatch);
    EXPECT_EQ(h->TOC(), QStringLiteral("150"));
    EXPECT_TRUE(Control.LookedUp.isEmpty());

    // Without a list at all, likewise.
    TCDDBHandler bare(nullptr, nullptr, nullptr, std::make_unique<TFakeControl>(Control),
                      std::make_unique<TFakePrompts>(Prompts));
    // A null file list has to behave like an empty one instead of being dereferenced.
    bare.TOCSource = ICDDBHandler::FileLengths;
    EXPECT_EQ(bare.Lookup(false), ICDDBHandler::NoFileMatch);
}

TEST_F(HandlerTest, AnUnreadableFileIsAnErrorNotAWrongTable)
{
    addFile(QStringLiteral("good.mp3"), mp3OfSeconds(200));
    addFile(QStringLiteral("gone.mp3"), mp3OfSeconds(200));
    // The file is deleted after it joined the list, so the handler meets an entry that it can no
    // longer open.
    QFile::remove(m_dir.filePath(QStringLiteral("gone.mp3")));
    auto h = handler(ICDDBHandler::FileLengths);
    EXPECT_EQ(h->Lookup(false), ICDDBHandler::Error);
    ASSERT_EQ(Prompts.Boxes.size(), 1);
    EXPECT_TRUE(Prompts.Boxes[0].startsWith(QLatin1String("(CDDB) An error occured\r\n\r\n")));
    EXPECT_TRUE(Prompts.Boxes[0].contains(QLatin1String("gone.mp3")));
    // Leaving the missing file out would give a table for another disc, so nothing at all is sent.
    EXPECT_TRUE(Control.LookedUp.isEmpty());
}

TEST_F(HandlerTest, TrackAndDiscNumbersWithAndWithoutPadding)
{
    Control.Matched = makeDisc(12);
    Control.Matched.DiscNumber = QStringLiteral("1");
    Control.Matched.NumberOfDiscs = QStringLiteral("2");
    // Padding fills numbers up to two digits, on both sides of the slash: disc 1 of 2 reads
    // "01/02" with it and "1/2" without. Track 12 of 12 looks the same either way.
    for (const bool padding : {true, false}) {
        auto h = handler();
        h->UsePadding = padding;
        ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
        ASSERT_EQ(h->GetResultCount(), 12);
        EXPECT_EQ(h->GetResult(2).Track, padding ? QStringLiteral("03/12") : QStringLiteral("3/12"));
        EXPECT_EQ(h->GetResult(11).Track, QStringLiteral("12/12"));
        EXPECT_EQ(h->GetResult(0).CD, padding ? QStringLiteral("01/02") : QStringLiteral("1/2"));
        // The number bytes belong to the files' own look-up.
        EXPECT_EQ(h->GetResult(2).TrackNumber, 0);
    }
}

TEST_F(HandlerTest, TitlesGiveArtistAndRemix)
{
    // A title is split into artist and song only while the disc has no artist of its own; with
    // "Band" set, "Other / Song" stays whole. Brackets are taken out as the remix in both
    // situations. "Song (Live) Bonus" keeps the spaces on both sides of the gap, hence two in a
    // row, while "Song (Live Mix)" loses the space left at its end. A stray closing bracket before
    // the pair or an unclosed opening one stays in the title.
    const struct {
        const char *DiscArtist;
        const char *Title;
        const char *Artist;
        const char *ResultTitle;
        const char *Remix;
    } cases[] = {
        {"", "Some Artist / Some Song", "Some Artist", "Some Song", ""},
        {"", "Some Artist - Some Song", "Some Artist", "Some Song", ""},
        {"", "Some Artist/Some Song", "Some Artist", "Some Song", ""},
        {"", "Plain Song", "", "Plain Song", ""},
        {"Band", "Other / Song", "Band", "Other / Song", ""},
        {"Band", "Song (Live) Bonus", "Band", "Song  Bonus", "Live"},
        {"Band", "Song (Live Mix)", "Band", "Song", "Live Mix"},
        {"Band", "Song) (Live)", "Band", "Song)", "Live"},
        {"Band", "Song (unclosed", "Band", "Song (unclosed", ""},
        {"", "Guest / Song (Remix)", "Guest", "Song", "Remix"},
    };
    for (const auto &c : cases) {
        Control.Matched = makeDisc(1, QLatin1String(c.DiscArtist));
        Control.Matched.Tracks[0].Title = QLatin1String(c.Title);
        auto h = handler();
        ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found) << c.Title;
        const TCDDBTrackItem item = h->GetResult(0);
        EXPECT_EQ(item.Artist, QLatin1String(c.Artist)) << c.Title;
        EXPECT_EQ(item.Title, QLatin1String(c.ResultTitle)) << c.Title;
        EXPECT_EQ(item.Remix, QLatin1String(c.Remix)) << c.Title;
    }
}

TEST_F(HandlerTest, AnEmptyDiscArtistTakesTheNameParts)
{
    Control.Matched = makeDisc(1, QString());
    // The parts are joined with a space, and the disc title uses the same joined name as the
    // tracks do.
    Control.Matched.ArtistName = {QString(), QStringLiteral("First"), QStringLiteral("Last")};
    auto h = handler();
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    EXPECT_EQ(h->GetResult(0).Artist, QStringLiteral("First Last"));
    EXPECT_EQ(h->GetDiscTitle(), QStringLiteral("First Last - Disc Title"));
}

TEST_F(HandlerTest, SortFieldsFollowTheSwitch)
{
    // The second track gets no sort title, so it shows what happens where the disc has nothing to
    // offer.
    TCddbDisc disc = makeDisc(2);
    disc.ArtistName.SortName = QStringLiteral("Artist, Disc");
    disc.TitleSecondPart = QStringLiteral("The");
    disc.Tracks[0].TitleSortFirst = QStringLiteral("Track One");
    disc.Tracks[0].TitleSortSecond = QStringLiteral("A");
    Control.Matched = disc;

    // With the switch off, two-part titles still give sort fields, because the disc spells them
    // out: "Disc Title" and "The" become "Disc Title, The". The artist's sort name is held back
    // although the disc has one.
    auto off = handler();
    ASSERT_EQ(off->Lookup(false), ICDDBHandler::Found);
    EXPECT_EQ(off->GetResult(0).ArtistSortOrder, QString());
    EXPECT_EQ(off->GetResult(0).AlbumSortOrder, QStringLiteral("Disc Title, The"));
    EXPECT_EQ(off->GetResult(0).TitleSortOrder, QStringLiteral("Track One, A"));
    EXPECT_EQ(off->GetResult(1).TitleSortOrder, QString());

    // With these two gone, the artist and album sort fields have to come from somewhere else.
    Control.Matched.TitleSecondPart.clear();
    Control.Matched.ArtistName.SortName.clear();
    auto on = handler();
    // The switch fills gaps with the plain names, so the second track sorts as "Track 2". Where
    // the disc gives a sort title, that one still wins over the plain name.
    on->AutoSetSortOrder = true;
    ASSERT_EQ(on->Lookup(false), ICDDBHandler::Found);
    EXPECT_EQ(on->GetResult(1).ArtistSortOrder, QStringLiteral("Disc Artist"));
    EXPECT_EQ(on->GetResult(1).TitleSortOrder, QStringLiteral("Track 2"));
    EXPECT_EQ(on->GetResult(1).AlbumSortOrder, QStringLiteral("Disc Title"));
    EXPECT_EQ(on->GetResult(0).TitleSortOrder, QStringLiteral("Track One, A"));

    // The artist's sort name goes before the plain artist name when both exist and the switch is
    // on.
    Control.Matched.ArtistName.SortName = QStringLiteral("Artist, Disc");
    auto named = handler();
    named->AutoSetSortOrder = true;
    ASSERT_EQ(named->Lookup(false), ICDDBHandler::Found);
    EXPECT_EQ(named->GetResult(0).ArtistSortOrder, QStringLiteral("Artist, Disc"));
}

TEST_F(HandlerTest, DiscAndCompilationFieldsComeFromTheirPlaces)
{
    TCddbDisc disc = makeDisc(2);
    disc.Copyright = QStringLiteral("(c) Disc");
    disc.LanguageId = QStringLiteral("eng");
    disc.Notes = QStringLiteral("line one\rline two");
    disc.Tracks[0].Lyrics = QStringLiteral("la la");
    disc.Tracks[0].BPM = QStringLiteral("120");
    Control.Matched = disc;
    auto plain = handler();
    ASSERT_EQ(plain->Lookup(false), ICDDBHandler::Found);
    TCDDBTrackItem item = plain->GetResult(0);
    EXPECT_EQ(item.Artist, QStringLiteral("Disc Artist"));
    EXPECT_EQ(item.Album, QStringLiteral("Disc Title"));
    EXPECT_EQ(item.Year, QStringLiteral("1999"));
    EXPECT_EQ(item.Genre, QStringLiteral("Rock"));
    EXPECT_EQ(item.Language, QStringLiteral("English"));
    EXPECT_EQ(item.Copyright, QStringLiteral("(c) Disc"));
    // A lone carriage return in the notes becomes a full line break of two characters.
    EXPECT_EQ(item.Comment, QStringLiteral("line one\r\nline two"));
    EXPECT_EQ(item.Lyricist, QStringLiteral("la la"));
    EXPECT_EQ(item.BPM, QStringLiteral("120"));
    EXPECT_EQ(item.Subtitle, QString());

    disc.Compilation = true;
    disc.Tracks[0].Artist = QStringLiteral("Track Artist");
    disc.Tracks[0].ArtistName.SortName = QStringLiteral("Artist, Track");
    disc.Tracks[0].Year = QStringLiteral("1971");
    disc.Tracks[0].Notes = QStringLiteral("track notes");
    disc.Tracks[0].GenreId = QStringLiteral("jazz");
    disc.Tracks[0].Copyright = QStringLiteral("(c) Track");
    Control.Matched = disc;
    auto various = handler();
    various->AutoSetSortOrder = true;
    ASSERT_EQ(various->Lookup(false), ICDDBHandler::Found);
    item = various->GetResult(0);
    EXPECT_EQ(item.Artist, QStringLiteral("Track Artist"));
    EXPECT_EQ(item.ArtistSortOrder, QStringLiteral("Artist, Track"));
    EXPECT_EQ(item.Year, QStringLiteral("1971"));
    EXPECT_EQ(item.Comment, QStringLiteral("track notes"));
    EXPECT_EQ(item.Genre, QStringLiteral("Jazz"));
    EXPECT_EQ(item.Copyright, QStringLiteral("(c) Track"));
    // A track without its own notes and genre has none.
    item = various->GetResult(1);
    // The disc does have notes and a genre, but for a compilation they are not borrowed to fill
    // the gap.
    EXPECT_EQ(item.Comment, QString());
    EXPECT_EQ(item.Genre, QString());
}

TEST_F(HandlerTest, AReplacementCharacterInTheDiscArtistShowsAsOUmlaut)
{
    // The first odd character is U+FFFD, which must come out as an o with two dots. The last is
    // U+0141, a letter that does not fit in 8 bits and must pass through untouched.
    Control.Matched =
        makeDisc(1, QStringLiteral("Bj") + QChar(0xFFFD) + QStringLiteral("rk ") + QChar(0x0141));
    auto h = handler();
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    // Other letters beyond 8 bits stay as they are.
    EXPECT_EQ(h->GetResult(0).Artist, QString::fromUtf8("Bj\xc3\xb6rk \xc5\x81"));
}

TEST_F(HandlerTest, ACountMismatchIsToldOnceWhenAskedAndReadingGoesOn)
{
    // The disc has twelve tracks and the list two files. The mismatch alone is no failure: both
    // look-ups are Found, and the argument of Lookup() decides whether the user hears of it.
    Control.Matched = makeDisc(12);
    addFile(QStringLiteral("a.mp3"), mp3OfSeconds(10));
    addFile(QStringLiteral("b.mp3"), mp3OfSeconds(10));
    auto quiet = handler();
    ASSERT_EQ(quiet->Lookup(false), ICDDBHandler::Found);
    EXPECT_TRUE(Prompts.Boxes.isEmpty());

    auto warned = handler();
    ASSERT_EQ(warned->Lookup(true), ICDDBHandler::Found);
    // The results follow the disc and not the files, so there are twelve even after the warning.
    EXPECT_EQ(warned->GetResultCount(), 12);
    ASSERT_EQ(Prompts.Boxes.size(), 1);
    EXPECT_TRUE(Prompts.Boxes[0].contains(QLatin1String("12")) &&
                Prompts.Boxes[0].contains(QLatin1String("2")))
        << qPrintable(Prompts.Boxes[0]);
}

TEST_F(HandlerTest, WithoutAProfileTheUserIsAskedOnceAtEachStep)
{
    Control.Registered = false;
    auto h = handler();
    // Creation checks quietly with 0 and then asks with 1, which is the call that may open the
    // profile dialog.
    EXPECT_EQ(Control.RegisteredCalls, (QList<int>{0, 1}));
    Control.RegisteredCalls.clear();
    EXPECT_EQ(h->Lookup(false), ICDDBHandler::NotRegistered);
    // The look-up repeats both steps and then checks once more, so its outcome rests on what is
    // stored after the asking and not on the dialog's answer.
    EXPECT_EQ(Control.RegisteredCalls, (QList<int>{0, 1, 0}));
    // The drive is left alone until a profile exists.
    EXPECT_EQ(Control.TocReadCount, 0);

    // Set up when asked: the look-up goes on.
    Control.RegisterOnAsk = true;
    EXPECT_EQ(h->Lookup(false), ICDDBHandler::Found);
}

TEST_F(HandlerTest, NoDiscInTheDriveAsksUntilRetryFindsOneOrCancel)
{
    // An empty table stands for a drive without a disc. Two empty reads are each followed by a
    // prompt answered with Retry, so three reads and two prompts are expected, and the client is
    // queried once, with the third table.
    Control.TocReads = {QString(), QString(), QStringLiteral("150 1650 3525 7200")};
    Prompts.InsertAnswers = {true, true};
    auto h = handler();
    EXPECT_EQ(h->Lookup(false), ICDDBHandler::Found);
    EXPECT_EQ(Control.TocReadCount, 3);
    EXPECT_EQ(Prompts.InsertCalls, 2);
    EXPECT_EQ(Control.LookedUp, QStringList{QStringLiteral("150 1650 3525 7200")});

    Control.TocReads = {QString()};
    Control.TocReadCount = 0;
    // A fresh prompt state has no Retry answers left, which the fake treats as Cancel. The look-up
    // then stops after a single read.
    Prompts = TFakePromptsState();
    auto cancelled = handler();
    EXPECT_EQ(cancelled->Lookup(false), ICDDBHandler::InsertCancelled);
    EXPECT_EQ(Control.TocReadCount, 1);
    EXPECT_EQ(cancelled->GetResultCount(), 0);
}

// Without any optical drive no disc can be inserted: the user hears that once.
TEST_F(HandlerTest, NoDriveAtAllIsSaidInsteadOfAskingForADisc)
{
    // The empty device list takes away the drives for this test. The real client is needed here,
    // as it is the one that finds out about drives.
    disctest::ScopedCueDevices none(QStringList{});
    // Three Retry answers wait here, yet none may be used: asking for a disc would be pointless
    // with no drive to put it in.
    Prompts.InsertAnswers = {true, true, true};
    saveProfile(QStringLiteral("http://127.0.0.1:1/~cddb/cddb.cgi"));
    TCDDBHandler h(nullptr, nullptr, &Files, nullptr, std::make_unique<TFakePrompts>(Prompts));
    EXPECT_EQ(h.Lookup(false), ICDDBHandler::Error);
    EXPECT_EQ(Prompts.InsertCalls, 0);
    EXPECT_EQ(Prompts.Boxes,
              QStringList{QStringLiteral("(CDDB) An error occured\r\n\r\n") + TCddbControl::NoDriveText()});
}

// The files' play times become a disc only when a disc id can describe them.
TEST_F(HandlerTest, TooManyOrTooShortFilesAreRefusedBeforeAnyQuery)
{
    // The limits follow from the table: a file adds its length less one second, so one second
    // would add no frames and two adjacent tracks would start at the same place. Two seconds is
    // the shortest that moves the table on. The upper limit is 99 files, and each refusal comes
    // before the client is asked.
    const struct {
        const char *Name;
        int Files;
        int Seconds;    // each file's play time
        int ShortIndex; // the file given `ShortSeconds` instead; -1 none
        int ShortSeconds;
        const char *Says;
    } cases[] = {
        {"a hundred files", 100, 3, -1, 0, "at most 99 tracks, but 100 files"},
        {"under a second", 3, 30, 1, 0, "plays for less than 2 seconds"},
        {"one second", 3, 30, 2, 1, "plays for less than 2 seconds"},
        // A file name is text, not a pattern: its "%1" stays as it is.
        {"100%1 short", 3, 30, 0, 1, "plays for less than 2 seconds"},
    };
    for (const auto &c : cases) {
        Files = TToolFileList();
        Control.LookedUp.clear();
        Prompts = TFakePromptsState();
        QString shortFile;
        for (int i = 0; i < c.Files; ++i) {
            // The two-argument form of arg() fills both places in a single pass, so the "%1"
            // inside the last case's name is kept as text. Chained calls would put the index there
            // as well.
            const QString path =
                addFile(QStringLiteral("%1-%2.mp3").arg(QLatin1String(c.Name), QString::number(i)),
                        mp3OfSeconds(i == c.ShortIndex ? c.ShortSeconds : c.Seconds));
            // The message has to name the file at fault, with its path exactly as it was added.
            if (i == c.ShortIndex)
                shortFile = path;
        }
        auto h = handler(ICDDBHandler::FileLengths);
        EXPECT_EQ(h->Lookup(false), ICDDBHandler::Error) << c.Name;
        EXPECT_TRUE(Control.LookedUp.isEmpty()) << c.Name;
        ASSERT_EQ(Prompts.Boxes.size(), 1) << c.Name;
        EXPECT_TRUE(Prompts.Boxes[0].contains(QLatin1String(c.Says))) << qPrintable(Prompts.Boxes[0]);
        if (!shortFile.isEmpty())
            EXPECT_TRUE(Prompts.Boxes[0].contains(shortFile)) << c.Name;
    }

    // 99 files of two seconds are still a disc.
    Files = TToolFileList();
    Control.LookedUp.clear();
    for (int i = 0; i < 99; ++i)
        addFile(QStringLiteral("two-%1.mp3").arg(i), mp3OfSeconds(2));
    Control.LookupAnswer = TCddbControl::NoMatch;
    auto h = handler(ICDDBHandler::FileLengths);
    EXPECT_EQ(h->Lookup(false), ICDDBHandler::NoFileMatch);
    // The upper and lower limit are met together here: 99 files, each adding a single second.
    ASSERT_EQ(Control.LookedUp.size(), 1);
    // There are 99 starts and one end, so 100 numbers.
    EXPECT_EQ(Control.LookedUp[0].split(QLatin1Char(' ')).size(), 100);
    // Each file of two seconds adds 75 frames, so the end lies at 150 + 99 x 75 = 7575.
    EXPECT_TRUE(Control.LookedUp[0].endsWith(QStringLiteral(" %1").arg(150 + 99 * 75)));
}

TEST_F(HandlerTest, LookupOutcomes)
{
    // A disc is fetched by its category and disc id. With both cleared, a candidate can be shown
    // and chosen but not read.
    TCddbDisc noIds = makeDisc(2);
    noIds.Category.clear();
    noIds.DiscId.clear();
    // Choice is the index the user picks, with -1 for none. A single candidate is taken without
    // asking, so its ChooseCalls is 0 although Choice is -1; two candidates bring up the choice
    // once. An unreadable choice, an unknown answer and an unknown source all end as NoFileMatch,
    // even when the source is the CD.
    const struct {
        const char *Name;
        int Source;
        int Answer;
        QList<TCddbDisc> Candidates;
        int Choice;
        int Result;
        int ChooseCalls;
        int Results;
    } cases[] = {
        {"no match, CD",
         ICDDBHandler::AudioCD,
         TCddbControl::NoMatch,
         {},
         -1,
         ICDDBHandler::NoDiscMatch,
         0,
         0},
        {"no match, files",
         ICDDBHandler::FileLengths,
         TCddbControl::NoMatch,
         {},
         -1,
         ICDDBHandler::NoFileMatch,
         0,
         0},
        {"one candidate",
         ICDDBHandler::AudioCD,
         TCddbControl::Candidates,
         {makeDisc(4)},
         -1,
         ICDDBHandler::Found,
         0,
         4},
        {"two, none chosen",
         ICDDBHandler::AudioCD,
         TCddbControl::Candidates,
         {makeDisc(4), makeDisc(5)},
         -1,
         ICDDBHandler::NoneChosen,
         1,
         0},
        {"two, second chosen",
         ICDDBHandler::AudioCD,
         TCddbControl::Candidates,
         {makeDisc(4), makeDisc(5)},
         1,
         ICDDBHandler::Found,
         1,
         5},
        {"chosen without ids",
         ICDDBHandler::AudioCD,
         TCddbControl::Candidates,
         {noIds, makeDisc(5)},
         0,
         ICDDBHandler::NoFileMatch,
         1,
         0},
        {"unknown answer", ICDDBHandler::AudioCD, 7, {}, -1, ICDDBHandler::NoFileMatch, 0, 0},
        {"unknown source", 3, TCddbControl::ExactMatch, {}, -1, ICDDBHandler::NoFileMatch, 0, 0},
    };
    for (const auto &c : cases) {
        Files = TToolFileList();
        // One file is enough for the FileLengths case to have a table to send. The CD cases take
        // theirs from the fake drive.
        addFile(QStringLiteral("one.mp3"), mp3OfSeconds(30));
        Control.LookupAnswer = c.Answer;
        Control.Candidates = c.Candidates;
        Control.ChoiceIndex = c.Choice;
        Control.ChooseCalls = 0;
        // A new handler for each case, so no results of the case before can be counted.
        auto h = handler(c.Source);
        EXPECT_EQ(h->Lookup(false), c.Result) << c.Name;
        EXPECT_EQ(Control.ChooseCalls, c.ChooseCalls) << c.Name;
        EXPECT_EQ(h->GetResultCount(), c.Results) << c.Name;
    }
    // These are ordinary outcomes reported through the return value; a message box is kept for
    // errors.
    EXPECT_TRUE(Prompts.Boxes.isEmpty());
}

TEST_F(HandlerTest, AFailingClientGivesErrorWithOneBoxAndClearsTheResults)
{
    auto h = handler();
    // The first look-up succeeds on purpose, so there are three results which the failing one has
    // to clear. Otherwise the tracks of the earlier disc would pass for the answer.
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    ASSERT_EQ(h->GetResultCount(), 3);
    Control.ThrowOnLookup = QStringLiteral("The CDDB server cannot be reached: refused");
    EXPECT_EQ(h->Lookup(false), ICDDBHandler::Error);
    // The text of the client's exception follows the fixed heading unchanged, and the exception
    // itself does not leave Lookup().
    EXPECT_EQ(Prompts.Boxes,
              QStringList{QStringLiteral(
                  "(CDDB) An error occured\r\n\r\nThe CDDB server cannot be reached: refused")});
    EXPECT_EQ(h->GetResultCount(), 0);
}

TEST_F(HandlerTest, CreationHandsOverClientValuesAndOptions)
{
    // The settings object writes its values below this key, so the key is opened first.
    RegistryKey().openKey(TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\CDDB"), true);
    TRegZelvar settings;
    settings.SetCDDBClientTag(QStringLiteral("12345678"));
    settings.SetCDDBClientID(QStringLiteral("0123456789abcdef0123456789abcdef"));
    // What the client held before counts for nothing: the program's setting (none here) does.
    Control.Options.ProxyServer = QStringLiteral("stale.example.org");
    // The value 5 must be replaced as well: creation hands over a timeout of 30000 together with
    // an empty proxy.
    Control.Options.ServerTimeout = 5;
    auto h = handler();
    EXPECT_EQ(Control.ClientTag, QStringLiteral("12345678"));
    EXPECT_EQ(Control.ClientId, QStringLiteral("0123456789abcdef0123456789abcdef"));
    ASSERT_EQ(Control.SetOptionsCalls.size(), 1);
    EXPECT_EQ(Control.SetOptionsCalls[0].ServerTimeout, 30000);
    EXPECT_EQ(Control.SetOptionsCalls[0].ProxyServer, QString());
    EXPECT_FALSE(h->UseProxy());
    EXPECT_FALSE(h->UsePadding);
    EXPECT_FALSE(h->AutoSetSortOrder);

    h->SetProxyServer(QStringLiteral("proxy.example.org"));
    // There is no separate switch on the handler: UseProxy() turns true once a proxy server is
    // set.
    EXPECT_TRUE(h->UseProxy());
    h->SetProxyPort(8080);
    h->SetProxyPassword(QStringLiteral("secret"));
    // The setters just collect values. The client gets them in one piece here, which is why a
    // single further SetOptions call is recorded after three setters.
    h->ApplyOptions();
    ASSERT_EQ(Control.SetOptionsCalls.size(), 2);
    EXPECT_EQ(Control.SetOptionsCalls[1].ProxyServer, QStringLiteral("proxy.example.org"));
    EXPECT_EQ(Control.SetOptionsCalls[1].ProxyServerPort, 8080);
    EXPECT_EQ(Control.SetOptionsCalls[1].ProxyPassword, QStringLiteral("secret"));
}

// Settings change while a handler lives (the settings dialog, the wizard's proxy
// dialog): each look-up takes the setting as it stands, "none" included.
TEST_F(HandlerTest, EveryLookUpTakesTheProxySettingAsItStands)
{
    RegistryKey().openKey(TRegZelvar::rootKey() + QStringLiteral("\\Preferences"), true);
    TRegZelvar settings;
    // The spaces around the address are there to be trimmed; they must not reach the client.
    settings.SetProxyAddress(QStringLiteral(" proxy.example.org "));
    settings.SetProxyPort(3128);
    settings.SetProxyUser(QStringLiteral("me"));
    settings.SetProxyPassword(QStringLiteral("s3cret"));
    settings.SetUseProxy(true);
    auto h = handler();
    // Reads the options the client was given last, as "server:port user password". With no proxy
    // at all this leaves ":0" and two spaces.
    const auto lastProxy = [this] {
        const TCddbOptions &o = Control.SetOptionsCalls.last();
        return QStringLiteral("%1:%2 %3 %4")
            .arg(o.ProxyServer)
            .arg(o.ProxyServerPort)
            .arg(o.ProxyUserName, o.ProxyPassword);
    };
    // No look-up has run yet, so creating the handler has already passed the proxy on.
    EXPECT_EQ(lastProxy(), QStringLiteral("proxy.example.org:3128 me s3cret"));

    // The address, port, user and password stay stored; the switch alone has to keep them from the
    // client.
    settings.SetUseProxy(false);
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    EXPECT_EQ(lastProxy(), QStringLiteral(":0  ")) << "turned off is no proxy, whatever is stored";
    EXPECT_FALSE(h->UseProxy());

    settings.SetUseProxy(true);
    // The port changes together with the switch, so a handler that kept its earlier values would
    // show 3128 here.
    settings.SetProxyPort(8081);
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    EXPECT_EQ(lastProxy(), QStringLiteral("proxy.example.org:8081 me s3cret"));

    // A submission goes out with the setting of its own moment too.
    settings.SetUseProxy(false);
    // Without this flag SubmitTOC() sends nothing.
    Control.StatusFlags = TCddbControl::kStatusCanSubmit;
    h->SubmitTOC();
    EXPECT_EQ(lastProxy(), QStringLiteral(":0  "));
}

TEST_F(HandlerTest, DiscEditingSubmissionAndTheTableOfContents)
{
    auto h = handler();
    // Before the first look-up there is no disc to edit, and the handler says so with an exception
    // instead of opening an empty dialog.
    EXPECT_THROW(h->EditDisc(), ECddbError);
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    h->EditDisc();
    // The dialog was closed without a change, so there is nothing worth sending.
    EXPECT_TRUE(Control.Submitted.isEmpty());
    // When the client reports a change, the handler submits at once, and what goes out is the
    // edited disc with the title the dialog gave it.
    Control.EditAnswer = TCddbControl::kDiscChanged;
    h->EditDisc();
    ASSERT_EQ(Control.Submitted.size(), 1);
    EXPECT_EQ(Control.Submitted[0].Title, QStringLiteral("Edited"));

    // Submitting the table depends on the client's status flags. Without the flag the call quietly
    // does nothing.
    h->SubmitTOC();
    EXPECT_TRUE(Control.SubmittedTocs.isEmpty());
    Control.StatusFlags = TCddbControl::kStatusCanSubmit;
    h->SubmitTOC();
    // The table sent is the one read from the drive by the look-up above.
    EXPECT_EQ(Control.SubmittedTocs, QStringList{QStringLiteral("150 1650 3525 7200")});
}

// ---- each file's own disc

TEST_F(HandlerTest, AFileNamedAfterATrackIsMatchedUnasked)
{
    // The file name contains the title of the seventh track, and this alone settles the match.
    // Index 6 is track 7.
    TCddbDisc disc = makeDisc(12);
    disc.Tracks[6].Title = QStringLiteral("Angel");
    disc.DiscNumber = QStringLiteral("2");
    disc.NumberOfDiscs = QStringLiteral("3");
    // The number beside the disc is the track hint, and 0 means that there is none, so the name
    // has to decide.
    Control.FileDiscs.insert(QStringLiteral("07 - Angel.mp3"), {disc, 0});
    addFile(QStringLiteral("07 - Angel.mp3"), mp3OfSeconds(10));
    auto h = handler(ICDDBHandler::FileTags);
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    ASSERT_EQ(h->GetResultCount(), 1);
    const TCDDBTrackItem item = h->GetResult(0);
    EXPECT_EQ(item.Title, QStringLiteral("Angel"));
    EXPECT_EQ(item.Track, QStringLiteral("7/12"));
    EXPECT_EQ(item.CD, QStringLiteral("2/3"));
    // Unlike a look-up of a whole disc, one for a single file also fills the plain numbers, next
    // to the "7/12" and "2/3" texts.
    EXPECT_EQ(item.TrackNumber, 7);
    EXPECT_EQ(item.NumberOfTracks, 12);
    EXPECT_EQ(item.DiscNumber, 2);
    EXPECT_EQ(item.NumberOfDiscs, 3);
    EXPECT_TRUE(Prompts.TrackPrompts.isEmpty());
    EXPECT_TRUE(Prompts.SelectCalls.isEmpty());
}

TEST_F(HandlerTest, TheTrackHintAndTheLeadingNumberOfTitles)
{
    // Three ways to a match without asking: a hint names the track directly, a title counts
    // without its leading "01-", and case does not matter. "my intro" therefore finds "01-Intro".
    // The dash in "Long-Title Song" follows a word and no number, and that title is found too.
    TCddbDisc disc = makeDisc(3);
    disc.Tracks[0].Title = QStringLiteral("01-Intro");
    disc.Tracks[1].Title = QStringLiteral("Long-Title Song");
    Control.FileDiscs.insert(QStringLiteral("hinted.mp3"), {disc, 3});
    Control.FileDiscs.insert(QStringLiteral("my intro.mp3"), {disc, 0});
    Control.FileDiscs.insert(QStringLiteral("long-title song.mp3"), {disc, 0});
    addFile(QStringLiteral("hinted.mp3"), mp3OfSeconds(10));
    addFile(QStringLiteral("my intro.mp3"), mp3OfSeconds(10));
    addFile(QStringLiteral("long-title song.mp3"), mp3OfSeconds(10));
    auto h = handler(ICDDBHandler::FileTags);
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    // The results come in the order of the files, so the third track stands first.
    EXPECT_EQ(titlesOf(*h), (QStringList{"Track 3", "01-Intro", "Long-Title Song"}));
}

TEST_F(HandlerTest, EveryFileKeepsItsPlaceWhateverHappensToIt)
{
    const TCddbDisc disc = makeDisc(3);
    // Two files are found through their names; between them stand one that makes the client throw
    // and one that the client does not know. A caller pairs results with files by position, so
    // neither failure may shift "Track 3" from index 3.
    Control.FileDiscs.insert(QStringLiteral("Track 1.mp3"), {disc, 0});
    Control.FileDiscs.insert(QStringLiteral("Track 3.mp3"), {disc, 0});
    Control.ThrowingFiles.insert(QStringLiteral("broken.mp3"));
    TCddbDisc noIds = makeDisc(3);
    noIds.Category.clear();
    noIds.DiscId.clear();
    Control.Candidates = {noIds};
    Control.ChoiceIndex = 0;
    addFile(QStringLiteral("Track 1.mp3"), mp3OfSeconds(10));
    addFile(QStringLiteral("broken.mp3"), mp3OfSeconds(10));
    addFile(QStringLiteral("unknown.mp3"), mp3OfSeconds(10)); // a candidate without ids is chosen
    addFile(QStringLiteral("Track 3.mp3"), mp3OfSeconds(10));
    QList<int> progress;
    auto h = handler(ICDDBHandler::FileTags);
    // Progress is reported for each file, including the two that fail.
    h->OnFileProgress = [&progress](int index) { progress << index; };
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    EXPECT_EQ(progress, (QList<int>{0, 1, 2, 3}));
    ASSERT_EQ(h->GetResultCount(), 4);
    EXPECT_EQ(h->GetResult(0).Title, QStringLiteral("Track 1"));
    // Both failures leave the same entry: the placeholder album, no title, no artist and track
    // number 0.
    for (int i : {1, 2}) {
        EXPECT_EQ(h->GetResult(i).Album, TCDDBHandler::PlaceholderAlbum()) << i;
        EXPECT_EQ(h->GetResult(i).Title, QString()) << i;
        EXPECT_EQ(h->GetResult(i).Artist, QString()) << i;
        EXPECT_EQ(h->GetResult(i).TrackNumber, 0) << i;
    }
    EXPECT_EQ(h->GetResult(3).Title, QStringLiteral("Track 3"));
    // The throwing file gives the one box. The candidate that could not be read passes without a
    // message.
    EXPECT_EQ(Prompts.Boxes, QStringList{QStringLiteral("CDDB Wizard: The file cannot be read: broken.mp3")});
}

TEST_F(HandlerTest, NoDiscAndNoChoiceGivesThePlaceholder)
{
    addFile(QStringLiteral("lost.mp3"), mp3OfSeconds(10));
    // One candidate is on offer, but for a file it is not taken unasked as it would be for a disc
    // in the drive. With no choice made, the file gets the placeholder, and the look-up as a whole
    // is still Found.
    Control.Candidates = {makeDisc(2)};
    Control.ChoiceIndex = -1;
    auto h = handler(ICDDBHandler::FileTags);
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    ASSERT_EQ(h->GetResultCount(), 1);
    EXPECT_EQ(h->GetResult(0).Album, TCDDBHandler::PlaceholderAlbum());

    // A chosen candidate is read whole and matched.
    Control.ChoiceIndex = 0;
    // The name "lost" matches no title, so the track number is asked for as well.
    Prompts.TrackAnswer = QStringLiteral("2");
    auto chosen = handler(ICDDBHandler::FileTags);
    ASSERT_EQ(chosen->Lookup(false), ICDDBHandler::Found);
    // The count covers both look-ups, so the first one did not read the candidate it was refused.
    EXPECT_EQ(Control.FullCalls, 1);
    EXPECT_EQ(chosen->GetResult(0).Title, QStringLiteral("Track 2"));
}

TEST_F(HandlerTest, TheTrackNumberPrompt)
{
    TCddbDisc disc = makeDisc(12);
    // Cancel gives the placeholder, and an empty or non-numeric answer means track 1. An answer of
    // 0 sends the handler to the file's tag: "5/12" gives track 5, and " track 11 " finds its
    // title despite spaces and case. Where the tag does not help, or the number is beyond the
    // twelve tracks, the list opens. Select is a zero-based row there, so 2 gives "Track 3".
    const struct {
        const char *Name;
        std::optional<QString> Answer;
        QByteArray Tag;
        int Select;
        const char *Title; // "" for the placeholder
        int SelectCalls;
    } cases[] = {
        {"cancelled", std::nullopt, {}, -1, "", 0},
        {"typed 4", QStringLiteral("4"), {}, -1, "Track 4", 0},
        {"empty", QString(), {}, -1, "Track 1", 0},
        {"not a number", QStringLiteral("four"), {}, -1, "Track 1", 0},
        {"0, tag 5/12", QStringLiteral("0"), id3v23(textFrame23("TRCK", "5/12")), -1, "Track 5", 0},
        {"0, tag 9", QStringLiteral("0"), id3v23(textFrame23("TRCK", "9")), -1, "Track 9", 0},
        {"0, tag x/12", QStringLiteral("0"), id3v23(textFrame23("TRCK", "x/12")), 1, "Track 2", 1},
        {"0, tag title", QStringLiteral("0"), id3v23(textFrame23("TIT2", " track 11 ")), -1, "Track 11", 0},
        {"14 of 12", QStringLiteral("14"), {}, 2, "Track 3", 1},
        {"14, none selected", QStringLiteral("14"), {}, -1, "", 1},
        {"0, nothing in the tag", QStringLiteral("0"), {}, 11, "Track 12", 1},
    };
    int n = 0;
    for (const auto &c : cases) {
        Files = TToolFileList();
        Prompts = TFakePromptsState();
        Prompts.TrackAnswer = c.Answer;
        Prompts.SelectAnswer = c.Select;
        // A new name for each case, so each gets its own entry in the fake client. None of the
        // names contains a track title, or the prompt would be skipped.
        const QString name = QStringLiteral("file%1.mp3").arg(n++);
        Control.FileDiscs.insert(name, {disc, 0});
        addFile(name, mp3OfSeconds(10, c.Tag));
        auto h = handler(ICDDBHandler::FileTags);
        ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found) << c.Name;
        ASSERT_EQ(h->GetResultCount(), 1) << c.Name;
        const TCDDBTrackItem item = h->GetResult(0);
        if (*c.Title) {
            EXPECT_EQ(item.Title, QLatin1String(c.Title)) << c.Name;
        } else {
            EXPECT_EQ(item.Album, TCDDBHandler::PlaceholderAlbum()) << c.Name;
            EXPECT_EQ(item.Track, QString()) << c.Name;
        }
        ASSERT_EQ(Prompts.TrackPrompts.size(), 1) << c.Name;
        // The prompt tells the user how many tracks there are to choose from.
        EXPECT_TRUE(Prompts.TrackPrompts[0].contains(QLatin1String("12"))) << c.Name;
        EXPECT_EQ(Prompts.SelectCalls.size(), c.SelectCalls) << c.Name;
    }
}

TEST_F(HandlerTest, SelectTrackShowsTheDiscTheFileAndAllTitles)
{
    TCddbDisc disc = makeDisc(3);
    // The hint of 14 does not fit a disc of three tracks. It still counts as a number already
    // given, so the list opens straight away and the number prompt is skipped.
    Control.FileDiscs.insert(QStringLiteral("x.mp3"), {disc, 14});
    addFile(QStringLiteral("x.mp3"), mp3OfSeconds(10));
    Prompts.SelectAnswer = 0;
    auto h = handler(ICDDBHandler::FileTags);
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    // The fake notes the disc title, the file name without its folder, and the titles in disc
    // order.
    EXPECT_EQ(Prompts.SelectCalls, QStringList{QStringLiteral("Disc Title|x.mp3|Track 1;Track 2;Track 3")});
    EXPECT_TRUE(Prompts.TrackPrompts.isEmpty());
    EXPECT_EQ(h->GetResult(0).TrackNumber, 1);
}

// ---- the detector and the registration, over the real client

TEST_F(HandlerTest, TheDetectorFollowsTheProfileKeyAndCreatesNothing)
{
    // Asked twice on purpose: if the first question created the key, the second would answer true.
    EXPECT_FALSE(TCDDBDetector::IsInstalled());
    EXPECT_FALSE(TCDDBDetector::IsInstalled());
    {
        // A handler without a profile stores no options either.
        auto control = std::make_unique<TCddbControl>();
        // Creating a handler without a profile offers the profile dialog, so a scripted one stands
        // in to keep a real window from opening.
        control->SetUi(std::make_unique<disctest::TScriptedCddbUi>());
        TCDDBHandler h(nullptr, nullptr, nullptr, std::move(control),
                       std::make_unique<TFakePrompts>(Prompts));
    }
    EXPECT_FALSE(TCDDBDetector::IsInstalled());
    // Looks at the key itself, as a detector that answers false does not yet prove that nothing
    // was written.
    EXPECT_FALSE(RegistryKey(RegistryHive::CurrentUser, true)
                     .keyExists(QString::fromLatin1(TCddbControl::kProfileKey)));
    saveProfile(QStringLiteral("http://127.0.0.1:1/cddb"));
    EXPECT_TRUE(TCDDBDetector::IsInstalled());
}

TEST_F(HandlerTest, RegisterUserOpensTheProfileDialog)
{
    auto control = std::make_unique<TCddbControl>();
    auto ui = std::make_unique<disctest::TScriptedCddbUi>();
    // The pointer is taken before ownership moves to the client and then to the handler, so it may
    // be used only while the handler lives.
    disctest::TScriptedCddbUi *dialogs = ui.get();
    control->SetUi(std::move(ui));
    TCDDBHandler h(nullptr, nullptr, nullptr, std::move(control), std::make_unique<TFakePrompts>(Prompts));
    // No profile: creation offered the dialog once.
    EXPECT_EQ(dialogs->ProfileCalls, 1);
    // Returning true stands for OK, after which the changed profile is stored. The script is set
    // after creation, so the first offer went by without storing anything.
    dialogs->ProfileEdit = [](TCddbProfile &profile) {
        profile.ServerAddress = QStringLiteral("http://cddb.example.org/~cddb/cddb.cgi");
        return true;
    };
    h.RegisterUser();
    // RegisterUser() opens the dialog once more, on top of the offer made at creation.
    EXPECT_EQ(dialogs->ProfileCalls, 2);
    EXPECT_EQ(TCddbControl::LoadProfile().ServerAddress,
              QStringLiteral("http://cddb.example.org/~cddb/cddb.cgi"));
    EXPECT_TRUE(TCDDBDetector::IsInstalled());
}
