/*
 * Checks which source wins when a song property can come from several places: ID3v2 frames,
 * comments kept by other programs, the ID3v1 block, Ogg comments or WMA attributes. Most tests
 * build a file as bytes, have the fixture's load() write and read it, and then compare the
 * getters; others set fields on a new TMP3Object that never saw a file. Setters are followed by
 * reads through the general getters or by a look at the serialised tag, so both directions are
 * covered. The fixture installs scripted settings and user interface services for as long as a
 * test runs.
 */
#include "Mp3ObjectFixtures.h"
#include "platform/asf/AsfTestFiles.h"
#include "support/TestEnv.h"
#include "tagmodel/id3v2/TagBytes.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include "tagmodel/MP3Object.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mp3fixture;

namespace {

// The services object points at ui and settings, so it is declared after both and destroyed before
// them.
class MP3ObjectRoles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedUi ui;
    DefaultSettings settings;
    TagModelServices::ScopedServices services{&settings, &ui};
    int counter = 0;

    // Writes the bytes to a new file and loads its tags. The result of LoadTags is not checked
    // here, so a failed load shows up in the caller's expectations. The counter gives each call
    // its own name, f1.mp3 then f2.mp3, which lets one test hold several loaded objects.
    std::unique_ptr<TMP3Object> load(const QByteArray &bytes, const char *ext = "mp3")
    {
        const QString path = dir.filePath(QStringLiteral("f%1.%2").arg(++counter).arg(QLatin1String(ext)));
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        auto object = std::make_unique<TMP3Object>();
        object->LoadTags(path, true, true, true, true);
        return object;
    }
};

} // namespace

TEST(MP3ObjectRoleHelpers, NormalisingTexts)
{
    // These spellings all mean "no track". "0-1" is among them because TwoDigitNumber pads -1 to
    // exactly that text, as the table below shows.
    for (const char *none : {"0/0", "/0", "00/0", "0", "00", "00/00", "-1", "0-1"})
        EXPECT_TRUE(NormalizeTrackText(QString::fromLatin1(none)).isEmpty()) << none;
    EXPECT_EQ(NormalizeTrackText(QStringLiteral("05/12")), QStringLiteral("05/12"));
    // "1" counts as no year, although it is a number above zero.
    for (const char *none : {"0000", "0", "1", "-1"})
        EXPECT_TRUE(NormalizeYearText(QString::fromLatin1(none)).isEmpty()) << none;
    EXPECT_EQ(NormalizeYearText(QStringLiteral("1999")), QStringLiteral("1999"));
    // Padding goes by the length of the text, not by the value: -1 already has two characters and
    // still gets a zero in front, while 123 stays as it is.
    const struct {
        int n;
        const char *text;
    } two[] = {{5, "05"}, {0, "00"}, {-1, "0-1"}, {10, "10"}, {123, "123"}};
    for (const auto &t : two)
        EXPECT_EQ(TwoDigitNumber(t.n), QString::fromLatin1(t.text));
    // Numbers 1 to 5 have a text and survive the round trip. A text that matches none of them
    // gives 0, and a number past the range gives an empty text.
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(SongsDBPreferenceFromText(SongsDBPreferenceText(n)), n);
    EXPECT_EQ(SongsDBPreferenceFromText(QStringLiteral("excellent copy")), 0);
    EXPECT_TRUE(SongsDBPreferenceText(6).isEmpty());
}

TEST_F(MP3ObjectRoles, ArtistFallsBackToID31)
{
    // The ID3v2 artist wins over the ID3v1 one and loses its surrounding spaces.
    auto tagged = load(id3v23(textFrame23("TPE1", "  Queen ")) + mpegFrames(2) + id3v1("T", "Q"));
    EXPECT_EQ(tagged->GetArtist(), QStringLiteral("Queen"));
    // Starts with the opposite of the expected value, so the check proves that GetArtistEx sets
    // the flag. The second half relies on the false left behind here in the same way.
    bool fromID31 = true;
    EXPECT_EQ(tagged->GetArtistEx(fromID31), QStringLiteral("Queen"));
    EXPECT_FALSE(fromID31);

    // The choice is made per field: this file does have an ID3v2 tag, but without TPE1 the ID3v1
    // artist shows.
    auto plain = load(id3v23(textFrame23("TIT2", "x")) + mpegFrames(2) + id3v1("T", "Q"));
    EXPECT_EQ(plain->GetArtist(), QStringLiteral("Q"));
    EXPECT_EQ(plain->GetArtistEx(fromID31), QStringLiteral("Q"));
    EXPECT_TRUE(fromID31);
}

TEST_F(MP3ObjectRoles, TrackTexts)
{
    // The text pads both halves to two digits, so "5/12" shows as "05/12". A missing total reads
    // as 0 and leaves no slash, and track 255 in an ID3v1 block counts as none.
    const struct {
        QByteArray bytes;
        const char *text;
        int number, total;
    } cases[] = {
        {id3v23(textFrame23("TRCK", "5/12")) + mpegFrames(2), "05/12", 5, 12},
        {id3v23(textFrame23("TRCK", "5")) + mpegFrames(2), "05", 5, 0},
        {mpegFrames(2) + id3v1("T", "A", 7), "07", 7, 0},
        {mpegFrames(2) + id3v1("T", "A", 255), "", 0, 0},
        // An ID3v2 tag without TRCK leaves the ID3v1 track showing, as the other roles do.
        {id3v23(textFrame23("TIT2", "x")) + mpegFrames(2) + id3v1("T", "A", 7), "07", 7, 0},
    };
    for (const auto &c : cases) {
        auto object = load(c.bytes);
        EXPECT_EQ(object->GetTrackText(), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(object->GetTrackNumber(), c.number) << c.text;
        EXPECT_EQ(object->GetTrackTotal(), c.total) << c.text;
    }
}

TEST_F(MP3ObjectRoles, YearTexts)
{
    // "0000" is treated like a missing TYER, so the ID3v1 year shows through and the flag names
    // ID3v1 as its source.
    auto zero = load(id3v23(textFrame23("TYER", "0000")) + mpegFrames(2) + id3v1("T", "A", 1, 0, "1999"));
    EXPECT_EQ(zero->GetYearText(), QStringLiteral("1999"));
    EXPECT_EQ(zero->GetYear(), 1999);
    bool fromID31 = false;
    EXPECT_EQ(zero->GetYearEx(fromID31), 1999);
    EXPECT_TRUE(fromID31);
    // With "0" in the ID3v1 block as well, neither source has a year: the text is empty and the
    // number is 0.
    auto none = load(id3v23(textFrame23("TYER", "0000")) + mpegFrames(2) + id3v1("T", "A", 1, 0, "0"));
    EXPECT_TRUE(none->GetYearText().isEmpty());
    EXPECT_EQ(none->GetYear(), 0);
}

TEST_F(MP3ObjectRoles, OggAndWmaSources)
{
    oggtest::FileSpec spec;
    spec.entries = {"TRACKNUMBER=3", "ARTIST=Ogg", "ZV_PREFERENCE=Good", "ZV_CD=2/3", "DATE=1999"};
    auto ogg = load(oggtest::buildFile(spec), "ogg");
    EXPECT_EQ(ogg->GetTrackNumber(), 3);
    EXPECT_EQ(ogg->GetTrackTotal(), 0); // no "/": no total
    // The Ogg track text comes back as stored, without the padding that ID3 tracks get, while the
    // CD text on the next line is padded.
    EXPECT_EQ(ogg->GetTrackText(), QStringLiteral("3"));
    EXPECT_EQ(ogg->GetCDText(), QStringLiteral("02/03"));
    EXPECT_EQ(ogg->GetArtist(), QStringLiteral("Ogg"));
    EXPECT_EQ(ogg->GetTagKind(), 9);
    // Set before the conversion on purpose: ConvertVorbisToID32 has to carry over the edited
    // artist, not the one read from the file, as the GetID32Artist check shows.
    ogg->SetVorbisArtist(QStringLiteral("Changed"));
    EXPECT_EQ(ogg->GetArtist(), QStringLiteral("Changed"));

    // ZV_PREFERENCE without ZV_RATING: the preference survives the rating step.
    ogg->ConvertVorbisToID32();
    EXPECT_TRUE(ogg->HasMusicMatchPreference());
    EXPECT_EQ(ogg->GetMusicMatchPreference(), QStringLiteral("Good"));
    EXPECT_EQ(ogg->GetID32Rating(), 0);
    EXPECT_EQ(ogg->GetID32Year(), 1999); // DATE goes along, so the way back keeps it
    EXPECT_EQ(ogg->GetID32Artist(), QStringLiteral("Changed"));
    // The single entry "2/3" of ZV_CD is split into the ID3v2 CD number and total.
    EXPECT_EQ(ogg->GetID32CDNumber(), 2);
    EXPECT_EQ(ogg->GetID32CDTotal(), 3);

    // An entry under a name the roles do not use is not enough for a tag kind: the result is 0,
    // against 9 for the file above.
    oggtest::FileSpec bare;
    bare.entries = {"SOMETHING=else"};
    EXPECT_EQ(load(oggtest::buildFile(bare), "ogg")->GetTagKind(), 0);

    using namespace asftest;
    const QByteArray hdr = asftest::header({fileProperties(4000000, 1234567890ull, 128000),
                                            streamProperties(2, 44100, 16000),
                                            extendedContent({text(QStringLiteral("WM/TrackNumber"), QStringLiteral("4"))})});
    auto wma = load(asftest::file(hdr, 100000), "wma");
    // A WMA file without a year gives -1 here, whereas GetYear of an ID3 file without one gives 0.
    EXPECT_EQ(wma->GetReleaseYear(), -1);
    EXPECT_TRUE(wma->GetRemix().isEmpty());
    EXPECT_EQ(wma->GetTrackNumber(), 4); // from WM/TrackNumber, the file having no WM/Track
    EXPECT_EQ(wma->GetTrackTotal(), 0);
    EXPECT_EQ(wma->GetTagKind(), 10);
    EXPECT_EQ(wma->GetTagPresence(), 10);
}

// Mixes frames under the program's own names with comments in the MusicMatch style, because
// setting one can change the other. The steps build on each other, so their order matters.
TEST_F(MP3ObjectRoles, OwnFramesAndCompatibilityComments)
{
    auto object = load(id3v23(commFrame23("MusicMatch_Preference", "Good") + commFrame23("MusicMatch_Mood", "Calm")
                              + textFrame23("TMOO", "Happy") + txxxFrame23("#Zelvar2 Rating", "3"))
                       + mpegFrames(2));
    EXPECT_EQ(object->GetRating(), 3);
    EXPECT_EQ(object->GetMood(), QStringLiteral("Calm")); // the comment wins over TMOO
    EXPECT_EQ(object->GetPreference(), QStringLiteral("Good"));
    // Clearing the rating also removes the MusicMatch preference comment; otherwise "Good" would
    // stay behind for a song that no longer has a rating.
    object->SetRating(0);
    EXPECT_EQ(object->GetRating(), 0);
    EXPECT_FALSE(object->HasMusicMatchPreference());
    // With the comment gone, the TMOO frame it was hiding becomes visible again.
    object->DeleteMusicMatchMood();
    EXPECT_EQ(object->GetMood(), QStringLiteral("Happy"));

    object->SetReleaseType(2);
    EXPECT_EQ(object->GetReleaseType(), 2);
    // Zero removes the user text instead of storing "0", hence the index of -1.
    object->SetReleaseType(0);
    EXPECT_EQ(object->IndexOfUserText(QStringLiteral("#Zelvar2 ReleaseType")), -1);
    // Two user texts with the same description are added to show that SetAlbumID updates both
    // duplicates, not just the first.
    object->AddUserText(QStringLiteral("#Zelvar2 AlbumID"), QStringLiteral("a"));
    object->AddUserText(QStringLiteral("#Zelvar2 AlbumID"), QStringLiteral("b"));
    object->SetAlbumID(QStringLiteral("c"));
    int count = 0;
    // Each comparison adds 0 or 1, so 2 means that both entries now hold the new value.
    for (const auto &f : object->ID32->UserTexts)
        count += f->Description == QLatin1String("#Zelvar2 AlbumID") && f->Value == QLatin1String("c");
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(object->HasMixTag());
    object->SetUserText(QStringLiteral("#Zelvar2 MixTag"), QStringLiteral("<xml/>"));
    EXPECT_EQ(object->GetMixTagText(), QStringLiteral("<xml/>"));

    object->SetSongsDBPreference(4);
    EXPECT_EQ(object->GetSongsDBPreference(), 4);
    object->SetSongsDBPreference(0);
    EXPECT_EQ(object->GetSongsDBPreference(), 0);
}

namespace {

// Like commFrame23 but with a choice of language. It must be exactly three letters, since no
// terminator separates it from the description.
QByteArray commFrame23In(const char *language, const QByteArray &description, const QByteArray &text)
{
    return frame23("COMM", QByteArray(1, '\0') + language + description + QByteArray(1, '\0') + text);
}

// Every comment as "language|description|text", in tag order.
QStringList commentsOf(const TMP3Object &object)
{
    QStringList out;
    for (const auto &c : object.ID32->Comments)
        out << c->Language + QLatin1Char('|') + c->Description + QLatin1Char('|') + c->Text;
    return out;
}

} // namespace

// An ordinary comment is one with an empty description, in whatever language. The frames are
// shuffled so that neither the first position nor the language "eng" can pass for the rule: in the
// case with normalisation data, the German comment wins because it stands before the English one.
TEST_F(MP3ObjectRoles, TheCommentIsTheFirstWithoutDescriptionWhateverStandsBeforeIt)
{
    const QByteArray mm = commFrame23("MusicMatch_Mood", "Calm");
    const QByteArray quality = commFrame23In("XXX", "Zazov-OD_Preference", "Good copy");
    const QByteArray ordinary = commFrame23("", "Real comment");
    // Comments other programs keep for themselves.
    const QByteArray custom = commFrame23("Songs-DB_Custom1", "custom one");
    const QByteArray norm = commFrame23("iTunNORM", " 000002A4 00000291 00001C2B");
    // When only described comments exist, the expected text "Comment" is the one id3v1() writes
    // into its block. The last case has six bytes of text, and the trailing zero must not show up
    // in the result.
    const struct {
        const char *name;
        QByteArray frames;
        const char *shown;
    } cases[] = {
        {"ordinary first", ordinary + mm + quality, "Real comment"},
        {"MusicMatch first", mm + ordinary + quality, "Real comment"},
        {"quality first", quality + mm + ordinary, "Real comment"},
        {"behind a player's own comments", mm + quality + custom + norm + ordinary, "Real comment"},
        {"normalisation data first", norm + commFrame23In("deu", "", "Deutsch") + ordinary, "Deutsch"},
        {"a described comment in English", commFrame23("Zazov-OD_Preference", "Good copy") + ordinary,
         "Real comment"},
        // Without one, the ID3v1 comment.
        {"only described comments", mm + quality + custom + norm, "Comment"},
        {"a terminator after the text", commFrame23("", QByteArray("Hello\0", 6)), "Hello"},
    };
    // The three ways of reading the comment have to agree. fromID31 is only passed along, its
    // value is not checked.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto object = load(id3v23(c.frames) + mpegFrames(2) + id3v1("T", "A"));
        EXPECT_EQ(object->GetComment(), QString::fromLatin1(c.shown));
        bool fromID31 = false;
        EXPECT_EQ(object->GetCommentEx(fromID31), QString::fromLatin1(c.shown));
        QString byName;
        object->GetFieldByName(QStringLiteral("Comment"), byName);
        EXPECT_EQ(byName, QString::fromLatin1(c.shown));
    }
}

// ReplaceOrdinaryComment changes the first comment without a description and leaves the rest in
// place and in order. A replaced frame keeps its language ("fra" stays "fra"), while an added one
// goes to the end with the language "XXX".
TEST_F(MP3ObjectRoles, ReplacingTheCommentChangesThatFrameOnly)
{
    const QByteArray others = commFrame23("MusicMatch_Mood", "Calm") + commFrame23In("XXX", "Zazov-OD_Preference", "Good copy");
    // Holds a second comment without a description, to show that just the first one is replaced or
    // removed.
    const QByteArray tail = commFrame23In("deu", "", "Deutsch") + commFrame23("Desc", "Described");
    const struct {
        const char *name;
        QByteArray frames;
        const char *text;
        QStringList after;
    } cases[] = {
        {"replaces the ordinary comment behind the compatibility ones",
         others + commFrame23In("fra", "", "Old") + tail,
         "New",
         {"eng|MusicMatch_Mood|Calm", "XXX|Zazov-OD_Preference|Good copy", "fra||New", "deu||Deutsch",
          "eng|Desc|Described"}},
        {"an empty text removes just that frame",
         others + commFrame23In("fra", "", "Old") + tail,
         "",
         {"eng|MusicMatch_Mood|Calm", "XXX|Zazov-OD_Preference|Good copy", "deu||Deutsch",
          "eng|Desc|Described"}},
        {"adds one when there is none",
         others,
         "New",
         {"eng|MusicMatch_Mood|Calm", "XXX|Zazov-OD_Preference|Good copy", "XXX||New"}},
        {"adds one beside comments of other programs",
         others + commFrame23("iTunNORM", " 000002A4"),
         "New",
         {"eng|MusicMatch_Mood|Calm", "XXX|Zazov-OD_Preference|Good copy", "eng|iTunNORM| 000002A4",
          "XXX||New"}},
        {"nothing to remove", others, "", {"eng|MusicMatch_Mood|Calm", "XXX|Zazov-OD_Preference|Good copy"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto object = load(id3v23(c.frames) + mpegFrames(2));
        object->ReplaceOrdinaryComment(QString::fromLatin1(c.text));
        EXPECT_EQ(commentsOf(*object), c.after);
        // An empty text has two outcomes. If four comments are left, the removed one uncovers
        // "Deutsch"; if only the two described ones are left, nothing is shown. The size check
        // tells these cases apart.
        const QString shownAfter = QString::fromLatin1(c.text).isEmpty() && c.after.size() > 2
                                       ? QStringLiteral("Deutsch")
                                       : QString::fromLatin1(c.text);
        EXPECT_EQ(object->GetComment(), shownAfter);
        EXPECT_EQ(object->GetMusicMatchMood(), QStringLiteral("Calm"));
        // The 3 is read from "Good copy" in the Zazov-OD_Preference comment, so it proves that
        // this frame survived the edit.
        EXPECT_EQ(object->GetSongsDBPreference(), 3);
    }
    // The field by name writes the same way, in both tags.
    auto object = load(id3v23(others + commFrame23("", "Old")) + mpegFrames(2) + id3v1("T", "A"));
    // The existing comment was English, and the language stays "eng" after the change.
    object->SetFieldByName(QStringLiteral("Comment"), QStringLiteral("Hello"));
    EXPECT_EQ(commentsOf(*object),
              (QStringList{"eng|MusicMatch_Mood|Calm", "XXX|Zazov-OD_Preference|Good copy", "eng||Hello"}));
    EXPECT_EQ(object->GetID31Comment(), QStringLiteral("Hello"));
}

// Fields that were just set must win in the general getters even though no ID3v2 tag was ever
// read. For the second object they also have to hide the ID3v1 values checked first.
TEST_F(MP3ObjectRoles, SetFieldsReadBackBeforeTheFileHasAnID3v2Tag)
{
    // A new object, and one loaded from a file with only an ID3v1 block.
    auto untagged = load(mpegFrames(2) + id3v1("T", "A"));
    EXPECT_EQ(untagged->GetComment(), QStringLiteral("Comment"));
    EXPECT_EQ(untagged->GetGenre(), QStringLiteral("Rock"));
    TMP3Object fresh;
    // The same steps run on both objects; the trace names the one that failed.
    for (TMP3Object *object : {&fresh, untagged.get()}) {
        SCOPED_TRACE(object == &fresh ? "new" : "ID3v1 only");
        object->SetRating(4);
        object->SetReleaseType(2);
        object->SetPartOfSeries(QStringLiteral("Series"));
        object->SetID32Remix(QStringLiteral("Remix"));
        object->SetID32Band(QStringLiteral("Band"));
        // An empty description makes this the ordinary comment that GetComment returns, while the
        // next call stores the tempo under a description of its own.
        object->SetComment(QStringLiteral("XXX"), QString(), QStringLiteral("Nice"));
        object->SetComment(QStringLiteral("XXX"), QStringLiteral("MusicMatch_Tempo"), QStringLiteral("Fast"));
        object->SetID32Genre(QStringLiteral("Jazz"));
        object->SetID32CDNumber(1);
        object->SetID32CDTotal(2);
        // One text sets both halves: "3/9" reads back as "03/09" with a total of 9.
        object->SetID32TrackText(QStringLiteral("3/9"));
        object->SetID32BPM(QStringLiteral("120") + QLocale().decimalPoint() + QStringLiteral("00"));
        EXPECT_EQ(object->GetRating(), 4);
        EXPECT_EQ(object->GetReleaseType(), 2);
        EXPECT_EQ(object->GetPartOfSeries(), QStringLiteral("Series"));
        EXPECT_EQ(object->GetRemix(), QStringLiteral("Remix"));
        EXPECT_EQ(object->GetBand(), QStringLiteral("Band"));
        EXPECT_EQ(object->GetComment(), QStringLiteral("Nice"));
        EXPECT_EQ(object->GetTempo(), QStringLiteral("Fast"));
        EXPECT_EQ(object->GetGenre(), QStringLiteral("Jazz"));
        EXPECT_EQ(object->GetCDText(), QStringLiteral("01/02"));
        EXPECT_EQ(object->GetTrackText(), QStringLiteral("03/09"));
        EXPECT_EQ(object->GetTrackTotal(), 9);
        EXPECT_EQ(object->GetBPM(), QStringLiteral("12000"));
    }
}

TEST_F(MP3ObjectRoles, FieldByName)
{
    TMP3Object object;
    // Writes both tags at once: the text goes to ID3v2 and the matching number, 17 for Rock, to
    // ID3v1.
    object.SetFieldByName(QStringLiteral("Genre"), QStringLiteral("Rock"));
    EXPECT_EQ(object.GetID32Genre(), QStringLiteral("Rock"));
    EXPECT_EQ(object.ID31->Genre, 17);
    // Names are case-sensitive. For "genre" the getter leaves the caller's string untouched, which
    // the preset "kept" makes visible.
    QString result = QStringLiteral("kept");
    object.GetFieldByName(QStringLiteral("genre"), result);
    EXPECT_EQ(result, QStringLiteral("kept"));
    object.GetFieldByName(QStringLiteral("Genre"), result);
    EXPECT_EQ(result, QStringLiteral("Rock"));

    TMP3Object other;
    // An unmatched name stores no genre, yet the object reports an ID3v2 tag afterwards.
    other.SetFieldByName(QStringLiteral("genre"), QStringLiteral("Rock"));
    EXPECT_FALSE(other.ID32->TCON()->Present);
    EXPECT_TRUE(other.HasID32Tag());
    // Whether the file has an ID3v1 block is the file's: the caller decides
    // whether the fields set here are saved in one.
    EXPECT_FALSE(other.HasID31Tag());
    other.SetFieldByName(QStringLiteral("Comment"), QStringLiteral("Hello"));
    EXPECT_EQ(other.GetCommentText(0), QStringLiteral("Hello"));
    EXPECT_EQ(other.GetID31Comment(), QStringLiteral("Hello"));
}

// PrepareForID32v3 gets a tag ready to be written as version 2.3, which has neither the mood frame
// TMOO nor the split into newer date frames.
TEST_F(MP3ObjectRoles, PrepareForVersion23)
{
    TMP3Object object;
    object.SetID32FeaturedArtist(QStringLiteral("Guest"));
    object.SetID32Band(QStringLiteral("Band"));
    object.SetID32Mood(QStringLiteral("Calm"));
    object.SetID32Year(2001, true);
    object.PrepareForID32v3();
    // A band that is there is kept; only an empty one takes the featured artist.
    EXPECT_EQ(object.GetID32Band(), QStringLiteral("Band"));
    const QByteArray bytes = object.ID32->ToBytes(false);
    // indexOf gives -1 when the text is absent, so a result below 0 means the frame was not
    // written and 0 or more means it was.
    EXPECT_LT(bytes.indexOf("TFEA"), 0);
    EXPECT_LT(bytes.indexOf("TMOO"), 0);
    EXPECT_GE(bytes.indexOf("TYER"), 0);

    // Two ways of having no band: a frame that is not present, and one that is present but holds
    // only spaces. Both must take the featured artist.
    for (const QString &band : {QString(), QStringLiteral("  ")}) {
        TMP3Object empty;
        empty.SetID32FeaturedArtist(QStringLiteral("Guest"));
        empty.ID32->SingleFrame(QStringLiteral("TPE2"))->Present = !band.isEmpty();
        // The cast relies on the TPE2 frame being a TTextFrame; the text is set directly so that
        // the setter cannot alter the spaces.
        static_cast<TTextFrame *>(empty.ID32->SingleFrame(QStringLiteral("TPE2")))->Text = band;
        empty.PrepareForID32v3();
        EXPECT_EQ(empty.GetID32Band(), QStringLiteral("Guest"));
    }
}

// Several values of a 2.4 text frame in UTF-16, each with its own byte order
// mark (here the second big-endian), as other writers store several artists.
TEST_F(MP3ObjectRoles, A24ListOfValuesShowsItsValues)
{
    // The explicit length is needed because the bytes contain zeros: 1 for the encoding, 2 + 10
    // for "piman" with its mark, 2 for the separator and 2 + 8 for "jzig" make 25.
    const QByteArray values = QByteArray("\1\xFF\xFE"
                                         "p\0i\0m\0a\0n\0"
                                         "\0\0"
                                         "\xFE\xFF"
                                         "\0j\0z\0i\0g",
                                         25);
    auto object = load(tagbytes::tag(4, tagbytes::frame4("TPE1", values) +
                                            tagbytes::frame4("TIT2", tagbytes::latin1Text("T"))) +
                       mpegFrames(2));
    // In memory the values are joined by a single zero character, 5 + 1 + 4 = 10. The getters show
    // " / " in its place.
    EXPECT_EQ(object->ID32->TextFrame("TPE1")->Text, QString::fromLatin1("piman\0jzig", 10));
    EXPECT_EQ(object->GetArtist(), QStringLiteral("piman / jzig"));
    EXPECT_EQ(object->GetID32Artist(), QStringLiteral("piman / jzig"));

    // Set back as shown, the values stay apart.
    const QByteArray before = object->ID32->ToBytes(true);
    // Written back, the text takes 11 bytes: the encoding byte 0 and the ten Latin-1 characters,
    // with the zero still between the values.
    EXPECT_EQ(tagbytes::findFrameBody(before, "TPE1"), QByteArray("\0piman\0jzig", 11));
    // Setting the displayed text must not turn " / " into part of one long name, so the serialised
    // tag has to stay identical byte for byte.
    object->SetID32Artist(object->GetArtist());
    EXPECT_EQ(object->ID32->ToBytes(true), before);
    // A text that differs from the displayed one replaces the whole list with a single value.
    object->SetID32Artist(QStringLiteral("Other"));
    EXPECT_EQ(tagbytes::findFrameBody(object->ID32->ToBytes(true), "TPE1"), tagbytes::latin1Text("Other"));
}
