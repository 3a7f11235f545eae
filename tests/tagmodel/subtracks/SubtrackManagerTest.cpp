// The mix-tag document: what the parser reads, what the builder writes, and that
// the two meet again.
#include "tagmodel/SubtrackManager.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <stdexcept>

namespace {

// Puts the given tracks inside the declaration and root that BuildTracksXML writes. The line
// breaks on both sides of the tracks become blank text under the root, so each parse through this
// helper also shows that such text adds no subtrack.
QString doc(const QString &tracks)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Tracks>\r\n") + tracks +
           QStringLiteral("\r\n</Tracks>");
}

struct NumberCase {
    const char *element;
    const char *text;
    qint32 TSubtrack::*field; // null for Rating
    int expected;
};

} // namespace

// The first track fills each text and number element once with a value of its own, so that a value
// stored in the wrong field shows up.
TEST(SubtrackParse, TextsAndDocumentOrder)
{
    TSubtrackManager m(doc("<Track><Artist>A1</Artist><Title>T1</Title><Remix>R</Remix>"
                           "<FeaturedArtist>F</FeaturedArtist><Subtitle>S</Subtitle><BPM>128,00</BPM>"
                           "<Genre>House</Genre><Mood>m</Mood><Preference>p</Preference>"
                           "<Situation>s</Situation><Tempo>t</Tempo><Lyricist>l</Lyricist>"
                           "<Composer>c</Composer><Studio>st</Studio><Band>b</Band><Conductor>co</Conductor>"
                           "<ProductionCredits>pc</ProductionCredits><MusicianCredits>mc</MusicianCredits>"
                           "<CurrentCD>2</CurrentCD><TotalCD>3</TotalCD><ReleaseYear>1998</ReleaseYear>"
                           "<SongLength>241</SongLength><Rating>4</Rating></Track>"
                           "<Track><Artist>A2</Artist></Track>"));
    // Has to be an ASSERT: GetSubtrack throws for an index past the end, and the lines below read
    // both subtracks.
    ASSERT_EQ(m.GetCount(), 2);
    EXPECT_TRUE(m.LastError().isEmpty());
    const TSubtrack &s = *m.GetSubtrack(0);
    EXPECT_EQ(s.Artist, "A1");
    EXPECT_EQ(s.Title, "T1");
    EXPECT_EQ(s.Remix, "R");
    EXPECT_EQ(s.FeaturedArtist, "F");
    EXPECT_EQ(s.Subtitle, "S");
    EXPECT_EQ(s.BPM, "128,00");
    EXPECT_EQ(s.Genre, "House");
    EXPECT_EQ(s.Mood, "m");
    EXPECT_EQ(s.Preference, "p");
    EXPECT_EQ(s.Situation, "s");
    EXPECT_EQ(s.Tempo, "t");
    EXPECT_EQ(s.Lyricist, "l");
    EXPECT_EQ(s.Composer, "c");
    EXPECT_EQ(s.Studio, "st");
    EXPECT_EQ(s.Band, "b");
    EXPECT_EQ(s.Conductor, "co");
    EXPECT_EQ(s.ProductionCredits, "pc");
    EXPECT_EQ(s.MusicianCredits, "mc");
    EXPECT_EQ(s.CurrentCD, 2);
    EXPECT_EQ(s.TotalCD, 3);
    EXPECT_EQ(s.ReleaseYear, 1998);
    EXPECT_EQ(s.SongLength, 241);
    EXPECT_EQ(s.Rating, 4);
    EXPECT_EQ(m.GetSubtrack(1)->Artist, "A2");
    // The second track has no ReleaseYear. It must show the default -1 and not the 1998 of the
    // track before it.
    EXPECT_EQ(m.GetSubtrack(1)->ReleaseYear, -1);
}

TEST(SubtrackParse, NumbersAndTheirFallbacks)
{
    // Text that is not wholly a number gives the field's fallback: 1 for the two CD numbers, -1
    // for the year, 0 for length and rating. Nothing is read in part, so "2b" gives 1 and not 2,
    // and "4:01" gives 0 and not 4. A rating too large for its field wraps instead of being
    // clamped: 300 - 256 = 44.
    const NumberCase cases[] = {
        {"CurrentCD", "x", &TSubtrack::CurrentCD, 1},
        {"TotalCD", "2b", &TSubtrack::TotalCD, 1},
        {"CurrentCD", "7", &TSubtrack::CurrentCD, 7},
        {"ReleaseYear", "nineteen", &TSubtrack::ReleaseYear, -1},
        {"ReleaseYear", "2004", &TSubtrack::ReleaseYear, 2004},
        {"SongLength", "4:01", &TSubtrack::SongLength, 0},
        {"SongLength", "3600", &TSubtrack::SongLength, 3600},
        {"Rating", "300", nullptr, 44},
        {"Rating", "five", nullptr, 0},
        {"Rating", "5", nullptr, 5},
    };
    for (const NumberCase &c : cases) {
        // The two-argument form of arg fills both places of %1 in one pass, so the opening and the
        // closing tag get the same name.
        TSubtrackManager m(doc(QStringLiteral("<Track><%1>%2</%1></Track>")
                                   .arg(QLatin1String(c.element), QLatin1String(c.text))));
        ASSERT_EQ(m.GetCount(), 1) << c.element << " " << c.text;
        const TSubtrack &s = *m.GetSubtrack(0);
        const int got = c.field ? s.*c.field : s.Rating;
        EXPECT_EQ(got, c.expected) << c.element << " " << c.text;
    }
}

TEST(SubtrackParse, DocumentsThatGiveNoOrDefaultSubtracks)
{
    // A count of 0 alone does not tell a bad document from an empty one; LastError does. A bare
    // root is valid and empty, while blank text, a lone declaration and a document with a DOCTYPE
    // are errors. An element under the root counts as a subtrack whatever its name, which is why
    // Track and Whatever together give 2.
    const struct {
        const char *text;
        int count;
        bool error;
    } cases[] = {
        {"", 0, true},
        {"   \r\n ", 0, true},
        {"<?xml version=\"1.0\"?>", 0, true},
        {"<Tracks>", 0, true},                 // unterminated
        {"<Tracks><Track></Tracks>", 0, true}, // mismatched
        {"not xml at all", 0, true},
        {"<Tracks/>", 0, false},
        {"<Tracks>\r\n  \r\n</Tracks>", 0, false},       // blank text is no subtrack
        {"<Tracks>\r\n<Track/>\r\n</Tracks>", 1, false}, // white space between lines
        {"<Tracks><Track/><Whatever/></Tracks>", 2, false},
        {"<!DOCTYPE t [<!ENTITY e \"x\">]><Tracks><Track/></Tracks>", 0, true},
    };
    for (const auto &c : cases) {
        TSubtrackManager m(QString::fromLatin1(c.text));
        EXPECT_EQ(m.GetCount(), c.count) << c.text;
        EXPECT_EQ(!m.LastError().isEmpty(), c.error) << c.text << " " << m.LastError().toStdString();
        // The text handed in stays readable through GetXML as it was, even when parsing failed and
        // the list is empty.
        EXPECT_EQ(m.GetXML(), QString::fromLatin1(c.text));
    }
    TSubtrackManager empty(QStringLiteral("<Tracks><Track></Track></Tracks>"));
    ASSERT_EQ(empty.GetCount(), 1);
    // A track with no elements must equal a freshly constructed TSubtrack, so the parser may not
    // set anything on its own.
    EXPECT_EQ(*empty.GetSubtrack(0), TSubtrack());
    EXPECT_EQ(empty.GetSubtrack(0)->ReleaseYear, -1);
}

// Elements are applied in document order, each one with text overwriting the field. For Genre the
// empty element comes first and for Mood last, so both orders of empty and filled are covered.
TEST(SubtrackParse, NamesAreCaseSensitiveAndTheLaterElementWins)
{
    TSubtrackManager m(doc("<Track><artist>lower</artist><Title>first</Title><Title>second</Title>"
                           "<Genre></Genre><Genre>Jazz</Genre><Mood>kept</Mood><Mood></Mood></Track>"));
    ASSERT_EQ(m.GetCount(), 1);
    // The lower-case artist element matches no field name. It is passed over without an error and
    // does not cost the track its other values.
    EXPECT_TRUE(m.GetSubtrack(0)->Artist.isEmpty());
    EXPECT_EQ(m.GetSubtrack(0)->Title, "second");
    EXPECT_EQ(m.GetSubtrack(0)->Genre, "Jazz");
    EXPECT_EQ(m.GetSubtrack(0)->Mood, "kept"); // an empty element changes nothing
}

TEST(SubtrackParse, TheDeclaredEncodingIsIgnoredForStoredText)
{
    // The text is already decoded: an ISO-8859-1 declaration must not decode it again.
    const QString title = QStringLiteral("Caf\u00e9 \u017dlutou\u010dk\u00fd \u266b");
    // The title mixes letters that ISO-8859-1 has with some it has no code for, such as U+017D and
    // U+266B. Going through that encoding again would damage or lose them.
    TSubtrackManager m(doc(QStringLiteral("<Track><Title>%1</Title></Track>").arg(title)));
    ASSERT_EQ(m.GetCount(), 1);
    EXPECT_EQ(m.GetSubtrack(0)->Title, title);
}

TEST(SubtrackParse, SetXMLReplacesTheListAndBadIndexesThrow)
{
    TSubtrackManager m(doc("<Track/><Track/><Track/>"));
    EXPECT_EQ(m.GetCount(), 3);
    m.SetXML(doc("<Track><Title>only</Title></Track>"));
    ASSERT_EQ(m.GetCount(), 1);
    // With one subtrack left, 1 is the first index out of range. It was valid before SetXML, so
    // this also shows that the old entries are gone.
    EXPECT_THROW(m.GetSubtrack(1), std::out_of_range);
    EXPECT_THROW(m.GetSubtrack(-1), std::out_of_range);
    TSubtrack copy;
    copy.Artist = QStringLiteral("overwritten");
    // The copy replaces the whole target: Artist is empty in the source, so the text put there
    // before must vanish and not be merged.
    m.CopySubtrack(copy, 0);
    EXPECT_EQ(copy.Title, "only");
    EXPECT_TRUE(copy.Artist.isEmpty());
    // A failed parse empties the list; the subtrack of the previous document is not kept beside
    // the error.
    m.SetXML(QStringLiteral("<broken"));
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_FALSE(m.LastError().isEmpty());
}

// Compares the text character for character, which pins the order of the elements, the CRLF line
// ends and the absence of one after the root's closing tag. Spaces and @ are written as character
// references, so "DJ & Co" becomes "DJ&#32;&amp;&#32;Co". Empty texts and the TotalCD of -1 leave
// no element behind.
TEST(SubtrackBuild, ExactDocumentOfOneTrack)
{
    TSubtrack s;
    s.Artist = QStringLiteral("DJ & Co");
    s.Title = QStringLiteral("a@b <x>");
    s.CurrentCD = 1;
    s.TotalCD = -1; // the wizard's "not set"
    s.ReleaseYear = 2001;
    s.SongLength = 95;
    s.Rating = 3;
    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                                            "<Tracks>\r\n<Track>\r\n"
                                            "<Artist>DJ&#32;&amp;&#32;Co</Artist>\r\n"
                                            "<Title>a&#64;b&#32;&lt;x&gt;</Title>\r\n"
                                            "<CurrentCD>1</CurrentCD>\r\n"
                                            "<ReleaseYear>2001</ReleaseYear>\r\n"
                                            "<SongLength>95</SongLength>\r\n"
                                            "<Rating>3</Rating>\r\n</Track>\r\n</Tracks>");
    EXPECT_EQ(BuildTracksXML({s}), expected);
}

TEST(SubtrackBuild, DefaultsWriteOnlyTheRating)
{
    QStringList lines;
    AppendTrackXML(lines, TSubtrack());
    // Rating is the one element written even at its default, so a track never comes out without
    // content.
    EXPECT_EQ(lines, (QStringList{"<Track>", "<Rating>0</Rating>", "</Track>"}));
    EXPECT_EQ(BuildTracksXML({}), QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                                                 "<Tracks>\r\n</Tracks>"));
}

TEST(SubtrackBuild, TheWizardsEmptyBpmIsLeftOut)
{
    // The empty BPM is recognised with the decimal sign of the current locale, so the test takes
    // the sign from there too; a fixed comma would fail where the locale uses a point.
    const QString sep = QLocale().decimalPoint();
    const struct {
        QString bpm;
        bool written;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("000") + sep + QStringLiteral("00"), false},
        {QStringLiteral("128") + sep + QStringLiteral("00"), true},
        {QStringLiteral("000"), true},
    };
    for (const auto &c : cases) {
        TSubtrack s;
        s.BPM = c.bpm;
        QStringList lines;
        AppendTrackXML(lines, s);
        // Three lines are the track's two tags and its Rating; a written BPM makes the fourth.
        // "000" without decimals is not the wizard's empty value and is written.
        EXPECT_EQ(lines.size(), c.written ? 4 : 3) << c.bpm.toStdString();
    }
}

TEST(SubtrackRoundTrip, EveryFieldComesBackUnchanged)
{
    TSubtrack a;
    // Spaces at both ends and doubled ones must survive the parser, which depends on the builder
    // writing them as character references.
    a.Artist = QStringLiteral("  spaced  out ");
    a.FeaturedArtist = QStringLiteral("Tom & \"Jerry\"");
    a.Remix = QStringLiteral("it's <mine>");
    a.Title = QStringLiteral("mail@example");
    a.Subtitle = QStringLiteral("\u00c5ngstr\u00f6m");
    a.CurrentCD = 2;
    a.TotalCD = 4;
    a.ReleaseYear = 1977;
    // BPM is kept as text on both ways, so the comma comes back whatever the locale.
    a.BPM = QStringLiteral("133,50");
    a.Genre = QStringLiteral("Trance");
    a.Mood = QStringLiteral("up");
    a.Preference = QStringLiteral("pref");
    a.Situation = QStringLiteral("party");
    a.Tempo = QStringLiteral("fast");
    a.Lyricist = QStringLiteral("ly");
    a.Composer = QStringLiteral("comp");
    a.Studio = QStringLiteral("Studio 1");
    a.ProductionCredits = QStringLiteral("mix:A;master:B");
    a.MusicianCredits = QStringLiteral("bass:C");
    a.Band = QStringLiteral("band");
    a.Conductor = QStringLiteral("cond");
    a.SongLength = 3723;
    a.Rating = 5;
    TSubtrack b;
    b.Title = QStringLiteral("second");
    b.SongLength = -5; // not 0, so written

    TSubtrackManager m(BuildTracksXML({a, b}));
    ASSERT_EQ(m.GetCount(), 2) << m.LastError().toStdString();
    EXPECT_EQ(*m.GetSubtrack(0), a);
    EXPECT_EQ(*m.GetSubtrack(1), b);
}

// An unset number is left out of the document, so reading gives the field's default and not the -1
// that went in. For the CD numbers that default is 0, unlike the 1 that unreadable text gives.
TEST(SubtrackRoundTrip, NonPositiveNumbersComeBackAsDefaults)
{
    TSubtrack wizard; // the wizard keeps -1 for "not set"
    wizard.CurrentCD = -1;
    wizard.TotalCD = -1;
    wizard.ReleaseYear = -1;
    TSubtrackManager m(BuildTracksXML({wizard}));
    ASSERT_EQ(m.GetCount(), 1);
    EXPECT_EQ(m.GetSubtrack(0)->CurrentCD, 0);
    EXPECT_EQ(m.GetSubtrack(0)->TotalCD, 0);
    EXPECT_EQ(m.GetSubtrack(0)->ReleaseYear, -1);
    // Nothing in the document tells the wizard's -1 from a default subtrack; both give the same
    // text.
    EXPECT_EQ(BuildTracksXML({wizard}), BuildTracksXML({TSubtrack()}));
}
